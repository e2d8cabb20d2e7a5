/*
 * Converts whole strings between UTF-8, UTF-16 and wchar_t by clearing and reserving the output,
 * then running one loop that reads a character and writes it in the target encoding. Each
 * unreadable sequence becomes U+FFFD and makes the pointer forms return false, but conversion
 * continues to the end. The forms that return a string wrap the pointer forms and drop that flag,
 * so their result may hold replacements.
 */
#include "base/utf_string_conversions.h"

#include "base/logging.h"
#include "base/utf_string_conversion_utils.h"

namespace {

// U+FFFD, the Unicode replacement character.
const uint32 kReplacementCharacter = 0xFFFD;

// Converts `src_len` units of `src`, appending to the prepared *output.
// Positions are size_t, so texts of any length convert completely.
template <typename SRC_CHAR, typename DEST_STRING>
bool ConvertUnicode(const SRC_CHAR* src, size_t src_len, DEST_STRING* output) {
  bool success = true;
  // The reader leaves i on the last unit it consumed, so ++i reaches the next character. Each
  // failed read writes exactly one replacement, however many units the reader skipped.
  for (size_t i = 0; i < src_len; ++i) {
    uint32 code_point;
    if (base::ReadUnicodeCharacter(src, src_len, &i, &code_point)) {
      base::WriteUnicodeCharacter(code_point, output);
    } else {
      base::WriteUnicodeCharacter(kReplacementCharacter, output);
      success = false;
    }
  }
  return success;
}

}  // namespace

bool WideToUTF8(const wchar_t* src, size_t src_len, std::string* output) {
  base::PrepareForUTF8Output(src, src_len, output);
  return ConvertUnicode(src, src_len, output);
}

std::string WideToUTF8(const std::wstring& wide) {
  std::string ret;
  WideToUTF8(wide.data(), wide.length(), &ret);
  return ret;
}

bool UTF8ToWide(const char* src, size_t src_len, std::wstring* output) {
  base::PrepareForUTF16Or32Output(src, src_len, output);
  return ConvertUnicode(src, src_len, output);
}

std::wstring UTF8ToWide(const base::StringPiece& utf8) {
  std::wstring ret;
  UTF8ToWide(utf8.data(), utf8.length(), &ret);
  return ret;
}

// Reserves one char16 per wchar_t; characters above U+FFFF take two and grow the string.
bool WideToUTF16(const wchar_t* src, size_t src_len, string16* output) {
  output->clear();
  output->reserve(src_len);
  return ConvertUnicode(src, src_len, output);
}

string16 WideToUTF16(const std::wstring& wide) {
  string16 ret;
  WideToUTF16(wide.data(), wide.length(), &ret);
  return ret;
}

bool UTF16ToWide(const char16* src, size_t src_len, std::wstring* output) {
  output->clear();
  output->reserve(src_len);
  return ConvertUnicode(src, src_len, output);
}

std::wstring UTF16ToWide(const string16& utf16) {
  std::wstring ret;
  UTF16ToWide(utf16.data(), utf16.length(), &ret);
  return ret;
}

bool UTF8ToUTF16(const char* src, size_t src_len, string16* output) {
  base::PrepareForUTF16Or32Output(src, src_len, output);
  return ConvertUnicode(src, src_len, output);
}

string16 UTF8ToUTF16(const std::string& utf8) {
  string16 ret;
  UTF8ToUTF16(utf8.data(), utf8.length(), &ret);
  return ret;
}

bool UTF16ToUTF8(const char16* src, size_t src_len, std::string* output) {
  base::PrepareForUTF8Output(src, src_len, output);
  return ConvertUnicode(src, src_len, output);
}

std::string UTF16ToUTF8(const string16& utf16) {
  std::string ret;
  UTF16ToUTF8(utf16.data(), utf16.length(), &ret);
  return ret;
}

std::ostream& operator<<(std::ostream& out, const std::wstring& wstr) {
  return out << wstr.c_str();
}

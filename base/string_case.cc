#include "base/string_util.h"

#include <ctype.h>
#include <strings.h>
#include <wchar.h>

#include <algorithm>
#include <string>

#include "base/logging.h"
#include "base/utf_string_conversion_utils.h"
#include "base/utf_string_conversions.h"

// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------

const wchar_t kWhitespaceWide[] = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x180E,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
    0x200A, 0x200C, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0};

const char16 kWhitespaceUTF16[] = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x180E,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
    0x200A, 0x200C, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0};

const char kWhitespaceASCII[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0};

const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

namespace {

// Every byte maps to itself except 'A' to 'Z', which map to 'a' to 'z'.
const unsigned char kToLowerMap[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',  'k',  'l',  'm',  'n',  'o',
    'p',  'q',  'r',  's',  't',  'u',  'v',  'w',  'x',  'y',  'z',  0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};

// wcschr also finds the terminator, so NUL counts as whitespace.
bool IsWhitespace(wchar_t c) { return wcschr(kWhitespaceWide, c) != NULL; }

template <typename CHAR>
bool IsAsciiWhitespace(CHAR c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

char ToLowerASCII(char c) { return static_cast<char>(kToLowerMap[static_cast<unsigned char>(c)]); }

template <typename CHAR>
CHAR ToLowerASCII(CHAR c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<CHAR>(c + ('a' - 'A')) : c;
}

// The value each unit type hands to the C library's tolower: a byte as a
// signed char value, a UTF-16 unit as its unsigned value, a UTF-32 unit as is.
int ToLowerArgument(char c) { return static_cast<signed char>(c); }
int ToLowerArgument(char16 c) { return c; }
int ToLowerArgument(wchar_t c) { return c; }

template <typename CHAR>
struct CaseInsensitiveCompare {
  bool operator()(CHAR x, CHAR y) const {
    return tolower(ToLowerArgument(x)) == tolower(ToLowerArgument(y));
  }
};

template <typename STR>
TrimPositions TrimStringT(const STR& input, const typename STR::value_type trim_chars[],
                          TrimPositions positions, STR* output) {
  const typename STR::size_type last_char = input.length() - 1;
  const typename STR::size_type first_good_char =
      (positions & TRIM_LEADING) ? input.find_first_not_of(trim_chars) : 0;
  const typename STR::size_type last_good_char =
      (positions & TRIM_TRAILING) ? input.find_last_not_of(trim_chars) : last_char;

  if (input.empty() || first_good_char == STR::npos || last_good_char == STR::npos) {
    bool input_was_empty = input.empty();
    output->clear();
    return input_was_empty ? TRIM_NONE : positions;
  }

  TrimPositions trimmed = static_cast<TrimPositions>(
      (first_good_char == 0 ? TRIM_NONE : TRIM_LEADING) |
      (last_good_char == last_char ? TRIM_NONE : TRIM_TRAILING));
  *output = input.substr(first_good_char, last_good_char - first_good_char + 1);
  return trimmed;
}

template <typename STR>
STR CollapseWhitespaceT(const STR& text, bool trim_sequences_with_line_breaks) {
  STR result;
  result.resize(text.size());
  size_t chars_written = 0;
  bool in_whitespace = true;
  bool already_trimmed = true;
  for (typename STR::const_iterator i = text.begin(); i != text.end(); ++i) {
    if (IsWhitespace(*i)) {
      if (!in_whitespace) {
        in_whitespace = true;
        result[chars_written++] = ' ';
      }
      if (trim_sequences_with_line_breaks && !already_trimmed && (*i == '\n' || *i == '\r')) {
        already_trimmed = true;
        --chars_written;
      }
    } else {
      in_whitespace = false;
      already_trimmed = false;
      result[chars_written++] = *i;
    }
  }
  if (in_whitespace && !already_trimmed) --chars_written;
  result.resize(chars_written);
  return result;
}

template <typename STR>
bool ContainsOnlyCharsT(const STR& input, const STR& characters) {
  for (typename STR::const_iterator i = input.begin(); i != input.end(); ++i) {
    if (characters.find(*i) == STR::npos) return false;
  }
  return true;
}

template <typename STR>
bool RemoveCharsT(const STR& input, const typename STR::value_type remove_chars[],
                  STR* output) {
  bool removed = false;
  *output = input;
  for (size_t found = output->find_first_of(remove_chars); found != STR::npos;
       found = output->find_first_of(remove_chars, found)) {
    output->erase(found, 1);
    removed = true;
  }
  return removed;
}

template <typename Iter>
bool DoLowerCaseEqualsASCII(Iter a_begin, Iter a_end, const char* b) {
  for (Iter it = a_begin; it != a_end; ++it, ++b) {
    if (!*b || ToLowerASCII(*it) != *b) return false;
  }
  return *b == 0;
}

template <typename STR>
bool StartsWithT(const STR& str, const STR& search, bool case_sensitive) {
  if (case_sensitive) return str.compare(0, search.length(), search) == 0;
  if (search.size() > str.size()) return false;
  return std::equal(search.begin(), search.end(), str.begin(),
                    CaseInsensitiveCompare<typename STR::value_type>());
}

template <typename STR>
bool EndsWithT(const STR& str, const STR& search, bool case_sensitive) {
  typename STR::size_type str_length = str.length();
  typename STR::size_type search_length = search.length();
  if (search_length > str_length) return false;
  if (case_sensitive) {
    return str.compare(str_length - search_length, search_length, search) == 0;
  }
  return std::equal(search.begin(), search.end(), str.begin() + (str_length - search_length),
                    CaseInsensitiveCompare<typename STR::value_type>());
}

template <typename STR>
bool IsStringASCIIT(const STR& str) {
  for (size_t i = 0; i < str.length(); ++i) {
    if (static_cast<uint32>(str[i]) > 0x7F) return false;
  }
  return true;
}

}  // namespace

bool TrimString(const std::wstring& input, const wchar_t trim_chars[], std::wstring* output) {
  return TrimStringT(input, trim_chars, TRIM_ALL, output) != TRIM_NONE;
}

bool TrimString(const string16& input, const char16 trim_chars[], string16* output) {
  return TrimStringT(input, trim_chars, TRIM_ALL, output) != TRIM_NONE;
}

bool TrimString(const std::string& input, const char trim_chars[], std::string* output) {
  return TrimStringT(input, trim_chars, TRIM_ALL, output) != TRIM_NONE;
}

TrimPositions TrimWhitespace(const std::wstring& input, TrimPositions positions,
                             std::wstring* output) {
  return TrimStringT(input, kWhitespaceWide, positions, output);
}

TrimPositions TrimWhitespace(const string16& input, TrimPositions positions, string16* output) {
  return TrimStringT(input, kWhitespaceUTF16, positions, output);
}

TrimPositions TrimWhitespaceASCII(const std::string& input, TrimPositions positions,
                                  std::string* output) {
  return TrimStringT(input, kWhitespaceASCII, positions, output);
}

TrimPositions TrimWhitespace(const std::string& input, TrimPositions positions,
                             std::string* output) {
  return TrimWhitespaceASCII(input, positions, output);
}

std::wstring CollapseWhitespace(const std::wstring& text, bool trim_sequences_with_line_breaks) {
  return CollapseWhitespaceT(text, trim_sequences_with_line_breaks);
}

string16 CollapseWhitespace(const string16& text, bool trim_sequences_with_line_breaks) {
  return CollapseWhitespaceT(text, trim_sequences_with_line_breaks);
}

std::string CollapseWhitespaceASCII(const std::string& text,
                                    bool trim_sequences_with_line_breaks) {
  return CollapseWhitespaceT(text, trim_sequences_with_line_breaks);
}

bool ContainsOnlyWhitespaceASCII(const std::string& str) {
  for (std::string::const_iterator i = str.begin(); i != str.end(); ++i) {
    if (!IsAsciiWhitespace(*i)) return false;
  }
  return true;
}

bool ContainsOnlyWhitespace(const string16& str) {
  for (string16::const_iterator i = str.begin(); i != str.end(); ++i) {
    if (!IsWhitespace(*i)) return false;
  }
  return true;
}

bool ContainsOnlyChars(const std::wstring& input, const std::wstring& characters) {
  return ContainsOnlyCharsT(input, characters);
}

bool ContainsOnlyChars(const string16& input, const string16& characters) {
  return ContainsOnlyCharsT(input, characters);
}

bool ContainsOnlyChars(const std::string& input, const std::string& characters) {
  return ContainsOnlyCharsT(input, characters);
}

bool RemoveChars(const std::wstring& input, const wchar_t remove_chars[], std::wstring* output) {
  return RemoveCharsT(input, remove_chars, output);
}

bool RemoveChars(const string16& input, const char16 remove_chars[], string16* output) {
  return RemoveCharsT(input, remove_chars, output);
}

bool RemoveChars(const std::string& input, const char remove_chars[], std::string* output) {
  return RemoveCharsT(input, remove_chars, output);
}

bool LowerCaseEqualsASCII(const std::string& a, const char* b) {
  return DoLowerCaseEqualsASCII(a.begin(), a.end(), b);
}

bool LowerCaseEqualsASCII(const std::wstring& a, const char* b) {
  return DoLowerCaseEqualsASCII(a.begin(), a.end(), b);
}

bool LowerCaseEqualsASCII(const string16& a, const char* b) {
  return DoLowerCaseEqualsASCII(a.begin(), a.end(), b);
}

bool LowerCaseEqualsASCII(std::string::const_iterator a_begin, std::string::const_iterator a_end,
                          const char* b) {
  return DoLowerCaseEqualsASCII(a_begin, a_end, b);
}

bool LowerCaseEqualsASCII(std::wstring::const_iterator a_begin,
                          std::wstring::const_iterator a_end, const char* b) {
  return DoLowerCaseEqualsASCII(a_begin, a_end, b);
}

bool LowerCaseEqualsASCII(string16::const_iterator a_begin, string16::const_iterator a_end,
                          const char* b) {
  return DoLowerCaseEqualsASCII(a_begin, a_end, b);
}

bool LowerCaseEqualsASCII(const char* a_begin, const char* a_end, const char* b) {
  return DoLowerCaseEqualsASCII(a_begin, a_end, b);
}

bool LowerCaseEqualsASCII(const wchar_t* a_begin, const wchar_t* a_end, const char* b) {
  return DoLowerCaseEqualsASCII(a_begin, a_end, b);
}

bool LowerCaseEqualsASCII(const char16* a_begin, const char16* a_end, const char* b) {
  return DoLowerCaseEqualsASCII(a_begin, a_end, b);
}

bool EqualsASCII(const string16& a, const base::StringPiece& b) {
  if (a.length() != b.length()) return false;
  for (size_t i = 0; i < a.length(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool StartsWithASCII(const std::string& str, const std::string& search, bool case_sensitive) {
  if (case_sensitive) return str.compare(0, search.length(), search) == 0;
  return base::StrnCaseCmp(str.c_str(), search.c_str(), search.length()) == 0;
}

bool StartsWith(const std::string& str, const std::string& search, bool case_sensitive) {
  return StartsWithASCII(str, search, case_sensitive);
}

bool StartsWith(const std::wstring& str, const std::wstring& search, bool case_sensitive) {
  return StartsWithT(str, search, case_sensitive);
}

bool StartsWith(const string16& str, const string16& search, bool case_sensitive) {
  return StartsWithT(str, search, case_sensitive);
}

bool EndsWith(const std::string& str, const std::string& search, bool case_sensitive) {
  return EndsWithT(str, search, case_sensitive);
}

bool EndsWith(const std::wstring& str, const std::wstring& search, bool case_sensitive) {
  return EndsWithT(str, search, case_sensitive);
}

bool EndsWith(const string16& str, const string16& search, bool case_sensitive) {
  return EndsWithT(str, search, case_sensitive);
}

bool IsStringASCII(const base::StringPiece& str) {
  for (size_t i = 0; i < str.length(); ++i) {
    if (static_cast<unsigned char>(str[i]) & 0x80) return false;
  }
  return true;
}

bool IsStringASCII(const std::wstring& str) { return IsStringASCIIT(str); }

bool IsStringASCII(const string16& str) { return IsStringASCIIT(str); }

bool IsString8Bit(const std::wstring& str) {
  for (size_t i = 0; i < str.length(); ++i) {
    if (static_cast<uint32>(str[i]) > 255) return false;
  }
  return true;
}

std::string WideToASCII(const std::wstring& wide) {
  CHECK(IsStringASCII(wide)) << wide;
  return std::string(wide.begin(), wide.end());
}

std::string UTF16ToASCII(const string16& utf16) {
  CHECK(IsStringASCII(utf16)) << utf16;
  return std::string(utf16.begin(), utf16.end());
}

std::wstring ASCIIToWide(const base::StringPiece& ascii) {
  CHECK(IsStringASCII(ascii)) << ascii;
  return std::wstring(ascii.begin(), ascii.end());
}

string16 ASCIIToUTF16(const base::StringPiece& ascii) {
  CHECK(IsStringASCII(ascii)) << ascii;
  return string16(ascii.begin(), ascii.end());
}

bool WideToLatin1(const std::wstring& wide, std::string* latin1) {
  std::string output;
  output.resize(wide.size());
  latin1->clear();
  for (size_t i = 0; i < wide.size(); ++i) {
    if (static_cast<uint32>(wide[i]) > 255) return false;
    output[i] = static_cast<char>(wide[i]);
  }
  latin1->swap(output);
  return true;
}

namespace base {

int StrnCaseCmp(const char* string1, const char* string2, size_t count) {
  return strncasecmp(string1, string2, count);
}

bool IsValidCodepoint(uint32 code_point) {
  return code_point < 0xD800u || (code_point >= 0xE000u && code_point <= 0x10FFFFu);
}

bool IsValidCharacter(uint32 code_point) {
  return IsValidCodepoint(code_point) && !(code_point >= 0xFDD0u && code_point <= 0xFDEFu) &&
         (code_point & 0xFFFEu) != 0xFFFEu;
}

}  // namespace base

bool IsStringUTF8(const std::string& str) {
  const char* src = str.data();
  size_t src_len = str.length();
  for (size_t i = 0; i < src_len; ++i) {
    uint32 code_point;
    base::ReadUnicodeCharacter(src, src_len, &i, &code_point);
    if (!base::IsValidCharacter(code_point)) return false;
  }
  return true;
}

void TruncateUTF8ToByteSize(const std::string& input, size_t byte_size, std::string* output) {
  CHECK(output);
  if (!output) return;
  if (byte_size > input.length()) {
    *output = input;
    return;
  }
  CHECK_LE(byte_size, static_cast<uint32>(kint32max));
  // Walk back from the last byte allowed to the first one that starts a
  // whole valid character ending within byte_size.
  const char* src = input.data();
  for (size_t start = byte_size; start > 0; --start) {
    size_t index = start - 1;
    uint32 code_point;
    base::ReadUnicodeCharacter(src, byte_size, &index, &code_point);
    if (base::IsValidCharacter(code_point) && base::IsValidCodepoint(code_point)) {
      output->assign(input, 0, index + 1);
      return;
    }
  }
  output->clear();
}

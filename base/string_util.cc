#include "base/string_util.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/kova_fp.h"
#include "base/logging.h"
#include "base/singleton.h"
#include "base/utf_string_conversion_utils.h"
#include "base/utf_string_conversions.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

namespace base {

int VsnPrintf(char* buffer, size_t size, const char* format, va_list arguments) {
  return vsnprintf(buffer, size, format, arguments);
}

bool IsWprintfFormatPortable(const wchar_t* format) {
  bool in_conversion = false;
  bool modifier_l = false;
  for (const wchar_t* p = format; *p != L'\0'; ++p) {
    if (!in_conversion) {
      if (*p == L'%') {
        in_conversion = true;
        modifier_l = false;
      }
      continue;
    }
    if (*p == L'l') {
      modifier_l = true;
    } else if ((*p == L's' || *p == L'c') && !modifier_l) {
      return false;
    } else if (wcschr(L"SCFDOU", *p)) {
      return false;
    }
    if (wcschr(L"diouxXeEfgGaAcspn%", *p)) in_conversion = false;
  }
  return true;
}

int swprintf(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  int result = VswPrintf(buffer, size, format, ap);
  va_end(ap);
  return result;
}

}  // namespace base

namespace {

// Lets StringAppendVT pick the formatter by character type.
inline int vsnprintfT(char* buffer, size_t buf_size, const char* format, va_list argptr) {
  return base::VsnPrintf(buffer, buf_size, format, argptr);
}

inline int vsnprintfT(wchar_t* buffer, size_t buf_size, const wchar_t* format,
                      va_list argptr) {
  return base::VswPrintf(buffer, buf_size, format, argptr);
}

// The longest buffer tried, in characters.
const size_t kMaxPrintfSize = 32 * 1024 * 1024;

template <class StringType>
void StringAppendVT(StringType* dst, const typename StringType::value_type* format,
                    va_list ap) {
  typedef typename StringType::value_type CharT;

  // Most results fit on the stack: one pass, one append.
  CharT stack_buf[1024];
  va_list ap_copy;
  va_copy(ap_copy, ap);
  errno = 0;
  int result = vsnprintfT(stack_buf, arraysize(stack_buf), format, ap_copy);
  va_end(ap_copy);
  if (result >= 0 && static_cast<size_t>(result) < arraysize(stack_buf)) {
    dst->append(stack_buf, static_cast<size_t>(result));
    return;
  }

  // The narrow formatter reports the length it needs; the wide one only says
  // that the buffer was too small, so its buffer doubles.
  size_t mem_length = arraysize(stack_buf);
  for (;;) {
    if (result < 0) {
      if (errno != 0 && errno != EOVERFLOW) {
        LOG(WARNING) << "Unable to printf the requested string due to error.";
        return;
      }
      mem_length *= 2;
    } else {
      mem_length = static_cast<size_t>(result) + 1;
    }
    if (mem_length > kMaxPrintfSize) {
      LOG(WARNING) << "Unable to printf the requested string due to size.";
      return;
    }

    std::basic_string<CharT> buffer(mem_length, CharT());
    va_copy(ap_copy, ap);
    result = vsnprintfT(&buffer[0], mem_length, format, ap_copy);
    va_end(ap_copy);
    if (result >= 0 && static_cast<size_t>(result) < mem_length) {
      dst->append(buffer.data(), static_cast<size_t>(result));
      return;
    }
  }
}

}  // namespace

std::string StringPrintV(const char* format, va_list ap) {
  std::string result;
  StringAppendV(&result, format, ap);
  return result;
}

const std::string StringPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string result;
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

const std::wstring StringPrintf(const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::wstring result;
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

const std::string& SStringPrintf(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  dst->clear();
  StringAppendV(dst, format, ap);
  va_end(ap);
  return *dst;
}

const std::wstring& SStringPrintf(std::wstring* dst, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  dst->clear();
  StringAppendV(dst, format, ap);
  va_end(ap);
  return *dst;
}

void StringAppendF(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

void StringAppendF(std::wstring* dst, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

void StringAppendV(std::string* dst, const char* format, va_list ap) {
  StringAppendVT(dst, format, ap);
}

void StringAppendV(std::wstring* dst, const wchar_t* format, va_list ap) {
  StringAppendVT(dst, format, ap);
}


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

// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------

namespace {

template <typename STR>
void SplitStringT(const STR& str, const typename STR::value_type s, bool trim_whitespace,
                  std::vector<STR>* r) {
  size_t last = 0;
  size_t size = str.size();
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || str[i] == s) {
      STR field(str, last, i - last);
      if (trim_whitespace) TrimWhitespace(field, TRIM_ALL, &field);
      r->push_back(field);
      last = i + 1;
    }
  }
}

template <typename STR>
void SplitStringUsingSubstrT(const STR& str, const STR& s, bool trim_whitespace,
                             std::vector<STR>* r) {
  typename STR::size_type begin_index = 0;
  // An empty separator would be found at the same place forever; the whole
  // text is then one field.
  if (!s.empty()) {
    for (typename STR::size_type end_index = str.find(s, begin_index); end_index != STR::npos;
         end_index = str.find(s, begin_index)) {
      STR field = str.substr(begin_index, end_index - begin_index);
      if (trim_whitespace) TrimWhitespace(field, TRIM_ALL, &field);
      r->push_back(field);
      begin_index = end_index + s.size();
    }
  }
  STR field = str.substr(begin_index);
  if (trim_whitespace) TrimWhitespace(field, TRIM_ALL, &field);
  r->push_back(field);
}

// Appends the range [begin, end) of `str`, without the characters of
// `trim_chars` at its ends when trimming; a trimmed range made only of them
// appends nothing.
template <typename STR>
void AppendRange(const STR& str, typename STR::size_type begin, typename STR::size_type end,
                 bool is_trim, const typename STR::value_type* trim_chars,
                 std::vector<std::pair<int, int> >* r) {
  if (!is_trim) {
    r->push_back(std::make_pair(static_cast<int>(begin), static_cast<int>(end - begin)));
    return;
  }
  typename STR::size_type first = str.find_first_not_of(trim_chars, begin);
  if (first == STR::npos || first >= end) return;
  typename STR::size_type last = str.find_last_not_of(trim_chars, end - 1);
  r->push_back(std::make_pair(static_cast<int>(first), static_cast<int>(last - first + 1)));
}

template <typename STR>
void SplitStringUsingSubstrT(const STR& str, const STR& s, bool is_trim,
                             const typename STR::value_type* trim_chars,
                             std::vector<std::pair<int, int> >* r) {
  typename STR::size_type begin_index = 0;
  // As for the string form, an empty separator makes the whole text one field.
  while (!s.empty()) {
    typename STR::size_type end_index = str.find(s, begin_index);
    if (end_index == STR::npos) break;
    if (end_index == begin_index) {
      r->push_back(std::make_pair(static_cast<int>(begin_index), 0));
    } else {
      AppendRange(str, begin_index, end_index, is_trim, trim_chars, r);
    }
    begin_index = end_index + s.size();
  }
  if (begin_index < str.size()) {
    AppendRange(str, begin_index, str.size(), is_trim, trim_chars, r);
  }
}

template <typename CHAR>
bool IsSplitWhitespace(CHAR c) {
  return (c >= 9 && c <= 13) || c == 32;
}

template <typename STR>
void SplitStringAlongWhitespaceT(const STR& str, std::vector<STR>* result) {
  const size_t length = str.length();
  size_t word_start = 0;
  bool in_word = false;
  for (size_t i = 0; i < length; ++i) {
    if (IsSplitWhitespace(str[i])) {
      if (in_word) {
        result->push_back(str.substr(word_start, i - word_start));
        in_word = false;
      }
    } else if (!in_word) {
      word_start = i;
      in_word = true;
    }
  }
  if (in_word) result->push_back(str.substr(word_start));
}

template <typename STR>
size_t TokenizeT(const STR& str, const STR& delimiters, std::vector<STR>* tokens) {
  tokens->clear();
  typename STR::size_type start = str.find_first_not_of(delimiters);
  while (start != STR::npos) {
    typename STR::size_type end = str.find_first_of(delimiters, start + 1);
    if (end == STR::npos) {
      tokens->push_back(str.substr(start));
      break;
    }
    tokens->push_back(str.substr(start, end - start));
    start = str.find_first_not_of(delimiters, end + 1);
  }
  return tokens->size();
}

template <typename STR, typename SEP>
STR JoinStringT(const std::vector<STR>& parts, const SEP& sep) {
  STR result;
  if (parts.empty()) return result;
  result.append(parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    result += sep;
    result.append(parts[i]);
  }
  return result;
}

template <typename STR>
void DoReplaceSubstringsAfterOffset(STR* str, typename STR::size_type start_offset,
                                    const STR& find_this, const STR& replace_with,
                                    bool replace_all) {
  if (start_offset == STR::npos || start_offset >= str->length()) return;
  CHECK(!find_this.empty());
  // An empty find_this would match at every position without end.
  if (find_this.empty()) return;
  for (typename STR::size_type offs = str->find(find_this, start_offset); offs != STR::npos;
       offs = str->find(find_this, offs)) {
    str->replace(offs, find_this.length(), replace_with);
    offs += replace_with.length();
    if (!replace_all) break;
  }
}

struct ReplacementOffset {
  ReplacementOffset(uintptr_t parameter, size_t offset)
      : parameter(parameter), offset(offset) {}

  // Zero-based number of the placeholder.
  uintptr_t parameter;
  // Position in the output at which the placeholder's text begins.
  size_t offset;
};

bool CompareParameter(const ReplacementOffset& elem1, const ReplacementOffset& elem2) {
  return elem1.parameter < elem2.parameter;
}

// The character after a '$' as the text of a check message.
char PlaceholderText(char c) { return c; }
string16 PlaceholderText(char16 c) { return string16(1, c); }

template <typename FormatStringType, typename OutStringType>
OutStringType DoReplaceStringPlaceholders(const FormatStringType& format_string,
                                          const std::vector<OutStringType>& subst,
                                          std::vector<size_t>* offsets) {
  size_t substitutions = subst.size();
  CHECK_LT(substitutions, 10);

  size_t sub_length = 0;
  for (size_t i = 0; i < substitutions; ++i) sub_length += subst[i].length();

  OutStringType formatted;
  formatted.reserve(format_string.length() + sub_length);

  std::vector<ReplacementOffset> r_offsets;
  for (auto i = format_string.begin(); i != format_string.end(); ++i) {
    if (*i != '$') {
      formatted.push_back(*i);
      continue;
    }
    if (i + 1 == format_string.end()) break;
    ++i;
    CHECK('$' == *i || '1' <= *i) << "Invalid placeholder: " << PlaceholderText(*i);
    if (*i == '$') {
      formatted.push_back('$');
      continue;
    }
    uintptr_t index = *i - '1';
    if (offsets) {
      ReplacementOffset r_offset(index, formatted.size());
      r_offsets.insert(
          std::lower_bound(r_offsets.begin(), r_offsets.end(), r_offset, &CompareParameter),
          r_offset);
    }
    if (index < substitutions) formatted.append(subst[index]);
  }
  if (offsets) {
    for (size_t i = 0; i < r_offsets.size(); ++i) offsets->push_back(r_offsets[i].offset);
  }
  return formatted;
}

}  // namespace

void SplitString(const std::wstring& str, wchar_t s, std::vector<std::wstring>* r) {
  SplitStringT(str, s, true, r);
}

void SplitString(const string16& str, char16 s, std::vector<string16>* r) {
  SplitStringT(str, s, true, r);
}

void SplitString(const std::string& str, char s, std::vector<std::string>* r) {
  SplitStringT(str, s, true, r);
}

void SplitStringDontTrim(const std::wstring& str, wchar_t s, std::vector<std::wstring>* r) {
  SplitStringT(str, s, false, r);
}

void SplitStringDontTrim(const string16& str, char16 s, std::vector<string16>* r) {
  SplitStringT(str, s, false, r);
}

void SplitStringDontTrim(const std::string& str, char s, std::vector<std::string>* r) {
  SplitStringT(str, s, false, r);
}

void SplitStringUsingSubstr(const string16& str, const string16& s, std::vector<string16>* r) {
  SplitStringUsingSubstrT(str, s, true, r);
}

void SplitStringUsingSubstr(const std::string& str, const std::string& s,
                            std::vector<std::string>* r) {
  SplitStringUsingSubstrT(str, s, true, r);
}

void SplitStringUsingSubstrDontTrim(const std::string& str, const std::string& s,
                                    std::vector<std::string>* r) {
  SplitStringUsingSubstrT(str, s, false, r);
}

void SplitStringUsingSubstr(const string16& str, const string16& s,
                            std::vector<std::pair<int, int> >* r) {
  SplitStringUsingSubstrT(str, s, true, kWhitespaceUTF16, r);
}

void SplitStringUsingSubstr(const std::string& str, const std::string& s,
                            std::vector<std::pair<int, int> >* r) {
  SplitStringUsingSubstrT(str, s, true, kWhitespaceASCII, r);
}

void SplitStringAlongWhitespace(const std::wstring& str, std::vector<std::wstring>* result) {
  SplitStringAlongWhitespaceT(str, result);
}

void SplitStringAlongWhitespace(const string16& str, std::vector<string16>* result) {
  SplitStringAlongWhitespaceT(str, result);
}

void SplitStringAlongWhitespace(const std::string& str, std::vector<std::string>* result) {
  SplitStringAlongWhitespaceT(str, result);
}

size_t Tokenize(const std::wstring& str, const std::wstring& delimiters,
                std::vector<std::wstring>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

size_t Tokenize(const string16& str, const string16& delimiters, std::vector<string16>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

size_t Tokenize(const std::string& str, const std::string& delimiters,
                std::vector<std::string>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

size_t Tokenize(const base::StringPiece& str, const base::StringPiece& delimiters,
                std::vector<base::StringPiece>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

std::string JoinString(const std::vector<std::string>& parts, char s) {
  return JoinStringT(parts, s);
}

std::string JoinString(const std::vector<std::string>& parts, const std::string& separator) {
  return JoinStringT(parts, separator);
}

std::wstring JoinString(const std::vector<std::wstring>& parts, wchar_t s) {
  return JoinStringT(parts, s);
}

string16 JoinString(const std::vector<string16>& parts, char16 s) {
  return JoinStringT(parts, s);
}

void ReplaceFirstSubstringAfterOffset(string16* str, string16::size_type start_offset,
                                      const string16& find_this, const string16& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, false);
}

void ReplaceFirstSubstringAfterOffset(std::string* str, std::string::size_type start_offset,
                                      const std::string& find_this,
                                      const std::string& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, false);
}

void ReplaceSubstringsAfterOffset(string16* str, string16::size_type start_offset,
                                  const string16& find_this, const string16& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, true);
}

void ReplaceSubstringsAfterOffset(std::string* str, std::string::size_type start_offset,
                                  const std::string& find_this, const std::string& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, true);
}

string16 ReplaceStringPlaceholders(const string16& format_string,
                                   const std::vector<string16>& subst,
                                   std::vector<size_t>* offsets) {
  return DoReplaceStringPlaceholders(format_string, subst, offsets);
}

std::string ReplaceStringPlaceholders(const base::StringPiece& format_string,
                                      const std::vector<std::string>& subst,
                                      std::vector<size_t>* offsets) {
  return DoReplaceStringPlaceholders(format_string, subst, offsets);
}

string16 ReplaceStringPlaceholders(const string16& format_string, const string16& a,
                                   size_t* offset) {
  std::vector<size_t> offsets;
  std::vector<string16> subst;
  subst.push_back(a);
  string16 result = ReplaceStringPlaceholders(format_string, subst, &offsets);
  CHECK_EQ(offsets.size(), 1);
  if (offset && !offsets.empty()) *offset = offsets[0];
  return result;
}

// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------

namespace {

// The most wildcard attempts one match may nest.
const int kMaxMatchDepth = 16;

template <typename CHAR>
bool IsWildcard(CHAR c) {
  return c == '*' || c == '?';
}

// Advances *pattern and *string together over equal characters. Stops at an
// unescaped wildcard, at the end of either, or at a difference (on the
// backslash of an escaped pattern character).
template <typename CHAR>
void EatSameChars(const CHAR** pattern, const CHAR** string) {
  bool escaped = false;
  while (**pattern != 0 && **string != 0) {
    if (!escaped && IsWildcard(**pattern)) return;
    if (!escaped && **pattern == '\\') {
      escaped = true;
      ++*pattern;
      continue;
    }
    if (**pattern != **string) {
      if (escaped) --*pattern;
      return;
    }
    ++*pattern;
    ++*string;
    escaped = false;
  }
}

template <typename CHAR>
void EatWildcard(const CHAR** pattern) {
  while (IsWildcard(**pattern)) ++*pattern;
}

// The attempts of one match that have been made, by depth and text offset.
// Every attempt at one depth starts at the same pattern position (right after
// the depth-th unescaped wildcard), and an attempt that succeeds ends the
// whole search, so an attempt made again would fail again. Skipping it keeps
// a pattern of many '*' from backtracking through every way of splitting the
// text.
class MatchAttempts {
 public:
  explicit MatchAttempts(size_t text_length) : stride_(text_length + 1) {}

  // Whether the attempt at `depth` (1 to kMaxMatchDepth) and text `offset`
  // was made before; records it.
  bool Repeated(int depth, size_t offset) {
    if (made_.empty()) made_.resize(kMaxMatchDepth * stride_);
    const size_t index = (depth - 1) * stride_ + offset;
    const bool repeated = made_[index];
    made_[index] = true;
    return repeated;
  }

 private:
  const size_t stride_;
  std::vector<bool> made_;
};

template <typename CHAR>
bool MatchPatternT(const CHAR* text, const CHAR* eval, const CHAR* pattern, int depth,
                   MatchAttempts* attempts) {
  if (depth > kMaxMatchDepth) return false;
  if (depth > 0 && attempts->Repeated(depth, eval - text)) return false;

  EatSameChars(&pattern, &eval);
  if (*eval != 0) {
    if (*pattern == 0) return false;
    // '?' matches nothing or one character.
    if (*pattern == '?' &&
        (MatchPatternT(text, eval, pattern + 1, depth + 1, attempts) ||
         MatchPatternT(text, eval + 1, pattern + 1, depth + 1, attempts))) {
      return true;
    }
    if (*pattern != '*') return false;
    for (; *eval != 0; ++eval) {
      if (MatchPatternT(text, eval, pattern + 1, depth + 1, attempts)) return true;
    }
  }
  // The text is used up: only wildcards may remain.
  EatWildcard(&pattern);
  return *pattern == 0;
}

template <typename STR>
bool MatchPatternT(const STR& eval, const STR& pattern) {
  typedef typename STR::value_type CHAR;
  MatchAttempts attempts(std::char_traits<CHAR>::length(eval.c_str()));
  return MatchPatternT(eval.c_str(), eval.c_str(), pattern.c_str(), 0, &attempts);
}

template <typename CHAR>
size_t lcpyT(CHAR* dst, const CHAR* src, size_t dst_size) {
  for (size_t i = 0; i < dst_size; ++i) {
    if ((dst[i] = src[i]) == 0) return i;
  }
  if (dst_size != 0) dst[dst_size - 1] = 0;
  return dst_size + std::char_traits<CHAR>::length(src + dst_size);
}

}  // namespace

bool MatchPatternWide(const std::wstring& eval, const std::wstring& pattern) {
  return MatchPatternT(eval, pattern);
}

bool MatchPatternASCII(const std::string& eval, const std::string& pattern) {
  if (!IsStringASCII(eval) || !IsStringASCII(pattern)) {
    CHECK(IsStringASCII(eval) && IsStringASCII(pattern));
    return false;
  }
  return MatchPatternT(eval, pattern);
}

bool ElideString(const std::wstring& input, int max_len, std::wstring* output) {
  CHECK_GE(max_len, 0);
  const size_t length = max_len < 0 ? input.length() : static_cast<size_t>(max_len);
  if (length >= input.length()) {
    *output = input;
    return false;
  }
  std::wstring elided;
  switch (length) {
    case 0:
      break;
    case 1:
    case 2:
      elided = input.substr(0, length);
      break;
    case 3:
    case 4:
      elided = input[0] + std::wstring(length - 2, L'.') + input[input.length() - 1];
      break;
    default: {
      const size_t left = (length - 2) / 2;
      const size_t right = (length - 3) / 2;
      elided = input.substr(0, left) + L"..." + input.substr(input.length() - right);
      break;
    }
  }
  output->swap(elided);
  return true;
}

namespace base {

size_t strlcpy(char* dst, const char* src, size_t dst_size) {
  return lcpyT(dst, src, dst_size);
}

size_t wcslcpy(wchar_t* dst, const wchar_t* src, size_t dst_size) {
  return lcpyT(dst, src, dst_size);
}

}  // namespace base

#if !defined(TAVO_MACOS_FLAVOUR)
namespace {

struct EmptyStrings {
  const std::string s;
  const std::wstring ws;
  const string16 s16;
};

EmptyStrings* GetEmptyStrings() {
  return Singleton<EmptyStrings>::get();
}

}  // namespace

const std::string& EmptyString() { return GetEmptyStrings()->s; }
const std::wstring& EmptyWString() { return GetEmptyStrings()->ws; }
const string16& EmptyString16() { return GetEmptyStrings()->s16; }
#endif  // !TAVO_MACOS_FLAVOUR

// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------

namespace {

// strtol clamped to the int range, with ERANGE outside it.
int64 strtoi(const char* nptr, char** endptr, int base) {
  int64 res = strtol(nptr, endptr, base);
  if (res > kint32max) {
    res = kint32max;
    errno = ERANGE;
  } else if (res < kint32min) {
    res = kint32min;
    errno = ERANGE;
  }
  return res;
}

// strtoul limited to what fits in 32 bits, of which the caller keeps the low
// ones: a text without a minus sign up to 0xFFFFFFFF, a text with one down to
// -0x80000000 (the 64-bit negation then has the bits of the sign-extended
// 32-bit value). Anything else gives 0xFFFFFFFF with ERANGE.
uint64 strtoui(const char* nptr, char** endptr, int base) {
  uint64 res = strtoul(nptr, endptr, base);
  const char* p = nptr;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  bool fits = (*p == '-')
                  ? (res == 0 || res >= static_cast<uint64>(kint32min))
                  : res <= kuint32max;
  if (!fits) {
    res = kuint32max;
    errno = ERANGE;
  }
  return res;
}

// True when the text is not empty and does not start with whitespace (the C
// library parses skip it, the conversions refuse it).
bool IsValidStart(const std::string& str) {
  if (str.empty()) return false;
  unsigned char c = static_cast<unsigned char>(str[0]);
  return c >= 0x80 || !isspace(c);
}

// Parses with the C library's rules, as StringToNumber's convert_func.
int ParseInt(const char* str, char** endptr) {
  return static_cast<int>(strtoi(str, endptr, 10));
}
uint32 ParseUint(const char* str, char** endptr) {
  return static_cast<uint32>(strtoui(str, endptr, 10));
}
int64 ParseInt64(const char* str, char** endptr) { return strtoll(str, endptr, 10); }
uint64 ParseUint64(const char* str, char** endptr) { return strtoull(str, endptr, 10); }
int ParseHexInt(const char* str, char** endptr) {
  return static_cast<int>(strtoui(str, endptr, 16));
}
int64 ParseHexInt64(const char* str, char** endptr) {
  return static_cast<int64>(strtoul(str, endptr, 16));
}
double ParseDouble(const char* str, char** endptr) { return kova_fp::strtod(str, endptr); }

// The traits of a std::string conversion that parses with `Parse`.
template <typename VALUE, VALUE (*Parse)(const char*, char**)>
struct NarrowToNumberTraits {
  typedef std::string string_type;
  typedef VALUE value_type;
  static value_type convert_func(const char* str, char** endptr) { return Parse(str, endptr); }
  static bool valid_func(const string_type& str) { return IsValidStart(str); }
};

typedef NarrowToNumberTraits<int, ParseInt> StringToIntTraits;
typedef NarrowToNumberTraits<uint32, ParseUint> StringToUintTraits;
typedef NarrowToNumberTraits<int64, ParseInt64> StringToInt64Traits;
typedef NarrowToNumberTraits<uint64, ParseUint64> StringToUint64Traits;
typedef NarrowToNumberTraits<int, ParseHexInt> HexStringToIntTraits;
typedef NarrowToNumberTraits<int64, ParseHexInt64> HexStringToInt64Traits;
typedef NarrowToNumberTraits<double, ParseDouble> StringToDoubleTraits;

// The string16 form of a std::string traits class: the text, if all its units
// up to the first NUL are ASCII, is narrowed and parsed by `NarrowTraits`.
template <typename NarrowTraits>
struct String16ToNumberTraits {
  typedef string16 string_type;
  typedef typename NarrowTraits::value_type value_type;
  // Sets *endptr only when the whole text was consumed.
  static value_type convert_func(const char16* str, char16** endptr) {
    size_t length = base::c16len(str);
    for (size_t i = 0; i < length; ++i) {
      if (str[i] > 0x7F) return 0;
    }
    std::string ascii = UTF16ToASCII(string16(str, length));
    char* ascii_end = NULL;
    value_type value = NarrowTraits::convert_func(ascii.c_str(), &ascii_end);
    if (ascii_end == ascii.c_str() + ascii.size()) {
      *endptr = const_cast<char16*>(str) + length;
    }
    return value;
  }
  static bool valid_func(const string_type& str) {
    return !str.empty() && !iswspace(str[0]);
  }
};

typedef String16ToNumberTraits<StringToIntTraits> String16ToIntTraits;
typedef String16ToNumberTraits<StringToUintTraits> String16ToUintTraits;
typedef String16ToNumberTraits<StringToInt64Traits> String16ToInt64Traits;
typedef String16ToNumberTraits<StringToUint64Traits> String16ToUint64Traits;
typedef String16ToNumberTraits<HexStringToIntTraits> HexString16ToIntTraits;
typedef String16ToNumberTraits<StringToDoubleTraits> String16ToDoubleTraits;

template <typename StringToNumberTraits>
bool StringToNumber(const typename StringToNumberTraits::string_type& input,
                    typename StringToNumberTraits::value_type* output) {
  typedef StringToNumberTraits traits;
  typedef typename traits::string_type::value_type char_type;
  errno = 0;
  char_type* endptr = NULL;
  *output = traits::convert_func(input.c_str(), &endptr);
  return errno == 0 && !input.empty() &&
         endptr == input.c_str() + input.size() && traits::valid_func(input);
}

// What StringToNumber stores, without its verdict.
template <typename StringToNumberTraits>
typename StringToNumberTraits::value_type NumberOf(
    const typename StringToNumberTraits::string_type& input) {
  typename StringToNumberTraits::value_type value;
  StringToNumber<StringToNumberTraits>(input, &value);
  return value;
}

template <typename CHAR>
bool HexDigitToIntT(CHAR digit, uint8* val) {
  if (digit >= '0' && digit <= '9') {
    *val = static_cast<uint8>(digit - '0');
  } else if (digit >= 'a' && digit <= 'f') {
    *val = static_cast<uint8>(digit - 'a' + 10);
  } else if (digit >= 'A' && digit <= 'F') {
    *val = static_cast<uint8>(digit - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

template <typename STR>
bool HexStringToBytesT(const STR& input, std::vector<uint8>* output) {
  CHECK_EQ(output->size(), 0);
  if (!output->empty()) return false;
  size_t count = input.size();
  if (count == 0 || (count % 2) != 0) return false;
  for (size_t i = 0; i < count / 2; ++i) {
    uint8 msb = 0;
    uint8 lsb = 0;
    if (!HexDigitToIntT(input[i * 2], &msb) ||
        !HexDigitToIntT(input[i * 2 + 1], &lsb)) {
      return false;
    }
    output->push_back(static_cast<uint8>((msb << 4) | lsb));
  }
  return true;
}

}  // namespace

bool StringToInt(const std::string& input, int* output) {
  return StringToNumber<StringToIntTraits>(input, output);
}

bool StringToUint(const std::string& input, uint32* output) {
  return StringToNumber<StringToUintTraits>(input, output);
}

bool StringToInt64(const std::string& input, int64* output) {
  return StringToNumber<StringToInt64Traits>(input, output);
}

bool StringToUint64(const std::string& input, uint64* output) {
  return StringToNumber<StringToUint64Traits>(input, output);
}

bool HexStringToInt(const std::string& input, int* output) {
  return StringToNumber<HexStringToIntTraits>(input, output);
}

bool HexStringToInt64(const std::string& input, int64* output) {
  return StringToNumber<HexStringToInt64Traits>(input, output);
}

bool StringToDouble(const std::string& input, double* output) {
  return StringToNumber<StringToDoubleTraits>(input, output);
}

bool StringToInt(const string16& input, int* output) {
  return StringToNumber<String16ToIntTraits>(input, output);
}

bool StringToUint(const string16& input, uint32* output) {
  return StringToNumber<String16ToUintTraits>(input, output);
}

bool StringToInt64(const string16& input, int64* output) {
  return StringToNumber<String16ToInt64Traits>(input, output);
}

bool StringToUint64(const string16& input, uint64* output) {
  return StringToNumber<String16ToUint64Traits>(input, output);
}

bool HexStringToInt(const string16& input, int* output) {
  return StringToNumber<HexString16ToIntTraits>(input, output);
}

int StringToInt(const std::string& value) { return NumberOf<StringToIntTraits>(value); }

uint32 StringToUint(const std::string& value) { return NumberOf<StringToUintTraits>(value); }

int64 StringToInt64(const std::string& value) { return NumberOf<StringToInt64Traits>(value); }

uint64 StringToUint64(const std::string& value) { return NumberOf<StringToUint64Traits>(value); }

int HexStringToInt(const std::string& value) { return NumberOf<HexStringToIntTraits>(value); }

int64 HexStringToInt64(const std::string& value) { return NumberOf<HexStringToInt64Traits>(value); }

double StringToDouble(const std::string& value) { return NumberOf<StringToDoubleTraits>(value); }

int StringToInt(const string16& value) { return NumberOf<String16ToIntTraits>(value); }

uint32 StringToUint(const string16& value) { return NumberOf<String16ToUintTraits>(value); }

int64 StringToInt64(const string16& value) { return NumberOf<String16ToInt64Traits>(value); }

uint64 StringToUint64(const string16& value) { return NumberOf<String16ToUint64Traits>(value); }

int HexStringToInt(const string16& value) { return NumberOf<HexString16ToIntTraits>(value); }

bool StringToDouble(const string16& input, double* output) {
  return StringToNumber<String16ToDoubleTraits>(input, output);
}

double StringToDouble(const string16& value) { return NumberOf<String16ToDoubleTraits>(value); }

bool HexStringToBytes(const std::string& input, std::vector<uint8>* output) {
  return HexStringToBytesT(input, output);
}

bool HexStringToBytes(const string16& input, std::vector<uint8>* output) {
  return HexStringToBytesT(input, output);
}

bool StringToBool(const std::string& input, bool* output) {
  static const char* const kTrue[] = {"1", "t", "true", "y", "yes"};
  static const char* const kFalse[] = {"0", "f", "false", "n", "no"};
  for (size_t i = 0; i < arraysize(kTrue); ++i) {
    if (strcasecmp(input.c_str(), kTrue[i]) == 0) {
      *output = true;
      return true;
    }
    if (strcasecmp(input.c_str(), kFalse[i]) == 0) {
      *output = false;
      return true;
    }
  }
  return false;
}

bool SizeStringToUint64(const std::string& input_string, uint64* output) {
  if (input_string.empty()) return false;
  std::string memory_size = input_string;
  uint64 multiplier = 1;
  switch (memory_size[memory_size.size() - 1]) {
    case 'G':
    case 'g':
      multiplier = 1073741824;
      break;
    case 'M':
    case 'm':
      multiplier = 1048576;
      break;
    case 'K':
    case 'k':
      multiplier = 1024;
      break;
  }
  if (multiplier != 1) memory_size.erase(memory_size.size() - 1);
  VLOG(3) << "memory_size : " << memory_size;
  uint64 msize;
  if (!StringToUint64(memory_size, &msize)) return false;
  // A size is never negative, and it must fit in 64 bits.
  if (memory_size[0] == '-' || msize > kuint64max / multiplier) return false;
  *output = msize * multiplier;
  return true;
}


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

std::string IntToBytes(int32 value) {
  uint32 be = htobe32(static_cast<uint32>(value));
  return std::string(reinterpret_cast<const char*>(&be), sizeof(be));
}

std::string Int64ToBytes(int64 value) {
  uint64 be = htobe64(static_cast<uint64>(value));
  return std::string(reinterpret_cast<const char*>(&be), sizeof(be));
}

int32 BytesToInt(const char** buffer) {
  uint32 be;
  memcpy(&be, *buffer, sizeof(be));
  *buffer += sizeof(be);
  return static_cast<int32>(be32toh(be));
}

int64 BytesToInt64(const char** buffer) {
  uint64 be;
  memcpy(&be, *buffer, sizeof(be));
  *buffer += sizeof(be);
  return static_cast<int64>(be64toh(be));
}

namespace {

template <typename INT, bool NEG>
struct TestNegT {
  static bool TestNeg(INT value) { return value < 0; }
};

template <typename INT>
struct TestNegT<INT, false> {
  static bool TestNeg(INT) { return false; }
};

template <typename INT, typename UINT, bool NEG>
struct ToUnsignedT {
  static UINT ToUnsigned(INT value) { return static_cast<UINT>(value); }
};

// Negating in the unsigned type gives the most negative value its magnitude.
template <typename INT, typename UINT>
struct ToUnsignedT<INT, UINT, true> {
  static UINT ToUnsigned(INT value) {
    return value >= 0 ? static_cast<UINT>(value) : 0 - static_cast<UINT>(value);
  }
};

template <typename STR, typename INT, typename UINT, bool NEG>
struct IntToStringT {
  static STR IntToString(INT value) {
    // Room for the digits of the widest value and a sign.
    const int kOutputBufSize = 3 * sizeof(INT) + 1;
    typedef typename STR::value_type char_type;
    STR outbuf(kOutputBufSize, 0);
    bool is_neg = TestNegT<INT, NEG>::TestNeg(value);
    UINT res = ToUnsignedT<INT, UINT, NEG>::ToUnsigned(value);
    typename STR::iterator it(outbuf.end());
    do {
      --it;
      *it = static_cast<char_type>('0' + res % 10);
      res /= 10;
    } while (res != 0);
    if (is_neg) {
      --it;
      *it = static_cast<char_type>('-');
    }
    return STR(it, outbuf.end());
  }
};

}  // namespace

std::string IntToString(int value) {
  return IntToStringT<std::string, int, unsigned int, true>::IntToString(value);
}

std::wstring IntToWString(int value) {
  return IntToStringT<std::wstring, int, unsigned int, true>::IntToString(value);
}

std::string UintToString(unsigned int value) {
  return IntToStringT<std::string, unsigned int, unsigned int, false>::IntToString(value);
}

std::wstring UintToWString(unsigned int value) {
  return IntToStringT<std::wstring, unsigned int, unsigned int, false>::IntToString(value);
}

std::string Int64ToString(int64 value) {
  return IntToStringT<std::string, int64, uint64, true>::IntToString(value);
}

std::wstring Int64ToWString(int64 value) {
  return IntToStringT<std::wstring, int64, uint64, true>::IntToString(value);
}

std::string Uint64ToString(uint64 value) {
  return IntToStringT<std::string, uint64, uint64, false>::IntToString(value);
}

std::wstring Uint64ToWString(uint64 value) {
  return IntToStringT<std::wstring, uint64, uint64, false>::IntToString(value);
}

string16 IntToString16(int value) {
  return IntToStringT<string16, int, unsigned int, true>::IntToString(value);
}

string16 UintToString16(unsigned int value) {
  return IntToStringT<string16, unsigned int, unsigned int, false>::IntToString(value);
}

std::string DoubleToString(double value) {
  char buffer[32];
  kova_fp::g_fmt(buffer, value);
  return std::string(buffer);
}

std::wstring DoubleToWString(double value) {
  return ASCIIToWide(DoubleToString(value));
}

std::string Int64ToHexString(int64 value) {
  return StringPrintf("%.16lx", static_cast<uint64>(value));
}

void Int64ToHexString(int64 value, std::string* str) {
  SStringPrintf(str, "%.16lx", static_cast<uint64>(value));
}

std::string HexEncode(const void* bytes, size_t size) {
  static const char kHexChars[] = "0123456789ABCDEF";
  std::string ret(size * 2, '\0');
  const uint8* in = static_cast<const uint8*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    ret[i * 2] = kHexChars[in[i] >> 4];
    ret[i * 2 + 1] = kHexChars[in[i] & 0xf];
  }
  return ret;
}

DataUnits GetByteDisplayUnits(int64 bytes) {
  // Indexed by DataUnits: the smallest count shown in each unit.
  static const int64 kUnitThresholds[] = {0, 3 * 1024, 2 * 1024 * 1024,
                                          1024 * 1024 * 1024};
  if (bytes < 0) {
    CHECK(false) << "Negative bytes value";
    return DATA_UNITS_BYTE;
  }
  int unit_index = DATA_UNITS_GIBIBYTE;
  while (unit_index > DATA_UNITS_BYTE && bytes < kUnitThresholds[unit_index]) {
    --unit_index;
  }
  return static_cast<DataUnits>(unit_index);
}

namespace {

// Indexed by DataUnits.
const wchar_t* const kByteStrings[] = {L"B", L"kB", L"MB", L"GB"};
const wchar_t* const kSpeedStrings[] = {L"B/s", L"kB/s", L"MB/s", L"GB/s"};

std::wstring FormatBytesInternal(int64 bytes, DataUnits units, bool show_units,
                                 const wchar_t* const* suffix) {
  if (bytes < 0) {
    CHECK(false) << "Negative bytes value";
    return std::wstring();
  }
  if (units < DATA_UNITS_BYTE || units > DATA_UNITS_GIBIBYTE) {
    CHECK(units >= DATA_UNITS_BYTE && units <= DATA_UNITS_GIBIBYTE);
    return std::wstring();
  }
  double unit_amount = static_cast<double>(bytes);
  for (int i = 0; i < units; ++i) unit_amount /= 1024.0;
  wchar_t buf[64];
  if (bytes != 0 && units != DATA_UNITS_BYTE && unit_amount < 100.0) {
    base::swprintf(buf, arraysize(buf), L"%.1lf", unit_amount);
  } else {
    base::swprintf(buf, arraysize(buf), L"%.0lf", unit_amount);
  }
  std::wstring ret(buf);
  if (show_units) {
    ret += L" ";
    ret += suffix[units];
  }
  return ret;
}

}  // namespace

std::wstring FormatBytes(int64 bytes, DataUnits units, bool show_units) {
  return FormatBytesInternal(bytes, units, show_units, kByteStrings);
}

std::wstring FormatSpeed(int64 bytes, DataUnits units, bool show_units) {
  return FormatBytesInternal(bytes, units, show_units, kSpeedStrings);
}



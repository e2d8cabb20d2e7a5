// Conversions between the library's three text encodings: UTF-8 in
// std::string, UTF-16 in string16 and UTF-32 in std::wstring (wchar_t is
// 32 bits wide).
//
// No conversion fails outright: every ill-formed unit or sequence becomes one
// U+FFFD and the conversion goes on after it. The buffer forms return true
// when every unit was well-formed and replace the contents of *output; the
// whole-string forms drop that verdict. Inputs of any length are converted.
#ifndef BASE_UTF_STRING_CONVERSIONS_H_
#define BASE_UTF_STRING_CONVERSIONS_H_

#include <stddef.h>

#include <ostream>
#include <string>

#include "base/string16.h"
#include "base/string_piece.h"

bool WideToUTF8(const wchar_t* src, size_t src_len, std::string* output);
std::string WideToUTF8(const std::wstring& wide);
bool UTF8ToWide(const char* src, size_t src_len, std::wstring* output);
std::wstring UTF8ToWide(const base::StringPiece& utf8);

bool WideToUTF16(const wchar_t* src, size_t src_len, string16* output);
string16 WideToUTF16(const std::wstring& wide);
bool UTF16ToWide(const char16* src, size_t src_len, std::wstring* output);
std::wstring UTF16ToWide(const string16& utf16);

bool UTF8ToUTF16(const char* src, size_t src_len, string16* output);
string16 UTF8ToUTF16(const std::string& utf8);
bool UTF16ToUTF8(const char16* src, size_t src_len, std::string* output);
std::string UTF16ToUTF8(const string16& utf16);

// Writes the UTF-8 form of `wstr` up to its first NUL.
std::ostream& operator<<(std::ostream& out, const std::wstring& wstr);

#endif  // BASE_UTF_STRING_CONVERSIONS_H_

// One-character readers and writers of UTF-8, UTF-16 and UTF-32 text, and the
// output reservations of the conversions in base/utf_string_conversions.
#ifndef BASE_UTF_STRING_CONVERSION_UTILS_H_
#define BASE_UTF_STRING_CONVERSION_UTILS_H_

#include <stddef.h>

#include <string>

#include "base/basictypes.h"
#include "base/string16.h"

namespace base {

// Readers: decode the character that starts at *char_index of the `src_len`
// units at `src`, store its code point in *code_point and return whether it
// is a valid code point (IsValidCodepoint). *char_index is left on the LAST
// unit consumed, so that a loop adding one after each character lands on the
// next one.
//
// UTF-8: every byte that starts no well-formed sequence (a stray trail byte,
// 0xFE, 0xFF, or a lead byte whose sequence is ill-formed, overlong, encodes
// a surrogate or a value above U+10FFFF, or is cut off by `src_len`) stores
// 0xFFFFFFFF and returns false; the index then moves past the lead byte and
// the trail bytes that could still have belonged to its sequence, as ICU's
// decoder decides. Noncharacters are accepted.
//
// UTF-16: a trail surrogate first, or a lead surrogate not followed by a
// trail surrogate, returns false without storing and without moving the
// index, so the next unit is read on its own.
//
// UTF-32: the unit is the code point; surrogates and values above U+10FFFF
// return false.
//
// The caller keeps 0 <= *char_index < src_len.
bool ReadUnicodeCharacter(const char* src, int32 src_len, int32* char_index,
                          uint32* code_point_out);
bool ReadUnicodeCharacter(const char16* src, int32 src_len, int32* char_index,
                          uint32* code_point);
bool ReadUnicodeCharacter(const wchar_t* src, int32 src_len, int32* char_index,
                          uint32* code_point);

// The same over size_t positions, for texts of any length.
bool ReadUnicodeCharacter(const char* src, size_t src_len, size_t* char_index,
                          uint32* code_point_out);
bool ReadUnicodeCharacter(const char16* src, size_t src_len, size_t* char_index,
                          uint32* code_point);
bool ReadUnicodeCharacter(const wchar_t* src, size_t src_len, size_t* char_index,
                          uint32* code_point);

// Writers: append the encoding of `code_point`, which the caller guarantees
// is valid, and return the number of units appended (UTF-8: 1 to 4 bytes;
// UTF-16: 1, or 2 for a surrogate pair; UTF-32: 1).
size_t WriteUnicodeCharacter(uint32 code_point, std::string* output);
size_t WriteUnicodeCharacter(uint32 code_point, string16* output);
size_t WriteUnicodeCharacter(uint32 code_point, std::wstring* output);

// Clear `output` and reserve room for converting `src_len` units of `src`:
// to UTF-8, 3 bytes per unit when the first unit is 0x80 or above, else 1;
// from UTF-8, half a unit per byte when the first byte is 0x80 or above,
// else 1. Nothing is reserved for an empty source.
// Instantiated for wchar_t and char16 sources.
template <typename CHAR>
void PrepareForUTF8Output(const CHAR* src, size_t src_len, std::string* output);
// Instantiated for std::wstring and string16 outputs.
template <typename STRING>
void PrepareForUTF16Or32Output(const char* src, size_t src_len, STRING* output);

}  // namespace base

#endif  // BASE_UTF_STRING_CONVERSION_UTILS_H_

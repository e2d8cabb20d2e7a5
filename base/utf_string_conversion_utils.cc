/*
 * Decodes one character at a given position of a UTF-8, UTF-16 or wchar_t buffer, and appends one
 * code point to a string in the matching encoding, for the converters' read-then-write loop. UTF-8
 * lead bytes go to ICU's safe decoder over a window of at most four bytes, while UTF-16 surrogate
 * pairs are joined here. The int32-position readers forward to the size_t ones through
 * ReadWithInt32Index. The Prepare functions clear the output and reserve a size guessed from the
 * first unit alone.
 */
#include "base/utf_string_conversion_utils.h"

#include <unicode/utf8.h>

#include "base/string_util.h"

namespace base {

namespace {

// Stored for a byte that cannot start a sequence, and equal to ICU's -1 for an ill-formed one
// after the cast; IsValidCodepoint rejects it.
const uint32 kNoCodePoint = 0xFFFFFFFF;

// Masking with 0xFC00 keeps the top six bits, so leads are 0xD800-0xDBFF and trails are
// 0xDC00-0xDFFF.
bool IsLeadSurrogate(uint32 unit) { return (unit & 0xFC00) == 0xD800; }
bool IsTrailSurrogate(uint32 unit) { return (unit & 0xFC00) == 0xDC00; }

// Shared body of the int32 readers: the same reading over size_t positions.
template <typename CHAR>
bool ReadWithInt32Index(const CHAR* src, int32 src_len, int32* char_index,
                        uint32* code_point) {
  // The caller keeps the index in 0..src_len-1, so it converts to size_t and, after the read, fits
  // back in int32.
  size_t index = static_cast<size_t>(*char_index);
  bool valid = ReadUnicodeCharacter(src, static_cast<size_t>(src_len), &index, code_point);
  *char_index = static_cast<int32>(index);
  return valid;
}

}  // namespace

bool ReadUnicodeCharacter(const char* src, size_t src_len, size_t* char_index,
                          uint32* code_point_out) {
  size_t lead_index = *char_index;
  uint8 lead = static_cast<uint8>(src[lead_index]);
  uint32 code_point;
  size_t consumed = 1;
  // ASCII bytes decode to themselves and consume one byte.
  if (lead < 0x80) {
    code_point = lead;
  } else if (lead < 0xC0 || lead > 0xFD) {
    // Trail bytes 0x80-0xBF, 0xFE and 0xFF start nothing; every other non-ASCII lead is left to
    // ICU.
    code_point = kNoCodePoint;
  } else {
    // A sequence has at most four bytes, so ICU sees a window of at most four
    // bytes at the lead byte; that keeps its int32 positions small for texts
    // of any length. The strict argument -1 makes ICU return -1 (rather than
    // a substitute value) for an ill-formed sequence and accept noncharacters.
    size_t remaining = src_len - lead_index;
    // The caller keeps lead_index below src_len, so remaining is at least 1. For example, a
    // three-byte lead with only two bytes left gives a window of 2, and the sequence is cut off.
    int32 window = static_cast<int32>(remaining < 4 ? remaining : 4);
    // Starts at 1 because the lead byte is already read and passed in; ICU advances next past
    // every byte it takes.
    int32 next = 1;
    UChar32 decoded = utf8_nextCharSafeBody(reinterpret_cast<const uint8_t*>(src + lead_index),
                                            &next, window, lead, -1);
    code_point = static_cast<uint32>(decoded);
    consumed = static_cast<size_t>(next);
  }
  *code_point_out = code_point;
  *char_index = lead_index + consumed - 1;
  return IsValidCodepoint(code_point);
}

bool ReadUnicodeCharacter(const char16* src, size_t src_len, size_t* char_index,
                          uint32* code_point) {
  uint32 unit = src[*char_index];
  // A lone trail surrogate fails without storing a value or moving the index, as does a lead
  // surrogate at the end or before a non-trail unit.
  if (IsTrailSurrogate(unit)) return false;
  if (!IsLeadSurrogate(unit)) {
    *code_point = unit;
    return IsValidCodepoint(unit);
  }
  if (*char_index + 1 >= src_len) return false;
  uint32 trail = src[*char_index + 1];
  if (!IsTrailSurrogate(trail)) return false;
  *code_point = ((unit - 0xD800) << 10) + (trail - 0xDC00) + 0x10000;
  // The index ends on the trail unit, the last one consumed.
  ++*char_index;
  return IsValidCodepoint(*code_point);
}

bool ReadUnicodeCharacter(const wchar_t* src, size_t /*src_len*/, size_t* char_index,
                          uint32* code_point) {
  *code_point = static_cast<uint32>(src[*char_index]);
  return IsValidCodepoint(*code_point);
}

bool ReadUnicodeCharacter(const char* src, int32 src_len, int32* char_index,
                          uint32* code_point_out) {
  return ReadWithInt32Index(src, src_len, char_index, code_point_out);
}

bool ReadUnicodeCharacter(const char16* src, int32 src_len, int32* char_index,
                          uint32* code_point) {
  return ReadWithInt32Index(src, src_len, char_index, code_point);
}

bool ReadUnicodeCharacter(const wchar_t* src, int32 src_len, int32* char_index,
                          uint32* code_point) {
  return ReadWithInt32Index(src, src_len, char_index, code_point);
}

// Each byte after the first carries six bits, highest first: U+20AC gives 0xE2, 0x82, 0xAC.
size_t WriteUnicodeCharacter(uint32 code_point, std::string* output) {
  if (code_point < 0x80) {
    output->push_back(static_cast<char>(code_point));
    return 1;
  }
  char bytes[4];
  size_t length;
  if (code_point < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    length = 2;
  } else if (code_point < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    length = 3;
  } else {
    // Masking with 0x07 keeps the three payload bits of a four-byte lead.
    bytes[0] = static_cast<char>(0xF0 | ((code_point >> 18) & 0x07));
    length = 4;
  }
  for (size_t i = 1; i < length; ++i) {
    bytes[i] = static_cast<char>(0x80 | ((code_point >> (6 * (length - 1 - i))) & 0x3F));
  }
  output->append(bytes, length);
  return length;
}

size_t WriteUnicodeCharacter(uint32 code_point, string16* output) {
  if (code_point <= 0xFFFF) {
    output->push_back(static_cast<char16>(code_point));
    return 1;
  }
  // 0xD7C0 is 0xD800 minus (0x10000 >> 10), so this yields the lead of code_point - 0x10000:
  // U+1F600 gives 0x7D + 0xD7C0 = 0xD83D.
  output->push_back(static_cast<char16>((code_point >> 10) + 0xD7C0));
  // Subtracting 0x10000 leaves the low ten bits unchanged, so the trail needs no subtraction:
  // U+1F600 gives 0xDE00.
  output->push_back(static_cast<char16>(0xDC00 | (code_point & 0x3FF)));
  return 2;
}

size_t WriteUnicodeCharacter(uint32 code_point, std::wstring* output) {
  output->push_back(static_cast<wchar_t>(code_point));
  return 1;
}

template <typename CHAR>
void PrepareForUTF8Output(const CHAR* src, size_t src_len, std::string* output) {
  output->clear();
  if (src_len == 0) return;
  // Only the first unit guides the guess; later appends still grow the string beyond it.
  if (static_cast<uint32>(src[0]) < 0x80) {
    output->reserve(src_len);
  } else {
    output->reserve(src_len * 3);
  }
}

// The template body lives in this file, so these explicit instantiations let other files use the
// two source types.
template void PrepareForUTF8Output(const wchar_t*, size_t, std::string*);
template void PrepareForUTF8Output(const char16*, size_t, std::string*);

template <typename STRING>
void PrepareForUTF16Or32Output(const char* src, size_t src_len, STRING* output) {
  output->clear();
  if (src_len == 0) return;
  if (static_cast<uint8>(src[0]) < 0x80) {
    output->reserve(src_len);
  } else {
    // A non-ASCII first byte guesses half a unit per byte.
    output->reserve(src_len / 2);
  }
}

template void PrepareForUTF16Or32Output(const char*, size_t, std::wstring*);
template void PrepareForUTF16Or32Output(const char*, size_t, string16*);

}  // namespace base

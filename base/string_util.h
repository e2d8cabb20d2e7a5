// String functions of the foundation layer: printf-style formatting,
// whitespace, case and comparison, split/join/replace, pattern matching and
// other helpers, and conversions between strings and numbers.
#ifndef BASE_STRING_UTIL_H_
#define BASE_STRING_UTIL_H_

#include <string>

#include "base/basictypes.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

// The 4 (8) bytes of `value`, most significant first.
std::string IntToBytes(int32 value);
std::string Int64ToBytes(int64 value);
// Reads 4 (8) big-endian bytes at *buffer and advances *buffer past them.
// The caller guarantees that the bytes are readable.
int32 BytesToInt(const char** buffer);
int64 BytesToInt64(const char** buffer);


#endif  // BASE_STRING_UTIL_H_

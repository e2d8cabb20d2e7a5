// String functions of the foundation layer: printf-style formatting,
// whitespace, case and comparison, split/join/replace, pattern matching and
// other helpers, and conversions between strings and numbers.
#ifndef BASE_STRING_UTIL_H_
#define BASE_STRING_UTIL_H_

#include <string>
#include <vector>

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

// Each two-argument form parses `input` and always stores the parse in
// *output, and returns true only when the whole text was one valid number of
// the output type: not empty, no leading or trailing whitespace, no embedded
// NUL, no character left over, no overflow. On false the stored value is the
// partial or clamped parse ("12abc" stores 12, "" stores 0, an out-of-range
// text stores the nearest bound), as documented per function. errno is 0 or
// ERANGE afterwards. The one-argument forms return that stored value and drop
// the verdict. All are reentrant.

// Decimal int; outside the int range the bound is stored.
bool StringToInt(const std::string& input, int* output);
int StringToInt(const std::string& value);

// Decimal uint32. Accepts 0 to 4294967295 and, as their 32-bit two's
// complement, -1 to -2147483648 ("-1" stores 4294967295). Anything else stores
// 4294967295 and returns false.
bool StringToUint(const std::string& input, uint32* output);
uint32 StringToUint(const std::string& value);

// Decimal int64; outside the range the bound is stored.
bool StringToInt64(const std::string& input, int64* output);
int64 StringToInt64(const std::string& value);

// Decimal uint64. A leading '-' negates in the unsigned type ("-1" stores
// 18446744073709551615 and returns true). Overflow stores 18446744073709551615.
bool StringToUint64(const std::string& input, uint64* output);
uint64 StringToUint64(const std::string& value);

// Hexadecimal int, with an optional sign and "0x"/"0X" prefix. The texts of
// 0 to ffffffff (stored as their bits: "ffffffff" stores -1) and -1 to
// -80000000 are accepted; anything else stores -1 and returns false.
bool HexStringToInt(const std::string& input, int* output);
int HexStringToInt(const std::string& value);

// Hexadecimal int64 as an unsigned 64-bit parse whose bits are stored
// ("ffffffffffffffff" stores -1); overflow stores -1 and returns false.
bool HexStringToInt64(const std::string& input, int64* output);
int64 HexStringToInt64(const std::string& value);

// Parses pairs of hexadecimal digits (either case, nothing else) into bytes
// appended to *output, which must be empty (fatal check). Returns false for an
// empty or odd-length text with *output untouched, and at the first pair that
// is not two digits, leaving the bytes of the earlier pairs in *output.
bool HexStringToBytes(const std::string& input, std::vector<uint8>* output);

// "1", "t", "true", "y", "yes" store true and "0", "f", "false", "n", "no"
// store false, ignoring ASCII case; anything else returns false with *output
// unchanged. The comparison stops at the first NUL of `input`.
bool StringToBool(const std::string& input, bool* output);

// A decimal count of bytes with an optional last letter K, M or G (either
// case) multiplying it by 2^10, 2^20 or 2^30. Returns false with *output
// unchanged when the text is not such a count, is negative, or the size does
// not fit in 64 bits.
bool SizeStringToUint64(const std::string& input_string, uint64* output);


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

// Decimal text of an integer: digits, with a leading '-' for negative values
// only; no padding or grouping.
std::string IntToString(int value);
std::wstring IntToWString(int value);
std::string UintToString(unsigned int value);
std::wstring UintToWString(unsigned int value);
std::string Int64ToString(int64 value);
std::wstring Int64ToWString(int64 value);
std::string Uint64ToString(uint64 value);
std::wstring Uint64ToWString(uint64 value);

// Two upper-case hexadecimal digits per byte of the `size` bytes at `bytes`,
// high half first, no separators.
std::string HexEncode(const void* bytes, size_t size);

enum DataUnits : int {
  DATA_UNITS_BYTE = 0,
  DATA_UNITS_KIBIBYTE,
  DATA_UNITS_MEBIBYTE,
  DATA_UNITS_GIBIBYTE,
};

// The largest unit whose threshold `bytes` reaches: 1 GiB for gibibytes,
// 2 MiB for mebibytes, 3 KiB for kibibytes, bytes below that. A negative count
// is a fatal check (DATA_UNITS_BYTE if the check returns).
DataUnits GetByteDisplayUnits(int64 bytes);


#endif  // BASE_STRING_UTIL_H_

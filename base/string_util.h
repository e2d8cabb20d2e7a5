// String functions of the foundation layer: printf-style formatting,
// whitespace, case and comparison, split/join/replace, pattern matching and
// other helpers, and conversions between strings and numbers.
#ifndef BASE_STRING_UTIL_H_
#define BASE_STRING_UTIL_H_

#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/logging.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

// Each function formats with the C library's printf rules into a string that
// grows until the whole text fits. A formatter error other than overflow logs
// the WARNING "Unable to printf the requested string due to error." and a text
// longer than 33554431 characters the WARNING "Unable to printf the requested
// string due to size."; either way nothing is appended. errno is set to 0
// before formatting and then left as the formatter left it. Wide formats
// must be portable (see base::IsWprintfFormatPortable). Safe from any thread.

namespace base {

// vsnprintf of the C library; its result unchanged.
int VsnPrintf(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// True unless `format` writes a string or character without the l modifier
// ("%s", "%c") or uses one of the conversions S, C, F, D, O, U, whose meaning
// differs between C libraries. A format ending inside a conversion is
// portable.
bool IsWprintfFormatPortable(const wchar_t* format);

// vswprintf of the C library; its result unchanged. A non-portable format is
// a failed check; if that returns, the result is -1 with errno EINVAL and
// nothing is formatted.
inline int VswPrintf(wchar_t* buffer, size_t size, const wchar_t* format,
                     va_list arguments) {
  if (!IsWprintfFormatPortable(format)) {
    CHECK(IsWprintfFormatPortable(format));
    errno = EINVAL;
    return -1;
  }
  return vswprintf(buffer, size, format, arguments);
}

// Variadic form of VswPrintf.
int swprintf(wchar_t* buffer, size_t size, const wchar_t* format, ...);

}  // namespace base

// A new string holding the formatted text.
const std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
const std::wstring StringPrintf(const wchar_t* format, ...);

// StringPrintf with an argument list, which is not consumed.
std::string StringPrintV(const char* format, va_list ap)
    __attribute__((format(printf, 1, 0)));

// Empties *dst, appends the formatted text and returns *dst.
const std::string& SStringPrintf(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
const std::wstring& SStringPrintf(std::wstring* dst, const wchar_t* format, ...);

// Appends the formatted text to *dst.
void StringAppendF(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringAppendF(std::wstring* dst, const wchar_t* format, ...);

// StringAppendF with an argument list, which is not consumed.
void StringAppendV(std::string* dst, const char* format, va_list ap)
    __attribute__((format(printf, 2, 0)));
void StringAppendV(std::wstring* dst, const wchar_t* format, va_list ap);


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

// The 16 lower-case hexadecimal digits of the 64 bits of `value`, zero-padded.
// The second form replaces the contents of *str with them.
std::string Int64ToHexString(int64 value);
void Int64ToHexString(int64 value, std::string* str);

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

// `bytes` expressed in `units` (chosen by the caller, see GetByteDisplayUnits)
// with one decimal when the amount is below 100 in a unit above bytes, none
// otherwise; followed by " " and the unit ("kB", or "kB/s" for FormatSpeed)
// when `show_units`. A negative count or a unit outside DataUnits is a fatal
// check; if the check returns, the result is empty.
std::wstring FormatBytes(int64 bytes, DataUnits units, bool show_units);
std::wstring FormatSpeed(int64 bytes, DataUnits units, bool show_units);


#endif  // BASE_STRING_UTIL_H_

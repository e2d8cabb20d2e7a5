/*
 * Converts text to numbers and numbers to text, and formats byte counts for display. Each
 * text-to-number entry point calls StringToNumber with a traits type. The traits pair a C-library
 * style parse function with a check on the first character, and the string16 traits narrow ASCII
 * text and reuse the narrow parsers. A parse succeeds only when errno stays 0, the input is
 * non-empty, every character is consumed and the text does not start with whitespace. Integers are
 * written by filling a fixed buffer from its end, byte helpers use big-endian order, and
 * FormatBytesInternal divides by 1024 once per unit.
 */
#include "base/string_util.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <wchar.h>
#include <wctype.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/kova_fp.h"
#include "base/logging.h"

// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------

namespace {

// strtol clamped to the int range, with ERANGE outside it.
int64 strtoi(const char* nptr, char** endptr, int base) {
  // strtol sets ERANGE itself when the value overflows long; the clamp adds the int bounds. For
  // example, "3000000000" gives 2147483647 with ERANGE, so StringToInt returns false while its
  // output holds 2147483647.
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
  // strtoul also skips leading whitespace, so the sign test must look at the same character the
  // parse started from. For example, "-2147483649" gives 2^64-2147483649, which is below the
  // 2^64-2^31 bound, so the result is ERANGE.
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
  // Bytes at or above 0x80 count as a valid start without being passed to isspace.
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
    // The length stops at the first NUL. If the text has an embedded NUL, endptr then lands short
    // of input.size() and StringToNumber rejects the text.
    size_t length = base::c16len(str);
    for (size_t i = 0; i < length; ++i) {
      // Returns without touching *endptr, so endptr stays NULL and the end check in StringToNumber
      // fails.
      if (str[i] > 0x7F) return 0;
    }
    std::string ascii = UTF16ToASCII(string16(str, length));
    char* ascii_end = NULL;
    value_type value = NarrowTraits::convert_func(ascii.c_str(), &ascii_end);
    // A partial parse such as "12ab" leaves endptr NULL instead of mapping the stop position back
    // into the UTF-16 text.
    if (ascii_end == ascii.c_str() + ascii.size()) {
      *endptr = const_cast<char16*>(str) + length;
    }
    return value;
  }
  static bool valid_func(const string_type& str) {
    // Same rule as IsValidStart, tested on the first UTF-16 unit with iswspace.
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
  // The parse functions set errno only on a range error, so a stale ERANGE left by earlier code
  // would otherwise reject valid input.
  errno = 0;
  char_type* endptr = NULL;
  *output = traits::convert_func(input.c_str(), &endptr);
  // Whitespace is tested last because the C parsers skip it. " 5" is fully consumed yet rejected
  // here, and "5 " fails the end check.
  return errno == 0 && !input.empty() &&
         endptr == input.c_str() + input.size() && traits::valid_func(input);
}

// What StringToNumber stores, without its verdict.
template <typename StringToNumberTraits>
typename StringToNumberTraits::value_type NumberOf(
    const typename StringToNumberTraits::string_type& input) {
  // Returns whatever the parse produced even when it is rejected. "12abc" gives 12, "" gives 0,
  // and string16 text with a non-ASCII unit gives 0.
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
  // Empty and odd-length inputs are rejected before any byte is written.
  if (count == 0 || (count % 2) != 0) return false;
  for (size_t i = 0; i < count / 2; ++i) {
    uint8 msb = 0;
    uint8 lsb = 0;
    // When a digit is invalid, bytes from earlier pairs stay in *output. "0aZ3" leaves {0x0A} and
    // returns false.
    if (!HexDigitToIntT(input[i * 2], &msb) ||
        !HexDigitToIntT(input[i * 2 + 1], &lsb)) {
      return false;
    }
    // High nibble first: "0aF3" becomes {0x0A, 0xF3}.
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

// strtoul in base 16 accepts an optional "0x" prefix. Values up to FFFFFFFF are accepted and then
// cast to int, so "FFFFFFFF" gives -1.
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

// These forms return the parsed value with no verdict. Values from rejected text follow NumberOf's
// rules.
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
  // Both tables have the same length, so one loop checks both of them. The match ignores case, so
  // "YES" gives true and "" matches neither table.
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
  // Only the last character is examined. Any other ending keeps multiplier 1, and the whole text
  // is parsed as a plain number.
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
  // A lone suffix such as "K" leaves an empty string, which StringToUint64 rejects before
  // memory_size[0] is read.
  if (multiplier != 1) memory_size.erase(memory_size.size() - 1);
  VLOG(3) << "memory_size : " << memory_size;
  uint64 msize;
  // strtoull accepts a leading minus and wraps the value, which is why the sign is tested again
  // below. "2K" gives 2 * 1024 = 2048.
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
  // Most significant byte first on every host: 1 becomes bytes 00 00 00 01, and -1 becomes four
  // 0xFF bytes.
  uint32 be = htobe32(static_cast<uint32>(value));
  return std::string(reinterpret_cast<const char*>(&be), sizeof(be));
}

std::string Int64ToBytes(int64 value) {
  uint64 be = htobe64(static_cast<uint64>(value));
  return std::string(reinterpret_cast<const char*>(&be), sizeof(be));
}

int32 BytesToInt(const char** buffer) {
  uint32 be;
  // memcpy reads from a buffer with any alignment. The caller must have 4 readable bytes, and the
  // pointer advances so that successive calls read consecutive fields.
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
  // The unsigned specialization below never evaluates value < 0 on an unsigned type.
  static bool TestNeg(INT value) { return value < 0; }
};

template <typename INT>
struct TestNegT<INT, false> {
  static bool TestNeg(INT) { return false; }
};

template <typename INT, typename UINT, bool NEG>
struct ToUnsignedT {
  // Used for unsigned types, where the value is already its own magnitude.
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
    // The do-while writes at least one digit, so 0 becomes "0".
    do {
      --it;
      *it = static_cast<char_type>('0' + res % 10);
      res /= 10;
    } while (res != 0);
    // For -42 the loop writes '2' then '4' leftward, and the sign goes before them to give "-42".
    if (is_neg) {
      --it;
      *it = static_cast<char_type>('-');
    }
    // Only the written tail is returned. The unused zero-filled front of outbuf is dropped.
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
  // Sixteen lowercase hex digits padded with zeros: 255 gives "00000000000000ff", and -1 gives
  // "ffffffffffffffff".
  return StringPrintf("%.16lx", static_cast<uint64>(value));
}

void Int64ToHexString(int64 value, std::string* str) {
  SStringPrintf(str, "%.16lx", static_cast<uint64>(value));
}

std::string HexEncode(const void* bytes, size_t size) {
  static const char kHexChars[] = "0123456789ABCDEF";
  // Two uppercase characters per byte, high nibble first: 0xAB gives "AB". A size of 0 gives "".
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
  // Steps down from the largest unit until bytes reaches that unit's threshold. 5000 is below 2 *
  // 1024 * 1024 but at least 3 * 1024, so it gives kilobytes. Entry 0 of the table is never read.
  int unit_index = DATA_UNITS_GIBIBYTE;
  while (unit_index > DATA_UNITS_BYTE && bytes < kUnitThresholds[unit_index]) {
    --unit_index;
  }
  return static_cast<DataUnits>(unit_index);
}

namespace {

// Indexed by DataUnits.
const wchar_t* const kByteStrings[] = {L"B", L"kB", L"MB", L"GB"};
// Parallel to kByteStrings, so the same DataUnits index selects a rate suffix.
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
  // Divides once per unit step: kilobytes divide by 1024, gigabytes by 1024 three times.
  for (int i = 0; i < units; ++i) unit_amount /= 1024.0;
  wchar_t buf[64];
  // One decimal place only for nonzero amounts below 100 in a unit larger than bytes. 1536 in
  // kilobytes gives "1.5", 204800 in kilobytes gives "200", and 0 gives "0".
  if (bytes != 0 && units != DATA_UNITS_BYTE && unit_amount < 100.0) {
    base::swprintf(buf, arraysize(buf), L"%.1lf", unit_amount);
  } else {
    base::swprintf(buf, arraysize(buf), L"%.0lf", unit_amount);
  }
  std::wstring ret(buf);
  if (show_units) {
    ret += L" ";
    // units was range-checked above, so it indexes the four-entry suffix table within bounds.
    ret += suffix[units];
  }
  return ret;
}

}  // namespace

std::wstring FormatBytes(int64 bytes, DataUnits units, bool show_units) {
  // FormatBytes and FormatSpeed differ only in the suffix table passed.
  return FormatBytesInternal(bytes, units, show_units, kByteStrings);
}

std::wstring FormatSpeed(int64 bytes, DataUnits units, bool show_units) {
  return FormatBytesInternal(bytes, units, show_units, kSpeedStrings);
}

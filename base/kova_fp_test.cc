/*
 * Tests the kova_fp conversions: strtod from text to double, dtoa from double to a digit string
 * with a decimal point position, freedtoa, and g_fmt, which formats a double into a caller's
 * buffer. Small helpers reinterpret bits, draw repeatable random doubles and wrap each call so a
 * test sees plain values. Fixed cases pin syntax, signed zeros, infinities, NaN payloads, ERANGE
 * and rounding at exact halfway points; the generated tables in kova_fp_test_data pin exact
 * results. Random samples check round trips against a reference hash and against the C library's
 * own formatting and parsing. The last tests cap the address space to check that running out of
 * memory is a fatal check, or a NULL result when an assert handler lets the process continue.
 */
#include "base/kova_fp.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/logging.h"
#include "base/testdata/kova_fp_test_data.h"
#include "gtest/gtest.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Defined under AddressSanitizer or ThreadSanitizer builds, where the random samples shrink and
// the memory tests are compiled out.
#define KOVA_FP_TEST_SANITIZED 1
#endif

namespace {

using kova_fp_test_data::kDtoaCases;
using kova_fp_test_data::kGFmtCases;
using kova_fp_test_data::kStrtodCases;

// Bit patterns compared against parse results: the sign bit, +infinity, and the quiet NaN that a
// plain "nan" yields.
const uint64 kSign = 1ULL << 63;
const uint64 kInf = 0x7FF0000000000000ULL;
const uint64 kDefaultNan = 0x7FF8000000000000ULL;

// memcpy copies the representation exactly, so -0.0 and NaN payloads survive and no aliasing rule
// is broken.
uint64 BitsOf(double d) {
  uint64 bits;
  memcpy(&bits, &d, sizeof bits);
  return bits;
}

double DoubleOf(uint64 bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// Adds a fixed step to *state and scrambles the sum, so a given seed always yields the same
// sequence and failures can be reproduced.
uint64 SplitMix64(uint64* state) {
  uint64 z = (*state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The next random double that is neither infinite nor NaN.
double RandomFinite(uint64* state) {
  for (;;) {
    uint64 bits = SplitMix64(state);
    // Bits 52 to 62 are the exponent field; all ones marks infinity or NaN, so about one draw in
    // 2048 is rejected and drawn again.
    if (((bits >> 52) & 0x7FF) != 0x7FF) return DoubleOf(bits);
  }
}

// What one strtod call reports: the result's bits, how many characters it consumed (0 when no
// number was found) and whether errno became ERANGE.
struct Parsed {
  uint64 bits;
  ptrdiff_t end;  // characters used
  bool erange;
};

Parsed Parse(const std::string& text) {
  // Cleared first because strtod leaves errno alone unless the result is out of range, as
  // NeverClearsErrno checks.
  errno = 0;
  char* end = NULL;
  double d = kova_fp::strtod(text.c_str(), &end);
  Parsed p = {BitsOf(d), end - text.c_str(), errno == ERANGE};
  return p;
}

struct Digits {
  std::string digits;
  int decpt;
  int sign;
};

// Copies the digits into a std::string so the result outlives freedtoa, and checks that the
// returned end pointer sits on the terminating NUL.
Digits Dtoa(double d, int mode, int ndigits) {
  Digits r;
  char* end = NULL;
  char* s = kova_fp::dtoa(d, mode, ndigits, &r.decpt, &r.sign, &end);
  r.digits.assign(s, end - s);
  EXPECT_EQ('\0', *end);
  EXPECT_EQ(strlen(s), static_cast<size_t>(end - s));
  kova_fp::freedtoa(s);
  return r;
}

std::string GFmt(double d) {
  // 25 bytes holds the longest text g_fmt gives in these tests, "-1.7976931348623157e+308", which
  // is 24 characters plus the NUL.
  char buf[25];
  return kova_fp::g_fmt(buf, d);
}

// ---------------------------------------------------------------------------
// Text to double.

TEST(KovaFpStrtodTest, Syntax) {
  // Each case gives the value and the count of characters consumed. "1e+" and "1e-x" stop after
  // "1" because an exponent needs digits, "0x10" stops after "0", leading whitespace is consumed
  // ("\t\n\v\f\r42" ends at 8), and a string with no number gives +0 and 0.
  struct Case {
    const char* text;
    double value;
    ptrdiff_t end;
  } cases[] = {
      {"", 0, 0},          {"-", 0, 0},
      {"+", 0, 0},         {".", 0, 0},
      {"e5", 0, 0},        {"- 5", 0, 0},
      {"-.", 0, 0},        {".e5", 0, 0},
      {"5.", 5, 2},        {".5", 0.5, 2},
      {"1e", 1, 1},        {"1e+", 1, 1},
      {"1e-x", 1, 1},      {"0x10", 0, 1},
      {"00012.5000e-1xyz", 1.25, 13},
      {" \t\n\v\f\r42", 42, 8},
      {"+7", 7, 2},        {"0.", 0, 2},
      {"0e99999", 0, 7},   {"000", 0, 3},
      {"0.000e5z", 0, 7},  {"1.5.5", 1.5, 3},
      {"1E2", 100, 3},     {"1e0000000000002", 100, 15},
      {"0inf", 0, 1},      {".inf", 0, 0},
      {"in", 0, 0},        {"na", 0, 0},
      {"12345678901234567890", 12345678901234567890.0, 20},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(BitsOf(c.value), p.bits) << c.text;
    EXPECT_EQ(c.end, p.end) << c.text;
    EXPECT_FALSE(p.erange) << c.text;
  }
}

TEST(KovaFpStrtodTest, SignedZeros) {
  EXPECT_EQ(kSign, Parse("-0").bits);
  EXPECT_EQ(kSign, Parse("-0.000e-7").bits);
  EXPECT_EQ(0u, Parse("+0").bits);
  // An underflow keeps the sign of the input, so -1e-400 becomes -0.
  EXPECT_EQ(kSign, Parse("-1e-400").bits);
  // A missing number is +0 whatever the sign.
  EXPECT_EQ(0u, Parse("-x").bits);
}

TEST(KovaFpStrtodTest, InfinityAndNan) {
  // "infinit" consumes only "inf". A hex payload in parentheses fills the fraction bits, so
  // nan(0x1) gives 0x7FF0000000000001; a zero or empty payload falls back to the default NaN.
  // Without a closing parenthesis only "nan" is consumed, an end of 3.
  struct Case {
    const char* text;
    uint64 bits;
    ptrdiff_t end;
  } cases[] = {
      {"inf", kInf, 3},
      {"INF", kInf, 3},
      {"Infinity", kInf, 8},
      {"-infinity", kInf | kSign, 9},
      {"infinit", kInf, 3},
      {"+InFiNiTyX", kInf, 9},
      {"nan", kDefaultNan, 3},
      {"NaN", kDefaultNan, 3},
      {"-nan", kDefaultNan | kSign, 4},
      {"nan(0x1)", 0x7FF0000000000001ULL, 8},
      {"nan(12", 0x7FF0000000000012ULL, 3},
      {"nan()", kDefaultNan, 5},
      {"nan(0)", kDefaultNan, 6},
      {"nan(  0X1F)", 0x7FF000000000001FULL, 11},
      {"nan(0x123456789abcdef0)", 0x7FF456789ABCDEF0ULL, 23},
      {"nan(1 23)", 0x7FF0000100000023ULL, 9},
      {"nan(1 2 3)", 0x7FF0000100000023ULL, 10},
      {"nan(1x)", 0x7FF0000000000001ULL, 7},
      {"nan(1x", 0x7FF0000000000001ULL, 3},
      {"nan(zz) tail", kDefaultNan, 7},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(c.bits, p.bits) << c.text;
    EXPECT_EQ(c.end, p.end) << c.text;
    EXPECT_FALSE(p.erange) << c.text;
  }
}

// Every table text must be consumed to its last character, with the exact bits and ERANGE state
// recorded in the table.
TEST(KovaFpStrtodTest, MatchesExactlyRoundedTable) {
  for (const auto& c : kStrtodCases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(c.bits, p.bits) << c.text;
    EXPECT_EQ(static_cast<ptrdiff_t>(strlen(c.text)), p.end) << c.text;
    EXPECT_EQ(c.erange, p.erange) << c.text;
  }
}

// ERANGE accompanies overflow to infinity and any nonzero input whose result lies below the
// smallest normal double: 4.9e-324 gives the smallest subnormal, bits 1, with ERANGE. An exact
// zero such as 0e99999 sets none. 9007199254740993 is 2^53 + 1, a tie that rounds to the even
// 2^53.
TEST(KovaFpStrtodTest, RangeLimits) {
  struct Case {
    const char* text;
    uint64 bits;
    bool erange;
  } cases[] = {
      {"1e309", kInf, true},
      {"-1e309", kInf | kSign, true},
      {"1e99999999999", kInf, true},
      {"1e-400", 0, true},
      {"4.9e-324", 1, true},
      {"2.2250738585072014e-308", 0x0010000000000000ULL, false},
      {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFFULL, true},
      {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFFULL, false},
      {"0e99999", 0, false},
      {"0.1", BitsOf(0.1), false},
      {"9007199254740993", 0x4340000000000000ULL, false},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(c.bits, p.bits) << c.text;
    EXPECT_EQ(c.erange, p.erange) << c.text;
  }
}

TEST(KovaFpStrtodTest, NeverClearsErrno) {
  errno = EDOM;
  kova_fp::strtod("1.5", NULL);
  EXPECT_EQ(EDOM, errno);
}

TEST(KovaFpStrtodTest, ExponentBeyondLimitCountsAs19999) {
  // 10^-20001 times an exponent taken as 19999, not 20005.
  std::string text = "0." + std::string(20000, '0') + "1e20005";
  // A first digit at 10^-20001 times 10^20005 would be 10^4; reading the exponent as 19999 gives
  // 10^-2, which is 0.01.
  EXPECT_EQ(BitsOf(0.01), Parse(text).bits);
  // 10^20000 with an exponent of -123456789 read as -19999 gives 10^1, which is 10, and the whole
  // text, leading zeros of the exponent included, is consumed.
  text = "1" + std::string(20000, '0') + "e-000000000123456789";
  Parsed p = Parse(text);
  EXPECT_EQ(BitsOf(10.0), p.bits);
  EXPECT_EQ(static_cast<ptrdiff_t>(text.size()), p.end);
}

TEST(KovaFpStrtodTest, VeryLongInputsNearHalfway) {
  // 1 + 2^-53, exactly halfway between 1 and the next double.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125";
  const std::string zeros(100000, '0');
  // 100000 trailing zeros keep the input exactly halfway, so it ties to the even 1.0; a single 1
  // after them puts it above halfway and gives the next double.
  EXPECT_EQ(BitsOf(1.0), Parse(half + zeros).bits);
  EXPECT_EQ(BitsOf(1.0) + 1, Parse(half + zeros + "1").bits);
  std::string below = half;
  // Turning the final 5 into 4 and appending 9s stays just under halfway however many 9s follow,
  // so the result is still 1.0.
  below[below.size() - 1] = '4';
  EXPECT_EQ(BitsOf(1.0), Parse(below + std::string(100000, '9')).bits);
  // Halfway between 1 + 2^-52 (odd) and 1 + 2^-51: up to the even one.
  EXPECT_EQ(BitsOf(1.0) + 2,
            Parse("1.000000000000000333066907387546962127089500427246093750" + zeros).bits);
}

// ---------------------------------------------------------------------------
// Double to text.

TEST(KovaFpDtoaTest, MatchesExactTable) {
  // Each table row is checked three ways: as given, with mode raised by 4 for modes 2 and up, and
  // for the negated value, which must give the same digits with sign 1.
  for (const auto& c : kDtoaCases) {
    double d = DoubleOf(c.bits);
    Digits r = Dtoa(d, c.mode, c.ndigits);
    EXPECT_EQ(c.digits, r.digits) << std::hex << c.bits << std::dec << " mode " << c.mode
                                  << " ndigits " << c.ndigits;
    EXPECT_EQ(c.decpt, r.decpt) << std::hex << c.bits << std::dec << " mode " << c.mode
                                << " ndigits " << c.ndigits;
    EXPECT_EQ(0, r.sign);
    if (c.mode >= 2) {
      // The same digits without the floating-point shortcut.
      Digits slow = Dtoa(d, c.mode + 4, c.ndigits);
      EXPECT_EQ(c.digits, slow.digits) << std::hex << c.bits << " mode " << c.mode + 4;
      EXPECT_EQ(c.decpt, slow.decpt) << std::hex << c.bits << " mode " << c.mode + 4;
    }
    Digits negative = Dtoa(-d, c.mode, c.ndigits);
    EXPECT_EQ(1, negative.sign);
    EXPECT_EQ(c.digits, negative.digits);
  }
}

TEST(KovaFpDtoaTest, SpecialValues) {
  // All cases ask for 5 digits. Infinity and NaN report decpt 9999 and keep their sign; zero gives
  // "0" with decpt 1, and -0.0 sets sign.
  struct Case {
    double value;
    int mode;
    const char* digits;
    int decpt;
    int sign;
  } cases[] = {
      {0.1, 0, "1", 0, 0},
      {123.456, 0, "123456", 3, 0},
      {1e23, 0, "1", 24, 0},
      {-0.0, 0, "0", 1, 1},
      {0.0, 3, "0", 1, 0},
      {HUGE_VAL, 0, "Infinity", 9999, 0},
      {-HUGE_VAL, 2, "Infinity", 9999, 1},
      {DoubleOf(kDefaultNan), 0, "NaN", 9999, 0},
      {DoubleOf(kDefaultNan | kSign), 0, "NaN", 9999, 1},
      {DoubleOf(0x7FF0000000000001ULL), 5, "NaN", 9999, 0},
      {0.1, 10, "1", 0, 0},   // any other mode acts as 0
      {0.1, -1, "1", 0, 0},
  };
  for (const Case& c : cases) {
    Digits r = Dtoa(c.value, c.mode, 5);
    EXPECT_EQ(c.digits, r.digits) << c.value;
    EXPECT_EQ(c.decpt, r.decpt) << c.value;
    EXPECT_EQ(c.sign, r.sign) << c.value;
  }
}

TEST(KovaFpDtoaTest, NoDigitAtTheRequestedPlace) {
  // Modes 3, 5, 7 and 9 count ndigits as places after the decimal point. When rounding leaves
  // nothing, the digits are empty and decpt is -ndigits: 0.0004 to 2 places gives "" with decpt
  // -2. 60000 rounded at 10^5 becomes 100000, which is "1" with decpt 6.
  for (int mode : {3, 5, 7, 9}) {
    Digits r = Dtoa(0.0004, mode, 2);
    EXPECT_EQ("", r.digits);
    EXPECT_EQ(-2, r.decpt);
    r = Dtoa(1234.0, mode, -5);
    EXPECT_EQ("", r.digits);
    EXPECT_EQ(5, r.decpt);
    r = Dtoa(0.5, mode, 0);  // halfway rounds to the even 0
    EXPECT_EQ("", r.digits);
    EXPECT_EQ(0, r.decpt);
    r = Dtoa(0.6, mode, 0);
    EXPECT_EQ("1", r.digits);
    EXPECT_EQ(1, r.decpt);
    r = Dtoa(60000.0, mode, -5);
    EXPECT_EQ("1", r.digits);
    EXPECT_EQ(6, r.decpt);
  }
}

TEST(KovaFpDtoaTest, ResultLivesUntilFreedOrNextCall) {
  int decpt, sign;
  // A result left unreleased is released by the next call (the leak checker
  // of the sanitizer build would see it otherwise).
  kova_fp::dtoa(1.5, 0, 0, &decpt, &sign, NULL);
  char* s = kova_fp::dtoa(2.5, 2, 40, &decpt, &sign, NULL);
  EXPECT_STREQ("25", s);
  // Released explicitly, it is not released again by the next call.
  kova_fp::freedtoa(s);
  s = kova_fp::dtoa(3.5, 0, 0, &decpt, &sign, NULL);
  EXPECT_STREQ("35", s);
  kova_fp::freedtoa(s);
  kova_fp::freedtoa(NULL);
  // g_fmt releases its own digits and any outstanding ones.
  kova_fp::dtoa(4.5, 0, 0, &decpt, &sign, NULL);
  EXPECT_EQ("4.5", GFmt(4.5));
  // 2000 places of 1e300 give its exact decimal expansion, 301 digits before the point, and the
  // result is freed here.
  s = kova_fp::dtoa(1e300, 3, 2000, &decpt, &sign, NULL);
  EXPECT_EQ(301, decpt);
  EXPECT_EQ(0, strncmp(s, "10000000000000000525", 20));
  kova_fp::freedtoa(s);
}

// A leading zero before the point is dropped (".5"), and an exponent carries its sign and at least
// two digits ("1e-05", "1e+100").
TEST(KovaFpGFmtTest, Forms) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.5, ".5"},
      {0.1, ".1"},
      {3.0, "3"},
      {100000.0, "100000"},
      {1e6, "1e+06"},
      {12300000.0, "12300000"},
      {1.23e8, "1.23e+08"},
      {1.2345678901234568e20, "123456789012345680000"},
      {1e21, "1e+21"},
      {0.0001, ".0001"},
      {1e-5, "1e-05"},
      {1.5e-7, "1.5e-07"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
      {1e100, "1e+100"},
      {123.456, "123.456"},
      {HUGE_VAL, "Infinity"},
      {-HUGE_VAL, "-Infinity"},
      {DoubleOf(kDefaultNan), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, GFmt(c.value)) << c.text;
}

TEST(KovaFpGFmtTest, MatchesTable) {
  for (const auto& c : kGFmtCases) EXPECT_EQ(c.text, GFmt(DoubleOf(c.bits))) << std::hex << c.bits;
}

// ---------------------------------------------------------------------------
// Large samples, checked against the reference hash and the C library.

void HashLine(const char* text, uint64* hash) {
  for (const char* p = text; *p; ++p) {
    *hash ^= static_cast<unsigned char>(*p);
    *hash *= 0x100000001B3ULL;
  }
}

// Hashes one "<sign><digits> <decpt>" line per random double and compares the total with a stored
// hash; sanitized builds check only a stored prefix of the sequence. Each double must also read
// back exactly from four texts.
TEST(KovaFpRoundTripTest, ShortestDigitsOfRandomDoublesReadBack) {
#ifdef KOVA_FP_TEST_SANITIZED
  const int count = kova_fp_test_data::kRoundTripPrefixCount;
  const uint64 expected_hash = kova_fp_test_data::kRoundTripPrefixHash;
#else
  const int count = kova_fp_test_data::kRoundTripCount;
  const uint64 expected_hash = kova_fp_test_data::kRoundTripHash;
#endif
  uint64 state = kova_fp_test_data::kRoundTripSeed;
  uint64 hash = 0xCBF29CE484222325ULL;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    double d = RandomFinite(&state);
    uint64 bits = BitsOf(d);
    int decpt, sign;
    char* end;
    char* digits = kova_fp::dtoa(d, 0, 0, &decpt, &sign, &end);
    char text[64];
    snprintf(text, sizeof text, "%s%s %d\n", sign ? "-" : "", digits, decpt);
    HashLine(text, &hash);
    // decpt counts digits before the point, so digits "123456" with decpt 3 become "0.123456e3",
    // which is 123.456.
    snprintf(text, sizeof text, "%s0.%se%d", sign ? "-" : "", digits, decpt);
    kova_fp::freedtoa(digits);
    char c17[32];
    snprintf(c17, sizeof c17, "%.17g", d);
    char shortest[25];
    kova_fp::g_fmt(shortest, d);
    // Our digits read back by both parsers, the C library's 17 digits and
    // g_fmt's text by ours.
    if (BitsOf(kova_fp::strtod(text, NULL)) != bits || BitsOf(::strtod(text, NULL)) != bits ||
        BitsOf(kova_fp::strtod(c17, NULL)) != bits ||
        BitsOf(kova_fp::strtod(shortest, NULL)) != bits) {
      if (++failures <= 10) ADD_FAILURE() << std::hex << bits << " " << text << " " << shortest;
    }
  }
  EXPECT_EQ(0, failures);
  EXPECT_EQ(expected_hash, hash);
}

// Digits and decimal point position of the C library's "%.*e" or "%.*f" text.
Digits FromCLibrary(const char* text, bool fixed, int ndigits) {
  Digits r;
  r.sign = 0;
  const char* e = strchr(text, 'e');
  std::string all;
  int point = -1;
  for (const char* p = text; *p && p != e; ++p) {
    if (*p == '.') point = static_cast<int>(all.size());
    if (*p >= '0' && *p <= '9') all += *p;
  }
  if (point < 0) point = static_cast<int>(all.size());
  size_t lead = all.find_first_not_of('0');
  if (lead == std::string::npos) {
    r.decpt = -ndigits;
    return r;
  }
  r.digits = all.substr(lead);
  r.digits.erase(r.digits.find_last_not_of('0') + 1);
  r.decpt = fixed ? point - static_cast<int>(lead) : atoi(e + 1) + 1;
  return r;
}

// Modes 2 and 6 are checked against "%.*e" with 1 to 20 significant digits, and modes 3 and 7
// against "%.*f" with 0 to 23 places, the latter only for values between 1e-25 and 1e25.
TEST(KovaFpFixedModesTest, AgreeWithTheCLibraryOnARandomSample) {
#ifdef KOVA_FP_TEST_SANITIZED
  const int count = 20000;
#else
  const int count = 200000;
#endif
  uint64 state = 42;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    double d = fabs(RandomFinite(&state));
    if (d == 0) continue;
    int significant = 1 + static_cast<int>(SplitMix64(&state) % 20);
    char text[400];
    snprintf(text, sizeof text, "%.*e", significant - 1, d);
    Digits want = FromCLibrary(text, false, significant);
    for (int mode : {2, 6}) {
      Digits got = Dtoa(d, mode, significant);
      if (got.digits != want.digits || got.decpt != want.decpt) {
        if (++failures <= 10) ADD_FAILURE() << text << " mode " << mode << ": " << got.digits;
      }
    }
    if (d > 1e-25 && d < 1e25) {
      int places = static_cast<int>(SplitMix64(&state) % 24);
      snprintf(text, sizeof text, "%.*f", places, d);
      want = FromCLibrary(text, true, places);
      for (int mode : {3, 7}) {
        Digits got = Dtoa(d, mode, places);
        if (got.digits != want.digits || got.decpt != want.decpt) {
          if (++failures <= 10) ADD_FAILURE() << text << " mode " << mode << ": " << got.digits;
        }
      }
    }
  }
  EXPECT_EQ(0, failures);
}

TEST(KovaFpThreadTest, ConcurrentConversionsKeepTheirResults) {
  // The expected texts come from one thread before any worker starts.
  std::vector<double> values;
  std::vector<std::string> texts;
  uint64 state = 7;
  for (int i = 0; i < 2000; ++i) {
    values.push_back(RandomFinite(&state));
    texts.push_back(GFmt(values.back()));
  }
  std::atomic<int> failures(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Thread t converts every value from index t onward, twice, so neighbouring threads convert
    // the same values at the same time; each mismatch of text or of read-back bits is counted.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round) {
        for (size_t i = t; i < values.size(); ++i) {
          char buf[25];
          kova_fp::g_fmt(buf, values[i]);
          if (texts[i] != buf) ++failures;
          if (BitsOf(kova_fp::strtod(texts[i].c_str(), NULL)) != BitsOf(values[i])) ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
}

// ---------------------------------------------------------------------------
// Memory exhaustion. The sanitizers' allocators do not run under an address
// space limit, so these run in the plain builds only.

#ifndef KOVA_FP_TEST_SANITIZED

// Limits the address space to what is in use now plus 256 MB.
void LimitAddressSpace(struct rlimit* old_limit) {
  // The first field of /proc/self/statm is the process's total size in pages. The old limit is
  // kept so the caller can restore it; a failed ASSERT returns from this function only.
  long pages = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  ASSERT_TRUE(f != NULL);
  ASSERT_EQ(1, fscanf(f, "%ld", &pages));
  fclose(f);
  getrlimit(RLIMIT_AS, old_limit);
  struct rlimit limit = *old_limit;
  limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256 << 20);
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limit));
}

// Where KeepAssertText stores the text of a fatal record while the assert handler is installed.
std::string* g_assert_text;

void KeepAssertText(const std::string& text) { *g_assert_text = text; }

// EXPECT_DEATH runs the block in a child process. With no assert handler the failed allocation
// makes a FATAL record, which stops that child with the matched message.
TEST(KovaFpMemoryDeathTest, ExhaustionIsAFatalCheck) {
  // Two thousand million digits need a digit string of that size.
  EXPECT_DEATH(
      {
        struct rlimit old_limit;
        LimitAddressSpace(&old_limit);
        int decpt;
        int sign;
        kova_fp::dtoa(0.1, 2, 2000000000, &decpt, &sign, NULL);
      },
      "Check failed: .*kova_fp: out of memory");
}

TEST(KovaFpMemoryTest, ConversionFailsWhenTheHostContinues) {
  std::string text;
  g_assert_text = &text;
  logging::SetLogAssertHandler(KeepAssertText);
  struct rlimit old_limit;
  LimitAddressSpace(&old_limit);
  // decpt and end start with other values so the test can see that the failed call overwrote them:
  // NULL for end and 0 for decpt.
  int decpt = 7, sign;
  char unset;
  char* end = &unset;
  char* s = kova_fp::dtoa(0.1, 2, 2000000000, &decpt, &sign, &end);
  // The limit and the handler are restored before the checks, so later allocations and any fatal
  // record behave normally again.
  setrlimit(RLIMIT_AS, &old_limit);
  logging::SetLogAssertHandler(NULL);
  EXPECT_TRUE(s == NULL);
  EXPECT_TRUE(end == NULL);
  EXPECT_EQ(0, decpt);
  EXPECT_NE(std::string::npos, text.find("kova_fp: out of memory")) << text;
  // The module still works afterwards.
  EXPECT_EQ(".1", GFmt(0.1));
  EXPECT_EQ(BitsOf(0.1), Parse("0.1").bits);
}

#endif  // KOVA_FP_TEST_SANITIZED

}  // namespace

#include "base/kova_fp.h"

#include <errno.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include "base/basictypes.h"
#include "base/kova_fp_internal.h"

namespace kova_fp {
namespace internal __attribute__((visibility("hidden"))) {
namespace {

// 0x10 plus the value for hexadecimal digit characters, else 0.
unsigned char hexdig[256];

// ---------------------------------------------------------------------------
// Text to double.

// Walks the significant digits of the text, stepping over the decimal point.
class DigitReader {
 public:
  explicit DigitReader(const char* first) : p_(first) {}
  int Next() {
    if (*p_ == '.') ++p_;
    return *p_++ - '0';
  }

 private:
  const char* p_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double Finish(uint64 bits, bool negative, const char* end, char** se) {
  if (negative) bits |= kSignBit;
  if (se != NULL) *se = const_cast<char*>(end);
  return DoubleOf(bits);
}

double NoNumber(const char* s00, char** se) { return Finish(0, false, s00, se); }

void FillHexdig() {
  for (int c = '0'; c <= '9'; ++c) hexdig[c] = static_cast<unsigned char>(0x10 + c - '0');
  for (int c = 'a'; c <= 'f'; ++c) hexdig[c] = static_cast<unsigned char>(0x1A + c - 'a');
  for (int c = 'A'; c <= 'F'; ++c) hexdig[c] = static_cast<unsigned char>(0x1A + c - 'A');
}

// Reads the payload at `open` (a '(' just behind "nan") into *bits; returns
// the end of the number.
const char* ReadNanPayload(const char* open, uint64* bits) {
  if (hexdig['0'] == 0) FillHexdig();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(open) + 1;
  while (*p >= 0x01 && *p <= 0x20) ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  uint32 hi = 0, lo = 0;
  bool seen_digit = false;
  bool gap_seen = false;     // the one white space that splits the groups
  bool split_pending = false;
  bool second_group = false;
  for (;; ++p) {
    unsigned char c = *p;
    if (hexdig[c] != 0) {
      uint32 value = hexdig[c] & 0x0F;
      if (split_pending) {
        hi = lo;
        lo = 0;
        split_pending = false;
        second_group = true;
      }
      if (!second_group) hi = (hi << 4) | (lo >> 28);
      lo = (lo << 4) | value;
      seen_digit = true;
    } else if (c >= 0x01 && c <= 0x20) {
      if (seen_digit && !gap_seen) gap_seen = split_pending = true;
    } else {
      break;
    }
  }
  const char* end = open;  // just behind "nan"
  if (*p == ')') {
    end = reinterpret_cast<const char*>(p) + 1;
  } else if (*p != '\0') {
    const char* close = strchr(reinterpret_cast<const char*>(p), ')');
    if (close != NULL) end = close + 1;
  }
  if ((hi & 0xFFFFF) != 0 || lo != 0) {
    *bits = (static_cast<uint64>(0x7FF00000 | (hi & 0xFFFFF)) << 32) | lo;
  }
  return end;
}

bool LowerIs(char c, char lower) { return (c | 0x20) == lower; }

// Infinity and NaN spellings at s; returns false for anything else.
bool ReadSpecial(const char* s, bool negative, char** se, double* result) {
  if (LowerIs(s[0], 'i') && LowerIs(s[1], 'n') && LowerIs(s[2], 'f')) {
    s += 3;
    if (LowerIs(s[0], 'i') && LowerIs(s[1], 'n') && LowerIs(s[2], 'i') &&
        LowerIs(s[3], 't') && LowerIs(s[4], 'y')) {
      s += 5;
    }
    *result = Finish(kInfinityBits, negative, s, se);
    return true;
  }
  if (LowerIs(s[0], 'n') && LowerIs(s[1], 'a') && LowerIs(s[2], 'n')) {
    s += 3;
    uint64 bits = kDefaultNanBits;
    if (*s == '(') s = ReadNanPayload(s, &bits);
    *result = Finish(bits, negative, s, se);
    return true;
  }
  return false;
}

// A first estimate of y * 10^e10 for y in [1, 10^16), within a few units in
// the last place; e10 is such that the value lies in the range that
// NearestDouble handles. Never zero or infinite.
uint64 Estimate(double y, int e10) {
  double r = y;
  if (e10 > 0) {
    if ((e10 & 15) != 0) r *= tens[e10 & 15];
    for (int i = 0, n = e10 >> 4; n != 0; ++i, n >>= 1) {
      if (n & 1) r *= bigtens[i];
    }
  } else if (e10 < 0) {
    int n = -e10;
    if ((n & 15) != 0) r /= tens[n & 15];
    n >>= 4;
    bool scaled = n >= 16;  // the factor 10^-256 carries 2^106
    for (int i = 0; n != 0; ++i, n >>= 1) {
      if (n & 1) r *= tinytens[i];
    }
    if (scaled) r /= kTinyScale;
  }
  uint64 bits = BitsOf(r);
  if (bits == 0) return 1;
  if (bits >= kInfinityBits) return kMaxFiniteBits;
  return bits;
}

// The double nearest to D * 10^e (D > 0), ties to even, found from the
// estimate `bits` by exact comparison with the candidate and its neighbours'
// midpoints. The result may be 0 or infinity.
uint64 NearestDouble(const Bigint* D, int e, uint64 bits) {
  Bigint* bd0 = Copy(D);
  if (e > 0) bd0 = Pow5Mult(bd0, e);
  Bigint* p5 = FromUint64(1);
  if (e < 0) p5 = Pow5Mult(p5, -e);
  for (;;) {
    uint64 m;
    int be;
    Decompose(bits, &m, &be);
    // In units of half the upper gap 2^(be-1): the value is A / B and the
    // candidate 2m.
    int t = e + 1 - be;
    Bigint* A = ShiftedCopy(bd0, t > 0 ? t : 0);
    Bigint* B = ShiftedCopy(p5, t < 0 ? -t : 0);
    Bigint* twice_m = FromUint64(2 * m);
    Bigint* candidate = Mult(B, twice_m);
    Bfree(twice_m);
    Bigint* delta = Diff(A, candidate);
    Bfree(A);
    Bfree(candidate);
    bool below = delta->sign != 0;
    // Below a power of two the gap is half as wide.
    bool narrow = below && m == kHiddenBit && be > kMinExponent;
    int c;
    if (narrow) {
      Bigint* twice = ShiftedCopy(delta, 1);
      c = Cmp(twice, B);
      Bfree(twice);
    } else {
      c = Cmp(delta, B);
    }
    bool done = true;
    if (c == 0) {
      // Halfway: to the even neighbour.
      if ((m & 1) != 0) bits = below ? bits - 1 : bits + 1;
    } else if (c > 0) {
      // The distance in gaps of the candidate, nearly exact.
      double ulps = Ratio(delta, B) * (narrow ? 1.0 : 0.5);
      uint64 steps = ulps < 0x1p62 ? static_cast<uint64>(ulps + 0.5) : 1ULL << 62;
      if (steps == 0) steps = 1;
      uint64 target;
      if (below) {
        target = steps < bits ? bits - steps : 0;
      } else {
        target = steps < kInfinityBits - bits ? bits + steps : kInfinityBits;
      }
      if (bits == 1 && below) {
        bits = 0;
      } else if (bits == kMaxFiniteBits && !below) {
        bits = kInfinityBits;
      } else if (target == 0 || target == kInfinityBits) {
        bits = target == 0 ? 1 : kMaxFiniteBits;
        done = false;
      } else {
        // Within one binade, away from its lowest double (whose lower gap
        // is narrower), a distance clearly off the half leaves the target
        // within half a gap of the value; otherwise look again.
        done = !narrow && ulps < 0x1p30 && fabs(ulps - static_cast<double>(steps)) < 0.45 &&
               (target >> 52) == (bits >> 52) && (target & kFractionMask) != 0;
        bits = target;
      }
    }
    Bfree(delta);
    Bfree(B);
    if (done) break;
  }
  Bfree(bd0);
  Bfree(p5);
  return bits;
}

// Compares the decimal value 0.d1d2...dnd x 10^kv of the nd significant
// digits at `first` (the last one not zero) with the midpoint between the
// finite double `bits` and the next one up: negative, zero or positive.
int bigcomp(const char* first, int nd, int kv, uint64 bits) {
  uint64 m;
  int be;
  Decompose(bits, &m, &be);
  ScaledValue sv;
  Scale(2 * m + 1, be - 1, false, &sv);
  int c;
  if (sv.k != kv) {
    c = kv > sv.k ? 1 : -1;
  } else {
    BigDigits midpoint(&sv);
    DigitReader digits(first);
    c = 0;
    for (int i = 0; i < nd && c == 0; ++i) {
      int digit = midpoint.Next();
      c = digits.Next() - digit;
      if (c == 0 && midpoint.Exhausted() && i + 1 < nd) c = 1;  // the midpoint ends first
    }
    if (c == 0 && !midpoint.Exhausted()) c = -1;  // the text ends first
  }
  Release(&sv);
  return c;
}

double StrtodUnlocked(const char* s00, char** se) {
  const char* s = s00;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') {
    negative = *s == '-';
    if (*++s == '\0') return NoNumber(s00, se);
  }
  bool zeros = false;
  while (*s == '0') {
    zeros = true;
    ++s;
  }
  if (zeros && *s == '\0') return Finish(0, negative, s, se);

  const char* first = NULL;  // the first significant digit
  int nd = 0;                // digits from `first` to the last one read
  int nd_to_nonzero = 0;     // digits from `first` to the last non-zero one
  int fraction_digits = 0;   // digits read after the point
  bool dot = false;
  for (;; ++s) {
    if (IsDigit(*s)) {
      if (dot) ++fraction_digits;
      if (nd == 0 && *s == '0') {
        zeros = true;
        continue;
      }
      if (nd == 0) first = s;
      ++nd;
      if (*s != '0') nd_to_nonzero = nd;
    } else if (*s == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }

  int exponent = 0;
  if ((*s == 'e' || *s == 'E') && (nd > 0 || zeros)) {
    const char* p = s + 1;
    bool exponent_negative = false;
    if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
    if (IsDigit(*p)) {
      while (*p == '0') ++p;
      const char* digits = p;
      int value = 0;
      for (; IsDigit(*p); ++p) {
        if (p - digits < 8) value = value * 10 + (*p - '0');
      }
      if (p - digits > 8 || value > 19999) value = 19999;
      exponent = exponent_negative ? -value : value;
      s = p;
    }
  }

  if (nd == 0) {
    if (zeros) return Finish(0, negative, s, se);
    double special;
    if (!dot && ReadSpecial(s, negative, se, &special)) return special;
    return NoNumber(s00, se);
  }

  // The value is D * 10^e, D the nd significant digits up to the last
  // non-zero one; it lies in [10^(kv-1), 10^kv).
  int e = exponent - fraction_digits + (nd - nd_to_nonzero);
  nd = nd_to_nonzero;
  int kv = nd + e;
  if (kv > 309) {
    errno = ERANGE;
    return Finish(kInfinityBits, negative, s, se);
  }
  if (kv < -323) {  // below 10^-324, under half the smallest subnormal
    errno = ERANGE;
    return Finish(0, negative, s, se);
  }

  DigitReader digits(first);
  if (nd <= 15) {
    uint64 d = 0;
    for (int i = 0; i < nd; ++i) d = d * 10 + digits.Next();
    double y = static_cast<double>(d);
    // Exact in double arithmetic: d and the powers of ten are exact, and
    // one rounded operation gives the correctly rounded result.
    if (e == 0) return Finish(BitsOf(y), negative, s, se);
    if (e > 0 && e <= kMaxExactTen) return Finish(BitsOf(y * tens[e]), negative, s, se);
    if (e > kMaxExactTen && e <= kMaxExactTen + 15 - nd) {
      return Finish(BitsOf(y * tens[e - kMaxExactTen] * tens[kMaxExactTen]), negative, s, se);
    }
    if (e < 0 && e >= -kMaxExactTen) return Finish(BitsOf(y / tens[-e]), negative, s, se);
    digits = DigitReader(first);
  }

  // Long inputs are first rounded from their leading 18 digits; the result
  // is then that double or the next one up, which bigcomp decides.
  bool long_input = nd > 40;
  int n_exact = long_input ? 18 : nd;
  uint64 lead = 0;  // the first (up to) 16 digits
  int n_lead = n_exact < 16 ? n_exact : 16;
  Bigint* D;
  if (long_input) {
    uint64 d18 = 0;
    for (int i = 0; i < 18; ++i) d18 = d18 * 10 + digits.Next();
    while (d18 % 10 == 0) {
      d18 /= 10;
      --n_exact;
    }
    if (n_exact < n_lead) n_lead = n_exact;
    lead = d18 / kUint64Tens[n_exact - n_lead];
    D = FromUint64(d18);
  } else {
    D = BallocWords(nd / 9 + 1);
    int i = 0;
    while (i < nd) {
      int chunk = nd - i < 9 ? nd - i : 9;
      uint32 value = 0;
      for (int j = 0; j < chunk; ++j, ++i) {
        int digit = digits.Next();
        value = value * 10 + digit;
        if (i < n_lead) lead = lead * 10 + digit;
      }
      D = MultAdd(D, static_cast<uint32>(kUint64Tens[chunk]), value);
    }
  }
  int e_exact = e + (nd - n_exact);
  uint64 bits = NearestDouble(D, e_exact,
                              Estimate(static_cast<double>(lead), e_exact + n_exact - n_lead));
  Bfree(D);
  if (long_input && bits != kInfinityBits) {
    int c = bigcomp(first, nd, kv, bits);
    if (c > 0 || (c == 0 && (bits & 1) != 0)) ++bits;
  }
  if (bits == kInfinityBits || bits < kHiddenBit) errno = ERANGE;
  return Finish(bits, negative, s, se);
}


}  // namespace
}  // namespace internal

double strtod(const char* s00, char** se) {
  internal::ModuleLock lock;
  jmp_buf on_out_of_memory;
  if (setjmp(on_out_of_memory) != 0) return internal::NoNumber(s00, se);
  internal::out_of_memory_exit = &on_out_of_memory;
  return internal::StrtodUnlocked(s00, se);
}

}  // namespace kova_fp

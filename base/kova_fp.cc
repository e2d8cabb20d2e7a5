#include "base/kova_fp.h"

#include <math.h>
#include <setjmp.h>
#include <stddef.h>
#include <string.h>

#include "base/basictypes.h"
#include "base/kova_fp_internal.h"

namespace kova_fp {
namespace internal __attribute__((visibility("hidden"))) {
namespace {

// The digit string most recently returned by dtoa and not yet released.
char* dtoa_result;

// ---------------------------------------------------------------------------
// Digit loops on 128-bit integers (see BigDigits).

typedef unsigned __int128 uint128;

int Compare(uint128 a, uint128 b) { return a < b ? -1 : a > b ? 1 : 0; }

class WideDigits {
 public:
  static bool Fits(const ScaledValue& sv) { return sv.den->wds <= 3; }

  explicit WideDigits(const ScaledValue& sv)
      : num_(Wide(sv.num)),
        den_(Wide(sv.den)),
        mlo_(sv.mlo != NULL ? Wide(sv.mlo) : 0),
        mhi_(sv.mhi != NULL ? Wide(sv.mhi) : 0) {}

  int Next() {
    num_ *= 10;
    mlo_ *= 10;
    mhi_ *= 10;
    // The quotient is below ten: take 8, 4, 2 and 1 times den, without
    // branches (the digits are unpredictable).
    return Take(den_ << 3, 8) + Take(den_ << 2, 4) + Take(den_ << 1, 2) + Take(den_, 1);
  }
  bool Exhausted() const { return num_ == 0; }
  int CmpLow() const { return Compare(num_, mlo_); }
  int CmpHigh() const { return Compare(num_ + mhi_, den_); }
  int CmpHalf() const { return Compare(num_ << 1, den_); }

 private:
  // Subtracts `part` from num when it fits, and then returns `value`.
  int Take(uint128 part, int value) {
    uint64 fits = static_cast<uint64>(num_ >= part);
    num_ -= part & -static_cast<uint128>(fits);
    return value & -static_cast<int>(fits);
  }

  static uint128 Wide(const Bigint* b) {
    uint128 v = 0;
    for (int i = b->wds - 1; i >= 0; --i) v = (v << 32) | b->x[i];
    return v;
  }

  uint128 num_, den_, mlo_, mhi_;
};

// ---------------------------------------------------------------------------
// Digit strings.

// The most digits of a shortest form, and room for them with the NUL.
const int kShortestMax = 17;
const int kShortestChars = kShortestMax + 1;

// Adds one unit in the last place to the digits buf[0..*len); trailing nines
// become zeros and are dropped, and "99" becomes "1" with *k one higher.
void RoundUp(char* buf, int* len, int* k) {
  while (*len > 0 && buf[*len - 1] == '9') --*len;
  if (*len == 0) {
    buf[0] = '1';
    *len = 1;
    ++*k;
  } else {
    ++buf[*len - 1];
  }
}

void StripTrailingZeros(const char* buf, int* len) {
  while (*len > 1 && buf[*len - 1] == '0') --*len;
}

// A new outstanding result able to hold `chars` characters. Its record
// starts with the record's class, which freedtoa reads back.
char* NewResult(int64 chars) {
  int k = 0;
  while (offsetof(Bigint, x) + (sizeof(uint32) << k) < sizeof(int) + static_cast<uint64>(chars)) {
    ++k;
  }
  Bigint* b = Balloc(k);
  memcpy(b, &k, sizeof k);
  dtoa_result = reinterpret_cast<char*>(b) + sizeof(int);
  return dtoa_result;
}

char* ResultFrom(const char* digits, int len, int64 chars) {
  char* s = NewResult(chars);
  memcpy(s, digits, len);
  s[len] = '\0';
  return s;
}

void FreedtoaUnlocked(char* s) {
  Bigint* b = reinterpret_cast<Bigint*>(s - sizeof(int));
  int k;
  memcpy(&k, b, sizeof k);
  b->k = k;
  b->maxwds = 1 << k;
  Bfree(b);
  if (s == dtoa_result) dtoa_result = NULL;
}

// The digits of q (not zero) into buf; returns their count.
int Uint64Digits(uint64 q, char* buf) {
  char tmp[20];
  int n = 0;
  while (q != 0) {
    tmp[n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

bool IsSmallInteger(double v) { return v < 1e15 && v == floor(v); }

// Generates the shortest digits whose value lies within the margins (their
// ends counting when `inclusive`), the nearest of them when two qualify.
template <class Digits>
int ShortestLoop(Digits* digits, bool inclusive, char* buf, int* k) {
  int len = 0;
  for (;;) {
    int digit = digits->Next();
    int c = digits->CmpLow();
    bool low = inclusive ? c <= 0 : c < 0;
    c = digits->CmpHigh();
    bool high = inclusive ? c >= 0 : c > 0;
    if (!low && !high) {
      buf[len++] = static_cast<char>('0' + digit);
      continue;
    }
    if (low && high) {
      c = digits->CmpHalf();
      if (c > 0 || (c == 0 && (digit & 1) != 0)) ++digit;
    } else if (high) {
      ++digit;
    }
    if (digit == 10) {
      RoundUp(buf, &len, k);
    } else {
      buf[len++] = static_cast<char>('0' + digit);
    }
    break;
  }
  StripTrailingZeros(buf, &len);
  return len;
}

// Shortest digits of the positive finite `v` into buf (kShortestMax of room);
// returns their count and sets *decpt. With `ends_count_if_even` the ends of
// the rounding interval count when the last fraction bit of v is 0.
int ShortestDigits(double v, bool ends_count_if_even, char* buf, int* decpt) {
  if (IsSmallInteger(v)) {
    // The gaps around an integer below 2^53 are at most 1, so no other
    // number of as few digits reads back to it.
    int len = Uint64Digits(static_cast<uint64>(v), buf);
    *decpt = len;
    StripTrailingZeros(buf, &len);
    return len;
  }
  uint64 m;
  int e;
  Decompose(BitsOf(v), &m, &e);
  bool inclusive = ends_count_if_even && (m & 1) == 0;
  ScaledValue sv;
  Scale(m, e, true, &sv);
  int k = sv.k;
  int len;
  if (WideDigits::Fits(sv)) {
    WideDigits digits(sv);
    len = ShortestLoop(&digits, inclusive, buf, &k);
  } else {
    BigDigits digits(&sv);
    len = ShortestLoop(&digits, inclusive, buf, &k);
  }
  Release(&sv);
  *decpt = k;
  return len;
}

// The result when the requested place lies above the first digit of a value
// below 10^k: "1" (one unit at 10^k) when `rounds_up`, else "".
char* NoDigitResult(bool rounds_up, int k, int ndigits, int* decpt, int* len) {
  if (rounds_up) {
    *decpt = k + 1;
    *len = 1;
    return ResultFrom("1", 1, 2);
  }
  int64 place = -static_cast<int64>(ndigits);
  *decpt = place > kint32max ? kint32max : static_cast<int>(place);
  *len = 0;
  return ResultFrom("", 0, 1);
}

// The number of digits asked for: significant digits, or those through
// `ndigits` places after the point of a value below 10^k.
int64 WantedDigits(bool by_places, int ndigits, int k) {
  if (by_places) return static_cast<int64>(k) + ndigits;
  return ndigits < 1 ? 1 : ndigits;
}

// Modes 2 and 3 for an integer below 10^15, exactly.
char* FixedDigitsOfInteger(uint64 q, bool by_places, int ndigits, int* decpt, int* len) {
  char buf[20];
  int n = Uint64Digits(q, buf);
  int k = n;
  int64 wanted = WantedDigits(by_places, ndigits, k);
  if (wanted <= 0) {
    return NoDigitResult(wanted == 0 && 2 * q > kUint64Tens[n], k, ndigits, decpt, len);
  }
  if (wanted < n) {
    int w = static_cast<int>(wanted);
    // Round half to even on the digits dropped.
    bool up = buf[w] > '5';
    if (buf[w] == '5') {
      bool rest = false;
      for (int i = w + 1; i < n; ++i) rest = rest || buf[i] != '0';
      up = rest || ((buf[w - 1] - '0') & 1) != 0;
    }
    n = w;
    if (up) RoundUp(buf, &n, &k);
  }
  StripTrailingZeros(buf, &n);
  *decpt = k;
  *len = n;
  return ResultFrom(buf, n, n + 1);
}

// Modes 2 and 3 for at most 14 digits in double arithmetic: v times a power
// of ten in one rounded operation, used when no rounding boundary lies within
// the error. Returns null when that cannot decide.
char* QuickFixedDigits(double v, bool by_places, int ndigits, int* decpt, int* len) {
  int p;
  int wanted = 0;
  if (by_places) {
    p = ndigits;
  } else {
    wanted = ndigits < 1 ? 1 : ndigits;
    if (wanted > 14) return NULL;
    p = wanted - (static_cast<int>(floor(log10(v))) + 1);
  }
  if (p > kMaxExactTen || p < -kMaxExactTen) return NULL;
  double y = p >= 0 ? v * tens[p] : v / tens[-p];
  if (!(y < 1e14)) return NULL;
  int exponent;
  frexp(y, &exponent);
  double error = ldexp(1.0, exponent - 53);  // twice the rounding error bound
  if (!by_places &&
      (y - error < tens[wanted - 1] || y + error >= tens[wanted] - 0.5)) {
    return NULL;
  }
  double whole = floor(y);
  double fraction = y - whole;
  if (fabs(fraction - 0.5) <= error) return NULL;
  uint64 q = static_cast<uint64>(whole) + (fraction > 0.5 ? 1 : 0);
  if (q == 0) return NoDigitResult(false, 0, ndigits, decpt, len);
  char buf[20];
  int n = Uint64Digits(q, buf);
  *decpt = n - p;
  StripTrailingZeros(buf, &n);
  *len = n;
  return ResultFrom(buf, n, n + 1);
}

// Generates the digits asked for of a value below 10^k, correctly rounded.
template <class Digits>
char* FixedLoop(Digits* digits, int k, bool by_places, int ndigits, int* decpt, int* len) {
  int64 wanted = WantedDigits(by_places, ndigits, k);
  if (wanted <= 0) return NoDigitResult(wanted == 0 && digits->CmpHalf() > 0, k, ndigits, decpt, len);
  char* s = NewResult(wanted + 1);
  int n = 0;
  bool exact = false;
  // The remainder reaches zero after at most a few hundred digits.
  while (n < wanted) {
    s[n++] = static_cast<char>('0' + digits->Next());
    if (digits->Exhausted()) {
      exact = true;
      break;
    }
  }
  if (!exact) {
    int c = digits->CmpHalf();
    if (c > 0 || (c == 0 && ((s[n - 1] - '0') & 1) != 0)) RoundUp(s, &n, &k);
  }
  StripTrailingZeros(s, &n);
  s[n] = '\0';
  *decpt = k;
  *len = n;
  return s;
}

// Modes 2 and 3 with big integers.
char* FixedDigitsBig(double v, bool by_places, int ndigits, int* decpt, int* len) {
  uint64 m;
  int e;
  Decompose(BitsOf(v), &m, &e);
  ScaledValue sv;
  Scale(m, e, false, &sv);
  char* s;
  if (WideDigits::Fits(sv)) {
    WideDigits digits(sv);
    s = FixedLoop(&digits, sv.k, by_places, ndigits, decpt, len);
  } else {
    BigDigits digits(&sv);
    s = FixedLoop(&digits, sv.k, by_places, ndigits, decpt, len);
  }
  Release(&sv);
  return s;
}

char* FixedDigits(double v, bool by_places, int ndigits, bool quick, int* decpt, int* len) {
  if (IsSmallInteger(v)) {
    return FixedDigitsOfInteger(static_cast<uint64>(v), by_places, ndigits, decpt, len);
  }
  if (quick) {
    char* s = QuickFixedDigits(v, by_places, ndigits, decpt, len);
    if (s != NULL) return s;
  }
  return FixedDigitsBig(v, by_places, ndigits, decpt, len);
}

char* DtoaUnlocked(double dd, int mode, int ndigits, int* decpt, int* sign, char** rve) {
  if (dtoa_result != NULL) FreedtoaUnlocked(dtoa_result);
  uint64 bits = BitsOf(dd);
  *sign = (bits & kSignBit) != 0 ? 1 : 0;
  bits &= ~kSignBit;
  char* s;
  int len;
  if (bits >= kInfinityBits) {
    *decpt = 9999;
    const char* text = bits == kInfinityBits ? "Infinity" : "NaN";
    len = static_cast<int>(strlen(text));
    s = ResultFrom(text, len, len + 1);
  } else if (bits == 0) {
    *decpt = 1;
    len = 1;
    s = ResultFrom("0", 1, 2);
  } else {
    double v = DoubleOf(bits);
    if (mode < 0 || mode > 9) mode = 0;
    bool quick = mode <= 5;
    if (mode > 5) mode -= 4;
    if (mode <= 1) {
      char buf[kShortestMax];
      len = ShortestDigits(v, mode == 0, buf, decpt);
      s = ResultFrom(buf, len, kShortestChars);
    } else {
      bool by_places = mode == 3 || mode == 5;
      s = NULL;
      if (mode >= 4) {
        char buf[kShortestMax];
        int k;
        int n = ShortestDigits(v, true, buf, &k);
        bool shorter = by_places ? static_cast<int64>(n) - k < ndigits
                                 : n < (ndigits < 1 ? 1 : ndigits);
        if (shorter) {
          *decpt = k;
          len = n;
          s = ResultFrom(buf, len, kShortestChars);
        }
      }
      if (s == NULL) s = FixedDigits(v, by_places, ndigits, quick, decpt, &len);
    }
  }
  if (rve != NULL) *rve = s + len;
  return s;
}

char* GFmtUnlocked(char* b, double x) {
  int decpt, sign;
  char* end;
  char* s = DtoaUnlocked(x, 0, 0, &decpt, &sign, &end);
  int n = static_cast<int>(end - s);
  char* p = b;
  if (sign) *p++ = '-';
  if (decpt == 9999) {
    memcpy(p, s, n);
    p += n;
  } else if (decpt <= -4 || decpt > n + 5) {
    *p++ = s[0];
    if (n > 1) {
      *p++ = '.';
      memcpy(p, s + 1, n - 1);
      p += n - 1;
    }
    *p++ = 'e';
    int exponent = decpt - 1;
    if (exponent < 0) {
      *p++ = '-';
      exponent = -exponent;
    } else {
      *p++ = '+';
    }
    if (exponent >= 100) *p++ = static_cast<char>('0' + exponent / 100);
    *p++ = static_cast<char>('0' + exponent / 10 % 10);
    *p++ = static_cast<char>('0' + exponent % 10);
  } else if (decpt <= 0) {
    *p++ = '.';
    memset(p, '0', -decpt);
    p += -decpt;
    memcpy(p, s, n);
    p += n;
  } else if (decpt < n) {
    memcpy(p, s, decpt);
    p += decpt;
    *p++ = '.';
    memcpy(p, s + decpt, n - decpt);
    p += n - decpt;
  } else {
    memcpy(p, s, n);
    p += n;
    memset(p, '0', decpt - n);
    p += decpt - n;
  }
  *p = '\0';
  FreedtoaUnlocked(s);
  return b;
}

}  // namespace
}  // namespace internal

char* dtoa(double dd, int mode, int ndigits, int* decpt, int* sign, char** rve) {
  internal::ModuleLock lock;
  jmp_buf on_out_of_memory;
  if (setjmp(on_out_of_memory) != 0) {
    *decpt = 0;
    if (rve != NULL) *rve = NULL;
    return NULL;
  }
  internal::out_of_memory_exit = &on_out_of_memory;
  return internal::DtoaUnlocked(dd, mode, ndigits, decpt, sign, rve);
}

void freedtoa(char* s) {
  if (s == NULL) return;
  internal::ModuleLock lock;
  internal::FreedtoaUnlocked(s);
}

char* g_fmt(char* b, double x) {
  internal::ModuleLock lock;
  jmp_buf on_out_of_memory;
  if (setjmp(on_out_of_memory) != 0) {
    b[0] = '\0';
    return b;
  }
  internal::out_of_memory_exit = &on_out_of_memory;
  return internal::GFmtUnlocked(b, x);
}

}  // namespace kova_fp

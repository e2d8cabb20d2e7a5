#include "base/kova_fp.h"

#include <errno.h>
#include <math.h>
#include <pthread.h>
#include <setjmp.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "base/basictypes.h"
#include "base/logging.h"

// Doubles are IEEE 754 binary64 throughout. This file must be compiled without
// contraction of a*b+c into fused multiply-adds: the estimates and the exact
// fast paths rely on each operation being rounded on its own.

namespace kova_fp {
namespace {

// ---------------------------------------------------------------------------
// Doubles as bit patterns: the high word (sign, 11-bit exponent, top 20
// fraction bits) above the low word.

const uint64 kSignBit = 1ULL << 63;
const uint64 kHiddenBit = 1ULL << 52;
const uint64 kFractionMask = kHiddenBit - 1;
const uint64 kInfinityBits = 0x7FFULL << 52;
const uint64 kMaxFiniteBits = kInfinityBits - 1;
const uint64 kDefaultNanBits = 0x7FF8000000000000ULL;
// A finite double is m * 2^e with m below 2^53 and e at least kMinExponent.
const int kExponentBias = 1075;
const int kMinExponent = -1074;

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

// Splits the bits of a positive finite double into m * 2^e.
void Decompose(uint64 bits, uint64* m, int* e) {
  int biased = static_cast<int>(bits >> 52);
  *m = bits & kFractionMask;
  if (biased != 0) {
    *m |= kHiddenBit;
    *e = biased - kExponentBias;
  } else {
    *e = kMinExponent;
  }
}

const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int kMaxExactTen = 22;
const double bigtens[] = {1e16, 1e32, 1e64, 1e128, 1e256};
// Values near the bottom of the range are estimated times 2^106, so that the
// products do not underflow; the last factor carries that scale.
const double kTinyScale = 0x1p106;
const double tinytens[] = {1e-16, 1e-32, 1e-64, 1e-128, 1e-256 * 0x1p106};

// 10^0 to 10^18.
const uint64 kUint64Tens[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                              10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                              100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                              100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                              100000000000000000ULL, 1000000000000000000ULL};

// ---------------------------------------------------------------------------
// Big integers and their memory. Everything in this section and below is
// process-wide state used only while kova_fp_mutex is held.

struct Bigint {
  Bigint* next;  // link on a free list (or in the chain of p5s)
  int k;         // size class: maxwds is 2^k
  int maxwds;
  int sign;  // 1 for negative
  int wds;   // words in use; zero has none
  uint32 x[1];  // maxwds words, least significant first
};

const int kMaxFreeListClass = 7;
const int kPrivateMemDoubles = 288;

Bigint* freelist[kMaxFreeListClass + 1];
double private_mem[kPrivateMemDoubles];
double* pmem_next = private_mem;
// 5^4, 5^8, 5^16, ..., each the square of the one before, linked by `next`.
Bigint* p5s;
// The digit string most recently returned by dtoa and not yet released.
char* dtoa_result;
// 0x10 plus the value for hexadecimal digit characters, else 0.
unsigned char hexdig[256];

pthread_mutex_t kova_fp_mutex = PTHREAD_MUTEX_INITIALIZER;
// Where the public entry point that holds the lock resumes when memory runs
// out. The conversion code below has no objects with destructors, so
// jumping over its frames leaves nothing undone but the records in use,
// which are lost.
jmp_buf* out_of_memory_exit;

class ModuleLock {
 public:
  ModuleLock() { pthread_mutex_lock(&kova_fp_mutex); }
  ~ModuleLock() { pthread_mutex_unlock(&kova_fp_mutex); }

 private:
  DISALLOW_COPY_AND_ASSIGN(ModuleLock);
};

Bigint* Balloc(int k) {
  Bigint* b;
  if (k <= kMaxFreeListClass && freelist[k] != NULL) {
    b = freelist[k];
    freelist[k] = b->next;
  } else {
    size_t doubles = (offsetof(Bigint, x) + (sizeof(uint32) << k) +
                      sizeof(double) - 1) / sizeof(double);
    void* mem;
    if (k <= kMaxFreeListClass &&
        doubles <= static_cast<size_t>(private_mem + kPrivateMemDoubles - pmem_next)) {
      mem = pmem_next;
      pmem_next += doubles;
    } else {
      mem = malloc(doubles * sizeof(double));
      CHECK(mem != NULL) << "kova_fp: out of memory";
      if (mem == NULL) longjmp(*out_of_memory_exit, 1);
    }
    b = new (mem) Bigint;
    b->k = k;
    b->maxwds = 1 << k;
  }
  b->sign = 0;
  b->wds = 0;
  return b;
}

void Bfree(Bigint* b) {
  if (b->k <= kMaxFreeListClass) {
    b->next = freelist[b->k];
    freelist[b->k] = b;
  } else {
    free(b);
  }
}

// A record with room for `words` words.
Bigint* BallocWords(int words) {
  int k = 0;
  while ((1 << k) < words) ++k;
  return Balloc(k);
}

void Trim(Bigint* b) {
  while (b->wds > 0 && b->x[b->wds - 1] == 0) --b->wds;
}

Bigint* FromUint64(uint64 v) {
  Bigint* b = Balloc(1);
  b->x[0] = static_cast<uint32>(v);
  b->x[1] = static_cast<uint32>(v >> 32);
  b->wds = 2;
  Trim(b);
  return b;
}

Bigint* Copy(const Bigint* a) {
  Bigint* b = BallocWords(a->wds);
  b->sign = a->sign;
  b->wds = a->wds;
  memcpy(b->x, a->x, a->wds * sizeof(uint32));
  return b;
}

// b * m + a; consumes b.
Bigint* MultAdd(Bigint* b, uint32 m, uint32 a) {
  uint64 carry = a;
  uint32* x = b->x;
  for (int i = 0; i < b->wds; ++i) {
    uint64 y = static_cast<uint64>(x[i]) * m + carry;
    x[i] = static_cast<uint32>(y);
    carry = y >> 32;
  }
  if (carry != 0) {
    if (b->wds == b->maxwds) {
      Bigint* wider = Balloc(b->k + 1);
      wider->wds = b->wds;
      memcpy(wider->x, b->x, b->wds * sizeof(uint32));
      Bfree(b);
      b = wider;
    }
    b->x[b->wds++] = static_cast<uint32>(carry);
  }
  return b;
}

Bigint* Mult(const Bigint* a, const Bigint* b) {
  if (a->wds < b->wds) {
    const Bigint* t = a;
    a = b;
    b = t;
  }
  int wc = a->wds + b->wds;
  Bigint* c = BallocWords(wc);
  uint32* cx = c->x;
  memset(cx, 0, wc * sizeof(uint32));
  const uint32* ax = a->x;
  for (int j = 0; j < b->wds; ++j) {
    uint64 y = b->x[j];
    if (y == 0) continue;
    uint64 carry = 0;
    for (int i = 0; i < a->wds; ++i) {
      uint64 z = ax[i] * y + cx[i + j] + carry;
      cx[i + j] = static_cast<uint32>(z);
      carry = z >> 32;
    }
    cx[j + a->wds] = static_cast<uint32>(carry);
  }
  c->wds = wc;
  Trim(c);
  return c;
}

// b * 5^e; consumes b.
Bigint* Pow5Mult(Bigint* b, int e) {
  static const uint32 kSmallPowers[] = {5, 25, 125};
  if ((e & 3) != 0) b = MultAdd(b, kSmallPowers[(e & 3) - 1], 0);
  e >>= 2;
  if (e == 0) return b;
  if (p5s == NULL) {
    p5s = FromUint64(625);
    p5s->next = NULL;
  }
  for (Bigint* p = p5s;; p = p->next) {
    if (e & 1) {
      Bigint* product = Mult(b, p);
      Bfree(b);
      b = product;
    }
    e >>= 1;
    if (e == 0) break;
    if (p->next == NULL) {
      Bigint* square = Mult(p, p);
      square->next = NULL;
      p->next = square;
    }
  }
  return b;
}

// b * 2^n as a new record; b is kept.
Bigint* ShiftedCopy(const Bigint* b, int n) {
  int words = n >> 5;
  int bits = n & 31;
  int wc = b->wds + words + 1;
  Bigint* c = BallocWords(wc);
  uint32* cx = c->x;
  memset(cx, 0, words * sizeof(uint32));
  cx += words;
  if (bits == 0) {
    memcpy(cx, b->x, b->wds * sizeof(uint32));
    cx[b->wds] = 0;
  } else {
    uint32 carry = 0;
    for (int i = 0; i < b->wds; ++i) {
      cx[i] = (b->x[i] << bits) | carry;
      carry = b->x[i] >> (32 - bits);
    }
    cx[b->wds] = carry;
  }
  c->wds = wc;
  Trim(c);
  return c;
}

// b * 2^n; consumes b.
Bigint* LShift(Bigint* b, int n) {
  if (n == 0) return b;
  Bigint* c = ShiftedCopy(b, n);
  Bfree(b);
  return c;
}

// b * 10^n; consumes b.
Bigint* Pow10Mult(Bigint* b, int n) { return LShift(Pow5Mult(b, n), n); }

int Cmp(const Bigint* a, const Bigint* b) {
  if (a->wds != b->wds) return a->wds < b->wds ? -1 : 1;
  for (int i = a->wds - 1; i >= 0; --i) {
    if (a->x[i] != b->x[i]) return a->x[i] < b->x[i] ? -1 : 1;
  }
  return 0;
}

// a -= b, for a >= b.
void SubtractInPlace(Bigint* a, const Bigint* b) {
  uint64 borrow = 0;
  int i = 0;
  for (; i < b->wds; ++i) {
    uint64 t = static_cast<uint64>(a->x[i]) - b->x[i] - borrow;
    a->x[i] = static_cast<uint32>(t);
    borrow = (t >> 32) & 1;
  }
  for (; borrow != 0 && i < a->wds; ++i) {
    uint64 t = static_cast<uint64>(a->x[i]) - borrow;
    a->x[i] = static_cast<uint32>(t);
    borrow = (t >> 32) & 1;
  }
  Trim(a);
}

// |a - b| as a new record, with `sign` set when a < b.
Bigint* Diff(const Bigint* a, const Bigint* b) {
  int sign = 0;
  if (Cmp(a, b) < 0) {
    const Bigint* t = a;
    a = b;
    b = t;
    sign = 1;
  }
  Bigint* c = Copy(a);
  SubtractInPlace(c, b);
  c->sign = sign;
  return c;
}

Bigint* Add(const Bigint* a, const Bigint* b) {
  if (a->wds < b->wds) {
    const Bigint* t = a;
    a = b;
    b = t;
  }
  Bigint* c = BallocWords(a->wds + 1);
  uint64 carry = 0;
  int i = 0;
  for (; i < b->wds; ++i) {
    uint64 t = static_cast<uint64>(a->x[i]) + b->x[i] + carry;
    c->x[i] = static_cast<uint32>(t);
    carry = t >> 32;
  }
  for (; i < a->wds; ++i) {
    uint64 t = a->x[i] + carry;
    c->x[i] = static_cast<uint32>(t);
    carry = t >> 32;
  }
  c->x[i] = static_cast<uint32>(carry);
  c->wds = i + 1;
  Trim(c);
  return c;
}

// The shift that gives the top word of S a bit length of 28, after which
// ten times S still has as many words as S.
int QuoRemShift(const Bigint* S) {
  int bits = 32 - __builtin_clz(S->x[S->wds - 1]);
  return (28 - bits) & 31;
}

// For 0 <= b < 10 * S, with S shifted by QuoRemShift: replaces b by b mod S
// and returns the quotient digit.
int QuoRem(Bigint* b, const Bigint* S) {
  int n = S->wds;
  if (b->wds < n) return 0;
  uint32* bx = b->x;
  const uint32* sx = S->x;
  // With the divisor's top word at least 2^27 this is the quotient or one
  // below it.
  uint32 q = bx[n - 1] / (sx[n - 1] + 1);
  if (q != 0) {
    uint64 carry = 0;
    uint64 borrow = 0;
    for (int i = 0; i < n; ++i) {
      uint64 p = static_cast<uint64>(sx[i]) * q + carry;
      carry = p >> 32;
      uint64 t = static_cast<uint64>(bx[i]) - static_cast<uint32>(p) - borrow;
      bx[i] = static_cast<uint32>(t);
      borrow = (t >> 32) & 1;
    }
    Trim(b);
  }
  while (Cmp(b, S) >= 0) {
    ++q;
    SubtractInPlace(b, S);
  }
  return static_cast<int>(q);
}

// a / b, roughly (relative error near 2^-52). Both are non-zero.
double Ratio(const Bigint* a, const Bigint* b) {
  int ea, eb;
  double va = 0, vb = 0;
  int na = a->wds < 3 ? a->wds : 3;
  int nb = b->wds < 3 ? b->wds : 3;
  for (int i = a->wds - 1; i >= a->wds - na; --i) va = va * 4294967296.0 + a->x[i];
  for (int i = b->wds - 1; i >= b->wds - nb; --i) vb = vb * 4294967296.0 + b->x[i];
  ea = 32 * (a->wds - na);
  eb = 32 * (b->wds - nb);
  return ldexp(va / vb, ea - eb);
}

// ---------------------------------------------------------------------------
// A positive value as num / den * 10^k with num / den in [0.1, 1), optionally
// with the half-gaps to the neighbouring doubles scaled like num.

struct ScaledValue {
  Bigint* num;
  Bigint* den;
  Bigint* mlo;  // half the gap to the next lower double, or null
  Bigint* mhi;  // half the gap to the next higher double: mlo itself or its double
  int k;
};

// Applies `op` (which consumes its argument) to the margins, if any.
template <class Op>
void ForMargins(ScaledValue* sv, Op op) {
  if (sv->mlo == NULL) return;
  bool separate = sv->mhi != sv->mlo;
  sv->mlo = op(sv->mlo);
  sv->mhi = separate ? op(sv->mhi) : sv->mlo;
}

void Release(ScaledValue* sv) {
  Bfree(sv->num);
  Bfree(sv->den);
  if (sv->mlo != NULL) {
    if (sv->mhi != sv->mlo) Bfree(sv->mhi);
    Bfree(sv->mlo);
  }
}

// Sets up m * 2^e; `margins` adds mlo and mhi for the double m * 2^e.
void Scale(uint64 m, int e, bool margins, ScaledValue* sv) {
  // Below a power of two the lower gap is half the upper one; everything is
  // then doubled once more so that the half-gaps stay integers.
  bool unequal = margins && m == kHiddenBit && e > kMinExponent;
  int extra = unequal ? 2 : 1;
  sv->mlo = sv->mhi = NULL;
  if (e >= 0) {
    sv->num = LShift(FromUint64(m), e + extra);
    sv->den = FromUint64(1ULL << extra);
    if (margins) sv->mlo = LShift(FromUint64(1), e);
  } else {
    sv->num = LShift(FromUint64(m), extra);
    sv->den = LShift(FromUint64(1), extra - e);
    if (margins) sv->mlo = FromUint64(1);
  }
  if (margins) sv->mhi = unequal ? ShiftedCopy(sv->mlo, 1) : sv->mlo;

  double log10_estimate = log10(static_cast<double>(m)) + e * 0.30102999566398120;
  int k = static_cast<int>(floor(log10_estimate)) + 1;
  if (k > 0) {
    sv->den = Pow10Mult(sv->den, k);
  } else if (k < 0) {
    sv->num = Pow10Mult(sv->num, -k);
    ForMargins(sv, [k](Bigint* b) { return Pow10Mult(b, -k); });
  }
  // The estimate can be one off near powers of ten.
  while (Cmp(sv->num, sv->den) >= 0) {
    sv->den = MultAdd(sv->den, 10, 0);
    ++k;
  }
  for (;;) {
    Bigint* tenfold = MultAdd(Copy(sv->num), 10, 0);
    if (Cmp(tenfold, sv->den) >= 0) {
      Bfree(tenfold);
      break;
    }
    Bfree(sv->num);
    sv->num = tenfold;
    ForMargins(sv, [](Bigint* b) { return MultAdd(b, 10, 0); });
    --k;
  }
  sv->k = k;
}

// The digit loops below run on one of two representations of a
// ScaledValue with the same operations: big integers, or 128-bit integers
// when the denominator is below 2^96, so that ten times any value of the
// loop fits. Next() multiplies num (and the margins) by ten and returns the
// next digit; the comparisons are those of num (the remainder) with the
// margins and the denominator.

class BigDigits {
 public:
  // Shifts everything so that QuoRem can work; sv stays owned by the caller.
  explicit BigDigits(ScaledValue* sv) : sv_(sv) {
    int shift = QuoRemShift(sv->den);
    if (shift == 0) return;
    sv->num = LShift(sv->num, shift);
    sv->den = LShift(sv->den, shift);
    ForMargins(sv, [shift](Bigint* b) { return LShift(b, shift); });
  }

  int Next() {
    sv_->num = MultAdd(sv_->num, 10, 0);
    ForMargins(sv_, [](Bigint* b) { return MultAdd(b, 10, 0); });
    return QuoRem(sv_->num, sv_->den);
  }
  bool Exhausted() const { return sv_->num->wds == 0; }
  int CmpLow() const { return Cmp(sv_->num, sv_->mlo); }
  int CmpHigh() const {
    Bigint* top = Add(sv_->num, sv_->mhi);
    int c = Cmp(top, sv_->den);
    Bfree(top);
    return c;
  }
  int CmpHalf() const {
    Bigint* twice = ShiftedCopy(sv_->num, 1);
    int c = Cmp(twice, sv_->den);
    Bfree(twice);
    return c;
  }

 private:
  ScaledValue* sv_;
};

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

double strtod(const char* s00, char** se) {
  ModuleLock lock;
  jmp_buf on_out_of_memory;
  if (setjmp(on_out_of_memory) != 0) return NoNumber(s00, se);
  out_of_memory_exit = &on_out_of_memory;
  return StrtodUnlocked(s00, se);
}

char* dtoa(double dd, int mode, int ndigits, int* decpt, int* sign, char** rve) {
  ModuleLock lock;
  jmp_buf on_out_of_memory;
  if (setjmp(on_out_of_memory) != 0) {
    *decpt = 0;
    if (rve != NULL) *rve = NULL;
    return NULL;
  }
  out_of_memory_exit = &on_out_of_memory;
  return DtoaUnlocked(dd, mode, ndigits, decpt, sign, rve);
}

void freedtoa(char* s) {
  if (s == NULL) return;
  ModuleLock lock;
  FreedtoaUnlocked(s);
}

char* g_fmt(char* b, double x) {
  ModuleLock lock;
  jmp_buf on_out_of_memory;
  if (setjmp(on_out_of_memory) != 0) {
    b[0] = '\0';
    return b;
  }
  out_of_memory_exit = &on_out_of_memory;
  return GFmtUnlocked(b, x);
}

}  // namespace kova_fp

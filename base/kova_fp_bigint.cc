#include "base/kova_fp_internal.h"

#include <math.h>
#include <setjmp.h>
#include <stddef.h>
#include <stdlib.h>

#include <new>

#include "base/logging.h"

namespace kova_fp {
namespace internal __attribute__((visibility("hidden"))) {

pthread_mutex_t kova_fp_mutex = PTHREAD_MUTEX_INITIALIZER;
jmp_buf* out_of_memory_exit;

namespace {

const int kMaxFreeListClass = 7;
const int kPrivateMemDoubles = 288;

Bigint* freelist[kMaxFreeListClass + 1];
double private_mem[kPrivateMemDoubles];
double* pmem_next = private_mem;
// 5^4, 5^8, 5^16, ..., each the square of the one before, linked by `next`.
Bigint* p5s;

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

}  // namespace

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

}  // namespace internal
}  // namespace kova_fp

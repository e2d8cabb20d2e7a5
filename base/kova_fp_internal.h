// The pieces of the decimal conversions shared by their sources: doubles as
// bit patterns, powers of ten, big integers with their memory and the
// process-wide lock, and values scaled for digit generation. Not for use
// outside base/kova_fp*.cc.
//
// Every big integer comes from Balloc and goes back through Bfree; the
// functions that say they consume an argument release it. All of it is
// process-wide state: use it only while holding a ModuleLock, after pointing
// out_of_memory_exit at the entry point's recovery.
#ifndef BASE_KOVA_FP_INTERNAL_H_
#define BASE_KOVA_FP_INTERNAL_H_

#include <pthread.h>
#include <setjmp.h>
#include <string.h>

#include "base/basictypes.h"

// Doubles are IEEE 754 binary64 throughout. Every source of these
// conversions must be compiled without contraction of a*b+c into fused
// multiply-adds: the estimates and the exact fast paths rely on each
// operation being rounded on its own.

namespace kova_fp {
namespace internal __attribute__((visibility("hidden"))) {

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

inline uint64 BitsOf(double d) {
  uint64 bits;
  memcpy(&bits, &d, sizeof bits);
  return bits;
}

inline double DoubleOf(uint64 bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// Splits the bits of a positive finite double into m * 2^e.
inline void Decompose(uint64 bits, uint64* m, int* e) {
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
// Big integers and their memory.

struct Bigint {
  Bigint* next;  // link on a free list (or in the chain of p5s)
  int k;         // size class: maxwds is 2^k
  int maxwds;
  int sign;  // 1 for negative
  int wds;   // words in use; zero has none
  uint32 x[1];  // maxwds words, least significant first
};

// Guards every big integer, the free lists and the memory pool, the cache of
// powers of five and the outstanding digit string.
extern pthread_mutex_t kova_fp_mutex;

// Where the public entry point that holds the lock resumes when memory runs
// out. The conversion code has no objects with destructors, so
// jumping over its frames leaves nothing undone but the records in use,
// which are lost.
extern jmp_buf* out_of_memory_exit;

// Holds kova_fp_mutex for its own lifetime.
class ModuleLock {
 public:
  ModuleLock() { pthread_mutex_lock(&kova_fp_mutex); }
  ~ModuleLock() { pthread_mutex_unlock(&kova_fp_mutex); }

 private:
  DISALLOW_COPY_AND_ASSIGN(ModuleLock);
};

// A zero record of size class k (2^k words), from the free list, the
// static pool or the heap. Out of memory: a fatal check, then a jump to
// out_of_memory_exit.
Bigint* Balloc(int k);

// Returns b to its free list (or to the heap, above the largest class).
void Bfree(Bigint* b);

// A record with room for `words` words.
Bigint* BallocWords(int words);

// Drops the leading zero words.
inline void Trim(Bigint* b) {
  while (b->wds > 0 && b->x[b->wds - 1] == 0) --b->wds;
}

Bigint* FromUint64(uint64 v);

Bigint* Copy(const Bigint* a);

// b * m + a; consumes b.
Bigint* MultAdd(Bigint* b, uint32 m, uint32 a);

Bigint* Mult(const Bigint* a, const Bigint* b);

// b * 5^e; consumes b.
Bigint* Pow5Mult(Bigint* b, int e);

// b * 2^n as a new record; b is kept.
Bigint* ShiftedCopy(const Bigint* b, int n);

// b * 2^n; consumes b.
Bigint* LShift(Bigint* b, int n);

// b * 10^n; consumes b.
Bigint* Pow10Mult(Bigint* b, int n);

// Negative, zero or positive as a is below, equal to or above b.
inline int Cmp(const Bigint* a, const Bigint* b) {
  if (a->wds != b->wds) return a->wds < b->wds ? -1 : 1;
  for (int i = a->wds - 1; i >= 0; --i) {
    if (a->x[i] != b->x[i]) return a->x[i] < b->x[i] ? -1 : 1;
  }
  return 0;
}

// |a - b| as a new record, with `sign` set when a < b.
Bigint* Diff(const Bigint* a, const Bigint* b);

Bigint* Add(const Bigint* a, const Bigint* b);

// The shift that gives the top word of S a bit length of 28, after which
// ten times S still has as many words as S.
int QuoRemShift(const Bigint* S);

// For 0 <= b < 10 * S, with S shifted by QuoRemShift: replaces b by b mod S
// and returns the quotient digit.
int QuoRem(Bigint* b, const Bigint* S);

// a / b, roughly (relative error near 2^-52). Both are non-zero.
double Ratio(const Bigint* a, const Bigint* b);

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

// Releases every record of *sv.
void Release(ScaledValue* sv);

// Sets up m * 2^e; `margins` adds mlo and mhi for the double m * 2^e.
void Scale(uint64 m, int e, bool margins, ScaledValue* sv);

// The digit loops run on one of two representations of a ScaledValue with
// the same operations: big integers (BigDigits), or 128-bit integers when
// the denominator is below 2^96, so that ten times any value of the loop
// fits (WideDigits, beside the digit loops). Next() multiplies num (and the
// margins) by ten and returns the next digit; the comparisons are those of
// num (the remainder) with the margins and the denominator.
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

}  // namespace internal
}  // namespace kova_fp

#endif  // BASE_KOVA_FP_INTERNAL_H_

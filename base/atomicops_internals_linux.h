// Atomic operations of the Linux x86-64 build: locked instructions, plain
// loads and stores (the processor keeps the order of stores), and a load fence
// after an acquiring compare-and-swap on processors with the AMD lock bug.
// Included by base/atomicops.h only.
#ifndef BASE_ATOMICOPS_INTERNALS_LINUX_H_
#define BASE_ATOMICOPS_INTERNALS_LINUX_H_

// What the processor probe found; both false until it ran while the library
// loaded.
struct AtomicOps_x86CPUFeatureStruct {
  // AMD family 15 models 32 to 63 may let a load pass a locked instruction.
  bool has_amd_lock_mb_bug;
  bool has_sse2;
};
extern struct AtomicOps_x86CPUFeatureStruct AtomicOps_Internalx86CPUFeatures;

namespace base {
namespace subtle {

// Memory order of the counters in base/atomic: a locked instruction.
const int kAtomicCountOrder = __ATOMIC_SEQ_CST;

inline Atomic64 NoBarrier_CompareAndSwap(volatile Atomic64* ptr, Atomic64 old_value,
                                         Atomic64 new_value) {
  __atomic_compare_exchange_n(ptr, &old_value, new_value, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return old_value;
}

inline Atomic64 Acquire_CompareAndSwap(volatile Atomic64* ptr, Atomic64 old_value,
                                       Atomic64 new_value) {
  Atomic64 previous = NoBarrier_CompareAndSwap(ptr, old_value, new_value);
  if (AtomicOps_Internalx86CPUFeatures.has_amd_lock_mb_bug) {
    __asm__ __volatile__("lfence" : : : "memory");
  }
  return previous;
}

inline Atomic64 NoBarrier_AtomicExchange(volatile Atomic64* ptr, Atomic64 new_value) {
  return __atomic_exchange_n(ptr, new_value, __ATOMIC_SEQ_CST);
}

inline void Release_Store(volatile Atomic64* ptr, Atomic64 value) {
  // A plain store on x86; the release order also keeps the compiler from
  // moving earlier writes after it.
  __atomic_store_n(ptr, value, __ATOMIC_RELEASE);
}

inline Atomic64 NoBarrier_Load(volatile const Atomic64* ptr) { return *ptr; }

inline Atomic64 Acquire_Load(volatile const Atomic64* ptr) {
  return __atomic_load_n(ptr, __ATOMIC_ACQUIRE);
}

}  // namespace subtle
}  // namespace base

#endif  // BASE_ATOMICOPS_INTERNALS_LINUX_H_

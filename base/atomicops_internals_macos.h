// Atomic operations of the macOS arm64 build: the compiler's atomic built-ins
// with explicit orders; a relaxed load does not order later reads there, so
// readers of published data use Acquire_Load. There is no processor probe.
// Included by base/atomicops.h only.
#ifndef BASE_ATOMICOPS_INTERNALS_MACOS_H_
#define BASE_ATOMICOPS_INTERNALS_MACOS_H_

namespace base {
namespace subtle {

// Memory order of the counters in base/atomic.
const int kAtomicCountOrder = __ATOMIC_ACQ_REL;

inline Atomic64 Acquire_CompareAndSwap(volatile Atomic64* ptr, Atomic64 old_value,
                                       Atomic64 new_value) {
  __atomic_compare_exchange_n(ptr, &old_value, new_value, false, __ATOMIC_ACQUIRE,
                              __ATOMIC_ACQUIRE);
  return old_value;
}

inline Atomic64 NoBarrier_AtomicExchange(volatile Atomic64* ptr, Atomic64 new_value) {
  return __atomic_exchange_n(ptr, new_value, __ATOMIC_RELAXED);
}

inline void Release_Store(volatile Atomic64* ptr, Atomic64 value) {
  __atomic_store_n(ptr, value, __ATOMIC_RELEASE);
}

inline Atomic64 NoBarrier_Load(volatile const Atomic64* ptr) {
  return __atomic_load_n(ptr, __ATOMIC_RELAXED);
}

inline Atomic64 Acquire_Load(volatile const Atomic64* ptr) {
  return __atomic_load_n(ptr, __ATOMIC_ACQUIRE);
}

}  // namespace subtle
}  // namespace base

#endif  // BASE_ATOMICOPS_INTERNALS_MACOS_H_

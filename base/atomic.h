// Atomic counters for reference counts (base::shared_ptr and its kind).
#ifndef BASE_ATOMIC_H_
#define BASE_ATOMIC_H_

#include "base/atomicops.h"

namespace base {

// Adds `increment` to *ptr in one atomic step; returns the new value.
template <typename T>
inline T AtomicIncrement(volatile T* ptr, T increment) {
  return __atomic_add_fetch(ptr, increment, subtle::kAtomicCountOrder);
}

template <typename T>
inline T AtomicIncrement(volatile T* ptr) {
  return AtomicIncrement<T>(ptr, 1);
}

// Subtracts `decrement` from *ptr in one atomic step; returns the new value.
template <typename T>
inline T AtomicDecrement(volatile T* ptr, T decrement) {
  return __atomic_add_fetch(ptr, -decrement, subtle::kAtomicCountOrder);
}

template <typename T>
inline T AtomicDecrement(volatile T* ptr) {
  return AtomicDecrement<T>(ptr, 1);
}

}  // namespace base

#endif  // BASE_ATOMIC_H_

// Atomic operations on 64-bit words, for the singleton's state word and other
// lock-free code. They are the building blocks of base/singleton and
// base/atomic; ordinary code uses a base::Mutex instead.
//
// Every operation works on a volatile Atomic64 (AtomicWord is the same type):
//   NoBarrier_CompareAndSwap(ptr, old_value, new_value): stores new_value if
//       *ptr equals old_value; returns the previous value. (Linux build only.)
//   Acquire_CompareAndSwap(ptr, old_value, new_value): the same with acquire
//       order: later reads and writes are not moved before it.
//   NoBarrier_AtomicExchange(ptr, new_value): stores new_value; returns the
//       previous value.
//   Release_Store(ptr, value): stores value so that every earlier write is
//       visible before it, to the processor and to the compiler.
//   NoBarrier_Load(ptr): reads *ptr with no ordering.
//   Acquire_Load(ptr): reads *ptr so that later reads see whatever was written
//       before the Release_Store of the value read.
#ifndef BASE_ATOMICOPS_H_
#define BASE_ATOMICOPS_H_

#include <stdint.h>

#include "tavotable_config.h"

namespace base {
namespace subtle {

typedef int64_t Atomic64;
// A signed machine word; 64 bits in both builds.
typedef Atomic64 AtomicWord;

}  // namespace subtle
}  // namespace base

#if defined(TAVO_MACOS_FLAVOUR)
#include "base/atomicops_internals_macos.h"
#else
#include "base/atomicops_internals_linux.h"
#endif

#endif  // BASE_ATOMICOPS_H_

// Singleton<Type>: one process-wide instance of Type, created on the first
// get() without a lock and deleted when the current base::AtExitManager runs
// its callbacks.
//
//   Foo* foo = Singleton<Foo>::get();
//
// The first get() registers the deletion with the current AtExitManager, so
// the host must have created one (otherwise a failed check "Check failed:
// false. Tried to RegisterCallback without an AtExitManager", raised after
// the instance was published). After the manager ran its callbacks the next
// get() creates a fresh instance. get() is safe from any number of threads;
// deletion must not race with get() on other threads.
#ifndef BASE_SINGLETON_H_
#define BASE_SINGLETON_H_

#include <sched.h>

#include "base/at_exit.h"
#include "base/atomicops.h"

// How a Singleton makes and deletes its instance.
template <typename Type>
struct DefaultSingletonTraits {
  // A new Type made with its default constructor.
  static Type* New() { return new Type(); }
  // Deletes x (through its virtual destructor, for polymorphic types).
  static void Delete(Type* x) { delete x; }
  // Whether the instance's deletion is registered with the AtExitManager.
  static const bool kRegisterAtExit = true;
};

// DifferentiatingType lets two singletons of one Type coexist.
template <typename Type, typename Traits = DefaultSingletonTraits<Type>,
          typename DifferentiatingType = Type>
class Singleton {
 public:
  // The instance, made on the first call. Null only if Traits::New() gave
  // null, in which case the next call tries again.
  static Type* get();

  Type& operator*() { return *get(); }
  Type* operator->() { return get(); }

 private:
  // The exit callback: deletes the instance and forgets it.
  static void OnExit(void* unused);

  // 0: none; 1: being created; otherwise the instance's address.
  static base::subtle::AtomicWord instance_;
};

template <typename Type, typename Traits, typename DifferentiatingType>
Type* Singleton<Type, Traits, DifferentiatingType>::get() {
  const base::subtle::AtomicWord kBeingCreatedMarker = 1;

  // The acquire load makes the finished instance visible with its address.
  base::subtle::AtomicWord value = base::subtle::Acquire_Load(&instance_);
  if (value != 0 && value != kBeingCreatedMarker) return reinterpret_cast<Type*>(value);

  if (base::subtle::Acquire_CompareAndSwap(&instance_, 0, kBeingCreatedMarker) == 0) {
    Type* newval = Traits::New();
    base::subtle::Release_Store(&instance_, reinterpret_cast<base::subtle::AtomicWord>(newval));
    if (newval != NULL && Traits::kRegisterAtExit) {
      base::AtExitManager::RegisterCallback(OnExit, NULL);
    }
    return newval;
  }

  // Another thread is creating it: wait until its address is published.
  while ((value = base::subtle::Acquire_Load(&instance_)) == kBeingCreatedMarker) sched_yield();
  return reinterpret_cast<Type*>(value);
}

template <typename Type, typename Traits, typename DifferentiatingType>
void Singleton<Type, Traits, DifferentiatingType>::OnExit(void*) {
  Traits::Delete(reinterpret_cast<Type*>(base::subtle::NoBarrier_AtomicExchange(&instance_, 0)));
}

template <typename Type, typename Traits, typename DifferentiatingType>
base::subtle::AtomicWord Singleton<Type, Traits, DifferentiatingType>::instance_ = 0;

#endif  // BASE_SINGLETON_H_

// base::Mutex wraps a non-recursive POSIX mutex; base::MutexLock holds one for
// the lifetime of a scope. A mutex that cannot be initialised is a failed
// check; a failed lock, unlock or destroy aborts the process.
#ifndef BASE_MUTEX_H_
#define BASE_MUTEX_H_

#include <pthread.h>

#include "base/basictypes.h"

namespace base {

class Mutex {
 public:
  enum LinkerInitialized { LINKER_INITIALIZED = 0 };
  enum Adaptive { ADAPTIVE = 0 };

  // A mutex destroyed with its owner.
  Mutex();
  // For mutexes of static storage that may be locked before any static
  // constructor has run: the mutex is constant-initialised (a zero-filled
  // mutex is not valid on every platform) and never destroyed, so it stays
  // usable while other static objects are torn down at exit.
  constexpr explicit Mutex(LinkerInitialized)
      : mu_ PTHREAD_MUTEX_INITIALIZER, destroy_(false) {}
  // A mutex destroyed with its owner, for short critical sections that many
  // threads contend for: in the Linux build an adaptive mutex, which spins a
  // little before it sleeps; in the macOS build a plain one. Either way not
  // recursive, and it cannot fail to initialise.
  explicit Mutex(Adaptive);
  ~Mutex();

  void Lock();
  void Unlock();

 private:
  pthread_mutex_t mu_;
  bool destroy_;

  DISALLOW_COPY_AND_ASSIGN(Mutex);
};

class MutexLock {
 public:
  explicit MutexLock(Mutex* mu) : mu_(mu) { mu_->Lock(); }
  ~MutexLock() { mu_->Unlock(); }

 private:
  Mutex* const mu_;

  DISALLOW_COPY_AND_ASSIGN(MutexLock);
};

}  // namespace base

#endif  // BASE_MUTEX_H_

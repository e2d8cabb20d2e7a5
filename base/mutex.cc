/*
 * Wraps a pthread mutex and aborts the process when destroying, locking or unlocking it fails. The
 * plain constructor reports a failed init through CHECK.
 */
#include "base/mutex.h"

#include <stdlib.h>

#include "base/logging.h"

namespace base {

Mutex::Mutex() : destroy_(true) {
  CHECK(0 == pthread_mutex_init(&mu_, NULL));
}

#if defined(TAVO_MACOS_FLAVOUR)
#define TAVO_ADAPTIVE_MUTEX_INITIALIZER PTHREAD_MUTEX_INITIALIZER
#else
#define TAVO_ADAPTIVE_MUTEX_INITIALIZER PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
#endif

// The mutex is set up by a static initializer, so no init call is made here: the adaptive kind on
// Linux builds and the default kind on macOS builds.
Mutex::Mutex(Adaptive) : mu_ TAVO_ADAPTIVE_MUTEX_INITIALIZER, destroy_(true) {}

#undef TAVO_ADAPTIVE_MUTEX_INITIALIZER

Mutex::~Mutex() {
  if (destroy_ && pthread_mutex_destroy(&mu_) != 0) abort();
}

void Mutex::Lock() {
  if (pthread_mutex_lock(&mu_) != 0) abort();
}

void Mutex::Unlock() {
  if (pthread_mutex_unlock(&mu_) != 0) abort();
}

}  // namespace base

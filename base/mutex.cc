#include "base/mutex.h"

#include <stdlib.h>

#include "base/logging.h"

namespace base {

Mutex::Mutex() : destroy_(true) {
  CHECK(0 == pthread_mutex_init(&mu_, NULL));
}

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

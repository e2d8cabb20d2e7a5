/*
 * Checks that a linker-initialised mutex can already be locked by a dynamic initialiser placed
 * before its definition, and that plain and adaptive mutexes both serialise four threads adding to
 * one counter.
 */
#include "base/mutex.h"

#include <pthread.h>

#include "gtest/gtest.h"

namespace {

// Constructed (dynamically) before g_static_mutex below is reached in this
// file's order: the mutex must already be usable.
extern base::Mutex g_static_mutex;
bool g_locked_before_construction = false;
struct LocksEarly {
  LocksEarly() {
    base::MutexLock lock(&g_static_mutex);
    g_locked_before_construction = true;
  }
} g_locks_early;
// The constexpr constructor makes this a constant initialisation, done before g_locks_early's
// constructor runs, so that early lock finds a valid mutex.
base::Mutex g_static_mutex(base::Mutex::LINKER_INITIALIZED);

TEST(MutexTest, LinkerInitializedMutexWorksBeforeConstructors) {
  EXPECT_TRUE(g_locked_before_construction);
  base::MutexLock lock(&g_static_mutex);
}

struct Shared {
  Shared() {}
  explicit Shared(base::Mutex::Adaptive adaptive) : mu(adaptive) {}

  base::Mutex mu;
  long counter = 0;
};

void* AddMany(void* arg) {
  Shared* shared = static_cast<Shared*>(arg);
  for (int i = 0; i < 100000; ++i) {
    base::MutexLock lock(&shared->mu);
    ++shared->counter;
  }
  return NULL;
}

void ExpectSerialisesThreads(Shared* shared) {
  pthread_t threads[4];
  for (pthread_t& t : threads) ASSERT_EQ(0, pthread_create(&t, NULL, &AddMany, shared));
  for (pthread_t& t : threads) pthread_join(t, NULL);
  // Four threads times 100000 increments; an unserialised read-modify-write could lose updates and
  // leave less.
  EXPECT_EQ(400000, shared->counter);
}

TEST(MutexTest, SerialisesThreads) {
  Shared shared;
  ExpectSerialisesThreads(&shared);
}

TEST(MutexTest, AdaptiveSerialisesThreads) {
  Shared shared(base::Mutex::ADAPTIVE);
  ExpectSerialisesThreads(&shared);
}

}  // namespace

#include "base/singleton.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <string>

#include "base/at_exit.h"
#include "gtest/gtest.h"

namespace {

std::atomic<int> g_constructed(0);
std::atomic<int> g_destroyed(0);

class Counted {
 public:
  Counted() {
    ++g_constructed;
    // Give a racing thread time to find the instance being created.
    for (int i = 0; i < 100; ++i) sched_yield();
    value_ = 42;
  }
  ~Counted() { ++g_destroyed; }
  int value() const { return value_; }

 private:
  int value_;
};

// One singleton per test, so that each test starts with none.
struct RaceTag {};
struct LifetimeTag {};
struct NoManagerTag {};

std::atomic<bool> g_go(false);

void* GetRacing(void*) {
  while (!g_go) sched_yield();
  return Singleton<Counted, DefaultSingletonTraits<Counted>, RaceTag>::get();
}

TEST(SingletonTest, RacingThreadsSeeOneFinishedInstance) {
  base::AtExitManager manager;
  g_constructed = 0;
  const int kThreads = 4;
  pthread_t threads[kThreads];
  for (pthread_t& t : threads) ASSERT_EQ(0, pthread_create(&t, NULL, &GetRacing, NULL));
  g_go = true;
  void* results[kThreads];
  for (int i = 0; i < kThreads; ++i) pthread_join(threads[i], &results[i]);
  for (void* r : results) {
    ASSERT_EQ(results[0], r);
    EXPECT_EQ(42, static_cast<Counted*>(r)->value());
  }
  EXPECT_EQ(1, g_constructed);
}

TEST(SingletonTest, DeletedByTheManagerAndMadeAgainAfterwards) {
  typedef Singleton<Counted, DefaultSingletonTraits<Counted>, LifetimeTag> S;
  g_constructed = 0;
  g_destroyed = 0;
  {
    base::AtExitManager manager;
    Counted* first = S::get();
    EXPECT_EQ(first, S::get());
    S s;
    EXPECT_EQ(42, s->value());
    EXPECT_EQ(first, &*s);
    EXPECT_EQ(1, g_constructed);
  }
  EXPECT_EQ(1, g_destroyed);
  {
    base::AtExitManager manager;
    EXPECT_EQ(42, S::get()->value());
    EXPECT_EQ(2, g_constructed);
  }
  EXPECT_EQ(2, g_destroyed);
}

TEST(SingletonDeathTest, GetWithoutManagerIsFatal) {
  typedef Singleton<Counted, DefaultSingletonTraits<Counted>, NoManagerTag> S;
  EXPECT_DEATH(S::get(),
               "Check failed: false\\. Tried to RegisterCallback without an AtExitManager");
}

}  // namespace

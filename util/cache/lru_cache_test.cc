#include "util/cache/lru_cache.h"

#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

typedef cache::LRUCache<int, std::string> Cache;
typedef base::shared_ptr<std::string> Value;

Value V(const char* s) { return Value(new std::string(s)); }

TEST(LRUCacheTest, GetRefreshesAndPutEvictsTheLeastRecent) {
  Cache c(2);
  c.Put(1, V("one"));
  c.Put(2, V("two"));
  ASSERT_EQ("one", *c.Get(1));
  c.Put(3, V("three"));
  EXPECT_EQ(NULL, c.Get(2).get());
  EXPECT_EQ("one", *c.Get(1));
  EXPECT_EQ("three", *c.Get(3));
  EXPECT_EQ(2u, c.Size());
}

TEST(LRUCacheTest, PuttingTheSameObjectAgainDoesNotRefresh) {
  Cache c(2);
  Value p = V("one");
  c.Put(1, p);
  c.Put(2, V("two"));
  c.Put(1, p);
  c.Put(3, V("three"));
  EXPECT_EQ(NULL, c.Get(1).get());
  EXPECT_EQ("two", *c.Get(2));
}

TEST(LRUCacheTest, PuttingAnotherObjectReplacesAndRefreshes) {
  Cache c(2);
  c.Put(1, V("one"));
  c.Put(2, V("two"));
  c.Put(1, V("uno"));
  c.Put(3, V("three"));
  EXPECT_EQ("uno", *c.Get(1));
  EXPECT_EQ(NULL, c.Get(2).get());
}

TEST(LRUCacheTest, CapacityZeroKeepsNothing) {
  Cache c(0);
  c.Put(1, V("one"));
  EXPECT_EQ(NULL, c.Get(1).get());
  EXPECT_EQ(0u, c.Size());
}

TEST(LRUCacheTest, EvictedValueStaysValidForItsHolder) {
  Cache c(1);
  c.Put(1, V("one"));
  Value held = c.Get(1);
  c.Put(2, V("two"));
  EXPECT_EQ(NULL, c.Get(1).get());
  EXPECT_EQ("one", *held);
  EXPECT_EQ(1, held.use_count());
}

TEST(LRUCacheDeathTest, RemovingAnAbsentKeyIsFatal) {
  Cache c(2);
  EXPECT_DEATH(c.RemoveValue(7), "Check failed: iter != index_.end\\(\\). ");
}

TEST(ThreadSafeLRUCacheTest, GetReportsPresence) {
  cache::ThreadSafeLRUCache<int, std::string> c(2);
  Value out = V("stale");
  EXPECT_FALSE(c.Get(1, &out));
  EXPECT_EQ(NULL, out.get());
  c.Put(1, V("one"));
  ASSERT_TRUE(c.Get(1, &out));
  EXPECT_EQ("one", *out);
  // An empty pointer replaces the entry; Get then reports absence.
  c.Put(1, Value());
  EXPECT_FALSE(c.Get(1, &out));
}

TEST(ThreadSafeLRUCacheTest, ManyThreadsSeeConsistentValues) {
  cache::ThreadSafeLRUCache<int, std::string> c(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&c, t] {
      for (int i = 0; i < 2000; ++i) {
        int key = (i * 7 + t) % 32;
        Value v;
        if (c.Get(key, &v)) {
          EXPECT_EQ(std::to_string(key), *v);
        } else {
          c.Put(key, Value(new std::string(std::to_string(key))));
        }
      }
    });
  }
  for (size_t i = 0; i < threads.size(); ++i) threads[i].join();
  EXPECT_LE(c.Size(), 8u);
}

}  // namespace

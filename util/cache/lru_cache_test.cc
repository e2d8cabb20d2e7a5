/*
 * Tests for cache::LRUCache and ThreadSafeLRUCache, keyed by int and holding shared strings. They
 * cover eviction of the least recently used entry when a Put goes past capacity, and Get
 * refreshing recency. They also check that a different object under a key replaces and refreshes
 * it while the same object does not, and cover capacity zero, the departing entry handed back by
 * Put, and concurrent Get and Put. Each test builds its own cache, so tests share no state.
 */
#include "util/cache/lru_cache.h"

#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

typedef cache::LRUCache<int, std::string> Cache;
typedef base::shared_ptr<std::string> Value;

// Each call makes a new heap string, so two calls never give the same object; a test that needs
// the same object keeps one Value and passes it twice.
Value V(const char* s) { return Value(new std::string(s)); }

// Capacity 2: Get(1) makes key 1 more recent than 2, so putting 3 evicts 2 and leaves keys 3 and
// 1.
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

// Putting p again under 1 leaves 1 as the least recent entry, behind 2, so putting 3 evicts 1 and
// 2 survives.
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

// Unlike the test above, a new object under 1 moves 1 to the front, so putting 3 evicts 2.
TEST(LRUCacheTest, PuttingAnotherObjectReplacesAndRefreshes) {
  Cache c(2);
  c.Put(1, V("one"));
  c.Put(2, V("two"));
  c.Put(1, V("uno"));
  c.Put(3, V("three"));
  EXPECT_EQ("uno", *c.Get(1));
  EXPECT_EQ(NULL, c.Get(2).get());
}

// With no room, the put entry departs at once (see the "capacity zero" case below).
TEST(LRUCacheTest, CapacityZeroKeepsNothing) {
  Cache c(0);
  c.Put(1, V("one"));
  EXPECT_EQ(NULL, c.Get(1).get());
  EXPECT_EQ(0u, c.Size());
}

// `held` keeps the evicted string alive; use_count 1 shows that the cache dropped its share on
// eviction.
TEST(LRUCacheTest, EvictedValueStaysValidForItsHolder) {
  Cache c(1);
  c.Put(1, V("one"));
  Value held = c.Get(1);
  c.Put(2, V("two"));
  EXPECT_EQ(NULL, c.Get(1).get());
  EXPECT_EQ("one", *held);
  EXPECT_EQ(1, held.use_count());
}

// The keys from most to least recently used.
std::vector<int> Order(Cache* c) {
  std::vector<int> keys;
  // Walks the cache's recency list through begin() and end(); each element is a pair whose first
  // member is the key.
  for (Cache::List::iterator it = c->begin(); it != c->end(); ++it) keys.push_back(it->first);
  return keys;
}

TEST(LRUCacheTest, EvictingPutsKeepTheRecencyOrder) {
  Cache c(3);
  c.Put(1, V("one"));
  c.Put(2, V("two"));
  c.Put(3, V("three"));
  ASSERT_EQ("one", *c.Get(1));
  c.Put(4, V("four"));  // evicts 2, the least recent
  c.Put(5, V("five"));  // evicts 3
  EXPECT_EQ(std::vector<int>({5, 4, 1}), Order(&c));
  EXPECT_EQ(NULL, c.Get(2).get());
  EXPECT_EQ(NULL, c.Get(3).get());
  c.Put(4, V("vier"));  // replaces and refreshes
  ASSERT_EQ("one", *c.Get(1));
  // Put(4) moves 4 to the front (4, 5, 1), and Get(1) then moves 1 ahead of it (1, 4, 5).
  EXPECT_EQ(std::vector<int>({1, 4, 5}), Order(&c));
  c.Put(6, V("six"));  // evicts 5
  c.Put(7, V("seven"));  // evicts 4
  EXPECT_EQ(std::vector<int>({7, 6, 1}), Order(&c));
  EXPECT_EQ("seven", *c.Get(7));
  EXPECT_EQ("six", *c.Get(6));
  EXPECT_EQ("one", *c.Get(1));
  EXPECT_EQ(3u, c.Size());
}

// Each case puts 1 and then 2 (only as many as fit), then calls the three-argument Put. For
// example, "replacement" puts a new object under 2, so the old "two" departs under key 2, and
// "capacity zero" hands back the new value itself under key 3.
TEST(LRUCacheTest, PutHandsOverTheEntryThatLeaves) {
  struct Case {
    const char* name;
    uint32 capacity;
    int key;              // put after 1 and 2 (as many as fit)
    bool same_object;     // put the object already cached under `key`
    bool departs;
    int departed_key;
    const char* departed_value;
  };
  const Case cases[] = {
      {"below capacity", 3, 3, false, false, 0, ""},
      {"eviction", 2, 3, false, true, 1, "one"},
      {"replacement", 2, 2, false, true, 2, "two"},
      {"same object", 2, 2, true, false, 0, ""},
      {"capacity zero", 0, 3, false, true, 3, "new"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Cache c(t.capacity);
    Value two = V("two");
    c.Put(1, V("one"));
    c.Put(2, two);
    // Starts with an empty pointer, so the cases with no departure can check that Put left it
    // empty.
    std::pair<int, Value> departed;
    EXPECT_EQ(t.departs, c.Put(t.key, t.same_object ? two : V("new"), &departed));
    if (t.departs) {
      EXPECT_EQ(t.departed_key, departed.first);
      ASSERT_TRUE(departed.second.get() != NULL);
      EXPECT_EQ(t.departed_value, *departed.second);
    } else {
      EXPECT_EQ(NULL, departed.second.get());
    }
    EXPECT_EQ(t.capacity == 0 ? NULL : c.Get(t.key).get(), c.Get(t.key).get());
    // No case may leave more entries than the capacity.
    EXPECT_LE(c.Size(), t.capacity);
  }
}

// The failure message is matched as a regular expression, which is why its parentheses are
// escaped.
TEST(LRUCacheDeathTest, RemovingAnAbsentKeyIsFatal) {
  Cache c(2);
  EXPECT_DEATH(c.RemoveValue(7), "Check failed: iter != index_.end\\(\\). ");
}

// Get reports presence as a bool and writes *out; on a miss it clears *out rather than leaving
// "stale".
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

// Eight threads share 32 keys through a cache of 8, so Puts and evictions overlap constantly. Any
// hit must carry its own key's string.
TEST(ThreadSafeLRUCacheTest, ManyThreadsSeeConsistentValues) {
  cache::ThreadSafeLRUCache<int, std::string> c(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&c, t] {
      for (int i = 0; i < 2000; ++i) {
        // For example, t = 3 and i = 5 give (35 + 3) % 32 = 6.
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

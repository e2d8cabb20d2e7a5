/*
 * Checks the range policies' cut of the key space into count ranges of width mask / count. Fixed
 * cases run through all four entry points and boundaries are checked for many counts. Further
 * tests cover odd key texts, the width being taken from each object's own count, and custom masks,
 * including masks that leave no range.
 */
#include "util/sharding/id_range_sharding.h"

#include <string>

#include "base/string_util.h"
#include "gtest/gtest.h"

namespace util {
namespace {

// The default mask and also the largest count.
const uint64 kTop = kuint64max;  // 18446744073709551615

// With count 2 the width is kTop / 2 = 9223372036854775807, so that key opens shard 1 and
// 18446744073709551614 = 2 * width gets 2.
TEST(IDRangeShardingTest, KeysFallIntoEqualRangesInOrder) {
  const struct {
    uint64 count;
    uint64 key;
    uint64 shard;
  } kCases[] = {
      {2, 0, 0},
      {2, 9223372036854775806ULL, 0},
      {2, 9223372036854775807ULL, 1},
      {2, 18446744073709551613ULL, 1},
      {2, 18446744073709551614ULL, 2},  // one past the last shard
      {2, kTop, 0},                     // the mask itself wraps to 0
      {4, 4611686018427387902ULL, 0},
      {4, 4611686018427387903ULL, 1},
      {4, 9223372036854775807ULL, 2},
      {4, 18446744073709551611ULL, 3},
      {4, 18446744073709551612ULL, 4},
      {4, 18446744073709551614ULL, 4},
      {10, 18446744073709551609ULL, 9},
      {10, 18446744073709551610ULL, 10},
      {10, 18446744073709551614ULL, 10},
      {10, kTop, 0},
      // Counts that divide 2^64 - 1 leave no key without a shard.
      {1, 0, 0},
      {1, 18446744073709551614ULL, 0},
      {3, 6148914691236517204ULL, 0},
      {3, 6148914691236517205ULL, 1},
      {3, 18446744073709551614ULL, 2},
      {255, 18446744073709551614ULL, 254},
      {257, 18446744073709551614ULL, 256},
      // The largest count: one key per shard.
      {kTop, 0, 0},
      {kTop, 5, 5},
      {kTop, 18446744073709551614ULL, 18446744073709551614ULL},
      {kTop, kTop, 0},
  };
  for (const auto& c : kCases) {
    IDRangeSharding decimal;
    HexIDRangeSharding hex;
    decimal.SetShardingNumber(c.count);
    hex.SetShardingNumber(c.count);
    EXPECT_EQ(c.shard, decimal.Shard(c.key)) << c.count << " " << c.key;
    EXPECT_EQ(c.shard, hex.Shard(c.key)) << c.count << " " << c.key;
    // The same key as decimal text, and below as %llx hexadecimal text, must give the same shard
    // as the number.
    EXPECT_EQ(c.shard, decimal.Shard(Uint64ToString(c.key))) << c.count << " " << c.key;
    EXPECT_EQ(c.shard, hex.Shard(StringPrintf("%llx", static_cast<unsigned long long>(c.key))))
        << c.count << " " << c.key;
  }
}

// For every count, the boundaries between shards sit at multiples of the
// range width, and only the (2^64 - 1) mod N keys at the top give N.
TEST(IDRangeShardingTest, RangeBoundariesForManyCounts) {
  // Mixes counts that divide kTop (1, 3, 5 and kTop / 3 = 6148914691236517205) with counts that do
  // not, so both branches below run.
  const uint64 kCounts[] = {
      1, 2, 3, 5, 6, 7, 10, 16, 100, 1000, 65536, 4294967296ULL, 6148914691236517205ULL};
  for (uint64 count : kCounts) {
    IDRangeSharding policy;
    policy.SetShardingNumber(count);
    const uint64 width = kTop / count;
    // The first, middle and last shard; for count 1 all three are 0.
    const uint64 samples[] = {0, count / 2, count - 1};
    for (uint64 i : samples) {
      EXPECT_EQ(i, policy.Shard(i * width)) << count << " " << i;
      EXPECT_EQ(i, policy.Shard(i * width + width - 1)) << count << " " << i;
    }
    // count * width never exceeds kTop; for count 2 it is 18446744073709551614, the first key
    // without a shard, while for count 3 it is kTop itself.
    const uint64 first_past = count * width;
    // When the count divides kTop no key lacks a shard, and the key just below the mask lands in
    // the last shard.
    if (first_past == kTop) {
      EXPECT_EQ(count - 1, policy.Shard(kTop - 1)) << count;
    } else {
      EXPECT_EQ(count, policy.Shard(first_past)) << count;
      EXPECT_EQ(count, policy.Shard(kTop - 1)) << count;
      EXPECT_EQ(count - 1, policy.Shard(first_past - 1)) << count;
    }
    // kTop modulo the mask kTop is 0, so the mask itself always lands in shard 0.
    EXPECT_EQ(0u, policy.Shard(kTop)) << count;
  }
}

// With two shards the width is 9223372036854775807: "9223372036854775807abc" reads as that number
// and gives 1, while "-2" reads as 18446744073709551614 and gives 2.
TEST(IDRangeShardingTest, KeyTextsThatAreNotPlainNumbers) {
  const struct {
    bool hex;
    const char* key;
    uint64 shard;  // with 2 shards
  } kCases[] = {
      {false, "", 0},
      {false, "abc", 0},
      {false, "9223372036854775807abc", 1},
      {false, "-1", 0},                    // 18446744073709551615
      {false, "-2", 2},                    // 18446744073709551614
      {false, "99999999999999999999", 0},  // saturates to 18446744073709551615
      {true, "xyz", 0},
      {true, "0x7fffffffffffffff", 1},
      {true, "7FFFFFFFFFFFFFFE", 0},
      {true, "fffffffffffffffe", 2},
      {true, "1ffffffffffffffff", 0},  // saturates to 18446744073709551615
  };
  for (const auto& c : kCases) {
    IDRangeSharding decimal;
    HexIDRangeSharding hex;
    decimal.SetShardingNumber(2);
    hex.SetShardingNumber(2);
    // Shard is virtual, so through this base reference a hex case still reaches
    // HexIDRangeSharding's text override.
    const IDRangeSharding& policy = c.hex ? hex : decimal;
    EXPECT_EQ(c.shard, policy.Shard(std::string(c.key))) << c.hex << " \"" << c.key << "\"";
  }
}

// The width is worked out at each Shard call from the object's own count, so two objects differ
// and a new count takes effect at once.
TEST(IDRangeShardingTest, EachPolicyUsesItsOwnWidth) {
  IDRangeSharding two;
  IDRangeSharding four;
  two.SetShardingNumber(2);
  four.SetShardingNumber(4);
  EXPECT_EQ(2u, four.Shard(9223372036854775807ULL));
  EXPECT_EQ(1u, two.Shard(9223372036854775807ULL));
  EXPECT_EQ(1u, four.Shard(4611686018427387903ULL));
  EXPECT_EQ(0u, two.Shard(4611686018427387903ULL));
  // A later count replaces the width.
  two.SetShardingNumber(4);
  EXPECT_EQ(2u, two.Shard(9223372036854775807ULL));
}

// Mask 100 with count 3 gives width 33: key 98 is in shard 2, key 99 = 3 * 33 gets 3 (no shard),
// and key 100 wraps to 0.
TEST(IDRangeShardingTest, MaskSetsTheKeySpace) {
  const struct {
    uint64 mask;
    uint64 count;
    uint64 key;
    uint64 shard;
  } kCases[] = {
      {100, 10, 0, 0},
      {100, 10, 99, 9},
      {100, 10, 100, 0},
      {100, 10, 105, 0},
      {100, 3, 98, 2},
      {100, 3, 99, 3},
      {100, 100, 57, 57},
      // No range to cut: no key has a shard.
      {0, 10, 5, 10},
      {0, 10, 0, 10},
      {5, 10, 3, 10},
      {0, 0, 1, 0},
  };
  for (const auto& c : kCases) {
    IDRangeSharding policy;
    policy.SetShardingNumber(c.count);
    policy.SetShardingMask(c.mask);
    EXPECT_EQ(c.shard, policy.Shard(c.key)) << c.mask << " " << c.count << " " << c.key;
  }
}

}  // namespace
}  // namespace util

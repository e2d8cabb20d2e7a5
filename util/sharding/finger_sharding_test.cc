/*
 * Checks FingerprintSharding against base::Fingerprint: exact shards for fixed keys and counts,
 * the kuint64max count of an unset policy, and a rough even spread of keys over seven shards.
 */
#include "util/sharding/finger_sharding.h"

#include <string>
#include <vector>

#include "base/hash.h"
#include "gtest/gtest.h"

namespace util {
namespace {

// The cases follow from the fingerprint of "abc" noted beside the count-4 case: its low 16 bits
// give the 0x10000 shard, and a count one above it returns it unchanged.
TEST(FingerprintShardingTest, ShardIsTheFingerprintModuloTheCount) {
  const struct {
    uint64 count;
    const char* key;
    uint64 shard;
  } kCases[] = {
      {1, "abc", 0},
      {1, "", 0},
      {1, "anything at all", 0},
      {4, "abc", 3},  // 0x8b519f0003f6a3ef
      {2, "abc", 1},
      {0x10000, "abc", 0xa3ef},
      {0x8b519f0003f6a3f0ULL, "abc", 0x8b519f0003f6a3efULL},
  };
  for (const auto& c : kCases) {
    FingerprintSharding policy;
    policy.SetShardingNumber(c.count);
    EXPECT_EQ(c.shard, policy.Shard(std::string(c.key))) << c.count << " " << c.key;
  }
}

TEST(FingerprintShardingTest, FreshPolicyReducesModuloTheLargestCount) {
  FingerprintSharding policy;
  const char* const kKeys[] = {"", "abc", "key-17", "\xff\x01"};
  for (const char* key : kKeys) {
    EXPECT_EQ(base::Fingerprint(key) % kuint64max, policy.Shard(std::string(key))) << key;
  }
}

TEST(FingerprintShardingTest, KeysSpreadOverEveryShard) {
  FingerprintSharding policy;
  policy.SetShardingNumber(7);
  std::vector<int> counts(7, 0);
  for (int i = 0; i < 700; ++i) {
    const uint64 shard = policy.Shard("key" + std::to_string(i));
    ASSERT_LT(shard, 7u);
    ++counts[shard];
  }
  // 700 keys over 7 shards average 100 each; a floor of 50 is loose, yet still catches an empty or
  // badly skewed shard.
  for (int count : counts) EXPECT_GT(count, 50);
}

}  // namespace
}  // namespace util

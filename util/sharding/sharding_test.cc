#include "util/sharding/sharding.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "base/at_exit.h"
#include "base/scoped_ptr.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "gtest/gtest.h"
#include "util/sharding/finger_sharding.h"
#include "util/sharding/id_mod_sharding.h"
#include "util/sharding/id_range_sharding.h"

namespace util {
namespace {

using file::sstable::test::LogCapture;

const char* const kPolicyNames[] = {"FingerprintSharding", "IDModSharding", "HexIDModSharding",
                                    "IDRangeSharding", "HexIDRangeSharding"};

TEST(ShardingPolicyTest, EachNameMakesANewPolicyOfItsClass) {
  const struct {
    const char* name;
    const std::type_info& type;
  } kCases[] = {
      {"FingerprintSharding", typeid(FingerprintSharding)},
      {"IDModSharding", typeid(IDModSharding)},
      {"HexIDModSharding", typeid(HexIDModSharding)},
      {"IDRangeSharding", typeid(IDRangeSharding)},
      {"HexIDRangeSharding", typeid(HexIDRangeSharding)},
  };
  for (const auto& c : kCases) {
    LogCapture capture;
    scoped_ptr<ShardingPolicy> first(ShardingPolicyRegisterer::GetInstanceByName(c.name));
    scoped_ptr<ShardingPolicy> second(ShardingPolicyRegisterer::GetInstanceByName(c.name));
    ASSERT_TRUE(first.get() != NULL) << c.name;
    ASSERT_TRUE(second.get() != NULL) << c.name;
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(typeid(*first) == c.type) << c.name;
    EXPECT_TRUE(ShardingPolicyRegisterer::IsValid(c.name));
    EXPECT_TRUE(capture.Take().empty());
  }
}

TEST(ShardingPolicyTest, OtherNamesGiveNullWithARecord) {
  const char* const kNames[] = {"fingerprintsharding", "IDMODSHARDING", "FilePosix",
                                "ShardingPolicy", ""};
  for (const char* name : kNames) {
    LogCapture capture;
    EXPECT_TRUE(ShardingPolicyRegisterer::GetInstanceByName(name) == NULL) << name;
    EXPECT_EQ(std::vector<std::string>{std::string("ERROR: Get instance ") + name + " failed."},
              capture.Take());
  }
}

TEST(ShardingPolicyTest, SingletonAccessorGivesOneInstancePerPolicy) {
  base::AtExitManager exit_manager;
  for (const char* name : kPolicyNames) {
    ShardingPolicy* first = ShardingPolicyRegisterer::GetSingletonInstanceByName(name);
    ASSERT_TRUE(first != NULL) << name;
    EXPECT_EQ(first, ShardingPolicyRegisterer::GetSingletonInstanceByName(name));
  }
}

// A count of 0 names no shard: every policy then gives 0, the count itself,
// without a record and without dividing by zero.
TEST(ShardingPolicyTest, CountZeroGivesNoShard) {
  const char* const kKeys[] = {"", "0", "1", "12345", "ff", "18446744073709551615", "abc"};
  for (const char* name : kPolicyNames) {
    scoped_ptr<ShardingPolicy> policy(ShardingPolicyRegisterer::GetInstanceByName(name));
    ASSERT_TRUE(policy.get() != NULL);
    policy->SetShardingNumber(0);
    LogCapture capture;
    for (const char* key : kKeys)
      EXPECT_EQ(0u, policy->Shard(std::string(key))) << name << " " << key;
    if (std::string(name) != "FingerprintSharding") {
      EXPECT_EQ(0u, policy->Shard(static_cast<uint64>(0))) << name;
      EXPECT_EQ(0u, policy->Shard(kuint64max)) << name;
    }
    EXPECT_TRUE(capture.Take().empty()) << name;
  }
}

TEST(ShardingPolicyTest, BaseShardIsAFailedCheckThatGivesTheCount) {
  ShardingPolicy policy;
  LogCapture capture;
  EXPECT_EQ(0u, policy.Shard(std::string("abc")));
  policy.SetShardingNumber(7);
  EXPECT_EQ(7u, policy.Shard(static_cast<uint64>(3)));
  EXPECT_EQ((std::vector<std::string>{"FATAL: Check failed: false. not implemented.",
                                      "FATAL: Check failed: false. not implemented."}),
            capture.Take());
}

TEST(ShardingPolicyDeathTest, BaseShardStopsAtTheHeader) {
  ShardingPolicy policy;
  const char kRecord[] =
      "util/sharding/sharding\\.h\\([0-9]+\\)\\] Check failed: false\\. not implemented\\.";
  EXPECT_DEATH(policy.Shard(std::string("1")), kRecord);
  EXPECT_DEATH(policy.Shard(static_cast<uint64>(1)), kRecord);
}

}  // namespace
}  // namespace util

/*
 * Checks the ShardingPolicy group as a whole: each registered name gives a new object of its own
 * class, and other names give null with one ERROR record. The singleton accessor gives one object
 * per name, and a count of 0 gives 0 from every policy without a record. The base forms that are
 * not implemented write a FATAL record and return the count while a LogCapture is active; without
 * one, the death test shows the process ending.
 */
#include "util/sharding/sharding.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "base/at_exit.h"
#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "gtest/gtest.h"
#include "util/sharding/finger_sharding.h"
#include "util/sharding/id_mod_sharding.h"
#include "util/sharding/id_range_sharding.h"

namespace util {
namespace {

using logging::test::LogCapture;

// Whether `capture` holds just `count` FATAL records "Check failed: false.
// not implemented." written at the base class's header.
::testing::AssertionResult NotImplementedRecords(const LogCapture& capture, size_t count) {
  // The count must match exactly, so a stray extra record also fails.
  if (capture.records().size() != count) {
    return ::testing::AssertionFailure()
           << capture.records().size() << " records: " << capture.text();
  }
  for (const LogCapture::Record& record : capture.records()) {
    // The record must name sharding.h, where the base class's inline Shard makes the check, not
    // the file of the caller.
    if (record.severity != logging::LOG_FATAL ||
        record.text.find("util/sharding/sharding.h(") == std::string::npos ||
        record.text.find(")] Check failed: false. not implemented.\n") == std::string::npos) {
      return ::testing::AssertionFailure() << record.text;
    }
  }
  return ::testing::AssertionSuccess();
}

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
    // typeid of a dereferenced polymorphic pointer gives its dynamic type, so this checks that the
    // factory made that very class.
    EXPECT_TRUE(typeid(*first) == c.type) << c.name;
    EXPECT_TRUE(ShardingPolicyRegisterer::IsValid(c.name));
    EXPECT_EQ("", capture.text());
  }
}

TEST(ShardingPolicyTest, OtherNamesGiveNullWithARecord) {
  // "ShardingPolicy" names the group itself rather than a registered policy, and "FilePosix" is
  // registered only in another group.
  const char* const kNames[] = {"fingerprintsharding", "IDMODSHARDING", "FilePosix",
                                "ShardingPolicy", ""};
  for (const char* name : kNames) {
    LogCapture capture;
    EXPECT_TRUE(ShardingPolicyRegisterer::GetInstanceByName(name) == NULL) << name;
    ASSERT_EQ(1u, capture.records().size()) << name;
    EXPECT_EQ(logging::LOG_ERROR, capture.records()[0].severity);
    EXPECT_NE(std::string::npos,
              capture.text().find(std::string("] Get instance ") + name + " failed.\n"))
        << capture.text();
  }
}

TEST(ShardingPolicyTest, SingletonAccessorGivesOneInstancePerPolicy) {
  base::AtExitManager exit_manager;
  for (const char* name : kPolicyNames) {
    ShardingPolicy* first = ShardingPolicyRegisterer::GetSingletonInstanceByName(name);
    ASSERT_TRUE(first != NULL) << name;
    // The second call returns the same object; singletons are not deleted by the caller.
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
    // Made after the lookup, so only records written by the Shard calls below are checked.
    LogCapture capture;
    for (const char* key : kKeys)
      EXPECT_EQ(0u, policy->Shard(std::string(key))) << name << " " << key;
    // FingerprintSharding has no integer form; the inherited one would write a FATAL record, so it
    // is skipped here.
    if (std::string(name) != "FingerprintSharding") {
      EXPECT_EQ(0u, policy->Shard(static_cast<uint64>(0))) << name;
      EXPECT_EQ(0u, policy->Shard(kuint64max)) << name;
    }
    EXPECT_EQ("", capture.text()) << name;
  }
}

TEST(ShardingPolicyTest, BaseShardIsAFailedCheckThatGivesTheCount) {
  ShardingPolicy policy;
  LogCapture capture;
  // A bare base policy has count 0, so the failed check returns 0; after the count is set to 7 it
  // returns 7, whatever the key.
  EXPECT_EQ(0u, policy.Shard(std::string("abc")));
  policy.SetShardingNumber(7);
  EXPECT_EQ(7u, policy.Shard(static_cast<uint64>(3)));
  EXPECT_TRUE(NotImplementedRecords(capture, 2));
}

// The fingerprint policy has no integer form: it inherits the base version.
TEST(ShardingPolicyTest, FingerprintIntegerShardIsAFailedCheck) {
  FingerprintSharding policy;
  policy.SetShardingNumber(4);
  LogCapture capture;
  // After the record the inherited form returns the count, 4.
  EXPECT_EQ(4u, policy.Shard(static_cast<uint64>(1)));
  EXPECT_TRUE(NotImplementedRecords(capture, 1));
}

// With no LogCapture active the FATAL check ends the process; the pattern matches the record at
// any line number of sharding.h.
TEST(ShardingPolicyDeathTest, NotImplementedShardStops) {
  ShardingPolicy base;
  FingerprintSharding fingerprint;
  const char kRecord[] =
      "util/sharding/sharding\\.h\\([0-9]+\\)\\] Check failed: false\\. not implemented\\.";
  EXPECT_DEATH(base.Shard(std::string("1")), kRecord);
  EXPECT_DEATH(base.Shard(static_cast<uint64>(1)), kRecord);
  EXPECT_DEATH(fingerprint.Shard(static_cast<uint64>(1)), kRecord);
}

}  // namespace
}  // namespace util

/*
 * Checks the sharding builder end to end: the shard path format, the entries and metadata in each
 * shard file, that the set id can be recomputed from the path and the construction time, and that
 * the shard files open as one merged table. It also checks empty shards, keys outside every shard
 * and bad constructor arguments. In the fixture a failed check is recorded and execution goes on,
 * so TakeRecords shows the check text and later calls can still be tested. Only the death test
 * sees a check stop the process.
 */
#include "file/sstable/internal/sharding_sstable_builder.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/string_util.h"
#include "base/time.h"
#include "file/file.h"
#include "file/file_base.h"
#include "file/sstable/internal/builder_test_util.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/merged_sstable.h"
#include "file/sstable/public/sstable.h"
#include "file/sstable/public/types.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace file {
namespace {

using sstable::test::Option;
using sstable::test::ReadTableFile;
using sstable::test::Record;
using sstable::test::Records;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every test table uses Snappy with 4096-byte blocks, so only the path and the policy name vary.
SSTableBuildOption ShardingOption(const std::string& path, const std::string& policy) {
  SSTableBuildOption option = Option(path, Compression_Codec::kSnappy, 4096);
  option.SetShardingPolicy(policy);
  return option;
}

typedef sstable::test::IntermediateTablesTest ShardingSSTableBuilderTest;

TEST(ShardingPathTest, ShardNumbersOfAtLeastFiveDigits) {
  EXPECT_EQ("/data/t-00000-of-00003", ShardingSSTableBuilder::GetShardingPath("/data/t", 0, 3));
  EXPECT_EQ("/data/t-00002-of-00003", ShardingSSTableBuilder::GetShardingPath("/data/t", 2, 3));
  EXPECT_EQ("/data/t-00003-of-00016", ShardingSSTableBuilder::GetShardingPath("/data/t", 3, 16));
  // Padding is only a minimum width: a count of 100000 is printed in full, with six digits.
  EXPECT_EQ("t-00003-of-100000", ShardingSSTableBuilder::GetShardingPath("t", 3, 100000));
  EXPECT_EQ("t-123456-of-200000", ShardingSSTableBuilder::GetShardingPath("t", 123456, 200000));
}

TEST_F(ShardingSSTableBuilderTest, EveryShardCarriesTheUserAndShardMetadata) {
  const std::string path = Path("table");
  // The two times bracket the constructor's clock reading, so the set id can later be matched by
  // trying each millisecond between them.
  const int64 before = base::GetTimeInMs();
  ShardingSSTableBuilder builder(4, ShardingOption(path, "IDModSharding"));
  const int64 after = base::GetTimeInMs();
  // Keys go in from 7 down to 0. The records read back show IDModSharding over four shards putting
  // key i in shard i mod 4, so keys 2 and 6 land in shard 2.
  for (int i = 7; i >= 0; --i) ASSERT_TRUE(builder.Add(IntToString(i), "v" + IntToString(i)));
  builder.AddMetaData("NumShard", "x");
  builder.AddMetaData("user", "first");
  // A second value for the same user key replaces the first, so every shard reads "last".
  builder.AddMetaData("user", "last");
  ASSERT_TRUE(builder.Flush());
  EXPECT_THAT(TakeRecords(), IsEmpty());

  std::string set_id;
  std::vector<std::string> paths;
  for (int shard = 0; shard < 4; ++shard) {
    SCOPED_TRACE(shard);
    const std::string shard_path = ShardingSSTableBuilder::GetShardingPath(path, shard, 4);
    paths.push_back(shard_path);
    EXPECT_EQ(Records({{IntToString(shard), "v" + IntToString(shard)},
                       {IntToString(shard + 4), "v" + IntToString(shard + 4)}}),
              ReadTableFile(shard_path));
    scoped_ptr<SSTable> table(SSTable::Open(shard_path, SSTable::ON_DISK));
    ASSERT_TRUE(table.get() != NULL);
    EXPECT_EQ("last", table->GetMetaData("user"));
    EXPECT_EQ(IntToString(shard), table->GetMetaData(sstable::kShardID));
    EXPECT_EQ("4", table->GetMetaData(sstable::kShardTotalNum));
    EXPECT_EQ("IDModSharding", table->GetMetaData(sstable::kShardPolicy));
    // Shard 0 fixes the expected set id, and each later shard must carry the same one.
    if (shard == 0) set_id = table->GetMetaData(sstable::kSSTableSetID);
    EXPECT_EQ(set_id, table->GetMetaData(sstable::kSSTableSetID));
  }
  // The set id is the fingerprint of the path and the time of construction.
  bool found = false;
  for (int64 ms = before; ms <= after; ++ms) {
    found |= set_id == Int64ToString(static_cast<int64>(
                           base::Fingerprint(path + "/" + Int64ToString(ms))));
  }
  EXPECT_TRUE(found) << set_id;

  // The family reads back as one table whose lookups find every key.
  MergedSSTable merged;
  // Opening the four shard paths together and finding all eight keys shows that the shards read as
  // one table.
  ASSERT_TRUE(merged.Open(paths, SSTable::ON_DISK, false));
  for (int i = 0; i < 8; ++i) {
    std::string value;
    EXPECT_TRUE(merged.Lookup(IntToString(i), &value)) << i;
    EXPECT_EQ("v" + IntToString(i), value);
  }
  // No temporary file is left once every shard has been flushed.
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(ShardingSSTableBuilderTest, ShardsWithoutEntriesAreNotWritten) {
  const std::string path = Path("table");
  ShardingSSTableBuilder builder(3, ShardingOption(path, "IDModSharding"));
  // Keys 0, 3, 6 and 9 are multiples of three, so IDModSharding sends each of them to shard 0.
  // Shards 1 and 2 stay empty, each gives a warning, and Flush returns false.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(builder.Add(IntToString(3 * i), "v"));
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(),
              ElementsAre("WARNING: SingleSSTableBuilder flush with no data, just ignore.",
                          "WARNING: SingleSSTableBuilder flush with no data, just ignore."));
  EXPECT_EQ(4u, ReadTableFile(ShardingSSTableBuilder::GetShardingPath(path, 0, 3)).size());
  EXPECT_FALSE(FileBase::Exists(ShardingSSTableBuilder::GetShardingPath(path, 1, 3)));
  EXPECT_FALSE(FileBase::Exists(ShardingSSTableBuilder::GetShardingPath(path, 2, 3)));

  // A second Flush is a fatal check.
  EXPECT_FALSE(builder.Flush());
  const std::vector<std::string> records = TakeRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ("FATAL: Check failed: !flushed_. do not flush twice!", records[0]);
}

TEST_F(ShardingSSTableBuilderTest, KeyWithoutShardIsRefused) {
  // A range policy over two shards gives the key 2^64 - 2 the shard 2.
  const std::string path = Path("table");
  ShardingSSTableBuilder builder(2, ShardingOption(path, "IDRangeSharding"));
  EXPECT_FALSE(builder.Add("18446744073709551614", "v"));
  EXPECT_THAT(TakeRecords(), ElementsAre("ERROR: no shard 2 of 2 for key: 18446744073709551614"));
  // Keys inside the range are still taken: 0 goes to shard 0 and 2^64 - 3 to shard 1, so both
  // files are written and Flush succeeds.
  EXPECT_TRUE(builder.Add("0", "low"));
  EXPECT_TRUE(builder.Add("18446744073709551613", "high"));
  EXPECT_TRUE(builder.Flush());
  EXPECT_EQ(Records({{"0", "low"}}), ReadTableFile(ShardingSSTableBuilder::GetShardingPath(path, 0, 2)));
  EXPECT_EQ(Records({{"18446744073709551613", "high"}}),
            ReadTableFile(ShardingSSTableBuilder::GetShardingPath(path, 1, 2)));
}

TEST_F(ShardingSSTableBuilderTest, UnknownPolicyOrNoShardsTakeNothing) {
  const struct {
    int shard_num;
    const char* policy;
    const char* record;
  } kCases[] = {
      {2, "NoSuchSharding", "FATAL: Check failed: sharding_policy_.get(). "
                            "sharding policy is invalid: NoSuchSharding"},
      {0, "IDModSharding", "FATAL: Check failed: shard_num_ >= 1 (0 vs. 1) shard count below 1"},
  };
  // Both cases fail a constructor check, which leaves no shard builder, so Add and Flush return
  // false without logging anything more.
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].policy);
    ShardingSSTableBuilder builder(kCases[i].shard_num,
                                   ShardingOption(Path("table"), kCases[i].policy));
    const std::vector<std::string> records = TakeRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(kCases[i].record, records.back());
    EXPECT_FALSE(builder.Add("1", "v"));
    EXPECT_FALSE(builder.Flush());
    EXPECT_THAT(TakeRecords(), IsEmpty());
  }
}

TEST(ShardingSSTableBuilderDeathTest, UnknownPolicyStops) {
  // Outside the recording fixture the failed check ends the process before any shard builder is
  // made, so nothing is written at the path.
  EXPECT_DEATH(
      { ShardingSSTableBuilder builder(2, ShardingOption("/tmp/never_written", "Nope")); },
      "Check failed: sharding_policy_\\.get\\(\\)\\. sharding policy is invalid: Nope");
}

}  // namespace
}  // namespace file

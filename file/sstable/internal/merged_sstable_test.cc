/*
 * Tests the merged table by writing small table files into a fresh temporary directory for each
 * test. The files are opened through MergedSSTable, or through an SSTableSet directly, and the
 * tests check lookups, iteration, entry counts and the exact log records. WriteFamily splits
 * records among shard files with the same registered policy that lookups use, so each key lies in
 * the shard a set expects. A LogCapture made for a test section collects the records logged in it,
 * which lets tests match warnings word for word and see fatal checks recorded instead of ending
 * the run.
 */
#include "file/sstable/internal/merged_sstable.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/callback_spec.h"
#include "base/flags.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "base/string_util.h"
#include "file/file.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/merged_sstable.h"
#include "file/sstable/public/sstable.h"
#include "file/sstable/public/types.h"
#include "gtest/gtest.h"
#include "util/sharding/sharding.h"

namespace file {
namespace {

using logging::test::LogCapture;
using sstable::test::MakeTable;
using sstable::test::ReadAll;
using sstable::test::ReadBackwards;
using sstable::test::ReadForwards;
using sstable::test::Record;
using sstable::test::Records;
using Strings = std::vector<std::string>;

// Every table written here is uncompressed.
const Compression_Codec::CompressionCodec kPlain = Compression_Codec::kUnCompress;

// The four shard entries of a file's metadata.
Records ShardMeta(const std::string& set_id, const std::string& policy,
                  const std::string& num_shard, const std::string& shard_id) {
  // These four keys are the metadata LoadSSTable reads to place a file in a set. Each value is
  // passed as text, so bad numbers can be written as they are.
  return {{sstable::kSSTableSetID, set_id},
          {sstable::kShardPolicy, policy},
          {sstable::kShardTotalNum, num_shard},
          {sstable::kShardID, shard_id}};
}

// "value" when `key` is found, "miss" otherwise.
std::string LookupText(const SSTable& table, const std::string& key) {
  std::string value;
  return table.Lookup(key, &value) ? value : "miss";
}

Records Sorted(Records records) {
  // Sorting pairs orders them by key and then by value, the same order as IteratorComp, so a
  // sorted list is what a forward merge should give.
  std::sort(records.begin(), records.end());
  return records;
}

// Table files in a temporary directory of their own.
class MergedSSTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::TempDir() + "/merged_sstable_test_XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the created directory's name.
    ASSERT_TRUE(mkdtemp(&name[0]) != NULL);
    dir_ = name;
  }
  void TearDown() override {
    // Only files recorded in written_ are removed, so rmdir empties the directory only when every
    // file the test made was recorded there.
    for (size_t i = 0; i < written_.size(); ++i) unlink(written_[i].c_str());
    rmdir(dir_.c_str());
    // The flag is global; resetting it keeps a test that sets it from changing the next test.
    FLAGS_ignore_sstable_setid = false;
    // A FATAL record caught by quiet_ during the test fails it here.
    EXPECT_FALSE(quiet_.HasFatal());
  }

  // Writes a table of `records` (in key order), in blocks of up to four
  // records, named `name`.
  std::string Write(const std::string& name, const Records& records,
                    const Records& metadata = Records()) {
    const std::string path = dir_ + "/" + name;
    std::vector<Records> blocks;
    // Example: ten records make blocks of 4, 4 and 2, so a table of more than four records spans
    // several blocks.
    for (size_t i = 0; i < records.size(); i += 4) {
      const size_t end = std::min(i + 4, records.size());
      blocks.push_back(Records(records.begin() + i, records.begin() + end));
    }
    EXPECT_TRUE(File::WriteStringToFile(MakeTable(blocks, kPlain, metadata), path));
    written_.push_back(path);
    return path;
  }

  // Writes `records` as the shard files "<name>-i-of-n" of set `set_id`,
  // placed by `policy` among `num_shard` shards as the sharding builder places
  // them; a shard without records gets no file. The paths in shard order.
  Strings WriteFamily(const std::string& name, const std::string& set_id,
                      const std::string& policy, int num_shard, const Records& records) {
    scoped_ptr<util::ShardingPolicy> sharding(
        util::ShardingPolicyRegisterer::GetInstanceByName(policy));
    // The count must match what the files declare, or the shard numbers would differ from what
    // lookups compute.
    sharding->SetShardingNumber(num_shard);
    std::vector<Records> shards(num_shard);
    // Records are sorted first so each shard file holds its keys in order.
    for (const Record& record : Sorted(records)) {
      shards[sharding->Shard(record.first)].push_back(record);
    }
    Strings paths;
    for (int i = 0; i < num_shard; ++i) {
      // A shard with no records gets no file, so fewer than `num_shard` paths can come back; tests
      // that need every shard assert the count.
      if (shards[i].empty()) continue;
      char suffix[32];
      // Example: shard 3 of 16 gets the suffix "-00003-of-00016".
      snprintf(suffix, sizeof(suffix), "-%05d-of-%05d", i, num_shard);
      paths.push_back(Write(name + suffix, shards[i],
                            ShardMeta(set_id, policy, IntToString(num_shard), IntToString(i))));
    }
    return paths;
  }

  // Keeps the warnings of files without shard metadata off standard error;
  // a test that reads records makes a capture of its own.
  LogCapture quiet_;
  std::string dir_;
  Strings written_;
};

// "key000" ... with values "v000" ...
Records NumberedRecords(int count) {
  Records records;
  for (int i = 0; i < count; ++i) {
    char key[16];
    snprintf(key, sizeof(key), "key%03d", i);
    // Example: i = 7 gives the key "key007" and the value "v007"; key + 3 skips the "key" prefix.
    records.push_back(Record(key, std::string("v") + (key + 3)));
  }
  return records;
}

// ---------------------------------------------------------------------------
// Sets and lookups

TEST_F(MergedSSTableTest, ShardFamilyOpenedInAnyOrderFormsOneSet) {
  const Records records = NumberedRecords(200);
  Strings paths = WriteFamily("t", "4242", "FingerprintSharding", 16, records);
  // A fixed seed keeps the shuffled order the same on every run. Placement comes from each file's
  // shard id, not from its position.
  std::mt19937 random(7);
  std::shuffle(paths.begin(), paths.end(), random);
  for (const SSTable::Type type : {SSTable::ON_DISK, SSTable::IN_MEMORY}) {
    MergedSSTable table;
    ASSERT_TRUE(table.Open(paths, type, false));
    Strings loaded;
    table.GetPaths(&loaded);
    // GetPaths gives load order, which here is the shuffled order.
    EXPECT_EQ(paths, loaded);
    EXPECT_EQ(200, table.EntryCount());
    for (const Record& record : records) EXPECT_EQ(record.second, LookupText(table, record.first));
    EXPECT_EQ("miss", LookupText(table, "key200"));
    EXPECT_EQ(records, ReadAll(table));
    // Seek("key150") starts at the 151st record, the first key at or after "key150".
    scoped_ptr<SSTable::Iterator> it(table.Seek("key150"));
    EXPECT_EQ(Records(records.begin() + 150, records.end()), ReadForwards(it.get()));
  }
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  // Reverse reading runs on the on-disk kind only.
  EXPECT_EQ(Records(records.rbegin(), records.rend()), ReadBackwards(table));
}

TEST_F(MergedSSTableTest, LookupAsksOnlyTheShardThePolicyNames) {
  // Shard 0 of 2 also holds a key that the policy places in shard 1: the
  // iteration sees it, a lookup does not.
  scoped_ptr<util::ShardingPolicy> policy(
      util::ShardingPolicyRegisterer::GetInstanceByName("IDModSharding"));
  policy->SetShardingNumber(2);
  // Guards the premise: the record "7" sits in shard 0's file, although the policy sends lookups
  // for it to shard 1.
  ASSERT_EQ(1u, policy->Shard("7"));
  const Strings paths = {
      Write("s0", {{"4", "four"}, {"7", "misplaced"}}, ShardMeta("1", "IDModSharding", "2", "0")),
      Write("s1", {{"5", "five"}}, ShardMeta("1", "IDModSharding", "2", "1"))};
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  EXPECT_EQ("four", LookupText(table, "4"));
  EXPECT_EQ("five", LookupText(table, "5"));
  EXPECT_EQ("miss", LookupText(table, "7"));
  EXPECT_EQ(Records({{"4", "four"}, {"5", "five"}, {"7", "misplaced"}}), ReadAll(table));
}

TEST_F(MergedSSTableTest, KeyInTwoSetsIsFoundInTheSetWhoseIdSortsFirst) {
  // Two sets whose ids sort "-12" before "9" as bytes, since '-' comes before '9'; both sets hold
  // "k".
  Strings paths = WriteFamily("b", "9", "FingerprintSharding", 3, {{"k", "from 9"}, {"x", "x"}});
  const Strings other =
      WriteFamily("a", "-12", "IDModSharding", 2, {{"k", "from -12"}, {"1", "one"}});
  // Both shards of set "-12" must have a file for the lookups of "k" and "1" to reach a table.
  ASSERT_EQ(2u, other.size());
  paths.insert(paths.end(), other.begin(), other.end());
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  EXPECT_EQ("from -12", LookupText(table, "k"));
  EXPECT_EQ("x", LookupText(table, "x"));
  EXPECT_EQ("one", LookupText(table, "1"));
  EXPECT_EQ(Records({{"1", "one"}, {"k", "from -12"}, {"k", "from 9"}, {"x", "x"}}),
            ReadAll(table));
}

TEST_F(MergedSSTableTest, SameShardTwiceIsDroppedOnce) {
  const Strings family = WriteFamily("t", "5", "FingerprintSharding", 4, NumberedRecords(20));
  ASSERT_EQ(4u, family.size());
  LogCapture log;
  MergedSSTable table;
  // family[3] appears twice: AlreadyIn drops the second copy, and the open still succeeds.
  ASSERT_TRUE(table.Open({family[0], family[3], family[1], family[3], family[2]},
                         SSTable::ON_DISK, false));
  const Strings records = log.Take();
  EXPECT_NE(records.end(),
            std::find(records.begin(), records.end(), "WARNING: index 3 is already in!"));
  Strings loaded;
  table.GetPaths(&loaded);
  // The duplicate path is not kept, so its records are not read twice.
  EXPECT_EQ(Strings({family[0], family[3], family[1], family[2]}), loaded);
  EXPECT_EQ(20, table.EntryCount());
  EXPECT_EQ(NumberedRecords(20), ReadAll(table));
}

// A second shard file that does not fit the set of the first.
TEST_F(MergedSSTableTest, ShardThatDoesNotFitItsSetFailsTheOpen) {
  // A policy or count mismatch is logged twice, once by AlreadyIn's report and once by
  // AddSSTable's refusal. A range error is logged only by AddSSTable, and a taken index only by
  // AlreadyIn.
  const struct {
    const char* policy;
    const char* num_shard;
    const char* shard_id;
    Strings warnings;
  } kCases[] = {
      {"IDModSharding", "3", "1",
       {"WARNING: sharding number mismatch!", "WARNING: sharding number mismatch!"}},
      {"FingerprintSharding", "2", "1",
       {"WARNING: sharding policy mismatch!", "WARNING: sharding policy mismatch!"}},
      {"IDModSharding", "2", "2", {"WARNING: index out of range: 2[0, 2]"}},
      {"IDModSharding", "2", "-1", {"WARNING: index out of range: -1[0, 2]"}},
      {"IDModSharding", "2", "0", {"WARNING: index 0 is already in!"}},
  };
  const std::string first = Write("first", {{"a", "1"}}, ShardMeta("s", "IDModSharding", "2", "0"));
  for (const auto& c : kCases) {
    const std::string second =
        Write("second", {{"b", "2"}}, ShardMeta("s", c.policy, c.num_shard, c.shard_id));
    LogCapture log;
    MergedSSTable table;
    // Only the duplicate shard lets the open succeed: AlreadyIn drops the file, and LoadSSTable
    // returns true.
    const bool dropped = c.warnings[0] == "WARNING: index 0 is already in!";
    // ignore_bad_files is true, yet a refused shard still fails the open; that flag covers
    // unreadable metadata, not a file that does not fit its set.
    EXPECT_EQ(dropped, table.Open({first, second}, SSTable::ON_DISK, true)) << c.shard_id;
    Strings warnings;
    for (const std::string& record : log.Take()) {
      // Only WARNING records are compared; any other records logged by the open are ignored.
      if (record.compare(0, 9, "WARNING: ") == 0) warnings.push_back(record);
    }
    EXPECT_EQ(c.warnings, warnings) << c.policy << " " << c.num_shard << " " << c.shard_id;
    // A file that does not fit is still read by the iteration; a duplicate
    // is not.
    EXPECT_EQ(dropped ? 1u : 2u, ReadAll(table).size());
  }
}

TEST_F(MergedSSTableTest, UnshardedFilesAreAllAskedAndTheSmallestValueWins) {
  // None of the three files has shard metadata, so all three go into the one unsharded set,
  // numbered 0, 1 and 2 in load order.
  const Strings paths = {Write("a", {{"k", "b"}, {"only", "1"}}), Write("b", {{"e", ""}}),
                         Write("c", {{"e", "z"}, {"k", "a"}})};
  LogCapture log;
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  EXPECT_EQ(Strings(3, "WARNING: sstable with empty set id"), log.Take());
  // Key "k" is "b" in the first file and "a" in the third; the smaller value wins.
  EXPECT_EQ("a", LookupText(table, "k"));
  EXPECT_EQ(
      Strings({"WARNING: invalid sharding policy: , the performance may suffer! (table #: 3)"}),
      log.Take());
  EXPECT_EQ("z", LookupText(table, "e"));  // the empty value found first is replaced
  EXPECT_EQ("1", LookupText(table, "only"));
  std::string value = "untouched";
  // A miss in the unsharded set still clears *value.
  EXPECT_FALSE(table.Lookup("absent", &value));
  EXPECT_EQ("", value);
}

TEST_F(MergedSSTableTest, FilesWithoutSetIdUnderIgnoreSetIdUseTheFirstFilesPolicy) {
  FLAGS_ignore_sstable_setid = true;
  // Shard files whose set id was lost, loaded in shard order.
  Strings paths = WriteFamily("t", "", "FingerprintSharding", 4, NumberedRecords(40));
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  for (const Record& record : NumberedRecords(40)) {
    EXPECT_EQ(record.second, LookupText(table, record.first));
  }
  // Out of shard order, the tables are numbered wrongly and keys are missed.
  std::reverse(paths.begin(), paths.end());
  // Open clears the earlier load, so the reversed files are numbered afresh, and number 0 now goes
  // to the highest shard written.
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  int found = 0;
  for (const Record& record : NumberedRecords(40)) {
    found += LookupText(table, record.first) != "miss";
  }
  EXPECT_LT(found, 40);
  // Iteration reads every table, so its result does not depend on the numbering.
  EXPECT_EQ(NumberedRecords(40), ReadAll(table));
}

// ---------------------------------------------------------------------------
// Damaged and odd metadata

TEST_F(MergedSSTableTest, FileWithoutEntriesFailsTheOpenEvenWhenBadFilesAreIgnored) {
  const std::string good = Write("good", {{"a", "1"}});
  // A table written from no records, so its entry count is 0.
  const std::string empty = Write("empty", {});
  for (const bool ignore : {false, true}) {
    LogCapture log;
    MergedSSTable table;
    // The empty file fails the open whether or not bad files are ignored.
    EXPECT_FALSE(table.Open({good, empty}, SSTable::ON_DISK, ignore));
    EXPECT_EQ("WARNING: sstable " + empty + " is empty.", log.Take().back());
    EXPECT_EQ(1, table.EntryCount());  // what was loaded before stays
  }
}

TEST_F(MergedSSTableTest, UnreadableFileFailsTheOpen) {
  const std::string missing = dir_ + "/missing";
  const std::string garbage = dir_ + "/garbage";
  // A file whose bytes are not a table; the open reports it with the same record as a missing
  // path.
  ASSERT_TRUE(File::WriteStringToFile("not a table", garbage));
  written_.push_back(garbage);
  for (const std::string& path : {missing, garbage}) {
    LogCapture log;
    MergedSSTable table;
    // Failing to open is not covered by ignore_bad_files, so the open fails even with that flag
    // set.
    EXPECT_FALSE(table.Open({path}, SSTable::ON_DISK, true));
    EXPECT_EQ("ERROR: Failed to open sstable:" + path, log.Take().back());
  }
}

// A path that is not a regular file fails the open at once, whether or not
// bad files are ignored.
TEST_F(MergedSSTableTest, NonRegularPathsFailTheOpenAtOnce) {
  sstable::test::ExpectNonRegularPathsRefusedAtOnce({
      {"ON_DISK",
       [](const std::string& path) {
         MergedSSTable table;
         return table.Open({path}, SSTable::ON_DISK, false);
       },
       "ERROR: Failed to open sstable:"},
      {"IN_MEMORY, bad files ignored",
       [](const std::string& path) {
         MergedSSTable table;
         return table.Open({path}, SSTable::IN_MEMORY, true);
       },
       "ERROR: Failed to open sstable:"},
  });
}

// Shard files whose metadata cannot place them: the open fails, or under
// ignore_bad_files the file is read by the iteration and never looked up.
TEST_F(MergedSSTableTest, BadShardFiles) {
  // The bad shard ids are a word, an empty string and a number beyond the int range; the bad
  // counts are a word and a number with a leading space. Only the count warning names the path.
  const struct {
    const char* policy;
    const char* num_shard;
    const char* shard_id;
    const char* warning;
    bool with_path;
  } kCases[] = {
      {"IDModSharding", "2", "x", "WARNING: bad shard id: x", false},
      {"IDModSharding", "2", "", "WARNING: bad shard id: ", false},
      {"IDModSharding", "2", "99999999999", "WARNING: bad shard id: 99999999999", false},
      {"IDModSharding", "two", "0", "WARNING: bad num shard: two, path: ", true},
      {"IDModSharding", " 2", "0", "WARNING: bad num shard:  2, path: ", true},
  };
  const Strings family =
      WriteFamily("t", "s", "IDModSharding", 2, {{"10", "ten"}, {"11", "eleven"}});
  for (const auto& c : kCases) {
    const std::string bad =
        Write("bad", {{"12", "twelve"}}, ShardMeta("s", c.policy, c.num_shard, c.shard_id));
    // The count warning ends with the file's path, so the expected text is completed with it.
    const std::string expected = c.warning + (c.with_path ? bad : std::string());
    {
      LogCapture log;
      MergedSSTable table;
      // A strict open stops at the bad file after the first shard was loaded, which leaves one
      // entry.
      EXPECT_FALSE(table.Open({family[0], bad, family[1]}, SSTable::ON_DISK, false));
      EXPECT_EQ(expected, log.Take().back());
      EXPECT_EQ(1, table.EntryCount());
    }
    // Loaded first or after a good shard, the bad file neither makes the set
    // nor counts as a shard of it.
    for (const Strings& order : {Strings{bad, family[0], family[1]},
                                 Strings{family[0], bad, family[1]}}) {
      LogCapture log;
      MergedSSTable table;
      EXPECT_TRUE(table.Open(order, SSTable::ON_DISK, true)) << c.warning;
      const Strings records = log.Take();
      EXPECT_NE(records.end(), std::find(records.begin(), records.end(), expected));
      EXPECT_FALSE(log.HasFatal());
      EXPECT_EQ("ten", LookupText(table, "10"));
      EXPECT_EQ("eleven", LookupText(table, "11"));
      // The bad file never joined the set, so lookups cannot reach it, although iteration reads
      // it.
      EXPECT_EQ("miss", LookupText(table, "12"));
      EXPECT_EQ(Records({{"10", "ten"}, {"11", "eleven"}, {"12", "twelve"}}), ReadAll(table));
      EXPECT_EQ(3, table.EntryCount());
    }
  }
}

// The first file of a set names a policy that is not registered: a bad file.
// A later file's unknown name is a policy that does not fit its set.
TEST_F(MergedSSTableTest, UnknownShardingPolicy) {
  const Strings family =
      WriteFamily("t", "s", "IDModSharding", 2, {{"10", "ten"}, {"11", "eleven"}});
  const std::string unknown =
      Write("u", {{"12", "twelve"}}, ShardMeta("s", "NoSuchSharding", "2", "1"));
  const std::string warning = "WARNING: unknown sharding policy: NoSuchSharding, path: " + unknown;
  {
    LogCapture log;
    MergedSSTable table;
    // Strict: the unknown policy fails the first file before family[0] is read.
    EXPECT_FALSE(table.Open({unknown, family[0]}, SSTable::ON_DISK, false));
    EXPECT_EQ(Strings({warning}), log.Take());
  }
  {
    LogCapture log;
    MergedSSTable table;
    // Lenient: the unknown file is kept for iteration only, and family[0] founds the set with the
    // registered policy.
    ASSERT_TRUE(table.Open({unknown, family[0], family[1]}, SSTable::ON_DISK, true));
    EXPECT_EQ(Strings({warning}), log.Take());
    EXPECT_EQ("ten", LookupText(table, "10"));
    EXPECT_EQ("eleven", LookupText(table, "11"));
    EXPECT_EQ("miss", LookupText(table, "12"));
    EXPECT_EQ(3u, ReadAll(table).size());
  }
  LogCapture log;
  MergedSSTable table;
  // Loaded after the set exists, the unknown name is compared with the set's, not checked in the
  // registry. AlreadyIn and AddSSTable both warn of the mismatch, and the open fails even under
  // ignore_bad_files.
  EXPECT_FALSE(table.Open({family[0], unknown}, SSTable::ON_DISK, true));
  EXPECT_EQ(Strings(2, "WARNING: sharding policy mismatch!"), log.Take());
}

// Counts that name no shard, and a range policy that names one past the last.
TEST_F(MergedSSTableTest, SetsWhoseCountOrPolicyNamesNoShard) {
  // One file serves as the table of sets built by hand, so each case tests SSTableSet alone.
  const std::string file = Write("f", {{"18446744073709551614", "top"}, {"5", "five"}});
  scoped_ptr<SSTable> table(SSTable::Open(file, SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  for (const char* policy : {"IDRangeSharding", "FingerprintSharding", "IDModSharding"}) {
    // For counts of 0 or less, index 0 is refused because 0 is not below the count, and Lookup
    // returns false before asking the policy, leaving *value as it was.
    for (const int count : {0, -3, std::numeric_limits<int>::min()}) {
      LogCapture log;
      SSTableSet set("s", policy, count);
      EXPECT_FALSE(set.AddSSTable(table.get(), "s", policy, count, 0));
      std::string value = "untouched";
      EXPECT_FALSE(set.Lookup("5", &value));
      EXPECT_EQ("untouched", value);
      EXPECT_FALSE(log.HasFatal());
    }
  }
  // IDRangeSharding with 2 shards places 18446744073709551614 in shard 2.
  SSTableSet set("s", "IDRangeSharding", 2);
  ASSERT_TRUE(set.AddSSTable(table.get(), "s", "IDRangeSharding", 2, 0));
  ASSERT_TRUE(set.AddSSTable(table.get(), "s", "IDRangeSharding", 2, 1));
  std::string value;
  // Shard 2 is not below the count of 2, so the lookup misses without asking a table.
  EXPECT_FALSE(set.Lookup("18446744073709551614", &value));
  EXPECT_TRUE(set.Lookup("5", &value));
  EXPECT_EQ("five", value);
}

TEST_F(MergedSSTableTest, UnsetCountUnderIgnoreSetIdFindsNothing) {
  FLAGS_ignore_sstable_setid = true;
  // Neither file has a set id, so their empty or zero counts are not errors. The set made from
  // file a gets a count that names no shard, both lookups miss, and iteration still reads both
  // files.
  const Strings paths = {Write("a", {{"a", "1"}}, ShardMeta("", "FingerprintSharding", "", "")),
                         Write("b", {{"b", "2"}}, ShardMeta("", "FingerprintSharding", "0", ""))};
  LogCapture log;
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  EXPECT_EQ("miss", LookupText(table, "a"));
  EXPECT_EQ("miss", LookupText(table, "b"));
  EXPECT_EQ(Records({{"a", "1"}, {"b", "2"}}), ReadAll(table));
  EXPECT_FALSE(log.HasFatal());
}

TEST_F(MergedSSTableTest, PolicyNamedByAFileWithoutSetIdIsUnusedByDefault) {
  // Without a set id and with the flag off, the policy name and shard numbers are never checked,
  // and the file joins the unsharded set, which asks its table directly.
  const std::string path = Write("a", {{"a", "1"}}, ShardMeta("", "NoSuchSharding", "x", "y"));
  LogCapture log;
  MergedSSTable table;
  ASSERT_TRUE(table.Open({path}, SSTable::ON_DISK, false));
  EXPECT_EQ("1", LookupText(table, "a"));
  EXPECT_FALSE(log.HasFatal());
}

TEST_F(MergedSSTableTest, EntryCountIsHeldToTheIntRange) {
  sstable::test::StoredBlock block = sstable::test::MakeBlock({{"a", "1"}}, kPlain);
  // The block claims the largest int as its record count while holding one record; three such
  // files push the sum past the int range.
  block.records = std::numeric_limits<int>::max();
  const std::string bytes = sstable::test::AssembleTable({block}, kPlain, Records());
  Strings paths;
  for (const char* name : {"a", "b", "c"}) {
    paths.push_back(dir_ + "/" + name);
    ASSERT_TRUE(File::WriteStringToFile(bytes, paths.back()));
    written_.push_back(paths.back());
  }
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  // 3 × 2147483647 = 6442450941 is clamped to 2147483647.
  EXPECT_EQ(std::numeric_limits<int>::max(), table.EntryCount());
}

TEST(MergedSSTableFlagsTest, DefinedWithTheirHelp) {
#if defined(TAVO_MACOS_FLAVOUR)
  const std::string prefix = std::string(TAVO_ROOT_NAME) + "/";
#else
  const std::string prefix;
#endif
  // Both flags must be defined in merged_sstable.cc itself, with bool type, a false default and
  // these help texts.
  const std::string source = prefix + "file/sstable/internal/merged_sstable.cc";
  const struct {
    const char* name;
    const char* help;
  } kFlags[] = {{"tolerate_sstable_open_failure", "whether to tolerate sstable open failure"},
                {"ignore_sstable_setid", "If true, ignore sstable's setid"}};
  for (const auto& flag : kFlags) {
    const base::CommandLineFlagInfo info = base::GetCommandLineFlagInfoOrDie(flag.name);
    EXPECT_EQ("bool", info.type);
    EXPECT_EQ("false", info.default_value);
    EXPECT_EQ(flag.help, info.description);
    EXPECT_EQ(source, info.filename);
  }
}

TEST(SSTableSetTest, WrongSetIdFailsAFatalCheck) {
  SSTableSet set("a", "", 0);
  LogCapture log;
  // The fatal check is recorded by the capture, and the method returns false before touching the
  // null table.
  EXPECT_FALSE(set.AddSSTable(NULL, "b", "", 0, 0));
  EXPECT_EQ(Strings({"FATAL: Check failed: set_id == set_id_. wrong set id: b"}), log.Take());
  EXPECT_FALSE(set.AlreadyIn("c", "", 0, 0));
  EXPECT_EQ(Strings({"FATAL: Check failed: set_id == set_id_. wrong set id: c"}), log.Take());
}

// ---------------------------------------------------------------------------
// Merged iteration

TEST_F(MergedSSTableTest, EqualKeysComeInValueOrderAndAreAllKept) {
  // Three tables hold key "k", with values "b", "a" and "a". Forwards, both "a" come before "b";
  // backwards, the order flips.
  const Strings paths = {Write("1", {{"k", "b"}}), Write("2", {{"k", "a"}, {"l", "0"}}),
                         Write("3", {{"j", "9"}, {"k", "a"}})};
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  EXPECT_EQ(Records({{"j", "9"}, {"k", "a"}, {"k", "a"}, {"k", "b"}, {"l", "0"}}), ReadAll(table));
  EXPECT_EQ(Records({{"l", "0"}, {"k", "b"}, {"k", "a"}, {"k", "a"}, {"j", "9"}}),
            ReadBackwards(table));
  EXPECT_EQ(5, table.EntryCount());
}

TEST_F(MergedSSTableTest, MergesRandomTablesEveryWay) {
  std::mt19937 random(42);
  for (int round = 0; round < 5; ++round) {
    Strings paths;
    Records all;
    // The rounds merge 1, 3, 5, 7 and 9 tables.
    const int tables = 1 + round * 2;
    for (int t = 0; t < tables; ++t) {
      Records records;
      const int count = 1 + static_cast<int>(random() % 40);
      for (int i = 0; i < count; ++i) {
        // Few letters and lengths make many equal keys and equal (key, value) pairs across tables,
        // which exercises the tie rules.
        const char key = static_cast<char>('a' + random() % 4);
        const char value = static_cast<char>('x' + random() % 3);
        // Values run from zero to two characters, so empty values occur.
        records.push_back(Record(std::string(1 + random() % 3, key),
                                 std::string(random() % 3, value)));
      }
      // A table holds equal keys in file order, as the sorted builder writes
      // them; sorting by (key, value) is one such order.
      records = Sorted(records);
      paths.push_back(Write("r" + IntToString(round) + "_" + IntToString(t), records));
      all.insert(all.end(), records.begin(), records.end());
    }
    const Records sorted = Sorted(all);
    for (const SSTable::Type type : {SSTable::ON_DISK, SSTable::IN_MEMORY}) {
      MergedSSTable table;
      ASSERT_TRUE(table.Open(paths, type, false));
      EXPECT_EQ(sorted, ReadAll(table));
      // The in-memory kind has no reverse iteration.
      if (type == SSTable::ON_DISK) {
        EXPECT_EQ(Records(sorted.rbegin(), sorted.rend()), ReadBackwards(table));
      }
      scoped_ptr<SSTable::Iterator> it(table.NewIterator());
      // One iterator is reused for several seeks, including "" (every record) and "e" (past every
      // key).
      for (const char* key : {"b", "", "cc", "ddd", "e", "a"}) {
        it->SeekKey(key);
        const Records::const_iterator from =
            std::lower_bound(sorted.begin(), sorted.end(), Record(key, ""));
        EXPECT_EQ(Records(from, sorted.end()), ReadForwards(it.get())) << key;
      }
    }
  }
}

TEST_F(MergedSSTableTest, LookupsFromSeveralThreads) {
  const Records records = NumberedRecords(300);
  Strings paths = WriteFamily("t", "1", "FingerprintSharding", 8, records);
  // One unsharded file makes a second set, reached through LookupAll, which logs on every call.
  paths.push_back(Write("plain", {{"key999", "unsharded"}}));
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  // The unsharded set warns on every lookup; the capture serves one thread.
  const int min_level = logging::GetMinLogLevel();
  // Warnings are suppressed while the threads run, since the capture serves only one thread.
  logging::SetMinLogLevel(logging::LOG_ERROR);
  std::vector<int> misses(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < misses.size(); ++t) {
    threads.push_back(std::thread([&table, &records, &misses, t] {
      // Thread t takes every second record starting at t, so threads 0 and 2, and threads 1 and 3,
      // look up the same keys at the same time.
      for (size_t i = t; i < records.size(); i += 2) {
        std::string value;
        if (!table.Lookup(records[i].first, &value) || value != records[i].second) ++misses[t];
      }
      std::string value;
      if (!table.Lookup("key999", &value) || value != "unsharded") ++misses[t];
    }));
  }
  for (std::thread& thread : threads) thread.join();
  logging::SetMinLogLevel(min_level);
  EXPECT_EQ(std::vector<int>(4, 0), misses);
}

TEST_F(MergedSSTableTest, SeekKeyOnAMovedIteratorLeavesNothingOver) {
  const Strings paths = {Write("1", {{"a", "1"}, {"c", "1"}, {"e", "1"}}),
                         Write("2", {{"b", "2"}, {"d", "2"}})};
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  scoped_ptr<SSTable::Iterator> it(table.Seek("b"));
  // From "b", two steps reach "d", drawing on both tables.
  it->Next();
  it->Next();
  EXPECT_EQ("d", it->key());
  // Reseeking rebuilds the queue from both tables, so nothing of the old position is left.
  it->SeekKey("c");
  EXPECT_EQ(Records({{"c", "1"}, {"d", "2"}, {"e", "1"}}), ReadForwards(it.get()));
  it->SeekKey("f");
  EXPECT_TRUE(it->done());
  // Next on a done iterator keeps it done.
  it->Next();
  EXPECT_TRUE(it->done());
  it->SeekKey("");
  EXPECT_EQ(5u, ReadForwards(it.get()).size());
}

TEST_F(MergedSSTableTest, ReverseIteratorCannotSeek) {
  MergedSSTable table;
  ASSERT_TRUE(table.Open({Write("1", {{"a", "1"}, {"b", "2"}})}, SSTable::ON_DISK, false));
  scoped_ptr<SSTable::Iterator> it(table.NewReverseIterator());
  LogCapture log;
  // The fatal record is captured and the position is unchanged: still at "b", the last key.
  it->SeekKey("a");
  EXPECT_EQ(Strings({"FATAL: Not supported!"}), log.Take());
  EXPECT_EQ("b", it->key());
  it->Next();
  EXPECT_EQ("a", it->key());
}

// ---------------------------------------------------------------------------
// Opening, metadata, patterns

TEST_F(MergedSSTableTest, OpenDiscardsWhatWasLoadedBefore) {
  MergedSSTable table;
  // An empty path list loads nothing and fails; the empty table then reads, counts and looks up as
  // empty.
  EXPECT_FALSE(table.Open({}, SSTable::ON_DISK, false));
  EXPECT_TRUE(ReadAll(table).empty());
  EXPECT_EQ(0, table.EntryCount());
  EXPECT_EQ("miss", LookupText(table, ""));
  // LoadSSTable adds to what is already loaded without clearing it.
  ASSERT_TRUE(table.LoadSSTable(Write("1", {{"a", "1"}}), SSTable::ON_DISK, false));
  ASSERT_TRUE(table.LoadSSTable(Write("2", {{"b", "2"}}), SSTable::ON_DISK, false));
  EXPECT_EQ(2, table.EntryCount());
  // Open clears both earlier tables first.
  ASSERT_TRUE(table.Open({Write("3", {{"c", "3"}})}, SSTable::ON_DISK, false));
  EXPECT_EQ(Records({{"c", "3"}}), ReadAll(table));
  EXPECT_EQ("miss", LookupText(table, "a"));
  EXPECT_FALSE(table.Open({}, SSTable::ON_DISK, false));
  EXPECT_EQ(0, table.EntryCount());
}

bool Collect(const std::string& key, const std::string& value, Strings* seen) {
  seen->push_back(key + "=" + value);
  // Returns false on the key "stop", which ends the walk of that table's metadata.
  return key != "stop";
}

TEST_F(MergedSSTableTest, MetadataOfEveryTableInLoadOrder) {
  // Table 1's "y" follows "stop", so it is never seen. Table 2's empty "x" is skipped by
  // GetMetaData but seen by IterMetaData.
  const Strings paths = {Write("1", {{"a", "1"}}, {{"x", "1"}, {"stop", ""}, {"y", "1"}}),
                         Write("2", {{"a", "2"}}, {{"x", ""}}),
                         Write("3", {{"a", "3"}}, {{"x", "3"}, {"only", "here"}})};
  MergedSSTable table;
  ASSERT_TRUE(table.Open(paths, SSTable::ON_DISK, false));
  EXPECT_EQ("here", table.GetMetaData("only"));
  EXPECT_EQ("1", table.GetMetaData("x"));
  EXPECT_EQ("", table.GetMetaData("absent"));
  Strings seen;
  scoped_ptr<base::ResultCallback2<bool, const std::string&, const std::string&> > callback(
      base::NewPermanentCallback(&Collect, &seen));
  table.IterMetaData(callback.get());
  // The order is load order across tables; the walk resumes with table 2 after table 1 stopped.
  EXPECT_EQ(Strings({"x=1", "stop=", "x=", "x=3", "only=here"}), seen);
}

TEST_F(MergedSSTableTest, OpenByPatterns) {
  const Strings family = WriteFamily("t", "1", "FingerprintSharding", 3, NumberedRecords(30));
  ASSERT_EQ(3u, family.size());
  const std::string other = Write("u", {{"zz", "z"}});
  Write("v", {{"never", "read"}});
  MergedSSTable table;
  // Two patterns separated by a comma, with spaces around them; the file "v" matches neither.
  ASSERT_TRUE(table.OpenByPatterns(" " + dir_ + "/t-*-of-00003 , " + dir_ + "/u", SSTable::ON_DISK,
                                   false));
  Strings loaded;
  table.GetPaths(&loaded);
  EXPECT_EQ(Strings({family[0], family[1], family[2], other}), loaded);
  EXPECT_EQ("v007", LookupText(table, "key007"));
  EXPECT_EQ("z", LookupText(table, "zz"));
  EXPECT_EQ("miss", LookupText(table, "never"));
  // A pattern that matches nothing gives no paths, and the open fails.
  EXPECT_FALSE(table.OpenByPatterns(dir_ + "/nothing*", SSTable::ON_DISK, false));
}

}  // namespace
}  // namespace file

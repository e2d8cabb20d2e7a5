/*
 * Tests CompositedSingleSSTableBuilder end to end. Each test adds entries with a small batch size
 * and counts the intermediate tables with TempFiles before Flush. It then checks the final table
 * read back by ReadTableFile, the log records TakeRecords returns, and that no intermediate table
 * or .sstmp file is left. Batch sizes of one or two entries make the cut points easy to trace. The
 * failure tests move the flag tmp_dir_and_prefix or the output path into a directory that does not
 * exist, so that a write fails.
 */
#include "file/sstable/internal/composited_sstable_builder.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "file/file.h"
#include "file/file_base.h"
#include "file/sstable/internal/builder_test_util.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/sstable.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace file {
namespace {

using sstable::test::Key;
using sstable::test::Option;
using sstable::test::ReadTableFile;
using sstable::test::Record;
using sstable::test::Records;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The records of a run of entries in the order a sorted build gives them.
Records Sorted(Records records) {
  // Stable, so equal keys would keep their add order; the tests that use it add distinct keys, and
  // the test with a repeated key lists its expected order by hand.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.first < b.first; });
  return records;
}

// The shared fixture supplies Path, TempFiles and TakeRecords.
typedef sstable::test::IntermediateTablesTest CompositedSingleSSTableBuilderTest;

// Entries of 60 key and value bytes in descending key order.
Records SixtyByteEntries(int count) {
  // Each value is 50 bytes, so Key(i) makes up the other 10 of the 60. The descending order makes
  // the final sort move every entry, and the letter 'a' + i tells the values apart.
  Records entries;
  for (int i = count - 1; i >= 0; --i) entries.push_back(Record(Key(i), std::string(50, 'a' + i)));
  return entries;
}

// With batch size 100 each 60-byte entry leaves the batch at 60 and the next brings it to 120,
// which writes the batch. So 5 entries write tables after entries 2 and 4, and entry 5 stays in
// memory until Flush. With size 1 every entry writes its own table; with 1 << 20 nothing is
// written before Flush.
TEST_F(CompositedSingleSSTableBuilderTest, EveryBatchBecomesAnIntermediateTableMergedInKeyOrder) {
  const struct {
    int entries;
    int64 batch_size;
    size_t tables_before_flush;
  } kCases[] = {
      {5, 100, 2},     // batches of 2, 2 and 1
      {4, 100, 2},     // batches of 2 and 2; the empty last batch is skipped
      {5, 1 << 20, 0}, // one batch
      {3, 1, 3},       // one entry per batch
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(i);
    const std::string path = Path("table" + std::to_string(i));
    const Records entries = SixtyByteEntries(kCases[i].entries);
    CompositedSingleSSTableBuilder builder(
        Option(path, Compression_Codec::kSnappy, 4096), kCases[i].batch_size);
    for (size_t j = 0; j < entries.size(); ++j) {
      ASSERT_TRUE(builder.Add(entries[j].first, entries[j].second));
    }
    // Only written batches are counted; the current batch's table is named but not counted, so
    // five entries at size 100 give 2 and one large batch gives 0.
    const std::vector<std::string> tables = TempFiles();
    EXPECT_EQ(kCases[i].tables_before_flush, tables.size());
    std::string base = path;
    // Every '/' of the output path becomes '_' in the intermediate names, after the flag prefix.
    std::replace(base.begin(), base.end(), '/', '_');
    for (size_t j = 0; j < tables.size(); ++j) {
      EXPECT_EQ(0u, tables[j].find(FLAGS_tmp_dir_and_prefix + base + "_")) << tables[j];
    }
    // A clean build logs nothing, stores the entries in key order, and leaves neither intermediate
    // tables nor the final table's .sstmp file.
    ASSERT_TRUE(builder.Flush());
    EXPECT_THAT(TakeRecords(), IsEmpty());
    EXPECT_EQ(Sorted(entries), ReadTableFile(path));
    EXPECT_THAT(TempFiles(), IsEmpty());
    EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
  }
}

TEST_F(CompositedSingleSSTableBuilderTest, KeysOfSeveralBatchesAreAllKeptAndMetadataKeepsTheLast) {
  const std::string path = Path("table");
  // At batch size 100, "k" and "b" with 60-byte values make 61 + 61 = 122 bytes and form the first
  // table. The second "k", the empty entry and "a" (61 + 0 + 2) wait for Flush, so key "k" comes
  // from two tables.
  CompositedSingleSSTableBuilder builder(Option(path, Compression_Codec::kZlib, 100), 100);
  const Records entries = {{"k", std::string(60, 'z')}, {"b", std::string(60, 'b')},
                           {"k", std::string(60, 'a')}, {"", ""},
                           {"a", "1"}};
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_TRUE(builder.Add(entries[i].first, entries[i].second));
  }
  builder.AddMetaData("key", "first");
  builder.AddMetaData("other", "o");
  builder.AddMetaData("key", "last");
  ASSERT_TRUE(builder.Flush());
  EXPECT_THAT(TakeRecords(), IsEmpty());
  // Equal keys from several batches come smaller value first; the entry of
  // empty key and value is stored by no table.
  EXPECT_EQ(Records({{"a", "1"},
                     {"b", std::string(60, 'b')},
                     {"k", std::string(60, 'a')},
                     {"k", std::string(60, 'z')}}),
            ReadTableFile(path));
  // Metadata is read through an on-disk open of the final table; the later "key" value replaced
  // the first.
  scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ("last", table->GetMetaData("key"));
  EXPECT_EQ("o", table->GetMetaData("other"));
}

TEST_F(CompositedSingleSSTableBuilderTest, IntermediateTablesUseTheCodecFlag) {
  const struct {
    const char* flag;
    int codec;
  } kCases[] = {{"lzo", Compression_Codec::kLzo},
                {"zlib", Compression_Codec::kZlib},
                {"none", Compression_Codec::kUnCompress},
                {"snappy", Compression_Codec::kUnCompress}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].flag);
    FLAGS_codec = kCases[i].flag;
    const std::string path = Path("table" + std::to_string(i));
    // At batch size 10 the single 23-byte entry writes its table at once, so its trailer can be
    // read before Flush. The final table keeps the option's gzip codec whatever the flag says, and
    // the flag text "snappy" gives an uncompressed intermediate table.
    CompositedSingleSSTableBuilder builder(Option(path, Compression_Codec::kGzip, 4096), 10);
    ASSERT_TRUE(builder.Add("key", std::string(20, 'v')));
    const std::vector<std::string> tables = TempFiles();
    ASSERT_EQ(1u, tables.size());
    std::string bytes;
    ASSERT_TRUE(File::ReadFileToString(tables[0], &bytes));
    sstable::FileTrailer trailer;
    // The test reads the trailer from the last 60 bytes of the file.
    ASSERT_TRUE(trailer.FromString(bytes.substr(bytes.size() - 60)));
    EXPECT_EQ(kCases[i].codec, trailer.get_compression_codec());
    ASSERT_TRUE(builder.Flush());
    bytes.clear();
    ASSERT_TRUE(File::ReadFileToString(path, &bytes));
    ASSERT_TRUE(trailer.FromString(bytes.substr(bytes.size() - 60)));
    EXPECT_EQ(Compression_Codec::kGzip, trailer.get_compression_codec());
  }
}

TEST_F(CompositedSingleSSTableBuilderTest, NoEntriesMakeNoTable) {
  const std::string path = Path("table");
  CompositedSingleSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  builder.AddMetaData("key", "value");
  // Metadata alone counts as no entry: Flush fails with the warning and writes no table.
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(),
              ElementsAre("WARNING: SingleSSTableBuilder flush with no data, just ignore."));
  EXPECT_FALSE(FileBase::Exists(path));
  EXPECT_THAT(TempFiles(), IsEmpty());

  // A second Flush is a fatal check; when it returns, nothing changes.
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(), ElementsAre("FATAL: Check failed: !flushed_. do not flush twice!"));
  // Once the builder has flushed, Add is refused.
  EXPECT_FALSE(builder.Add("k", "v"));
}

TEST_F(CompositedSingleSSTableBuilderTest, DestroyingTheBuilderRemovesItsIntermediateTables) {
  {
    CompositedSingleSSTableBuilder builder(Option(Path("table"), Compression_Codec::kLzo, 4096),
                                           100);
    const Records entries = SixtyByteEntries(5);
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_TRUE(builder.Add(entries[i].first, entries[i].second));
    }
    // The five entries wrote two tables and the fifth entry's batch has none, so only the
    // destructor removes the two.
    EXPECT_EQ(2u, TempFiles().size());
  }
  // Removal logs nothing, and without Flush no final table is made.
  EXPECT_THAT(TempFiles(), IsEmpty());
  EXPECT_THAT(TakeRecords(), IsEmpty());
  EXPECT_FALSE(FileBase::Exists(Path("table")));
}

TEST_F(CompositedSingleSSTableBuilderTest, FailedBatchRefusesEverythingAfterIt) {
  const std::string path = Path("table");
  CompositedSingleSSTableBuilder builder(Option(path, Compression_Codec::kLzo, 4096), 100);
  const Records entries = SixtyByteEntries(7);
  // The third batch is named in a directory that does not exist: it cannot
  // be written, and the two batches before it are removed with it.
  ASSERT_TRUE(builder.Add(entries[0].first, entries[0].second));
  ASSERT_TRUE(builder.Add(entries[1].first, entries[1].second));
  // Entry 1 wrote the first batch and named the second table under the old prefix, so entries 2
  // and 3 still write there. Only the third table is named in the missing directory, and entry 5
  // fails when it brings that batch to 120 bytes.
  FLAGS_tmp_dir_and_prefix = Path("gone/tmp_sstable");
  for (int i = 2; i < 5; ++i) ASSERT_TRUE(builder.Add(entries[i].first, entries[i].second));
  ASSERT_EQ(2u, TempFiles().size());
  EXPECT_FALSE(builder.Add(entries[5].first, entries[5].second));
  const std::vector<std::string> records = TakeRecords();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(0u, records[0].find("ERROR: open file error: " + Path("gone/tmp_sstable")))
      << records[0];
  EXPECT_THAT(TempFiles(), IsEmpty());
  // A failed builder returns false without logging again, and no final table appears.
  EXPECT_FALSE(builder.Add(entries[6].first, entries[6].second));
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(), IsEmpty());
  EXPECT_FALSE(FileBase::Exists(path));
}

TEST_F(CompositedSingleSSTableBuilderTest, UnwritableFinalTableRemovesTheIntermediateTables) {
  // The final table's path + ".sstmp" cannot be opened, so Flush fails after both batches were
  // written; they are still removed, and the missing directory is not created.
  const std::string path = Path("missing/table");
  CompositedSingleSSTableBuilder builder(Option(path, Compression_Codec::kLzo, 4096), 100);
  const Records entries = SixtyByteEntries(3);
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_TRUE(builder.Add(entries[i].first, entries[i].second));
  }
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(), ElementsAre("ERROR: open file error: " + path + ".sstmp"));
  EXPECT_THAT(TempFiles(), IsEmpty());
  EXPECT_FALSE(FileBase::Exists(Path("missing")));
}

TEST_F(CompositedSingleSSTableBuilderTest, DamagedIntermediateTableFailsTheBuild) {
  // Uncompressed intermediate tables put the first data block's bytes at offset 0, so its magic
  // can be found and damaged directly.
  FLAGS_codec = "none";
  const std::string path = Path("table");
  // An existing file at the output path shows what a failed build leaves there.
  ASSERT_TRUE(File::WriteStringToFile("an older file", path));
  CompositedSingleSSTableBuilder builder(Option(path, Compression_Codec::kLzo, 4096), 100);
  const Records entries = SixtyByteEntries(5);
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_TRUE(builder.Add(entries[i].first, entries[i].second));
  }
  // The second batch's only data block loses its magic.
  const std::vector<std::string> tables = TempFiles();
  // Batches {0,1} and {2,3} were written and entry 4 waits for Flush, so damaging the second table
  // loses 2 of the 5 entries.
  ASSERT_EQ(2u, tables.size());
  std::string bytes;
  ASSERT_TRUE(File::ReadFileToString(tables[1], &bytes));
  ASSERT_EQ(0u, bytes.find("DATABLK*"));
  bytes[0] = 'X';
  ASSERT_TRUE(File::WriteStringToFile(bytes, tables[1]));

  EXPECT_FALSE(builder.Flush());
  const std::vector<std::string> records = TakeRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ("ERROR: merged 3 of 5 entries from the temp sstables", records.back());
  // The final table is not moved over the older file, and its .sstmp is removed.
  std::string contents;
  ASSERT_TRUE(File::ReadFileToString(path, &contents));
  EXPECT_EQ("an older file", contents);
  EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
  EXPECT_THAT(TempFiles(), IsEmpty());
}

}  // namespace
}  // namespace file

#include "file/sstable/internal/in_memory_sstable.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "file/file.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/sstable.h"
#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace {

using test::kAllCodecs;
using logging::test::LogCapture;
using test::MakeTable;
using test::Record;
using test::Records;

const Compression_Codec::CompressionCodec kPlain = Compression_Codec::kUnCompress;

// Fields of the trailer, counted from its start.
const size_t kTrailerBlockCount = 24;

class InMemorySSTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (size_t i = 0; i < paths_.size(); ++i) unlink(paths_[i].c_str());
  }

  // Writes `bytes` to a new file of this test and gives its path.
  std::string Write(const std::string& bytes) {
    paths_.push_back(::testing::TempDir() + "in_memory_sstable_test_" +
                     std::to_string(getpid()) + "_" + std::to_string(paths_.size()));
    EXPECT_TRUE(File::WriteStringToFile(bytes, paths_.back()));
    return paths_.back();
  }

  // `bytes` opened as an in-memory table; null when Open fails.
  SSTable* Open(const std::string& bytes) { return SSTable::Open(Write(bytes), SSTable::IN_MEMORY); }

  std::vector<std::string> paths_;
};

// What an iterator yields until it is done.
Records ReadOn(SSTable::Iterator* it) {
  Records read;
  for (; !it->done(); it->Next()) read.push_back(Record(it->key(), it->value()));
  it->Next();
  EXPECT_TRUE(it->done());
  return read;
}

// What a seek to `key` yields to the end.
Records ReadFrom(const SSTable& table, const std::string& key) {
  scoped_ptr<SSTable::Iterator> it(table.Seek(key));
  return ReadOn(it.get());
}

Records ReadAll(const SSTable& table) {
  scoped_ptr<SSTable::Iterator> it(table.NewIterator());
  return ReadOn(it.get());
}

// The records from `first` to the end.
Records Tail(const Records& records, size_t first) {
  return Records(records.begin() + first, records.end());
}

// ---------------------------------------------------------------------------
// Every codec: runs of equal keys, many of them across block boundaries.

class InMemoryRoundTripTest
    : public InMemorySSTableTest,
      public ::testing::WithParamInterface<Compression_Codec::CompressionCodec> {};

TEST_P(InMemoryRoundTripTest, ReadsBackWhatWasWritten) {
  // Key n / 3, blocks of 1 to 4 records.
  Records records;
  std::vector<Records> blocks;
  for (int n = 0; n < 120; ++n) {
    records.push_back(Record("key" + std::to_string(100 + n / 3), "value" + std::to_string(n)));
    if (blocks.empty() || static_cast<int>(blocks.back().size()) > n % 4) blocks.push_back(Records());
    blocks.back().push_back(records.back());
  }
  const std::string path = Write(MakeTable(blocks, GetParam(), {{"owner", "me"}}));
  scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::IN_MEMORY));
  ASSERT_TRUE(table.get() != NULL);
  // Nothing is read from the file after open.
  std::string image;
  ASSERT_TRUE(File::ReadFileToString(path, &image));
  ASSERT_TRUE(File::WriteStringToFile(std::string(image.size(), 'x'), path));

  EXPECT_EQ(120, table->EntryCount());
  EXPECT_EQ("me", table->GetMetaData("owner"));
  EXPECT_EQ(records, ReadAll(*table));
  for (size_t i = 0; i < records.size(); i += 3) {
    const std::string& key = records[i].first;
    EXPECT_EQ(Tail(records, i), ReadFrom(*table, key)) << key;
    EXPECT_EQ(Tail(records, i + 3), ReadFrom(*table, key + '\0')) << key;
    std::string value;
    EXPECT_TRUE(table->Lookup(key, &value));
    EXPECT_EQ(records[i].second, value);
  }
  std::string value = "untouched";
  for (const char* absent : {"", "key", "key1000", "kez", "\xff"}) {
    EXPECT_FALSE(table->Lookup(absent, &value)) << absent;
  }
  EXPECT_EQ("untouched", value);
  EXPECT_TRUE(table->GetStatus().ok());
}

INSTANTIATE_TEST_SUITE_P(Codecs, InMemoryRoundTripTest, ::testing::ValuesIn(kAllCodecs));

// ---------------------------------------------------------------------------
// Seeks

TEST_F(InMemorySSTableTest, SeeksLandOnTheFirstValueOfAGroup) {
  // The group of a spans the two blocks.
  const Records records = {{"a", "1"}, {"a", "2"}, {"b", "3"}};
  scoped_ptr<SSTable> table(Open(MakeTable({{records[0]}, {records[1], records[2]}}, kPlain)));
  ASSERT_TRUE(table.get() != NULL);
  const InMemoryDataVector& groups = static_cast<InMemorySSTable*>(table.get())->data();
  ASSERT_EQ(2u, groups.size());
  EXPECT_EQ(std::vector<std::string>({"1", "2"}), groups[0].second);
  EXPECT_EQ(records, ReadAll(*table));
  const struct {
    const char* key;
    size_t first;
  } kCases[] = {{"", 0}, {"a", 0}, {"a\x01", 2}, {"aa", 2}, {"b", 2}, {"b\xff", 3}, {"c", 3}};
  for (const auto& c : kCases) EXPECT_EQ(Tail(records, c.first), ReadFrom(*table, c.key)) << c.key;
  std::string value;
  EXPECT_TRUE(table->Lookup("a", &value));
  EXPECT_EQ("1", value);

  // One iterator positioned again: past the end, back, and into the group.
  scoped_ptr<SSTable::Iterator> it(table->Seek("a"));
  it->Next();
  EXPECT_EQ("2", it->value());
  it->SeekKey("c");
  EXPECT_TRUE(it->done());
  it->Next();
  EXPECT_TRUE(it->done());
  it->SeekKey("b");
  ASSERT_FALSE(it->done());
  EXPECT_EQ("b", it->key());
  EXPECT_EQ("3", it->value());
  it->SeekKey("a");
  EXPECT_EQ(records, ReadOn(it.get()));
}

// In a table whose records are not sorted, a seek finds the first group of
// the least key not less than the sought one and goes on in file order.
TEST_F(InMemorySSTableTest, UnsortedRecordsStayInFileOrder) {
  const Records records = {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"b", "4"}, {"a", "5"}};
  scoped_ptr<SSTable> table(
      Open(MakeTable({{records[0], records[1]}, {records[2], records[3]}, {records[4]}}, kPlain)));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ(4u, static_cast<InMemorySSTable*>(table.get())->data().size());
  EXPECT_EQ(Tail(records, 1), ReadAll(*table));
  EXPECT_EQ(records, ReadFrom(*table, "b"));
  EXPECT_EQ(records, ReadFrom(*table, "aa"));
  EXPECT_TRUE(ReadFrom(*table, "c").empty());
  std::string value;
  EXPECT_TRUE(table->Lookup("a", &value));
  EXPECT_EQ("2", value);
  EXPECT_TRUE(table->Lookup("b", &value));
  EXPECT_EQ("1", value);
}

TEST_F(InMemorySSTableTest, TablesWithoutRecords) {
  const std::string magic(BlockInfo::kDataBlockMagic, BlockInfo::kMagicSize);
  const test::StoredBlock empty = {magic, "a", 8, 0};
  const std::string images[] = {MakeTable({}, kPlain),
                                test::AssembleTable({empty, empty}, kPlain, Records())};
  for (const std::string& image : images) {
    scoped_ptr<SSTable> table(Open(image));
    ASSERT_TRUE(table.get() != NULL);
    EXPECT_TRUE(ReadAll(*table).empty());
    EXPECT_TRUE(ReadFrom(*table, "a").empty());
    std::string value;
    EXPECT_FALSE(table->Lookup("", &value));
  }
}

TEST_F(InMemorySSTableTest, ReverseIterationFailsTheCheck) {
  scoped_ptr<SSTable> table(Open(MakeTable({{{"a", "1"}}}, kPlain)));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_DEATH(delete table->NewReverseIterator(), "NewReverseIterator not supported!");
  LogCapture capture;
  scoped_ptr<SSTable::Iterator> it(table->NewReverseIterator());
  EXPECT_TRUE(it->done());
  EXPECT_EQ(std::vector<std::string>({"FATAL: NewReverseIterator not supported!"}),
            capture.Take());
}

// ---------------------------------------------------------------------------
// Damaged files

// A block that fails to load adds no records; the group open before it goes
// on after it.
TEST_F(InMemorySSTableTest, BlockThatFailsToLoadAddsNothing) {
  const std::vector<Records> blocks = {{{"a", "0"}, {"k", "1"}}, {{"k", "2"}}, {{"k", "3"}}};
  std::string image = MakeTable(blocks, kPlain);
  image[28] = 'X';  // the magic of block 1 (block 0 is 8 + 2 * 10 bytes)
  LogCapture capture;
  scoped_ptr<SSTable> table(Open(image));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ(std::vector<std::string>({"INFO: invalid data block header."}), capture.Take());
  EXPECT_EQ(4, table->EntryCount());
  const Records present = {{"a", "0"}, {"k", "1"}, {"k", "3"}};
  EXPECT_EQ(present, ReadAll(*table));
  EXPECT_EQ(Tail(present, 1), ReadFrom(*table, "k"));
}

// A trailer that counts other blocks than the index holds: the blocks both
// count are read, after an ERROR record.
TEST_F(InMemorySSTableTest, TrailerBlockCountOtherThanTheIndex) {
  const Records all = {{"a", "0"}, {"b", "1"}, {"c", "2"}};
  const std::string good = MakeTable({{all[0]}, {all[1]}, {all[2]}}, kPlain);
  const struct {
    int32 count;
    size_t blocks_read;
  } kCases[] = {{3, 3}, {4, 3}, {2147483647, 3}, {2, 2}, {0, 0}, {-1, 0}};
  for (const auto& c : kCases) {
    std::string image = good;
    const std::string count = Block::WriteInt32(c.count);
    image.replace(image.size() - 60 + kTrailerBlockCount, count.size(), count);
    LogCapture capture;
    scoped_ptr<SSTable> table(Open(image));
    ASSERT_TRUE(table.get() != NULL) << c.count;
    EXPECT_EQ(Records(all.begin(), all.begin() + c.blocks_read), ReadAll(*table)) << c.count;
    const std::vector<std::string> records = capture.Take();
    if (c.count == 3) {
      EXPECT_TRUE(records.empty());
    } else {
      EXPECT_EQ(std::vector<std::string>({"ERROR: invalid data index count: " +
                                          std::to_string(c.count) +
                                          ", the data index holds 3 blocks"}),
                records);
    }
  }
}

TEST_F(InMemorySSTableTest, FilesThatCannotBeLoadedGiveNull) {
  std::string bad_codec = MakeTable({{{"a", "1"}}}, kPlain);
  bad_codec[bad_codec.size() - 60 + 55] = 9;  // codec number 9
  LogCapture capture;
  EXPECT_TRUE(SSTable::Open("/no/such/table", SSTable::IN_MEMORY) == NULL);
  EXPECT_EQ(std::vector<std::string>({"ERROR: open sstable failed: /no/such/table"}),
            capture.Take());
  EXPECT_TRUE(Open(std::string(59, 'x')) == NULL);
  EXPECT_TRUE(Open(bad_codec) == NULL);
  EXPECT_FALSE(capture.HasFatal());
  const std::vector<std::string> records = capture.Take();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ("ERROR: invalid compression codec: 9", records.back());
}

// Every truncation and single-byte change of a small multi-block file opens
// or fails cleanly, without a fatal record (and, under the sanitizers,
// without a bad access). Plain blocks and snappy's, which carry no checksum,
// let damaged records through to the parser; the codecs' own decoders are
// tested with their module.
TEST_F(InMemorySSTableTest, DamagedFilesNeverFailAFatalCheck) {
  const std::vector<Records> blocks = {
      {{"", "x"}, {"apple", "red"}}, {{"banana", "yellow"}, {"cherry", ""}}, {{"damson", "plum"}}};
  const std::string path = Write("");
  for (Compression_Codec::CompressionCodec codec : {kPlain, Compression_Codec::kSnappy}) {
    const std::string good = MakeTable(blocks, codec, {{"owner", "me"}});
    LogCapture capture;
    for (size_t pos = 0; pos < good.size(); ++pos) {
      for (int flip : {0, 0x01, 0x80, 0xFF}) {  // 0: the file cut at pos
        std::string image = flip == 0 ? good.substr(0, pos) : good;
        if (flip != 0) image[pos] = static_cast<char>(image[pos] ^ flip);
        unlink(path.c_str());  // a new file: rewriting one in place can wait for the disk
        ASSERT_TRUE(File::WriteStringToFile(image, path));
        scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::IN_MEMORY));
        if (table.get() != NULL) {
          ReadAll(*table);
          std::string value;
          table->Lookup("banana", &value);
        }
        ASSERT_FALSE(capture.HasFatal()) << "codec " << codec << ", pos " << pos << ", " << flip;
        capture.Take();
      }
    }
  }
}

}  // namespace
}  // namespace sstable
}  // namespace file

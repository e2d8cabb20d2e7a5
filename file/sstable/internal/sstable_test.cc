/*
 * Tests the sstable reader: opening tables built by the test helpers, point lookups, iteration,
 * metadata reads, the static trailer-only queries, and refusal of damaged, short, unsupported and
 * non-regular inputs. The fixture writes each byte string to its own temp file and unlinks every
 * recorded path at tear-down. Damage is crafted by patching big-endian fields in the trailer,
 * which starts 60 bytes before the end, or in the data index the trailer points to. Each such open
 * must fail with a given ERROR record caught by LogCapture, not a fatal check; checks that do fire
 * are tested as death tests, or under capture by their return value.
 */
#include "file/sstable/internal/sstable.h"

#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/callback_spec.h"
#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "file/file.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/sstable.h"
#include "gtest/gtest.h"

namespace file {
namespace {

using logging::test::LogCapture;
using sstable::test::FailsAtOnce;
using sstable::test::MakeTable;
using sstable::test::Records;

// Every table built in these tests uses the uncompressed codec.
const Compression_Codec::CompressionCodec kPlain = Compression_Codec::kUnCompress;

// Big-endian field writers for crafting trailers and indexes.
void PatchInt64(std::string* bytes, size_t pos, int64 value) {
  // Writes the most significant byte first: byte i takes bits 56-8i up, so 0x0102 becomes 00 00 00
  // 00 00 00 01 02 and -1 fills all eight bytes with 0xFF.
  for (int i = 0; i < 8; ++i) (*bytes)[pos + i] = static_cast<char>(value >> (56 - 8 * i));
}
void PatchInt32(std::string* bytes, size_t pos, int32 value) {
  // Same as PatchInt64 over four bytes, so codec 5 becomes 00 00 00 05.
  for (int i = 0; i < 4; ++i) (*bytes)[pos + i] = static_cast<char>(value >> (24 - 8 * i));
}

class SSTableTest : public ::testing::Test {
 protected:
  // Writes `bytes` to a new file of this test and gives its path.
  std::string WriteFile(const std::string& bytes) {
    // The process id and the count of files so far keep paths distinct within one test and across
    // test processes running at once.
    const std::string path = ::testing::TempDir() + "sstable_test_" +
                             std::to_string(getpid()) + "_" + std::to_string(files_.size());
    // EXPECT rather than ASSERT, so a failed write is reported and the path is still returned; a
    // later open of it then fails.
    EXPECT_TRUE(File::WriteStringToFile(bytes, path));
    // Recorded so TearDown unlinks it.
    files_.push_back(path);
    return path;
  }
  void TearDown() override {
    // Unlink results are ignored; a path that is already gone does no harm.
    for (size_t i = 0; i < files_.size(); ++i) unlink(files_[i].c_str());
  }

  // Two blocks: (a, 1), (b, 2) | (c, 3), (c, 4); user metadata.
  std::string SmallTable() {
    // The two equal "c" keys let lookups show which one wins, and the duplicate "owner" plus the
    // empty value exercise metadata order and the empty-value cases.
    return MakeTable({{{"a", "1"}, {"b", "2"}}, {{"c", "3"}, {"c", "4"}}}, kPlain,
                     {{"owner", "me"}, {"empty", ""}, {"owner", "second"}, {"z", "last"}});
  }

  std::vector<std::string> files_;
};

TEST_F(SSTableTest, OpenReadsMetadataAndCount) {
  scoped_ptr<SSTable> table(SSTable::Open(WriteFile(SmallTable()), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  // Both "c" records count, giving 4.
  EXPECT_EQ(4, table->EntryCount());
  // With "owner" given twice, the first value, "me", is returned.
  EXPECT_EQ("me", table->GetMetaData("owner"));
  EXPECT_EQ("", table->GetMetaData("absent"));
  // A key not among those given to MakeTable reads as empty, like an absent one.
  EXPECT_EQ("", table->GetMetaData("hfile.LASTKEY"));
  EXPECT_TRUE(table->GetStatus().ok());
  EXPECT_EQ(files_[0], table->GetPath());
}

TEST_F(SSTableTest, LookupHitsFirstOfEqualKeysAndMissLeavesValue) {
  scoped_ptr<SSTable> table(SSTable::Open(WriteFile(SmallTable()), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  std::string value = "untouched";
  // Of the two "c" records, the one written first ("3") is returned, not "4".
  EXPECT_TRUE(table->Lookup("c", &value));
  EXPECT_EQ("3", value);
  EXPECT_TRUE(table->Lookup("a", &value));
  EXPECT_EQ("1", value);
  value = "untouched";
  // Misses before the first key ("", "0"), between keys ("aa", "bb") and after the last ("d");
  // each must leave the output value unchanged.
  for (const char* absent : {"", "0", "aa", "bb", "d"}) {
    EXPECT_FALSE(table->Lookup(absent, &value)) << absent;
    EXPECT_EQ("untouched", value);
  }
}

TEST_F(SSTableTest, EmptyTable) {
  // A table built with no blocks still opens, and lookups simply miss.
  scoped_ptr<SSTable> table(SSTable::Open(WriteFile(MakeTable({}, kPlain)), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  std::string value = "untouched";
  EXPECT_FALSE(table->Lookup("", &value));
  EXPECT_EQ("untouched", value);
  EXPECT_EQ(0, table->EntryCount());
}

// The empty key sorts first, so a fresh iterator is positioned on it.
TEST_F(SSTableTest, NewIteratorStartsAtEmptyKey) {
  scoped_ptr<SSTable> table(
      SSTable::Open(WriteFile(MakeTable({{{"", "e"}, {"a", "1"}}}, kPlain)), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  scoped_ptr<SSTable::Iterator> it(table->NewIterator());
  ASSERT_FALSE(it->done());
  EXPECT_EQ("", it->key());
  EXPECT_EQ("e", it->value());
}

// Appends "key=value" to the vector and returns the flag; as IterMetaData below shows, returning
// false stops the walk after the current entry.
bool Collect(const std::string& key, const std::string& value,
             std::pair<std::vector<std::string>*, bool> out) {
  out.first->push_back(key + "=" + value);
  return out.second;
}

TEST_F(SSTableTest, IterMetaData) {
  scoped_ptr<SSTable> table(SSTable::Open(WriteFile(SmallTable()), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  // With true, all four entries come back in write order, duplicate and empty value included; with
  // false, only the first.
  for (bool go_on : {true, false}) {
    std::vector<std::string> seen;
    scoped_ptr<base::ResultCallback2<bool, const std::string&, const std::string&> > callback(
        base::NewPermanentCallback(&Collect, std::make_pair(&seen, go_on)));
    table->IterMetaData(callback.get());
    if (go_on) {
      EXPECT_EQ(std::vector<std::string>({"owner=me", "empty=", "owner=second", "z=last"}), seen);
    } else {
      EXPECT_EQ(std::vector<std::string>({"owner=me"}), seen);
    }
  }
}

TEST_F(SSTableTest, StaticGetMetaData) {
  const std::string path = WriteFile(SmallTable());
  std::string value = "x";
  EXPECT_TRUE(SSTable::GetMetaData(path, "owner", &value));
  EXPECT_EQ("me", value);
  value = "x";
  EXPECT_FALSE(SSTable::GetMetaData(path, "absent", &value));
  EXPECT_EQ("", value);
  value = "x";
  // An empty stored value returns false and sets the output to "", the same as an absent key.
  EXPECT_FALSE(SSTable::GetMetaData(path, "empty", &value));
  EXPECT_EQ("", value);

  LogCapture capture;
  value = "x";
  // When the file cannot be opened, the output is left unchanged and one ERROR naming the path is
  // logged.
  EXPECT_FALSE(SSTable::GetMetaData("/no/such/table", "owner", &value));
  EXPECT_EQ("x", value);
  EXPECT_EQ(std::vector<std::string>({"ERROR: open sstable failed: /no/such/table"}),
            capture.Take());
  std::string damaged = SmallTable();
  // Sets the file info offset (trailer + 8) to -1, so reading metadata fails and the value stays
  // "x".
  PatchInt64(&damaged, damaged.size() - 60 + 8, -1);
  EXPECT_FALSE(SSTable::GetMetaData(WriteFile(damaged), "owner", &value));
  EXPECT_EQ("x", value);
}

// GetEntryCount still returns 4 after the file info offset and the codec are broken, so it depends
// on nothing beyond the trailer.
TEST_F(SSTableTest, StaticGetEntryCountReadsOnlyTheTrailer) {
  std::string damaged = SmallTable();
  PatchInt64(&damaged, damaged.size() - 60 + 8, -1);  // file info offset
  PatchInt32(&damaged, damaged.size() - 60 + 52, 77);  // codec number
  int count = -1;
  EXPECT_TRUE(SSTable::GetEntryCount(WriteFile(damaged), &count));
  EXPECT_EQ(4, count);

  LogCapture capture;
  count = -1;
  EXPECT_FALSE(SSTable::GetEntryCount("/no/such/table", &count));
  // A 5-byte file is shorter than a trailer; after both failures the count is still -1.
  EXPECT_FALSE(SSTable::GetEntryCount(WriteFile("short"), &count));
  EXPECT_EQ(-1, count);
  const std::vector<std::string> records = capture.Take();
  ASSERT_FALSE(records.empty());
  // Only the first record is pinned; the short file's message is not checked.
  EXPECT_EQ("ERROR: open sstable failed: /no/such/table", records[0]);
}

// Damaged trailers and indexes fail at open, with the record given, and
// never reach a fatal check.
TEST_F(SSTableTest, CraftedFilesFailAtOpen) {
  const std::string good = SmallTable();
  const size_t trailer = good.size() - 60;
  // The trailer start is where data, index and file info all end, so limit + 1 points past them.
  const int64 limit = static_cast<int64>(trailer);
  std::string bytes = good;
  const char* p = bytes.data() + trailer + 8;
  int64 file_info_offset = 0;
  int64 data_index_offset = 0;
  // Decodes the big-endian offsets at trailer + 8 (file info) and trailer + 16 (data index); the
  // uint8 cast stops signed chars from smearing high bits.
  for (int i = 0; i < 8; ++i) file_info_offset = (file_info_offset << 8) | static_cast<uint8>(p[i]);
  for (int i = 0; i < 8; ++i) {
    data_index_offset = (data_index_offset << 8) | static_cast<uint8>(p[8 + i]);
  }
  // Index entries: magic, then int64 offset, int32 size, vint 1, one-byte key.
  const size_t entry0 = static_cast<size_t>(data_index_offset) + 8;
  // entry0 skips the 8-byte magic; each entry is 8 + 4 + 1 + 1 = 14 bytes, so entry1 = entry0 +
  // 14.
  const size_t entry1 = entry0 + 8 + 4 + 1 + 1;

  // Each case patches one field at pos with a width of 8 or 4 bytes and names the ERROR expected
  // as the last record; e.g. "reversed offsets" puts file info one byte after the data index, and
  // the reported length is -1.
  const struct {
    const char* name;
    size_t pos;
    int width;
    int64 value;
    const char* record;
  } kCases[] = {
      {"negative file info offset", trailer + 8, 8, -1, "ERROR: read file info failed"},
      {"huge file info offset", trailer + 8, 8, INT64_MAX, "ERROR: read file info failed"},
      {"file info past the end", trailer + 8, 8, limit + 1, "ERROR: read file info failed"},
      {"reversed offsets", trailer + 8, 8, data_index_offset + 1,
       "ERROR: get invalid file info length: -1"},
      {"negative index offset", trailer + 16, 8, INT64_MIN, "ERROR: read file info failed"},
      {"index past the end", trailer + 16, 8, limit + 1, "ERROR: read file info failed"},
      {"meta index past the end", trailer + 28, 8, limit + 1, "ERROR: fread failed."},
      {"negative meta index", trailer + 28, 8, -5, "ERROR: fread failed."},
      {"meta index before the index", trailer + 28, 8, data_index_offset - 1,
       "ERROR: get invalid data index length: -1"},
      {"codec 5", trailer + 52, 4, 5, "ERROR: invalid compression codec: 5"},
      {"codec -1", trailer + 52, 4, -1, "ERROR: invalid compression codec: -1"},
      {"codec 1000", trailer + 52, 4, 1000, "ERROR: invalid compression codec: 1000"},
      {"negative block offset", entry0, 8, -1, "ERROR: parse data index failed, invalid format."},
      {"block past the data", entry1, 8, file_info_offset + 1,
       "ERROR: parse data index failed, invalid format."},
      {"blocks reversed", entry0, 8, file_info_offset - 1,
       "ERROR: parse data index failed, invalid format."},
      {"wrong magic", trailer, 4, 0, "ERROR: parse file trailer failed, invalid format!"},
  };
  for (const auto& c : kCases) {
    // Each case patches a fresh copy of the good table, so damage never accumulates across cases.
    std::string crafted = good;
    if (c.width == 8) {
      PatchInt64(&crafted, c.pos, c.value);
    } else {
      // Every 4-byte value in the table fits in int32.
      PatchInt32(&crafted, c.pos, static_cast<int32>(c.value));
    }
    const std::string path = WriteFile(crafted);
    LogCapture capture;
    EXPECT_TRUE(SSTable::Open(path, SSTable::ON_DISK) == NULL) << c.name;
    // Failure must come through the ERROR path; a fatal check here would mean the crafted bytes
    // reached an assertion.
    EXPECT_FALSE(capture.HasFatal()) << c.name;
    const std::vector<std::string> records = capture.Take();
    ASSERT_FALSE(records.empty()) << c.name;
    // Earlier records may precede it; only the last is compared.
    EXPECT_EQ(c.record, records.back()) << c.name;
  }
}

TEST_F(SSTableTest, ShortFilesFailAtOpen) {
  LogCapture capture;
  EXPECT_TRUE(SSTable::Open(WriteFile(""), SSTable::ON_DISK) == NULL);
  // 59 bytes cannot hold a trailer; 60 bytes of 'x' have a trailer's length but not a valid one.
  EXPECT_TRUE(SSTable::Open(WriteFile(std::string(59, 'x')), SSTable::ON_DISK) == NULL);
  EXPECT_TRUE(SSTable::Open(WriteFile(std::string(60, 'x')), SSTable::ON_DISK) == NULL);
  EXPECT_TRUE(SSTable::Open("/no/such/table", SSTable::ON_DISK) == NULL);
  EXPECT_FALSE(capture.HasFatal());
  const std::vector<std::string> records = capture.Take();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ("ERROR: open sstable failed: /no/such/table", records.back());
}

TEST_F(SSTableTest, UnsupportedTypesFailTheCheck) {
  const std::string path = WriteFile(SmallTable());
  // ON_HADOOP is type 2; outside a capture the failed check aborts the process.
  EXPECT_DEATH(SSTable::Open(path, SSTable::ON_HADOOP),
               "Check failed: false. invalid sstable type: 2");
  LogCapture capture;
  // Under capture the same check is logged as FATAL and Open returns NULL instead of aborting.
  EXPECT_TRUE(SSTable::Open(path, static_cast<SSTable::Type>(9)) == NULL);
  EXPECT_EQ(std::vector<std::string>({"FATAL: Check failed: false. invalid sstable type: 9"}),
            capture.Take());
}

TEST_F(SSTableTest, ImplMisuseFailsTheCheckAndReturnsFalse) {
  const std::string path = WriteFile(SmallTable());
  // Impl is driven directly to reach LoadFile and LoadDataBlock.
  SSTable::Impl impl;
  ASSERT_TRUE(impl.LoadFile(path));
  sstable::DataBlock block(kPlain);
  LogCapture capture;
  // A second LoadFile on a loaded impl is refused; block ids -1 and 2 fall outside the two blocks,
  // 0 and 1.
  EXPECT_FALSE(impl.LoadFile(path));
  EXPECT_FALSE(impl.LoadDataBlock(-1, &block));
  EXPECT_FALSE(impl.LoadDataBlock(2, &block));
  EXPECT_EQ(std::vector<std::string>(
                {"FATAL: Check failed: !file_base_.get(). the sstable is already opened.",
                 "FATAL: Check failed: block_id >= 0 && block_id < data_index_->GetBlockSize(). "
                 "invalid block_id: -1",
                 "FATAL: Check failed: block_id >= 0 && block_id < data_index_->GetBlockSize(). "
                 "invalid block_id: 2"}),
            capture.Take());
  // The failed calls leave the impl usable: block 1 holds (c, 3), (c, 4), so item 1 is "4".
  EXPECT_TRUE(impl.LoadDataBlock(1, &block));
  ASSERT_EQ(2, block.GetDataItemSize());
  EXPECT_EQ("4", block.GetValue(1));
  EXPECT_TRUE(impl.GetStatus().ok());
}

// A kind without reverse iteration.
class ForwardOnlyTable : public SSTable {
 public:
  // Only Seek is overridden, so NewReverseIterator comes from SSTable itself.
  Iterator* Seek(const std::string&) const override { return NULL; }
};

TEST_F(SSTableTest, BaseReverseIteratorFailsTheCheck) {
  ForwardOnlyTable table;
  // Outside a capture the base NewReverseIterator aborts.
  EXPECT_DEATH(delete table.NewReverseIterator(), "NewReverseIterator not supported!");
  LogCapture capture;
  // Under capture it returns a non-null iterator that is already done and stays done after Next.
  scoped_ptr<SSTable::Iterator> it(table.NewReverseIterator());
  ASSERT_TRUE(it.get() != NULL);
  EXPECT_TRUE(it->done());
  it->Next();
  EXPECT_TRUE(it->done());
  EXPECT_EQ(std::vector<std::string>({"FATAL: NewReverseIterator not supported!"}),
            capture.Take());
}

// ---------------------------------------------------------------------------
// Paths that are not regular files

// Every reading open of a FIFO without a writer, a character device and a
// directory fails at once with an ERROR that names the path and what it is.
TEST_F(SSTableTest, NonRegularFilesFailAtOnce) {
  // A FIFO with no writer, where a plain blocking open for reading would wait for one; the test
  // requires an immediate failure instead.
  const std::string fifo = ::testing::TempDir() + "sstable_test_fifo_" + std::to_string(getpid());
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Recorded so TearDown unlinks the FIFO.
  files_.push_back(fifo);
  const struct {
    std::string path;
    const char* what;
  } kPaths[] = {{fifo, "a FIFO"},
                {"/dev/null", "a character device"},
                {::testing::TempDir(), "a directory"}};
  for (const auto& c : kPaths) {
    const std::string path = c.path;
    // All four reading entry points, each capturing the path by value.
    const std::vector<std::pair<const char*, std::function<bool()> > > kOpens = {
        {"ON_DISK", [path]() { return SSTable::Open(path, SSTable::ON_DISK) != NULL; }},
        {"IN_MEMORY", [path]() { return SSTable::Open(path, SSTable::IN_MEMORY) != NULL; }},
        {"GetMetaData",
         [path]() {
           std::string value;
           return SSTable::GetMetaData(path, "owner", &value);
         }},
        {"GetEntryCount",
         [path]() {
           int count;
           return SSTable::GetEntryCount(path, &count);
         }},
    };
    for (const auto& open : kOpens) {
      LogCapture capture;
      ASSERT_TRUE(FailsAtOnce(open.second)) << open.first << " " << path;
      // Exactly one ERROR per call, naming the path and what kind of file it is.
      EXPECT_EQ(std::vector<std::string>({"ERROR: open sstable failed: " + path + " is " +
                                          c.what + ", not a regular file"}),
                capture.Take())
          << open.first;
    }
  }
}

// The same for every kind of path that is not a regular file: a FIFO with
// or without a writer, a device that reads empty or without end, a directory.
TEST_F(SSTableTest, EveryKindOfNonRegularPathFailsAtOnce) {
  // The scoped_ptr in each Open lambda frees a table that opens unexpectedly, so a wrong success
  // cannot leak.
  sstable::test::ExpectNonRegularPathsRefusedAtOnce({
      {"ON_DISK",
       [](const std::string& path) {
         scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
         return table.get() != NULL;
       },
       NULL},
      {"IN_MEMORY",
       [](const std::string& path) {
         scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::IN_MEMORY));
         return table.get() != NULL;
       },
       NULL},
      {"GetMetaData",
       [](const std::string& path) {
         std::string value;
         return SSTable::GetMetaData(path, "owner", &value);
       },
       NULL},
      {"GetEntryCount",
       [](const std::string& path) {
         int count;
         return SSTable::GetEntryCount(path, &count);
       },
       NULL},
  });
}

}  // namespace
}  // namespace file

#include "file/sstable/internal/on_disk_sstable.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "file/file.h"
#include "file/file_base.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/sstable.h"
#include "file/sstable/public/sstable_builder.h"
#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace {

using logging::test::LogCapture;
using test::MakeTable;
using test::ReadAll;
using test::ReadBackwards;
using test::ReadForwards;
using test::Record;
using test::Records;

const Compression_Codec::CompressionCodec kPlain = Compression_Codec::kUnCompress;
const Compression_Codec::CompressionCodec kCodecs[] = {
    Compression_Codec::kLzo, Compression_Codec::kZlib, Compression_Codec::kUnCompress,
    Compression_Codec::kGzip, Compression_Codec::kSnappy};

// Sets the mapping flag for the tables opened while it lives.
class ScopedMmap {
 public:
  explicit ScopedMmap(bool map) : saved_(FLAGS_on_disk_sstable_mmap) {
    FLAGS_on_disk_sstable_mmap = map;
  }
  ~ScopedMmap() { FLAGS_on_disk_sstable_mmap = saved_; }

 private:
  const bool saved_;
};

// Sets the cache flag for the tables opened while it lives.
class ScopedCacheSize {
 public:
  explicit ScopedCacheSize(int32 size) : saved_(FLAGS_on_disk_sstable_block_cache) {
    FLAGS_on_disk_sstable_block_cache = size;
  }
  ~ScopedCacheSize() { FLAGS_on_disk_sstable_block_cache = saved_; }

 private:
  const int32 saved_;
};

class TableFiles {
 public:
  ~TableFiles() {
    for (size_t i = 0; i < paths_.size(); ++i) unlink(paths_[i].c_str());
  }
  // Writes `bytes` to a new file and gives its path.
  std::string Write(const std::string& bytes) {
    const std::string path = NewPath();
    EXPECT_TRUE(File::WriteStringToFile(bytes, path));
    return path;
  }

  // Builds a table of `records` with the sorted builder and gives its path.
  // A block is closed once its image has reached `block_size` bytes (8 for
  // the magic, then 8 plus key and value per record).
  std::string Build(const Records& records, Compression_Codec::CompressionCodec codec,
                    int block_size) {
    const std::string path = NewPath();
    SSTableBuildOption option;
    option.SetPath(path);
    option.SetCompressionCodec(codec);
    option.SetBlockSize(block_size);
    SingleSSTableBuilder builder(option);
    for (size_t i = 0; i < records.size(); ++i) builder.AddOrDie(records[i].first, records[i].second);
    EXPECT_TRUE(builder.Flush());
    return path;
  }

 private:
  std::string NewPath() {
    paths_.push_back(::testing::TempDir() + "on_disk_sstable_test_" + std::to_string(getpid()) +
                     "_" + std::to_string(paths_.size()));
    return paths_.back();
  }

  std::vector<std::string> paths_;
};

// The record a seek to `key` lands on, as "key=value", or "done".
std::string SeekText(const SSTable& table, const std::string& key) {
  scoped_ptr<SSTable::Iterator> it(table.Seek(key));
  return it->done() ? "done" : it->key() + "=" + it->value();
}

// 150 records; key n / 3 (runs of three equal keys), value "value" n, of
// lengths that vary so that the blocks hold different numbers of records.
Records ManyRecords() {
  Records records;
  for (int n = 0; n < 150; ++n) {
    char key[16];
    snprintf(key, sizeof(key), "key%03d", n / 3);
    records.push_back(Record(key, "value" + std::to_string(n) + std::string(n % 17, '.')));
  }
  return records;
}

// ---------------------------------------------------------------------------
// Every codec and cache size: forwards, backwards and by lookup.

class RoundTripTest : public ::testing::TestWithParam<
                          std::tuple<Compression_Codec::CompressionCodec, int32> > {};

TEST_P(RoundTripTest, ReadsBackWhatWasWritten) {
  const Records records = ManyRecords();
  TableFiles files;
  ScopedCacheSize cache(std::get<1>(GetParam()));
  scoped_ptr<SSTable> table(
      SSTable::Open(files.Build(records, std::get<0>(GetParam()), 100), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ(150, table->EntryCount());
  EXPECT_LT(20, static_cast<OnDiskSSTable*>(table.get())->GetBlockSize());
  EXPECT_EQ(records, ReadAll(*table));
  EXPECT_EQ(Records(records.rbegin(), records.rend()), ReadBackwards(*table));
  for (size_t i = 0; i < records.size(); i += 3) {
    std::string value;
    EXPECT_TRUE(table->Lookup(records[i].first, &value));
    EXPECT_EQ(records[i].second, value);
    value = "untouched";
    EXPECT_FALSE(table->Lookup(records[i].first + "a", &value));
    EXPECT_EQ("untouched", value);
    EXPECT_EQ(records[i].first + "=" + records[i].second, SeekText(*table, records[i].first));
  }
  std::string value;
  for (const char* absent : {"", "a", "key", "key0495", "kez", "\xff"}) {
    EXPECT_FALSE(table->Lookup(absent, &value)) << absent;
  }
  EXPECT_EQ("done", SeekText(*table, "kez"));
  EXPECT_EQ("key000=value0", SeekText(*table, ""));
  EXPECT_TRUE(table->GetStatus().ok());
}

INSTANTIATE_TEST_SUITE_P(CodecsAndCacheSizes, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kCodecs),
                                            ::testing::Values(0, 1, 128, -1)));

// ---------------------------------------------------------------------------
// Seeks across block boundaries

TEST(OnDiskSSTableTest, SeeksAcrossBlockBoundaries) {
  TableFiles files;
  // Blocks of two records: first keys b and d.
  scoped_ptr<SSTable> table(SSTable::Open(
      files.Build({{"b", "0"}, {"c", "0"}, {"d", "1"}, {"e", "1"}}, kPlain, 28), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  const struct {
    const char* key;
    const char* landed;
  } kCases[] = {{"", "b=0"}, {"a", "b=0"}, {"b", "b=0"}, {"c", "c=0"}, {"cc", "d=1"},
                {"d", "d=1"}, {"dz", "e=1"}, {"e", "e=1"}, {"f", "done"}};
  for (const auto& c : kCases) EXPECT_EQ(c.landed, SeekText(*table, c.key)) << c.key;

  // One iterator positioned again and again, forwards and back.
  scoped_ptr<SSTable::Iterator> it(table->Seek("e"));
  for (const auto& c : kCases) {
    it->SeekKey(c.key);
    EXPECT_EQ(c.landed, it->done() ? "done" : it->key() + "=" + it->value()) << c.key;
  }
}

TEST(OnDiskSSTableTest, RunsOfEqualKeysAcrossBlocks) {
  TableFiles files;
  // Blocks of two records: k is the last of block 0 and the first of block 1.
  const Records records = {{"a", "0"}, {"k", "1"}, {"k", "2"}, {"k", "3"}, {"m", "4"}};
  scoped_ptr<SSTable> table(SSTable::Open(files.Build(records, kPlain, 28), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ(3, static_cast<OnDiskSSTable*>(table.get())->GetBlockSize());
  scoped_ptr<SSTable::Iterator> it(table->Seek("k"));
  EXPECT_EQ(Records({{"k", "1"}, {"k", "2"}, {"k", "3"}, {"m", "4"}}), ReadForwards(it.get()));
  EXPECT_EQ(Records({{"m", "4"}, {"k", "3"}, {"k", "2"}, {"k", "1"}, {"a", "0"}}),
            ReadBackwards(*table));
  std::string value;
  EXPECT_TRUE(table->Lookup("k", &value));
  EXPECT_EQ("1", value);
}

TEST(OnDiskSSTableTest, TableWithoutBlocks) {
  TableFiles files;
  scoped_ptr<SSTable> table(SSTable::Open(files.Write(MakeTable({}, kPlain)), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ("done", SeekText(*table, "a"));
  EXPECT_EQ("done", SeekText(*table, ""));
  EXPECT_TRUE(ReadBackwards(*table).empty());
  std::string value;
  EXPECT_FALSE(table->Lookup("", &value));
}

TEST(OnDiskSSTableTest, ReverseIteratorCannotSeek) {
  TableFiles files;
  scoped_ptr<SSTable> table(
      SSTable::Open(files.Write(MakeTable({{{"a", "1"}}}, kPlain)), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  scoped_ptr<SSTable::Iterator> it(table->NewReverseIterator());
  EXPECT_DEATH(it->SeekKey("a"), "Not supported!");
}

// ---------------------------------------------------------------------------
// The block cache, observed by damaging the file under an open table: a
// block that comes from the cache is not read again. The blocks are larger
// than the C library's stream buffer, so that every read reaches the file.

TEST(OnDiskSSTableTest, CacheCapacities) {
  const std::string big(10000, 'v');
  const Records records = {{"a", big}, {"b", big}, {"c", big}, {"d", big}};
  std::string image;
  {
    TableFiles built;
    ASSERT_TRUE(File::ReadFileToString(built.Build(records, kPlain, 20000), &image));
  }
  const struct {
    int32 capacity;
    bool second_pass_reads_file;
  } kCases[] = {{0, true}, {1, true}, {2, false}, {128, false}};
  for (const auto& c : kCases) {
    TableFiles files;
    const std::string path = files.Write(image);
    ScopedCacheSize cache(c.capacity);
    scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
    ASSERT_TRUE(table.get() != NULL);
    EXPECT_EQ(records, ReadAll(*table));
    // Same size, no block magic left.
    ASSERT_TRUE(File::WriteStringToFile(std::string(image.size(), 'x'), path));
    LogCapture capture;
    if (c.second_pass_reads_file) {
      EXPECT_TRUE(ReadAll(*table).empty()) << c.capacity;
      EXPECT_EQ("INFO: invalid data block header.", capture.Take().at(0));
    } else {
      EXPECT_EQ(records, ReadAll(*table)) << c.capacity;
      EXPECT_TRUE(capture.Take().empty());
    }
  }
}

// ---------------------------------------------------------------------------
// Damaged blocks

TEST(OnDiskSSTableTest, BlockThatFailsToLoadEndsTheWalk) {
  const std::vector<Records> blocks = {{{"a", "0"}, {"b", "0"}}, {{"c", "1"}}, {{"d", "2"}}};
  std::string image = MakeTable(blocks, kPlain);
  image[28] = 'X';  // the magic of block 1 (block 0 is 8 + 2 * 10 bytes)
  TableFiles files;
  scoped_ptr<SSTable> table(SSTable::Open(files.Write(image), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  LogCapture capture;
  scoped_ptr<SSTable::Iterator> it(table->NewIterator());
  EXPECT_EQ(Records({{"a", "0"}, {"b", "0"}}), ReadForwards(it.get()));
  it->Next();
  EXPECT_TRUE(it->done());
  it->SeekKey("b");
  EXPECT_EQ("b", it->key());
  it->SeekKey("d");
  EXPECT_TRUE(it->done());
  EXPECT_EQ(Records({{"d", "2"}}), ReadBackwards(*table));
  EXPECT_FALSE(capture.HasFatal());
}

TEST(OnDiskSSTableTest, DamagedBlockLateInALongWalk) {
  // Blocks of one record each, 19 bytes apiece: a walk reads the later ones
  // together, and the damaged one among them still ends the walk.
  std::vector<Records> blocks;
  for (char c = 'a'; c <= 'l'; ++c) blocks.push_back({{std::string(2, c), "v"}});
  std::string image = MakeTable(blocks, kPlain);
  image[7 * 19] = 'X';  // the magic of block 7, "hh"
  TableFiles files;
  for (int32 cache_size : {0, 128}) {
    ScopedCacheSize cache(cache_size);
    scoped_ptr<SSTable> table(SSTable::Open(files.Write(image), SSTable::ON_DISK));
    ASSERT_TRUE(table.get() != NULL);
    LogCapture capture;
    scoped_ptr<SSTable::Iterator> it(table->NewIterator());
    EXPECT_EQ(7u, ReadForwards(it.get()).size()) << cache_size;
    it->Next();
    EXPECT_TRUE(it->done());
    it->SeekKey("cc");
    EXPECT_EQ(Records({{"cc", "v"}, {"dd", "v"}, {"ee", "v"}, {"ff", "v"}, {"gg", "v"}}),
              ReadForwards(it.get()));
    it->SeekKey("ij");  // starts in block 8, after the damaged one
    EXPECT_EQ(Records({{"jj", "v"}, {"kk", "v"}, {"ll", "v"}}),
              ReadForwards(it.get()));
    EXPECT_FALSE(capture.HasFatal());
  }
}

TEST(OnDiskSSTableTest, BlocksWithoutRecordsAreSteppedOver) {
  const std::string magic(BlockInfo::kDataBlockMagic, BlockInfo::kMagicSize);
  const test::StoredBlock empty_a = {magic, "a", 8, 0};
  const test::StoredBlock empty_c = {magic, "c", 8, 0};
  const test::StoredBlock empty_e = {magic, "e", 8, 0};
  const std::vector<test::StoredBlock> blocks = {
      empty_a, test::MakeBlock({{"a", "1"}, {"b", "2"}}, kPlain), empty_c, empty_c,
      test::MakeBlock({{"c", "3"}, {"d", "4"}}, kPlain), empty_e};
  const Records records = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
  TableFiles files;
  scoped_ptr<SSTable> table(
      SSTable::Open(files.Write(test::AssembleTable(blocks, kPlain, Records())), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ(records, ReadAll(*table));
  EXPECT_EQ(Records(records.rbegin(), records.rend()), ReadBackwards(*table));
  EXPECT_EQ("c=3", SeekText(*table, "c"));
  EXPECT_EQ("c=3", SeekText(*table, "bb"));
  EXPECT_EQ("d=4", SeekText(*table, "d"));
  EXPECT_EQ("done", SeekText(*table, "e"));

  // Only empty blocks.
  scoped_ptr<SSTable> empty(SSTable::Open(
      files.Write(test::AssembleTable({empty_a, empty_c}, kPlain, Records())), SSTable::ON_DISK));
  ASSERT_TRUE(empty.get() != NULL);
  EXPECT_TRUE(ReadAll(*empty).empty());
  EXPECT_TRUE(ReadBackwards(*empty).empty());
  EXPECT_EQ("done", SeekText(*empty, "b"));
}

// Every truncation and single-byte change of a small multi-block file opens
// or fails cleanly and iterates without a fatal record (and, under the
// sanitizers, without a bad access).
TEST(OnDiskSSTableTest, DamagedFilesNeverFailAFatalCheck) {
  const Records records = {{"", "x"},           {"apple", "red"},   {"banana", "yellow"},
                           {"cherry", ""},        {"damson", "purple"}, {"elder", "black"},
                           {"fig", "green"}};
  for (Compression_Codec::CompressionCodec codec : kCodecs) {
    std::string good;
    {
      TableFiles built;
      ASSERT_TRUE(File::ReadFileToString(built.Build(records, codec, 30), &good));
    }
    std::vector<std::string> variants;
    for (size_t length = 0; length < good.size(); ++length) variants.push_back(good.substr(0, length));
    for (size_t pos = 0; pos < good.size(); ++pos) {
      for (int flip : {0x01, 0x80, 0xFF}) {
        std::string changed = good;
        changed[pos] = static_cast<char>(changed[pos] ^ flip);
        variants.push_back(changed);
      }
    }
    TableFiles files;
    LogCapture capture;
    for (size_t v = 0; v < variants.size(); ++v) {
      const std::string path = files.Write(variants[v]);
      scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
      if (table.get() != NULL) {
        ReadAll(*table);
        ReadBackwards(*table);
        std::string value;
        for (size_t i = 0; i < records.size(); ++i) {
          table->Lookup(records[i].first, &value);
          table->Lookup(records[i].first + "~", &value);
        }
        table->GetStatus();
      }
      ASSERT_FALSE(capture.HasFatal()) << "codec " << codec << ", variant " << v;
      capture.Take();
      unlink(path.c_str());
    }
  }
}

// ---------------------------------------------------------------------------
// Threads: one table, eight readers, checked against the records written.

class OnDiskSSTableThreadsTest : public ::testing::TestWithParam<int32> {};

TEST_P(OnDiskSSTableThreadsTest, RandomLookupsAndIterations) {
  // 1000 records of 26 bytes, 25 to a block.
  Records records;
  for (int n = 0; n < 1000; ++n) {
    char key[16];
    snprintf(key, sizeof(key), "k%05d", n * 2);
    records.push_back(Record(key, std::string(key) + "-value"));
  }
  TableFiles files;
  ScopedCacheSize cache(GetParam());
  scoped_ptr<SSTable> table(
      SSTable::Open(files.Build(records, Compression_Codec::kSnappy, 25 * 26), SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  ASSERT_EQ(40, static_cast<OnDiskSSTable*>(table.get())->GetBlockSize());

  std::atomic<int> mismatches(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(std::thread([&, t]() {
      std::mt19937 random(t);
      for (int op = 0; op < 300; ++op) {
        const int n = static_cast<int>(random() % records.size());
        std::string value;
        switch (random() % 4) {
          case 0:
          case 1: {
            if (!table->Lookup(records[n].first, &value) || value != records[n].second) ++mismatches;
            if (table->Lookup(records[n].first + "x", &value)) ++mismatches;
            break;
          }
          case 2: {
            scoped_ptr<SSTable::Iterator> it(table->Seek(records[n].first));
            for (int i = n; i < n + 60 && i < static_cast<int>(records.size()); ++i, it->Next()) {
              if (it->done() || it->key() != records[i].first || it->value() != records[i].second) {
                ++mismatches;
                break;
              }
            }
            break;
          }
          default: {
            scoped_ptr<SSTable::Iterator> it(table->NewReverseIterator());
            for (int i = static_cast<int>(records.size()) - 1; i >= 0 && i > n; --i, it->Next()) {
              if (it->done() || it->key() != records[i].first) {
                ++mismatches;
                break;
              }
            }
            if (!table->GetStatus().ok()) ++mismatches;
            break;
          }
        }
      }
    }));
  }
  for (size_t t = 0; t < threads.size(); ++t) threads[t].join();
  EXPECT_EQ(0, mismatches.load());
}

INSTANTIATE_TEST_SUITE_P(CacheSizes, OnDiskSSTableThreadsTest, ::testing::Values(0, 3, 128));

// ---------------------------------------------------------------------------
// Files that fail underneath an open table

// A file whose positioned reads fail with an IO error from call number
// `fail_from` (counted from 0) on; everything else goes to the file it wraps.
// It cannot be mapped, so a table over it reads blocks with positioned reads.
class FailingFile : public FileBase {
 public:
  FailingFile(FileBase* file, int fail_from) : file_(file), fail_from_(fail_from), calls_(0) {}

  Status Write(const void* buffer, size_type length) override {
    return file_->Write(buffer, length);
  }
  Status Read(size_type length, std::string* result) override {
    return file_->Read(length, result);
  }
  Status ReadAt(size_type offset, size_type length, char* buffer,
                size_type* got) const override {
    if (calls_++ >= fail_from_) {
      *got = 0;
      return Status::IOError("Input/output error");
    }
    return file_->ReadAt(offset, length, buffer, got);
  }
  Status Seek(size_type pos, SeekPos whence) override { return file_->Seek(pos, whence); }
  Status Flush() override { return file_->Flush(); }
  Status Sync() override { return file_->Sync(); }
  size_type Position() const override { return file_->Position(); }
  bool Eof() const override { return file_->Eof(); }

 protected:
  Status OpenInternal(const std::string&, Mode) override { return Status::OK(); }
  bool IsSeekable() const override { return true; }

 private:
  scoped_ptr<FileBase> file_;
  const int fail_from_;
  mutable std::atomic<int> calls_;
};

// An on-disk table loaded over a file of the test's own.
class TableOverFile : public OnDiskSSTable {
 public:
  // Loads from `file` (owned) as Open does from `path`.
  bool Load(const std::string& path, FileBase* file) {
    if (!impl()->LoadFile(path, file)) return false;
    Init();
    return true;
  }
  // Maps the file now (rather than once a run of reads has begun).
  bool Map() const { return impl()->block_source().MapFile(); }
  const BlockSource& source() const { return impl()->block_source(); }
  // The file offset of block `block`.
  int64 BlockBegin(int block) const {
    int64 begin = -1;
    int64 end;
    impl()->block_source().BlockRange(block, &begin, &end);
    return begin;
  }
};

// 40 records, 4 to a block: ten blocks. The values are "value" n and
// `padding` bytes more that do not compress.
Records TenBlocks(size_t padding) {
  std::mt19937 random(7);
  Records records;
  for (int n = 0; n < 40; ++n) {
    char key[16];
    snprintf(key, sizeof(key), "key%03d", n);
    std::string value = "value" + std::to_string(n);
    for (size_t i = 0; i < padding; ++i) value.push_back(static_cast<char>('a' + random() % 26));
    records.push_back(Record(key, value));
  }
  return records;
}
// The block size of TenBlocks(padding): a block closes once its image
// reaches it, after four records of 20 or 21 bytes plus the padding.
int TenBlocksSize(size_t padding) { return static_cast<int>(80 + 4 * padding); }

// How many of the ERROR records of `records` say that data block `block` of
// `path` cannot be read.
int ReadFailures(const std::vector<std::string>& records, const std::string& path, int block) {
  const std::string prefix =
      "ERROR: cannot read data block " + std::to_string(block) + " of " + path + ": ";
  int found = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].compare(0, prefix.size(), prefix) == 0) ++found;
  }
  return found;
}

// Reads that fail from the Nth on: the walk ends at the first block that
// could not be read, with one ERROR record naming it each time it is tried,
// and the failure stays in GetStatus. The open itself makes three reads.
TEST(OnDiskSSTableTest, ReadErrorsEndTheWalkAndAreKept) {
  const Records records = TenBlocks(0);
  for (Compression_Codec::CompressionCodec codec : {kPlain, Compression_Codec::kSnappy}) {
    TableFiles files;
    const std::string path = files.Build(records, codec, TenBlocksSize(0));
    for (int32 cache_size : {0, 128}) {
      ScopedCacheSize cache(cache_size);
      for (int good_blocks : {0, 2}) {
        LogCapture capture;
        TableOverFile table;
        ASSERT_TRUE(table.Load(path, new FailingFile(FileBase::Open(path, FileBase::kRead),
                                                     3 + good_blocks)));
        ASSERT_EQ(10, table.GetBlockSize());
        EXPECT_TRUE(table.GetStatus().ok());
        // The walk reads one block at a time, then ahead from the third.
        scoped_ptr<SSTable::Iterator> it(table.NewIterator());
        EXPECT_EQ(Records(records.begin(), records.begin() + 4 * good_blocks),
                  ReadForwards(it.get()));
        std::string value = "untouched";
        EXPECT_FALSE(table.Lookup("key039", &value));
        EXPECT_EQ("untouched", value);
        EXPECT_EQ("IO error : Input/output error", table.GetStatus().ToString());
        const std::vector<std::string> logged = capture.Take();
        EXPECT_FALSE(capture.HasFatal());
        // The walk's failed block, then the lookup's block 9.
        EXPECT_LE(1, ReadFailures(logged, path, good_blocks)) << codec << " " << cache_size;
        EXPECT_EQ(1, ReadFailures(logged, path, 9)) << codec << " " << cache_size;
      }
    }
  }
}

// A file shortened while its table is open: blocks still inside it read as
// before, the others fail with an ERROR record naming them and a failure in
// GetStatus, with the mapping and with positioned reads. (The blocks span
// pages: a mapping reads the bytes past the end in the page that holds the
// end as zeros, which makes a block fail to decode instead.)
TEST(OnDiskSSTableTest, FileShortenedWhileOpen) {
  const size_t kPadding = 2000;
  const Records records = TenBlocks(kPadding);
  for (bool map : {true, false}) {
    for (Compression_Codec::CompressionCodec codec : {kPlain, Compression_Codec::kSnappy}) {
      ScopedMmap mmap(map);
      TableFiles files;
      const std::string path = files.Build(records, codec, TenBlocksSize(kPadding));
      scoped_ptr<TableOverFile> table(new TableOverFile);
      ASSERT_TRUE(table->Load(path, FileBase::Open(path, FileBase::kRead)));
      LogCapture capture;
      // Cut the file in the middle of block 5: blocks 0 to 4 remain whole.
      ASSERT_EQ(0, truncate(path.c_str(), table->BlockBegin(5) + 3));
      scoped_ptr<SSTable::Iterator> it(table->NewIterator());
      EXPECT_EQ(Records(records.begin(), records.begin() + 20), ReadForwards(it.get()))
          << map << " " << codec;
      std::string value = "untouched";
      EXPECT_FALSE(table->Lookup("key030", &value));
      EXPECT_EQ("untouched", value);
      EXPECT_TRUE(table->Lookup("key010", &value));
      EXPECT_EQ(records[10].second, value);
      EXPECT_FALSE(table->GetStatus().ok());
      const std::vector<std::string> logged = capture.Take();
      EXPECT_FALSE(capture.HasFatal());
      EXPECT_LE(1, ReadFailures(logged, path, 5)) << map << " " << codec;
      EXPECT_EQ(1, ReadFailures(logged, path, 7)) << map << " " << codec;
    }
  }
}

// Eight threads on one table read with positioned reads (no mapping) and a
// small cache: every lookup finds its value, forwards walks read ahead.
TEST(PositionedReadThreadsTest, LookupsAndWalks) {
  const Records records = TenBlocks(300);
  TableFiles files;
  ScopedMmap mmap(false);
  ScopedCacheSize cache(3);
  scoped_ptr<SSTable> table(
      SSTable::Open(files.Build(records, Compression_Codec::kSnappy, TenBlocksSize(300)),
                    SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  std::atomic<int> mismatches(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(std::thread([&, t]() {
      for (int round = 0; round < 20; ++round) {
        for (size_t i = t % 3; i < records.size(); i += 3) {
          std::string value;
          if (!table->Lookup(records[i].first, &value) || value != records[i].second) ++mismatches;
        }
        scoped_ptr<SSTable::Iterator> it(table->NewIterator());
        if (ReadForwards(it.get()) != records) ++mismatches;
      }
    }));
  }
  for (size_t t = 0; t < threads.size(); ++t) threads[t].join();
  EXPECT_EQ(0, mismatches.load());
  EXPECT_TRUE(table->GetStatus().ok());
}

// ---------------------------------------------------------------------------
// Lookups in plain blocks, searched where they lie in the mapping

// 600 records in blocks of about 1 KiB, so that the file spans many pages:
// keys of runs of equal keys, of varying lengths (some shorter than eight
// bytes), values of 20 to 150 bytes.
Records ManyPagesOfRecords() {
  std::mt19937 random(11);
  Records records;
  for (int n = 0; n < 600; ++n) {
    std::string key = "k" + std::to_string(n / 2);
    if (n % 7 == 0) key += std::string(n % 13, 'z');
    records.push_back(Record(key, std::string(20 + random() % 130, static_cast<char>('a' + n % 26))));
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.first < b.first; });
  return records;
}

// The keys a lookup is tried with: every key, and keys between and around
// them.
std::vector<std::string> ProbeKeys(const Records& records) {
  std::vector<std::string> keys = {"", "\x01", "k", "~", std::string(1, '\0')};
  for (const Record& record : records) {
    keys.push_back(record.first);
    keys.push_back(record.first + '\0');
    keys.push_back(record.first.substr(0, record.first.size() - 1));
  }
  return keys;
}

// A table loaded from `path` with its file mapped at once.
TableOverFile* MappedTable(const std::string& path) {
  scoped_ptr<TableOverFile> table(new TableOverFile);
  if (!table->Load(path, FileBase::Open(path, FileBase::kRead)) || !table->Map()) return NULL;
  return table.release();
}

// Each block searched in place ends where a parse of it and FindNotLess
// end, with the same value; the blocks that cannot be searched so are only
// those that end in the file's last page. Lookups give what the seek of
// SSTable::Lookup gives.
TEST(OnDiskSSTableTest, InPlaceSearchAgreesWithTheParse) {
  const Records records = ManyPagesOfRecords();
  TableFiles files;
  const std::string path = files.Build(records, kPlain, 1000);
  scoped_ptr<TableOverFile> table(MappedTable(path));
  ASSERT_TRUE(table.get() != NULL);
  ASSERT_LT(40, table->GetBlockSize());
  const std::vector<std::string> keys = ProbeKeys(records);
  int searched = 0;
  for (int b = 0; b < table->GetBlockSize(); ++b) {
    DataBlock block(kPlain);
    ASSERT_TRUE(table->source().Read(b, &block));
    for (const std::string& key : keys) {
      DataBlock::ImageSearchOutcome outcome;
      base::StringPiece value;
      if (!table->source().FindInPlace(b, key, &outcome, &value)) continue;
      ++searched;
      const int found = block.GetDataItemSize() == 0 ? 0 : block.FindNotLess(0, key);
      if (found == block.GetDataItemSize()) {
        EXPECT_EQ(DataBlock::kImageAllKeysLess, outcome) << b << " " << key;
      } else if (block.KeyPiece(found) != key) {
        EXPECT_EQ(DataBlock::kImageKeyGreater, outcome) << b << " " << key;
      } else {
        EXPECT_EQ(DataBlock::kImageKeyFound, outcome) << b << " " << key;
        EXPECT_EQ(block.ValuePiece(found), value) << b << " " << key;
      }
    }
  }
  // All but the blocks of the last page, at most 5 of them.
  EXPECT_LE((table->GetBlockSize() - 5) * static_cast<int>(keys.size()), searched);

  LogCapture capture;
  for (const std::string& key : keys) {
    std::string in_place = "untouched";
    std::string by_seek = "untouched";
    EXPECT_EQ(table->SSTable::Lookup(key, &by_seek), table->Lookup(key, &in_place)) << key;
    EXPECT_EQ(by_seek, in_place) << key;
  }
  EXPECT_TRUE(capture.Take().empty());
  EXPECT_TRUE(table->GetStatus().ok());
}

// A block that a lookup searches in place and finds damaged is read as a
// seek reads it: a table whose file is mapped gives the results and the
// records of one read with positioned reads, for every byte of the data
// blocks changed.
TEST(OnDiskSSTableTest, DamagedBlocksSearchedInPlace) {
  Records records;
  for (int n = 0; n < 120; ++n) records.push_back(Record(test::Key(n), std::string(90, 'v')));
  std::string good;
  {
    TableFiles built;
    ASSERT_TRUE(File::ReadFileToString(built.Build(records, kPlain, 1000), &good));
  }
  int64 data_end;
  {
    TableFiles written;
    scoped_ptr<TableOverFile> table(MappedTable(written.Write(good)));
    ASSERT_TRUE(table.get() != NULL);
    data_end = table->BlockBegin(table->GetBlockSize() - 1);
  }
  TableFiles files;
  for (int64 pos = 0; pos < data_end; pos += 7) {
    std::string changed = good;
    changed[pos] = static_cast<char>(changed[pos] ^ (pos % 2 == 0 ? 0x80 : 0x01));
    const std::string path = files.Write(changed);
    scoped_ptr<TableOverFile> mapped(MappedTable(path));
    scoped_ptr<TableOverFile> positioned(new TableOverFile);
    ASSERT_TRUE(mapped.get() != NULL);
    {
      ScopedMmap no_mapping(false);
      ASSERT_TRUE(positioned->Load(path, FileBase::Open(path, FileBase::kRead)));
    }
    unlink(path.c_str());
    for (int n = 0; n < 120; n += 4) {
      for (const std::string& key : {test::Key(n), test::Key(n) + "0"}) {
        LogCapture capture;
        std::string from_mapping = "untouched";
        const bool found_in_mapping = mapped->Lookup(key, &from_mapping);
        const std::vector<std::string> mapping_records = capture.Take();
        std::string from_reads = "untouched";
        EXPECT_EQ(positioned->Lookup(key, &from_reads), found_in_mapping) << pos << " " << key;
        EXPECT_EQ(from_reads, from_mapping) << pos << " " << key;
        EXPECT_EQ(capture.Take(), mapping_records) << pos << " " << key;
      }
    }
  }
}

// Many rounds, each in a child: eight threads look up keys in a plain
// mapped table, searched in place, while its file is shortened step by step
// underneath them. Every lookup gives the right value, or fails after an
// ERROR record on its own thread; none gives a wrong value, none crashes.
thread_local int thread_errors = 0;
bool CountThreadErrors(int severity, const std::string&) {
  if (severity >= logging::LOG_ERROR) ++thread_errors;
  return true;
}

void LookUpWhileShortened(const std::string& original, const Records& records, int round) {
  logging::SetLogMessageHandler(&CountThreadErrors);
  const std::string path = ::testing::TempDir() + "on_disk_shortened_" +
                           std::to_string(getpid()) + "_" + std::to_string(round);
  if (!File::WriteStringToFile(original, path)) exit(10);
  scoped_ptr<TableOverFile> table(MappedTable(path));
  if (table.get() == NULL) exit(11);
  std::atomic<bool> shortening_done(false);
  std::atomic<int> wrong(0);
  std::atomic<int> silent_failures(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t]() {
      std::mt19937 random(round * 8 + t);
      for (int done_rounds = 0; done_rounds < 2;) {
        if (shortening_done.load()) ++done_rounds;
        for (int i = 0; i < 200; ++i) {
          const Record& record = records[random() % records.size()];
          const int errors_before = thread_errors;
          std::string value;
          if (table->Lookup(record.first, &value)) {
            if (value != record.second) ++wrong;
          } else if (thread_errors == errors_before) {
            ++silent_failures;
          }
        }
      }
    });
  }
  std::mt19937 random(round);
  int64 size = static_cast<int64>(original.size());
  for (int cut = 0; cut < 6 && size > 1; ++cut) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 800));
    size = static_cast<int64>(random() % static_cast<uint64>(size));
    if (truncate(path.c_str(), size) != 0) exit(12);
  }
  shortening_done.store(true);
  for (std::thread& thread : threads) thread.join();
  unlink(path.c_str());
  if (wrong.load() != 0) exit(13);
  if (silent_failures.load() != 0) exit(14);
  exit(0);
}

TEST(InPlaceThreadsTest, LookupsWhileTheFileIsShortened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Records records = ManyPagesOfRecords();
  std::string original;
  {
    TableFiles built;
    ASSERT_TRUE(File::ReadFileToString(built.Build(records, kPlain, 1000), &original));
  }
  // The first value of each key: what a lookup gives.
  Records first_values;
  for (const Record& record : records) {
    if (first_values.empty() || first_values.back().first != record.first) {
      first_values.push_back(record);
    }
  }
  for (int round = 0; round < 12; ++round) {
    EXPECT_EXIT(LookUpWhileShortened(original, first_values, round),
                ::testing::ExitedWithCode(0), "")
        << "round " << round;
  }
}

}  // namespace
}  // namespace sstable
}  // namespace file

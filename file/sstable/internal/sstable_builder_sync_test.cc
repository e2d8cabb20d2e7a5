// Builds whose calls to start the write-back of their temporary file, or to
// sync it, fail. This program defines sync_file_range and fsync itself; the
// library reaches the C library's functions through the dynamic linker, so
// its calls come here too. Each definition counts its calls and either passes
// them on to the C library or fails them with EIO.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "base/safe_strerror_posix.h"
#include "base/scoped_ptr.h"
#include "file/file.h"
#include "file/file_base.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_extern.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/internal/unsorted_sstable_builder.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavotable_config.h"

namespace {

// What the definitions below do with a call.
std::atomic<bool> fail_write_back(false);
std::atomic<bool> fail_sync(false);
std::atomic<int> write_back_calls(0);
std::atomic<int> write_back_waits(0);  // calls that asked to wait
std::atomic<int> sync_calls(0);

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags) {
  ++write_back_calls;
  if ((flags & (SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WAIT_AFTER)) != 0) {
    ++write_back_waits;
  }
  if (fail_write_back) {
    errno = EIO;
    return -1;
  }
  typedef int (*Function)(int, off64_t, off64_t, unsigned int);
  static const Function next = Next<Function>("sync_file_range");
  return next(fd, offset, nbytes, flags);
}

extern "C" int fsync(int fd) {
  ++sync_calls;
  if (fail_sync) {
    errno = EIO;
    return -1;
  }
  typedef int (*Function)(int);
  static const Function next = Next<Function>("fsync");
  return next(fd);
}

namespace file {
namespace {

using sstable::test::Option;
using sstable::test::Records;
using ::testing::ElementsAre;

class SyncTest : public test::ScratchDirTest {
 protected:
  SyncTest() {
    fail_write_back = false;
    fail_sync = false;
    write_back_calls = 0;
    write_back_waits = 0;
    sync_calls = 0;
  }
  ~SyncTest() override {
    fail_write_back = false;
    fail_sync = false;
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::vector<std::string> TakeRecords() { return log_.Take(); }
};

// Calls that start the write-back are expected on Linux only.
#if defined(TAVO_MACOS_FLAVOUR)
const bool kStartsWriteBack = false;
#else
const bool kStartsWriteBack = true;
#endif

// 16 MiB in writes of 64 KiB.
void WriteSixteenMiB(FileBase* file) {
  const std::string piece(64 << 10, 'x');
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(file->Write(piece.data(), piece.size()).ok());
}

TEST_F(SyncTest, NewFilesStartTheWriteBackAsTheyGrowOpenedOnesDoNot) {
  scoped_ptr<FileBase> created(FileBase::CreateNew(Path("created")));
  ASSERT_TRUE(created != NULL);
  WriteSixteenMiB(created.get());
  ASSERT_FALSE(HasFatalFailure());
  if (kStartsWriteBack) {
    // Every few MiB, not once at the end, and never waiting.
    EXPECT_GE(write_back_calls, 2);
    EXPECT_LE(write_back_calls, 16);
  } else {
    EXPECT_EQ(0, write_back_calls);
  }
  EXPECT_EQ(0, write_back_waits);
  EXPECT_TRUE(created->Sync().ok());
  EXPECT_EQ(1, sync_calls);

  write_back_calls = 0;
  scoped_ptr<FileBase> opened(FileBase::Open(Path("opened"), FileBase::kWrite));
  ASSERT_TRUE(opened != NULL);
  WriteSixteenMiB(opened.get());
  EXPECT_EQ(0, write_back_calls);
}

TEST_F(SyncTest, FailedWriteBackChangesNothing) {
  fail_write_back = true;
  scoped_ptr<FileBase> created(FileBase::CreateNew(Path("created")));
  ASSERT_TRUE(created != NULL);
  WriteSixteenMiB(created.get());
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(kStartsWriteBack, write_back_calls > 0);
  EXPECT_TRUE(created->Sync().ok());
  created.reset();
  std::string contents;
  ASSERT_TRUE(File::ReadFileToString(Path("created"), &contents));
  EXPECT_TRUE(contents == std::string(16 << 20, 'x'));
  EXPECT_TRUE(log_.records().empty());
}

// Entries of 10-byte keys and 100-byte values that do not compress, `count`
// of them, in key order when `in_order`, else shuffled; some keys come twice.
Records Entries(int count, bool in_order) {
  std::mt19937 rng(count);
  Records entries;
  for (int i = 0; i < count; ++i) {
    const int number = in_order ? i : static_cast<int>((i * 1000003LL) % count);
    char key[11];
    snprintf(key, sizeof(key), "%010d", number - number % 3 / 2);
    std::string value(100, ' ');
    for (char& c : value) c = static_cast<char>(rng());
    entries.push_back(std::make_pair(std::string(key, 10), value));
  }
  return entries;
}

// The ways of building a table from entries.
enum BuildKind { kSorted, kSortAtFlush, kUnsorted };

// Builds `entries` into `path` with the given kind of builder and codec;
// whether Flush succeeded.
bool BuildTable(BuildKind kind, const std::string& path, int codec, const Records& entries) {
  const SSTableBuildOption option = Option(path, codec, 4096);
  scoped_ptr<SSTableBuilder> builder;
  if (kind == kUnsorted) {
    builder.reset(new UnsortedSSTableBuilder(option));
  } else {
    builder.reset(new SingleSSTableBuilder(option, kind == kSorted
                                                       ? SingleSSTableBuilder::kStreamWhileSorted
                                                       : SingleSSTableBuilder::kSortAtFlush));
  }
  for (size_t i = 0; i < entries.size(); ++i) builder->Add(entries[i].first, entries[i].second);
  builder->AddMetaData("meta", "data");
  return builder->Flush();
}

TEST_F(SyncTest, BuildsWhoseWriteBackFailsWriteTheSameTable) {
  // About 12 MiB of records: more than one start of the write-back.
  const int kCount = 100000;
  const struct {
    const char* name;
    BuildKind kind;
    bool in_order;
  } kCases[] = {
      {"streamed", kSorted, true},
      {"sorted at flush", kSortAtFlush, true},
      {"shuffled", kSorted, false},
      {"unsorted builder", kUnsorted, true},
  };
  for (const auto& c : kCases) {
    for (const int codec : {Compression_Codec::kUnCompress, Compression_Codec::kSnappy}) {
      SCOPED_TRACE(testing::Message() << c.name << ", codec " << codec);
      const Records entries = Entries(kCount, c.in_order);
      fail_write_back = false;
      ASSERT_TRUE(BuildTable(c.kind, Path("reference"), codec, entries));
      fail_write_back = true;
      write_back_calls = 0;
      sync_calls = 0;
      ASSERT_TRUE(BuildTable(c.kind, Path("table"), codec, entries));
      EXPECT_EQ(kStartsWriteBack, write_back_calls > 1);
      EXPECT_EQ(1, sync_calls);
      std::string reference;
      std::string table;
      ASSERT_TRUE(File::ReadFileToString(Path("reference"), &reference));
      ASSERT_TRUE(File::ReadFileToString(Path("table"), &table));
      EXPECT_TRUE(table == reference);
      EXPECT_FALSE(FileBase::Exists(Path("table.sstmp")));
      EXPECT_TRUE(log_.records().empty());
    }
  }
  const Records in_order = Entries(kCount, true);
  EXPECT_EQ(in_order, sstable::test::ReadTableFile(Path("table")));
}

TEST_F(SyncTest, FailedSyncFailsTheBuildAndLeavesTheOutputAsItWas) {
  fail_sync = true;
  const std::string error = safe_strerror(EIO);
  for (const BuildKind kind : {kSorted, kSortAtFlush, kUnsorted}) {
    for (const bool in_order : {true, false}) {
      if (kind == kUnsorted && !in_order) continue;
      SCOPED_TRACE(testing::Message() << "kind " << kind << (in_order ? ", in order" : ""));
      const std::string path = Path("table");
      ASSERT_TRUE(File::WriteStringToFile("an older file", path));
      EXPECT_FALSE(BuildTable(kind, path, Compression_Codec::kSnappy, Entries(5000, in_order)));
      EXPECT_THAT(TakeRecords(), ElementsAre("ERROR: fsync error: " + path +
                                             ".sstmp, IO error : " + error));
      std::string contents;
      ASSERT_TRUE(File::ReadFileToString(path, &contents));
      EXPECT_EQ("an older file", contents);
      EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
    }
  }

  // Through the C interface: no table appears.
  const std::string path = Path("records.sst");
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), "kUnCompress");
  ASSERT_TRUE(builder != NULL);
  char value[] = "value";
  const ByteArray record = {value, 5};
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(0, TavoTableBuilderWrite(builder, &record));
  TavoTableBuilderBuild(builder);
  EXPECT_THAT(TakeRecords(),
              ElementsAre("ERROR: fsync error: " + path + ".sstmp, IO error : " + error));
  EXPECT_FALSE(FileBase::Exists(path));
  EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
}

}  // namespace
}  // namespace file

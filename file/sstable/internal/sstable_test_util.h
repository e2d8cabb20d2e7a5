// Test helpers: table files assembled from the format pieces, and paths that
// are not regular files with the check that table readers refuse them.
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_

#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/public/sstable.h"
#include "file/sstable/public/sstable_builder.h"

namespace file {
namespace sstable {
namespace test {

typedef std::pair<std::string, std::string> Record;
typedef std::vector<Record> Records;

// Every codec a table can be written with.
inline constexpr Compression_Codec::CompressionCodec kAllCodecs[] = {
    Compression_Codec::kLzo, Compression_Codec::kZlib, Compression_Codec::kUnCompress,
    Compression_Codec::kGzip, Compression_Codec::kSnappy};

// The build option of a table at `path` with `codec` and `block_size`.
inline SSTableBuildOption Option(const std::string& path, int codec, int block_size) {
  SSTableBuildOption option;
  option.SetPath(path);
  option.SetCompressionCodec(codec);
  option.SetBlockSize(block_size);
  return option;
}

// "key" and `i` in seven digits: keys in the order of their numbers.
inline std::string Key(int i) {
  char key[16];
  snprintf(key, sizeof(key), "key%07d", i);
  return key;
}

// One stored data block with what its index entry and the trailer need.
struct StoredBlock {
  std::string stored;
  std::string first_key;
  int uncompressed_size;
  int records;
};

// The stored block of `records` compressed with `codec`.
inline StoredBlock MakeBlock(const Records& records, Compression_Codec::CompressionCodec codec) {
  DataBlock block(codec);
  for (size_t i = 0; i < records.size(); ++i) block.AddItem(records[i].first, records[i].second);
  StoredBlock stored = {block.ToString(), records.empty() ? std::string() : records[0].first,
                        static_cast<int>(block.GetUncompressedBufferSize()),
                        static_cast<int>(records.size())};
  return stored;
}

// The bytes of a table file: the blocks, the file info with `metadata` as user
// entries, the data index and the trailer.
inline std::string AssembleTable(const std::vector<StoredBlock>& blocks,
                                 Compression_Codec::CompressionCodec codec,
                                 const Records& metadata) {
  std::string file;
  DataIndex index;
  int entries = 0;
  int uncompressed = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    file += blocks[i].stored;
    index.AddDataBlockInfo(static_cast<int>(blocks[i].stored.size()),
                           blocks[i].uncompressed_size, blocks[i].first_key);
    entries += blocks[i].records;
    uncompressed += blocks[i].uncompressed_size;
  }
  FileInfo info;
  for (size_t i = 0; i < metadata.size(); ++i) info.AddItem(metadata[i].first, metadata[i].second);
  FileTrailer trailer;
  trailer.set_file_info_offset(static_cast<int64>(file.size()));
  file += info.ToString();
  trailer.set_data_index_offset(static_cast<int64>(file.size()));
  file += index.ToString();
  trailer.set_data_index_count(static_cast<int32>(blocks.size()));
  trailer.set_total_uncompressed_bytes(uncompressed);
  trailer.set_entry_count(entries);
  trailer.set_compression_codec(codec);
  return file + trailer.ToString();
}

// A table file whose blocks hold the given runs of records.
inline std::string MakeTable(const std::vector<Records>& blocks,
                             Compression_Codec::CompressionCodec codec,
                             const Records& metadata = Records()) {
  std::vector<StoredBlock> stored;
  for (size_t i = 0; i < blocks.size(); ++i) stored.push_back(MakeBlock(blocks[i], codec));
  return AssembleTable(stored, codec, metadata);
}

// The records from `it` on until it is done.
inline Records ReadForwards(SSTable::Iterator* it) {
  Records read;
  for (; !it->done(); it->Next()) read.push_back(Record(it->key(), it->value()));
  return read;
}

// Every record of `table`, forwards.
inline Records ReadAll(const SSTable& table) {
  scoped_ptr<SSTable::Iterator> it(table.NewIterator());
  return ReadForwards(it.get());
}

// Every record of `table`, from its reverse iterator.
inline Records ReadBackwards(const SSTable& table) {
  scoped_ptr<SSTable::Iterator> it(table.NewReverseIterator());
  return ReadForwards(it.get());
}

// The records of the table file at `path`, forwards, read with the on-disk
// reader; empty when it cannot be opened.
inline Records ReadTableFile(const std::string& path) {
  scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
  if (table.get() == NULL) return Records();
  return ReadAll(*table);
}

// In a child process of a death test: lets no file grow beyond `limit`
// bytes (a write past it fails instead of raising SIGXFSZ) and sends log
// records to standard error again, where the death test reads them.
inline void LimitFileSizeForChild(rlim_t limit) {
  logging::SetLogMessageHandler(NULL);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit size_limit;
  size_limit.rlim_cur = limit;
  size_limit.rlim_max = limit;
  setrlimit(RLIMIT_FSIZE, &size_limit);
}

// Runs `call` with a bound on its time: true when it returned false within
// ten seconds (see file::test::ReturnsInTime; `call` captures by value).
inline bool FailsAtOnce(const std::function<bool()>& call) {
  bool succeeded = true;
  return file::test::ReturnsInTime<bool>(call, &succeeded) && !succeeded;
}

// Paths that are not regular files, each with what DescribeNonRegularFile
// calls it: a FIFO without a writer, a FIFO that a writer holds open with
// bytes in it, "/dev/null" (reads empty), "/dev/zero" (reads without end) and
// a directory. The FIFOs are made in a scratch directory of their own,
// removed with the object; ok() is false when they could not be made.
class NonRegularPaths {
 public:
  struct Path {
    std::string path;
    std::string what;
  };

  NonRegularPaths() : read_end_(-1), write_end_(-1) {
    if (!dir_.ok()) return;
    const std::string lonely = dir_.Path("fifo");
    const std::string written = dir_.Path("written_fifo");
    if (mkfifo(lonely.c_str(), 0600) != 0 || mkfifo(written.c_str(), 0600) != 0) return;
    // A read end of its own lets the writer open without waiting.
    read_end_ = open(written.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    write_end_ = open(written.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (read_end_ < 0 || write_end_ < 0 || write(write_end_, "bytes", 5) != 5) return;
    paths_ = {{lonely, "a FIFO"},
              {written, "a FIFO"},
              {"/dev/null", "a character device"},
              {"/dev/zero", "a character device"},
              {dir_.path(), "a directory"}};
  }
  ~NonRegularPaths() {
    if (write_end_ >= 0) close(write_end_);
    if (read_end_ >= 0) close(read_end_);
  }

  bool ok() const { return !paths_.empty(); }
  const std::vector<Path>& paths() const { return paths_; }

 private:
  file::test::ScratchDir dir_;
  int read_end_;
  int write_end_;
  std::vector<Path> paths_;

  DISALLOW_COPY_AND_ASSIGN(NonRegularPaths);
};

// A table reader called on a path, true when it succeeded, and what it logs
// after the open's refusal: `then` followed by the path, when not null.
struct PathReader {
  const char* name;
  std::function<bool(const std::string& path)> read;
  const char* then;
};

// Gives every path of NonRegularPaths to every reader: each must fail within
// ten seconds, with the ERROR "open sstable failed: <path> is <what>, not a
// regular file" and then the reader's own record, if it has one.
inline void ExpectNonRegularPathsRefusedAtOnce(const std::vector<PathReader>& readers) {
  NonRegularPaths paths;
  ASSERT_TRUE(paths.ok());
  for (const NonRegularPaths::Path& p : paths.paths()) {
    for (const PathReader& reader : readers) {
      logging::test::LogCapture capture;
      const std::string path = p.path;
      const std::function<bool(const std::string&)> read = reader.read;
      EXPECT_TRUE(FailsAtOnce([path, read]() { return read(path); })) << reader.name << " " << path;
      std::vector<std::string> expected = {"ERROR: open sstable failed: " + path + " is " + p.what +
                                           ", not a regular file"};
      if (reader.then != NULL) expected.push_back(reader.then + path);
      EXPECT_EQ(expected, capture.Take()) << reader.name << " " << path;
    }
  }
}

}  // namespace test
}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_

// Test helpers: table files assembled from the format pieces.
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_

#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/scoped_ptr.h"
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

}  // namespace test
}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_

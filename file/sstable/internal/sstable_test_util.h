// Test helpers: table files assembled from the format pieces, and a log
// capture that lets failed checks return.
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "file/sstable/internal/sstable_internal.h"

namespace file {
namespace sstable {
namespace test {

typedef std::pair<std::string, std::string> Record;
typedef std::vector<Record> Records;

// Every codec a table can be written with.
inline constexpr Compression_Codec::CompressionCodec kAllCodecs[] = {
    Compression_Codec::kLzo, Compression_Codec::kZlib, Compression_Codec::kUnCompress,
    Compression_Codec::kGzip, Compression_Codec::kSnappy};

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

// Captures log records as "<SEVERITY>: <message>" (first line only) while it
// lives, with the prefix items switched off; every record is consumed, so a
// failed check returns. Not for use from several threads at once.
class LogCapture {
 public:
  LogCapture() { logging::SetLogItems(false, false, false, false, false); }
  ~LogCapture() { logging::SetLogItems(false, true, true, true, false); }

  // The records captured so far, then forgets them.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    const std::vector<logging::test::LogCapture::Record>& records = capture_.records();
    for (size_t i = 0; i < records.size(); ++i) {
      const std::string& text = records[i].text;
      const size_t start = text.find("] ") + 2;
      taken.push_back(std::string(logging::log_severity_names[records[i].severity]) + ": " +
                      text.substr(start, text.find('\n', start) - start));
    }
    capture_.Clear();
    return taken;
  }

  // Whether any record captured so far is FATAL.
  bool HasFatal() const {
    const std::vector<logging::test::LogCapture::Record>& records = capture_.records();
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].severity == logging::LOG_FATAL) return true;
    }
    return false;
  }

 private:
  logging::test::LogCapture capture_;
};

}  // namespace test
}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_TEST_UTIL_H_

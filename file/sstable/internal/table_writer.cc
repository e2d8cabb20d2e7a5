/*
 * Turns added records into the data blocks of one table, and at Finish appends the file info, data
 * index and trailer. Add fills block_ and closes it through WriteBlock once block_full() holds.
 * WriteBlock either writes the block at once or appends its stored image to run_, then enters it
 * in index_ with its first key. index_offset_ sums the stored sizes, so it gives each later piece
 * its offset.
 */
#include "file/sstable/internal/table_writer.h"

#include <string.h>

#include "base/logging.h"

namespace file {
namespace sstable {

namespace {

// The format keeps counts, block sizes and record lengths in 32-bit fields.
const int64 kMaxInt32 = kint32max;
// A record in a data block image: key length, value length, key, value.
const int64 kRecordOverhead = 8;
// With kInRuns, closed blocks are written once they come to this many bytes.
const size_t kRunSize = 256 << 10;

}  // namespace

TableWriter::TableWriter(const SSTableBuildOption& option, BlockWrites writes)
    : codec_(option.GetCompressionCodec()),
      in_runs_(writes == kInRuns),
      block_size_(option.GetBlockSize()),
      block_(new DataBlock(static_cast<Compression_Codec::CompressionCodec>(codec_))),
      index_(new DataIndex),
      is_first_key_(true),
      entry_count_(0),
      total_bytes_(0),
      index_offset_(0),
      index_count_(0),
      key_length_(0),
      value_length_(0) {}

TableWriter::~TableWriter() {}

bool TableWriter::Add(FileBase* file, const base::StringPiece& key,
                      const base::StringPiece& value) {
  // entry_count_ is an int32, so refusing at kint32max keeps it from overflowing; the log states
  // the count that would have been reached.
  if (entry_count_ == kMaxInt32) {
    LOG(ERROR) << "too many entries for one table: " << kMaxInt32 + 1;
    return false;
  }
  // The first block takes its first key here; each later block takes it below, when the previous
  // block is closed.
  if (is_first_key_) {
    first_key_.assign(key.data(), key.size());
    is_first_key_ = false;
  }
  if (block_full()) {
    if (!WriteBlock(file)) return false;
    // The record that closes a block becomes the first record of the next block, so its key
    // becomes first_key_. The block is emptied only after WriteBlock has written or copied its
    // image.
    first_key_.assign(key.data(), key.size());
    block_->ClearItems();
  }
  const int64 record_size = kRecordOverhead + static_cast<int64>(key.size() + value.size());
  // Checked against the block left after any closing above. For example, with 100 bytes already in
  // the block, a record is refused when 8 + key + value exceeds kint32max - kMagicSize - 100, so
  // the image with its magic fits in 32 bits.
  if (record_size > kMaxInt32 - static_cast<int64>(BlockInfo::kMagicSize) -
                        block_->GetUncompressedBufferSize()) {
    LOG(ERROR) << "data block of 2 GiB or more: record of " << record_size << " bytes after "
               << block_->GetUncompressedBufferSize();
    return false;
  }
  key_length_ += key.size();
  value_length_ += value.size();
  block_->AddItem(key, value);
  // Keys of one size follow each other as a rule: copy in place then.
  if (last_key_.size() == key.size()) {
    if (!key.empty()) memcpy(&last_key_[0], key.data(), key.size());
  } else {
    last_key_.assign(key.data(), key.size());
  }
  ++entry_count_;
  return true;
}

bool TableWriter::Finish(FileBase* file, const std::map<std::string, std::string>& metadata) {
  FileTrailer trailer;
  FileInfo file_info;
  for (std::map<std::string, std::string>::const_iterator it = metadata.begin();
       it != metadata.end(); ++it) {
    file_info.AddItem(it->first, it->second);
  }
  // WriteRun after WriteBlock pushes out the last collected run, so index_offset_ equals the bytes
  // in the file when it becomes the file info offset.
  if (!WriteBlock(file) || !WriteRun(file)) return false;

  file_info.set_last_key(last_key_);
  if (entry_count_ != 0) {
    // These are integer averages: 10 records with 95 key bytes give an average key length of 9.
    file_info.set_avg_key_len(static_cast<int32>(key_length_ / entry_count_));
    file_info.set_avg_value_len(static_cast<int32>(value_length_ / entry_count_));
  }
  const int64 file_info_offset = index_offset_;
  const std::string file_info_image = file_info.ToString();
  index_offset_ += file_info_image.size();
  if (!Block::WriteImage(file, file_info_image)) {
    LOG(ERROR) << "fwrite error.";
    return false;
  }
  if (!index_->WriteToFile(file)) {
    LOG(ERROR) << "fwrite error, size: " << index_->ToString().size();
    return false;
  }

  trailer.set_file_info_offset(file_info_offset);
  trailer.set_data_index_offset(index_offset_);
  trailer.set_data_index_count(index_count_);
  // The field keeps only the low 32 bits; readers do not use it.
  trailer.set_total_uncompressed_bytes(static_cast<int32>(total_bytes_));
  trailer.set_entry_count(entry_count_);
  trailer.set_compression_codec(codec_);
  if (!trailer.WriteToFile(file)) {
    LOG(ERROR) << "fwrite error.";
    return false;
  }
  return true;
}

bool TableWriter::WriteBlock(FileBase* file) {
  if (in_runs_) {
    const std::string* const stored = block_->StoredImage();
    if (stored == NULL) {
      LOG(ERROR) << "fwrite error.";
      return false;
    }
    // The image is copied into run_, so clearing the block after this leaves the waiting bytes
    // untouched.
    run_.append(*stored);
    if (run_.size() >= kRunSize && !WriteRun(file)) return false;
  } else if (!block_->WriteToFile(file)) {
    LOG(ERROR) << "fwrite error.";
    return false;
  }
  const int64 compressed_size = block_->GetCompressedBufferSize();
  const int64 uncompressed_size = block_->GetUncompressedBufferSize();
  if (compressed_size > kMaxInt32) {
    LOG(ERROR) << "data block of 2 GiB or more: " << compressed_size << " bytes stored";
    return false;
  }
  index_->AddDataBlockInfo(static_cast<int>(compressed_size), static_cast<int>(uncompressed_size),
                           first_key_);
  total_bytes_ += uncompressed_size;
  index_offset_ += compressed_size;
  ++index_count_;
  return true;
}

bool TableWriter::WriteRun(FileBase* file) {
  if (run_.empty()) return true;
  const bool written = Block::WriteImage(file, run_);
  // The run is cleared even after a failed write, so a later WriteRun does not write it again.
  run_.clear();
  if (!written) LOG(ERROR) << "fwrite error.";
  return written;
}

bool TableWriter::ReadBack(FileBase* file, const RecordSink& sink) {
  // The blocks written lie end to end from offset 0; the index knows where
  // each begins, and the running offset where the last one ends.
  DataIndex written;
  // When no block has been written, the file is not touched, which is why it may be null then.
  if (index_count_ > 0) {
    if (!WriteRun(file)) return false;
    const Status flushed = file->Flush();
    if (!flushed.ok()) {
      LOG(ERROR) << "flush error: " << flushed.ToString();
      return false;
    }
    // A copy of the index, parsed from its image, gives the start of each written block through
    // GetOffset.
    if (!written.FromString(index_->ToString())) return false;
  }
  DataBlock reader(static_cast<Compression_Codec::CompressionCodec>(codec_));
  std::string stored;
  // The loop runs one step past the written blocks for the block still being filled. With 3 blocks
  // written, i from 0 to 2 reads from the file, with block 2 ending at index_offset_, and i = 3
  // decodes block_.
  for (int i = 0; i <= index_count_; ++i) {
    if (i < index_count_) {
      const int64 offset = written.GetOffset(i);
      const int64 end = i + 1 < index_count_ ? written.GetOffset(i + 1) : index_offset_;
      stored.resize(end - offset);
      FileBase::size_type got = 0;
      const Status read = file->ReadAt(offset, end - offset, &stored[0], &got);
      if (!read.ok() || got != end - offset) {
        LOG(ERROR) << "cannot read back the data block at " << offset;
        return false;
      }
    } else {
      // The block being filled; a block without records has an empty image.
      stored = block_->ToString();
      if (stored.empty()) break;
    }
    if (!reader.FromString(stored)) {
      LOG(ERROR) << "cannot read back data block " << i;
      return false;
    }
    std::string key;
    std::string value;
    for (int record = 0; record < reader.GetDataItemSize(); ++record) {
      reader.CopyRecord(record, &key, &value);
      sink(key, value);
    }
  }
  return true;
}

}  // namespace sstable
}  // namespace file

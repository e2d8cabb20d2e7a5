#include "file/sstable/internal/sstable_builder.h"

#include <stdio.h>

#include <algorithm>

#include "base/logging.h"

DEFINE_string(tmp_dir_and_prefix, "/tmp/tmp_sstable",
              "dir and prefix for the CompositedSingleSSTableBuilder's middle temp sstables");
DEFINE_string(temp_sstable_dir, "/tmp",
              "dir for the temp sstable file that is generated in sstable building phrase");
DEFINE_string(codec, "lzo", "codec used, may be zlib, none, lzo");
DEFINE_bool(output_path_as_temp_sstable_dir, true, "use sstable output path for temp sstable dir");

namespace file {

namespace {

// The format keeps counts, block sizes and record lengths in 32-bit fields.
const int64 kMaxInt32 = kint32max;
// A record in a data block image: key length, value length, key, value.
const int64 kRecordOverhead = 8;

}  // namespace

bool CompairString(const SSTableEntry* a, const SSTableEntry* b) { return a->first < b->first; }

SingleSSTableBuilder::SingleSSTableBuilder(const SSTableBuildOption& option)
    : SSTableBuilder(option),
      block_(new sstable::DataBlock(
          static_cast<Compression_Codec::CompressionCodec>(option.GetCompressionCodec()))),
      index_(new sstable::DataIndex),
      entry_count_(0),
      total_bytes_(0),
      index_offset_(0),
      index_count_(0),
      key_length_(0),
      value_length_(0),
      file_info_offset_(0),
      flushed_(false) {
  CHECK(!option_.GetPath().empty());
}

SingleSSTableBuilder::~SingleSSTableBuilder() {}

bool SingleSSTableBuilder::Add(const std::string& key, const std::string& value) {
  d_data_.emplace_back(key, value);
  return true;
}

void SingleSSTableBuilder::AddMetaData(const std::string& key, const std::string& value) {
  file_info_meta_.insert(std::make_pair(key, value));
}

bool SingleSSTableBuilder::Flush() {
  CHECK(!flushed_) << "do not flush twice!";
  if (flushed_) return false;
  flushed_ = true;

  data_index_.reserve(d_data_.size());
  for (std::deque<SSTableEntry>::const_iterator it = d_data_.begin(); it != d_data_.end(); ++it) {
    data_index_.push_back(&*it);
  }
  // Entries often come in key order already (the C interface numbers them
  // that way): one pass tells, and the sort, whose result would be the same
  // order, is skipped.
  if (!std::is_sorted(data_index_.begin(), data_index_.end(), CompairString)) {
    std::stable_sort(data_index_.begin(), data_index_.end(), CompairString);
  }

  // One temporary path for the whole build, whatever the flags do meanwhile.
  const std::string temp_path = GetTempSSTablePath(option_.GetPath());
  if (!WriteTable(temp_path)) {
    file_base_.reset();
    remove(temp_path.c_str());
    return false;
  }
  return MoveToRealPath(temp_path, option_.GetPath());
}

bool SingleSSTableBuilder::WriteTable(const std::string& temp_path) {
  sstable::FileTrailer trailer;
  sstable::FileInfo file_info;
  if (data_index_.empty()) {
    LOG(WARNING) << "SingleSSTableBuilder flush with no data, just ignore.";
    return false;
  }
  if (data_index_.size() > static_cast<uint64>(kMaxInt32)) {
    LOG(ERROR) << "too many entries for one table: " << data_index_.size();
    return false;
  }
  file_base_.reset(FileBase::Open(temp_path, FileBase::kWrite));
  if (file_base_.get() == NULL) {
    LOG(ERROR) << "open file error: " << temp_path;
    return false;
  }

  first_key_ = data_index_.front()->first;
  last_key_ = data_index_.back()->first;
  for (size_t i = 0; i < data_index_.size(); ++i) {
    const SSTableEntry& entry = *data_index_[i];
    const int64 block_size = block_->GetUncompressedBufferSize();
    // Only a block that holds a record is closed: a block size smaller than
    // the first record must not produce an empty first block.
    if (block_size > 0 && static_cast<uint64>(block_size) >= option_.GetBlockSize()) {
      if (!WriteBlock()) return false;
      first_key_ = entry.first;
      block_->ClearItems();
    }
    const int64 record_size =
        kRecordOverhead + static_cast<int64>(entry.first.size() + entry.second.size());
    if (record_size > kMaxInt32 - static_cast<int64>(sstable::BlockInfo::kMagicSize) -
                          block_->GetUncompressedBufferSize()) {
      LOG(ERROR) << "data block of 2 GiB or more: record of " << record_size
                 << " bytes after " << block_->GetUncompressedBufferSize();
      return false;
    }
    key_length_ += entry.first.size();
    value_length_ += entry.second.size();
    block_->AddItem(entry.first, entry.second);
    ++entry_count_;
  }

  for (std::map<std::string, std::string>::const_iterator it = file_info_meta_.begin();
       it != file_info_meta_.end(); ++it) {
    file_info.AddItem(it->first, it->second);
  }
  if (!WriteBlock()) return false;

  file_info.set_last_key(last_key_);
  if (entry_count_ != 0) {
    file_info.set_avg_key_len(static_cast<int32>(key_length_ / entry_count_));
    file_info.set_avg_value_len(static_cast<int32>(value_length_ / entry_count_));
  }
  file_info_offset_ = index_offset_;
  index_offset_ += file_info.ToString().size();
  if (!file_info.WriteToFile(file_base_.get())) {
    LOG(ERROR) << "fwrite error.";
    return false;
  }
  if (!index_->WriteToFile(file_base_.get())) {
    LOG(ERROR) << "fwrite error, size: " << index_->ToString().size();
    return false;
  }

  trailer.set_file_info_offset(file_info_offset_);
  trailer.set_data_index_offset(index_offset_);
  trailer.set_data_index_count(index_count_);
  // The field keeps only the low 32 bits; readers do not use it.
  trailer.set_total_uncompressed_bytes(static_cast<int32>(total_bytes_));
  trailer.set_entry_count(entry_count_);
  trailer.set_compression_codec(option_.GetCompressionCodec());
  if (!trailer.WriteToFile(file_base_.get())) {
    LOG(ERROR) << "fwrite error.";
    return false;
  }
  return CloseTempFile(&file_base_, temp_path);
}

bool SingleSSTableBuilder::WriteBlock() {
  if (!block_->WriteToFile(file_base_.get())) {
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

}  // namespace file

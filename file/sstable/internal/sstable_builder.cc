#include "file/sstable/internal/sstable_builder.h"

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

// The format keeps the entry count in a 32-bit field.
const int64 kMaxInt32 = kint32max;

}  // namespace

bool CompairString(const SSTableEntry* a, const SSTableEntry* b) { return a->first < b->first; }

SingleSSTableBuilder::SingleSSTableBuilder(const SSTableBuildOption& option)
    : SSTableBuilder(option), writer_(new sstable::TableWriter(option)), flushed_(false) {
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
    DiscardTempFile(&file_base_, temp_path);
    return false;
  }
  return MoveToRealPath(temp_path, option_.GetPath());
}

bool SingleSSTableBuilder::WriteTable(const std::string& temp_path) {
  if (data_index_.empty()) {
    LOG(WARNING) << "SingleSSTableBuilder flush with no data, just ignore.";
    return false;
  }
  if (data_index_.size() > static_cast<uint64>(kMaxInt32)) {
    LOG(ERROR) << "too many entries for one table: " << data_index_.size();
    return false;
  }
  if (!OpenTempFile(temp_path, &file_base_)) return false;
  for (size_t i = 0; i < data_index_.size(); ++i) {
    if (!writer_->Add(file_base_.get(), data_index_[i]->first, data_index_[i]->second)) {
      return false;
    }
  }
  if (!writer_->Finish(file_base_.get(), file_info_meta_)) return false;
  return CloseTempFile(&file_base_, temp_path);
}

}  // namespace file

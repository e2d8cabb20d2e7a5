#include "file/sstable/internal/sstable_builder.h"

#include <string.h>

#include <algorithm>

#include "base/byte_order.h"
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
// The sort buffer's chunk size; a larger entry gets a chunk of its own.
const size_t kChunkSize = 1 << 20;

}  // namespace

bool CompairString(const SSTableEntry* a, const SSTableEntry* b) { return a->first < b->first; }

SortBuffer::SortBuffer() : free_(NULL), left_(0) {}

SortBuffer::~SortBuffer() {
  for (size_t i = 0; i < chunks_.size(); ++i) delete[] chunks_[i];
}

bool SortBuffer::Add(const base::StringPiece& key, const base::StringPiece& value) {
  if (key.size() > kuint32max || value.size() > kuint32max) return false;
  char* data = Allocate(key.size() + value.size());
  if (!key.empty()) memcpy(data, key.data(), key.size());
  if (!value.empty()) memcpy(data + key.size(), value.data(), value.size());
  const Entry entry = {data, static_cast<uint32>(key.size()), static_cast<uint32>(value.size())};
  entries_.push_back(entry);
  return true;
}

// Whether the key of `a` sorts before the key of `b` (bytes as unsigned
// values, a proper prefix first). Keys of eight bytes or more are told apart
// by their first eight, read in place as one big-endian number, as a rule.
bool SortBuffer::KeyLess(const Entry& a, const Entry& b) {
  if (a.key_size >= 8 && b.key_size >= 8) {
    uint64 a_head;
    uint64 b_head;
    memcpy(&a_head, a.data, 8);
    memcpy(&b_head, b.data, 8);
    if (a_head != b_head) return be64toh(a_head) < be64toh(b_head);
    return base::StringPiece(a.data + 8, a.key_size - 8) <
           base::StringPiece(b.data + 8, b.key_size - 8);
  }
  return base::StringPiece(a.data, a.key_size) < base::StringPiece(b.data, b.key_size);
}

void SortBuffer::Sort() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return KeyLess(a, b); });
}

base::StringPiece SortBuffer::key(size_t i) const {
  return base::StringPiece(entries_[i].data, entries_[i].key_size);
}

base::StringPiece SortBuffer::value(size_t i) const {
  return base::StringPiece(entries_[i].data + entries_[i].key_size, entries_[i].value_size);
}

char* SortBuffer::Allocate(size_t size) {
  if (size > left_) {
    const size_t chunk = size > kChunkSize ? size : kChunkSize;
    chunks_.push_back(new char[chunk]);
    free_ = chunks_.back();
    left_ = chunk;
  }
  char* data = free_;
  free_ += size;
  left_ -= size;
  return data;
}

SingleSSTableBuilder::SingleSSTableBuilder(const SSTableBuildOption& option)
    : SingleSSTableBuilder(option, kStreamWhileSorted) {}

SingleSSTableBuilder::SingleSSTableBuilder(const SSTableBuildOption& option, InputMode mode)
    : SSTableBuilder(option),
      writer_(new sstable::TableWriter(option, sstable::TableWriter::kInRuns)),
      streaming_(mode == kStreamWhileSorted),
      failed_(false),
      flushed_(false) {
  CHECK(!option_.GetPath().empty());
}

SingleSSTableBuilder::~SingleSSTableBuilder() {}

bool SingleSSTableBuilder::Add(const std::string& key, const std::string& value) {
  AddPiece(key, value);
  return true;
}

void SingleSSTableBuilder::AddPiece(const base::StringPiece& key,
                                    const base::StringPiece& value) {
  if (flushed_ || failed_) return;
  if (streaming_) {
    Stream(key, value);
  } else {
    Keep(key, value);
  }
}

void SingleSSTableBuilder::Stream(const base::StringPiece& key, const base::StringPiece& value) {
  if (writer_->entry_count() > 0 && key < base::StringPiece(writer_->last_key())) {
    StopStreaming();
  } else if (writer_->block_full() && !OpenStreamFile()) {
    // The entries are kept; Flush tries the file again and reports it.
    StopStreaming();
  }
  if (!streaming_) {
    Keep(key, value);
    return;
  }
  if (key.empty() && value.empty()) empty_entries_.push_back(writer_->entry_count());
  if (!writer_->Add(StreamFile(), key, value)) {
    failed_ = true;
    if (StreamFile() != NULL) temp_file_->Discard();
  }
}

bool SingleSSTableBuilder::OpenStreamFile() {
  return TempFile()->file() != NULL || TempFile()->Create();
}

sstable::TableTempFile* SingleSSTableBuilder::TempFile() {
  // One temporary path for the whole build, whatever the flags do meanwhile.
  if (temp_file_.get() == NULL) {
    temp_file_.reset(new sstable::TableTempFile(GetTempSSTablePath(option_.GetPath())));
  }
  return temp_file_.get();
}

FileBase* SingleSSTableBuilder::StreamFile() const {
  return temp_file_.get() == NULL ? NULL : temp_file_->file();
}

void SingleSSTableBuilder::StopStreaming() {
  streaming_ = false;
  size_t next_empty = 0;
  int32 position = 0;
  const bool read = writer_->ReadBack(
      StreamFile(), [&](const base::StringPiece& key, const base::StringPiece& value) {
        for (; next_empty < empty_entries_.size() && empty_entries_[next_empty] == position;
             ++next_empty, ++position) {
          Keep(base::StringPiece(), base::StringPiece());
        }
        Keep(key, value);
        ++position;
      });
  for (; next_empty < empty_entries_.size(); ++next_empty) {
    Keep(base::StringPiece(), base::StringPiece());
  }
  std::vector<int32>().swap(empty_entries_);
  if (StreamFile() != NULL) temp_file_->Discard();
  writer_.reset(new sstable::TableWriter(option_, sstable::TableWriter::kInRuns));
  if (!read) failed_ = true;
}

void SingleSSTableBuilder::Keep(const base::StringPiece& key, const base::StringPiece& value) {
  if (failed_) return;
  if (!sorted_.Add(key, value)) {
    LOG(ERROR) << "data block of 2 GiB or more: record of " << key.size() + value.size() + 8
               << " bytes";
    failed_ = true;
  }
}

void SingleSSTableBuilder::AddMetaData(const std::string& key, const std::string& value) {
  file_info_meta_.insert(std::make_pair(key, value));
}

bool SingleSSTableBuilder::Flush() {
  CHECK(!flushed_) << "do not flush twice!";
  if (flushed_) return false;
  flushed_ = true;

  sstable::TableTempFile* const temp_file = TempFile();
  bool written = false;
  if (failed_) {
    written = false;
  } else if (streaming_ && writer_->entry_count() > 0) {
    written = OpenTableFile() && writer_->Finish(temp_file->file(), file_info_meta_);
  } else {
    written = WriteSortedTable();
  }
  if (!written) {
    temp_file->Discard();
    return false;
  }
  return temp_file->Commit(option_.GetPath());
}

bool SingleSSTableBuilder::OpenTableFile() {
  if (temp_file_->file() != NULL || temp_file_->Create()) return true;
  LOG(ERROR) << "open file error: " << temp_file_->path();
  return false;
}

bool SingleSSTableBuilder::WriteSortedTable() {
  if (sorted_.size() == 0) {
    LOG(WARNING) << "SingleSSTableBuilder flush with no data, just ignore.";
    return false;
  }
  if (sorted_.size() > static_cast<uint64>(kMaxInt32)) {
    LOG(ERROR) << "too many entries for one table: " << sorted_.size();
    return false;
  }
  if (!OpenTableFile()) return false;
  sorted_.Sort();
  for (size_t i = 0; i < sorted_.size(); ++i) {
    if (!writer_->Add(temp_file_->file(), sorted_.key(i), sorted_.value(i))) return false;
  }
  return writer_->Finish(temp_file_->file(), file_info_meta_);
}

}  // namespace file

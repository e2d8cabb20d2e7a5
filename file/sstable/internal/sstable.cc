#include "file/sstable/internal/sstable.h"

#include "base/logging.h"
#include "file/sstable/internal/in_memory_sstable.h"
#include "file/sstable/internal/on_disk_sstable.h"

namespace file {

namespace {

// The iterator of a kind that cannot iterate backwards, after its fatal check
// has returned: done from the start.
class DoneIterator : public SSTable::Iterator {
 public:
  DoneIterator() {}
  void Next() override {}
  void SeekKey(const std::string&) override {}
};

bool InRange(int64 value, int64 low, int64 high) { return value >= low && value <= high; }

// Reads exactly the `length` bytes at `offset` into `buffer` with one
// positioned read; false when they do not all come.
bool ReadExactly(const FileBase* file, int64 offset, int64 length, char* buffer) {
  if (length == 0) return true;
  int64 got = 0;
  return file->ReadAt(offset, length, buffer, &got).ok() && got == length;
}

// Logs why `path` cannot be opened as a table: "open sstable failed: " and
// the path, and what it is when it is not a regular file (the tables' open,
// FileBase::OpenRegularFile, refuses those at once rather than wait on a
// FIFO or a device).
void LogOpenFailure(const std::string& path) {
  const std::string what = DescribeNonRegularFile(path);
  if (what.empty()) {
    LOG(ERROR) << "open sstable failed: " << path;
  } else {
    LOG(ERROR) << "open sstable failed: " << path << " is " << what << ", not a regular file";
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// SSTable::Impl

SSTable::Impl::Impl()
    : file_trailer_(new sstable::FileTrailer),
      data_index_(new sstable::DataIndex),
      file_info_(new sstable::FileInfo) {}

SSTable::Impl::~Impl() {}

bool SSTable::Impl::LoadFileInfo(FileBase* file, sstable::DataIndex* data_index,
                                 sstable::FileInfo* file_info,
                                 sstable::FileTrailer* trailer) {
  const int64 trailer_size = sstable::FileTrailer::TrailerSize();
  const Status status = file->Seek(-trailer_size, FileBase::kSeekEnd);
  if (!status.ok()) {
    LOG(ERROR) << status.ToString();
    return false;
  }
  // Every offset below is checked against the data part of the file, which
  // ends where the trailer starts. Each piece is read with one exact
  // positioned read, the data index straight into the index.
  const int64 limit = file->Position();
  std::string bytes(static_cast<size_t>(trailer_size), '\0');
  if (limit < 0 || !ReadExactly(file, limit, trailer_size, &bytes[0])) {
    LOG(ERROR) << "Read file trailer failed.";
    return false;
  }
  if (!trailer->FromString(bytes)) {
    LOG(ERROR) << "parse file trailer failed, invalid format!";
    return false;
  }
  if (file_info == NULL) return true;

  const int64 file_info_offset = trailer->get_file_info_offset();
  const int64 data_index_offset = trailer->get_data_index_offset();
  if (!InRange(file_info_offset, 0, limit) || !InRange(data_index_offset, 0, limit)) {
    LOG(ERROR) << "read file info failed";
    return false;
  }
  const int64 file_info_length = data_index_offset - file_info_offset;
  if (file_info_length < 0) {
    LOG(ERROR) << "get invalid file info length: " << file_info_length;
    return false;
  }
  bytes.resize(static_cast<size_t>(file_info_length));
  if (!ReadExactly(file, file_info_offset, file_info_length, &bytes[0])) {
    LOG(ERROR) << "read file info failed";
    return false;
  }
  if (!file_info->FromString(bytes)) {
    LOG(ERROR) << "parse file info failed, invalid format!";
    return false;
  }
  if (data_index == NULL) return true;

  // The data index ends at the meta index, when there is one, otherwise at
  // the trailer.
  const int64 meta_index_offset = trailer->get_meta_index_offset();
  VLOG(4) << "data index offset: " << data_index_offset;
  if (meta_index_offset != 0 && !InRange(meta_index_offset, 0, limit)) {
    LOG(ERROR) << "fread failed.";
    return false;
  }
  const int64 index_length =
      (meta_index_offset != 0 ? meta_index_offset : limit) - data_index_offset;
  VLOG(2) << "index_length: " << index_length;
  if (index_length < 0) {
    LOG(ERROR) << "get invalid data index length: " << index_length;
    return false;
  }
  if (!ReadExactly(file, data_index_offset, index_length,
                   data_index->PrepareImage(static_cast<size_t>(index_length)))) {
    LOG(ERROR) << "fread failed.";
    return false;
  }
  // An empty image is an index without entries; anything else must parse,
  // and every block must lie in the data part, each starting where the one
  // before it started or later.
  const bool valid = index_length == 0 || data_index->ParseImage();
  if (!valid || !data_index->OffsetsAscendTo(file_info_offset)) {
    LOG(ERROR) << "parse data index failed, invalid format.";
    return false;
  }
  return true;
}

bool SSTable::Impl::LoadFile(const std::string& path) {
  // A loaded Impl fails the check of the other LoadFile without opening the
  // file again.
  return LoadFile(path, file_base_.get() != NULL ? NULL : FileBase::OpenRegularFile(path));
}

bool SSTable::Impl::LoadFile(const std::string& path, FileBase* file) {
  scoped_ptr<FileBase> opened(file);
  CHECK(!file_base_.get()) << "the sstable is already opened.";
  if (file_base_.get() != NULL) return false;
  path_ = path;
  file_base_.reset(opened.release());
  if (file_base_.get() == NULL) {
    LogOpenFailure(path);
    return false;
  }
  if (!LoadFileInfo(file_base_.get(), data_index_.get(), file_info_.get(),
                    file_trailer_.get())) {
    return false;
  }
  const int codec = file_trailer_->get_compression_codec();
  if (codec < Compression_Codec::kLzo || codec > Compression_Codec::kSnappy) {
    LOG(ERROR) << "invalid compression codec: " << codec;
    return false;
  }
  block_source_.reset(new sstable::BlockSource(path_, file_base_.get(), data_index_.get(),
                                               file_trailer_.get()));
  return true;
}

void SSTable::Impl::AllowMapping() { block_source_->AllowMapping(); }

bool SSTable::Impl::LoadDataBlock(int block_id, sstable::DataBlock* block) const {
  return block_source_.get() != NULL && block_source_->ReadQuietly(block_id, block);
}

std::string SSTable::Impl::GetMetaData(const std::string& key) const {
  return FindValue(key, file_info_->meta_items);
}

void SSTable::Impl::IterMetaData(
    base::ResultCallback2<bool, const std::string&, const std::string&>* callback) const {
  for (size_t i = 0; i < file_info_->meta_items.size(); ++i) {
    if (!callback->Run(file_info_->meta_items[i].first, file_info_->meta_items[i].second)) {
      return;
    }
  }
}

int SSTable::Impl::EntryCount() const { return file_trailer_->get_entry_count(); }

Status SSTable::Impl::GetStatus() const {
  return block_source_.get() != NULL ? block_source_->GetStatus() : Status::OK();
}

std::string SSTable::Impl::FindValue(
    const std::string& key, const std::vector<std::pair<std::string, std::string> >& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].first == key) return items[i].second;
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// SSTable

SSTable::SSTable() : impl_(new Impl) {}

SSTable::~SSTable() {}

SSTable* SSTable::Open(const std::string& path, Type type) {
  scoped_ptr<SSTable> table;
  switch (type) {
    case ON_DISK:
      table.reset(new sstable::OnDiskSSTable);
      break;
    case IN_MEMORY:
      table.reset(new sstable::InMemorySSTable);
      break;
    default:
      CHECK(false) << "invalid sstable type: " << type;
      return NULL;
  }
  if (!table->impl_->LoadFile(path)) return NULL;
  table->Init();
  return table.release();
}

bool SSTable::GetMetaData(const std::string& path, const std::string& key,
                          std::string* value) {
  scoped_ptr<FileBase> file(FileBase::OpenRegularFile(path));
  if (file.get() == NULL) {
    LogOpenFailure(path);
    return false;
  }
  sstable::FileTrailer trailer;
  sstable::FileInfo file_info;
  if (!Impl::LoadFileInfo(file.get(), NULL, &file_info, &trailer)) return false;
  *value = Impl::FindValue(key, file_info.meta_items);
  return !value->empty();
}

bool SSTable::GetEntryCount(const std::string& path, int* count) {
  scoped_ptr<FileBase> file(FileBase::OpenRegularFile(path));
  if (file.get() == NULL) {
    LogOpenFailure(path);
    return false;
  }
  sstable::FileTrailer trailer;
  if (!Impl::LoadFileInfo(file.get(), NULL, NULL, &trailer)) return false;
  *count = trailer.get_entry_count();
  return true;
}

void SSTable::Init() {}

std::string SSTable::GetMetaData(const std::string& key) const {
  return impl_->GetMetaData(key);
}

void SSTable::IterMetaData(
    base::ResultCallback2<bool, const std::string&, const std::string&>* callback) const {
  impl_->IterMetaData(callback);
}

int SSTable::EntryCount() const { return impl_->EntryCount(); }

SSTable::Iterator* SSTable::NewIterator() const { return Seek(std::string()); }

SSTable::Iterator* SSTable::NewReverseIterator() const {
  LOG(FATAL) << "NewReverseIterator not supported!";
  return new DoneIterator;
}

bool SSTable::Lookup(const std::string& key, std::string* value) const {
  scoped_ptr<Iterator> iter(Seek(key));
  if (iter->done() || iter->key_piece() != key) return false;
  const base::StringPiece found = iter->value_piece();
  value->assign(found.data(), found.size());
  return true;
}

const std::string& SSTable::GetPath() const { return impl_->path(); }

Status SSTable::GetStatus() const { return impl_->GetStatus(); }

}  // namespace file

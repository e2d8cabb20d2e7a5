#include "file/sstable/internal/block_source.h"

#include <string.h>

#include <algorithm>

#include "base/logging.h"
#include "base/scoped_ptr.h"
#include "base/string_util.h"

namespace file {
namespace sstable {

namespace {

// The calling thread's codec object for `codec` (0 to 4), made at first use;
// null for kUnCompress. A codec object serves one call at a time, and a
// thread makes one call at a time.
util::Compression* ThreadCodec(Compression_Codec::CompressionCodec codec) {
  static thread_local scoped_ptr<util::Compression> codecs[Compression_Codec::kSnappy + 1];
  if (codec == Compression_Codec::kUnCompress || codec < 0 || codec > Compression_Codec::kSnappy) {
    return NULL;
  }
  scoped_ptr<util::Compression>& slot = codecs[codec];
  if (slot.get() == NULL) slot.reset(NewBlockCodec(codec));
  return slot.get();
}

// The calling thread's buffer for the stored bytes of a compressed block,
// reused from read to read so that its pages are touched once.
std::string* ThreadScratch() {
  static thread_local std::string scratch;
  return &scratch;
}

// The most room a thread keeps for values found in place when it searches
// smaller blocks.
const size_t kMaxKeptValueRoom = 1 << 20;

// The calling thread's room for a value found in place, as large as the
// largest block searched.
std::string* ThreadValueRoom() {
  static thread_local std::string room;
  return &room;
}

// What a search of a plain block in place works with: set before the visit,
// written by it only where it was prepared to be written.
struct InPlaceSearch {
  const std::string* key;
  char* value_room;  // room for the block's size, for the value found
  DataBlock::ImageSearchOutcome outcome;
  DataBlock::ImageRecord found;
};

// The visit of the block in the mapping (see MappedFile::Visit).
void SearchBlockInPlace(const char* bytes, size_t n, void* arg) {
  InPlaceSearch* const search = static_cast<InPlaceSearch*>(arg);
  search->outcome = DataBlock::SearchImage(bytes, n, *search->key, &search->found);
  if (search->outcome == DataBlock::kImageKeyFound) {
    memcpy(search->value_room, bytes + search->found.value_offset, search->found.value_size);
  }
}

}  // namespace

BlockSource::BlockSource(const std::string& path, FileBase* file, const DataIndex* data_index,
                         const FileTrailer* trailer)
    : path_(path),
      file_(file),
      data_index_(data_index),
      trailer_(trailer),
      codec_(trailer->get_compression_codec()),
      may_map_(false),
      mapping_(NULL),
      block_uses_(0),
      failed_(false) {}

BlockSource::~BlockSource() { delete mapping_.load(std::memory_order_acquire); }

bool BlockSource::MapFile() const {
  base::MutexLock lock(&map_mu_);
  if (mapping() != NULL) return true;
  MappedFile* const mapping = file_->MapReadOnly();
  if (mapping == NULL) return false;
  mapping_.store(mapping, std::memory_order_release);
  return true;
}

void BlockSource::CountBlockUse() const {
  // Past the run the count is only read, so that threads reading a table
  // that stays unmapped do not all write one counter.
  if (!may_map_ || block_uses_.load(std::memory_order_relaxed) >= kReadsBeforeMapping ||
      mapping() != NULL) {
    return;
  }
  if (block_uses_.fetch_add(1, std::memory_order_relaxed) + 1 == kReadsBeforeMapping) MapFile();
}

void BlockSource::Prefetch(int block_id) const {
  const MappedFile* const mapped_file = mapping();
  int64 begin;
  int64 end;
  if (mapped_file == NULL || block_id < 0 || block_id >= block_count() ||
      !BlockRange(block_id, &begin, &end)) {
    return;
  }
  mapped_file->Prefetch(begin, static_cast<size_t>(end - begin));
}

bool BlockSource::FindInPlace(int block_id, const std::string& key,
                              DataBlock::ImageSearchOutcome* outcome,
                              base::StringPiece* value) const {
  const MappedFile* const mapped_file = mapping();
  int64 begin;
  int64 end;
  if (codec_ != Compression_Codec::kUnCompress || mapped_file == NULL ||
      !BlockRange(block_id, &begin, &end)) {
    return false;
  }
  // The value cannot be longer than its block: room for the whole block is
  // made before the visit, which may not allocate.
  std::string* const room = ThreadValueRoom();
  const size_t size = static_cast<size_t>(end - begin);
  // The room grows to the largest block searched, and is given back after
  // an unusually large one.
  if (room->size() < size || room->size() > std::max(size, kMaxKeptValueRoom)) {
    std::string(size, '\0').swap(*room);
  }
  InPlaceSearch search;
  search.key = &key;
  search.value_room = size == 0 ? NULL : &(*room)[0];
  search.outcome = DataBlock::kImageDamaged;
  if (!mapped_file->Visit(begin, size, &SearchBlockInPlace, &search) ||
      !mapped_file->Holds(begin, size)) {
    return false;
  }
  if (search.outcome == DataBlock::kImageDamaged) return false;
  *outcome = search.outcome;
  if (search.outcome == DataBlock::kImageKeyFound) {
    *value = base::StringPiece(room->data(), search.found.value_size);
  }
  return true;
}

bool BlockSource::BlockRange(int block_id, int64* begin, int64* end) const {
  const int blocks = data_index_->GetBlockSize();
  CHECK(block_id >= 0 && block_id < data_index_->GetBlockSize())
      << "invalid block_id: " << block_id;
  if (block_id < 0 || block_id >= blocks) return false;
  *begin = data_index_->GetOffset(block_id);
  *end = block_id + 1 < blocks ? data_index_->GetOffset(block_id + 1)
                               : trailer_->get_file_info_offset();
  return *begin <= *end;
}

bool BlockSource::Read(int block_id, DataBlock* block) const {
  bool read;
  if (Load(block_id, block, &read)) return true;
  if (read) DecodeFailed(block_id);
  return false;
}

bool BlockSource::ReadQuietly(int block_id, DataBlock* block) const {
  bool read;
  return Load(block_id, block, &read);
}

bool BlockSource::Decode(int block_id, const char* stored, size_t size, DataBlock* block) const {
  if (block->Decode(stored, size, ThreadCodec(codec_))) return true;
  DecodeFailed(block_id);
  return false;
}

bool BlockSource::Load(int block_id, DataBlock* block, bool* read) const {
  *read = false;
  int64 begin;
  int64 end;
  if (!BlockRange(block_id, &begin, &end)) return false;
  const int64 length = end - begin;
  util::Compression* const codec = ThreadCodec(codec_);
  if (codec == NULL) {
    // A plain block is read straight into its image.
    if (!ReadBytes(block_id, begin, length, block->PrepareImage(static_cast<size_t>(length)))) {
      return false;
    }
    *read = true;
    return block->ParseImage();
  }
  std::string* const stored = ThreadScratch();
  stored->resize(static_cast<size_t>(length));
  if (!ReadBytes(block_id, begin, length, length == 0 ? NULL : &(*stored)[0])) return false;
  *read = true;
  return block->Decode(stored->data(), stored->size(), codec);
}

bool BlockSource::ReadBytes(int block_id, int64 offset, int64 length, char* buffer) const {
  int64 got;
  return ReadAtLeast(block_id, offset, length, length, buffer, &got);
}

bool BlockSource::ReadAtLeast(int block_id, int64 offset, int64 length, int64 needed,
                              char* buffer, int64* got) const {
  *got = 0;
  if (length == 0) return true;
  // Bytes copied from the mapping that it cannot show the file still holds
  // (those of its last page, or of a file shortened since it was mapped)
  // are read again with a positioned read, which tells what the file holds.
  const MappedFile* const mapped_file = mapping();
  if (mapped_file != NULL) {
    // The line that Holds touches is on its way while the bytes are copied.
    mapped_file->Prefetch(offset + length - 1, 1);
    if (mapped_file->Read(offset, static_cast<size_t>(length), buffer) &&
        mapped_file->Holds(offset, static_cast<size_t>(length))) {
      *got = length;
      return true;
    }
  }
  Status status = file_->ReadAt(offset, length, buffer, got);
  if (status.ok() && *got >= needed) return true;
  if (status.ok()) {
    // The file ends before the block does: it was shortened since the open.
    status = Status::IOError(StringPrintf("read %lld of %lld bytes at offset %lld",
                                          static_cast<long long>(*got),
                                          static_cast<long long>(needed),
                                          static_cast<long long>(offset)));
  }
  ReadFailed(block_id, status);
  return false;
}

Status BlockSource::GetStatus() const {
  if (!failed_.load(std::memory_order_acquire)) return Status::OK();
  base::MutexLock lock(&status_mu_);
  return status_;
}

void BlockSource::ReadFailed(int block_id, const Status& status) const {
  LOG(ERROR) << "cannot read data block " << block_id << " of " << path_ << ": "
             << status.ToString();
  base::MutexLock lock(&status_mu_);
  status_ = status;
  failed_.store(true, std::memory_order_release);
}

void BlockSource::DecodeFailed(int block_id) const {
  LOG(ERROR) << "cannot decode data block " << block_id << " of " << path_;
}

}  // namespace sstable
}  // namespace file

#include "file/sstable/internal/on_disk_sstable.h"

#include <limits>

#include "base/logging.h"

DEFINE_int32(on_disk_sstable_block_cache, 128,
             "max # of item in the block cache for one on disk sstable");

namespace file {
namespace sstable {

namespace {

// The block number of an iterator that holds no block.
const int kNoBlock = std::numeric_limits<int>::min();

// Makes block `block_id` the one held in *block: kept as it is when it is
// already held, loaded otherwise. When loading fails nothing is held.
bool HoldBlock(const OnDiskSSTable* table, int block_id, base::shared_ptr<DataBlock>* block,
               int* block_idx) {
  if (*block_idx == block_id && block->get() != NULL) return true;
  *block = table->LoadDiskDataBlock(block_id);
  *block_idx = block->get() != NULL ? block_id : kNoBlock;
  return block->get() != NULL;
}

}  // namespace

// ---------------------------------------------------------------------------
// OnDiskSSTable

OnDiskSSTable::OnDiskSSTable()
    : block_cache_(new cache::ThreadSafeLRUCache<int, DataBlock>(
          static_cast<uint32>(FLAGS_on_disk_sstable_block_cache))) {}

OnDiskSSTable::~OnDiskSSTable() { block_cache_->Clear(); }

SSTable::Iterator* OnDiskSSTable::Seek(const std::string& key) const {
  return new OnDiskIterator(this, key);
}

SSTable::Iterator* OnDiskSSTable::NewReverseIterator() const {
  return new OnDiskReverseIterator(this);
}

base::shared_ptr<DataBlock> OnDiskSSTable::LoadDiskDataBlock(int block_id) const {
  base::shared_ptr<DataBlock> block;
  if (block_cache_->Get(block_id, &block)) return block;
  base::MutexLock lock(&file_mu_);
  // The block keeps no codec of its own: the table's one codec object
  // uncompresses every block.
  scoped_ptr<DataBlock> loaded(new DataBlock(Compression_Codec::kUnCompress));
  if (!impl()->LoadDataBlock(block_id, loaded.get())) return base::shared_ptr<DataBlock>();
  block.reset(loaded.release());
  block_cache_->Put(block_id, block);
  return block;
}

// ---------------------------------------------------------------------------
// OnDiskIterator

OnDiskIterator::OnDiskIterator(const OnDiskSSTable* sstable, const std::string& key)
    : sstable_(sstable), block_idx_(kNoBlock), data_idx_(-1) {
  SeekKey(key);
}

OnDiskIterator::~OnDiskIterator() {}

void OnDiskIterator::Next() {
  if (done_) return;
  if (NextItem()) {
    TakeRecord();
  } else {
    done_ = true;
  }
}

void OnDiskIterator::SeekKey(const std::string& key) {
  done_ = true;
  if (sstable_->GetBlockSize() == 0) return;
  if (!HoldBlock(sstable_, sstable_->FindMinimalBlock(key), &cached_block_, &block_idx_)) {
    return;
  }
  // Keys are compared in place; only the record landed on is copied.
  data_idx_ = -1;
  do {
    if (!NextItem()) return;
  } while (cached_block_->KeyLess(data_idx_, key));
  TakeRecord();
}

bool OnDiskIterator::NextItem() {
  if (cached_block_.get() == NULL) return false;
  ++data_idx_;
  while (data_idx_ >= cached_block_->GetDataItemSize()) {
    if (block_idx_ + 1 >= sstable_->GetBlockSize()) return false;
    if (!HoldBlock(sstable_, block_idx_ + 1, &cached_block_, &block_idx_)) return false;
    data_idx_ = 0;
  }
  return true;
}

void OnDiskIterator::TakeRecord() {
  cached_block_->CopyRecord(data_idx_, &key_, &value_);
  done_ = false;
}

// ---------------------------------------------------------------------------
// OnDiskReverseIterator

OnDiskReverseIterator::OnDiskReverseIterator(const OnDiskSSTable* sstable)
    : sstable_(sstable), block_idx_(kNoBlock), data_idx_(-1) {
  const int blocks = sstable_->GetBlockSize();
  if (blocks == 0 || !HoldBlock(sstable_, blocks - 1, &cached_block_, &block_idx_)) return;
  data_idx_ = cached_block_->GetDataItemSize();
  if (NextItem()) TakeRecord();
}

OnDiskReverseIterator::~OnDiskReverseIterator() {}

void OnDiskReverseIterator::Next() {
  if (done_) return;
  if (NextItem()) {
    TakeRecord();
  } else {
    done_ = true;
  }
}

void OnDiskReverseIterator::SeekKey(const std::string&) { LOG(FATAL) << "Not supported!"; }

bool OnDiskReverseIterator::NextItem() {
  if (cached_block_.get() == NULL) return false;
  --data_idx_;
  while (data_idx_ < 0) {
    if (block_idx_ <= 0) return false;
    if (!HoldBlock(sstable_, block_idx_ - 1, &cached_block_, &block_idx_)) return false;
    data_idx_ = cached_block_->GetDataItemSize() - 1;
  }
  return true;
}

void OnDiskReverseIterator::TakeRecord() {
  cached_block_->CopyRecord(data_idx_, &key_, &value_);
  done_ = false;
}

}  // namespace sstable
}  // namespace file

#include "file/sstable/internal/on_disk_sstable.h"

#include <algorithm>
#include <limits>

#include "base/logging.h"

DEFINE_int32(on_disk_sstable_block_cache, 128,
             "max # of item in the block cache for one on disk sstable");
DEFINE_bool(on_disk_sstable_mmap, true,
            "map the file of each on disk sstable and copy its blocks from the mapping; "
            "turn off for hosts that handle SIGBUS themselves");

namespace file {
namespace sstable {

namespace {

// The block number of an iterator that holds no block.
const int kNoBlock = std::numeric_limits<int>::min();

// The read ahead of a forward walk: none at its first crossing into a
// following block, then kFirstAhead bytes, doubled at each crossing up to
// kMaxAhead, so that a short walk reads little and a scan reads few times.
const int64 kFirstAhead = 16 * 1024;
const int64 kMaxAhead = 128 * 1024;

// The calling thread's spare block: one that nobody else holds, into which
// the thread parses the next block it reads, so that blocks are neither
// freed nor allocated on the read path (nor freed by another thread than
// the one that made them). Empty when the thread has none.
base::shared_ptr<DataBlock>* ThreadSpareBlock() {
  static thread_local base::shared_ptr<DataBlock> spare;
  return &spare;
}

// Lets go of *block; when nobody else holds it, it becomes the thread's
// spare block.
void ReleaseBlock(base::shared_ptr<DataBlock>* block) {
  if (block->unique()) {
    ThreadSpareBlock()->swap(*block);
  }
  block->reset();
}

// Makes block `block_id` the one held in *block: kept as it is when it is
// already held, loaded otherwise. When loading fails nothing is held.
bool HoldBlock(const OnDiskSSTable* table, int block_id, base::shared_ptr<DataBlock>* block,
               int* block_idx) {
  if (*block_idx == block_id && block->get() != NULL) return true;
  ReleaseBlock(block);
  *block = table->LoadDiskDataBlock(block_id);
  *block_idx = block->get() != NULL ? block_id : kNoBlock;
  return block->get() != NULL;
}

}  // namespace

// ---------------------------------------------------------------------------
// OnDiskSSTable

OnDiskSSTable::OnDiskSSTable()
    : cache_capacity_(static_cast<uint32>(FLAGS_on_disk_sstable_block_cache)) {}

OnDiskSSTable::~OnDiskSSTable() {
  if (block_cache_.get() != NULL) block_cache_->Clear();
}

void OnDiskSSTable::Init() {
  block_cache_.reset(new BlockCache(cache_capacity_, GetBlockSize()));
  if (FLAGS_on_disk_sstable_mmap) impl()->AllowMapping();
}

bool OnDiskSSTable::Lookup(const std::string& key, std::string* value) const {
  // A plain block of a mapped file is searched where it lies, and only the
  // value found is copied. Whatever cannot be done so (a compressed or
  // unmapped table, a damaged block, a file shortened underneath) goes the
  // way of a seek, which reads and parses the blocks and reports what is
  // wrong.
  const BlockSource& source = impl()->block_source();
  if (!source.mapped() || !source.plain()) return LookupBySeek(key, value);
  const int blocks = GetBlockSize();
  for (int block = blocks == 0 ? 0 : FindMinimalBlock(key); block < blocks; ++block) {
    DataBlock::ImageSearchOutcome outcome;
    base::StringPiece found;
    if (!source.FindInPlace(block, key, &outcome, &found)) return LookupBySeek(key, value);
    if (outcome == DataBlock::kImageAllKeysLess) continue;
    if (outcome == DataBlock::kImageKeyGreater) return false;
    value->assign(found.data(), found.size());
    return true;
  }
  return false;
}

bool OnDiskSSTable::LookupBySeek(const std::string& key, std::string* value) const {
  // SSTable::Lookup with an iterator of its own on the stack.
  OnDiskIterator it(this, key);
  if (it.done() || it.key_piece() != key) return false;
  const base::StringPiece found = it.value_piece();
  value->assign(found.data(), found.size());
  return true;
}

SSTable::Iterator* OnDiskSSTable::Seek(const std::string& key) const {
  return new OnDiskIterator(this, key);
}

SSTable::Iterator* OnDiskSSTable::NewReverseIterator() const {
  return new OnDiskReverseIterator(this);
}

base::shared_ptr<DataBlock> OnDiskSSTable::LoadDiskDataBlock(int block_id) const {
  return LoadDiskDataBlock(block_id, NULL, 0);
}

base::shared_ptr<DataBlock> OnDiskSSTable::LoadDiskDataBlock(int block_id, ReadAheadWindow* window,
                                                             int64 ahead) const {
  const BlockSource& source = impl()->block_source();
  source.CountBlockUse();
  base::shared_ptr<DataBlock> block = block_cache_->Get(block_id);
  if (block.get() != NULL) return block;
  // A mapping is copied from block by block: reading ahead gains nothing.
  // The blocks of a plain mapped table that a walk reads stay the walk's:
  // the kernel's page cache holds their bytes, and the walk, copying each
  // once, would only push out of the cache the blocks other readers use.
  if (source.mapped()) {
    return MakeBlock(block_id, NULL, 0, !(window != NULL && source.plain()));
  }
  const bool held =
      window != NULL && block_id >= window->first_block && block_id < window->end_block;
  if (!held && (window == NULL || ahead <= 0)) return MakeBlock(block_id, NULL, 0, true);
  if (!held && !FillWindow(block_id, ahead, window)) return block;
  int64 begin;
  int64 end;
  if (!source.BlockRange(block_id, &begin, &end)) return block;
  return MakeBlock(block_id, window->bytes.data() + (begin - window->offset),
                   static_cast<size_t>(end - begin), true);
}

base::shared_ptr<DataBlock> OnDiskSSTable::MakeBlock(int block_id, const char* stored,
                                                     size_t size, bool cache) const {
  const BlockSource& source = impl()->block_source();
  // The block is parsed into the thread's spare one when it has one.
  base::shared_ptr<DataBlock>* const spare = ThreadSpareBlock();
  base::shared_ptr<DataBlock> block;
  block.swap(*spare);
  if (block.get() == NULL) block.reset(new DataBlock(Compression_Codec::kUnCompress));
  const bool made = stored != NULL ? source.Decode(block_id, stored, size, block.get())
                                   : source.Read(block_id, block.get());
  if (!made) {
    spare->swap(block);
    return base::shared_ptr<DataBlock>();
  }
  if (cache) block_cache_->Put(block_id, block, spare);
  return block;
}

bool OnDiskSSTable::FillWindow(int block_id, int64 ahead, ReadAheadWindow* window) const {
  const BlockSource& source = impl()->block_source();
  int64 begin;
  int64 first_end;
  if (!source.BlockRange(block_id, &begin, &first_end)) return false;
  int64 end = first_end;
  int end_block = block_id + 1;
  for (int64 next_begin, next_end; end_block < GetBlockSize(); ++end_block) {
    if (!source.BlockRange(end_block, &next_begin, &next_end) || next_end - begin > ahead) {
      break;
    }
    end = next_end;
  }
  window->first_block = window->end_block = 0;
  if (static_cast<int64>(window->bytes.size()) < end - begin) {
    window->bytes.resize(static_cast<size_t>(end - begin));
  }
  // A file shortened since the open may end inside the window: the window
  // then holds the blocks that came whole, at least the first.
  int64 got;
  if (!source.ReadAtLeast(block_id, begin, end - begin, first_end - begin, &window->bytes[0],
                          &got)) {
    return false;
  }
  int whole = block_id + 1;
  for (int64 next_begin, next_end; whole < end_block; ++whole) {
    if (!source.BlockRange(whole, &next_begin, &next_end) || next_end - begin > got) break;
  }
  window->first_block = block_id;
  window->end_block = whole;
  window->offset = begin;
  return true;
}

// ---------------------------------------------------------------------------
// OnDiskIterator

OnDiskIterator::OnDiskIterator(const OnDiskSSTable* sstable, const std::string& key)
    : sstable_(sstable), block_idx_(kNoBlock), data_idx_(-1), block_items_(0), ahead_(0) {
  SeekKey(key);
}

OnDiskIterator::~OnDiskIterator() { ReleaseBlock(&cached_block_); }

void OnDiskIterator::Next() {
  if (done_) return;
  // Within the held block a step is one comparison.
  if (++data_idx_ < block_items_) return;
  --data_idx_;
  if (NextItem(true)) {
    TakeRecord();
  } else {
    done_ = true;
  }
}

void OnDiskIterator::SeekKey(const std::string& key) {
  done_ = true;
  ahead_ = 0;
  if (sstable_->GetBlockSize() == 0) return;
  const bool held =
      HoldBlock(sstable_, sstable_->FindMinimalBlock(key), &cached_block_, &block_idx_);
  block_items_ = held ? cached_block_->GetDataItemSize() : 0;
  if (!held) return;
  // Keys are compared in place, a block's records in one pass; a block
  // whose records all sort before `key` is left at its last record, so that
  // the next step crosses into the following one.
  data_idx_ = -1;
  for (;;) {
    if (!NextItem(false)) return;
    data_idx_ = cached_block_->FindNotLess(data_idx_, key);
    if (data_idx_ < cached_block_->GetDataItemSize()) break;
    --data_idx_;
  }
  TakeRecord();
}

bool OnDiskIterator::NextItem(bool walking) {
  // Within the held block a step is one comparison.
  if (++data_idx_ < block_items_) return true;
  if (cached_block_.get() == NULL) return false;
  while (data_idx_ >= block_items_) {
    const int next = block_idx_ + 1;
    if (next >= sstable_->GetBlockSize()) return false;
    ReleaseBlock(&cached_block_);
    cached_block_ = walking ? sstable_->LoadDiskDataBlock(next, &window_, ahead_)
                            : sstable_->LoadDiskDataBlock(next);
    block_idx_ = cached_block_.get() != NULL ? next : kNoBlock;
    block_items_ = cached_block_.get() != NULL ? cached_block_->GetDataItemSize() : 0;
    if (cached_block_.get() == NULL) return false;
    if (walking) {
      ahead_ = ahead_ == 0 ? kFirstAhead : std::min(2 * ahead_, kMaxAhead);
      // The next block is on its way while the records of this one are read.
      sstable_->PrefetchBlock(next + 1);
    }
    data_idx_ = 0;
  }
  return true;
}

void OnDiskIterator::TakeRecord() { done_ = false; }

base::StringPiece OnDiskIterator::key_piece() const {
  return done_ ? base::StringPiece() : cached_block_->KeyPiece(data_idx_);
}

base::StringPiece OnDiskIterator::value_piece() const {
  return done_ ? base::StringPiece() : cached_block_->ValuePiece(data_idx_);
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

OnDiskReverseIterator::~OnDiskReverseIterator() { ReleaseBlock(&cached_block_); }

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

void OnDiskReverseIterator::TakeRecord() { done_ = false; }

base::StringPiece OnDiskReverseIterator::key_piece() const {
  return done_ ? base::StringPiece() : cached_block_->KeyPiece(data_idx_);
}

base::StringPiece OnDiskReverseIterator::value_piece() const {
  return done_ ? base::StringPiece() : cached_block_->ValuePiece(data_idx_);
}

}  // namespace sstable
}  // namespace file

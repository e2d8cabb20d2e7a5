#include "file/sstable/internal/block_cache.h"

#include <utility>

#include "base/mutex.h"
#include "base/scoped_ptr.h"
#include "file/sstable/internal/sstable_internal.h"
#include "util/cache/lru_cache.h"

namespace file {
namespace sstable {

namespace {

typedef cache::LRUCache<int, DataBlock> BlockLRU;

// The fewest blocks a shard holds when the cache is split.
const uint32 kMinShardBlocks = 8;
const int kMaxShards = 16;

// The most shards (a power of two up to kMaxShards) that leave every shard
// at least kMinShardBlocks blocks; 1 for a small cache.
int ShardCountFor(uint32 capacity) {
  int shards = kMaxShards;
  while (shards > 1 && capacity / static_cast<uint32>(shards) < kMinShardBlocks) shards /= 2;
  return shards;
}

}  // namespace

// One exact least-recently-used cache over a share of the capacity, with the
// mutex that guards it, on cache lines of its own so that threads working in
// different shards do not share one.
class alignas(64) BlockCache::Shard {
 public:
  Shard() : mu_(base::Mutex::ADAPTIVE), capacity_(0) {}

  // Sets the share and makes the cache; called once, before any other call.
  void set_capacity(uint32 capacity) {
    capacity_ = capacity;
    lru_.reset(new BlockLRU(capacity));
  }
  uint32 capacity() const { return capacity_; }

  base::shared_ptr<DataBlock> Get(int block_id) {
    base::MutexLock lock(&mu_);
    return lru_->Get(block_id);
  }

  // Puts `block`; the entry that leaves the shard, if any, goes to
  // *departed. Marks the blocks in `may_be_cached` while holding the mutex.
  void Put(int block_id, const base::shared_ptr<DataBlock>& block,
           std::atomic<uint8>* may_be_cached, std::pair<int, base::shared_ptr<DataBlock> >* departed) {
    base::MutexLock lock(&mu_);
    if (lru_->Put(block_id, block, departed) && departed->first != block_id) {
      may_be_cached[departed->first].store(0, std::memory_order_relaxed);
    }
    may_be_cached[block_id].store(1, std::memory_order_relaxed);
  }

  // Swaps the cached entries for the empty cache *entries (of the same
  // share), so that the caller drops them without the mutex held, and
  // unmarks them in `may_be_cached`.
  void SwapEntries(scoped_ptr<BlockLRU>* entries, std::atomic<uint8>* may_be_cached) {
    base::MutexLock lock(&mu_);
    for (BlockLRU::List::iterator it = lru_->begin(); it != lru_->end(); ++it) {
      may_be_cached[it->first].store(0, std::memory_order_relaxed);
    }
    lru_.swap(*entries);
  }

 private:
  base::Mutex mu_;  // guards lru_
  uint32 capacity_;
  scoped_ptr<BlockLRU> lru_;

  DISALLOW_COPY_AND_ASSIGN(Shard);
};

BlockCache::BlockCache(uint32 capacity, int block_count)
    : capacity_(capacity),
      block_count_(block_count > 0 ? block_count : 0),
      shard_count_(ShardCountFor(capacity)),
      shards_(new Shard[shard_count_]),
      // Value-initialised: all 0, written at once.
      may_be_cached_(new std::atomic<uint8>[block_count_]()) {
  const uint32 share = capacity / static_cast<uint32>(shard_count_);
  const uint32 rest = capacity % static_cast<uint32>(shard_count_);
  for (int i = 0; i < shard_count_; ++i) {
    shards_[i].set_capacity(share + (static_cast<uint32>(i) < rest ? 1 : 0));
  }
}

BlockCache::~BlockCache() { Clear(); }

base::shared_ptr<DataBlock> BlockCache::Get(int block_id) {
  if (!InTable(block_id) || may_be_cached_[block_id].load(std::memory_order_relaxed) == 0) {
    return base::shared_ptr<DataBlock>();
  }
  return ShardOf(block_id).Get(block_id);
}

void BlockCache::Put(int block_id, const base::shared_ptr<DataBlock>& block,
                     base::shared_ptr<DataBlock>* reusable) {
  // Declared before the shard is locked, so dropped after it is unlocked.
  std::pair<int, base::shared_ptr<DataBlock> > departed;
  if (capacity_ > 0 && InTable(block_id)) {
    ShardOf(block_id).Put(block_id, block, may_be_cached_.get(), &departed);
  }
  // Nobody else holds the departed block, nor can anybody get it now: it is
  // out of the cache.
  if (departed.second.unique()) {
    reusable->swap(departed.second);
  } else {
    reusable->reset();
  }
}

void BlockCache::Clear() {
  for (int i = 0; i < shard_count_; ++i) {
    scoped_ptr<BlockLRU> entries(new BlockLRU(shards_[i].capacity()));
    shards_[i].SwapEntries(&entries, may_be_cached_.get());
  }
}

uint32 BlockCache::shard_capacity(int shard) const {
  return shard >= 0 && shard < shard_count_ ? shards_[shard].capacity() : 0;
}

BlockCache::Shard& BlockCache::ShardOf(int block_id) const {
  return shards_[static_cast<uint32>(block_id) & static_cast<uint32>(shard_count_ - 1)];
}

}  // namespace sstable
}  // namespace file

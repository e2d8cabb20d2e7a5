// The parsed-block cache of one on-disk table: a least-recently-used cache of
// data blocks keyed by block number, made for many threads reading at once.
//
// A cache of at least 16 blocks is split into shards by block number (2, 4,
// 8 or 16, the most that leaves every shard at least 8 blocks); block b
// belongs to shard b % shards. Each shard is an exact least-recently-used
// cache over its share of the capacity, the shares summing to the capacity,
// behind its own mutex; a smaller cache is one exact cache. A byte per block
// tells whether the block may be cached: it is written under the shard's
// mutex and read without it, so that a lookup of a block that is certainly
// not cached takes no lock (and is the same as a lookup that misses).
//
// All methods may be called from any number of threads at once. No method
// takes any other lock while holding a shard's mutex, nor destroys a block
// while holding it; callers may hold locks of their own around the calls.
// The cache holds one reference to each cached block: a block evicted or
// cleared while a reader holds it stays valid for that reader.
#ifndef FILE_SSTABLE_INTERNAL_BLOCK_CACHE_H_
#define FILE_SSTABLE_INTERNAL_BLOCK_CACHE_H_

#include <atomic>
#include <memory>

#include "base/basictypes.h"
#include "base/shared_ptr.h"

namespace file {
namespace sstable {

class DataBlock;

class BlockCache {
 public:
  // An empty cache of `capacity` blocks in all (the flag's value when the
  // table is made) for a table of `block_count` data blocks (block ids 0 ..
  // block_count - 1; a negative count is taken as 0). With capacity 0
  // nothing is ever cached.
  BlockCache(uint32 capacity, int block_count);
  ~BlockCache();

  // The cached block `block_id`, which becomes the most recent of its
  // shard; empty when it is not cached (always for an id outside the
  // table). Takes no lock when the block is certainly not cached, and
  // allocates nothing.
  base::shared_ptr<DataBlock> Get(int block_id);

  // Caches `block` under `block_id` as the most recent of its shard (putting
  // the very block already cached there changes nothing), evicting the
  // shard's least recent block when the shard is then over its share. When
  // the block that leaves the cache (the one evicted, or the one `block`
  // replaced) is held by nobody else, it is handed to *reusable, so that the
  // caller may parse another block into it and reuse its buffers;
  // otherwise *reusable is left empty. Whatever *reusable held before is
  // dropped. With capacity 0, or for an id outside the table, nothing is
  // cached and *reusable is left empty (`block` stays the caller's).
  // `reusable` must not point at `block`.
  void Put(int block_id, const base::shared_ptr<DataBlock>& block,
           base::shared_ptr<DataBlock>* reusable);

  // Drops every cached block; blocks held by readers stay valid.
  void Clear();

  // The number of shards (1 to 16) and the share of shard `shard` (0 ..
  // shard_count() - 1); for tests.
  int shard_count() const { return shard_count_; }
  uint32 shard_capacity(int shard) const;

 private:
  class Shard;

  // Whether `block_id` names a block of the table.
  bool InTable(int block_id) const {
    return block_id >= 0 && block_id < block_count_;
  }
  Shard& ShardOf(int block_id) const;

  const uint32 capacity_;
  const int block_count_;
  const int shard_count_;  // a power of two
  std::unique_ptr<Shard[]> shards_;
  // One per block: 1 while the block may be cached, 0 when it certainly is
  // not. Written under the block's shard mutex, read without it.
  std::unique_ptr<std::atomic<uint8>[]> may_be_cached_;

  DISALLOW_COPY_AND_ASSIGN(BlockCache);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_BLOCK_CACHE_H_

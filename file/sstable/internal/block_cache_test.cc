#include "file/sstable/internal/block_cache.h"

#include <stddef.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file/sstable/internal/sstable_internal.h"
#include "gtest/gtest.h"

namespace {

using file::sstable::BlockCache;
using file::sstable::DataBlock;
typedef base::shared_ptr<DataBlock> BlockPtr;

// Parses into *block the image of one record whose key names `block_id`.
void Fill(int block_id, DataBlock* block) {
  DataBlock builder(file::Compression_Codec::kUnCompress);
  builder.AddItem(std::to_string(block_id), std::string(100, 'v'));
  ASSERT_TRUE(block->FromString(builder.ToString()));
}

BlockPtr NewBlock(int block_id) {
  BlockPtr block(new DataBlock(file::Compression_Codec::kUnCompress));
  Fill(block_id, block.get());
  return block;
}

// The blocks of `cache` present among 0 .. block_count - 1.
int CountCached(BlockCache* cache, int block_count) {
  int cached = 0;
  for (int id = 0; id < block_count; ++id) cached += cache->Get(id).get() != NULL ? 1 : 0;
  return cached;
}

struct ShardCase {
  uint32 capacity;
  int shards;
};

TEST(BlockCacheTest, ShardsSplitTheCapacityExactly) {
  const ShardCase cases[] = {{0, 1},   {1, 1},    {7, 1},   {8, 1},    {15, 1},
                             {16, 2},  {127, 8},  {128, 16}, {129, 16}, {1000, 16}};
  for (const ShardCase& c : cases) {
    SCOPED_TRACE(c.capacity);
    const int block_count = static_cast<int>(c.capacity) * 3 + 50;
    BlockCache cache(c.capacity, block_count);
    ASSERT_EQ(c.shards, cache.shard_count());
    uint32 total = 0;
    for (int s = 0; s < cache.shard_count(); ++s) {
      total += cache.shard_capacity(s);
      if (c.shards > 1) {
        EXPECT_GE(cache.shard_capacity(s), 8u);
      }
      EXPECT_LE(cache.shard_capacity(s), cache.shard_capacity(0));
      EXPECT_GE(cache.shard_capacity(s) + 1, cache.shard_capacity(0));
    }
    EXPECT_EQ(c.capacity, total);
    // Every shard gets more puts than its share: the cache ends full, never
    // above its capacity.
    BlockPtr reusable;
    for (int id = 0; id < block_count; ++id) {
      cache.Put(id, NewBlock(id), &reusable);
      ASSERT_LE(CountCached(&cache, std::min(id + 1, block_count)), static_cast<int>(c.capacity));
    }
    EXPECT_EQ(static_cast<int>(c.capacity), CountCached(&cache, block_count));
  }
}

// An exact least-recently-used cache per shard, as a reference: the ids of a
// shard, most recent first.
class ReferenceCache {
 public:
  ReferenceCache(const BlockCache& cache)
      : shards_(cache.shard_count()), blocks_(cache.shard_count()) {
    for (int s = 0; s < cache.shard_count(); ++s) capacity_.push_back(cache.shard_capacity(s));
  }

  BlockPtr Get(int id) {
    std::list<int>& order = shards_[Shard(id)];
    std::list<int>::iterator it = std::find(order.begin(), order.end(), id);
    if (it == order.end()) return BlockPtr();
    order.splice(order.begin(), order, it);
    return blocks_[Shard(id)][id];
  }

  void Put(int id, const BlockPtr& block) {
    std::list<int>& order = shards_[Shard(id)];
    std::list<int>::iterator it = std::find(order.begin(), order.end(), id);
    if (it != order.end()) {
      if (blocks_[Shard(id)][id].get() == block.get()) return;
      order.erase(it);
    }
    order.push_front(id);
    blocks_[Shard(id)][id] = block;
    if (order.size() > capacity_[Shard(id)]) {
      blocks_[Shard(id)].erase(order.back());
      order.pop_back();
    }
  }

 private:
  size_t Shard(int id) const { return static_cast<size_t>(id) % shards_.size(); }

  std::vector<std::list<int> > shards_;
  std::vector<std::map<int, BlockPtr> > blocks_;
  std::vector<uint32> capacity_;
};

TEST(BlockCacheTest, EachShardIsAnExactLeastRecentlyUsedCache) {
  const uint32 capacities[] = {1, 7, 20, 128, 129};
  for (uint32 capacity : capacities) {
    SCOPED_TRACE(capacity);
    const int block_count = static_cast<int>(capacity) * 2 + 3;
    BlockCache cache(capacity, block_count);
    ReferenceCache reference(cache);
    std::vector<BlockPtr> blocks;
    for (int id = 0; id < block_count; ++id) blocks.push_back(NewBlock(id));
    std::mt19937 random(capacity);
    BlockPtr reusable;
    for (int step = 0; step < 20000; ++step) {
      const int id = static_cast<int>(random() % static_cast<uint32>(block_count));
      switch (random() % 4) {
        case 0:
        case 1:
          ASSERT_EQ(reference.Get(id).get(), cache.Get(id).get()) << "step " << step;
          break;
        case 2:  // the block already cached, or a new one
          cache.Put(id, blocks[id], &reusable);
          reference.Put(id, blocks[id]);
          break;
        case 3:  // a replacement
          blocks[id] = NewBlock(id);
          cache.Put(id, blocks[id], &reusable);
          reference.Put(id, blocks[id]);
          break;
      }
    }
    for (int id = 0; id < block_count; ++id) {
      ASSERT_EQ(reference.Get(id).get(), cache.Get(id).get()) << "id " << id;
    }
  }
}

TEST(BlockCacheTest, DepartedBlockIsHandedBackOnlyWhenNobodyHoldsIt) {
  BlockCache cache(1, 4);
  BlockPtr reusable = NewBlock(3);
  cache.Put(0, NewBlock(0), &reusable);
  EXPECT_EQ(NULL, reusable.get());  // nothing left; the old *reusable is dropped

  BlockPtr held = cache.Get(0);
  cache.Put(1, NewBlock(1), &reusable);  // evicts block 0, still held
  EXPECT_EQ(NULL, reusable.get());
  EXPECT_EQ(NULL, cache.Get(0).get());
  EXPECT_EQ("0", held->GetKey(0));
  EXPECT_TRUE(held.unique());

  DataBlock* one = cache.Get(1).get();
  cache.Put(2, NewBlock(2), &reusable);  // evicts block 1, held by nobody
  EXPECT_EQ(one, reusable.get());
  EXPECT_TRUE(reusable.unique());
  EXPECT_EQ("1", reusable->GetKey(0));

  DataBlock* two = cache.Get(2).get();
  BlockPtr replacement = NewBlock(2);
  cache.Put(2, replacement, &reusable);  // replaces block 2's object
  EXPECT_EQ(two, reusable.get());
  EXPECT_EQ(replacement.get(), cache.Get(2).get());

  cache.Put(2, replacement, &reusable);  // the very block: nothing changes
  EXPECT_EQ(NULL, reusable.get());
  EXPECT_EQ(replacement.get(), cache.Get(2).get());
}

TEST(BlockCacheTest, NothingIsCachedWithoutCapacityOrOutsideTheTable) {
  struct Case {
    uint32 capacity;
    int block_id;
  };
  const Case cases[] = {{0, 0}, {0, 3}, {8, -1}, {8, 4}, {8, 1 << 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block_id);
    BlockCache cache(c.capacity, 4);
    BlockPtr block = NewBlock(c.block_id);
    BlockPtr reusable = NewBlock(9);
    cache.Put(c.block_id, block, &reusable);
    EXPECT_EQ(NULL, reusable.get());
    EXPECT_EQ(NULL, cache.Get(c.block_id).get());
    EXPECT_TRUE(block.unique());
    EXPECT_EQ(0, CountCached(&cache, 4));
  }
  BlockCache empty(8, -5);
  EXPECT_EQ(NULL, empty.Get(0).get());
}

TEST(BlockCacheTest, HeldBlocksStayValidAfterClearAndDestruction) {
  BlockPtr held;
  {
    BlockCache cache(128, 200);
    BlockPtr reusable;
    for (int id = 0; id < 200; ++id) cache.Put(id, NewBlock(id), &reusable);
    held = cache.Get(199);
    ASSERT_TRUE(held.get() != NULL);
    cache.Clear();
    EXPECT_EQ(0, CountCached(&cache, 200));
    EXPECT_TRUE(held.unique());
    EXPECT_EQ("199", held->GetKey(0));
    // The cleared cache caches again.
    cache.Put(5, NewBlock(5), &reusable);
    EXPECT_EQ("5", cache.Get(5)->GetKey(0));
    held = cache.Get(5);
  }
  EXPECT_TRUE(held.unique());
  EXPECT_EQ("5", held->GetKey(0));
}

// Eight readers of one table, as in the benchmark: almost every read misses,
// parses its block (into a block handed back by the cache when there is one)
// and puts it; blocks read from the cache always hold their own records, also
// while other threads reuse the blocks they evict.
TEST(BlockCacheTest, ManyThreadsGetMissAndPut) {
  const int kBlocks = 2000;
  BlockCache cache(128, kBlocks);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&cache, t] {
      std::mt19937 random(t);
      BlockPtr reusable;
      for (int i = 0; i < 4000; ++i) {
        // Half the reads go to a few hot blocks, so that hits and evictions
        // of blocks held by other threads both happen.
        const int id = static_cast<int>(i % 2 == 0 ? random() % 16 : random() % kBlocks);
        BlockPtr block = cache.Get(id);
        if (block.get() != NULL) {
          ASSERT_EQ(std::to_string(id), block->GetKey(0));
          continue;
        }
        if (reusable.get() != NULL) {
          block.swap(reusable);
        } else {
          block.reset(new DataBlock(file::Compression_Codec::kUnCompress));
        }
        Fill(id, block.get());
        cache.Put(id, block, &reusable);
        ASSERT_EQ(std::to_string(id), block->GetKey(0));
      }
    });
  }
  for (size_t i = 0; i < threads.size(); ++i) threads[i].join();
  EXPECT_LE(CountCached(&cache, kBlocks), 128);
}

}  // namespace

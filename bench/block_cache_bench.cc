// The block cache under the random reads of table_bench: a table of 28,572
// blocks of which 128 are cached, so that nearly every read misses. Each
// iteration is one read: a Get, and on a miss a block parsed from a 4 KiB
// image (36 records of 10-byte keys and 100-byte values) and put. Compared:
// the locked cache the on-disk table used (one mutex, a new block per miss)
// and BlockCache (shards, the lock-free miss check, the departed block
// reused for the next miss), on 1 and 8 threads.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_BENCH=ON
//   cmake --build build/bench --target block_cache_bench
//   build/bench/block_cache_bench
#include <stdio.h>

#include <random>
#include <string>

#include "base/scoped_ptr.h"
#include "base/shared_ptr.h"
#include "benchmark/benchmark.h"
#include "file/sstable/internal/block_cache.h"
#include "file/sstable/internal/sstable_internal.h"
#include "util/cache/lru_cache.h"

namespace {

using file::sstable::BlockCache;
using file::sstable::DataBlock;
typedef base::shared_ptr<DataBlock> BlockPtr;

const int kBlocks = 28572;
const uint32 kCapacity = 128;

// The stored image every block is parsed from.
const std::string& BlockImage() {
  static const std::string* image = [] {
    DataBlock builder(file::Compression_Codec::kUnCompress);
    char key[16];
    for (int i = 0; i < 36; ++i) {
      snprintf(key, sizeof(key), "%010d", i);
      builder.AddItem(key, std::string(100, 'v'));
    }
    return new std::string(builder.ToString());
  }();
  return *image;
}

// One read through the locked cache, as the on-disk table made it: a new
// block per miss.
class LockedCacheReader {
 public:
  typedef cache::ThreadSafeLRUCache<int, DataBlock> Cache;

  static Cache* NewCache() { return new Cache(kCapacity); }

  bool Read(Cache* cache, int id) {
    BlockPtr block;
    if (cache->Get(id, &block)) return true;
    block.reset(new DataBlock(file::Compression_Codec::kUnCompress));
    block->FromString(BlockImage());
    cache->Put(id, block);
    return false;
  }
};

// One read through BlockCache, parsing a miss into the block the last Put
// handed back when there is one.
class BlockCacheReader {
 public:
  typedef BlockCache Cache;

  static Cache* NewCache() { return new Cache(kCapacity, kBlocks); }

  bool Read(Cache* cache, int id) {
    BlockPtr block = cache->Get(id);
    if (block.get() != NULL) return true;
    if (reusable_.get() != NULL) {
      block.swap(reusable_);
    } else {
      block.reset(new DataBlock(file::Compression_Codec::kUnCompress));
    }
    block->FromString(BlockImage());
    cache->Put(id, block, &reusable_);
    return false;
  }

 private:
  BlockPtr reusable_;
};

template <typename Reader>
void BM_RandomReads(benchmark::State& state) {
  static scoped_ptr<typename Reader::Cache> cache;
  if (state.thread_index() == 0) {
    BlockImage();
    cache.reset(Reader::NewCache());
  }
  std::mt19937 random(2024 + state.thread_index());
  std::uniform_int_distribution<int> block_id(0, kBlocks - 1);
  Reader reader;
  int64 hits = 0;
  for (auto _ : state) hits += reader.Read(cache.get(), block_id(random)) ? 1 : 0;
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_rate"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
  if (state.thread_index() == 0) cache.reset();
}

BENCHMARK_TEMPLATE(BM_RandomReads, LockedCacheReader)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_RandomReads, BlockCacheReader)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

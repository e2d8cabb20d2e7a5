#include "file/sstable/internal/record_storage.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace {

bool Aligned(const void* block) {
  return reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

// Blocks of every size up to past the recycled ones hold their bytes, do
// not overlap, and are aligned; a block released is the next one of its
// class that the thread gets, one too large to be recycled is not kept.
TEST(RecordStorageTest, BlocksOfEverySize) {
  std::vector<void*> blocks;
  for (size_t size = 0; size <= 2 * RecordStorage::kMaxRecycled + 3; ++size) {
    void* const block = RecordStorage::Allocate(size);
    ASSERT_TRUE(block != NULL);
    EXPECT_TRUE(Aligned(block)) << size;
    memset(block, static_cast<int>(size & 0xFF), size);
    blocks.push_back(block);
  }
  for (size_t size = 0; size < blocks.size(); ++size) {
    const unsigned char* const bytes = static_cast<const unsigned char*>(blocks[size]);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(size & 0xFF, bytes[i]) << size;
  }
  for (void* block : blocks) RecordStorage::Release(block);

  for (size_t size : {size_t(1), size_t(100), RecordStorage::kMaxRecycled}) {
    void* const first = RecordStorage::Allocate(size);
    RecordStorage::Release(first);
    EXPECT_EQ(first, RecordStorage::Allocate(size)) << size;
    RecordStorage::Release(first);
  }
  RecordStorage::Release(NULL);
}

// Blocks made on some threads are released on others in any order while
// those make and release their own; every block keeps its bytes until it is
// released (the sanitizer builds check the rest: no block is used after
// it went back, none is lost).
TEST(RecordStorageTest, ThreadsReleaseEachOthersBlocks) {
  const int kThreads = 8;
  const int kBlocks = 2000;
  std::vector<std::vector<void*> > made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made]() {
      std::mt19937 random(t);
      for (int i = 0; i < kBlocks; ++i) {
        const size_t size = random() % (RecordStorage::kMaxRecycled + 200);
        char* const block = static_cast<char*>(RecordStorage::Allocate(size + 1));
        block[0] = static_cast<char>(t);
        block[size] = static_cast<char>(t);
        made[t].push_back(block);
        // Some go back at once, to be made again.
        if (random() % 3 == 0) {
          RecordStorage::Release(made[t].back());
          made[t].pop_back();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made]() {
      std::vector<void*> theirs = made[(t + 1) % kThreads];
      std::shuffle(theirs.begin(), theirs.end(), std::mt19937(t));
      for (void* block : theirs) {
        EXPECT_EQ((t + 1) % kThreads, *static_cast<char*>(block));
        RecordStorage::Release(block);
        RecordStorage::Release(RecordStorage::Allocate(64));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace sstable
}  // namespace file

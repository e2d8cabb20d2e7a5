#include "file/sstable/internal/record_storage.h"

#include <stdint.h>

#include <cstddef>
#include <new>

namespace file {
namespace sstable {

namespace {

// Blocks are recycled in classes of kClassStep bytes; a block carries its
// class in a header of kHeaderSize bytes before the caller's bytes (which
// stay aligned for any object).
const size_t kClassStep = 64;
const int kClasses = RecordStorage::kMaxRecycled / kClassStep;
const size_t kHeaderSize = alignof(std::max_align_t);
// The class of a block too large to be recycled.
const uint32_t kNoClass = 0xFFFFFFFFu;

struct Header {
  uint32_t size_class;
};
static_assert(sizeof(Header) <= kHeaderSize, "the header fits before the bytes");

// A released block in a thread's cache, linked through its own bytes.
struct FreeBlock {
  FreeBlock* next;
};

// The released blocks of one thread, by class: plain data with a constant
// initialiser, so that reaching it costs no guard and no constructor call.
struct ThreadCache {
  enum State { kUnused = 0, kInUse, kGone };

  FreeBlock* heads[kClasses];
  int counts[kClasses];
  State state;
};

thread_local ThreadCache thread_cache;

// Gives the blocks of the thread's cache back to the allocator.
void Drain(ThreadCache* cache) {
  for (int c = 0; c < kClasses; ++c) {
    while (cache->heads[c] != NULL) {
      FreeBlock* const block = cache->heads[c];
      cache->heads[c] = block->next;
      ::operator delete(reinterpret_cast<char*>(block) - kHeaderSize);
    }
    cache->counts[c] = 0;
  }
}

// Made when a thread first keeps a block: drains the thread's cache when
// the thread ends (at exit for the main thread), after which blocks go
// straight back to the allocator (records freed by thread-local destructors
// that run later).
struct ThreadCacheOwner {
  ~ThreadCacheOwner() {
    Drain(&thread_cache);
    thread_cache.state = ThreadCache::kGone;
  }
};

// The calling thread's cache, ready to keep blocks; null once it is gone.
ThreadCache* KeepingCache() {
  ThreadCache* const cache = &thread_cache;
  if (cache->state == ThreadCache::kInUse) return cache;
  if (cache->state == ThreadCache::kGone) return NULL;
  static thread_local ThreadCacheOwner owner;
  cache->state = ThreadCache::kInUse;
  return cache;
}

}  // namespace

void* RecordStorage::Allocate(size_t size) {
  const size_t wanted = size == 0 ? 1 : size;
  const uint32_t size_class =
      wanted <= kMaxRecycled ? static_cast<uint32_t>((wanted - 1) / kClassStep) : kNoClass;
  char* block = NULL;
  if (size_class != kNoClass) {
    // An unused or gone cache holds nothing.
    ThreadCache* const cache = &thread_cache;
    FreeBlock* const cached = cache->heads[size_class];
    if (cached != NULL) {
      cache->heads[size_class] = cached->next;
      --cache->counts[size_class];
      return cached;
    }
    block = static_cast<char*>(::operator new(kHeaderSize + (size_class + 1) * kClassStep));
  } else {
    block = static_cast<char*>(::operator new(kHeaderSize + size));
  }
  reinterpret_cast<Header*>(block)->size_class = size_class;
  return block + kHeaderSize;
}

void RecordStorage::Release(void* block) {
  if (block == NULL) return;
  char* const start = static_cast<char*>(block) - kHeaderSize;
  const uint32_t size_class = reinterpret_cast<Header*>(start)->size_class;
  if (size_class != kNoClass) {
    ThreadCache* const cache = KeepingCache();
    if (cache != NULL && cache->counts[size_class] < RecordStorage::kKeptPerClass) {
      FreeBlock* const freed = static_cast<FreeBlock*>(block);
      freed->next = cache->heads[size_class];
      cache->heads[size_class] = freed;
      ++cache->counts[size_class];
      return;
    }
  }
  ::operator delete(start);
}

}  // namespace sstable
}  // namespace file

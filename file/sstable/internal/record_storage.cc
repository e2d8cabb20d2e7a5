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

// The calling thread's cache. The address is looked up once per call: the
// empty asm hides where it came from, so that the compiler keeps it in a
// register instead of looking it up again (a call through the thread-local
// descriptor) at each use.
inline ThreadCache* ThisThreadCache() {
  ThreadCache* cache = &thread_cache;
  __asm__("" : "+r"(cache));
  return cache;
}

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

// Drains the calling thread's cache for good: blocks it is given later go
// straight back to the allocator.
void CloseCache(ThreadCache* cache) {
  Drain(cache);
  cache->state = ThreadCache::kGone;
}

// Made when a thread first keeps a block: closes the thread's cache when the
// thread ends (at exit for the thread that calls exit), so that records freed
// by thread-local destructors that run later go straight back.
struct ThreadCacheOwner {
  ~ThreadCacheOwner() { CloseCache(&thread_cache); }
};

// Runs when the library is unloaded, which at exit comes after the host's
// exit handlers and static destructors, on the thread that called exit. That
// thread's destructors ran first: an owner made for a block it kept while
// exiting (its first release in an exit handler, say) never runs, so its
// cache is closed here.
__attribute__((destructor)) void CloseAtUnload() { CloseCache(&thread_cache); }

// Makes the calling thread's cache (`cache`) keep blocks: registers its
// owner, the first time; false once the cache is gone.
__attribute__((noinline)) bool StartKeeping(ThreadCache* cache) {
  if (cache->state == ThreadCache::kGone) return false;
  static thread_local ThreadCacheOwner owner;
  cache->state = ThreadCache::kInUse;
  return true;
}

// A new block of `size` bytes (class `size_class`) from the allocator.
__attribute__((noinline)) void* NewBlock(size_t size, uint32_t size_class) {
  const size_t bytes = size_class != kNoClass ? (size_class + 1) * kClassStep : size;
  char* const block = static_cast<char*>(::operator new(kHeaderSize + bytes));
  reinterpret_cast<Header*>(block)->size_class = size_class;
  return block + kHeaderSize;
}

// Gives `block` (of class `size_class`) back to the thread's cache when it
// may keep it, to the allocator otherwise.
__attribute__((noinline)) void ReleaseBlock(void* block, uint32_t size_class,
                                            ThreadCache* cache) {
  if (size_class != kNoClass && StartKeeping(cache) &&
      cache->counts[size_class] < RecordStorage::kKeptPerClass) {
    RecordStorage::Release(block);
    return;
  }
  ::operator delete(static_cast<char*>(block) - kHeaderSize);
}

}  // namespace

// The common cases, a block taken from the thread's cache and one given back
// to it, are kept short; everything else goes through NewBlock and
// ReleaseBlock.
void* RecordStorage::Allocate(size_t size) {
  const uint32_t size_class = size == 0 ? 0
                              : size <= kMaxRecycled
                                  ? static_cast<uint32_t>((size - 1) / kClassStep)
                                  : kNoClass;
  // An unused or gone cache holds nothing.
  ThreadCache* const cache = ThisThreadCache();
  FreeBlock* const cached = size_class != kNoClass ? cache->heads[size_class] : NULL;
  if (cached == NULL) return NewBlock(size, size_class);
  cache->heads[size_class] = cached->next;
  --cache->counts[size_class];
  return cached;
}

void RecordStorage::Release(void* block) {
  if (block == NULL) return;
  const uint32_t size_class = reinterpret_cast<Header*>(static_cast<char*>(block) - kHeaderSize)
                                  ->size_class;
  ThreadCache* const cache = ThisThreadCache();
  if (size_class == kNoClass || cache->state != ThreadCache::kInUse ||
      cache->counts[size_class] >= RecordStorage::kKeptPerClass) {
    ReleaseBlock(block, size_class, cache);
    return;
  }
  FreeBlock* const freed = static_cast<FreeBlock*>(block);
  freed->next = cache->heads[size_class];
  cache->heads[size_class] = freed;
  ++cache->counts[size_class];
}

}  // namespace sstable
}  // namespace file

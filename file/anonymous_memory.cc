#include "file/anonymous_memory.h"

#include <stdint.h>
#include <sys/mman.h>

#include "tavotable_config.h"

namespace file {

namespace {

const size_t kLargePage = 2 << 20;

// Offers the pages of [data, data + size), which starts on a large-page
// boundary, for large pages. A hint: a system that declines keeps plain
// pages, and one without such a request (the macOS build) does nothing.
void OfferLargePages(char* data, size_t size) {
#if defined(TAVO_MACOS_FLAVOUR)
  (void)data;
  (void)size;
#else
  madvise(data, size, MADV_HUGEPAGE);
#endif
}

char* MapZeros(size_t size) {
  void* const mapping =
      mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapping == MAP_FAILED ? NULL : static_cast<char*>(mapping);
}

}  // namespace

const size_t AnonymousMemory::kLargePageRun;

AnonymousMemory* AnonymousMemory::Map(size_t size) {
  if (size == 0) return NULL;
  if (size < kLargePageRun) {
    char* const data = MapZeros(size);
    return data == NULL ? NULL : new AnonymousMemory(data, size);
  }
  // A whole number of large pages, and one more to find the first boundary
  // in; the slack before the boundary and after the run is given back.
  if (size > SIZE_MAX - 2 * kLargePage) return NULL;
  const size_t run = (size + kLargePage - 1) / kLargePage * kLargePage;
  char* const mapping = MapZeros(run + kLargePage);
  if (mapping == NULL) return NULL;
  const size_t head = (kLargePage - reinterpret_cast<uintptr_t>(mapping) % kLargePage) % kLargePage;
  char* const data = mapping + head;
  if (head > 0) munmap(mapping, head);
  munmap(data + run, kLargePage - head);
  OfferLargePages(data, run);
  return new AnonymousMemory(data, run);
}

AnonymousMemory::~AnonymousMemory() { munmap(data_, size_); }

}  // namespace file

// file::AnonymousMemory: a run of private, zero-filled memory mapped from the
// system at an address of its own, for a buffer of many MiB that is filled
// once and then read (the entries of a sorted build).
//
// Pages become resident as they are first touched, and every first touch
// costs a page fault. A run of kLargePageRun bytes or more starts on a 2 MiB
// boundary and is offered to the system for 2 MiB pages (Linux's transparent
// huge pages, where they are enabled for such requests): one fault then
// brings in 2 MiB instead of 4 KiB, at the price of making resident up to
// 2 MiB past the last byte touched. The macOS build, whose system has no such
// request, maps plain pages. Shorter runs always use plain pages, so small
// buffers stay small.
//
// The object owns the mapping and unmaps it when deleted. The bytes may be
// used from any thread; the object does no locking of its own.
#ifndef FILE_ANONYMOUS_MEMORY_H_
#define FILE_ANONYMOUS_MEMORY_H_

#include <stddef.h>

#include "base/basictypes.h"

namespace file {

class AnonymousMemory {
 public:
  // Runs of at least this many bytes are offered large pages.
  static const size_t kLargePageRun = 4 << 20;

  // Maps at least `size` bytes of zeros, readable and writable (a run of
  // kLargePageRun or more is rounded up to a whole number of 2 MiB pages).
  // Null, without a log record, when `size` is 0 or the system refuses the
  // mapping. The object belongs to the caller.
  static AnonymousMemory* Map(size_t size);

  // Unmaps the run.
  ~AnonymousMemory();

  // The first byte, and the number of bytes mapped from it.
  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  AnonymousMemory(char* data, size_t size) : data_(data), size_(size) {}

  char* const data_;
  const size_t size_;

  DISALLOW_COPY_AND_ASSIGN(AnonymousMemory);
};

}  // namespace file

#endif  // FILE_ANONYMOUS_MEMORY_H_

// file::MappedFile: a read-only shared mapping of the first size() bytes of
// a file, whose reads survive the file being shortened underneath them.
//
// Touching a mapped page that is no longer backed by the file raises SIGBUS.
// Read copies under a fault guard: the first Map installs, once per process,
// a SIGBUS handler that recovers a fault only when it hits the bytes that a
// Read on the faulting thread is copying at that moment, and hands every
// other SIGBUS to the handler that was installed before it (or to the default
// action). A host that installs its own SIGBUS handler after the first Map
// must pass on the faults it does not own to the handler it replaced.
//
// A MappedFile is immutable once made; any number of threads may Read from
// it at once.
#ifndef FILE_MAPPED_FILE_H_
#define FILE_MAPPED_FILE_H_

#include <stddef.h>

#include "base/basictypes.h"

namespace file {

class MappedFile {
 public:
  // Maps the first `size` bytes of the open descriptor `fd` (not owned; may
  // be closed afterwards) read-only. Null, without a log record, when `size`
  // is not above 0 or the mapping fails. Installs the fault guard on first
  // use. The mapping belongs to the caller.
  static MappedFile* Map(int fd, int64 size);

  // Unmaps.
  ~MappedFile();

  int64 size() const { return size_; }
  // The first mapped byte, for tests; readers use Read, which survives a
  // shortened file.
  const char* data() const { return data_; }

  // Copies the `n` bytes at `offset` into `dst`; true when all were copied.
  // False when [offset, offset + n) is not inside the mapping, or when the
  // pages are no longer backed by the file (it was shortened since it was
  // mapped): the fault is recovered and `dst` may hold part of the bytes.
  // The bytes of the page in which a shortened file now ends copy as zeros,
  // without a fault: Holds tells whether what was copied came from the
  // file. No log record (the caller logs with its own context).
  // Thread-safe.
  bool Read(int64 offset, size_t n, char* dst) const;

  // What Visit runs over the mapped bytes, in place: it may read `bytes`
  // (all `n` of them, and nothing else of the mapping) and `arg`, and write
  // only memory that was ready before Visit was called. A fault leaves it at
  // any instruction, so it must not allocate, lock, log or call anything
  // that might, nor make anything that needs destroying.
  typedef void (*Visitor)(const char* bytes, size_t n, void* arg);

  // Runs visit(bytes, n, arg) over the `n` bytes at `offset` where they lie
  // in the mapping, without copying them, under the fault guard. False when
  // [offset, offset + n) is empty or not inside the mapping, or when a fault
  // cut the visit short (the file was shortened); what the visit wrote is
  // then to be discarded. As with Read, bytes of the page in which a
  // shortened file now ends read as zeros: follow a visit with Holds. No log
  // record. Thread-safe.
  bool Visit(int64 offset, size_t n, Visitor visit, void* arg) const;

  // Whether the file is known to still hold the `n` bytes at `offset`; made
  // after reading them (Read or Visit), it tells that what was read came
  // from the file. True when the first page boundary at or after the last of
  // the bytes is inside the mapping and still backed by the file. False for
  // an empty range or one outside the mapping, for bytes that end in the
  // mapping's last page (the mapping cannot tell them from a file shortened
  // within that page), and when the file now ends before that boundary
  // (shortened before the bytes, or within the page after them): the bytes
  // are then to be read by other means, a positioned read, which tells.
  // No log record. Thread-safe.
  bool Holds(int64 offset, size_t n) const;

  // Asks the processor to bring the `n` bytes at `offset`, and the byte that
  // Holds would touch for them, into its caches for a Read or Visit to come.
  // Touches nothing that can fault (the hint is dropped for a page that is
  // not backed or not mapped in yet); the part outside the mapping is
  // ignored. Thread-safe.
  void Prefetch(int64 offset, size_t n) const;

 private:
  MappedFile(const char* data, int64 size) : data_(data), size_(size) {}

  // Whether [offset, offset + n) lies inside the mapping (an empty range may
  // sit at its end).
  bool Inside(int64 offset, size_t n) const;

  // The first page boundary at or after the last of the `n` bytes at
  // `offset`, when the range is inside the mapping and so is that
  // boundary; null otherwise.
  const char* BoundaryAfter(int64 offset, size_t n) const;

  const char* const data_;
  const int64 size_;

  DISALLOW_COPY_AND_ASSIGN(MappedFile);
};

}  // namespace file

#endif  // FILE_MAPPED_FILE_H_

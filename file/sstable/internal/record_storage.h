// file::sstable::RecordStorage: the memory of the records that the C
// interface hands out, recycled thread by thread.
//
// A scan or a run of reads through the C interface makes one record per
// value and the caller frees each soon after; going to the allocator for
// every one of them costs more than the copy of the value. Released blocks
// of up to kMaxRecycled bytes are kept in a cache of the releasing thread,
// by size class, and the thread's next block of that class is taken from
// there. A block may be released on any thread, in any order; each thread
// keeps at most kKeptPerClass blocks of a class, and gives its cache back to
// the allocator when it ends, so nothing is held past a thread's life. Blocks
// released while the process exits (in exit handlers or static destructors)
// go back when the library is unloaded at the end of exit, at the latest.
//
// All functions may be called from any number of threads at once.
#ifndef FILE_SSTABLE_INTERNAL_RECORD_STORAGE_H_
#define FILE_SSTABLE_INTERNAL_RECORD_STORAGE_H_

#include <stddef.h>

namespace file {
namespace sstable {

class RecordStorage {
 public:
  // The largest block that is recycled, and how many blocks of one size
  // class a thread keeps.
  static const size_t kMaxRecycled = 1024;
  static const int kKeptPerClass = 32;

  // A new block of at least `size` bytes, aligned for any object, owned by
  // the caller until Release. Fails as operator new does.
  static void* Allocate(size_t size);

  // Gives back a block that Allocate made (on any thread); null is ignored.
  static void Release(void* block);

 private:
  RecordStorage();
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_RECORD_STORAGE_H_

// The on-disk table: keeps only the trailer, the file info and the data index
// in memory and reads data blocks from the open file when an iterator needs
// them, through a least-recently-used cache of parsed blocks per table.
//
// One table may be read from several threads at once, each with iterators
// of its own. A cache hit takes only the cache's mutex. A miss takes the
// file mutex, reads and parses the block (the table's one codec object is
// used under it), then puts the block into the cache with the cache's mutex
// taken inside the file mutex; nothing takes them the other way round.
// Parsed blocks are never changed, so threads read shared blocks without a
// lock, and an iterator's reference keeps its block alive after eviction.
#ifndef FILE_SSTABLE_INTERNAL_ON_DISK_SSTABLE_H_
#define FILE_SSTABLE_INTERNAL_ON_DISK_SSTABLE_H_

#include <string>

#include "base/basictypes.h"
#include "base/flags.h"
#include "base/mutex.h"
#include "base/scoped_ptr.h"
#include "base/shared_ptr.h"
#include "file/sstable/internal/sstable.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/public/sstable.h"
#include "util/cache/lru_cache.h"

// The number of parsed blocks each on-disk table caches, taken as an unsigned
// 32-bit number when a table is made.
DECLARE_int32(on_disk_sstable_block_cache);

namespace file {
namespace sstable {

class OnDiskSSTable : public SSTable {
 public:
  // A table with an empty cache of the flag's current capacity; loaded by
  // SSTable::Open.
  OnDiskSSTable();
  // Clears the cache, then closes the file.
  ~OnDiskSSTable() override;

  // A new OnDiskIterator at the first record whose key is not less than
  // `key`.
  Iterator* Seek(const std::string& key) const override;
  // A new OnDiskReverseIterator at the last record.
  Iterator* NewReverseIterator() const override;

  // Block `block_id`, from the cache or read from the file and then cached;
  // empty when it cannot be read or parsed (the cache is then unchanged). A
  // number outside the index is a fatal check; the result is then empty.
  virtual base::shared_ptr<DataBlock> LoadDiskDataBlock(int block_id) const;

  // The number of data blocks.
  int GetBlockSize() const { return impl()->data_index().GetBlockSize(); }
  // The block at which a search for `key` starts (the table must have
  // blocks).
  int FindMinimalBlock(const std::string& key) const {
    return impl()->data_index().FindMinimalBlock(key);
  }

 private:
  scoped_ptr<cache::ThreadSafeLRUCache<int, DataBlock> > block_cache_;
  mutable base::Mutex file_mu_;  // serialises block reads on the one file

  DISALLOW_COPY_AND_ASSIGN(OnDiskSSTable);
};

// Forwards through the records, positioned by key. Blocks that hold no
// records (only a damaged file has them) are stepped over.
class OnDiskIterator : public SSTable::Iterator {
 public:
  // Positioned by SeekKey(key).
  OnDiskIterator(const OnDiskSSTable* sstable, const std::string& key);
  ~OnDiskIterator() override;

  // Moves to the next record; done past the last one or when the next block
  // cannot be loaded. Does nothing on a done iterator.
  void Next() override;
  // Moves to the first record whose key is not less than `key`, reading
  // nothing when the walk starts in the block already held.
  void SeekKey(const std::string& key) override;

 private:
  // Steps to the next record, into following blocks when needed; false at
  // the end of the table or when a block cannot be loaded.
  bool NextItem();
  // Copies the current record into key_ and value_; done_ becomes false.
  void TakeRecord();

  const OnDiskSSTable* sstable_;
  base::shared_ptr<DataBlock> cached_block_;
  int block_idx_;
  int data_idx_;

  DISALLOW_COPY_AND_ASSIGN(OnDiskIterator);
};

// Backwards from the last record to the first; records with equal keys come
// in the reverse of their file order. Empty blocks are stepped over.
class OnDiskReverseIterator : public SSTable::Iterator {
 public:
  explicit OnDiskReverseIterator(const OnDiskSSTable* sstable);
  ~OnDiskReverseIterator() override;

  // Moves to the previous record; done before the first one or when the
  // previous block cannot be loaded. Does nothing on a done iterator.
  void Next() override;
  // Not supported: a fatal check ("Not supported!"); the iterator is then
  // left as it is.
  void SeekKey(const std::string& key) override;

 private:
  bool NextItem();
  void TakeRecord();

  const OnDiskSSTable* sstable_;
  base::shared_ptr<DataBlock> cached_block_;
  int block_idx_;
  int data_idx_;

  DISALLOW_COPY_AND_ASSIGN(OnDiskReverseIterator);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_ON_DISK_SSTABLE_H_

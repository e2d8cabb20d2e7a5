// The on-disk table: keeps only the trailer, the file info and the data index
// in memory and reads data blocks from the open file when an iterator needs
// them, through a least-recently-used cache of parsed blocks per table.
//
// One table may be read from several threads at once, each with iterators
// of its own. A cache hit takes only the mutex of the block's cache shard,
// a certain miss no lock at all. A miss reads and parses the block through
// the table's block source (no lock) into the thread's spare block, then
// puts it into the cache, and the block that leaves the cache, when nobody
// holds it, becomes the thread's next spare block. Parsed blocks are never changed, so threads read shared
// blocks without a lock, and an iterator's reference keeps its block alive
// after eviction. Iterators give their records in place, from the held
// block.
//
// Unless the flag on_disk_sstable_mmap is off, the table maps its file once
// a run of reads begins (a few blocks needed; an open for a few reads never
// maps), and then copies each block once from the mapping (a file shortened
// while open makes the blocks past its end fail to load); a forward walk
// asks the processor for each following block's bytes while it reads the
// records of the current one (a hint that cannot fault). A lookup in a
// plain (uncompressed) mapped table searches the block where it lies in the
// mapping and copies only the value: such lookups neither read nor fill the
// cache, and threads that make them share nothing they write. Otherwise,
// and when the file cannot be mapped, blocks are read with positioned
// reads, and a forward iterator that walks on with Next reads the following
// blocks ahead, many in one read (16 KiB at its second crossing into a
// following block, doubling up to 128 KiB), and keeps those bytes for
// itself; each block is parsed and cached only when the walk reaches it, as
// without the read ahead. Seeks and other lookups read one block.
#ifndef FILE_SSTABLE_INTERNAL_ON_DISK_SSTABLE_H_
#define FILE_SSTABLE_INTERNAL_ON_DISK_SSTABLE_H_

#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/flags.h"
#include "base/string_piece.h"
#include "base/scoped_ptr.h"
#include "base/shared_ptr.h"
#include "file/sstable/internal/block_cache.h"
#include "file/sstable/internal/sstable.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/public/sstable.h"

// The number of parsed blocks each on-disk table caches, taken as an unsigned
// 32-bit number when a table is made.
DECLARE_int32(on_disk_sstable_block_cache);
// Whether each on-disk table maps its file once a run of reads begins and
// then reads data blocks from the mapping (positioned reads when the file
// cannot be mapped). Off for hosts that handle SIGBUS themselves; see
// file/mapped_file.h.
DECLARE_bool(on_disk_sstable_mmap);

namespace file {
namespace sstable {

// The file bytes of a run of consecutive data blocks, read at once for an
// iterator that walks forwards, so that the blocks after the first are parsed
// without another read. It holds no parsed block: each block still goes
// through the cache when the walk reaches it.
struct ReadAheadWindow {
  ReadAheadWindow() : first_block(0), end_block(0), offset(0) {}

  int first_block;    // the blocks first_block .. end_block - 1 are held
  int end_block;
  int64 offset;       // the file offset of bytes[0]
  std::string bytes;  // may be longer than the blocks held
};

class OnDiskSSTable : public SSTable {
 public:
  // A table whose cache will hold the flag's current number of blocks;
  // loaded by SSTable::Open.
  OnDiskSSTable();
  // Clears the cache, then closes the file.
  ~OnDiskSSTable() override;

  // Makes the empty cache and lets the file be mapped, unless the flag
  // on_disk_sstable_mmap is off; called by SSTable::Open after loading.
  void Init() override;

  // As SSTable::Lookup. In a plain mapped table the blocks are searched in
  // place (see above); a block that cannot be searched so is read as a seek
  // reads it, with the same result and records.
  bool Lookup(const std::string& key, std::string* value) const override;

  // A new OnDiskIterator at the first record whose key is not less than
  // `key`.
  Iterator* Seek(const std::string& key) const override;
  // A new OnDiskReverseIterator at the last record.
  Iterator* NewReverseIterator() const override;

  // Block `block_id`, from the cache or read from the file and then cached;
  // empty when it cannot be read or parsed (the cache is then unchanged). A
  // number outside the index is a fatal check; the result is then empty.
  virtual base::shared_ptr<DataBlock> LoadDiskDataBlock(int block_id) const;
  // As LoadDiskDataBlock, for a forward walk: a block missing from the cache
  // is parsed from `window` (not owned) when it holds the block; otherwise,
  // when `ahead` is above 0, the window is first refilled with the block and
  // those after it, at most `ahead` bytes unless the block alone is longer.
  // When the file is mapped no window is used, and the blocks of a plain
  // table are copied for the walk alone, without entering the cache.
  base::shared_ptr<DataBlock> LoadDiskDataBlock(int block_id, ReadAheadWindow* window,
                                                int64 ahead) const;

  // Asks for block `block_id` to be brought near the processor for a walk
  // that loads it next (only a mapped file gains); a hint that reads nothing
  // that can fault, and does nothing for a number outside the index.
  void PrefetchBlock(int block_id) const { impl()->block_source().Prefetch(block_id); }

  // The number of data blocks.
  int GetBlockSize() const { return impl()->data_index().GetBlockSize(); }
  // The block at which a search for `key` starts (the table must have
  // blocks).
  int FindMinimalBlock(const std::string& key) const {
    return impl()->data_index().FindMinimalBlock(key);
  }

 private:
  // Makes block `block_id` from the `size` stored bytes at `stored`, or
  // from the file when `stored` is null, and caches it when `cache`; empty
  // when it cannot be read or parsed.
  base::shared_ptr<DataBlock> MakeBlock(int block_id, const char* stored, size_t size,
                                        bool cache) const;
  // Lookup through a seek, as SSTable::Lookup does.
  bool LookupBySeek(const std::string& key, std::string* value) const;
  // Refills `window` from block `block_id` on, at most `ahead` bytes unless
  // that block alone is longer; false when the read fails.
  bool FillWindow(int block_id, int64 ahead, ReadAheadWindow* window) const;

  // The flag's value when the table was made.
  const uint32 cache_capacity_;
  // Made by Init, when the number of blocks is known.
  scoped_ptr<BlockCache> block_cache_;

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
  // The current record in the held block: valid until the iterator moves.
  base::StringPiece key_piece() const override;
  base::StringPiece value_piece() const override;

 private:
  // Steps to the next record, into following blocks when needed; false at
  // the end of the table or when a block cannot be loaded. `walking` tells
  // that the step comes from Next, whose crossings into following blocks
  // read ahead more and more.
  bool NextItem(bool walking);
  // Makes the current record of the held block the iterator's; done_
  // becomes false.
  void TakeRecord();

  const OnDiskSSTable* sstable_;
  base::shared_ptr<DataBlock> cached_block_;
  int block_idx_;
  int data_idx_;
  // The number of records of cached_block_; 0 while none is held.
  int block_items_;
  // Read ahead for Next: the bytes read at the next refill (0 while a walk
  // has crossed into no following block) and what was read.
  int64 ahead_;
  ReadAheadWindow window_;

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
  // The current record in the held block: valid until the iterator moves.
  base::StringPiece key_piece() const override;
  base::StringPiece value_piece() const override;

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

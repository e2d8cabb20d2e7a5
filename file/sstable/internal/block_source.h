// The data blocks of one open table file: turns a block number into a parsed
// block.
//
// A block's file range comes from the data index (block i ends where block
// i+1 starts, the last one at the file info). Its bytes are copied once from
// the file's mapping, when the table has one, or read with a positioned read
// otherwise: a plain block straight into the block's image; a compressed one
// into a buffer of the calling thread's, reused from read to read, then
// uncompressed into the image with a codec object of the thread's own (one
// per codec number and thread, made at first use). The image is then
// parsed. The index and the trailer were checked at load: every range lies
// inside the data part of the file.
//
// A source allowed to map its file does so once a run of reads has begun
// (its table has needed kReadsBeforeMapping blocks, see CountBlockUse), so
// that a table opened for a few reads never pays for setting up and tearing
// down a mapping. A plain block of a mapped file can also be searched where
// it lies (FindInPlace), for a lookup that copies out only the value it
// finds.
//
// A block that cannot be read or decoded is logged every time: one ERROR
// record with the table's path, the block number and the reason. The
// source keeps the most recent read failure for GetStatus; a read that
// succeeds stores nothing and takes no lock, so threads that read at once
// share nothing but the open file (and, until the file is mapped, a count of
// the reads). All methods may run on several threads at once.
#ifndef FILE_SSTABLE_INTERNAL_BLOCK_SOURCE_H_
#define FILE_SSTABLE_INTERNAL_BLOCK_SOURCE_H_

#include <stddef.h>

#include <atomic>
#include <string>

#include "base/basictypes.h"
#include "base/mutex.h"
#include "base/string_piece.h"
#include "file/file_base.h"
#include "file/mapped_file.h"
#include "file/sstable/internal/sstable_internal.h"

namespace file {
namespace sstable {

class BlockSource {
 public:
  // The blocks a table needs before a source allowed to map its file maps
  // it.
  static const int kReadsBeforeMapping = 8;

  // Blocks of `file` as `data_index` and `trailer` describe them; all three
  // are not owned and must outlive the source. `path` names the table in
  // records. The trailer's codec number must be one of 0 to 4. Blocks are
  // read with positioned reads until AllowMapping.
  BlockSource(const std::string& path, FileBase* file, const DataIndex* data_index,
              const FileTrailer* trailer);
  // Unmaps the file.
  ~BlockSource();

  // Lets the source map the file once CountBlockUse has counted
  // kReadsBeforeMapping blocks. Before any block is read.
  void AllowMapping() { may_map_ = true; }
  // Counts one block that the table needs (read or found in its cache),
  // while the file is not mapped; the count that completes the run maps it
  // (once: a file that cannot be mapped stays read with positioned reads).
  // Once the file is mapped, or when it may not be, it changes nothing.
  void CountBlockUse() const;
  // Maps the file now, unless it is mapped already, so that blocks are
  // copied from the mapping from then on; false when the file cannot be
  // mapped (blocks then stay positioned reads, and later calls try again).
  bool MapFile() const;

  // The number of data blocks.
  int block_count() const { return data_index_->GetBlockSize(); }

  // Sets [*begin, *end) to the file range of block `block_id`. A number
  // outside the index is a fatal check; the result is then false.
  bool BlockRange(int block_id, int64* begin, int64* end) const;

  // Reads block `block_id` and parses it into *block (whose storage it
  // reuses). False when the block cannot be read or decoded, after one
  // ERROR record naming the path, the block and the reason; *block is then
  // to be discarded. A number outside the index is a fatal check (false).
  bool Read(int block_id, DataBlock* block) const;
  // As Read, without the ERROR record for a block that was read but cannot
  // be decoded (the parse's own records remain); a read failure is logged.
  bool ReadQuietly(int block_id, DataBlock* block) const;
  // As Read, for the `size` stored bytes of block `block_id` at `stored`,
  // read by the caller (not kept).
  bool Decode(int block_id, const char* stored, size_t size, DataBlock* block) const;

  // Reads the `length` bytes at `offset`, which begin in block `block_id`,
  // into `buffer`; false, after the ERROR record of a read failure of that
  // block, when not all came.
  bool ReadBytes(int block_id, int64 offset, int64 length, char* buffer) const;
  // As ReadBytes for a read ahead that may stop short: sets *got to the
  // bytes that came, and fails only when fewer than `needed` came (a file
  // shortened since the open) or the read failed.
  bool ReadAtLeast(int block_id, int64 offset, int64 length, int64 needed, char* buffer,
                   int64* got) const;

  // For a plain table whose file is mapped: searches block `block_id` where
  // it lies in the mapping for the first record whose key does not sort
  // before `key` (DataBlock::SearchImage: as a parse of the block and
  // FindNotLess would, checking the whole block as a parse does), and sets
  // *outcome to kImageAllKeysLess, kImageKeyGreater or kImageKeyFound. For
  // kImageKeyFound *value is set to a view of the record's value, copied
  // into a buffer of the calling thread's that stays valid until the
  // thread's next FindInPlace. False, with nothing logged, when the search
  // cannot be made in place: the table is compressed or not mapped, the
  // block is damaged, or the file no longer holds the block as far as can
  // be told; the caller then reads the block as usual, which logs what is
  // wrong. A number outside the index is a fatal check (false).
  bool FindInPlace(int block_id, const std::string& key, DataBlock::ImageSearchOutcome* outcome,
                   base::StringPiece* value) const;

  // Asks for the stored bytes of block `block_id` to be brought into the
  // processor's caches when blocks are copied from a mapping (for a walk
  // that copies that block next); does nothing otherwise or for a number
  // outside the index. Reads nothing that can fault.
  void Prefetch(int block_id) const;
  // Whether blocks are copied from a mapping (so reading ahead gains
  // nothing).
  bool mapped() const { return mapping() != NULL; }
  // Whether the blocks are stored plain (kUnCompress).
  bool plain() const { return codec_ == Compression_Codec::kUnCompress; }

  // The most recent read failure; OK when every read succeeded.
  Status GetStatus() const;

 private:
  // Reads block `block_id` into *block; *read tells whether the bytes came.
  bool Load(int block_id, DataBlock* block, bool* read) const;
  // The mapping, or null while the file is not mapped.
  const MappedFile* mapping() const { return mapping_.load(std::memory_order_acquire); }
  // Records a failed read of block `block_id`.
  void ReadFailed(int block_id, const Status& status) const;
  // Logs that block `block_id` was read and cannot be decoded.
  void DecodeFailed(int block_id) const;

  const std::string path_;
  FileBase* const file_;
  const DataIndex* const data_index_;
  const FileTrailer* const trailer_;
  const Compression_Codec::CompressionCodec codec_;
  bool may_map_;

  // The mapping (owned), set once by MapFile under map_mu_ and read without
  // it; the block uses counted towards mapping the file.
  mutable std::atomic<MappedFile*> mapping_;
  mutable std::atomic<int> block_uses_;
  mutable base::Mutex map_mu_;

  // Set once a read failed: until then GetStatus takes no lock.
  mutable std::atomic<bool> failed_;
  mutable base::Mutex status_mu_;
  mutable Status status_;  // guarded by status_mu_: the most recent failure

  DISALLOW_COPY_AND_ASSIGN(BlockSource);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_BLOCK_SOURCE_H_

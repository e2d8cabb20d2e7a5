// file::sstable::TableWriter: writes the pieces of one table file in file
// order, for the builders.
//
// Records go into data blocks in the order they are given; nothing is sorted
// or checked for order. A data block is closed when the next record arrives
// and the block, holding at least one record, has reached the block size: a
// block may exceed the block size by its last record. Finish writes the last
// block, the file info, the data index and the 60-byte trailer (see
// file/sstable/internal/sstable_internal.h). Offsets are the running sums of
// the sizes of the images written, so the file must be empty when the first
// record is added.
//
// The writer never opens, closes or removes a file: the builder owns the
// temporary file and hands it to each call. One thread at a time.
#ifndef FILE_SSTABLE_INTERNAL_TABLE_WRITER_H_
#define FILE_SSTABLE_INTERNAL_TABLE_WRITER_H_

#include <functional>
#include <map>
#include <string>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "base/string_piece.h"
#include "file/file_base.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/public/sstable_builder.h"

namespace file {
namespace sstable {

class TableWriter {
 public:
  // How the closed data blocks reach the file. kEachBlock writes each block
  // when it is closed, so that the Add that closes a block which cannot be
  // written is the one that fails. kInRuns collects closed blocks and writes
  // them in runs of about 256 KiB, one write each: the same bytes in far
  // fewer system calls, but a block that cannot be written is found when its
  // run is written, by a later Add, by ReadBack or by Finish.
  enum BlockWrites { kEachBlock, kInRuns };

  // Takes the option's block size and codec number and makes the data block
  // for the codec (a number outside kLzo..kSnappy is a fatal check there).
  TableWriter(const SSTableBuildOption& option, BlockWrites writes);
  ~TableWriter();

  // Adds one record, first closing the block being filled, when it is full,
  // and writing it (or, with kInRuns, its run when that is complete) to
  // `file` (not owned; it may be null while block_full() is false). A record
  // whose key and value are both empty is counted (entry count, averages)
  // but not stored. False, after an ERROR record, when a block cannot be
  // written, when the record would make a block image of 2 GiB or more, or
  // when the table already holds the format's largest entry count; the
  // table is then unusable.
  bool Add(FileBase* file, const base::StringPiece& key, const base::StringPiece& value);

  // Writes the last block (also when it holds no record), the file info with
  // the user entries `metadata` in ascending key order, the data index and
  // the trailer to `file` (not owned), which stays open. False, after an
  // ERROR record, when a piece cannot be written.
  bool Finish(FileBase* file, const std::map<std::string, std::string>& metadata);

  // Calls `sink` with every stored record added so far, in the order added:
  // the records of the blocks already written, read back from `file` (not
  // owned; its buffered bytes are pushed to it first), then those of the
  // block being filled. Records whose key and value are both empty, which
  // no block stores, are not replayed. False, after an ERROR record, when a
  // block cannot be read back. `file` may be null when no block has been
  // written. The writer is unusable afterwards.
  typedef std::function<void(const base::StringPiece& key, const base::StringPiece& value)>
      RecordSink;
  bool ReadBack(FileBase* file, const RecordSink& sink);

  // Whether the next Add writes the block being filled to its file. Only a
  // block that holds a record is closed: a block size smaller than the first
  // record must not produce an empty first block.
  bool block_full() const {
    const int64 block_size = block_->GetUncompressedBufferSize();
    return block_size > 0 && static_cast<uint64>(block_size) >= block_size_;
  }

  // The number of records added, and the key of the last one (empty before
  // the first).
  int32 entry_count() const { return entry_count_; }
  const std::string& last_key() const { return last_key_; }

 private:
  // Writes the block being filled (with kInRuns: adds it to the run, and
  // writes the run once it is complete) and enters it in the index.
  bool WriteBlock(FileBase* file);
  // Writes the blocks collected in run_, if any.
  bool WriteRun(FileBase* file);

  const int32 codec_;
  const bool in_runs_;  // kInRuns
  std::string run_;     // stored images of closed blocks not yet written
  const uint64 block_size_;
  scoped_ptr<DataBlock> block_;  // the block being filled
  scoped_ptr<DataIndex> index_;
  std::string first_key_;  // key of the first record of the block being filled
  bool is_first_key_;      // true until the first record arrives
  int32 entry_count_;      // records added
  int64 total_bytes_;      // uncompressed image sizes of the blocks written
  int64 index_offset_;     // bytes written so far (ends as the index offset)
  int32 index_count_;      // blocks written
  int64 key_length_;       // key bytes of all records
  int64 value_length_;     // value bytes of all records
  std::string last_key_;   // key of the last record added

  DISALLOW_COPY_AND_ASSIGN(TableWriter);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_TABLE_WRITER_H_

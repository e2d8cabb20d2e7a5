// The per-file state of a table: its open file, the parsed trailer, file info
// and data index, and the block source that reads its data blocks.
//
// Loading takes the file size once and checks every offset of the trailer
// and of the data index against it before anything is read, so a damaged or
// hostile file is rejected at open with an ERROR record: the file info and
// the data index lie inside the file before the trailer, each data block
// inside the data part, and the codec number is one of 0 to 4. Each piece is
// read with one exact positioned read, the data index straight into the
// image it is searched in.
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_H_

#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "base/callback_spec.h"
#include "base/scoped_ptr.h"
#include "file/file_base.h"
#include "file/sstable/internal/block_source.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/public/sstable.h"

namespace file {

class SSTable::Impl {
 public:
  // Empty trailer, data index and file info; no file.
  Impl();
  // Closes the file.
  ~Impl();

  // Loads, from `file`, the trailer, then (when `file_info` is not null) the
  // file info, then (when `data_index` is also not null) the data index. Each
  // failure logs an ERROR and gives false. `trailer` is required.
  static bool LoadFileInfo(FileBase* file, sstable::DataIndex* data_index,
                           sstable::FileInfo* file_info, sstable::FileTrailer* trailer);

  // Opens `path` with FileBase::OpenRegularFile, keeps the file and loads all
  // three pieces, then checks the codec number and makes the table's codec.
  // "open sstable failed: " and the path when the file cannot be opened, with
  // what the path is when it is not a regular file. Loading an Impl
  // twice is a fatal check; the result is then false.
  bool LoadFile(const std::string& path);
  // As LoadFile, over `file` (owned; opened for reading), which `path` names
  // in records: the seam through which tests give a table a file of their
  // own. A null `file` is a file that cannot be opened.
  bool LoadFile(const std::string& path, FileBase* file);

  // Reads data block `block_id` and parses it into `block` (made with any
  // codec number: the block source uncompresses with a codec object of the
  // calling thread's). A read failure is logged and kept for GetStatus; a
  // block that cannot be decoded is logged by the parse alone. May run on
  // several threads at once. A block number outside the index is a fatal
  // check; the result is then false, as it is before LoadFile succeeded.
  bool LoadDataBlock(int block_id, sstable::DataBlock* block) const;

  // Lets the block source map the loaded file once a run of reads begins,
  // so that data blocks are then copied from the mapping instead of read
  // (when it cannot be mapped, blocks stay positioned reads). Only after
  // LoadFile succeeded, before any block is read.
  void AllowMapping();

  // The data blocks of the loaded file; only after LoadFile succeeded.
  const sstable::BlockSource& block_source() const { return *block_source_; }

  std::string GetMetaData(const std::string& key) const;
  void IterMetaData(
      base::ResultCallback2<bool, const std::string&, const std::string&>* callback) const;
  int EntryCount() const;
  // The most recent failed read of a data block, OK when none failed. May
  // run while other threads read blocks.
  Status GetStatus() const;

  const std::string& path() const { return path_; }
  const sstable::DataIndex& data_index() const { return *data_index_; }
  const sstable::FileTrailer& file_trailer() const { return *file_trailer_; }

  // The value of the first pair of `items` whose key is `key`; else empty.
  static std::string FindValue(const std::string& key,
                               const std::vector<std::pair<std::string, std::string> >& items);

 private:
  scoped_ptr<sstable::FileTrailer> file_trailer_;
  scoped_ptr<sstable::DataIndex> data_index_;
  std::string path_;
  scoped_ptr<sstable::FileInfo> file_info_;
  scoped_ptr<FileBase> file_base_;
  // Made at load over the file and the pieces above.
  scoped_ptr<sstable::BlockSource> block_source_;

  DISALLOW_COPY_AND_ASSIGN(Impl);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_H_

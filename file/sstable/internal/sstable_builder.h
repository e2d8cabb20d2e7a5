// file::SingleSSTableBuilder: the sorted builder. It keeps every entry in
// memory, sorts the entries by key when it is flushed and writes one table
// file through a temporary file (see file/sstable/public/sstable_builder.h).
//
// The table's records come out in ascending key order (bytes compared as
// unsigned values, a proper prefix first); entries with equal keys keep the
// order in which they were added and are all written. A data block is closed
// when the next entry arrives and its uncompressed image has reached the
// block size, so a block may exceed the block size by its last entry.
//
// Flags of this module: temp_sstable_dir and output_path_as_temp_sstable_dir
// (the temporary path of every builder), tmp_dir_and_prefix and codec (the
// intermediate tables of the composited builder).
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_BUILDER_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_BUILDER_H_

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "base/flags.h"
#include "base/scoped_ptr.h"
#include "file/file_base.h"
#include "file/sstable/internal/table_writer.h"
#include "file/sstable/public/sstable_builder.h"

DECLARE_string(tmp_dir_and_prefix);
DECLARE_string(temp_sstable_dir);
DECLARE_string(codec);
DECLARE_bool(output_path_as_temp_sstable_dir);

namespace file {

// One entry of a sorted build: (key, value).
typedef std::pair<std::string, std::string> SSTableEntry;

// The sort order of the sorted builder: true when the key of *a sorts before
// the key of *b.
bool CompairString(const SSTableEntry* a, const SSTableEntry* b);

class SingleSSTableBuilder : public SSTableBuilder {
 public:
  // Makes the data block for the option's codec number (a number outside
  // kLzo..kSnappy is a fatal check there). An empty output path is a fatal
  // check.
  explicit SingleSSTableBuilder(const SSTableBuildOption& option);
  ~SingleSSTableBuilder() override;

  // Keeps a copy of the entry; always true. Nothing is written before Flush.
  bool Add(const std::string& key, const std::string& value) override;
  // Keeps the pair unless the key is already there: the first value wins.
  // The pairs go into the file info in ascending key order.
  void AddMetaData(const std::string& key, const std::string& value) override;

  // Sorts the entries and writes the table to the temporary path, then
  // renames it onto the output path. True only when the table stands there
  // complete and synced. On failure (no entries, the temporary file cannot
  // be opened, written, flushed or synced, a table beyond the format's 32-bit
  // counts and sizes) logs the reason, removes the temporary file and leaves
  // the output path as it was; a failed rename logs an ERROR and leaves the
  // temporary file in place. A second call is a fatal check.
  // Entries and metadata given after Flush are accepted and ignored.
  bool Flush() override;

 private:
  // Writes the whole table to the temporary file at `temp_path` and closes
  // it; false, after an ERROR or WARNING record, when the build fails.
  bool WriteTable(const std::string& temp_path);

  std::vector<const SSTableEntry*> data_index_;  // sorted positions in d_data_
  std::deque<SSTableEntry> d_data_;              // every entry, in the order added
  std::map<std::string, std::string> file_info_meta_;
  scoped_ptr<FileBase> file_base_;               // the temporary file, during Flush
  scoped_ptr<sstable::TableWriter> writer_;      // blocks, index, file info, trailer
  bool flushed_;

  DISALLOW_COPY_AND_ASSIGN(SingleSSTableBuilder);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_BUILDER_H_

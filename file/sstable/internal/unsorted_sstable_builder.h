// file::UnsortedSSTableBuilder: writes a table file while the entries
// arrive, without sorting them and without keeping them.
//
// Each entry goes straight into the current data block, and a block is
// compressed and written to the temporary file once it is full (the block
// rule of file/sstable/internal/table_writer.h), so memory stays bounded by
// one block image and the metadata. The caller must add the entries in
// ascending key order (bytes as unsigned values, a proper prefix first), as
// the readers expect; the builder neither sorts nor tests the order.
//
// The temporary file (file/sstable/public/sstable_builder.h) is created as a
// new regular file, replacing what stood at its path unless that is a
// directory (a symbolic link there is removed, not followed), when the
// builder is made, and renamed onto the output path by a
// successful Flush. A build that fails, or a builder destroyed before its
// Flush, removes the temporary file; only a failed rename leaves it, holding
// the whole table. The output path is never touched but by the rename.
//
// The temporary path is fixed when the builder is made: two builders with
// the same temporary path must not exist at once. One thread at a time.
#ifndef FILE_SSTABLE_INTERNAL_UNSORTED_SSTABLE_BUILDER_H_
#define FILE_SSTABLE_INTERNAL_UNSORTED_SSTABLE_BUILDER_H_

#include <map>
#include <string>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "file/sstable/internal/table_temp_file.h"
#include "file/sstable/internal/table_writer.h"
#include "file/sstable/public/sstable_builder.h"

namespace file {

class UnsortedSSTableBuilder : public SSTableBuilder {
 public:
  // Makes the data block for the option's codec number (a number outside
  // kLzo..kSnappy is a fatal check there); an empty output path is a fatal
  // check. Then creates the temporary file (see above); when that fails (ERROR "open file error: " and the path) the builder
  // refuses every entry and its Flush returns false.
  explicit UnsortedSSTableBuilder(const SSTableBuildOption& option);
  // Closes and removes the temporary file of a build that did not finish.
  ~UnsortedSSTableBuilder() override;

  // Writes the entry into the current block; true when it was taken. False
  // once the builder has failed (the temporary file could not be opened, a
  // block could not be written: ERROR "fwrite error.") or has been flushed;
  // a failure removes the temporary file, and every later Add and Flush
  // returns false.
  bool Add(const std::string& key, const std::string& value) override;
  // Keeps the pair unless the key is already there: the first value wins.
  // The pairs go into the file info in ascending key order.
  void AddMetaData(const std::string& key, const std::string& value) override;

  // Writes the last block (also when no entry was added: a table without
  // entries has one data block without records), the file info, the data
  // index and the trailer, syncs the file and renames it onto the output
  // path. True only when the table stands there complete. False after a
  // failed Add, and, after an ERROR record, when a piece cannot be written
  // (the temporary file is then removed) or the rename fails (the temporary
  // file stays). A call after a Flush that wrote the whole table is a fatal
  // check ("don't call Flush twice!").
  bool Flush() override;

 private:
  // Marks the build failed and removes the temporary file.
  void Fail();

  // The temporary file, from construction until Flush finishes or the build
  // fails.
  scoped_ptr<sstable::TableTempFile> file_base_;
  bool failed_;
  scoped_ptr<sstable::TableWriter> writer_;
  std::map<std::string, std::string> file_info_meta_;

  DISALLOW_COPY_AND_ASSIGN(UnsortedSSTableBuilder);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_UNSORTED_SSTABLE_BUILDER_H_

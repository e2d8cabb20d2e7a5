// file::sstable::TableTempFile: the temporary file of one build, from its
// creation to the rename onto the output path.
//
// Every builder writes its table to a temporary path (see
// file/sstable/public/sstable_builder.h) and renames it onto the output path
// only once the table is complete, so the output path holds either a whole
// table or what it held before. This object owns that file: Create makes it
// as a new regular file (never writing through a FIFO, a device or a symbolic
// link found at the path), file() is written by the builder, Commit pushes,
// syncs, closes and renames it, and Discard, or destroying an object whose
// file is still open, closes and removes it.
//
// One thread at a time.
#ifndef FILE_SSTABLE_INTERNAL_TABLE_TEMP_FILE_H_
#define FILE_SSTABLE_INTERNAL_TABLE_TEMP_FILE_H_

#include <string>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "file/file_base.h"

namespace file {
namespace sstable {

class TableTempFile {
 public:
  // Nothing is created yet.
  explicit TableTempFile(const std::string& temp_path);
  // Discards the file if it is still open.
  ~TableTempFile();

  const std::string& path() const { return temp_path_; }

  // Creates the temporary path as a new, empty regular file, removing what
  // stood there unless it is a directory (a symbolic link is removed, its
  // target untouched). False, without a record, when no file results; the
  // caller logs "open file error: " and the path.
  bool Create();

  // The open file, or null before Create and after Commit or Discard. Not
  // owned by the caller.
  FileBase* file() const { return file_.get(); }

  // Pushes the buffered bytes to the file, syncs it to its device, closes it
  // and renames it onto `path`. True only when the table stands at `path`.
  // A failed push or sync logs the ERROR "flush error: " or "fsync error: "
  // with the temporary path and the status text, and removes the file; a
  // failed rename logs "rename error: " (see Rename) and leaves the file in
  // place. The file is closed afterwards in every case.
  bool Commit(const std::string& path);

  // Closes the file if it is open and removes the temporary path, whatever
  // stands there (the C library's remove; its result is ignored).
  void Discard();

  // Renames `temp_path` onto `path`, replacing a file there. On failure logs
  // the ERROR "rename error: ", both paths and the status text, leaves
  // `temp_path` in place and gives false.
  static bool Rename(const std::string& temp_path, const std::string& path);

 private:
  const std::string temp_path_;
  scoped_ptr<FileBase> file_;

  DISALLOW_COPY_AND_ASSIGN(TableTempFile);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_TABLE_TEMP_FILE_H_

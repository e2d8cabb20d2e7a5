// file::FilePosix: a file on a local path, over a C library stream. The one
// implementation of file::FileBase, registered as "FilePosix"; made unopened
// by the class registry and opened by FileBase::Open.
//
// The static members are FileBase's path operations for local paths, with
// the same results (see file/file_base.h).
#ifndef FILE_FILE_POSIX_H_
#define FILE_FILE_POSIX_H_

#include <stdio.h>

#include <string>
#include <vector>

#include "file/file_base.h"

namespace file {

class FilePosix : public FileBase {
 public:
  FilePosix();
  // Closes the stream when it is open.
  ~FilePosix() override;

  Status Write(const void* buffer, size_type length) override;
  Status Read(size_type length, std::string* result) override;
  // A positioned read on the stream's descriptor.
  Status ReadAt(size_type offset, size_type length, char* buffer,
                size_type* got) const override;
  Status Seek(size_type pos, SeekPos whence) override;
  Status Flush() override;
  size_type Position() const override;
  bool Eof() const override;
  // Maps the bytes the file holds now (buffered writes not included).
  MappedFile* MapReadOnly() override;
  // fflush, then fsync on the stream's descriptor.
  Status Sync() override;

  // FileBase::CreateNew for a local path. The new file starts the system's
  // write-back of its bytes every few MiB written, where the system has a
  // call for it (Linux; not the macOS build).
  static FilePosix* CreateNew(const std::string& path);

  static bool Exists(const std::string& path);
  static bool IsDir(const std::string& path);
  static Status MoveFile(const std::string& old_path, const std::string& new_path);
  static Status Move(const std::string& old_path, const std::string& new_path);
  static Status CreateDir(const std::string& path);
  static Status GetDirsInDir(const std::string& dir, std::vector<std::string>* dirs);
  static Status GetFilesInDir(const std::string& dir, std::vector<std::string>* files);
  static Status DeleteRecursively(const std::string& path);

 protected:
  // Opens the stream with fopen in the mode's C library mode. A second open,
  // or a mode outside kAppend..kRead, is a fatal check. IOError "path <path>
  // with mode <mode string>" when the C library cannot open it.
  Status OpenInternal(const std::string& path, Mode mode) override;
  bool IsSeekable() const override;
  // Opens the stream for reading when the path names a regular file: the
  // descriptor is opened non-blocking, examined with fstat, and made blocking
  // again only when it is a regular file. A second open is a fatal check.
  // IOError "path <path> with mode r" when it cannot be opened or is not a
  // regular file.
  Status OpenRegularFileInternal(const std::string& path) override;

 private:
  // `name` unchanged when it begins with "/"; otherwise `dir`, "/" unless
  // `dir` ends with one, and `name`.
  static std::string JoinPath(const std::string& dir, const std::string& name);

  // Opens the stream of a new file at `path` (see FileBase::CreateNew).
  Status OpenNewForWrite(const std::string& path);

  FILE* file_;
  // Set by CreateNew: Write starts the write-back of the bytes written so
  // far each time written_since_write_back_ reaches a few MiB.
  bool write_back_early_;
  int64 written_since_write_back_;

  DISALLOW_COPY_AND_ASSIGN(FilePosix);
};

}  // namespace file

#endif  // FILE_FILE_POSIX_H_

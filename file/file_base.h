// The file layer: the status of file-system operations, the abstract open
// file and the path operations, dispatched on the path's file-system type.
//
// A path is classified by the text before its first "://": none or "file" is
// a local path, "socket" a socket path (no implementation is registered for
// it), anything else is unsupported. FileBase::Open makes the implementation
// for the path's type by name through the class registry ("FilePosix" for
// local paths) and opens it. The opened object belongs to the caller, who
// closes the file by deleting it (hold it in a scoped_ptr<file::FileBase>).
//
// An open file serves one thread at a time; the static operations keep no
// state and may run from any thread.
#ifndef FILE_FILE_BASE_H_
#define FILE_FILE_BASE_H_

#include <string>
#include <vector>

#include "base/basictypes.h"
#include "util/registerer/registerer.h"

namespace file {

// The result of a file-system operation: a code and a message (empty for
// success). Made by the static factories; copyable.
class Status {
 public:
  enum Code { kOk = 0, kIOError = 1, kNotFound = 2, kCorruption = 3, kUnsupported = 4 };

  // kOk with an empty message.
  Status() : code_(kOk) {}

  static Status OK() { return Status(); }
  static Status IOError(const std::string& msg) { return Status(kIOError, msg); }
  static Status NotFound(const std::string& msg) { return Status(kNotFound, msg); }
  static Status Corruption(const std::string& msg) { return Status(kCorruption, msg); }
  static Status Unsupported(const std::string& msg) { return Status(kUnsupported, msg); }

  bool ok() const { return code_ == kOk; }
  bool IsNotFound() const { return code_ == kNotFound; }
  bool IsIOError() const { return code_ == kIOError; }
  bool IsCorruption() const { return code_ == kCorruption; }
  bool IsUnsupported() const { return code_ == kUnsupported; }

  // "OK" when ok; otherwise the code's name ("IO error", "Not Found",
  // "Corruption", "Not supported", or "Unknown code(<n>)"), followed, when the
  // message is not empty, by " : " and the message.
  std::string ToString() const;

  // Equal codes and equal messages.
  bool operator==(const Status& other) const {
    return code_ == other.code_ && msg_ == other.msg_;
  }

 private:
  Status(int code, const std::string& msg) : code_(code), msg_(msg) {}

  int code_;
  std::string msg_;
};

// The file-system type of a path. kHdfs is never produced by GetFileType.
enum FSType { kPosix = 0, kHdfs = 1, kSocket = 2, kUnknown = 3 };

// Classifies `path` by the text before its first "://": no "://" or exactly
// "file" gives kPosix, exactly "socket" gives kSocket, anything else
// (another letter case, an empty scheme) gives kUnknown.
FSType GetFileType(const std::string& path);

// What kind of file a local `path` names when it is not a regular file, for
// a record that says why it cannot be read as one: "a FIFO", "a socket", "a
// character device", "a block device", "a directory" or "a special file".
// Symbolic links are followed. Empty for a regular file, for a path that does
// not exist or cannot be examined, and for a path that is not local.
std::string DescribeNonRegularFile(const std::string& path);

class MappedFile;

// An open file. Deleting the object closes the file.
class FileBase {
 public:
  typedef int64 size_type;

  // C library modes "a+" (create if absent, writes at the end, reading
  // allowed), "w+" (create or truncate, reading allowed) and "r".
  enum Mode { kAppend = 0, kWrite = 1, kRead = 2 };
  // The C library's seek origins.
  enum SeekPos { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

  virtual ~FileBase() {}

  // Writes `length` bytes of `buffer`. IOError when fewer were written or
  // `length` is negative (then nothing is written).
  virtual Status Write(const void* buffer, size_type length) = 0;
  // Replaces *result with up to `length` bytes read from the current
  // position. OK when all came or the end of the file was reached (callers
  // compare result->size()); IOError otherwise, the bytes read kept. Memory
  // grows with the bytes actually read, never with `length` alone; a negative
  // `length` is an IOError.
  virtual Status Read(size_type length, std::string* result) = 0;
  // Reads up to `length` bytes at `offset` into `buffer`, which has room for
  // `length`, and sets *got to the number read; the position is neither used
  // nor moved, so several threads may read one open file this way at once.
  // Sees the bytes already in the file, not those still buffered by Write.
  // OK when all came or the end of the file was reached; IOError for a
  // negative offset or length or a failed read.
  virtual Status ReadAt(size_type offset, size_type length, char* buffer,
                        size_type* got) const = 0;
  // Moves the position; IOError (and an ERROR record) when refused, the
  // position then unchanged.
  virtual Status Seek(size_type pos, SeekPos whence) = 0;
  // Pushes buffered writes to the file; IOError when that fails.
  virtual Status Flush() = 0;
  // The current offset, or -1.
  virtual size_type Position() const = 0;
  // True once a read has tried to go past the last byte.
  virtual bool Eof() const = 0;

  // Opens `path` in `mode`. Sets *file_obj to the new object (owned by the
  // caller in every case, also when opening failed) for local and socket
  // paths; leaves it unchanged for other types. Unsupported when the type
  // has no implementation; otherwise what the implementation's open gives.
  // kRead opens whatever the C library opens for reading: a FIFO waits for
  // its writer, and pipes, standard input and devices read as streams.
  static Status Open(const std::string& path, Mode mode, FileBase** file_obj);
  // The opened file, owned by the caller, or null on any failure (no record).
  static FileBase* Open(const std::string& path, Mode mode);
  // As Open; a failure is a fatal check "Check failed: file_obj. ".
  static FileBase* OpenOrDie(const std::string& path, Mode mode);
  // The table readers' open: `path` opened for reading, as with kRead, only
  // when what it names is a regular file (symbolic links followed). Never
  // waits: the file is opened without blocking and examined through the
  // opened file, not the path, so a FIFO, a device or a directory fails at
  // once, even one put at the path after an earlier look. Made through the
  // class registry as by Open. The opened file belongs to the caller; null,
  // with no record of its own, on every failure; DescribeNonRegularFile
  // tells what a refused path is when it is not a regular file.
  static FileBase* OpenRegularFile(const std::string& path);
  // Creates `path`, a local path, as a new empty regular file open for
  // writing and reading (as kWrite). Whatever other than a directory stands
  // at the path (a file, a FIFO, a device, a symbolic link, which is never
  // followed: its target stays untouched) is removed first. The new object
  // belongs to the caller; null (no record) when the path is a directory,
  // not local, or cannot be created. Every few MiB written, the file asks the
  // system to start writing its bytes to the device, so that the closing
  // Sync has little left to wait for; a hint that never fails a write (and
  // nothing on a system without such a call). Pages stay cached.
  static FileBase* CreateNew(const std::string& path);

  // For local paths: whether the path exists (following symbolic links);
  // whether it is a directory (a link to a directory is not). False for
  // other types.
  static bool Exists(const std::string& path);
  static bool IsDir(const std::string& path);
  // Renames `old_path` to `new_path`, replacing an existing file. IOError
  // with the C library's error text on failure (across file systems too).
  static Status MoveFile(const std::string& old_path, const std::string& new_path);
  // As MoveFile, but into `new_path` when it is a directory (keeping the
  // last component of `old_path`); IOError "new path exists as a file" when
  // `new_path` is an existing non-directory.
  static Status Move(const std::string& old_path, const std::string& new_path);
  // Creates one directory level (mode 0755); IOError with the path.
  static Status CreateDir(const std::string& path);
  // Replace *dirs (*files) by the full paths of the directories (the other
  // entries) of `dir`, in directory order. IOError "cannot open directory: "
  // and the directory when it cannot be opened, the vector then untouched.
  static Status GetDirsInDir(const std::string& dir, std::vector<std::string>* dirs);
  static Status GetFilesInDir(const std::string& dir, std::vector<std::string>* files);
  // Removes a tree. Symbolic links, devices, pipes and sockets are left in
  // place together with the directories that hold them. IOError with the
  // path when a path cannot be examined or removed.
  static Status DeleteRecursively(const std::string& path);

 protected:
  FileBase() {}

  virtual Status OpenInternal(const std::string& path, Mode mode) = 0;
  virtual bool IsSeekable() const = 0;

  // Declared after the other virtual operations to keep their slots.
 public:
  // Maps the whole file, as long as it is now, read-only for a reader that
  // copies bytes straight from memory (see file/mapped_file.h); null when
  // this kind of file cannot be mapped, was not opened for reading, is empty,
  // or the mapping fails; the caller then reads with ReadAt. The mapping
  // belongs to the caller and may outlive the file object. This default
  // gives null.
  virtual MappedFile* MapReadOnly();

  // Pushes buffered writes to the file and waits until the file's data are
  // on its device. IOError with the system's error text when either fails.
  virtual Status Sync() = 0;

 protected:
  // The open of OpenRegularFile for this kind of file. This default opens
  // nothing: Unsupported.
  virtual Status OpenRegularFileInternal(const std::string& path);

 private:
  DISALLOW_COPY_AND_ASSIGN(FileBase);
};

// file::FileBaseRegisterer::GetInstanceByName(name): a new, unopened file
// object of the class registered under "FileBase" by that name, or null.
REGISTER_REGISTERER(FileBase);

}  // namespace file

#endif  // FILE_FILE_BASE_H_

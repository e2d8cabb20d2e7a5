/*
 * Turns a status into text, classifies a path by the scheme before its first "://", and implements
 * FileBase's static entry points. Open and OpenRegularFile first make an unopened object for the
 * path's type by name through the class registry, then call its virtual open; the object stays
 * with the caller even when that open fails. Every other static operation goes straight to
 * FilePosix for local paths and returns Unsupported for other types. The two-path operations first
 * require both paths to have the same type.
 */
#include "file/file_base.h"

#include <sys/stat.h>

#include "base/logging.h"
#include "base/string_util.h"
#include "file/file_posix.h"

namespace file {

// code_ is a plain int, so the default branch prints any value outside the enum: code 9 with
// message "x" gives "Unknown code(9) : x".
std::string Status::ToString() const {
  if (ok()) return "OK";
  std::string text;
  switch (code_) {
    case kIOError:
      text = "IO error";
      break;
    case kNotFound:
      text = "Not Found";
      break;
    case kCorruption:
      text = "Corruption";
      break;
    case kUnsupported:
      text = "Not supported";
      break;
    default:
      text = StringPrintf("Unknown code(%d)", code_);
      break;
  }
  // An empty message adds nothing, so IOError("") prints just "IO error".
  if (!msg_.empty()) {
    text.append(" : ");
    text.append(msg_);
  }
  return text;
}

FSType GetFileType(const std::string& path) {
  const std::string::size_type pos = path.find("://");
  if (pos == std::string::npos) return kPosix;
  const std::string scheme = path.substr(0, pos);
  if (scheme == "file") return kPosix;
  if (scheme == "socket") return kSocket;
  return kUnknown;
}

std::string DescribeNonRegularFile(const std::string& path) {
  struct stat info;
  // stat follows symbolic links and gets the path unchanged, scheme included. A failed stat or a
  // path that is not local gives the same empty result as a regular file, so an empty result does
  // not prove the path is regular.
  if (GetFileType(path) != kPosix || stat(path.c_str(), &info) != 0) return std::string();
  if (S_ISREG(info.st_mode)) return std::string();
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISCHR(info.st_mode)) return "a character device";
  if (S_ISBLK(info.st_mode)) return "a block device";
  if (S_ISDIR(info.st_mode)) return "a directory";
  return "a special file";
}

namespace {

// Sets *file_obj to a new, unopened file object for the type of `path`, made
// by name through the class registry. Unsupported, *file_obj unchanged, for a
// type other than local or socket; Unsupported when no class is registered
// under the name.
Status MakeFileObject(const std::string& path, FileBase** file_obj) {
  switch (GetFileType(path)) {
    case kPosix:
      *file_obj = FileBaseRegisterer::GetInstanceByName("FilePosix");
      break;
    case kSocket:
      *file_obj = FileBaseRegisterer::GetInstanceByName("FileSocket");
      break;
    default:
      return Status::Unsupported(path);
  }
  if (*file_obj == NULL) {
    return Status::Unsupported(StringPrintf("not found implement for path: %s", path.c_str()));
  }
  return Status::OK();
}

}  // namespace

// When MakeFileObject fails, its status is returned and OpenInternal is never called. When
// OpenInternal fails, the unopened object stays in *file_obj for the caller to delete.
Status FileBase::Open(const std::string& path, Mode mode, FileBase** file_obj) {
  const Status status = MakeFileObject(path, file_obj);
  return status.ok() ? (*file_obj)->OpenInternal(path, mode) : status;
}

FileBase* FileBase::Open(const std::string& path, Mode mode) {
  FileBase* file_obj = NULL;
  // On failure file_obj is still NULL (unknown type, or no registered class) or holds an unopened
  // object, so the delete covers both cases.
  if (Open(path, mode, &file_obj).ok()) return file_obj;
  delete file_obj;
  return NULL;
}

FileBase* FileBase::OpenOrDie(const std::string& path, Mode mode) {
  FileBase* file_obj = Open(path, mode);
  CHECK(file_obj);
  return file_obj;
}

FileBase* FileBase::OpenRegularFile(const std::string& path) {
  FileBase* file_obj = NULL;
  // The && stops at the first failure, so OpenRegularFileInternal runs only on an object that was
  // actually made.
  if (MakeFileObject(path, &file_obj).ok() && file_obj->OpenRegularFileInternal(path).ok()) {
    return file_obj;
  }
  delete file_obj;
  return NULL;
}

MappedFile* FileBase::MapReadOnly() { return NULL; }

Status FileBase::OpenRegularFileInternal(const std::string&) { return Status::Unsupported(""); }

// Bypasses the registry and calls FilePosix directly.
FileBase* FileBase::CreateNew(const std::string& path) {
  if (GetFileType(path) != kPosix) return NULL;
  return FilePosix::CreateNew(path);
}

bool FileBase::Exists(const std::string& path) {
  return GetFileType(path) == kPosix && FilePosix::Exists(path);
}

bool FileBase::IsDir(const std::string& path) {
  return GetFileType(path) == kPosix && FilePosix::IsDir(path);
}

namespace {

// Why a two-path operation cannot go to FilePosix, or OK when it can.
Status CheckPathPair(const std::string& old_path, const std::string& new_path) {
  const FSType old_type = GetFileType(old_path);
  if (old_type != GetFileType(new_path)) {
    return Status::Unsupported("the type old path and new path should be the same");
  }
  if (old_type != kPosix) return Status::Unsupported("");
  return Status::OK();
}

}  // namespace

Status FileBase::MoveFile(const std::string& old_path, const std::string& new_path) {
  Status status = CheckPathPair(old_path, new_path);
  return status.ok() ? FilePosix::MoveFile(old_path, new_path) : status;
}

Status FileBase::Move(const std::string& old_path, const std::string& new_path) {
  Status status = CheckPathPair(old_path, new_path);
  return status.ok() ? FilePosix::Move(old_path, new_path) : status;
}

// The directory operations below refuse any path that is not local with an empty message, before
// touching their output vector.
Status FileBase::CreateDir(const std::string& path) {
  if (GetFileType(path) != kPosix) return Status::Unsupported("");
  return FilePosix::CreateDir(path);
}

Status FileBase::GetDirsInDir(const std::string& dir, std::vector<std::string>* dirs) {
  if (GetFileType(dir) != kPosix) return Status::Unsupported("");
  return FilePosix::GetDirsInDir(dir, dirs);
}

Status FileBase::GetFilesInDir(const std::string& dir, std::vector<std::string>* files) {
  if (GetFileType(dir) != kPosix) return Status::Unsupported("");
  return FilePosix::GetFilesInDir(dir, files);
}

Status FileBase::DeleteRecursively(const std::string& path) {
  if (GetFileType(path) != kPosix) return Status::Unsupported("");
  return FilePosix::DeleteRecursively(path);
}

}  // namespace file

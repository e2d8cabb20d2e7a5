#include "file/file_posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/file.h"
#include "base/logging.h"
#include "base/safe_strerror_posix.h"
#include "base/string_util.h"
#include "file/mapped_file.h"
#include "tavotable_config.h"

namespace file {

namespace {

// Reads grow the result by at most this much beyond what was already read,
// so a length taken from a damaged file cannot exhaust memory.
const size_t kMinReadStep = 64 * 1024;

// A file made by CreateNew starts the write-back of its bytes each time this
// many more have been written.
const int64 kWriteBackInterval = 4 << 20;

// Asks the system to start writing the dirty pages of the file open at `fd`
// to its device, from its first byte to its end as the system holds it
// (bytes still in the stream's buffer are not there yet), and returns at
// once. A hint: its failure is ignored, and a platform without such a call
// does nothing.
void StartWriteBack(int fd) {
#if defined(TAVO_MACOS_FLAVOUR)
  (void)fd;
#else
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

const char* ModeString(FileBase::Mode mode) {
  switch (mode) {
    case FileBase::kAppend:
      return "a+";
    case FileBase::kWrite:
      return "w+";
    case FileBase::kRead:
      return "r";
  }
  return NULL;
}

// The last component of `path`, trailing "/" passed over.
std::string LastComponent(const std::string& path) {
  const std::string::size_type end = path.find_last_not_of('/');
  if (end == std::string::npos) return std::string();
  const std::string::size_type slash = path.rfind('/', end);
  const std::string::size_type begin = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(begin, end + 1 - begin);
}

// Deletes the tree at `path`. Entries that are neither directories nor
// regular files are kept; *kept is then set, and the directories that still
// hold them are not errors.
Status DeleteTree(const std::string& path, bool* kept) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return Status::IOError(path);
  Status result = Status::OK();
  if (S_ISDIR(info.st_mode)) {
    bool kept_below = false;
    DIR* dir = opendir(path.c_str());
    if (dir != NULL) {
      while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        Status child = DeleteTree(path + "/" + name, &kept_below);
        if (!child.ok()) result = child;
      }
      closedir(dir);
    }
    if (rmdir(path.c_str()) != 0) {
      const bool holds_kept = kept_below && (errno == ENOTEMPTY || errno == EEXIST);
      if (holds_kept) {
        *kept = true;
      } else if (result.ok()) {
        result = Status::IOError(path);
      }
    }
  } else if (S_ISREG(info.st_mode)) {
    if (unlink(path.c_str()) != 0) result = Status::IOError(path);
  } else {
    *kept = true;
  }
  return result;
}

// Opens `path` for reading as a stream, or null when it cannot be opened or
// is not a regular file. The descriptor is opened without blocking, so a
// FIFO without a writer, or a device, is refused at once instead of waiting.
FILE* OpenRegularFileForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat info;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return NULL;
  }
  FILE* stream = fdopen(fd, "r");
  if (stream == NULL) close(fd);
  return stream;
}

typedef std::string (*JoinFunction)(const std::string& dir, const std::string& name);

// Appends to *out the entries of `dir` (joined with `join`) whose IsDir is
// `want_dirs`, "." and ".." skipped by name for directories. False when the
// directory cannot be opened.
bool ListDir(const std::string& dir, bool want_dirs, JoinFunction join,
             std::vector<std::string>* out) {
  DIR* stream = opendir(dir.c_str());
  if (stream == NULL) return false;
  while (struct dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (want_dirs && (name == "." || name == "..")) continue;
    const std::string path = join(dir, name);
    if (FilePosix::IsDir(path) == want_dirs) out->push_back(path);
  }
  closedir(stream);
  return true;
}

}  // namespace

FilePosix::FilePosix() : file_(NULL), write_back_early_(false), written_since_write_back_(0) {}

FilePosix::~FilePosix() {
  if (file_ != NULL) fclose(file_);
}

Status FilePosix::OpenInternal(const std::string& path, Mode mode) {
  CHECK(file_ == NULL) << "the file is already opened.";
  if (file_ != NULL) return Status::IOError("the file is already opened.");
  const char* mode_string = ModeString(mode);
  if (mode_string == NULL) {
    CHECK(false) << "invalid mode type: " << static_cast<int>(mode);
    return Status::IOError(StringPrintf("invalid mode type: %d", static_cast<int>(mode)));
  }
  file_ = fopen(path.c_str(), mode_string);
  if (file_ == NULL) {
    return Status::IOError(StringPrintf("path %s with mode %s", path.c_str(), mode_string));
  }
  return Status::OK();
}

Status FilePosix::OpenRegularFileInternal(const std::string& path) {
  CHECK(file_ == NULL) << "the file is already opened.";
  if (file_ != NULL) return Status::IOError("the file is already opened.");
  file_ = OpenRegularFileForReading(path);
  if (file_ == NULL) {
    return Status::IOError(StringPrintf("path %s with mode %s", path.c_str(), ModeString(kRead)));
  }
  return Status::OK();
}

Status FilePosix::OpenNewForWrite(const std::string& path) {
  CHECK(file_ == NULL) << "the file is already opened.";
  if (file_ != NULL) return Status::IOError("the file is already opened.");
  // Two rounds: another process may put something back between the removal
  // and the exclusive creation.
  for (int round = 0; round < 2; ++round) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return Status::IOError(safe_strerror(EISDIR));
      if (unlink(path.c_str()) != 0 && errno != ENOENT) return Status::IOError(safe_strerror(errno));
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Status::IOError(safe_strerror(errno));
    }
    file_ = fdopen(fd, "w+");
    if (file_ == NULL) {
      const int error = errno;
      close(fd);
      unlink(path.c_str());
      return Status::IOError(safe_strerror(error));
    }
    return Status::OK();
  }
  return Status::IOError(safe_strerror(EEXIST));
}

FilePosix* FilePosix::CreateNew(const std::string& path) {
  FilePosix* file = new FilePosix;
  if (!file->OpenNewForWrite(path).ok()) {
    delete file;
    return NULL;
  }
  file->write_back_early_ = true;
  return file;
}

bool FilePosix::IsSeekable() const { return true; }

Status FilePosix::Write(const void* buffer, size_type length) {
  if (length < 0) return Status::IOError("write fail");
  const size_t size = static_cast<size_t>(length);
  if (fwrite(buffer, 1, size, file_) != size) return Status::IOError("write fail");
  if (write_back_early_) {
    written_since_write_back_ += length;
    if (written_since_write_back_ >= kWriteBackInterval) {
      StartWriteBack(fileno(file_));
      written_since_write_back_ = 0;
    }
  }
  return Status::OK();
}

Status FilePosix::Read(size_type length, std::string* result) {
  result->clear();
  if (length < 0) return Status::IOError("read faile");
  const size_t wanted = static_cast<size_t>(length);
  size_t got = 0;
  // Each step reads at most as much as has already come (at least
  // kMinReadStep), so the buffer stays within twice the bytes read.
  while (got < wanted) {
    const size_t step = std::min(wanted - got, std::max(kMinReadStep, got));
    result->resize(got + step);
    const size_t n = fread(&(*result)[got], 1, step, file_);
    got += n;
    if (n < step) break;
  }
  result->resize(got);
  if (got == wanted || feof(file_)) return Status::OK();
  return Status::IOError("read faile");
}

Status FilePosix::ReadAt(size_type offset, size_type length, char* buffer,
                         size_type* got) const {
  *got = 0;
  if (offset < 0 || length < 0) return Status::IOError("read faile");
  const int fd = fileno(file_);
  while (*got < length) {
    const ssize_t n = pread(fd, buffer + *got, static_cast<size_t>(length - *got),
                            static_cast<off_t>(offset + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::IOError("read faile");
    if (n == 0) break;
    *got += n;
  }
  return Status::OK();
}

Status FilePosix::Seek(size_type pos, SeekPos whence) {
  if (fseeko(file_, static_cast<off_t>(pos), static_cast<int>(whence)) != 0) {
    LOG(ERROR) << "file seek error!";
    return Status::IOError("file seek error!");
  }
  return Status::OK();
}

Status FilePosix::Flush() {
  if (fflush(file_) != 0) return Status::IOError("flush fail");
  return Status::OK();
}

Status FilePosix::Sync() {
  if (fflush(file_) != 0) return Status::IOError(safe_strerror(errno));
  if (fsync(fileno(file_)) != 0) return Status::IOError(safe_strerror(errno));
  return Status::OK();
}

FileBase::size_type FilePosix::Position() const {
  return static_cast<size_type>(ftello(file_));
}

bool FilePosix::Eof() const { return feof(file_) != 0; }

MappedFile* FilePosix::MapReadOnly() {
  struct stat info;
  if (file_ == NULL || fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) return NULL;
  return MappedFile::Map(fileno(file_), static_cast<int64>(info.st_size));
}

bool FilePosix::Exists(const std::string& path) { return base::file::Exists(path); }

bool FilePosix::IsDir(const std::string& path) { return base::file::IsDir(path); }

Status FilePosix::MoveFile(const std::string& old_path, const std::string& new_path) {
  if (rename(old_path.c_str(), new_path.c_str()) != 0) {
    return Status::IOError(safe_strerror(errno));
  }
  return Status::OK();
}

Status FilePosix::Move(const std::string& old_path, const std::string& new_path) {
  if (!Exists(new_path)) return MoveFile(old_path, new_path);
  if (!IsDir(new_path)) return Status::IOError("new path exists as a file");
  return MoveFile(old_path, new_path + "/" + LastComponent(old_path));
}

Status FilePosix::CreateDir(const std::string& path) {
  if (!base::file::CreateDir(path, 0755)) return Status::IOError(path);
  return Status::OK();
}

Status FilePosix::GetDirsInDir(const std::string& dir, std::vector<std::string>* dirs) {
  std::vector<std::string> found;
  if (!ListDir(dir, true, &FilePosix::JoinPath, &found)) {
    return Status::IOError("cannot open directory: " + dir);
  }
  dirs->swap(found);
  return Status::OK();
}

Status FilePosix::GetFilesInDir(const std::string& dir, std::vector<std::string>* files) {
  std::vector<std::string> found;
  if (!ListDir(dir, false, &FilePosix::JoinPath, &found)) {
    return Status::IOError("cannot open directory: " + dir);
  }
  files->swap(found);
  return Status::OK();
}

Status FilePosix::DeleteRecursively(const std::string& path) {
  bool kept = false;
  return DeleteTree(path, &kept);
}

std::string FilePosix::JoinPath(const std::string& dir, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (!dir.empty() && dir[dir.size() - 1] == '/') return dir + name;
  return dir + "/" + name;
}

REGISTER_CLASS(FileBase, FilePosix);

}  // namespace file

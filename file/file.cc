/*
 * Implements File's static helpers over FileBase and base::file. The whole-file readers and
 * writers each open their own FileBase object and hold it in a scoped_ptr, so it is deleted on
 * every return, and they log each failing step in an ERROR record. The path functions work on the
 * string alone; the temporary-name and size functions stat the name. The only shared state is the
 * atomic counter that keeps the temporary names of concurrent callers apart.
 */
#include "file/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "base/file.h"
#include "base/logging.h"
#include "base/scoped_ptr.h"
#include "base/string_util.h"
#include "base/time.h"
#include "file/file_base.h"

namespace file {

namespace {

const char kCurrentDirectory[] = ".";
const char kParentDirectory[] = "..";
const char kExtensionSeparator = '.';
const char kSeparators[] = "/";
// Final parts that may pull in the part before them, as in "x.tar.gz".
const char* const kCommonDoubleExtensions[] = {"gz", "z", "bz2"};

const size_t kReadPiece = 4096;
const int kMaxTempNameTries = 9;

// Numbers the temporary names of this process.
std::atomic<uint32> g_temp_name_sequence(0);

// Opens `name` in `mode` and writes `contents`, then flushes: the data must
// have reached the file for a true result. `mode_name` names the mode in the
// open failure's record.
bool WriteContents(const std::string& contents, const std::string& name, FileBase::Mode mode,
                   const char* mode_name) {
  FileBase* opened = NULL;
  Status status = FileBase::Open(name, mode, &opened);
  // Taking ownership even when the status is bad means a file object returned beside an error is
  // still deleted.
  scoped_ptr<FileBase> file(opened);
  if (file.get() == NULL || !status.ok()) {
    LOG(ERROR) << "FileBase::Open(\"" << name << "\", \"" << mode_name
               << "\"): " << status.ToString();
    return false;
  }
  status = file->Write(contents.data(), static_cast<FileBase::size_type>(contents.size()));
  if (!status.ok()) {
    LOG(ERROR) << "FileBase::Write(\"" << name << "\"): " << status.ToString();
    return false;
  }
  // The flush status decides the result, so bytes the write accepted but that fail to reach the
  // file still give false.
  status = file->Flush();
  if (!status.ok()) {
    LOG(ERROR) << "FileBase::Flush(\"" << name << "\"): " << status.ToString();
    return false;
  }
  return true;
}

}  // namespace

bool File::Exists(const std::string& path) { return FileBase::Exists(path); }

bool File::IsDir(const std::string& path) { return FileBase::IsDir(path); }

bool File::ReadFileToString(const std::string& name, std::string* output) {
  FileBase* opened = NULL;
  Status status = FileBase::Open(name, FileBase::kRead, &opened);
  scoped_ptr<FileBase> file(opened);
  if (file.get() == NULL || !status.ok()) {
    LOG(ERROR) << "FileBase::Open(\"" << name << "\", \"FileBase::kRead\"): "
               << status.ToString();
    return false;
  }
  // Reads 4096-byte pieces until end of file or a failed read; each piece is appended before the
  // status is checked, so the bytes from a failing read are kept.
  while (status.ok() && !file->Eof()) {
    std::string piece;
    status = file->Read(kReadPiece, &piece);
    output->append(piece);
  }
  return status.ok();
}

void File::ReadFileToStringOrDie(const std::string& name, std::string* output) {
  CHECK(ReadFileToString(name, output)) << "Could not read: " << name;
}

bool File::WriteStringToFile(const std::string& contents, const std::string& name) {
  return WriteContents(contents, name, FileBase::kWrite, "FileBase::kWrite");
}

void File::WriteStringToFileOrDie(const std::string& contents, const std::string& name) {
  CHECK(WriteStringToFile(contents, name));
}

bool File::AppendStringToFile(const std::string& contents, const std::string& name) {
  return WriteContents(contents, name, FileBase::kAppend, "FileBase::kAppend");
}

void File::AppendStringToFileOrDie(const std::string& contents, const std::string& name) {
  CHECK(AppendStringToFile(contents, name));
}

bool File::CreateDir(const std::string& path, int mode) {
  return base::file::CreateDir(path, mode);
}

bool File::RecursivelyCreateDir(const std::string& path, int mode) {
  // A direct mkdir comes first; if it fails and the path exists, the result is false. Otherwise
  // the parent is made and the mkdir retried; a name without "/" has no parent to try.
  if (CreateDir(path, mode)) return true;
  if (Exists(path)) return false;
  const std::string::size_type slash = path.rfind(kSeparators[0]);
  if (slash == std::string::npos) return false;
  return RecursivelyCreateDir(path.substr(0, slash), mode) && CreateDir(path, mode);
}

void File::DeleteRecursively(const std::string& path) { FileBase::DeleteRecursively(path); }

std::string File::JoinPath(const std::string& dir, const std::string& name) {
  if (!name.empty() && name[0] == kSeparators[0]) return name;
  if (!dir.empty() && dir[dir.size() - 1] == kSeparators[0]) return dir + name;
  return dir + kSeparators[0] + name;
}

bool File::GetFilesInDir(const std::string& dir, std::vector<std::string>* files) {
  return FileBase::GetFilesInDir(dir, files).ok();
}

bool File::GetDirsInDir(const std::string& dir, std::vector<std::string>* dirs) {
  return FileBase::GetDirsInDir(dir, dirs).ok();
}

void File::GetFilesInDirOrDie(const std::string& dir, std::vector<std::string>* files) {
  CHECK(GetFilesInDir(dir, files));
}

void File::GetFilesInDirRecursively(const std::string& dir, std::vector<std::string>* paths) {
  std::vector<std::string> entries;
  // A failed file listing does not stop the descent into subdirectories.
  if (GetFilesInDir(dir, &entries)) paths->insert(paths->end(), entries.begin(), entries.end());
  std::vector<std::string> dirs;
  if (!GetDirsInDir(dir, &dirs)) return;
  // Depth first: a subdirectory's files and its own subdirectories are appended before the next
  // sibling's, and the listed full paths are passed on as they are.
  for (size_t i = 0; i < dirs.size(); ++i) GetFilesInDirRecursively(dirs[i], paths);
}

const std::string File::MakeTempFile(const std::string& basename) {
  for (int tries = 0; tries < kMaxTempNameTries; ++tries) {
    base::Time::Exploded now;
    base::Time::Now().UTCExplode(&now);
    // Zero-padded fields keep the time part at a fixed width; the atomic post-increment gives each
    // call its own sequence number, so two threads in the same millisecond still get different
    // names.
    const std::string name = StringPrintf(
        "%s_%04d%02d%02d%02d%02d%02d%03d%05d_%u", basename.c_str(), now.year, now.month,
        now.day_of_month, now.hour, now.minute, now.second, now.millisecond,
        static_cast<int>(getpid()), static_cast<unsigned>(g_temp_name_sequence++));
    struct stat info;
    // A failed stat is taken to mean a free name; nothing is created here.
    if (stat(name.c_str(), &info) != 0) return name;
  }
  LOG(ERROR) << "no free temporary name for " << basename << " after "
             << kMaxTempNameTries << " tries";
  return std::string();
}

void File::StripTrailingSeparatorsInternal(std::string* path) {
  const char separator = kSeparators[0];
  std::string::size_type last_removed = std::string::npos;
  // Walks back over trailing separators but never below one character: "a//" loses both and gives
  // "a"; "//" is kept; "///" loses one, recorded at position 2, so the next goes too and "/"
  // remains.
  for (std::string::size_type pos = path->size(); pos > 1 && (*path)[pos - 1] == separator;
       --pos) {
    // Two leading separators alone are kept, unless they were three or more.
    const bool keep = pos == 2 && (*path)[0] == separator && last_removed != 2;
    if (!keep) {
      path->resize(pos - 1);
      last_removed = pos - 1;
    }
  }
}

const std::string File::BaseName(const std::string& path) {
  std::string name = path;
  StripTrailingSeparatorsInternal(&name);
  const std::string::size_type slash = name.rfind(kSeparators[0]);
  // Nothing is cut when the only "/" is the last character, which is how "/" and "//" come back
  // unchanged.
  if (slash != std::string::npos && slash + 1 != name.size()) name.erase(0, slash + 1);
  return name;
}

const std::string File::DirName(const std::string& path) {
  std::string::size_type pos = path.rfind(kSeparators[0]);
  if (pos == std::string::npos) return std::string();
  while (pos > 0 && path[pos - 1] == kSeparators[0]) --pos;
  return path.substr(0, pos);
}

bool File::FileSize(const std::string& name, size_t* size) {
  // Checked first so that a missing file or a directory gives false without an ERROR record.
  if (!Exists(name) || IsDir(name)) return false;
  struct stat info;
  if (stat(name.c_str(), &info) != 0) {
    LOG(ERROR) << "cannot stat file: " << name;
    return false;
  }
  *size = static_cast<size_t>(info.st_size);
  return true;
}

std::string::size_type File::ExtensionSeparatorPosition(const std::string& name) {
  if (name == kCurrentDirectory || name == kParentDirectory) return std::string::npos;
  const std::string::size_type last = name.rfind(kExtensionSeparator);
  // A dot found only at position 0 is still returned, so ".profile" has ".profile" as its
  // extension.
  if (last == std::string::npos || last == 0) return last;
  const std::string final_part = name.substr(last + 1);
  for (size_t i = 0; i < arraysize(kCommonDoubleExtensions); ++i) {
    if (!LowerCaseEqualsASCII(final_part, kCommonDoubleExtensions[i])) continue;
    const std::string::size_type penultimate = name.rfind(kExtensionSeparator, last - 1);
    // The double form needs no "/" between the two dots and a middle part of 1 to 4 characters:
    // "x.tar.gz" has dots at 1 and 5, difference 4, giving ".tar.gz"; "a..gz" has difference 1, so
    // only ".gz".
    if (penultimate != std::string::npos &&
        name.find(kSeparators[0], penultimate) > last &&
        last - penultimate >= 2 && last - penultimate <= 5) {
      return penultimate;
    }
    // Only the first matching final part is tried; after it the last dot stands.
    break;
  }
  return last;
}

std::string File::GetExtension(const std::string& path) {
  const std::string name = BaseName(path);
  const std::string::size_type pos = ExtensionSeparatorPosition(name);
  return pos == std::string::npos ? std::string() : name.substr(pos);
}

}  // namespace file

#include "file/sstable/public/sstable_builder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "base/flags.h"
#include "base/hash.h"
#include "base/safe_strerror_posix.h"
#include "file/file.h"
#include "file/file_base.h"

DECLARE_string(temp_sstable_dir);
DECLARE_bool(output_path_as_temp_sstable_dir);

namespace file {

namespace {

const char kTempSuffix[] = ".sstmp";

// Syncs the closed file at `path` to its device through a descriptor of its
// own: write-back errors are reported to it as well.
bool SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LOG(ERROR) << "open file error: " << path << ", " << safe_strerror(errno);
    return false;
  }
  bool ok = true;
  if (fsync(fd) != 0) {
    LOG(ERROR) << "fsync error: " << path << ", " << safe_strerror(errno);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    LOG(ERROR) << "close error: " << path << ", " << safe_strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace

SSTableBuilder::SSTableBuilder(const SSTableBuildOption& option) : option_(option) {}

SSTableBuilder::~SSTableBuilder() {}

bool SSTableBuilder::Add(const std::string&, const std::string&) { return false; }

void SSTableBuilder::AddMetaData(const std::string&, const std::string&) {}

bool SSTableBuilder::Flush() { return false; }

void SSTableBuilder::AddOrDie(const std::string& key, const std::string& value) {
  CHECK(Add(key, value)) << "add entry error!";
}

std::string SSTableBuilder::GetTempSSTablePath(const std::string& path) {
  if (FLAGS_output_path_as_temp_sstable_dir) return path + kTempSuffix;
  return File::JoinPath(FLAGS_temp_sstable_dir,
                        base::FingerprintToString(base::Fingerprint(path))) +
         kTempSuffix;
}

bool SSTableBuilder::MoveToRealPath(const std::string& path) {
  return MoveToRealPath(GetTempSSTablePath(path), path);
}

bool SSTableBuilder::MoveToRealPath(const std::string& temp_path, const std::string& path) {
  const Status status = FileBase::MoveFile(temp_path, path);
  if (!status.ok()) {
    LOG(ERROR) << "rename error: " << temp_path << " to " << path << ", " << status.ToString();
    return false;
  }
  return true;
}

bool SSTableBuilder::OpenTempFile(const std::string& temp_path, scoped_ptr<FileBase>* file) {
  file->reset(FileBase::Open(temp_path, FileBase::kWrite));
  if (file->get() == NULL) {
    LOG(ERROR) << "open file error: " << temp_path;
    return false;
  }
  return true;
}

void SSTableBuilder::DiscardTempFile(scoped_ptr<FileBase>* file, const std::string& temp_path) {
  file->reset();
  remove(temp_path.c_str());
}

bool SSTableBuilder::CloseTempFile(scoped_ptr<FileBase>* file, const std::string& temp_path) {
  const Status status = (*file)->Flush();
  file->reset();
  if (!status.ok()) {
    LOG(ERROR) << "flush error: " << temp_path << ", " << status.ToString();
    return false;
  }
  return SyncFile(temp_path);
}

}  // namespace file

/*
 * Carries one temporary table file from its creation to its rename. Create opens a new file at the
 * temporary path, and Commit flushes, syncs, closes and renames it. Discard or the destructor
 * closes and removes it, and a non-null file_ marks the file as open.
 */
#include "file/sstable/internal/table_temp_file.h"

#include <stdio.h>

#include "base/logging.h"

namespace file {
namespace sstable {

TableTempFile::TableTempFile(const std::string& temp_path) : temp_path_(temp_path) {}

TableTempFile::~TableTempFile() {
  if (file_.get() != NULL) Discard();
}

bool TableTempFile::Create() {
  file_.reset(FileBase::CreateNew(temp_path_));
  return file_.get() != NULL;
}

bool TableTempFile::Commit(const std::string& path) {
  const Status flushed = file_->Flush();
  if (!flushed.ok()) {
    LOG(ERROR) << "flush error: " << temp_path_ << ", " << flushed.ToString();
    Discard();
    return false;
  }
  const Status synced = file_->Sync();
  if (!synced.ok()) {
    LOG(ERROR) << "fsync error: " << temp_path_ << ", " << synced.ToString();
    Discard();
    return false;
  }
  // Closing first leaves file() null whatever Rename returns, so the destructor does not remove a
  // file that a failed rename left at the temporary path.
  file_.reset();
  return Rename(temp_path_, path);
}

void TableTempFile::Discard() {
  file_.reset();
  remove(temp_path_.c_str());
}

bool TableTempFile::Rename(const std::string& temp_path, const std::string& path) {
  const Status status = FileBase::MoveFile(temp_path, path);
  if (!status.ok()) {
    LOG(ERROR) << "rename error: " << temp_path << " to " << path << ", " << status.ToString();
    return false;
  }
  return true;
}

}  // namespace sstable
}  // namespace file

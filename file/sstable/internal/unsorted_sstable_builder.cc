/*
 * Builds a table from records in the order given. The constructor creates the temporary file, Add
 * hands each record to a TableWriter that writes every block as it closes, and Flush finishes the
 * table and commits the file onto the output path. Either failed_ or a null file_base_ stops
 * further work, and Fail discards the partial file.
 */
#include "file/sstable/internal/unsorted_sstable_builder.h"

#include "base/logging.h"

namespace file {

UnsortedSSTableBuilder::UnsortedSSTableBuilder(const SSTableBuildOption& option)
    : SSTableBuilder(option),
      file_base_(new sstable::TableTempFile(GetTempSSTablePath(option.GetPath()))),
      failed_(true),
      writer_(new sstable::TableWriter(option, sstable::TableWriter::kEachBlock)) {
  CHECK(!option_.GetPath().empty());
  // failed_ starts true in the initializer, so an empty path leaves the builder failed should
  // execution continue past the CHECK.
  if (option_.GetPath().empty()) return;
  failed_ = !file_base_->Create();
  if (failed_) {
    LOG(ERROR) << "open file error: " << file_base_->path();
    file_base_.reset();
  }
}

UnsortedSSTableBuilder::~UnsortedSSTableBuilder() {}

bool UnsortedSSTableBuilder::Add(const std::string& key, const std::string& value) {
  if (failed_ || file_base_.get() == NULL) return false;
  if (!writer_->Add(file_base_->file(), key, value)) {
    Fail();
    return false;
  }
  return true;
}

void UnsortedSSTableBuilder::AddMetaData(const std::string& key, const std::string& value) {
  file_info_meta_.insert(std::make_pair(key, value));
}

bool UnsortedSSTableBuilder::Flush() {
  if (failed_) return false;
  CHECK(file_base_.get()) << "don't call Flush twice!";
  if (file_base_.get() == NULL) return false;
  if (!writer_->Finish(file_base_->file(), file_info_meta_)) {
    Fail();
    return false;
  }
  // A failed commit has removed the file, or left it whole after a failed
  // rename; either way the build is over.
  const bool committed = file_base_->Commit(option_.GetPath());
  // With file_base_ null, a second Flush stops at the CHECK above.
  file_base_.reset();
  return committed;
}

void UnsortedSSTableBuilder::Fail() {
  failed_ = true;
  if (file_base_.get() != NULL) file_base_->Discard();
  file_base_.reset();
}

}  // namespace file

#include "file/sstable/internal/unsorted_sstable_builder.h"

#include "base/logging.h"

namespace file {

UnsortedSSTableBuilder::UnsortedSSTableBuilder(const SSTableBuildOption& option)
    : SSTableBuilder(option),
      temp_path_(GetTempSSTablePath(option.GetPath())),
      failed_(true),
      writer_(new sstable::TableWriter(option)) {
  CHECK(!option_.GetPath().empty());
  if (option_.GetPath().empty()) return;
  failed_ = !OpenTempFile(temp_path_, &file_base_);
}

UnsortedSSTableBuilder::~UnsortedSSTableBuilder() {
  if (file_base_.get() != NULL) DiscardTempFile(&file_base_, temp_path_);
}

bool UnsortedSSTableBuilder::Add(const std::string& key, const std::string& value) {
  if (failed_ || file_base_.get() == NULL) return false;
  if (!writer_->Add(file_base_.get(), key, value)) {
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
  if (!writer_->Finish(file_base_.get(), file_info_meta_) ||
      !CloseTempFile(&file_base_, temp_path_)) {
    Fail();
    return false;
  }
  return MoveToRealPath(temp_path_, option_.GetPath());
}

void UnsortedSSTableBuilder::Fail() {
  failed_ = true;
  DiscardTempFile(&file_base_, temp_path_);
}

}  // namespace file

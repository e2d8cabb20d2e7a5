/*
 * Builds one table from records given in any order by writing them in batches. Each batch goes to
 * its own temporary table, which is sorted at its flush, and a new batch begins once the current
 * one's key and value bytes reach the batch size. Flush merges every batch table in key order into
 * an UnsortedSSTableBuilder for the final path, adds the metadata and removes the temporary files.
 * paths_ lists the batch files, and while a batch is open its last entry belongs to builder_;
 * DropCurrentBatch, Fail and DeleteTmpFiles keep the two in step.
 */
#include "file/sstable/internal/composited_sstable_builder.h"

#include <stdio.h>

#include "base/logging.h"
#include "base/string_util.h"
#include "file/file.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/unsorted_sstable_builder.h"
#include "file/sstable/public/merged_sstable.h"
#include "file/sstable/public/sstable.h"

namespace file {

namespace {

// The default batch size: 536870912 bytes of keys and values, which is 512 MiB.
const int64 kDefaultBatchWriteSize = 536870912;

// The codec number of the intermediate tables, from the flag codec.
int IntermediateCodec() {
  if (FLAGS_codec == "lzo") return Compression_Codec::kLzo;
  if (FLAGS_codec == "zlib") return Compression_Codec::kZlib;
  // Any other flag value, an unknown one included, leaves the intermediate tables uncompressed.
  return Compression_Codec::kUnCompress;
}

}  // namespace

CompositedSingleSSTableBuilder::CompositedSingleSSTableBuilder(const SSTableBuildOption& option)
    : CompositedSingleSSTableBuilder(option, kDefaultBatchWriteSize) {}

CompositedSingleSSTableBuilder::CompositedSingleSSTableBuilder(const SSTableBuildOption& option,
                                                               int64 total_in_memory)
    : SSTableBuilder(option),
      total_byte_(0),
      curr_byte_(0),
      batch_write_size_(total_in_memory),
      curr_entries_(0),
      stored_entries_(0),
      failed_(false),
      flushed_(false) {
  // When the first temporary file cannot be made, failed_ stays set, so every Add and the Flush
  // return false.
  failed_ = !GetNewBuilder();
}

CompositedSingleSSTableBuilder::~CompositedSingleSSTableBuilder() {
  // An unflushed build discards its open batch, then deletes the batch files still listed.
  if (builder_.get() != NULL) DropCurrentBatch();
  DeleteTmpFiles();
}

bool CompositedSingleSSTableBuilder::GetNewBuilder() {
  std::string base = option_.GetPath();
  // Slashes are replaced so that the table's path becomes part of a single file name under the
  // temporary prefix.
  ReplaceSubstringsAfterOffset(&base, 0, "/", "_");
  const std::string path = File::MakeTempFile(FLAGS_tmp_dir_and_prefix + base);
  // The builder goes before the path check and the path is pushed only on success, so builder_ and
  // the last entry of paths_ stay paired.
  builder_.reset();
  if (path.empty()) return false;
  paths_.push_back(path);
  SSTableBuildOption batch_option;
  batch_option.SetCompressionCodec(IntermediateCodec());
  batch_option.SetPath(path);
  // Every shard of a sharding build holds a batch builder: none of them may
  // hold a file open before its Flush.
  builder_.reset(new SingleSSTableBuilder(batch_option, SingleSSTableBuilder::kSortAtFlush));
  return true;
}

bool CompositedSingleSSTableBuilder::Add(const std::string& key, const std::string& value) {
  if (failed_ || flushed_) return false;
  const int64 size = static_cast<int64>(key.size() + value.size());
  total_byte_ += size;
  curr_byte_ += size;
  ++curr_entries_;
  // Only records with a key or a value count towards stored_entries_, the number that Merge
  // compares its copied records against.
  if (!key.empty() || !value.empty()) ++stored_entries_;
  if (!builder_->Add(key, value)) {
    Fail();
    return false;
  }
  // For example, with a batch size of 100 and records of 60 bytes, the first record leaves
  // curr_byte_ at 60, and the second makes it 120, which flushes the batch and starts a new one.
  if (curr_byte_ < batch_write_size_) return true;
  if (!builder_->Flush()) {
    Fail();
    return false;
  }
  curr_byte_ = 0;
  curr_entries_ = 0;
  if (!GetNewBuilder()) {
    // The flushed batch's path is last in paths_ and builder_ is already null, so no batch is
    // dropped here; the listed files are deleted.
    failed_ = true;
    DeleteTmpFiles();
    return false;
  }
  return true;
}

void CompositedSingleSSTableBuilder::AddMetaData(const std::string& key,
                                                 const std::string& value) {
  file_info_meta_[key] = value;
}

bool CompositedSingleSSTableBuilder::Flush() {
  CHECK(!flushed_) << "do not flush twice!";
  // This is reached only when the failed check returns instead of aborting.
  if (flushed_) return false;
  flushed_ = true;
  if (failed_) return false;

  // A last batch without entries is skipped. When it is the only one, the
  // sorted builder reports that there is nothing to write.
  if (curr_entries_ == 0 && paths_.size() > 1) {
    DropCurrentBatch();
  } else if (!builder_->Flush()) {
    Fail();
    return false;
  }
  builder_.reset();

  UnsortedSSTableBuilder final_builder(option_);
  const bool built = Merge(&final_builder) && final_builder.Flush();
  DeleteTmpFiles();
  return built;
}

bool CompositedSingleSSTableBuilder::Merge(UnsortedSSTableBuilder* final_builder) {
  MergedSSTable merged;
  if (!merged.Open(paths_, SSTable::ON_DISK, true)) {
    LOG(ERROR) << "error open sstable!";
    return false;
  }
  int64 copied = 0;
  scoped_ptr<SSTable::Iterator> it(merged.NewIterator());
  for (; !it->done(); it->Next()) {
    if (!final_builder->Add(it->key(), it->value())) return false;
    ++copied;
  }
  // A block that cannot be read back ends the iteration early.
  if (copied != stored_entries_) {
    LOG(ERROR) << "merged " << copied << " of " << stored_entries_
               << " entries from the temp sstables";
    return false;
  }
  for (std::map<std::string, std::string>::const_iterator meta = file_info_meta_.begin();
       meta != file_info_meta_.end(); ++meta) {
    final_builder->AddMetaData(meta->first, meta->second);
  }
  return true;
}

void CompositedSingleSSTableBuilder::DropCurrentBatch() {
  builder_.reset();
  // This assumes the last path is the open batch's file.
  paths_.pop_back();
}

void CompositedSingleSSTableBuilder::Fail() {
  failed_ = true;
  DropCurrentBatch();
  DeleteTmpFiles();
}

void CompositedSingleSSTableBuilder::DeleteTmpFiles() {
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (remove(paths_[i].c_str()) != 0) LOG(ERROR) << "delete file failed: " << paths_[i];
  }
  paths_.clear();
}

}  // namespace file

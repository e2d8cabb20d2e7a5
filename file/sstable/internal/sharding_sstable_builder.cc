/*
 * Splits one table's entries over a fixed number of shard builders. The constructor makes the
 * sharding policy and one composited builder per shard path. Add sends each key through the policy
 * to the builder at that index. Flush first copies the stored user metadata and the shard entries
 * into every builder, then flushes them all. An empty builders_ vector marks a builder whose
 * construction checks failed, and Add and Flush then return false.
 */
#include "file/sstable/internal/sharding_sstable_builder.h"

#include "base/hash.h"
#include "base/logging.h"
#include "base/string_util.h"
#include "base/time.h"
#include "file/sstable/internal/composited_sstable_builder.h"
#include "file/sstable/public/types.h"
#include "util/gtl/stl_util-inl.h"

namespace file {

ShardingSSTableBuilder::ShardingSSTableBuilder(int shard_num, const SSTableBuildOption& option)
    : SSTableBuilder(option),
      shard_num_(shard_num),
      set_id_(0),
      sharding_policy_(util::ShardingPolicyRegisterer::GetInstanceByName(option.ShardingPolicy())) {
  CHECK(sharding_policy_.get()) << "sharding policy is invalid: " << option.ShardingPolicy();
  CHECK_GE(shard_num_, 1) << " shard count below 1";
  // Reached only when the checks above do not stop the process; leaving builders_ empty makes Add
  // and Flush refuse everything.
  if (sharding_policy_.get() == NULL || shard_num_ <= 0) return;
  sharding_policy_->SetShardingNumber(shard_num_);
  // Adding the millisecond time gives builds of the same path made at different times different
  // set ids.
  set_id_ = static_cast<int64>(
      base::Fingerprint(option.GetPath() + "/" + Int64ToString(base::GetTimeInMs())));
  for (int i = 0; i < shard_num_; ++i) {
    SSTableBuildOption shard_option(option);
    shard_option.SetPath(GetShardingPath(option.GetPath(), i, shard_num_));
    builders_.push_back(new CompositedSingleSSTableBuilder(shard_option));
  }
}

ShardingSSTableBuilder::~ShardingSSTableBuilder() { gtl::STLDeleteElements(&builders_); }

std::string ShardingSSTableBuilder::GetShardingPath(const std::string& path, int shard_index,
                                                    int shard_num) {
  // %05d sets a minimum width and never truncates: ("t", 3, 16) gives "t-00003-of-00016", while an
  // index of 123456 keeps all six digits.
  return StringPrintf("%s-%05d-of-%05d", path.c_str(), shard_index, shard_num);
}

bool ShardingSSTableBuilder::Add(const std::string& key, const std::string& value) {
  if (builders_.empty()) return false;
  const uint64 shard = sharding_policy_->Shard(key);
  if (shard >= builders_.size()) {
    LOG(ERROR) << "no shard " << shard << " of " << shard_num_ << " for key: " << key;
    return false;
  }
  return builders_[shard]->Add(key, value);
}

void ShardingSSTableBuilder::AddMetaData(const std::string& key, const std::string& value) {
  file_info_meta_[key] = value;
}

bool ShardingSSTableBuilder::Flush() {
  if (builders_.empty()) return false;
  // The metadata must reach the shard builders before their Flush writes the files.
  SetMetaData();
  bool all_written = true;
  for (size_t i = 0; i < builders_.size(); ++i) {
    if (!builders_[i]->Flush()) all_written = false;
  }
  return all_written;
}

void ShardingSSTableBuilder::SetMetaData() {
  for (size_t i = 0; i < builders_.size(); ++i) {
    SSTableBuilder* builder = builders_[i];
    for (std::map<std::string, std::string>::const_iterator it = file_info_meta_.begin();
         it != file_info_meta_.end(); ++it) {
      builder->AddMetaData(it->first, it->second);
    }
    builder->AddMetaData(sstable::kShardID, IntToString(static_cast<int>(i)));
    builder->AddMetaData(sstable::kShardTotalNum, IntToString(shard_num_));
    builder->AddMetaData(sstable::kShardPolicy, option_.ShardingPolicy());
    builder->AddMetaData(sstable::kSSTableSetID, Int64ToString(set_id_));
  }
}

}  // namespace file

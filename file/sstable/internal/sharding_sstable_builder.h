// file::ShardingSSTableBuilder: writes one logical table as a fixed number
// of shard files.
//
// A sharding policy, made by its registered name (the option's sharding
// policy), maps each key to a shard; each shard is built by its own
// file::CompositedSingleSSTableBuilder at the shard path of
// GetShardingPath. Every shard file carries the user metadata and then the
// four shard entries of file/sstable/public/types.h (shard number, shard
// count, policy name, and a set id common to the shards of one build), which
// replace user entries of the same names. The merged tables read them back.
//
// Each shard holds up to one batch of its composited builder in memory. One
// thread at a time.
#ifndef FILE_SSTABLE_INTERNAL_SHARDING_SSTABLE_BUILDER_H_
#define FILE_SSTABLE_INTERNAL_SHARDING_SSTABLE_BUILDER_H_

#include <map>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "file/sstable/public/sstable_builder.h"
#include "util/sharding/sharding.h"

namespace file {

class ShardingSSTableBuilder : public SSTableBuilder {
 public:
  // The option's path is the stem of the shard paths, its codec and block
  // size apply to every shard. An unregistered policy name ("sharding policy
  // is invalid: " and the name) and a shard count below 1 are fatal checks;
  // the builder then takes nothing. The set id is the fingerprint of the
  // output path, "/" and the wall-clock time in milliseconds.
  ShardingSSTableBuilder(int shard_num, const SSTableBuildOption& option);
  // Deletes the shard builders (see the composited builder for what they
  // remove) and the policy.
  ~ShardingSSTableBuilder() override;

  // Passes the entry to the builder of the shard that the policy names: its
  // result. An entry for which the policy names no shard (a number not below
  // the count) is refused with an ERROR record.
  bool Add(const std::string& key, const std::string& value) override;
  // Keeps the pair for every shard; a later value for a key replaces the
  // earlier one.
  void AddMetaData(const std::string& key, const std::string& value) override;

  // Hands the metadata to the shards and flushes every shard, also after one
  // has failed. True only when every shard file was written; a shard that
  // received no entry is not written, so Flush is then false. A second call
  // is a fatal check.
  bool Flush() override;

  // "<path>-<shard_index>-of-<shard_num>", both numbers zero-padded to at
  // least five digits.
  static std::string GetShardingPath(const std::string& path, int shard_index, int shard_num);

 private:
  // Adds the user metadata, then the four shard entries, to every shard.
  void SetMetaData();

  const int32 shard_num_;
  int64 set_id_;
  scoped_ptr<util::ShardingPolicy> sharding_policy_;
  std::map<std::string, std::string> file_info_meta_;
  std::vector<SSTableBuilder*> builders_;  // owned; shard i at position i

  DISALLOW_COPY_AND_ASSIGN(ShardingSSTableBuilder);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SHARDING_SSTABLE_BUILDER_H_

#include "util/sharding/id_range_sharding.h"

#include "base/hash.h"
#include "base/string_util.h"

namespace util {

IDRangeSharding::IDRangeSharding() { sharding_number_ = kuint64max; }

uint64 IDRangeSharding::Shard(const std::string& key) const {
  return IDRangeSharding::Shard(StringToUint64(key));
}

uint64 IDRangeSharding::Shard(uint64 key) const {
  const uint64 width = sharding_number_ == 0 ? 0 : sharding_mask_ / sharding_number_;
  // No range to cut (count 0, mask 0 or a count above the mask): no shard.
  if (width == 0) return sharding_number_;
  return (key % sharding_mask_) / width;
}

uint64 HexIDRangeSharding::Shard(const std::string& key) const {
  return IDRangeSharding::Shard(base::StringToFingerprint(key));
}

REGISTER_CLASS(ShardingPolicy, IDRangeSharding);
REGISTER_CLASS(ShardingPolicy, HexIDRangeSharding);

}  // namespace util

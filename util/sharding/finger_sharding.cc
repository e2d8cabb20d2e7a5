/*
 * Implements FingerprintSharding's text form by hashing the key with base::Fingerprint and
 * reducing it with ModuloShard, then registers the class under ShardingPolicy.
 */
#include "util/sharding/finger_sharding.h"

#include "base/hash.h"

namespace util {

// Until SetShardingNumber runs, the shard is the fingerprint modulo kuint64max.
FingerprintSharding::FingerprintSharding() { sharding_number_ = kuint64max; }

uint64 FingerprintSharding::Shard(const std::string& key) const {
  return ModuloShard(base::Fingerprint(key));
}

REGISTER_CLASS(ShardingPolicy, FingerprintSharding);

}  // namespace util

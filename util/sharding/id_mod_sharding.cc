/*
 * Implements the modulo policies: decimal key text is read by StringToUint64, hexadecimal by
 * base::StringToFingerprint, and numbers are used directly. Each value is reduced by ModuloShard,
 * and both classes are registered under ShardingPolicy.
 */
#include "util/sharding/id_mod_sharding.h"

#include "base/hash.h"
#include "base/string_util.h"

namespace util {

IDModSharding::IDModSharding() { sharding_number_ = kuint64max; }

uint64 IDModSharding::Shard(const std::string& key) const {
  return ModuloShard(StringToUint64(key));
}

// HexIDModSharding inherits this integer form unchanged.
uint64 IDModSharding::Shard(uint64 key) const { return ModuloShard(key); }

uint64 HexIDModSharding::Shard(const std::string& key) const {
  return ModuloShard(base::StringToFingerprint(key));
}

REGISTER_CLASS(ShardingPolicy, IDModSharding);
REGISTER_CLASS(ShardingPolicy, HexIDModSharding);

}  // namespace util

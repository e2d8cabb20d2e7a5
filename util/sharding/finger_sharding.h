// The fingerprint sharding policy, registered as "FingerprintSharding".
#ifndef UTIL_SHARDING_FINGER_SHARDING_H_
#define UTIL_SHARDING_FINGER_SHARDING_H_

#include <string>

#include "util/sharding/sharding.h"

namespace util {

// The shard of a key is base::Fingerprint of its bytes modulo the count. Keys
// are spread evenly whatever their text; there is no integer form (the
// inherited one is a fatal check).
class FingerprintSharding : public ShardingPolicy {
 public:
  FingerprintSharding();

  using ShardingPolicy::Shard;
  uint64 Shard(const std::string& key) const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(FingerprintSharding);
};

}  // namespace util

#endif  // UTIL_SHARDING_FINGER_SHARDING_H_

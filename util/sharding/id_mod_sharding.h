// The modulo sharding policies for numeric keys, registered as
// "IDModSharding" (decimal key texts) and "HexIDModSharding" (hexadecimal).
#ifndef UTIL_SHARDING_ID_MOD_SHARDING_H_
#define UTIL_SHARDING_ID_MOD_SHARDING_H_

#include <string>

#include "util/sharding/sharding.h"

namespace util {

// The shard of a key is its number modulo the count. A key text is read with
// StringToUint64 and is not validated: whatever number the conversion yields
// is used ("12abc" is 12, "abc" is 0, "-1" is kuint64max).
class IDModSharding : public ShardingPolicy {
 public:
  IDModSharding();

  uint64 Shard(const std::string& key) const override;
  uint64 Shard(uint64 key) const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(IDModSharding);
};

// As IDModSharding, with key texts read as hexadecimal numbers the way
// base::StringToFingerprint reads them ("ff" and "0xff" are 255; text
// without digits is 0; more than 64 bits give kuint64max).
class HexIDModSharding : public IDModSharding {
 public:
  HexIDModSharding() {}

  using IDModSharding::Shard;
  uint64 Shard(const std::string& key) const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(HexIDModSharding);
};

}  // namespace util

#endif  // UTIL_SHARDING_ID_MOD_SHARDING_H_

// The range sharding policies for numeric keys, registered as
// "IDRangeSharding" (decimal key texts) and "HexIDRangeSharding"
// (hexadecimal).
#ifndef UTIL_SHARDING_ID_RANGE_SHARDING_H_
#define UTIL_SHARDING_ID_RANGE_SHARDING_H_

#include <string>

#include "util/sharding/sharding.h"

namespace util {

// Cuts the key space 0 .. M - 1 (M the mask, kuint64max unless set) into N
// ranges of W = M / N keys each, in key order: the shard of a key k is
// (k mod M) / W. So shard 0 holds 0 .. W - 1, shard 1 holds W .. 2W - 1, and
// so on; the key M itself falls to shard 0.
//
// When N does not divide M, the M mod N keys from N * W to M - 1 get N, which
// names no shard (for N = 2 and the default mask, the key
// 18446744073709551614). Every key gets N when there is no range to cut: a
// count of 0, a mask of 0, or a count above the mask.
//
// A key text is read with StringToUint64 and is not validated, as in
// IDModSharding. W is taken from this object's own count and mask.
class IDRangeSharding : public ShardingPolicy {
 public:
  IDRangeSharding();

  uint64 Shard(const std::string& key) const override;
  uint64 Shard(uint64 key) const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(IDRangeSharding);
};

// As IDRangeSharding, with key texts read as hexadecimal numbers the way
// base::StringToFingerprint reads them.
class HexIDRangeSharding : public IDRangeSharding {
 public:
  HexIDRangeSharding() {}

  using IDRangeSharding::Shard;
  uint64 Shard(const std::string& key) const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(HexIDRangeSharding);
};

}  // namespace util

#endif  // UTIL_SHARDING_ID_RANGE_SHARDING_H_

// Sharding policies: which shard of a family of N shards holds a key.
//
// One logical table can be written as N shard files; a policy names the
// shard of each key. The writer and the reader of a family make the same
// policy by name through the class registry and give it the same count,
//
//   scoped_ptr<util::ShardingPolicy> policy(
//       util::ShardingPolicyRegisterer::GetInstanceByName("IDModSharding"));
//   if (policy.get() != NULL) policy->SetShardingNumber(16);
//
// so a key lands on the same shard in both. The registered policies are
// "FingerprintSharding", "IDModSharding", "HexIDModSharding",
// "IDRangeSharding" and "HexIDRangeSharding"; a lookup returns a new policy
// owned by the caller, or null (with an ERROR record) for another name.
//
// A result below the count names a shard. A result equal to the count names
// none: the range policies give it for the few keys at the top of the 64-bit
// key space when the count does not divide the mask, and every policy gives
// it (0) while the count is 0. Callers test every result against the count
// before they use it as an index.
//
// Thread-safety: once its count is set a policy is read-only, and Shard may
// run on several threads at once. Policies share nothing.
#ifndef UTIL_SHARDING_SHARDING_H_
#define UTIL_SHARDING_SHARDING_H_

#include <string>

#include "base/basictypes.h"
#include "base/check_report.h"
#include "util/registerer/registerer.h"

namespace util {

class ShardingPolicy {
 public:
  // The count is 0 and the mask kuint64max; the five policies start with the
  // count kuint64max.
  ShardingPolicy() : sharding_number_(0), sharding_mask_(kuint64max) {}
  virtual ~ShardingPolicy() {}

  // The shard of a key given as text. Not implemented here: a fatal check
  // "not implemented.", after which (when the check returns) the count.
  virtual uint64 Shard(const std::string&) const {
    logging::ReportFailedCheck(__FILE__, __LINE__, "false", "not implemented.");
    return sharding_number_;
  }

  // The shard of a key given as a number. Not implemented here, as above.
  virtual uint64 Shard(uint64) const {
    logging::ReportFailedCheck(__FILE__, __LINE__, "false", "not implemented.");
    return sharding_number_;
  }

  // Sets the shard count N. Call it before the first Shard.
  void SetShardingNumber(uint64 number) { sharding_number_ = number; }

  // Sets the key space of the range policies: keys are taken modulo
  // `sharding_mask`. With a mask of 0 no key has a shard.
  void SetShardingMask(uint64 sharding_mask) { sharding_mask_ = sharding_mask; }

 protected:
  // `value` modulo the count; the count itself (no shard) when it is 0.
  uint64 ModuloShard(uint64 value) const {
    return sharding_number_ == 0 ? sharding_number_ : value % sharding_number_;
  }

  uint64 sharding_number_;
  uint64 sharding_mask_;

 private:
  DISALLOW_COPY_AND_ASSIGN(ShardingPolicy);
};

REGISTER_REGISTERER(ShardingPolicy);

}  // namespace util

#endif  // UTIL_SHARDING_SHARDING_H_

/*
 * Defines the out-of-line check that LRUCache::RemoveValue calls for a missing key.
 */
#include "util/cache/lru_cache.h"

#include "base/logging.h"

namespace cache {
namespace internal {

bool CheckEntryFound(bool found) {
  LOG_IF(FATAL, !found) << "Check failed: iter != index_.end(). ";
  return found;
}

}  // namespace internal
}  // namespace cache

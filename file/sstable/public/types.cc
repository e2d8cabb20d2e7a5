#include "file/sstable/public/types.h"

namespace file {
namespace sstable {

// Arrays of characters rather than strings, so that they are constant data,
// valid before any static initialiser has run.
const char kShardID[] = "ShardID";
const char kShardTotalNum[] = "NumShard";
const char kShardPolicy[] = "ShardingPolicy";
const char kSSTableSetID[] = "SSTableSetID";

}  // namespace sstable
}  // namespace file

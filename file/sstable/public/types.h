// Shard metadata: the file-info keys that tie a shard file to its family.
//
// A logical table written as n shard files (see ShardingSSTableBuilder) names
// shard i of n for the output path p "p-%05d-of-%05d" (shard number and count
// zero-padded to at least five digits, wider numbers printed whole), and
// every shard file carries four entries among the user entries of its file
// info, added after the user's own so that they replace user entries of the
// same names. The merged tables read them back to group the files into
// families and to find the shard of a key.
//
// Keys are byte strings compared as such: the letter case is significant.
#ifndef FILE_SSTABLE_PUBLIC_TYPES_H_
#define FILE_SSTABLE_PUBLIC_TYPES_H_

namespace file {
namespace sstable {

// "ShardID": the shard number i, in decimal.
extern const char kShardID[];
// "NumShard": the shard count n, in decimal.
extern const char kShardTotalNum[];
// "ShardingPolicy": the registered name of the sharding policy that placed
// the keys, exactly as given in the build option.
extern const char kShardPolicy[];
// "SSTableSetID": the set id, a signed 64-bit number in decimal (negative
// when its top bit is set), the same in every shard of one build.
extern const char kSSTableSetID[];

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_PUBLIC_TYPES_H_

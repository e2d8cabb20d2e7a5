#include "file/sstable/public/types.h"

#include <string>

#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace {

// The keys are part of every shard file: their texts never change.
TEST(ShardMetadataTest, KeyTexts) {
  EXPECT_EQ(std::string("ShardID"), kShardID);
  EXPECT_EQ(std::string("NumShard"), kShardTotalNum);
  EXPECT_EQ(std::string("ShardingPolicy"), kShardPolicy);
  EXPECT_EQ(std::string("SSTableSetID"), kSSTableSetID);
}

}  // namespace
}  // namespace sstable
}  // namespace file

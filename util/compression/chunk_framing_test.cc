/*
 * Tests of the chunk framing: the exact bytes AppendChunk writes, ReadChunkLength stopping without
 * moving, and CompressChunks splitting input in order and stopping at the first failed pack.
 */
#include "util/compression/chunk_framing.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace util {
namespace {

TEST(ChunkFramingTest, AppendsBigEndianLengthsThenData) {
  std::string out = "x";
  AppendChunk(0x01020304, "abc", 3, &out);
  // Appended after "x": 01 02 03 04, then 00 00 00 03, then "abc", which makes 1 + 4 + 4 + 3 = 12
  // bytes. The size is given explicitly because of the zero bytes.
  EXPECT_EQ(std::string("x\x01\x02\x03\x04\x00\x00\x00\x03" "abc", 12), out);
}

TEST(ChunkFramingTest, ReadsLengthsUntilFewerThanFourBytesRemain) {
  // Two full lengths followed by three leftover bytes.
  const std::string in("\x00\x04\x00\x01\xFF\xFF\xFF\xFF\x07\x07\x07", 11);
  const char* pos = in.data();
  const char* const end = in.data() + in.size();
  uint32 length = 0;
  ASSERT_TRUE(ReadChunkLength(&pos, end, &length));
  EXPECT_EQ(0x00040001u, length);
  ASSERT_TRUE(ReadChunkLength(&pos, end, &length));
  EXPECT_EQ(0xFFFFFFFFu, length);
  // Three bytes left: nothing is read and nothing moves.
  EXPECT_FALSE(ReadChunkLength(&pos, end, &length));
  EXPECT_EQ(0xFFFFFFFFu, length);
  EXPECT_EQ(in.data() + 8, pos);
}

TEST(ChunkFramingTest, CompressesChunkByChunkInInputOrder) {
  struct Case {
    uint64 length;
    std::vector<uint32> chunks;
  };
  // With max_chunk 4, length 5 splits into 4 and 1, and 12 into three 4s. Length 0 makes no pack
  // call and must replace "stale" with an empty payload.
  const Case kCases[] = {{0, {}}, {1, {1}}, {4, {4}}, {5, {4, 1}}, {12, {4, 4, 4}}};
  const std::string input = "abcdefghijkl";
  for (const Case& c : kCases) {
    char scratch[4];
    std::vector<uint32> seen;
    std::string result = "stale";
    ASSERT_TRUE(CompressChunks(
        input.data(), c.length, 4, scratch,
        [&](const char* chunk, uint32 chunk_length, uint64* packed_length) {
          seen.push_back(chunk_length);
          // Each chunk starts 4 bytes after the previous one, with no gap or overlap.
          EXPECT_EQ(input.data() + 4 * (seen.size() - 1), chunk);
          scratch[0] = chunk[0];  // "packs" a chunk to its first byte
          *packed_length = 1;
          return true;
        },
        &result));
    EXPECT_EQ(c.chunks, seen) << c.length;
    std::string expected;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      // Rebuilds the payload that the lambda's one-byte "packing" should produce.
      AppendChunk(c.chunks[i], &input[4 * i], 1, &expected);
    }
    EXPECT_EQ(expected, result) << c.length;
  }
}

TEST(ChunkFramingTest, StopsAtTheFirstChunkThatFailsToPack) {
  char scratch[1];
  int calls = 0;
  std::string result;
  EXPECT_FALSE(CompressChunks(
      "abcdef", 6, 2, scratch,
      [&](const char*, uint32, uint64* packed_length) {
        *packed_length = 0;
        // The first call succeeds and the second fails, so the third 2-byte chunk is never packed.
        return ++calls < 2;
      },
      &result));
  EXPECT_EQ(2, calls);
}

}  // namespace
}  // namespace util

/*
 * Checks the modulo policies as key number modulo count. The table cases cover how decimal and
 * hexadecimal key texts are read (signs, prefixes, spaces, junk, overflow) and the integer form
 * the two classes share. A fresh policy's kuint64max count is checked as well.
 */
#include "util/sharding/id_mod_sharding.h"

#include <string>

#include "gtest/gtest.h"

namespace util {
namespace {

// For example, "-1" reads as 18446744073709551615 and gives 5 modulo 10, the same shard as the
// saturated overflow "99999999999999999999".
TEST(IDModShardingTest, DecimalKeyTextModuloTheCount) {
  const struct {
    uint64 count;
    const char* key;
    uint64 shard;
  } kCases[] = {
      {10, "1234", 4},
      {10, "0", 0},
      {10, "0001234", 4},  // leading zeros are not octal
      {10, "+7", 7},
      {10, " 7", 7},  // the parse is used even when the text is refused
      {10, "12abc", 2},
      {10, "abc", 0},
      {10, "", 0},
      {10, "ff", 0},
      {10, "-1", 5},  // negated in the unsigned type: 18446744073709551615
      {10, "18446744073709551615", 5},
      {10, "18446744073709551614", 4},
      {10, "99999999999999999999", 5},  // overflow saturates
      {1, "123456789", 0},
      {3, "18446744073709551615", 0},
      {kuint64max, "18446744073709551614", 18446744073709551614ULL},
      {kuint64max, "18446744073709551615", 0},
  };
  for (const auto& c : kCases) {
    IDModSharding policy;
    policy.SetShardingNumber(c.count);
    EXPECT_EQ(c.shard, policy.Shard(std::string(c.key))) << c.count << " \"" << c.key << "\"";
  }
}

// Hex text is read as a number first: "10" is 16, so modulo 10 it gives 6, and "12345678" modulo
// 256 keeps its low byte 0x78.
TEST(IDModShardingTest, HexKeyTextModuloTheCount) {
  const struct {
    uint64 count;
    const char* key;
    uint64 shard;
  } kCases[] = {
      {10, "ff", 5},
      {10, "0xff", 5},
      {10, "0XFF", 5},
      {10, "FF", 5},
      {10, "  ff", 5},
      {10, "ffg", 5},  // parsing stops at the first other character
      {10, "xyz", 0},
      {10, "", 0},
      {10, "10", 6},  // 16
      {10, "ffffffffffffffff", 5},
      {10, "fffffffffffffffe", 4},
      {10, "1ffffffffffffffff", 5},  // beyond 64 bits: the largest value
      {256, "12345678", 0x78},
      {1, "deadbeef", 0},
  };
  for (const auto& c : kCases) {
    HexIDModSharding policy;
    policy.SetShardingNumber(c.count);
    EXPECT_EQ(c.shard, policy.Shard(std::string(c.key))) << c.count << " \"" << c.key << "\"";
  }
}

TEST(IDModShardingTest, IntegerKeyModuloTheCount) {
  const struct {
    uint64 count;
    uint64 key;
    uint64 shard;
  } kCases[] = {
      {10, 1234, 4},
      {10, 0, 0},
      {10, kuint64max, 5},
      {7, 49, 0},
      {7, 50, 1},
      {kuint64max, kuint64max - 1, kuint64max - 1},
      {kuint64max, kuint64max, 0},
  };
  // HexIDModSharding uses the inherited integer form, so both classes must give the same shard for
  // every case.
  for (const auto& c : kCases) {
    IDModSharding decimal;
    HexIDModSharding hex;
    decimal.SetShardingNumber(c.count);
    hex.SetShardingNumber(c.count);
    EXPECT_EQ(c.shard, decimal.Shard(c.key)) << c.count << " " << c.key;
    EXPECT_EQ(c.shard, hex.Shard(c.key)) << c.count << " " << c.key;
  }
}

// Without SetShardingNumber the count is kuint64max: smaller keys come back unchanged and
// kuint64max itself gives 0.
TEST(IDModShardingTest, FreshPolicyReducesModuloTheLargestCount) {
  IDModSharding decimal;
  HexIDModSharding hex;
  EXPECT_EQ(1234u, decimal.Shard(std::string("1234")));
  EXPECT_EQ(0u, decimal.Shard(std::string("18446744073709551615")));
  EXPECT_EQ(255u, hex.Shard(std::string("ff")));
  EXPECT_EQ(0u, hex.Shard(std::string("ffffffffffffffff")));
}

}  // namespace
}  // namespace util

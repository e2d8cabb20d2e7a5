#include "base/string_util.h"

#include <string>

#include "gtest/gtest.h"

namespace {

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

TEST(BytesTest, BigEndianRoundTrip) {
  EXPECT_EQ(std::string("\x00\x00\x00\x01", 4), IntToBytes(1));
  EXPECT_EQ(std::string("\xFF\xFF\xFF\xFE", 4), IntToBytes(-2));
  EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\x00\x01\x02", 8), Int64ToBytes(258));
  std::string both = IntToBytes(1) + IntToBytes(-2);
  const char* cursor = both.data();
  EXPECT_EQ(1, BytesToInt(&cursor));
  EXPECT_EQ(-2, BytesToInt(&cursor));
  EXPECT_EQ(both.data() + 8, cursor);
}


}  // namespace

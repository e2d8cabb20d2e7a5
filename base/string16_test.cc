#include "base/string16.h"

#include <sstream>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(String16Test, UnitFunctions) {
  const char16 a[] = {0x0041, 0x0042, 0};
  const char16 b[] = {0xFFFF, 0x0042, 0};
  EXPECT_EQ(-1, base::c16memcmp(a, b, 2));  // unsigned order
  EXPECT_EQ(1, base::c16memcmp(b, a, 2));
  EXPECT_EQ(0, base::c16memcmp(a, b, 0));
  EXPECT_EQ(0, base::c16memcmp(a + 1, b + 1, 1));

  EXPECT_EQ(2u, base::c16len(a));
  const char16 empty[] = {0, 0x41, 0};
  EXPECT_EQ(0u, base::c16len(empty));

  EXPECT_EQ(a + 1, base::c16memchr(a, 0x0042, 2));
  EXPECT_EQ(NULL, base::c16memchr(a, 0x0042, 1));
  EXPECT_EQ(NULL, base::c16memchr(a, 0x0041, 0));

  char16 buffer[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(buffer + 1, base::c16memmove(buffer + 1, buffer, 3));  // overlapping
  const char16 moved[] = {1, 1, 2, 3, 5};
  EXPECT_EQ(0, base::c16memcmp(moved, buffer, 5));
  EXPECT_EQ(buffer, base::c16memcpy(buffer, a, 2));
  EXPECT_EQ(0, base::c16memcmp(a, buffer, 2));
  EXPECT_EQ(buffer, base::c16memset(buffer, 0xD800, 5));
  for (char16 unit : buffer) EXPECT_EQ(0xD800, unit);
}

TEST(String16Test, StringsCompareInUnitOrder) {
  string16 low(1, 0x7FFF);
  string16 high(1, 0x8000);
  EXPECT_LT(low, high);
  EXPECT_LT(string16(1, 'a'), string16(2, 'a'));
  string16 text(3, 'x');
  text.append(2, 0xDC00);
  text.insert(0, 1, 'y');
  EXPECT_EQ(6u, text.size());
  EXPECT_EQ(1u, text.find('x'));
  EXPECT_EQ(4u, text.find(static_cast<char16>(0xDC00)));
}

TEST(String16Test, PrintsAsUTF8) {
  std::ostringstream out;
  out << string16(1, 0xD800) << '|';
  const char16 smile[] = {'a', 0xD83D, 0xDE00, 0};
  out << string16(smile);
  EXPECT_EQ("\xEF\xBF\xBD|a\xF0\x9F\x98\x80", out.str());
}

}  // namespace

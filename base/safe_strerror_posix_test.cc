#include "base/safe_strerror_posix.h"

#include <errno.h>
#include <string.h>

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(SafeStrerrorTest, KnownAndUnknownNumbers) {
  EXPECT_EQ("No such file or directory", safe_strerror(ENOENT));
  EXPECT_EQ("Invalid argument", safe_strerror(EINVAL));
  // The C library's own text for a number it does not know.
  EXPECT_EQ("Unknown error 123456", safe_strerror(123456));
}

TEST(SafeStrerrorTest, BufferLimits) {
  char buf[8];
  memset(buf, 'x', sizeof(buf));
  safe_strerror_r(ENOENT, buf, 1);
  EXPECT_STREQ("", buf);

  safe_strerror_r(ENOENT, buf, 5);
  EXPECT_STREQ("No s", buf);

  safe_strerror_r(123456, buf, sizeof(buf));
  EXPECT_STREQ("Unknown", buf);

  memset(buf, 'x', sizeof(buf));
  safe_strerror_r(ENOENT, buf, 0);
  EXPECT_EQ('x', buf[0]);
  safe_strerror_r(ENOENT, NULL, 10);
}

}  // namespace

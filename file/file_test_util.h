// Test helpers for code that works on files: a scratch directory, and a
// fixture that gives each test one and keeps its log records.
#ifndef FILE_FILE_TEST_UTIL_H_
#define FILE_FILE_TEST_UTIL_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/basictypes.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

namespace file {
namespace test {

// A fresh directory below $TMPDIR (or /tmp), removed with everything in it
// when the object is destroyed. ok() is false when it could not be made.
class ScratchDir {
 public:
  ScratchDir() {
    const char* tmp = getenv("TMPDIR");
    const std::string pattern =
        std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") + "/tavo_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != NULL) path_ = buffer.data();
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;

  DISALLOW_COPY_AND_ASSIGN(ScratchDir);
};

// Each test gets a scratch directory, dir_, and the log records it writes
// are taken by log_ (so failed checks return).
class ScratchDirTest : public ::testing::Test {
 protected:
  ScratchDirTest() : dir_(scratch_.path()) {}
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  logging::test::LogCapture log_;
  ScratchDir scratch_;
  const std::string dir_;
};

}  // namespace test
}  // namespace file

#endif  // FILE_FILE_TEST_UTIL_H_

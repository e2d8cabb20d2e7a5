/*
 * Checks the path normaliser against a table of inputs. Then it exercises the file tests and
 * one-level directory creation inside a fresh temporary directory, which the fixture makes for
 * each test and removes afterwards.
 */
#include "base/file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(NormalizePathTest, Cases) {
  // The single pass replaces a pair and resumes after it, so "a///b" keeps two slashes, and "//"
  // becomes "/", which the size check then keeps.
  const struct {
    const char* path;
    const char* normalized;
  } cases[] = {
      {"a//b", "a/b"}, {"a///b", "a//b"}, {"a////b", "a//b"}, {"dir/", "dir"},
      {"/", "/"},      {"//", "/"},       {"a//", "a"},       {"", ""},
      {"/a/b", "/a/b"}, {"a/b//", "a/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.normalized, base::path::normalizePath(c.path)) << c.path;
  }
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/base_file_test_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern) != NULL);
    root_ = pattern;
  }
  void TearDown() override {
    // Children are listed before their parents ("/new/sub" before "/new") so rmdir finds each
    // directory empty; entries a test never made just fail quietly.
    for (const char* name : {"/dir_link", "/dangling", "/file", "/new/sub", "/new", "/dir"}) {
      std::string path = root_ + name;
      // unlink removes files and links; when it fails, the entry is taken to be a directory.
      if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    rmdir(root_.c_str());
  }
  std::string root_;
};

TEST_F(FileTest, ExistsIsDirAndLinks) {
  const std::string dir = root_ + "/dir";
  const std::string file = root_ + "/file";
  ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_TRUE(f != NULL);
  fclose(f);
  ASSERT_EQ(0, symlink(dir.c_str(), (root_ + "/dir_link").c_str()));
  // The target is never created, so following this link fails and access reports it missing.
  ASSERT_EQ(0, symlink((root_ + "/nothing").c_str(), (root_ + "/dangling").c_str()));

  // A path below a regular file cannot exist, so both checks give false for it.
  const struct {
    std::string path;
    bool exists;
    bool is_dir;
  } cases[] = {
      {dir, true, true},
      {file, true, false},
      {root_ + "/dir_link", true, false},  // the link itself is examined
      {root_ + "/dangling", false, false},
      {root_ + "/nothing", false, false},
      {file + "/below", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.exists, base::file::Exists(c.path)) << c.path;
    EXPECT_EQ(c.is_dir, base::file::IsDir(c.path)) << c.path;
  }
}

TEST_F(FileTest, CreateDirMakesOneLevel) {
  const std::string dir = root_ + "/new";
  // CreateDir makes one level only, so the nested create fails until its parent exists.
  EXPECT_FALSE(base::file::CreateDir(dir + "/sub", 0755));  // parent missing
  EXPECT_TRUE(base::file::CreateDir(dir, 0755));
  EXPECT_TRUE(base::file::IsDir(dir));
  EXPECT_FALSE(base::file::CreateDir(dir, 0755));  // exists already
  EXPECT_TRUE(base::file::CreateDir(dir + "/sub", 0700));
}

}  // namespace

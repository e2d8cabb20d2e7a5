/*
 * These tests exercise the static File helpers: whole-file read, write and append, logging when
 * opens fail, the OrDie variants, directory creation and deletion, recursive listings, path-string
 * helpers and temp-file names. Most tests use the fixture, which gives each test a fresh directory
 * in dir_ and captures its log in log_. That lets a test assert that success logged nothing, or
 * that a failure logged a specific message. The file size limit must not reach the test process,
 * so it is set only in a forked child.
 */
#include "file/file.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/mutex.h"
#include "file/file_test_util.h"
#include "gtest/gtest.h"

namespace {

using file::File;

typedef file::test::ScratchDirTest FileTest;

TEST_F(FileTest, WholeFileRoundTrips) {
  const std::string path = dir_ + "/f";
  std::string big;
  // The factor 31 is odd, so any 256 consecutive values of i hit every byte value, including NUL
  // and bytes above 127.
  for (int i = 0; i < 10000; ++i) big.push_back(static_cast<char>(i * 31));
  const std::string kContents[] = {"", "x", std::string("a\0b", 3), big};
  for (size_t i = 0; i < arraysize(kContents); ++i) {
    ASSERT_TRUE(File::WriteStringToFile(kContents[i], path));
    // The output is pre-filled so the check shows that ReadFileToString appends to it rather than
    // replacing it.
    std::string output = "held:";
    EXPECT_TRUE(File::ReadFileToString(path, &output));
    EXPECT_EQ("held:" + kContents[i], output);
    // The size starts at 1 so the empty-file case proves that FileSize really stored 0.
    size_t size = 1;
    EXPECT_TRUE(File::FileSize(path, &size));
    EXPECT_EQ(kContents[i].size(), size);
  }
  // After the loop the file holds big, the last entry, so appending gives big + "tail".
  EXPECT_TRUE(File::AppendStringToFile("tail", path));
  // Appending to a path that does not exist yet must create the file.
  EXPECT_TRUE(File::AppendStringToFile("!", dir_ + "/new"));
  std::string output;
  File::ReadFileToStringOrDie(path, &output);
  EXPECT_EQ(big + "tail", output);
  output.clear();
  EXPECT_TRUE(File::ReadFileToString(dir_ + "/new", &output));
  EXPECT_EQ("!", output);
  EXPECT_EQ("", log_.text());
}

// The whole-file read takes what a FIFO's writer sends until it closes the
// FIFO, and nothing from /dev/null. Each read has a bound on its time.
TEST_F(FileTest, ReadFileToStringReadsAPipeAndADevice) {
  file::test::FifoWriter writer(dir_ + "/fifo", "from the writer");
  ASSERT_TRUE(writer.ok());
  const struct {
    std::string path;
    std::string contents;
  } kCases[] = {{writer.path(), "from the writer"}, {"/dev/null", ""}};
  for (const auto& c : kCases) {
    const std::string path = c.path;
    std::string output;
    ASSERT_TRUE(file::test::ReturnsInTime<std::string>(
        [path]() {
          std::string read = "held:";
          return File::ReadFileToString(path, &read) ? read : std::string("failed");
        },
        &output))
        << path;
    EXPECT_EQ("held:" + c.contents, output) << path;
  }
  EXPECT_EQ("", log_.text());
}

TEST_F(FileTest, OpenFailuresAreRecorded) {
  const std::string missing = dir_ + "/no/f";
  std::string output = "kept";
  EXPECT_FALSE(File::ReadFileToString(missing, &output));
  // A failed read leaves the caller's string as it was.
  EXPECT_EQ("kept", output);
  EXPECT_NE(std::string::npos,
            log_.text().find("] FileBase::Open(\"" + missing + "\", \"FileBase::kRead\"): IO error : path " +
                           missing + " with mode r\n"))
      << log_.text();
  log_.Clear();
  EXPECT_FALSE(File::WriteStringToFile("x", missing));
  EXPECT_NE(std::string::npos,
            log_.text().find("] FileBase::Open(\"" + missing + "\", \"FileBase::kWrite\"): IO error"));
  log_.Clear();
  EXPECT_FALSE(File::AppendStringToFile("x", "hdfs://nn/f"));
  EXPECT_NE(std::string::npos,
            log_.text().find("] FileBase::Open(\"hdfs://nn/f\", \"FileBase::kAppend\"): "
                           "Not supported : hdfs://nn/f\n"));
  size_t size = 7;
  EXPECT_FALSE(File::FileSize(missing, &size));
  // A directory has no file size either, and neither failure touches size, so it stays 7.
  EXPECT_FALSE(File::FileSize(dir_, &size));
  EXPECT_EQ(7u, size);
}

// A full disk must not give true: the data that cannot be written fails the
// write or the final flush.
TEST_F(FileTest, WriteStringToFileReportsAFullDevice) {
  // /dev/full opens without error but refuses data, and this small write reports its error only at
  // Flush.
  EXPECT_FALSE(File::WriteStringToFile("abc", "/dev/full"));
  EXPECT_NE(std::string::npos, log_.text().find("] FileBase::Flush(\"/dev/full\"): IO error : flush fail"))
      << log_.text();
  log_.Clear();
  // For 1 MiB the test only asks that some step logged an error.
  EXPECT_FALSE(File::AppendStringToFile(std::string(1 << 20, 'x'), "/dev/full"));
  EXPECT_NE(std::string::npos, log_.text().find(":ERROR:"));
}

TEST_F(FileTest, WriteStringToFileBeyondTheFileSizeLimit) {
  const std::string path = dir_ + "/limited";
  // The limit and the signal disposition are set only in the child, so later tests are unaffected.
  const pid_t pid = fork();
  if (pid == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // 8 bytes, soft and hard, while the string written below is 16 bytes long.
    struct rlimit limit = {8, 8};
    // Exit status 2 marks a setup failure, so the parent's check for 0 fails and the cause can be
    // told apart.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    // 0 means WriteStringToFile reported failure, which is what the test expects; 1 means it
    // wrongly claimed success.
    _exit(File::WriteStringToFile("0123456789abcdef", path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(FileDeathTest, OrDieFunctions) {
  std::string output;
  std::vector<std::string> files;
  EXPECT_DEATH(File::ReadFileToStringOrDie("/no/such/file", &output),
               "Check failed: ReadFileToString\\(name, output\\). Could not read: /no/such/file");
  EXPECT_DEATH(File::WriteStringToFileOrDie("x", "/no/such/file"),
               "Check failed: WriteStringToFile\\(contents, name\\). ");
  EXPECT_DEATH(File::AppendStringToFileOrDie("x", "/no/such/file"),
               "Check failed: AppendStringToFile\\(contents, name\\). ");
  EXPECT_DEATH(File::GetFilesInDirOrDie("/no/such/dir", &files),
               "Check failed: GetFilesInDir\\(dir, files\\). ");
}

TEST_F(FileTest, Directories) {
  EXPECT_TRUE(File::CreateDir(dir_ + "/one", 0755));
  // CreateDir fails on an existing directory, and so does RecursivelyCreateDir just below.
  EXPECT_FALSE(File::CreateDir(dir_ + "/one", 0755));
  EXPECT_FALSE(File::RecursivelyCreateDir(dir_ + "/one", 0755));
  EXPECT_TRUE(File::RecursivelyCreateDir(dir_ + "/one/a/b/c", 0755));
  EXPECT_TRUE(File::IsDir(dir_ + "/one/a/b/c"));
  // The trailing "/" makes the last step find the directory already made.
  EXPECT_FALSE(File::RecursivelyCreateDir(dir_ + "/two/x/", 0755));
  EXPECT_TRUE(File::IsDir(dir_ + "/two/x"));
  // An empty path fails.
  EXPECT_FALSE(File::RecursivelyCreateDir("", 0755));
  ASSERT_TRUE(File::WriteStringToFile("", dir_ + "/file"));
  // An existing regular file at the path fails too.
  EXPECT_FALSE(File::RecursivelyCreateDir(dir_ + "/file", 0755));

  File::DeleteRecursively(dir_ + "/one");
  EXPECT_FALSE(File::Exists(dir_ + "/one"));
  // Deleting a path that does not exist must simply return.
  File::DeleteRecursively(dir_ + "/missing");
}

TEST_F(FileTest, Listings) {
  ASSERT_TRUE(File::RecursivelyCreateDir(dir_ + "/a/b", 0755));
  ASSERT_TRUE(File::WriteStringToFile("", dir_ + "/top"));
  ASSERT_TRUE(File::WriteStringToFile("", dir_ + "/a/mid"));
  ASSERT_TRUE(File::WriteStringToFile("", dir_ + "/a/b/low"));
  // A symlink to a directory, used to check that listings do not follow it.
  ASSERT_EQ(0, symlink((dir_ + "/a").c_str(), (dir_ + "/link").c_str()));

  // The pre-seeded entry shows that results are appended after it.
  std::vector<std::string> paths(1, "held");
  File::GetFilesInDirRecursively(dir_, &paths);
  // Five entries: held, top, link, a/mid and a/b/low. If link were followed, mid and low would
  // appear twice.
  ASSERT_EQ(5u, paths.size());
  EXPECT_EQ("held", paths[0]);
  // The two top-level entries are compared as a set, since their order is not pinned; the deeper
  // files must follow in depth order.
  std::set<std::string> top(paths.begin() + 1, paths.begin() + 3);
  EXPECT_EQ(1u, top.count(dir_ + "/top"));
  EXPECT_EQ(1u, top.count(dir_ + "/link"));
  EXPECT_EQ(dir_ + "/a/mid", paths[3]);
  EXPECT_EQ(dir_ + "/a/b/low", paths[4]);

  std::vector<std::string> none;
  File::GetFilesInDirRecursively(dir_ + "/missing", &none);
  // A regular file as the root yields nothing and does not fail.
  File::GetFilesInDirRecursively(dir_ + "/top", &none);
  EXPECT_TRUE(none.empty());

  std::vector<std::string> dirs;
  EXPECT_TRUE(File::GetDirsInDir(dir_, &dirs));
  // Only the real directory is listed; the symlink to it is not.
  EXPECT_EQ(std::vector<std::string>(1, dir_ + "/a"), dirs);
  EXPECT_FALSE(File::GetFilesInDir(dir_ + "/missing", &dirs));
  // The failed call left dirs unchanged.
  EXPECT_EQ(1u, dirs.size());
}

TEST(FilePathTest, JoinPath) {
  EXPECT_EQ("a/b", File::JoinPath("a", "b"));
  EXPECT_EQ("a/b", File::JoinPath("a/", "b"));
  // An absolute second part replaces the first, and an empty first part yields the second
  // unchanged.
  EXPECT_EQ("/b", File::JoinPath("a", "/b"));
  EXPECT_EQ("/b", File::JoinPath("", "b"));
  EXPECT_EQ("a/", File::JoinPath("a", ""));
}

TEST(FilePathTest, BaseName) {
  const struct {
    const char* path;
    const char* base;
  } kCases[] = {
      {"a/b/c", "c"}, {"a/b/", "b"}, {"a/b//", "b"}, {"/", "/"},   {"//", "//"},
      {"///", "/"},   {"////", "/"}, {"name", "name"}, {"/top", "top"}, {"", ""},
      {"a//", "a"},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].base, File::BaseName(kCases[i].path)) << kCases[i].path;
  }
}

TEST(FilePathTest, DirName) {
  const struct {
    const char* path;
    const char* dir;
  } kCases[] = {
      {"a/b", "a"}, {"a///b", "a"}, {"a/b/", "a/b"}, {"/a", ""}, {"name", ""},
      {"/a/b", "/a"}, {"", ""},     {"/", ""},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].dir, File::DirName(kCases[i].path)) << kCases[i].path;
  }
}

TEST(FilePathTest, GetExtension) {
  const struct {
    const char* path;
    const char* extension;
  } kCases[] = {
      {"a.tar.gz", ".tar.gz"}, {"a.TAR.GZ", ".TAR.GZ"}, {"x.tgz.Z", ".tgz.Z"},
      {"x.abc.bz2", ".abc.bz2"}, {"x.a.gz", ".a.gz"},   {"x.abcd.gz", ".abcd.gz"},
      {"x.abcde.gz", ".gz"},   {"a..gz", ".gz"},        {".gz", ".gz"},
      {".bashrc", ".bashrc"},  {"name.", "."},          {"name", ""},
      {".", ""},               {"..", ""},              {"dir.d/name", ""},
      {"dir.d/a.txt", ".txt"}, {"a.txt/", ".txt"},      {"a.b.c", ".c"},
      {"a.tar.zip", ".zip"},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].extension, File::GetExtension(kCases[i].path)) << kCases[i].path;
  }
}

TEST_F(FileTest, MakeTempFileShape) {
  const std::string base = dir_ + "/tmp";
  const std::string name = File::MakeTempFile(base);
  // base "_" YYYYMMDDHHMMSSmmm, the pid in five or more digits, "_" sequence.
  ASSERT_GE(name.size(), base.size() + 1 + 17 + 5 + 2);
  EXPECT_EQ(base + "_", name.substr(0, base.size() + 1));
  const std::string stamp = name.substr(base.size() + 1);
  const std::string::size_type sep = stamp.rfind('_');
  ASSERT_NE(std::string::npos, sep);
  EXPECT_EQ(std::string::npos, stamp.substr(0, sep).find_first_not_of("0123456789"));
  EXPECT_EQ(std::string::npos, stamp.substr(sep + 1).find_first_not_of("0123456789"));
  char pid[32];
  snprintf(pid, sizeof(pid), "%05d", static_cast<int>(getpid()));
  // The pid sits between the 17-digit stamp and the last "_".
  EXPECT_EQ(pid, stamp.substr(17, sep - 17));
  // Only the name is made; no file is created.
  EXPECT_FALSE(File::Exists(name));
  EXPECT_NE(name, File::MakeTempFile(base));
}

// Shared by all threads; mu guards names.
struct TempNames {
  std::string base;
  base::Mutex mu;
  std::vector<std::string> names;
};

void* MakeNames(void* arg) {
  TempNames* shared = static_cast<TempNames*>(arg);
  for (int i = 0; i < 200; ++i) {
    const std::string name = File::MakeTempFile(shared->base);
    // The lock covers only the push, so MakeTempFile itself runs concurrently across threads.
    base::MutexLock lock(&shared->mu);
    shared->names.push_back(name);
  }
  return NULL;
}

TEST_F(FileTest, MakeTempFileUniqueAcrossThreads) {
  TempNames shared;
  shared.base = dir_ + "/t";
  pthread_t threads[4];
  for (size_t i = 0; i < arraysize(threads); ++i) {
    ASSERT_EQ(0, pthread_create(&threads[i], NULL, &MakeNames, &shared));
  }
  for (size_t i = 0; i < arraysize(threads); ++i) pthread_join(threads[i], NULL);
  std::set<std::string> unique(shared.names.begin(), shared.names.end());
  // 4 threads × 200 = 800 names, all of which must be distinct and nonempty.
  EXPECT_EQ(shared.names.size(), unique.size());
  EXPECT_EQ(0u, unique.count(""));
}

}  // namespace

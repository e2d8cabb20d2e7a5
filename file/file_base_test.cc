/*
 * Tests Status text, predicates and equality, path classification, and FileBase's static entry
 * points on local, socket and unknown paths. The tests check the returned status and pointer, and
 * also the captured log text in the fixture's log_. The fixture provides a scratch directory in
 * dir_. Death tests confirm that a failed check ends the process with its message. A subclass
 * exposes FilePosix's protected open to reach its misuse checks.
 */
#include "file/file_base.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/logging.h"
#include "file/file_posix.h"
#include "file/file_test_util.h"
#include "gtest/gtest.h"

namespace {

// Gives each test a scratch directory (dir_) and the captured log (log_).
typedef file::test::ScratchDirTest FileBaseTest;

TEST(StatusTest, ToString) {
  EXPECT_EQ("OK", file::Status().ToString());
  EXPECT_EQ("OK", file::Status::OK().ToString());
  EXPECT_EQ("IO error", file::Status::IOError("").ToString());
  EXPECT_EQ("IO error : disk", file::Status::IOError("disk").ToString());
  EXPECT_EQ("Not Found : x", file::Status::NotFound("x").ToString());
  EXPECT_EQ("Corruption : bad block", file::Status::Corruption("bad block").ToString());
  EXPECT_EQ("Not supported", file::Status::Unsupported("").ToString());
  EXPECT_EQ("Not supported : hdfs://a", file::Status::Unsupported("hdfs://a").ToString());
}

TEST(StatusTest, PredicatesAndEquality) {
  EXPECT_TRUE(file::Status::OK().ok());
  EXPECT_FALSE(file::Status::IOError("").ok());
  EXPECT_TRUE(file::Status::IOError("a").IsIOError());
  EXPECT_TRUE(file::Status::NotFound("a").IsNotFound());
  EXPECT_TRUE(file::Status::Corruption("a").IsCorruption());
  EXPECT_TRUE(file::Status::Unsupported("a").IsUnsupported());
  EXPECT_FALSE(file::Status::Unsupported("a").IsIOError());
  EXPECT_TRUE(file::Status::IOError("a") == file::Status::IOError("a"));
  EXPECT_FALSE(file::Status::IOError("a") == file::Status::IOError("b"));
  EXPECT_FALSE(file::Status::IOError("a") == file::Status::Corruption("a"));
  file::Status copy = file::Status::Corruption("c");
  EXPECT_EQ("Corruption : c", copy.ToString());
}

TEST(GetFileTypeTest, Classification) {
  const struct {
    const char* path;
    file::FSType type;
  } kCases[] = {
      {"/tmp/a", file::kPosix},          {"relative/a", file::kPosix},
      {"", file::kPosix},                {"file:///tmp/a", file::kPosix},
      {"socket://host:1", file::kSocket}, {"hdfs://nn/a", file::kUnknown},
      {"FILE:///a", file::kUnknown},     {"Socket://h", file::kUnknown},
      {"://a", file::kUnknown},          {"/tmp/a://b", file::kUnknown},
      {"file://a://b", file::kPosix},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].type, file::GetFileType(kCases[i].path)) << kCases[i].path;
  }
}

// The socket type is recognized, but no class is registered under "FileSocket". The registry
// writes a record, *file_obj is left null, and the status carries the longer message.
TEST_F(FileBaseTest, OpenSocketPath) {
  file::FileBase* file_obj = NULL;
  file::Status status = file::FileBase::Open("socket://host:80", file::FileBase::kRead, &file_obj);
  EXPECT_EQ("Not supported : not found implement for path: socket://host:80", status.ToString());
  EXPECT_TRUE(file_obj == NULL);
  EXPECT_NE(std::string::npos, log_.text().find("] Get instance FileSocket failed.\n"));
}

TEST_F(FileBaseTest, OpenUnknownSchemes) {
  const char* const kPaths[] = {"hdfs://nn/a", "FILE:///a", "/tmp/a://b"};
  for (size_t i = 0; i < arraysize(kPaths); ++i) {
    // The address of log_ serves only as a sentinel that is compared, never used as a file. It
    // shows that Open leaves *file_obj unchanged for an unknown type.
    file::FileBase* untouched = reinterpret_cast<file::FileBase*>(&log_);
    file::FileBase* file_obj = untouched;
    file::Status status = file::FileBase::Open(kPaths[i], file::FileBase::kWrite, &file_obj);
    EXPECT_TRUE(status.IsUnsupported());
    EXPECT_EQ(std::string("Not supported : ") + kPaths[i], status.ToString());
    EXPECT_EQ(untouched, file_obj);
    // The pointer overload gives null without a record, which the empty log at the end confirms.
    EXPECT_TRUE(file::FileBase::Open(kPaths[i], file::FileBase::kRead) == NULL);
  }
  EXPECT_EQ("", log_.text());
}

// Reading a missing file fails with the C library mode "r" in the message. Only kWrite and kAppend
// create the file.
TEST_F(FileBaseTest, OpenMissingFileInEachMode) {
  const std::string path = dir_ + "/missing";
  file::FileBase* file_obj = NULL;
  file::Status status = file::FileBase::Open(path, file::FileBase::kRead, &file_obj);
  EXPECT_EQ("IO error : path " + path + " with mode r", status.ToString());
  // A failed open still hands back the made object, which the test must delete.
  EXPECT_TRUE(file_obj != NULL);  // unopened, owned by the caller
  delete file_obj;
  EXPECT_TRUE(file::FileBase::Open(path, file::FileBase::kRead) == NULL);
  EXPECT_FALSE(file::FileBase::Exists(path));

  const file::FileBase::Mode kCreating[] = {file::FileBase::kWrite, file::FileBase::kAppend};
  for (size_t i = 0; i < arraysize(kCreating); ++i) {
    // std::to_string(i) gives the names "created0" and "created1".
    const std::string created = dir_ + "/created" + std::to_string(i);
    file::FileBase* file = file::FileBase::Open(created, kCreating[i]);
    ASSERT_TRUE(file != NULL);
    delete file;
    EXPECT_TRUE(file::FileBase::Exists(created));
  }
  const std::string in_missing_dir = dir_ + "/no/such";
  // The parent directory is missing, so even a creating mode fails, here with mode "w+".
  EXPECT_EQ("IO error : path " + in_missing_dir + " with mode w+",
            file::FileBase::Open(in_missing_dir, file::FileBase::kWrite, &file_obj).ToString());
  // Deletes the unopened object left by the failed kWrite open.
  delete file_obj;
  EXPECT_EQ("", log_.text());
}

TEST_F(FileBaseTest, OpenFileSchemeReachesTheCLibraryUnchanged) {
  // "file://x" names the relative path "file:" / "" / "x".
  EXPECT_TRUE(file::FileBase::Open("file:///no/such/file", file::FileBase::kRead) == NULL);
  EXPECT_FALSE(file::FileBase::Exists("file:///tmp"));
}

// Without a captured log, the failed CHECK in OpenOrDie ends the process.
TEST(FileBaseDeathTest, OpenOrDieOnFailure) {
  EXPECT_DEATH(file::FileBase::OpenOrDie("/no/such/dir/file", file::FileBase::kRead),
               "Check failed: file_obj. ");
}

// list starts with one element; its size is still 1 afterwards, which shows that refused calls
// leave it untouched.
TEST_F(FileBaseTest, PathOperationsOnOtherTypes) {
  std::vector<std::string> list(1, "kept");
  EXPECT_FALSE(file::FileBase::Exists("socket://h"));
  EXPECT_FALSE(file::FileBase::IsDir("hdfs://nn/"));
  EXPECT_EQ("Not supported", file::FileBase::CreateDir("hdfs://nn/d").ToString());
  EXPECT_EQ("Not supported", file::FileBase::GetDirsInDir("hdfs://nn/d", &list).ToString());
  EXPECT_EQ("Not supported", file::FileBase::GetFilesInDir("socket://h", &list).ToString());
  EXPECT_EQ("Not supported", file::FileBase::DeleteRecursively("hdfs://nn/d").ToString());
  EXPECT_EQ(1u, list.size());
  EXPECT_EQ("Not supported : the type old path and new path should be the same",
            file::FileBase::MoveFile(dir_ + "/a", "socket://h/b").ToString());
  EXPECT_EQ("Not supported : the type old path and new path should be the same",
            file::FileBase::Move("hdfs://a", dir_ + "/b").ToString());
  EXPECT_EQ("Not supported", file::FileBase::MoveFile("hdfs://a", "hdfs://b").ToString());
  EXPECT_EQ("Not supported", file::FileBase::Move("socket://a", "socket://b").ToString());
}

// Reaches the protected open of FilePosix.
class OpenableFilePosix : public file::FilePosix {
 public:
  using file::FilePosix::OpenInternal;
};

// A second OpenInternal on the same object, and a mode value outside the enum (7), are each a
// fatal check with the quoted message.
TEST(FilePosixDeathTest, OpenInternalMisuse) {
  EXPECT_DEATH(
      {
        OpenableFilePosix file;
        file.OpenInternal(TAVO_SOURCE_ROOT "/file/file_base.h", file::FileBase::kRead);
        file.OpenInternal(TAVO_SOURCE_ROOT "/file/file_base.h", file::FileBase::kRead);
      },
      "Check failed: file_ == NULL. the file is already opened.");
  EXPECT_DEATH(
      {
        OpenableFilePosix file;
        file.OpenInternal("/dev/null", static_cast<file::FileBase::Mode>(7));
      },
      "Check failed: false. invalid mode type: 7");
}

}  // namespace

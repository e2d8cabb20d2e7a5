/*
 * Tests TableTempFile inside a scratch directory. A commit replaces an existing output file and
 * leaves no temporary file behind. A failed rename keeps the written bytes at the temporary path
 * and logs one ERROR record. Discarding or destroying the object removes the file, and Create
 * refuses a directory or a missing parent. Each test ends by checking the fixture's captured log
 * records.
 */
#include "file/sstable/internal/table_temp_file.h"

#include <errno.h>

#include <string>

#include "base/safe_strerror_posix.h"
#include "file/file.h"
#include "file/file_base.h"
#include "file/file_test_util.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace {

class TableTempFileTest : public test::ScratchDirTest {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Creates `temp` and writes `contents` into it.
  void Fill(TableTempFile* temp, const std::string& contents) {
    ASSERT_TRUE(temp->Create());
    ASSERT_TRUE(temp->file() != NULL);
    ASSERT_TRUE(temp->file()->Write(contents.data(), contents.size()).ok());
  }
};

TEST_F(TableTempFileTest, CommitMovesTheWholeFileOntoThePath) {
  ASSERT_TRUE(File::WriteStringToFile("older", Path("out")));
  TableTempFile temp(Path("out.sstmp"));
  Fill(&temp, "table bytes");
  // A failed ASSERT inside Fill only returns from Fill, so this check is what stops the test when
  // Create or the write failed.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(temp.Commit(Path("out")));
  EXPECT_TRUE(temp.file() == NULL);
  std::string contents;
  ASSERT_TRUE(File::ReadFileToString(Path("out"), &contents));
  EXPECT_EQ("table bytes", contents);
  EXPECT_FALSE(FileBase::Exists(Path("out.sstmp")));
  EXPECT_TRUE(log_.records().empty());
}

TEST_F(TableTempFileTest, FailedRenameLeavesTheFileWhole) {
  // A directory at the output path lets the flush and sync succeed but makes the rename fail with
  // EISDIR.
  ASSERT_TRUE(File::CreateDir(Path("out"), 0755));
  {
    TableTempFile temp(Path("out.sstmp"));
    Fill(&temp, "table bytes");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(temp.Commit(Path("out")));
  }
  // The object is gone by here; because Commit closed the file, the destructor left the temporary
  // file in place.
  std::string contents;
  ASSERT_TRUE(File::ReadFileToString(Path("out.sstmp"), &contents));
  EXPECT_EQ("table bytes", contents);
  ASSERT_EQ(1u, log_.records().size());
  EXPECT_THAT(log_.records()[0].text,
              ::testing::EndsWith("] rename error: " + Path("out.sstmp") + " to " + Path("out") +
                                  ", IO error : " + safe_strerror(EISDIR) + "\n"));
}

TEST_F(TableTempFileTest, DiscardAndDestructionRemoveTheFile) {
  {
    TableTempFile temp(Path("destroyed.sstmp"));
    Fill(&temp, "partial");
  }
  EXPECT_FALSE(FileBase::Exists(Path("destroyed.sstmp")));

  TableTempFile temp(Path("discarded.sstmp"));
  Fill(&temp, "partial");
  temp.Discard();
  EXPECT_TRUE(temp.file() == NULL);
  EXPECT_FALSE(FileBase::Exists(Path("discarded.sstmp")));

  // Discard removes what stands at the path also when nothing was created.
  ASSERT_TRUE(File::WriteStringToFile("leftover", Path("leftover.sstmp")));
  TableTempFile never_created(Path("leftover.sstmp"));
  never_created.Discard();
  EXPECT_FALSE(FileBase::Exists(Path("leftover.sstmp")));
  EXPECT_TRUE(log_.records().empty());
}

TEST_F(TableTempFileTest, CreateRefusesADirectoryAndAMissingParent) {
  ASSERT_TRUE(File::CreateDir(Path("dir.sstmp"), 0755));
  TableTempFile at_directory(Path("dir.sstmp"));
  // Both refusals leave no log record, because Create logs nothing itself and leaves the message
  // to its caller; the directory is left standing.
  EXPECT_FALSE(at_directory.Create());
  EXPECT_TRUE(FileBase::IsDir(Path("dir.sstmp")));
  TableTempFile missing_parent(Path("missing/out.sstmp"));
  EXPECT_FALSE(missing_parent.Create());
  EXPECT_TRUE(log_.records().empty());
}

}  // namespace
}  // namespace sstable
}  // namespace file

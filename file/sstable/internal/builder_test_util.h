// Test helper: a fixture for builds that write intermediate tables.
#ifndef FILE_SSTABLE_INTERNAL_BUILDER_TEST_UTIL_H_
#define FILE_SSTABLE_INTERNAL_BUILDER_TEST_UTIL_H_

#include <algorithm>
#include <string>
#include <vector>

#include "base/logging_test_util.h"
#include "file/file.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace test {

// A scratch directory of the test's own, with the intermediate tables in its
// "temp" directory (the flag tmp_dir_and_prefix), every log record captured,
// and the flags of the intermediate tables restored afterwards.
class IntermediateTablesTest : public ::testing::Test {
 protected:
  IntermediateTablesTest() : dir_(scratch_.path()) {}
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    ASSERT_TRUE(File::RecursivelyCreateDir(dir_ + "/temp", 0755));
    FLAGS_tmp_dir_and_prefix = dir_ + "/temp/tmp_sstable";
  }
  void TearDown() override {
    FLAGS_tmp_dir_and_prefix = "/tmp/tmp_sstable";
    FLAGS_codec = "lzo";
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The files in the directory of the intermediate tables, by name.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> files;
    File::GetFilesInDir(dir_ + "/temp", &files);
    std::sort(files.begin(), files.end());
    return files;
  }

  // The records captured so far, less the merged table's warnings about
  // intermediate tables without a set id; then forgets them.
  std::vector<std::string> TakeRecords() {
    std::vector<std::string> records = log_.Take();
    records.erase(std::remove(records.begin(), records.end(),
                              std::string("WARNING: sstable with empty set id")),
                  records.end());
    return records;
  }

  logging::test::LogCapture log_;  // every record; a failed check returns
  file::test::ScratchDir scratch_;
  const std::string dir_;
};

}  // namespace test
}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_BUILDER_TEST_UTIL_H_

/*
 * Tests the public builder layer: the option's defaults, copying and range checks, a base builder
 * that refuses every entry, how temporary file paths are named, the rename of a temporary file
 * onto the output, and the flags the builders register. Fixture tests inspect log records through
 * TakeRecords. The death tests use no fixture, so a failed check there ends the child process.
 * TemporaryPaths changes two flags and FlagsOfTheBuilders compares current values with defaults,
 * so TearDown's reset keeps the tests independent of their order.
 */
#include "file/sstable/public/sstable_builder.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/flags.h"
#include "base/hash.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/safe_strerror_posix.h"
#include "file/file.h"
#include "file/file_base.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

// Both are defined in the internal builder source, as FlagsOfTheBuilders checks; TearDown resets
// them to the defaults listed there.
DECLARE_string(temp_sstable_dir);
DECLARE_bool(output_path_as_temp_sstable_dir);

namespace file {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

using logging::test::kSourcePrefix;

// The base builder exposes its path operations to the builder kinds.
class TestBuilder : public SSTableBuilder {
 public:
  explicit TestBuilder(const SSTableBuildOption& option) : SSTableBuilder(option) {}
  using SSTableBuilder::GetTempSSTablePath;
  using SSTableBuilder::MoveToRealPath;
};

// Captures every record (a failed check then returns) and restores the
// temporary-path flags.
class SSTableBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logging::SetLogItems(false, false, false, false, false);
    // The process id keeps concurrent runs of this binary from sharing, and deleting, one
    // directory.
    dir_ = ::testing::TempDir() + "/sstable_builder_public_test_" +
           std::to_string(getpid());
    ASSERT_TRUE(File::RecursivelyCreateDir(dir_, 0755));
  }
  void TearDown() override {
    // These values must match the defaults in kFlags, or FlagsOfTheBuilders fails whenever it runs
    // after TemporaryPaths.
    FLAGS_output_path_as_temp_sstable_dir = true;
    FLAGS_temp_sstable_dir = "/tmp";
    File::DeleteRecursively(dir_);
    logging::SetLogItems(false, true, true, true, false);
  }

  // The records as "<SEVERITY>: <source>] <message>", first line only; then
  // forgets them.
  std::vector<std::string> TakeRecords() {
    std::vector<std::string> taken;
    for (const logging::test::LogCapture::Record& record : log_.records()) {
      // With no colon, find gives npos and npos + 1 wraps to 0, so the whole text is kept.
      const size_t start = record.text.find(':') + 1;
      // With no newline, the length npos - start is larger than the rest, so substr takes
      // everything to the end.
      taken.push_back(std::string(logging::log_severity_names[record.severity]) + ": " +
                      record.text.substr(start, record.text.find('\n') - start));
    }
    // Clearing makes each call return only the records logged since the previous one.
    log_.Clear();
    return taken;
  }

  logging::test::LogCapture log_;
  std::string dir_;
};

TEST_F(SSTableBuilderTest, OptionDefaultsAndCopy) {
  SSTableBuildOption option;
  EXPECT_EQ(Compression_Codec::kUnCompress, option.GetCompressionCodec());
  EXPECT_EQ(65536u, option.GetBlockSize());
  EXPECT_EQ("", option.GetPath());
  EXPECT_EQ("", option.ShardingPolicy());

  option.SetCompressionCodec(Compression_Codec::kSnappy);
  option.SetBlockSize(4096);
  option.SetPath("/data/table");
  option.SetShardingPolicy("FingerprintSharding");
  // The copy must carry all four settings, checked one by one below.
  const SSTableBuildOption copy(option);
  EXPECT_EQ(Compression_Codec::kSnappy, copy.GetCompressionCodec());
  EXPECT_EQ(4096u, copy.GetBlockSize());
  EXPECT_EQ("/data/table", copy.GetPath());
  EXPECT_EQ("FingerprintSharding", copy.ShardingPolicy());
}

TEST_F(SSTableBuilderTest, NegativeBlockSizeReadsAsHugeSize) {
  SSTableBuildOption option;
  // The setter takes a signed number and the getter returns it as an unsigned 64-bit value: -1
  // reads as 2^64 - 1 and -4096 as 2^64 - 4096.
  option.SetBlockSize(-1);
  EXPECT_EQ(~0ULL, option.GetBlockSize());
  option.SetBlockSize(-4096);
  EXPECT_EQ(0ULL - 4096, option.GetBlockSize());
}

TEST_F(SSTableBuilderTest, CodecAboveSnappyIsRefused) {
  SSTableBuildOption option;
  option.SetCompressionCodec(Compression_Codec::kUnknown);
  // The refused value is never stored; the check returns because it is captured, leaving the
  // default codec.
  EXPECT_EQ(Compression_Codec::kUnCompress, option.GetCompressionCodec());
  const std::vector<std::string> records = TakeRecords();
  ASSERT_EQ(1u, records.size());
  // The check's source is the header; the line number inside the parentheses is not matched.
  EXPECT_THAT(records[0],
              StartsWith("FATAL: " + kSourcePrefix + "./file/sstable/public/sstable_builder.h("));
  EXPECT_THAT(records[0], EndsWith(")] Check failed: codec < Compression_Codec::kUnknown. "));

  // The signed comparison lets a negative number through.
  option.SetCompressionCodec(-1);
  // -1 is stored unchanged and logs nothing.
  EXPECT_EQ(-1, option.GetCompressionCodec());
  EXPECT_TRUE(TakeRecords().empty());
}

TEST(SSTableBuilderDeathTest, CodecAboveSnappyStops) {
  SSTableBuildOption option;
  // Without the fixture's capture, the same failed check ends the process.
  EXPECT_DEATH(option.SetCompressionCodec(7), "Check failed: codec < Compression_Codec::kUnknown\\. ");
}

TEST_F(SSTableBuilderTest, BaseBuilderAcceptsNothing) {
  SSTableBuildOption option;
  option.SetPath(dir_ + "/table");
  SSTableBuilder builder(option);
  // The base builder writes nothing: Add and Flush report failure and no output file appears.
  EXPECT_FALSE(builder.Add("key", "value"));
  builder.AddMetaData("key", "value");
  EXPECT_FALSE(builder.Flush());
  EXPECT_FALSE(FileBase::Exists(dir_ + "/table"));

  // The captured fatal check returns here instead of stopping the test.
  builder.AddOrDie("key", "value");
  const std::vector<std::string> records = TakeRecords();
  ASSERT_EQ(1u, records.size());
  EXPECT_THAT(records[0], StartsWith("FATAL: "));
  EXPECT_THAT(records[0], EndsWith("] Check failed: Add(key, value). add entry error!"));
}

TEST(SSTableBuilderDeathTest, AddOrDieStopsOnRefusedEntry) {
  SSTableBuildOption option;
  SSTableBuilder builder(option);
  EXPECT_DEATH(builder.AddOrDie("k", "v"), "Check failed: Add\\(key, value\\)\\. add entry error!");
}

TEST_F(SSTableBuilderTest, TemporaryPaths) {
  // With output_path_as_temp_sstable_dir on, the temporary file sits beside the output with
  // ".sstmp" appended, for relative paths too.
  EXPECT_EQ("/data/table.sstmp", TestBuilder::GetTempSSTablePath("/data/table"));
  EXPECT_EQ("relative.sstmp", TestBuilder::GetTempSSTablePath("relative"));

  FLAGS_output_path_as_temp_sstable_dir = false;
  // Otherwise the name is the fingerprint of the output path as 16 lowercase hex digits, inside
  // temp_sstable_dir.
  const std::string digits = base::FingerprintToString(base::Fingerprint("/data/table"));
  ASSERT_EQ(16u, digits.size());
  EXPECT_EQ(std::string::npos, digits.find_first_not_of("0123456789abcdef"));
  EXPECT_EQ("/tmp/" + digits + ".sstmp", TestBuilder::GetTempSSTablePath("/data/table"));
  FLAGS_temp_sstable_dir = "/var/tmp/";
  // A trailing slash on the directory is not doubled.
  EXPECT_EQ("/var/tmp/" + digits + ".sstmp", TestBuilder::GetTempSSTablePath("/data/table"));
  // The fingerprint is of the whole output path.
  EXPECT_NE(TestBuilder::GetTempSSTablePath("/data/table"),
            TestBuilder::GetTempSSTablePath("/data2/table"));
}

TEST_F(SSTableBuilderTest, MoveToRealPathReplacesTheOutput) {
  const std::string path = dir_ + "/table";
  ASSERT_TRUE(File::WriteStringToFile("old", path));
  ASSERT_TRUE(File::WriteStringToFile("new", path + ".sstmp"));
  // The one-argument form renames path + ".sstmp" onto path, replacing the existing file.
  EXPECT_TRUE(TestBuilder::MoveToRealPath(path));
  std::string contents;
  ASSERT_TRUE(File::ReadFileToString(path, &contents));
  EXPECT_EQ("new", contents);
  EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));

  const std::string other_temp = dir_ + "/other";
  ASSERT_TRUE(File::WriteStringToFile("other", other_temp));
  // The two-argument form moves a temporary file of any name onto the output.
  EXPECT_TRUE(TestBuilder::MoveToRealPath(other_temp, path));
  std::string replaced;
  ASSERT_TRUE(File::ReadFileToString(path, &replaced));
  EXPECT_EQ("other", replaced);
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(SSTableBuilderTest, FailedRenameIsLoggedAndKeepsTheTemporaryFile) {
  // A directory at the output path cannot be replaced by a file.
  const std::string path = dir_ + "/table";
  ASSERT_TRUE(File::CreateDir(path, 0755));
  ASSERT_TRUE(File::WriteStringToFile("new", path + ".sstmp"));
  EXPECT_FALSE(TestBuilder::MoveToRealPath(path));
  EXPECT_TRUE(FileBase::Exists(path + ".sstmp"));
  EXPECT_TRUE(FileBase::IsDir(path));
  const std::vector<std::string> records = TakeRecords();
  ASSERT_EQ(1u, records.size());
  EXPECT_THAT(records[0], StartsWith("ERROR: "));
  // The message names both paths and the strerror text of the failed rename.
  EXPECT_THAT(records[0], EndsWith("] rename error: " + path + ".sstmp to " + path +
                                   ", IO error : " + safe_strerror(EISDIR)));
}

TEST_F(SSTableBuilderTest, FlagsOfTheBuilders) {
  struct Expected {
    const char* name;
    const char* type;
    const char* value;
    const char* help;
  } const kFlags[] = {
      {"tmp_dir_and_prefix", "string", "/tmp/tmp_sstable",
       "dir and prefix for the CompositedSingleSSTableBuilder's middle temp sstables"},
      {"temp_sstable_dir", "string", "/tmp",
       "dir for the temp sstable file that is generated in sstable building phrase"},
      {"codec", "string", "lzo", "codec used, may be zlib, none, lzo"},
      {"output_path_as_temp_sstable_dir", "bool", "true",
       "use sstable output path for temp sstable dir"},
  };
  std::vector<base::CommandLineFlagInfo> flags;
  base::GetAllFlags(&flags);
  for (size_t i = 0; i < arraysize(kFlags); ++i) {
    SCOPED_TRACE(kFlags[i].name);
    bool found = false;
    // The search does not stop at the first match, so every flag of that name is checked.
    for (size_t j = 0; j < flags.size(); ++j) {
      if (flags[j].name != kFlags[i].name) continue;
      found = true;
      EXPECT_EQ(kFlags[i].type, flags[j].type);
      EXPECT_EQ(kFlags[i].value, flags[j].default_value);
      // Equal only because TearDown restores the values that TemporaryPaths changes.
      EXPECT_EQ(kFlags[i].value, flags[j].current_value);
      EXPECT_EQ(kFlags[i].help, flags[j].description);
      EXPECT_EQ(kSourcePrefix + "file/sstable/internal/sstable_builder.cc", flags[j].filename);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace file

/*
 * Tests UnsortedSSTableBuilder against the sorted SingleSSTableBuilder and against the files it
 * leaves on disk. The first test feeds both builders the same sorted input for every codec, block
 * size and input shape, and requires identical bytes. Later tests read the trailer to check block
 * layout, and they check entry order, the empty table, the temporary file's life, refusals after
 * failure, the fatal second Flush, a failed rename and failed writes under a file-size limit. The
 * fixture gives each test a scratch directory and captures every log record in log_, so a test can
 * require exactly which records appeared.
 */
#include "file/sstable/internal/unsorted_sstable_builder.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/logging_test_util.h"
#include "base/safe_strerror_posix.h"
#include "file/file.h"
#include "file/file_base.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/sstable.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace file {
namespace {

using sstable::test::Key;
using sstable::test::Option;
using sstable::test::ReadTableFile;
using sstable::test::Record;
using sstable::test::Records;
using ::testing::ElementsAre;

// A file that cannot be read gives "<missing>", so comparing it with an expected empty string
// fails instead of passing.
std::string Contents(const std::string& path) {
  std::string contents;
  if (!File::ReadFileToString(path, &contents)) return "<missing>";
  return contents;
}

// The trailer of the table file at `path`.
::testing::AssertionResult ReadTrailer(const std::string& path, sstable::FileTrailer* trailer) {
  const std::string bytes = Contents(path);
  // The trailer is parsed from the last 60 bytes; a shorter file or a tail that does not parse
  // fails with the path in the message.
  if (bytes.size() < 60 || !trailer->FromString(bytes.substr(bytes.size() - 60))) {
    return ::testing::AssertionFailure() << "no trailer in " << path;
  }
  return ::testing::AssertionSuccess();
}

class UnsortedSSTableBuilderTest : public ::testing::Test {
 protected:
  // scratch_ is declared before dir_, so it is already constructed when its path is copied here;
  // swapping the two declarations would read an unconstructed member.
  UnsortedSSTableBuilderTest() : dir_(scratch_.path()) {}
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  logging::test::LogCapture log_;  // every record; a failed check returns
  test::ScratchDir scratch_;
  const std::string dir_;
};

// Sorted input in several shapes: many blocks with runs of equal keys,
// keys that only unsigned byte order sorts right (with entries of empty key,
// and of empty key and value), and entries of 10-byte keys and 1000-byte
// values.
std::vector<Records> SortedShapes() {
  Records runs;
  for (int i = 0; i < 200; ++i) {
    // Value lengths are i * 37 % 700, so i = 0 gives an empty value and i = 1 gives 37 'b's; every
    // seventh key (0, 7, ..., 196) gets a second entry, 29 in all, for 229 entries.
    runs.push_back(Record(Key(i), std::string(i * 37 % 700, static_cast<char>('a' + i % 26))));
    if (i % 7 == 0) runs.push_back(Record(Key(i), "second"));
  }
  // "ab" sorts before "a\x80", and "\x7f" before "\xff", only when bytes compare unsigned; "a"
  // precedes "a\x01" as a proper prefix.
  Records binary = {{"", ""},          {"", "empty key"}, {std::string(1, '\0'), "zero"},
                    {"\x01", "one"},   {"a", "a"},        {"a\x01", "b"},
                    {"ab", "c"},       {"a\x80", "d"},    {"\x7f", "e"},
                    {"\xff", "f"}};
  Records large;
  for (int i = 0; i < 12; ++i) large.push_back(Record(Key(i), std::string(1000, 'x')));
  return {runs, binary, large};
}

TEST_F(UnsortedSSTableBuilderTest, WritesTheSortedBuildersBytesForSortedInput) {
  const int kCodecs[] = {Compression_Codec::kLzo, Compression_Codec::kZlib,
                         Compression_Codec::kUnCompress, Compression_Codec::kGzip,
                         Compression_Codec::kSnappy};
  // -1 reads back as a huge unsigned block size, so every entry of a shape shares one block.
  const int kBlockSizes[] = {4096, 100, 0, -1};
  const std::vector<Records> shapes = SortedShapes();
  // "alpha" comes twice: the first value, "first", must win in both builders (checked below), and
  // the pairs are given out of key order.
  const Records metadata = {{"zeta", "z"}, {"alpha", "first"}, {"mid", ""}, {"alpha", "second"}};
  for (size_t c = 0; c < arraysize(kCodecs); ++c) {
    for (size_t b = 0; b < arraysize(kBlockSizes); ++b) {
      for (size_t s = 0; s < shapes.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "codec " << kCodecs[c] << ", block size "
                                        << kBlockSizes[b] << ", shape " << s);
        const std::string sorted_path = Path("sorted");
        const std::string unsorted_path = Path("unsorted");
        SingleSSTableBuilder sorted(Option(sorted_path, kCodecs[c], kBlockSizes[b]));
        UnsortedSSTableBuilder unsorted(Option(unsorted_path, kCodecs[c], kBlockSizes[b]));
        for (size_t i = 0; i < shapes[s].size(); ++i) {
          sorted.Add(shapes[s][i].first, shapes[s][i].second);
          ASSERT_TRUE(unsorted.Add(shapes[s][i].first, shapes[s][i].second));
        }
        for (size_t i = 0; i < metadata.size(); ++i) {
          sorted.AddMetaData(metadata[i].first, metadata[i].second);
          unsorted.AddMetaData(metadata[i].first, metadata[i].second);
        }
        ASSERT_TRUE(sorted.Flush());
        ASSERT_TRUE(unsorted.Flush());
        EXPECT_TRUE(log_.Take().empty());
        // The temporary path is the output path plus ".sstmp" while
        // output_path_as_temp_sstable_dir keeps its default of true.
        EXPECT_FALSE(FileBase::Exists(unsorted_path + ".sstmp"));
        const std::string bytes = Contents(unsorted_path);
        EXPECT_TRUE(bytes == Contents(sorted_path));

        Records stored;
        for (size_t i = 0; i < shapes[s].size(); ++i) {
          // The entry with empty key and empty value is not returned by ReadTableFile, yet
          // EntryCount counts it: the binary shape gives 9 stored records and an entry count of
          // 10.
          if (!shapes[s][i].first.empty() || !shapes[s][i].second.empty()) {
            stored.push_back(shapes[s][i]);
          }
        }
        EXPECT_EQ(stored, ReadTableFile(unsorted_path));
        scoped_ptr<SSTable> table(SSTable::Open(unsorted_path, SSTable::ON_DISK));
        ASSERT_TRUE(table.get() != NULL);
        EXPECT_EQ(static_cast<int>(shapes[s].size()), table->EntryCount());
        EXPECT_EQ("first", table->GetMetaData("alpha"));
      }
    }
  }
}

TEST_F(UnsortedSSTableBuilderTest, FiveEntriesOfAThousandBytesPerBlock) {
  const std::string path = Path("table");
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(builder.Add(Key(i), std::string(1000, 'x')));
  ASSERT_TRUE(builder.Flush());
  sstable::FileTrailer trailer;
  ASSERT_TRUE(ReadTrailer(path, &trailer));
  // Each entry takes 1018 bytes of block image: after four entries the image is 8 + 4 * 1018 =
  // 4080, below 4096, and the fifth brings it to 5098, so the twelve entries fill blocks of 5, 5
  // and 2.
  EXPECT_EQ(3, trailer.get_data_index_count());
  EXPECT_EQ(12, trailer.get_entry_count());
  // Two blocks of 5098 bytes, then one of 8 + 2 * 1018.
  EXPECT_EQ(2 * 5098 + 2044, trailer.get_file_info_offset());
}

TEST_F(UnsortedSSTableBuilderTest, EntriesAreWrittenInTheOrderGiven) {
  const std::string path = Path("table");
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kSnappy, 4096));
  ASSERT_TRUE(builder.Add("b", "2"));
  ASSERT_TRUE(builder.Add("a", "1"));
  ASSERT_TRUE(builder.Flush());
  // ReadTableFile gives the records in file order, so "b" stays ahead of "a" exactly as added.
  EXPECT_EQ(Records({{"b", "2"}, {"a", "1"}}), ReadTableFile(path));
}

TEST_F(UnsortedSSTableBuilderTest, NoEntriesMakeATableWithOneBlockWithoutRecords) {
  const std::string path = Path("table");
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  builder.AddMetaData("key", "value");
  ASSERT_TRUE(builder.Flush());
  EXPECT_TRUE(log_.Take().empty());
  sstable::FileTrailer trailer;
  ASSERT_TRUE(ReadTrailer(path, &trailer));
  EXPECT_EQ(1, trailer.get_data_index_count());
  EXPECT_EQ(0, trailer.get_entry_count());
  // The data block without records takes no bytes, so the file info starts at offset 0.
  EXPECT_EQ(0, trailer.get_file_info_offset());
  scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
  ASSERT_TRUE(table.get() != NULL);
  EXPECT_EQ(0, table->EntryCount());
  EXPECT_EQ("value", table->GetMetaData("key"));
}

TEST_F(UnsortedSSTableBuilderTest, MakingTheBuilderTruncatesTheTemporaryFile) {
  const std::string path = Path("table");
  ASSERT_TRUE(File::WriteStringToFile("leftover", path + ".sstmp"));
  {
    UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
    // An empty string, not "<missing>", shows the temporary file exists and was truncated at
    // construction.
    EXPECT_EQ("", Contents(path + ".sstmp"));
  }
  // A builder destroyed before its Flush takes its temporary file with it.
  EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
  EXPECT_FALSE(FileBase::Exists(path));
  EXPECT_TRUE(log_.Take().empty());
}

TEST_F(UnsortedSSTableBuilderTest, UnopenableTemporaryFileRefusesEverything) {
  const std::string path = Path("missing/table");
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  EXPECT_THAT(log_.Take(), ElementsAre("ERROR: open file error: " + path + ".sstmp"));
  EXPECT_FALSE(builder.Add("k", "v"));
  EXPECT_FALSE(builder.Flush());
  // After the ERROR at construction, the refused Add and Flush log nothing more.
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_FALSE(FileBase::Exists(Path("missing")));
}

TEST_F(UnsortedSSTableBuilderTest, SecondFlushIsAFatalCheck) {
  const std::string path = Path("table");
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  ASSERT_TRUE(builder.Add("k", "v"));
  ASSERT_TRUE(builder.Flush());
  const std::string table = Contents(path);
  // A failed check returns under log_, so the second Flush comes back false instead of stopping
  // the process.
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(log_.Take(),
              ElementsAre("FATAL: Check failed: file_base_.get(). don't call Flush twice!"));
  EXPECT_FALSE(builder.Add("later", "v"));
  EXPECT_EQ(table, Contents(path));
}

TEST(UnsortedSSTableBuilderDeathTest, MisuseStops) {
  SSTableBuildOption no_path;
  EXPECT_DEATH({ UnsortedSSTableBuilder builder(no_path); },
               "Check failed: !option_\\.GetPath\\(\\)\\.empty\\(\\)\\. ");
  SSTableBuildOption option;
  option.SetPath(::testing::TempDir() + "/unsorted_sstable_builder_flushed_twice");
  EXPECT_DEATH(
      {
        UnsortedSSTableBuilder builder(option);
        builder.Flush();
        builder.Flush();
      },
      "Check failed: file_base_\\.get\\(\\)\\. don't call Flush twice!");
  remove(option.GetPath().c_str());
}

TEST_F(UnsortedSSTableBuilderTest, FailedRenameKeepsTheWholeTableAtTheTemporaryPath) {
  const std::string path = Path("blocked");
  // A directory at the output path makes the rename fail with EISDIR after the whole table is
  // written.
  ASSERT_TRUE(File::CreateDir(path, 0755));
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kZlib, 4096));
  ASSERT_TRUE(builder.Add("k", "v"));
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(log_.Take(), ElementsAre("ERROR: rename error: " + path + ".sstmp to " + path +
                                       ", IO error : " + safe_strerror(EISDIR)));
  EXPECT_EQ(Records({{"k", "v"}}), ReadTableFile(path + ".sstmp"));
  EXPECT_TRUE(FileBase::IsDir(path));
}

// In a child process whose files may not grow beyond `limit` bytes: adds
// twelve entries of 1018 bytes with block size 4096 (blocks of 5098 bytes)
// to a build of `path`. Exits with 1 + the number of entries taken when Flush
// fails, with 0 when it succeeds.
void BuildWithFileSizeLimit(const std::string& path, rlim_t limit) {
  sstable::test::LimitFileSizeForChild(limit);
  UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  int taken = 0;
  // Counting taken entries lets the exit code show where the build failed: 12 taken means every
  // Add passed and Flush failed.
  for (int i = 0; i < 12; ++i) taken += builder.Add(Key(i), std::string(1000, 'x')) ? 1 : 0;
  // _exit skips the builder's destructor, so a temporary file found missing afterwards was removed
  // by the failing Add or Flush itself.
  _exit(builder.Flush() ? 0 : 1 + taken);
}

TEST_F(UnsortedSSTableBuilderTest, FailedWritesRemoveTheTemporaryFileAndLeaveTheOutput) {
  const std::string path = Path("table");
  {
    UnsortedSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(builder.Add(Key(i), std::string(1000, 'x')));
    ASSERT_TRUE(builder.Flush());
  }
  // The size of a complete table sets the third limit, 10 bytes short of it.
  const int64 size = Contents(path).size();
  ASSERT_TRUE(File::WriteStringToFile("an older file", path));
  // The second block fails when the eleventh entry closes it; the pieces
  // written by Flush fail in Flush, the last bytes when the file is flushed.
  const struct {
    int64 limit;
    int exit_code;
    std::string record;
  } kCases[] = {
      {8000, 1 + 10, "\\] fwrite error\\.\n"},
      {2 * 5098 + 1000, 1 + 12, "\\] fwrite error\\.\n"},
      {size - 10, 1 + 12, "\\] flush error: " + path + "\\.sstmp, IO error : flush fail\n"},
  };
  // 8000 holds the first 5098-byte block but not the second, so the eleventh Add fails with 10
  // taken; 2 * 5098 + 1000 holds both full blocks but not the last one of 2044 bytes, so all 12
  // are taken and Flush fails; size - 10 lets every fwrite pass and fails only when the file is
  // flushed.
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].limit);
    EXPECT_EXIT(BuildWithFileSizeLimit(path, kCases[i].limit),
                ::testing::ExitedWithCode(kCases[i].exit_code), kCases[i].record);
    EXPECT_EQ("an older file", Contents(path));
    EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
  }
}

}  // namespace
}  // namespace file

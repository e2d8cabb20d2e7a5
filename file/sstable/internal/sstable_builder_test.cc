/*
 * Tests the sorted builder and its sort buffer by building tables and taking the written files
 * apart again. ReadBack parses a table with the format classes: the 60-byte trailer, the file
 * info, the data index and each data block. It checks that these parts agree with one another,
 * then reads the file again through the on-disk reader. The fixture gives each test its own
 * scratch directory, captures every log record so a test can assert what was logged, and resets
 * the temporary-path flags afterwards. The tests cover the sort order, where blocks close, empty
 * pairs, each way a build can fail, byte equality with the unsorted builder, and an occupied
 * temporary path.
 */
#include "file/sstable/internal/sstable_builder.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "base/safe_strerror_posix.h"
#include "file/file.h"
#include "file/file_base.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/sstable_internal.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/internal/unsorted_sstable_builder.h"
#include "file/sstable/public/sstable.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace file {
namespace {

using sstable::Block;
using sstable::DataBlock;
using sstable::FileInfo;
using sstable::FileTrailer;
using sstable::test::Key;
using sstable::test::Option;
using ::testing::ElementsAre;
using ::testing::EndsWith;

typedef std::pair<std::string, std::string> Record;
typedef std::vector<Record> Records;

// ---------------------------------------------------------------------------
// Reading a table back with the format pieces.

struct ReadBlock {
  int64 offset;
  // Not stored in the index: ReadBack sets it to the gap between this block's offset and the next
  // one's, or the file-info offset for the last block.
  int64 stored_size;
  int32 uncompressed_size;  // as the index records it
  std::string first_key;    // as the index records it
  Records records;
};

struct ReadTable {
  std::vector<ReadBlock> blocks;
  // Only the user pairs, as FileInfo::meta_items gives them, in the order they appear in the file
  // info.
  Records metadata;        // the user entries of the file info
  std::string file_info;   // the file-info image
  FileTrailer trailer;
};

// The uncompressed image size of a block holding `records`.
int64 ImageSize(const Records& records) {
  // A non-empty block costs 8 bytes plus 8 per record plus the key and value bytes. For example,
  // four records with 10-byte keys and 1000-byte values give 8 + 4 * 1018 = 4080.
  int64 size = records.empty() ? 0 : 8;
  for (size_t i = 0; i < records.size(); ++i) {
    size += 8 + records[i].first.size() + records[i].second.size();
  }
  return size;
}

// Parses the data index image into *blocks (offsets, sizes, first keys).
::testing::AssertionResult ParseIndex(const std::string& image, std::vector<ReadBlock>* blocks) {
  // A table whose index image is empty parses as having no blocks. The check against the trailer's
  // index count then decides whether that is right.
  if (image.empty()) return ::testing::AssertionSuccess();
  // The image starts with an 8-byte magic string, compared byte for byte; entries follow straight
  // after it.
  if (image.compare(0, 8, "IDXBLK)+") != 0) return ::testing::AssertionFailure() << "index magic";
  const char* pos = image.data() + 8;
  const char* end = image.data() + image.size();
  while (pos < end) {
    ReadBlock block;
    int32 key_length;
    // Each entry is a 64-bit offset, a 32-bit uncompressed size, a varint key length and the key
    // bytes. A negative length, or one running past the end, fails the parse instead of reading
    // beyond the image.
    if (!Block::ReadInt64(&pos, end, &block.offset) ||
        !Block::ReadInt32(&pos, end, &block.uncompressed_size) ||
        !Block::ReadVint(&pos, end, &key_length) || key_length < 0 || key_length > end - pos) {
      return ::testing::AssertionFailure() << "index entry " << blocks->size();
    }
    block.first_key.assign(pos, key_length);
    pos += key_length;
    blocks->push_back(block);
  }
  return ::testing::AssertionSuccess();
}

// All records of a table, in file order.
Records AllRecords(const ReadTable& table) {
  Records records;
  for (size_t i = 0; i < table.blocks.size(); ++i) {
    records.insert(records.end(), table.blocks[i].records.begin(), table.blocks[i].records.end());
  }
  return records;
}

// Opens the table at `path` with the on-disk reader and checks that it
// gives `records` forwards and backwards, the first record of each key by
// Lookup, `entry_count` and the user entries `metadata`.
::testing::AssertionResult ReadWithReader(const std::string& path, const Records& records,
                                          int entry_count, const Records& metadata) {
  scoped_ptr<SSTable> table(SSTable::Open(path, SSTable::ON_DISK));
  if (table.get() == NULL) return ::testing::AssertionFailure() << "reader: open";
  if (table->EntryCount() != entry_count) return ::testing::AssertionFailure() << "reader: count";
  Records forward;
  scoped_ptr<SSTable::Iterator> it(table->NewIterator());
  for (; !it->done(); it->Next()) forward.push_back(Record(it->key(), it->value()));
  if (forward != records) return ::testing::AssertionFailure() << "reader: forward";
  Records backward;
  it.reset(table->NewReverseIterator());
  for (; !it->done(); it->Next()) backward.push_back(Record(it->key(), it->value()));
  // A reverse walk must give exactly the forward records backwards, so backward is compared from
  // its end against records from its start.
  if (!std::equal(backward.rbegin(), backward.rend(), records.begin(), records.end())) {
    return ::testing::AssertionFailure() << "reader: backward";
  }
  for (size_t i = 0; i < records.size(); ++i) {
    // Lookup is checked only on the first record of each run of equal keys, because it is expected
    // to return the first value stored for a key.
    if (i > 0 && records[i].first == records[i - 1].first) continue;
    std::string value;
    if (!table->Lookup(records[i].first, &value) || value != records[i].second) {
      return ::testing::AssertionFailure() << "reader: lookup of record " << i;
    }
  }
  // Only the pairs passed in are checked; the reader's other file-info fields are not compared
  // here.
  for (size_t i = 0; i < metadata.size(); ++i) {
    if (table->GetMetaData(metadata[i].first) != metadata[i].second) {
      return ::testing::AssertionFailure() << "reader: metadata " << metadata[i].first;
    }
  }
  return ::testing::AssertionSuccess();
}

// Reads the table file at `path` and checks that its pieces agree: blocks at
// the running sums of the stored sizes, the index's sizes and first keys
// those of the blocks' records, no block without records, and a trailer
// whose 60 bytes are those of the offsets, counts and sizes found. The index
// entries' first keys may precede their blocks' first records (see below).
// Then reads the table again with the reader.
::testing::AssertionResult ReadBack(const std::string& path, ReadTable* table) {
  std::string bytes;
  if (!File::ReadFileToString(path, &bytes)) return ::testing::AssertionFailure() << "no file";
  const int64 size = bytes.size();
  // The layout is data blocks, then the file info, then the index, then a 60-byte trailer at the
  // very end, which must parse first because it holds the other offsets.
  if (size < FileTrailer::TrailerSize() || !table->trailer.FromString(bytes.substr(size - 60))) {
    return ::testing::AssertionFailure() << "trailer";
  }
  const int64 info_offset = table->trailer.get_file_info_offset();
  const int64 index_offset = table->trailer.get_data_index_offset();
  // The offsets must be ordered, file info no later than the index and the index no later than the
  // trailer, before any substr relies on them.
  if (info_offset < 0 || info_offset > index_offset || index_offset > size - 60) {
    return ::testing::AssertionFailure() << "offsets " << info_offset << ", " << index_offset;
  }
  table->file_info = bytes.substr(info_offset, index_offset - info_offset);
  FileInfo info;
  if (!info.FromString(table->file_info)) return ::testing::AssertionFailure() << "file info";
  table->metadata = info.meta_items;
  ::testing::AssertionResult parsed =
      ParseIndex(bytes.substr(index_offset, size - 60 - index_offset), &table->blocks);
  if (!parsed) return parsed;
  // Every block of the table must be named by the index, so the number of parsed entries must
  // equal the trailer's count.
  if (static_cast<int32>(table->blocks.size()) != table->trailer.get_data_index_count()) {
    return ::testing::AssertionFailure() << "index count";
  }

  int64 expected_offset = 0;
  int64 total_uncompressed = 0;
  for (size_t i = 0; i < table->blocks.size(); ++i) {
    ReadBlock& block = table->blocks[i];
    // Blocks are stored end to end, so block i ends where block i + 1 begins; the last block ends
    // where the file info begins.
    const int64 next = i + 1 < table->blocks.size() ? table->blocks[i + 1].offset : info_offset;
    // The first block must start at offset 0 and each one where the one before it ended, with no
    // gap or overlap.
    if (block.offset != expected_offset || next < block.offset) {
      return ::testing::AssertionFailure() << "offset of block " << i;
    }
    block.stored_size = next - block.offset;
    expected_offset = next;
    DataBlock data(table->trailer.get_compression_codec());
    if (!data.FromString(bytes.substr(block.offset, block.stored_size))) {
      return ::testing::AssertionFailure() << "block " << i;
    }
    for (int j = 0; j < data.GetDataItemSize(); ++j) {
      block.records.push_back(Record(data.GetKey(j), data.GetValue(j)));
    }
    // A block without records would be a block the builder should never write, for example under
    // block size 0.
    if (block.records.empty()) return ::testing::AssertionFailure() << "empty block " << i;
    // The index names the key of the block's first entry, which may be an
    // entry with empty key and value that no block stores.
    if (block.first_key > block.records[0].first) {
      return ::testing::AssertionFailure() << "first key of block " << i;
    }
    // The index's uncompressed size must equal ImageSize of the decoded records, whatever the
    // codec.
    if (block.uncompressed_size != ImageSize(block.records)) {
      return ::testing::AssertionFailure() << "size of block " << i;
    }
    total_uncompressed += block.uncompressed_size;
  }
  // The last block must end exactly at the file info.
  if (expected_offset != info_offset) return ::testing::AssertionFailure() << "data end";

  // Rebuilds the trailer from the offsets, counts and sizes found, then compares its bytes with
  // the stored ones. Any field the builder wrote wrongly, including the 32-bit total of
  // uncompressed bytes, shows up as a byte mismatch.
  FileTrailer expected;
  expected.set_file_info_offset(info_offset);
  expected.set_data_index_offset(index_offset);
  expected.set_data_index_count(table->trailer.get_data_index_count());
  expected.set_total_uncompressed_bytes(static_cast<int32>(total_uncompressed));
  expected.set_entry_count(table->trailer.get_entry_count());
  expected.set_compression_codec(table->trailer.get_compression_codec());
  if (expected.ToString() != bytes.substr(size - 60)) {
    return ::testing::AssertionFailure() << "trailer bytes";
  }
  // The entry count comes from the trailer and may exceed the number of stored records, because
  // empty pairs are counted but stored in no block.
  return ReadWithReader(path, AllRecords(*table), table->trailer.get_entry_count(),
                        table->metadata);
}


std::vector<size_t> RecordsPerBlock(const ReadTable& table) {
  std::vector<size_t> counts;
  for (size_t i = 0; i < table.blocks.size(); ++i) counts.push_back(table.blocks[i].records.size());
  return counts;
}

// The file-info image of a table built from `entries` and `metadata`.
std::string ExpectedFileInfo(const Records& entries, const Records& metadata) {
  FileInfo info;
  int64 key_bytes = 0;
  int64 value_bytes = 0;
  std::string last_key;
  for (size_t i = 0; i < entries.size(); ++i) {
    key_bytes += entries[i].first.size();
    value_bytes += entries[i].second.size();
    // The last key is the largest key of all entries, in whatever order they came, including empty
    // pairs.
    last_key = std::max(last_key, entries[i].first);
  }
  info.set_last_key(last_key);
  // Integer averages over every entry, empty pairs included. With 2 key bytes over 4 entries this
  // gives 0. entries must not be empty.
  info.set_avg_key_len(static_cast<int32>(key_bytes / static_cast<int64>(entries.size())));
  info.set_avg_value_len(static_cast<int32>(value_bytes / static_cast<int64>(entries.size())));
  // map::insert keeps the first value given for a key and iterates in ascending key order. This
  // mirrors AddMetaData: the first value wins and the pairs are stored sorted.
  std::map<std::string, std::string> first_values;
  for (size_t i = 0; i < metadata.size(); ++i) first_values.insert(metadata[i]);
  for (std::map<std::string, std::string>::const_iterator it = first_values.begin();
       it != first_values.end(); ++it) {
    info.AddItem(it->first, it->second);
  }
  return info.ToString();
}

// ---------------------------------------------------------------------------
// Fixture: a directory of its own, captured records, flags restored.

class SingleSSTableBuilderTest : public ::testing::Test {
 protected:
  // dir_ is declared after scratch_, so scratch_ already exists when its path is copied here.
  SingleSSTableBuilderTest() : dir_(scratch_.path()) {}
  // A scratch directory that could not be made fails the test before it runs.
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
  void TearDown() override {
    // FingerprintNamedTemporaryFile and the rename test change these flags, and flags outlive a
    // test. Setting them back keeps the temporary path at output path + ".sstmp" for the tests
    // that follow.
    FLAGS_output_path_as_temp_sstable_dir = true;
    FLAGS_temp_sstable_dir = "/tmp";
  }

  std::vector<std::string> TakeRecords() { return log_.Take(); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Builds a table from `entries` and `metadata`, added in the order given,
  // and reads it back into *table.
  void Build(const SSTableBuildOption& option, const Records& entries, const Records& metadata,
             ReadTable* table) {
    SingleSSTableBuilder builder(option);
    for (size_t i = 0; i < entries.size(); ++i) builder.AddOrDie(entries[i].first, entries[i].second);
    for (size_t i = 0; i < metadata.size(); ++i) builder.AddMetaData(metadata[i].first, metadata[i].second);
    ASSERT_TRUE(builder.Flush());
    // A successful build logs nothing at all.
    EXPECT_TRUE(TakeRecords().empty());
    // The rename consumed the temporary file.
    EXPECT_FALSE(FileBase::Exists(option.GetPath() + ".sstmp"));
    ASSERT_TRUE(ReadBack(option.GetPath(), table));
  }

  logging::test::LogCapture log_;  // every record; a failed check returns
  test::ScratchDir scratch_;
  const std::string dir_;
};

// Entries in descending key order with runs of equal keys, values of many
// lengths.
Records DescendingWithDuplicates() {
  Records entries;
  for (int i = 199; i >= 0; --i) {
    // Values of varied length, i * 37 % 700 bytes long; for i = 199 that is 7363 % 700 = 363.
    entries.push_back(Record(Key(i), std::string(i * 37 % 700, static_cast<char>('a' + i % 26))));
    // Keys that are multiples of 7 come twice, and multiples of 21 three times, in the order: the
    // value, then "second …", then "third". A stable sort must keep that order.
    if (i % 7 == 0) entries.push_back(Record(Key(i), "second " + Key(i)));
    if (i % 21 == 0) entries.push_back(Record(Key(i), "third"));
  }
  return entries;
}

// Keys that only unsigned byte order with prefixes first sorts right, and an
// entry with an empty key.
Records BinaryKeys() {
  // Unsigned order puts "\x7f" before "\xff" and "a" before "a\x01" before "a\x80" before "ab". A
  // signed byte compare would move the bytes above 0x7f first.
  const std::string kKeys[] = {"\xff", "a\x80", "a", std::string("\x01\0z", 3), "ab", "\x7f", "a\x01"};
  Records entries;
  for (size_t i = 0; i < arraysize(kKeys); ++i) {
    entries.push_back(Record(kKeys[i], std::string(50 * i, 'v')));
  }
  entries.push_back(Record("", "empty key"));
  // A one-byte zero key sorts after the empty key and before "\x01\0z", whose length is given so
  // that its inner zero byte is kept.
  entries.push_back(Record(std::string(1, '\0'), "zero byte"));
  return entries;
}

// Larger inputs in shuffled order for the sort: keys that its first eight
// bytes do not tell apart, and equal keys whose values tell their order.
// Each comes from a fixed seed.

// Random bytes from `alphabet`, `size` of them.
std::string RandomBytes(std::mt19937* rng, size_t size, const std::string& alphabet) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(alphabet[(*rng)() % alphabet.size()]);
  return bytes;
}

// The length keeps the leading zero byte. The set mixes 0x00, 0x01, 0x7f and 0x80, which sit on
// either side of the signed/unsigned boundary, with 0xff and a letter.
const std::string kEdgeBytes("\0\x01" "a\x7f\x80\xff", 6);

struct SortShape {
  const char* name;
  Records entries;
};

std::vector<SortShape> SortShapes() {
  // A fixed seed makes every shape the same on every run, so failures can be repeated.
  std::mt19937 rng(20240611);
  std::vector<SortShape> shapes;
  // Value i tells the order of arrival; some values are long.
  const auto value = [](size_t i) { return std::to_string(i) + std::string(i % 97, 'v'); };
  const auto shuffled = [&rng](Records entries) {
    std::shuffle(entries.begin(), entries.end(), rng);
    return entries;
  };

  Records many_equal;
  const std::string kFew[] = {"", "k", "key", "key-of-eight", std::string(30, 'q'),
                              std::string("\0", 1)};
  // Six keys drawn at random 3000 times, so each appears about 500 times in random order, and only
  // stability orders the entries within a key.
  for (size_t i = 0; i < 3000; ++i) many_equal.push_back(Record(kFew[rng() % 6], value(i)));
  shapes.push_back({"many equal keys", many_equal});

  Records prefixes;
  for (size_t i = 0; i < 2000; ++i) {
    // The three stems are 8, 15 and 23 bytes long, and each is a prefix of the next. With random
    // tails of up to 11 edge bytes, the sort must look past the first and then the second
    // eight-byte head.
    std::string key = i % 3 == 0 ? "prefix_8" : i % 3 == 1 ? "prefix_8second_" : "prefix_8second_third_8_";
    key += RandomBytes(&rng, rng() % 12, kEdgeBytes);
    prefixes.push_back(Record(key, value(i)));
  }
  shapes.push_back({"equal eight-byte prefixes", shuffled(prefixes)});

  Records short_keys;
  for (size_t i = 0; i < 2000; ++i) {
    const std::string key = RandomBytes(&rng, rng() % 8, kEdgeBytes);
    // An empty key with an even i also gets an empty value. That makes an empty pair, which the
    // builder counts but does not store.
    short_keys.push_back(Record(key, key.empty() && i % 2 == 0 ? std::string() : value(i)));
  }
  shapes.push_back({"keys shorter than eight bytes, empty keys", short_keys});

  Records zero_tails;
  for (size_t i = 0; i < 1200; ++i) {
    // "z" followed by 0 to 39 zero bytes. Zero-padded heads look the same as those of shorter
    // keys, so only the key length, found across several eight-byte levels, tells these keys
    // apart.
    zero_tails.push_back(Record("z" + std::string(rng() % 40, '\0'), value(i)));
  }
  shapes.push_back({"a key followed by zero bytes", zero_tails});

  Records nested;
  for (size_t i = 0; i < 600; ++i) {
    // Keys of 0 to 299 'a's then 'b', each twice (at i and i + 300). More 'a's sort first, for
    // example "aab" before "ab", and long shared runs force many eight-byte levels.
    nested.push_back(Record(std::string(i % 300, 'a') + "b", value(i)));
  }
  shapes.push_back({"each key a prefix of the next but one byte", shuffled(nested)});

  Records numbered;
  for (size_t i = 0; i < 20000; ++i) {
    // 20000 draws from 15000 numbers, so many keys come two or more times.
    numbered.push_back(Record(Key(static_cast<int>(rng() % 15000)), value(i)));
  }
  shapes.push_back({"numbered keys, some twice", numbered});
  return shapes;
}

// `entries` stably sorted by key: what a sort must give.
Records StableSorted(Records entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Record& a, const Record& b) { return a.first < b.first; });
  return entries;
}

// The entries of `buffer` in its current order.
Records EntriesOf(const SortBuffer& buffer) {
  Records entries;
  for (size_t i = 0; i < buffer.size(); ++i) {
    entries.push_back(Record(buffer.key(i).as_string(), buffer.value(i).as_string()));
  }
  return entries;
}

TEST(SortBufferTest, LargerInputsComeOutInTheStableOrder) {
  for (const SortShape& shape : SortShapes()) {
    SCOPED_TRACE(shape.name);
    SortBuffer buffer;
    for (const Record& entry : shape.entries) ASSERT_TRUE(buffer.Add(entry.first, entry.second));
    // Before Sort the buffer gives entries in the order they arrived.
    EXPECT_TRUE(EntriesOf(buffer) == shape.entries);
    buffer.Sort();
    EXPECT_TRUE(EntriesOf(buffer) == StableSorted(shape.entries));
  }
}

TEST(SortBufferTest, EntriesLargerThanARunKeepTheirPlace) {
  // Entries of several MiB each take runs of their own between the small
  // ones; equal keys among them keep their order.
  SortBuffer buffer;
  Records added;
  for (int i = 0; i < 12; ++i) {
    // Entries 0, 4 and 8 share the key "big" and hold values just over 3 MiB. The rest are small,
    // with descending keys, so the large entries sit in between.
    const std::string key = i % 4 == 0 ? "big" : Key(11 - i);
    const std::string value(i % 4 == 0 ? (3 << 20) + i : 10 + i, static_cast<char>('a' + i));
    ASSERT_TRUE(buffer.Add(key, value));
    added.push_back(Record(key, value));
  }
  buffer.Sort();
  EXPECT_TRUE(EntriesOf(buffer) == StableSorted(added));
}

TEST(SortBufferTest, SortsByUnsignedBytesWithPrefixesFirstAndKeepsEqualKeysInOrder) {
  // Keys of around eight bytes that differ before, at and after the eighth,
  // in bytes above 0x7f, or only in their length; some come twice.
  const std::string kKeys[] = {
      "abcdefgh",  "abcdefg",  "abcdefghi", "abcdefgh\x80", "abcdefgh\x01", "abcdefg\xff",
      "abcdefgh",  "\x80bcdefgh", "\x7f\xff\xff\xff\xff\xff\xff\xff", "abcdefgi", "",
      std::string("abcdefgh\0", 9), "abcdefghijklmnop", "abcdefghijklmnoo", "abcdefgi"};
  SortBuffer buffer;
  Records expected;
  for (size_t i = 0; i < arraysize(kKeys); ++i) {
    const std::string value = std::to_string(i);
    ASSERT_TRUE(buffer.Add(kKeys[i], value));
    expected.push_back(Record(kKeys[i], value));
  }
  buffer.Sort();
  // The stable sort of the expected pairs is the reference order, including the repeated
  // "abcdefgh" and "abcdefgi".
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Record& a, const Record& b) { return a.first < b.first; });
  ASSERT_EQ(expected.size(), buffer.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, buffer.key(i).as_string()) << i;
    EXPECT_EQ(expected[i].second, buffer.value(i).as_string()) << i;
  }
}

TEST_F(SingleSSTableBuilderTest, EntriesComeOutSortedStablyInEveryConfiguration) {
  const int kCodecs[] = {Compression_Codec::kLzo, Compression_Codec::kZlib,
                         Compression_Codec::kUnCompress, Compression_Codec::kGzip,
                         Compression_Codec::kSnappy};
  // Block size 0 closes a block at every entry, and -1 never closes one. The loop below checks
  // both.
  const int kBlockSizes[] = {4096, 100, 0, -1};
  const Records shapes[] = {DescendingWithDuplicates(), BinaryKeys()};
  // "alpha" is given twice, so only "first" should reach the file info.
  const Records metadata = {{"zeta", "z"}, {"alpha", "first"}, {"mid", ""}, {"alpha", "second"}};
  int table_number = 0;
  for (size_t c = 0; c < arraysize(kCodecs); ++c) {
    for (size_t b = 0; b < arraysize(kBlockSizes); ++b) {
      for (size_t s = 0; s < arraysize(shapes); ++s) {
        SCOPED_TRACE(testing::Message() << "codec " << kCodecs[c] << ", block size "
                                        << kBlockSizes[b] << ", shape " << s);
        const std::string path = Path("table" + std::to_string(table_number++));
        ReadTable table;
        Build(Option(path, kCodecs[c], kBlockSizes[b]), shapes[s], metadata, &table);
        if (HasFatalFailure()) return;

        Records expected = shapes[s];
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Record& a, const Record& b) { return a.first < b.first; });
        EXPECT_EQ(expected, AllRecords(table));
        EXPECT_EQ(static_cast<int32>(expected.size()), table.trailer.get_entry_count());
        EXPECT_EQ(kCodecs[c], table.trailer.get_compression_codec());
        EXPECT_EQ(ExpectedFileInfo(shapes[s], metadata), table.file_info);
        // The user pairs come out in ascending key order, with the first value kept for "alpha".
        EXPECT_EQ(Records({{"alpha", "first"}, {"mid", ""}, {"zeta", "z"}}), table.metadata);

        // Each block was closed at the first record boundary at or after
        // the block size: the image before its last record was below it.
        const uint64 block_size = static_cast<uint64>(static_cast<int64>(kBlockSizes[b]));
        for (size_t i = 0; i < table.blocks.size(); ++i) {
          const Records& records = table.blocks[i].records;
          // The image without its last record; 0 for a block that holds a single record.
          const uint64 before_last =
              records.size() == 1 ? 0 : ImageSize(Records(records.begin(), records.end() - 1));
          // For block size 0, nothing is below 0, so each block must hold exactly one record.
          EXPECT_TRUE(records.size() == 1 || before_last < block_size) << "block " << i;
          if (i + 1 < table.blocks.size()) {
            // Every block except the last must have reached the block size when the next entry
            // closed it.
            EXPECT_GE(static_cast<uint64>(table.blocks[i].uncompressed_size), block_size);
          }
        }
        if (kBlockSizes[b] == 0) {
          EXPECT_EQ(expected.size(), table.blocks.size());
        } else if (kBlockSizes[b] < 0) {
          EXPECT_EQ(1u, table.blocks.size());
        }
      }
    }
  }
}

TEST_F(SingleSSTableBuilderTest, BlocksOfFiveThousandByteEntries) {
  // After four entries a block holds 8 + 4 * (8 + 10 + 1000) = 4080 bytes,
  // below 4096, so a fifth is added; after five it holds 5098.
  Records entries;
  for (int i = 0; i < 12; ++i) entries.push_back(Record(Key(i), std::string(1000, 'x')));
  ReadTable table;
  Build(Option(Path("table"), Compression_Codec::kUnCompress, 4096), entries, Records(), &table);
  ASSERT_FALSE(HasFatalFailure());
  // Twelve entries at five per block: 5, 5 and the remaining 2.
  EXPECT_THAT(RecordsPerBlock(table), ElementsAre(5u, 5u, 2u));
  EXPECT_EQ(5098, table.blocks[0].uncompressed_size);
  // Under kUnCompress the stored block is exactly as large as its image.
  EXPECT_EQ(5098, table.blocks[0].stored_size);
  // The index records each block's first key: Key(5) and Key(10) open the second and third blocks.
  EXPECT_EQ(Key(5), table.blocks[1].first_key);
  EXPECT_EQ(Key(10), table.blocks[2].first_key);
}

// The 10000-byte entry arrives after five 1000-byte ones (5098 ≥ 4096) and opens a new block. That
// block's image, 8 + 8 + 10 + 10000 = 10026, already exceeds 4096, so "z" starts a third block.
TEST_F(SingleSSTableBuilderTest, EntryLargerThanTheBlockSizeStartsAFullBlockAlone) {
  Records entries;
  for (int i = 0; i < 5; ++i) entries.push_back(Record(Key(i), std::string(1000, 'x')));
  entries.push_back(Record(Key(5), std::string(10000, 'y')));
  entries.push_back(Record(Key(6), "z"));
  ReadTable table;
  Build(Option(Path("table"), Compression_Codec::kSnappy, 4096), entries, Records(), &table);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_THAT(RecordsPerBlock(table), ElementsAre(5u, 1u, 1u));
  EXPECT_EQ(Key(5), table.blocks[1].first_key);
}

TEST_F(SingleSSTableBuilderTest, BlockSizeZeroWritesNoEmptyBlock) {
  Records entries;
  // Given in descending order, so the builder sorts them before writing.
  for (int i = 3; i >= 0; --i) entries.push_back(Record(Key(i), "v"));
  ReadTable table;
  Build(Option(Path("table"), Compression_Codec::kUnCompress, 0), entries, Records(), &table);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_THAT(RecordsPerBlock(table), ElementsAre(1u, 1u, 1u, 1u));
  EXPECT_EQ(Key(0), table.blocks[0].first_key);
  // The first block starts at offset 0 of the file, so nothing precedes the data.
  EXPECT_EQ(0, table.blocks[0].offset);
}

TEST_F(SingleSSTableBuilderTest, EmptyEntryIsCountedButNotStored) {
  // ("", "") is an empty pair: it counts toward the entry count of 4 but no block stores it. ("",
  // "x") has an empty key and is stored.
  const Records entries = {{"b", "2"}, {"", "x"}, {"", ""}, {"a", "1"}};
  ReadTable table;
  Build(Option(Path("table"), Compression_Codec::kUnCompress, 0), entries, Records(), &table);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Records({{"", "x"}, {"a", "1"}, {"b", "2"}}), AllRecords(table));
  EXPECT_EQ(4, table.trailer.get_entry_count());
  // Averages over all four entries: 2 / 4 key bytes, 3 / 4 value bytes.
  EXPECT_EQ(ExpectedFileInfo(entries, Records()), table.file_info);
}

TEST_F(SingleSSTableBuilderTest, ExistingOutputIsReplacedOnSuccess) {
  const std::string path = Path("table");
  // The old contents at the output path must give way to the new table on success.
  ASSERT_TRUE(File::WriteStringToFile("an older file", path));
  ReadTable table;
  Build(Option(path, Compression_Codec::kZlib, 4096), {{"k", "v"}}, Records(), &table);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Records({{"k", "v"}}), AllRecords(table));
}

TEST_F(SingleSSTableBuilderTest, EntriesAfterFlushAreIgnored) {
  const std::string path = Path("table");
  SingleSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  builder.Add("k", "v");
  ASSERT_TRUE(builder.Flush());
  std::string before;
  ASSERT_TRUE(File::ReadFileToString(path, &before));
  // Add after Flush still returns true, and the file stays as it was.
  EXPECT_TRUE(builder.Add("later", "v"));
  builder.AddMetaData("later", "v");
  std::string after;
  ASSERT_TRUE(File::ReadFileToString(path, &after));
  EXPECT_EQ(before, after);

  // A second Flush is a fatal check; when it returns, nothing changes.
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(),
              ElementsAre("FATAL: Check failed: !flushed_. do not flush twice!"));
  std::string untouched;
  ASSERT_TRUE(File::ReadFileToString(path, &untouched));
  EXPECT_EQ(before, untouched);
}

TEST(SingleSSTableBuilderDeathTest, MisuseStops) {
  // A default option has an empty output path.
  SSTableBuildOption no_path;
  EXPECT_DEATH({ SingleSSTableBuilder builder(no_path); },
               "Check failed: !option_\\.GetPath\\(\\)\\.empty\\(\\)\\. ");
  SSTableBuildOption negative_codec;
  negative_codec.SetPath(::testing::TempDir() + "/never_written");
  // -1 lies outside the supported codec numbers, which the data block's constructor rejects.
  negative_codec.SetCompressionCodec(-1);
  EXPECT_DEATH({ SingleSSTableBuilder builder(negative_codec); },
               "Check failed: false\\. not supported yet!");
  SSTableBuildOption option;
  option.SetPath(::testing::TempDir() + "/sstable_builder_flushed_twice");
  // This builder holds no entries. In the dying child, the first Flush warns and fails, and the
  // second then hits the check.
  SingleSSTableBuilder builder(option);
  EXPECT_DEATH(
      {
        builder.Flush();
        builder.Flush();
      },
      "Check failed: !flushed_\\. do not flush twice!");
}

TEST_F(SingleSSTableBuilderTest, NoEntriesWritesNothingAndRemovesALeftover) {
  const std::string path = Path("table");
  // A file left at the temporary path must be removed even though there is no table to write.
  ASSERT_TRUE(File::WriteStringToFile("leftover", path + ".sstmp"));
  SingleSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  builder.AddMetaData("key", "value");
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(),
              ElementsAre("WARNING: SingleSSTableBuilder flush with no data, just ignore."));
  EXPECT_FALSE(FileBase::Exists(path));
  EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
}

TEST_F(SingleSSTableBuilderTest, UnwritableDirectoryLeavesNothing) {
  const std::string path = Path("missing/table");
  SingleSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  // One entry: streaming does not open the file yet, so the open fails only at Flush.
  builder.Add("k", "v");
  EXPECT_FALSE(builder.Flush());
  EXPECT_THAT(TakeRecords(), ElementsAre("ERROR: open file error: " + path + ".sstmp"));
  // The builder does not create missing directories.
  EXPECT_FALSE(FileBase::Exists(Path("missing")));
}

// In a child process whose files may not grow beyond `limit` bytes: builds
// `entries` with `metadata` into `path` and exits with 0 when Flush failed.
void BuildWithFileSizeLimit(const std::string& path, const Records& entries,
                            const Records& metadata, rlim_t limit) {
  // From here on, writes in this child beyond `limit` bytes fail.
  sstable::test::LimitFileSizeForChild(limit);
  SingleSSTableBuilder builder(Option(path, Compression_Codec::kUnCompress, 4096));
  for (size_t i = 0; i < entries.size(); ++i) builder.Add(entries[i].first, entries[i].second);
  for (size_t i = 0; i < metadata.size(); ++i) {
    builder.AddMetaData(metadata[i].first, metadata[i].second);
  }
  // The exit codes are inverted so that ExitedWithCode(0) means the failure the test expects.
  _exit(builder.Flush() ? 1 : 0);
}

TEST_F(SingleSSTableBuilderTest, FullDiskFailsEachWriteStepAndLeavesTheOutputAlone) {
  // 1000-byte keys make an index of several buffers, 4 records make a block
  // of 4440 bytes; one metadata value makes the file info as large.
  Records entries;
  for (int i = 0; i < 60; ++i) {
    // 1000-byte keys (Key(i) plus 990 'k') with 100-byte values make 8 + 1000 + 100 = 1108 bytes
    // per record, so four records give 8 + 4 * 1108 = 4440.
    entries.push_back(Record(Key(i) + std::string(990, 'k'), std::string(100, 'v')));
  }
  const std::string path = Path("table");
  ReadTable layout;
  // The first build only measures the layout; its index end is used to size the metadata value.
  size_t value_size = 20000;
  Build(Option(path, Compression_Codec::kUnCompress, 4096), entries,
        {{"meta", std::string(value_size, 'm')}}, &layout);
  ASSERT_FALSE(HasFatalFailure());

  // The stream writes whole buffers of the file system's block size: place a
  // buffer boundary 20 bytes into the trailer, so that the trailer's write
  // pushes out a full buffer and the last 40 bytes wait for the flush.
  struct stat info;
  ASSERT_EQ(0, stat(path.c_str(), &info));
  // The file system's preferred I/O size, taken as the size of the stream's buffers.
  const int64 buffer = info.st_blksize;
  const int64 first_index_end = info.st_size - 60;
  // Grows the file info so the index ends 20 bytes short of a buffer boundary. With a 4096-byte
  // buffer and an index end at 1000 mod 4096, this adds (4076 - 1000 + 4096) % 4096 = 3076 bytes;
  // the assertion below checks the result.
  value_size += ((buffer - 20) - first_index_end % buffer + buffer) % buffer;
  const Records metadata = {{"meta", std::string(value_size, 'm')}};
  ReadTable table;
  Build(Option(path, Compression_Codec::kUnCompress, 4096), entries, metadata, &table);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(0, stat(path.c_str(), &info));
  const int64 info_offset = table.trailer.get_file_info_offset();
  const int64 index_offset = table.trailer.get_data_index_offset();
  const int64 index_end = info.st_size - 60;
  ASSERT_EQ(buffer - 20, index_end % buffer);
  // Every region spans more than three buffers, so a limit halfway into it falls inside that
  // region's own writes.
  ASSERT_GT(info_offset, 3 * buffer);
  ASSERT_GT(index_offset - info_offset, 3 * buffer);
  ASSERT_GT(index_end - index_offset, 3 * buffer);

  std::string old_table;
  ASSERT_TRUE(File::ReadFileToString(path, &old_table));
  // Each limit falls inside one write step. The trailer's limit lies within its first 20 bytes,
  // and the flush's limit within the last 40 bytes, which only the flush writes. Each record
  // pattern matches the end of the line that step logs.
  const struct {
    const char* step;
    int64 limit;
    std::string record;
  } kCases[] = {
      {"data block", info_offset / 2, "\\] fwrite error\\.\n"},
      {"file info", info_offset + (index_offset - info_offset) / 2, "\\] fwrite error\\.\n"},
      {"data index", index_offset + (index_end - index_offset) / 2,
       "\\] fwrite error, size: " + std::to_string(index_end - index_offset) + "\n"},
      {"trailer", index_end + 10, "\\] fwrite error\\.\n"},
      {"flush", info.st_size - 10, "\\] flush error: " + path + "\\.sstmp, IO error : flush fail\n"},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].step);
    EXPECT_EXIT(BuildWithFileSizeLimit(path, entries, metadata, kCases[i].limit),
                ::testing::ExitedWithCode(0), kCases[i].record);
    std::string contents;
    ASSERT_TRUE(File::ReadFileToString(path, &contents));
    // Whichever step fails, the old table stays in place and the temporary file is gone.
    EXPECT_TRUE(contents == old_table);
    EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
  }
}

TEST_F(SingleSSTableBuilderTest, FingerprintNamedTemporaryFile) {
  // With this flag off, the temporary file is named from the fingerprint of the output path inside
  // temp_sstable_dir.
  FLAGS_output_path_as_temp_sstable_dir = false;
  const std::string temp_dir = Path("temp");
  ASSERT_TRUE(File::CreateDir(temp_dir, 0755));
  FLAGS_temp_sstable_dir = temp_dir;
  ReadTable table;
  Build(Option(Path("table"), Compression_Codec::kGzip, 4096), {{"k", "v"}}, Records(), &table);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Records({{"k", "v"}}), AllRecords(table));
  std::vector<std::string> left;
  ASSERT_TRUE(File::GetFilesInDir(temp_dir, &left));
  // A successful rename leaves the temporary directory empty.
  EXPECT_TRUE(left.empty());

  // A directory at the output path refuses the rename: the temporary file,
  // named by the fingerprint of the output path, keeps the whole table.
  const std::string blocked = Path("blocked");
  // A directory at the output path makes the rename fail with EISDIR.
  ASSERT_TRUE(File::CreateDir(blocked, 0755));
  SingleSSTableBuilder builder(Option(blocked, Compression_Codec::kUnCompress, 4096));
  builder.Add("k", "v");
  EXPECT_FALSE(builder.Flush());
  const std::string temp_path =
      temp_dir + "/" + base::FingerprintToString(base::Fingerprint(blocked)) + ".sstmp";
  EXPECT_THAT(TakeRecords(), ElementsAre("ERROR: rename error: " + temp_path + " to " + blocked +
                                         ", IO error : " + safe_strerror(EISDIR)));
  ReadTable left_table;
  // The kept temporary file is a complete, readable table.
  ASSERT_TRUE(ReadBack(temp_path, &left_table));
  EXPECT_EQ(Records({{"k", "v"}}), AllRecords(left_table));
  EXPECT_TRUE(FileBase::IsDir(blocked));
}

TEST_F(SingleSSTableBuilderTest, RenameAcrossFileSystemsKeepsTheTemporaryFile) {
  const std::string other = "/dev/shm";
  struct stat here;
  struct stat there;
  // The test runs only where /dev/shm is writable and lies on a different device from the scratch
  // directory.
  if (stat(dir_.c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev || access(other.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no writable second file system at " << other;
  }
  const std::string temp_dir = other + "/sstable_builder_test_" + std::to_string(getpid());
  ASSERT_TRUE(File::CreateDir(temp_dir, 0755));
  FLAGS_output_path_as_temp_sstable_dir = false;
  // With the temporary file on another file system, the rename fails with EXDEV. The build then
  // fails and leaves no output.
  FLAGS_temp_sstable_dir = temp_dir;
  const std::string path = Path("table");
  SingleSSTableBuilder builder(Option(path, Compression_Codec::kLzo, 4096));
  builder.Add("b", "2");
  builder.Add("a", "1");
  const bool built = builder.Flush();
  const std::string temp_path =
      temp_dir + "/" + base::FingerprintToString(base::Fingerprint(path)) + ".sstmp";
  ReadTable table;
  const bool read = ReadBack(temp_path, &table);
  // The temporary directory is removed before any assertion can end the test, so nothing is left
  // in /dev/shm.
  File::DeleteRecursively(temp_dir);

  EXPECT_FALSE(built);
  EXPECT_THAT(TakeRecords(), ElementsAre("ERROR: rename error: " + temp_path + " to " + path +
                                         ", IO error : " + safe_strerror(EXDEV)));
  EXPECT_FALSE(FileBase::Exists(path));
  ASSERT_TRUE(read);
  EXPECT_EQ(Records({{"a", "1"}, {"b", "2"}}), AllRecords(table));
}

// ---------------------------------------------------------------------------
// Streamed and sorted builds give the same bytes.

// Entries in ascending order with runs of equal keys, empty keys and empty
// pairs at the front (an empty pair is counted but not stored), values of
// many lengths.
Records AscendingWithDuplicates() {
  // Empty keys come first, including two empty pairs, which are counted but never stored.
  Records entries = {{"", "x"}, {"", ""}, {"", "y"}, {"", ""}};
  for (int i = 0; i < 240; ++i) {
    entries.push_back(Record(Key(i), std::string(i * 37 % 700, static_cast<char>('a' + i % 26))));
    if (i % 7 == 0) entries.push_back(Record(Key(i), "second " + Key(i)));
    // Multiples of 21 add a third entry with an empty value.
    if (i % 21 == 0) entries.push_back(Record(Key(i), ""));
  }
  return entries;
}

bool KeyLess(const Record& a, const Record& b) { return a.first < b.first; }

// `sorted` with the entries at `pos` and the next entry of another key
// swapped: one entry out of order, equal keys still in their order.
Records OneOutOfOrder(const Records& sorted, size_t pos) {
  // Example: in a run "Key(7)", "Key(7) second" followed by Key(8), the last Key(7) entry is
  // swapped with Key(8). Only that one entry is out of order, and the stable sort gives back
  // `sorted`.
  Records entries = sorted;
  size_t next = pos + 1;
  while (next < entries.size() && entries[next].first == entries[pos].first) ++next;
  // Move the run's last entry past the next key: both runs keep their order.
  if (next < entries.size()) std::swap(entries[next - 1], entries[next]);
  return entries;
}

// The bytes of the table that the unsorted builder writes from `sorted`
// (which is in key order) and `metadata`: the reference.
std::string ReferenceTable(const SSTableBuildOption& option, const Records& sorted,
                           const Records& metadata) {
  // The unsorted builder fed with sorted input writes the bytes that every sorted build must
  // match.
  UnsortedSSTableBuilder builder(option);
  for (size_t i = 0; i < sorted.size(); ++i) builder.Add(sorted[i].first, sorted[i].second);
  for (size_t i = 0; i < metadata.size(); ++i) {
    builder.AddMetaData(metadata[i].first, metadata[i].second);
  }
  std::string bytes;
  // An empty string marks failure; the callers assert that it is not empty.
  if (!builder.Flush() || !File::ReadFileToString(option.GetPath(), &bytes)) return std::string();
  return bytes;
}

TEST_F(SingleSSTableBuilderTest, StreamedAndSortedBuildsWriteTheSameBytes) {
  const int kBlockSizes[] = {4096, 100, 0, -1};
  const Records metadata = {{"zeta", "z"}, {"alpha", "first"}, {"alpha", "second"}};
  const Records ascending = AscendingWithDuplicates();
  // A stable descending sort keeps equal keys in their original order, so the builder's stable
  // ascending sort gives back `ascending`.
  Records descending = ascending;
  std::stable_sort(descending.begin(), descending.end(),
                   [](const Record& a, const Record& b) { return b.first < a.first; });
  const struct {
    const char* name;
    Records entries;
  } kShapes[] = {
      {"in order", ascending},
      {"descending", descending},
      {"one out of order at the start", OneOutOfOrder(ascending, 5)},
      {"one out of order in the middle", OneOutOfOrder(ascending, ascending.size() / 2)},
      {"one out of order at the end", OneOutOfOrder(ascending, ascending.size() - 3)},
      {"empty pairs before one out of order", {{"", "x"}, {"", ""}, {"b", "1"}, {"a", "2"}}},
      {"only empty keys", {{"", "x"}, {"", ""}, {"", "y"}}},
  };
  int table_number = 0;
  for (const Compression_Codec::CompressionCodec codec : sstable::test::kAllCodecs) {
    for (const int block_size : kBlockSizes) {
      for (const auto& shape : kShapes) {
        SCOPED_TRACE(testing::Message() << "codec " << codec << ", block size " << block_size
                                        << ", " << shape.name);
        Records sorted = shape.entries;
        // The stable key order that the reference is built from.
        std::stable_sort(sorted.begin(), sorted.end(), KeyLess);
        const std::string name = "table" + std::to_string(table_number++);
        const std::string reference =
            ReferenceTable(Option(Path(name + ".ref"), codec, block_size), sorted, metadata);
        ASSERT_FALSE(reference.empty());

        ReadTable table;
        Build(Option(Path(name), codec, block_size), shape.entries, metadata, &table);
        if (HasFatalFailure()) return;
        std::string bytes;
        ASSERT_TRUE(File::ReadFileToString(Path(name), &bytes));
        EXPECT_TRUE(bytes == reference);
        Records stored;
        for (size_t i = 0; i < sorted.size(); ++i) {
          // Empty pairs are not stored, so the records read back skip them.
          if (!sorted[i].first.empty() || !sorted[i].second.empty()) stored.push_back(sorted[i]);
        }
        EXPECT_EQ(stored, AllRecords(table));

        // kSortAtFlush holds everything until Flush and must write the same bytes as the streamed
        // build.
        SingleSSTableBuilder sorting(Option(Path(name + ".sorted"), codec, block_size),
                                     SingleSSTableBuilder::kSortAtFlush);
        for (const Record& entry : shape.entries) sorting.Add(entry.first, entry.second);
        for (const Record& entry : metadata) sorting.AddMetaData(entry.first, entry.second);
        ASSERT_TRUE(sorting.Flush());
        std::string sorted_bytes;
        ASSERT_TRUE(File::ReadFileToString(Path(name + ".sorted"), &sorted_bytes));
        EXPECT_TRUE(sorted_bytes == reference);
      }
    }
  }
}

TEST_F(SingleSSTableBuilderTest, ShuffledInputsWriteTheBytesOfTheirStableOrder) {
  const Records metadata = {{"alpha", "first"}, {"alpha", "second"}};
  int table_number = 0;
  for (const SortShape& shape : SortShapes()) {
    const Records sorted = StableSorted(shape.entries);
    for (const int codec : {Compression_Codec::kUnCompress, Compression_Codec::kSnappy,
                            Compression_Codec::kZlib}) {
      for (const int block_size : {4096, 100}) {
        SCOPED_TRACE(testing::Message() << shape.name << ", codec " << codec << ", block size "
                                        << block_size);
        const std::string name = "table" + std::to_string(table_number++);
        const std::string reference =
            ReferenceTable(Option(Path(name + ".ref"), codec, block_size), sorted, metadata);
        ASSERT_FALSE(reference.empty());
        // Streaming gives way to the sort at the first out-of-order entry. kSortAtFlush never
        // streams, yet both must produce the reference bytes.
        for (const SingleSSTableBuilder::InputMode mode :
             {SingleSSTableBuilder::kStreamWhileSorted, SingleSSTableBuilder::kSortAtFlush}) {
          SingleSSTableBuilder builder(Option(Path(name), codec, block_size), mode);
          for (const Record& entry : shape.entries) builder.Add(entry.first, entry.second);
          for (const Record& entry : metadata) builder.AddMetaData(entry.first, entry.second);
          ASSERT_TRUE(builder.Flush());
          std::string bytes;
          ASSERT_TRUE(File::ReadFileToString(Path(name), &bytes));
          EXPECT_TRUE(bytes == reference) << "input mode " << mode;
        }
      }
    }
  }
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(SingleSSTableBuilderTest, BuilderDestroyedWithoutFlushLeavesNothing) {
  const std::string path = Path("table");
  const Records kShapes[] = {{{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}};
  for (const Records& entries : kShapes) {
    {
      // Block size 0 closes a block at the second Add. In the first, in-order shape this makes
      // streaming open the temporary file before the builder dies. In the second shape, that Add
      // is out of order and ends streaming.
      SingleSSTableBuilder builder(Option(path, Compression_Codec::kSnappy, 0));
      for (size_t i = 0; i < entries.size(); ++i) builder.Add(entries[i].first, entries[i].second);
    }
    // The destructor leaves neither the table nor the temporary file behind.
    EXPECT_FALSE(FileBase::Exists(path));
    EXPECT_FALSE(FileBase::Exists(path + ".sstmp"));
  }
  EXPECT_TRUE(TakeRecords().empty());
}

// ---------------------------------------------------------------------------
// What stands at the temporary path is never written through.

enum TempPathKind { kFifo, kSymlink, kDirectory };

// Puts a `kind` at `temp_path`; a symbolic link points at `target`.
void Occupy(TempPathKind kind, const std::string& temp_path, const std::string& target) {
  switch (kind) {
    case kFifo:
      // Opening a fifo for writing can block while it has no reader, hence the child's alarm.
      ASSERT_EQ(0, mkfifo(temp_path.c_str(), 0644));
      break;
    case kSymlink:
      // A link to `target`, whose contents must survive the build.
      ASSERT_EQ(0, symlink(target.c_str(), temp_path.c_str()));
      break;
    case kDirectory:
      ASSERT_TRUE(File::CreateDir(temp_path, 0755));
      break;
  }
}

// In a child process that a timer ends should the build block: builds
// {("a", "1"), ("b", "2")} into `path` with the sorted builder or the
// unsorted one, and exits with 0 when Flush succeeded, 1 when it failed.
void BuildInChild(bool sorted, const std::string& path) {
  // Records go to stderr so that EXPECT_EXIT can match them.
  logging::SetLogMessageHandler(NULL);  // records to stderr
  // Should an open block, the alarm kills the child by signal after 20 seconds, which fails the
  // expected exit code instead of hanging the test.
  alarm(20);
  const SSTableBuildOption option = Option(path, Compression_Codec::kUnCompress, 4096);
  scoped_ptr<SSTableBuilder> builder;
  if (sorted) {
    builder.reset(new SingleSSTableBuilder(option));
  } else {
    builder.reset(new UnsortedSSTableBuilder(option));
  }
  builder->Add("a", "1");
  builder->Add("b", "2");
  // 0 on success, the reverse of BuildWithFileSizeLimit.
  _exit(builder->Flush() ? 0 : 1);
}

TEST_F(SingleSSTableBuilderTest, OccupiedTemporaryPathIsReplacedOrRefusedButNeverWrittenThrough) {
  const struct {
    TempPathKind kind;
    bool builds;
  } kCases[] = {{kFifo, true}, {kSymlink, true}, {kDirectory, false}};
  int table_number = 0;
  for (const bool sorted : {true, false}) {
    for (const auto& occupied : kCases) {
      SCOPED_TRACE(testing::Message() << (sorted ? "sorted" : "unsorted") << ", kind "
                                      << occupied.kind);
      const std::string path = Path("table" + std::to_string(table_number++));
      const std::string temp_path = path + ".sstmp";
      const std::string target = path + ".target";
      ASSERT_TRUE(File::WriteStringToFile("the link's target", target));
      Occupy(occupied.kind, temp_path, target);
      if (HasFatalFailure()) return;
      if (occupied.builds) {
        EXPECT_EXIT(BuildInChild(sorted, path), ::testing::ExitedWithCode(0), "");
        ReadTable table;
        ASSERT_TRUE(ReadBack(path, &table));
        EXPECT_EQ(Records({{"a", "1"}, {"b", "2"}}), AllRecords(table));
        EXPECT_FALSE(FileBase::Exists(temp_path));
      } else {
        EXPECT_EXIT(BuildInChild(sorted, path), ::testing::ExitedWithCode(1),
                    "open file error: " + temp_path);
        EXPECT_FALSE(FileBase::Exists(path));
      }
      std::string contents;
      // In every case the link's target keeps its contents, so nothing was written through the
      // link.
      ASSERT_TRUE(File::ReadFileToString(target, &contents));
      EXPECT_EQ("the link's target", contents);
    }
  }
}

}  // namespace
}  // namespace file

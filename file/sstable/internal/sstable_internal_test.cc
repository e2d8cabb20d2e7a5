/*
 * Tests the SSTable building blocks by writing each piece's image with ToString and reading it
 * back with FromString. The pieces are Block's variable-length and fixed-width integers, DataBlock
 * records under every compression codec, DataIndex, FileInfo and FileTrailer. The fixture captures
 * every log record, so tests assert on the exact text of parse errors and failed checks, and death
 * tests outside the fixture show those checks ending the process. A hand-laid one-record file pins
 * the byte layout of all four pieces together. Helper templates then parse every prefix and every
 * one-byte change of each image, and WriteToFileTest gives each test a temporary file that
 * TearDown removes.
 */
#include "file/sstable/internal/sstable_internal.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/scoped_ptr.h"
#include "file/file_base.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "gtest/gtest.h"

namespace file {
namespace sstable {
namespace {

// One record as a key and value; vectors of Item compare element by element, so a whole parsed
// block can be checked against the added pairs with one EXPECT_EQ.
typedef std::pair<std::string, std::string> Item;

// gtest builds a new fixture for each test, so each test starts with an empty capture and sees
// only its own records.
class SSTableInternalTest : public ::testing::Test {
 protected:
  // The records captured so far, then forgets them.
  std::vector<std::string> TakeRecords() { return log_.Take(); }

  logging::test::LogCapture log_;  // every record, FATAL ones included: a failed check returns
};

// Takes an explicit length so embedded zero bytes survive: Bytes("\x00", 1) is one byte, while the
// plain literal "\x00" converts to an empty std::string.
std::string Bytes(const char* data, size_t size) { return std::string(data, size); }

// Copies the records in index order; the loop stays below GetDataItemSize, so it never trips the
// index check that GetKey and GetValue log.
std::vector<Item> ItemsOf(const DataBlock& block) {
  std::vector<Item> items;
  for (int i = 0; i < block.GetDataItemSize(); ++i) {
    items.push_back(Item(block.GetKey(i), block.GetValue(i)));
  }
  return items;
}

// ---------------------------------------------------------------------------
// Integer encodings

TEST_F(SSTableInternalTest, VintEncodings) {
  // Each value is paired with its exact encoding. The table shows that -112 through 127 take one
  // byte, while 128, 255, -113 and -256 take two. 256 and -257 take three, 65536 takes four, and
  // both int32 limits take five.
  const struct {
    int32 value;
    std::string bytes;
  } kCases[] = {
      {0, Bytes("\x00", 1)},
      {-1, "\xFF"},
      {127, "\x7F"},
      {128, "\x8F\x80"},
      {255, "\x8F\xFF"},
      {256, Bytes("\x8E\x01\x00", 3)},
      {300, "\x8E\x01\x2C"},
      {65536, Bytes("\x8D\x01\x00\x00", 4)},
      {-112, "\x90"},
      {-113, "\x87\x70"},
      {-200, "\x87\xC7"},
      {-256, "\x87\xFF"},
      {-257, Bytes("\x86\x01\x00", 3)},
      {kint32max, "\x8C\x7F\xFF\xFF\xFF"},
      {kint32min, "\x84\x7F\xFF\xFF\xFF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    // Checks both directions: writing must give exactly these bytes, and reading must give the
    // value back and move the cursor to the end, consuming no more and no less.
    EXPECT_EQ(c.bytes, Block::WriteVint(c.value));
    const char* cursor = c.bytes.data();
    // Seeded with a value no case uses, so a read that reported success without storing would show
    // up as a mismatch.
    int32 value = 12345;
    ASSERT_TRUE(Block::ReadVint(&cursor, c.bytes.data() + c.bytes.size(), &value));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.bytes.data() + c.bytes.size(), cursor);
  }
}

// Round-trips each power of two and its two neighbours, positive and negative, where the encoded
// length is most likely to change.
TEST_F(SSTableInternalTest, VintRoundTripsAtByteBoundaries) {
  for (int shift = 0; shift <= 31; ++shift) {
    const int64 base = int64{1} << shift;
    for (int64 delta = -1; delta <= 1; ++delta) {
      for (int64 candidate : {base + delta, -base + delta}) {
        // Drops candidates outside int32: for shift 31 the base is 2^31, so only base-1
        // (kint32max), -base (kint32min) and -base+1 remain.
        if (candidate < kint32min || candidate > kint32max) continue;
        const int32 value = static_cast<int32>(candidate);
        const std::string bytes = Block::WriteVint(value);
        const char* cursor = bytes.data();
        int32 read = 0;
        ASSERT_TRUE(Block::ReadVint(&cursor, bytes.data() + bytes.size(), &read)) << value;
        EXPECT_EQ(value, read);
        EXPECT_EQ(bytes.data() + bytes.size(), cursor);
      }
    }
  }
}

// Each input either ends before the announced bytes or announces more payload than an int32 holds.
TEST_F(SSTableInternalTest, MalformedVints) {
  const std::string kCases[] = {
      "",                          // nothing to read
      "\x8F",                      // one byte announced, none there
      "\x8C\x7F\xFF\xFF",          // four announced, three there
      "\x84\x7F",                  // negative, four announced, one there
      "\x8B\x01\x02\x03\x04\x05",  // five bytes announced
      "\x88\x01\x02\x03\x04\x05\x06\x07\x08",  // eight bytes announced
      "\x83\x01\x02\x03\x04\x05",  // negative, five announced
      "\x80\x01\x02\x03\x04\x05\x06\x07\x08",  // negative, eight announced
  };
  for (const std::string& bytes : kCases) {
    const char* cursor = bytes.data();
    int32 value = 12345;
    EXPECT_FALSE(Block::ReadVint(&cursor, bytes.data() + bytes.size(), &value));
    // A failed read must leave both the cursor and the output untouched, so the caller's position
    // and old value stay as they were.
    EXPECT_EQ(bytes.data(), cursor);
    EXPECT_EQ(12345, value);
  }
}

TEST_F(SSTableInternalTest, FixedWidthIntegers) {
  // Fixed-width integers are big-endian: kint32min+1 is 0x80000001 and comes out as 80 00 00 01.
  EXPECT_EQ(Bytes("\x80\x00\x00\x01", 4), Block::WriteInt32(kint32min + 1));
  EXPECT_EQ(Bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8), Block::WriteInt64(0x0102030405060708LL));

  // Twelve bytes: four for the int32, then eight for the int64.
  const std::string bytes = Block::WriteInt32(-2) + Block::WriteInt64(kint64min);
  const char* const end = bytes.data() + bytes.size();
  const char* cursor = bytes.data();
  int32 value32 = 0;
  int64 value64 = 0;
  ASSERT_TRUE(Block::ReadInt32(&cursor, end, &value32));
  EXPECT_EQ(-2, value32);
  // Only 8 bytes remain: an int64 fits, then nothing does.
  const char* short_end = end - 1;
  const char* before = cursor;
  // With the end one byte early, only 7 of the 8 needed bytes are there, so the read fails and the
  // cursor stays put.
  EXPECT_FALSE(Block::ReadInt64(&cursor, short_end, &value64));
  EXPECT_EQ(before, cursor);
  ASSERT_TRUE(Block::ReadInt64(&cursor, end, &value64));
  EXPECT_EQ(kint64min, value64);
  // The cursor now sits at the end, so a further 4-byte read fails and value32 keeps its -2.
  EXPECT_FALSE(Block::ReadInt32(&cursor, end, &value32));
  EXPECT_EQ(end, cursor);
  EXPECT_EQ(-2, value32);
}

// ---------------------------------------------------------------------------
// A whole file, written out by hand

// One uncompressed record ("key", "value") with one user entry, as the
// builders lay it out: data block, file info, data index, trailer.
const char kOneRecordFile[] =
    // data block at 0, 24 bytes
    "DATABLK*"
    "\x00\x00\x00\x03"  // key length
    "\x00\x00\x00\x05"  // value length
    "key"
    "value"
    // file info at 24, 143 bytes
    "\x00\x00\x00\x05"  // entry count
    "\x11" "hfile.AVG_KEY_LEN" "\x01" "\x04" "\x00\x00\x00\x03"
    "\x13" "hfile.AVG_VALUE_LEN" "\x01" "\x04" "\x00\x00\x00\x05"
    "\x10" "hfile.COMPARATOR" "\x01" "\x29" "fileformat.util.Bytes$ByteArrayComparator"
    "\x0D" "hfile.LASTKEY" "\x01" "\x03" "key"
    "\x05" "owner" "\x01" "\x02" "me"
    // data index at 167, 24 bytes
    "IDXBLK)+"
    "\x00\x00\x00\x00\x00\x00\x00\x00"  // block offset
    "\x00\x00\x00\x18"                  // uncompressed size 24
    "\x03" "key"
    // trailer at 191, 60 bytes
    "TRABLK\"$"
    "\x00\x00\x00\x00\x00\x00\x00\x18"  // file info offset 24
    "\x00\x00\x00\x00\x00\x00\x00\xA7"  // data index offset 167
    "\x00\x00\x00\x01"                  // data index count
    "\x00\x00\x00\x00\x00\x00\x00\x00"  // meta index offset
    "\x00\x00\x00\x00"                  // meta index count
    "\x00\x00\x00\x00\x00\x00\x00\x18"  // total uncompressed bytes
    "\x00\x00\x00\x01"                  // entry count
    "\x00\x00\x00\x02"                  // codec: uncompressed
    "\x00\x00\x00\x01";                 // version
// sizeof counts the zero that ends the literal, hence the minus one; the pieces add up to 24 + 143
// + 24 + 60 = 251.
const size_t kOneRecordFileSize = sizeof(kOneRecordFile) - 1;

TEST_F(SSTableInternalTest, OneRecordFileByteForByte) {
  ASSERT_EQ(251u, kOneRecordFileSize);
  const std::string expected(kOneRecordFile, kOneRecordFileSize);

  // Builds the same file through the public builders so that their output can be compared byte for
  // byte with the literal above.
  DataBlock block(Compression_Codec::kUnCompress);
  block.AddItem("key", "value");
  const std::string data = block.ToString();
  FileInfo info;
  info.set_avg_key_len(3);
  info.set_avg_value_len(5);
  info.set_last_key("key");
  info.AddItem("owner", "me");
  DataIndex index;
  index.AddDataBlockInfo(static_cast<int>(block.GetCompressedBufferSize()),
                         static_cast<int>(block.GetUncompressedBufferSize()), "key");
  const std::string file_info = info.ToString();
  FileTrailer trailer;
  // File info starts right after the 24-byte data block, and the data index follows at 24 + 143 =
  // 167.
  trailer.set_file_info_offset(data.size());
  trailer.set_data_index_offset(data.size() + file_info.size());
  trailer.set_data_index_count(1);
  trailer.set_total_uncompressed_bytes(static_cast<int32>(block.GetUncompressedBufferSize()));
  trailer.set_entry_count(1);
  trailer.set_compression_codec(Compression_Codec::kUnCompress);
  // Concatenated in file order: data block, file info, data index, trailer.
  EXPECT_EQ(expected, data + file_info + index.ToString() + trailer.ToString());
  EXPECT_EQ(FileTrailer::TrailerSize(), static_cast<int>(trailer.ToString().size()));

  // And back.
  FileTrailer read_trailer;
  // The trailer is the last 60 bytes, starting at 251 - 60 = 191.
  ASSERT_TRUE(read_trailer.FromString(expected.substr(kOneRecordFileSize - 60)));
  EXPECT_EQ(24, read_trailer.get_file_info_offset());
  EXPECT_EQ(167, read_trailer.get_data_index_offset());
  EXPECT_EQ(0, read_trailer.get_meta_index_offset());
  EXPECT_EQ(1, read_trailer.get_data_index_count());
  EXPECT_EQ(1, read_trailer.get_entry_count());
  EXPECT_EQ(Compression_Codec::kUnCompress, read_trailer.get_compression_codec());

  FileInfo read_info;
  ASSERT_TRUE(read_info.FromString(expected.substr(24, 143)));
  // The four hfile.* entries are not put into meta_items; only the user entry shows up there.
  EXPECT_EQ(std::vector<Item>({Item("owner", "me")}), read_info.meta_items);
  // The reserved entries come back as they were stored.
  EXPECT_EQ(expected.substr(24, 143 - 10), read_info.ToString());

  DataIndex read_index;
  ASSERT_TRUE(read_index.FromString(expected.substr(167, 24)));
  ASSERT_EQ(1, read_index.GetBlockSize());
  EXPECT_EQ(0, read_index.GetOffset(0));

  DataBlock read_block(Compression_Codec::kUnCompress);
  ASSERT_TRUE(read_block.FromString(expected.substr(0, 24)));
  EXPECT_EQ(std::vector<Item>({Item("key", "value")}), ItemsOf(read_block));
  // No record at all means no parse failed and no check tripped anywhere in the test.
  EXPECT_TRUE(TakeRecords().empty());
}

// ---------------------------------------------------------------------------
// Data blocks

const Compression_Codec::CompressionCodec kAllCodecs[] = {
    Compression_Codec::kLzo, Compression_Codec::kZlib, Compression_Codec::kUnCompress,
    Compression_Codec::kGzip, Compression_Codec::kSnappy};

// The shapes are: no records, an empty key, an empty value, a repeated key next to a key and value
// holding all 256 byte values, and 2000 records. The keys are not in byte order ("key10" sorts
// before "key2"), so a round trip does not depend on order.
std::vector<std::vector<Item> > DataShapes() {
  std::vector<Item> many;
  for (int i = 0; i < 2000; ++i) {
    // Values run from 0 to 36 bytes long, and the letter cycles through the alphabet.
    many.push_back(Item("key" + std::to_string(i), std::string(i % 37, 'a' + i % 26)));
  }
  std::string binary;
  for (int c = 0; c < 256; ++c) binary.push_back(static_cast<char>(c));
  return {
      {},
      {Item("", "value only")},
      {Item("key only", "")},
      {Item("k", "v"), Item(binary, binary), Item("k", "again")},
      many,
  };
}

TEST_F(SSTableInternalTest, DataBlockRoundTripsWithEveryCodec) {
  for (Compression_Codec::CompressionCodec codec : kAllCodecs) {
    for (const std::vector<Item>& items : DataShapes()) {
      SCOPED_TRACE(testing::Message() << "codec " << codec << ", " << items.size() << " items");
      DataBlock writer(codec);
      int64 image_size = 0;
      for (const Item& item : items) {
        writer.AddItem(item.first, item.second);
        // The uncompressed image is an 8-byte magic, added once with the first record, plus 8
        // length bytes per record and the key and value; ("key", "value") gives 8 + 8 + 3 + 5 =
        // 24.
        image_size += (image_size == 0 ? 8 : 0) + 8 + item.first.size() + item.second.size();
      }
      EXPECT_EQ(image_size, writer.GetUncompressedBufferSize());
      // The stored size stays 0 until ToString compresses the image.
      EXPECT_EQ(0, writer.GetCompressedBufferSize());
      const std::string stored = writer.ToString();
      EXPECT_EQ(static_cast<int64>(stored.size()), writer.GetCompressedBufferSize());
      // With no records every codec stores nothing, except zlib, whose output is not empty even
      // for empty input.
      EXPECT_EQ(writer.GetUncompressedBufferSize() == 0 && codec != Compression_Codec::kZlib,
                stored.empty());
      if (items.empty()) continue;  // an empty image is no block to read
      DataBlock reader(codec);
      ASSERT_TRUE(reader.FromString(stored));
      EXPECT_EQ(items, ItemsOf(reader));
      // ClearItems resets both sizes, so the writer can be reused for the next block.
      writer.ClearItems();
      EXPECT_EQ(0, writer.GetUncompressedBufferSize());
      EXPECT_EQ(0, writer.GetCompressedBufferSize());
    }
  }
  EXPECT_TRUE(TakeRecords().empty());
}

// Only a pair with both sides empty is dropped; an empty key with a value is kept, giving 8 magic
// + 4 + 4 + 1 = 17 bytes.
TEST_F(SSTableInternalTest, AddItemSkipsOnlyEmptyPairs) {
  DataBlock block(Compression_Codec::kUnCompress);
  block.AddItem("", "");
  EXPECT_EQ(0, block.GetUncompressedBufferSize());
  EXPECT_EQ("", block.ToString());
  block.AddItem("", "v");
  EXPECT_EQ(Bytes("DATABLK*\x00\x00\x00\x00\x00\x00\x00\x01v", 17), block.ToString());
}

TEST_F(SSTableInternalTest, DataBlockParseFailures) {
  // One record: key length 1, value length 2, then "k" and "vv", 11 bytes in all.
  const std::string kRecord = Bytes("\x00\x00\x00\x01\x00\x00\x00\x02kvv", 11);
  const struct {
    std::string image;
    std::string record;  // the text of the one record expected
  } kCases[] = {
      {"", "INFO: invalid data block header."},
      {"DATABLK", "INFO: invalid data block header."},
      {"DATABLK+" + kRecord, "INFO: invalid data block header."},
      {"DATABLK*" + kRecord.substr(0, 3), "ERROR: not a complete data block, begin: 0x"},
      {"DATABLK*" + kRecord.substr(0, 7), "ERROR: not a complete data block, begin: 0x"},
      {"DATABLK*" + kRecord.substr(0, 10), "ERROR: not a complete data block, begin: 0x"},
      {"DATABLK*" + kRecord + Bytes("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8),
       "ERROR: not a complete data block, begin: 0x"},
      {"DATABLK*" + kRecord + Bytes("\x00\x00\x00\x00\x80\x00\x00\x00", 8),
       "ERROR: not a complete data block, begin: 0x"},
      {"DATABLK*" + kRecord + Bytes("\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF", 8),
       "ERROR: not a complete data block, begin: 0x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.image.size());
    DataBlock block(Compression_Codec::kUnCompress);
    EXPECT_FALSE(block.FromString(c.image));
    const std::vector<std::string> records = TakeRecords();
    ASSERT_EQ(1u, records.size());
    // Matches only the start of the record, because the rest holds pointer values that change from
    // run to run.
    EXPECT_EQ(0u, records[0].find(c.record)) << records[0];
  }
}

// The key length is 5, but only "key" follows: 8 magic + 8 length bytes + 3 = 19 bytes.
TEST_F(SSTableInternalTest, DataBlockParseFailureNamesPositions) {
  const std::string image = Bytes("DATABLK*\x00\x00\x00\x05\x00\x00\x00\x00key", 19);
  DataBlock block(Compression_Codec::kUnCompress);
  EXPECT_FALSE(block.FromString(image));
  const std::vector<std::string> records = TakeRecords();
  ASSERT_EQ(1u, records.size());
  const std::string prefix = "ERROR: not a complete data block, begin: ";
  ASSERT_EQ(0u, records[0].find(prefix));
  void* begin = NULL;
  void* end = NULL;
  ASSERT_EQ(2, sscanf(records[0].c_str() + prefix.size(), "%p, end: %p", &begin, &end));
  // begin is the record header at offset 8 and end is the image end at 19, so the logged range
  // spans 19 - 8 = 11 bytes.
  EXPECT_EQ(11, static_cast<char*>(end) - static_cast<char*>(begin));
}

// Parsing replaces earlier records: after the first parse gives one record, the bare magic leaves
// none.
TEST_F(SSTableInternalTest, MagicAloneIsABlockWithoutRecords) {
  DataBlock block(Compression_Codec::kUnCompress);
  ASSERT_TRUE(block.FromString(Bytes("DATABLK*\x00\x00\x00\x01\x00\x00\x00\x00k", 17)));
  EXPECT_EQ(std::vector<Item>({Item("k", "")}), ItemsOf(block));
  ASSERT_TRUE(block.FromString("DATABLK*"));
  EXPECT_EQ(0, block.GetDataItemSize());
  EXPECT_TRUE(TakeRecords().empty());
}

// A wrong magic fails before anything is replaced, so the records from the previous good parse
// stay readable.
TEST_F(SSTableInternalTest, WrongMagicKeepsParsedRecords) {
  DataBlock block(Compression_Codec::kUnCompress);
  ASSERT_TRUE(block.FromString(Bytes("DATABLK*\x00\x00\x00\x01\x00\x00\x00\x01kv", 18)));
  EXPECT_FALSE(block.FromString("DATABLK"));
  EXPECT_EQ(std::vector<Item>({Item("k", "v")}), ItemsOf(block));
}

// Flipping every bit of the first stored byte makes each codec's decompression fail, and the last
// record logged must say so.
TEST_F(SSTableInternalTest, DamagedCompressedBlocks) {
  const std::pair<Compression_Codec::CompressionCodec, const char*> kCodecs[] = {
      {Compression_Codec::kLzo, "lzo"},
      {Compression_Codec::kZlib, "zlib"},
      {Compression_Codec::kGzip, "gzip"},
      {Compression_Codec::kSnappy, "snappy"}};
  for (const auto& codec : kCodecs) {
    SCOPED_TRACE(codec.second);
    DataBlock writer(codec.first);
    writer.AddItem("key", std::string(1000, 'x'));
    std::string damaged = writer.ToString();
    damaged[0] = static_cast<char>(damaged[0] ^ 0xFF);
    DataBlock reader(codec.first);
    EXPECT_FALSE(reader.FromString(damaged));
    std::vector<std::string> records = TakeRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ("ERROR: uncompress failed!", records.back());
    // A payload that restores to something that is not a block.
    scoped_ptr<util::Compression> compression(
        util::Compression::GetCompressionAlgorithm(codec.second));
    std::string payload;
    ASSERT_TRUE(compression->Compress(std::string("no block here"), &payload));
    EXPECT_FALSE(reader.FromString(payload));
    // This payload decompresses fine but holds no magic, so only the header message is logged.
    EXPECT_EQ(std::vector<std::string>({"INFO: invalid data block header."}), TakeRecords());
  }
}

// Codec numbers outside the supported set trip a check in the constructor. The fixture's capture
// lets construction go on, and the 18-byte image is 8 + 4 + 4 + 1 + 1, the plain layout.
TEST_F(SSTableInternalTest, UnsupportedCodecNumberIsFatal) {
  for (int codec : {5, -1, 6}) {
    DataBlock block(static_cast<Compression_Codec::CompressionCodec>(codec));
    const std::vector<std::string> records = TakeRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("FATAL: Check failed: false. not supported yet!", records[0]);
    // After the failed check the block stores its images plain.
    block.AddItem("k", "v");
    EXPECT_EQ(18u, block.ToString().size());
  }
}

// Outside the fixture nothing captures the log, so the same check ends the process.
TEST(SSTableInternalDeathTest, UnsupportedCodecNumberStops) {
  EXPECT_DEATH({ DataBlock block(Compression_Codec::kUnknown); },
               "Check failed: false. not supported yet!");
}

// An out-of-range GetKey or GetValue logs the failed check with the index and the record count,
// then returns an empty string.
TEST_F(SSTableInternalTest, GetKeyAndValueOutOfRange) {
  DataBlock block(Compression_Codec::kUnCompress);
  EXPECT_EQ("", block.GetKey(0));
  ASSERT_TRUE(block.FromString(Bytes("DATABLK*\x00\x00\x00\x01\x00\x00\x00\x01kv", 18)));
  EXPECT_EQ("", block.GetValue(1));
  EXPECT_EQ(std::vector<std::string>(
                {"FATAL: Check failed: index < data_items_.size() && !data_items_.empty(). 0, 0",
                 "FATAL: Check failed: index < data_items_.size() && !data_items_.empty(). 1, 1"}),
            TakeRecords());
}

TEST_F(SSTableInternalTest, CopyRecordReusesTheStrings) {
  DataBlock block(Compression_Codec::kUnCompress);
  // Two records, ("k", "") and ("key", "val"): 8 + (8 + 1) + (8 + 6) = 31 bytes.
  ASSERT_TRUE(block.FromString(
      Bytes("DATABLK*\x00\x00\x00\x01\x00\x00\x00\x00k\x00\x00\x00\x03\x00\x00\x00\x03keyval", 31)));
  std::string key(100, 'x');
  std::string value(100, 'y');
  // CopyRecord writes into the caller's strings, replacing their 100-character contents.
  block.CopyRecord(1, &key, &value);
  EXPECT_EQ(Item("key", "val"), Item(key, value));
  block.CopyRecord(0, &key, &value);
  EXPECT_EQ(Item("k", ""), Item(key, value));
  // Index 2 is past both records, so the check is logged and both strings come back empty.
  block.CopyRecord(2, &key, &value);
  EXPECT_EQ(Item("", ""), Item(key, value));
  EXPECT_EQ(std::vector<std::string>(
                {"FATAL: Check failed: index < data_items_.size() && !data_items_.empty(). 2, 2"}),
            TakeRecords());
}

// FindNotLess gives the first record from an index on whose key is not less
// than the key in byte order (std::string's, bytes unsigned), over keys that differ inside and past their first
// eight bytes, in unsigned bytes and by being a proper prefix.
TEST_F(SSTableInternalTest, FindNotLessInByteOrder) {
  // The keys are added in ascending byte order, which the linear-walk expectation below relies on.
  DataBlock writer(Compression_Codec::kUnCompress);
  const std::vector<std::string> keys = {
      "a", "abcdefgh", "abcdefghi", Bytes("abcdefghi\0", 10), "abcdefghij", "abcdefgi",
      "abcdefgi\x80\x80\x80\x80\x80\x80\x80\x80x", "abcdefgi\x80\x80\x80\x80\x80\x80\x80\x80y",
      "b\x7f", "b\x80", "b\xff\xff\xff\xff\xff\xff\xff\xff\xff"};
  for (const std::string& key : keys) writer.AddItem(key, "v");
  DataBlock reader(Compression_Codec::kUnCompress);
  ASSERT_TRUE(reader.FromString(writer.ToString()));
  std::vector<std::string> probes = {"", "abcdefg", "abcdefgh\xff", "abcdefgi\x80", "b", "c",
                                     std::string(20, '\xff')};
  probes.insert(probes.end(), keys.begin(), keys.end());
  for (const std::string& probe : probes) {
    for (size_t from = 0; from < keys.size(); ++from) {
      // The expected answer comes from a linear walk starting at from; the loop stops at the first
      // key not less than the probe, or at the end.
      size_t expected = from;
      while (expected < keys.size() && keys[expected] < probe) ++expected;
      EXPECT_EQ(static_cast<int>(expected), reader.FindNotLess(from, probe)) << probe << " " << from;
    }
  }
  // From equal to the record count returns the count. This is the only call starting outside the
  // block, so it accounts for the one record expected below.
  EXPECT_EQ(static_cast<int>(keys.size()), reader.FindNotLess(keys.size(), "a"));
  EXPECT_EQ(1u, TakeRecords().size());
}

TEST_F(SSTableInternalTest, ParseWithASharedCodec) {
  DataBlock writer(Compression_Codec::kSnappy);
  writer.AddItem("ab", "1");
  writer.AddItem("b", "2");
  const std::string stored = writer.ToString();
  DataBlock reader(Compression_Codec::kUnCompress);
  // The reader was built uncompressed, so it has no compression object of its own.
  EXPECT_TRUE(reader.compression() == NULL);
  // Passing the writer's Snappy object lets an uncompressed-configured reader decode the Snappy
  // image; with NULL the raw bytes are read as they are and show no magic.
  ASSERT_TRUE(reader.FromString(stored, writer.compression()));
  EXPECT_EQ(std::vector<Item>({Item("ab", "1"), Item("b", "2")}), ItemsOf(reader));
  EXPECT_FALSE(reader.FromString(stored, NULL));
  EXPECT_EQ(std::vector<std::string>({"INFO: invalid data block header."}), TakeRecords());

  // In-place key order: bytes unsigned, a proper prefix first.
  const struct {
    size_t index;
    std::string key;
    bool less;
  } kCases[] = {{0, "", false}, {0, "a", false}, {0, "ab", false}, {0, std::string("ab\0", 3), true},
                {0, "b", true}, {1, "ab", false}, {1, "b", false}, {1, "\xff", true}};
  for (const auto& c : kCases) EXPECT_EQ(c.less, reader.KeyLess(c.index, c.key)) << c.key;
  // Index 2 is out of range, so the check is logged and the result is false.
  EXPECT_FALSE(reader.KeyLess(2, "z"));
  EXPECT_EQ(std::vector<std::string>(
                {"FATAL: Check failed: index < data_items_.size() && !data_items_.empty(). 2, 2"}),
            TakeRecords());
}

TEST(SSTableInternalDeathTest, GetKeyOutOfRangeStops) {
  DataBlock block(Compression_Codec::kUnCompress);
  EXPECT_DEATH(block.GetKey(3),
               "Check failed: index < data_items_.size\\(\\) && !data_items_.empty\\(\\)\\. 3, 0");
}

// ---------------------------------------------------------------------------
// Writing to a file

class WriteToFileTest : public SSTableInternalTest {
 protected:
  void SetUp() override {
    SSTableInternalTest::SetUp();
    // The process id in the name keeps test processes running at the same time from sharing one
    // file.
    path_ = ::testing::TempDir() + "sstable_internal_test." + std::to_string(getpid());
  }
  void TearDown() override {
    // The result is ignored, since a test may fail before its file is created.
    unlink(path_.c_str());
    SSTableInternalTest::TearDown();
  }
  int64 FileSize() const {
    struct stat st;
    // Returns -1 when stat fails, so a missing file cannot pass as an empty one.
    return stat(path_.c_str(), &st) == 0 ? st.st_size : -1;
  }
  std::string path_;
};

TEST_F(WriteToFileTest, EmptyBlocksWriteNothing) {
  for (Compression_Codec::CompressionCodec codec : kAllCodecs) {
    SCOPED_TRACE(codec);
    scoped_ptr<file::FileBase> file(file::FileBase::Open(path_, file::FileBase::kWrite));
    ASSERT_TRUE(file.get() != NULL);
    DataBlock block(codec);
    EXPECT_TRUE(block.WriteToFile(file.get()));
    DataIndex index;
    EXPECT_TRUE(index.WriteToFile(file.get()));
    // Resetting closes the file, so stat sees everything that was written.
    file.reset(NULL);
    EXPECT_EQ(codec == Compression_Codec::kZlib ? block.GetCompressedBufferSize() : 0,
              FileSize());
    // After WriteToFile the stored size equals the bytes written, for every codec.
    EXPECT_EQ(FileSize(), block.GetCompressedBufferSize());
  }
}

TEST_F(WriteToFileTest, PiecesWriteTheirImages) {
  scoped_ptr<file::FileBase> file(file::FileBase::Open(path_, file::FileBase::kWrite));
  ASSERT_TRUE(file.get() != NULL);
  DataBlock block(Compression_Codec::kSnappy);
  block.AddItem("key", "value");
  EXPECT_TRUE(block.WriteToFile(file.get()));
  const int64 block_size = block.GetCompressedBufferSize();
  FileTrailer trailer;
  EXPECT_TRUE(trailer.WriteToFile(file.get()));
  file.reset(NULL);
  // The snappy block's stored bytes, followed by the 60-byte default trailer.
  EXPECT_EQ(block_size + 60, FileSize());
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(WriteToFileTest, FailedWriteLogsTheStatus) {
  { scoped_ptr<file::FileBase> create(file::FileBase::Open(path_, file::FileBase::kWrite)); }
  scoped_ptr<file::FileBase> file(file::FileBase::Open(path_, file::FileBase::kRead));
  ASSERT_TRUE(file.get() != NULL);
  FileTrailer trailer;
  EXPECT_FALSE(trailer.WriteToFile(file.get()));
  DataBlock block(Compression_Codec::kUnCompress);
  block.AddItem("k", "v");
  EXPECT_FALSE(block.WriteToFile(file.get()));
  // Each failed WriteToFile logs one warning: one for the trailer, one for the block.
  EXPECT_EQ(std::vector<std::string>({"WARNING: IO error : write fail",
                                      "WARNING: IO error : write fail"}),
            TakeRecords());
}

// ---------------------------------------------------------------------------
// Data index

TEST_F(SSTableInternalTest, DataIndexRoundTrip) {
  DataIndex empty;
  // An index without entries writes nothing, not even its magic.
  EXPECT_EQ("", empty.ToString());

  DataIndex writer;
  const struct {
    int stored_size;
    int image_size;
    std::string first_key;
  } kBlocks[] = {{100, 4100, "apple"}, {0, 0, ""}, {70000, 90000, std::string(300, 'k')},
                 {5, 4096, "zebra"}};
  for (const auto& b : kBlocks) writer.AddDataBlockInfo(b.stored_size, b.image_size, b.first_key);
  DataIndex reader;
  ASSERT_TRUE(reader.FromString(writer.ToString()));
  ASSERT_EQ(4, reader.GetBlockSize());
  EXPECT_EQ(0, reader.GetOffset(0));
  EXPECT_EQ(100, reader.GetOffset(1));
  EXPECT_EQ(100, reader.GetOffset(2));
  EXPECT_EQ(70100, reader.GetOffset(3));
  // Parsing again replaces the entries.
  ASSERT_TRUE(reader.FromString(writer.ToString()));
  EXPECT_EQ(4, reader.GetBlockSize());
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(SSTableInternalTest, GetOffsetOutOfRange) {
  DataIndex index;
  // On an empty index the failed check is logged and -1 is returned.
  EXPECT_EQ(-1, index.GetOffset(0));
  EXPECT_EQ(std::vector<std::string>({"FATAL: Check failed: index < block_info_.size(). "}),
            TakeRecords());
}

TEST_F(SSTableInternalTest, OffsetsAscendTo) {
  // Entries parsed from hand-made images, so that offsets may descend or be
  // negative.
  const auto entry = [](int64 offset) {
    // Each entry is an 8-byte offset, a 4-byte size of 0 and the one-byte key "k" with its length,
    // 14 bytes in all.
    std::string bytes = Block::WriteInt64(offset) + Block::WriteInt32(0);
    return bytes + Block::WriteVint(1) + "k";
  };
  const struct {
    std::vector<int64> offsets;
    int64 end;
    bool ascend;
  } kCases[] = {
      {{}, 0, true},          {{0}, 0, true},          {{0, 10, 10, 30}, 30, true},
      {{0, 10, 30}, 29, false}, {{0, 20, 10}, 40, false}, {{-1, 10}, 40, false},
  };
  for (const auto& c : kCases) {
    std::string image = "IDXBLK)+";
    for (int64 offset : c.offsets) image += entry(offset);
    DataIndex index;
    // The short-circuit leaves the empty case unparsed, so it checks a default index.
    ASSERT_TRUE(c.offsets.empty() || index.FromString(image));
    EXPECT_EQ(c.ascend, index.OffsetsAscendTo(c.end)) << c.offsets.size() << " " << c.end;
  }
  EXPECT_TRUE(TakeRecords().empty());
}

// Every block is given stored size 10, so offsets run 0, 10, 20 and so on. The index is parsed
// back from its image, so lookups run on parsed entries. The caller owns the returned index.
DataIndex* IndexWithFirstKeys(const std::vector<std::string>& keys) {
  DataIndex writer;
  for (const std::string& key : keys) writer.AddDataBlockInfo(10, 10, key);
  DataIndex* index = new DataIndex;
  EXPECT_TRUE(index->FromString(writer.ToString()));
  return index;
}

TEST_F(SSTableInternalTest, FindMinimalBlock) {
  scoped_ptr<DataIndex> three(IndexWithFirstKeys({"b", "d", "f"}));
  const std::pair<std::string, int> kThree[] = {
      {"", 0}, {"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 1}, {"f", 1}, {"g", 2}, {"\xFF", 2}};
  for (const auto& c : kThree) EXPECT_EQ(c.second, three->FindMinimalBlock(c.first)) << c.first;

  scoped_ptr<DataIndex> one(IndexWithFirstKeys({"m"}));
  for (const char* key : {"", "a", "m", "z"}) EXPECT_EQ(0, one->FindMinimalBlock(key)) << key;

  // Bytes compare as unsigned values; a proper prefix sorts first.
  scoped_ptr<DataIndex> bytes(IndexWithFirstKeys({"a", "ab", "\x7F", "\x80", "\xFF"}));
  const std::pair<std::string, int> kBytes[] = {
      {"ab", 0}, {"abc", 1}, {"\x7F", 1}, {"\x80", 2}, {Bytes("\x80\x00", 2), 3}, {"\xFF\xFF", 4}};
  for (const auto& c : kBytes) EXPECT_EQ(c.second, bytes->FindMinimalBlock(c.first));
}

// Keys that share their first bytes, end with zero bytes or differ only past
// the twelfth byte find the block a linear walk over the first keys finds.
TEST_F(SSTableInternalTest, FindMinimalBlockOfKeysSharingPrefixes) {
  const std::vector<std::string> first_keys = {
      "0000000010", "0000000020", "00000000200", Bytes("00000000200\0", 12),
      "000000002000", "0000000020000", "0000000020001", "00000000200010", "000000003"};
  scoped_ptr<DataIndex> index(IndexWithFirstKeys(first_keys));
  std::vector<std::string> probes = {"", "0", "00000000", "0000000010", "0000000015",
                                     Bytes("0000000020\0", 11), "00000000200000",
                                     "0000000020001", "00000000200011", "0000000030", "1"};
  probes.insert(probes.end(), first_keys.begin(), first_keys.end());
  for (const std::string& probe : probes) {
    // The last block whose first key is less than the probe, else 0.
    int expected = 0;
    for (size_t i = 0; i < first_keys.size(); ++i) {
      if (first_keys[i] < probe) expected = static_cast<int>(i);
    }
    EXPECT_EQ(expected, index->FindMinimalBlock(probe)) << probe.size() << " " << probe;
  }
}

TEST_F(SSTableInternalTest, DataIndexParseFailures) {
  DataIndex writer;
  writer.AddDataBlockInfo(10, 20, "first");
  // Drops the 8-byte magic, leaving one 18-byte entry: 8 offset, 4 size, 1 length byte and
  // "first".
  const std::string entry = writer.ToString().substr(8);
  const struct {
    std::string image;
    std::string record;
  } kCases[] = {
      {"", "ERROR: invalid data index header"},
      {"IDXBLK)", "ERROR: invalid data index header"},
      {"DATABLK*" + entry, "ERROR: invalid data index header"},
      {"IDXBLK)+" + entry.substr(0, 7), "ERROR: incomplete file, begin: 0x"},
      {"IDXBLK)+" + entry.substr(0, 11), "ERROR: incomplete file, begin: 0x"},
      {"IDXBLK)+" + entry.substr(0, 12), "ERROR: incomplete file, begin: 0x"},
      {"IDXBLK)+" + entry.substr(0, entry.size() - 1), "ERROR: incomplete file, begin: 0x"},
      {"IDXBLK)+" + entry.substr(0, 12) + "\xFF", "ERROR: incomplete file, begin: 0x"},
      {"IDXBLK)+" + entry.substr(0, 12) + "\x87\x70", "ERROR: incomplete file, begin: 0x"},
      {"IDXBLK)+" + entry.substr(0, 12) + "\x8C\x7F\xFF\xFF\xFF",
       "ERROR: incomplete file, begin: 0x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.image.size());
    DataIndex index;
    EXPECT_FALSE(index.FromString(c.image));
    const std::vector<std::string> records = TakeRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find(c.record)) << records[0];
  }
}

// ---------------------------------------------------------------------------
// File info

TEST_F(SSTableInternalTest, FileInfoWithoutUserEntries) {
  FileInfo writer;
  const std::string image = writer.ToString();
  // A default info writes a count of 4 and opens with the average key length entry holding 0.
  EXPECT_EQ(Bytes("\x00\x00\x00\x04\x11hfile.AVG_KEY_LEN\x01\x04\x00\x00\x00\x00", 27),
            image.substr(0, 27));
  FileInfo reader;
  // The stale entry shows that FromString clears meta_items before it parses.
  reader.meta_items.push_back(Item("stale", "entry"));
  ASSERT_TRUE(reader.FromString(image));
  EXPECT_TRUE(reader.meta_items.empty());
  EXPECT_EQ(image, reader.ToString());
}

TEST_F(SSTableInternalTest, ReservedKeysFromUserEntries) {
  FileInfo writer;
  writer.set_last_key("real last");
  writer.set_avg_key_len(7);
  writer.AddItem("a", "1");
  writer.AddItem("hfile.LASTKEY", "user last");
  // Reserved keys added as user entries update the parsed fields. A later entry wins over an
  // earlier one, and a value that is not a 4-byte int32 is skipped, so the key length stays 7.
  writer.AddItem("hfile.AVG_KEY_LEN", "abc");   // not an int32: stepped over
  writer.AddItem("hfile.AVG_VALUE_LEN", Bytes("\x00\x00\x01\x00", 4));
  writer.AddItem("hfile.COMPARATOR", "mine");
  writer.AddItem("a", "2");
  writer.AddItem("hfile.other", "x");
  FileInfo reader;
  ASSERT_TRUE(reader.FromString(writer.ToString()));
  EXPECT_EQ(std::vector<Item>({Item("a", "1"), Item("a", "2"), Item("hfile.other", "x")}),
            reader.meta_items);
  // The reserved entries that stood later replace the earlier ones.
  FileInfo expected;
  expected.set_last_key("user last");
  expected.set_avg_key_len(7);
  expected.set_avg_value_len(256);
  const std::string image = reader.ToString();
  // The count is 11: the 4 built-in entries plus the 7 added ones.
  EXPECT_EQ(Bytes("\x00\x00\x00\x0B", 4), image.substr(0, 4));
  std::string expected_image = expected.ToString();
  // The only difference from a plain info is the comparator, whose 41-byte default is swapped for
  // the 4-byte "mine".
  const std::string default_comparator = "\x29" "fileformat.util.Bytes$ByteArrayComparator";
  expected_image.replace(expected_image.find(default_comparator), default_comparator.size(),
                         "\x04mine");
  EXPECT_EQ(expected_image.substr(4), image.substr(4));
}

TEST_F(SSTableInternalTest, FileInfoParseFailures) {
  const std::string kBad[] = {
      "",
      Bytes("\x00\x00\x00", 3),
      Bytes("\x00\x00\x00\x01\xFF", 5),                    // negative key length
      Bytes("\x00\x00\x00\x01\x01k", 6),                   // no type byte
      Bytes("\x00\x00\x00\x01\x01k\x01", 7),               // no value length
      Bytes("\x00\x00\x00\x01\x01k\x01\x02v", 9),          // value cut short
      Bytes("\x00\x00\x00\x01\x01k\x01\x87\x70", 9),       // negative value length
      Bytes("\x00\x00\x00\x01\x01k\x01\x8B\x00\x00\x00\x00\x01v", 14),  // 5-byte vint
      Bytes("\x00\x00\x00\x01\x11hfile.AVG_KEY_LEN\x01\x04\x00\x00", 26),
  };
  for (const std::string& bad : kBad) {
    FileInfo info;
    EXPECT_FALSE(info.FromString(bad)) << bad.size();
  }
  // FileInfo parse failures log nothing, unlike the other pieces.
  EXPECT_TRUE(TakeRecords().empty());
  // The count does not bound the parse; any type byte is accepted.
  FileInfo info;
  // The parse reads "k" with type 7 and value "v", then "j" with type 0 and an empty value: 4 + 2
  // + 1 + 2 + 2 + 1 + 1 = 13 bytes.
  EXPECT_TRUE(info.FromString(Bytes("\x7F\x00\x00\x00\x01k\x07\x01v\x01j\x00\x00", 13)));
  EXPECT_EQ(std::vector<Item>({Item("k", "v"), Item("j", "")}), info.meta_items);
}

// ---------------------------------------------------------------------------
// Trailer

TEST_F(SSTableInternalTest, NewTrailerBytes) {
  // The default trailer holds both offsets at -1, the uncompressed codec 2 and version 1. It is 60
  // bytes: an 8-byte magic, three 8-byte and five 4-byte fields, laid out as in kOneRecordFile.
  FileTrailer trailer;
  EXPECT_EQ(Bytes("TRABLK\"$"
                  "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                  "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                  "\x00\x00\x00\x00"
                  "\x00\x00\x00\x00\x00\x00\x00\x00"
                  "\x00\x00\x00\x00"
                  "\x00\x00\x00\x00\x00\x00\x00\x00"
                  "\x00\x00\x00\x00"
                  "\x00\x00\x00\x02"
                  "\x00\x00\x00\x01",
                  60),
            trailer.ToString());
  // The builders' setters leave the meta index and the version alone; the
  // total is sign-extended.
  trailer.set_file_info_offset(1);
  trailer.set_data_index_offset(2);
  trailer.set_data_index_count(3);
  trailer.set_total_uncompressed_bytes(-2);
  trailer.set_entry_count(4);
  trailer.set_compression_codec(Compression_Codec::kSnappy);
  const std::string image = trailer.ToString();
  // Bytes 28 to 40 are the meta index offset and count, which stay zero.
  EXPECT_EQ(std::string(12, '\0'), image.substr(28, 12));
  EXPECT_EQ(Bytes("\x00\x00\x00\x01", 4), image.substr(56, 4));
  // The total at bytes 40 to 48 holds -2 as eight bytes.
  EXPECT_EQ("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", image.substr(40, 8));
  FileTrailer reader;
  ASSERT_TRUE(reader.FromString(image));
  EXPECT_EQ(1, reader.get_file_info_offset());
  EXPECT_EQ(2, reader.get_data_index_offset());
  EXPECT_EQ(3, reader.get_data_index_count());
  EXPECT_EQ(4, reader.get_entry_count());
  EXPECT_EQ(Compression_Codec::kSnappy, reader.get_compression_codec());
  EXPECT_EQ(image, reader.ToString());
}

TEST_F(SSTableInternalTest, TrailerParseFailures) {
  FileTrailer writer;
  writer.set_entry_count(9);
  // The entry count is set to 9, so a failed parse that still copied fields would show a nonzero
  // count.
  const std::string image = writer.ToString();
  std::string wrong_magic = image;
  // Byte 7 is the last byte of the magic.
  wrong_magic[7] = '%';
  const struct {
    std::string image;
    std::string record;
  } kCases[] = {
      {image.substr(0, 59), "ERROR: error size: 59"},
      {image + "x", "ERROR: error size: 61"},
      {"", "ERROR: error size: 0"},
      {wrong_magic, "ERROR: invalid block magic."},
  };
  for (const auto& c : kCases) {
    FileTrailer trailer;
    EXPECT_FALSE(trailer.FromString(c.image));
    // A failed parse leaves the fields at their defaults.
    EXPECT_EQ(0, trailer.get_entry_count());
    EXPECT_EQ(std::vector<std::string>({c.record}), TakeRecords());
  }
}

TEST_F(SSTableInternalTest, TrailerVersionIsNotChecked) {
  std::string image = FileTrailer().ToString();
  // Byte 59 is the last byte of the version and byte 55 the last byte of the codec.
  image[59] = 7;
  image[55] = 99;  // nor is the codec number
  FileTrailer trailer;
  ASSERT_TRUE(trailer.FromString(image));
  EXPECT_EQ(99, trailer.get_compression_codec());
  // Both odd values survive the round trip unchanged.
  EXPECT_EQ(image, trailer.ToString());
}

// ---------------------------------------------------------------------------
// Damaged images of every piece

// The sizes of the prefixes of `image` that parse.
template <class Piece, class... Args>
std::vector<size_t> PrefixesThatParse(const std::string& image, Args... args) {
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= image.size(); ++size) {
    // A fresh piece for each size, so what one parse leaves behind cannot affect the next.
    Piece piece(args...);
    if (piece.FromString(std::string(image.data(), size))) sizes.push_back(size);
  }
  return sizes;
}

TEST_F(SSTableInternalTest, OnlyWholeEntriesParse) {
  DataBlock block(Compression_Codec::kUnCompress);
  block.AddItem("key", "value");
  block.AddItem("k", "");
  // The two records take 16 and 9 bytes after the magic, so only 8, 24 and 33 bytes end on a
  // record boundary.
  EXPECT_EQ(std::vector<size_t>({8, 24, 33}),
            PrefixesThatParse<DataBlock>(block.ToString(), Compression_Codec::kUnCompress));
  DataIndex index;
  index.AddDataBlockInfo(1, 2, "first");
  index.AddDataBlockInfo(3, 4, "");
  // Entries of 8 + 4 + 1 + 5 = 18 and 8 + 4 + 1 = 13 bytes put the boundaries at 8, 26 and 39.
  EXPECT_EQ(std::vector<size_t>({8, 26, 39}), PrefixesThatParse<DataIndex>(index.ToString()));
  FileInfo info;
  info.AddItem("key", "value");
  // After the 4-byte count come the reserved entries of 24, 26, 60 and 16 bytes, then the 11-byte
  // user entry: 28, 54, 114, 130, 141.
  EXPECT_EQ(std::vector<size_t>({4, 28, 54, 114, 130, 141}),
            PrefixesThatParse<FileInfo>(info.ToString()));
  // A trailer parses only at exactly 60 bytes.
  EXPECT_EQ(std::vector<size_t>({60}), PrefixesThatParse<FileTrailer>(FileTrailer().ToString()));
}

// Parses every prefix of `image` and every one-byte change of it; none may
// read outside the image (AddressSanitizer watches) or stop the process.
template <class Piece, class... Args>
void ParseDamagedCopies(const std::string& image, Args... args) {
  for (size_t size = 0; size < image.size(); ++size) {
    Piece piece(args...);
    piece.FromString(std::string(image.data(), size));
  }
  for (size_t i = 0; i < image.size(); ++i) {
    // Each byte gets three changes: its lowest bit flipped, its top bit flipped, and all eight
    // bits flipped.
    for (int change : {0x01, 0x80, 0xFF}) {
      std::string damaged = image;
      damaged[i] = static_cast<char>(damaged[i] ^ change);
      Piece piece(args...);
      // The result is ignored; the check is only that parsing returns.
      piece.FromString(damaged);
    }
  }
}

TEST_F(SSTableInternalTest, DamagedImagesOfEveryPiece) {
  const std::string file(kOneRecordFile, kOneRecordFileSize);
  // The four slices follow the offsets traced in OneRecordFileByteForByte.
  ParseDamagedCopies<DataBlock>(file.substr(0, 24), Compression_Codec::kUnCompress);
  ParseDamagedCopies<FileInfo>(file.substr(24, 143));
  ParseDamagedCopies<DataIndex>(file.substr(167, 24));
  ParseDamagedCopies<FileTrailer>(file.substr(191));
  for (Compression_Codec::CompressionCodec codec : kAllCodecs) {
    DataBlock writer(codec);
    writer.AddItem("key", "value");
    writer.AddItem("another key", std::string(50, 'v'));
    ParseDamagedCopies<DataBlock>(writer.ToString(), codec);
  }
  // Error records are allowed, but none may start with FATAL, so no damaged image may trip a
  // check.
  for (const std::string& record : TakeRecords()) {
    EXPECT_NE(0u, record.find("FATAL")) << record;
  }
}

}  // namespace
}  // namespace sstable
}  // namespace file

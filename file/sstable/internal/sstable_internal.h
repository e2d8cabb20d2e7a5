// The pieces of a table file and their byte images.
//
// A table file is a run of data blocks, then the file info, the data index
// and a fixed 60-byte trailer (the block layout of HFile version 1):
//
//   data block 0 .. data block n-1   each compressed as a whole with the
//                                    trailer's codec (plain for kUnCompress)
//   file info                        at the trailer's file info offset
//   data index                       at the trailer's data index offset
//   trailer                          the last 60 bytes
//
// Integers are big-endian; lengths inside the file info and the data index
// are Hadoop variable-length integers (vints). There is no file header, no
// meta block and no meta index.
//
// Each piece builds its image in memory (ToString) or parses one
// (FromString); none of them opens, seeks or reads a file: the builders write
// the images in file order with WriteToFile, and the readers hand the byte
// ranges they read to FromString. Images given to FromString are outside
// input: every parser checks each field against what remains of the image,
// never reads beyond it, and returns false for a damaged image. A failed
// parse may leave part of what it read in the object; callers discard it.
//
// The pieces have no locks; each object serves one thread at a time, except
// that a parsed DataBlock may be read (GetKey, GetValue) from several threads
// at once.
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_INTERNAL_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_INTERNAL_H_

#include <stddef.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "base/string_piece.h"
#include "file/sstable/public/compression_codec.h"
#include "util/compression/compression.h"

namespace file {

class FileBase;

namespace sstable {

// A new codec object for `codec`, owned by the caller: "lzo", "zlib",
// "gzip" or "snappy" for kLzo, kZlib, kGzip and kSnappy; null for
// kUnCompress. Any other number is a fatal check ("not supported yet!"), as
// is a codec that cannot be made; the result is then null. A codec object
// serves one call at a time.
util::Compression* NewBlockCodec(Compression_Codec::CompressionCodec codec);

// The base of every piece: its image, its parser and the integer encodings
// shared by all of them.
class Block {
 public:
  Block() {}
  virtual ~Block() = 0;

  // The image to write. This base version gives an empty image.
  virtual std::string ToString() const;

  // Parses `image`; true on success. This base version gives false.
  virtual bool FromString(const std::string& image);

  // Writes ToString() to `file` (not owned). An empty image writes nothing
  // and gives true; a failed write logs the status text at WARNING and gives
  // false. (DataBlock has its own, which also fails when the block cannot be
  // compressed.)
  bool WriteToFile(file::FileBase* file);

  // Writes `image` to `file` as WriteToFile describes: for a writer that has
  // made the image already.
  static bool WriteImage(file::FileBase* file, const std::string& image);

  // The 4 or 8 bytes of `value`, most significant first.
  static std::string WriteInt32(int32 value);
  static std::string WriteInt64(int64 value);
  // The 1 to 5 bytes of the vint encoding of `value`.
  static std::string WriteVint(int32 value);

  // Read the big-endian integer or the vint at *cursor into *value and
  // advance *cursor past it. `end` is the end of the image: when the encoding
  // does not fit before it (or, for a vint, announces more than 4 bytes),
  // they give false and leave *cursor and *value unchanged.
  static bool ReadInt32(const char** cursor, const char* end, int32* value);
  static bool ReadInt64(const char** cursor, const char* end, int64* value);
  static bool ReadVint(const char** cursor, const char* end, int32* value);

 private:
  DISALLOW_COPY_AND_ASSIGN(Block);
};

// The block magics: exactly 8 characters each, no terminating zero byte.
class BlockInfo {
 public:
  enum Type { kData = 0, kIndex = 1, kMeta = 2, kTrailer = 3, kUnknown = 4 };

  static const size_t kMagicSize = 8;
  static const char kDataBlockMagic[kMagicSize];     // "DATABLK*"
  static const char kIndexBlockMagic[kMagicSize];    // "IDXBLK)+"
  static const char kMetaBlockMagic[kMagicSize];     // "METABLKc"
  static const char kTrailerBlockMagic[kMagicSize];  // TRABLK"$
};

// One data block: records (key, value) in the order added.
//
// Image before compression: the magic "DATABLK*", then per record the int32
// key length, the int32 value length, the key and the value. A block without
// records has an empty image. The stored block is the whole image compressed
// by the block's codec, or the image itself for kUnCompress.
//
// A block is used either for writing (AddItem, ToString, StoredImage or
// WriteToFile, ClearItems) or for reading (FromString, GetKey, GetValue).
class DataBlock : public Block {
 public:
  // Makes the codec object for `codec` with NewBlockCodec; kUnCompress has
  // none. After a failed fatal check the block stores its images plain.
  explicit DataBlock(Compression_Codec::CompressionCodec codec);
  ~DataBlock() override;

  // Appends one record to the image being built. A record whose key and
  // value are both empty is not added.
  void AddItem(const base::StringPiece& key, const base::StringPiece& value);

  // Empties the image being built so that the block can take the next one;
  // the parsed records stay.
  void ClearItems();

  // The size of the image being built.
  int64 GetUncompressedBufferSize() const { return buffer_.size(); }
  // The size of the stored image last made by ToString, StoredImage or
  // WriteToFile; 0 at first and after ClearItems.
  int64 GetCompressedBufferSize() const;
  // The number of records of the last parsed image.
  int GetDataItemSize() const;

  // Copies of the key and the value of parsed record `index`. An index that
  // is not below GetDataItemSize() is a fatal check; the result is then empty.
  std::string GetKey(size_t index) const;
  std::string GetValue(size_t index) const;
  // The key and the value of parsed record `index` in place: valid while
  // the block lives and is not parsed again. An index that is not below
  // GetDataItemSize() is a fatal check; the result is then empty.
  // (In line: a walk takes one per record.)
  base::StringPiece KeyPiece(size_t index) const {
    if (index >= data_items_.size()) return BadIndex(index);
    const DataItem& item = data_items_[index];
    return base::StringPiece(image_.data() + item.key_offset, item.key_size);
  }
  base::StringPiece ValuePiece(size_t index) const {
    if (index >= data_items_.size()) return BadIndex(index);
    const DataItem& item = data_items_[index];
    return base::StringPiece(image_.data() + item.key_offset + item.key_size, item.value_size);
  }
  // Sets *key and *value to the key and the value of parsed record `index`,
  // reusing their storage (what an iterator does at each step). An index that
  // is not below GetDataItemSize() is a fatal check; both are then emptied.
  void CopyRecord(size_t index, std::string* key, std::string* value) const;

  // The stored image of the records added. When the codec fails, logs
  // "compress failed!" at ERROR and gives an empty image.
  std::string ToString() const override;

  // Uncompresses `stored` with the block's codec ("uncompress failed!" at
  // ERROR and false when that fails) and parses the image. An image that does
  // not start with the magic logs "invalid data block header." at INFO and
  // gives false with the parsed records untouched; a record that does not fit
  // logs "not a complete data block, " and the positions at ERROR and gives
  // false. The magic alone is a block without records.
  bool FromString(const std::string& stored) override;

  // As FromString, but uncompresses with `codec` (not owned; null for plain
  // blocks) in place of the block's own codec. A reader that parses many
  // blocks makes its blocks with kUnCompress and shares one codec object
  // among them; calls that use one codec object must not overlap.
  bool FromString(const std::string& stored, util::Compression* codec);
  // As the one above, over the `size` bytes at `stored` (a reader's buffer,
  // which the block does not keep).
  bool FromString(const char* stored, size_t size, util::Compression* codec);

  // The reader's way to reuse a block's storage: sets the image from the
  // `size` bytes at `stored` (not kept), uncompressed with `codec` (not
  // owned; null for plain blocks), and parses it, with FromString's checks
  // and records. After a failure the block holds no records.
  bool Decode(const char* stored, size_t size, util::Compression* codec);
  // For a reader that reads a plain block straight into the block: room for
  // an image of `size` bytes, valid until the next call on the block, to be
  // filled and then parsed with ParseImage (FromString's checks and records;
  // after a failure the block holds no records).
  char* PrepareImage(size_t size);
  bool ParseImage();

  // The block's own codec object; null for kUnCompress.
  util::Compression* compression() const { return compression_.get(); }

  // Whether the key of parsed record `index` sorts before `key` (bytes as
  // unsigned values, a proper prefix first), compared in place. An index that
  // is not below GetDataItemSize() is a fatal check; the result is then false.
  bool KeyLess(size_t index, const std::string& key) const;
  // The first parsed record from `index` on whose key does not sort before
  // `key` (as KeyLess tells, record by record); GetDataItemSize() when there
  // is none. An index that is not below GetDataItemSize() is a fatal check;
  // the result is then GetDataItemSize().
  int FindNotLess(size_t index, const std::string& key) const;

  // How SearchImage ended.
  enum ImageSearchOutcome {
    kImageDamaged,      // ParseImage would fail on the image
    kImageAllKeysLess,  // every record's key sorts before the key, or none has
    kImageKeyGreater,   // the first record not before the key has a greater key
    kImageKeyFound,     // ... has the key itself
  };
  // Where the value of the record that SearchImage stopped at lies.
  struct ImageRecord {
    size_t value_offset;  // from the start of the image
    size_t value_size;
  };
  // Searches the image of a plain block (`size` bytes at `image`, as stored)
  // for the first record whose key does not sort before `key`, as
  // ParseImage followed by FindNotLess from record 0 would, and checks the
  // whole image as ParseImage does; for kImageKeyGreater and kImageKeyFound
  // *found tells where that record's value lies. Reads only the image and
  // `key`, writes only *found, allocates, locks and logs nothing: it may
  // search a block where it lies in a file's mapping, under a fault guard.
  static ImageSearchOutcome SearchImage(const char* image, size_t size, const std::string& key,
                                        ImageRecord* found);

  // The stored image of the records added, made now (what WriteToFile
  // writes), for a writer that collects several blocks before writing them:
  // valid until the next call on the block, not owned by the caller; null,
  // after "compress failed!" at ERROR, when the codec fails.
  const std::string* StoredImage();

  // Writes the stored image to `file` (not owned) as Block::WriteToFile does;
  // false, with nothing written, when the codec fails. Writers call it on the
  // DataBlock itself: Block::WriteToFile cannot tell a failed compression
  // from a block without records.
  bool WriteToFile(file::FileBase* file);

 private:
  // Where the key and the value of one parsed record lie in image_; the value
  // follows the key.
  struct DataItem {
    size_t key_offset;
    uint32 key_size;
    uint32 value_size;
  };

  // The fatal check of an accessor given an index past the parsed records;
  // an empty piece after it.
  base::StringPiece BadIndex(size_t index) const;
  // Sets *stored to the stored image and compressed_size_ to its size; false
  // (and an empty image) when the codec fails.
  bool MakeStoredImage(std::string* stored) const;
  // Parses the records of image_, which starts with the magic.
  bool ParseRecords();

  scoped_ptr<util::Compression> compression_;  // empty for kUnCompress
  std::vector<DataItem> data_items_;           // records of image_
  std::string image_;                          // the last parsed image
  std::string buffer_;                         // the image being built
  std::string stored_;                         // WriteToFile's compressed image
  mutable int64 compressed_size_;

  DISALLOW_COPY_AND_ASSIGN(DataBlock);
};

// The data index: one entry per data block, in file order.
//
// Image: the magic "IDXBLK)+", then per block the int64 file offset of its
// stored bytes, the int32 size of its uncompressed image, the vint length of
// its first key and the first key. An index without entries has an empty
// image. A block's stored size is the distance to the next block's offset
// (for the last block, to the file info offset).
class DataIndex : public Block {
 public:
  DataIndex();
  ~DataIndex() override;

  // Appends the entry of the next block: offset the sum of the stored sizes
  // passed before, `uncompress_data_size`, `first_key`.
  void AddDataBlockInfo(int compress_data_size, int uncompress_data_size,
                        const std::string& first_key);

  // The image of the entries added.
  std::string ToString() const override;
  // Writes that image to `file` (not owned) as Block::WriteToFile does, from
  // the index's own bytes rather than a copy.
  bool WriteToFile(file::FileBase* file);

  // Parses the entries of `image`, replacing those parsed before. A wrong
  // magic logs "invalid data index header" at ERROR, an entry that does not
  // fit (or an image of 4 GiB or more) "incomplete file, " and the
  // positions; both give false. The index keeps a copy of the image.
  bool FromString(const std::string& image) override;
  // For a reader that reads the image straight into the index: room for an
  // image of `size` bytes, valid until the next call on the index, to be
  // filled and then parsed with ParseImage (FromString's checks and records).
  char* PrepareImage(size_t size);
  bool ParseImage();

  // The number of parsed entries.
  int GetBlockSize() const;
  // The offset of parsed entry `index`. An index that is not below
  // GetBlockSize() is a fatal check; the result is then -1.
  int64 GetOffset(size_t index) const;
  // Whether the parsed offsets are at least 0 and each at most the next
  // one's, the last one at most `end`: the check of a file's index against
  // the data part it ends.
  bool OffsetsAscendTo(int64 end) const;

  // The block at which a search for `key` starts: the last block whose first
  // key is less than `key` (byte order), or 0 when there is none. The index
  // must hold at least one parsed entry. Keys are compared in the image.
  int FindMinimalBlock(const std::string& key) const;

 private:
  // One parsed entry, in 16 bytes: the first twelve bytes of its first key,
  // most significant first and padded with zero bytes, and where the entry
  // starts in image_. When two prefixes differ they order their keys as the
  // bytes do, so that keys sharing their first bytes are still ordered
  // without looking at the image.
  struct EntrySlot {
    uint64 prefix_high;  // key bytes 0 to 7
    uint32 prefix_low;   // key bytes 8 to 11
    uint32 entry_offset;
  };
  static_assert(sizeof(EntrySlot) == 16, "an index slot is 16 bytes");

  // Sets *high and *low to the prefix of the `size` bytes of key at `key`.
  static void PrefixOf(const char* key, size_t size, uint64* high, uint32* low);
  // As PrefixOf, for a key followed by at least 12 - `size` more readable
  // bytes (12 readable bytes from `key` on in all).
  static void PrefixInPlace(const char* key, size_t size, uint64* high, uint32* low);

  // Whether the first key of entry `index` sorts before `key`, whose prefix
  // is (`high`, `low`).
  bool FirstKeyLess(size_t index, const std::string& key, uint64 high, uint32 low) const;

  std::unique_ptr<char[]> image_;      // the last parsed image
  size_t image_size_;
  std::vector<EntrySlot> block_info_;  // parsed entries of image_
  // Whether the parsed offsets start at 0 or later and never go down, and
  // the last of them (0 without entries): OffsetsAscendTo's answer.
  bool offsets_ascend_;
  int64 last_block_offset_;
  std::string buffer_;                     // the image being built
  int64 last_offset_;                      // offset of the next entry added

  DISALLOW_COPY_AND_ASSIGN(DataIndex);
};

// The file info: the table's averages, comparator name and last key, then
// the user metadata.
//
// Image: the int32 entry count, then per entry the vint key length, the key,
// the type byte 0x01, the vint value length and the value. The four reserved
// entries come first (AVG_KEY_LEN and AVG_VALUE_LEN with 4-byte int32 values,
// COMPARATOR, LASTKEY), then the user entries in the order added.
class FileInfo : public Block {
 public:
  // "hfile." and the reserved keys made from it, built while the library
  // loads.
  static const std::string RESERVED_PREFIX;
  static const std::string AVG_KEY_LEN;
  static const std::string AVG_VALUE_LEN;
  static const std::string COMPARATOR;
  static const std::string LASTKEY;

  FileInfo();
  ~FileInfo() override;

  // Appends a user entry.
  void AddItem(const std::string& key, const std::string& value);

  void set_last_key(const std::string& last_key) { last_key_ = last_key; }
  void set_avg_key_len(int32 avg_key_len) { avg_key_len_ = avg_key_len; }
  void set_avg_value_len(int32 avg_value_len) { avg_value_len_ = avg_value_len; }

  // The image: count, reserved entries, user entries.
  std::string ToString() const override;

  // Parses `image`: the reserved entries set the fields (a later one replaces
  // an earlier one; an average is taken only from a 4-byte value), every
  // other entry goes to meta_items. False, without a record, when a field
  // does not fit in the image.
  bool FromString(const std::string& image) override;

  // The user entries of the last parsed image, in file order.
  std::vector<std::pair<std::string, std::string> > meta_items;

 private:
  int32 item_num_;
  std::string last_key_;
  int32 avg_key_len_;
  int32 avg_value_len_;
  std::string comparator_;
  std::string buffer_;  // the user entries added, encoded

  DISALLOW_COPY_AND_ASSIGN(FileInfo);
};

// The 60-byte trailer: the magic TRABLK"$, then int64 file info offset,
// int64 data index offset, int32 data index count, int64 meta index offset,
// int32 meta index count, int64 total uncompressed bytes, int32 entry count,
// int32 codec number, int32 version.
class FileTrailer : public Block {
 public:
  static const int32 kCurrentVersion = 1;

  FileTrailer();
  ~FileTrailer() override;

  static int TrailerSize() { return 60; }

  int64 get_file_info_offset() const { return file_info_offset_; }
  int64 get_data_index_offset() const { return data_index_offset_; }
  int64 get_meta_index_offset() const { return meta_index_offset_; }
  int32 get_data_index_count() const { return data_index_count_; }
  int32 get_entry_count() const { return entry_count_; }
  // The number as stored; it need not be one of the enumerators.
  Compression_Codec::CompressionCodec get_compression_codec() const {
    return static_cast<Compression_Codec::CompressionCodec>(compression_codec_);
  }

  void set_file_info_offset(int64 offset) { file_info_offset_ = offset; }
  void set_data_index_offset(int64 offset) { data_index_offset_ = offset; }
  void set_data_index_count(int32 count) { data_index_count_ = count; }
  // The 64-bit field holds `bytes` sign-extended.
  void set_total_uncompressed_bytes(int32 bytes) { total_uncompressed_bytes_ = bytes; }
  void set_entry_count(int32 count) { entry_count_ = count; }
  void set_compression_codec(int32 codec) { compression_codec_ = codec; }

  // The 60-byte image.
  std::string ToString() const override;

  // Parses a 60-byte image. Another size logs "error size: " and the size at
  // ERROR, a wrong magic "invalid block magic."; both give false and leave
  // the fields unchanged. No field is checked.
  bool FromString(const std::string& image) override;

 private:
  int64 file_info_offset_;
  int64 data_index_offset_;
  int32 data_index_count_;
  int64 meta_index_offset_;
  int32 meta_index_count_;
  int64 total_uncompressed_bytes_;
  int32 entry_count_;
  int32 compression_codec_;
  int32 version_;

  DISALLOW_COPY_AND_ASSIGN(FileTrailer);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_INTERNAL_H_

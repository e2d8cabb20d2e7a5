#include "file/sstable/internal/sstable_internal.h"

#include <string.h>

#include "base/byte_order.h"
#include "base/logging.h"
#include "base/string_util.h"
#include "file/file_base.h"

namespace file {
namespace sstable {

namespace {

// The 4 bytes of `value` at `out`, most significant first.
void PutBigEndian32(uint32 value, char* out) {
  out[0] = static_cast<char>(value >> 24);
  out[1] = static_cast<char>(value >> 16);
  out[2] = static_cast<char>(value >> 8);
  out[3] = static_cast<char>(value);
}

const char kDefaultComparator[] = "fileformat.util.Bytes$ByteArrayComparator";
const char kFileInfoItemType = 0x01;

bool HasMagic(const char* image, size_t size, const char* magic) {
  return size >= BlockInfo::kMagicSize && memcmp(image, magic, BlockInfo::kMagicSize) == 0;
}

bool HasMagic(const std::string& image, const char* magic) {
  return HasMagic(image.data(), image.size(), magic);
}

// Reads a length of at least 0 at *cursor that must be followed by that many
// bytes before `end`; advances *cursor past the length only.
bool ReadVintLength(const char** cursor, const char* end, int32* length) {
  const char* pos = *cursor;
  int32 value;
  if (!Block::ReadVint(&pos, end, &value) || value < 0 || value > end - pos) {
    return false;
  }
  *cursor = pos;
  *length = value;
  return true;
}

// The big-endian int32 at `pos`, which has 4 bytes, decoded in line (the
// parse of a data block decodes two per record).
inline int32 LoadInt32(const char* pos) {
  uint32 big_endian;
  memcpy(&big_endian, pos, sizeof(big_endian));
  return static_cast<int32>(be32toh(big_endian));
}

// Sets *key_size and *value_size to the lengths of the data block record at
// `pos`; false when they are negative or the record does not fit before
// `end`. Both lengths are checked at once: a negative length, read unsigned,
// fits no image.
inline bool RecordLengths(const char* pos, const char* end, uint64* key_size,
                          uint64* value_size) {
  const uint64 left = static_cast<uint64>(end - pos);
  *key_size = left >= 8 ? static_cast<uint32>(LoadInt32(pos)) : ~0ull;
  *value_size = left >= 8 ? static_cast<uint32>(LoadInt32(pos + 4)) : ~0ull;
  return *key_size <= 0x7FFFFFFFu && *value_size <= 0x7FFFFFFFu &&
         *key_size + *value_size <= left - 8;
}

// The big-endian int64 at `pos`, which has 8 bytes, decoded in line.
inline int64 LoadInt64(const char* pos) {
  uint64 big_endian;
  memcpy(&big_endian, pos, sizeof(big_endian));
  return static_cast<int64>(be64toh(big_endian));
}

// Byte order of two keys (bytes unsigned, a proper prefix first): below 0,
// 0 or above 0. Keys are short and compared often (every record a seek
// walks over): eight bytes at a time in line, without a call.
inline int KeyOrder(const char* a, size_t a_size, const char* b, size_t b_size) {
  const size_t common = a_size < b_size ? a_size : b_size;
  size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    uint64 a_word;
    uint64 b_word;
    memcpy(&a_word, a + i, sizeof(a_word));
    memcpy(&b_word, b + i, sizeof(b_word));
    if (a_word != b_word) return be64toh(a_word) < be64toh(b_word) ? -1 : 1;
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<uint8>(a[i]) < static_cast<uint8>(b[i]) ? -1 : 1;
  }
  return a_size < b_size ? -1 : (a_size > b_size ? 1 : 0);
}

// Appends one file-info entry.
void AppendFileInfoItem(const std::string& key, const std::string& value,
                        std::string* image) {
  image->append(Block::WriteVint(static_cast<int32>(key.size())));
  image->append(key);
  image->push_back(kFileInfoItemType);
  image->append(Block::WriteVint(static_cast<int32>(value.size())));
  image->append(value);
}

// The text of the parse position and the end of an image in error records.
std::string PositionText(const char* pos, const char* end) {
  return StringPrintf("begin: %p, end: %p", static_cast<const void*>(pos),
                      static_cast<const void*>(end));
}

}  // namespace

// ---------------------------------------------------------------------------
// Codec objects

util::Compression* NewBlockCodec(Compression_Codec::CompressionCodec codec) {
  const char* name = NULL;
  switch (codec) {
    case Compression_Codec::kLzo:
      name = "lzo";
      break;
    case Compression_Codec::kZlib:
      name = "zlib";
      break;
    case Compression_Codec::kGzip:
      name = "gzip";
      break;
    case Compression_Codec::kSnappy:
      name = "snappy";
      break;
    case Compression_Codec::kUnCompress:
      return NULL;
    default:
      CHECK(false) << "not supported yet!";
      return NULL;
  }
  util::Compression* compression = util::Compression::GetCompressionAlgorithm(name);
  // The check names the data block's member, which holds the object.
  LOG_IF(FATAL, compression == NULL)
      << "Check failed: compression_.get(). invalid compression algorithm: " << name;
  if (compression != NULL) VLOG(5) << "compression algorithm for the data block: " << name;
  return compression;
}

// ---------------------------------------------------------------------------
// Block

Block::~Block() {}

std::string Block::ToString() const { return std::string(); }

bool Block::FromString(const std::string&) { return false; }

bool Block::WriteToFile(file::FileBase* file) { return WriteImage(file, ToString()); }

bool Block::WriteImage(file::FileBase* file, const std::string& image) {
  if (image.empty()) return true;
  const file::Status status = file->Write(image.data(), image.size());
  if (!status.ok()) {
    LOG(WARNING) << status.ToString();
    return false;
  }
  return true;
}

std::string Block::WriteInt32(int32 value) { return IntToBytes(value); }

std::string Block::WriteInt64(int64 value) { return Int64ToBytes(value); }

std::string Block::WriteVint(int32 value) {
  if (value >= -112 && value <= 127) return std::string(1, static_cast<char>(value));
  // The first byte counts the bytes of the magnitude (the one's complement
  // of a negative value), which follow it most significant first.
  int first = -112;
  uint32 magnitude = static_cast<uint32>(value);
  if (value < 0) {
    magnitude = ~magnitude;
    first = -120;
  }
  int size = 0;
  for (uint32 rest = magnitude; rest != 0; rest >>= 8) ++size;
  std::string encoded(1, static_cast<char>(first - size));
  for (int i = size - 1; i >= 0; --i) {
    encoded.push_back(static_cast<char>((magnitude >> (8 * i)) & 0xFF));
  }
  return encoded;
}

bool Block::ReadInt32(const char** cursor, const char* end, int32* value) {
  if (end - *cursor < 4) return false;
  *value = BytesToInt(cursor);
  return true;
}

bool Block::ReadInt64(const char** cursor, const char* end, int64* value) {
  if (end - *cursor < 8) return false;
  *value = BytesToInt64(cursor);
  return true;
}

bool Block::ReadVint(const char** cursor, const char* end, int32* value) {
  const char* pos = *cursor;
  if (end - pos < 1) return false;
  const int first = static_cast<int8>(*pos++);
  if (first >= -112) {
    *value = first;
    *cursor = pos;
    return true;
  }
  const bool negative = first < -120;
  const int size = negative ? -first - 120 : -first - 112;
  if (size > 4 || size > end - pos) return false;
  uint32 magnitude = 0;
  for (int i = 0; i < size; ++i) {
    magnitude = (magnitude << 8) | static_cast<uint8>(pos[i]);
  }
  *value = static_cast<int32>(negative ? ~magnitude : magnitude);
  *cursor = pos + size;
  return true;
}

// ---------------------------------------------------------------------------
// BlockInfo

const size_t BlockInfo::kMagicSize;
const char BlockInfo::kDataBlockMagic[kMagicSize] = {'D', 'A', 'T', 'A', 'B', 'L', 'K', '*'};
const char BlockInfo::kIndexBlockMagic[kMagicSize] = {'I', 'D', 'X', 'B', 'L', 'K', ')', '+'};
const char BlockInfo::kMetaBlockMagic[kMagicSize] = {'M', 'E', 'T', 'A', 'B', 'L', 'K', 'c'};
const char BlockInfo::kTrailerBlockMagic[kMagicSize] = {'T', 'R', 'A', 'B', 'L', 'K', '"', '$'};

// ---------------------------------------------------------------------------
// DataBlock

DataBlock::DataBlock(Compression_Codec::CompressionCodec codec)
    : compression_(NewBlockCodec(codec)), compressed_size_(0) {}

DataBlock::~DataBlock() {}

void DataBlock::AddItem(const base::StringPiece& key, const base::StringPiece& value) {
  if (key.empty() && value.empty()) return;
  if (buffer_.empty()) buffer_.append(BlockInfo::kDataBlockMagic, BlockInfo::kMagicSize);
  // One growth of the image, then the record written in place.
  const size_t start = buffer_.size();
  buffer_.resize(start + 8 + key.size() + value.size());
  char* const record = &buffer_[start];
  PutBigEndian32(static_cast<uint32>(key.size()), record);
  PutBigEndian32(static_cast<uint32>(value.size()), record + 4);
  if (!key.empty()) memcpy(record + 8, key.data(), key.size());
  if (!value.empty()) memcpy(record + 8 + key.size(), value.data(), value.size());
}

void DataBlock::ClearItems() {
  buffer_.clear();
  compressed_size_ = 0;
}

int64 DataBlock::GetCompressedBufferSize() const { return compressed_size_; }

int DataBlock::GetDataItemSize() const { return static_cast<int>(data_items_.size()); }

std::string DataBlock::GetKey(size_t index) const { return KeyPiece(index).as_string(); }

std::string DataBlock::GetValue(size_t index) const { return ValuePiece(index).as_string(); }

base::StringPiece DataBlock::BadIndex(size_t index) const {
  CHECK(index < data_items_.size() && !data_items_.empty())
      << index << ", " << data_items_.size();
  return base::StringPiece();
}

void DataBlock::CopyRecord(size_t index, std::string* key, std::string* value) const {
  CHECK(index < data_items_.size() && !data_items_.empty())
      << index << ", " << data_items_.size();
  if (index >= data_items_.size()) {
    key->clear();
    value->clear();
    return;
  }
  const DataItem& item = data_items_[index];
  const char* const record = image_.data() + item.key_offset;
  // The records of a table tend to be of one size: resizing to the size held
  // already costs nothing, and plain copies follow.
  key->resize(item.key_size);
  value->resize(item.value_size);
  memcpy(&(*key)[0], record, item.key_size);
  memcpy(&(*value)[0], record + item.key_size, item.value_size);
}

bool DataBlock::KeyLess(size_t index, const std::string& key) const {
  CHECK(index < data_items_.size() && !data_items_.empty())
      << index << ", " << data_items_.size();
  if (index >= data_items_.size()) return false;
  const DataItem& item = data_items_[index];
  return KeyOrder(image_.data() + item.key_offset, item.key_size, key.data(), key.size()) < 0;
}

int DataBlock::FindNotLess(size_t index, const std::string& key) const {
  CHECK(index < data_items_.size() && !data_items_.empty())
      << index << ", " << data_items_.size();
  if (index >= data_items_.size()) return GetDataItemSize();
  const char* const image = image_.data();
  for (; index < data_items_.size(); ++index) {
    const DataItem& item = data_items_[index];
    if (KeyOrder(image + item.key_offset, item.key_size, key.data(), key.size()) >= 0) break;
  }
  return static_cast<int>(index);
}

DataBlock::ImageSearchOutcome DataBlock::SearchImage(const char* image, size_t size,
                                                     const std::string& key,
                                                     ImageRecord* found) {
  if (!HasMagic(image, size, BlockInfo::kDataBlockMagic)) return kImageDamaged;
  const char* const end = image + size;
  const char* pos = image + BlockInfo::kMagicSize;
  ImageSearchOutcome outcome = kImageAllKeysLess;
  // The records after the one found are walked too, with the checks of
  // ParseRecords: a block that would not parse is not searched either.
  while (pos < end) {
    uint64 key_size;
    uint64 value_size;
    if (!RecordLengths(pos, end, &key_size, &value_size)) return kImageDamaged;
    const char* const field = pos + 8;
    if (outcome == kImageAllKeysLess) {
      const int order = KeyOrder(field, key_size, key.data(), key.size());
      if (order >= 0) {
        outcome = order == 0 ? kImageKeyFound : kImageKeyGreater;
        found->value_offset = static_cast<size_t>(field + key_size - image);
        found->value_size = static_cast<size_t>(value_size);
      }
    }
    pos = field + key_size + value_size;
  }
  return outcome;
}

bool DataBlock::MakeStoredImage(std::string* stored) const {
  bool ok = true;
  if (compression_.get() == NULL) {
    *stored = buffer_;
  } else if (!compression_->Compress(buffer_.data(), buffer_.size(), stored)) {
    LOG(ERROR) << "compress failed!";
    stored->clear();
    ok = false;
  }
  compressed_size_ = stored->size();
  return ok;
}

std::string DataBlock::ToString() const {
  std::string stored;
  MakeStoredImage(&stored);
  return stored;
}

const std::string* DataBlock::StoredImage() {
  // A plain block is stored as the image being built; a compressed one goes
  // through a buffer kept for the next block.
  if (compression_.get() == NULL) {
    compressed_size_ = buffer_.size();
    return &buffer_;
  }
  return MakeStoredImage(&stored_) ? &stored_ : NULL;
}

bool DataBlock::WriteToFile(file::FileBase* file) {
  const std::string* const stored = StoredImage();
  return stored != NULL && WriteImage(file, *stored);
}

bool DataBlock::FromString(const std::string& stored) {
  return FromString(stored, compression_.get());
}

bool DataBlock::FromString(const std::string& stored, util::Compression* codec) {
  return FromString(stored.data(), stored.size(), codec);
}

bool DataBlock::FromString(const char* stored, size_t size, util::Compression* codec) {
  std::string uncompressed;
  if (codec != NULL && !codec->Uncompress(stored, size, &uncompressed)) {
    LOG(ERROR) << "uncompress failed!";
    return false;
  }
  const char* image = codec != NULL ? uncompressed.data() : stored;
  const size_t image_size = codec != NULL ? uncompressed.size() : size;
  if (!HasMagic(image, image_size, BlockInfo::kDataBlockMagic)) {
    LOG(INFO) << "invalid data block header.";
    return false;
  }
  if (codec != NULL) {
    image_.swap(uncompressed);
  } else {
    image_.assign(stored, size);
  }
  return ParseRecords();
}

bool DataBlock::Decode(const char* stored, size_t size, util::Compression* codec) {
  if (codec == NULL) {
    image_.assign(stored, size);
  } else if (!codec->Uncompress(stored, size, &image_)) {
    LOG(ERROR) << "uncompress failed!";
    data_items_.clear();
    return false;
  }
  return ParseImage();
}

char* DataBlock::PrepareImage(size_t size) {
  // A block reused for blocks of one size resizes for nothing.
  image_.resize(size);
  return size == 0 ? NULL : &image_[0];
}

bool DataBlock::ParseImage() {
  if (!HasMagic(image_, BlockInfo::kDataBlockMagic)) {
    LOG(INFO) << "invalid data block header.";
    data_items_.clear();
    return false;
  }
  if (ParseRecords()) return true;
  data_items_.clear();
  return false;
}

bool DataBlock::ParseRecords() {
  data_items_.clear();
  const char* const begin = image_.data();
  const char* const end = begin + image_.size();
  const char* pos = begin + BlockInfo::kMagicSize;
  while (pos < end) {
    uint64 key_size;
    uint64 value_size;
    if (!RecordLengths(pos, end, &key_size, &value_size)) {
      LOG(ERROR) << "not a complete data block, " << PositionText(pos, end);
      return false;
    }
    const uint64 record = 8 + key_size + value_size;
    // The records of a block tend to be of one size: room for as many as the
    // first one's size fits in the image saves growing the vector record by
    // record (at most one entry per 8 bytes of image).
    if (data_items_.empty()) {
      data_items_.reserve((static_cast<uint64>(end - pos) + record - 1) / record);
    }
    // Filled field by field in place: an item built aside and copied whole
    // makes the copy wait on the stores of its parts.
    data_items_.emplace_back();
    DataItem& item = data_items_.back();
    item.key_offset = static_cast<size_t>(pos + 8 - begin);
    item.key_size = static_cast<uint32>(key_size);
    item.value_size = static_cast<uint32>(value_size);
    pos += record;
  }
  return true;
}

// ---------------------------------------------------------------------------
// DataIndex

DataIndex::DataIndex()
    : image_size_(0), offsets_ascend_(true), last_block_offset_(0), last_offset_(0) {}

DataIndex::~DataIndex() {}

void DataIndex::AddDataBlockInfo(int compress_data_size, int uncompress_data_size,
                                 const std::string& first_key) {
  if (buffer_.empty()) buffer_.append(BlockInfo::kIndexBlockMagic, BlockInfo::kMagicSize);
  buffer_.append(WriteInt64(last_offset_));
  buffer_.append(WriteInt32(uncompress_data_size));
  buffer_.append(WriteVint(static_cast<int32>(first_key.size())));
  buffer_.append(first_key);
  last_offset_ += compress_data_size;
}

std::string DataIndex::ToString() const { return buffer_; }

bool DataIndex::WriteToFile(file::FileBase* file) { return WriteImage(file, buffer_); }

bool DataIndex::FromString(const std::string& image) {
  char* const copy = PrepareImage(image.size());
  if (!image.empty()) memcpy(copy, image.data(), image.size());
  return ParseImage();
}

char* DataIndex::PrepareImage(size_t size) {
  // Not zeroed first: the caller fills it.
  image_.reset(size == 0 ? NULL : new char[size]);
  image_size_ = size;
  return image_.get();
}

bool DataIndex::ParseImage() {
  if (!HasMagic(image_.get(), image_size_, BlockInfo::kIndexBlockMagic)) {
    LOG(ERROR) << "invalid data index header";
    return false;
  }
  block_info_.clear();
  offsets_ascend_ = true;
  last_block_offset_ = 0;
  const char* const begin = image_.get();
  const char* const end = begin + image_size_;
  const char* pos = begin + BlockInfo::kMagicSize;
  if (image_size_ > 0xFFFFFFFFu) {
    LOG(ERROR) << "incomplete file, " << PositionText(pos, end);
    return false;
  }
  // Entries are at least 13 bytes: the slots are reserved once.
  block_info_.reserve(image_size_ / 13);
  // The offsets are checked to ascend from 0 as they are read, so that
  // OffsetsAscendTo need not walk the entries again.
  int64 previous = 0;
  bool ascending = true;
  while (pos < end) {
    const char* const entry = pos;
    int64 offset;
    int32 key_size;
    // Keys up to 127 bytes have a one-byte length: such an entry whose key
    // fits is taken at once; any other goes through the checked reads.
    const int8 short_size = end - pos > 12 ? static_cast<int8>(pos[12]) : -1;
    if (short_size >= 0 && short_size <= end - pos - 13) {
      offset = LoadInt64(pos);
      key_size = short_size;
      pos += 13;
    } else {
      int32 data_size;
      if (!ReadInt64(&pos, end, &offset) || !ReadInt32(&pos, end, &data_size) ||
          !ReadVintLength(&pos, end, &key_size)) {
        LOG(ERROR) << "incomplete file, " << PositionText(pos, end);
        return false;
      }
    }
    ascending = ascending && offset >= previous;
    previous = offset;
    // Filled in place, as the items of a data block.
    block_info_.emplace_back();
    EntrySlot& slot = block_info_.back();
    slot.entry_offset = static_cast<uint32>(entry - begin);
    if (end - pos >= 12) {
      PrefixInPlace(pos, key_size, &slot.prefix_high, &slot.prefix_low);
    } else {
      PrefixOf(pos, key_size, &slot.prefix_high, &slot.prefix_low);
    }
    pos += key_size;
  }
  offsets_ascend_ = ascending;
  last_block_offset_ = previous;
  return true;
}

int DataIndex::GetBlockSize() const { return static_cast<int>(block_info_.size()); }

int64 DataIndex::GetOffset(size_t index) const {
  CHECK(index < block_info_.size());
  if (index >= block_info_.size()) return -1;
  return LoadInt64(image_.get() + block_info_[index].entry_offset);
}

bool DataIndex::OffsetsAscendTo(int64 end) const {
  return block_info_.empty() || (offsets_ascend_ && last_block_offset_ <= end);
}

void DataIndex::PrefixInPlace(const char* key, size_t size, uint64* high, uint32* low) {
  // Both words are loaded whole and the bytes past the key cleared: a key
  // copied into a padded buffer first would make the loads wait on the
  // copy's stores.
  uint64 high_word;
  uint32 low_word;
  memcpy(&high_word, key, sizeof(high_word));
  memcpy(&low_word, key + sizeof(high_word), sizeof(low_word));
  high_word = be64toh(high_word);
  low_word = be32toh(low_word);
  if (size < 12) {
    if (size <= 8) {
      low_word = 0;
      if (size < 8) high_word = size == 0 ? 0 : high_word & (~0ull << (64 - 8 * size));
    } else {
      low_word &= ~0u << (32 - 8 * (size - 8));
    }
  }
  *high = high_word;
  *low = low_word;
}

void DataIndex::PrefixOf(const char* key, size_t size, uint64* high, uint32* low) {
  char padded[12] = {0};
  memcpy(padded, key, size < sizeof(padded) ? size : sizeof(padded));
  memcpy(high, padded, sizeof(*high));
  memcpy(low, padded + sizeof(*high), sizeof(*low));
  *high = be64toh(*high);
  *low = be32toh(*low);
}

bool DataIndex::FirstKeyLess(size_t index, const std::string& key, uint64 high,
                             uint32 low) const {
  const EntrySlot& slot = block_info_[index];
  if (slot.prefix_high != high) return slot.prefix_high < high;
  if (slot.prefix_low != low) return slot.prefix_low < low;
  // The entry was checked at parse: its key length and key fit. Lengths up
  // to 127 are the one byte of their vint.
  const char* pos = image_.get() + slot.entry_offset + 12;
  int32 key_size = static_cast<int8>(*pos);
  if (key_size >= 0) {
    ++pos;
  } else {
    ReadVint(&pos, image_.get() + image_size_, &key_size);
  }
  return KeyOrder(pos, key_size, key.data(), key.size()) < 0;
}

int DataIndex::FindMinimalBlock(const std::string& key) const {
  uint64 high;
  uint32 low;
  PrefixOf(key.data(), key.size(), &high, &low);
  int begin = 0;
  int end = GetBlockSize() - 1;
  int mid = 0;
  while (begin <= end) {
    mid = (begin + end) / 2;
    VLOG(6) << "begin: " << begin << "; mid: " << mid << "; end: " << end;
    if (FirstKeyLess(mid, key, high, low)) {
      begin = mid + 1;
    } else {
      end = mid - 1;
    }
  }
  if (FirstKeyLess(mid, key, high, low)) return mid;
  return mid == 0 ? 0 : mid - 1;
}

// ---------------------------------------------------------------------------
// FileInfo

// Built in this order while the library loads: the prefix first.
const std::string FileInfo::RESERVED_PREFIX = "hfile.";
const std::string FileInfo::AVG_KEY_LEN = FileInfo::RESERVED_PREFIX + "AVG_KEY_LEN";
const std::string FileInfo::AVG_VALUE_LEN = FileInfo::RESERVED_PREFIX + "AVG_VALUE_LEN";
const std::string FileInfo::COMPARATOR = FileInfo::RESERVED_PREFIX + "COMPARATOR";
const std::string FileInfo::LASTKEY = FileInfo::RESERVED_PREFIX + "LASTKEY";

FileInfo::FileInfo()
    : item_num_(4), avg_key_len_(0), avg_value_len_(0), comparator_(kDefaultComparator) {}

FileInfo::~FileInfo() {}

void FileInfo::AddItem(const std::string& key, const std::string& value) {
  AppendFileInfoItem(key, value, &buffer_);
  ++item_num_;
}

std::string FileInfo::ToString() const {
  std::string image = WriteInt32(item_num_);
  AppendFileInfoItem(AVG_KEY_LEN, WriteInt32(avg_key_len_), &image);
  AppendFileInfoItem(AVG_VALUE_LEN, WriteInt32(avg_value_len_), &image);
  AppendFileInfoItem(COMPARATOR, comparator_, &image);
  AppendFileInfoItem(LASTKEY, last_key_, &image);
  image.append(buffer_);
  return image;
}

bool FileInfo::FromString(const std::string& image) {
  const char* const begin = image.data();
  const char* const end = begin + image.size();
  const char* pos = begin;
  if (!ReadInt32(&pos, end, &item_num_)) return false;
  meta_items.clear();
  while (pos < end) {
    VLOG(7) << "BEGIN:" << (pos - begin);
    int32 key_size;
    if (!ReadVintLength(&pos, end, &key_size)) return false;
    const std::string key(pos, key_size);
    pos += key_size;
    // The type byte, whatever its value.
    if (end - pos < 1) return false;
    ++pos;
    int32 value_size;
    if (!ReadVintLength(&pos, end, &value_size)) return false;
    const char* value = pos;
    pos += value_size;
    if (key == AVG_KEY_LEN || key == AVG_VALUE_LEN) {
      // An average is an int32; a value of another length (a user entry
      // under the same key) is stepped over.
      if (value_size != 4) continue;
      const bool is_key = key == AVG_KEY_LEN;
      int32* average = is_key ? &avg_key_len_ : &avg_value_len_;
      ReadInt32(&value, pos, average);
      VLOG(7) << (is_key ? "avg key len: " : "avg value len: ") << *average;
    } else if (key == COMPARATOR) {
      comparator_.assign(value, value_size);
      VLOG(7) << "comparator: " << comparator_;
    } else if (key == LASTKEY) {
      last_key_.assign(value, value_size);
      VLOG(7) << "last key: " << last_key_;
    } else {
      meta_items.push_back(std::make_pair(key, std::string(value, value_size)));
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// FileTrailer

const int32 FileTrailer::kCurrentVersion;

FileTrailer::FileTrailer()
    : file_info_offset_(-1),
      data_index_offset_(-1),
      data_index_count_(0),
      meta_index_offset_(0),
      meta_index_count_(0),
      total_uncompressed_bytes_(0),
      entry_count_(0),
      compression_codec_(Compression_Codec::kUnCompress),
      version_(kCurrentVersion) {}

FileTrailer::~FileTrailer() {}

std::string FileTrailer::ToString() const {
  std::string image(BlockInfo::kTrailerBlockMagic, BlockInfo::kMagicSize);
  image.append(WriteInt64(file_info_offset_));
  image.append(WriteInt64(data_index_offset_));
  image.append(WriteInt32(data_index_count_));
  image.append(WriteInt64(meta_index_offset_));
  image.append(WriteInt32(meta_index_count_));
  image.append(WriteInt64(total_uncompressed_bytes_));
  image.append(WriteInt32(entry_count_));
  image.append(WriteInt32(compression_codec_));
  image.append(WriteInt32(version_));
  return image;
}

bool FileTrailer::FromString(const std::string& image) {
  if (image.size() != static_cast<size_t>(TrailerSize())) {
    LOG(ERROR) << "error size: " << image.size();
    return false;
  }
  if (!HasMagic(image, BlockInfo::kTrailerBlockMagic)) {
    LOG(ERROR) << "invalid block magic.";
    return false;
  }
  // The size is fixed, so every field fits.
  const char* const end = image.data() + image.size();
  const char* pos = image.data() + BlockInfo::kMagicSize;
  ReadInt64(&pos, end, &file_info_offset_);
  ReadInt64(&pos, end, &data_index_offset_);
  ReadInt32(&pos, end, &data_index_count_);
  ReadInt64(&pos, end, &meta_index_offset_);
  ReadInt32(&pos, end, &meta_index_count_);
  ReadInt64(&pos, end, &total_uncompressed_bytes_);
  ReadInt32(&pos, end, &entry_count_);
  ReadInt32(&pos, end, &compression_codec_);
  ReadInt32(&pos, end, &version_);
  VLOG(6) << "trailer size: " << image.size() << ", file info offset: " << file_info_offset_
          << ", data index offset: " << data_index_offset_
          << ", data index count: " << data_index_count_;
  return true;
}

}  // namespace sstable
}  // namespace file

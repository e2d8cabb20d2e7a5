#include "file/sstable/internal/sstable_extern.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "base/callback_spec.h"
#include "base/logging.h"
#include "base/string_piece.h"
#include "file/sstable/internal/record_storage.h"

namespace {

// Numbers 0 to kLastNumber are handed out.
const uint32 kLastNumber = 0x80000000u;

// The most room TavoTableRead keeps for the values of a thread's reads.
const size_t kMaxKeptValueRoom = 64 * 1024;

// Room of a fresh metadata entry array.
const int32 kMetaDataBlockEntries = 256;

// A new ByteArray with room for `length` bytes, in one block with the array
// itself (FreeByteArray releases both); `data` is never null.
ByteArray* AllocateByteArray(size_t length) {
  ByteArray* array =
      new (file::sstable::RecordStorage::Allocate(sizeof(ByteArray) + length)) ByteArray;
  array->data = reinterpret_cast<char*>(array + 1);
  array->length = length;
  return array;
}

// A new ByteArray holding a copy of `value`.
ByteArray* NewByteArray(const base::StringPiece& value) {
  ByteArray* array = AllocateByteArray(value.size());
  if (!value.empty()) memcpy(array->data, value.data(), value.size());
  return array;
}

// A new ByteArray without a value.
ByteArray* NewEmptyByteArray() {
  ByteArray* array = AllocateByteArray(0);
  array->data = NULL;
  return array;
}

// Gathers values into a new ByteArrayList, each copied once into a buffer
// of its own. What is not released is freed with the maker.
class ByteArrayListMaker {
 public:
  ByteArrayListMaker() {}
  ~ByteArrayListMaker() {
    for (size_t i = 0; i < elements_.size(); ++i) delete[] elements_[i].data;
  }

  // Appends a copy of `value`; its buffer is never null, also when empty.
  void Append(const base::StringPiece& value) {
    ByteArray element;
    element.length = value.size();
    element.data = new char[value.size()];
    if (!value.empty()) memcpy(element.data, value.data(), value.size());
    elements_.push_back(element);
  }

  // The list of the values appended, with an element array of exactly their
  // number (null when there are none), for FreeByteArrayList.
  ByteArrayList* Release() {
    ByteArrayList* list = new ByteArrayList;
    list->size = elements_.size();
    list->data_list = NULL;
    if (!elements_.empty()) {
      list->data_list = new ByteArray[elements_.size()];
      std::copy(elements_.begin(), elements_.end(), list->data_list);
      elements_.clear();
    }
    return list;
  }

 private:
  std::vector<ByteArray> elements_;

  DISALLOW_COPY_AND_ASSIGN(ByteArrayListMaker);
};

// The bytes of a value passed in.
std::string BytesOf(const ByteArray& array) {
  if (array.length == 0) return std::string();
  return std::string(array.data, array.length);
}

// Calls visit(value) with each value of `iter` in place, from its position up
// to the first key not less than `limit`, stepping over them.
template <typename Visit>
void VisitValuesBefore(file::SSTable::Iterator* iter, const base::StringPiece& limit,
                       Visit visit) {
  while (!iter->done() && iter->key_piece() < limit) {
    visit(iter->value_piece());
    iter->Next();
  }
}

// Writes `label`, `key` and a newline to standard output and flushes it.
void PrintKeyLine(const char* label, const base::StringPiece& key) {
  fputs(label, stdout);
  fwrite(key.data(), 1, key.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

// The number of the list that `key` belongs to (the key without its last
// three digits) into *index; false when the key is not of the list layout.
bool ListIndexOfKey(const base::StringPiece& key, uint32* index) {
  if (key.size() < 4) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
  }
  uint64 value = 0;
  for (size_t i = 0; i + 3 < key.size(); ++i) {
    value = value * 10 + static_cast<uint64>(key[i] - '0');
    if (value > 0xFFFFFFFFu) return false;
  }
  *index = static_cast<uint32>(value);
  return true;
}

// Writes the decimal digits of `value`, zero-padded to at least `width`
// digits (at most 10), at `out` (room for 10 characters, which it may use
// as scratch) and returns the end of what it wrote. Keys are made on every
// read and write, so this stands in for a formatted print, two digits at a
// time from the end.
char* FormatPadded(uint32 value, int width, char* out) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  static const uint32 kTens[] = {10u,      100u,      1000u,      10000u,     100000u,
                                 1000000u, 10000000u, 100000000u, 1000000000u};
  // The digits of `value` beyond `width`, rare in keys, widen the result.
  int size = width;
  while (size < 10 && value >= kTens[size - 1]) ++size;
  memcpy(out, "0000000000", 10);
  char* first = out + size;
  while (value >= 100) {
    first -= 2;
    memcpy(first, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    first -= 2;
    memcpy(first, kPairs + 2 * value, 2);
  } else {
    *--first = static_cast<char>('0' + value);
  }
  return out + size;
}

// The most characters of a record key or a list element key (ten digits
// each for the list and the element number).
const size_t kMaxSystemKeySize = 20;

// Write SystemKey(index) and SystemListKey(index, sub_index) at `out` (room
// for kMaxSystemKeySize characters) and return the end of what they wrote:
// the builder forms its keys in place.
char* FormatSystemKey(uint32 index, char* out) { return FormatPadded(index, 10, out); }

char* FormatSystemListKey(uint32 index, uint32 sub_index, char* out) {
  return FormatPadded(sub_index, 3, FormatPadded(index, 7, out));
}

// Room of an entry array that holds `count` entries (see CollectMetaData).
int64 MetaDataCapacity(int32 count) {
  int64 capacity = kMetaDataBlockEntries;
  while (capacity < count) capacity *= 2;
  return capacity;
}

}  // namespace

// A key of at most 15 characters (every record key) stays within the
// string's own buffer: making one allocates nothing.
std::string SystemKey(uint32 index) {
  char key[kMaxSystemKeySize];
  return std::string(key, FormatSystemKey(index, key) - key);
}

std::string SystemListKey(uint32 index) {
  return SystemListKey(index, 0);
}

std::string SystemListKey(uint32 index, uint32 sub_index) {
  char key[kMaxSystemKeySize];
  return std::string(key, FormatSystemListKey(index, sub_index, key) - key);
}

// ---------------------------------------------------------------------------
// RecordSSTableBuilder
// ---------------------------------------------------------------------------

RecordSSTableBuilder::RecordSSTableBuilder(const char* path, const char* compression_codec)
    : file::SingleSSTableBuilder(CreateOption(path, compression_codec)), nextKey(0) {}

file::SSTableBuildOption RecordSSTableBuilder::CreateOption(const char* path,
                                                            const char* compression_codec) {
  file::SSTableBuildOption option;
  option.SetPath(path);
  option.SetBlockSize(4096);
  option.SetCompressionCodec(StringToCodec(compression_codec));
  return option;
}

int RecordSSTableBuilder::StringToCodec(const char* codecStr) {
  static const char* const kNames[] = {"kLzo", "kZlib", "kUnCompress", "kGzip", "kSnappy"};
  for (size_t i = 0; i < arraysize(kNames); ++i) {
    if (strcmp(codecStr, kNames[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool RecordSSTableBuilder::TakeNumber(uint32* number) {
  uint32 n = nextKey.load(std::memory_order_relaxed);
  do {
    if (n > kLastNumber) return false;
  } while (!nextKey.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
  *number = n;
  return true;
}

int RecordSSTableBuilder::Write(const char* value, size_t length) {
  uint32 n;
  if (!TakeNumber(&n)) return -1;
  char key[kMaxSystemKeySize];
  AddPiece(base::StringPiece(key, FormatSystemKey(n, key) - key),
           base::StringPiece(value, length));
  return 0;
}

int RecordSSTableBuilder::WriteList(const std::vector<std::string>& values) {
  uint32 n;
  if (!TakeNumber(&n)) return -1;
  char key[kMaxSystemKeySize];
  for (size_t j = 0; j < values.size(); ++j) {
    AddPiece(base::StringPiece(key, FormatSystemListKey(n, static_cast<uint32>(j), key) - key),
             values[j]);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// ListIterator
// ---------------------------------------------------------------------------

ListIterator::ListIterator(file::SSTable::Iterator* iter, uint32 index)
    : base_iter_(iter), start_key_(SystemListKey(index)), main_index_(index) {}

ListIterator::~ListIterator() {}

std::string ListIterator::key() const { return start_key_; }

std::string ListIterator::real_key() const {
  if (base_iter_.get() == NULL) return std::string();
  return base_iter_->key();
}

bool ListIterator::done() const {
  return base_iter_.get() == NULL || base_iter_->done();
}

template <typename Visit>
void ListIterator::ConsumeList(Visit visit) {
  if (base_iter_.get() == NULL) return;
  const std::string next = SystemListKey(main_index_ + 1);
  VisitValuesBefore(base_iter_.get(), next, visit);
  if (!base_iter_->done() && base_iter_->key_piece() > next) {
    LOG(WARNING) << "Note: iter exceeds next_key, " << base_iter_->key_piece() << " vs. "
                 << next;
  }
}

std::vector<std::string> ListIterator::value_list() {
  std::vector<std::string> values;
  ConsumeList([&values](const base::StringPiece& value) { values.push_back(value.as_string()); });
  return values;
}

ByteArrayList* ListIterator::NewValueList() {
  ByteArrayListMaker list;
  ConsumeList([&list](const base::StringPiece& value) { list.Append(value); });
  return list.Release();
}

void ListIterator::Next() {
  if (base_iter_.get() == NULL) return;
  const std::string end = SystemListKey(main_index_ + 1);
  while (!base_iter_->done() && base_iter_->key_piece() < end) base_iter_->Next();
  // The first key at or after `end` begins the next list, or a later one
  // when list numbers are missing. A key of no later list (a key of the
  // current or an earlier list out of numeric order, or a key outside the
  // layout) is stepped over, so every call moves on.
  int skipped = 0;
  while (!base_iter_->done()) {
    const base::StringPiece found = base_iter_->key_piece();
    if (found == end) {
      ++main_index_;
      break;
    }
    uint32 index;
    if (ListIndexOfKey(found, &index) && index > main_index_) {
      LOG(WARNING) << "no list " << main_index_ + 1 << ", moving from list " << main_index_
                   << " to list " << index << " at key " << found;
      main_index_ = index;
      break;
    }
    ++skipped;
    base_iter_->Next();
  }
  if (skipped > 0) {
    LOG(WARNING) << "stepped over " << skipped << " keys of no list after list " << main_index_;
  }
  if (!base_iter_->done()) start_key_ = SystemListKey(main_index_);
}

// ---------------------------------------------------------------------------
// Metadata collection
// ---------------------------------------------------------------------------

bool CollectMetaData(const std::string& key, const std::string& value, MetaDataList* list) {
  if (list->count >= kMetaDataBlockEntries && list->count == MetaDataCapacity(list->count)) {
    if (list->count > INT32_MAX / 2) return false;
    void* grown = realloc(list->entries, 2 * static_cast<size_t>(list->count) * sizeof(MetaDataEntry));
    if (grown == NULL) {
      LOG(ERROR) << "out of memory listing metadata after " << list->count << " entries";
      return false;
    }
    list->entries = static_cast<MetaDataEntry*>(grown);
  }
  char* key_copy = strdup(key.c_str());
  char* value_copy = strdup(value.c_str());
  if (key_copy == NULL || value_copy == NULL) {
    free(key_copy);
    free(value_copy);
    LOG(ERROR) << "out of memory listing metadata after " << list->count << " entries";
    return false;
  }
  list->entries[list->count].key = key_copy;
  list->entries[list->count].value = value_copy;
  ++list->count;
  return true;
}

// ---------------------------------------------------------------------------
// The C interface
// ---------------------------------------------------------------------------

extern "C" {

TavoTable* TavoTableOpen(const char* path) {
  return file::SSTable::Open(path, file::SSTable::ON_DISK);
}

void TavoTableClose(TavoTable* table) { delete table; }

ByteArray* TavoTableRead(TavoTable* table, uint32_t index) {
  // A lookup (the first record of the key) into the thread's own buffer,
  // which keeps its room from read to read unless a value was large.
  static thread_local std::string value;
  if (!table->Lookup(SystemKey(index), &value)) return NewEmptyByteArray();
  ByteArray* const array = NewByteArray(value);
  if (value.capacity() > kMaxKeptValueRoom) std::string().swap(value);
  return array;
}

ByteArrayList* TavoTableReadList(TavoTable* table, uint32_t index) {
  // The values from the list's first key up to the first key of the next
  // number, whether or not that number has a list.
  scoped_ptr<file::SSTable::Iterator> iter(table->Seek(SystemListKey(index)));
  ByteArrayListMaker list;
  VisitValuesBefore(iter.get(), SystemListKey(index + 1),
                    [&list](const base::StringPiece& value) { list.Append(value); });
  return list.Release();
}

ByteArray* TavoTableGetMetaData(TavoTable* table, const char* key) {
  return NewByteArray(table->GetMetaData(key));
}

void TavoTableGetAllMetaData(TavoTable* table, MetaDataList* metaList) {
  metaList->count = 0;
  metaList->entries =
      static_cast<MetaDataEntry*>(malloc(kMetaDataBlockEntries * sizeof(MetaDataEntry)));
  if (metaList->entries == NULL) {
    LOG(ERROR) << "out of memory listing metadata";
    return;
  }
  scoped_ptr<base::ResultCallback2<bool, const std::string&, const std::string&> > callback(
      base::NewPermanentCallback(&CollectMetaData, metaList));
  table->IterMetaData(callback.get());
  if (metaList->count == 0) {
    free(metaList->entries);
    metaList->entries = NULL;
    return;
  }
  void* shrunk =
      realloc(metaList->entries, static_cast<size_t>(metaList->count) * sizeof(MetaDataEntry));
  if (shrunk != NULL) metaList->entries = static_cast<MetaDataEntry*>(shrunk);
}

int TavoTableGetEntryCount(TavoTable* table) { return table->EntryCount(); }

ByteArray* GetFileMetaData(const char* path, const char* key) {
  std::string value;
  if (!file::SSTable::GetMetaData(path, key, &value)) return NewEmptyByteArray();
  return NewByteArray(value);
}

int GetFileEntryCount(const char* path) {
  int count = 0;
  if (!file::SSTable::GetEntryCount(path, &count)) return -1;
  return count;
}

TavoIterator* TavoTableCreateIterator(TavoTable* table, uint32_t index) {
  return table->Seek(SystemKey(index));
}

ByteArray* IteratorGetRecord(TavoIterator* iter) {
  return NewByteArray(iter->value_piece());
}

bool IteratorHasNext(TavoIterator* iter) { return !iter->done(); }

void IteratorNext(TavoIterator* iter) { iter->Next(); }

void PrintIterKey(TavoIterator* iter) {
  if (iter == NULL) return;
  PrintKeyLine("iter->key(): ", iter->key_piece());
}

void IteratorDelete(TavoIterator* iter) { delete iter; }

TavoListIterator* TavoTableCreateListIterator(TavoTable* table, uint32_t index) {
  return new ListIterator(table->Seek(SystemListKey(index)), index);
}

ByteArrayList* IteratorGetList(TavoListIterator* iter) {
  if (iter == NULL) return ByteArrayListMaker().Release();
  return iter->NewValueList();
}

bool ListIteratorHasNext(TavoListIterator* iter) { return iter != NULL && !iter->done(); }

void ListIteratorNext(TavoListIterator* iter) {
  if (iter != NULL) iter->Next();
}

void PrintListIterKey(TavoListIterator* iter) {
  if (iter == NULL) return;
  PrintKeyLine("iter->key(): ", iter->key());
  PrintKeyLine("iter->real_key(): ", iter->real_key());
}

void ListIteratorDelete(TavoListIterator* iter) { delete iter; }

TavoTableBuilder* TavoTableBuilderCreate(const char* path, const char* compression_codec) {
  return new RecordSSTableBuilder(path, compression_codec);
}

int TavoTableBuilderWrite(TavoTableBuilder* builder, const ByteArray* record) {
  return builder->Write(record->length == 0 ? "" : record->data, record->length);
}

int TavoTableBuilderWriteList(TavoTableBuilder* builder, const ByteArrayList* list) {
  std::vector<std::string> values;
  values.reserve(list->size);
  for (size_t i = 0; i < list->size; ++i) {
    values.push_back(BytesOf(list->data_list[i]));
  }
  return builder->WriteList(values);
}

void TavoTableBuilderAddMetaData(TavoTableBuilder* builder, const char* key,
                                 const ByteArray* value) {
  builder->AddMetaData(key, BytesOf(*value));
}

void TavoTableBuilderBuild(TavoTableBuilder* builder) {
  if (builder == NULL) return;
  builder->Flush();
  delete builder;
}

void FreeByteArray(ByteArray* array) {
  if (array == NULL) return;
  array->~ByteArray();
  file::sstable::RecordStorage::Release(array);
}

void FreeByteArrayList(ByteArrayList* list) {
  if (list == NULL) return;
  for (size_t i = 0; i < list->size; ++i) delete[] list->data_list[i].data;
  delete[] list->data_list;
  delete list;
}

}  // extern "C"

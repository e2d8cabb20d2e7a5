#include "file/sstable/internal/sstable_builder.h"

#include <string.h>

#include <algorithm>

#include "base/byte_order.h"
#include "base/logging.h"
#include "file/anonymous_memory.h"

DEFINE_string(tmp_dir_and_prefix, "/tmp/tmp_sstable",
              "dir and prefix for the CompositedSingleSSTableBuilder's middle temp sstables");
DEFINE_string(temp_sstable_dir, "/tmp",
              "dir for the temp sstable file that is generated in sstable building phrase");
DEFINE_string(codec, "lzo", "codec used, may be zlib, none, lzo");
DEFINE_bool(output_path_as_temp_sstable_dir, true, "use sstable output path for temp sstable dir");

namespace file {

namespace {

// The format keeps the entry count in a 32-bit field.
const int64 kMaxInt32 = kint32max;

// The runs of entry bytes grow from the first size to the last by doubling:
// a small build stays small, a large one takes few runs, offered large pages
// (see file/anonymous_memory.h). An entry larger than a run has its own.
const size_t kFirstRunSize = 1 << 20;
const size_t kLastRunSize = 64 << 20;
// Room for this many slots at first; the slots then grow by doubling.
const size_t kFirstSlots = 1 << 14;
// An entry's key size and value size, before its bytes.
const size_t kEntryHeader = 8;
// Ranges of at most this many slots are sorted by insertion.
const size_t kInsertionSortSlots = 24;
// A walk over the slots in key order asks for the entry this far ahead.
const size_t kPrefetchDistance = 12;

uint32 LoadUint32(const char* p) {
  uint32 value;
  memcpy(&value, p, sizeof(value));
  return value;
}

// The key bytes [depth, depth + 8) of `key`, zeros past its end, as a
// big-endian number: heads order keys as their bytes do.
uint64 KeyHead(const base::StringPiece& key, size_t depth) {
  if (depth >= key.size()) return 0;
  const size_t n = std::min<size_t>(8, key.size() - depth);
  uint64 head = 0;
  memcpy(&head, key.data() + depth, n);
  return be64toh(head);
}

}  // namespace

bool CompairString(const SSTableEntry* a, const SSTableEntry* b) { return a->first < b->first; }

SortBuffer::SortBuffer()
    : free_(NULL), left_(0), next_run_size_(kFirstRunSize), slots_(NULL), count_(0) {}

SortBuffer::~SortBuffer() {
  for (size_t i = 0; i < runs_.size(); ++i) delete runs_[i];
}

bool SortBuffer::CanKeep(const base::StringPiece& key, const base::StringPiece& value) {
  return key.size() <= kuint32max && value.size() <= kuint32max;
}

bool SortBuffer::Add(const base::StringPiece& key, const base::StringPiece& value) {
  if (!CanKeep(key, value)) return false;
  uint64 where;
  char* const entry =
      ReserveSlot() ? Allocate(kEntryHeader + key.size() + value.size(), &where) : NULL;
  if (entry == NULL) return false;
  const uint32 sizes[2] = {static_cast<uint32>(key.size()), static_cast<uint32>(value.size())};
  memcpy(entry, sizes, kEntryHeader);
  if (!key.empty()) memcpy(entry + kEntryHeader, key.data(), key.size());
  if (!value.empty()) memcpy(entry + kEntryHeader + key.size(), value.data(), value.size());
  Slot& slot = slots_[count_++];
  slot.head = KeyHead(key, 0);
  slot.where = where;
  return true;
}

char* SortBuffer::Allocate(size_t size, uint64* where) {
  if (size > left_) {
    // Offsets within a run stay below 4 GiB: an entry of a run of its own
    // is the run's only one.
    const size_t run_size = std::max(size, next_run_size_);
    AnonymousMemory* const run = AnonymousMemory::Map(run_size);
    if (run == NULL) return NULL;
    runs_.push_back(run);
    free_ = run->data();
    left_ = size > next_run_size_ ? size : run->size();
    next_run_size_ = std::min(2 * next_run_size_, kLastRunSize);
  }
  *where = static_cast<uint64>(runs_.size() - 1) << 32 |
           static_cast<uint64>(free_ - runs_.back()->data());
  char* const data = free_;
  free_ += size;
  left_ -= size;
  return data;
}

bool SortBuffer::ReserveSlot() {
  const size_t capacity = slot_memory_.get() == NULL ? 0 : slot_memory_->size() / sizeof(Slot);
  if (count_ < capacity) return true;
  scoped_ptr<AnonymousMemory> grown(
      AnonymousMemory::Map(std::max(kFirstSlots, 2 * capacity) * sizeof(Slot)));
  if (grown.get() == NULL) return false;
  if (count_ > 0) memcpy(grown->data(), slots_, count_ * sizeof(Slot));
  slot_memory_.reset(grown.release());
  slots_ = reinterpret_cast<Slot*>(slot_memory_->data());
  return true;
}

const char* SortBuffer::EntryAt(uint64 where) const {
  return runs_[where >> 32]->data() + (where & 0xFFFFFFFFu);
}

base::StringPiece SortBuffer::KeyAt(uint64 where) const {
  const char* const entry = EntryAt(where);
  return base::StringPiece(entry + kEntryHeader, LoadUint32(entry));
}

base::StringPiece SortBuffer::key(size_t i) const { return KeyAt(slots_[i].where); }

base::StringPiece SortBuffer::value(size_t i) const {
  const char* const entry = EntryAt(slots_[i].where);
  return base::StringPiece(entry + kEntryHeader + LoadUint32(entry), LoadUint32(entry + 4));
}

void SortBuffer::Prefetch(size_t i) const {
  if (i >= count_) return;
  const char* const entry = EntryAt(slots_[i].where);
  __builtin_prefetch(entry);
  __builtin_prefetch(entry + 64);
}

void SortBuffer::Sort() {
  if (count_ > 1) SortSlots(slots_, slots_ + count_, 0);
}

void SortBuffer::SortSlots(Slot* begin, Slot* end, size_t depth) {
  size_t bucket_end[256];
  for (;;) {
    const size_t n = end - begin;
    if (n <= kInsertionSortSlots) {
      InsertionSort(begin, end, depth);
      return;
    }
    uint64 varying = 0;
    for (const Slot* slot = begin + 1; slot < end; ++slot) varying |= slot->head ^ begin->head;
    if (varying == 0) {
      // The keys agree in eight more bytes: go on with the next eight, or,
      // when every key has ended, by key size, then by arrival.
      depth += 8;
      if (!LoadHeads(begin, end, depth)) {
        std::sort(begin, end, [this](const Slot& a, const Slot& b) {
          const size_t a_size = KeyAt(a.where).size();
          const size_t b_size = KeyAt(b.where).size();
          return a_size != b_size ? a_size < b_size : a.where < b.where;
        });
        return;
      }
      continue;
    }
    // The highest byte in which the heads differ.
    const int shift = (63 - __builtin_clzll(varying)) & ~7;
    SplitByByte(begin, end, shift, bucket_end);
    // Every bucket but the largest is sorted by a call of its own, the
    // largest by this loop, so that calls nest at most log2(n) deep.
    size_t largest_from = 0;
    size_t largest_to = 0;
    size_t from = 0;
    for (int b = 0; b < 256; ++b) {
      if (bucket_end[b] - from > largest_to - largest_from) {
        largest_from = from;
        largest_to = bucket_end[b];
      }
      from = bucket_end[b];
    }
    from = 0;
    for (int b = 0; b < 256; ++b) {
      if (from != largest_from && bucket_end[b] - from > 1) {
        SortSlots(begin + from, begin + bucket_end[b], depth);
      }
      from = bucket_end[b];
    }
    end = begin + largest_to;
    begin += largest_from;
  }
}

void SortBuffer::SplitByByte(Slot* begin, Slot* end, int shift, size_t bucket_end[256]) {
  size_t next[256] = {0};
  for (const Slot* slot = begin; slot < end; ++slot) ++next[(slot->head >> shift) & 0xFF];
  size_t sum = 0;
  for (int b = 0; b < 256; ++b) {
    const size_t count = next[b];
    next[b] = sum;
    sum += count;
    bucket_end[b] = sum;
  }
  // Each slot is moved straight to the next free place of its bucket; the
  // one found there goes on to its own, until a slot of this bucket returns.
  for (int b = 0; b < 256; ++b) {
    while (next[b] < bucket_end[b]) {
      Slot moving = begin[next[b]];
      int to = (moving.head >> shift) & 0xFF;
      while (to != b) {
        std::swap(moving, begin[next[to]++]);
        to = (moving.head >> shift) & 0xFF;
      }
      begin[next[b]++] = moving;
    }
  }
}

bool SortBuffer::LoadHeads(Slot* begin, Slot* end, size_t depth) const {
  bool any = false;
  for (Slot* slot = begin; slot < end; ++slot) {
    if (slot + kPrefetchDistance < end) __builtin_prefetch(EntryAt(slot[kPrefetchDistance].where));
    const base::StringPiece key = KeyAt(slot->where);
    any = any || key.size() > depth;
    slot->head = KeyHead(key, depth);
  }
  return any;
}

void SortBuffer::InsertionSort(Slot* begin, Slot* end, size_t depth) const {
  for (Slot* next = begin + 1; next < end; ++next) {
    const Slot moving = *next;
    Slot* to = next;
    for (; to > begin && SlotLess(moving, to[-1], depth); --to) *to = to[-1];
    *to = moving;
  }
}

// Keys that agree in their first `depth` bytes and in their heads (zeros
// past the end) agree in their first depth + 8 bytes, or one is the other
// followed by zeros: the rest of the bytes, then the size, order them.
bool SortBuffer::SlotLess(const Slot& a, const Slot& b, size_t depth) const {
  if (a.head != b.head) return a.head < b.head;
  const base::StringPiece a_key = KeyAt(a.where);
  const base::StringPiece b_key = KeyAt(b.where);
  const size_t from = depth + 8;
  const base::StringPiece a_rest =
      a_key.size() > from ? base::StringPiece(a_key.data() + from, a_key.size() - from)
                          : base::StringPiece();
  const base::StringPiece b_rest =
      b_key.size() > from ? base::StringPiece(b_key.data() + from, b_key.size() - from)
                          : base::StringPiece();
  const int order = a_rest.compare(b_rest);
  if (order != 0) return order < 0;
  if (a_key.size() != b_key.size()) return a_key.size() < b_key.size();
  return a.where < b.where;
}

SingleSSTableBuilder::SingleSSTableBuilder(const SSTableBuildOption& option)
    : SingleSSTableBuilder(option, kStreamWhileSorted) {}

SingleSSTableBuilder::SingleSSTableBuilder(const SSTableBuildOption& option, InputMode mode)
    : SSTableBuilder(option),
      writer_(new sstable::TableWriter(option, sstable::TableWriter::kInRuns)),
      streaming_(mode == kStreamWhileSorted),
      failed_(false),
      flushed_(false) {
  CHECK(!option_.GetPath().empty());
}

SingleSSTableBuilder::~SingleSSTableBuilder() {}

bool SingleSSTableBuilder::Add(const std::string& key, const std::string& value) {
  AddPiece(key, value);
  return true;
}

void SingleSSTableBuilder::AddPiece(const base::StringPiece& key,
                                    const base::StringPiece& value) {
  if (flushed_ || failed_) return;
  if (streaming_) {
    Stream(key, value);
  } else {
    Keep(key, value);
  }
}

void SingleSSTableBuilder::Stream(const base::StringPiece& key, const base::StringPiece& value) {
  if (writer_->entry_count() > 0 && key < base::StringPiece(writer_->last_key())) {
    StopStreaming();
  } else if (writer_->block_full() && !OpenStreamFile()) {
    // The entries are kept; Flush tries the file again and reports it.
    StopStreaming();
  }
  if (!streaming_) {
    Keep(key, value);
    return;
  }
  if (key.empty() && value.empty()) empty_entries_.push_back(writer_->entry_count());
  if (!writer_->Add(StreamFile(), key, value)) {
    failed_ = true;
    if (StreamFile() != NULL) temp_file_->Discard();
  }
}

bool SingleSSTableBuilder::OpenStreamFile() {
  return TempFile()->file() != NULL || TempFile()->Create();
}

sstable::TableTempFile* SingleSSTableBuilder::TempFile() {
  // One temporary path for the whole build, whatever the flags do meanwhile.
  if (temp_file_.get() == NULL) {
    temp_file_.reset(new sstable::TableTempFile(GetTempSSTablePath(option_.GetPath())));
  }
  return temp_file_.get();
}

FileBase* SingleSSTableBuilder::StreamFile() const {
  return temp_file_.get() == NULL ? NULL : temp_file_->file();
}

void SingleSSTableBuilder::StopStreaming() {
  streaming_ = false;
  size_t next_empty = 0;
  int32 position = 0;
  const bool read = writer_->ReadBack(
      StreamFile(), [&](const base::StringPiece& key, const base::StringPiece& value) {
        for (; next_empty < empty_entries_.size() && empty_entries_[next_empty] == position;
             ++next_empty, ++position) {
          Keep(base::StringPiece(), base::StringPiece());
        }
        Keep(key, value);
        ++position;
      });
  for (; next_empty < empty_entries_.size(); ++next_empty) {
    Keep(base::StringPiece(), base::StringPiece());
  }
  std::vector<int32>().swap(empty_entries_);
  if (StreamFile() != NULL) temp_file_->Discard();
  writer_.reset(new sstable::TableWriter(option_, sstable::TableWriter::kInRuns));
  if (!read) failed_ = true;
}

void SingleSSTableBuilder::Keep(const base::StringPiece& key, const base::StringPiece& value) {
  if (failed_) return;
  if (!SortBuffer::CanKeep(key, value)) {
    LOG(ERROR) << "data block of 2 GiB or more: record of " << key.size() + value.size() + 8
               << " bytes";
    failed_ = true;
  } else if (!sorted_.Add(key, value)) {
    LOG(ERROR) << "out of memory for the entries of the build, at entry " << sorted_.size() + 1;
    failed_ = true;
  }
}

void SingleSSTableBuilder::AddMetaData(const std::string& key, const std::string& value) {
  file_info_meta_.insert(std::make_pair(key, value));
}

bool SingleSSTableBuilder::Flush() {
  CHECK(!flushed_) << "do not flush twice!";
  if (flushed_) return false;
  flushed_ = true;

  sstable::TableTempFile* const temp_file = TempFile();
  bool written = false;
  if (failed_) {
    written = false;
  } else if (streaming_ && writer_->entry_count() > 0) {
    written = OpenTableFile() && writer_->Finish(temp_file->file(), file_info_meta_);
  } else {
    written = WriteSortedTable();
  }
  if (!written) {
    temp_file->Discard();
    return false;
  }
  return temp_file->Commit(option_.GetPath());
}

bool SingleSSTableBuilder::OpenTableFile() {
  if (temp_file_->file() != NULL || temp_file_->Create()) return true;
  LOG(ERROR) << "open file error: " << temp_file_->path();
  return false;
}

bool SingleSSTableBuilder::WriteSortedTable() {
  if (sorted_.size() == 0) {
    LOG(WARNING) << "SingleSSTableBuilder flush with no data, just ignore.";
    return false;
  }
  if (sorted_.size() > static_cast<uint64>(kMaxInt32)) {
    LOG(ERROR) << "too many entries for one table: " << sorted_.size();
    return false;
  }
  if (!OpenTableFile()) return false;
  sorted_.Sort();
  for (size_t i = 0; i < sorted_.size(); ++i) {
    sorted_.Prefetch(i + kPrefetchDistance);
    if (!writer_->Add(temp_file_->file(), sorted_.key(i), sorted_.value(i))) return false;
  }
  return writer_->Finish(temp_file_->file(), file_info_meta_);
}

}  // namespace file

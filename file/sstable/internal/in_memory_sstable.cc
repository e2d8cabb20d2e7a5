/*
 * Loads an in-memory table and serves seeks on it. After the base table has loaded the trailer and
 * data index, Init reads each data block through impl()->LoadDataBlock. AddRecords folds each
 * block's records into the key groups of data_, and BuildIndex then makes index_, the key-ordered
 * positions of those groups. Seek makes an InMemoryIterator, which finds its start through
 * LowerBound on index_. The iterator then steps through data_ with the group iterator cur_it_ and
 * the value position pos_.
 */
#include "file/sstable/internal/in_memory_sstable.h"

#include <algorithm>

#include "base/logging.h"
#include "file/sstable/internal/sstable.h"
#include "file/sstable/internal/sstable_internal.h"

namespace file {
namespace sstable {

namespace {

// Orders group positions by the groups' keys (byte order).
class GroupKeyLess {
 public:
  // The second overload compares a group with a bare key, as lower_bound needs. Both read the
  // table's data_, so the comparator must not outlive it.
  explicit GroupKeyLess(const InMemoryDataVector& data) : data_(data) {}
  bool operator()(size_t a, size_t b) const { return data_[a].first < data_[b].first; }
  bool operator()(size_t a, const std::string& key) const { return data_[a].first < key; }

 private:
  const InMemoryDataVector& data_;
};

}  // namespace

// ---------------------------------------------------------------------------
// InMemorySSTable

InMemorySSTable::InMemorySSTable() {}

InMemorySSTable::~InMemorySSTable() {}

void InMemorySSTable::Init() {
  const int counted = impl()->file_trailer().get_data_index_count();
  const int indexed = impl()->data_index().GetBlockSize();
  if (counted != indexed) {
    LOG(ERROR) << "invalid data index count: " << counted << ", the data index holds "
               << indexed << " blocks";
  }
  // One block, reused for every block read.
  DataBlock block(Compression_Codec::kUnCompress);
  // The smaller count bounds the loop, so no block past the data index is asked for; a negative
  // trailer count reads nothing.
  const int blocks = std::min(counted, indexed);
  for (int i = 0; i < blocks; ++i) {
    // A block that fails to load is skipped. AddRecords compares with the last group, so blocks
    // {a,k}, bad, {k} still give one group for k.
    if (impl()->LoadDataBlock(i, &block)) AddRecords(block);
  }
  BuildIndex();
}

void InMemorySSTable::AddRecords(const DataBlock& block) {
  // The record is copied into reused strings, then once more into storage of
  // its exact size.
  std::string key;
  std::string value;
  for (int i = 0; i < block.GetDataItemSize(); ++i) {
    block.CopyRecord(i, &key, &value);
    // Only a key that differs from the last group's opens a new group, so a run continuing across
    // a block boundary extends the same group.
    if (data_.empty() || data_.back().first != key) {
      data_.push_back(InMemoryDataVector::value_type(key, std::vector<std::string>()));
    }
    data_.back().second.push_back(value);
  }
}

void InMemorySSTable::BuildIndex() {
  index_.reserve(data_.size());
  // Starts as the positions 0 to n - 1 in file order.
  for (size_t i = 0; i < data_.size(); ++i) index_.push_back(i);
  const GroupKeyLess less(data_);
  // A sorted table's groups are in key order already. Otherwise the stable
  // sort keeps the groups of one key in file order, and only the first of
  // them stays.
  if (!std::is_sorted(index_.begin(), index_.end(), less)) {
    // Example: groups b, a, b, a at positions 0 to 3 sort to 1, 3, 0, 2, and unique keeps 1 and 0.
    // So a seek to "a" starts at group 1 and a seek to "b" at group 0.
    std::stable_sort(index_.begin(), index_.end(), less);
    // After the sort, not-less means equal keys, so only the first position of each key stays.
    index_.erase(std::unique(index_.begin(), index_.end(),
                             [&less](size_t a, size_t b) { return !less(a, b); }),
                 index_.end());
    index_.shrink_to_fit();
  }
}

SSTable::Iterator* InMemorySSTable::Seek(const std::string& key) const {
  return new InMemoryIterator(this, key);
}

InMemoryDataVector::const_iterator InMemorySSTable::LowerBound(const std::string& key) const {
  const InMemoryDataIndex::const_iterator found =
      std::lower_bound(index_.begin(), index_.end(), key, GroupKeyLess(data_));
  // Maps the found index entry back to its group; walking from there goes on in file order, not
  // index order.
  return found == index_.end() ? data_.end() : data_.begin() + *found;
}

// ---------------------------------------------------------------------------
// InMemoryIterator

InMemoryIterator::InMemoryIterator(const InMemorySSTable* sstable, const std::string& key)
    : sstable_(sstable), cur_it_(sstable->data().end()), pos_(0) {
  SeekKey(key);
}

InMemoryIterator::~InMemoryIterator() {}

void InMemoryIterator::Next() {
  // Keeps a done iterator from stepping past the end of data().
  if (done_) return;
  // Takes the next value in the same group while one is left. Otherwise it moves to the next group
  // in file order, which in an unsorted table may have a smaller key.
  if (pos_ + 1 < cur_it_->second.size()) {
    ++pos_;
  } else {
    ++cur_it_;
    pos_ = 0;
    if (cur_it_ == sstable_->data().end()) {
      done_ = true;
      return;
    }
  }
  TakeRecord();
}

void InMemoryIterator::SeekKey(const std::string& key) {
  // Resets the position, so one iterator can be sent backward or forward, even after it was done.
  cur_it_ = sstable_->LowerBound(key);
  pos_ = 0;
  if (cur_it_ == sstable_->data().end()) {
    done_ = true;
    return;
  }
  TakeRecord();
}

void InMemoryIterator::TakeRecord() {
  key_ = cur_it_->first;
  value_ = cur_it_->second[pos_];
  done_ = false;
}

}  // namespace sstable
}  // namespace file

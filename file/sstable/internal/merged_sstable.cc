/*
 * Reads many sorted table files as one. Each loaded file is kept in load order for iteration,
 * metadata and counts. When its shard metadata fits, it is also placed in an SSTableSet keyed by
 * its set id. A lookup walks the sets in id order, and each set asks only the shard its sharding
 * policy names, or every table when it has no policy instance. Iteration is a k-way merge: a
 * merging iterator holds one per-table iterator in a multiset ordered by the current entry, and
 * each step takes the first one out, moves it and puts it back.
 */
#include "file/sstable/internal/merged_sstable.h"

#include <limits>
#include <utility>

#include "base/logging.h"
#include "base/string_util.h"
#include "file/file_enumerator.h"
#include "file/sstable/public/types.h"
#include "util/gtl/stl_util-inl.h"

DEFINE_bool(tolerate_sstable_open_failure, false, "whether to tolerate sstable open failure");
DEFINE_bool(ignore_sstable_setid, false, "If true, ignore sstable's setid");

namespace file {

namespace {

// Moves a merge past its current entry, that of the first iterator of
// `queue`: advances that iterator and puts it back after the iterators that
// compare equal to it, or deletes it once it is done. The queue's node is
// reused, so a step allocates nothing. False once the queue is empty.
template <typename Queue>
bool Advance(Queue* queue) {
  // The iterator is taken out before Next() because its entry decides its place in the multiset;
  // moving it while it is inside would break the set's order.
  typename Queue::node_type node = queue->extract(queue->begin());
  SSTable::Iterator* it = node.value();
  it->Next();
  if (it->done()) {
    delete it;
  } else {
    queue->insert(std::move(node));
  }
  return !queue->empty();
}

// The current key and value of a merge whose queue is `queue`.
template <typename Queue>
base::StringPiece TopKey(const Queue& queue) {
  return queue.empty() ? base::StringPiece() : (*queue.begin())->key_piece();
}

template <typename Queue>
base::StringPiece TopValue(const Queue& queue) {
  return queue.empty() ? base::StringPiece() : (*queue.begin())->value_piece();
}

// Puts `it` into `queue` when it has an entry, else deletes it. True when it
// went in.
template <typename Queue>
bool Enqueue(Queue* queue, SSTable::Iterator* it) {
  if (it->done()) {
    delete it;
    return false;
  }
  queue->insert(it);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// SSTableSet

SSTableSet::SSTableSet(const std::string& set_id, const std::string& sharding_policy,
                       int num_shard)
    : set_id_(set_id), sharding_policy_(sharding_policy), num_shard_(num_shard) {
  // With no policy name, sharding_man_ stays empty and Lookup asks every table.
  if (sharding_policy_.empty()) return;
  sharding_man_.reset(util::ShardingPolicyRegisterer::GetInstanceByName(sharding_policy_));
  // The count is set only on a real instance; an unknown name leaves sharding_man_ empty.
  if (sharding_man_.get() != NULL) {
    sharding_man_->SetShardingNumber(static_cast<uint64>(num_shard_));
  }
}

SSTableSet::~SSTableSet() {}

bool SSTableSet::AddSSTable(SSTable* sstable, const std::string& set_id,
                            const std::string& sharding_policy, int num_shard, int index) {
  CHECK(set_id == set_id_) << "wrong set id: " << set_id;
  if (set_id != set_id_) return false;
  // The unsharded set numbers its tables 0, 1, 2, ... by arrival, and ignores `index`, the policy
  // and the count. Example: the third file to arrive lands at key 2.
  if (set_id_.empty()) {
    const int next = static_cast<int>(tables_.size());
    tables_[next] = sstable;
    return true;
  }
  if (sharding_policy != sharding_policy_) {
    LOG(WARNING) << "sharding policy mismatch!";
    return false;
  }
  if (num_shard != num_shard_) {
    LOG(WARNING) << "sharding number mismatch!";
    return false;
  }
  if (tables_.count(index) != 0) {
    LOG(WARNING) << "index " << index << " is already in!";
    return false;
  }
  // Valid shard numbers run from 0 to num_shard_ - 1. With a count of 2, indices 2 and -1 are
  // refused; a count of 0 or less refuses every index.
  if (index < 0 || index >= num_shard_) {
    LOG(WARNING) << "index out of range: " << index << "[0, " << num_shard_ << "]";
    return false;
  }
  tables_[index] = sstable;
  return true;
}

bool SSTableSet::AlreadyIn(const std::string& set_id, const std::string& sharding_policy,
                           int num_shard, int index) const {
  CHECK(set_id == set_id_) << "wrong set id: " << set_id;
  if (set_id != set_id_) return false;
  // The unsharded set never reports a duplicate, since shard ids mean nothing there.
  if (set_id_.empty()) return false;
  // Mismatches are only logged here; AddSSTable logs them again and refuses the file.
  if (sharding_policy != sharding_policy_) LOG(WARNING) << "sharding policy mismatch!";
  if (num_shard != num_shard_) LOG(WARNING) << "sharding number mismatch!";
  if (tables_.count(index) != 0) {
    LOG(WARNING) << "index " << index << " is already in!";
    return true;
  }
  return false;
}

bool SSTableSet::Lookup(const std::string& key, std::string* value) const {
  if (sharding_man_.get() == NULL) return LookupAll(key, value);
  // A count that is not positive names no shard, and a range policy names
  // the count itself for a few keys.
  if (num_shard_ <= 0) return false;
  const uint64 shard = sharding_man_->Shard(key);
  if (shard >= static_cast<uint64>(num_shard_)) return false;
  // The shard number is narrowed to int only after the range check, so it is below num_shard_ and
  // fits.
  std::map<int, SSTable*>::const_iterator it = tables_.find(static_cast<int>(shard));
  return it != tables_.end() && it->second->Lookup(key, value);
}

bool SSTableSet::LookupAll(const std::string& key, std::string* value) const {
  LOG(WARNING) << "invalid sharding policy: " << sharding_policy_
               << ", the performance may suffer! (table #: " << tables_.size() << ")";
  // Cleared first, so a miss leaves *value empty.
  value->clear();
  bool found = false;
  std::string hit;
  for (std::map<int, SSTable*>::const_iterator it = tables_.begin(); it != tables_.end(); ++it) {
    if (!it->second->Lookup(key, &hit)) continue;
    found = true;
    // A hit is taken when the held value is empty or sorts after the hit. Example: "b" then "a"
    // give "a"; "" then "z" give "z", because the empty value counts as nothing held.
    if (value->empty() || *value > hit) value->swap(hit);
  }
  return found;
}

// ---------------------------------------------------------------------------
// MergedSSTable::Impl

MergedSSTable::Impl::Impl() {}

MergedSSTable::Impl::~Impl() { Clear(); }

void MergedSSTable::Impl::Clear() {
  // Sets go first; they only point to the tables, which the next line deletes.
  gtl::STLDeleteValues(&sets_);
  gtl::STLDeleteElements(&tables_);
}

// ---------------------------------------------------------------------------
// MergedSSTable

MergedSSTable::MergedSSTable() : impl_(new Impl) {}

MergedSSTable::~MergedSSTable() {}

bool MergedSSTable::Open(const std::vector<std::string>& paths, SSTable::Type type,
                         bool ignore_bad_files) {
  // Everything loaded earlier is deleted first, so a failed Open leaves only the files read before
  // the failing one.
  impl_->Clear();
  for (size_t i = 0; i < paths.size(); ++i) {
    // The first file that fails to load stops the loop.
    if (!LoadSSTable(paths[i], type, ignore_bad_files)) return false;
  }
  VLOG(2) << "loaded " << impl_->tables_.size() << " sstables.";
  // Loading no file at all, as with an empty path list, counts as failure.
  return !impl_->tables_.empty();
}

bool MergedSSTable::OpenByPatterns(const std::string& patterns, SSTable::Type type,
                                   bool ignore_bad_files) {
  std::vector<std::string> paths;
  // Open then runs on the matched paths in the order MatchFile gives them; if nothing matches,
  // Open fails.
  MatchFile(patterns, &paths);
  return Open(paths, type, ignore_bad_files);
}

bool MergedSSTable::LoadSSTable(const std::string& path, SSTable::Type type,
                                bool ignore_bad_files) {
  // The scoped_ptr deletes the table on every early return, until release() hands it to tables_.
  scoped_ptr<SSTable> table(SSTable::Open(path, type));
  if (table.get() == NULL) {
    LOG(ERROR) << "Failed to open sstable:" << path;
    return false;
  }
  // A file without entries fails the load even under ignore_bad_files.
  if (table->EntryCount() == 0) {
    LOG(WARNING) << "sstable " << path << " is empty.";
    return false;
  }
  const std::string set_id = table->GetMetaData(sstable::kSSTableSetID);
  const std::string policy = table->GetMetaData(sstable::kShardPolicy);
  const std::string num_shard_text = table->GetMetaData(sstable::kShardTotalNum);
  const std::string shard_id_text = table->GetMetaData(sstable::kShardID);
  if (set_id.empty()) LOG(WARNING) << "sstable with empty set id";
  VLOG(2) << "set_id: " << set_id << ", policy: " << policy << ", num_shard: " << num_shard_text
          << ", shard_id: " << shard_id_text;

  // A bad file's metadata is not trusted: kept under ignore_bad_files, it
  // joins iteration only, and neither makes a set nor is checked against one.
  bool bad = false;
  int num_shard = 0;
  // Without a set id, the count and shard id go unchecked.
  if (!StringToInt(num_shard_text, &num_shard) && !set_id.empty()) {
    LOG(WARNING) << "bad num shard: " << num_shard_text << ", path: " << table->GetPath();
    if (!ignore_bad_files) return false;
    bad = true;
  }
  int shard_id = 0;
  if (!StringToInt(shard_id_text, &shard_id) && !set_id.empty()) {
    LOG(WARNING) << "bad shard id: " << shard_id_text;
    if (!ignore_bad_files) return false;
    bad = true;
  }
  // The first file of a set gives it its policy, unless the set is the
  // unsharded one without policy; a set cannot be given a policy that does
  // not exist. A later file's policy name is compared with the set's.
  const bool policy_used = !set_id.empty() || FLAGS_ignore_sstable_setid;
  // Looked up before any set is made, so only a file that would found its set has its policy
  // checked against the registry.
  std::map<std::string, SSTableSet*>::iterator found = impl_->sets_.find(set_id);
  if (found == impl_->sets_.end() && policy_used && !policy.empty() &&
      !util::ShardingPolicyRegisterer::IsValid(policy)) {
    LOG(WARNING) << "unknown sharding policy: " << policy << ", path: " << table->GetPath();
    if (!ignore_bad_files) return false;
    bad = true;
  }
  // Such a file is kept only in tables_: iteration, metadata and EntryCount see it, but lookups
  // never do.
  if (bad) {
    impl_->tables_.push_back(table.release());
    return true;
  }

  if (found == impl_->sets_.end()) {
    // Without a set id and without the flag, the file joins the unsharded set, whose empty policy
    // makes every lookup ask all of its tables.
    SSTableSet* made =
        policy_used ? new SSTableSet(set_id, policy, num_shard) : new SSTableSet("", "", 0);
    found = impl_->sets_.insert(std::make_pair(set_id, made)).first;
  }
  SSTableSet* set = found->second;
  // If the set already holds this shard, the file is dropped and deleted by the scoped_ptr, and
  // the load still succeeds.
  if (set->AlreadyIn(set_id, policy, num_shard, shard_id)) return true;
  // The table is owned by tables_ before AddSSTable runs. A file the set refuses therefore stays
  // readable by iteration, while the false result fails the open.
  impl_->tables_.push_back(table.release());
  return set->AddSSTable(impl_->tables_.back(), set_id, policy, num_shard, shard_id);
}

void MergedSSTable::GetPaths(std::vector<std::string>* paths) const {
  paths->clear();
  for (size_t i = 0; i < impl_->tables_.size(); ++i) {
    paths->push_back(impl_->tables_[i]->GetPath());
  }
}

std::string MergedSSTable::GetMetaData(const std::string& key) const {
  for (size_t i = 0; i < impl_->tables_.size(); ++i) {
    const std::string value = impl_->tables_[i]->GetMetaData(key);
    // An empty value counts as absent: the first table in load order with a non-empty value wins.
    if (!value.empty()) return value;
  }
  return std::string();
}

void MergedSSTable::IterMetaData(
    base::ResultCallback2<bool, const std::string&, const std::string&>* callback) const {
  // Each table walks its own metadata with the same callback, so a false result ends only that
  // table's walk and the next table still starts.
  for (size_t i = 0; i < impl_->tables_.size(); ++i) impl_->tables_[i]->IterMetaData(callback);
}

int MergedSSTable::EntryCount() const {
  // The counts come from the files: their sum may leave the int range.
  int64 sum = 0;
  for (size_t i = 0; i < impl_->tables_.size(); ++i) sum += impl_->tables_[i]->EntryCount();
  // Example: three files each reporting 2147483647 entries sum to 6442450941, and the result is
  // 2147483647.
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

SSTable::Iterator* MergedSSTable::Seek(const std::string& key) const {
  return new MergedIterator(impl_.get(), key);
}

SSTable::Iterator* MergedSSTable::NewReverseIterator() const {
  return new MergedReverseIterator(impl_.get());
}

bool MergedSSTable::Lookup(const std::string& key, std::string* value) const {
  VLOG(2) << "Lookup " << key << ", set num: " << impl_->sets_.size();
  for (std::map<std::string, SSTableSet*>::const_iterator it = impl_->sets_.begin();
       it != impl_->sets_.end(); ++it) {
    // Sets are asked in ascending byte order of their id, and the first set that finds the key
    // wins; for example, set "-12" is asked before set "9".
    if (it->second->Lookup(key, value)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Merge orders

bool IteratorComp::operator()(const SSTable::Iterator* a, const SSTable::Iterator* b) const {
  const int by_key = a->key_piece().compare(b->key_piece());
  // Values break ties, so equal keys from several tables come in value order. Equal (key, value)
  // pairs compare equal and keep their queue order.
  return by_key < 0 || (by_key == 0 && a->value_piece() < b->value_piece());
}

bool ReverseIteratorComp::operator()(const SSTable::Iterator* a,
                                     const SSTable::Iterator* b) const {
  const int by_key = a->key_piece().compare(b->key_piece());
  // Mirrors the forward order, so the reverse merge yields the forward sequence backwards.
  return by_key > 0 || (by_key == 0 && a->value_piece() > b->value_piece());
}

// ---------------------------------------------------------------------------
// MergedIterator

MergedIterator::MergedIterator(const MergedSSTable::Impl* sstable, const std::string& key)
    : sstable_(sstable) {
  SeekKey(key);
}

MergedIterator::~MergedIterator() { gtl::STLDeleteElements(&iter_queue_); }

void MergedIterator::Next() {
  // Once done, the queue is empty, and Advance must not run on an empty queue.
  if (!done_) done_ = !Advance(&iter_queue_);
}

void MergedIterator::SeekKey(const std::string& key) {
  // Old per-table iterators are deleted first, so seeking a moved iterator leaves nothing of its
  // earlier position behind.
  gtl::STLDeleteElements(&iter_queue_);
  done_ = true;
  for (size_t i = 0; i < sstable_->tables_.size(); ++i) {
    // A table with nothing at or after `key` adds no iterator; the merge is done only when no
    // table adds one.
    if (Enqueue(&iter_queue_, sstable_->tables_[i]->Seek(key))) done_ = false;
  }
}

base::StringPiece MergedIterator::key_piece() const { return TopKey(iter_queue_); }

base::StringPiece MergedIterator::value_piece() const { return TopValue(iter_queue_); }

// ---------------------------------------------------------------------------
// MergedReverseIterator

MergedReverseIterator::MergedReverseIterator(const MergedSSTable::Impl* sstable)
    : sstable_(sstable) {
  for (size_t i = 0; i < sstable_->tables_.size(); ++i) {
    // Each table's reverse iterator starts at that table's last entry, so the first in the queue
    // is the largest of them.
    if (Enqueue(&iter_queue_, sstable_->tables_[i]->NewReverseIterator())) done_ = false;
  }
}

MergedReverseIterator::~MergedReverseIterator() { gtl::STLDeleteElements(&iter_queue_); }

void MergedReverseIterator::Next() {
  if (!done_) done_ = !Advance(&iter_queue_);
}

base::StringPiece MergedReverseIterator::key_piece() const { return TopKey(iter_queue_); }

base::StringPiece MergedReverseIterator::value_piece() const { return TopValue(iter_queue_); }

void MergedReverseIterator::SeekKey(const std::string&) { LOG(FATAL) << "Not supported!"; }

}  // namespace file

// The pieces of a merged table (file/sstable/public/merged_sstable.h): the
// sets of shard tables, the k-way merging iterators and their orders.
#ifndef FILE_SSTABLE_INTERNAL_MERGED_SSTABLE_H_
#define FILE_SSTABLE_INTERNAL_MERGED_SSTABLE_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/flags.h"
#include "base/scoped_ptr.h"
#include "base/string_piece.h"
#include "file/sstable/public/merged_sstable.h"
#include "file/sstable/public/sstable.h"
#include "util/sharding/sharding.h"

// Read by nothing in the library; there for the command line and the help.
DECLARE_bool(tolerate_sstable_open_failure);
// When true, the files without a set id form one set that takes its policy
// and count from the first of them and numbers its tables in load order.
DECLARE_bool(ignore_sstable_setid);

namespace file {

// The tables of one set: the shards of one sharded build, or the unsharded
// set (empty id) of the files without a set id. The tables are not owned.
// Read-only once loaded; Lookup may then run on several threads at once when
// the tables allow it.
class SSTableSet {
 public:
  // When `sharding_policy` is not empty, makes the policy by name and gives
  // it the count. A name that is not registered (ERROR record) leaves the set
  // without a policy instance: its lookups then ask every table.
  SSTableSet(const std::string& set_id, const std::string& sharding_policy, int num_shard);
  // Deletes the policy; the tables stay with the merged table.
  ~SSTableSet();

  // Puts `sstable` in at shard `index`; in the unsharded set at the next
  // number in load order, whatever `index` says. False after a WARNING when
  // the policy name or the count differs from the set's, the shard is taken
  // or `index` is outside 0 to the count - 1. `set_id` must be the set's own
  // id (fatal check; the result is then false).
  bool AddSSTable(SSTable* sstable, const std::string& set_id, const std::string& sharding_policy,
                  int num_shard, int index);

  // Whether the set already holds shard `index` (WARNING "index <n> is
  // already in!"); always false for the unsharded set. A different policy
  // name or count is only reported. `set_id` must be the set's own id (fatal
  // check; the result is then false).
  bool AlreadyIn(const std::string& set_id, const std::string& sharding_policy, int num_shard,
                 int index) const;

  // With a policy: the lookup of the one shard that the policy names for
  // `key`; false, with *value untouched, when the count is not positive or
  // the set has no table at that shard. Without one: a WARNING on every call,
  // *value cleared, every table asked; the smallest non-empty value found
  // wins. True when a table had the key.
  bool Lookup(const std::string& key, std::string* value) const;

 private:
  bool LookupAll(const std::string& key, std::string* value) const;

  const std::string set_id_;
  const std::string sharding_policy_;
  int num_shard_;
  std::map<int, SSTable*> tables_;  // by shard number; not owned
  scoped_ptr<util::ShardingPolicy> sharding_man_;

  DISALLOW_COPY_AND_ASSIGN(SSTableSet);
};

class MergedSSTable::Impl {
 public:
  Impl();
  // Clear().
  ~Impl();

  // Deletes every set and every table.
  void Clear();

  // By set id, iterated in ascending byte order of the id; owned.
  std::map<std::string, SSTableSet*> sets_;
  // Every table kept, in load order; owned. A set only points to these.
  std::vector<SSTable*> tables_;

 private:
  DISALLOW_COPY_AND_ASSIGN(Impl);
};

// Entry order of the forward merge: by key, then by value (byte strings).
class IteratorComp {
 public:
  bool operator()(const SSTable::Iterator* a, const SSTable::Iterator* b) const;
};

// Entry order of the reverse merge: descending key, then descending value.
class ReverseIteratorComp {
 public:
  bool operator()(const SSTable::Iterator* a, const SSTable::Iterator* b) const;
};

// Forwards over the entries of every table of a merged table in ascending
// (key, value) order. Holds one iterator per table that still has entries;
// equal entries come in the order in which their iterators entered the
// queue. The current entry is that of the first iterator of the queue, which
// key_piece() and value_piece() give in place: a step copies no entry. Must
// be deleted before the merged table is deleted or opened again.
class MergedIterator : public SSTable::Iterator {
 public:
  // Positioned by SeekKey(key). `sstable` is not owned.
  MergedIterator(const MergedSSTable::Impl* sstable, const std::string& key);
  // Deletes the per-table iterators.
  ~MergedIterator() override;

  // Moves to the next entry; done past the last one.
  void Next() override;
  // Drops every per-table iterator, then seeks every table to `key` afresh.
  void SeekKey(const std::string& key) override;
  // The current entry in place, held by the table iterator it comes from;
  // empty when done.
  base::StringPiece key_piece() const override;
  base::StringPiece value_piece() const override;

 private:
  const MergedSSTable::Impl* sstable_;
  std::multiset<SSTable::Iterator*, IteratorComp> iter_queue_;  // owned

  DISALLOW_COPY_AND_ASSIGN(MergedIterator);
};

// Backwards over the entries of every table in descending (key, value) order,
// its current entry in place like the forward merge's.
class MergedReverseIterator : public SSTable::Iterator {
 public:
  // At the last entry. `sstable` is not owned.
  explicit MergedReverseIterator(const MergedSSTable::Impl* sstable);
  // Deletes the per-table iterators.
  ~MergedReverseIterator() override;

  // Moves to the previous entry; done before the first one.
  void Next() override;
  // Not supported: the fatal record "Not supported!"; the iterator is then
  // left as it was.
  void SeekKey(const std::string& key) override;
  // The current entry in place; empty when done.
  base::StringPiece key_piece() const override;
  base::StringPiece value_piece() const override;

 private:
  const MergedSSTable::Impl* sstable_;
  std::multiset<SSTable::Iterator*, ReverseIteratorComp> iter_queue_;  // owned

  DISALLOW_COPY_AND_ASSIGN(MergedReverseIterator);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_MERGED_SSTABLE_H_

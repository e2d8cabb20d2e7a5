// The in-memory table: reads every data block once at open and keeps all
// records in memory, grouped by key, with a sorted index over the groups;
// afterwards the file is never read again (it stays open, owned by the base
// table, until the table is deleted).
//
// A group is a maximal run of consecutive records with the same key: the key
// once and its values in file order. The groups stand in file order; a seek
// finds the first group whose key is not less than the sought one and walks
// on from there in file order, so in a sorted table the records come out in
// key order, records with equal keys in their file order (also across a block
// boundary). When a key has several groups (only in a table whose records are
// not sorted), a seek to it finds the first of them.
//
// Memory holds every value once and every key once per group, plus about a
// hundred bytes of bookkeeping per record (the group, its value array and
// its index entry). Nothing is sized by a count read from the file.
//
// A block that cannot be read or parsed contributes no records (its failure
// is logged by the reader core); loading goes on with the next block, and the
// entry count stays the trailer's.
//
// After Open nothing in the table changes: several threads may read one
// table at once, each with iterators of its own, and no lock is taken. Only
// forward iteration is served: NewReverseIterator is the base table's fatal
// check.
#ifndef FILE_SSTABLE_INTERNAL_IN_MEMORY_SSTABLE_H_
#define FILE_SSTABLE_INTERNAL_IN_MEMORY_SSTABLE_H_

#include <stddef.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "file/sstable/public/sstable.h"

namespace file {
namespace sstable {

class DataBlock;

// The groups, in file order: (key, values in file order); every group holds
// at least one value. A deque, so that the groups grow in place: loading
// never copies the groups to a larger array nor leaves half of one unused.
typedef std::deque<std::pair<std::string, std::vector<std::string> > > InMemoryDataVector;

// The sorted map from key to group: the positions in the InMemoryDataVector
// of the first group of each distinct key, in key order. The keys are the
// groups' own, so each is held once.
typedef std::vector<size_t> InMemoryDataIndex;

class InMemorySSTable : public SSTable {
 public:
  // An empty table; loaded by SSTable::Open.
  InMemorySSTable();
  ~InMemorySSTable() override;

  // Reads every data block and builds the groups and the index. Called once
  // by SSTable::Open after the trailer, file info and data index are loaded.
  // The blocks read are those the trailer counts; a trailer that counts more
  // or fewer blocks than the data index holds is damage: an ERROR record,
  // and only the blocks both count are read.
  void Init() override;

  // A new InMemoryIterator at the first record of the first group whose key
  // is not less than `key`; done when there is none. Owned by the caller.
  Iterator* Seek(const std::string& key) const override;

  // The groups, in file order.
  const InMemoryDataVector& data() const { return data_; }
  // The first group whose key is not less than `key` (byte order); the end
  // of data() when there is none.
  InMemoryDataVector::const_iterator LowerBound(const std::string& key) const;

 private:
  // Appends the records of `block` to the groups.
  void AddRecords(const DataBlock& block);
  // Builds index_ from the complete data_.
  void BuildIndex();

  InMemoryDataIndex index_;
  InMemoryDataVector data_;

  DISALLOW_COPY_AND_ASSIGN(InMemorySSTable);
};

// Forwards through the records of an in-memory table, in file order from
// the group a seek found.
class InMemoryIterator : public SSTable::Iterator {
 public:
  // Positioned by SeekKey(key). `sstable` is not owned and must outlive the
  // iterator.
  InMemoryIterator(const InMemorySSTable* sstable, const std::string& key);
  ~InMemoryIterator() override;

  // Moves to the next value of the group, or to the first value of the next
  // group; done past the last group. Does nothing on a done iterator.
  void Next() override;
  // Moves to the first value of the first group whose key is not less than
  // `key`; done when there is none.
  void SeekKey(const std::string& key) override;

 private:
  // Copies the current record into key_ and value_; done_ becomes false.
  void TakeRecord();

  const InMemorySSTable* sstable_;
  InMemoryDataVector::const_iterator cur_it_;  // the end of data() when none
  size_t pos_;  // the current value within the group

  DISALLOW_COPY_AND_ASSIGN(InMemoryIterator);
};

}  // namespace sstable
}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_IN_MEMORY_SSTABLE_H_

// A merged table: several table files read as one table.
//
//   file::MergedSSTable table;
//   if (!table.OpenByPatterns("/data/users-*-of-00016", file::SSTable::ON_DISK,
//                             false)) ...  // a WARNING or ERROR tells why
//   std::string value;
//   if (table.Lookup("alice", &value)) ...
//   scoped_ptr<file::SSTable::Iterator> it(table.NewIterator());
//   for (; !it->done(); it->Next()) Use(it->key(), it->value());
//
// Every file is opened as a table of one kind. The tables are grouped into
// sets by the shard metadata that the sharding builder writes into each shard
// file (set id, sharding policy, shard count, shard number; see
// file/sstable/public/types.h). A lookup asks, in each set in ascending
// set-id order, only the shard that the set's policy names for the key, and
// stops at the first set that has the key. Files without a set id form one
// unsharded set, whose lookup asks every table, warns about it each time,
// and gives the smallest non-empty value found.
//
// Iteration runs over every entry of every kept table at once, in ascending
// (key, value) order forwards and descending order backwards; equal entries
// from several tables are all kept. A file joins iteration even when it
// joins no set (a damaged file kept under `ignore_bad_files`).
//
// The files are outside input. A shard file whose count or shard number is
// not a number, or whose policy is not registered, is a bad file: it fails
// the load, or under `ignore_bad_files` is kept for iteration only, without
// making or joining a set. A set whose count is not positive has no shard for
// any key. Nothing read from a file can stop the process.
//
// Loading (Open, OpenByPatterns, LoadSSTable) must not overlap any other use.
// Afterwards the table is read-only: Lookup, GetMetaData, IterMetaData,
// EntryCount and GetPaths may run on several threads at once when the kind of
// the tables allows it (the on-disk kind does). GetPath and GetStatus
// describe no file of a merged table. Iterators belong to the caller, serve
// one thread at a time and must be deleted before the table is deleted or
// opened again.
#ifndef FILE_SSTABLE_PUBLIC_MERGED_SSTABLE_H_
#define FILE_SSTABLE_PUBLIC_MERGED_SSTABLE_H_

#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/callback_spec.h"
#include "base/scoped_ptr.h"
#include "file/sstable/public/sstable.h"

namespace file {

class MergedSSTable : public SSTable {
 public:
  // The sets and the tables (file/sstable/internal/merged_sstable.h).
  class Impl;

  // An empty merged table: no sets, no tables.
  MergedSSTable();
  // Deletes every set and every table, which closes the files.
  ~MergedSSTable() override;

  // Discards everything loaded before, then loads each path in order with
  // LoadSSTable. False at the first path that fails to load (the tables
  // loaded before it stay); otherwise true exactly when at least one table
  // was kept, so an empty list gives false.
  bool Open(const std::vector<std::string>& paths, SSTable::Type type, bool ignore_bad_files);

  // Open of the files that the comma-separated `patterns` match (wildcards
  // in the last component of each), in the order file::MatchFile gives them.
  bool OpenByPatterns(const std::string& patterns, SSTable::Type type, bool ignore_bad_files);

  // Adds the file at `path`, keeping everything loaded before. False when
  // the file cannot be opened as a table ("Failed to open sstable:" and the
  // path), holds no entries ("sstable <path> is empty."; not covered by
  // `ignore_bad_files`), is a bad shard file while `ignore_bad_files` is
  // false, or does not fit its set (policy, count or shard number; the table
  // is then kept for iteration). A shard that its set already holds is
  // dropped ("index <n> is already in!") and gives true.
  bool LoadSSTable(const std::string& path, SSTable::Type type, bool ignore_bad_files);

  // Clears *paths, then appends the path of every kept table in load order.
  void GetPaths(std::vector<std::string>* paths) const;

  // The value of the first kept table, in load order, that has a non-empty
  // value for `key`; empty when none has.
  std::string GetMetaData(const std::string& key) const override;

  // IterMetaData(callback) of every kept table in load order: a false from
  // the callback stops only the walk of that one table's metadata.
  void IterMetaData(
      base::ResultCallback2<bool, const std::string&, const std::string&>* callback) const override;

  // The sum of the entry counts of all kept tables, held to the int range.
  int EntryCount() const override;

  // A new iterator, owned by the caller, at the first entry whose key is not
  // less than `key`. NewIterator() is Seek("").
  Iterator* Seek(const std::string& key) const override;

  // A new iterator, owned by the caller, from the last entry backwards. Every
  // kept table must support reverse iteration. Its SeekKey is not supported:
  // a fatal record ("Not supported!"), after which it is left as it was.
  Iterator* NewReverseIterator() const override;

  // Asks each set in ascending set-id order and returns true at the first
  // that finds `key`, with its value in *value. False when none does; a set
  // without policy has then cleared *value.
  bool Lookup(const std::string& key, std::string* value) const override;

 private:
  scoped_ptr<Impl> impl_;

  DISALLOW_COPY_AND_ASSIGN(MergedSSTable);
};

}  // namespace file

#endif  // FILE_SSTABLE_PUBLIC_MERGED_SSTABLE_H_

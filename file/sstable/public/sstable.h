// The read interface of a table file.
//
//   scoped_ptr<file::SSTable> table(
//       file::SSTable::Open("/data/users.sst", file::SSTable::ON_DISK));
//   if (table.get() == NULL) ...  // could not be opened; an ERROR was logged
//   std::string value;
//   if (table->Lookup("alice", &value)) ...
//   scoped_ptr<file::SSTable::Iterator> it(table->NewIterator());
//   for (; !it->done(); it->Next()) Use(it->key(), it->value());
//
// Records are in key order: keys compare as byte strings, bytes as unsigned
// values, a proper prefix before the longer key. A table keeps its file open
// until it is deleted. The file is outside input: a damaged file makes Open
// return null, or makes an iterator done early, with an ERROR record.
//
// After Open a table is read-only and may be read from several threads at
// once, each thread with iterators of its own. An iterator serves one thread
// at a time, belongs to the caller and must be deleted before its table.
#ifndef FILE_SSTABLE_PUBLIC_SSTABLE_H_
#define FILE_SSTABLE_PUBLIC_SSTABLE_H_

#include <string>

#include "base/basictypes.h"
#include "base/callback_spec.h"
#include "base/scoped_ptr.h"
#include "base/string_piece.h"
#include "file/file_base.h"

namespace file {

class SSTable {
 public:
  // The reader kinds. ON_HADOOP is declared only; Open rejects it.
  enum Type { ON_DISK = 0, IN_MEMORY = 1, ON_HADOOP = 2 };

  // A cursor over the records of a table. It has a current record exactly
  // when done() is false; key() and value() are meaningful only then.
  class Iterator {
   public:
    Iterator() : done_(true) {}
    virtual ~Iterator() {}

    // Moves to the next record; done once it passes the last one. Next on a
    // done iterator leaves it done.
    virtual void Next() = 0;
    // Moves to the first record whose key is not less than `key`; done when
    // there is none.
    virtual void SeekKey(const std::string& key) = 0;

    // Copies of the current key and value.
    std::string key() const { return key_piece().as_string(); }
    std::string value() const { return value_piece().as_string(); }
    bool done() const { return done_; }

    // The current key and value in place, without a copy: meaningful only
    // while done() is false, valid until the iterator moves or is deleted.
    // The library's readers, merges and C interface read records through
    // these. This base version gives views of key_ and value_; a kind that
    // keeps its record elsewhere gives views of that.
    virtual base::StringPiece key_piece() const { return key_; }
    virtual base::StringPiece value_piece() const { return value_; }

   protected:
    bool done_;
    std::string key_;
    std::string value_;

   private:
    DISALLOW_COPY_AND_ASSIGN(Iterator);
  };

  // The per-file state behind a table (file/sstable/internal/sstable.h).
  class Impl;

  // Opens `path` as a table of kind `type`. The table belongs to the caller;
  // null (with an ERROR record) when the file cannot be opened or its
  // trailer, file info or data index cannot be read or are damaged. A path
  // that is not a regular file (a FIFO, a device, a directory) is refused at
  // once, never waited on: "open sstable failed: <path> is <what it is>, not
  // a regular file"; GetMetaData and GetEntryCount open their file the same
  // way. ON_DISK reads data blocks when they are needed; IN_MEMORY reads them
  // all at open and never reads the file again. Any other type is a fatal
  // check ("invalid sstable type: "); the result is then null.
  static SSTable* Open(const std::string& path, Type type);

  // Sets *value to the first user metadata value of `key` in the file at
  // `path`, or to the empty string when it has none; true exactly when
  // *value is not empty. Reads only the trailer and the file info. False,
  // with *value untouched, when they cannot be loaded; a file that cannot be
  // opened logs "open sstable failed: " and the path.
  static bool GetMetaData(const std::string& path, const std::string& key,
                          std::string* value);

  // Sets *count to the entry count of the file's trailer, reading nothing
  // else; false with *count untouched when the trailer cannot be loaded (or
  // the file opened: "open sstable failed: " and the path).
  static bool GetEntryCount(const std::string& path, int* count);

  // Closes the file.
  virtual ~SSTable();

  // Called once by Open after the file is loaded. Does nothing here.
  virtual void Init();

  // The first user metadata value of `key`; empty when there is none.
  virtual std::string GetMetaData(const std::string& key) const;

  // Calls callback->Run(key, value) for each user metadata entry in file
  // order, until a call returns false. The callback stays the caller's.
  virtual void IterMetaData(
      base::ResultCallback2<bool, const std::string&, const std::string&>* callback) const;

  // The number of records, as the trailer gives it.
  virtual int EntryCount() const;

  // A new iterator at the first record whose key is not less than `key`,
  // owned by the caller.
  virtual Iterator* Seek(const std::string& key) const = 0;

  // A new iterator at the first record: Seek of the empty key.
  virtual Iterator* NewIterator() const;

  // A new iterator from the last record backwards. A kind without reverse
  // iteration fails a fatal check ("NewReverseIterator not supported!"); the
  // result is then a done iterator.
  virtual Iterator* NewReverseIterator() const;

  // Sets *value to the value of the first record whose key equals `key` and
  // returns true; false with *value untouched when there is none.
  virtual bool Lookup(const std::string& key, std::string* value) const;

  // The path given to Open.
  const std::string& GetPath() const;

  // The status of the most recent data block read that failed, by any
  // thread; OK while none has failed.
  Status GetStatus() const;

 protected:
  SSTable();

  Impl* impl() const { return impl_.get(); }

 private:
  scoped_ptr<Impl> impl_;

  DISALLOW_COPY_AND_ASSIGN(SSTable);
};

}  // namespace file

#endif  // FILE_SSTABLE_PUBLIC_SSTABLE_H_

// file::SingleSSTableBuilder: the sorted builder. It writes one table file,
// its records in ascending key order, through a temporary file (see
// file/sstable/public/sstable_builder.h), whatever the order of its input.
//
// The table's records come out in ascending key order (bytes compared as
// unsigned values, a proper prefix first); entries with equal keys keep the
// order in which they were added and are all written. A data block is closed
// when the next entry arrives and its uncompressed image has reached the
// block size, so a block may exceed the block size by its last entry.
//
// While the entries arrive in key order (each key at least the one before,
// as the C interface's numbered records do), the builder streams: each entry
// goes straight into the current data block and full blocks go to the
// temporary file in runs of about 256 KiB; the file is created when the
// first block is full (a table of one block is written at Flush), so that
// only one block, one run, the index and the metadata are held. The first
// entry out of order ends the streaming: the records written so far are read back into memory, the
// temporary file is removed, and the builder keeps every entry until Flush
// sorts them. Either way the table is byte for byte the same. Because the
// temporary path is taken when the first block is written, two builders
// whose temporary paths coincide must not be filled at the same time.
//
// Flags of this module: temp_sstable_dir and output_path_as_temp_sstable_dir
// (the temporary path of every builder), tmp_dir_and_prefix and codec (the
// intermediate tables of the composited builder).
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_BUILDER_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_BUILDER_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "base/flags.h"
#include "base/scoped_ptr.h"
#include "base/string_piece.h"
#include "file/sstable/internal/table_temp_file.h"
#include "file/sstable/internal/table_writer.h"
#include "file/sstable/public/sstable_builder.h"

DECLARE_string(tmp_dir_and_prefix);
DECLARE_string(temp_sstable_dir);
DECLARE_string(codec);
DECLARE_bool(output_path_as_temp_sstable_dir);

namespace file {

// One entry of a sorted build: (key, value).
typedef std::pair<std::string, std::string> SSTableEntry;

// The sort order of the sorted builder: true when the key of *a sorts before
// the key of *b.
bool CompairString(const SSTableEntry* a, const SSTableEntry* b);

// The entries of a sorted build that does not stream: their bytes in large
// chunks, one small slot per entry, and a stable sort of the slots by key.
class SortBuffer {
 public:
  SortBuffer();
  ~SortBuffer();

  // Keeps a copy of the entry. False, keeping nothing, for a key or a value
  // of 4 GiB or more.
  bool Add(const base::StringPiece& key, const base::StringPiece& value);
  // Sorts the entries by key; equal keys keep the order in which they came.
  void Sort();

  size_t size() const { return entries_.size(); }
  base::StringPiece key(size_t i) const;
  base::StringPiece value(size_t i) const;

 private:
  struct Entry {
    const char* data;  // the key, then the value
    uint32 key_size;
    uint32 value_size;
  };

  // The sort order of the entries: by key.
  static bool KeyLess(const Entry& a, const Entry& b);
  // Room for `size` bytes in the current chunk, or in a new one.
  char* Allocate(size_t size);

  std::vector<Entry> entries_;
  std::vector<char*> chunks_;  // owned, freed by the destructor
  char* free_;                 // next free byte of the last chunk
  size_t left_;                // bytes left after free_

  DISALLOW_COPY_AND_ASSIGN(SortBuffer);
};

class SingleSSTableBuilder : public SSTableBuilder {
 public:
  // Makes the data block for the option's codec number (a number outside
  // kLzo..kSnappy is a fatal check there). An empty output path is a fatal
  // check.
  explicit SingleSSTableBuilder(const SSTableBuildOption& option);

  // How in-order entries are taken. kStreamWhileSorted (the default) writes
  // them as they come and holds the temporary file open from the first full
  // block on; kSortAtFlush keeps every entry in memory and opens no file
  // before Flush, for owners of many sorted builders at once (one open file
  // each would run into the process's limit). The table is the same.
  enum InputMode { kStreamWhileSorted, kSortAtFlush };
  SingleSSTableBuilder(const SSTableBuildOption& option, InputMode mode);

  // Removes the temporary file of a build that was not flushed.
  ~SingleSSTableBuilder() override;

  // Takes the entry; always true. A failure met while streaming (a block
  // that cannot be written) is logged and kept for Flush, which then fails.
  bool Add(const std::string& key, const std::string& value) override;
  // Keeps the pair unless the key is already there: the first value wins.
  // The pairs go into the file info in ascending key order.
  void AddMetaData(const std::string& key, const std::string& value) override;

  // Finishes the table at the temporary path, then renames it onto the
  // output path. True only when the table stands there complete and synced.
  // On failure (no entries, the temporary file cannot be created, written,
  // flushed or synced, a table beyond the format's 32-bit counts and sizes)
  // logs the reason, removes the temporary file and leaves the output path
  // as it was; a failed rename logs an ERROR and leaves the temporary file
  // in place. A second call is a fatal check.
  // Entries and metadata given after Flush are accepted and ignored.
  bool Flush() override;

 protected:
  // Add over pieces, for a subclass that forms its entries in place: the
  // same entry and the same table as Add with strings of these bytes, with
  // no copy into strings on the way.
  void AddPiece(const base::StringPiece& key, const base::StringPiece& value);

 private:
  // Adds one entry to the streamed table; an entry out of order ends the
  // streaming first.
  void Stream(const base::StringPiece& key, const base::StringPiece& value);
  // Makes the temporary file for the first block streamed; false when it
  // cannot be created.
  bool OpenStreamFile();
  // The temporary file's owner, made at the first call.
  sstable::TableTempFile* TempFile();
  // The temporary file while it is open, or null.
  FileBase* StreamFile() const;
  // Moves the streamed entries into sorted_ and removes the temporary file.
  void StopStreaming();
  // Opens the temporary file at Flush unless streaming has; false after the
  // ERROR "open file error: " and the path.
  bool OpenTableFile();
  // Keeps one entry for the sort.
  void Keep(const base::StringPiece& key, const base::StringPiece& value);
  // Sorts the kept entries and writes the whole table to the temporary file;
  // false, after an ERROR or WARNING record, when the build fails.
  bool WriteSortedTable();

  std::map<std::string, std::string> file_info_meta_;
  scoped_ptr<sstable::TableTempFile> temp_file_;  // from the first block or Flush
  scoped_ptr<sstable::TableWriter> writer_;       // blocks, index, file info, trailer
  bool streaming_;      // every entry so far went to writer_ in key order
  bool failed_;         // the build cannot succeed; the reason has been logged
  // Arrival positions of the streamed entries whose key and value are both
  // empty: no block stores them, but they count.
  std::vector<int32> empty_entries_;
  SortBuffer sorted_;   // the entries, once streaming has ended
  bool flushed_;

  DISALLOW_COPY_AND_ASSIGN(SingleSSTableBuilder);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_SSTABLE_BUILDER_H_

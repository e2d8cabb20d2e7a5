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

class AnonymousMemory;

// One entry of a sorted build: (key, value).
typedef std::pair<std::string, std::string> SSTableEntry;

// The sort order of the sorted builder: true when the key of *a sorts before
// the key of *b.
bool CompairString(const SSTableEntry* a, const SSTableEntry* b);

// The entries of a sorted build that does not stream, and their stable sort
// by key.
//
// The bytes of the entries lie end to end in large runs of memory, each
// entry as its key size and value size (32 bits each), its key and its
// value. One 16-byte slot per entry holds the first eight key bytes as a
// big-endian number and where the entry lies; entries that arrive later lie
// further on, so the second half of a slot also orders entries by arrival.
// Sort is a radix sort of the slots by their eight key bytes, in place; the
// entries that share them are sorted by the next eight bytes of their keys,
// and so on, and entries with equal keys by arrival. The key and value bytes
// never move. About 24 bytes per entry beyond its key and value.
//
// One thread at a time.
class SortBuffer {
 public:
  SortBuffer();
  ~SortBuffer();

  // Whether Add can keep such an entry: a key and a value below 4 GiB each.
  static bool CanKeep(const base::StringPiece& key, const base::StringPiece& value);
  // Keeps a copy of the entry. False, keeping nothing, when CanKeep is false
  // or no memory can be had for it.
  bool Add(const base::StringPiece& key, const base::StringPiece& value);
  // Puts the entries in key order (bytes compared as unsigned values, a
  // proper prefix first); equal keys keep the order in which they came.
  void Sort();

  size_t size() const { return count_; }
  // Entry `i`, in the order of arrival before Sort and in key order after
  // it; below size(). Valid while the buffer lives.
  base::StringPiece key(size_t i) const;
  base::StringPiece value(size_t i) const;
  // Asks the processor to bring entry `i` into its caches, for a walk in
  // key order that reads it soon; any `i` may be given.
  void Prefetch(size_t i) const;

 private:
  struct Slot {
    uint64 head;   // key bytes [depth, depth + 8), zero-padded, big-endian
    uint64 where;  // index of the entry's run << 32 | offset in the run
  };

  // The entry at `where`: its sizes, then its key and value.
  const char* EntryAt(uint64 where) const;
  base::StringPiece KeyAt(uint64 where) const;
  // Room for `size` bytes of entries; null when no memory can be had.
  char* Allocate(size_t size, uint64* where);
  // Room for one more slot; false when no memory can be had.
  bool ReserveSlot();

  // Sorts [begin, end), whose keys agree in their first `depth` bytes and
  // whose heads hold the next eight.
  void SortSlots(Slot* begin, Slot* end, size_t depth);
  // Orders [begin, end) by the byte of the heads at bit `shift` (all higher
  // bytes are equal), in place; bucket_end[b] is then where byte b's slots
  // end, counted from begin.
  static void SplitByByte(Slot* begin, Slot* end, int shift, size_t bucket_end[256]);
  // For slots whose heads are all equal: sets each head to the key bytes
  // [depth, depth + 8). False when every key ends before `depth`.
  bool LoadHeads(Slot* begin, Slot* end, size_t depth) const;
  // Sorts a few slots by insertion.
  void InsertionSort(Slot* begin, Slot* end, size_t depth) const;
  // The order of two slots whose keys agree in their first `depth` bytes.
  bool SlotLess(const Slot& a, const Slot& b, size_t depth) const;

  std::vector<AnonymousMemory*> runs_;  // owned, unmapped by the destructor
  char* free_;                          // next free byte of the last run
  size_t left_;                         // bytes left after free_
  size_t next_run_size_;
  scoped_ptr<AnonymousMemory> slot_memory_;
  Slot* slots_;  // in slot_memory_
  size_t count_;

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
  // On failure (no entries, no memory for the entries to sort, the
  // temporary file cannot be created, written, flushed or synced, a table
  // beyond the format's 32-bit counts and sizes)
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

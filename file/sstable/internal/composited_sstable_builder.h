// file::CompositedSingleSSTableBuilder: builds one sorted table from
// entries that arrive in any order and may be larger than memory.
//
// The input is cut into batches of about `batch_write_size_` key and value
// bytes. Each batch is written as an intermediate sorted table by a
// file::SingleSSTableBuilder; at Flush the intermediate tables are read as
// one file::MergedSSTable, in key order with equal keys from several batches
// all kept, into a file::UnsortedSSTableBuilder that writes the final table
// at the output path. Memory is bounded by one batch.
//
// Intermediate tables are named by file::File::MakeTempFile from the flag
// tmp_dir_and_prefix followed by the output path with every "/" replaced by
// "_" (by default /data/out gives /tmp/tmp_sstable_data_out_<time and pid>_<n>);
// they are written uncompressed, with lzo or with zlib as the flag codec
// says ("none", "lzo", "zlib"; any other text: uncompressed), block size
// 65536. They are removed when Flush ends, when an Add fails, and when the
// builder is destroyed, whatever the outcome. The final table's temporary
// file follows file/sstable/public/sstable_builder.h.
//
// The option (output path, codec, block size) governs the final table. One
// thread at a time.
#ifndef FILE_SSTABLE_INTERNAL_COMPOSITED_SSTABLE_BUILDER_H_
#define FILE_SSTABLE_INTERNAL_COMPOSITED_SSTABLE_BUILDER_H_

#include <map>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "file/sstable/public/sstable_builder.h"

namespace file {

class UnsortedSSTableBuilder;

class CompositedSingleSSTableBuilder : public SSTableBuilder {
 public:
  // Batches of 536870912 key and value bytes, or of `total_in_memory`. Both
  // name the first intermediate table at once; when no name can be made the
  // builder refuses every entry.
  explicit CompositedSingleSSTableBuilder(const SSTableBuildOption& option);
  CompositedSingleSSTableBuilder(const SSTableBuildOption& option, int64 total_in_memory);
  // Removes the intermediate tables that are still there.
  ~CompositedSingleSSTableBuilder() override;

  // Takes the entry into the current batch; the entry that brings the batch
  // to the batch size or past it writes the batch as an intermediate table.
  // False when that write fails (the intermediate tables are then removed)
  // or the builder has failed or been flushed before; after a false result
  // every later Add and Flush returns false.
  bool Add(const std::string& key, const std::string& value) override;
  // Keeps the pair for the final table; a later value for a key replaces
  // the earlier one.
  void AddMetaData(const std::string& key, const std::string& value) override;

  // Writes the last batch (a last batch without entries is skipped), merges
  // every batch into the final table and removes the intermediate tables.
  // True only when the final table stands complete at the output path with
  // every entry taken. False, after the record of the failing step, when no
  // entry was added (WARNING "SingleSSTableBuilder flush with no data, just
  // ignore."), a batch cannot be written, the intermediate tables cannot be
  // opened ("error open sstable!") or read back whole, or the final table
  // cannot be written. A second call is a fatal check ("do not flush
  // twice!").
  bool Flush() override;

 private:
  // Names the next intermediate table, appends it to paths_ and makes the
  // sorted builder for it; false when no name can be made.
  bool GetNewBuilder();
  // Copies the merged intermediate tables into `final_builder`; false, after
  // an ERROR record, when they cannot be opened or read back whole.
  bool Merge(UnsortedSSTableBuilder* final_builder);
  // Forgets the current batch, which has no table: its builder and its name.
  void DropCurrentBatch();
  // Marks the builder failed after the current batch could not be taken or
  // written, and removes the intermediate tables.
  void Fail();
  // Removes every intermediate table ("delete file failed: " and the path
  // when that fails) and forgets them.
  void DeleteTmpFiles();

  int64 total_byte_;  // key and value bytes of all entries
  int64 curr_byte_;   // key and value bytes of the current batch
  std::vector<std::string> paths_;  // intermediate tables, the current batch's last
  std::map<std::string, std::string> file_info_meta_;
  scoped_ptr<SSTableBuilder> builder_;  // the sorted builder of the current batch
  const int64 batch_write_size_;
  int64 curr_entries_;    // entries of the current batch
  int64 stored_entries_;  // entries added that a table stores (not both empty)
  bool failed_;
  bool flushed_;

  DISALLOW_COPY_AND_ASSIGN(CompositedSingleSSTableBuilder);
};

}  // namespace file

#endif  // FILE_SSTABLE_INTERNAL_COMPOSITED_SSTABLE_BUILDER_H_

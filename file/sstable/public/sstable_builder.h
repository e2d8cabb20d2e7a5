// Table builders: the settings of one build and the interface that every kind
// of builder implements.
//
// A builder takes entries (Add) and metadata (AddMetaData) and writes one
// table file, or a set of shard files, when it is flushed. Every builder
// writes its table to a temporary file first and renames it onto the output
// path only once the table is complete, so the output path holds either a
// whole table or what it held before.
//
// The temporary path of an output path is the output path followed by
// ".sstmp" while the flag output_path_as_temp_sstable_dir is true (the
// default); otherwise it is the 16 lower-case hexadecimal digits of the
// output path's fingerprint followed by ".sstmp", in the directory of the
// flag temp_sstable_dir. The temporary file is created as a new regular
// file: whatever other than a directory stands at the temporary path (a
// leftover file, a FIFO, a device, a symbolic link, which is not followed)
// is removed first. Builders whose temporary paths coincide must not be
// filled or flushed at the same time.
//
// A builder serves one thread at a time.
#ifndef FILE_SSTABLE_PUBLIC_SSTABLE_BUILDER_H_
#define FILE_SSTABLE_PUBLIC_SSTABLE_BUILDER_H_

#include <string>

#include "base/basictypes.h"
#include "base/check_report.h"
#include "file/sstable/public/compression_codec.h"

namespace file {

// The settings of one build: codec number of the data blocks (kUnCompress by
// default), block size (65536), output path and sharding-policy name (both
// empty). Copyable.
class SSTableBuildOption {
 public:
  SSTableBuildOption()
      : codec_(Compression_Codec::kUnCompress), min_block_size_(65536) {}

  void SetPath(const std::string& path) { path_ = path; }
  std::string GetPath() const { return path_; }

  // A data block is closed once its uncompressed image has reached the block
  // size. The value is kept sign-extended, and read back as an unsigned size:
  // a negative setting reads as a huge size, which puts every entry into one
  // block.
  void SetBlockSize(int block_size) { min_block_size_ = block_size; }
  uint64 GetBlockSize() const { return static_cast<uint64>(min_block_size_); }

  // A number above kSnappy is a fatal check, after which the codec is left
  // unchanged. A negative number is refused only when a builder makes its
  // data block for it.
  void SetCompressionCodec(int codec) {
    if (codec >= Compression_Codec::kUnknown) {
      logging::ReportFailedCheck(__FILE__, __LINE__, "codec < Compression_Codec::kUnknown", "");
      return;
    }
    codec_ = codec;
  }
  int32 GetCompressionCodec() const { return codec_; }

  // The registered name of the sharding policy of a sharding build.
  std::string ShardingPolicy() const { return sharding_policy_; }
  void SetShardingPolicy(const std::string& name) { sharding_policy_ = name; }

 private:
  int32 codec_;
  int64 min_block_size_;
  std::string path_;
  std::string sharding_policy_;
};

// The interface of every builder. The versions here accept nothing: Add and
// Flush return false and AddMetaData does nothing.
class SSTableBuilder {
 public:
  // Keeps a copy of `option`.
  explicit SSTableBuilder(const SSTableBuildOption& option);
  virtual ~SSTableBuilder();

  // Takes one entry; false when the builder cannot take it. Keys, values and
  // metadata are byte strings.
  virtual bool Add(const std::string& key, const std::string& value);
  // Takes one metadata pair for the table's file info.
  virtual void AddMetaData(const std::string& key, const std::string& value);
  // Writes the table; true only when it stands complete at the output path.
  virtual bool Flush();

  // Add, with a false result turned into the fatal check "add entry error!".
  void AddOrDie(const std::string& key, const std::string& value);

 protected:
  // The temporary path of the output path `path`, from the flags as they are
  // at this call. A build computes it once and keeps it.
  static std::string GetTempSSTablePath(const std::string& path);

  // Renames the temporary path of `path` (computed now) onto `path`.
  static bool MoveToRealPath(const std::string& path);
  // Renames `temp_path` onto `path`, replacing a file there. On failure logs
  // an ERROR with both paths and the status text, leaves `temp_path` in place
  // and gives false.
  static bool MoveToRealPath(const std::string& temp_path, const std::string& path);

  SSTableBuildOption option_;

 private:
  DISALLOW_COPY_AND_ASSIGN(SSTableBuilder);
};

}  // namespace file

#endif  // FILE_SSTABLE_PUBLIC_SSTABLE_BUILDER_H_

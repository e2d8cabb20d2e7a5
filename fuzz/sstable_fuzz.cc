// Fuzz target for the table file format's parsers: arbitrary bytes, as a
// damaged table file would hold, go to FromString of every piece (and, from
// the second byte on, to a data block of the codec that the first byte
// selects). No parser may fault, read outside its image, allocate by an
// unchecked length or stop the process; what parses is then read back in
// full.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "base/logging.h"
#include "file/sstable/internal/sstable_internal.h"

namespace {

using file::Compression_Codec;
using file::sstable::Block;
using file::sstable::DataBlock;
using file::sstable::DataIndex;
using file::sstable::FileInfo;
using file::sstable::FileTrailer;

// The parsers' ERROR and INFO records on damaged input are expected; a fatal
// check is a finding.
bool DropRecord(int severity, const std::string&) {
  if (severity >= logging::LOG_FATAL) abort();
  return true;
}

// One block per codec, reused from input to input as the in-memory reader
// reuses its block.
DataBlock* BlockFor(Compression_Codec::CompressionCodec codec) {
  static DataBlock* blocks[Compression_Codec::kUnknown] = {NULL};
  if (blocks[codec] == NULL) blocks[codec] = new DataBlock(codec);
  return blocks[codec];
}

void ReadBlock(const std::string& stored, Compression_Codec::CompressionCodec codec) {
  DataBlock* block = BlockFor(codec);
  if (!block->FromString(stored)) return;
  size_t bytes = 0;
  for (int i = 0; i < block->GetDataItemSize(); ++i) {
    bytes += block->GetKey(i).size() + block->GetValue(i).size();
  }
  if (bytes > stored.size() && codec == Compression_Codec::kUnCompress) abort();
}

void ReadIndex(const std::string& image) {
  DataIndex index;
  if (!index.FromString(image) || index.GetBlockSize() == 0) return;
  for (int i = 0; i < index.GetBlockSize(); ++i) index.GetOffset(i);
  index.FindMinimalBlock(image.substr(image.size() / 2));
}

// The integer readers over the fuzzer's own buffer, whose end AddressSanitizer
// guards exactly.
void ReadIntegers(const char* begin, const char* end) {
  for (const char* pos = begin; pos < end;) {
    int32 value;
    if (!Block::ReadVint(&pos, end, &value)) ++pos;
  }
  const char* pos = begin;
  int32 value32;
  int64 value64;
  while (Block::ReadInt32(&pos, end, &value32)) {}
  pos = begin;
  while (Block::ReadInt64(&pos, end, &value64)) {}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logging::SetLogMessageHandler(&DropRecord);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  ReadIntegers(bytes, bytes + size);
  const std::string image(bytes, size);

  ReadBlock(image, Compression_Codec::kUnCompress);
  ReadIndex(image);
  FileInfo info;
  if (info.FromString(image)) info.ToString();
  FileTrailer trailer;
  if (trailer.FromString(image)) trailer.ToString();

  if (size > 0) {
    const Compression_Codec::CompressionCodec kCodecs[] = {
        Compression_Codec::kLzo, Compression_Codec::kZlib, Compression_Codec::kGzip,
        Compression_Codec::kSnappy};
    ReadBlock(image.substr(1), kCodecs[data[0] % 4]);
  }
  return 0;
}

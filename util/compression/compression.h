// Block codecs: compress and restore whole byte buffers.
//
// A table compresses each data block with one codec, made by name:
//   scoped_ptr<util::Compression> codec(
//       util::Compression::GetCompressionAlgorithm("snappy"));
//   std::string payload;
//   codec->Compress(block.data(), block.size(), &payload);
//
// The payloads are part of the table file format (see each codec's header
// for its framing). On Uncompress they are outside input: a damaged payload
// gives false, never a read outside it or an allocation that its headers
// size without a check.
//
// A codec object keeps scratch buffers and serves one thread at a time. The
// static functions keep no state and may run on any thread.
#ifndef UTIL_COMPRESSION_COMPRESSION_H_
#define UTIL_COMPRESSION_COMPRESSION_H_

#include <string>
#include <vector>

#include "base/basictypes.h"

namespace util {

// The codec names, in the order GetAllAlgorithm returns them.
const int g_algo_num = 4;
extern const char* const g_algo[g_algo_num];

class Compression {
 public:
  Compression() {}
  virtual ~Compression() {}

  // Replaces *result with the payload of the `length` bytes at `buf`.
  // Returns false when the codec fails; *result is then unspecified.
  // This base version stores the bytes unchanged.
  virtual bool Compress(const char* buf, uint64 length, std::string* result);

  // Replaces *result with the bytes that the payload at `buf` restores.
  // Returns false when the payload is damaged; *result is then unspecified.
  // This base version returns the bytes unchanged.
  virtual bool Uncompress(const char* buf, uint64 length, std::string* result);

  // The same, over the bytes of a string.
  bool Compress(const std::string& input, std::string* output);
  bool Uncompress(const std::string& input, std::string* output);

  // A new codec for "snappy", "zlib", "lzo" or "gzip" (exact, case-sensitive
  // names), owned by the caller; null for any other name.
  static Compression* GetCompressionAlgorithm(const std::string& type);

  // "snappy", "zlib", "lzo", "gzip".
  static std::vector<std::string> GetAllAlgorithm();

 private:
  DISALLOW_COPY_AND_ASSIGN(Compression);
};

}  // namespace util

#endif  // UTIL_COMPRESSION_COMPRESSION_H_

// The gzip codec and the gzip functions it wraps.
//
// Payload: one gzip stream (RFC 1952) of the whole input, made by deflate at
// level 9 with a 32 KiB window and memory level 9, with nothing around it.
// Any gzip reader restores it. An empty input gives an empty payload (no
// gzip header at all), and an empty payload restores an empty result.
#ifndef UTIL_COMPRESSION_GZIP_COMPRESSION_H_
#define UTIL_COMPRESSION_GZIP_COMPRESSION_H_

#include <stddef.h>

#include <string>

#include "base/basictypes.h"
#include "util/compression/compression.h"

namespace util {

// Compresses the `in_size` bytes at `in` into one gzip stream. On success
// *out is a malloc'ed buffer of *out_size bytes that the caller frees with
// free(); on failure (the output cannot grow, zlib fails, or `in_size` is
// 4 GiB or more) nothing is left allocated. `out` and `out_size` must not be
// null (fatal checks).
bool GzipCompressData(const char* in, size_t in_size, char** out, size_t* out_size);

// Restores the gzip stream of `in_size` bytes at `in`, as GzipCompressData.
// A `max_out_size` other than 0 limits the restored size: a longer output
// gives false. Damaged or truncated input gives false; so does an input of
// 4 GiB or more.
bool GzipDecompressData(const char* in, size_t in_size, size_t max_out_size,
                        char** out, size_t* out_size);

class GzipCompression : public Compression {
 public:
  GzipCompression() {}
  ~GzipCompression() override {}

  using Compression::Compress;
  using Compression::Uncompress;

  // False when GzipCompressData fails.
  bool Compress(const char* buf, uint64 length, std::string* result) override;
  // False when GzipDecompressData (without a limit) fails.
  bool Uncompress(const char* buf, uint64 length, std::string* result) override;
  // As Uncompress, with GzipDecompressData's limit (0: none).
  bool Uncompress(const std::string& input, uint64 max_result_size, std::string* result);

 private:
  DISALLOW_COPY_AND_ASSIGN(GzipCompression);
};

}  // namespace util

#endif  // UTIL_COMPRESSION_GZIP_COMPRESSION_H_

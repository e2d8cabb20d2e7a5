// The zlib codec.
//
// Payload: one zlib stream (RFC 1950) of the whole input at zlib's default
// compression level, with nothing around it. An empty input gives a complete
// stream; an empty payload is damaged.
#ifndef UTIL_COMPRESSION_ZLIB_COMPRESSION_H_
#define UTIL_COMPRESSION_ZLIB_COMPRESSION_H_

#include <string>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "util/compression/compression.h"

namespace util {

class ZlibCompression : public Compression {
 public:
  // First guess of the restored size, as a multiple of the payload length.
  static constexpr float kMaxUncompressFactor = 4.0f;
  // Growth of the guess when the restored bytes did not fit.
  static constexpr float kEnlargeFactor = 1.8f;

  ZlibCompression();
  ~ZlibCompression() override;

  using Compression::Compress;
  using Compression::Uncompress;

  // False, after an ERROR record, when zlib fails.
  bool Compress(const char* buf, uint64 length, std::string* result) override;
  // False, after an ERROR record, for a damaged payload. The output buffer
  // grows from kMaxUncompressFactor times the payload length by
  // kEnlargeFactor, but never beyond what deflate's largest ratio allows
  // for the payload's length.
  bool Uncompress(const char* buf, uint64 length, std::string* result) override;

 private:
  // Makes buffer_ at least n bytes long; it never shrinks.
  void AllocateBuffer(uint64 n);
  // Writes the ERROR record of a zlib result code, if it has one.
  static void LogError(int ret);

  scoped_array<char> buffer_;  // null until first needed
  uint64 buffer_size_;

  DISALLOW_COPY_AND_ASSIGN(ZlibCompression);
};

}  // namespace util

#endif  // UTIL_COMPRESSION_ZLIB_COMPRESSION_H_

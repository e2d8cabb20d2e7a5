// The snappy codec: raw snappy blocks over chunks of at most 218422 bytes.
//
// Payload: one group per input chunk, in input order, each made of the
// chunk's length R (4 bytes big-endian, 1 to 218422), the packed length P
// (4 bytes big-endian) and P bytes of one raw snappy block of the chunk
// (which records R again at its start). Every chunk but the last holds
// 218422 bytes; an empty input gives an empty payload.
#ifndef UTIL_COMPRESSION_SNAPPY_COMPRESSION_H_
#define UTIL_COMPRESSION_SNAPPY_COMPRESSION_H_

#include <string>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "util/compression/compression.h"

namespace util {

class SnappyCompression : public Compression {
 public:
  // Size of the scratch buffer: room for snappy's worst case on one chunk.
  static const uint32 COMPRESS_BUF_LEN = 262144;
  // Largest input chunk compressed at once.
  static const uint32 UN_COMPRESS_BUF_LEN = 218422;

  SnappyCompression();
  ~SnappyCompression() override;

  using Compression::Compress;
  using Compression::Uncompress;

  // Always true.
  bool Compress(const char* buf, uint64 length, std::string* result) override;
  // False for a damaged payload: a header cut short, R of 0 or above
  // UN_COMPRESS_BUF_LEN, P beyond the payload's end, a snappy block that
  // records another length than R, or one the decoder refuses (VLOG(4)).
  bool Uncompress(const char* buf, uint64 length, std::string* result) override;

 private:
  // COMPRESS_BUF_LEN bytes; a decoded chunk (at most UN_COMPRESS_BUF_LEN
  // bytes) always fits, so the buffer never needs to grow.
  scoped_array<char> buffer_;

  DISALLOW_COPY_AND_ASSIGN(SnappyCompression);
};

}  // namespace util

#endif  // UTIL_COMPRESSION_SNAPPY_COMPRESSION_H_

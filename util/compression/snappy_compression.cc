/*
 * Frames raw snappy blocks over chunks of at most UN_COMPRESS_BUF_LEN bytes. One COMPRESS_BUF_LEN
 * scratch buffer serves as both the encoder's output and the decoder's target. Compress hands the
 * split and the length fields to CompressChunks along with a per-chunk encoder. Uncompress walks
 * the groups itself and checks every length before any bytes are decoded.
 */
#include "util/compression/snappy_compression.h"

#include <snappy.h>

#include "base/logging.h"
#include "util/compression/chunk_framing.h"

namespace util {

const uint32 SnappyCompression::COMPRESS_BUF_LEN;
const uint32 SnappyCompression::UN_COMPRESS_BUF_LEN;

namespace {

// snappy's bound on the compressed size of n bytes.
constexpr uint64 MaxSnappyLength(uint64 n) { return 32 + n + n / 6; }
// For the largest chunk: 32 + 218422 + 36403 = 254857, under 262144.
static_assert(MaxSnappyLength(SnappyCompression::UN_COMPRESS_BUF_LEN) <=
                  SnappyCompression::COMPRESS_BUF_LEN,
              "a compressed chunk fits in the scratch buffer");

}  // namespace

SnappyCompression::SnappyCompression() : buffer_(new char[COMPRESS_BUF_LEN]) {}

SnappyCompression::~SnappyCompression() {}

bool SnappyCompression::Compress(const char* buf, uint64 length, std::string* result) {
  char* const out = buffer_.get();
  return CompressChunks(buf, length, UN_COMPRESS_BUF_LEN, out,
                        [out](const char* chunk, uint32 chunk_length, uint64* packed_length) {
                          size_t packed = 0;
                          // RawCompress reports no failure, so every chunk succeeds.
                          snappy::RawCompress(chunk, chunk_length, out, &packed);
                          *packed_length = packed;
                          return true;
                        },
                        result);
}

bool SnappyCompression::Uncompress(const char* buf, uint64 length, std::string* result) {
  result->clear();
  const char* pos = buf;
  const char* const end = buf + length;
  while (pos < end) {
    uint32 raw = 0;
    uint32 packed = 0;
    if (!ReadChunkLength(&pos, end, &raw) || !ReadChunkLength(&pos, end, &packed)) return false;
    if (raw == 0 || raw > UN_COMPRESS_BUF_LEN) return false;
    // The packed bytes must lie inside the payload before snappy reads them.
    if (packed > static_cast<uint64>(end - pos)) return false;
    size_t recorded = 0;
    // The block's own recorded length must equal R, which is already at most UN_COMPRESS_BUF_LEN;
    // only then can RawUncompress write into buffer_ without passing its end.
    if (!snappy::GetUncompressedLength(pos, packed, &recorded) || recorded != raw) {
      return false;
    }
    if (!snappy::RawUncompress(pos, packed, buffer_.get())) {
      VLOG(4) << "internal error - uncompress failed:";
      return false;
    }
    result->append(buffer_.get(), raw);
    pos += packed;
  }
  return true;
}

}  // namespace util

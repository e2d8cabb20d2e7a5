/*
 * Packs input as LZO1X-1 in groups of at most IN_LEN bytes and reads them back. One OUT_LEN
 * scratch buffer serves both directions, and a separate work area serves the encoder. Compress
 * leaves the split and the length fields to CompressChunks and supplies only a per-chunk encoder;
 * Uncompress walks the groups itself. Calls on one object cannot overlap, as both directions write
 * the same buffer.
 */
#include "util/compression/lzo_compression.h"

#include <lzo/lzo1x.h>

#include "base/logging.h"
#include "util/compression/chunk_framing.h"

namespace util {

// 262144 + 16384 + 64 + 3 = 278595.
static_assert(LzoCompression::OUT_LEN == 278595, "LZO scratch size");
// The encoder's work memory must fit in the kWorkMemorySize bytes allocated below.
static_assert(LZO1X_1_MEM_COMPRESS <= 131072, "LZO1X-1 work memory");

const uint32 LzoCompression::IN_LEN;
const uint32 LzoCompression::OUT_LEN;

LzoCompression::LzoCompression()
    : buffer_(new unsigned char[OUT_LEN]),
      wkrmem_(new unsigned char[kWorkMemorySize]) {
  CHECK_EQ(lzo_init(), LZO_E_OK)
      << "internal error - lzo_init() failed !!!\n"
      << "(this usually indicates a compiler bug - try recompiling "
      << "without optimizations, and enable `-DLZO_DEBUG' for diagnostics)";
}

LzoCompression::~LzoCompression() {}

bool LzoCompression::Compress(const char* buf, uint64 length, std::string* result) {
  unsigned char* const out = buffer_.get();
  unsigned char* const work = wkrmem_.get();
  return CompressChunks(
      buf, length, IN_LEN, reinterpret_cast<const char*>(out),
      [out, work](const char* chunk, uint32 chunk_length, uint64* packed_length) {
        lzo_uint packed = 0;
        const int r = lzo1x_1_compress(reinterpret_cast<const unsigned char*>(chunk),
                                       chunk_length, out, &packed, work);
        if (r != LZO_E_OK) {
          VLOG(4) << "internal error - compression failed:" << r;
          return false;
        }
        *packed_length = packed;
        return true;
      },
      result);
}

bool LzoCompression::Uncompress(const char* buf, uint64 length, std::string* result) {
  result->clear();
  const char* pos = buf;
  const char* const end = buf + length;
  // An empty payload skips the loop and restores an empty result.
  while (pos < end) {
    uint32 raw = 0;
    if (!ReadChunkLength(&pos, end, &raw)) return false;
    // R is bounded before any decoding, so a group never claims more than one full chunk.
    if (raw == 0 || raw > IN_LEN) return false;
    // A group's bytes may come in several packed pieces.
    uint64 decoded = 0;
    while (decoded < raw) {
      uint32 packed = 0;
      if (!ReadChunkLength(&pos, end, &packed)) return false;
      // The packed piece must lie wholly inside the payload before the decoder reads it.
      if (packed > static_cast<uint64>(end - pos)) return false;
      // out_len goes in as the room the decoder may fill and comes back as the count it wrote;
      // IN_LEN caps each piece below the buffer's size.
      lzo_uint out_len = IN_LEN;
      const int r = lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(pos),
                                          packed, buffer_.get(), &out_len, NULL);
      if (r != LZO_E_OK) {
        VLOG(4) << "internal error - uncompress failed:" << r;
        return false;
      }
      decoded += out_len;
      // Pieces must add up to exactly R: with R of 1000, pieces of 600 and 600 reach 1200 and fail
      // here.
      if (decoded > raw) return false;
      result->append(reinterpret_cast<const char*>(buffer_.get()), out_len);
      pos += packed;
    }
  }
  return true;
}

}  // namespace util

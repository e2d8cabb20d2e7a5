// The chunk framing shared by the LZO and snappy codecs: a payload is a run
// of groups, each starting with two 4-byte big-endian lengths, the chunk's
// uncompressed length and its compressed length, followed by that many bytes
// of compressed data.
//
// The functions are stateless and thread-safe (CompressChunks as far as its
// `pack` is); they never allocate beyond what they append.
#ifndef UTIL_COMPRESSION_CHUNK_FRAMING_H_
#define UTIL_COMPRESSION_CHUNK_FRAMING_H_

#include <string>

#include "base/basictypes.h"

namespace util {

// The bytes of one chunk length.
const uint64 kChunkLengthSize = 4;

// Appends one group to *out: `raw_length`, `packed_length`, then the
// `packed_length` bytes at `packed`.
void AppendChunk(uint32 raw_length, const char* packed, uint32 packed_length, std::string* out);

// Compresses `length` bytes at `buf` into *result (cleared first), one group
// per input chunk of at most `max_chunk` bytes, in input order; an empty
// input gives an empty payload. `pack(chunk, chunk_length, &packed_length)`
// compresses one chunk into the scratch buffer `packed` (not owned) and
// returns false on failure, which ends the framing with false.
template <typename Pack>
bool CompressChunks(const char* buf, uint64 length, uint32 max_chunk, const char* packed,
                    Pack pack, std::string* result) {
  result->clear();
  while (length > 0) {
    const uint32 chunk = length < max_chunk ? static_cast<uint32>(length) : max_chunk;
    uint64 packed_length = 0;
    if (!pack(buf, chunk, &packed_length)) return false;
    AppendChunk(chunk, packed, static_cast<uint32>(packed_length), result);
    buf += chunk;
    length -= chunk;
  }
  return true;
}

// Reads one chunk length at *pos into *length and moves *pos past it. False,
// with *pos and *length unchanged, when fewer than 4 bytes remain before
// `end`.
bool ReadChunkLength(const char** pos, const char* end, uint32* length);

}  // namespace util

#endif  // UTIL_COMPRESSION_CHUNK_FRAMING_H_

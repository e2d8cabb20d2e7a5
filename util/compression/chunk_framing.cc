/*
 * Writes and reads the 4-byte group lengths of the chunk framing, through IntToBytes and
 * BytesToInt.
 */
#include "util/compression/chunk_framing.h"

#include "base/string_util.h"

namespace util {

void AppendChunk(uint32 raw_length, const char* packed, uint32 packed_length, std::string* out) {
  out->append(IntToBytes(static_cast<int32>(raw_length)));
  out->append(IntToBytes(static_cast<int32>(packed_length)));
  out->append(packed, packed_length);
}

bool ReadChunkLength(const char** pos, const char* end, uint32* length) {
  // The check comes before the read, so a short tail moves nothing.
  if (static_cast<uint64>(end - *pos) < kChunkLengthSize) return false;
  *length = static_cast<uint32>(BytesToInt(pos));
  return true;
}

}  // namespace util

// Fuzz target for one codec (TAVO_FUZZ_CODEC): arbitrary bytes, as a damaged
// table block would hold, go to Uncompress, which must neither fault nor
// allocate without bound; and Compress followed by Uncompress must restore
// the bytes exactly.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/logging.h"
#include "base/scoped_ptr.h"
#include "util/compression/compression.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

util::Compression* Codec() {
  static const scoped_ptr<util::Compression> codec(
      util::Compression::GetCompressionAlgorithm(TAVO_FUZZ_CODEC));
  return codec.get();
}

// The codecs' ERROR and INFO records on damaged input are expected; drop them.
bool DropRecord(int, const std::string&) { return true; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logging::SetLogMessageHandler(&DropRecord);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  util::Compression* codec = Codec();
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string out;
  codec->Uncompress(bytes, size, &out);

  std::string payload;
  if (!codec->Compress(bytes, size, &payload)) abort();
  if (!codec->Uncompress(payload, &out)) abort();
  if (out.size() != size || (size > 0 && memcmp(out.data(), data, size) != 0)) abort();
  return 0;
}

// Half of the mutations replace the input by the payload of the mutated
// bytes, so that well-formed payloads, damaged by later mutations, reach the
// decoder's inner paths.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (seed % 2 == 0) return size;
  std::string payload;
  if (!Codec()->Compress(reinterpret_cast<const char*>(data), size, &payload) ||
      payload.size() > max_size) {
    return size;
  }
  memcpy(data, payload.data(), payload.size());
  return payload.size();
}

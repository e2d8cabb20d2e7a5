// The LZO codec: LZO1X-1 over chunks of at most 262144 bytes.
//
// Payload: one group per input chunk, in input order, each made of the
// chunk's length R (4 bytes big-endian, 1 to 262144), the packed length P
// (4 bytes big-endian) and P bytes of LZO1X-1 data that decode to the R
// bytes. Every chunk but the last holds 262144 bytes; an empty input gives
// an empty payload.
//
// The reader also accepts a group whose R bytes come in several packed
// pieces, each with its own P, as long as they decode to exactly R bytes.
#ifndef UTIL_COMPRESSION_LZO_COMPRESSION_H_
#define UTIL_COMPRESSION_LZO_COMPRESSION_H_

#include <string>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "util/compression/compression.h"

namespace util {

class LzoCompression : public Compression {
 public:
  // Largest input chunk compressed at once; also the most one packed piece
  // may decode to.
  static const uint32 IN_LEN = 262144;
  // Room for the encoder's worst case on an IN_LEN chunk.
  static const uint32 OUT_LEN = IN_LEN + IN_LEN / 16 + 64 + 3;

  // Allocates the scratch arrays and initialises the LZO library; a failed
  // initialisation is a fatal check.
  LzoCompression();
  ~LzoCompression() override;

  using Compression::Compress;
  using Compression::Uncompress;

  // False when the encoder fails (VLOG(4) record with its code).
  bool Compress(const char* buf, uint64 length, std::string* result) override;
  // False for a damaged payload: a header cut short, R of 0 or above
  // IN_LEN, P beyond the payload's end, data the decoder refuses (VLOG(4)
  // record with its code) or a group that decodes to other than R bytes.
  bool Uncompress(const char* buf, uint64 length, std::string* result) override;

 private:
  static const uint32 kWorkMemorySize = 131072;

  scoped_array<unsigned char> buffer_;   // OUT_LEN bytes
  scoped_array<unsigned char> wkrmem_;   // encoder work memory

  DISALLOW_COPY_AND_ASSIGN(LzoCompression);
};

}  // namespace util

#endif  // UTIL_COMPRESSION_LZO_COMPRESSION_H_

/*
 * Wraps zlib's one-shot compress and uncompress around a buffer that grows and is kept between
 * calls. Compress sizes the buffer with compressBound. Uncompress starts from a guess of four
 * times the payload and enlarges it until the output fits, or until the guess reaches the most
 * deflate can restore from that many bytes. That cap stops a damaged payload from making the
 * buffer grow without end.
 */
#include "util/compression/zlib_compression.h"

#include <zlib.h>

#include "base/logging.h"

namespace util {

namespace {

// Deflate restores at most 1032 bytes per input byte (a 258-byte match in
// two bits); the zlib wrapper only adds bytes to the payload.
const uint64 kMaxDeflateRatio = 1032;

uint64 MaxRestoredSize(uint64 payload_length) {
  // Saturates instead of overflowing; a 10-byte payload gives 10320.
  if (payload_length > kuint64max / kMaxDeflateRatio) return kuint64max;
  return payload_length * kMaxDeflateRatio;
}

}  // namespace

ZlibCompression::ZlibCompression() : buffer_size_(0) {}

ZlibCompression::~ZlibCompression() {}

void ZlibCompression::AllocateBuffer(uint64 n) {
  // Old contents are dropped when the buffer grows, which is harmless because each uncompress
  // attempt starts again from the payload.
  if (buffer_size_ >= n) return;
  buffer_.reset(new char[n]);
  buffer_size_ = n;
}

void ZlibCompression::LogError(int ret) {
  switch (ret) {
    case Z_BUF_ERROR:
      LOG(ERROR) << "ZlibCompression: not enough memory in buffer";
      break;
    case Z_STREAM_ERROR:
      LOG(ERROR) << "invalid compression level";
      break;
    case Z_DATA_ERROR:
      LOG(ERROR) << "invalid or incomplete deflate data";
      break;
    case Z_MEM_ERROR:
      LOG(ERROR) << "out of memory";
      break;
    case Z_VERSION_ERROR:
      LOG(ERROR) << "zlib version mismatch!";
      break;
    default:
      break;
  }
}

bool ZlibCompression::Compress(const char* buf, uint64 length, std::string* result) {
  // compressBound is zlib's worst case for this length, so compress has room for any input.
  uLongf size = compressBound(length);
  AllocateBuffer(size);
  const int ret = compress(reinterpret_cast<Bytef*>(buffer_.get()), &size,
                           reinterpret_cast<const Bytef*>(buf), length);
  if (ret != Z_OK) {
    LogError(ret);
    return false;
  }
  result->assign(buffer_.get(), size);
  return true;
}

bool ZlibCompression::Uncompress(const char* buf, uint64 length, std::string* result) {
  const uint64 limit = MaxRestoredSize(length);
  uLongf size = static_cast<uint64>(static_cast<float>(length) * kMaxUncompressFactor);
  if (size > limit) size = limit;
  AllocateBuffer(size);
  int ret;
  for (;;) {
    ret = uncompress(reinterpret_cast<Bytef*>(buffer_.get()), &size,
                     reinterpret_cast<const Bytef*>(buf), length);
    // Once the cap is reached, a further Z_BUF_ERROR means the payload itself is cut short or
    // damaged, not that the buffer is small.
    if (ret != Z_BUF_ERROR || size >= limit) break;
    // The output did not fit: zlib filled all `size` bytes.
    uint64 next = static_cast<uint64>(static_cast<float>(size) * kEnlargeFactor);
    // Keeps small sizes growing: 1 * 1.8 truncates to 1, so the next size becomes 2.
    if (next <= size) next = size + 1;
    // From a 100-byte payload the sizes run 400, 720, 1296 and so on, until they reach 103200.
    size = next < limit ? next : limit;
    AllocateBuffer(size);
  }
  if (ret != Z_OK) {
    LogError(ret);
    return false;
  }
  result->assign(buffer_.get(), size);
  return true;
}

}  // namespace util

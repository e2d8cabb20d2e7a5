#include "util/compression/gzip_compression.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "base/logging.h"

// A fatal check of `condition`, evaluated once, that runs `on_failure` when
// the host lets the program continue after the record.
#define GZIP_CHECK_ELSE(condition, on_failure)           \
  do {                                                   \
    if (!(condition)) {                                  \
      LOG(FATAL) << "Check failed: " #condition ". ";    \
      on_failure;                                        \
    }                                                    \
  } while (0)

namespace util {

namespace {

// zlib's stream counts (avail_in, avail_out) are 32 bits wide.
const size_t kMaxPiece = 0xFFFFFFFFu;

// The result of an empty input: a 1-byte buffer holding nothing.
bool EmptyResult(char** out, size_t* out_size) {
  *out = static_cast<char*>(malloc(1));
  CHECK(*out);
  if (*out == NULL) return false;
  *out_size = 0;
  return true;
}

// The checks every call begins with. Returns true when the call goes on to
// run a stream; otherwise the call is over and returns *result: false for a
// missing output argument or an input too long for one zlib call, the empty
// result for an empty input.
bool NeedsStream(size_t in_size, char** out, size_t* out_size, bool* result) {
  CHECK(out);
  CHECK(out_size);
  *result = false;
  if (out == NULL || out_size == NULL) return false;
  if (in_size == 0) {
    *result = EmptyResult(out, out_size);
    return false;
  }
  return in_size <= kMaxPiece;
}

// Allocates the first `size` bytes of the output at *out and points the
// stream's input at `in`. False when the allocation failed.
bool StartStream(const char* in, size_t in_size, size_t size, char** out, z_stream* stream) {
  *out = static_cast<char*>(malloc(size));
  CHECK(*out);
  if (*out == NULL) return false;
  stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
  stream->avail_in = static_cast<uInt>(in_size);
  return true;
}

// Points the stream's output at the free room of the buffer, at most
// kMaxPiece bytes of it.
void SetOutput(z_stream* stream, char* buffer, size_t size, size_t produced) {
  const size_t room = size - produced;
  stream->next_out = reinterpret_cast<Bytef*>(buffer + produced);
  stream->avail_out = static_cast<uInt>(room < kMaxPiece ? room : kMaxPiece);
}

size_t Produced(const z_stream& stream, const char* buffer) {
  return reinterpret_cast<const char*>(stream.next_out) - buffer;
}

// Whether a stream's loop ends after its call of `name` returned `ret`: at
// the end of the stream, with *ok set, or at an unknown value, which is
// logged.
bool StreamStops(const z_stream& stream, int ret, const char* name, bool* ok) {
  if (ret == Z_STREAM_END) {
    *ok = true;
    return true;
  }
  if (ret == Z_OK || ret == Z_BUF_ERROR) return false;
  LOG(INFO) << "Unknown " << name << "() return value: " << ret;
  if (stream.msg != NULL) LOG(INFO) << " message: " << stream.msg;
  return true;
}

// Doubles *buffer, to at most `cap` bytes. On failure frees it, sets it to
// null and returns false.
bool Grow(char** buffer, size_t* size, size_t cap) {
  const size_t grown = *size > cap / 2 ? cap : *size * 2;
  char* p = static_cast<char*>(realloc(*buffer, grown));
  if (p == NULL) {
    free(*buffer);
    *buffer = NULL;
    return false;
  }
  *buffer = p;
  *size = grown;
  return true;
}

bool Finish(bool ok, size_t produced, char** out, size_t* out_size) {
  if (!ok) {
    free(*out);
    *out = NULL;
    return false;
  }
  *out_size = produced;
  return true;
}

// Moves a malloc'ed result into *result.
bool CodecResult(char* out, size_t out_size, std::string* result) {
  result->assign(out, out_size);
  free(out);
  return true;
}

}  // namespace

bool GzipCompressData(const char* in, size_t in_size, char** out, size_t* out_size) {
  bool result;
  if (!NeedsStream(in_size, out, out_size, &result)) return result;

  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  GZIP_CHECK_ELSE(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK,
                  return false);
  size_t size = in_size / 2 > 1 ? in_size / 2 : 1;
  bool ok = false;
  size_t produced = 0;
  if (StartStream(in, in_size, size, out, &stream)) {
    for (;;) {
      SetOutput(&stream, *out, size, produced);
      const int ret = deflate(&stream, Z_FINISH);
      produced = Produced(stream, *out);
      if (StreamStops(stream, ret, "defalate", &ok)) break;
      if (produced == size && !Grow(out, &size, SIZE_MAX)) break;
    }
  }
  GZIP_CHECK_ELSE(deflateEnd(&stream) == Z_OK, ok = false);
  return Finish(ok, produced, out, out_size);
}

bool GzipDecompressData(const char* in, size_t in_size, size_t max_out_size,
                        char** out, size_t* out_size) {
  bool result;
  if (!NeedsStream(in_size, out, out_size, &result)) return result;

  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  GZIP_CHECK_ELSE(inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK, return false);
  const size_t cap = max_out_size == 0 ? SIZE_MAX : max_out_size;
  size_t size = 2 * in_size < cap ? 2 * in_size : cap;
  bool ok = false;
  size_t produced = 0;
  if (StartStream(in, in_size, size, out, &stream)) {
    for (;;) {
      SetOutput(&stream, *out, size, produced);
      const uInt avail_in = stream.avail_in;
      const int ret = inflate(&stream, Z_FINISH);
      const size_t now = Produced(stream, *out);
      const bool progress = now != produced || stream.avail_in != avail_in;
      produced = now;
      if (StreamStops(stream, ret, "inflate", &ok)) break;
      // A stream cut short: no further call would make progress either.
      if (!progress) break;
      if (produced == size && (size >= cap || !Grow(out, &size, cap))) break;
    }
  }
  GZIP_CHECK_ELSE(inflateEnd(&stream) == Z_OK, ok = false);
  return Finish(ok, produced, out, out_size);
}

bool GzipCompression::Compress(const char* buf, uint64 length, std::string* result) {
  char* out = NULL;
  size_t out_size = 0;
  return GzipCompressData(buf, length, &out, &out_size) && CodecResult(out, out_size, result);
}

bool GzipCompression::Uncompress(const char* buf, uint64 length, std::string* result) {
  char* out = NULL;
  size_t out_size = 0;
  return GzipDecompressData(buf, length, 0, &out, &out_size) &&
         CodecResult(out, out_size, result);
}

bool GzipCompression::Uncompress(const std::string& input, uint64 max_result_size,
                                 std::string* result) {
  char* out = NULL;
  size_t out_size = 0;
  return GzipDecompressData(input.data(), input.size(), max_result_size, &out, &out_size) &&
         CodecResult(out, out_size, result);
}

}  // namespace util

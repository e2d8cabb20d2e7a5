/*
 * A base codec that copies bytes unchanged, string overloads that forward to the virtual buffer
 * forms, and a factory that maps each g_algo name to its codec class.
 */
#include "util/compression/compression.h"

#include "util/compression/gzip_compression.h"
#include "util/compression/lzo_compression.h"
#include "util/compression/snappy_compression.h"
#include "util/compression/zlib_compression.h"

namespace util {

const char* const g_algo[g_algo_num] = {"snappy", "zlib", "lzo", "gzip"};

bool Compression::Compress(const char* buf, uint64 length, std::string* result) {
  result->assign(buf, length);
  return true;
}

bool Compression::Uncompress(const char* buf, uint64 length, std::string* result) {
  result->assign(buf, length);
  return true;
}

bool Compression::Compress(const std::string& input, std::string* output) {
  // Goes through the virtual overload, so a subclass's Compress runs here.
  return Compress(input.data(), input.size(), output);
}

bool Compression::Uncompress(const std::string& input, std::string* output) {
  return Uncompress(input.data(), input.size(), output);
}

// Exact string equality against the table entries, so "LZO" or "gzip " falls through to NULL. The
// caller owns any codec returned.
Compression* Compression::GetCompressionAlgorithm(const std::string& type) {
  if (type == g_algo[0]) return new SnappyCompression();
  if (type == g_algo[1]) return new ZlibCompression();
  if (type == g_algo[2]) return new LzoCompression();
  if (type == g_algo[3]) return new GzipCompression();
  return NULL;
}

std::vector<std::string> Compression::GetAllAlgorithm() {
  return std::vector<std::string>(g_algo, g_algo + g_algo_num);
}

}  // namespace util

/*
 * Checks the gzip codec against zlib and outside tools. The payload must equal a direct deflate
 * call with the same parameters, and the gzip command and Python's gzip module must both restore
 * it. The codec must also restore what gzip -9 writes. Helpers build text, run deflate directly
 * and move bytes to and from files in a fresh temporary directory that SetUp makes and TearDown
 * removes. Further cases cover the output limit, empty input, the 4 GiB refusal and the fatal
 * checks on null outputs.
 */
#include "util/compression/gzip_compression.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using util::GzipCompressData;
using util::GzipDecompressData;

// Repeats "record <number>;" with numbers that vary from piece to piece, so deflate has real work
// to do, then cuts the string to exactly n bytes.
std::string Text(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "record " + std::to_string(i * 7919 % 1000) + ";";
  s.resize(n);
  return s;
}

// The stream of a direct deflate call with the codec's parameters.
std::string DirectGzip(const std::string& in) {
  // Value-initialising the stream leaves zalloc, zfree and opaque null, which makes zlib use its
  // own allocator. EXPECT is used rather than ASSERT because gtest's ASSERT only works in
  // functions returning void.
  z_stream stream = z_stream();
  // 16 + MAX_WBITS asks zlib for the gzip wrapper with a 32 KiB window; level 9 and memory level 9
  // match the codec.
  EXPECT_EQ(Z_OK, deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9,
                               Z_DEFAULT_STRATEGY));
  // deflateBound plus a margin gives room for the whole stream, so one Z_FINISH call can end it.
  std::vector<Bytef> out(deflateBound(&stream, in.size()) + 64);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = in.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  EXPECT_EQ(Z_STREAM_END, deflate(&stream, Z_FINISH));
  const size_t n = stream.total_out;
  EXPECT_EQ(Z_OK, deflateEnd(&stream));
  return std::string(reinterpret_cast<const char*>(out.data()), n);
}

std::string ReadAll(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  // A missing file reads as empty, so a failed command shows up as a mismatch in the comparison
  // that follows.
  if (f == NULL) return s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  // ASSERT here only returns from WriteAll; the calling test goes on.
  ASSERT_TRUE(f != NULL);
  ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f));
  fclose(f);
}

class GzipCompressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the name must be a writable array.
    char dir[] = "/tmp/gzip_compression_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir) != NULL);
    dir_ = dir;
  }
  void TearDown() override {
    ASSERT_EQ(0, system(("rm -rf " + dir_).c_str()));
  }

  std::string dir_;
  util::GzipCompression codec_;
};

TEST_F(GzipCompressionTest, PayloadIsTheDeflateStream) {
  for (const std::string& in : {std::string("x"), Text(100000)}) {
    std::string payload;
    ASSERT_TRUE(codec_.Compress(in, &payload));
    // Byte equality pins level, window, memory level and strategy, not just that the data
    // round-trips.
    EXPECT_TRUE(DirectGzip(in) == payload);
  }
}

// Other readers restore the payload, and the codec restores theirs.
TEST_F(GzipCompressionTest, InteroperatesWithGzipAndPython) {
  const std::string in = Text(300000);
  std::string payload;
  ASSERT_TRUE(codec_.Compress(in, &payload));
  WriteAll(dir_ + "/payload.gz", payload);
  ASSERT_EQ(0, system(("gzip -dc " + dir_ + "/payload.gz > " + dir_ + "/by_gzip").c_str()));
  EXPECT_TRUE(in == ReadAll(dir_ + "/by_gzip"));
  ASSERT_EQ(0, system(("python3 -c 'import gzip, sys; "
                       "sys.stdout.buffer.write(gzip.decompress(open(sys.argv[1], \"rb\").read()))' " +
                       dir_ + "/payload.gz > " + dir_ + "/by_python")
                          .c_str()));
  EXPECT_TRUE(in == ReadAll(dir_ + "/by_python"));

  WriteAll(dir_ + "/plain", in);
  // gzip replaces plain with plain.gz, the file read back below.
  ASSERT_EQ(0, system(("gzip -9 " + dir_ + "/plain").c_str()));
  std::string out;
  ASSERT_TRUE(codec_.Uncompress(ReadAll(dir_ + "/plain.gz"), &out));
  EXPECT_TRUE(in == out);
}

// The limit holds whether or not the output fits the first buffer.
TEST_F(GzipCompressionTest, OutputLimit) {
  // A limit equal to the restored size is accepted and one byte less is refused; a limit of 0
  // means none.
  struct Case {
    size_t size;
    uint64 limit;
    bool ok;
  } cases[] = {
      {100, 0, true},    {100, 100, true},   {100, 99, false},  {100, 1, false},
      {1 << 20, 0, true}, {1 << 20, 1 << 20, true}, {1 << 20, (1 << 20) - 1, false},
      {1 << 20, 4096, false},
  };
  for (const Case& c : cases) {
    const std::string in(c.size, 'a');
    std::string payload, out;
    ASSERT_TRUE(codec_.Compress(in, &payload));
    EXPECT_EQ(c.ok, codec_.Uncompress(payload, c.limit, &out)) << c.size << " " << c.limit;
    if (c.ok) {
      EXPECT_TRUE(in == out);
    }
  }
}

TEST_F(GzipCompressionTest, EmptyInput) {
  char* out = NULL;
  // Starting the size at 1 shows that the call writes 0 rather than leaving the value alone.
  size_t size = 1;
  ASSERT_TRUE(GzipCompressData("", 0, &out, &size));
  EXPECT_EQ(0u, size);
  // free accepts null, so this holds whether or not a buffer was returned.
  free(out);
  size = 1;
  ASSERT_TRUE(GzipDecompressData("", 0, 0, &out, &size));
  EXPECT_EQ(0u, size);
  free(out);
}

// zlib counts bytes in 32 bits; larger inputs are refused before a byte is read.
TEST_F(GzipCompressionTest, InputsOf4GiBAreRefused) {
  const char byte = 0;
  char* out = NULL;
  size_t size = 0;
  // One real byte with a claimed size of 2^32: only a refusal before reading keeps the call within
  // bounds.
  EXPECT_FALSE(GzipCompressData(&byte, size_t(1) << 32, &out, &size));
  EXPECT_FALSE(GzipDecompressData(&byte, size_t(1) << 32, 0, &out, &size));
}

TEST(GzipCompressionDeathTest, NullOutputsAreFatalChecks) {
  char* out = NULL;
  size_t size = 0;
  // Sizes 0 and 1 show that the checks come before the empty-input case.
  for (size_t in_size : {0, 1}) {
    // The pattern ends in a dot and a space, so the "out" check cannot be matched by the
    // "out_size" message.
    EXPECT_DEATH(GzipCompressData("x", in_size, NULL, &size), "Check failed: out\\. ");
    EXPECT_DEATH(GzipCompressData("x", in_size, &out, NULL), "Check failed: out_size\\. ");
    EXPECT_DEATH(GzipDecompressData("x", in_size, 0, NULL, &size), "Check failed: out\\. ");
    EXPECT_DEATH(GzipDecompressData("x", in_size, 0, &out, NULL),
                 "Check failed: out_size\\. ");
  }
}

}  // namespace

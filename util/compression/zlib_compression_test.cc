/*
 * Checks that the zlib codec's payload equals zlib's one-shot compress at the default level, and
 * that the codec restores it without writing any log record. Further cases check that empty,
 * damaged and very high-ratio payloads behave as the header states. log_ gathers the log text that
 * each test inspects.
 */
#include "util/compression/zlib_compression.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

namespace {

class ZlibCompressionTest : public ::testing::Test {
 protected:
  util::ZlibCompression codec_;
  logging::test::LogCapture log_;
};

std::string DirectCompress(const std::string& in, int level) {
  uLongf n = compressBound(in.size());
  std::vector<Bytef> out(n);
  EXPECT_EQ(Z_OK, compress2(out.data(), &n, reinterpret_cast<const Bytef*>(in.data()),
                            in.size(), level));
  return std::string(reinterpret_cast<const char*>(out.data()), n);
}

TEST_F(ZlibCompressionTest, PayloadIsZlibsOneShotStream) {
  for (const std::string& in : {std::string(), std::string("table block"),
                                std::string(100000, 'q') + "end"}) {
    std::string payload, out;
    ASSERT_TRUE(codec_.Compress(in, &payload));
    EXPECT_TRUE(DirectCompress(in, Z_DEFAULT_COMPRESSION) == payload);
    ASSERT_TRUE(codec_.Uncompress(payload, &out));
    EXPECT_TRUE(in == out);
  }
  // Successful calls must write nothing to the log.
  EXPECT_EQ("", log_.text());
}

TEST_F(ZlibCompressionTest, EmptyPayloadIsDamaged) {
  std::string out;
  EXPECT_FALSE(codec_.Uncompress("", &out));
  EXPECT_NE(std::string::npos, log_.text().find("] invalid or incomplete deflate data\n")) << log_.text();
}

// Payloads that restore far more than four times their size, up to
// deflate's largest ratio, need several enlargements and stay within the
// bound.
TEST_F(ZlibCompressionTest, HighRatioPayloads) {
  for (int level : {Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION}) {
    // 8 MiB of zeros compresses at better than 1000:1. From the first guess of four times the
    // payload, nine enlargements reach only about 793 times, so a tenth is needed, and it is
    // clamped to the 1032 cap.
    const std::string in(8 << 20, '\0');
    const std::string payload = DirectCompress(in, level);
    EXPECT_GT(in.size(), 1000 * payload.size());
    std::string out;
    ASSERT_TRUE(codec_.Uncompress(payload, &out)) << log_.text();
    EXPECT_TRUE(in == out);
  }
}

TEST_F(ZlibCompressionTest, DamagedPayloadIsRefused) {
  std::string payload;
  ASSERT_TRUE(codec_.Compress(std::string(5000, 'z'), &payload));
  // Flipping a bit of the trailer leaves the deflate data readable but fails the checksum, which
  // zlib reports as a data error.
  payload[payload.size() - 1] ^= 1;  // Adler-32 checksum
  std::string out;
  EXPECT_FALSE(codec_.Uncompress(payload, &out));
  EXPECT_NE(std::string::npos, log_.text().find("] invalid or incomplete deflate data\n")) << log_.text();
}

}  // namespace

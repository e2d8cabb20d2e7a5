/*
 * Tests of the codecs made through Compression: name lookup, round trips at sizes around the chunk
 * lengths, empty input and every truncation of a payload. For the chunked LZO and snappy codecs,
 * they also check the exact framing against direct library calls, the refusal of crafted headers,
 * and the logging of decoder failures. Inputs come from fixed-seed generators, so every run sees
 * the same bytes. Some tests route log messages through Capture into a local string.
 */
#include "util/compression/compression.h"

#include <lzo/lzo1x.h>
#include <snappy.h>

#include <random>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/scoped_ptr.h"
#include "base/string_util.h"
#include "gtest/gtest.h"
#include "util/compression/lzo_compression.h"
#include "util/compression/snappy_compression.h"

// Under AddressSanitizer an allocation above 64 MiB ends the test: damaged
// payloads must be refused before anything is sized from their headers.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64"; }

namespace {

using util::Compression;

// Takes ownership of the new codec; the pointer is null for an unknown name.
scoped_ptr<Compression> MakeCodec(const std::string& name) {
  return scoped_ptr<Compression>(Compression::GetCompressionAlgorithm(name));
}

// Text that compresses about as well as table records do.
std::string Text(size_t n) {
  // The seed is fixed and the words repeat, so the text is the same on every run and compresses
  // well.
  static const char* const kWords[] = {"alpha", "beta",  "gamma", "delta", "row",
                                       "key",   "value", "0042",  "table", "block"};
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < n) {
    s += kWords[rng() % arraysize(kWords)];
    s += ' ';
  }
  // Trims the last word so the text is exactly n bytes long.
  s.resize(n);
  return s;
}

std::string Random(size_t n) {
  // Bytes that barely compress, so packed data can be larger than the input.
  std::mt19937 rng(11);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(rng());
  return s;
}

// The 8-byte group header: raw length, then packed length.
std::string Header(uint32 raw, uint32 packed) {
  return IntToBytes(static_cast<int32>(raw)) + IntToBytes(static_cast<int32>(packed));
}

struct Group {
  uint32 raw;
  uint32 packed;
  size_t end;  // offset just past the group
};

// The groups of a well-formed LZO or snappy payload.
std::vector<Group> Groups(const std::string& payload) {
  std::vector<Group> groups;
  const char* pos = payload.data();
  const char* end = pos + payload.size();
  // Reads a header whenever at least 8 bytes remain and skips its packed bytes. The check after
  // the loop requires the payload to end exactly at a group end.
  while (end - pos >= 8) {
    Group g;
    g.raw = static_cast<uint32>(BytesToInt(&pos));
    g.packed = static_cast<uint32>(BytesToInt(&pos));
    pos += g.packed;
    g.end = pos - payload.data();
    groups.push_back(g);
  }
  EXPECT_EQ(end, pos);
  return groups;
}

std::string RawLzo(const std::string& in) {
  // Sized above the input, so that input which does not compress still fits.
  std::vector<unsigned char> out(in.size() + in.size() / 16 + 64 + 3);
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint n = 0;
  // `work` is the scratch memory that lzo1x_1_compress requires.
  EXPECT_EQ(LZO_E_OK, lzo1x_1_compress(reinterpret_cast<const unsigned char*>(in.data()),
                                       in.size(), out.data(), &n, work.data()));
  return std::string(reinterpret_cast<const char*>(out.data()), n);
}

std::string RawSnappy(const std::string& in) {
  std::string out;
  snappy::Compress(in.data(), in.size(), &out);
  return out;
}

bool g_log_captured = false;
std::string* g_log = NULL;
// g_log must point to a live string while this handler is installed; the value it returns to the
// logging code is g_log_captured.
bool Capture(int, const std::string& str) {
  g_log->append(str);
  return g_log_captured;
}

TEST(CompressionTest, LookupByName) {
  EXPECT_EQ(std::vector<std::string>({"snappy", "zlib", "lzo", "gzip"}),
            Compression::GetAllAlgorithm());
  EXPECT_NE(nullptr, dynamic_cast<util::LzoCompression*>(MakeCodec("lzo").get()));
  EXPECT_NE(nullptr, dynamic_cast<util::SnappyCompression*>(MakeCodec("snappy").get()));
  // Names must match exactly: other case, unknown, empty and trailing-space names all give null.
  for (const char* name : {"LZO", "none", "", "gzip "}) {
    EXPECT_TRUE(MakeCodec(name).get() == NULL) << name;
  }
}

TEST(CompressionTest, BaseCodecKeepsBytes) {
  Compression identity;
  const std::string in("a\0b", 3);
  std::string out = "old";
  ASSERT_TRUE(identity.Compress(in, &out));
  EXPECT_EQ(in, out);
  ASSERT_TRUE(identity.Uncompress(in, &out));
  EXPECT_EQ(in, out);
}

TEST(CompressionTest, RoundTrips) {
  // 218421 to 218423 surround snappy's 218422-byte chunk, and 262143 to 262145 surround LZO's
  // 262144. The last size spans three full LZO chunks plus 7 bytes.
  const size_t kSizes[] = {0,      1,      218421, 218422,          218423,
                           262143, 262144, 262145, 3 * 262144 + 7};
  for (const std::string& name : Compression::GetAllAlgorithm()) {
    scoped_ptr<Compression> codec = MakeCodec(name);
    for (size_t n : kSizes) {
      for (const std::string& in : {Text(n), Random(n)}) {
        // `out` starts as "stale" to show that Uncompress replaces the string rather than
        // appending to it.
        std::string payload, out = "stale";
        ASSERT_TRUE(codec->Compress(in, &payload)) << name << " " << n;
        ASSERT_TRUE(codec->Uncompress(payload, &out)) << name << " " << n;
        EXPECT_TRUE(in == out) << name << " " << n;
      }
    }
  }
}

TEST(CompressionTest, EmptyPayloads) {
  // zlib is left out of this test.
  for (const char* name : {"lzo", "snappy", "gzip"}) {
    std::string payload = "stale", out = "stale";
    ASSERT_TRUE(MakeCodec(name)->Compress("", &payload));
    EXPECT_EQ("", payload) << name;
    ASSERT_TRUE(MakeCodec(name)->Uncompress("", &out));
    EXPECT_EQ("", out) << name;
  }
}

// Every cut of a payload that spans two chunks is refused, except a cut at
// a group boundary of the chunked codecs, which restores the groups before
// it.
TEST(CompressionTest, EveryTruncation) {
  for (const std::string& name : Compression::GetAllAlgorithm()) {
    // A short second chunk keeps the decoding work small.
    const size_t n = (name == "snappy" ? 218422 : 262144) + 10;
    std::string in;
    while (in.size() < n) in += "row " + std::to_string(in.size() % 7) + " value; ";
    in.resize(n);
    scoped_ptr<Compression> codec = MakeCodec(name);
    std::string payload;
    ASSERT_TRUE(codec->Compress(in, &payload));
    // Only LZO and snappy payloads are split into groups; for the others `groups` stays empty, so
    // only the empty cut can be a boundary.
    const bool chunked = name == "lzo" || name == "snappy";
    std::vector<Group> groups;
    if (chunked) groups = Groups(payload);
    g_log_captured = true;
    std::string log;
    g_log = &log;
    logging::SetLogMessageHandler(&Capture);
    for (size_t cut = 0; cut < payload.size(); ++cut) {
      // A copy of exactly `cut` bytes, so that any read past it is caught.
      const scoped_array<char> copy(new char[cut + 1]);
      memcpy(copy.get(), payload.data(), cut);
      std::string out;
      const bool ok = codec->Uncompress(copy.get(), cut, &out);
      size_t restored = 0;
      // Cut 0 must succeed with empty output for every codec but zlib, which must refuse it.
      bool boundary = cut == 0 && name != "zlib";
      // Sums the raw lengths up to the first group that ends at or past the cut. For example, a
      // cut at the end of LZO's first group restores 262144 bytes.
      for (const Group& g : groups) {
        restored += g.raw;
        if (g.end == cut) boundary = true;
        if (g.end >= cut) break;
      }
      if (boundary) {
        EXPECT_TRUE(ok) << name << " cut " << cut;
        // The output must be a prefix of the input, and exactly as long as the groups before the
        // cut.
        EXPECT_TRUE(in.compare(0, out.size(), out) == 0 &&
                    out.size() == (cut == 0 ? 0 : restored))
            << name << " cut " << cut;
      } else {
        EXPECT_FALSE(ok) << name << " cut " << cut;
      }
    }
    // Removes the handler before `log` goes out of scope.
    logging::SetLogMessageHandler(NULL);
  }
}

// The chunked codecs, described for the tests of their framing.
struct Chunked {
  // `chunk` is the raw size of a full group; `raw` packs one chunk by calling the library
  // directly, which gives the bytes a group must hold.
  const char* name;
  uint32 chunk;
  std::string (*raw)(const std::string&);
};
const Chunked kChunked[] = {{"lzo", 262144, &RawLzo}, {"snappy", 218422, &RawSnappy}};

TEST(ChunkedFramingTest, ShortInputIsOneGroupOfTheRawCall) {
  const std::string in = "hello, hello, hello, table block";
  for (const Chunked& c : kChunked) {
    std::string payload;
    ASSERT_TRUE(MakeCodec(c.name)->Compress(in, &payload));
    const std::string raw = c.raw(in);
    // A short input makes one group: its length, the library's packed length, then those packed
    // bytes.
    EXPECT_EQ(Header(in.size(), raw.size()) + raw, payload) << c.name;
  }
}

TEST(ChunkedFramingTest, GroupsAtChunkBoundaries) {
  for (const Chunked& c : kChunked) {
    for (uint32 n : {c.chunk - 1, c.chunk, c.chunk + 1, 2 * c.chunk + 1}) {
      const std::string in = Text(n);
      std::string payload;
      ASSERT_TRUE(MakeCodec(c.name)->Compress(in, &payload));
      std::string expected;
      // For LZO with n = 2 * 262144 + 1 this gives groups of 262144, 262144 and 1 raw bytes; the
      // min shortens the last group.
      for (uint32 at = 0; at < n; at += c.chunk) {
        const std::string raw = c.raw(in.substr(at, c.chunk));
        expected += Header(std::min(c.chunk, n - at), raw.size()) + raw;
      }
      EXPECT_TRUE(expected == payload) << c.name << " " << n;
      // Ceiling division: n = chunk + 1 gives 2 groups.
      EXPECT_EQ((n + c.chunk - 1) / c.chunk, Groups(payload).size()) << c.name << " " << n;
    }
  }
}

TEST(ChunkedFramingTest, CraftedHeadersAreRefused) {
  const std::string in = "some bytes of a table block, some bytes of a table block";
  for (const Chunked& c : kChunked) {
    const std::string data = c.raw(in);
    const uint32 n = in.size(), p = data.size();
    const std::string good = Header(n, p) + data;
    // Each case alters one valid single-group payload. Changes to R or P: out of range, too large
    // or too small by one, or zero. Changes to the tail: a cut-short trailing header, a second
    // group with only part of its packed-length field, or the last data byte dropped.
    const std::string cases[] = {
        Header(0x80000000u, p) + data,  // negative R
        Header(0, p) + data,
        Header(0xFFFFFFFFu, p) + data,
        Header(c.chunk + 1, p) + data,
        Header(n + 1, p) + data,  // decodes to fewer bytes than R
        Header(n - 1, p) + data,  // decodes to more bytes than R
        Header(n, 0x80000000u) + data,  // negative P
        Header(n, 0xFFFFFFFFu) + data,
        Header(n, p + 1) + data,
        Header(n, 0) + data,
        good + std::string("\0\0\0", 3),  // header cut short
        good + IntToBytes(1) + std::string("\0\0", 2),
        good.substr(0, good.size() - 1),
    };
    scoped_ptr<Compression> codec = MakeCodec(c.name);
    std::string out;
    ASSERT_TRUE(codec->Uncompress(good, &out));
    EXPECT_EQ(in, out);
    for (size_t i = 0; i < arraysize(cases); ++i) {
      // A heap copy of exactly the case's size, so any read past its end leaves the allocation.
      const scoped_array<char> copy(new char[cases[i].size()]);
      memcpy(copy.get(), cases[i].data(), cases[i].size());
      EXPECT_FALSE(codec->Uncompress(copy.get(), cases[i].size(), &out)) << c.name << " " << i;
    }
  }
}

TEST(ChunkedFramingTest, DecoderFailureIsReportedAtVerbosity4) {
  const std::string in(1000, 'x');
  for (const Chunked& c : kChunked) {
    std::string payload;
    ASSERT_TRUE(MakeCodec(c.name)->Compress(in, &payload));
    // Keeps the 8-byte header and the first 4 packed bytes and damages the rest, so the framing
    // checks pass and the library decoder fails.
    for (size_t i = 12; i < payload.size(); ++i) payload[i] = '\xFF';
    std::string log, out;
    g_log = &log;
    g_log_captured = true;
    logging::SetLogMessageHandler(&Capture);
    // Verbosity 4 turns on the message the test looks for; it is reset to -1 afterwards.
    FLAGS_v = 4;
    EXPECT_FALSE(MakeCodec(c.name)->Uncompress(payload, &out));
    FLAGS_v = -1;
    logging::SetLogMessageHandler(NULL);
    EXPECT_NE(std::string::npos, log.find("internal error - uncompress failed:")) << c.name;
  }
}

// A group whose bytes come in several packed pieces, followed by another
// group: both are restored.
TEST(LzoCompressionTest, GroupOfSeveralPieces) {
  const std::string a = Text(100), b = Random(100), tail = Text(50);
  const std::string pa = RawLzo(a), pb = RawLzo(b), pt = RawLzo(tail);
  // One group of R = 200 carries two pieces, each with its own packed length, and their 100 + 100
  // bytes fill R. A normal 50-byte group follows.
  const std::string payload = IntToBytes(200) + IntToBytes(pa.size()) + pa +
                              IntToBytes(pb.size()) + pb + Header(50, pt.size()) + pt;
  std::string out;
  ASSERT_TRUE(MakeCodec("lzo")->Uncompress(payload, &out));
  EXPECT_EQ(a + b + tail, out);
  // Pieces that overshoot R.
  const std::string over = IntToBytes(150) + IntToBytes(pa.size()) + pa +
                           IntToBytes(pb.size()) + pb;
  // R is 150, but the pieces decode to 200 bytes, so the payload is refused.
  EXPECT_FALSE(MakeCodec("lzo")->Uncompress(over, &out));
}

}  // namespace

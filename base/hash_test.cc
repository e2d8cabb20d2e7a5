/*
 * Checks every hash declared in base/hash.h three ways: against a table of precomputed vectors,
 * against fixed literal values, and by round trips through fingerprint text. It then checks which
 * parts of HTML the content hash keeps or drops, and that its scan of an unclosed meta tag stops
 * at the input's end. Finally it checks that bad lengths and null pointers die with the documented
 * messages. Each vector feeds both the pointer and string overloads, so the two forms must agree.
 */
#include "base/hash.h"

#include <string.h>

#include <string>

#include "gtest/gtest.h"

namespace {

// One row per input, with the expected result of each function; `length` is explicit so that rows
// may hold embedded NUL bytes.
struct HashVector {
  const char* name;
  const char* bytes;
  int length;
  uint64 fingerprint;
  uint32 fingerprint32;
  uint64 murmur64a_seed0;
  uint32 murmur32a_seed0;
  uint32 murmur3_seed0;
  uint32 murmur3_fingerprint_seed;
  uint32 fnv32;
  uint64 fnv64;
  uint64 fnv128_low;
  uint64 fnv128_high;
  uint64 content_low;
  uint64 content_high;
};

// Computed by testdata/hash_vectors.py, an independent implementation.
const HashVector kVectors[] = {
#include "base/testdata/hash_vectors.inc"
};

TEST(HashTest, TableOfVectors) {
  for (size_t i = 0; i < arraysize(kVectors); ++i) {
    const HashVector& v = kVectors[i];
    // All rows share one test, so each failure is tagged with its row's name.
    SCOPED_TRACE(v.name);
    // Built from the explicit length, so that embedded NULs stay in the string.
    const std::string str(v.bytes, v.length);
    EXPECT_EQ(v.fingerprint, base::Fingerprint(base::StringPiece(str)));
    EXPECT_EQ(v.fingerprint, base::Fingerprint(v.bytes, v.length));
    // The fingerprint must equal MurmurHash64A with kFingerPrintSeed on every row.
    EXPECT_EQ(v.fingerprint, base::MurmurHash64A(str, base::kFingerPrintSeed));
    EXPECT_EQ(v.fingerprint32, base::Fingerprint32(base::StringPiece(str)));
    EXPECT_EQ(v.fingerprint32, base::Fingerprint32(v.bytes, v.length));
    EXPECT_EQ(v.fingerprint32, base::MurmurHash32A(str, base::kFingerPrintSeed));
    EXPECT_EQ(v.murmur64a_seed0, base::MurmurHash64A(v.bytes, v.length, 0));
    EXPECT_EQ(v.murmur32a_seed0, base::MurmurHash32A(v.bytes, v.length, 0));
    EXPECT_EQ(v.murmur3_seed0, base::MurmurHash3_32(v.bytes, v.length, 0));
    EXPECT_EQ(v.murmur3_seed0, base::MurmurHash3_32(str, 0));
    EXPECT_EQ(v.murmur3_fingerprint_seed, base::MurmurHash3_32(str, base::kFingerPrintSeed));
    EXPECT_EQ(v.fnv32, base::FNV32(v.bytes, v.length));
    EXPECT_EQ(v.fnv32, base::FNV32(str));
    EXPECT_EQ(v.fnv64, base::FNV64(v.bytes, v.length));
    EXPECT_EQ(v.fnv64, base::FNV64(str));
    // The same digest is reused for FNV128 and then ContentHash; each call writes both words.
    uint64 digest[2] = {0, 0};
    base::FNV128(v.bytes, v.length, digest);
    EXPECT_EQ(v.fnv128_low, digest[0]);
    EXPECT_EQ(v.fnv128_high, digest[1]);
    base::ContentHash(v.bytes, v.length, digest);
    EXPECT_EQ(v.content_low, digest[0]);
    EXPECT_EQ(v.content_high, digest[1]);
  }
}

// These literals pin the seed and byte order without relying on the table.
TEST(HashTest, DocumentedValues) {
  EXPECT_EQ(0x8b519f0003f6a3efULL, base::Fingerprint("abc"));
  EXPECT_EQ(0x99a8839e1b64d270ULL, base::Fingerprint(""));
  EXPECT_EQ(0xed5875ebU, base::Fingerprint32("abc"));
  EXPECT_EQ(0x8279ef37U, base::Fingerprint32(""));
  EXPECT_EQ("8b519f0003f6a3ef", base::FingerprintToString(base::Fingerprint("abc")));
  EXPECT_EQ("8B519F0003F6A3EF", base::FingerprintToUpperString(base::Fingerprint("abc")));
  // Zero still gives all 16 digits, padded.
  EXPECT_EQ("0000000000000000", base::FingerprintToString(0));
  uint64 digest[2];
  base::FNV128("abc", 3, digest);
  EXPECT_EQ(0x836dbc7977af7f3bULL, digest[0]);
  EXPECT_EQ(0xa68d622cec8b5822ULL, digest[1]);
}

TEST(HashTest, FingerprintText) {
  // The values cover zero, one digit, the top bit alone and all bits set, so both padding and
  // full-width parsing must round trip.
  const uint64 kValues[] = {0, 1, 0xf, 0x8b519f0003f6a3efULL, kuint64max, 0x8000000000000000ULL};
  for (size_t i = 0; i < arraysize(kValues); ++i) {
    // The result must come out 16 long, so the output form overwrites this text rather than
    // appending to it.
    std::string text = "replaced";
    base::FingerprintToString(kValues[i], &text);
    EXPECT_EQ(16u, text.size());
    EXPECT_EQ(kValues[i], base::StringToFingerprint(text));
    std::string upper = "replaced";
    base::FingerprintToUpperString(kValues[i], &upper);
    // Upper-case digits parse as well, since base-16 parsing accepts either case.
    EXPECT_EQ(kValues[i], base::StringToFingerprint(upper));
  }
  // "12zz" stops at the first non-hex character, giving 0x12; "-1" and a 17-digit number both give
  // kuint64max.
  const struct {
    const char* text;
    uint64 value;
  } kParses[] = {
      {"xyz", 0},           {"", 0},         {"  0x1F", 0x1f}, {"12zz", 0x12},
      {"+ff", 0xff},        {"-1", kuint64max}, {"10000000000000000", kuint64max},
  };
  for (size_t i = 0; i < arraysize(kParses); ++i) {
    EXPECT_EQ(kParses[i].value, base::StringToFingerprint(kParses[i].text)) << kParses[i].text;
  }
  // Word 0 is printed first, then word 1.
  uint64 digest[2] = {0x0123456789abcdefULL, 0xfedcba9876543210ULL};
  std::string text;
  base::ContentHashToString(digest, &text);
  EXPECT_EQ("0123456789abcdeffedcba9876543210", text);
}

// Passes the string's size as the int length.
void ContentDigest(const std::string& text, uint64* digest) {
  base::ContentHash(text.data(), static_cast<int>(text.size()), digest);
}

// Each pair of inputs must hash equal or unequal as marked.
TEST(HashTest, ContentHashSkipsMarkupAndWhiteSpace) {
  uint64 a[2], b[2];
  const struct {
    const char* first;
    const char* second;
    bool equal;
  } kCases[] = {
      {"Hello 2024 world", "Helloworld", true},
      {" \t\r\n", "", true},
      {"<title>Page 12</title>", "", false},
      {"<p class=a>text</p>", "<p class=b id=c>text</p>", true},
      {"<style>p{color:red}</style>x", "<style>b{}</style>x", true},
      {"<a href=\"one\">x</a>", "<a href=\"two\">x</a>", false},
      {"<img src='a.png'>", "<img src='b.png'>", false},
      {"<meta name=a>", "<meta name=b>", false},
      {"<script>x=1</script>", "<script>x=2</script>", false},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    ContentDigest(kCases[i].first, a);
    ContentDigest(kCases[i].second, b);
    EXPECT_EQ(kCases[i].equal, a[0] == b[0] && a[1] == b[1]) << kCases[i].first;
  }
  // Empty input yields the FNV-1a 128 offset basis unchanged.
  ContentDigest("", a);
  EXPECT_EQ(base::kEmptyContentHashLow, a[0]);
  EXPECT_EQ(base::kEmptyContentHashHigh, a[1]);
  // Title content hashes like "Page12": the tags and white space are dropped, the digits are kept.
  ContentDigest("<title>Page 12</title>", a);
  base::FNV128("Page12", 6, b);
  EXPECT_EQ(b[0], a[0]);
  EXPECT_EQ(b[1], a[1]);
  // Plain text with nothing dropped hashes the same as FNV128 of the same bytes.
  ContentDigest("abc", a);
  base::FNV128("abc", 3, b);
  EXPECT_EQ(b[0], a[0]);
  EXPECT_EQ(b[1], a[1]);
}

TEST(HashTest, ContentHashMetaScanStopsAtTheEnd) {
  // An unclosed meta tag at the very end of the input: no byte past it.
  const std::string text = "<meta name=x";
  // An exact-size heap copy with no terminating NUL, so any read past the input falls outside the
  // allocation.
  char* exact = new char[text.size()];
  memcpy(exact, text.data(), text.size());
  uint64 digest[2], expected[2];
  base::ContentHash(exact, static_cast<int>(text.size()), digest);
  // Only the tag's attribute text, "name=x", enters the hash.
  base::FNV128("name=x", 6, expected);
  EXPECT_EQ(expected[0], digest[0]);
  EXPECT_EQ(expected[1], digest[1]);
  delete[] exact;
}

// FNV128 rejects bad arguments with its own FATAL message, while the other functions fail the len
// >= 0 check.
TEST(HashDeathTest, InvalidArguments) {
  uint64 digest[2];
  EXPECT_DEATH(base::FNV128("abc", -1, digest), "Invalid parameter! fnv128 returned.");
  EXPECT_DEATH(base::FNV128(NULL, 0, digest), "Invalid parameter! fnv128 returned.");
  EXPECT_DEATH(base::FNV128("abc", 3, NULL), "Invalid parameter! fnv128 returned.");
  EXPECT_DEATH(base::Fingerprint("abc", -1), "Check failed: len >= 0");
  EXPECT_DEATH(base::MurmurHash3_32("abc", -2, 0), "Check failed: len >= 0");
  EXPECT_DEATH(base::FNV64("abc", -2), "Check failed: len >= 0");
  EXPECT_DEATH(base::ContentHash("abc", -2, digest), "Check failed: len >= 0");
}

}  // namespace

/*
 * Computes seeded Murmur-style 64- and 32-bit hashes, a Murmur3 32-bit hash, 32-, 64- and 128-bit
 * FNV hashes, and a 128-bit content hash of HTML-like text, and converts 64-bit fingerprints to
 * and from hex text. Public functions take int or string lengths and forward to internal
 * byte-pointer routines that read words little-endian whatever the host order. ContentHash runs a
 * ContentHasher, a small tag-tracking state machine, which feeds selected bytes into the same
 * Fnv128State that FNV128 uses. Both therefore start from kEmptyContentHashHigh/Low and store the
 * digest low word first.
 */
#include "base/hash.h"

#include <stdlib.h>
#include <string.h>

#include "base/logging.h"
#include "base/string_util.h"

namespace base {

namespace {

// Indexed by a lower-case hex digit minus 'a', so 'c' maps to index 2, which is 'C'.
const char Hex2Upper[] = "ABCDEF";

typedef unsigned __int128 uint128;

// The little-endian word at `p`.
inline uint64 Load64(const unsigned char* p) {
  uint64 k = 0;
  for (int j = 7; j >= 0; --j) k = (k << 8) | p[j];
  return k;
}

// Same little-endian rule as Load64 for four bytes: p[0] lands in the low byte.
inline uint32 Load32(const unsigned char* p) {
  return static_cast<uint32>(p[0]) | (static_cast<uint32>(p[1]) << 8) |
         (static_cast<uint32>(p[2]) << 16) | (static_cast<uint32>(p[3]) << 24);
}

// r must be 1..31; callers pass 15 and 13, since r of 0 would shift by 32.
inline uint32 Rotl32(uint32 x, int r) { return (x << r) | (x >> (32 - r)); }

// Mixes whole 8-byte words, then folds the 0 to 7 leftover bytes into h, then runs a final
// avalanche; a length of 0 still mixes the seed and gives a non-trivial value.
uint64 Murmur64A(const unsigned char* data, size_t len, uint64 seed) {
  const uint64 m = 0xc6a4a7935bd1e995ULL;
  const int r = 47;
  uint64 h = seed ^ (static_cast<uint64>(len) * m);
  // Rounds len down to a multiple of 8, so len 13 gives an end 8 bytes in and a 5-byte tail placed
  // at shifts 0, 8, 16, 24 and 32.
  const unsigned char* end = data + (len & ~static_cast<size_t>(7));
  for (const unsigned char* p = data; p != end; p += 8) {
    uint64 k = Load64(p);
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
  }
  const size_t tail = len & 7;
  if (tail != 0) {
    for (size_t j = 0; j < tail; ++j) h ^= static_cast<uint64>(end[j]) << (8 * j);
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

// Same shape as Murmur64A on 4-byte words; h is multiplied before k is xored in, and the tail
// holds 0 to 3 bytes.
uint32 Murmur32A(const unsigned char* data, size_t len, uint32 seed) {
  const uint32 m = 0x5bd1e995;
  const int r = 24;
  uint32 h = seed ^ (static_cast<uint32>(len) * m);
  const unsigned char* end = data + (len & ~static_cast<size_t>(3));
  for (const unsigned char* p = data; p != end; p += 4) {
    uint32 k = Load32(p);
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
  }
  const size_t tail = len & 3;
  if (tail != 0) {
    for (size_t j = 0; j < tail; ++j) h ^= static_cast<uint32>(end[j]) << (8 * j);
    h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

// Unlike the other Murmur routines, the seed is not mixed with the length up front; the length is
// xored in only after the tail.
uint32 Murmur3_32(const unsigned char* data, size_t len, uint32 seed) {
  const uint32 c1 = 0xcc9e2d51;
  const uint32 c2 = 0x1b873593;
  uint32 h = seed;
  const unsigned char* end = data + (len & ~static_cast<size_t>(3));
  for (const unsigned char* p = data; p != end; p += 4) {
    uint32 k = Load32(p);
    k *= c1;
    k = Rotl32(k, 15);
    k *= c2;
    h ^= k;
    h = Rotl32(h, 13);
    h = h * 5 + 0xe6546b64;
  }
  const size_t tail = len & 3;
  if (tail != 0) {
    uint32 k = 0;
    for (size_t j = 0; j < tail; ++j) k ^= static_cast<uint32>(end[j]) << (8 * j);
    k *= c1;
    k = Rotl32(k, 15);
    k *= c2;
    h ^= k;
  }
  h ^= static_cast<uint32>(len);
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

// Multiplies before xoring each byte; an empty input returns the starting constant unchanged.
uint32 Fnv32(const unsigned char* data, size_t len) {
  uint32 h = 0x811c9dc5;
  for (size_t i = 0; i < len; ++i) {
    h *= 16777619;
    h ^= data[i];
  }
  return h;
}

uint64 Fnv64(const unsigned char* data, size_t len) {
  uint64 h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < len; ++i) {
    h *= 0x100000001b3ULL;
    h ^= data[i];
  }
  return h;
}

// The 128-bit FNV-1a state.
class Fnv128State {
 public:
  // Starting from the empty-content constants means ContentHash of input that yields no hashed
  // bytes stores exactly kEmptyContentHashHigh/Low.
  Fnv128State()
      : value_((static_cast<uint128>(kEmptyContentHashHigh) << 64) | kEmptyContentHashLow) {}

  void Add(unsigned char byte) {
    value_ ^= byte;
    // value * (2^88 + 315) modulo 2^128.
    value_ = value_ * kFNV_128_PRIME_LOW + (value_ << (64 + kFNV_128_PRIME_SHIFT));
  }

  // Writes the low 64 bits first, then the high 64 bits, each in host byte order; digest must hold
  // 16 bytes.
  void Store(void* digest) const {
    const uint64 words[2] = {static_cast<uint64>(value_), static_cast<uint64>(value_ >> 64)};
    memcpy(digest, words, sizeof(words));
  }

 private:
  uint128 value_;
};

// kInTag covers an ordinary open tag; kInStyle and kInTag hash nothing, while script, title and
// text hash their bytes.
enum CHashParserSate { kInTag = 0, kInScript = 1, kInTitle = 2, kInText = 3, kInStyle = 4 };

inline unsigned char ToLowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline bool IsQuote(unsigned char c) { return c == '"' || c == '\''; }

inline bool IsBreakBefore(unsigned char c) { return c == ' ' || c == '\n' || c == '\r'; }

// Walks the text once; see ContentHash in the header for what is hashed.
class ContentHasher {
 public:
  ContentHasher(const unsigned char* data, size_t len) : data_(data), len_(len) {}

  // Every handler returns the next index to read, and some return len_ + 1 when no closing byte is
  // found, which ends the loop.
  void Run(Fnv128State* state) {
    state_ = state;
    parser_ = kInText;
    size_t i = 0;
    while (i < len_) i = Step(i);
  }

 private:
  // Whether `word` (lower case) starts at `pos`, letters in any case. The
  // caller has checked that the bytes are there.
  bool Follows(size_t pos, const char* word) const {
    for (size_t k = 0; word[k] != '\0'; ++k) {
      if (ToLowerAscii(data_[pos + k]) != static_cast<unsigned char>(word[k])) return false;
    }
    return true;
  }

  bool HashesContent() const {
    return parser_ == kInScript || parser_ == kInTitle || parser_ == kInText;
  }

  // The position after the next '>' at or after `pos`.
  size_t AfterClosingAngle(size_t pos) const {
    while (pos < len_ && data_[pos] != '>') ++pos;
    // With no '>' left this returns len_ + 1, which stops Run.
    return pos + 1;
  }

  // Hashes the bytes from `pos` up to the next quote, and returns the
  // position after it.
  size_t HashQuoted(size_t pos) {
    while (pos < len_ && !IsQuote(data_[pos])) state_->Add(data_[pos++]);
    // Stops at either quote kind, so an apostrophe inside a double-quoted value ends it early.
    return pos + 1;
  }

  // Whether an attribute named by the byte at `i` and `rest` ("ref" for href,
  // "rc" for src) starts at `i` inside a tag, after a line break or space,
  // with a quoted value. The caller has checked i + strlen(rest) + 3 < len.
  bool IsAttribute(size_t i, const char* rest) const {
    // Only space, newline or CR may come before the name (not tab); for href the value starts at i
    // + 6, so ` href="a.css"` hashes a.css.
    const size_t n = strlen(rest);
    return parser_ == kInTag && i > 0 && IsBreakBefore(data_[i - 1]) && Follows(i + 1, rest) &&
           data_[i + n + 1] == '=' && IsQuote(data_[i + n + 2]);
  }

  // Inside script, title or style, "</script" ends the block whichever of the three is open; the
  // returned index points at the byte after the name, and Step's '>' case then returns to text.
  size_t ClosingTag(size_t i) {
    const size_t j = i + 1;
    if (parser_ == kInScript || parser_ == kInTitle || parser_ == kInStyle) {
      // For "</script>" at 0 with len 9: j is 1, 8 < 9, so the result is 8, the '>'.
      if (j + 7 < len_ && Follows(j + 1, "script")) {
        parser_ = kInTag;
        return j + 7;
      }
      if (parser_ == kInStyle && j + 6 < len_ && Follows(j + 1, "style")) {
        parser_ = kInTag;
        return j + 6;
      }
      if (parser_ == kInTitle && j + 6 < len_ && Follows(j + 1, "title")) {
        parser_ = kInTag;
        return j + 6;
      }
      // Any other closing tag inside a block skips only "</", so its name is hashed as content
      // unless the block is style.
      return j + 1;
    }
    // In text or tag state the whole closing tag up to '>' is skipped unhashed.
    parser_ = kInText;
    return AfterClosingAngle(i);
  }

  // "<script" and "<style" are recognised in every state, but "<title" and "<meta" are not inside
  // a script.
  size_t OpeningTag(size_t i) {
    if (i + 7 < len_ && Follows(i + 1, "script")) {
      parser_ = kInScript;
      return AfterClosingAngle(i);
    }
    if (i + 6 < len_ && Follows(i + 1, "style")) {
      parser_ = kInStyle;
      return AfterClosingAngle(i);
    }
    if (parser_ != kInScript && i + 6 < len_ && Follows(i + 1, "title")) {
      parser_ = kInTitle;
      return AfterClosingAngle(i);
    }
    // Hashes the tag's bytes after "<meta" up to '>', dropping whitespace, double quotes and '/',
    // and leaves the parser in text.
    if (parser_ != kInScript && i + 5 < len_ && Follows(i + 1, "meta")) {
      parser_ = kInText;
      size_t pos = i + 5;
      for (; pos < len_ && data_[pos] != '>'; ++pos) {
        const unsigned char c = data_[pos];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '"' && c != '/') {
          state_->Add(c);
        }
      }
      return pos + 1;
    }
    // Other tags inside a block keep the block state, so their names are hashed as block content.
    if (parser_ != kInScript && parser_ != kInStyle && parser_ != kInTitle) parser_ = kInTag;
    return i + 1;
  }

  // Handles one byte or one construct and returns where to resume; whitespace is never hashed and
  // digits are hashed only in script or title.
  size_t Step(size_t i) {
    const unsigned char c = data_[i];
    if (c >= '0' && c <= '9') {
      if (parser_ == kInScript || parser_ == kInTitle) state_->Add(c);
      return i + 1;
    }
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') return i + 1;
    if (c == '<') {
      return (i + 1 < len_ && data_[i + 1] == '/') ? ClosingTag(i) : OpeningTag(i);
    }
    if (c == '>') {
      if (parser_ == kInTag) parser_ = kInText;
      return i + 1;
    }
    // The length guards come first because IsAttribute reads up to i + n + 2 without its own
    // bounds check.
    if ((c == 'h' || c == 'H') && i + 6 < len_ && IsAttribute(i, "ref")) return HashQuoted(i + 6);
    if ((c == 's' || c == 'S') && i + 5 < len_ && IsAttribute(i, "rc")) return HashQuoted(i + 5);
    if (HashesContent()) state_->Add(c);
    return i + 1;
  }

  const unsigned char* const data_;
  const size_t len_;
  Fnv128State* state_;
  CHashParserSate parser_;
};

inline const unsigned char* Bytes(const void* p) { return static_cast<const unsigned char*>(p); }

}  // namespace

uint64 Fingerprint(const StringPiece& str) {
  return Murmur64A(Bytes(str.data()), str.size(), kFingerPrintSeed);
}

// Goes through the int-length wrapper, so the length check applies, but the seed matches the
// StringPiece overload for the same bytes.
uint64 Fingerprint(const void* key, int len) { return MurmurHash64A(key, len, kFingerPrintSeed); }

uint32 Fingerprint32(const StringPiece& str) {
  return Murmur32A(Bytes(str.data()), str.size(), kFingerPrintSeed);
}

uint32 Fingerprint32(const void* key, int len) {
  return MurmurHash32A(key, len, kFingerPrintSeed);
}

std::string FingerprintToString(uint64 fp) {
  // Zero-padded to 16 lower-case hex digits.
  return StringPrintf("%.16lx", static_cast<unsigned long>(fp));  // NOLINT: 64 bits on both
}

void FingerprintToString(uint64 fp, std::string* str) { *str = FingerprintToString(fp); }

std::string FingerprintToUpperString(uint64 fp) {
  std::string text = FingerprintToString(fp);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only letters change, so the 16-digit padding is kept.
    if (text[i] >= 'a' && text[i] <= 'f') text[i] = Hex2Upper[text[i] - 'a'];
  }
  return text;
}

void FingerprintToUpperString(uint64 fp, std::string* str) { *str = FingerprintToUpperString(fp); }

uint64 StringToFingerprint(const std::string& str) {
  return static_cast<uint64>(strtoul(str.c_str(), NULL, 16));
}

// Negative lengths are rejected before the cast to size_t, where they would become huge.
uint64 MurmurHash64A(const void* key, int len, uint64 seed) {
  CHECK_GE(len, 0);
  if (len < 0) return 0;
  return Murmur64A(Bytes(key), static_cast<size_t>(len), seed);
}

uint64 MurmurHash64A(const std::string& str, uint64 seed) {
  return Murmur64A(Bytes(str.data()), str.size(), seed);
}

uint32 MurmurHash32A(const void* key, int len, uint32 seed) {
  CHECK_GE(len, 0);
  if (len < 0) return 0;
  return Murmur32A(Bytes(key), static_cast<size_t>(len), seed);
}

uint32 MurmurHash32A(const std::string& str, uint32 seed) {
  return Murmur32A(Bytes(str.data()), str.size(), seed);
}

uint32 MurmurHash3_32(const void* key, int len, uint32 seed) {
  CHECK_GE(len, 0);
  if (len < 0) return 0;
  return Murmur3_32(Bytes(key), static_cast<size_t>(len), seed);
}

uint32 MurmurHash3_32(const std::string& str, uint32 seed) {
  return Murmur3_32(Bytes(str.data()), str.size(), seed);
}

uint32 FNV32(const char* data, int len) {
  CHECK_GE(len, 0);
  if (len < 0) return 0;
  return Fnv32(Bytes(data), static_cast<size_t>(len));
}

uint32 FNV32(const std::string& str) { return Fnv32(Bytes(str.data()), str.size()); }

uint64 FNV64(const char* data, int len) {
  CHECK_GE(len, 0);
  if (len < 0) return 0;
  return Fnv64(Bytes(data), static_cast<size_t>(len));
}

uint64 FNV64(const std::string& str) { return Fnv64(Bytes(str.data()), str.size()); }

// Hashes every byte, markup and whitespace included, unlike ContentHash.
void FNV128(const char* data, int len, void* digest) {
  if (data == NULL || digest == NULL || len < 0) {
    LOG(FATAL) << "Invalid parameter! fnv128 returned.";
    return;
  }
  Fnv128State state;
  for (int i = 0; i < len; ++i) state.Add(static_cast<unsigned char>(data[i]));
  state.Store(digest);
}

// When len is 0 the hasher is never built, so data is not read and the empty-content constants are
// stored.
void ContentHash(const char* data, int len, void* digest) {
  CHECK_GE(len, 0);
  Fnv128State state;
  if (len > 0) ContentHasher(Bytes(data), static_cast<size_t>(len)).Run(&state);
  state.Store(digest);
}

// Gives 32 hex digits: digest[0], the low word from Store, followed by digest[1].
void ContentHashToString(const uint64* digest, std::string* str) {
  FingerprintToString(digest[0], str);
  str->append(FingerprintToString(digest[1]));
}

}  // namespace base

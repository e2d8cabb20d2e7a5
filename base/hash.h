// Fingerprints and general-purpose hashes of byte strings.
//
// base::Fingerprint is MurmurHash64A with the seed 19820125. Its values reach
// files (shard placement, set ids, temporary names), so it is the same number
// on every host and in both builds. Multi-byte words are read little-endian
// and bytes are taken as unsigned values.
//
// The pointer forms take a non-negative length; a negative one is a fatal
// check. Lengths are handled as size_t internally, so the string forms accept
// any size. Every function is pure and may be called from any thread.
#ifndef BASE_HASH_H_
#define BASE_HASH_H_

#include <string>

#include "base/basictypes.h"
#include "base/string_piece.h"

namespace base {

const uint32 kFingerPrintSeed = 19820125;
// The 128-bit FNV prime is 2^88 + 315.
const uint32 kFNV_128_PRIME_LOW = 315;
const uint32 kFNV_128_PRIME_SHIFT = 24;
const int kFNV_128_DIGEST_SIZE = 16;
// The 128-bit FNV offset basis; also the content hash of an empty text.
const uint64 kEmptyContentHashLow = 7113472399480571277ULL;   // 0x62b821756295c58d
const uint64 kEmptyContentHashHigh = 7809847782465536322ULL;  // 0x6c62272e07bb0142

// MurmurHash64A of the bytes with kFingerPrintSeed.
uint64 Fingerprint(const StringPiece& str);
uint64 Fingerprint(const void* key, int len);
// MurmurHash32A of the bytes with kFingerPrintSeed.
uint32 Fingerprint32(const StringPiece& str);
uint32 Fingerprint32(const void* key, int len);

// Exactly 16 lower-case hexadecimal digits, zero-padded.
std::string FingerprintToString(uint64 fp);
void FingerprintToString(uint64 fp, std::string* str);
// The same digits in upper case.
std::string FingerprintToUpperString(uint64 fp);
void FingerprintToUpperString(uint64 fp, std::string* str);
// Parses hexadecimal text as strtoul with base 16 does (leading white space,
// a sign and "0x" accepted; no digits give 0; overflow gives kuint64max).
uint64 StringToFingerprint(const std::string& str);

// The published MurmurHash2 64-bit hash for 64-bit platforms.
uint64 MurmurHash64A(const void* key, int len, uint64 seed);
uint64 MurmurHash64A(const std::string& str, uint64 seed);
// 32-bit MurmurHash2 whose initial state is seed ^ (len * m), like
// MurmurHash64A, instead of seed ^ len.
uint32 MurmurHash32A(const void* key, int len, uint32 seed);
uint32 MurmurHash32A(const std::string& str, uint32 seed);
// The published MurmurHash3 x86 32-bit hash.
uint32 MurmurHash3_32(const void* key, int len, uint32 seed);
uint32 MurmurHash3_32(const std::string& str, uint32 seed);

// FNV-1 (multiply, then XOR the byte), 32 and 64 bits.
uint32 FNV32(const char* data, int len);
uint32 FNV32(const std::string& str);
uint64 FNV64(const char* data, int len);
uint64 FNV64(const std::string& str);

// FNV-1a over 128 bits into `digest`: two uint64 words, the low 64 bits
// first. A null `data` or `digest`, or a negative `len`, is a FATAL record
// "Invalid parameter! fnv128 returned." and nothing is written.
void FNV128(const char* data, int len, void* digest);

// The FNV-1a 128 hash of the content of an HTML text: ordinary text without
// white space and digits, script and title content with digits, the quoted
// values of href and src attributes and the attribute text of meta tags;
// other markup and style content are left out. Written like FNV128's digest.
void ContentHash(const char* data, int len, void* digest);
// FingerprintToString of word 0, then of word 1: 32 hexadecimal digits.
void ContentHashToString(const uint64* digest, std::string* str);

}  // namespace base

#endif  // BASE_HASH_H_

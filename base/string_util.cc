#include "base/string_util.h"

#include <string.h>

#include "base/byte_order.h"
#include "base/logging.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

std::string IntToBytes(int32 value) {
  uint32 be = htobe32(static_cast<uint32>(value));
  return std::string(reinterpret_cast<const char*>(&be), sizeof(be));
}

std::string Int64ToBytes(int64 value) {
  uint64 be = htobe64(static_cast<uint64>(value));
  return std::string(reinterpret_cast<const char*>(&be), sizeof(be));
}

int32 BytesToInt(const char** buffer) {
  uint32 be;
  memcpy(&be, *buffer, sizeof(be));
  *buffer += sizeof(be);
  return static_cast<int32>(be32toh(be));
}

int64 BytesToInt64(const char** buffer) {
  uint64 be;
  memcpy(&be, *buffer, sizeof(be));
  *buffer += sizeof(be);
  return static_cast<int64>(be64toh(be));
}



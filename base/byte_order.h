// Big-endian conversions of 32- and 64-bit integers: htobe32, htobe64,
// be32toh and be64toh.
//
// The Linux build takes them from the C library (<endian.h>, where they are
// macros). The macOS build has its own functions (global namespace, defined
// in base/net.cc); when this build is made against glibc, its macros of the
// same names are undone here so that every call below reaches them.
#ifndef BASE_BYTE_ORDER_H_
#define BASE_BYTE_ORDER_H_

#include "base/basictypes.h"
#include "tavotable_config.h"

#if defined(TAVO_MACOS_FLAVOUR)

#if __has_include(<endian.h>)
#include <endian.h>
#undef htobe32
#undef htobe64
#undef be32toh
#undef be64toh
#endif

// Each reverses the byte order of its argument: the build's processor is
// little-endian.
uint32 htobe32(uint32 host_32bits);
uint32 be32toh(uint32 big_endian_32bits);
uint64 htobe64(uint64 host_64bits);
uint64 be64toh(uint64 big_endian_64bits);

#else

#include <endian.h>

#endif  // TAVO_MACOS_FLAVOUR

#endif  // BASE_BYTE_ORDER_H_

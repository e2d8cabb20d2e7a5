// Big-endian conversions of 32- and 64-bit integers: htobe32, htobe64,
// be32toh and be64toh. The Linux build takes them from the C library.
#ifndef BASE_BYTE_ORDER_H_
#define BASE_BYTE_ORDER_H_

#include <endian.h>

#endif  // BASE_BYTE_ORDER_H_

// Thread-safe text of errno values.
#ifndef BASE_SAFE_STRERROR_POSIX_H_
#define BASE_SAFE_STRERROR_POSIX_H_

#include <stddef.h>

#include <string>

// Fills `buf` with the NUL-terminated text of `err`, at most len - 1 characters.
// Does nothing when `buf` is null or `len` is 0.
void safe_strerror_r(int err, char* buf, size_t len);

// The text of `err`.
std::string safe_strerror(int err);

#endif  // BASE_SAFE_STRERROR_POSIX_H_

// The text of errno values, without strerror's shared buffer: both functions
// are safe to call from any number of threads at once.
#ifndef BASE_SAFE_STRERROR_POSIX_H_
#define BASE_SAFE_STRERROR_POSIX_H_

#include <stddef.h>

#include <string>

// Fills `buf` with the NUL-terminated text of `err`, at most len - 1
// characters (the C library's text for an unknown number, too). Does nothing
// when `buf` is null or `len` is 0. When the C library itself fails, the text
// is "Error <its error> while retrieving error <err>".
void safe_strerror_r(int err, char* buf, size_t len);

// The text of `err`, made with safe_strerror_r into a 256-byte buffer.
std::string safe_strerror(int err);

#endif  // BASE_SAFE_STRERROR_POSIX_H_

#include "base/safe_strerror_posix.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

// GNU strerror_r returns the text, which may or may not be in `buf`.
[[maybe_unused]] void FillFromResult(char* result, char* buf, size_t len) {
  if (result == buf) return;
  buf[0] = '\0';
  strncat(buf, result, len - 1);
}

// POSIX strerror_r returns an error number and always writes to `buf`.
[[maybe_unused]] void FillFromResult(int result, char* buf, size_t len, int err,
                                     int saved_errno) {
  if (result == 0) {
    buf[len - 1] = '\0';
  } else {
    int strerror_error = errno != saved_errno ? errno : result;
    snprintf(buf, len, "Error %d while retrieving error %d", strerror_error, err);
  }
}

}  // namespace

void safe_strerror_r(int err, char* buf, size_t len) {
  if (buf == NULL || len == 0) return;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  FillFromResult(strerror_r(err, buf, len), buf, len);
#else
  int saved_errno = errno;
  int result = strerror_r(err, buf, len);
  // An unknown number still fills the buffer ("Unknown error: N").
  if (result == EINVAL && buf[0] != '\0') result = 0;
  FillFromResult(result, buf, len, err, saved_errno);
  errno = saved_errno;
#endif
}

std::string safe_strerror(int err) {
  char buf[256];
  safe_strerror_r(err, buf, sizeof(buf));
  return std::string(buf);
}

#include "base/safe_strerror_posix.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

void safe_strerror_r(int err, char* buf, size_t len) {
  if (buf == NULL || len == 0) return;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  // GNU strerror_r returns the text, which may or may not be in `buf`.
  char* result = strerror_r(err, buf, len);
  if (result != buf) {
    buf[0] = '\0';
    strncat(buf, result, len - 1);
  }
#else
  // POSIX strerror_r returns an error number.
  const int saved_errno = errno;
  buf[0] = '\0';
  int result = strerror_r(err, buf, len);
  // An unknown number still fills the buffer ("Unknown error: N"): that text
  // is the answer, not a failure.
  if (result == EINVAL && buf[0] != '\0') result = 0;
  if (result == 0) {
    buf[len - 1] = '\0';
  } else {
    const int strerror_error = errno != saved_errno ? errno : result;
    snprintf(buf, len, "Error %d while retrieving error %d", strerror_error, err);
  }
  errno = saved_errno;
#endif
}

std::string safe_strerror(int err) {
  char buf[256];
  safe_strerror_r(err, buf, sizeof(buf));
  return std::string(buf);
}

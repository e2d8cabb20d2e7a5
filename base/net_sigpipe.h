// How a send to a peer that has closed is kept from raising SIGPIPE in the
// host: macOS marks the socket (SO_NOSIGPIPE), Linux flags each send
// (MSG_NOSIGNAL). Internal to base/net.
#ifndef BASE_NET_SIGPIPE_H_
#define BASE_NET_SIGPIPE_H_

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace base {
namespace internal {

// Prepares `fd` for SendNoSigpipe; its result is not looked at.
inline void SuppressSigpipe(int fd) {
#if defined(__APPLE__)
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
#else
  (void)fd;
#endif
}

// write(2) on a socket, failing with EPIPE instead of raising SIGPIPE.
inline ssize_t SendNoSigpipe(int fd, const void* buf, size_t len) {
#if defined(__APPLE__)
  return write(fd, buf, len);
#else
  return send(fd, buf, len, MSG_NOSIGNAL);
#endif
}

}  // namespace internal
}  // namespace base

#endif  // BASE_NET_SIGPIPE_H_

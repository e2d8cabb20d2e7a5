/*
 * Implements the TCP calls of base/net.h over IPv4 sockets, plus the build's byte-order functions.
 * A connect with a time limit goes through Connectoms, which makes the descriptor non-blocking,
 * lets ConnectWithin wait in select() and then restores the old flags; TcpConnect resolves the
 * host and hands the address to it. Deadlines are measured on the monotonic clock, and sends go
 * through the SIGPIPE helpers of base/net_sigpipe.h.
 */
#include "base/net.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <unistd.h>

#include "base/basictypes.h"
#include "base/logging.h"
#include "base/net_sigpipe.h"
#include "base/safe_strerror_posix.h"
#include "base/time.h"

namespace base {

namespace {

// Splits milliseconds into seconds and microseconds for select and SO_RCVTIMEO: 1500 gives 1 s and
// 500000 µs.
timeval MsToTimeval(int64 ms) {
  timeval tv;
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return tv;
}

// Milliseconds of the monotonic clock: time limits hold across changes of
// the wall clock.
int64 NowMs() { return (TimeTicks::Now() - TimeTicks()).InMilliseconds(); }

void SetNoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// select() can take the descriptor; otherwise a WARNING.
bool SelectableFd(int fd) {
  if (fd >= 0 && fd < FD_SETSIZE) return true;
  LOG(WARNING) << "fd[" << fd << "] out of range for select, FD_SETSIZE[" << FD_SETSIZE << "]";
  return false;
}

// The rest of Connectoms with a time limit, on a descriptor set to
// non-blocking.
int ConnectWithin(int fd, const sockaddr* addr, socklen_t addrlen, int ms) {
  // A loopback connect can finish at once. Otherwise, on this non-blocking socket, EINPROGRESS
  // means the handshake goes on, and any other errno is final.
  if (connect(fd, addr, addrlen) == 0) return 0;
  if (errno != EINPROGRESS) {
    const int err = errno;
    LOG(WARNING) << "connect failed, error[" << err << "] msg[" << safe_strerror(err) << "]";
    return -1;
  }
  fd_set rset;
  FD_ZERO(&rset);
  FD_SET(fd, &rset);
  // The descriptor is watched in both sets: a finished connect makes it writable, and a failed one
  // may make it readable as well.
  fd_set wset = rset;
  timeval tv = MsToTimeval(ms);
  const int n = select(fd + 1, &rset, &wset, NULL, &tv);
  if (n <= 0) {
    // A zero result means the limit ran out, so it is reported as ETIMEDOUT rather than an
    // unrelated errno.
    const int err = n == 0 ? ETIMEDOUT : errno;
    LOG(WARNING) << "select failed, error[" << err << "] msg[" << safe_strerror(err) << "]";
    return -1;
  }
  if (!FD_ISSET(fd, &rset) && !FD_ISSET(fd, &wset)) {
    LOG(WARNING) << "FD_ISSET failed";
    return -1;
  }
  int error = 0;
  socklen_t len = sizeof(error);
  // Readiness alone is not success: SO_ERROR holds the connect's outcome, e.g. ECONNREFUSED, and a
  // nonzero value gives -1 without a record.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) < 0) {
    const int err = errno;
    LOG(WARNING) << "getsockopt failed, error [" << err << "]msg[" << safe_strerror(err) << "]";
    return -1;
  }
  return error != 0 ? -1 : 0;
}

bool SizeAccepted(int fd, int size) {
  if (size >= 0) return true;
  LOG(WARNING) << "Invalid size[" << size << "] for sock[" << fd << "]";
  return false;
}

}  // namespace

int SetReusable(int fd) {
  int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

int SetNonblocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
  SetNoDelay(fd);
  return 0;
}

int TcpListen(int port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    LOG(WARNING) << "create socket failed!";
    return -1;
  }
  sockaddr_in addr;
  memset(&addr, 0, sizeof(addr));
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(static_cast<uint16>(port));
  // SO_REUSEADDR before bind lets a port whose old connections linger in TIME_WAIT be bound again;
  // neither option's result is checked.
  SetReusable(fd);
  SetNoDelay(fd);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) < 0) {
    LOG(WARNING) << "tcp bind failed!";
    close(fd);
    return -1;
  }
  if (backlog < 1) backlog = 5;
  if (listen(fd, backlog) < 0) {
    LOG(WARNING) << "tcp listen failed, " << " port[" << port << "] " << "backlog[" << backlog
                 << "]";
    close(fd);
    return -1;
  }
  return fd;
}

int NetSelect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
              timeval* timeout) {
  for (;;) {
    const int n = select(nfds, readfds, writefds, exceptfds, timeout);
    // errno is set so that a caller testing it after a 0 result sees ETIMEDOUT, not a stale value.
    if (n == 0) errno = ETIMEDOUT;
    if (n >= 0) return n;
    const int err = errno;
    if (err == EINTR || err == EAGAIN) continue;
    LOG(WARNING) << "select failed, error[" << err << "] msg[" << safe_strerror(err) << "]";
    return n;
  }
}

int Connectoms(int fd, const sockaddr* addr, socklen_t addrlen, int ms) {
  if (fd < 0 || addr == NULL) return -1;
  if (ms <= 0) {
    const int result = connect(fd, addr, addrlen);
    if (result == -1) {
      const int err = errno;
      LOG(WARNING) << "connect failed, error[" << err << "] msg[" << safe_strerror(err) << "]";
    }
    return result;
  }
  if (!SelectableFd(fd)) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    const int err = errno;
    LOG(WARNING) << "fcntl failed, error[" << err << "] msg[" << safe_strerror(err) << "]";
    return -1;
  }
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int result = ConnectWithin(fd, addr, addrlen, ms);
  // The saved flags come back whatever ConnectWithin returned, so a blocking socket stays blocking
  // and a non-blocking one stays non-blocking.
  fcntl(fd, F_SETFL, flags);
  return result;
}

int TcpConnect(const char* host, int port, int ms) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    const int err = errno;
    LOG(WARNING) << "create socket failed, error[" << err << "] msg[" << safe_strerror(err)
                 << "]";
    return -1;
  }
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  // Only IPv4 results are asked for, so an IPv6 literal such as ::1 fails in getaddrinfo.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = NULL;
  const int rc = getaddrinfo(host, NULL, &hints, &found);
  if (rc != 0) {
    LOG(WARNING) << "getaddrinfo failed: " << gai_strerror(rc);
    close(fd);
    return -1;
  }
  sockaddr_in addr;
  // Only the first result is used; with AF_INET its address is a sockaddr_in, so the copy fits.
  // The service was NULL, so the port is set here.
  memcpy(&addr, found->ai_addr, sizeof(addr));
  addr.sin_port = htons(static_cast<uint16>(port));
  freeaddrinfo(found);
  // SO_REUSEADDR is set before connecting, TCP_NODELAY only once the connect has succeeded.
  SetReusable(fd);
  if (Connectoms(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr), ms) < 0) {
    close(fd);
    return -1;
  }
  SetNoDelay(fd);
  return fd;
}

int TcpAccept(int fd, sockaddr* addr, socklen_t* addrlen) {
  for (;;) {
    const int accepted = accept(fd, addr, addrlen);
    if (accepted >= 0) {
      SetReusable(accepted);
      SetNoDelay(accepted);
      return accepted;
    }
    const int err = errno;
    // Both mean a pending connection was aborted before it could be taken; the loop waits for the
    // next one rather than failing.
    if (err == EPROTO || err == ECONNABORTED) continue;
    LOG(WARNING) << "accept failed, error [" << err << "] msg[" << safe_strerror(err) << "]";
    return -1;
  }
}

bool TcpPending(int fd, sockpend_t kind, int ms) {
  if (kind != kPendRead && kind != kPendWrite && kind != kPendException) return false;
  if (!SelectableFd(fd)) return false;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  timeval tv = MsToTimeval(ms);
  // The one set goes only into the slot of the requested kind; ms 0 passes a NULL time-out, so
  // select waits without limit.
  const int n = select(fd + 1, kind == kPendRead ? &set : NULL, kind == kPendWrite ? &set : NULL,
                       kind == kPendException ? &set : NULL, ms == 0 ? NULL : &tv);
  return n > 0 && FD_ISSET(fd, &set);
}

int TcpRecv(int fd, void* buf, int size, int ms) {
  if (!SizeAccepted(fd, size)) return -2;
  timeval tv = MsToTimeval(ms);
  // With SO_RCVTIMEO a blocking read that waits past ms fails with EAGAIN, which the loop turns
  // into the deadline test; 0 ms sets no read limit.
  if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) < 0) {
    const int err = errno;
    LOG(WARNING) << "Fail to setsockopt for sock[" << fd << "]" << "error[" << err << "]"
                 << "msg[" << safe_strerror(err) << "]";
    return -2;
  }
  const int64 start = NowMs();
  for (;;) {
    // E.g. ms 50, start 1000: the read fails with EAGAIN near 1050; once NowMs passes 1050 this
    // test returns -1, otherwise the read is tried again.
    if (start + ms < NowMs()) {
      LOG(WARNING) << "Recv data timeout, " << "sock[" << fd << "] " << "timeout[" << ms << "]";
      return -1;
    }
    const ssize_t n = read(fd, buf, size);
    if (n >= 0) return static_cast<int>(n);
    const int err = errno;
    if (err == EINTR || err == EAGAIN) continue;
    LOG(WARNING) << "Fail to recv data from sock[" << fd << "]" << "error[" << err << "]"
                 << "msg[" << safe_strerror(err) << "]";
    return -2;
  }
}

int TcpRecvLen(int fd, void* buf, int size, int ms) {
  if (!SizeAccepted(fd, size)) return -2;
  // With size 0 the loop never runs, so the descriptor is not checked and the call returns 0.
  if (size > 0 && !SelectableFd(fd)) return -2;
  char* pos = static_cast<char*>(buf);
  int missing = size;
  const int64 start = NowMs();
  while (missing > 0) {
    const int64 now = NowMs();
    if (start + ms < now) {
      LOG(WARNING) << "Recv data timeout, sock " << "[" << fd << "]" << "timeout[" << ms << "]";
      return -1;
    }
    // Wait for data no longer than the time left, and a millisecond more
    // so that the test above then ends the call.
    fd_set rset;
    FD_ZERO(&rset);
    FD_SET(fd, &rset);
    // E.g. ms 100, start 1000, now 1040: select waits 61 ms, just past the deadline.
    timeval tv = MsToTimeval(start + ms - now + 1);
    const int ready = select(fd + 1, &rset, NULL, NULL, &tv);
    if (ready == 0) continue;
    if (ready < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      LOG(WARNING) << "select failed, error[" << err << "] msg[" << safe_strerror(err) << "]";
      return -2;
    }
    // Never asks for more than is missing, so bytes beyond size stay in the socket for the next
    // call.
    const ssize_t n = read(fd, pos, missing);
    if (n > 0) {
      pos += n;
      missing -= static_cast<int>(n);
      continue;
    }
    // 0 after select reported the socket readable is end of stream: the peer closed before all
    // bytes came.
    if (n == 0) {
      LOG(WARNING) << "Recv data failed, sock[" << fd << "] closed by peer, missing["
                   << missing << "]";
      return -2;
    }
    const int err = errno;
    if (err == EINTR || err == EAGAIN) continue;
    LOG(WARNING) << "Fail to recv data from sock[" << fd << "]" << "error[" << err << "]"
                 << "msg[" << safe_strerror(err) << "]";
    return -2;
  }
  return size;
}

int TcpSend(int fd, const void* buf, int len) {
  if (buf == NULL || len <= 0) return 0;
  // Called on every TcpSend; on macOS it marks the socket, elsewhere it does nothing.
  internal::SuppressSigpipe(fd);
  const char* pos = static_cast<const char*>(buf);
  int left = len;
  while (left > 0) {
    const ssize_t n = internal::SendNoSigpipe(fd, pos, left);
    if (n < 0) {
      const int err = errno;
      if (err == EINTR || err == EAGAIN) {
        // A full send buffer on a non-blocking socket gives EAGAIN; the loop pauses 5 microseconds
        // and retries, with no limit, until the peer drains it or another error comes.
        usleep(5);
        continue;
      }
      LOG(WARNING) << "Fail to send data to sock[" << fd << "]" << "error[" << err << "]"
                   << "msg[" << safe_strerror(err) << "]";
      return -1;
    }
    // A partial write moves the position on; each write is recorded at verbosity 9 with the bytes
    // still left.
    pos += n;
    left -= static_cast<int>(n);
    VLOG(9) << "rd" << n << " left_types:" << left;
  }
  return len;
}

}  // namespace base

// The build's byte-order functions (base/byte_order.h has undone any C
// library macros of these names).
uint32 htobe32(uint32 host_32bits) { return __builtin_bswap32(host_32bits); }
// Each of these reverses the bytes unconditionally: htobe64 turns 0x0102030405060708 into
// 0x0807060504030201, and a conversion followed by its inverse gives back the input.
uint32 be32toh(uint32 big_endian_32bits) { return __builtin_bswap32(big_endian_32bits); }
uint64 htobe64(uint64 host_64bits) { return __builtin_bswap64(host_64bits); }
uint64 be64toh(uint64 big_endian_64bits) { return __builtin_bswap64(big_endian_64bits); }

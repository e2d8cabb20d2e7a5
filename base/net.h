// Blocking-style TCP functions over IPv4 sockets, for hosts of the macOS
// build (only that build has them; nothing in the library calls them).
//
// Descriptors are plain socket descriptors; no function closes one that the
// caller passed in. Time limits are milliseconds. Every failure writes one
// WARNING record. The functions keep no state and may run on any number of
// threads at once, each on its own descriptors.
//
// Functions that wait with select() refuse a descriptor outside
// [0, FD_SETSIZE) with a WARNING rather than write past the fd_set. Sends
// never raise SIGPIPE: a peer that has closed makes TcpSend fail.
//
// This module also defines the build's byte-order functions, declared in
// base/byte_order.h.
#ifndef BASE_NET_H_
#define BASE_NET_H_

#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "base/byte_order.h"

namespace base {

// The readiness that TcpPending waits for.
enum sockpend_t {
  kPendRead = 0,
  kPendWrite = 1,
  kPendException = 2,
};

// Sets SO_REUSEADDR; the result of setsockopt (0 or -1), no record.
int SetReusable(int fd);

// Sets O_NONBLOCK and TCP_NODELAY; 0, or -1 when the descriptor flags cannot
// be read or set.
int SetNonblocking(int fd);

// A socket bound to every local IPv4 address at `port` and listening with
// `backlog` (5 when below 1), or -1.
int TcpListen(int port, int backlog);

// select(), retried at once while it fails with EINTR or EAGAIN. A time-out
// (result 0) sets errno to ETIMEDOUT; other failures write a record.
int NetSelect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
              timeval* timeout);

// Connects `fd` to `addr`: 0 when connected, -1 otherwise. With `ms` <= 0 a
// plain blocking connect; otherwise it waits at most `ms`, and the
// descriptor's flags are as before on return.
int Connectoms(int fd, const sockaddr* addr, socklen_t addrlen, int ms);

// A new socket connected to `host`:`port` (resolved as IPv4) within `ms`
// (see Connectoms), with TCP_NODELAY set; or -1, the socket closed.
int TcpConnect(const char* host, int port, int ms);

// accept(), retried while it fails with EPROTO or ECONNABORTED; the accepted
// descriptor, with SO_REUSEADDR and TCP_NODELAY set, or -1.
int TcpAccept(int fd, sockaddr* addr, socklen_t* addrlen);

// True when `fd` becomes ready for `kind` within `ms` (0: no limit). Another
// kind, a failure or a time-out gives false, without a record (except for a
// descriptor that select cannot take).
bool TcpPending(int fd, sockpend_t kind, int ms);

// Reads at most `size` bytes, waiting at most about `ms` (0: a read that has
// started waits without limit). The byte count (0 at end of stream), -1 on
// time-out, -2 on error. Leaves SO_RCVTIMEO set to `ms`.
int TcpRecv(int fd, void* buf, int size, int ms);

// Reads exactly `size` bytes within `ms`, waiting for each piece no longer
// than the time left: `size`, -1 on time-out, -2 on error or when the peer
// closes before all bytes arrived.
int TcpRecvLen(int fd, void* buf, int size, int ms);

// Writes all `len` bytes, retrying interrupted and would-block writes:
// `len`, 0 for a null buffer or `len` <= 0, -1 on error.
int TcpSend(int fd, const void* buf, int len);

}  // namespace base

#endif  // BASE_NET_H_

/*
 * Exercises base/net.h on real loopback sockets. The NetTest fixture listens on a port the kernel
 * picks, hands out connected pairs through Pair, remembers each descriptor passed to Keep so
 * TearDown closes it, and captures log records in log_ so tests can match the exact WARNING text
 * or require that a success writes none. Separate tests check that the shared library exports the
 * functions while a sibling Linux library does not, and that the byte-order functions reverse
 * bytes.
 */
#include "base/net.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/safe_strerror_posix.h"
#include "gtest/gtest.h"

namespace {

// Rebuilds the error and message tail that the WARNING records carry, so expected texts match
// them.
std::string ErrorText(int err) {
  return "error[" + std::to_string(err) + "] msg[" + safe_strerror(err) + "]";
}

sockaddr_in Loopback(int port) {
  sockaddr_in addr;
  memset(&addr, 0, sizeof(addr));
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  return addr;
}

int PortOf(int fd) {
  sockaddr_in addr;
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

bool Blocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }

bool NoDelay(int fd) {
  int on = 0;
  socklen_t len = sizeof(on);
  return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &len) == 0 && on != 0;
}

// The lowest free descriptor number, which the next socket gets.
int NextFd() {
  // A new socket takes the lowest free number and closing it frees that number again, so the value
  // predicts the next socket while nothing else opens descriptors.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  close(fd);
  return fd;
}

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SIG_DFL is set explicitly so an inherited ignore cannot hide a send that raises SIGPIPE.
    signal(SIGPIPE, SIG_DFL);  // a stray SIGPIPE ends the test
    // Port 0 lets the kernel pick a free port, read back into port_.
    listener_ = base::TcpListen(0, 16);
    ASSERT_GE(listener_, 0);
    port_ = PortOf(listener_);
  }
  void TearDown() override {
    // Resets the verbosity the large-send test raises, even when that test fails before its own
    // reset.
    FLAGS_v = -1;
    for (int fd : fds_) close(fd);
    close(listener_);
  }

  int Keep(int fd) {
    // Failed results are not kept, so TearDown never closes -1.
    if (fd >= 0) fds_.push_back(fd);
    return fd;
  }
  // A connected pair: (client, accepted).
  void Pair(int* client, int* server) {
    *client = Keep(base::TcpConnect("127.0.0.1", port_, 1000));
    // On failure the captured records are printed to show why the connect failed.
    ASSERT_GE(*client, 0) << log_.text();
    *server = Keep(base::TcpAccept(listener_, NULL, NULL));
    ASSERT_GE(*server, 0) << log_.text();
  }
  bool Logged(const std::string& text) const {
    return log_.text().find(text) != std::string::npos;
  }

  logging::test::LogCapture log_;
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fds_;
};

// The demangled defined dynamic symbols of a library, one "<kind> <name>" a
// line; empty when the library is missing.
std::string DynamicSymbols(const std::string& library) {
  std::string symbols;
  // A missing library yields an empty string, so the absence checks below pass when the Linux
  // library is not built.
  if (access(library.c_str(), R_OK) != 0) return symbols;
  // -D lists the dynamic symbols, --defined-only drops imports and -C demangles them into C++
  // signatures; stderr joins stdout.
  FILE* nm = popen(("nm -D --defined-only -C '" + library + "' 2>&1").c_str(), "r");
  if (nm == NULL) return symbols;
  char line[1024];
  while (fgets(line, sizeof(line), nm) != NULL) {
    // Drops the address column up to the first space, leaving the kind letter and the name.
    const char* kind = strchr(line, ' ');
    symbols += kind != NULL ? kind + 1 : line;
  }
  pclose(nm);
  return symbols;
}

// This library exports the byte-order and socket functions; the Linux one,
// when it is built beside it, exports none of them.
TEST(NetExportsTest, OnlyTheMacOSLibraryHasTheFunctions) {
  Dl_info info;
  // dladdr names the loaded object that holds TcpSend, i.e. the library under test.
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&base::TcpSend), &info));
  const std::string shared = info.dli_fname;
  ASSERT_NE(std::string::npos, shared.find("libtavotable_sdk_shared.so")) << shared;
  const std::string shared_symbols = DynamicSymbols(shared);
  const std::string linux_symbols =
      DynamicSymbols(shared.substr(0, shared.rfind('/') + 1) + "libtavotable_sdk_linux.so");
  const char* const kFunctions[] = {
      "htobe32(unsigned int)",
      "be32toh(unsigned int)",
      "htobe64(unsigned long)",
      "be64toh(unsigned long)",
      "base::SetReusable(int)",
      "base::SetNonblocking(int)",
      "base::TcpListen(int, int)",
      "base::NetSelect(int, fd_set*, fd_set*, fd_set*, timeval*)",
      "base::Connectoms(int, sockaddr const*, unsigned int, int)",
      "base::TcpConnect(char const*, int, int)",
      "base::TcpAccept(int, sockaddr*, unsigned int*)",
      "base::TcpPending(int, base::sockpend_t, int)",
      "base::TcpRecv(int, void*, int, int)",
      "base::TcpRecvLen(int, void*, int, int)",
      "base::TcpSend(int, void const*, int)",
  };
  for (const char* name : kFunctions) {
    // The kind T is a global symbol in the code section, and the newline ends the match, so only
    // the exact signature counts.
    EXPECT_NE(std::string::npos, shared_symbols.find("T " + std::string(name) + "\n")) << name;
    // The name up to and including the parenthesis, e.g. base::TcpSend(, so an overload of any
    // signature in the Linux library is caught.
    const std::string bare(name, strchr(name, '(') + 1);
    // The leading space anchors the match at the start of a name, so a longer name merely ending
    // in the same text does not count.
    EXPECT_EQ(std::string::npos, linux_symbols.find(" " + bare)) << name;
  }
}

TEST(ByteOrderTest, ReversesBytes) {
  // Bytes 1, 2, 3, 4 in memory must come out as 4, 3, 2, 1.
  const unsigned char in[4] = {1, 2, 3, 4};
  uint32 value;
  memcpy(&value, in, 4);
  const uint32 swapped = htobe32(value);
  unsigned char out[4];
  memcpy(out, &swapped, 4);
  EXPECT_EQ(0, memcmp(out, "\x04\x03\x02\x01", 4));
  EXPECT_EQ(0x0807060504030201ull, htobe64(0x0102030405060708ull));
  // Round trips over edge values: zero, all ones and both end bits set.
  for (uint64 x : {0ull, 1ull, 0x8000000000000001ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABCDEFull}) {
    EXPECT_EQ(x, be64toh(htobe64(x)));
    EXPECT_EQ(static_cast<uint32>(x), be32toh(htobe32(static_cast<uint32>(x))));
  }
}

TEST_F(NetTest, ListenConnectAccept) {
  int client, server;
  Pair(&client, &server);
  EXPECT_TRUE(NoDelay(client));
  EXPECT_TRUE(NoDelay(server));
  // The time-limited connect put back the blocking flags it changed.
  EXPECT_TRUE(Blocking(client));
  // Without a time limit.
  const int plain = Keep(base::TcpConnect("127.0.0.1", port_, 0));
  ASSERT_GE(plain, 0);
  sockaddr_in peer;
  socklen_t len = sizeof(peer);
  ASSERT_GE(Keep(base::TcpAccept(listener_, reinterpret_cast<sockaddr*>(&peer), &len)), 0);
  // accept filled in the peer: the loopback address and the client's own local port.
  EXPECT_EQ(htonl(INADDR_LOOPBACK), peer.sin_addr.s_addr);
  EXPECT_EQ(PortOf(plain), ntohs(peer.sin_port));
  EXPECT_EQ("", log_.text());
}

TEST_F(NetTest, ListenFailures) {
  // port_ is held by listener_, which is listening, so bind fails even with SO_REUSEADDR.
  EXPECT_EQ(-1, base::TcpListen(port_, 5));
  EXPECT_TRUE(Logged("] tcp bind failed!\n")) << log_.text();
}

// A listener that never accepts: Linux queues backlog + 1 connections, and
// then drops further SYNs, so the next connect runs into its time limit.
TEST_F(NetTest, ConnectTimesOutOnAFullAcceptQueue) {
  const int full = base::TcpListen(0, 0);  // backlog 5
  ASSERT_GE(full, 0);
  const int port = PortOf(full);
  int connected = 0;
  // At most 20 tries, so a system that never fills the queue still ends the loop.
  for (; connected < 20; ++connected) {
    const int expected_fd = NextFd();
    const int fd = Keep(base::TcpConnect("127.0.0.1", port, 200));
    if (fd < 0) {
      // The number the failed socket had is free again, so TcpConnect closed it.
      EXPECT_EQ(expected_fd, NextFd()) << "the failed connect's socket was closed";
      break;
    }
  }
  EXPECT_EQ(6, connected);
  // The time-out came from ConnectWithin's select and is reported as ETIMEDOUT.
  EXPECT_TRUE(Logged("] select failed, " + ErrorText(ETIMEDOUT) + "\n")) << log_.text();
  close(full);
}

TEST_F(NetTest, ConnectomsKeepsFlags) {
  const sockaddr_in open_addr = Loopback(port_);
  // Binding and closing a listener leaves a port with nothing listening, so connects to it are
  // refused.
  const int closed = base::TcpListen(0, 1);
  const sockaddr_in closed_addr = Loopback(PortOf(closed));
  close(closed);
  // 0 takes the plain blocking connect, 500 the non-blocking connect with select.
  for (int ms : {0, 500}) {
    const int fd = Keep(socket(AF_INET, SOCK_STREAM, 0));
    EXPECT_EQ(0, base::Connectoms(fd, reinterpret_cast<const sockaddr*>(&open_addr),
                                  sizeof(open_addr), ms));
    EXPECT_TRUE(Blocking(fd));
    const int refused = Keep(socket(AF_INET, SOCK_STREAM, 0));
    EXPECT_EQ(-1, base::Connectoms(refused, reinterpret_cast<const sockaddr*>(&closed_addr),
                                   sizeof(closed_addr), ms));
    EXPECT_TRUE(Blocking(refused));
    const int nonblocking = Keep(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(0, base::SetNonblocking(nonblocking));
    // The result is not checked: only the flags matter here, and ms 0 on a non-blocking socket may
    // return while the connect is still in progress.
    base::Connectoms(nonblocking, reinterpret_cast<const sockaddr*>(&open_addr),
                     sizeof(open_addr), ms);
    EXPECT_FALSE(Blocking(nonblocking));
    EXPECT_TRUE(NoDelay(nonblocking));
  }
  EXPECT_TRUE(Logged("] connect failed, " + ErrorText(ECONNREFUSED) + "\n")) << log_.text();
  // Bad arguments are refused before any call on the descriptor.
  EXPECT_EQ(-1, base::Connectoms(-1, reinterpret_cast<const sockaddr*>(&open_addr),
                                 sizeof(open_addr), 100));
  EXPECT_EQ(-1, base::Connectoms(0, NULL, 0, 100));
}

TEST_F(NetTest, ConnectFailures) {
  EXPECT_EQ(-1, base::TcpConnect("::1", port_, 100));  // not an IPv4 host
  EXPECT_TRUE(Logged("] getaddrinfo failed: ")) << log_.text();
  const int closed = base::TcpListen(0, 1);
  const int port = PortOf(closed);
  close(closed);
  // Both the plain and the time-limited path report a refused port as -1.
  EXPECT_EQ(-1, base::TcpConnect("127.0.0.1", port, 0));
  EXPECT_EQ(-1, base::TcpConnect("127.0.0.1", port, 100));
}

TEST_F(NetTest, Pending) {
  int client, server;
  Pair(&client, &server);
  // Nothing has been sent, so the read wait runs out after 20 ms.
  EXPECT_FALSE(base::TcpPending(server, base::kPendRead, 20));
  // With ms 0 the wait has no limit, but a fresh connection is writable at once.
  EXPECT_TRUE(base::TcpPending(client, base::kPendWrite, 0));
  ASSERT_EQ(3, base::TcpSend(client, "abc", 3));
  EXPECT_TRUE(base::TcpPending(server, base::kPendRead, 0));
  // A kind outside the enum gives false without a record, as the empty log below checks.
  EXPECT_FALSE(base::TcpPending(server, static_cast<base::sockpend_t>(3), 0));
  EXPECT_FALSE(base::TcpPending(server, base::kPendException, 20));
  EXPECT_EQ("", log_.text());
}

TEST_F(NetTest, DescriptorsSelectCannotTakeAreRefused) {
  int client, server;
  Pair(&client, &server);
  ASSERT_EQ(3, base::TcpSend(client, "abc", 3));
  // dup2 puts the same connection at a number above select's range.
  const int high = Keep(dup2(server, FD_SETSIZE + 3));
  ASSERT_EQ(FD_SETSIZE + 3, high) << "needs a descriptor limit above FD_SETSIZE";
  char buf[3];
  EXPECT_FALSE(base::TcpPending(high, base::kPendRead, 10));
  EXPECT_FALSE(base::TcpPending(-1, base::kPendRead, 10));
  EXPECT_EQ(-2, base::TcpRecvLen(high, buf, 3, 100));
  const sockaddr_in addr = Loopback(port_);
  // The plain socket is kept as well, so both descriptors are closed.
  const int high_client = Keep(dup2(Keep(socket(AF_INET, SOCK_STREAM, 0)), FD_SETSIZE + 4));
  EXPECT_EQ(-1, base::Connectoms(high_client, reinterpret_cast<const sockaddr*>(&addr),
                                 sizeof(addr), 100));
  EXPECT_TRUE(Logged("] fd[" + std::to_string(FD_SETSIZE + 3) + "] out of range for select"))
      << log_.text();
  EXPECT_TRUE(Logged("] fd[-1] out of range for select")) << log_.text();
  EXPECT_EQ(3, base::TcpRecvLen(server, buf, 3, 100));  // the bytes are still there
}

TEST_F(NetTest, RecvWithTimeLimit) {
  int client, server;
  Pair(&client, &server);
  char buf[16];
  // Nothing was sent, so the 50 ms receive time-out ends the call.
  EXPECT_EQ(-1, base::TcpRecv(server, buf, sizeof(buf), 50));
  EXPECT_TRUE(Logged("] Recv data timeout, sock[" + std::to_string(server) + "] timeout[50]\n"))
      << log_.text();
  ASSERT_EQ(5, base::TcpSend(client, "hello", 5));
  EXPECT_EQ(5, base::TcpRecv(server, buf, sizeof(buf), 1000));
  EXPECT_EQ(0, memcmp(buf, "hello", 5));
  EXPECT_EQ(-2, base::TcpRecv(server, buf, -1, 1000));
  EXPECT_EQ(-2, base::TcpRecvLen(server, buf, -1, 1000));
  close(client);
  // With the client closed, read reports end of stream as 0.
  EXPECT_EQ(0, base::TcpRecv(server, buf, sizeof(buf), 1000));
}

TEST_F(NetTest, RecvLenWaitsWithinTheLimit) {
  int client, server;
  Pair(&client, &server);
  char buf[8];
  ASSERT_EQ(8, base::TcpSend(client, "12345678", 8));
  EXPECT_EQ(8, base::TcpRecvLen(server, buf, 8, 1000));
  EXPECT_EQ(0, memcmp(buf, "12345678", 8));
  EXPECT_EQ(0, base::TcpRecvLen(server, buf, 0, 1000));
  // Half the bytes, on a blocking socket: the limit still ends the call.
  ASSERT_TRUE(Blocking(server));
  ASSERT_EQ(4, base::TcpSend(client, "abcd", 4));
  // Only 4 of 8 bytes arrive; select then runs out and the deadline test gives -1.
  EXPECT_EQ(-1, base::TcpRecvLen(server, buf, 8, 100));
  EXPECT_TRUE(Logged("] Recv data timeout, sock [" + std::to_string(server) + "]timeout[100]\n"))
      << log_.text();
  // The same on a non-blocking socket.
  ASSERT_EQ(0, base::SetNonblocking(server));
  ASSERT_EQ(4, base::TcpSend(client, "efgh", 4));
  // The earlier call consumed its 4 bytes, so again only 4 of 8 are there.
  EXPECT_EQ(-1, base::TcpRecvLen(server, buf, 8, 100));
}

TEST_F(NetTest, RecvLenEndsWhenThePeerCloses) {
  int client, server;
  Pair(&client, &server);
  ASSERT_EQ(4, base::TcpSend(client, "abcd", 4));
  close(client);
  char buf[8];
  // Far below the limit: the closed connection ends the call, not the clock.
  EXPECT_EQ(-2, base::TcpRecvLen(server, buf, 8, 600000));
  EXPECT_TRUE(Logged("closed by peer")) << log_.text();
}

TEST_F(NetTest, SendOfALargeBufferInSeveralWrites) {
  int client, server;
  Pair(&client, &server);
  ASSERT_EQ(0, base::SetNonblocking(client));  // every write takes what fits
  std::string data(8 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 >> 7);
  std::string received(data.size(), '\0');
  int got = 0;
  // The reader runs alongside because the send cannot finish until something drains the socket.
  std::thread reader([&] { got = base::TcpRecvLen(server, &received[0], received.size(), 60000); });
  // Verbosity 9 turns on TcpSend's record of each write, counted below.
  FLAGS_v = 9;
  EXPECT_EQ(static_cast<int>(data.size()), base::TcpSend(client, data.data(), data.size()));
  FLAGS_v = -1;
  reader.join();
  EXPECT_EQ(static_cast<int>(data.size()), got);
  EXPECT_TRUE(data == received);
  size_t writes = 0;
  const std::string log = log_.text();
  for (size_t at = log.find("] rd"); at != std::string::npos; at = log.find("] rd", at + 1)) {
    ++writes;
  }
  // More than one write shows the partial-write loop ran, and the final record shows nothing was
  // left.
  EXPECT_GT(writes, 1u);
  EXPECT_TRUE(Logged(" left_types:0\n"));
  EXPECT_EQ(0, base::TcpSend(client, data.data(), 0));
  EXPECT_EQ(0, base::TcpSend(client, NULL, 10));
}

TEST_F(NetTest, SendToAClosedPeerFailsWithoutSigpipe) {
  int client, server;
  Pair(&client, &server);
  // The first sends may still land in the local buffer; the peer's reset makes a later one fail,
  // so up to 10 tries are allowed.
  close(server);
  const std::string data(1 << 20, 'x');
  int result = 0;
  for (int i = 0; i < 10 && result >= 0; ++i) result = base::TcpSend(client, data.data(), data.size());
  EXPECT_EQ(-1, result);
  // Either errno is accepted, depending on when the peer's reset is seen.
  EXPECT_TRUE(Logged("] Fail to send data to sock[" + std::to_string(client) + "]error[" +
                     std::to_string(EPIPE) + "]") ||
              Logged("] Fail to send data to sock[" + std::to_string(client) + "]error[" +
                     std::to_string(ECONNRESET) + "]"))
      << log_.text();
}

TEST_F(NetTest, SelectAndOptionHelpers) {
  timeval tv = {0, 1000};
  errno = 0;
  // With no descriptors select just sleeps 1 ms and returns 0, and NetSelect sets ETIMEDOUT.
  EXPECT_EQ(0, base::NetSelect(0, NULL, NULL, NULL, &tv));
  EXPECT_EQ(ETIMEDOUT, errno);
  // A negative nfds makes select fail with EINVAL, which is not retried.
  EXPECT_GT(0, base::NetSelect(-1, NULL, NULL, NULL, &tv));
  EXPECT_TRUE(Logged("] select failed, " + ErrorText(EINVAL) + "\n")) << log_.text();
  EXPECT_EQ(-1, base::SetReusable(-1));
  EXPECT_EQ(-1, base::SetNonblocking(-1));
}

}  // namespace

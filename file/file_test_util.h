// Test helpers for code that works on files: a scratch directory, a fixture
// that gives each test one and keeps its log records, a writer into a FIFO,
// and a bounded wait for a call that might block.
#ifndef FILE_FILE_TEST_UTIL_H_
#define FILE_FILE_TEST_UTIL_H_

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/basictypes.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

namespace file {
namespace test {

// A fresh directory below $TMPDIR (or /tmp), removed with everything in it
// when the object is destroyed. ok() is false when it could not be made.
class ScratchDir {
 public:
  ScratchDir() {
    const char* tmp = getenv("TMPDIR");
    const std::string pattern =
        std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") + "/tavo_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != NULL) path_ = buffer.data();
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;

  DISALLOW_COPY_AND_ASSIGN(ScratchDir);
};

// Each test gets a scratch directory, dir_, and the log records it writes
// are taken by log_ (so failed checks return).
class ScratchDirTest : public ::testing::Test {
 protected:
  ScratchDirTest() : dir_(scratch_.path()) {}
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  logging::test::LogCapture log_;
  ScratchDir scratch_;
  const std::string dir_;
};

// A new FIFO at `path` and a writer on a thread of its own, which opens the
// FIFO for writing (that waits for a reader), sends `bytes` (no more than a
// pipe holds) and closes its end. SIGPIPE is blocked on that thread, so a
// reader that leaves early costs the writer an error, not the process. The
// destructor ends the writer also when no reader came: it holds a read end
// of its own, opened without waiting, while it joins the thread. ok() is
// false when the FIFO could not be made (there is then no writer).
class FifoWriter {
 public:
  FifoWriter(const std::string& path, const std::string& bytes) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    thread_ = std::thread([path, bytes]() {
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, NULL);
      const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      // Fails only when the reader left first.
      const ssize_t sent = write(fd, bytes.data(), bytes.size());
      static_cast<void>(sent);
      close(fd);
    });
  }
  ~FifoWriter() {
    if (!ok()) return;
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    if (fd >= 0) close(fd);
  }

  bool ok() const { return thread_.joinable(); }
  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  std::thread thread_;

  DISALLOW_COPY_AND_ASSIGN(FifoWriter);
};

// Runs `call` on a thread of its own and tells whether it returned within
// ten seconds, its result then in *result. A call that does not return is
// left behind, detached, so that a test that would hang fails instead; such
// a call must own everything it uses (capture by value).
template <typename Result>
bool ReturnsInTime(const std::function<Result()>& call, Result* result) {
  std::shared_ptr<std::promise<Result> > promise(new std::promise<Result>);
  std::future<Result> returned = promise->get_future();
  std::thread([call, promise]() { promise->set_value(call()); }).detach();
  if (returned.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
  *result = returned.get();
  return true;
}

}  // namespace test
}  // namespace file

#endif  // FILE_FILE_TEST_UTIL_H_

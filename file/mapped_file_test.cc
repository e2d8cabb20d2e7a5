#include "file/mapped_file.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/scoped_ptr.h"
#include "gtest/gtest.h"

namespace {

using file::MappedFile;

const int64 kPage = sysconf(_SC_PAGESIZE);

// Byte i of every test file.
char ByteAt(int64 i) { return static_cast<char>('a' + i % 23); }

// A file of `size` pattern bytes, open for reading and writing, and removed
// from its directory at once (it goes when the descriptor is closed).
class TestFile {
 public:
  explicit TestFile(int64 size) : fd_(-1) {
    const char* tmp = getenv("TMPDIR");
    std::string path =
        std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") + "/tavo_mapped_XXXXXX";
    fd_ = mkstemp(&path[0]);
    if (fd_ < 0) return;
    unlink(path.c_str());
    std::string contents(static_cast<size_t>(size), '\0');
    for (int64 i = 0; i < size; ++i) contents[i] = ByteAt(i);
    if (fd_ >= 0 && write(fd_, contents.data(), contents.size()) != size) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TestFile() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }
  bool Truncate(int64 size) { return ftruncate(fd_, size) == 0; }

 private:
  int fd_;
};

// A test file of `size` pattern bytes and its mapping; `mapped` is null when
// either could not be made.
struct MappedTestFile {
  explicit MappedTestFile(int64 size) : file(size), mapped(MappedFile::Map(file.fd(), size)) {}

  TestFile file;
  scoped_ptr<MappedFile> mapped;
};

// True when `n` bytes read at `offset` are the pattern's.
bool ReadsPattern(const MappedFile& mapped, int64 offset, size_t n) {
  std::vector<char> bytes(n + 1);
  if (!mapped.Read(offset, n, bytes.data())) return false;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != ByteAt(offset + static_cast<int64>(i))) return false;
  }
  return true;
}

TEST(MappedFileTest, MapRefusesWhatCannotBeMapped) {
  TestFile file(100);
  ASSERT_GE(file.fd(), 0);
  EXPECT_TRUE(scoped_ptr<MappedFile>(MappedFile::Map(file.fd(), 0)).get() == NULL);
  EXPECT_TRUE(scoped_ptr<MappedFile>(MappedFile::Map(file.fd(), -1)).get() == NULL);
  EXPECT_TRUE(scoped_ptr<MappedFile>(MappedFile::Map(-1, 100)).get() == NULL);
  const int write_only = open(("/proc/self/fd/" + std::to_string(file.fd())).c_str(), O_WRONLY);
  ASSERT_GE(write_only, 0);
  EXPECT_TRUE(scoped_ptr<MappedFile>(MappedFile::Map(write_only, 100)).get() == NULL);
  close(write_only);
}

TEST(MappedFileTest, ReadsInsideTheMappingOnly) {
  const int64 size = 3 * kPage + 100;
  scoped_ptr<MappedFile> mapped;
  {
    TestFile file(size);
    ASSERT_GE(file.fd(), 0);
    mapped.reset(MappedFile::Map(file.fd(), size));
  }  // The descriptor is closed; the mapping stays.
  ASSERT_TRUE(mapped.get() != NULL);
  EXPECT_EQ(size, mapped->size());
  EXPECT_EQ(ByteAt(kPage), mapped->data()[kPage]);
  const struct {
    int64 offset;
    size_t n;
    bool ok;
  } cases[] = {
      {0, 1, true},
      {0, static_cast<size_t>(size), true},
      {kPage - 3, 7, true},
      {size - 1, 1, true},
      {size, 0, true},
      {0, 0, true},
      {size, 1, false},
      {size - 1, 2, false},
      {0, static_cast<size_t>(size) + 1, false},
      {-1, 1, false},
      {size + 1, 0, false},
      {1, static_cast<size_t>(-1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ok, ReadsPattern(*mapped, c.offset, c.n)) << c.offset << " " << c.n;
  }
}

// Shortening the file leaves the first page and a half readable; reads of
// the pages past the new end fail, every time, and reads before it go on.
TEST(MappedFileTest, FileShortenedWhileMapped) {
  const int64 size = 4 * kPage;
  MappedTestFile test(size);
  ASSERT_TRUE(test.mapped.get() != NULL);
  ASSERT_TRUE(ReadsPattern(*test.mapped, 0, static_cast<size_t>(size)));
  const int64 remaining = kPage + kPage / 2;
  ASSERT_TRUE(test.file.Truncate(remaining));
  std::vector<char> bytes(static_cast<size_t>(size));
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(test.mapped->Read(2 * kPage, 10, bytes.data()));
    EXPECT_FALSE(test.mapped->Read(size - 1, 1, bytes.data()));
    EXPECT_FALSE(test.mapped->Read(0, static_cast<size_t>(size), bytes.data()));
    EXPECT_TRUE(ReadsPattern(*test.mapped, 0, static_cast<size_t>(remaining)));
    EXPECT_TRUE(ReadsPattern(*test.mapped, kPage - 5, 10));
  }
}

// What a visit saw: its bytes' sum, and whether they were the pattern's.
struct Seen {
  int64 offset;
  uint64 sum;
  bool pattern;
};

void SeeBytes(const char* bytes, size_t n, void* arg) {
  Seen* const seen = static_cast<Seen*>(arg);
  seen->sum = 0;
  seen->pattern = true;
  for (size_t i = 0; i < n; ++i) {
    seen->sum += static_cast<unsigned char>(bytes[i]);
    seen->pattern = seen->pattern && bytes[i] == ByteAt(seen->offset + static_cast<int64>(i));
  }
}

// Whether a visit of the `n` bytes at `offset` ran over the pattern's bytes.
bool VisitsPattern(const MappedFile& mapped, int64 offset, size_t n) {
  Seen seen = {offset, 0, false};
  return mapped.Visit(offset, n, &SeeBytes, &seen) && seen.pattern;
}

// Visits run over the mapped bytes in place; Holds tells which bytes the
// file is known to still hold: not those that end in the mapping's last
// page, nor, once the file is shortened, those that end after the first
// page boundary at or past its new end.
TEST(MappedFileTest, VisitsInPlaceAndTellsWhatTheFileHolds) {
  const int64 size = 4 * kPage;
  MappedTestFile test(size);
  ASSERT_TRUE(test.mapped.get() != NULL);
  struct Case {
    int64 offset;
    size_t n;
    bool visits;  // over the pattern's bytes
    bool holds;
  };
  const Case kWhole[] = {
      {0, 10, true, true},
      {0, static_cast<size_t>(kPage), true, true},      // ends at a boundary
      {kPage - 1, 2, true, true},
      {0, static_cast<size_t>(3 * kPage), true, true},
      {0, static_cast<size_t>(3 * kPage + 1), true, true},   // up to the last page's first byte
      {0, static_cast<size_t>(3 * kPage + 2), true, false},  // into the last page
      {size - 1, 1, true, false},
      {0, static_cast<size_t>(size), true, false},
      {0, 0, false, false},
      {size, 1, false, false},
      {-1, 2, false, false},
      {size - 5, 10, false, false},
  };
  for (const auto& c : kWhole) {
    EXPECT_EQ(c.visits, VisitsPattern(*test.mapped, c.offset, c.n)) << c.offset << " " << c.n;
    EXPECT_EQ(c.holds, test.mapped->Holds(c.offset, c.n)) << c.offset << " " << c.n;
  }

  const int64 remaining = kPage + kPage / 2;
  ASSERT_TRUE(test.file.Truncate(remaining));
  const Case kShortened[] = {
      {0, 100, true, true},
      {0, static_cast<size_t>(kPage), true, true},
      {kPage, 10, true, false},          // whole, but the file ends before 2 * kPage
      {remaining - 5, 10, false, false},  // zeros past the end, then no fault
      {2 * kPage, 10, false, false},     // faults
      {0, static_cast<size_t>(3 * kPage), false, false},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : kShortened) {
      EXPECT_EQ(c.visits, VisitsPattern(*test.mapped, c.offset, c.n)) << c.offset << " " << c.n;
      EXPECT_EQ(c.holds, test.mapped->Holds(c.offset, c.n)) << c.offset << " " << c.n;
    }
  }
  // The bytes past the end in the page that holds it visit as zeros.
  Seen seen = {remaining, 1, false};
  EXPECT_TRUE(test.mapped->Visit(remaining, 10, &SeeBytes, &seen));
  EXPECT_EQ(0u, seen.sum);
}

TEST(MappedFileTest, PrefetchTouchesNothingThatFaults) {
  const int64 size = 4 * kPage;
  MappedTestFile test(size);
  ASSERT_TRUE(test.mapped.get() != NULL);
  ASSERT_TRUE(ReadsPattern(*test.mapped, 0, static_cast<size_t>(size)));
  ASSERT_TRUE(test.file.Truncate(kPage));
  // Pages no longer backed, ranges past the end and before the start: the
  // hints are dropped, and reads afterwards behave as before.
  const struct {
    int64 offset;
    size_t n;
  } kRanges[] = {{0, static_cast<size_t>(size)},
                 {2 * kPage, 10},
                 {size - 1, 100},
                 {size, 10},
                 {-kPage, static_cast<size_t>(2 * kPage)},
                 {0, SIZE_MAX}};
  for (const auto& r : kRanges) test.mapped->Prefetch(r.offset, r.n);
  std::vector<char> bytes(static_cast<size_t>(size));
  EXPECT_FALSE(test.mapped->Read(2 * kPage, 10, bytes.data()));
  EXPECT_TRUE(ReadsPattern(*test.mapped, 0, static_cast<size_t>(kPage)));
}

// Uses threads.
TEST(MappedFileTest, ManyThreadsFaultAtOnce) {
  const int64 size = 8 * kPage;
  MappedTestFile test(size);
  ASSERT_TRUE(test.mapped.get() != NULL);
  ASSERT_TRUE(test.file.Truncate(2 * kPage));
  const int kThreads = 8;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&test, &failures, t, size] {
      char bytes[64];
      for (int i = 0; i < 200; ++i) {
        const int64 past_end = 2 * kPage + (t * 200 + i) * 64 % (size - 2 * kPage - 64);
        if (test.mapped->Read(past_end, sizeof(bytes), bytes)) ++failures[t];
        if (!ReadsPattern(*test.mapped, (t * 200 + i) * 8 % (2 * kPage - 64), 64)) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, failures[t]) << "thread " << t;
}

// What a host installs for SIGBUS before the library's first mapping.
// kUnchanged keeps what the process starts with: the default action, or a
// sanitizer's handler.
enum HostAction { kSigInfoHandler, kPlainHandler, kDefault, kIgnore, kUnchanged };

sigjmp_buf host_env;
volatile sig_atomic_t host_faults = 0;
void* volatile host_fault_address = NULL;

void HostSigInfoHandler(int, siginfo_t* info, void*) {
  ++host_faults;
  host_fault_address = info->si_addr;
  siglongjmp(host_env, 1);
}

void HostPlainHandler(int) {
  ++host_faults;
  siglongjmp(host_env, 1);
}

void InstallHostAction(HostAction host_action) {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  sigemptyset(&action.sa_mask);
  switch (host_action) {
    case kSigInfoHandler:
      action.sa_sigaction = &HostSigInfoHandler;
      action.sa_flags = SA_SIGINFO;
      break;
    case kPlainHandler:
      action.sa_handler = &HostPlainHandler;
      break;
    case kDefault:
      action.sa_handler = SIG_DFL;
      break;
    case kIgnore:
      action.sa_handler = SIG_IGN;
      break;
    case kUnchanged:
      return;
  }
  sigaction(SIGBUS, &action, NULL);
}

// The child of a death test: installs `host_action`, makes the library's
// first mapping, shortens a mapping of the host's own and touches it outside
// any guard, then checks that the library still recovers its own faults.
// Exits 0 when all went as expected; a host that has no handler dies of the
// fault instead.
void HostFaultsBesideLibraryFaults(HostAction host_action) {
  InstallHostAction(host_action);
  TestFile library_file(2 * kPage);
  scoped_ptr<MappedFile> mapped(MappedFile::Map(library_file.fd(), 2 * kPage));
  if (mapped.get() == NULL || !library_file.Truncate(0)) exit(10);
  char byte = 0;
  Seen seen = {0, 0, false};
  if (mapped->Read(kPage, 1, &byte) || mapped->Visit(kPage, 1, &SeeBytes, &seen)) exit(11);

  // A signal sent to an ignoring host stays ignored.
  if (host_action == kIgnore) raise(SIGBUS);

  TestFile host_file(2 * kPage);
  void* host_map = mmap(NULL, 2 * kPage, PROT_READ, MAP_SHARED, host_file.fd(), 0);
  if (host_map == MAP_FAILED || !host_file.Truncate(0)) exit(12);
  const volatile char* host_bytes = static_cast<const char*>(host_map);
  if (sigsetjmp(host_env, 1) == 0) {
    byte = host_bytes[kPage];
    exit(13);
  }
  if (host_faults != 1) exit(14);
  if (host_action == kSigInfoHandler && host_fault_address != host_bytes + kPage) exit(15);

  if (mapped->Read(0, 1, &byte) || mapped->Read(kPage, 1, &byte)) exit(16);
  if (mapped->Visit(0, 1, &SeeBytes, &seen) || mapped->Holds(0, 1)) exit(18);
  if (host_faults != 1) exit(17);
  exit(0);
}

// Each child runs in a fresh process, so that the host acts before the
// library's first mapping.
class MappedFileHostTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MappedFileHostTest, HostHandlerReceivesItsOwnFaults) {
  EXPECT_EXIT(HostFaultsBesideLibraryFaults(kSigInfoHandler),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(HostFaultsBesideLibraryFaults(kPlainHandler),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(MappedFileHostTest, FaultOutsideAGuardWithoutAHostHandlerKills) {
  EXPECT_EXIT(HostFaultsBesideLibraryFaults(kDefault),
              ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(HostFaultsBesideLibraryFaults(kIgnore),
              ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_DEATH(HostFaultsBesideLibraryFaults(kUnchanged), "");
}

}  // namespace

// Records released while the process exits: a program of its own, because
// it replaces the allocator (operator new and delete) to see which blocks
// of the record storage go back to it, up to the very end of exit.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <new>
#include <string>

#include "file/sstable/internal/record_storage.h"
#include "gtest/gtest.h"

namespace {

using file::sstable::RecordStorage;

// Blocks of three size classes, more of each than a thread's cache keeps.
const size_t kSizes[] = {1, 100, RecordStorage::kMaxRecycled};
const int kPerSize = RecordStorage::kKeptPerClass + 4;
const int kBlocks = 3 * kPerSize;

// In a child (below): the pipe to which every tracked block reports, '+'
// when the allocator makes it and '-' when it goes back, and the blocks
// made while `tracking` is set.
int report_fd = -1;
bool tracking = false;
void* tracked[kBlocks];
int tracked_count = 0;

void Report(char event) {
  if (write(report_fd, &event, 1) != 1) _exit(3);
}

}  // namespace

void* operator new(size_t size) {
  void* const block = malloc(size == 0 ? 1 : size);
  if (block == NULL) throw std::bad_alloc();
  if (tracking && tracked_count < kBlocks) {
    tracked[tracked_count++] = block;
    Report('+');
  }
  return block;
}

void* operator new[](size_t size) { return operator new(size); }

void operator delete(void* block) noexcept {
  if (report_fd >= 0 && block != NULL) {
    for (int i = 0; i < tracked_count; ++i) {
      if (tracked[i] == block) {
        tracked[i] = NULL;
        Report('-');
        break;
      }
    }
  }
  free(block);
}

void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, size_t) noexcept { operator delete(block); }
void operator delete[](void* block, size_t) noexcept { operator delete(block); }

namespace {

// Where a child first releases its blocks.
enum ReleasedIn { kAtExitHandler, kStaticDestructor };

const char kChildVariable[] = "RECORD_STORAGE_EXIT_CHILD";

void* made[kBlocks];

void ReleaseMade() {
  for (void* block : made) RecordStorage::Release(block);
}

// Releases the blocks in its destructor when `armed`.
struct StaticHolder {
  bool armed;
  ~StaticHolder() {
    if (armed) ReleaseMade();
  }
} static_holder = {false};

// The child: makes kBlocks blocks on its main thread, which never released
// one before, arranges for them to be released first while it exits, and
// exits. Does not return.
void RunChild(const char* task) {
  int released_in = -1;
  if (sscanf(task, "%d:%d", &released_in, &report_fd) != 2) _exit(2);
  tracking = true;
  for (int i = 0; i < kBlocks; ++i) made[i] = RecordStorage::Allocate(kSizes[i / kPerSize]);
  tracking = false;
  if (released_in == kAtExitHandler) {
    atexit(ReleaseMade);
  } else {
    static_holder.armed = true;
  }
  exit(0);
}

// Runs this test again in a fresh process as a child releasing its blocks
// as `released_in` says; sets *made_count and *back_count to the blocks
// that the allocator made and took back. The child's exit status.
int RunFreshChild(ReleasedIn released_in, int* made_count, int* back_count) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string task = std::to_string(released_in) + ":" + std::to_string(fds[1]);
    setenv(kChildVariable, task.c_str(), 1);
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_suite()->name() +
                               "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(NULL));
    _exit(127);
  }
  close(fds[1]);
  *made_count = 0;
  *back_count = 0;
  char events[256];
  ssize_t n;
  while ((n = read(fds[0], events, sizeof(events))) > 0) {
    for (ssize_t i = 0; i < n; ++i) (events[i] == '+' ? *made_count : *back_count) += 1;
  }
  close(fds[0]);
  int status = -1;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A main thread whose first release of records comes while the process
// exits (from an exit handler, or from a static destructor) gives every
// block back to the allocator by the end of exit: none stays in a cache
// whose owner can no longer run.
TEST(RecordStorageExitTest, BlocksReleasedWhileExitingGoBack) {
  if (const char* task = getenv(kChildVariable)) RunChild(task);
  for (ReleasedIn released_in : {kAtExitHandler, kStaticDestructor}) {
    SCOPED_TRACE(released_in == kAtExitHandler ? "exit handler" : "static destructor");
    int made_count = -1;
    int back_count = -1;
    EXPECT_EQ(0, RunFreshChild(released_in, &made_count, &back_count));
    EXPECT_EQ(kBlocks, made_count);
    EXPECT_EQ(made_count, back_count);
  }
}

}  // namespace

#include "file/mapped_file.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <mutex>

namespace file {

namespace {

// What the platform does when a mapped page past the end of a shortened
// file is read: both Linux and macOS raise SIGBUS. IsFault tells such a
// fault from the same signal sent by kill, raise or sigqueue, which Linux
// numbers 0 and below and macOS from SI_USER (0x10001) up.
const int kFaultSignal = SIGBUS;

bool IsFault(const siginfo_t* info) {
#if defined(__APPLE__)
  return info != NULL && info->si_code > 0 && info->si_code < SI_USER;
#else
  return info != NULL && info->si_code > 0;
#endif
}

// The bytes that one Read on this thread is copying, and where to go when a
// fault hits them.
struct FaultGuard {
  const char* begin;
  const char* end;
  sigjmp_buf env;
};

// The armed guard of this thread, or null. Volatile: the store before the
// copy is read only by the signal handler, so without it the compiler may
// drop the store as dead. The handler reads it on whichever thread faults;
// the library's thread-local storage is set up when a thread starts (or when
// the library is loaded), so that read allocates nothing.
thread_local FaultGuard* volatile current_guard = NULL;

// The handler that was installed before ours; filled in once, before ours is
// installed, and only read afterwards.
struct sigaction previous_action;

std::once_flag install_once;

// Gives a fault that is not ours to what the host had installed: its
// handler, run with the signal mask it asked for; or the default action,
// also for a real fault when the host ignores the signal (the kernel kills
// the process then too; returning would only fault again). Async-signal-safe.
void PassOn(int signal_number, siginfo_t* info, void* context) {
  const bool has_handler = (previous_action.sa_flags & SA_SIGINFO) ||
                           (previous_action.sa_handler != SIG_DFL &&
                            previous_action.sa_handler != SIG_IGN);
  if (!has_handler) {
    if (previous_action.sa_handler == SIG_IGN && !IsFault(info)) return;
    struct sigaction default_action;
    memset(&default_action, 0, sizeof(default_action));
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, NULL);
    raise(signal_number);
    return;
  }
  sigset_t mask = previous_action.sa_mask;
  if (!(previous_action.sa_flags & SA_NODEFER)) sigaddset(&mask, signal_number);
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &mask, &saved);
  if (previous_action.sa_flags & SA_SIGINFO) {
    previous_action.sa_sigaction(signal_number, info, context);
  } else {
    previous_action.sa_handler(signal_number);
  }
  pthread_sigmask(SIG_SETMASK, &saved, NULL);
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  FaultGuard* guard = current_guard;
  if (guard != NULL && IsFault(info)) {
    const char* address = static_cast<const char*>(info->si_addr);
    if (address >= guard->begin && address < guard->end) siglongjmp(guard->env, 1);
  }
  PassOn(signal_number, info, context);
}

void InstallFaultHandler() {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_sigaction = &OnFault;
  sigemptyset(&action.sa_mask);
  // SA_NODEFER: the jump out of the handler does not restore the signal
  // mask (saving it in every copy would cost a system call), so without it
  // the signal would stay blocked and the next fault would kill the process.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigaction(kFaultSignal, NULL, &previous_action);
  sigaction(kFaultSignal, &action, NULL);
}

// After a jump out of the handler: SA_NODEFER keeps the signal unblocked,
// but a runtime that wraps sigaction (ThreadSanitizer's) may not pass the
// flag on, and then the next fault would kill the process. Only the rare
// failed copy pays for the system call.
void UnblockFaultSignal() {
  sigset_t fault_signal;
  sigemptyset(&fault_signal);
  sigaddset(&fault_signal, kFaultSignal);
  pthread_sigmask(SIG_UNBLOCK, &fault_signal, NULL);
}

// Runs body() with the fault guard armed over [begin, end); false when a
// fault in that range cut it short. body must not allocate, lock, log or own
// anything that needs destroying: the jump leaves it at any instruction.
template <typename Body>
bool RunGuarded(const char* begin, const char* end, const Body& body) {
  FaultGuard guard;
  guard.begin = begin;
  guard.end = end;
  FaultGuard* const outer = current_guard;
  if (sigsetjmp(guard.env, 0) != 0) {
    current_guard = outer;
    UnblockFaultSignal();
    return false;
  }
  current_guard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  body();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  current_guard = outer;
  return true;
}

// Copies `n` bytes from `src`, inside a mapping, to `dst`; false when a
// fault in the source cut the copy short.
bool GuardedCopy(char* dst, const char* src, size_t n) {
  return RunGuarded(src, src + n, [dst, src, n]() { memcpy(dst, src, n); });
}

int64 PageSize() {
  static const int64 page_size = sysconf(_SC_PAGESIZE);
  return page_size;
}

}  // namespace

MappedFile* MappedFile::Map(int fd, int64 size) {
  if (size <= 0 || static_cast<uint64>(size) > std::numeric_limits<size_t>::max()) {
    return NULL;
  }
  std::call_once(install_once, &InstallFaultHandler);
  void* data = mmap(NULL, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return NULL;
  return new MappedFile(static_cast<const char*>(data), size);
}

MappedFile::~MappedFile() {
  munmap(const_cast<char*>(data_), static_cast<size_t>(size_));
}

bool MappedFile::Inside(int64 offset, size_t n) const {
  return offset >= 0 && offset <= size_ && n <= static_cast<uint64>(size_ - offset);
}

bool MappedFile::Read(int64 offset, size_t n, char* dst) const {
  if (!Inside(offset, n)) return false;
  if (n == 0) return true;
  return GuardedCopy(dst, data_ + offset, n);
}

bool MappedFile::Visit(int64 offset, size_t n, Visitor visit, void* arg) const {
  if (n == 0 || !Inside(offset, n)) return false;
  const char* const begin = data_ + offset;
  // All the lines are asked for at once, so that a visit that reads its
  // bytes one after the other does not wait for them one by one.
  Prefetch(offset, n);
  return RunGuarded(begin, begin + n, [begin, n, visit, arg]() { visit(begin, n, arg); });
}

const char* MappedFile::BoundaryAfter(int64 offset, size_t n) const {
  if (n == 0 || !Inside(offset, n)) return NULL;
  const int64 page = PageSize();
  const int64 boundary = (offset + static_cast<int64>(n) - 1 + page - 1) / page * page;
  return boundary < size_ ? data_ + boundary : NULL;
}

bool MappedFile::Holds(int64 offset, size_t n) const {
  // A file shortened to end before the last of the bytes has unmapped every
  // page that starts at or after its new end before it zeroes the rest of
  // the page that holds that end: so the first page boundary at or after
  // the last byte faults whenever the bytes read may not all have come from
  // the file (and also when the file now ends just after them).
  const char* const touched = BoundaryAfter(offset, n);
  if (touched == NULL) return false;
  return RunGuarded(touched, touched + 1, [touched]() {
    static_cast<void>(*static_cast<const volatile char*>(touched));
  });
}

void MappedFile::Prefetch(int64 offset, size_t n) const {
  if (offset < 0 || offset >= size_) return;
  const int64 end = n > static_cast<uint64>(size_ - offset) ? size_ : offset + static_cast<int64>(n);
  // One hint per cache line, and one for the line that Holds touches.
  for (int64 at = offset; at < end; at += 64) __builtin_prefetch(data_ + at, 0, 3);
  const char* const boundary = BoundaryAfter(offset, static_cast<size_t>(end - offset));
  if (boundary != NULL) __builtin_prefetch(boundary, 0, 3);
}

}  // namespace file

#include "base/debug_util.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <iostream>

StackTrace::StackTrace() {
  int count = backtrace(trace_, MAX_TRACES);
  count_ = count < 0 ? 0 : count;
}

const void* const* StackTrace::Addresses(size_t* count) {
  *count = static_cast<size_t>(count_);
  return count_ ? trace_ : NULL;
}

void StackTrace::OutputToStream(std::ostream* os) {
  (*os) << "Unable get symbols for backtrace (" << strerror(errno)
        << "). Dumping raw addresses in trace:\n";
  for (int i = 0; i < count_; ++i) (*os) << "\t" << trace_[i] << "\n";
}

void StackTrace::PrintBacktrace() {
  fflush(stderr);
  for (int i = 0; i < count_; ++i) std::cerr << "\t" << trace_[i] << "\n";
}

bool DebugUtil::BeingDebugged() {
  int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n;
  do {
    n = read(fd, buf, sizeof(buf));
  } while (n < 0 && errno == EINTR);
  int closed;
  do {
    closed = close(fd);
  } while (closed < 0 && errno == EINTR);
  if (closed < 0 || n <= 0) return false;

  static const char kTracer[] = "TracerPid:\t";
  const size_t tracer_len = sizeof(kTracer) - 1;
  const char* end = buf + n;
  for (const char* p = buf; end - p >= static_cast<ptrdiff_t>(tracer_len); ++p) {
    if (memcmp(p, kTracer, tracer_len) == 0) {
      p += tracer_len;
      return p < end && *p != '0';
    }
  }
  return false;
}

void DebugUtil::BreakDebugger() {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("int3");
#elif defined(__aarch64__)
  asm volatile("brk #1");
#else
  __builtin_trap();
#endif
}

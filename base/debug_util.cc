/*
 * Captures the calling thread's return addresses with backtrace and turns them into text through
 * the library's symbolizer, falling back to raw addresses. It also detects a debugger from the
 * tracer line of /proc/self/status and can poll that line to wait for one. StackTrace fills a
 * fixed array once in its constructor, and both print methods share one formatting helper.
 */
#include "base/debug_util.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/safe_strerror_posix.h"
#include "base/string_piece.h"
#include "base/string_util.h"
#include "base/symbolize.h"
#include "base/time.h"

namespace {

// Fills *trace_strings with one text per address and returns whether any
// frame was named.
bool GetBacktraceStrings(void* const* trace, int size, std::vector<std::string>* trace_strings) {
  bool symbolized = false;
  for (int i = 0; i < size; ++i) {
    char symbol[1024];
    // A return address points after the call; the call itself is one byte back.
    if (base::SymbolizeAddress(static_cast<char*>(trace[i]) - 1, symbol, sizeof(symbol))) {
      // The address shown is the unadjusted return address, not the one passed to the symbolizer.
      trace_strings->push_back(StringPrintf("%s [%p]", symbol, trace[i]));
      symbolized = true;
    } else {
      trace_strings->push_back(StringPrintf("%p", trace[i]));
    }
  }
  return symbolized;
}

}  // namespace

StackTrace::StackTrace() {
  int count = backtrace(trace_, MAX_TRACES);
  // A negative count from backtrace is kept as zero, so Addresses then returns null and
  // OutputToStream writes only its header.
  count_ = count < 0 ? 0 : count;
}

const void* const* StackTrace::Addresses(size_t* count) {
  *count = static_cast<size_t>(count_);
  return count_ ? trace_ : NULL;
}

void StackTrace::OutputToStream(std::ostream* os) {
  std::vector<std::string> trace_strings;
  // Only whether any frame was named picks the header; errno is read after symbolizing, so it
  // holds whatever the last failing call set.
  if (GetBacktraceStrings(trace_, count_, &trace_strings)) {
    (*os) << "Backtrace:\n";
  } else {
    (*os) << "Unable get symbols for backtrace (" << safe_strerror(errno)
          << "). Dumping raw addresses in trace:\n";
  }
  for (size_t i = 0; i < trace_strings.size(); ++i) (*os) << "\t" << trace_strings[i] << "\n";
}

void StackTrace::PrintBacktrace() {
  // Flushing stderr first puts any buffered C-stream output ahead of the frame lines written
  // through std::cerr.
  fflush(stderr);
  std::vector<std::string> trace_strings;
  GetBacktraceStrings(trace_, count_, &trace_strings);
  for (size_t i = 0; i < trace_strings.size(); ++i) std::cerr << "\t" << trace_strings[i] << "\n";
}

bool DebugUtil::suppress_dialogs_ = false;

bool DebugUtil::BeingDebugged() {
  int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t num_read;
  do {
    // A single read of at most 1024 bytes is made; a read or close interrupted by a signal is
    // retried.
    num_read = read(fd, buf, sizeof(buf));
  } while (num_read < 0 && errno == EINTR);
  int closed;
  do {
    closed = close(fd);
  } while (closed < 0 && errno == EINTR);
  // A failed close, or a failed or empty read, counts as no debugger.
  if (closed < 0 || num_read <= 0) return false;

  const base::StringPiece status(buf, static_cast<size_t>(num_read));
  const base::StringPiece tracer("TracerPid:\t");
  base::StringPiece::size_type pos = status.find(tracer, 0);
  if (pos == base::StringPiece::npos) return false;
  pos += tracer.size();
  // The tracer's process id follows the tab, and "0" means none, so "TracerPid:\t1234" gives true.
  // A field cut off at the end of the buffer gives false.
  return pos < status.size() && status[pos] != '0';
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

bool DebugUtil::WaitForDebugger(int wait_seconds, bool silent) {
  // wait_seconds is widened before the multiplication by ten so that the product cannot overflow
  // int; zero or a negative value runs no poll.
  for (int64 i = 0; i < static_cast<int64>(wait_seconds) * 10; ++i) {
    if (BeingDebugged()) {
      if (!silent) BreakDebugger();
      return true;
    }
    base::MilliSleep(100);
  }
  return false;
}

bool DebugUtil::SpawnDebuggerOnProcess(unsigned int) {
  LOG(ERROR) << "Not implemented reached in " << __PRETTY_FUNCTION__;
  return false;
}

void DebugUtil::SuppressDialogs() { suppress_dialogs_ = true; }

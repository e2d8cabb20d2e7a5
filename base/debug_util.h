// Stack traces of the calling thread and debugger detection, used by the
// fatal path of logging and offered to hosts.
//
// The Linux build names the frames it prints; the macOS build prints bare
// addresses. Every function is reentrant: a StackTrace describes the thread
// that constructed it, and the debugger probe uses local buffers only.
#ifndef BASE_DEBUG_UTIL_H_
#define BASE_DEBUG_UTIL_H_

#include <stddef.h>

#include <iosfwd>

// The return addresses of the thread that constructed it, innermost first.
class StackTrace {
 public:
  // Captures at most MAX_TRACES frames from the point of construction: one
  // backtrace call into a fixed array, no allocation.
  StackTrace();

  // Stores the frame count in *count and returns the addresses; null when
  // there are none.
  const void* const* Addresses(size_t* count);

  // Writes "Backtrace:\n" when at least one frame could be named, otherwise
  // "Unable get symbols for backtrace (<errno text>). Dumping raw addresses in
  // trace:\n"; then one line per frame: a tab, the frame text, "\n". A named
  // frame reads "<name> [<address>]", any other the bare address.
  void OutputToStream(std::ostream* os);

  // Flushes stderr, then writes the frame lines to std::cerr without a header.
  void PrintBacktrace();

 private:
  static const int MAX_TRACES = 62;

  void* trace_[MAX_TRACES];
  int count_;
};

class DebugUtil {
 public:
  // Whether a tracer is attached to this process, read anew from
  // /proc/self/status on each call; false wherever that file is missing.
  static bool BeingDebugged();

  // Executes a breakpoint trap. Without a debugger the process gets a trap
  // signal, which ends it unless the host handles that signal; if the trap
  // returns, so does this function.
  static void BreakDebugger();

  // Polls BeingDebugged() up to wait_seconds * 10 times, 100 milliseconds
  // apart. On the first positive answer breaks into the debugger (unless
  // `silent`) and returns true; false when none attached in time, at once for
  // a wait_seconds of 0 or less.
  static bool WaitForDebugger(int wait_seconds, bool silent);

  // Not supported: writes an ERROR record and returns false.
  static bool SpawnDebuggerOnProcess(unsigned int process_id);

  // Sets a switch that nothing in the library reads.
  static void SuppressDialogs();

 private:
  DebugUtil() = delete;

  static bool suppress_dialogs_;
};

#endif  // BASE_DEBUG_UTIL_H_

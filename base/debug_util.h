// Stack traces of the calling thread and debugger detection, used by the
// fatal path of logging and offered to hosts.
#ifndef BASE_DEBUG_UTIL_H_
#define BASE_DEBUG_UTIL_H_

#include <stddef.h>

#include <iosfwd>

// The return addresses of the thread that constructed it, innermost first.
class StackTrace {
 public:
  // Captures at most MAX_TRACES frames; no allocation.
  StackTrace();

  // Stores the frame count in *count; null when there are none.
  const void* const* Addresses(size_t* count);

  // Writes a header line, then one line per frame: a tab and the frame text.
  // Frames are named where the build can name them.
  void OutputToStream(std::ostream* os);

  // Writes the frames to std::cerr without a header.
  void PrintBacktrace();

 private:
  static const int MAX_TRACES = 62;

  void* trace_[MAX_TRACES];
  int count_;
};

class DebugUtil {
 public:
  // Whether a tracer is attached to this process; read anew on each call.
  static bool BeingDebugged();

  // Executes a breakpoint trap. Without a debugger the process gets a trap
  // signal, which ends it unless the host handles that signal.
  static void BreakDebugger();

 private:
  DebugUtil() = delete;
};

#endif  // BASE_DEBUG_UTIL_H_

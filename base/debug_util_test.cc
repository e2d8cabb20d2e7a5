/*
 * Tests StackTrace's text in both builds, the trace carried by a fatal record, that no name of the
 * linked symbolizer is exported, and the debugger probe in a traced child. Lines splits captured
 * output, and IsNamedFrame and IsBareFrame classify frame lines so every line can be checked
 * without knowing the exact frames.
 */
#include "base/debug_util.h"

#include <dlfcn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/time.h"
#include "gtest/gtest.h"

namespace {

// A final newline adds no element, but a trailing empty line such as the one ending a fatal record
// does appear as "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A frame line with a name reads "\t<name> [0x...]"; without one "\t0x...".
#if !defined(TAVO_MACOS_FLAVOUR)
bool IsNamedFrame(const std::string& line) {
  // A named frame starts with a tab not followed by '0', contains " [0x" and ends with ']'.
  size_t open = line.rfind(" [0x");
  return line.size() > 1 && line[0] == '\t' && line[1] != '0' && open != std::string::npos &&
         line[line.size() - 1] == ']';
}
#endif

bool IsBareFrame(const std::string& line) {
  // A bare frame has no space, which tells it apart from a named frame's " [0x" suffix.
  return line.compare(0, 3, "\t0x") == 0 && line.find(' ') == std::string::npos;
}

TEST(StackTraceTest, CapturesTheCallingThread) {
  StackTrace trace;
  size_t count = 0;
  const void* const* addresses = trace.Addresses(&count);
  ASSERT_TRUE(addresses != NULL);
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, 62u);
}

#if defined(TAVO_MACOS_FLAVOUR)

TEST(StackTraceTest, PrintsBareAddressesUnderTheUnableHeader) {
  StackTrace trace;
  std::ostringstream out;
  trace.OutputToStream(&out);
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 2u);
  // The macOS build names no frame, so the header is always the "Unable" form and every following
  // line is a bare address.
  EXPECT_EQ(0u, lines[0].find("Unable get symbols for backtrace ("));
  EXPECT_NE(std::string::npos, lines[0].find("). Dumping raw addresses in trace:"));
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(IsBareFrame(lines[i])) << lines[i];
}

#else

TEST(StackTraceTest, NamesFramesUnderTheBacktraceHeader) {
  StackTrace trace;
  std::ostringstream out;
  trace.OutputToStream(&out);
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ("Backtrace:", lines[0]);
  // The constructor inside the library is named (a sanitizer may add its own
  // frame inside it).
  EXPECT_NE(std::string::npos, out.str().find("\n\tStackTrace::StackTrace() [0x")) << out.str();
  // Finding the test body shows that names are resolved in the test binary as well as in the
  // library.
  bool found_test_body = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(IsNamedFrame(lines[i]) || IsBareFrame(lines[i])) << lines[i];
    if (lines[i].find("NamesFramesUnderTheBacktraceHeader_Test::TestBody()") != std::string::npos) {
      found_test_body = true;
    }
  }
  EXPECT_TRUE(found_test_body) << out.str();
}

#endif

TEST(StackTraceTest, PrintBacktraceWritesFrameLinesOnly) {
  StackTrace trace;
  std::ostringstream out;
  // PrintBacktrace writes to std::cerr, so its buffer is swapped for a string stream and restored
  // before any assertion can write there.
  std::streambuf* old = std::cerr.rdbuf(out.rdbuf());
  trace.PrintBacktrace();
  std::cerr.rdbuf(old);
  size_t count = 0;
  trace.Addresses(&count);
  std::vector<std::string> lines = Lines(out.str());
  // Without a header there is exactly one line per captured frame.
  ASSERT_EQ(count, lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
#if defined(TAVO_MACOS_FLAVOUR)
    EXPECT_TRUE(IsBareFrame(lines[i])) << lines[i];
#else
    EXPECT_TRUE(IsNamedFrame(lines[i]) || IsBareFrame(lines[i])) << lines[i];
#endif
  }
}

std::string* g_assert_text = NULL;

// The handler receives the whole fatal record; because it returns, FailACheck returns too and the
// test goes on.
void CaptureAssert(const std::string& text) { *g_assert_text = text; }

void FailACheck() { CHECK(false) << "boom"; }

TEST(StackTraceTest, FatalRecordCarriesTheTrace) {
  std::string text;
  g_assert_text = &text;
  logging::SetLogAssertHandler(&CaptureAssert);
  FailACheck();
  // The handler is cleared before any other check can reach it, and then the pointer it writes
  // through is reset.
  logging::SetLogAssertHandler(NULL);
  g_assert_text = NULL;

  // Prefix and message, the trace, and an empty line.
  std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(std::string::npos, lines[0].find("Check failed: false. boom")) << text;
  EXPECT_EQ("", lines.back());
  // The empty last line is dropped, so only the header and frame lines remain to check.
  lines.pop_back();
#if defined(TAVO_MACOS_FLAVOUR)
  EXPECT_EQ(0u, lines[1].find("Unable get symbols for backtrace (")) << text;
  for (size_t i = 2; i < lines.size(); ++i) EXPECT_TRUE(IsBareFrame(lines[i])) << lines[i];
#else
  EXPECT_EQ("Backtrace:", lines[1]);
  EXPECT_NE(std::string::npos, text.find("\n\tStackTrace::StackTrace() [0x")) << text;
  // The trace also names the logging destructor that raised the record and the function whose
  // check failed.
  EXPECT_NE(std::string::npos, text.find("\tlogging::LogMessage::~LogMessage() [0x")) << text;
  EXPECT_NE(std::string::npos, text.find("FailACheck() [0x")) << text;
#endif
}

TEST(StackTraceDeathTest, FailedCheckPrintsItsTrace) {
#if defined(TAVO_MACOS_FLAVOUR)
  // Without a handler the failed check ends the process. Its stderr record holds the message,
  // followed directly by the trace header and a frame.
  EXPECT_DEATH(FailACheck(), "Check failed: false\\. boom\n"
                             "Unable get symbols for backtrace \\(.*\\)\\. Dumping raw addresses "
                             "in trace:\n\t0x");
#else
  EXPECT_DEATH(FailACheck(), "Check failed: false\\. boom\nBacktrace:\n.*"
                             "\tStackTrace::StackTrace\\(\\) \\[0x[0-9a-f]+\\]\n");
#endif
}

// Only the symbolizer of glog is linked, and none of its names is visible
// outside the library: neither its functions nor the flags of glog itself.
TEST(StackTraceTest, NoGlogNameIsExported) {
  const char* names[] = {
      "_ZN6google9SymbolizeEPvPcm",                  // google::Symbolize
      "_ZN6google8DemangleEPKcPcm",                  // google::Demangle
      "_ZN6google8RawLog__EiPKciS1_z",               // google::RawLog__
      "_ZN6google24InstallSymbolizeCallbackEPFiiPvPcmmE",
      "_ZN3fLB17FLAGS_logtostderrE",                 // glog's own flags
      "_ZN3fLI18FLAGS_minloglevelE",
  };
  for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
    // dlsym with RTLD_DEFAULT searches every global symbol of the loaded program, so a null result
    // means that name is not exported.
    EXPECT_TRUE(dlsym(RTLD_DEFAULT, names[i]) == NULL) << names[i];
  }
}

TEST(DebugUtilTest, NotBeingDebugged) {
  EXPECT_FALSE(DebugUtil::BeingDebugged());
}

TEST(DebugUtilTest, TracedChildSeesItsTracer) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit status 2 means ptrace itself was refused, and the parent turns it into a skip; status 1
    // means the probe missed the tracer.
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) _exit(2);
    // With PTRACE_TRACEME the parent is now the tracer, so TracerPid is nonzero at once. The
    // silent wait then returns true on its first poll without a breakpoint trap.
    bool traced = DebugUtil::BeingDebugged() && DebugUtil::WaitForDebugger(5, true);
    _exit(traced ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "ptrace is not permitted here";
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(DebugUtilTest, WaitForDebuggerWithoutOne) {
  // Zero and negative waits make no poll and return false at once, even without silent.
  EXPECT_FALSE(DebugUtil::WaitForDebugger(0, false));
  EXPECT_FALSE(DebugUtil::WaitForDebugger(-3, false));
  base::TimeTicks start = base::TimeTicks::Now();
  EXPECT_FALSE(DebugUtil::WaitForDebugger(1, true));
  // Ten polls, each followed by a 100 ms sleep.
  EXPECT_GE((base::TimeTicks::Now() - start).InMilliseconds(), 1000);
}

TEST(DebugUtilTest, SpawnDebuggerIsNotSupported) {
  logging::test::LogCapture capture;
  bool result = DebugUtil::SpawnDebuggerOnProcess(getpid());
  const std::string record = capture.text();
  EXPECT_FALSE(result);
  EXPECT_NE(std::string::npos, record.find(":ERROR:")) << record;
  EXPECT_NE(std::string::npos,
            record.find("] Not implemented reached in static bool "
                        "DebugUtil::SpawnDebuggerOnProcess(unsigned int)\n"))
      << record;
  DebugUtil::SuppressDialogs();
}

}  // namespace

/*
 * Tests the logging library through its macros and setters: the record prefix and its optional
 * items, severity names, verbosity and minimum-level gating, check failure texts, destinations and
 * log files, the filter prefix, per-thread business ids, the handlers and raw logging. SetUp gives
 * each LoggingTest a scratch directory, and TearDown restores every global setting, so tests may
 * change settings in any order. Capture() sends records through a message handler into captured_
 * via g_captured, with all prefix items off, so whole records can be compared exactly. Death tests
 * run their bodies in a child process and check its signal or exit code.
 */
#include "base/logging.h"
#include "base/logging_test_util.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using logging::test::kSourcePrefix;
// Records name this file by its path with kSourcePrefix in front, so expected texts are built on
// it.
const std::string kThisFile = kSourcePrefix + "base/logging_test.cc";

// Points at the running test's captured_ while Capture() is in effect; TearDown sets it back to
// NULL.
std::string* g_captured = NULL;

// Returning true marks the record as handled, so it is not also written to standard error.
bool CaptureHandler(int, const std::string& str) {
  g_captured->append(str);
  return true;
}

// Reads the file as raw bytes; a missing file yields an empty string, which the tests read as "no
// record written".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Escapes the characters of `text` that a regular expression would interpret.
std::string Quote(const std::string& text) {
  std::string out;
  for (char c : text) {
    // For example, "f.cc(1)" becomes "f\.cc\(1\)", so paths and line numbers match literally
    // inside a pattern.
    if (strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}

// Puts every setting back to its default after each test and gives each test
// a scratch directory.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/logging_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so dir holds the created directory's path afterwards.
    ASSERT_TRUE(mkdtemp(dir) != NULL);
    dir_ = dir;
    log_path_ = dir_ + "/test.log";
  }
  void TearDown() override {
    // Puts the destination and the other settings back to the values that
    // DefaultsAreInEffectWithoutInitLogging expects.
    logging::InitLogging(NULL, logging::LOG_ONLY_TO_SYSTEM_DEBUG_LOG, logging::LOCK_LOG_FILE,
                         logging::APPEND_TO_OLD_LOG_FILE);
    logging::SetLogMessageHandler(NULL);
    logging::SetLogAssertHandler(NULL);
    logging::SetLogReportHandler(NULL);
    logging::SetLogFilterPrefix(NULL);
    logging::SetMinLogLevel(0);
    logging::SetLogItems(false, true, true, true, false);
    FLAGS_v = -1;
    FLAGS_enable_addition_info_business_id = true;
    g_captured = NULL;
    // The log file goes first because rmdir fails on a directory that is not empty.
    unlink(log_path_.c_str());
    rmdir(dir_.c_str());
  }

  // Records go to captured_ only, with every prefix item off.
  void Capture() {
    g_captured = &captured_;
    logging::SetLogMessageHandler(&CaptureHandler);
    logging::SetLogItems(false, false, false, false, false);
  }

  std::string dir_;
  std::string log_path_;
  std::string captured_;
};

TEST_F(LoggingTest, DefaultsAreInEffectWithoutInitLogging) {
  EXPECT_EQ(0, logging::GetMinLogLevel());
  EXPECT_EQ(-1, FLAGS_v);
  EXPECT_TRUE(FLAGS_enable_addition_info_business_id);
  testing::internal::CaptureStderr();
  LOG(INFO) << "default";
  // __LINE__ - 1 is the line of the LOG statement above, which is the line the record names.
  const int line = __LINE__ - 1;
  const std::string out = testing::internal::GetCapturedStderr();
  // Thread id, MMDD/HHMMSS, severity, path, line.
  EXPECT_TRUE(std::regex_match(
      out, std::regex("\\[" + std::to_string(logging::CurrentThreadId()) +
                      ":[0-9]{4}/[0-9]{6}:INFO:" + Quote(kThisFile) + "\\(" +
                      std::to_string(line) + "\\)\\] default\n")))
      << out;
}

TEST_F(LoggingTest, PrefixItemsEachOnAndOff) {
  Capture();
  const std::string pid = std::to_string(logging::CurrentProcessId()) + ":";
  const std::string tid = std::to_string(logging::CurrentThreadId()) + ":";
  // Each of the 32 masks switches the five items of SetLogItems; mask 13 (1 + 4 + 8) turns on p, d
  // and s, giving "[<pid>:dddd/dddddd:WARNING:...".
  for (int mask = 0; mask < 32; ++mask) {
    const bool p = mask & 1, t = mask & 2, d = mask & 4, s = mask & 8, k = mask & 16;
    logging::SetLogItems(p, t, d, s, k);
    captured_.clear();
    LOG(WARNING) << "hello";
    const int line = __LINE__ - 1;
    std::string pattern = "\\[";
    if (p) pattern += pid;
    if (t) pattern += tid;
    if (d) pattern += "[0-9]{4}";
    // The slash appears only when d and s are both on; with d alone the four digits run straight
    // into "WARNING".
    if (d && s) pattern += "/";
    if (s) pattern += "[0-9]{6}:";
    if (k) pattern += "[0-9]{6}:";
    pattern += "WARNING:" + Quote(kThisFile) + "\\(" + std::to_string(line) + "\\)\\] hello\n";
    EXPECT_TRUE(std::regex_match(captured_, std::regex(pattern)))
        << "mask " << mask << ": " << captured_;
  }
}

TEST_F(LoggingTest, AllItemsOffGivesExactRecord) {
  Capture();
  // With every item off the record is exactly "[WARNING:<path>(<line>)] hello" and a newline.
  LOG(WARNING) << "hello";
  EXPECT_EQ("[WARNING:" + kThisFile + "(" + std::to_string(__LINE__ - 1) + ")] hello\n",
            captured_);
}

TEST_F(LoggingTest, ZeroFillStaysForTheMessageOnceAnItemSetsIt) {
  Capture();
  // With no time item on, setw(3) pads with the stream's default space fill.
  LOG(INFO) << std::setw(3) << 7;
  EXPECT_NE(std::string::npos, captured_.find(")]   7\n")) << captured_;
  // Each row turns on exactly one of the last three items of SetLogItems.
  const bool kItems[][3] = {{true, false, false}, {false, true, false}, {false, false, true}};
  for (const auto& items : kItems) {
    logging::SetLogItems(false, false, items[0], items[1], items[2]);
    captured_.clear();
    LOG(INFO) << std::setw(3) << 7 << "," << 8;
    // Once any of them is on, the fill stays '0' for the message: setw(3) gives 007, and since the
    // width covers only one field, 8 prints unpadded.
    EXPECT_NE(std::string::npos, captured_.find(")] 007,8\n")) << captured_;
  }
}

TEST_F(LoggingTest, TickCountIsAlwaysSixDigits) {
  Capture();
  // Only k is on, so the prefix is "[dddddd:INFO:".
  logging::SetLogItems(false, false, false, false, true);
  for (int i = 0; i < 50; ++i) {
    captured_.clear();
    LOG(INFO) << "t";
    EXPECT_TRUE(std::regex_search(captured_, std::regex("^\\[[0-9]{6}:INFO:"))) << captured_;
  }
  // The tick count stays below 1000000, so six zero-filled digits always hold it.
  EXPECT_LT(logging::TickCount(), 1000000u);
}

TEST_F(LoggingTest, SeverityNames) {
  Capture();
  const struct {
    logging::LogSeverity severity;
    const char* name;
  } kCases[] = {{logging::LOG_INFO, "INFO"},
                {logging::LOG_WARNING, "WARNING"},
                {logging::LOG_ERROR, "ERROR"},
                {logging::LOG_ERROR_REPORT, "ERROR_REPORT"},
                {logging::LOG_FATAL, "FATAL"},
                {5, "5"},
                {-3, "-3"}};
  // The minimum is lowered to -3 so the negative case is not dropped as below it.
  logging::SetMinLogLevel(-3);
  for (const auto& c : kCases) {
    captured_.clear();
    logging::LogMessage("f.cc", 1, c.severity).stream() << "m";
    // Severities without a name print as their number; 5 gives "[5:f.cc(1)] m".
    EXPECT_EQ(0u, captured_.find(std::string("[") + c.name + ":f.cc(1)] m\n")) << captured_;
  }
  // log_severity_names is indexed by the severity value.
  EXPECT_STREQ("ERROR_REPORT", logging::log_severity_names[logging::LOG_ERROR_REPORT]);
}

TEST_F(LoggingTest, BackslashPathsArePrintedFromTheLastBackslash) {
  Capture();
  // A path with backslashes prints from after the last one, giving x.cc; a path with forward
  // slashes prints whole.
  logging::LogMessage("c:\\src\\base\\x.cc", 3, logging::LOG_INFO).stream() << "m";
  logging::LogMessage("./base/y.h", 4, logging::LOG_INFO).stream() << "m";
  EXPECT_EQ("[INFO:x.cc(3)] m\n[INFO:./base/y.h(4)] m\n", captured_);
}

TEST_F(LoggingTest, RecordKeepsEmbeddedNul) {
  // This destination sends the record both to standard error and to the file, and both must keep
  // the NUL byte and the bytes after it.
  logging::InitLogging(log_path_.c_str(), logging::LOG_TO_BOTH_FILE_AND_SYSTEM_DEBUG_LOG,
                       logging::LOCK_LOG_FILE, logging::DELETE_OLD_LOG_FILE);
  logging::SetLogItems(false, false, false, false, false);
  testing::internal::CaptureStderr();
  LOG(INFO) << std::string("a\0b", 3);
  const std::string expected =
      "[INFO:" + kThisFile + "(" + std::to_string(__LINE__ - 2) + ")] a" + std::string(1, '\0') +
      "b\n";
  EXPECT_EQ(expected, testing::internal::GetCapturedStderr());
  EXPECT_EQ(expected, ReadFile(log_path_));
}

int g_evaluations = 0;
// Counts calls, to show whether a streamed operand was evaluated.
int Evaluate() { return ++g_evaluations; }

TEST_F(LoggingTest, VlogIsGatedByTheVerbosityFlag) {
  Capture();
  g_evaluations = 0;
  // With FLAGS_v at -1 even VLOG(0) is off, and its operand is never evaluated.
  VLOG(0) << Evaluate();
  EXPECT_EQ("", captured_);
  EXPECT_EQ(0, g_evaluations);
  FLAGS_v = 1;
  // VLOG(n) writes only when n <= FLAGS_v: 2 is skipped, while 1 and 0 write with INFO severity.
  VLOG(2) << Evaluate();
  EXPECT_EQ(0, g_evaluations);
  VLOG(1) << "v" << Evaluate();
  VLOG(0) << "w";
  EXPECT_EQ(1, g_evaluations);
  EXPECT_NE(std::string::npos, captured_.find("[INFO:"));
  EXPECT_NE(std::string::npos, captured_.find(")] v1\n"));
  EXPECT_NE(std::string::npos, captured_.find(")] w\n"));
}

TEST_F(LoggingTest, HoldingChecksEvaluateNothingElse) {
  Capture();
  g_evaluations = 0;
  // Passing checks write nothing and skip their streamed operands.
  CHECK(true) << Evaluate();
  CHECK_EQ(1, 1) << Evaluate();
  CHECK_LT(1, 2) << Evaluate();
  CHECK_LE(2u, 2u) << Evaluate();
  CHECK_GE(2, 1) << Evaluate();
  // Usual arithmetic conversions: -1 becomes the largest uint64.
  CHECK_EQ(static_cast<uint64>(-1), -1) << Evaluate();
  CHECK_LT(static_cast<uint64>(1), 2) << Evaluate();
  CHECK_LE(static_cast<uint64>(1), static_cast<uint32>(1)) << Evaluate();
  EXPECT_EQ(0, g_evaluations);
  EXPECT_EQ("", captured_);
}

#define TAVO_TEST_LIMIT 10

TEST_F(LoggingTest, FailedCheckTexts) {
  Capture();
  // Starting at 9, ++try_time gives 10 and 10 < 10 fails; the text shows 10 on the left, so the
  // increment ran once.
  int try_time = 9;
  uint64 big = 5;
  std::vector<std::string> messages;
  auto message = [this]() {
    // The message is what follows the prefix, up to the stack trace.
    size_t start = captured_.find(")] ");
    size_t end = captured_.find('\n');
    // start + 3 skips ")] "; the message runs to the first newline, and clearing captured_ leaves
    // it empty for the next check.
    std::string m = captured_.substr(start + 3, end - start - 3);
    captured_.clear();
    return m;
  };
  // Capture's handler returns true, so each failed check returns here and the next one runs.
  CHECK(1 == 2) << "boom";
  messages.push_back(message());
  CHECK_EQ(big, 6u);
  messages.push_back(message());
  CHECK_LT(++try_time, TAVO_TEST_LIMIT);
  messages.push_back(message());
  CHECK_LE(3, 2) << " more";
  messages.push_back(message());
  CHECK_GE(big - 1, big);
  messages.push_back(message());
  CHECK_EQ(static_cast<uint64>(1), -1);
  messages.push_back(message());
  // Two-operand checks add "(left vs. right)", and a macro argument shows expanded
  // (TAVO_TEST_LIMIT as 10). CHECK puts ". " before streamed text, while the others append it as
  // is. The last operand shows as -1 even though it was compared as a uint64.
  const char* const kExpected[] = {
      "Check failed: 1 == 2. boom",
      "Check failed: big == 6u (5 vs. 6)",
      "Check failed: ++try_time < 10 (10 vs. 10)",
      "Check failed: 3 <= 2 (3 vs. 2) more",
      "Check failed: big - 1 >= big (4 vs. 5)",
      "Check failed: static_cast<uint64>(1) == -1 (1 vs. -1)",
  };
  ASSERT_EQ(arraysize(kExpected), messages.size());
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(kExpected[i], messages[i]);
}

TEST_F(LoggingTest, FatalRecordCarriesTraceAndAssertHandlerGetsWholeText) {
  // The handler reaches its state through statics so the lambda captures nothing.
  static std::string* handled;
  static int calls;
  std::string text;
  handled = &text;
  calls = 0;
  logging::SetLogAssertHandler([](const std::string& str) {
    handled->assign(str);
    ++calls;
  });
  logging::SetLogItems(false, false, false, false, false);
  testing::internal::CaptureStderr();
  bool continued = false;
  // The assert handler receives the fatal record; when it returns, the check returns too and the
  // following lines run.
  CHECK(continued) << "go on";
  const int line = __LINE__ - 1;
  continued = true;
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(continued);
  EXPECT_EQ(1, calls);
  // The handler receives the whole text that reached standard error, stack trace included.
  EXPECT_EQ(out, text);
  const std::string head =
      "[FATAL:" + kThisFile + "(" + std::to_string(line) + ")] Check failed: continued. go on\n";
  EXPECT_EQ(0u, text.find(head)) << text;
  // Then the stack trace and a final newline.
  EXPECT_GT(text.size(), head.size() + 1);
  EXPECT_EQ('\n', text[text.size() - 1]);
}

TEST_F(LoggingTest, MessageHandlerConsumesEvenFatal) {
  Capture();
  // The message handler consumes even a FATAL record, so it lands in captured_ and the test goes
  // on.
  CHECK(false);
  EXPECT_EQ(0u, captured_.find("[FATAL:"));
}

TEST_F(LoggingTest, BelowMinimumLevelNothingHappensEvenForFatal) {
  // With the minimum at 5, ERROR records and failed checks write nothing and the process goes on.
  logging::SetMinLogLevel(5);
  testing::internal::CaptureStderr();
  LOG(ERROR) << "gone";
  CHECK(false) << "gone too";
  CHECK_EQ(1, 2);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // At LOG_WARNING, INFO is dropped and WARNING is written.
  logging::SetMinLogLevel(logging::LOG_WARNING);
  testing::internal::CaptureStderr();
  LOG(INFO) << "below";
  LOG(WARNING) << "at";
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, out.find("below"));
  EXPECT_NE(std::string::npos, out.find("at\n"));
}

TEST_F(LoggingTest, DestinationsAndErrorsAlwaysOnStderr) {
  // ERROR and ERROR_REPORT always reach standard error, even with LOG_NONE or LOG_ONLY_TO_FILE;
  // the system debug log destinations also show up on standard error.
  const struct {
    logging::LoggingDestination dest;
    logging::LogSeverity severity;
    bool to_stderr;
    bool to_file;
  } kCases[] = {
      {logging::LOG_NONE, logging::LOG_INFO, false, false},
      {logging::LOG_NONE, logging::LOG_WARNING, false, false},
      {logging::LOG_NONE, logging::LOG_ERROR, true, false},
      {logging::LOG_NONE, logging::LOG_ERROR_REPORT, true, false},
      {logging::LOG_ONLY_TO_FILE, logging::LOG_INFO, false, true},
      {logging::LOG_ONLY_TO_FILE, logging::LOG_WARNING, false, true},
      {logging::LOG_ONLY_TO_FILE, logging::LOG_ERROR, true, true},
      {logging::LOG_ONLY_TO_FILE, logging::LOG_ERROR_REPORT, true, true},
      {logging::LOG_ONLY_TO_SYSTEM_DEBUG_LOG, logging::LOG_INFO, true, false},
      {logging::LOG_ONLY_TO_SYSTEM_DEBUG_LOG, logging::LOG_ERROR, true, false},
      {logging::LOG_TO_BOTH_FILE_AND_SYSTEM_DEBUG_LOG, logging::LOG_INFO, true, true},
      {logging::LOG_TO_BOTH_FILE_AND_SYSTEM_DEBUG_LOG, logging::LOG_ERROR, true, true},
  };
  // Every case runs once under each locking state.
  const logging::LogLockingState kLocks[] = {logging::LOCK_LOG_FILE, logging::DONT_LOCK_LOG_FILE};
  for (logging::LogLockingState lock : kLocks) {
    for (const auto& c : kCases) {
      // DELETE_OLD_LOG_FILE and the unlink at the end of the loop give each case an empty start.
      logging::InitLogging(log_path_.c_str(), c.dest, lock, logging::DELETE_OLD_LOG_FILE);
      testing::internal::CaptureStderr();
      logging::LogMessage("f.cc", 1, c.severity).stream() << "rec";
      const std::string out = testing::internal::GetCapturedStderr();
      logging::CloseLogFile();
      const std::string file = ReadFile(log_path_);
      // Labels a failure with its numeric destination and severity.
      const std::string where = std::to_string(c.dest) + "/" + std::to_string(c.severity);
      EXPECT_EQ(c.to_stderr, out.find("] rec\n") != std::string::npos) << where << out;
      EXPECT_EQ(c.to_file, file.find("] rec\n") != std::string::npos) << where << file;
      unlink(log_path_.c_str());
    }
  }
}

TEST_F(LoggingTest, InitLoggingDeletesOrAppends) {
  logging::InitLogging(log_path_.c_str(), logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::DELETE_OLD_LOG_FILE);
  LOG(INFO) << "first";
  // APPEND keeps the earlier record; the DELETE further down drops it.
  logging::InitLogging(log_path_.c_str(), logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::APPEND_TO_OLD_LOG_FILE);
  LOG(INFO) << "second";
  std::string file = ReadFile(log_path_);
  EXPECT_NE(std::string::npos, file.find("] first\n"));
  EXPECT_NE(std::string::npos, file.find("] second\n"));
  logging::InitLogging(log_path_.c_str(), logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::DELETE_OLD_LOG_FILE);
  LOG(INFO) << "third";
  file = ReadFile(log_path_);
  EXPECT_EQ(std::string::npos, file.find("first"));
  EXPECT_NE(std::string::npos, file.find("] third\n"));
}

TEST_F(LoggingTest, ClosedLogFileIsReopenedByTheNextRecord) {
  logging::InitLogging(log_path_.c_str(), logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::DELETE_OLD_LOG_FILE);
  // After the close and unlink, the next record opens the file again under the same name and so
  // creates it.
  logging::CloseLogFile();
  unlink(log_path_.c_str());
  LOG(WARNING) << "again";
  EXPECT_NE(std::string::npos, ReadFile(log_path_).find("] again\n"));
}

TEST_F(LoggingTest, NullFileNameKeepsTheCurrentName) {
  logging::InitLogging(log_path_.c_str(), logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::DELETE_OLD_LOG_FILE);
  // A NULL name keeps the name set before, so APPEND writes to the same file.
  logging::InitLogging(NULL, logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::APPEND_TO_OLD_LOG_FILE);
  LOG(INFO) << "kept";
  EXPECT_NE(std::string::npos, ReadFile(log_path_).find("] kept\n"));
}

// Runs in a fresh process, in which no log file name was set yet; exits 0
// when the record reached "debug.log" in the current directory.
void LogToDefaultFile() {
  char dir[] = "/tmp/logging_test_XXXXXX";
  // Exit code 2 means the directory could not be set up, and 1 means the record was not found.
  if (mkdtemp(dir) == NULL || chdir(dir) != 0) _exit(2);
  // With no name set before, a NULL name makes records go to "debug.log" in the current directory.
  logging::InitLogging(NULL, logging::LOG_ONLY_TO_FILE, logging::LOCK_LOG_FILE,
                       logging::DELETE_OLD_LOG_FILE);
  LOG(INFO) << "to the default file";
  const bool found = ReadFile("debug.log").find("] to the default file\n") != std::string::npos;
  unlink("debug.log");
  rmdir(dir);
  _exit(found ? 0 : 1);
}

TEST(LoggingDeathTest, NullFileNameWithoutCurrentNameUsesDebugLog) {
  // The threadsafe style re-executes the test binary to run only this test, so no earlier test has
  // set a log file name in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LogToDefaultFile(), testing::ExitedWithCode(0), "");
}

TEST_F(LoggingTest, FilterPrefixAppliesToInfoAndWarningOnly) {
  // With a filter prefix, INFO and WARNING messages are written only when they start with it:
  // "abcd" passes, while "ab" is too short and "x abc later" does not start with it. ERROR records
  // pass regardless.
  logging::SetLogFilterPrefix("abc");
  testing::internal::CaptureStderr();
  LOG(INFO) << "abc starts";
  LOG(INFO) << "x abc later";
  LOG(WARNING) << "abcd";
  LOG(WARNING) << "ab";
  LOG(ERROR) << "no prefix";
  logging::SetLogFilterPrefix(NULL);
  LOG(INFO) << "free";
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, out.find("] abc starts\n"));
  EXPECT_EQ(std::string::npos, out.find("later"));
  EXPECT_NE(std::string::npos, out.find("] abcd\n"));
  EXPECT_EQ(std::string::npos, out.find("] ab\n"));
  EXPECT_NE(std::string::npos, out.find("] no prefix\n"));
  EXPECT_NE(std::string::npos, out.find("] free\n"));
}

void* LogWithBusinessId(void* arg) {
  logging::LogAdditionInfo::GetInstance()->AddBusinessIDByThread(
      static_cast<uint64>(reinterpret_cast<uintptr_t>(arg)));
  LOG(INFO) << "worker";
  logging::LogAdditionInfo::GetInstance()->RemoveBusinessIDByThread();
  return NULL;
}

TEST_F(LoggingTest, BusinessIdPerThread) {
  Capture();
  LOG(INFO) << "none";
  EXPECT_EQ(std::string::npos, captured_.find("[bid:"));
  // An id of 0 adds no tag.
  logging::LogAdditionInfo::GetInstance()->AddBusinessIDByThread(0);
  LOG(INFO) << "zero";
  EXPECT_EQ(std::string::npos, captured_.find("[bid:"));

  // The message handler runs on each logging thread; serialise them.
  const uint64 kIds[] = {17, 18446744073709551615ull};
  for (uint64 id : kIds) {
    captured_.clear();
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, NULL, &LogWithBusinessId,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(id))));
    pthread_join(thread, NULL);
    EXPECT_NE(std::string::npos, captured_.find(")] [bid:" + std::to_string(id) + "] worker\n"))
        << captured_;
  }
  captured_.clear();
  // The worker removed its id before returning, and the main thread has only id 0, so this record
  // is untagged.
  LOG(INFO) << "main";
  EXPECT_EQ(std::string::npos, captured_.find("[bid:"));

  logging::LogAdditionInfo::GetInstance()->AddBusinessIDByThread(42);
  // Turning the flag off hides the tag while the id stays set; turning it back on puts "[bid:42] "
  // before the message again.
  FLAGS_enable_addition_info_business_id = false;
  LOG(INFO) << "off";
  FLAGS_enable_addition_info_business_id = true;
  LOG(INFO) << "on";
  logging::LogAdditionInfo::GetInstance()->RemoveBusinessIDByThread();
  EXPECT_NE(std::string::npos, captured_.find(")] off\n"));
  EXPECT_NE(std::string::npos, captured_.find(")] [bid:42] on\n"));
}

TEST_F(LoggingTest, ErrnoLogMessageAppendsTheErrorText) {
  Capture();
  logging::ErrnoLogMessage("f.cc", 2, logging::LOG_WARNING, ENOENT).stream() << "open";
  // ErrnoLogMessage appends ": " and the strerror text for the given code to the message.
  EXPECT_EQ("[WARNING:f.cc(2)] open: " + std::string(strerror(ENOENT)) + "\n", captured_);
}

TEST_F(LoggingTest, ReportHandlerReceivesErrorReport) {
  static std::string* reported;
  std::string text;
  reported = &text;
  // The report handler receives the same text that reached standard error for the ERROR_REPORT
  // record.
  logging::SetLogReportHandler([](const std::string& str) { reported->assign(str); });
  logging::SetLogItems(false, false, false, false, false);
  testing::internal::CaptureStderr();
  LOG(ERROR_REPORT) << "rep";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
  EXPECT_EQ(0u, text.find("[ERROR_REPORT:"));
}

TEST_F(LoggingTest, RawLogWritesUnformatted) {
  const struct {
    int level;
    const char* message;
    const char* expected;
  } kCases[] = {
      {logging::LOG_WARNING, "plain", "plain\n"},
      {logging::LOG_WARNING, "ends\n", "ends\n"},
      {logging::LOG_WARNING, "", ""},
      {logging::LOG_INFO, "below", ""},
  };
  // RawLog writes no prefix and adds a newline only when the message lacks one. It writes nothing
  // for an empty message or for a level below the minimum.
  logging::SetMinLogLevel(logging::LOG_WARNING);
  for (const auto& c : kCases) {
    testing::internal::CaptureStderr();
    logging::RawLog(c.level, c.message);
    EXPECT_EQ(c.expected, testing::internal::GetCapturedStderr()) << c.message;
  }
}

TEST(LoggingDeathTest, FailedCheckTrapsByDefault) {
  // By default a failed check ends the child with SIGTRAP; the pattern matches the check text on
  // standard error.
  EXPECT_EXIT({ CHECK(1 == 2) << "boom"; }, testing::KilledBySignal(SIGTRAP),
              "Check failed: 1 == 2\\. boom");
  EXPECT_EXIT({ CHECK_GE(1, 2); }, testing::KilledBySignal(SIGTRAP),
              "Check failed: 1 >= 2 \\(1 vs\\. 2\\)");
}

void ReturningTrapHandler(int) {}

TEST(LoggingDeathTest, FailedCheckAbortsWhenTheTrapReturns) {
  // When a SIGTRAP handler returns, the fatal path goes on to abort, so the child ends with
  // SIGABRT.
  EXPECT_EXIT(
      {
        signal(SIGTRAP, &ReturningTrapHandler);
        LOG(FATAL) << "stop";
      },
      testing::KilledBySignal(SIGABRT), "FATAL.*\\] stop");
}

TEST(LoggingDeathTest, FatalRawLogTrapsEvenBelowTheMinimumLevel) {
  // A FATAL RawLog traps even though a minimum of 5 would drop other records.
  EXPECT_EXIT(
      {
        logging::SetMinLogLevel(5);
        logging::RawLog(logging::LOG_FATAL, "raw");
      },
      testing::KilledBySignal(SIGTRAP), "");
}

}  // namespace

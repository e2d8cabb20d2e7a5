// The library's one logging facility.
//
// A statement such as
//   LOG(ERROR) << "cannot open " << path;
// builds one record in memory; when the statement ends the record is written
// in one piece to standard error and, when the host selects one, to a log
// file. A record reads
//   [<tid>:<MMDD>/<HHMMSS>:<SEVERITY>:<file>(<line>)] <message>\n
// with the prefix items switched by SetLogItems.
//
// CHECK(cond) and the comparison checks make a FATAL record when they fail:
// it carries a stack trace and stops the process, unless the host changed the
// settings (minimum level, message handler, assert handler). Because a host's
// assert handler lets the program continue, code after a failed check must
// still return its failure value rather than run into the fault.
//
// Settings are process-wide plain variables, set by the host before other
// threads log. Records may be made from any number of threads at once.
#ifndef BASE_LOGGING_H_
#define BASE_LOGGING_H_

#include <pthread.h>

#include <sstream>
#include <string>

#include "base/basictypes.h"
#include "base/flags.h"

// VLOG(n) writes when FLAGS_v is at least n.
DECLARE_int32(v);
// Whether records carry the thread's business id.
DECLARE_bool(enable_addition_info_business_id);

namespace logging {

typedef int LogSeverity;
const LogSeverity LOG_INFO = 0;
const LogSeverity LOG_WARNING = 1;
const LogSeverity LOG_ERROR = 2;
const LogSeverity LOG_ERROR_REPORT = 3;
const LogSeverity LOG_FATAL = 4;
const LogSeverity LOG_NUM_SEVERITIES = 5;
const LogSeverity LOG_DFATAL_LEVEL = LOG_FATAL;

// The highest severity to which the filter prefix applies.
const LogSeverity kMaxFilteredLogLevel = LOG_WARNING;
// Records of this severity and above always reach standard error.
const LogSeverity kAlwaysPrintErrorLevel = LOG_ERROR;

extern const char* const log_severity_names[LOG_NUM_SEVERITIES];

enum LoggingDestination {
  LOG_NONE = 0,
  LOG_ONLY_TO_FILE = 1,
  LOG_ONLY_TO_SYSTEM_DEBUG_LOG = 2,  // standard error
  LOG_TO_BOTH_FILE_AND_SYSTEM_DEBUG_LOG = 3
};

enum LogLockingState { LOCK_LOG_FILE = 0, DONT_LOCK_LOG_FILE = 1 };

enum OldFileDeletionState { DELETE_OLD_LOG_FILE = 0, APPEND_TO_OLD_LOG_FILE = 1 };

typedef char PathChar;
typedef int SystemErrorCode;

typedef void (*LogAssertHandlerFunction)(const std::string& str);
typedef void (*LogReportHandlerFunction)(const std::string& str);
typedef bool (*LogMessageHandlerFunction)(int severity, const std::string& str);

// Set by InitLogging; nothing in the library reads it.
extern bool g_enable_dcheck;

// Selects the destination and, for destinations that include a file, the log
// file (appended to, or started anew with DELETE_OLD_LOG_FILE). A null file
// name keeps the current name, or "debug.log" when there is none. With
// DONT_LOCK_LOG_FILE the file is serialised by a mutex made here instead of
// the process-wide static one.
void InitLogging(const PathChar* new_log_file, LoggingDestination logging_dest,
                 LogLockingState lock_log, OldFileDeletionState delete_old);

// Records below this severity are discarded entirely, FATAL ones included.
void SetMinLogLevel(int level);
int GetMinLogLevel();

// INFO and WARNING records whose message does not begin with `filter` are
// dropped. Null removes the prefix.
void SetLogFilterPrefix(const char* filter);

// Switches the prefix items: process id, thread id, MMDD date, HHMMSS time,
// the six-digit microsecond tick count.
void SetLogItems(bool enable_process_id, bool enable_thread_id, bool enable_date,
                 bool enable_timestamp, bool enable_tickcount);

// Host hooks; null removes one. The assert handler receives the whole text of
// a FATAL record when no debugger is attached, and the program then continues.
// The report handler receives ERROR_REPORT records. A message handler that
// returns true consumes the record: nothing is written and nothing stops.
void SetLogAssertHandler(LogAssertHandlerFunction handler);
void SetLogReportHandler(LogReportHandlerFunction handler);
void SetLogMessageHandler(LogMessageHandlerFunction handler);

// Closes the log file, if open; the next record to the file reopens it.
void CloseLogFile();

// Does nothing on these platforms.
void DisplayDebugMessageInDialog(const std::string& str);

// Writes `message` (and a newline, unless it ends in one) straight to file
// descriptor 2 when `level` is at least the minimum level: no prefix, no lock,
// no allocation. A FATAL level then breaks into the debugger or traps.
void RawLog(int level, const char* message);

int32 CurrentProcessId();
// The kernel thread id of the calling thread.
int32 CurrentThreadId();
// The microseconds within the current second of the monotonic clock.
uint64 TickCount();

// The calling thread's errno.
SystemErrorCode GetLastSystemErrorCode();

// Result of a comparison check: null when the comparison held, otherwise the
// heap text "<expression> (<a> vs. <b>)", released by the record that prints it.
struct CheckOpString {
  CheckOpString(std::string* str) : str_(str) {}  // NOLINT: implicit by design
  operator bool() const { return str_ != NULL; }
  std::string* str_;
};

template <class t1, class t2>
std::string* MakeCheckOpString(const t1& v1, const t2& v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (" << v1 << " vs. " << v2 << ")";
  return new std::string(ss.str());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
// Null when `v1 op v2` holds, else the text of the failed comparison. The
// values compare under the usual arithmetic conversions (an int against a
// uint64 is first converted to uint64).
#define TAVO_DEFINE_CHECK_OP_IMPL(name, op)                                 \
  template <class t1, class t2>                                              \
  inline std::string* Check##name##Impl(const t1& v1, const t2& v2,          \
                                        const char* names) {                 \
    if (v1 op v2) return NULL;                                               \
    return MakeCheckOpString(v1, v2, names);                                 \
  }
#define TAVO_DEFINE_CHECK_OP_INT_IMPL(name)                                  \
  inline std::string* Check##name##Impl(int v1, int v2, const char* names) { \
    return Check##name##Impl<int, int>(v1, v2, names);                       \
  }
TAVO_DEFINE_CHECK_OP_IMPL(EQ, ==)
TAVO_DEFINE_CHECK_OP_IMPL(LT, <)
TAVO_DEFINE_CHECK_OP_IMPL(LE, <=)
TAVO_DEFINE_CHECK_OP_IMPL(GE, >=)
TAVO_DEFINE_CHECK_OP_INT_IMPL(EQ)
TAVO_DEFINE_CHECK_OP_INT_IMPL(LT)
TAVO_DEFINE_CHECK_OP_INT_IMPL(GE)
#undef TAVO_DEFINE_CHECK_OP_INT_IMPL
#undef TAVO_DEFINE_CHECK_OP_IMPL
#pragma GCC diagnostic pop

// One log record. The text accumulates in stream(); the destructor emits it.
class LogMessage {
 public:
  LogMessage(const char* file, int line);
  LogMessage(const char* file, int line, LogSeverity severity);
  LogMessage(const char* file, int line, LogSeverity severity, int ctr);
  // A failed comparison check: FATAL, "Check failed: " and the result's text.
  LogMessage(const char* file, int line, const CheckOpString& result);
  LogMessage(const char* file, int line, LogSeverity severity,
             const CheckOpString& result);
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  void Init(const char* file, int line);

  LogSeverity severity_;
  std::ostringstream stream_;
  size_t message_start_;

  DISALLOW_COPY_AND_ASSIGN(LogMessage);
};

// Lets both branches of a conditional record have type void.
class LogMessageVoidify {
 public:
  LogMessageVoidify() {}
  void operator&(std::ostream&) {}
};

// A record that ends with ": " and the text of an errno value. Offered to hosts.
class ErrnoLogMessage {
 public:
  ErrnoLogMessage(const char* file, int line, LogSeverity severity, SystemErrorCode err);
  ~ErrnoLogMessage();

  std::ostream& stream() { return log_message_.stream(); }

 private:
  SystemErrorCode err_;
  LogMessage log_message_;

  DISALLOW_COPY_AND_ASSIGN(ErrnoLogMessage);
};

// Per-thread business id printed as "[bid:<id>] " after the prefix while the
// flag enable_addition_info_business_id is on. 0 means none.
class LogAdditionInfo {
 public:
  static LogAdditionInfo* GetInstance();

  void AddBusinessIDByThread(uint64 bid);
  void RemoveBusinessIDByThread();

 private:
  friend std::ostream& operator<<(std::ostream& os, const LogAdditionInfo& info);

  LogAdditionInfo();

  pthread_key_t business_id_key_;

  DISALLOW_COPY_AND_ASSIGN(LogAdditionInfo);
};

std::ostream& operator<<(std::ostream& os, const LogAdditionInfo& info);

}  // namespace logging

#define LOG_SEVERITY_INFO logging::LOG_INFO
#define LOG_SEVERITY_WARNING logging::LOG_WARNING
#define LOG_SEVERITY_ERROR logging::LOG_ERROR
#define LOG_SEVERITY_ERROR_REPORT logging::LOG_ERROR_REPORT
#define LOG_SEVERITY_FATAL logging::LOG_FATAL
#define LOG_SEVERITY_DFATAL logging::LOG_DFATAL_LEVEL

#define LOG(severity) \
  logging::LogMessage(__FILE__, __LINE__, LOG_SEVERITY_##severity).stream()

#define LOG_IF(severity, condition) \
  !(condition) ? (void)0 : logging::LogMessageVoidify() & LOG(severity)

#define VLOG(verboselevel) LOG_IF(INFO, FLAGS_v >= (verboselevel))

#define CHECK(condition) \
  LOG_IF(FATAL, !(condition)) << "Check failed: " #condition ". "

#define TAVO_CHECK_OP(name, op, val1, val2)                          \
  if (logging::CheckOpString _check_result = logging::Check##name##Impl( \
          (val1), (val2), #val1 " " #op " " #val2))                  \
  logging::LogMessage(__FILE__, __LINE__, _check_result).stream()

#define CHECK_EQ(val1, val2) TAVO_CHECK_OP(EQ, ==, val1, val2)
#define CHECK_LT(val1, val2) TAVO_CHECK_OP(LT, <, val1, val2)
#define CHECK_LE(val1, val2) TAVO_CHECK_OP(LE, <=, val1, val2)
#define CHECK_GE(val1, val2) TAVO_CHECK_OP(GE, >=, val1, val2)

// Writes the UTF-8 form of the NUL-terminated wide string `wstr`, so that wide
// text can be streamed into records.
std::ostream& operator<<(std::ostream& out, const wchar_t* wstr);

#endif  // BASE_LOGGING_H_

/*
 * Implements the logging facility: a LogMessage writes its prefix into an ostringstream when
 * constructed, the caller streams the message, and the destructor decides where the finished text
 * goes. The destructor applies, in turn, the minimum level, the host's message handler, the filter
 * prefix for INFO and WARNING, standard error, the log file, and the FATAL or ERROR_REPORT action.
 * Settings are plain globals read without locking; only writes to the log file are serialised, by
 * the static pthread mutex or by a base::Mutex made on demand. RawLog skips all formatting and
 * writes straight to descriptor 2.
 */
#include "base/logging.h"

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include <iomanip>

#include "base/check_report.h"
#include "base/debug_util.h"
#include "base/mutex.h"
#include "base/safe_strerror_posix.h"
#include "base/thread_id.h"
#include "base/utf_string_conversions.h"

DEFINE_int32(v, -1, "LOG verbose level.");
DEFINE_bool(enable_addition_info_business_id, true, "whether enable add business id in log");

namespace logging {

// Indexed by LogSeverity, so the order must follow the severity constants.
const char* const log_severity_names[LOG_NUM_SEVERITIES] = {
    "INFO", "WARNING", "ERROR", "ERROR_REPORT", "FATAL"};

bool g_enable_dcheck = false;

// Every setting below is constant-initialised: records made by static
// initialisers of other modules see the defaults.
int min_log_level = 0;
// Until InitLogging runs, records go to standard error only and the file is guarded by the static
// mutex.
LoggingDestination logging_destination = LOG_ONLY_TO_SYSTEM_DEBUG_LOG;
LogLockingState lock_log_file = LOCK_LOG_FILE;
// Heap strings made on first need, so no constructor has to run before a static initialiser logs.
std::string* log_file_name = NULL;
FILE* log_file = NULL;
std::string* log_filter_prefix = NULL;
bool log_process_id = false;
bool log_thread_id = true;
bool log_date = true;
bool log_timestamp = true;
bool log_tickcount = false;
LogAssertHandlerFunction log_assert_handler = NULL;
LogReportHandlerFunction log_report_handler = NULL;
LogMessageHandlerFunction log_message_handler = NULL;
pthread_mutex_t log_mutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

// Serialises the log file under DONT_LOCK_LOG_FILE; made on first need.
base::Mutex* log_lock = NULL;

bool DestinationIncludesFile(LoggingDestination dest) {
  return dest == LOG_ONLY_TO_FILE || dest == LOG_TO_BOTH_FILE_AND_SYSTEM_DEBUG_LOG;
}

bool DestinationIncludesStderr(LoggingDestination dest) {
  return dest == LOG_ONLY_TO_SYSTEM_DEBUG_LOG ||
         dest == LOG_TO_BOTH_FILE_AND_SYSTEM_DEBUG_LOG;
}

// Returns true when the file is already open or when the destination has no file; false only when
// fopen fails, in which case the record is not written to a file. Opens in append mode, and the
// next record retries after a failure.
bool InitializeLogFileHandle() {
  if (log_file) return true;
  if (!log_file_name) log_file_name = new std::string("debug.log");
  if (!DestinationIncludesFile(logging_destination)) return true;
  log_file = fopen(log_file_name->c_str(), "a");
  return log_file != NULL;
}

// One fwrite per record under the lock keeps records from different threads whole. The fflush puts
// each record on disk before a FATAL record can stop the process. log_lock is made here when
// InitLogging did not make it.
void WriteToLogFile(const std::string& text) {
  if (lock_log_file == LOCK_LOG_FILE) {
    pthread_mutex_lock(&log_mutex);
  } else {
    if (!log_lock) log_lock = new base::Mutex;
    log_lock->Lock();
  }
  fwrite(text.data(), 1, text.size(), log_file);
  fflush(log_file);
  if (lock_log_file == LOCK_LOG_FILE) {
    pthread_mutex_unlock(&log_mutex);
  } else {
    log_lock->Unlock();
  }
}

void StreamSeverityName(std::ostream& os, LogSeverity severity) {
  if (severity >= 0 && severity < LOG_NUM_SEVERITIES) {
    os << log_severity_names[severity];
  } else {
    // A severity outside the table is printed as its number.
    os << severity;
  }
}

// Writes all of [data, data + len) to fd 2, repeating on EINTR.
void RawWrite(const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = write(STDERR_FILENO, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

void InitLogging(const PathChar* new_log_file, LoggingDestination logging_dest,
                 LogLockingState lock_log, OldFileDeletionState delete_old) {
  g_enable_dcheck = true;
  // Closing first makes the new name and destination take effect on the next open.
  CloseLogFile();
  lock_log_file = lock_log;
  logging_destination = logging_dest;
  // Destinations without a file keep the current file name and open nothing.
  if (logging_dest == LOG_NONE || logging_dest == LOG_ONLY_TO_SYSTEM_DEBUG_LOG) return;

  if (new_log_file) {
    if (!log_file_name) log_file_name = new std::string;
    *log_file_name = new_log_file;
  } else if (!log_file_name) {
    log_file_name = new std::string("debug.log");
  }
  // Deleted before the open below, so the file starts empty.
  if (delete_old == DELETE_OLD_LOG_FILE) unlink(log_file_name->c_str());
  if (lock_log == DONT_LOCK_LOG_FILE && !log_lock) log_lock = new base::Mutex;
  InitializeLogFileHandle();
}

void SetMinLogLevel(int level) { min_log_level = level; }

int GetMinLogLevel() { return min_log_level; }

void SetLogFilterPrefix(const char* filter) {
  // Each call replaces the previous prefix and frees it.
  delete log_filter_prefix;
  log_filter_prefix = filter ? new std::string(filter) : NULL;
}

void SetLogItems(bool enable_process_id, bool enable_thread_id, bool enable_date,
                 bool enable_timestamp, bool enable_tickcount) {
  log_process_id = enable_process_id;
  log_thread_id = enable_thread_id;
  log_date = enable_date;
  log_timestamp = enable_timestamp;
  log_tickcount = enable_tickcount;
}

void SetLogAssertHandler(LogAssertHandlerFunction handler) { log_assert_handler = handler; }

void SetLogReportHandler(LogReportHandlerFunction handler) { log_report_handler = handler; }

void SetLogMessageHandler(LogMessageHandlerFunction handler) {
  log_message_handler = handler;
}

void CloseLogFile() {
  if (!log_file) return;
  fclose(log_file);
  log_file = NULL;
}

void DisplayDebugMessageInDialog(const std::string&) {}

// Takes no lock and builds no string. An empty message writes nothing, not even a newline, yet a
// FATAL level still breaks into the debugger, even when it falls below the minimum level.
void RawLog(int level, const char* message) {
  if (level >= min_log_level) {
    size_t len = strlen(message);
    RawWrite(message, len);
    if (len > 0 && message[len - 1] != '\n') {
      for (;;) {
        ssize_t n = write(STDERR_FILENO, "\n", 1);
        if (n == 1) break;
        if (n < 0 && errno != EINTR) break;
      }
    }
  }
  if (level == LOG_FATAL) DebugUtil::BreakDebugger();
}

int32 CurrentProcessId() { return static_cast<int32>(getpid()); }

int32 CurrentThreadId() { return base::KernelThreadId(); }

uint64 TickCount() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Only the nanoseconds are used, so the value restarts every second and stays within 0 to
  // 999999, six digits.
  return static_cast<uint64>(ts.tv_nsec) / 1000;
}

SystemErrorCode GetLastSystemErrorCode() { return errno; }

LogMessage::LogMessage(const char* file, int line) : severity_(LOG_INFO) {
  Init(file, line);
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : severity_(severity) {
  Init(file, line);
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity, int)
    : severity_(severity) {
  Init(file, line);
}

// Takes ownership of the failed comparison's text and frees it once it is copied into the record.
LogMessage::LogMessage(const char* file, int line, const CheckOpString& result)
    : severity_(LOG_FATAL) {
  Init(file, line);
  stream_ << "Check failed: " << *result.str_;
  delete result.str_;
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity,
                       const CheckOpString& result)
    : severity_(severity) {
  Init(file, line);
  stream_ << "Check failed: " << *result.str_;
  delete result.str_;
}

// With the default items, a prefix reads like "[1234:0315/142501:INFO:foo.cc(12)] ". A path is cut
// after its last backslash only. message_start_ is taken after the business id, so the filter
// prefix is compared with the message alone.
void LogMessage::Init(const char* file, int line) {
  const char* last_backslash = strrchr(file, '\\');
  if (last_backslash) file = last_backslash + 1;

  stream_ << '[';
  if (log_process_id) stream_ << CurrentProcessId() << ':';
  if (log_thread_id) stream_ << CurrentThreadId() << ':';
  if (log_date || log_timestamp) {
    time_t t = time(NULL);
    struct tm local;
    localtime_r(&t, &local);
    if (log_date) {
      stream_.fill('0');
      stream_ << std::setw(2) << 1 + local.tm_mon << std::setw(2) << local.tm_mday;
    }
    if (log_date && log_timestamp) stream_ << '/';
    if (log_timestamp) {
      stream_.fill('0');
      stream_ << std::setw(2) << local.tm_hour << std::setw(2) << local.tm_min
              << std::setw(2) << local.tm_sec << ':';
    }
  }
  if (log_tickcount) {
    stream_.fill('0');
    stream_ << std::setw(6) << TickCount() << ':';
  }
  StreamSeverityName(stream_, severity_);
  stream_ << ':' << file << '(' << line << ")] ";
  if (FLAGS_enable_addition_info_business_id) stream_ << *LogAdditionInfo::GetInstance();
  message_start_ = static_cast<size_t>(stream_.tellp());
}

LogMessage::~LogMessage() {
  // Comes before everything else, so a FATAL record below the minimum level neither prints nor
  // stops anything.
  if (severity_ < min_log_level) return;

  if (severity_ == LOG_FATAL) {
    StackTrace trace;
    stream_ << '\n';
    trace.OutputToStream(&stream_);
  }
  stream_ << '\n';
  const std::string text = stream_.str();

  // A handler returning true ends processing here, FATAL records included.
  if (log_message_handler && log_message_handler(severity_, text)) return;

  if (log_filter_prefix && severity_ <= kMaxFilteredLogLevel &&
      text.compare(message_start_, log_filter_prefix->size(), *log_filter_prefix) != 0) {
    return;
  }

  // ERROR and above reach standard error whatever the destination.
  if (DestinationIncludesStderr(logging_destination) || severity_ >= kAlwaysPrintErrorLevel) {
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
  }

  if (DestinationIncludesFile(logging_destination) && InitializeLogFileHandle()) {
    WriteToLogFile(text);
  }

  if (severity_ == LOG_FATAL) {
    if (DebugUtil::BeingDebugged()) {
      DebugUtil::BreakDebugger();
    } else if (log_assert_handler) {
      // Control returns to the code after the failed check, which must then cope with the failure
      // itself.
      log_assert_handler(std::string(text));
    } else {
      DisplayDebugMessageInDialog(text);
      DebugUtil::BreakDebugger();
      // A host that handles the trap signal must not continue past a fatal record.
      abort();
    }
  } else if (severity_ == LOG_ERROR_REPORT) {
    if (log_report_handler) {
      log_report_handler(text);
    } else {
      DisplayDebugMessageInDialog(text);
    }
  }
}

ErrnoLogMessage::ErrnoLogMessage(const char* file, int line, LogSeverity severity,
                                 SystemErrorCode err)
    : err_(err), log_message_(file, line, severity) {}

ErrnoLogMessage::~ErrnoLogMessage() { stream() << ": " << safe_strerror(err_); }

LogAdditionInfo* LogAdditionInfo::GetInstance() {
  // Made on first use and never deleted, so records made during process exit can still use it.
  static LogAdditionInfo* instance = new LogAdditionInfo;
  return instance;
}

// The key has no destructor because the stored values are integers, not allocations.
LogAdditionInfo::LogAdditionInfo() { pthread_key_create(&business_id_key_, NULL); }

void LogAdditionInfo::AddBusinessIDByThread(uint64 bid) {
  // The id travels in the pointer value itself; 0 is the same as NULL, so it counts as no id.
  pthread_setspecific(business_id_key_, reinterpret_cast<void*>(static_cast<uintptr_t>(bid)));
}

void LogAdditionInfo::RemoveBusinessIDByThread() { pthread_setspecific(business_id_key_, NULL); }

std::ostream& operator<<(std::ostream& os, const LogAdditionInfo& info) {
  uint64 bid = static_cast<uint64>(
      reinterpret_cast<uintptr_t>(pthread_getspecific(info.business_id_key_)));
  if (bid != 0) os << "[bid:" << bid << "] ";
  return os;
}

void ReportFailedCheck(const char* file, int line, const char* condition, const char* message) {
  // The record is a temporary, so it is emitted, and a FATAL one acted on, when this statement
  // ends.
  LogMessage(file, line, LOG_FATAL).stream() << "Check failed: " << condition << ". " << message;
}

}  // namespace logging

// Converts the whole NUL-terminated wide string to UTF-8 before streaming it.
std::ostream& operator<<(std::ostream& out, const wchar_t* wstr) {
  std::string utf8;
  WideToUTF8(wstr, wcslen(wstr), &utf8);
  return out << utf8;
}

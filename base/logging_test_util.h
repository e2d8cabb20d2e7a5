// Test helpers for log records: the source-path prefix of records, and a log
// capture that keeps the records a test's code writes.
#ifndef BASE_LOGGING_TEST_UTIL_H_
#define BASE_LOGGING_TEST_UTIL_H_

#include <stddef.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/logging.h"
#include "tavotable_config.h"

namespace logging {
namespace test {

// What the path of a source file begins with in records and in the defining
// file of a flag: nothing in the Linux build, the name of the root folder and
// "/" in the macOS build. (TAVO_ROOT_NAME is defined for every test.)
#if defined(TAVO_MACOS_FLAVOUR)
inline const std::string kSourcePrefix = std::string(TAVO_ROOT_NAME) + "/";
#else
inline const std::string kSourcePrefix;
#endif

// Takes every log record written while it lives, through the message
// handler: each is consumed (nothing reaches standard error, and a failed
// fatal check returns instead of stopping the process) and kept with its
// severity, as the logging settings formatted it (prefix, message, newline).
// Captures may nest; the inner one takes the records until it is destroyed,
// and then the outer one again. Records may come from several threads; read
// them once those threads are done.
class LogCapture {
 public:
  struct Record {
    int severity;
    std::string text;
  };

  LogCapture() : outer_(current_) {
    current_ = this;
    SetLogMessageHandler(&Keep);
  }
  ~LogCapture() {
    current_ = outer_;
    SetLogMessageHandler(outer_ != NULL ? &Keep : NULL);
  }

  // The records kept so far, oldest first.
  const std::vector<Record>& records() const { return records_; }

  // The texts of the records kept so far, one after the other.
  std::string text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (size_t i = 0; i < records_.size(); ++i) text += records_[i].text;
    return text;
  }

  // Forgets the records kept so far.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }

  // The records kept so far as "<SEVERITY>: <message>", the first line of
  // each message only and without the prefix; then forgets them.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    for (size_t i = 0; i < records_.size(); ++i) {
      const std::string& text = records_[i].text;
      const size_t start = text.find("] ") + 2;
      taken.push_back(std::string(log_severity_names[records_[i].severity]) + ": " +
                      text.substr(start, text.find('\n', start) - start));
    }
    records_.clear();
    return taken;
  }

  // Whether any record kept so far is FATAL.
  bool HasFatal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < records_.size(); ++i) {
      if (records_[i].severity == LOG_FATAL) return true;
    }
    return false;
  }

 private:
  static bool Keep(int severity, const std::string& text) {
    Record record = {severity, text};
    std::lock_guard<std::mutex> lock(current_->mutex_);
    current_->records_.push_back(record);
    return true;
  }

  static inline LogCapture* current_ = NULL;
  LogCapture* const outer_;
  mutable std::mutex mutex_;  // guards records_
  std::vector<Record> records_;

  DISALLOW_COPY_AND_ASSIGN(LogCapture);
};

}  // namespace test
}  // namespace logging

#endif  // BASE_LOGGING_TEST_UTIL_H_

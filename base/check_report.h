// Failed checks raised by inline code in headers that do not include
// base/logging.h (a header includes only what its declarations need).
//
//   if (!(codec < kUnknown)) {
//     logging::ReportFailedCheck(__FILE__, __LINE__, "codec < kUnknown", "");
//     return;
//   }
//
// The record is the one CHECK(condition) << message makes at file:line.
#ifndef BASE_CHECK_REPORT_H_
#define BASE_CHECK_REPORT_H_

namespace logging {

// Writes the FATAL record "Check failed: " condition ". " message as raised
// at `file`, `line`. Like every fatal check it may return (the host's
// handlers decide); the caller then returns its failure value.
void ReportFailedCheck(const char* file, int line, const char* condition, const char* message);

}  // namespace logging

#endif  // BASE_CHECK_REPORT_H_

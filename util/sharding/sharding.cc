/*
 * Writes the FATAL "not implemented." record, in the form of a failed check, for the file and line
 * its caller passes.
 */
#include "util/sharding/sharding.h"

#include "base/logging.h"

namespace util {

void ShardingPolicy::ReportNotImplemented(const char* file, int line) {
  logging::LogMessage(file, line, logging::LOG_FATAL).stream()
      << "Check failed: false. " << "not implemented.";
}

}  // namespace util

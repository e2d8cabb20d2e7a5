// The one service that glog's symbolizer object needs from its host: its
// diagnostic (a WARNING) goes straight to file descriptor 2 through
// logging::RawLog. Linux build only; hidden, so no glog name is exported.
#include <stdarg.h>
#include <stdio.h>

#include "base/logging.h"

namespace google {

__attribute__((visibility("hidden"), format(printf, 4, 5))) void RawLog__(int severity,
                                                                          const char* file,
                                                                          int line,
                                                                          const char* format, ...);

void RawLog__(int severity, const char*, int, const char* format, ...) {
  // glog's severities are INFO 0, WARNING 1, ERROR 2 and FATAL 3.
  static const int kLevels[] = {logging::LOG_INFO, logging::LOG_WARNING, logging::LOG_ERROR,
                                logging::LOG_FATAL};
  const int level = severity >= 0 && severity < 4 ? kLevels[severity] : logging::LOG_ERROR;
  char message[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof(message), format, ap);
  va_end(ap);
  logging::RawLog(level, message);
}

}  // namespace google

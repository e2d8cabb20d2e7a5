// Reads this process's memory figures from /proc/self/status.
#ifndef BENCH_PROC_STATUS_H_
#define BENCH_PROC_STATUS_H_

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace bench {

// The field `name` of /proc/self/status in KiB ("VmHWM", "VmRSS"), or -1.
inline long ProcStatusKiB(const char* name) {
  FILE* status = fopen("/proc/self/status", "r");
  if (status == NULL) return -1;
  char line[256];
  long kib = -1;
  const size_t length = strlen(name);
  while (fgets(line, sizeof(line), status) != NULL) {
    if (strncmp(line, name, length) == 0 && line[length] == ':') {
      kib = strtol(line + length + 1, NULL, 10);
      break;
    }
  }
  fclose(status);
  return kib;
}

}  // namespace bench

#endif  // BENCH_PROC_STATUS_H_

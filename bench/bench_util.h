// Small helpers shared by the benchmark programs: the clock, medians and this
// process's memory figures.
#ifndef BENCH_BENCH_UTIL_H_
#define BENCH_BENCH_UTIL_H_

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

// Seconds of the monotonic clock.
inline double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The median of the repetitions' values; -1 (not measured) when there is none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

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

#endif  // BENCH_BENCH_UTIL_H_

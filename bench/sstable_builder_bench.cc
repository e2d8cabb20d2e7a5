// Memory and time of a sorted build: one million entries of 10-byte keys
// (added in a scrambled order, so the sort has work to do) and 100-byte values
// (half random bytes, half one repeated byte), block size 4096.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_BENCH=ON
//   cmake --build build/bench --target sstable_builder_bench
//   build/bench/sstable_builder_bench
//
// Each run reports peak_rss_MiB, the peak resident set of the process during
// the build (the kernel's high-water mark, reset before the build), and
// base_rss_MiB, the resident set before it; the raw bytes of the entries are
// raw_MiB. Linux only (reads /proc/self/status).
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "benchmark/benchmark.h"
#include "bench/bench_util.h"
#include "file/sstable/internal/sstable_builder.h"

namespace {

const int kEntries = 1000000;
const size_t kValueSize = 100;

// Resets the kernel's peak resident set of this process to the current one.
void ResetPeakRss() {
  FILE* clear = fopen("/proc/self/clear_refs", "w");
  if (clear == NULL) return;
  fputs("5", clear);
  fclose(clear);
}

void BM_SortedBuild(benchmark::State& state) {
  const std::string path = "/tmp/sstable_builder_bench_" + std::to_string(getpid());
  for (auto _ : state) {
    ResetPeakRss();
    const long base_kib = bench::ProcStatusKiB("VmRSS");
    {
      file::SSTableBuildOption option;
      option.SetPath(path);
      option.SetCompressionCodec(static_cast<int>(state.range(0)));
      option.SetBlockSize(4096);
      file::SingleSSTableBuilder builder(option);
      char key[16];
      std::string value(kValueSize, 'v');
      uint32 random = 2024;
      for (int i = 0; i < kEntries; ++i) {
        // 7919 is prime to 10^6: every number below a million once.
        snprintf(key, sizeof(key), "%010d", static_cast<int>((i * 7919LL) % kEntries));
        for (size_t j = 0; j < kValueSize / 2; ++j) {
          random = random * 1103515245u + 12345u;
          value[j] = static_cast<char>(random >> 24);
        }
        builder.Add(std::string(key, 10), value);
      }
      if (!builder.Flush()) state.SkipWithError("the build failed");
    }
    state.counters["peak_rss_MiB"] = bench::ProcStatusKiB("VmHWM") / 1024.0;
    state.counters["base_rss_MiB"] = base_kib / 1024.0;
    state.counters["raw_MiB"] = kEntries * (10.0 + kValueSize) / (1024.0 * 1024.0);
  }
  remove(path.c_str());
}

BENCHMARK(BM_SortedBuild)
    ->ArgName("codec")
    ->Arg(file::Compression_Codec::kUnCompress)
    ->Arg(file::Compression_Codec::kSnappy)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

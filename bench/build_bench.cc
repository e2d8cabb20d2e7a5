// Table builds against LevelDB's table builder (leveldb::TableBuilder):
// throughput and peak memory above the data, for
//   - in-order input through the C interface (TavoTableBuilderWrite: the
//     record numbers are the keys, so the records arrive in key order),
//     against LevelDB fed the same records in key order, and
//   - shuffled input through file::SingleSSTableBuilder, which must sort,
//     against what a LevelDB user does with such input (LevelDB's builder
//     requires sorted input): keep the records in a vector of (key, value)
//     strings, std::stable_sort it by key, then build; the time of all,
// at 1M and 10M records of 10-byte keys and 100-byte values, codecs none and
// snappy, block size 4096 on both sides, each table synced at the end.
//
// Every measurement runs in a child process of its own, which makes the
// records as it goes (no input held in memory) and reports seconds and the
// growth of its peak resident set during the build; so the memory figure is
// what the builder itself holds. Rows give the median over the repetitions
// and the ratio ours / LevelDB (throughput: above 1 is faster; memory: below
// 1 is smaller).
//
//   bench/table_bench.sh runs it after table_bench, or:
//   build/bench/build_bench --dir=/tmp --reps=3 --max_records=10000000
#include <leveldb/env.h>
#include <leveldb/options.h>
#include <leveldb/table_builder.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/flags.h"
#include "bench/bench_util.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/internal/sstable_extern.h"

DEFINE_string(dir, "/tmp", "directory for the tables built");
DEFINE_int32(reps, 3, "repetitions of each 1M-record measurement (10M rows run once)");
DEFINE_int64(max_records, 10000000, "largest record count measured (1M and 10M by default)");
DEFINE_int64(records, 0, "when not 0, the one record count measured (for profiles)");
DEFINE_string(rows, "all", "the rows measured: all, in_order or shuffled");

namespace {

using bench::Median;
using bench::Now;

constexpr int kBlockSize = 4096;
constexpr size_t kValueSize = 100;
constexpr size_t kValuePool = 1024;


// The records, made on demand: key i is i in ten zero-padded digits (the C
// interface's key of record number i), and its value one of a pool of
// 100-byte values whose second half repeats the first.
class RecordSource {
 public:
  explicit RecordSource(int64_t n) : n_(n), pool_(kValuePool) {
    std::mt19937_64 rng(16);
    for (std::string& v : pool_) {
      v.assign(kValueSize, ' ');
      for (size_t j = 0; j < kValueSize / 2; ++j) v[j] = static_cast<char>(' ' + rng() % 95);
      memcpy(&v[kValueSize / 2], v.data(), kValueSize / 2);
    }
  }
  int64_t size() const { return n_; }
  // Writes the key of number `i` into key[0..9].
  static void Key(int64_t i, char* key) {
    for (int d = 9; d >= 0; --d, i /= 10) key[d] = static_cast<char>('0' + i % 10);
  }
  const std::string& Value(int64_t i) const { return pool_[(i * 2654435761u) % kValuePool]; }
  // The i-th number of a fixed permutation of 0..n-1 (1000003 is a prime
  // that divides no power of ten).
  int64_t Shuffled(int64_t i) const { return (i * 1000003) % n_; }

 private:
  const int64_t n_;
  std::vector<std::string> pool_;
};

// Writes a LevelDB table of `count` records at `path`, record i being what
// `record(i, &key, &value)` gives, in key order; syncs and closes it.
template <typename Record>
bool LevelDbWrite(const std::string& path, bool snappy, int64_t count, Record record) {
  leveldb::Options options;
  options.block_size = kBlockSize;
  options.compression = snappy ? leveldb::kSnappyCompression : leveldb::kNoCompression;
  leveldb::WritableFile* file = nullptr;
  if (!leveldb::Env::Default()->NewWritableFile(path, &file).ok()) return false;
  std::unique_ptr<leveldb::WritableFile> owned(file);
  leveldb::TableBuilder builder(options, file);
  leveldb::Slice key;
  leveldb::Slice value;
  for (int64_t i = 0; i < count; ++i) {
    record(i, &key, &value);
    builder.Add(key, value);
  }
  return builder.Finish().ok() && file->Sync().ok() && file->Close().ok();
}

// The records in key order, as they are made.
bool LevelDbBuild(const RecordSource& r, const std::string& path, bool snappy) {
  char key[10];
  return LevelDbWrite(path, snappy, r.size(),
                      [&](int64_t i, leveldb::Slice* k, leveldb::Slice* v) {
                        RecordSource::Key(i, key);
                        *k = leveldb::Slice(key, sizeof(key));
                        *v = r.Value(i);
                      });
}

// The records in ShuffledBuild's order, kept in a vector reserved to their
// count (which our builder is not told), stably sorted by key, then built.
bool SortThenLevelDbBuild(const RecordSource& r, const std::string& path, bool snappy) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(r.size());
  std::string key(10, '0');
  for (int64_t i = 0; i < r.size(); ++i) {
    const int64_t number = r.Shuffled(i);
    RecordSource::Key(number, &key[0]);
    entries.emplace_back(key, r.Value(number));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::pair<std::string, std::string>& a,
                      const std::pair<std::string, std::string>& b) { return a.first < b.first; });
  return LevelDbWrite(path, snappy, r.size(),
                      [&](int64_t i, leveldb::Slice* k, leveldb::Slice* v) {
                        *k = entries[i].first;
                        *v = entries[i].second;
                      });
}

// In order through the C interface; the builder writes the same keys.
bool CInterfaceBuild(const RecordSource& r, const std::string& path, bool snappy) {
  unlink(path.c_str());
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), snappy ? "kSnappy" : "kUnCompress");
  for (int64_t i = 0; i < r.size(); ++i) {
    const std::string& value = r.Value(i);
    ByteArray record = {const_cast<char*>(value.data()), value.size()};
    if (TavoTableBuilderWrite(builder, &record) != 0) return false;
  }
  TavoTableBuilderBuild(builder);
  return access(path.c_str(), F_OK) == 0;
}

// Shuffled through the sorted builder.
bool ShuffledBuild(const RecordSource& r, const std::string& path, bool snappy) {
  file::SSTableBuildOption option;
  option.SetPath(path);
  option.SetBlockSize(kBlockSize);
  option.SetCompressionCodec(snappy ? file::Compression_Codec::kSnappy
                                    : file::Compression_Codec::kUnCompress);
  file::SingleSSTableBuilder builder(option);
  std::string key(10, '0');
  for (int64_t i = 0; i < r.size(); ++i) {
    const int64_t number = r.Shuffled(i);
    RecordSource::Key(number, &key[0]);
    builder.Add(key, r.Value(number));
  }
  return builder.Flush();
}

typedef bool (*BuildFunction)(const RecordSource& r, const std::string& path, bool snappy);

struct Measurement {
  double seconds = -1;
  long peak_growth_kib = -1;
};

// Runs `build` in a child process; seconds and peak growth, or -1 on failure.
Measurement MeasureInChild(BuildFunction build, int64_t n, const std::string& path, bool snappy) {
  int fds[2];
  Measurement result;
  if (pipe(fds) != 0) return result;
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const RecordSource records(n);
    FILE* clear = fopen("/proc/self/clear_refs", "w");  // peak := current
    if (clear != nullptr) {
      fputs("5", clear);
      fclose(clear);
    }
    const long before = bench::ProcStatusKiB("VmRSS");
    Measurement child;
    const double start = Now();
    const bool ok = build(records, path, snappy);
    child.seconds = ok ? Now() - start : -1;
    child.peak_growth_kib = bench::ProcStatusKiB("VmHWM") - before;
    const ssize_t written = write(fds[1], &child, sizeof(child));
    _exit(written == sizeof(child) ? 0 : 1);
  }
  close(fds[1]);
  if (pid > 0) {
    if (read(fds[0], &result, sizeof(result)) != sizeof(result)) result = Measurement();
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  unlink(path.c_str());
  return result;
}


struct Figures {
  double mrec_per_s = -1;
  double peak_mib = -1;
};

// Alternates ours and the peer's `reps` times; medians of both.
void Measure(BuildFunction ours, BuildFunction peer, int64_t n, bool snappy, int reps,
             Figures* mine, Figures* theirs) {
  std::vector<double> rate[2], peak[2];
  const std::string path[2] = {FLAGS_dir + "/build_bench_ours.sst",
                               FLAGS_dir + "/build_bench_leveldb.ldb"};
  for (int rep = 0; rep < reps; ++rep) {
    for (int side = 0; side < 2; ++side) {
      const Measurement m = MeasureInChild(side == 0 ? ours : peer, n, path[side], snappy);
      if (m.seconds <= 0) continue;
      rate[side].push_back(n / m.seconds / 1e6);
      peak[side].push_back(m.peak_growth_kib / 1024.0);
    }
  }
  mine->mrec_per_s = Median(rate[0]);
  mine->peak_mib = Median(peak[0]);
  theirs->mrec_per_s = Median(rate[1]);
  theirs->peak_mib = Median(peak[1]);
}

std::string Ratio(double ours, double theirs) {
  if (ours < 0 || theirs <= 0) return "-";
  char buf[32];
  snprintf(buf, sizeof(buf), "%.2fx", ours / theirs);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  base::ParseCommandLineFlags(&argc, &argv, true);
  const struct {
    const char* name;
    BuildFunction build;
    const char* peer_name;
    BuildFunction peer;
  } kKinds[] = {{"C interface, in order", CInterfaceBuild, "ldb", LevelDbBuild},
                {"SingleSSTableBuilder, shuffled", ShuffledBuild, "sort+ldb", SortThenLevelDbBuild}};
  std::vector<int64_t> sizes = {1000000, 10000000};
  if (FLAGS_records > 0) sizes.assign(1, FLAGS_records);

  printf("%-32s %9s %-6s %-8s %10s %10s %7s %11s %11s %7s %10s %9s\n", "build", "records",
         "codec", "peer", "ours M/s", "peer M/s", "ratio", "ours MiB", "peer MiB", "ratio",
         "ours B/rec", "data MiB");
  for (const auto& kind : kKinds) {
    const bool in_order = kind.build == CInterfaceBuild;
    if (FLAGS_rows != "all" && (FLAGS_rows == "in_order") != in_order) continue;
    for (const int64_t n : sizes) {
      if (n > FLAGS_max_records && FLAGS_records == 0) continue;
      for (const bool snappy : {false, true}) {
        Figures ours, theirs;
        Measure(kind.build, kind.peer, n, snappy,
                n > 1000000 ? 1 : std::max(1, int{FLAGS_reps}), &ours, &theirs);
        printf("%-32s %9lld %-6s %-8s %10.3f %10.3f %7s %11.1f %11.1f %7s %10.1f %9.1f\n",
               kind.name, static_cast<long long>(n), snappy ? "snappy" : "none", kind.peer_name,
               ours.mrec_per_s,
               theirs.mrec_per_s, Ratio(ours.mrec_per_s, theirs.mrec_per_s).c_str(),
               ours.peak_mib, theirs.peak_mib, Ratio(ours.peak_mib, theirs.peak_mib).c_str(),
               ours.peak_mib * 1048576.0 / n, (10.0 + kValueSize) * n / 1048576.0);
        fflush(stdout);
      }
    }
  }
  return 0;
}

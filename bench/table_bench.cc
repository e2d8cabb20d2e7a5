// The C interface's tables against LevelDB's (leveldb::TableBuilder and
// leveldb::Table), in one process run, the two sides alternating on every
// repetition so that a shared machine's load falls on both alike.
//
//   bash bench/table_bench.sh            (installs LevelDB, builds, runs)
//   build/bench/table_bench [--dir=D] [--records=N] [--reps=R] [--side=ours|leveldb]
//   (the library's own flags; --side runs one library only, for a profiler)
//
// Workloads, for the codecs snappy and none:
//   W1 build: N records (10-digit keys, 100-byte values half compressible)
//      from memory to a complete file synced to disk; block size 4096.
//   W2 random point reads of existing keys (N, uniformly random, through
//      TavoTableRead), warm page cache, block cache of 128 blocks of 4 KiB on
//      both sides.
//   W3 a full forward scan through the C iterator, touching every value.
//   W4 open, the first read (of a random record) and close, measured together
//      over many rounds (a single open is too short to time).
//   W5 random point reads from 8 threads on one open table.
//   memory: the peak resident growth of W1 (each build runs in a child).
// Every figure is the median of --reps repetitions; the two libraries take
// turns within each repetition. The table gives ours / LevelDB per row.
// References: a memcpy of one 4 KiB block, a pread of one 4 KiB block (the
// system call that a block read makes when it does not map the file), the
// floor of an open of an uncompressed table (the data index read with one
// positioned read and one checked pass over its entries: what any reader of
// this layout must do before it trusts the index), and snappy decompression
// of one data block (the ceiling of a snappy scan).
#include <endian.h>
#include <fcntl.h>
#include <leveldb/cache.h>
#include <leveldb/env.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>
#include <leveldb/table.h>
#include <leveldb/table_builder.h>
#include <snappy.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/flags.h"
#include "bench/bench_util.h"
#include "file/sstable/internal/sstable_extern.h"
#include "file/sstable/internal/sstable_internal.h"

DEFINE_string(dir, "/tmp/tavo_table_bench", "directory of the benchmark's table files");
DEFINE_int32(records, 1000000, "records per table");
DEFINE_int32(reps, 3, "repetitions of every workload; each figure is their median");
DEFINE_string(side, "", "run one library only (ours or leveldb), e.g. for a profiler");
DEFINE_string(workloads, "W1,W2,W3,W4,W5",
              "the workloads to run, comma-separated (W2, W3 and W5 read the table W1 built, "
              "or one left by an earlier run)");
DEFINE_string(codecs, "snappy,none", "the codecs to run, comma-separated (snappy, none)");
DEFINE_bool(keep_tables, false, "leave the tables in --dir for a later run of some workloads");

namespace {

using bench::Median;
using bench::Now;

constexpr size_t kBlockSize = 4096;
constexpr int kCacheBlocks = 128;
constexpr int kThreads = 8;
constexpr int kOpens = 1000;

// Whether `name` is one of the comma-separated `list`.
bool Listed(const std::string& list, const std::string& name) {
  return ("," + list + ",").find("," + name + ",") != std::string::npos;
}


// Deterministic records: the keys the C interface forms for record numbers
// 0..n-1 and values of 100 bytes whose second half repeats the first.
struct Records {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  size_t raw_bytes = 0;
};

Records MakeRecords(size_t n) {
  Records r;
  std::mt19937_64 rng(16);
  r.keys.reserve(n);
  r.values.reserve(n);
  char key[24];
  for (size_t i = 0; i < n; ++i) {
    snprintf(key, sizeof(key), "%010zu", i);
    r.keys.emplace_back(key);
    std::string v(100, ' ');
    for (int j = 0; j < 50; ++j) v[j] = static_cast<char>(' ' + rng() % 95);
    memcpy(&v[50], v.data(), 50);
    r.values.push_back(v);
    r.raw_bytes += r.keys.back().size() + v.size();
  }
  return r;
}

std::vector<uint32_t> RandomIndices(size_t count, size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<uint32_t> pick(0, n - 1);
  std::vector<uint32_t> out(count);
  for (auto& i : out) i = pick(rng);
  return out;
}

std::string ReadWholeFile(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[1 << 16];
  size_t got;
  while ((got = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, got);
  fclose(f);
  return out;
}

bool SyncFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Value checksums computed by both sides so that every read value is touched.
inline uint64_t Touch(const char* data, size_t n) {
  return n == 0 ? 0 : n + static_cast<unsigned char>(data[0]) +
                          static_cast<unsigned char>(data[n - 1]);
}

// One library behind the workloads.
class Side {
 public:
  virtual ~Side() {}
  virtual const char* name() const = 0;
  virtual bool available() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  // W1; returns false when the build failed.
  virtual bool Build(const Records& r, const std::string& path, bool snappy) = 0;
  virtual bool Open(const std::string& path) = 0;
  virtual void Close() = 0;
  // Reads record `index` of the open table and returns its Touch.
  virtual uint64_t Read(uint32_t index) = 0;
  // Scans the open table; returns the sum of Touch over all values and sets
  // *count to the number of entries.
  virtual uint64_t Scan(size_t* count) = 0;

 private:
  bool enabled_ = true;
};

class LevelDbSide : public Side {
 public:
  LevelDbSide() : cache_(leveldb::NewLRUCache(kCacheBlocks * kBlockSize)) {}
  ~LevelDbSide() override { Close(); }
  const char* name() const override { return "leveldb"; }

  bool Build(const Records& r, const std::string& path, bool snappy) override {
    leveldb::Options options;
    options.block_size = kBlockSize;
    options.compression = snappy ? leveldb::kSnappyCompression : leveldb::kNoCompression;
    leveldb::WritableFile* file = nullptr;
    if (!leveldb::Env::Default()->NewWritableFile(path, &file).ok()) return false;
    std::unique_ptr<leveldb::WritableFile> owned(file);
    leveldb::TableBuilder builder(options, file);
    for (size_t i = 0; i < r.keys.size(); ++i) builder.Add(r.keys[i], r.values[i]);
    return builder.Finish().ok() && file->Sync().ok() && file->Close().ok();
  }

  bool Open(const std::string& path) override {
    Close();
    uint64_t size = 0;
    leveldb::RandomAccessFile* file = nullptr;
    if (!leveldb::Env::Default()->GetFileSize(path, &size).ok() ||
        !leveldb::Env::Default()->NewRandomAccessFile(path, &file).ok())
      return false;
    file_.reset(file);
    options_.block_cache = cache_.get();
    leveldb::Table* table = nullptr;
    if (!leveldb::Table::Open(options_, file, size, &table).ok()) return false;
    table_.reset(table);
    return true;
  }

  void Close() override {
    table_.reset();
    file_.reset();
  }

  uint64_t Read(uint32_t index) override {
    char key[24];
    snprintf(key, sizeof(key), "%010u", index);
    std::unique_ptr<leveldb::Iterator> it(table_->NewIterator(leveldb::ReadOptions()));
    it->Seek(key);
    if (!it->Valid() || it->key() != leveldb::Slice(key)) return 0;
    std::string value = it->value().ToString();  // what a Get returns
    return Touch(value.data(), value.size());
  }

  uint64_t Scan(size_t* count) override {
    uint64_t sum = 0;
    size_t n = 0;
    std::unique_ptr<leveldb::Iterator> it(table_->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
      leveldb::Slice v = it->value();
      sum += Touch(v.data(), v.size());
      ++n;
    }
    *count = n;
    return sum;
  }

 private:
  std::unique_ptr<leveldb::Cache> cache_;
  leveldb::Options options_;
  std::unique_ptr<leveldb::RandomAccessFile> file_;
  std::unique_ptr<leveldb::Table> table_;
};

// Ours, through the exported C interface only.
class OursSide : public Side {
 public:
  ~OursSide() override { Close(); }
  const char* name() const override { return "ours"; }

  bool Build(const Records& r, const std::string& path, bool snappy) override {
    unlink(path.c_str());
    TavoTableBuilder* builder =
        TavoTableBuilderCreate(path.c_str(), snappy ? "kSnappy" : "kUnCompress");
    for (const std::string& v : r.values) {
      ByteArray record;
      record.data = const_cast<char*>(v.data());
      record.length = v.size();
      if (TavoTableBuilderWrite(builder, &record) != 0) return false;
    }
    TavoTableBuilderBuild(builder);
    return SyncFile(path);
  }

  bool Open(const std::string& path) override {
    Close();
    table_ = TavoTableOpen(path.c_str());
    return table_ != nullptr;
  }

  void Close() override {
    TavoTableClose(table_);
    table_ = nullptr;
  }

  uint64_t Read(uint32_t index) override {
    ByteArray* value = TavoTableRead(table_, index);
    uint64_t t = Touch(value->data, value->length);
    FreeByteArray(value);
    return t;
  }

  uint64_t Scan(size_t* count) override {
    uint64_t sum = 0;
    size_t n = 0;
    TavoIterator* it = TavoTableCreateIterator(table_, 0);
    for (; IteratorHasNext(it); IteratorNext(it)) {
      ByteArray* value = IteratorGetRecord(it);
      sum += Touch(value->data, value->length);
      FreeByteArray(value);
      ++n;
    }
    IteratorDelete(it);
    *count = n;
    return sum;
  }

 private:
  TavoTable* table_ = nullptr;
};


// A build measured in a child process: seconds and the growth of the peak
// resident set over the resident set before the build (records in memory).
struct BuildResult {
  double seconds = -1;
  long peak_growth_kb = -1;
};

BuildResult BuildInChild(Side* side, const Records& r, const std::string& path, bool snappy) {
  int fds[2];
  BuildResult result;
  if (pipe(fds) != 0) return result;
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Resets the peak to the present resident set.
    FILE* f = fopen("/proc/self/clear_refs", "w");
    if (f != nullptr) {
      fputs("5", f);
      fclose(f);
    }
    const long before = bench::ProcStatusKiB("VmRSS");
    BuildResult child;
    const double t0 = Now();
    const bool ok = side->Build(r, path, snappy);
    child.seconds = ok ? Now() - t0 : -1;
    child.peak_growth_kb = bench::ProcStatusKiB("VmHWM") - before;
    ssize_t w = write(fds[1], &child, sizeof(child));
    _exit(w == sizeof(child) ? 0 : 1);
  }
  close(fds[1]);
  if (pid > 0) {
    if (read(fds[0], &result, sizeof(result)) != sizeof(result)) result = BuildResult();
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  return result;
}

struct Row {
  std::string op;
  std::string unit;
  double ours;
  double theirs;  // -1 for a reference row, which has one figure
  bool lower_is_better;
};

std::string Fmt(double v, const char* suffix) {
  if (v < 0) return "-";
  char buf[32];
  snprintf(buf, sizeof(buf), "%.3f%s", v, suffix);
  return buf;
}

void PrintRows(const std::vector<Row>& rows) {
  printf("\n%-40s %12s %12s %8s  %s\n", "operation", "ours", "leveldb", "ratio", "better");
  for (const Row& row : rows) {
    const bool reference = row.theirs < 0;
    const double ratio = row.ours > 0 && row.theirs > 0 ? row.ours / row.theirs : -1;
    printf("%-40s %12s %12s %8s  %s\n", (row.op + " (" + row.unit + ")").c_str(),
           Fmt(row.ours, "").c_str(), Fmt(row.theirs, "").c_str(), Fmt(ratio, "x").c_str(),
           reference ? "" : row.lower_is_better ? "lower" : "higher");
  }
  printf("ratio: ours / leveldb; reference rows give one figure, in the ours column\n");
  fflush(stdout);
}

void PrintLoadAverage(const char* when) {
  double load[3];
  if (getloadavg(load, 3) == 3) {
    printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
  } else {
    printf("load average %s: unknown\n", when);
  }
  fflush(stdout);
}

// The data blocks of an uncompressed table as the record layout (4-byte key
// and value lengths, big-endian, then the bytes) cut at the block size, each
// compressed with snappy.
std::vector<std::string> SnappyBlocks(const Records& r, size_t* raw_total) {
  std::vector<std::string> blocks;
  std::string block;
  *raw_total = 0;
  auto put32 = [&block](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) block.push_back(static_cast<char>(v >> s));
  };
  auto flush = [&]() {
    std::string out;
    snappy::Compress(block.data(), block.size(), &out);
    *raw_total += block.size();
    blocks.push_back(out);
    block.clear();
  };
  for (size_t i = 0; i < r.keys.size(); ++i) {
    put32(r.keys[i].size());
    put32(r.values[i].size());
    block += r.keys[i];
    block += r.values[i];
    if (block.size() >= kBlockSize) flush();
  }
  if (!block.empty()) flush();
  return blocks;
}

// One pass over the data index image [pos, end) that checks each entry (an
// int64 offset, an int32 size, a vint key length and the key) against the
// end and the offsets against each other, with the loads written out as a
// lean reader would: the number of entries, or -1 for an image that does not
// hold up.
long CheckedIndexPass(const char* pos, const char* end) {
  using file::sstable::BlockInfo;
  if (static_cast<size_t>(end - pos) < BlockInfo::kMagicSize ||
      memcmp(pos, BlockInfo::kIndexBlockMagic, BlockInfo::kMagicSize) != 0)
    return -1;
  pos += BlockInfo::kMagicSize;
  long entries = 0;
  int64_t previous = 0;
  while (pos < end) {
    if (end - pos < 13) return -1;
    uint64_t stored;
    memcpy(&stored, pos, sizeof(stored));
    const int64_t offset = static_cast<int64_t>(be64toh(stored));
    // Keys below 128 bytes have a one-byte length.
    const char* key = pos + 13;
    int32 key_size = static_cast<int8_t>(pos[12]);
    if (key_size < 0) {
      key = pos + 12;
      if (!file::sstable::Block::ReadVint(&key, end, &key_size) || key_size < 0) return -1;
    }
    if (key_size > end - key || offset < previous) return -1;
    previous = offset;
    pos = key + key_size;
    ++entries;
  }
  return entries;
}

// The floor of an open of the table `fd` (of `file_size` bytes): rounds per
// second, in thousands, of one positioned read of its data index into a
// buffer kept between rounds and one CheckedIndexPass; -1 when the file has
// no index that holds up.
double OpenFloor(int fd, off_t file_size, int rounds) {
  const int kTrailer = file::sstable::FileTrailer::TrailerSize();
  std::string trailer(kTrailer, '\0');
  if (file_size < kTrailer ||
      pread(fd, &trailer[0], kTrailer, file_size - kTrailer) != kTrailer)
    return -1;
  file::sstable::FileTrailer parsed;
  if (!parsed.FromString(trailer)) return -1;
  const int64 offset = parsed.get_data_index_offset();
  if (offset < 0 || offset > file_size - kTrailer) return -1;
  std::vector<char> index(static_cast<size_t>(file_size - kTrailer - offset));
  const double t0 = Now();
  for (int i = 0; i < rounds; ++i) {
    if (pread(fd, index.data(), index.size(), offset) != static_cast<ssize_t>(index.size()) ||
        CheckedIndexPass(index.data(), index.data() + index.size()) < 0)
      return -1;
  }
  return rounds / (Now() - t0) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  base::SetUsageMessage(
      "runs the table workloads on our tables and LevelDB's, alternating, and prints one "
      "table of medians with the ratio ours / leveldb");
  base::ParseCommandLineFlags(&argc, &argv, true);
  const std::string dir = FLAGS_dir;
  const int reps = FLAGS_reps;
  const std::string only = FLAGS_side;
  if (FLAGS_records <= 0 || reps <= 0 || (!only.empty() && only != "ours" && only != "leveldb")) {
    fprintf(stderr, "table_bench: --records and --reps must be positive, --side ours or "
                    "leveldb\n");
    return 2;
  }
  const size_t n = static_cast<size_t>(FLAGS_records);
  mkdir(dir.c_str(), 0755);
  printf("records %zu, reps %d, directory %s, %u hardware threads\n", n, reps, dir.c_str(),
         std::thread::hardware_concurrency());
  PrintLoadAverage("at start");

  const Records records = MakeRecords(n);
  const std::vector<uint32_t> reads = RandomIndices(n, n, 2);
  printf("raw bytes of keys and values: %.1f MB\n", records.raw_bytes / 1e6);

  OursSide ours;
  LevelDbSide leveldb;
  Side* sides[2] = {&ours, &leveldb};
  for (Side* side : sides)
    if (!only.empty() && only != side->name()) side->set_enabled(false);
  std::vector<Row> rows;
  bool failed = false;

  for (bool snappy : {true, false}) {
    const std::string codec = snappy ? "snappy" : "none";
    if (!Listed(FLAGS_codecs, codec)) continue;
    std::string paths[2];
    for (int s = 0; s < 2; ++s) paths[s] = dir + "/" + sides[s]->name() + "_" + codec + ".tbl";
    std::vector<double> w1[2], mem[2], w2[2], w3[2], w4[2], w5[2];

    // W1 and memory, each build in a child of its own.
    for (int rep = 0; rep < reps && Listed(FLAGS_workloads, "W1"); ++rep) {
      for (int k = 0; k < 2; ++k) {
        const int s = (rep + k) % 2;
        if (!sides[s]->available()) continue;
        BuildResult b = BuildInChild(sides[s], records, paths[s], snappy);
        if (b.seconds < 0) {
          fprintf(stderr, "%s: build failed (%s)\n", sides[s]->name(), codec.c_str());
          failed = true;
          continue;
        }
        w1[s].push_back(n / b.seconds / 1e6);
        mem[s].push_back(b.peak_growth_kb / 1024.0);
      }
    }
    struct stat st[2];
    for (int s = 0; s < 2; ++s) {
      if (!sides[s]->available()) continue;
      if (stat(paths[s].c_str(), &st[s]) != 0) {
        fprintf(stderr, "%s: no table at %s\n", sides[s]->name(), paths[s].c_str());
        return 1;
      }
      ReadWholeFile(paths[s]);  // warms the page cache
      printf("%s %s: %lld bytes\n", sides[s]->name(), codec.c_str(),
             static_cast<long long>(st[s].st_size));
    }

    for (int rep = 0; rep < reps; ++rep) {
      for (int k = 0; k < 2; ++k) {
        const int s = (rep + k) % 2;
        Side* side = sides[s];
        if (!side->available()) continue;
        // W4: open, first read (of a random record) and close; a close
        // can cost as much as an open (unmapping a touched file).
        const double t4 = Now();
        for (int i = 0; i < kOpens && Listed(FLAGS_workloads, "W4"); ++i) {
          if (!side->Open(paths[s]) || side->Read(reads[i % n]) == 0) {
            fprintf(stderr, "%s: open or first read failed\n", side->name());
            return 1;
          }
          side->Close();
        }
        if (Listed(FLAGS_workloads, "W4")) w4[s].push_back(kOpens / (Now() - t4) / 1e3);

        // W2, a fresh table (empty cache) each repetition.
        side->Open(paths[s]);
        uint64_t sum = 0;
        double t0 = Now();
        if (Listed(FLAGS_workloads, "W2")) {
          for (uint32_t i : reads) sum += side->Read(i);
          w2[s].push_back(n / (Now() - t0) / 1e6);
          if (sum == 0) failed = true;
        }

        // W3.
        size_t count = n;
        t0 = Now();
        if (Listed(FLAGS_workloads, "W3")) {
          count = 0;
          sum = side->Scan(&count);
          w3[s].push_back(n / (Now() - t0) / 1e6);
        }
        if (count != n) {
          fprintf(stderr, "%s: scan saw %zu of %zu records\n", side->name(), count, n);
          failed = true;
        }

        // W5: 8 threads, each its own share of random reads.
        std::vector<std::thread> threads;
        const size_t per = n / kThreads;
        t0 = Now();
        for (int t = 0; t < kThreads && Listed(FLAGS_workloads, "W5"); ++t) {
          threads.emplace_back([side, &reads, per, t]() {
            uint64_t s2 = 0;
            for (size_t i = t * per; i < (t + 1) * per; ++i) s2 += side->Read(reads[i]);
            if (s2 == 0) fprintf(stderr, "no value read\n");
          });
        }
        for (auto& th : threads) th.join();
        if (!threads.empty()) w5[s].push_back(per * kThreads / (Now() - t0) / 1e6);
        side->Close();
      }
    }

    // Medians of no repetition (a side not run) are -1 and print as "-".
    auto own_ratio = [](const std::vector<double>& top, const std::vector<double>& bottom) {
      return top.empty() || bottom.empty() ? -1 : Median(top) / Median(bottom);
    };
    rows.push_back({"W1 build " + codec, "M rec/s", Median(w1[0]), Median(w1[1]), false});
    rows.push_back({"W1 peak RSS growth " + codec, "MB", Median(mem[0]), Median(mem[1]), true});
    rows.push_back({"W2 random reads " + codec, "M rec/s", Median(w2[0]), Median(w2[1]), false});
    rows.push_back({"W3 scan " + codec, "M rec/s", Median(w3[0]), Median(w3[1]), false});
    rows.push_back({"W4 open+read+close " + codec, "k/s", Median(w4[0]), Median(w4[1]), false});
    rows.push_back({"W5 8-thread reads " + codec, "M rec/s", Median(w5[0]), Median(w5[1]), false});
    rows.push_back({"W5 8-thread / 1-thread reads " + codec, "x", own_ratio(w5[0], w2[0]),
                    own_ratio(w5[1], w2[1]), false});

    if (!snappy) {
      const int fd = open(paths[0].c_str(), O_RDONLY);
      struct stat file_stat;
      if (fd >= 0 && fstat(fd, &file_stat) == 0 &&
          file_stat.st_size > static_cast<off_t>(kBlockSize)) {
        // The copy of one block that a read may make, from a block in cache.
        const size_t blocks = static_cast<size_t>(file_stat.st_size) / kBlockSize;
        const std::vector<uint32_t> at = RandomIndices(n, blocks, 3);
        std::vector<char> source(64 * kBlockSize, 'x');
        char copy[kBlockSize];
        uint64_t sink = 0;
        std::vector<double> speeds;
        for (int rep = 0; rep < reps; ++rep) {
          const double t0 = Now();
          for (uint32_t b : at) {
            memcpy(copy, &source[(b % 64) * kBlockSize], kBlockSize);
            sink += static_cast<unsigned char>(copy[b % kBlockSize]);
          }
          speeds.push_back(at.size() / (Now() - t0) / 1e6);
        }
        if (sink == 0) failed = true;
        rows.push_back({"ref: memcpy of a 4 KiB block", "M/s", Median(speeds), -1, false});

        // pread of 4 KiB at random block offsets of the uncompressed file,
        // from the page cache.
        char block[kBlockSize];
        speeds.clear();
        for (int rep = 0; rep < reps; ++rep) {
          const double t0 = Now();
          for (uint32_t b : at) {
            if (pread(fd, block, kBlockSize, static_cast<off_t>(b) * kBlockSize) <= 0)
              failed = true;
          }
          speeds.push_back(at.size() / (Now() - t0) / 1e6);
        }
        rows.push_back({"ref: pread of a 4 KiB block", "M/s", Median(speeds), -1, false});

        // The open row of this table judged against its floor.
        speeds.clear();
        for (int rep = 0; rep < reps; ++rep) {
          const double floor = OpenFloor(fd, file_stat.st_size, kOpens);
          if (floor < 0) failed = true;
          speeds.push_back(floor);
        }
        rows.push_back({"ref: open floor (index read + pass)", "k/s", Median(speeds), -1,
                        false});
      }
      if (fd >= 0) close(fd);
    }
  }

  // Snappy decompression of one data block at a time (the ceiling of a
  // snappy scan).
  size_t raw_total = 0;
  const std::vector<std::string> blocks = SnappyBlocks(records, &raw_total);
  std::string out(2 * kBlockSize + 1024, '\0');
  std::vector<double> speeds;
  for (int rep = 0; rep < reps; ++rep) {
    const double t0 = Now();
    for (const std::string& b : blocks) {
      size_t len = 0;
      if (!snappy::GetUncompressedLength(b.data(), b.size(), &len) || len > out.size() ||
          !snappy::RawUncompress(b.data(), b.size(), &out[0]))
        failed = true;
    }
    speeds.push_back(blocks.size() / (Now() - t0) / 1e6);
  }
  rows.push_back({"ref: snappy decompress of a block", "M/s", Median(speeds), -1, false});
  printf("snappy reference: %zu blocks, %.1f MB raw\n", blocks.size(), raw_total / 1e6);

  PrintRows(rows);
  printf("W1 memory target: at most %.1f MB (2 x raw bytes)\n", 2 * records.raw_bytes / 1e6);
  PrintLoadAverage("at end");
  for (int s = 0; s < 2 && !FLAGS_keep_tables; ++s)
    for (const char* codec : {"snappy", "none"})
      unlink((dir + "/" + sides[s]->name() + "_" + codec + ".tbl").c_str());
  return failed ? 1 : 0;
}

// Throughput of each codec against its raw engine call, on blocks of table
// records of 4 KiB (the C interface's block size) and 256 KiB.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_BENCH=ON
//   cmake --build build/bench --target compression_bench
//   build/bench/compression_bench --benchmark_repetitions=15
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//   (one command line; interleaving keeps a shared machine's load from
//   favouring one side of a pair)
//
// Each pair of lines "<codec>/<op>/codec/<size>" and "<codec>/<op>/raw/<size>"
// measures the same bytes; the ratio of their bytes_per_second is the cost
// of the framing.
#include <lzo/lzo1x.h>
#include <snappy.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "base/scoped_ptr.h"
#include "base/string_util.h"
#include "benchmark/benchmark.h"
#include "util/compression/compression.h"

namespace {

// Records as a data block holds them: key length, value length (4 bytes
// each), the key ("user:" and a rising number) and a value of words and
// numbers drawn from a small vocabulary.
std::string Block(size_t size) {
  std::mt19937 rng(2024);
  std::vector<std::string> words;
  for (int i = 0; i < 300; ++i) {
    std::string w;
    for (int n = 3 + rng() % 8; n > 0; --n) w += static_cast<char>('a' + rng() % 26);
    words.push_back(w);
  }
  std::string block;
  for (int id = 100000; block.size() < size; id += 1 + rng() % 3) {
    const std::string key = "user:" + std::to_string(id);
    std::string value = "{\"id\":" + std::to_string(id) + ",\"score\":" +
                        std::to_string(rng() % 100000) + ",\"text\":\"";
    for (int n = 5 + rng() % 20; n > 0; --n) value += words[rng() % words.size()] + " ";
    value += "\"}";
    block += IntToBytes(key.size()) + IntToBytes(value.size()) + key + value;
  }
  block.resize(size);
  return block;
}

// The raw engine calls, with buffers prepared outside the timed loop.
class Raw {
 public:
  virtual ~Raw() {}
  // Compresses `in` into out(); returns the size.
  virtual size_t Compress(const std::string& in) = 0;
  // Restores the raw payload `in` of `n` bytes into out().
  virtual void Uncompress(const std::string& in, size_t n) = 0;
  char* out() { return out_.data(); }

 protected:
  std::vector<char> out_ = std::vector<char>(1 << 20);
};

class RawLzo : public Raw {
 public:
  RawLzo() : work_(LZO1X_1_MEM_COMPRESS) { lzo_init(); }
  size_t Compress(const std::string& in) override {
    lzo_uint n = 0;
    lzo1x_1_compress(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                     reinterpret_cast<unsigned char*>(out()), &n, work_.data());
    return n;
  }
  void Uncompress(const std::string& in, size_t n) override {
    lzo_uint m = n;
    lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                          reinterpret_cast<unsigned char*>(out()), &m, NULL);
  }

 private:
  std::vector<unsigned char> work_;
};

class RawSnappy : public Raw {
 public:
  size_t Compress(const std::string& in) override {
    size_t n = 0;
    snappy::RawCompress(in.data(), in.size(), out(), &n);
    return n;
  }
  void Uncompress(const std::string& in, size_t) override {
    snappy::RawUncompress(in.data(), in.size(), out());
  }
};

class RawZlib : public Raw {
 public:
  size_t Compress(const std::string& in) override {
    uLongf n = out_.size();
    compress(reinterpret_cast<Bytef*>(out()), &n, reinterpret_cast<const Bytef*>(in.data()),
             in.size());
    return n;
  }
  void Uncompress(const std::string& in, size_t n) override {
    uLongf m = n;
    uncompress(reinterpret_cast<Bytef*>(out()), &m, reinterpret_cast<const Bytef*>(in.data()),
               in.size());
  }
};

class RawGzip : public Raw {
 public:
  size_t Compress(const std::string& in) override {
    z_stream s = z_stream();
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = in.size();
    s.next_out = reinterpret_cast<Bytef*>(out());
    s.avail_out = out_.size();
    deflate(&s, Z_FINISH);
    const size_t n = s.total_out;
    deflateEnd(&s);
    return n;
  }
  void Uncompress(const std::string& in, size_t n) override {
    z_stream s = z_stream();
    inflateInit2(&s, 16 + MAX_WBITS);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = in.size();
    s.next_out = reinterpret_cast<Bytef*>(out());
    s.avail_out = n;
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
  }
};

scoped_ptr<Raw> MakeRaw(const std::string& name) {
  if (name == "lzo") return scoped_ptr<Raw>(new RawLzo);
  if (name == "snappy") return scoped_ptr<Raw>(new RawSnappy);
  if (name == "zlib") return scoped_ptr<Raw>(new RawZlib);
  return scoped_ptr<Raw>(new RawGzip);
}

void CodecCompress(benchmark::State& state, std::string name) {
  const std::string in = Block(state.range(0));
  scoped_ptr<util::Compression> codec(util::Compression::GetCompressionAlgorithm(name));
  std::string payload;
  for (auto _ : state) {
    codec->Compress(in, &payload);
    benchmark::DoNotOptimize(payload.data());
  }
  state.SetBytesProcessed(state.iterations() * in.size());
  state.counters["ratio"] = static_cast<double>(in.size()) / payload.size();
}

void CodecUncompress(benchmark::State& state, std::string name) {
  const std::string in = Block(state.range(0));
  scoped_ptr<util::Compression> codec(util::Compression::GetCompressionAlgorithm(name));
  std::string payload, out;
  codec->Compress(in, &payload);
  for (auto _ : state) {
    codec->Uncompress(payload, &out);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != in) state.SkipWithError("codec did not restore the block");
  state.SetBytesProcessed(state.iterations() * in.size());
}

void RawCompress(benchmark::State& state, std::string name) {
  const std::string in = Block(state.range(0));
  scoped_ptr<Raw> raw = MakeRaw(name);
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw->Compress(in));
  }
  state.SetBytesProcessed(state.iterations() * in.size());
}

void RawUncompress(benchmark::State& state, std::string name) {
  const std::string in = Block(state.range(0));
  scoped_ptr<Raw> raw = MakeRaw(name);
  const std::string payload(raw->out(), raw->Compress(in));
  for (auto _ : state) {
    raw->Uncompress(payload, in.size());
    benchmark::DoNotOptimize(raw->out());
  }
  if (std::string(raw->out(), in.size()) != in) state.SkipWithError("raw call failed");
  state.SetBytesProcessed(state.iterations() * in.size());
}

int RegisterAll() {
  for (const char* name : {"lzo", "snappy", "zlib", "gzip"}) {
    const std::string n(name);
    benchmark::RegisterBenchmark((n + "/compress/codec").c_str(), CodecCompress, n)
        ->Arg(4 << 10)->Arg(256 << 10);
    benchmark::RegisterBenchmark((n + "/compress/raw").c_str(), RawCompress, n)
        ->Arg(4 << 10)->Arg(256 << 10);
    benchmark::RegisterBenchmark((n + "/uncompress/codec").c_str(), CodecUncompress, n)
        ->Arg(4 << 10)->Arg(256 << 10);
    benchmark::RegisterBenchmark((n + "/uncompress/raw").c_str(), RawUncompress, n)
        ->Arg(4 << 10)->Arg(256 << 10);
  }
  return 0;
}
const int registered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();

// Decimal conversions of kova_fp against the C library's strtod and
// snprintf("%.17g"), over the same random ordinary doubles.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/kova_fp.h"
#include "benchmark/benchmark.h"

namespace {

// Benchmarks decimal conversion of doubles in both directions with Google Benchmark, timing
// kova_fp's g_fmt and dtoa against snprintf, and kova_fp::strtod against the C library's strtod.
// Every benchmark reads one lazily built array of kValues doubles. Texts17 and TextsShortest
// format that array once into strings, so the parse benchmarks time parsing only. Each loop walks
// its array cyclically with i % kValues.
const int kValues = 4096;

// Doubles of every size an application commonly prints: 1e-8 to 1e12, with
// 17 significant digits, plus short decimals such as 12.5 and 0.001.
const std::vector<double>& Values() {
  // The lambda runs once, on the first call. The vector is never freed, so the returned reference
  // stays valid until exit.
  static std::vector<double>* values = [] {
    std::vector<double>* v = new std::vector<double>;
    // rand_r with its own seed gives the same values on every run, whatever else calls rand.
    unsigned int seed = 1;
    for (int i = 0; i < kValues; ++i) {
      // rand_r / (RAND_MAX + 1.0) lies in [0, 1), so the mantissa lies in [1, 2).
      double mantissa = 1 + rand_r(&seed) / (RAND_MAX + 1.0);
      double scale = 1;
      // e runs from -8 to 12, and each step multiplies by 10 or 0.1 while moving e toward zero.
      // For e = -3, scale is 0.1 * 0.1 * 0.1, close to 0.001 but not exactly.
      for (int e = rand_r(&seed) % 21 - 8; e != 0; e += e > 0 ? -1 : 1) scale *= e > 0 ? 10 : 0.1;
      // Every fourth value is a short decimal from 0 to 99.999; for example, 12500 gives 12.5.
      v->push_back(i % 4 == 0 ? (rand_r(&seed) % 100000) / 1000.0 : mantissa * scale);
    }
    return v;
  }();
  return *values;
}

const std::vector<std::string>& Texts17() {
  static std::vector<std::string>* texts = [] {
    std::vector<std::string>* t = new std::vector<std::string>;
    for (double d : Values()) {
      // A %.17g double with sign and exponent, such as -1.2345678901234567e-308, takes 24
      // characters, which fits in 32.
      char buf[32];
      snprintf(buf, sizeof buf, "%.17g", d);
      t->push_back(buf);
    }
    return t;
  }();
  return *texts;
}

const std::vector<std::string>& TextsShortest() {
  static std::vector<std::string>* texts = [] {
    std::vector<std::string>* t = new std::vector<std::string>;
    for (double d : Values()) {
      char buf[25];
      // The result is copied into a std::string before buf is reused.
      t->push_back(kova_fp::g_fmt(buf, d));
    }
    return t;
  }();
  return *texts;
}

void BM_KovaGFmt(benchmark::State& state) {
  const std::vector<double>& v = Values();
  size_t i = 0;
  char buf[25];
  for (auto _ : state) {
    benchmark::DoNotOptimize(kova_fp::g_fmt(buf, v[i++ % kValues]));
  }
}
BENCHMARK(BM_KovaGFmt);

void BM_KovaDtoaMode0(benchmark::State& state) {
  const std::vector<double>& v = Values();
  size_t i = 0;
  int decpt, sign;
  for (auto _ : state) {
    // freedtoa runs inside the loop, so each iteration also pays for releasing the result.
    char* s = kova_fp::dtoa(v[i++ % kValues], 0, 0, &decpt, &sign, NULL);
    benchmark::DoNotOptimize(s);
    kova_fp::freedtoa(s);
  }
}
BENCHMARK(BM_KovaDtoaMode0);

void BM_KovaDtoaMode2Digits17(benchmark::State& state) {
  const std::vector<double>& v = Values();
  size_t i = 0;
  int decpt, sign;
  for (auto _ : state) {
    // The 17- and 6-digit runs match the snprintf %.17g and %.6g runs below.
    char* s = kova_fp::dtoa(v[i++ % kValues], 2, 17, &decpt, &sign, NULL);
    benchmark::DoNotOptimize(s);
    kova_fp::freedtoa(s);
  }
}
BENCHMARK(BM_KovaDtoaMode2Digits17);

void BM_KovaDtoaMode2Digits6(benchmark::State& state) {
  const std::vector<double>& v = Values();
  size_t i = 0;
  int decpt, sign;
  for (auto _ : state) {
    char* s = kova_fp::dtoa(v[i++ % kValues], 2, 6, &decpt, &sign, NULL);
    benchmark::DoNotOptimize(s);
    kova_fp::freedtoa(s);
  }
}
BENCHMARK(BM_KovaDtoaMode2Digits6);

void BM_LibcSnprintf17g(benchmark::State& state) {
  const std::vector<double>& v = Values();
  size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(snprintf(buf, sizeof buf, "%.17g", v[i++ % kValues]));
  }
}
BENCHMARK(BM_LibcSnprintf17g);

void BM_LibcSnprintf6g(benchmark::State& state) {
  const std::vector<double>& v = Values();
  size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(snprintf(buf, sizeof buf, "%.6g", v[i++ % kValues]));
  }
}
BENCHMARK(BM_LibcSnprintf6g);

void BM_KovaStrtod17Digits(benchmark::State& state) {
  const std::vector<std::string>& t = Texts17();
  size_t i = 0;
  for (auto _ : state) {
    // The kova_fp and libc parse runs read the same strings.
    benchmark::DoNotOptimize(kova_fp::strtod(t[i++ % kValues].c_str(), NULL));
  }
}
BENCHMARK(BM_KovaStrtod17Digits);

void BM_LibcStrtod17Digits(benchmark::State& state) {
  const std::vector<std::string>& t = Texts17();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(::strtod(t[i++ % kValues].c_str(), NULL));
  }
}
BENCHMARK(BM_LibcStrtod17Digits);

void BM_KovaStrtodShortest(benchmark::State& state) {
  const std::vector<std::string>& t = TextsShortest();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kova_fp::strtod(t[i++ % kValues].c_str(), NULL));
  }
}
BENCHMARK(BM_KovaStrtodShortest);

void BM_LibcStrtodShortest(benchmark::State& state) {
  const std::vector<std::string>& t = TextsShortest();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(::strtod(t[i++ % kValues].c_str(), NULL));
  }
}
BENCHMARK(BM_LibcStrtodShortest);

}  // namespace

BENCHMARK_MAIN();

# Example programs, benchmarks and other optional targets.

# Decimal conversion benchmark (Google Benchmark), not built by default:
#   cmake --build <dir> --target kova_fp_bench && <dir>/kova_fp_bench
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET tavotable_sdk_linux)
  add_executable(kova_fp_bench EXCLUDE_FROM_ALL bench/kova_fp_bench.cc)
  target_link_libraries(kova_fp_bench PRIVATE tavotable_sdk_linux benchmark::benchmark)
endif()

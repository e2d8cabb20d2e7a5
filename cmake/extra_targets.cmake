# Example programs, benchmarks and other optional targets.

# Benchmarks: cmake -DTAVO_BUILD_BENCH=ON, then build and run compression_bench,
# kova_fp_bench or sstable_builder_bench (Google Benchmark), or table_bench
# (against LevelDB's tables; bench/table_bench.sh installs LevelDB, builds and
# runs it).
option(TAVO_BUILD_BENCH "Build the benchmarks under bench/" OFF)
if(TAVO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  list(GET TAVO_FLAVOURS 0 bench_flavour)
  add_executable(compression_bench bench/compression_bench.cc)
  target_link_libraries(compression_bench PRIVATE tavotable_sdk_${bench_flavour}
    benchmark::benchmark ZLIB::ZLIB ${SNAPPY_LIBRARY} ${LZO2_LIBRARY})
  add_executable(kova_fp_bench bench/kova_fp_bench.cc)
  target_link_libraries(kova_fp_bench PRIVATE tavotable_sdk_${bench_flavour} benchmark::benchmark)
  add_executable(sstable_builder_bench bench/sstable_builder_bench.cc)
  target_link_libraries(sstable_builder_bench PRIVATE tavotable_sdk_${bench_flavour}
    benchmark::benchmark)
  find_library(LEVELDB_LIBRARY leveldb)
  if(LEVELDB_LIBRARY)
    add_executable(table_bench bench/table_bench.cc)
    target_link_libraries(table_bench PRIVATE tavotable_sdk_${bench_flavour}
      ${LEVELDB_LIBRARY} ${SNAPPY_LIBRARY} Threads::Threads)
  else()
    message(STATUS "LevelDB not found: table_bench is not built")
  endif()
endif()

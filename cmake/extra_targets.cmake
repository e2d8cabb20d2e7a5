# Example programs, benchmarks and other optional targets.

# Benchmarks: cmake -DTAVO_BUILD_BENCH=ON (independent of BUILD_TESTING), then
# build and run compression_bench, kova_fp_bench or sstable_builder_bench
# (Google Benchmark), or table_bench (against LevelDB's tables;
# bench/table_bench.sh installs LevelDB, builds and runs it, then build_bench,
# the builds against LevelDB's table builder).
option(TAVO_BUILD_BENCH "Build the benchmarks under bench/" OFF)
if(TAVO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  list(GET TAVO_FLAVOURS 0 bench_flavour)
  # block_cache_bench: the block caches under eight reading threads.
  add_executable(block_cache_bench bench/block_cache_bench.cc)
  target_link_libraries(block_cache_bench PRIVATE tavotable_sdk_${bench_flavour}
    benchmark::benchmark Threads::Threads)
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
    add_executable(build_bench bench/build_bench.cc)
    target_link_libraries(build_bench PRIVATE tavotable_sdk_${bench_flavour}
      ${LEVELDB_LIBRARY} ${SNAPPY_LIBRARY} Threads::Threads)
  else()
    message(STATUS "LevelDB not found: table_bench and build_bench are not built")
  endif()
endif()

# The C interface from C: the example program and the C test, compiled as C99
# with warnings as errors, so that the header stays plain C.
function(tavo_c_program target source flavour)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE tavotable_sdk_${flavour})
  set_target_properties(${target} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Werror)
endfunction()

# Example program: scripts/build runs build/<config>/examples/tavo_example.
if(PROJECT_IS_TOP_LEVEL AND TARGET tavotable_sdk_linux)
  tavo_c_program(tavo_example examples/tavo_example.c linux)
  set_target_properties(tavo_example PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/examples)
endif()

# The C test of the C interface, once per flavour, and the example against each library.
if(TAVO_TESTING)
  foreach(flavour ${TAVO_FLAVOURS})
    set(c_test file/sstable/internal/sstable_extern_c_test.c)
    set(exe file_sstable_internal_sstable_extern_c_test_${flavour})
    tavo_c_program(${exe} ${c_test} ${flavour})
    add_test(NAME ${flavour}/${c_test} COMMAND ${exe})
    set_tests_properties(${flavour}/${c_test} PROPERTIES LABELS ${flavour} TIMEOUT 600)

    if(flavour STREQUAL "linux")
      set(example_exe tavo_example)
    else()
      set(example_exe tavo_example_${flavour})
      tavo_c_program(${example_exe} examples/tavo_example.c ${flavour})
    endif()
    add_test(NAME ${flavour}/examples/tavo_example.c
             COMMAND ${example_exe} ${CMAKE_CURRENT_BINARY_DIR}/tavo_example_${flavour}.sst)
    set_tests_properties(${flavour}/examples/tavo_example.c PROPERTIES LABELS ${flavour} TIMEOUT 600)
  endforeach()
endif()

# The library's sources and its tests, one file per line, grouped by
# directory and sorted. Paths are relative to the source root. A new module
# or test is added here; per-flavour and load-order lists are in
# cmake/sources.cmake.
set(TAVO_BASE_SOURCES
  base/at_exit.cc
  base/atomicops_internals_linux.cc
  base/debug_util.cc
  base/env.cc
  base/file.cc
  base/flags.cc
  base/flags_access.cc
  base/flags_parser.cc
  base/flags_reporting.cc
  base/hash.cc
  base/kova_fp.cc
  base/kova_fp_bigint.cc
  base/kova_fp_strtod.cc
  base/logging.cc
  base/mutex.cc
  base/net.cc
  base/safe_strerror_posix.cc
  base/string16.cc
  base/string_case.cc
  base/string_number.cc
  base/string_piece.cc
  base/string_printf.cc
  base/string_split.cc
  base/string_util.cc
  base/symbolize_linux.cc
  base/thread_id.cc
  base/time.cc
  base/utf_string_conversion_utils.cc
  base/utf_string_conversions.cc
)
set(TAVO_FILE_SOURCES
  file/anonymous_memory.cc
  file/file.cc
  file/file_base.cc
  file/file_enumerator.cc
  file/file_posix.cc
  file/mapped_file.cc
)
set(TAVO_FILE_SSTABLE_INTERNAL_SOURCES
  file/sstable/internal/block_cache.cc
  file/sstable/internal/block_source.cc
  file/sstable/internal/composited_sstable_builder.cc
  file/sstable/internal/in_memory_sstable.cc
  file/sstable/internal/merged_sstable.cc
  file/sstable/internal/on_disk_sstable.cc
  file/sstable/internal/record_storage.cc
  file/sstable/internal/sharding_sstable_builder.cc
  file/sstable/internal/sstable.cc
  file/sstable/internal/sstable_builder.cc
  file/sstable/internal/sstable_extern.cc
  file/sstable/internal/sstable_internal.cc
  file/sstable/internal/table_temp_file.cc
  file/sstable/internal/table_writer.cc
  file/sstable/internal/unsorted_sstable_builder.cc
)
set(TAVO_FILE_SSTABLE_PUBLIC_SOURCES
  file/sstable/public/sstable_builder.cc
  file/sstable/public/types.cc
)
set(TAVO_UTIL_COMPRESSION_SOURCES
  util/compression/chunk_framing.cc
  util/compression/compression.cc
  util/compression/gzip_compression.cc
  util/compression/lzo_compression.cc
  util/compression/snappy_compression.cc
  util/compression/zlib_compression.cc
)
set(TAVO_UTIL_CACHE_SOURCES
  util/cache/lru_cache.cc
)
set(TAVO_UTIL_REGISTERER_SOURCES
  util/registerer/registerer.cc
)
set(TAVO_UTIL_SHARDING_SOURCES
  util/sharding/finger_sharding.cc
  util/sharding/id_mod_sharding.cc
  util/sharding/id_range_sharding.cc
)
# Every library source, in the directories' order.
set(TAVO_LIBRARY_SOURCES
  ${TAVO_BASE_SOURCES}
  ${TAVO_FILE_SOURCES}
  ${TAVO_FILE_SSTABLE_INTERNAL_SOURCES}
  ${TAVO_FILE_SSTABLE_PUBLIC_SOURCES}
  ${TAVO_UTIL_CACHE_SOURCES}
  ${TAVO_UTIL_COMPRESSION_SOURCES}
  ${TAVO_UTIL_REGISTERER_SOURCES}
  ${TAVO_UTIL_SHARDING_SOURCES}
)
# Unit tests: one program per file and flavour.
set(TAVO_TEST_SOURCES
  # base/
  base/at_exit_test.cc
  base/atomicops_test.cc
  base/callback_spec_test.cc
  base/debug_util_test.cc
  base/env_test.cc
  base/file_test.cc
  base/flags_reporting_test.cc
  base/flags_test.cc
  base/hash_test.cc
  base/kova_fp_test.cc
  base/logging_test.cc
  base/mutex_test.cc
  base/net_test.cc
  base/safe_strerror_posix_test.cc
  base/scoped_ptr_test.cc
  base/shared_ptr_test.cc
  base/singleton_test.cc
  base/string16_test.cc
  base/string_piece_test.cc
  base/string_util_test.cc
  base/time_test.cc
  base/utf_string_conversions_test.cc
  # file/
  file/anonymous_memory_test.cc
  file/file_base_test.cc
  file/file_enumerator_test.cc
  file/mapped_file_test.cc
  file/file_posix_test.cc
  file/file_test.cc
  # file/sstable/internal/
  file/sstable/internal/block_cache_test.cc
  file/sstable/internal/composited_sstable_builder_test.cc
  file/sstable/internal/in_memory_sstable_test.cc
  file/sstable/internal/merged_sstable_test.cc
  file/sstable/internal/on_disk_sstable_test.cc
  file/sstable/internal/record_storage_exit_test.cc
  file/sstable/internal/record_storage_test.cc
  file/sstable/internal/sharding_sstable_builder_test.cc
  file/sstable/internal/sstable_builder_sync_test.cc
  file/sstable/internal/sstable_builder_test.cc
  file/sstable/internal/sstable_extern_interposition_test.cc
  file/sstable/internal/sstable_extern_robustness_test.cc
  file/sstable/internal/sstable_extern_test.cc
  file/sstable/internal/sstable_internal_test.cc
  file/sstable/internal/sstable_test.cc
  file/sstable/internal/table_temp_file_test.cc
  file/sstable/internal/unsorted_sstable_builder_test.cc
  # file/sstable/public/
  file/sstable/public/sstable_builder_test.cc
  file/sstable/public/types_test.cc
  # util/cache/
  util/cache/lru_cache_test.cc
  # util/compression/
  util/compression/chunk_framing_test.cc
  util/compression/compression_test.cc
  util/compression/gzip_compression_test.cc
  util/compression/zlib_compression_test.cc
  # util/gtl/
  util/gtl/stl_util-inl_test.cc
  # util/registerer/
  util/registerer/registerer_test.cc
  # util/sharding/
  util/sharding/finger_sharding_test.cc
  util/sharding/id_mod_sharding_test.cc
  util/sharding/id_range_sharding_test.cc
  util/sharding/sharding_test.cc
)

# The tests among them that start threads: label "threads", run under
# ThreadSanitizer (their tests matching TAVO_THREAD_TEST_FILTER). A file not
# yet in TAVO_TEST_SOURCES is skipped.
set(TAVO_THREAD_TEST_SOURCES
  # base/
  base/kova_fp_test.cc
  base/logging_test.cc
  base/mutex_test.cc
  base/net_test.cc
  base/shared_ptr_test.cc
  base/singleton_test.cc
  # file/
  file/file_test.cc
  file/mapped_file_test.cc
  # file/sstable/internal/
  file/sstable/internal/block_cache_test.cc
  file/sstable/internal/merged_sstable_test.cc
  file/sstable/internal/on_disk_sstable_test.cc
  file/sstable/internal/record_storage_test.cc
  file/sstable/internal/sstable_extern_robustness_test.cc
  file/sstable/internal/sstable_extern_test.cc
  # util/cache/
  util/cache/lru_cache_test.cc
)
# The thread tests' names share this pattern.
set(TAVO_THREAD_TEST_FILTER "*Thread*")

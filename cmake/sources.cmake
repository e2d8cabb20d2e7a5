# Per-flavour and load-order source lists, included by the top-level CMakeLists.txt.
# Paths are relative to the source root.
get_filename_component(tavo_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# Class registrations: their static initialisers run before every other one,
# in this order (sharding policies, then FilePosix).
list(APPEND TAVO_EARLY_SOURCES
  util/sharding/finger_sharding.cc
  util/sharding/id_mod_sharding.cc
  util/sharding/id_range_sharding.cc
  file/file_posix.cc)

# Static-initialisation order of the flags and constants, per flavour. Linux:
# the builders' flags, the table format's reserved keys, the on-disk reader's
# flag, the merged tables' flags, the processor probe, the flag module's own
# flags, the help flags, the logging flags, and last base/env (is_unit_test and
# the build-settings map). macOS: the same without the processor probe, with
# base/env right after the merged tables' flags, before the flag module's own.
# Logging settings, the log mutex, bool and numeric flag variables and the
# flag registry's creation lock are constant-initialised, so every initialiser
# may log and define flags; a string flag is valid once its module's
# initialisers have run.
list(APPEND TAVO_INIT_ORDER_LINUX
  file/sstable/internal/sstable_builder.cc
  file/sstable/internal/sstable_internal.cc
  file/sstable/internal/on_disk_sstable.cc
  file/sstable/internal/merged_sstable.cc
  base/atomicops_internals_linux.cc
  base/flags.cc
  base/flags_reporting.cc
  base/logging.cc
  base/env.cc)
list(APPEND TAVO_INIT_ORDER_SHARED
  file/sstable/internal/sstable_builder.cc
  file/sstable/internal/sstable_internal.cc
  file/sstable/internal/on_disk_sstable.cc
  file/sstable/internal/merged_sstable.cc
  base/env.cc
  base/flags.cc
  base/flags_reporting.cc
  base/logging.cc)

# The macOS build's own modules.
list(APPEND TAVO_MACOS_ONLY_SOURCES base/net.cc)
list(APPEND TAVO_MACOS_ONLY_TESTS base/net_test.cc)

# The Linux build's own modules.
list(APPEND TAVO_LINUX_ONLY_SOURCES
  base/atomicops_internals_linux.cc
  base/symbolize_linux.cc)
list(APPEND TAVO_LINUX_ONLY_TESTS)

# glog's symbolizer names the frames of the Linux build's stack traces. Only
# its symbolize and demangle objects are linked, taken from Debian's
# libgoogle-glog-dev archive (downloaded, never installed), with every glog
# name but google::Symbolize made local.
set(TAVO_GLOG_SYMBOLIZER_OBJECT ${PROJECT_BINARY_DIR}/third_party/glog/glog_symbolizer.o)
add_custom_command(
  OUTPUT ${TAVO_GLOG_SYMBOLIZER_OBJECT}
  COMMAND bash ${tavo_root}/scripts/fetch-glog-symbolizer ${TAVO_GLOG_SYMBOLIZER_OBJECT}
          ${CMAKE_AR} ${CMAKE_LINKER} ${CMAKE_OBJCOPY}
  DEPENDS ${tavo_root}/scripts/fetch-glog-symbolizer
  COMMENT "Extracting glog's symbolizer objects"
  VERBATIM)
add_custom_target(tavo_extra_deps_linux DEPENDS ${TAVO_GLOG_SYMBOLIZER_OBJECT})
list(APPEND TAVO_LINUX_EXTRA_OBJECTS ${TAVO_GLOG_SYMBOLIZER_OBJECT})

# The decimal conversions rely on every floating-point operation being rounded
# on its own: no fused multiply-add contraction.
set_source_files_properties(${tavo_root}/base/kova_fp.cc ${tavo_root}/base/kova_fp_bigint.cc
  ${tavo_root}/base/kova_fp_strtod.cc PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

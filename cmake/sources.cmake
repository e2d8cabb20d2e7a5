# Per-flavour and load-order source lists, included by the top-level CMakeLists.txt.
# Paths are relative to the source root.

# Class registrations: their static initialisers run before every other one.
list(APPEND TAVO_EARLY_SOURCES)

# Static-initialisation order of the flags and constants, per flavour. Linux:
# the builders' flags, the table format's reserved keys, the on-disk reader's
# flag, the merged tables' flags, the processor probe, the flag module's own
# flags, the help flags, the logging flags, and last base/env (is_unit_test and
# the build-settings map). macOS: the same without the processor probe, with
# base/env right after the merged tables' flags, before the flag module's own.
list(APPEND TAVO_INIT_ORDER_LINUX file/sstable/internal/sstable_internal.cc base/env.cc)
list(APPEND TAVO_INIT_ORDER_SHARED file/sstable/internal/sstable_internal.cc base/env.cc)

# The macOS build's own modules.
list(APPEND TAVO_MACOS_ONLY_SOURCES)
list(APPEND TAVO_MACOS_ONLY_TESTS)

# The Linux build's own modules.
list(APPEND TAVO_LINUX_ONLY_SOURCES)
list(APPEND TAVO_LINUX_ONLY_TESTS)

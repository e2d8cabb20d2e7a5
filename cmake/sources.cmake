# Per-flavour and load-order source lists, included by the top-level CMakeLists.txt.
# Paths are relative to the source root.

# Class registrations: their static initialisers run before every other one.
list(APPEND TAVO_EARLY_SOURCES)

# Load order after the class registrations. Static initialisers run in link
# order; a module that defines flags or constants at load goes into these
# lists at its place:
#   Linux: the builders' flags, the table format's reserved file-info keys,
#     the on-disk reader's flag, the merged tables' flags, the processor probe
#     for atomics, the flag module's own flags (with its store of saved
#     arguments), the help flags, the logging flags, and last the is_unit_test
#     flag with the empty build-settings map.
#   macOS: the builders' flags, the table format's keys, the on-disk reader's
#     flag, the merged tables' flags, the is_unit_test flag with the
#     build-settings map, the flag module's own flags, the help flags, the
#     logging flags (no processor probe).
# Logging settings, the log mutex, bool and numeric flag variables and the flag
# registry's creation lock are constant-initialised, so any place in the order
# may log and define flags; string flags are valid once their module's
# initialisers have run.
list(APPEND TAVO_LOAD_ORDER_linux
  base/atomicops_internals_linux.cc
  base/flags.cc
  base/logging.cc)
list(APPEND TAVO_LOAD_ORDER_shared
  base/flags.cc
  base/logging.cc)

# The macOS build's own modules.
list(APPEND TAVO_MACOS_ONLY_SOURCES)
list(APPEND TAVO_MACOS_ONLY_TESTS)

# The Linux build's own modules.
list(APPEND TAVO_LINUX_ONLY_SOURCES base/atomicops_internals_linux.cc)
list(APPEND TAVO_LINUX_ONLY_TESTS)

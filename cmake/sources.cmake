# Per-flavour and load-order source lists, included by the top-level CMakeLists.txt.
# Paths are relative to the source root.

# Class registrations: their static initialisers run before every other one.
list(APPEND TAVO_EARLY_SOURCES)

# The macOS build's own modules.
list(APPEND TAVO_MACOS_ONLY_SOURCES)
list(APPEND TAVO_MACOS_ONLY_TESTS)

# The Linux build's own modules.
list(APPEND TAVO_LINUX_ONLY_SOURCES)
list(APPEND TAVO_LINUX_ONLY_TESTS)

# The decimal conversions rely on every floating-point operation being rounded
# on its own: no fused multiply-add contraction.
set_source_files_properties(base/kova_fp.cc PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

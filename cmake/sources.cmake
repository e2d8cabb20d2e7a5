# Per-flavour and load-order source lists, included by the top-level CMakeLists.txt.
# Paths are relative to the source root.

# Class registrations: their static initialisers run before every other one.
list(APPEND TAVO_EARLY_SOURCES)

# The macOS build's own modules.
list(APPEND TAVO_MACOS_ONLY_SOURCES base/net.cc)
list(APPEND TAVO_MACOS_ONLY_TESTS base/net_test.cc)

# The Linux build's own modules.
list(APPEND TAVO_LINUX_ONLY_SOURCES)
list(APPEND TAVO_LINUX_ONLY_TESTS)

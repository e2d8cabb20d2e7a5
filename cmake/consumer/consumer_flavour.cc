// An outside C++ program built against one flavour's installed headers,
// without any definition of its own: the headers know their flavour.
#include <stdio.h>

#include <string>

#include "base/atomicops.h"
#include "base/byte_order.h"
#include "base/string_util.h"
#include "file/sstable/internal/sstable_extern.h"

#if defined(TAVO_MACOS_FLAVOUR) != TAVO_EXPECT_MACOS_FLAVOUR
#error "the installed headers report the wrong flavour"
#endif

int main() {
  if (SystemKey(42) != "0000000042" || be32toh(htobe32(7)) != 7) {
    fprintf(stderr, "consumer_flavour: unexpected results\n");
    return 1;
  }
  printf("consumer_flavour: ok\n");
  return 0;
}

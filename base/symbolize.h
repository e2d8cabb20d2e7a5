// Names code addresses for stack traces. The Linux build asks glog's
// symbolizer, which reads the symbol tables of the program's own mapped files
// and demangles; the macOS build names nothing.
#ifndef BASE_SYMBOLIZE_H_
#define BASE_SYMBOLIZE_H_

#include <stddef.h>

#include "tavotable_config.h"

#if !defined(TAVO_MACOS_FLAVOUR)
namespace google {
// Defined by glog's symbolizer object, which is linked into this library only
// and never exported (hidden here).
__attribute__((visibility("hidden"))) bool Symbolize(void* pc, char* out, size_t out_size);
}  // namespace google
#endif

namespace base {

// Writes the NUL-terminated name of the function holding `pc` into `out`
// (at most out_size bytes) and returns true; false when it cannot be named.
inline bool SymbolizeAddress(void* pc, char* out, size_t out_size) {
#if defined(TAVO_MACOS_FLAVOUR)
  (void)pc;
  (void)out;
  (void)out_size;
  return false;
#else
  return google::Symbolize(pc, out, out_size);
#endif
}

}  // namespace base

#endif  // BASE_SYMBOLIZE_H_

/*
 * Probes the processor once as the library loads, through a static object whose constructor runs
 * the probe. It fills the flags that Acquire_CompareAndSwap reads to decide on a load fence.
 */
#include "base/atomicops.h"

#include <cpuid.h>
#include <string.h>

struct AtomicOps_x86CPUFeatureStruct AtomicOps_Internalx86CPUFeatures = {false, false};

namespace {

// Reads the vendor, family, model and SSE2 bit of the processor.
void AtomicOps_Internalx86CPUFeaturesInit() {
  unsigned int eax, ebx, ecx, edx;
  __cpuid(0, eax, ebx, ecx, edx);
  char vendor[13];
  memcpy(vendor, &ebx, 4);
  memcpy(vendor + 4, &edx, 4);
  memcpy(vendor + 8, &ecx, 4);
  vendor[12] = '\0';

  __cpuid(1, eax, ebx, ecx, edx);
  int family = (eax >> 8) & 0xf;
  int model = (eax >> 4) & 0xf;
  // Family 15 folds in the extended fields; for example, base model 1 with extended model 2 gives
  // 1 + (2 << 4) = 33, inside the bug's range.
  if (family == 0xf) {
    family += (eax >> 20) & 0xff;
    model += ((eax >> 16) & 0xf) << 4;
  }

  AtomicOps_Internalx86CPUFeatures.has_amd_lock_mb_bug =
      strcmp(vendor, "AuthenticAMD") == 0 && family == 15 && 32 <= model && model <= 63;
  AtomicOps_Internalx86CPUFeatures.has_sse2 = (edx >> 26) & 1;
}

struct AtomicOpsx86Initializer {
  AtomicOpsx86Initializer() { AtomicOps_Internalx86CPUFeaturesInit(); }
};
AtomicOpsx86Initializer g_atomic_ops_x86_initializer;

}  // namespace

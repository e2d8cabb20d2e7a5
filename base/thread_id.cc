#include "base/thread_id.h"

#if defined(__APPLE__)
#include <pthread.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace base {

int32 KernelThreadId() {
#if defined(__APPLE__)
  // pthread_mach_thread_np takes no port reference, unlike mach_thread_self.
  return static_cast<int32>(pthread_mach_thread_np(pthread_self()));
#else
  return static_cast<int32>(syscall(SYS_gettid));
#endif
}

}  // namespace base

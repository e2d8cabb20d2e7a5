// The kernel id of the calling thread: gettid on Linux, the Mach thread port
// on macOS.
#ifndef BASE_THREAD_ID_H_
#define BASE_THREAD_ID_H_

#include "base/basictypes.h"

namespace base {

int32 KernelThreadId();

}  // namespace base

#endif  // BASE_THREAD_ID_H_

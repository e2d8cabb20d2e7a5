/*
 * Checks each atomic operation's return value and stored result on one thread, along with the
 * counter helpers of base/atomic; the processor-probe check exists only in the Linux build.
 */
#include "base/atomicops.h"

#include "base/atomic.h"
#include "gtest/gtest.h"

namespace {

using base::subtle::Atomic64;

TEST(AtomicOpsTest, CompareAndSwapAndExchange) {
  volatile Atomic64 word = 5;
  // A compare-and-swap whose expected value does not match leaves the word as it was and still
  // returns the current value, 5; the matching one stores 9.
  EXPECT_EQ(5, base::subtle::Acquire_CompareAndSwap(&word, 4, 9));
  EXPECT_EQ(5, word);
  EXPECT_EQ(5, base::subtle::Acquire_CompareAndSwap(&word, 5, 9));
  EXPECT_EQ(9, word);
#if !defined(TAVO_MACOS_FLAVOUR)
  EXPECT_EQ(9, base::subtle::NoBarrier_CompareAndSwap(&word, 1, 2));
  EXPECT_EQ(9, word);
  EXPECT_EQ(9, base::subtle::NoBarrier_CompareAndSwap(&word, 9, -1));
  EXPECT_EQ(-1, word);
#endif
  const Atomic64 kBig = 0x123456789abcdef0;
  const Atomic64 before = word;
  EXPECT_EQ(before, base::subtle::NoBarrier_AtomicExchange(&word, kBig));
  EXPECT_EQ(kBig, base::subtle::NoBarrier_Load(&word));
  base::subtle::Release_Store(&word, 7);
  EXPECT_EQ(7, base::subtle::Acquire_Load(&word));
}

TEST(AtomicTest, IncrementAndDecrementReturnTheNewValue) {
  volatile int count = 5;
  // The counters return the value after the change: 5 + 3 is 8, then 9, then 9 - 5 is 4, and they
  // go below zero freely.
  EXPECT_EQ(8, base::AtomicIncrement(&count, 3));
  EXPECT_EQ(8, count);
  EXPECT_EQ(9, base::AtomicIncrement(&count));
  EXPECT_EQ(4, base::AtomicDecrement(&count, 5));
  count = 1;
  EXPECT_EQ(0, base::AtomicDecrement(&count));
  EXPECT_EQ(-2, base::AtomicDecrement(&count, 2));
}

#if !defined(TAVO_MACOS_FLAVOUR)
TEST(AtomicOpsTest, ProcessorProbeRanAtLoad) {
  // Every x86-64 processor has SSE2; the probe runs before main.
  EXPECT_TRUE(AtomicOps_Internalx86CPUFeatures.has_sse2);
}
#endif

}  // namespace

/*
 * Checks AnonymousMemory::Map around the kLargePageRun threshold: each run reads as zeros, takes
 * writes over its whole length, and is either exactly the size asked or whole 2 MiB pages from a 2
 * MiB boundary. Refused sizes give null.
 */
#include "file/anonymous_memory.h"

#include <stdint.h>
#include <string.h>

#include <string>

#include "base/scoped_ptr.h"
#include "gtest/gtest.h"

namespace file {
namespace {

TEST(AnonymousMemoryTest, RunsAreZeroedWritableAndAsLargeAsAsked) {
  // The last size, 20 MiB plus 12345 bytes, is rounded up to 11 large pages, 22 MiB.
  const size_t kSizes[] = {1, 4096, 100000, AnonymousMemory::kLargePageRun - 1,
                           AnonymousMemory::kLargePageRun, AnonymousMemory::kLargePageRun + 1,
                           (20 << 20) + 12345};
  for (const size_t size : kSizes) {
    SCOPED_TRACE(size);
    scoped_ptr<AnonymousMemory> memory(AnonymousMemory::Map(size));
    ASSERT_TRUE(memory.get() != NULL);
    ASSERT_GE(memory->size(), size);
    char* const data = memory->data();
    // Zeros at both ends and in the middle, and every byte writable.
    EXPECT_EQ(0, data[0]);
    EXPECT_EQ(0, data[size / 2]);
    EXPECT_EQ(0, data[memory->size() - 1]);
    memset(data, 0x5a, memory->size());
    EXPECT_EQ(0x5a, data[memory->size() - 1]);
    if (size >= AnonymousMemory::kLargePageRun) {
      // Whole large pages from a large-page boundary.
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % (2 << 20));
      EXPECT_EQ(0u, memory->size() % (2 << 20));
      EXPECT_LT(memory->size() - size, static_cast<size_t>(2 << 20));
    } else {
      EXPECT_EQ(size, memory->size());
    }
  }
}

TEST(AnonymousMemoryTest, RefusedSizesGiveNull) {
  EXPECT_TRUE(AnonymousMemory::Map(0) == NULL);
  // SIZE_MAX fails Map's overflow guard; SIZE_MAX / 2 passes it, so its null comes from the
  // refused mapping.
  EXPECT_TRUE(AnonymousMemory::Map(SIZE_MAX) == NULL);
  EXPECT_TRUE(AnonymousMemory::Map(SIZE_MAX / 2) == NULL);
}

}  // namespace
}  // namespace file

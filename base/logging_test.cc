#include "base/logging.h"

#include <string>

#include "gtest/gtest.h"

namespace {

#if defined(TAVO_MACOS_FLAVOUR)
const std::string kSourcePrefix = std::string(TAVO_ROOT_NAME) + "/";
#else
const std::string kSourcePrefix;
#endif

std::string* g_captured = NULL;

bool CaptureHandler(int, const std::string& str) {
  g_captured->append(str);
  return true;
}

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_captured = &captured_;
    logging::SetLogMessageHandler(&CaptureHandler);
    logging::SetLogItems(false, false, false, false, false);
  }
  void TearDown() override {
    logging::SetLogMessageHandler(NULL);
    logging::SetLogItems(false, true, true, true, false);
    g_captured = NULL;
  }
  std::string captured_;
};

TEST_F(LoggingTest, RecordWithAllItemsOff) {
  LOG(WARNING) << "hello";
  EXPECT_EQ("[WARNING:" + kSourcePrefix + "base/logging_test.cc(" + std::to_string(__LINE__ - 1) +
                ")] hello\n",
            captured_);
}

TEST_F(LoggingTest, ComparisonCheckText) {
  int try_time = 9;
  CHECK_LT(++try_time, 10);
  EXPECT_NE(std::string::npos,
            captured_.find("Check failed: ++try_time < 10 (10 vs. 10)"));
}

TEST(LoggingDeathTest, FailedCheckStopsTheProcess) {
  EXPECT_DEATH({ CHECK(1 == 2) << "boom"; }, "Check failed: 1 == 2. boom");
}

}  // namespace

/*
 * Tests AtExitManager by having each callback append one character to a shared string, so the
 * order and number of runs read as text such as "CBA". The tests cover reverse-order running on
 * destruction, ProcessCallbacksNow emptying the stack, a shadowing manager handing back to the
 * outer one, and misuse, both where failed checks return and where they end the process.
 */
#include "base/at_exit.h"

#include <string>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

namespace {

// Every test shares this string, so each one clears it first.
std::string g_order;

void Append(void* param) { g_order += *static_cast<const char*>(param); }

const char kA = 'A', kB = 'B', kC = 'C';
// Callback parameters are void*, so the address of a constant character is passed with const cast
// away; Append only reads through it.
void* Param(const char& c) { return const_cast<char*>(&c); }

TEST(AtExitTest, CallbacksRunInReverseOrderOnce) {
  g_order.clear();
  {
    base::AtExitManager manager;
    base::AtExitManager::RegisterCallback(&Append, Param(kA));
    base::AtExitManager::RegisterCallback(&Append, Param(kB));
    base::AtExitManager::RegisterCallback(&Append, Param(kC));
    EXPECT_EQ("", g_order);
  }
  // Nothing ran before the scope closed; then the stack popped C, B and A, each once.
  EXPECT_EQ("CBA", g_order);
}

TEST(AtExitTest, ProcessCallbacksNowEmptiesTheStack) {
  g_order.clear();
  base::AtExitManager manager;
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("", g_order);
  base::AtExitManager::RegisterCallback(&Append, Param(kA));
  base::AtExitManager::RegisterCallback(&Append, Param(kB));
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("BA", g_order);
  // The first call popped every callback, so this one runs nothing; a new registration then runs
  // alone and appends C.
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("BA", g_order);
  base::AtExitManager::RegisterCallback(&Append, Param(kC));
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("BAC", g_order);
}

class ShadowManager : public base::AtExitManager {
 public:
  ShadowManager() : base::AtExitManager(true) {}
};

TEST(AtExitTest, ShadowManagerRestoresThePreviousOne) {
  g_order.clear();
  {
    base::AtExitManager outer;
    base::AtExitManager::RegisterCallback(&Append, Param(kA));
    {
      ShadowManager inner;
      base::AtExitManager::RegisterCallback(&Append, Param(kB));
    }
    // Destroying the inner manager ran only B. A stays with the outer manager, which is current
    // again, so C is pushed there and runs before A.
    EXPECT_EQ("B", g_order);
    base::AtExitManager::RegisterCallback(&Append, Param(kC));
  }
  EXPECT_EQ("BCA", g_order);
}


TEST(AtExitTest, MisuseReturnsAfterTheFailedCheck) {
  g_order.clear();
  // While the capture exists, failed checks are recorded instead of ending the process, so each
  // misuse returns and its message can be searched for.
  logging::test::LogCapture consume;  // failed checks return
  base::AtExitManager::RegisterCallback(&Append, Param(kA));
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_NE(std::string::npos,
            consume.text().find("Check failed: false. Tried to RegisterCallback without an "
                                    "AtExitManager\n"));
  EXPECT_NE(std::string::npos,
            consume.text().find("Check failed: false. Tried to ProcessCallbacksNow without an "
                                    "AtExitManager\n"));
  {
    base::AtExitManager manager;
    base::AtExitManager::RegisterCallback(NULL, NULL);
    EXPECT_NE(std::string::npos, consume.text().find("Check failed: func. \n"));
  }
  // Neither the callback without a manager nor the null one was kept.
  EXPECT_EQ("", g_order);
}

// Without a capture each failed check is fatal; the second manager fails in its constructor
// because the first is still current.
TEST(AtExitDeathTest, MisuseIsFatal) {
  EXPECT_DEATH(base::AtExitManager::RegisterCallback(&Append, NULL),
               "Check failed: false\\. Tried to RegisterCallback without an AtExitManager");
  EXPECT_DEATH(base::AtExitManager::ProcessCallbacksNow(),
               "Check failed: false\\. Tried to ProcessCallbacksNow without an AtExitManager");
  EXPECT_DEATH(
      {
        base::AtExitManager first;
        base::AtExitManager second;
      },
      "Check failed: !g_top_manager\\. ");
  EXPECT_DEATH(
      {
        base::AtExitManager manager;
        base::AtExitManager::RegisterCallback(NULL, NULL);
      },
      "Check failed: func\\. ");
}

}  // namespace

/*
 * Checks the build-settings table only through its public functions, and checks that the
 * is_unit_test flag is registered with the expected type, help, default and defining file and is
 * read live by base::is_unit_test().
 */
#include "base/env.h"

#include <string>
#include <utility>
#include <vector>

#include "base/flags.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

DECLARE_bool(is_unit_test);

namespace {

using logging::test::kSourcePrefix;

typedef std::vector<std::pair<std::string, std::string> > Pairs;

// One test: the table is process-wide, and its empty start is part of what
// is checked.
TEST(BuildingEnvTest, TableOfSettings) {
  // The sentinel shows that a failed lookup leaves the output untouched.
  std::string value = "caller's";
  EXPECT_FALSE(base::GetBuildingEnv("target", &value));
  EXPECT_EQ("caller's", value);
  // Pre-filled so the test proves that listing replaces the vector's contents rather than
  // appending to them.
  Pairs pairs = {{"stale", "pair"}};
  base::ListBuildingEnvs(&pairs);
  EXPECT_TRUE(pairs.empty());

  base::SetBuildingEnv("target", "first");
  base::SetBuildingEnv("target", "second");
  base::SetBuildingEnv("b", "2");
  // Upper-case 'B' sorts before 'b' in byte order, and the empty key sorts before both, which
  // fixes the order expected below.
  base::SetBuildingEnv("B", "upper");
  base::SetBuildingEnv("", "empty key");
  EXPECT_TRUE(base::GetBuildingEnv("target", &value));
  EXPECT_EQ("second", value);
  // Keys are case-sensitive, and the failed lookup keeps the earlier "second".
  EXPECT_FALSE(base::GetBuildingEnv("Target", &value));
  EXPECT_EQ("second", value);

  pairs = {{"stale", "pair"}};
  base::ListBuildingEnvs(&pairs);
  EXPECT_EQ(Pairs({{"", "empty key"}, {"B", "upper"}, {"b", "2"}, {"target", "second"}}), pairs);
}

TEST(UnitTestFlagTest, RegisteredAndRead) {
  std::vector<base::CommandLineFlagInfo> flags;
  base::GetAllFlags(&flags);
  const base::CommandLineFlagInfo* info = NULL;
  for (const base::CommandLineFlagInfo& flag : flags) {
    if (flag.name == "is_unit_test") info = &flag;
  }
  ASSERT_TRUE(info != NULL);
  EXPECT_EQ("bool", info->type);
  EXPECT_EQ("", info->description);
  EXPECT_EQ("false", info->default_value);
  // The registered file is __FILE__ of env.cc, which carries the build's source prefix.
  EXPECT_EQ(kSourcePrefix + "base/env.cc", info->filename);

  EXPECT_FALSE(base::is_unit_test());
  FLAGS_is_unit_test = true;
  EXPECT_TRUE(base::is_unit_test());
  // Put back so later tests see the default.
  FLAGS_is_unit_test = false;
}

}  // namespace

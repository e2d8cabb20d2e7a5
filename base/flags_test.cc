#include "base/flags.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/logging.h"
#include "gtest/gtest.h"

// Read by a static constructor that runs before the definitions below: the
// bool and numeric flags must already hold their defaults.
struct EarlyReader {
  EarlyReader();
  bool b;
  int32 i;
  int64 l;
  uint64 u;
  double d;
};
extern EarlyReader g_early_reader;

DECLARE_bool(test_bool);
DECLARE_int32(test_int32);
DECLARE_int64(test_int64);
DECLARE_uint64(test_uint64);
DECLARE_double(test_double);
DECLARE_string(test_string);
DECLARE_string(flagfile);

EarlyReader::EarlyReader()
    : b(FLAGS_test_bool),
      i(FLAGS_test_int32),
      l(FLAGS_test_int64),
      u(FLAGS_test_uint64),
      d(FLAGS_test_double) {}
EarlyReader g_early_reader;

DEFINE_bool(test_bool, true, "a bool");
DEFINE_int32(test_int32, -7, "an int32");
DEFINE_int64(test_int64, -9223372036854775807 - 1, "an int64");
DEFINE_uint64(test_uint64, 18446744073709551615ull, "a uint64");
DEFINE_double(test_double, 0.1, "a double");
DEFINE_string(test_string, "a default longer than any short-string buffer", "a string");

namespace {

#if defined(TAVO_MACOS_FLAVOUR)
const std::string kSourcePrefix = std::string(TAVO_ROOT_NAME) + "/";
#else
const std::string kSourcePrefix;
#endif

TEST(FlagsTest, DefaultsHoldBeforeAnyConstructor) {
  EXPECT_TRUE(g_early_reader.b);
  EXPECT_EQ(-7, g_early_reader.i);
  EXPECT_EQ(INT64_MIN, g_early_reader.l);
  EXPECT_EQ(UINT64_MAX, g_early_reader.u);
  EXPECT_EQ(0.1, g_early_reader.d);
  EXPECT_EQ("a default longer than any short-string buffer", FLAGS_test_string);
  // The default copies live beside the current values.
  EXPECT_EQ(-7, fLI::FLAGS_notest_int32);
  EXPECT_EQ(-1, FLAGS_v);
  EXPECT_TRUE(FLAGS_enable_addition_info_business_id);
  EXPECT_EQ("", FLAGS_flagfile);
}

const base::CommandLineFlagInfo* Find(const std::vector<base::CommandLineFlagInfo>& all,
                                      const std::string& name) {
  for (const base::CommandLineFlagInfo& info : all) {
    if (info.name == name) return &info;
  }
  return NULL;
}

TEST(FlagsTest, GetAllFlagsDescribesEveryFlag) {
  std::vector<base::CommandLineFlagInfo> all;
  base::GetAllFlags(&all);
  const struct {
    const char* name;
    const char* type;
    const char* description;
    const char* value;
    std::string file;
  } kCases[] = {
      {"test_bool", "bool", "a bool", "true", "base/flags_test.cc"},
      {"test_int32", "int32", "an int32", "-7", "base/flags_test.cc"},
      {"test_int64", "int64", "an int64", "-9223372036854775808", "base/flags_test.cc"},
      {"test_uint64", "uint64", "a uint64", "18446744073709551615", "base/flags_test.cc"},
      {"test_double", "double", "a double", "0.10000000000000001", "base/flags_test.cc"},
      {"test_string", "string", "a string", "a default longer than any short-string buffer",
       "base/flags_test.cc"},
      {"v", "int32", "LOG verbose level.", "-1", "base/logging.cc"},
      {"enable_addition_info_business_id", "bool", "whether enable add business id in log",
       "true", "base/logging.cc"},
      {"flagfile", "string", "load flags from file", "", "base/flags.cc"},
      {"fromenv", "string", "set flags from the environment [use 'export FLAGS_flag1=value']",
       "", "base/flags.cc"},
      {"tryfromenv", "string", "set flags from the environment if present", "",
       "base/flags.cc"},
      {"undefok", "string",
       "comma-separated list of flag names that it is okay to specify on the command line even "
       "if the program does not define a flag with that name.  IMPORTANT: flags in this list "
       "that have arguments MUST use the flag=value format",
       "", "base/flags.cc"},
  };
  for (const auto& c : kCases) {
    const base::CommandLineFlagInfo* info = Find(all, c.name);
    ASSERT_TRUE(info != NULL) << c.name;
    EXPECT_EQ(c.type, info->type) << c.name;
    EXPECT_EQ(c.description, info->description) << c.name;
    EXPECT_EQ(c.value, info->current_value) << c.name;
    EXPECT_EQ(c.value, info->default_value) << c.name;
    EXPECT_EQ(kSourcePrefix + c.file, info->filename) << c.name;
    EXPECT_TRUE(info->is_default) << c.name;
    EXPECT_FALSE(info->has_validator_fn) << c.name;
  }
}

TEST(FlagsTest, GetAllFlagsOrdersByFileThenNameAndKeepsEntries) {
  std::vector<base::CommandLineFlagInfo> all(1);
  all[0].name = "zzz";
  all[0].filename = "";
  base::GetAllFlags(&all);
  ASSERT_GT(all.size(), 12u);
  EXPECT_EQ("zzz", all[0].name);
  for (size_t i = 1; i < all.size(); ++i) {
    const int by_file = strcmp(all[i - 1].filename.c_str(), all[i].filename.c_str());
    EXPECT_TRUE(by_file < 0 || (by_file == 0 && all[i - 1].name < all[i].name))
        << all[i - 1].filename << ":" << all[i - 1].name << " then " << all[i].filename << ":"
        << all[i].name;
  }
  // The flag module's own flags, in name order within their file.
  std::vector<std::string> own;
  for (const base::CommandLineFlagInfo& info : all) {
    if (info.filename == kSourcePrefix + "base/flags.cc") own.push_back(info.name);
  }
  EXPECT_EQ((std::vector<std::string>{"flagfile", "fromenv", "tryfromenv", "undefok"}), own);
}

TEST(FlagsTest, AssignedFlagIsNoLongerDefault) {
  FLAGS_test_int32 = 5;
  std::vector<base::CommandLineFlagInfo> all;
  base::GetAllFlags(&all);
  EXPECT_EQ("5", Find(all, "test_int32")->current_value);
  EXPECT_EQ("-7", Find(all, "test_int32")->default_value);
  EXPECT_FALSE(Find(all, "test_int32")->is_default);
  // Once modified, always modified.
  FLAGS_test_int32 = -7;
  all.clear();
  base::GetAllFlags(&all);
  EXPECT_FALSE(Find(all, "test_int32")->is_default);
}

TEST(FlagsTest, RegistererNormalisesTypeAndHelp) {
  static std::string current("x"), defvalue("x");
  base::FlagRegisterer("test_registered_by_hand", "std::string", NULL, "hand.cc", &current,
                       &defvalue);
  std::vector<base::CommandLineFlagInfo> all;
  base::GetAllFlags(&all);
  const base::CommandLineFlagInfo* info = Find(all, "test_registered_by_hand");
  ASSERT_TRUE(info != NULL);
  EXPECT_EQ("string", info->type);
  EXPECT_EQ("", info->description);
  EXPECT_EQ("hand.cc", info->filename);
}

TEST(FlagsTest, Constants) {
  EXPECT_EQ(19u, strlen(base::kStrippedFlagHelp));
  EXPECT_EQ(std::string("\001\002\003\004 (unknown) \004\003\002\001"), base::kStrippedFlagHelp);
  EXPECT_EQ(0, base::SET_FLAGS_VALUE);
  EXPECT_EQ(1, base::SET_FLAG_IF_DEFAULT);
  EXPECT_EQ(2, base::SET_FLAGS_DEFAULT);
  EXPECT_TRUE(base::commandlineflags_exitfunc == &exit);
}

void ExitThroughHook(int status) {
  fprintf(stderr, "hook called with %d", status);
  fflush(stderr);
  _exit(3);
}

int32 g_other_v = 0, g_other_v_default = 0;

TEST(FlagsDeathTest, DuplicateDefinitionEndsTheProcess) {
  const std::string logging_file = kSourcePrefix + "base/logging.cc";
  EXPECT_EXIT(base::FlagRegisterer("v", "int32", "again", "other/module.cc", &g_other_v,
                                   &g_other_v_default),
              testing::ExitedWithCode(1),
              "ERROR: flag 'v' was defined more than once \\(in files '" + logging_file +
                  "' and 'other/module\\.cc'\\)\\.\n");
  EXPECT_EXIT(base::FlagRegisterer("v", "int32", "again", logging_file.c_str(), &g_other_v,
                                   &g_other_v_default),
              testing::ExitedWithCode(1),
              "ERROR: something wrong with flag 'v' in file '" + logging_file +
                  "'\\.  One possibility: file '" + logging_file +
                  "' is being linked both statically and dynamically into this executable\\.\n");
  EXPECT_EXIT(
      {
        base::commandlineflags_exitfunc = &ExitThroughHook;
        base::FlagRegisterer("v", "int32", "again", "other/module.cc", &g_other_v,
                             &g_other_v_default);
      },
      testing::ExitedWithCode(3), "was defined more than once.*hook called with 1");
}

TEST(FlagsDeathTest, UnknownTypeNameIsFatal) {
  EXPECT_DEATH(base::FlagRegisterer("test_float", "float", "f", "f.cc", &g_other_v,
                                    &g_other_v_default),
               "Assert failed: false\\. ");
}

}  // namespace

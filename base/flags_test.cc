/*
 * Tests the flag library against flags defined in this file and in the logging and flag modules.
 * The tests cover static registration, listing through GetAllFlags, argument parsing and
 * reordering, flag files, environment readers, access by name, validators, FlagSaver and saved
 * argv. FlagParseTest swaps the exit hook for RecordExit, which records the status and returns, so
 * error paths run to their end in-process, and its saver_ member puts every flag back after each
 * test. The death tests run in child processes: some to watch the process end, the
 * FlagArgvDeathTest ones to get a process where no argv has been saved yet.
 */
#include "base/flags.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/flags_reporting.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

// Read by a static constructor that runs before the definitions below: the
// bool and numeric flags must already hold their defaults.
struct EarlyReader {
  // Copies the flag variables while globals are still being constructed, so that
  // DefaultsHoldBeforeAnyConstructor can check what they held then.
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

// Within one translation unit, dynamic initialization follows definition order, so this
// constructor runs before any registration code from the DEFINE_ lines below; the values it reads
// can only come from storage that was set without running code.
EarlyReader::EarlyReader()
    : b(FLAGS_test_bool),
      i(FLAGS_test_int32),
      l(FLAGS_test_int64),
      u(FLAGS_test_uint64),
      d(FLAGS_test_double) {}
// Must stay above the DEFINE_ lines; moved below them, the test would read values that
// registration had already set up and would prove nothing.
EarlyReader g_early_reader;

DEFINE_bool(test_bool, true, "a bool");
DEFINE_int32(test_int32, -7, "an int32");
// Written as a subtraction because the literal 9223372036854775808 does not fit in int64; negating
// it directly would not give INT64_MIN.
DEFINE_int64(test_int64, -9223372036854775807 - 1, "an int64");
DEFINE_uint64(test_uint64, 18446744073709551615ull, "a uint64");
DEFINE_double(test_double, 0.1, "a double");
// The string flag is not copied by EarlyReader: a std::string needs a constructor to run, so the
// test only checks it later, at test time.
DEFINE_string(test_string, "a default longer than any short-string buffer", "a string");

namespace {

using logging::test::kSourcePrefix;

// Each of the first five values is the copy taken at static construction; only the string and the
// flags from other files are read while the test runs.
TEST(FlagsTest, DefaultsHoldBeforeAnyConstructor) {
  EXPECT_TRUE(g_early_reader.b);
  EXPECT_EQ(-7, g_early_reader.i);
  EXPECT_EQ(INT64_MIN, g_early_reader.l);
  EXPECT_EQ(UINT64_MAX, g_early_reader.u);
  EXPECT_EQ(0.1, g_early_reader.d);
  EXPECT_EQ("a default longer than any short-string buffer", FLAGS_test_string);
  // The default copies live beside the current values.
  EXPECT_EQ(-7, fLI::FLAGS_notest_int32);
  // These flags come from base/logging.cc and base/flags.cc, as the next test's table records, so
  // their defaults must also be in place before main.
  EXPECT_EQ(-1, FLAGS_v);
  EXPECT_TRUE(FLAGS_enable_addition_info_business_id);
  EXPECT_EQ("", FLAGS_flagfile);
}

// Linear search by exact name; returns a pointer into `all` that stays valid only while the vector
// is not changed, or NULL when no flag has that name.
const base::CommandLineFlagInfo* Find(const std::vector<base::CommandLineFlagInfo>& all,
                                      const std::string& name) {
  for (const base::CommandLineFlagInfo& info : all) {
    if (info.name == name) return &info;
  }
  return NULL;
}

// Every listed flag is still at its default here, so current and default values match and
// is_default holds; other tests restore this through FlagSaver. Doubles print with 17 significant
// digits, so 0.1 shows as 0.10000000000000001. Filenames carry kSourcePrefix.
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

// GetAllFlags appends rather than clearing: the pre-filled "zzz" entry stays at index 0, and the
// sorted flags follow it.
TEST(FlagsTest, GetAllFlagsOrdersByFileThenNameAndKeepsEntries) {
  std::vector<base::CommandLineFlagInfo> all(1);
  all[0].name = "zzz";
  all[0].filename = "";
  base::GetAllFlags(&all);
  // One pre-filled entry plus the twelve flags listed in the previous test gives 13, so more than
  // 12 must come back.
  ASSERT_GT(all.size(), 12u);
  EXPECT_EQ("zzz", all[0].name);
  for (size_t i = 1; i < all.size(); ++i) {
    // Filenames are compared with strcmp and names with operator<, both strictly, so no two
    // entries may share a file and a name.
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

// Direct assignment to FLAGS_test_int32, with no setter call, is still seen as a change; the local
// saver restores both value and mark at scope end.
TEST(FlagsTest, AssignedFlagIsNoLongerDefault) {
  base::FlagSaver saver;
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

// Registration is function-local static, so it happens only the first time the body runs; a second
// registration of the same name would end the process, as DuplicateDefinitionEndsTheProcess shows.
// The storage is static because the registry keeps the pointers.
TEST(FlagsTest, RegistererNormalisesTypeAndHelp) {
  static std::string current("x"), defvalue("x");
  static base::FlagRegisterer registerer("test_registered_by_hand", "std::string", NULL,
                                         "hand.cc", &current, &defvalue);
  std::vector<base::CommandLineFlagInfo> all;
  base::GetAllFlags(&all);
  const base::CommandLineFlagInfo* info = Find(all, "test_registered_by_hand");
  ASSERT_TRUE(info != NULL);
  // The type name "std::string" is stored as "string", and a NULL help text as an empty
  // description.
  EXPECT_EQ("string", info->type);
  EXPECT_EQ("", info->description);
  EXPECT_EQ("hand.cc", info->filename);
}

// Pins the stripped-help marker, the three setting modes and the default exit hook, which the
// reporting code and SetCommandLineOptionWithMode callers rely on.
TEST(FlagsTest, Constants) {
  EXPECT_EQ(19u, strlen(base::kStrippedFlagHelp));
  EXPECT_EQ(std::string("\001\002\003\004 (unknown) \004\003\002\001"), base::kStrippedFlagHelp);
  EXPECT_EQ(0, base::SET_FLAGS_VALUE);
  EXPECT_EQ(1, base::SET_FLAG_IF_DEFAULT);
  EXPECT_EQ(2, base::SET_FLAGS_DEFAULT);
  EXPECT_TRUE(base::commandlineflags_exitfunc == &exit);
}

// Exits with 3 so the death test can tell this hook from the library's own status 1; stderr is
// flushed first because _exit does not flush stdio buffers.
void ExitThroughHook(int status) {
  fprintf(stderr, "hook called with %d", status);
  fflush(stderr);
  _exit(3);
}

// Storage for the second registrations of "v" below; the registration is expected to end the
// process, so these values are never used.
int32 g_other_v = 0, g_other_v_default = 0;

// EXPECT_EXIT runs each statement in a child process, so neither the duplicate registrations nor
// the hook change reach the test process.
TEST(FlagsDeathTest, DuplicateDefinitionEndsTheProcess) {
  const std::string logging_file = kSourcePrefix + "base/logging.cc";
  EXPECT_EXIT(base::FlagRegisterer("v", "int32", "again", "other/module.cc", &g_other_v,
                                   &g_other_v_default),
              testing::ExitedWithCode(1),
              "ERROR: flag 'v' was defined more than once \\(in files '" + logging_file +
                  "' and 'other/module\\.cc'\\)\\.\n");
  // The same name registered again from the same file gets a different message, which suggests a
  // file linked in twice.
  EXPECT_EXIT(base::FlagRegisterer("v", "int32", "again", logging_file.c_str(), &g_other_v,
                                   &g_other_v_default),
              testing::ExitedWithCode(1),
              "ERROR: something wrong with flag 'v' in file '" + logging_file +
                  "'\\.  One possibility: file '" + logging_file +
                  "' is being linked both statically and dynamically into this executable\\.\n");
  // The process still ends with 3 after the message, which shows the duplicate check leaves
  // through commandlineflags_exitfunc with status 1.
  EXPECT_EXIT(
      {
        base::commandlineflags_exitfunc = &ExitThroughHook;
        base::FlagRegisterer("v", "int32", "again", "other/module.cc", &g_other_v,
                             &g_other_v_default);
      },
      testing::ExitedWithCode(3), "was defined more than once.*hook called with 1");
}

// A type name outside the known set ends the process through an assertion rather than through the
// exit hook.
TEST(FlagsDeathTest, UnknownTypeNameIsFatal) {
  EXPECT_DEATH(base::FlagRegisterer("test_float", "float", "f", "f.cc", &g_other_v,
                                    &g_other_v_default),
               "Assert failed: false\\. ");
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsing, flag files, environment, access by name, saver, validators.
// ---------------------------------------------------------------------------

DEFINE_bool(test_switch, false, "a switch");
// Its help mentions "true" and "false", while test_string's does not; of the two, only test_mode
// draws the warning in DidYouReallyMeanIsOnlyAWarning.
DEFINE_string(test_mode, "", "true or false, or anything else");

namespace {

// Every parse in this file passes this program name; the first one saves it.
const char kProgram[] = "/opt/tools/flagtool";

// A mutable argument array as main receives it.
class Args {
 public:
  // Puts kProgram in front, then takes a writable pointer to each copied string and appends a
  // trailing NULL, the way main's argv is laid out. texts_ must not grow once the pointers are
  // taken, because reallocation would leave them dangling.
  explicit Args(const std::vector<std::string>& args) : texts_(args) {
    texts_.insert(texts_.begin(), kProgram);
    for (std::string& t : texts_) pointers_.push_back(&t[0]);
    pointers_.push_back(NULL);
    argc = static_cast<int>(texts_.size());
    argv = pointers_.data();
  }
  // The arguments now visible through argc and argv.
  std::vector<std::string> Visible() const { return std::vector<std::string>(argv, argv + argc); }

  // Passed by address to the parser, which may reorder argv's pointers and lower argc when it
  // removes flags.
  int argc;
  char** argv;

 private:
  // Owns the characters that argv points into; the parser moves only the pointers.
  std::vector<std::string> texts_;
  // The array argv points at; its last slot holds the NULL terminator.
  std::vector<char*> pointers_;
};

// Last status passed to the hook, or -1 when the hook was not called.
int g_exit_status = -1;
// Every status in call order; HelpFlagsActBeforeErrorsAreReported needs this because one parse
// calls the hook twice.
std::vector<int> g_exit_statuses;
// Returns instead of ending the process, so the code under test goes on past its exit call.
void RecordExit(int status) {
  g_exit_status = status;
  g_exit_statuses.push_back(status);
}

std::string Value(const char* name) {
  std::string value = "<none>";
  base::GetCommandLineOption(name, &value);
  return value;
}

// A path of this process's own (both flavours' tests run at once).
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "flags_test_" + std::to_string(getpid()) + "_" + name;
}


// Every test starts from the flags' state before it and puts it back after;
// the exit hook records the status and returns, so that error paths can be
// followed in-process.
class FlagParseTest : public testing::Test {
 protected:
  // Every parse in this fixture thus returns to the test even after an error.
  void SetUp() override {
    base::commandlineflags_exitfunc = &RecordExit;
    g_exit_status = -1;
    g_exit_statuses.clear();
  }
  void TearDown() override {
    // Puts back the library default that the Constants test checks, then removes the files that
    // WriteTempFile recorded. saver_ restores the flags after this, when the fixture is destroyed.
    base::commandlineflags_exitfunc = &exit;
    for (const std::string& path : files_) unlink(path.c_str());
  }

  // Writes a file that the test's end removes; returns its path.
  std::string WriteTempFile(const std::string& name, const std::string& contents) {
    // Each call uses a fixed name under TempPath; writing it again replaces the file's contents.
    const std::string path = TempPath(name);
    FILE* f = fopen(path.c_str(), "w");
    fwrite(contents.data(), 1, contents.size(), f);
    fclose(f);
    // Recorded so TearDown can unlink the file, even when the test fails partway.
    files_.push_back(path);
    return path;
  }

  // Runs a full parse of kProgram and args; returns what it wrote to stderr.
  std::string Parse(Args* args, bool remove_flags, uint32* result = NULL) {
    // Only stderr is captured; the returned text lets each test compare the exact error messages.
    testing::internal::CaptureStderr();
    // The result is the index in the rewritten argv of the first argument left for the program.
    const uint32 r = base::ParseCommandLineFlags(&args->argc, &args->argv, remove_flags);
    if (result) *result = r;
    return testing::internal::GetCapturedStderr();
  }
  // The vector overload never removes flags and drops the result.
  std::string Parse(const std::vector<std::string>& args) {
    Args a(args);
    return Parse(&a, false);
  }

  // Restores every flag's value, default, default mark and validator when the test ends, so tests
  // in this fixture do not see each other's settings.
  base::FlagSaver saver_;
  std::vector<std::string> files_;
};

// Worked example: in the first case flags come first, then "--", then "b" from after it, and the
// moved non-flag "a" goes last, giving [prog, --test_int32=1, --, b, a]. The result is 3, the
// index of "b"; with removal it is 1. A lone "-" counts as a non-flag. A bool flag never takes the
// next argument, so "false" stays behind.
TEST_F(FlagParseTest, MovesNonFlagsBehindFlags) {
  const struct {
    std::vector<std::string> args;
    bool remove_flags;
    uint32 result;
    std::vector<std::string> visible;
  } kCases[] = {
      {{"a", "--test_int32=1", "--", "b"}, false, 3,
       {kProgram, "--test_int32=1", "--", "b", "a"}},
      {{"a", "--test_int32=1", "--", "b"}, true, 1, {kProgram, "b", "a"}},
      {{"x", "-", "-test_int32", "1", "y"}, false, 3,
       {kProgram, "-test_int32", "1", "x", "-", "y"}},
      {{"x", "--test_switch", "false"}, true, 1, {kProgram, "x", "false"}},
      {{}, true, 1, {kProgram}},
  };
  for (const auto& c : kCases) {
    base::FlagSaver saver;
    Args args(c.args);
    uint32 result = 0;
    EXPECT_EQ("", Parse(&args, c.remove_flags, &result));
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.visible, args.Visible());
    EXPECT_EQ(-1, g_exit_status);
  }
  // Any completed parse sets this, and it stays set for the rest of the process.
  EXPECT_TRUE(base::HasCommandLineParsed());
}

// Shows what each spelling stores: hex input is accepted, a value splits at the first '=', the
// last setting wins, and bools accept yes, T and No. "--notest_bool=1" still gives false, and
// nothing after "--" is parsed.
TEST_F(FlagParseTest, ValueForms) {
  const struct {
    std::vector<std::string> args;
    const char* flag;
    const char* value;
  } kCases[] = {
      {{"--test_int32=5"}, "test_int32", "5"},
      {{"-test_int32=5"}, "test_int32", "5"},
      {{"--test_int32", "0x10"}, "test_int32", "16"},
      {{"-test_string", "v"}, "test_string", "v"},
      {{"--test_string="}, "test_string", ""},
      {{"--test_string=a=b"}, "test_string", "a=b"},
      {{"--test_int32=1", "--test_int32=2"}, "test_int32", "2"},
      {{"--test_switch"}, "test_switch", "true"},
      {{"-test_switch=yes"}, "test_switch", "true"},
      {{"--test_switch=T"}, "test_switch", "true"},
      {{"--notest_bool"}, "test_bool", "false"},
      {{"--notest_bool=1"}, "test_bool", "false"},
      {{"--test_bool=No"}, "test_bool", "false"},
      {{"--test_switch", "false"}, "test_switch", "true"},
      {{"--test_double=0.1"}, "test_double", "0.10000000000000001"},
      {{"--", "--test_int32=5"}, "test_int32", "-7"},
  };
  for (const auto& c : kCases) {
    base::FlagSaver saver;
    EXPECT_EQ("", Parse(c.args)) << c.args[0];
    EXPECT_EQ(c.value, Value(c.flag)) << c.args[0];
    EXPECT_EQ(-1, g_exit_status) << c.args[0];
  }
}

// Errors are gathered across all arguments and printed sorted by flag name, and the hook is called
// once with 1. A valid setting in the same line does not hide the errors. Only two dashes are
// stripped, so "---" leaves a name that starts with '-'. 2147483648 is 2^31 and does not fit
// int32.
TEST_F(FlagParseTest, ErrorsAreReportedTogetherInNameOrder) {
  const struct {
    std::vector<std::string> args;
    const char* errors;
  } kCases[] = {
      {{"--foo", "--bar=1", "-test_int32=2"},
       "ERROR: unknown command line flag 'bar'\n"
       "ERROR: unknown command line flag 'foo'\n"},
      {{"--nonesuch"}, "ERROR: unknown command line flag 'nonesuch'\n"},
      {{"---test_int32=1"}, "ERROR: unknown command line flag '-test_int32'\n"},
      {{"--notest_int32"},
       "ERROR: boolean value (notest_int32) specified for int32 command line flag\n"},
      {{"--test_int32=x", "--test_switch=on"},
       "ERROR: illegal value 'x' specified for int32 flag 'test_int32'\n"
       "ERROR: illegal value 'on' specified for bool flag 'test_switch'\n"},
      {{"--test_int32=2147483648"},
       "ERROR: illegal value '2147483648' specified for int32 flag 'test_int32'\n"},
      {{"value", "--test_string"},
       "ERROR: flag '--test_string' is missing its argument; flag description: a string\n"},
      {{"--foo", "-test_int32"},
       "ERROR: unknown command line flag 'foo'\n"
       "ERROR: flag '-test_int32' is missing its argument; flag description: an int32\n"},
  };
  for (const auto& c : kCases) {
    base::FlagSaver saver;
    g_exit_status = -1;
    EXPECT_EQ(c.errors, Parse(c.args)) << c.args[0];
    EXPECT_EQ(1, g_exit_status) << c.args[0];
  }
}

// When the description is the stripped marker, the missing-argument message leaves out the "flag
// description" part.
TEST_F(FlagParseTest, MissingArgumentQuotesOnlyRealHelp) {
  static std::string current, defvalue;
  static base::FlagRegisterer registerer("test_stripped", "string", base::kStrippedFlagHelp,
                                         "stripped.cc", &current, &defvalue);
  EXPECT_EQ("ERROR: flag '--test_stripped' is missing its argument\n",
            Parse({"--test_stripped"}));
}

// An undefok setting later on the line still excuses earlier unknown names, and those names are
// removed from argv. A second undefok replaces the first, so only "bar" is excused in the third
// case. An illegal value for a defined flag is still an error.
TEST_F(FlagParseTest, UndefokExcusesUndefinedNamesOnly) {
  const struct {
    std::vector<std::string> args;
    const char* errors;
    std::vector<std::string> visible;
  } kCases[] = {
      {{"--foo=1", "--nofoo", "--undefok=foo", "--foo", "1"}, "", {kProgram, "1"}},
      {{"--undefok=test_int32", "--notest_int32"}, "", {kProgram}},
      {{"--undefok=foo", "--undefok=bar", "--foo", "--bar"},
       "ERROR: unknown command line flag 'foo'\n", {kProgram}},
      {{"--undefok=test_int32", "--test_int32=x"},
       "ERROR: illegal value 'x' specified for int32 flag 'test_int32'\n", {kProgram}},
  };
  for (const auto& c : kCases) {
    base::FlagSaver saver;
    Args args(c.args);
    EXPECT_EQ(c.errors, Parse(&args, true)) << c.args[0];
    EXPECT_EQ(c.visible, args.Visible());
  }
}

// The value is stored and the hook is not called; only the text on stderr tells the two string
// flags apart.
TEST_F(FlagParseTest, DidYouReallyMeanIsOnlyAWarning) {
  EXPECT_EQ("Did you really mean to set flag 'test_mode' to the value '-x'?\n",
            Parse({"--test_mode", "-x"}));
  EXPECT_EQ("-x", FLAGS_test_mode);
  EXPECT_EQ("", Parse({"--test_string", "-x"}));
  EXPECT_EQ("-x", FLAGS_test_string);
  EXPECT_EQ(-1, g_exit_status);
}

// ParseCommandLineFlags prints the version and calls the hook with 0 before it reports the unknown
// flag and calls it with 1; the non-help variant skips the version output. ReadFlagsFromString
// also acts on a help flag in its text.
TEST_F(FlagParseTest, HelpFlagsActBeforeErrorsAreReported) {
  for (const bool with_help : {true, false}) {
    base::FlagSaver saver;
    g_exit_statuses.clear();
    Args args({"--version", "--nonesuch"});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    if (with_help) {
      base::ParseCommandLineFlags(&args.argc, &args.argv, true);
    } else {
      base::ParseCommandLineNonHelpFlags(&args.argc, &args.argv, true);
    }
    EXPECT_EQ("ERROR: unknown command line flag 'nonesuch'\n",
              testing::internal::GetCapturedStderr());
    const std::string version = testing::internal::GetCapturedStdout();
    EXPECT_EQ(with_help ? 0 : std::string::npos, version.find(base::GetVersionInfo()));
    EXPECT_EQ(with_help ? std::vector<int>({0, 1}) : std::vector<int>({1}), g_exit_statuses);
  }
  g_exit_statuses.clear();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(base::ReadFlagsFromString("--version\n", NULL, true));
  EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find(base::GetVersionInfo()));
  EXPECT_EQ(std::vector<int>({0}), g_exit_statuses);
}

// A '#' starts a comment only at the start of a line, and leading blanks and tabs are dropped.
// Unknown flags, missing values and "no" forms for non-bools are ignored in a file without any
// message. The final line counts without a newline, and its 100000-character value shows there is
// no line-length cap.
TEST_F(FlagParseTest, FlagFileLines) {
  const std::string path = WriteTempFile(
      "lines", "# a comment\n\n   --test_int32=5\n\t-test_string=a b # not a comment\n"
               "#--test_switch\n--nonesuch=1\n--test_double\n--notest_int32\n"
               "--test_switch\n-test_mode=" + std::string(100000, 'm'));
  EXPECT_EQ("", Parse({"--flagfile=" + path}));
  EXPECT_EQ(5, FLAGS_test_int32);
  EXPECT_EQ("a b # not a comment", FLAGS_test_string);
  EXPECT_TRUE(FLAGS_test_switch);
  EXPECT_EQ(std::string(100000, 'm'), FLAGS_test_mode);
  EXPECT_EQ(-1, g_exit_status);
}

// "\r" stays in the value, so "5\r" fails as an int32 and test_int32 keeps -7. The later line is
// still applied and keeps its "\r".
TEST_F(FlagParseTest, FlagFileCarriageReturnStaysInTheLine) {
  const std::string path = WriteTempFile("cr", "--test_int32=5\r\n--test_string=s\r\n");
  EXPECT_EQ("ERROR: illegal value '5\r' specified for int32 flag 'test_int32'\n",
            Parse({"--flagfile=" + path}));
  EXPECT_EQ(1, g_exit_status);
  EXPECT_EQ(-7, FLAGS_test_int32);
  EXPECT_EQ("s\r", FLAGS_test_string);
}

// Lines without a leading '-' name the programs that the flags after them apply to; flags before
// the first such line apply to all. "beta flagtool" matches, so test_int32 becomes 1, and "gamma"
// does not, so 2 and test_switch are skipped. The full path matches too, but the "flagtool2
// flag*" section is not applied, so test_bool stays true.
TEST_F(FlagParseTest, FlagFileProgramSections) {
  const std::string path = WriteTempFile(
      "sections",
      "--test_string=always\n"
      "alpha\nbeta flagtool\n--test_int32=1\n"
      "gamma\n--test_int32=2\n--test_switch\n"
      "/opt/tools/flagtool\n--test_mode=full\n"
      "flagtool2  flag*\n--test_bool=false\n");
  EXPECT_EQ("", Parse({"--flagfile=" + path}));
  EXPECT_EQ("always", FLAGS_test_string);
  EXPECT_EQ(1, FLAGS_test_int32);
  EXPECT_FALSE(FLAGS_test_switch);
  EXPECT_EQ("full", FLAGS_test_mode);
  EXPECT_TRUE(FLAGS_test_bool);
}

// A comma list is read left to right, so the later file's 2 wins, and a trailing comma is
// accepted.
TEST_F(FlagParseTest, FlagFileLists) {
  const std::string a = WriteTempFile("list_a", "--test_int32=1\n--test_string=a\n");
  const std::string b = WriteTempFile("list_b", "--test_int32=2\n");
  EXPECT_EQ("", Parse({"--flagfile=" + a + "," + b + ","}));
  EXPECT_EQ(2, FLAGS_test_int32);
  EXPECT_EQ("a", FLAGS_test_string);
  // Where flagfile stands decides what wins.
  EXPECT_EQ("", Parse({"--test_int32=3", "--flagfile=" + a, "--test_string=c"}));
  EXPECT_EQ(1, FLAGS_test_int32);
  EXPECT_EQ("c", FLAGS_test_string);
  // Set before the parse, it is read first.
  FLAGS_flagfile = b;
  EXPECT_EQ("", Parse({}));
  EXPECT_EQ(2, FLAGS_test_int32);
  FLAGS_flagfile = "";
  EXPECT_EQ("", Parse({"--flagfile="}));
  EXPECT_EQ(-1, g_exit_status);
}

// An empty entry is an error except after a trailing comma, as FlagFileLists accepts. An entry
// starting with '-' is rejected in both flagfile and undefok lists. Open failures print the path
// and the system error text.
TEST_F(FlagParseTest, BadFlagFileListsAndFiles) {
  const std::string dir = testing::TempDir();
  const std::string missing = TempPath("no_such_file");
  const struct {
    std::string arg;
    std::string error;
  } kCases[] = {
      {"--flagfile=,a", "ERROR: empty flaglist entry\n"},
      {"--flagfile=a,,b", "ERROR: empty flaglist entry\n"},
      {"--flagfile=-a,b", "ERROR: flag \"-a\" begins with '-'\n"},
      {"--undefok=x,-y", "ERROR: flag \"-y\" begins with '-'\n"},
      {"--flagfile=" + missing, missing + ": No such file or directory\n"},
      {"--flagfile=" + dir, dir + ": Is a directory\n"},
  };
  for (const auto& c : kCases) {
    base::FlagSaver saver;
    g_exit_status = -1;
    EXPECT_EQ(c.error, Parse({c.arg})) << c.arg;
    EXPECT_EQ(1, g_exit_status) << c.arg;
  }
}

// Both a file that includes itself and a two-file loop stop at 32 levels, with one error. The
// lines around the nested include are still applied, so test_int32 is 3 and test_switch is set.
TEST_F(FlagParseTest, EndlessFlagFileNestingIsCut) {
  const std::string self = TempPath("self");
  WriteTempFile("self", "--test_int32=3\n--flagfile=" + self + "\n--test_switch\n");
  // ping's path is known before it is written, so pong can name it; writing ping afterwards closes
  // the loop.
  const std::string a = TempPath("ping");
  const std::string b = WriteTempFile("pong", "--flagfile=" + a + "\n");
  WriteTempFile("ping", "--flagfile=" + b + "\n");
  for (const std::string& path : {self, a}) {
    g_exit_status = -1;
    EXPECT_EQ("ERROR: --flagfile nested more than 32 levels deep\n",
              Parse({"--flagfile=" + path}));
    EXPECT_EQ(1, g_exit_status);
  }
  EXPECT_EQ(3, FLAGS_test_int32);
  EXPECT_TRUE(FLAGS_test_switch);
}

// fromenv reads FLAGS_<name> for each listed flag and fails when the variable is missing;
// tryfromenv skips a missing variable. The variables are set outside any saver and are unset by
// hand at the end.
TEST_F(FlagParseTest, Environment) {
  setenv("FLAGS_test_int32", "12", 1);
  setenv("FLAGS_test_string", "from env", 1);
  unsetenv("FLAGS_test_mode");
  {
    base::FlagSaver saver;
    EXPECT_EQ("", Parse({"--fromenv=test_int32,test_string", "--tryfromenv=test_mode"}));
    EXPECT_EQ(12, FLAGS_test_int32);
    EXPECT_EQ("from env", FLAGS_test_string);
    EXPECT_EQ(-1, g_exit_status);
  }

  const struct {
    std::vector<std::string> args;
    const char* errors;
  } kCases[] = {
      {{"--fromenv=test_mode"}, "ERROR: FLAGS_test_mode not found in environment\n"},
      {{"--fromenv=nonesuch"},
       "ERROR: unknown command line flag 'nonesuch' (via --fromenv or --tryfromenv)\n"},
      {{"--tryfromenv=nonesuch", "--undefok=nonesuch"}, ""},
      {{"--tryfromenv=test_bool"}, "ERROR: infinite recursion on environment flag 'fromenv'\n"},
      {{"--fromenv=test_int32"}, "ERROR: illegal value 'x' specified for int32 flag 'test_int32'\n"},
      {{"--fromenv=fromenv"}, "ERROR: --fromenv nested more than 32 levels deep\n"},
  };
  // These values drive the failing cases: test_bool gets "fromenv", test_int32 an illegal value,
  // and FLAGS_fromenv names fromenv itself, which loops until the 32-level limit.
  setenv("FLAGS_test_bool", "fromenv", 1);
  setenv("FLAGS_test_int32", "x", 1);
  setenv("FLAGS_fromenv", "test_string,fromenv", 1);
  for (const auto& c : kCases) {
    base::FlagSaver saver;
    g_exit_status = -1;
    EXPECT_EQ(c.errors, Parse(c.args)) << c.args[0];
    // An empty expected string means a clean parse, where the hook must not be called and the
    // status stays -1.
    EXPECT_EQ(c.errors[0] ? 1 : -1, g_exit_status) << c.args[0];
  }
  unsetenv("FLAGS_test_bool");
  unsetenv("FLAGS_test_int32");
  unsetenv("FLAGS_test_string");
  unsetenv("FLAGS_fromenv");
}

// An unset variable gives the passed default. Hex text works for all three integer readers. A set
// but empty variable gives "" as a string, while the bool reader reports it and calls the hook
// with 1.
TEST_F(FlagParseTest, TypedEnvironmentReaders) {
  const char kVar[] = "TAVO_FLAGS_TEST_VARIABLE";
  unsetenv(kVar);
  EXPECT_TRUE(base::BoolFromEnv(kVar, true));
  EXPECT_EQ(-3, base::Int32FromEnv(kVar, -3));
  EXPECT_EQ(7u, base::Uint64FromEnv(kVar, 7));
  EXPECT_STREQ("d", base::StringFromEnv(kVar, "d"));
  setenv(kVar, "yes", 1);
  EXPECT_TRUE(base::BoolFromEnv(kVar, false));
  setenv(kVar, "0x10", 1);
  EXPECT_EQ(16, base::Int32FromEnv(kVar, 0));
  EXPECT_EQ(16, base::Int64FromEnv(kVar, 0));
  EXPECT_EQ(16u, base::Uint64FromEnv(kVar, 0));
  EXPECT_STREQ("0x10", base::StringFromEnv(kVar, "d"));
  setenv(kVar, "0.5", 1);
  EXPECT_EQ(0.5, base::DoubleFromEnv(kVar, 0));
  setenv(kVar, "", 1);
  EXPECT_STREQ("", base::StringFromEnv(kVar, "d"));
  EXPECT_EQ(-1, g_exit_status);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(base::BoolFromEnv(kVar, true));
  EXPECT_EQ("ERROR: error parsing env variable 'TAVO_FLAGS_TEST_VARIABLE' with value ''\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(1, g_exit_status);
  unsetenv(kVar);
}

// An unknown flag is tolerated. An illegal value makes the call return false and undo the whole
// string, so the earlier "--test_int32=5" line is rolled back to 4. With the last argument true,
// the same error also calls the hook with 1.
TEST_F(FlagParseTest, ReadFlagsFromStringRestoresOnError) {
  EXPECT_TRUE(base::ReadFlagsFromString("--test_int32=4\n--nonesuch=1\n", NULL, false));
  EXPECT_EQ(4, FLAGS_test_int32);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(base::ReadFlagsFromString("--test_int32=5\n--test_double=x\n", NULL, false));
  EXPECT_EQ("ERROR: illegal value 'x' specified for double flag 'test_double'\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(4, FLAGS_test_int32);
  EXPECT_EQ(-1, g_exit_status);
  testing::internal::CaptureStderr();
  base::ReadFlagsFromString("--test_double=x\n", NULL, true);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, g_exit_status);
}

// Both files are written inside the saver's scope with test_int32 at 42. Each file starts with its
// program-name line and leaves out flagfile, so reading it back does not pull in another file.
TEST_F(FlagParseTest, AppendFlagsIntoFileRoundTrip) {
  const std::string path = TempPath("append");
  unlink(path.c_str());
  const std::string other = TempPath("other");
  unlink(other.c_str());
  {
    base::FlagSaver saver;
    FLAGS_test_int32 = 42;
    FLAGS_test_string = "x y";
    FLAGS_flagfile = "/nonexistent";
    ASSERT_TRUE(base::AppendFlagsIntoFile(path, "flagtool"));
    ASSERT_TRUE(base::AppendFlagsIntoFile(other, "othertool"));
  }
  std::string contents;
  {
    FILE* f = fopen(path.c_str(), "r");
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) contents.append(buf, n);
    fclose(f);
  }
  EXPECT_EQ(0u, contents.find("flagtool\n"));
  EXPECT_NE(std::string::npos, contents.find("\n--test_int32=42\n"));
  EXPECT_EQ(std::string::npos, contents.find("--flagfile="));

  // The othertool file leaves test_int32 at -7 even though "othertool" is passed; the flagtool
  // file restores 42, "x y" and an empty flagfile.
  EXPECT_TRUE(base::ReadFromFlagsFile(other, "othertool", true));
  EXPECT_EQ(-7, FLAGS_test_int32);
  EXPECT_TRUE(base::ReadFromFlagsFile(path, "flagtool", true));
  EXPECT_EQ(42, FLAGS_test_int32);
  EXPECT_EQ("x y", FLAGS_test_string);
  EXPECT_EQ("", FLAGS_flagfile);
  unlink(path.c_str());
  unlink(other.c_str());
  // A path in a missing directory makes the call return false without calling the hook.
  EXPECT_FALSE(base::AppendFlagsIntoFile(TempPath("no/such/dir"), NULL));
  EXPECT_EQ(-1, g_exit_status);
}

// Failures return "" and change nothing: a "no" name, an unknown name, a NULL name, an illegal
// value or a NULL value. Success returns "<name> set to <value>\n", with the stored form of the
// value, for example 0.1 as 0.10000000000000001.
TEST_F(FlagParseTest, SetCommandLineOption) {
  EXPECT_EQ("", base::SetCommandLineOption("notest_switch", "1"));
  EXPECT_EQ("", base::SetCommandLineOption("nonesuch", "1"));
  EXPECT_EQ("", base::SetCommandLineOption(NULL, "1"));
  EXPECT_EQ("", base::SetCommandLineOption("test_int32", "x"));
  EXPECT_EQ("", base::SetCommandLineOption("test_int32", NULL));
  EXPECT_EQ(-7, FLAGS_test_int32);
  EXPECT_EQ("test_double set to 0.5\n", base::SetCommandLineOption("test_double", "0.5"));
  EXPECT_EQ("test_double set to 0.10000000000000001\n",
            base::SetCommandLineOption("test_double", "0.1"));

  // Modes.
  EXPECT_EQ("test_int64 set to 3\n",
            base::SetCommandLineOptionWithMode("test_int64", "3", base::SET_FLAG_IF_DEFAULT));
  // The flag is no longer default after the previous call, so the value stays 3 and the reply has
  // no trailing newline.
  EXPECT_EQ("test_int64 set to 3",
            base::SetCommandLineOptionWithMode("test_int64", "4", base::SET_FLAG_IF_DEFAULT));
  // For a changed flag only the default moves, to 5. For test_uint64, never set, the current value
  // follows and is_default stays true.
  EXPECT_EQ("test_int64 set to 5\n",
            base::SetCommandLineOptionWithMode("test_int64", "5", base::SET_FLAGS_DEFAULT));
  base::CommandLineFlagInfo info = base::GetCommandLineFlagInfoOrDie("test_int64");
  EXPECT_EQ("3", info.current_value);
  EXPECT_EQ("5", info.default_value);
  base::SetCommandLineOptionWithMode("test_uint64", "5", base::SET_FLAGS_DEFAULT);
  info = base::GetCommandLineFlagInfoOrDie("test_uint64");
  EXPECT_EQ("5", info.current_value);
  EXPECT_EQ("5", info.default_value);
  EXPECT_TRUE(info.is_default);

  // A flag file set by name is applied at once.
  const std::string path = WriteTempFile("by_name", "--test_string=by name\n");
  // Setting flagfile by name reads the file at once; the reply joins the flagfile line with the
  // lines for the flags it set.
  EXPECT_EQ("flagfile set to " + path + "\ntest_string set to by name\n",
            base::SetCommandLineOption("flagfile", path.c_str()));
  EXPECT_EQ(-1, g_exit_status);
}

// Lookups take exact names only, so "notest_bool" fails and the output is left as it was. An
// unknown name with a NULL output returns false, while a known name with NULL dies in the next
// test.
TEST_F(FlagParseTest, GetCommandLineOptionAndInfo) {
  std::string value = "unchanged";
  EXPECT_FALSE(base::GetCommandLineOption(NULL, &value));
  EXPECT_FALSE(base::GetCommandLineOption("notest_bool", &value));
  EXPECT_EQ("unchanged", value);
  EXPECT_TRUE(base::GetCommandLineOption("test_uint64", &value));
  EXPECT_EQ("18446744073709551615", value);

  base::CommandLineFlagInfo info;
  EXPECT_FALSE(base::GetCommandLineFlagInfo(NULL, &info));
  EXPECT_FALSE(base::GetCommandLineFlagInfo("nonesuch", NULL));
  ASSERT_TRUE(base::GetCommandLineFlagInfo("test_switch", &info));
  EXPECT_EQ("test_switch", info.name);
  EXPECT_EQ("bool", info.type);
  EXPECT_EQ("false", info.current_value);
  EXPECT_EQ(kSourcePrefix + "base/flags_test.cc", info.filename);
}

// No fixture here, so the library's default hook, exit, is active and errors end the child.
TEST(FlagAccessDeathTest, MisuseEndsTheProcess) {
  EXPECT_DEATH(base::GetCommandLineOption("test_int32", NULL), "Assert failed: value\\. ");
  EXPECT_DEATH(base::GetCommandLineFlagInfo("test_int32", NULL), "Assert failed: OUTPUT\\. ");
  EXPECT_EXIT(base::GetCommandLineFlagInfoOrDie("nonesuch"), testing::ExitedWithCode(1),
              "FATAL ERROR: flag name 'nonesuch' doesn't exist\n");
  // _exit(5) marks a failed first call, so status 1 can only come from the second SetUsageMessage.
  EXPECT_EXIT(
      {
        base::SetUsageMessage("usage: flagtool");
        if (strcmp(base::ProgramUsage(), "usage: flagtool") != 0) _exit(5);
        base::SetUsageMessage("again");
      },
      testing::ExitedWithCode(1), "ERROR: SetUsageMessage\\(\\) called twice\n");
  // The default exit hook ends a parse with errors.
  EXPECT_EXIT(
      {
        Args args({"--nonesuch"});
        base::ParseCommandLineFlags(&args.argc, &args.argv, true);
      },
      testing::ExitedWithCode(1), "ERROR: unknown command line flag 'nonesuch'\n");
}

// Checks of a fresh process: nothing saved yet, then one SetArgv.
struct ArgvCase {
  // Arguments to pass to the first SetArgv.
  std::vector<const char*> argv;
  // Expected GetArgv result: the arguments joined with single spaces.
  const char* cmdline;
  // Expected short name: the text after the last '/' of argv[0], empty when it ends in '/'.
  const char* short_name;
  // Expected sum of the joined line's bytes as signed char. Example: "ab" gives 97 + 98 = 195, and
  // "/usr/bin/tool -x a b" gives 1702, two separating spaces included.
  uint32 sum;
};

// Checks the unset state, then makes two SetArgv calls; only the first is kept. It reports through
// its exit status because it runs in a death-test child.
void CheckArgvInFreshProcess(const ArgvCase& c) {
  bool ok = strcmp(base::GetArgv0(), "UNKNOWN") == 0 &&
            strcmp(base::ProgramInvocationName(), "UNKNOWN") == 0 &&
            strcmp(base::ProgramInvocationShortName(), "UNKNOWN") == 0 &&
            strcmp(base::GetArgv(), "") == 0 && base::GetArgvs().empty() &&
            base::GetArgvSum() == 0 && !base::HasCommandLineParsed() &&
            strcmp(base::ProgramUsage(), "Warning: SetUsageMessage() never called") == 0;
  base::SetArgv(static_cast<int>(c.argv.size()), const_cast<const char**>(c.argv.data()));
  const char* other[] = {"other", "args"};
  base::SetArgv(2, other);
  ok = ok && strcmp(base::GetArgv0(), c.argv[0]) == 0 &&
       strcmp(base::ProgramInvocationName(), c.argv[0]) == 0 &&
       strcmp(base::ProgramInvocationShortName(), c.short_name) == 0 &&
       strcmp(base::GetArgv(), c.cmdline) == 0 && base::GetArgvSum() == c.sum &&
       base::GetArgvs() == std::vector<std::string>(c.argv.begin(), c.argv.end());
  _exit(ok ? 0 : 1);
}

// The threadsafe style re-runs the test binary for each child, so each child starts with nothing
// saved. In the third case argv[0] ends in '/' and the byte 0xff counts as -1.
TEST(FlagArgvDeathTest, SavedOnceByTheFirstCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ArgvCase kCases[] = {
      {{"/usr/bin/tool", "-x", "a b"}, "/usr/bin/tool -x a b", "tool", 1702},
      {{"ab"}, "ab", "ab", 195},
      {{"dir/", "\xff"}, "dir/ \xff", "", 100 + 105 + 114 + 47 + 32 - 1},
  };
  for (const ArgvCase& c : kCases) {
    EXPECT_EXIT(CheckArgvInFreshProcess(c), testing::ExitedWithCode(0), "") << c.cmdline;
  }
  EXPECT_DEATH(base::SetArgv(0, NULL), "Assert failed: argc > 0\\. ");
}

// AllowCommandLineReparsing lets the first parse ignore the unknown "--later_flag". The reparse
// works from the arguments saved before removal: all four remain, test_int32 is set back to 4, and
// the result is 3 because the flags are kept.
void ReparseInFreshProcess() {
  base::AllowCommandLineReparsing();
  Args args({"x", "--test_int32=4", "--later_flag=1"});
  bool ok = base::ParseCommandLineNonHelpFlags(&args.argc, &args.argv, true) == 1 &&
            base::HasCommandLineParsed() && FLAGS_test_int32 == 4;
  FLAGS_test_int32 = 0;
  ok = ok && base::ReparseCommandLineNonHelpFlags() == 3 && FLAGS_test_int32 == 4 &&
       base::GetArgvs().size() == 4u;
  _exit(ok ? 0 : 1);
}

TEST(FlagArgvDeathTest, ReparseUsesTheSavedArguments) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReparseInFreshProcess(), testing::ExitedWithCode(0), "");
}

bool IsPositive(const char*, int32 value) { return value > 0; }
bool IsSmall(const char*, int32 value) { return value < 100; }
bool IsNotHalf(const char*, double value) { return value != 0.5; }
bool IsNotEmpty(const char*, const std::string& value) { return !value.empty(); }

// A validator can be registered only on a flag's own variable. Registering the same function again
// succeeds, a different one fails, and NULL removes it. A rejected value leaves the old one in
// place, both through SetCommandLineOption and through a parse. saver_ removes these validators
// when the test ends.
TEST_F(FlagParseTest, Validators) {
  static int32 not_a_flag = 0;
  EXPECT_FALSE(base::RegisterFlagValidator(&not_a_flag, &IsPositive));
  EXPECT_FALSE(base::RegisterFlagValidator(&fLI::FLAGS_notest_int32, &IsPositive));
  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_int32, NULL));
  FLAGS_test_int32 = 1;
  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_int32, &IsPositive));
  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_int32, &IsPositive));
  EXPECT_FALSE(base::RegisterFlagValidator(&FLAGS_test_int32, &IsSmall));
  EXPECT_TRUE(base::GetCommandLineFlagInfoOrDie("test_int32").has_validator_fn);

  EXPECT_EQ("", base::SetCommandLineOption("test_int32", "-1"));
  EXPECT_EQ(1, FLAGS_test_int32);
  EXPECT_EQ("ERROR: failed validation of new value '-1' for flag 'test_int32'\n",
            Parse({"--test_int32=-1"}));
  EXPECT_EQ(1, g_exit_status);
  EXPECT_EQ(1, FLAGS_test_int32);
  // The full parse checks values that the command line did not set.
  FLAGS_test_int32 = -5;
  g_exit_status = -1;
  EXPECT_EQ(
      "ERROR: --test_int32 must be set on the commandline (default value fails validation)\n",
      Parse({}));
  EXPECT_EQ(1, g_exit_status);
  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_int32, NULL));
  EXPECT_FALSE(base::GetCommandLineFlagInfoOrDie("test_int32").has_validator_fn);
  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_int32, &IsSmall));

  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_double, &IsNotHalf));
  // The message quotes the value as stored, 0.5, not the "0.50" that was typed.
  EXPECT_EQ("ERROR: failed validation of new value '0.5' for flag 'test_double'\n",
            Parse({"--test_double=0.50"}));
  EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_string, &IsNotEmpty));
  EXPECT_EQ("", base::SetCommandLineOption("test_string", ""));
}

bool IsNonNegative(const char*, int64 value) { return value >= 0; }

// The inner saver puts back the value 0, the validator and the string. The outer saver then
// restores test_int64's default mark, removes its validator, returns it to INT64_MIN, and sets
// test_uint64's default from 3 back to the maximum.
TEST_F(FlagParseTest, SaverRestoresValuesDefaultsMarksAndValidators) {
  {
    base::FlagSaver outer;
    base::SetCommandLineOption("test_int64", "0");
    base::SetCommandLineOptionWithMode("test_uint64", "3", base::SET_FLAGS_DEFAULT);
    EXPECT_TRUE(base::RegisterFlagValidator(&FLAGS_test_int64, &IsNonNegative));
    {
      base::FlagSaver inner;
      base::SetCommandLineOption("test_int64", "2");
      base::RegisterFlagValidator(&FLAGS_test_int64, NULL);
      FLAGS_test_string = "inner";
    }
    EXPECT_EQ(0, FLAGS_test_int64);
    EXPECT_EQ("a default longer than any short-string buffer", FLAGS_test_string);
    const base::CommandLineFlagInfo info = base::GetCommandLineFlagInfoOrDie("test_int64");
    EXPECT_FALSE(info.is_default);
    EXPECT_TRUE(info.has_validator_fn);
  }
  base::CommandLineFlagInfo info = base::GetCommandLineFlagInfoOrDie("test_int64");
  EXPECT_TRUE(info.is_default);
  EXPECT_FALSE(info.has_validator_fn);
  EXPECT_EQ(INT64_MIN, FLAGS_test_int64);
  info = base::GetCommandLineFlagInfoOrDie("test_uint64");
  EXPECT_EQ("18446744073709551615", info.default_value);
  EXPECT_EQ(UINT64_MAX, FLAGS_test_uint64);
}

// The newline count equals the flag count, so every flag, flagfile included, gets one line. The
// first line is the first flag in GetAllFlags order.
TEST_F(FlagParseTest, CommandlineFlagsIntoString) {
  std::vector<base::CommandLineFlagInfo> all;
  base::GetAllFlags(&all);
  const std::string lines = base::CommandlineFlagsIntoString();
  EXPECT_EQ(all.size(), static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')));
  EXPECT_EQ(0u, lines.find("--" + all[0].name + "=" + all[0].current_value + "\n"));
  EXPECT_NE(std::string::npos, lines.find("\n--test_switch=false\n"));
}

}  // namespace

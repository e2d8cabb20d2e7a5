#include "base/flags_reporting.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/env.h"
#include "gtest/gtest.h"

DECLARE_bool(help);
DECLARE_bool(helpfull);
DECLARE_bool(helpshort);
DECLARE_string(helpon);
DECLARE_string(helpmatch);
DECLARE_bool(helppackage);
DECLARE_bool(helpxml);
DECLARE_bool(version);
DECLARE_string(flag_dump_file);

DEFINE_string(fr_xml, "a<b", "x &lt; y && a <b> \"q\" 'a'");

namespace {

#if defined(TAVO_MACOS_FLAVOUR)
const std::string kSourcePrefix = std::string(TAVO_ROOT_NAME) + "/";
#else
const std::string kSourcePrefix;
#endif
const std::string kThisFile = kSourcePrefix + "base/flags_reporting_test.cc";

// Registers a flag as a definition in `file` would. The storage and the help
// text stay alive for the process, as a definition's do.
template <typename T>
void RegisterFlagOf(const char* file, const char* name, const char* type, const char* help,
                    const T& value) {
  base::FlagRegisterer registerer(name, type, help, file, new T(value), new T(value));
  (void)registerer;
}

// A word longer than any piece of the dump, then a short one.
const std::string kLongWordHelp = std::string(90, 'w') + " end";

// The flags of a made-up program "fr_tool", spread over files in several
// directories, so that the listings can be checked whole.
struct FrToolFlags {
  FrToolFlags() {
    RegisterFlagOf<std::string>("fr_bin/fr_tool.cc", "fr_tool_input", "string",
                                "the table to read", "in.sst");
    RegisterFlagOf<bool>("fr_hidden/fr_hidden.cc", "fr_hidden", "bool", base::kStrippedFlagHelp,
                         false);
    RegisterFlagOf<int32>(
        "fr_lib/fr_one.cc", "fr_one_a", "int32",
        "the number of blocks that one reader keeps in its cache before it drops the oldest of "
        "them per table",
        7);
    RegisterFlagOf<std::string>("fr_lib/fr_one.cc", "fr_one_b", "string", "line one\nline two",
                                "");
    RegisterFlagOf<bool>("fr_lib/fr_two.cc", "fr_two", "bool", "", false);
    RegisterFlagOf<double>("fr_other/fr_three.cc", "fr_three", "double", "a double", 0.5);
    RegisterFlagOf<bool>("fr_other/fr_three.cc", "fr_three_stripped", "bool",
                         base::kStrippedFlagHelp, true);
    RegisterFlagOf<bool>("fr_tool_main.cc", "fr_verbose", "bool", "talk more", false);
    RegisterFlagOf<int32>("lw/long_word.cc", "long_word", "int32",
                          kLongWordHelp.c_str(), 1);
  }
} g_fr_tool_flags;

const char kUsageLine[] = "fr_tool: reads & writes <tables>\n";
const char kTarget[] = "//fr:fr_tool";
const std::string kBar(80, '#');

// The usage entries of the made-up program's files.
const char kFrToolListing[] =
    "\n  Flags from fr_bin/fr_tool.cc:\n"
    "    -fr_tool_input (the table to read) type: string default: \"in.sst\"\n";
const char kFrOneListing[] =
    "\n  Flags from fr_lib/fr_one.cc:\n"
    "    -fr_one_a (the number of blocks that one reader keeps in its cache before\n"
    "      it drops the oldest of them per table) type: int32 default: 7\n"
    "    -fr_one_b (line one\n"
    "      line two) type: string default: \"\"\n";
const char kFrToolMainListing[] =
    "\n  Flags from fr_tool_main.cc:\n"
    "    -fr_verbose (talk more) type: bool default: false\n";

// The saved arguments and the usage text can be set once per process; every
// test that lists flags sees the program "fr_tool".
void UseProgram() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* argv[] = {"/opt/fr/fr_tool", "--fr_verbose"};
  base::SetArgv(2, argv);
  base::SetUsageMessage("reads & writes <tables>");
}

int g_exit_calls = 0;
int g_exit_status = -1;

void RecordExit(int status) {
  ++g_exit_calls;
  g_exit_status = status;
}

// What one call of the dispatcher wrote, with an exit hook that records the
// status and returns.
struct Dispatch {
  std::string out;
  std::string err;
  int exit_calls;
  int status;
};

Dispatch RunDispatcher() {
  g_exit_calls = 0;
  g_exit_status = -1;
  void (*const saved_exit)(int) = base::commandlineflags_exitfunc;
  base::commandlineflags_exitfunc = &RecordExit;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  base::HandleCommandLineHelpFlags();
  fflush(stdout);
  fflush(stderr);
  Dispatch d;
  d.out = testing::internal::GetCapturedStdout();
  d.err = testing::internal::GetCapturedStderr();
  base::commandlineflags_exitfunc = saved_exit;
  d.exit_calls = g_exit_calls;
  d.status = g_exit_status;
  return d;
}

// For tests that need a process nobody has touched (no saved arguments, no
// build settings): in a fresh child, runs the dispatcher and exits with 0
// when it wrote exactly `out` and `err` and asked to exit with status 0.
void DispatchInChild(const std::string& out, const std::string& err) {
  const Dispatch d = RunDispatcher();
  fprintf(stderr, "calls %d, status %d, stdout [%s], stderr [%s]\n", d.exit_calls, d.status,
          d.out.c_str(), d.err.c_str());
  exit(d.out == out && d.err == err && d.exit_calls == 1 && d.status == 0 ? 0 : 1);
}

// Runs the death tests of a test in freshly started processes.
class FreshChildProcesses {
 public:
  FreshChildProcesses() : saved_(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  ~FreshChildProcesses() { GTEST_FLAG_SET(death_test_style, saved_); }

 private:
  const std::string saved_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class FlagsReportingTest : public testing::Test {
 protected:
  void SetUp() override { UseProgram(); }

  // Sets a flag given as "name=value", or a bool given as "name".
  static void Set(const std::string& setting) {
    const std::string::size_type eq = setting.find('=');
    const std::string name = setting.substr(0, eq);
    const std::string value = eq == std::string::npos ? "true" : setting.substr(eq + 1);
    ASSERT_NE("", base::SetCommandLineOption(name.c_str(), value.c_str())) << setting;
  }

  static Dispatch DispatchWith(const std::vector<std::string>& settings) {
    base::FlagSaver saver;
    for (size_t i = 0; i < settings.size(); ++i) Set(settings[i]);
    return RunDispatcher();
  }

  static std::string DumpPath() {
    return testing::TempDir() + "flags_reporting_dump_" + std::to_string(getpid());
  }

  base::FlagSaver saver_;
};

TEST(DescribeOneFlagTest, WrapsBelowColumn80) {
  const std::string x90(90, 'x');
  const struct {
    const char* name;
    const char* type;
    std::string help;
    const char* default_value;
    std::string expected;
  } kCases[] = {
      {"b", "bool", "short help", "true", "    -b (short help) type: bool default: true\n"},
      {"s", "string", "a string", "", "    -s (a string) type: string default: \"\"\n"},
      // 79 columns are the most one line holds.
      {"b", "bool", std::string(44, 'h'), "false",
       "    -b (" + std::string(44, 'h') + ") type: bool default: false\n"},
      {"b", "bool", std::string(45, 'h'), "false",
       "    -b (" + std::string(45, 'h') + ") type: bool\n      default: false\n"},
      {"b", "bool", std::string(61, 'h'), "false",
       "    -b (" + std::string(61, 'h') + ")\n      type: bool default: false\n"},
      {"b", "bool",
       "a help text long enough to fill more than one line of the usage output, so it "
       "wraps at a blank",
       "false",
       "    -b (a help text long enough to fill more than one line of the usage output,\n"
       "      so it wraps at a blank) type: bool default: false\n"},
      {"b", "bool", "first line\nsecond line", "false",
       "    -b (first line\n      second line) type: bool default: false\n"},
      // No blank in reach: the word runs on and the type starts a new line.
      {"n", "int32", x90, "0", "    -n\n      (" + x90 + ")\n      type: int32 default: 0\n"},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    base::CommandLineFlagInfo flag;
    flag.name = kCases[i].name;
    flag.type = kCases[i].type;
    flag.description = kCases[i].help;
    flag.default_value = kCases[i].default_value;
    flag.current_value = "ignored";
    EXPECT_EQ(kCases[i].expected, base::DescribeOneFlag(flag)) << i;
  }
}

TEST_F(FlagsReportingTest, HelpFlagsOfTheModule) {
  const Dispatch d = DispatchWith({"helpon=flags_reporting"});
  EXPECT_EQ(std::string(kUsageLine) + "\n  Flags from " + kSourcePrefix +
                "base/flags_reporting.cc:\n"
                "    -flag_dump_file (the file name to dump all flags currently used)\n"
                "      type: string default: \"\"\n"
                "    -help (show help on all flags [tip: all flags can have two dashes])\n"
                "      type: bool default: false\n"
                "    -helpfull (show help on all flags -- same as -help) type: bool\n"
                "      default: false\n"
                "    -helpmatch (show help on modules whose name contains the specified substr)\n"
                "      type: string default: \"\"\n"
                "    -helpon (show help on the modules named by this flag value) type: string\n"
                "      default: \"\"\n"
                "    -helppackage (show help on all modules in the main package) type: bool\n"
                "      default: false\n"
                "    -helpshort (show help on only the main module for this program) type: bool\n"
                "      default: false\n"
                "    -helpxml (produce an xml version of help) type: bool default: false\n"
                "    -version (show version and build info and exit) type: bool default: false\n",
            d.out);
  EXPECT_EQ("", d.err);
  EXPECT_EQ(1, d.exit_calls);
  EXPECT_EQ(0, d.status);
}

TEST_F(FlagsReportingTest, ListingGroupsFilesAndSeparatesDirectories) {
  // Files in one directory follow each other; a new directory is set off by
  // a blank line pair; stripped flags and a file holding only them vanish.
  const Dispatch d = DispatchWith({"helpmatch=fr_"});
  EXPECT_EQ(std::string(kUsageLine) + kFrToolListing + "\n\n" + kFrOneListing +
                "\n  Flags from fr_lib/fr_two.cc:\n"
                "    -fr_two () type: bool default: false\n"
                "\n\n"
                "\n  Flags from fr_other/fr_three.cc:\n"
                "    -fr_three (a double) type: double default: 0.5\n"
                "\n\n" +
                kFrToolMainListing,
            d.out);
}

TEST_F(FlagsReportingTest, Restrictions) {
  const std::string no_match = std::string(kUsageLine) + "\n  No modules matched: use -help\n";
  const struct {
    const char* setting;
    std::string expected;
  } kCases[] = {
      {"helpon=fr_one", kUsageLine + std::string(kFrOneListing)},
      // A file without a directory matches "/<name>." at its start.
      {"helpon=fr_tool_main", kUsageLine + std::string(kFrToolMainListing)},
      {"helpon=fr_lib", no_match},
      {"helpon=fr_hidden", no_match},
      {"helpmatch=no_such_module", no_match},
      // Only the program's own main files.
      {"helpshort", kUsageLine + std::string(kFrToolListing) + "\n\n" + kFrToolMainListing},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    const Dispatch d = DispatchWith({kCases[i].setting});
    EXPECT_EQ(kCases[i].expected, d.out) << kCases[i].setting;
    EXPECT_EQ(1, d.exit_calls) << kCases[i].setting;
    EXPECT_EQ(0, d.status) << kCases[i].setting;
  }
}

TEST_F(FlagsReportingTest, FullListingHasEveryVisibleFlag) {
  testing::internal::CaptureStdout();
  base::ShowUsageWithFlags("/opt/fr/fr_tool");
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, DispatchWith({"help"}).out);
  EXPECT_EQ(out, DispatchWith({"helpfull"}).out);

  std::vector<base::CommandLineFlagInfo> flags;
  base::GetAllFlags(&flags);
  for (size_t i = 0; i < flags.size(); ++i) {
    const bool hidden = flags[i].description == base::kStrippedFlagHelp;
    const std::string entry = "\n    -" + flags[i].name;
    EXPECT_EQ(!hidden, out.find(entry + " (") != std::string::npos ||
                           out.find(entry + "\n      (") != std::string::npos)
        << flags[i].name;
  }
  EXPECT_EQ(0u, out.find(kUsageLine));
  EXPECT_NE(std::string::npos,
            out.find(std::string(kFrToolListing) + "\n\n" + kFrOneListing));
}

TEST_F(FlagsReportingTest, PackageOfTheMainFiles) {
  // fr_bin/fr_tool.cc makes the package "fr_bin/"; fr_tool_main.cc, which has
  // no directory, the package "/", which matches every file.
  testing::internal::CaptureStdout();
  base::ShowUsageWithFlagsRestrict("fr_tool", NULL);
  fflush(stdout);
  const std::string everything = testing::internal::GetCapturedStdout();

  const Dispatch d = DispatchWith({"helppackage"});
  EXPECT_EQ(kUsageLine + std::string(kFrToolListing) + everything, d.out);
  EXPECT_EQ("WARNING: Multiple packages contain a file=fr_tool\n", d.err);
  EXPECT_EQ(1, d.exit_calls);
  EXPECT_EQ(0, d.status);
}

TEST_F(FlagsReportingTest, DispatcherActsOnTheFirstHelpFlagSet) {
  base::SetBuildingEnv("target", kTarget);
  const std::string dump_path = DumpPath();
  const std::string dump_setting = "flag_dump_file=" + dump_path;
  const struct {
    const char* first;
    std::string second;
  } kCases[] = {
      {"helpshort", "help"},
      {"help", "helpon=fr_one"},
      {"helpfull", "helpmatch=fr_"},
      {"helpon=fr_one", "helpmatch=fr_"},
      {"helpmatch=fr_", "helppackage"},
      {"helppackage", "helpxml"},
      {"helpxml", "version"},
      {"version", dump_setting},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    const Dispatch alone = DispatchWith({kCases[i].first});
    const Dispatch both = DispatchWith({kCases[i].second, kCases[i].first});
    EXPECT_NE("", alone.out) << kCases[i].first;
    if (strcmp(kCases[i].first, "helpxml") == 0) {
      // The listing shows current values, the second flag's included.
      EXPECT_EQ(alone.out.substr(0, alone.out.find("<flag>")),
                both.out.substr(0, both.out.find("<flag>")));
      EXPECT_TRUE(EndsWith(both.out, "</AllFlags>\n"));
    } else {
      EXPECT_EQ(alone.out, both.out) << kCases[i].first;
    }
    EXPECT_EQ(alone.err, both.err) << kCases[i].first;
    EXPECT_EQ(1, both.exit_calls) << kCases[i].first;
    EXPECT_EQ(0, both.status) << kCases[i].first;
  }
  EXPECT_NE(0, access(dump_path.c_str(), F_OK));

  // With no help flag set the dispatcher does nothing.
  const Dispatch none = DispatchWith({});
  EXPECT_EQ("", none.out);
  EXPECT_EQ("", none.err);
  EXPECT_EQ(0, none.exit_calls);
}

TEST_F(FlagsReportingTest, ExitsWithStatusZeroThroughTheExitHook) {
  EXPECT_EXIT(
      {
        FLAGS_version = true;
        base::HandleCommandLineHelpFlags();
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(FlagsReportingTest, XmlListing) {
  Set("fr_xml=c&d");
  const Dispatch d = DispatchWith({"helpxml"});
  EXPECT_EQ(1, d.exit_calls);
  EXPECT_EQ(0, d.status);
  EXPECT_EQ(0u, d.out.find("<?xml version=\"1.0\"?>\n"
                           "<AllFlags>\n"
                           "<program>fr_tool</program>\n"
                           "<usage>reads &amp; writes &lt;tables></usage>\n"
                           "<flag><file>"));
  EXPECT_TRUE(EndsWith(d.out, "</flag>\n</AllFlags>\n"));
  // Only '&' and '<' are escaped, and an inserted "&amp;" is not escaped again.
  EXPECT_NE(std::string::npos,
            d.out.find("\n<flag><file>" + kThisFile +
                       "</file><name>fr_xml</name><meaning>x &amp;lt; y &amp;&amp; a &lt;b> "
                       "\"q\" 'a'</meaning><default>a&lt;b</default><current>c&amp;d</current>"
                       "<type>string</type></flag>\n"));
  EXPECT_NE(std::string::npos,
            d.out.find("\n<flag><file>fr_other/fr_three.cc</file><name>fr_three</name>"
                       "<meaning>a double</meaning><default>0.5</default><current>0.5</current>"
                       "<type>double</type></flag>\n<flag><file>fr_tool_main.cc</file>"));

  // One line per flag; stripped flags are left out.
  std::vector<base::CommandLineFlagInfo> flags;
  base::GetAllFlags(&flags);
  size_t visible = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i].description != base::kStrippedFlagHelp) ++visible;
  }
  size_t lines = 0;
  for (std::string::size_type p = d.out.find("<flag>"); p != std::string::npos;
       p = d.out.find("<flag>", p + 1)) {
    ++lines;
  }
  EXPECT_EQ(visible, lines);
  EXPECT_EQ(std::string::npos, d.out.find("fr_hidden"));
  EXPECT_EQ(std::string::npos, d.out.find("fr_three_stripped"));
}

TEST_F(FlagsReportingTest, VersionAlignsTheBuildSettings) {
  base::SetBuildingEnv("target", kTarget);
  base::SetBuildingEnv("cpu", "k8");
  const std::string expected =
      "cpu    : k8\n"
      "target : //fr:fr_tool\n"
      "Debug build (NDEBUG not #defined)\n";
  EXPECT_EQ(expected, base::GetVersionInfo());
  const Dispatch d = DispatchWith({"version"});
  EXPECT_EQ(expected + "\n", d.out);
  EXPECT_EQ(1, d.exit_calls);
  EXPECT_EQ(0, d.status);
}

TEST_F(FlagsReportingTest, DumpListsEveryFlagInFlagFileForm) {
  base::SetBuildingEnv("target", kTarget);
  const std::string path = DumpPath();
  unlink(path.c_str());
  Set("fr_one_a=9");
  Set("flag_dump_file=" + path);
  const Dispatch d = RunDispatcher();
  EXPECT_EQ("", d.out);
  EXPECT_EQ(1, d.exit_calls);
  EXPECT_EQ(0, d.status);
  // The flag is cleared, so a second dispatch does nothing.
  EXPECT_EQ("", FLAGS_flag_dump_file);
  EXPECT_EQ(0, RunDispatcher().exit_calls);

  const std::string dump = ReadFile(path);
  unlink(path.c_str());
  EXPECT_EQ(0u, dump.find("# binary://fr:fr_tool\n\n" + kBar + "\n# filename: "));
  // The library's own flags sort before or after these by the root folder's
  // name in the macOS build, so the listing is matched from the first name on.
  const std::string sections =
      kBar + "\n# filename: fr_bin/fr_tool.cc\n" +
      "\n# the table to read\n# type: string\n# default: in.sst\n--fr_tool_input=in.sst\n" +
      kBar + "\n\n\n" + kBar + "\n# filename: fr_hidden/fr_hidden.cc\n" +
      "\n# " + base::kStrippedFlagHelp + "\n# type: bool\n# default: false\n--fr_hidden=false\n" +
      kBar + "\n\n\n" + kBar + "\n# filename: fr_lib/fr_one.cc\n" +
      // A long help is cut at the last blank at or before index 78.
      "\n# the number of blocks that one reader keeps in its cache before it drops the\n"
      "# oldest of them per table\n# type: int32\n# default: 7\n--fr_one_a=9\n"
      // A newline cuts a piece short; an empty default leaves the colon last.
      "\n# line one\n# line two\n# type: string\n# default:\n--fr_one_b=\n" +
      kBar + "\n\n\n" + kBar + "\n# filename: fr_lib/fr_two.cc\n" +
      // No help, no help lines.
      "\n# type: bool\n# default: false\n--fr_two=false\n" +
      kBar + "\n\n\n" + kBar + "\n# filename: fr_other/fr_three.cc\n" +
      "\n# a double\n# type: double\n# default: 0.5\n--fr_three=0.5\n" +
      "\n# " + base::kStrippedFlagHelp + "\n# type: bool\n# default: true\n"
      "--fr_three_stripped=true\n" +
      kBar + "\n\n\n" + kBar + "\n# filename: fr_tool_main.cc\n" +
      "\n# talk more\n# type: bool\n# default: false\n--fr_verbose=false\n" + kBar;
  EXPECT_NE(std::string::npos, dump.find(sections)) << dump;
  // A word longer than a piece is kept whole.
  EXPECT_NE(std::string::npos,
            dump.find(kBar + "\n# filename: lw/long_word.cc\n\n# " + std::string(90, 'w') +
                      "\n# end\n# type: int32\n# default: 1\n--long_word=1\n" + kBar));
  // The last flag's line is followed by the bar alone.
  EXPECT_TRUE(EndsWith(dump, "\n" + kBar));
  const std::string before_bar = dump.substr(0, dump.size() - kBar.size() - 1);
  EXPECT_EQ(0, before_bar.compare(before_bar.rfind('\n') + 1, 2, "--"));

  // Every flag but flagfile is one "--name=value" line; every other line is
  // empty or a comment, so the dump reads back as a flag file.
  std::vector<base::CommandLineFlagInfo> flags;
  base::GetAllFlags(&flags);
  size_t value_lines = 0;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 2, "--") == 0) {
      ++value_lines;
    } else {
      EXPECT_TRUE(line.empty() || line[0] == '#') << line;
    }
  }
  EXPECT_EQ(flags.size() - 1, value_lines);
  EXPECT_EQ(std::string::npos, dump.find("\n--flagfile="));
  EXPECT_NE(std::string::npos, dump.find("\n--flag_dump_file=\n"));
  EXPECT_NE(std::string::npos, dump.find("\n--fr_xml=a<b\n"));
}

TEST_F(FlagsReportingTest, DumpToAnUnwritablePathIsFatal) {
  base::SetBuildingEnv("target", kTarget);
  EXPECT_DEATH(
      {
        FLAGS_flag_dump_file = "/no/such/dir/dump";
        base::HandleCommandLineHelpFlags();
      },
      "Check failed: file\\. can not write flag dump file: /no/such/dir/dump");
}

// The tests below need a process in which nothing has set the saved
// arguments or the build settings.

TEST(FlagsReportingDeathTest, DumpWithoutTargetIsFatalAndWritesNothing) {
  FreshChildProcesses fresh;
  // The child runs this body again: the path must not depend on the process.
  const std::string path = testing::TempDir() + "flags_reporting_no_target";
  unlink(path.c_str());
  EXPECT_DEATH(
      {
        FLAGS_flag_dump_file = path;
        base::HandleCommandLineHelpFlags();
      },
      "Check failed: base::GetBuildingEnv\\(\"target\", &target\\)\\. ");
  EXPECT_NE(0, access(path.c_str(), F_OK));
}

TEST(FlagsReportingDeathTest, VersionWithoutBuildSettings) {
  FreshChildProcesses fresh;
  EXPECT_EXIT(
      {
        FLAGS_version = true;
        DispatchInChild("Debug build (NDEBUG not #defined)\n\n", "");
      },
      testing::ExitedWithCode(0), "");
}

TEST(FlagsReportingDeathTest, PackageNotFound) {
  FreshChildProcesses fresh;
  EXPECT_EXIT(
      {
        const char* argv[] = {"/opt/fr/fr_nothing"};
        base::SetArgv(1, argv);
        FLAGS_helppackage = true;
        DispatchInChild("", "WARNING: Unable to find a package for file=fr_nothing\n");
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace

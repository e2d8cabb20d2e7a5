/*
 * Defines the help flags and carries out the one that is set. HandleCommandLineHelpFlags checks
 * them in a fixed order, prints a listing to standard output, then calls the exit hook with status
 * 0. The plain listing selects flags by their file path through FileMatchesSubstring, groups them
 * under per-file headers and wraps each entry through DescribeOneFlag and AddString. The XML
 * listing escapes its text. The dump writes the flags in flag-file line form, with their help as
 * comment lines.
 */
#include "base/flags_reporting.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/env.h"
#include "base/logging.h"
#include "base/string_util.h"

DEFINE_bool(help, false, "show help on all flags [tip: all flags can have two dashes]");
DEFINE_bool(helpfull, false, "show help on all flags -- same as -help");
DEFINE_bool(helpshort, false, "show help on only the main module for this program");
DEFINE_string(helpon, "", "show help on the modules named by this flag value");
DEFINE_string(helpmatch, "", "show help on modules whose name contains the specified substr");
DEFINE_bool(helppackage, false, "show help on all modules in the main package");
DEFINE_bool(helpxml, false, "produce an xml version of help");
DEFINE_bool(version, false, "show version and build info and exit");
DEFINE_string(flag_dump_file, "", "the file name to dump all flags currently used");

namespace base {
namespace {

// Usage entries stay below this column; continuation lines start at
// kIndentColumns.
const int kLineLength = 80;
// The newline plus six blanks must match kIndentColumns, which the wrapping code uses as the
// column after a break.
const char kIndent[] = "\n      ";
const int kIndentColumns = 6;

// Width of one help piece in the flag dump.
const size_t kDumpHelpWidth = 78;

// Flags left out of the dump: reading the dump back as a flag file must not
// read another file.
const char* const kDumpFlagsBlacklist[] = {"flagfile", NULL};

const char kDumpBar[] =
    "################################################################################";

bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Appends one item of a usage entry: on the same line after a blank, or on a
// new indented line when it would reach the last column.
void AddString(const std::string& s, std::string* final_string, int* chars_in_line) {
  const int slen = static_cast<int>(s.length());
  if (*chars_in_line + 1 + slen >= kLineLength) {
    *final_string += kIndent;
    *chars_in_line = kIndentColumns;
  } else {
    *final_string += " ";
    *chars_in_line += 1;
  }
  *final_string += s;
  *chars_in_line += slen;
}

// The part after the last '/', or the whole name when there is none.
const char* Basename(const char* filename) {
  const char* sep = strrchr(filename, '/');
  return sep ? sep + 1 : filename;
}

// "a/b/c.cc" gives "a/b", and a name without '/' gives "".
std::string Dirname(const std::string& filename) {
  const std::string::size_type sep = filename.rfind('/');
  return filename.substr(0, sep == std::string::npos ? 0 : sep);
}

// True when some text of `substrings` occurs in `filename`, or begins with
// '/' and `filename` begins with the rest of it (so "/prog." also matches a
// file "prog.cc" without a directory).
bool FileMatchesSubstring(const std::string& filename,
                          const std::vector<std::string>& substrings) {
  for (std::vector<std::string>::const_iterator t = substrings.begin(); t != substrings.end();
       ++t) {
    if (strstr(filename.c_str(), t->c_str()) != NULL) return true;
    // "/prog." matches "src/prog.cc" by the first test and "prog.cc" by this one.
    if (!t->empty() && (*t)[0] == '/' &&
        strncmp(filename.c_str(), t->c_str() + 1, t->length() - 1) == 0) {
      return true;
    }
  }
  return false;
}

// Writes the usage line and the entries of the flags whose files match
// `substrings` (all flags when it is empty).
void ShowUsageWithFlagsMatching(const char* argv0, const std::vector<std::string>& substrings) {
  // The usage line is printed even when no flag matches.
  fprintf(stdout, "%s: %s\n", Basename(argv0), ProgramUsage());

  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  std::string last_filename;
  bool first_directory = true;
  bool found_match = false;
  for (std::vector<CommandLineFlagInfo>::const_iterator flag = flags.begin();
       flag != flags.end(); ++flag) {
    if (!substrings.empty() && !FileMatchesSubstring(flag->filename, substrings)) continue;
    // Flags with stripped help are neither listed nor counted as a match.
    if (flag->description == kStrippedFlagHelp) continue;
    found_match = true;
    // A header is printed whenever a flag's file differs from the previously listed flag's file.
    if (flag->filename != last_filename) {
      // Two blank lines separate directories, with none before the first.
      if (Dirname(flag->filename) != Dirname(last_filename)) {
        if (!first_directory) fputs("\n\n", stdout);
        first_directory = false;
      }
      fprintf(stdout, "\n  Flags from %s:\n", flag->filename.c_str());
      last_filename = flag->filename;
    }
    fputs(DescribeOneFlag(*flag).c_str(), stdout);
  }
  if (!found_match && !substrings.empty()) {
    fputs("\n  No modules matched: use -help\n", stdout);
  }
}

// The names of a program's own main files: "/prog.", "/prog-main.",
// "/prog_main.".
void AppendPrognameStrings(std::vector<std::string>* substrings, const char* progname) {
  // For "ls" these are "/ls.", "/ls-main." and "/ls_main.".
  const std::string slash_progname = std::string("/") + progname;
  substrings->push_back(slash_progname + ".");
  substrings->push_back(slash_progname + "-main.");
  substrings->push_back(slash_progname + "_main.");
}

// Lists the package (directory) of every main file of the program, warning
// when there is more than one or none.
void ShowPackageUsage(const char* progname, const std::vector<std::string>& substrings) {
  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  std::string last_package;
  for (std::vector<CommandLineFlagInfo>::const_iterator flag = flags.begin();
       flag != flags.end(); ++flag) {
    if (!FileMatchesSubstring(flag->filename, substrings)) continue;
    // "src/tools/ls.cc" gives "src/tools/", listed as the restriction matching every path
    // containing it, usage line included.
    const std::string package = Dirname(flag->filename) + "/";
    if (package == last_package) continue;
    ShowUsageWithFlagsRestrict(progname, package.c_str());
    // The warning follows the listing of each package after the first.
    if (!last_package.empty()) {
      fprintf(stderr, "WARNING: Multiple packages contain a file=%s\n", progname);
    }
    last_package = package;
  }
  if (last_package.empty()) {
    fprintf(stderr, "WARNING: Unable to find a package for file=%s\n", progname);
  }
}

// ---------------------------------------------------------------------------
// XML listing.
// ---------------------------------------------------------------------------

std::string XMLText(const std::string& txt) {
  std::string ans = txt;
  // '&' goes first, so the '&' of an inserted "&lt;" is not escaped again.
  ReplaceSubstringsAfterOffset(&ans, 0, "&", "&amp;");
  ReplaceSubstringsAfterOffset(&ans, 0, "<", "&lt;");
  return ans;
}

void AddXMLTag(std::string* r, const char* tag, const std::string& txt) {
  *r += "<";
  *r += tag;
  *r += ">";
  *r += XMLText(txt);
  *r += "</";
  *r += tag;
  *r += ">";
}

std::string DescribeOneFlagInXML(const CommandLineFlagInfo& flag) {
  std::string r("<flag>");
  AddXMLTag(&r, "file", flag.filename);
  AddXMLTag(&r, "name", flag.name);
  AddXMLTag(&r, "meaning", flag.description);
  AddXMLTag(&r, "default", flag.default_value);
  AddXMLTag(&r, "current", flag.current_value);
  AddXMLTag(&r, "type", flag.type);
  r += "</flag>";
  return r;
}

void ShowXMLOfFlags(const char* prog_name) {
  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  fputs("<?xml version=\"1.0\"?>\n", stdout);
  fputs("<AllFlags>\n", stdout);
  // The program name and usage text are escaped like the flag fields.
  fprintf(stdout, "<program>%s</program>\n", XMLText(Basename(prog_name)).c_str());
  fprintf(stdout, "<usage>%s</usage>\n", XMLText(ProgramUsage()).c_str());
  for (std::vector<CommandLineFlagInfo>::const_iterator flag = flags.begin();
       flag != flags.end(); ++flag) {
    if (flag->description != kStrippedFlagHelp) {
      fprintf(stdout, "%s\n", DescribeOneFlagInXML(*flag).c_str());
    }
  }
  fputs("</AllFlags>\n", stdout);
}

// ---------------------------------------------------------------------------
// Version text.
// ---------------------------------------------------------------------------

void ShowVersion() { fprintf(stdout, "%s\n", GetVersionInfo().c_str()); }

// ---------------------------------------------------------------------------
// Flag dump.
// ---------------------------------------------------------------------------

// A flag in the line form of flag files, after its help cut into comment
// lines of at most kDumpHelpWidth characters where the words allow.
std::string DumpOneFlag(const CommandLineFlagInfo& flag) {
  // Help "Port to listen on" (17 characters) fits in one piece and gives "# Port to listen on".
  // Longer help is cut at the last white space within 78 characters of beg, or at an earlier
  // newline in the help.
  std::string result = "\n";
  const std::string& help = flag.description;
  const size_t length = help.length();
  size_t beg = 0;
  size_t end = kDumpHelpWidth;
  while (beg < length) {
    if (end < length) {
      while (end > beg && !IsSpace(help[end])) --end;
      if (end == beg) {
        // A word longer than a piece is kept whole.
        end = beg + kDumpHelpWidth;
        while (end < length && !IsSpace(help[end])) ++end;
      }
    } else {
      // The rest fits, so it becomes the last piece.
      end = length;
    }
    const std::string::size_type newline = help.find('\n', beg + 1);
    if (newline != std::string::npos && newline < end) end = newline;
    std::string piece;
    TrimWhitespaceASCII(help.substr(beg, end - beg), TRIM_ALL, &piece);
    StringAppendF(&result, "# %s\n", piece.c_str());
    beg = end;
    while (beg < length && IsSpace(help[beg])) ++beg;
    end = beg + kDumpHelpWidth;
  }
  StringAppendF(&result, "# type: %s\n# default:%s%s\n", flag.type.c_str(),
                flag.default_value.empty() ? "" : " ", flag.default_value.c_str());
  StringAppendF(&result, "--%s=%s\n", flag.name.c_str(), flag.current_value.c_str());
  return result;
}

bool IsInDumpFlagsBlacklist(const std::string& flag_name) {
  for (const char* const* name = kDumpFlagsBlacklist; *name != NULL; ++name) {
    if (flag_name == *name) return true;
  }
  return false;
}

// The flags are gathered after the clear, so the dump shows flag_dump_file empty. Groups of flags
// by file are framed with kDumpBar lines.
void DumpFlagsToFile() {
  // Cleared first: the dump records it empty, and a later dispatch does not
  // dump again.
  const std::string path = FLAGS_flag_dump_file;
  FLAGS_flag_dump_file.clear();

  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  std::string target;
  CHECK(base::GetBuildingEnv("target", &target));
  if (!base::GetBuildingEnv("target", &target)) return;

  std::string dump;
  StringAppendF(&dump, "# binary:%s\n\n", target.c_str());
  const std::string* last_filename = NULL;
  for (std::vector<CommandLineFlagInfo>::const_iterator flag = flags.begin();
       flag != flags.end(); ++flag) {
    if (IsInDumpFlagsBlacklist(flag->name)) continue;
    // last_filename points into flags, which stays unchanged during the loop.
    if (last_filename == NULL || *last_filename != flag->filename) {
      // A closing bar and blank lines come before each new group except the first; the last group
      // is closed after the loop.
      if (last_filename != NULL) {
        dump += kDumpBar;
        dump += "\n\n\n";
      }
      dump += kDumpBar;
      dump += "\n";
      StringAppendF(&dump, "# filename: %s\n", flag->filename.c_str());
      last_filename = &flag->filename;
    }
    dump += DumpOneFlag(*flag);
  }
  dump += kDumpBar;

  FILE* file = fopen(path.c_str(), "w");
  CHECK(file) << "can not write flag dump file: " << path;
  if (file == NULL) return;
  fputs(dump.c_str(), file);
  fclose(file);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions.
// ---------------------------------------------------------------------------

std::string DescribeOneFlag(const CommandLineFlagInfo& flag) {
  // "    -<name> (<help>)" is emitted in lines: the rest goes out whole when it fits without a
  // newline, otherwise up to a newline within reach, otherwise up to the last white space before
  // column 79. Each continuation starts with kIndent. Help "Port" on int32 "port" defaulting to 80
  // gives "    -port (Port) type: int32 default: 80\n".
  const std::string main_part = "    -" + flag.name + " (" + flag.description + ")";
  const char* c_string = main_part.c_str();
  int chars_left = static_cast<int>(main_part.length());
  std::string final_string;
  int chars_in_line = 0;  // the column the next character goes to

  for (;;) {
    // chars_left must always equal the length of the rest of c_string.
    if (chars_left != static_cast<int>(strlen(c_string))) {
      LOG(FATAL) << "Assert failed: chars_left == static_cast<int>(strlen(c_string)). ";
      break;
    }
    const char* newline = strchr(c_string, '\n');
    if (newline == NULL && chars_in_line + chars_left < kLineLength) {
      final_string += c_string;
      chars_in_line += chars_left;
      break;
    }
    // The newline is consumed here, and the kIndent added below replaces it.
    if (newline != NULL && newline - c_string < kLineLength - chars_in_line) {
      const int n = static_cast<int>(newline - c_string);
      final_string.append(c_string, n);
      chars_left -= n + 1;
      c_string += n + 1;
    } else {
      // Break at the last white space in reach.
      int whitespace = kLineLength - 1 - chars_in_line;
      while (whitespace > 0 && !IsSpace(c_string[whitespace])) --whitespace;
      // Offset 0 does not count as a break point, since breaking there would emit nothing and loop
      // again.
      if (whitespace <= 0) {
        // No break in reach: the rest runs past the last column.
        final_string += c_string;
        chars_in_line = kLineLength;
        break;
      }
      final_string.append(c_string, whitespace);
      chars_in_line += whitespace;
      while (IsSpace(c_string[whitespace])) ++whitespace;
      c_string += whitespace;
      chars_left -= whitespace;
    }
    // Nothing is left, so no indent is added for an empty line.
    if (*c_string == '\0') break;
    final_string += kIndent;
    chars_in_line = kIndentColumns;
  }

  AddString("type: " + flag.type, &final_string, &chars_in_line);
  if (flag.type == "string") {
    // The quotes make an empty string default show as "".
    AddString("default: \"" + flag.default_value + "\"", &final_string, &chars_in_line);
  } else {
    AddString("default: " + flag.default_value, &final_string, &chars_in_line);
  }
  final_string += "\n";
  return final_string;
}

void ShowUsageWithFlags(const char* argv0) { ShowUsageWithFlagsRestrict(argv0, ""); }

void ShowUsageWithFlagsRestrict(const char* argv0, const char* restrict) {
  std::vector<std::string> substrings;
  // A null or empty restriction leaves substrings empty, which lists every flag.
  if (restrict != NULL && *restrict != '\0') substrings.push_back(restrict);
  ShowUsageWithFlagsMatching(argv0, substrings);
}

// Each key is padded to one blank past the longest key, so with keys "os" and "target" the width
// is 7 and the line reads "os     : <value>". Lines follow the order ListBuildingEnvs gives.
std::string GetVersionInfo() {
  std::vector<std::pair<std::string, std::string> > envs;
  ListBuildingEnvs(&envs);
  size_t width = 0;
  for (size_t i = 0; i < envs.size(); ++i) width = std::max(width, envs[i].first.length() + 1);
  std::string version;
  for (size_t i = 0; i < envs.size(); ++i) {
    StringAppendF(&version, "%s%s: %s\n", envs[i].first.c_str(),
                  std::string(width - envs[i].first.length(), ' ').c_str(),
                  envs[i].second.c_str());
  }
  version += "Debug build (NDEBUG not #defined)\n";
  return version;
}

void HandleCommandLineHelpFlags() {
  const char* progname = ProgramInvocationShortName();
  std::vector<std::string> substrings;
  AppendPrognameStrings(&substrings, progname);

  if (FLAGS_helpshort) {
    // Only the program's own main files.
    ShowUsageWithFlagsMatching(progname, substrings);
  } else if (FLAGS_help || FLAGS_helpfull) {
    ShowUsageWithFlags(progname);
  } else if (!FLAGS_helpon.empty()) {
    // --helpon=server lists files whose paths contain "/server.", such as "src/server.cc".
    const std::string restrict = "/" + FLAGS_helpon + ".";
    ShowUsageWithFlagsRestrict(progname, restrict.c_str());
  } else if (!FLAGS_helpmatch.empty()) {
    ShowUsageWithFlagsRestrict(progname, FLAGS_helpmatch.c_str());
  } else if (FLAGS_helppackage) {
    ShowPackageUsage(progname, substrings);
  } else if (FLAGS_helpxml) {
    ShowXMLOfFlags(progname);
  } else if (FLAGS_version) {
    ShowVersion();
  } else if (!FLAGS_flag_dump_file.empty()) {
    DumpFlagsToFile();
  } else {
    return;
  }
  // Every handled flag ends here with status 0; with none set, the function has already returned.
  commandlineflags_exitfunc(0);
}

}  // namespace base

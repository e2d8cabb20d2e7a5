/*
 * Parses command-line arguments into the global flag registry, expands flag files and FLAGS_
 * environment variables, and reports errors per flag name. ParseCommandLineFlagsInternal records
 * argv, expands any flagfile/fromenv/tryfromenv values set before the parse, and hands argv to
 * CommandLineFlagParser. It then runs the help flags, validates every flag and reports the
 * collected errors. The parser's methods ending in "Locked" expect the registry lock held by their
 * caller. They share error_flags_ (one message per name, where an empty message means excused) and
 * undefined_names_. ProcessSingleOptionLocked and the flag-file and environment expanders call
 * each other recursively, with nesting_ bounding the depth.
 */
#include "base/flags.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "base/flags_internal.h"
#include "base/flags_reporting.h"

// The module's own flags, defined in base/flags.cc.
DECLARE_string(flagfile);
DECLARE_string(fromenv);
DECLARE_string(tryfromenv);
DECLARE_string(undefok);

namespace base {

// ---------------------------------------------------------------------------
// Flag strings.
// ---------------------------------------------------------------------------

namespace {

// One "--name=value\n" line per flag in the given order, so a flag "port" at "80" gives
// "--port=80\n". The first loop sizes the buffer for the appends so the string grows once.
std::string TheseCommandlineFlagsIntoString(const std::vector<CommandLineFlagInfo>& flags) {
  size_t retval_space = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    retval_space += flags[i].name.length() + flags[i].current_value.length() + 5;
  }
  std::string retval;
  retval.reserve(retval_space);
  for (size_t i = 0; i < flags.size(); ++i) {
    retval += "--";
    retval += flags[i].name;
    retval += "=";
    retval += flags[i].current_value;
    retval += "\n";
  }
  return retval;
}

}  // namespace

// Every registered flag in the line form that ProcessOptionsFromStringLocked reads back.
std::string CommandlineFlagsIntoString() {
  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  return TheseCommandlineFlagsIntoString(flags);
}

// ---------------------------------------------------------------------------
// Command-line parsing, flag files and environment.
// ---------------------------------------------------------------------------

namespace {

// Set by AllowCommandLineReparsing: names that no flag bears are no error.
bool allow_command_line_reparsing = false;

// How deep flag files and environment lists may name further ones (a flag
// file naming itself, directly or through others, would go on for ever).
const int kMaxFlagfileNesting = 32;

// Splits a comma-separated list of names into *flags. A trailing ',' adds
// nothing; an empty entry or one beginning with '-' ends the process.
void ParseFlagList(const char* value, std::vector<std::string>* flags) {
  // value marks the current entry, and p moves past its comma or becomes null at the last entry.
  // "a,b," yields "a" and "b", then p points at the terminator and the loop ends. A null list
  // yields nothing.
  for (const char* p = value; p && *p; value = p) {
    p = strchr(value, ',');
    size_t len;
    if (p) {
      len = p - value;
      ++p;
    } else {
      len = strlen(value);
    }
    // After an exit hook that returns, nothing of the list is used.
    if (len == 0) {
      ReportError(DIE, "ERROR: empty flaglist entry\n");
      flags->clear();
      return;
    }
    if (value[0] == '-') {
      const std::string entry(value, len);
      ReportError(DIE, "ERROR: flag \"%*s\" begins with '-'\n", static_cast<int>(len),
                  entry.c_str());
      flags->clear();
      return;
    }
    flags->push_back(std::string(value, len));
  }
}

// The whole contents of a file. A file that cannot be opened or read ends the
// process through the exit hook, after the system's error for the name.
std::string ReadFileIntoString(const char* filename) {
  std::string s;
  FILE* fp = fopen(filename, "r");
  if (fp == NULL) {
    perror(filename);
    // When the exit hook returns, the empty string gives the caller nothing to parse.
    commandlineflags_exitfunc(1);
    return s;
  }
  char buffer[8092];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), fp)) > 0) s.append(buffer, n);
  // A read that failed at once (a directory, say) returns nothing as well.
  if (ferror(fp)) {
    perror(filename);
    commandlineflags_exitfunc(1);
    s.clear();
  }
  fclose(fp);
  return s;
}

}  // namespace

// Moves each non-flag argument to the end, shrinking first_nonopt so the loop never revisits them,
// and returns the index of the first non-flag. With argv {prog, a, --x=1, b}, this becomes {prog,
// --x=1, a, b} and returns 2. With remove_flags, argv becomes {prog, a, b} with argc 3, and the
// call returns 1.
uint32 CommandLineFlagParser::ParseNewCommandLineFlags(int* argc, char*** argv,
                                                       bool remove_flags) {
  int first_nonopt = *argc;
  // SplitArgumentLocked and ProcessSingleOptionLocked both need the registry lock, held for the
  // whole walk.
  registry_->Lock();
  for (int i = 1; i < first_nonopt; ++i) {
    char* arg = (*argv)[i];
    // A lone "-" counts as an ordinary argument.
    if (arg[0] != '-' || arg[1] == '\0') {
      // Not a flag: to the end, keeping the order of those moved.
      memmove(*argv + i, *argv + i + 1, (*argc - (i + 1)) * sizeof((*argv)[i]));
      (*argv)[*argc - 1] = arg;
      --first_nonopt;
      --i;
      continue;
    }
    ++arg;
    if (arg[0] == '-') ++arg;
    if (arg[0] == '\0') {  // "--" ends the flags
      // "--" itself counts among the flags, so remove_flags drops it, while everything after it
      // stays in place unparsed.
      first_nonopt = i + 1;
      break;
    }

    std::string key;
    const char* value;
    std::string error_message;
    CommandLineFlag* flag = registry_->SplitArgumentLocked(arg, &key, &value, &error_message);
    // Unknown names are remembered apart from their message so that --undefok or reparsing can
    // excuse them later.
    if (flag == NULL) {
      undefined_names_[key] = "";
      error_flags_[key] = error_message;
      continue;
    }

    if (value == NULL) {
      // With nothing left before the non-flags to serve as its value, the error is recorded and
      // the walk stops; later flags stay unset.
      if (i + 1 >= first_nonopt) {
        std::string& error = error_flags_[key];
        error = std::string(kError) + "flag '" + (*argv)[i] + "'" + " is missing its argument";
        if (flag->help() && static_cast<signed char>(flag->help()[0]) > 1) {
          error += std::string("; flag description: ") + flag->help();
        }
        error += "\n";
        break;
      }
      // The next argument is consumed as the value and is never itself parsed as a flag.
      value = (*argv)[++i];
      // A string flag whose help mentions true or false, given a value starting with '-', probably
      // swallowed the next flag; this is only a warning, and the value is still set.
      if (value[0] == '-' && strcmp(flag->type_name(), "string") == 0 &&
          (strstr(flag->help(), "true") || strstr(flag->help(), "false"))) {
        fprintf(stderr, "Did you really mean to set flag '%s' to the value '%s'?\n",
                flag->name(), value);
      }
    }
    ProcessSingleOptionLocked(flag, value, SET_FLAGS_VALUE);
  }
  registry_->Unlock();

  // first_nonopt is 0 only for an empty array (after a failed check).
  if (remove_flags && first_nonopt > 0) {
    (*argv)[first_nonopt - 1] = (*argv)[0];
    *argv += first_nonopt - 1;
    *argc -= first_nonopt - 1;
    first_nonopt = 1;
  }
  return first_nonopt;
}

// Sets the flag when value is non-null, recording a failure under the flag's name and returning
// empty. For flagfile, fromenv and tryfromenv it then expands the value just set, and those
// expanders call back here; nesting_ counts the depth up to 32. Returns the set message plus those
// of all nested sets.
std::string CommandLineFlagParser::ProcessSingleOptionLocked(CommandLineFlag* flag,
                                                             const char* value,
                                                             FlagSettingMode set_mode) {
  std::string msg;
  if (value != NULL && !registry_->SetFlagLocked(flag, value, set_mode, &msg)) {
    error_flags_[flag->name()] = msg;
    return std::string();
  }

  const bool is_flagfile = strcmp(flag->name(), "flagfile") == 0;
  const bool is_fromenv = strcmp(flag->name(), "fromenv") == 0;
  const bool is_tryfromenv = strcmp(flag->name(), "tryfromenv") == 0;
  if (!is_flagfile && !is_fromenv && !is_tryfromenv) return msg;
  if (nesting_ >= kMaxFlagfileNesting) {
    char limit[16];
    snprintf(limit, sizeof(limit), "%d", kMaxFlagfileNesting);
    error_flags_[flag->name()] = std::string(kError) + "--" + flag->name() +
                                 " nested more than " + limit + " levels deep\n";
    return msg;
  }
  // Paired with the decrement below so sibling expansions see the same depth.
  ++nesting_;
  if (is_flagfile) {
    // FLAGS_flagfile now holds the value SetFlagLocked just stored.
    msg += ProcessFlagfileLocked(FLAGS_flagfile, set_mode);
  } else if (is_fromenv) {
    msg += ProcessFromenvLocked(FLAGS_fromenv, set_mode, true);
  } else {
    msg += ProcessFromenvLocked(FLAGS_tryfromenv, set_mode, false);
  }
  --nesting_;
  return msg;
}

// Reads each listed file whole and parses it as flag-file lines in list order. An unreadable file
// ends the process through the exit hook.
std::string CommandLineFlagParser::ProcessFlagfileLocked(const std::string& flagval,
                                                         FlagSettingMode set_mode) {
  if (flagval.empty()) return std::string();
  std::string msg;
  // Split before applying: the files may set flagfile, which flagval may be.
  std::vector<std::string> filename_list;
  ParseFlagList(flagval.c_str(), &filename_list);
  for (size_t i = 0; i < filename_list.size(); ++i) {
    msg += ProcessOptionsFromStringLocked(ReadFileIntoString(filename_list[i].c_str()),
                                          set_mode);
  }
  return msg;
}

// For each listed name, reads FLAGS_<name> from the environment and sets that flag; --fromenv=port
// reads FLAGS_port. A missing variable is an error only when errors_are_fatal (fromenv) and is
// skipped silently for tryfromenv.
std::string CommandLineFlagParser::ProcessFromenvLocked(const std::string& flagval,
                                                        FlagSettingMode set_mode,
                                                        bool errors_are_fatal) {
  if (flagval.empty()) return std::string();
  std::string msg;
  std::vector<std::string> flaglist;
  ParseFlagList(flagval.c_str(), &flaglist);
  for (size_t i = 0; i < flaglist.size(); ++i) {
    const std::string& flagname = flaglist[i];
    CommandLineFlag* flag = registry_->FindFlagLocked(flagname.c_str());
    if (flag == NULL) {
      error_flags_[flagname] = std::string(kError) + "unknown command line flag" + " '" +
                               flagname + "'" + " (via --fromenv or --tryfromenv)\n";
      // Recorded as undefined too, so --undefok can excuse it like a command-line name.
      undefined_names_[flagname] = "";
      continue;
    }
    const std::string envname = "FLAGS_" + flagname;
    const char* const envval = getenv(envname.c_str());
    if (envval == NULL) {
      if (errors_are_fatal) {
        error_flags_[flagname] = std::string(kError) + envname + " not found in environment\n";
      }
      continue;
    }
    const std::string value(envval);
    if (value == "fromenv" || value == "tryfromenv") {
      error_flags_[flagname] = std::string(kError) + "infinite recursion on " +
                               "environment flag '" + value + "'\n";
      continue;
    }
    msg += ProcessSingleOptionLocked(flag, value.c_str(), set_mode);
  }
  return msg;
}

// Handles one flag-file line at a time. Leading white space and blank lines are skipped, '#'
// starts a comment, and '-' starts a flag. Any other line is a program-name line: a run of them
// lets the following flags apply only when some word equals the invocation name or short name.
// Given "prog other\n--v=1", --v applies only in prog; flags before any name line always apply.
std::string CommandLineFlagParser::ProcessOptionsFromStringLocked(
    const std::string& contentdata, FlagSettingMode set_mode) {
  std::string msg;
  bool flags_are_relevant = true;   // the program-name section names us
  bool in_filename_section = false;
  size_t pos = 0;
  const size_t end = contentdata.size();
  while (pos < end) {
    while (pos < end && isspace(static_cast<unsigned char>(contentdata[pos]))) ++pos;
    size_t line_end = contentdata.find('\n', pos);
    if (line_end == std::string::npos) line_end = end;
    const std::string line = contentdata.substr(pos, line_end - pos);
    // On the last line this lands past end and ends the loop.
    pos = line_end + 1;

    if (line.empty() || line[0] == '#') continue;

    if (line[0] == '-') {
      in_filename_section = false;
      if (!flags_are_relevant) continue;
      const char* arg = line.c_str() + 1;
      // Like the command line, one or two dashes are accepted.
      if (*arg == '-') ++arg;
      std::string key;
      const char* value;
      std::string error_message;
      CommandLineFlag* flag = registry_->SplitArgumentLocked(arg, &key, &value, &error_message);
      // Unknown names and flags without a value are no error in a file.
      if (flag != NULL && value != NULL) msg += ProcessSingleOptionLocked(flag, value, set_mode);
      continue;
    }

    // A program-name line: words separated by single blanks.
    if (!in_filename_section) {
      // Only the first name line of a run resets relevance; later lines in the same run can only
      // turn it back on.
      in_filename_section = true;
      flags_are_relevant = false;
    }
    for (size_t word = 0; !flags_are_relevant && word < line.size();) {
      size_t word_end = line.find(' ', word);
      if (word_end == std::string::npos) word_end = line.size();
      const std::string name = line.substr(word, word_end - word);
      if (name == ProgramInvocationName() || name == ProgramInvocationShortName()) {
        flags_are_relevant = true;
      }
      word = word_end + 1;
    }
  }
  return msg;
}

// Each flag whose current value fails validation gets an error, unless its name already holds a
// message, such as a failed set, which is kept as the more specific one.
void CommandLineFlagParser::ValidateAllFlags() {
  FlagRegistryLock frl(registry_);
  for (FlagRegistry::FlagMap::const_iterator i = registry_->flags_.begin();
       i != registry_->flags_.end(); ++i) {
    if (!i->second->ValidateCurrent()) {
      std::string& error = error_flags_[i->second->name()];
      if (error.empty()) {
        error = std::string(kError) + "--" + i->second->name() +
                " must be set on the commandline (default value fails validation)\n";
      }
    }
  }
}

// Blanks the errors excused by --undefok or by reparsing, then prints the rest at once in name
// order without ending the process. Returns whether any were printed.
bool CommandLineFlagParser::ReportErrors() {
  if (!FLAGS_undefok.empty()) {
    std::vector<std::string> flaglist;
    ParseFlagList(FLAGS_undefok.c_str(), &flaglist);
    // Both forms of a listed name are excused, also when both were given.
    for (size_t i = 0; i < flaglist.size(); ++i) {
      // Only names that were actually undefined are excused, so a bad value for a known flag still
      // counts. --undefok=foo excuses both --foo and --nofoo.
      if (undefined_names_.count(flaglist[i])) error_flags_[flaglist[i]] = "";
      if (undefined_names_.count("no" + flaglist[i])) error_flags_["no" + flaglist[i]] = "";
    }
  }
  if (allow_command_line_reparsing) {
    for (std::map<std::string, std::string>::const_iterator i = undefined_names_.begin();
         i != undefined_names_.end(); ++i) {
      error_flags_[i->first] = "";
    }
  }

  std::string error_message;
  for (std::map<std::string, std::string>::const_iterator i = error_flags_.begin();
       i != error_flags_.end(); ++i) {
    error_message += i->second;
  }
  // Blanked entries add nothing, so a run with only excused errors reports none.
  if (error_message.empty()) return false;
  ReportError(DO_NOT_DIE, "%s", error_message.c_str());
  return true;
}

namespace {

// Reads an environment variable as a value of the kind named by `type`.
template <typename T>
T GetFromEnv(const char* varname, const char* type, T dflt) {
  // An unset variable gives dflt. A value that does not parse as the named type ends the process,
  // or gives dflt if the exit hook returns.
  const char* const valstr = getenv(varname);
  if (valstr == NULL) return dflt;
  FlagValue::ValueType kind;
  if (!FlagValue::TypeFromName(type, &kind)) {
    // Reached only when type names no FlagValue kind.
    FLAGS_ASSERT(false);
    return dflt;
  }
  T value = dflt;
  FlagValue candidate(new T(dflt), kind);
  if (!candidate.ParseFrom(valstr)) {
    ReportError(DIE, "ERROR: error parsing env variable '%s' with value '%s'\n", varname,
                valstr);
    return dflt;
  }
  candidate.Get(&value);
  return value;
}

// The order matters: argv is recorded for reparsing, preset flag files and environment lists act
// as the first arguments, argv is parsed, then help runs. A help flag exits with status 0 before
// validation and error reporting, which exit with 1 on errors.
uint32 ParseCommandLineFlagsInternal(int* argc, char*** argv, bool remove_flags,
                                     bool do_report) {
  SetArgv(*argc, const_cast<const char**>(*argv));

  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  CommandLineFlagParser parser(registry);

  // Flag files and environment lists that the program set before the parse
  // come first, as if they were the first arguments.
  registry->Lock();
  parser.ProcessFlagfileLocked(FLAGS_flagfile, SET_FLAGS_VALUE);
  parser.ProcessFromenvLocked(FLAGS_fromenv, SET_FLAGS_VALUE, true);
  parser.ProcessFromenvLocked(FLAGS_tryfromenv, SET_FLAGS_VALUE, false);
  registry->Unlock();

  const uint32 r = parser.ParseNewCommandLineFlags(argc, argv, remove_flags);

  if (do_report) HandleCommandLineHelpFlags();

  parser.ValidateAllFlags();
  if (parser.ReportErrors()) commandlineflags_exitfunc(1);

  // Set even when the exit hook returns after a reported error.
  registry->SetCommandLineParsedMark(true);
  return r;
}

}  // namespace

uint32 ParseCommandLineFlags(int* argc, char*** argv, bool remove_flags) {
  return ParseCommandLineFlagsInternal(argc, argv, remove_flags, true);
}

uint32 ParseCommandLineNonHelpFlags(int* argc, char*** argv, bool remove_flags) {
  return ParseCommandLineFlagsInternal(argc, argv, remove_flags, false);
}

void AllowCommandLineReparsing() { allow_command_line_reparsing = true; }

// Parses the recorded arguments again from copies, so reordering touches only tmp_argv. args owns
// the strings that argv_copy points into and outlives the call.
uint32 ReparseCommandLineNonHelpFlags() {
  std::vector<std::string> args = GetArgvs();
  std::vector<char*> argv_copy;
  for (size_t i = 0; i < args.size(); ++i) argv_copy.push_back(&args[i][0]);
  int tmp_argc = static_cast<int>(argv_copy.size());
  char** tmp_argv = argv_copy.data();
  return ParseCommandLineNonHelpFlags(&tmp_argc, &tmp_argv, false);
}

bool HasCommandLineParsed() { return FlagRegistry::GlobalRegistry()->HasCommandLineParsed(); }

// Parses the contents into the live flags; prog_name goes unused, and name gating uses the
// invocation names. On any unexcused error, a fatal request exits with 1; otherwise the snapshot
// taken first is restored, so the read is all or nothing.
bool ReadFlagsFromString(const std::string& flagfilecontents, const char* /*prog_name*/,
                         bool errors_are_fatal) {
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagSaverImpl saved_states(registry);
  saved_states.SaveFromRegistry();

  CommandLineFlagParser parser(registry);
  registry->Lock();
  parser.ProcessOptionsFromStringLocked(flagfilecontents, SET_FLAGS_VALUE);
  registry->Unlock();
  HandleCommandLineHelpFlags();

  if (!parser.ReportErrors()) return true;
  if (errors_are_fatal) commandlineflags_exitfunc(1);
  saved_states.RestoreToRegistry();
  return false;
}

bool ReadFromFlagsFile(const std::string& filename, const char* prog_name,
                       bool errors_are_fatal) {
  return ReadFlagsFromString(ReadFileIntoString(filename.c_str()), prog_name, errors_are_fatal);
}

// Writes the program name first so that, read back as a flag file, the flags gate on it. Returns
// false only when the file cannot be opened for appending.
bool AppendFlagsIntoFile(const std::string& filename, const char* prog_name) {
  FILE* fp = fopen(filename.c_str(), "a");
  if (fp == NULL) return false;
  if (prog_name) fprintf(fp, "%s\n", prog_name);

  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  // Reading the file back must not read it again.
  for (std::vector<CommandLineFlagInfo>::iterator i = flags.begin(); i != flags.end(); ++i) {
    if (i->name == "flagfile") {
      flags.erase(i);
      break;
    }
  }
  const std::string lines = TheseCommandlineFlagsIntoString(flags);
  fwrite(lines.data(), 1, lines.size(), fp);
  fclose(fp);
  return true;
}

// Each type string must be a name FlagValue::TypeFromName accepts.
bool BoolFromEnv(const char* v, bool dflt) { return GetFromEnv(v, "bool", dflt); }
int32 Int32FromEnv(const char* v, int32 dflt) { return GetFromEnv(v, "int32", dflt); }
int64 Int64FromEnv(const char* v, int64 dflt) { return GetFromEnv(v, "int64", dflt); }
uint64 Uint64FromEnv(const char* v, uint64 dflt) { return GetFromEnv(v, "uint64", dflt); }
double DoubleFromEnv(const char* v, double dflt) { return GetFromEnv(v, "double", dflt); }

// No parsing; the returned pointer is the environment's own storage.
const char* StringFromEnv(const char* varname, const char* dflt) {
  const char* const val = getenv(varname);
  return val ? val : dflt;
}

}  // namespace base

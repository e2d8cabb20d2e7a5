// Command-line flags: named, typed, process-wide values that each module
// defines next to the code that reads them.
//
//   DEFINE_int32(on_disk_sstable_block_cache, 128, "blocks cached per table");
//   ...
//   if (FLAGS_on_disk_sstable_block_cache > 0) ...
//
// and, in another module that reads it:
//
//   DECLARE_int32(on_disk_sstable_block_cache);
//
// A definition makes the variable FLAGS_<name> and registers the flag, while
// the library loads, in the process-wide flag registry; the registry is the
// only way to find a flag by name. Bool and numeric variables are
// constant-initialised: they hold their defaults before any static
// constructor runs, so any module's static initialisers may read them. A
// string flag holds a valid value only once its defining module's
// initialisers have run; its storage is never destroyed, so it stays readable
// while static destructors run.
//
// Defining one name twice ends the process at load through
// base::commandlineflags_exitfunc with status 1, after one of the messages
//   ERROR: flag '<name>' was defined more than once (in files '<earlier>'
//   and '<later>').
//   ERROR: something wrong with flag '<name>' in file '<file>'.  One
//   possibility: file '<file>' is being linked both statically and
//   dynamically into this executable.
// on standard error. Flags keep their defaults until the host sets them; the
// library never does. FLAGS_ variables are plain globals read without a lock.
//
// Load order: a flag may be defined before this module's own initialisers
// have run; the registry is made on first use under a creation lock that
// works before any constructor.
#ifndef BASE_FLAGS_H_
#define BASE_FLAGS_H_

#include <new>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"

namespace base {

// The public description of one flag. is_default means that the flag was
// never modified, not that its value equals the default.
struct CommandLineFlagInfo {
  std::string name;           // the flag's name
  std::string type;           // "bool", "int32", "int64", "uint64", "double" or "string"
  std::string description;    // the help text
  std::string current_value;  // the current value as text
  std::string default_value;  // the default as text
  std::string filename;       // the defining module's source path
  bool has_validator_fn;
  bool is_default;
};

// How a value is stored by name.
enum FlagSettingMode {
  // Set the current value.
  SET_FLAGS_VALUE = 0,
  // Set the current value only while the flag has not been modified.
  SET_FLAG_IF_DEFAULT = 1,
  // Change the default, and the current value too while the flag has not
  // been modified.
  SET_FLAGS_DEFAULT = 2
};

// Orders descriptions by defining file, then by name (byte order of both).
struct FilenameFlagnameCmp {
  bool operator()(const CommandLineFlagInfo& a, const CommandLineFlagInfo& b) const;
};

// Appends the description of every registered flag to *OUTPUT, then sorts
// the whole vector (entries already in it included) with
// FilenameFlagnameCmp. Takes the registry's lock.
void GetAllFlags(std::vector<CommandLineFlagInfo>* OUTPUT);

// Ends the process after a fatal flag error, with status 1. Initially the C
// library's exit; a replacement is expected not to return.
extern void (*commandlineflags_exitfunc)(int);

// The help text of a flag whose help was stripped from the build: the bytes
// 1, 2, 3, 4, " (unknown) ", then 4, 3, 2, 1 (19 characters). The help
// output hides such flags.
extern const char kStrippedFlagHelp[];

// Registers one flag; made by the DEFINE_ macros, which pass the variables'
// addresses. `type` is the kind's type name, possibly with a namespace
// ("std::string" names "string"); a null help becomes the empty text. A type
// name outside the six kinds is a fatal check "Assert failed: false. ". The
// object holds nothing.
class FlagRegisterer {
 public:
  FlagRegisterer(const char* name, const char* type, const char* help, const char* filename,
                 void* current_storage, void* defvalue_storage);
};

// ---------------------------------------------------------------------------
// Setting flags from the command line, flag files and the environment. Meant
// for the program's start, on one thread; the library never calls these.
//
// Errors (unknown flags, illegal values, failed validations, missing
// values) are collected during a parse and written together at the end to
// standard error, one "ERROR: ..." line per name in name order; the process
// then ends through commandlineflags_exitfunc with status 1. An empty or
// '-'-prefixed entry in a name list (flagfile, fromenv, tryfromenv,
// undefok), a flag file that cannot be read and an environment variable of
// the typed readers that does not parse end it at once. Should a replaced
// exit hook return, the parse goes on: a bad name list is dropped whole, an
// unreadable file reads as empty, a typed reader gives its default.
//
// The flag file form, one item per line (leading white space skipped):
//   # a comment (also empty lines)
//   --name=value        a flag line, as on the command line (one or two
//                       dashes; a flag that is not a bool needs =value)
//   prog1 prog2         a program-name line: the flag lines below it, up to
//                       the next program-name line after a flag line, apply
//                       only when a word equals ProgramInvocationName() or
//                       ProgramInvocationShortName()
// Unknown names are ignored in a file; illegal values are errors.
//
// --flagfile=f1,f2 reads the files at once, in order (a file may name further
// ones, up to 32 levels deep); --fromenv=a,b sets a and b from the variables
// FLAGS_a and FLAGS_b, an error when one is unset; --tryfromenv the same
// without that error. --undefok=a,b excuses the unknown names a and b (also
// noa and nob).
// ---------------------------------------------------------------------------

// Parses the command line: every argument up to a "--" that begins with '-'
// (a lone "-" does not) is a flag, --name=value, -name value, --name for a
// bool (true), --noname (false); the others are moved behind the flags,
// keeping their order. Then acts on the help flags, checks every flag's
// validator and reports the errors. Returns the index of the first non-flag
// argument. With remove_flags, *argv and *argc are advanced so that the
// program name is followed by the non-flag arguments (the array is permuted
// in place, not copied) and the result is 1. The arguments are saved first
// (SetArgv).
uint32 ParseCommandLineFlags(int* argc, char*** argv, bool remove_flags);
// The same without acting on the help flags.
uint32 ParseCommandLineNonHelpFlags(int* argc, char*** argv, bool remove_flags);

// From now on, names that no flag bears are no error in a parse.
void AllowCommandLineReparsing();
// Parses the arguments saved at the first parse again (without help
// handling and without removing flags); returns as
// ParseCommandLineNonHelpFlags.
uint32 ReparseCommandLineNonHelpFlags();
// Whether a full parse has finished.
bool HasCommandLineParsed();

// Applies the flag lines of a flag-file text (prog_name is not used). True on
// success. On errors, writes them to standard error and either ends the
// process through the exit hook (errors_are_fatal) or puts every flag back as
// it was before the call and returns false. Acts on the help flags.
bool ReadFlagsFromString(const std::string& flagfilecontents, const char* prog_name,
                         bool errors_are_fatal);
// ReadFlagsFromString of a file's contents; a file that cannot be read ends
// the process whatever errors_are_fatal says.
bool ReadFromFlagsFile(const std::string& filename, const char* prog_name,
                       bool errors_are_fatal);
// Appends to a file, in flag-file form, a program-name line of prog_name
// (unless null) and the current value of every flag but flagfile. False when
// the file cannot be opened; write errors are not reported.
bool AppendFlagsIntoFile(const std::string& filename, const char* prog_name);

// The environment variable `v` (no prefix added) read as a value of the kind,
// by the rules of flag values; dflt when it is not set. A value that does not
// parse (the empty text included) ends the process through the exit hook,
// after "ERROR: error parsing env variable '<v>' with value '<value>'".
bool BoolFromEnv(const char* v, bool dflt);
int32 Int32FromEnv(const char* v, int32 dflt);
int64 Int64FromEnv(const char* v, int64 dflt);
uint64 Uint64FromEnv(const char* v, uint64 dflt);
double DoubleFromEnv(const char* v, double dflt);
// The variable's value, or dflt when it is not set.
const char* StringFromEnv(const char* varname, const char* dflt);

// ---------------------------------------------------------------------------
// The program's arguments and usage text. Written once at start (by the first
// SetArgv, which the parse functions call first) and read without a lock.
// ---------------------------------------------------------------------------

// Saves the arguments; only the first call in the process has an effect.
// argc must be above 0 (a fatal check "Assert failed: argc > 0. ").
void SetArgv(int argc, const char** argv);

// The arguments saved by SetArgv, one per argument in the order passed;
// empty until SetArgv ran.
const std::vector<std::string>& GetArgvs();
// All arguments joined with one blank between them; "" until SetArgv ran.
const char* GetArgv();
// Argument 0 as passed; "UNKNOWN" until SetArgv ran.
const char* GetArgv0();
// Sum over the bytes of GetArgv(), each taken as a signed 8-bit value,
// modulo 2^32; 0 until SetArgv ran.
uint32 GetArgvSum();

// Argument 0 ("UNKNOWN" until SetArgv ran).
const char* ProgramInvocationName();
// The part of argument 0 behind its last '/', or all of it when it has none.
const char* ProgramInvocationShortName();

// Sets the usage text shown by the help output. A second call ends the
// process through the exit hook with status 1, after
// "ERROR: SetUsageMessage() called twice".
void SetUsageMessage(const std::string& usage);
// The usage text, or "Warning: SetUsageMessage() never called".
const char* ProgramUsage();

// ---------------------------------------------------------------------------
// Reading and setting flags by name. Each call holds the registry's lock for
// its whole work, so it is atomic against the others; validators run under
// that lock and must not call back into these functions.
// ---------------------------------------------------------------------------

// Sets *value to the current value of the flag named exactly `name` (no
// "no" form) as text and returns true; false, *value unchanged, when there is
// no such flag or name is null. A null value is a fatal check.
bool GetCommandLineOption(const char* name, std::string* value);

// Fills *OUTPUT with the description of the flag named `name`; false when
// there is no such flag or name is null. A null OUTPUT for an existing flag
// is a fatal check.
bool GetCommandLineFlagInfo(const char* name, CommandLineFlagInfo* OUTPUT);

// The description of the flag named `name`; when there is none, writes
// "FATAL ERROR: flag name '<name>' doesn't exist" to standard error and ends
// the process through the exit hook with status 1.
CommandLineFlagInfo GetCommandLineFlagInfoOrDie(const char* name);

// Parses, validates and stores `value` as set_mode says. Returns what was
// done: normally "<name> set to <value>\n" (for flagfile, fromenv and
// tryfromenv followed by the messages of the files or variables then
// applied); for SET_FLAG_IF_DEFAULT on a modified flag "<name> set to
// <current value>" without a newline. Returns "" and changes nothing when
// there is no flag of that name, the name is null, or the value is illegal or
// fails validation; no message is written. A null value sets nothing and
// gives "" (flagfile, fromenv and tryfromenv apply their current value once
// more).
std::string SetCommandLineOptionWithMode(const char* name, const char* value,
                                         FlagSettingMode set_mode);
// SetCommandLineOptionWithMode with SET_FLAGS_VALUE.
std::string SetCommandLineOption(const char* name, const char* value);

// ---------------------------------------------------------------------------
// Flag saver: a snapshot of every flag, put back when the saver goes out of
// scope.
//
//   {
//     base::FlagSaver saver;
//     base::SetCommandLineOption("v", "2");
//     ...
//   }  // v, its default, its modified mark and its validator are back
//
// The snapshot covers the flags registered when the saver was made; flags
// registered later are left alone. Nested savers each restore their own
// snapshot, the inner one first. Saving and restoring each take the
// registry's lock; code reading FLAGS_ variables directly does not.
// ---------------------------------------------------------------------------

class FlagSaverImpl;

class FlagSaver {
 public:
  FlagSaver();
  ~FlagSaver();

 private:
  scoped_ptr<FlagSaverImpl> impl_;

  DISALLOW_COPY_AND_ASSIGN(FlagSaver);
};

// ---------------------------------------------------------------------------
// Validators. A validator is called with the flag's name and a candidate
// value before the value is stored, and the value is refused when it returns
// false. It runs while the registry's lock is held and must not call flag
// functions.
//
// RegisterFlagValidator(&FLAGS_<name>, fn) gives true when fn is now the
// flag's validator (also when it was already), false when the address is not
// that of a flag's current value or the flag already has a different
// validator (the old one stays). A null fn removes the validator. The new
// validator is not run on the current value here; the next full parse checks
// every current value.
// ---------------------------------------------------------------------------

bool RegisterFlagValidator(const bool* flag, bool (*validate_fn)(const char*, bool));
bool RegisterFlagValidator(const int32* flag, bool (*validate_fn)(const char*, int32));
bool RegisterFlagValidator(const int64* flag, bool (*validate_fn)(const char*, int64));
bool RegisterFlagValidator(const uint64* flag, bool (*validate_fn)(const char*, uint64));
bool RegisterFlagValidator(const double* flag, bool (*validate_fn)(const char*, double));
bool RegisterFlagValidator(const std::string* flag,
                           bool (*validate_fn)(const char*, const std::string&));

// One line "--<name>=<current value>\n" per flag, ordered as GetAllFlags
// orders them. Values are written unquoted: a string value holding a newline
// breaks the line form.
std::string CommandlineFlagsIntoString();

}  // namespace base

// ---------------------------------------------------------------------------
// Definition and declaration macros.
//
// Each kind has a namespace of its own for its variables: fLB (bool), fLI
// (int32), fLI64 (int64), fLU64 (uint64), fLD (double), fLS (string); both
// macros make FLAGS_<name>, and only that name, visible in the enclosing
// scope. A definition goes at namespace scope of the defining module.
// ---------------------------------------------------------------------------

#define DECLARE_VARIABLE(type, shorttype, name)  \
  namespace fL##shorttype {                      \
  extern type FLAGS_##name;                      \
  }                                              \
  using fL##shorttype::FLAGS_##name

// FLAGS_<name> holds the current value and FLAGS_no<name> the default copy;
// both are constant-initialised from the module-private FLAGS_nono<name>.
#define DEFINE_VARIABLE(type, shorttype, name, value, help)                              \
  namespace fL##shorttype {                                                              \
  static constexpr type FLAGS_nono##name = (value);                                      \
  type FLAGS_##name = FLAGS_nono##name;                                                  \
  type FLAGS_no##name = FLAGS_nono##name;                                                \
  static ::base::FlagRegisterer o_##name(#name, #type, (help), __FILE__, &FLAGS_##name, \
                                         &FLAGS_no##name);                               \
  }                                                                                      \
  using fL##shorttype::FLAGS_##name

#define DECLARE_bool(name) DECLARE_VARIABLE(bool, B, name)
#define DEFINE_bool(name, value, help) DEFINE_VARIABLE(bool, B, name, value, help)
#define DECLARE_int32(name) DECLARE_VARIABLE(::int32, I, name)
#define DEFINE_int32(name, value, help) DEFINE_VARIABLE(::int32, I, name, value, help)
#define DECLARE_int64(name) DECLARE_VARIABLE(::int64, I64, name)
#define DEFINE_int64(name, value, help) DEFINE_VARIABLE(::int64, I64, name, value, help)
#define DECLARE_uint64(name) DECLARE_VARIABLE(::uint64, U64, name)
#define DEFINE_uint64(name, value, help) DEFINE_VARIABLE(::uint64, U64, name, value, help)
#define DECLARE_double(name) DECLARE_VARIABLE(double, D, name)
#define DEFINE_double(name, value, help) DEFINE_VARIABLE(double, D, name, value, help)

#define DECLARE_string(name) \
  namespace fLS {            \
  extern std::string& FLAGS_##name; \
  }                          \
  using fLS::FLAGS_##name

// Two raw slots in static storage, never destroyed: slot 0 is constructed
// from the default text and holds the current value (FLAGS_<name> is bound to
// it), slot 1 holds the default copy.
#define DEFINE_string(name, value, help)                                             \
  namespace fLS {                                                                    \
  alignas(std::string) static char s_##name[2][sizeof(std::string)];                \
  static std::string* const FLAGS_no##name = new (s_##name[0]) std::string(value);  \
  static ::base::FlagRegisterer o_##name(#name, "string", (help), __FILE__, s_##name[0], \
                                         new (s_##name[1]) std::string(*FLAGS_no##name)); \
  std::string& FLAGS_##name = *FLAGS_no##name;                                       \
  }                                                                                  \
  using fLS::FLAGS_##name

#endif  // BASE_FLAGS_H_

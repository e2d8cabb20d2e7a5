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

/*
 * Implements the flag registry and its typed values. A FlagValue pairs an untyped buffer with a
 * kind tag and switches on that tag for each operation. A CommandLineFlag holds a current and a
 * default FlagValue, a modified mark and a validator, and the FlagRegistry maps names and
 * current-value addresses to those records. Setting a flag runs SplitArgumentLocked, then
 * SetFlagLocked, which uses TryParseLocked to parse into a scratch value, validate it and only
 * then copy it in. The *Locked methods take no lock themselves, so callers hold FlagRegistryLock
 * as GetAllFlags does.
 */
#include "base/flags.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>

#include "base/logging.h"
#include "base/mutex.h"
#include "util/gtl/stl_util-inl.h"
#include "base/flags_internal.h"

namespace base {

// Every DIE report ends through this pointer; the code after each DIE call handles a replacement
// hook that returns.
void (*commandlineflags_exitfunc)(int) = &exit;

const char kStrippedFlagHelp[] = "\001\002\003\004 (unknown) \004\003\002\001";

// Writes the message to standard error as fprintf does; with DIE then ends
void ReportError(DieWhenReporting should_die, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  // stderr is unbuffered, so the message is already written when the hook runs.
  if (should_die == DIE) commandlineflags_exitfunc(1);
}

// ---------------------------------------------------------------------------
// FlagValue: one value of one kind.
// ---------------------------------------------------------------------------

namespace {

// Indexed by the kind: TypeFromName turns a match's index into the kind and TypeName reads back by
// kind, so this order must match the ValueType values.
const char* const kTypeNames[] = {"bool", "int32", "int64", "uint64", "double", "string"};

// The base that a number text asks for: 16 after a leading "0x" or "0X",
// else 10 (a leading 0 alone does not mean octal).
int NumberBase(const char* value) {
  // "0x1F" gives 16 and strtoll then skips the prefix, while "010" gives 10 and means ten; a sign
  // hides the prefix, so "-0x10" parses in base 10, stops at 'x' and is refused.
  return value[0] == '0' && (value[1] == 'x' || value[1] == 'X') ? 16 : 10;
}

// Calls a validator stored untyped with the argument type it was made for.
template <typename T>
bool CallValidator(ValidateFnProto proto, const char* flagname, T value) {
  typedef bool (*Typed)(const char*, T);
  // The cast back through a generic function pointer is only valid when T is the type the
  // validator was made for; FlagValue::Validate picks T from type_.
  return reinterpret_cast<Typed>(reinterpret_cast<void (*)()>(proto))(flagname, value);
}

}  // namespace

bool FlagValue::TypeFromName(const char* type, ValueType* kind) {
  for (size_t i = 0; i < arraysize(kTypeNames); ++i) {
    if (strcmp(type, kTypeNames[i]) == 0) {
      *kind = static_cast<ValueType>(i);
      return true;
    }
  }
  return false;
}

// Deletes the buffer with its real type, which is how scratch values made by New are freed.
FlagValue::~FlagValue() {
  switch (type_) {
    case FV_BOOL: delete &as<bool>(); break;
    case FV_INT32: delete &as<int32>(); break;
    case FV_INT64: delete &as<int64>(); break;
    case FV_UINT64: delete &as<uint64>(); break;
    case FV_DOUBLE: delete &as<double>(); break;
    case FV_STRING: delete &as<std::string>(); break;
  }
}
bool FlagValue::ParseFrom(const char* value) {
  switch (type_) {
    case FV_BOOL: {
      // Matched without regard to case, so "TRUE", "Yes" and "N" are accepted; any other text, the
      // empty one included, is refused.
      static const char* const kTrue[] = {"1", "t", "true", "y", "yes"};
      static const char* const kFalse[] = {"0", "f", "false", "n", "no"};
      // Both lists have five entries, so one loop walks them in step.
      for (size_t i = 0; i < arraysize(kTrue); ++i) {
        if (strcasecmp(value, kTrue[i]) == 0) {
          as<bool>() = true;
          return true;
        }
        if (strcasecmp(value, kFalse[i]) == 0) {
          as<bool>() = false;
          return true;
        }
      }
      return false;
    }
    case FV_STRING:
      // Any text, the empty one included, is a valid string value.
      as<std::string>() = value;
      return true;
    default:
      break;
  }

  // Without this check, the empty text would pass: strto* would leave end at the terminator and
  // give 0.
  if (value[0] == '\0') return false;
  char* end;
  // The strto* functions report overflow only through errno (ERANGE), so errno is cleared first.
  errno = 0;
  switch (type_) {
    case FV_INT32: {
      const long long r = strtoll(value, &end, NumberBase(value));
      // Trailing text such as "12abc" leaves end on 'a', so the value is refused.
      if (errno != 0 || *end != '\0') return false;
      // Parsed as long long and checked against the range, so "2147483648" is refused instead of
      // wrapping.
      if (r < kint32min || r > kint32max) return false;
      as<int32>() = static_cast<int32>(r);
      return true;
    }
    case FV_INT64: {
      const long long r = strtoll(value, &end, NumberBase(value));
      if (errno != 0 || *end != '\0') return false;
      as<int64>() = r;
      return true;
    }
    case FV_UINT64: {
      const int base = NumberBase(value);
      // strtoull would take a minus sign and negate the number.
      const char* p = value;
      while (isspace(static_cast<unsigned char>(*p))) ++p;
      // " -5" reaches the '-' after the blanks and is refused; strtoull would skip those same
      // blanks.
      if (*p == '-') return false;
      const unsigned long long r = strtoull(p, &end, base);
      if (errno != 0 || *end != '\0') return false;
      as<uint64>() = r;
      return true;
    }
    case FV_DOUBLE: {
      // strtod also accepts forms such as "inf" and "nan", and those pass here.
      const double r = strtod(value, &end);
      if (errno != 0 || *end != '\0') return false;
      as<double>() = r;
      return true;
    }
    default:
      FLAGS_ASSERT(false);
      return false;
  }
}

std::string FlagValue::ToString() const {
  char buf[64];
  switch (type_) {
    case FV_BOOL: return as<bool>() ? "true" : "false";
    case FV_INT32: snprintf(buf, sizeof(buf), "%d", as<int32>()); return buf;
    case FV_INT64: snprintf(buf, sizeof(buf), "%ld", static_cast<long>(as<int64>())); return buf;
    case FV_UINT64:
      snprintf(buf, sizeof(buf), "%lu", static_cast<unsigned long>(as<uint64>()));
      return buf;
    // 17 significant digits let a double go through ParseFrom and back unchanged.
    case FV_DOUBLE: snprintf(buf, sizeof(buf), "%.17g", as<double>()); return buf;
    case FV_STRING: return as<std::string>();
  }
  FLAGS_ASSERT(false);
  return "";
}

const char* FlagValue::TypeName() const { return kTypeNames[type_]; }

bool FlagValue::Equal(const FlagValue& x) const {
  // Values of different kinds never compare equal.
  if (type_ != x.type_) return false;
  switch (type_) {
    case FV_BOOL: return as<bool>() == x.as<bool>();
    case FV_INT32: return as<int32>() == x.as<int32>();
    case FV_INT64: return as<int64>() == x.as<int64>();
    case FV_UINT64: return as<uint64>() == x.as<uint64>();
    // Plain ==, so NaN never equals itself; a NaN flag is therefore marked modified by
    // UpdateModifiedBit.
    case FV_DOUBLE: return as<double>() == x.as<double>();
    case FV_STRING: return as<std::string>() == x.as<std::string>();
  }
  FLAGS_ASSERT(false);
  return false;
}

// A zero value of the same kind in its own heap buffer, used as the scratch value in
// TryParseLocked.
FlagValue* FlagValue::New() const {
  switch (type_) {
    case FV_BOOL: return new FlagValue(new bool(false), type_);
    case FV_INT32: return new FlagValue(new int32(0), type_);
    case FV_INT64: return new FlagValue(new int64(0), type_);
    case FV_UINT64: return new FlagValue(new uint64(0), type_);
    case FV_DOUBLE: return new FlagValue(new double(0.0), type_);
    case FV_STRING: return new FlagValue(new std::string, type_);
  }
  FLAGS_ASSERT(false);
  return NULL;
}

void FlagValue::CopyFrom(const FlagValue& x) {
  // A kind mismatch fails the check; should the check return, nothing is copied.
  if (type_ != x.type_) {
    FLAGS_ASSERT(type_ == x.type_);
    return;
  }
  switch (type_) {
    case FV_BOOL: as<bool>() = x.as<bool>(); return;
    case FV_INT32: as<int32>() = x.as<int32>(); return;
    case FV_INT64: as<int64>() = x.as<int64>(); return;
    case FV_UINT64: as<uint64>() = x.as<uint64>(); return;
    case FV_DOUBLE: as<double>() = x.as<double>(); return;
    case FV_STRING: as<std::string>() = x.as<std::string>(); return;
  }
  FLAGS_ASSERT(false);
}
// The validator's argument type follows type_; a string is passed as a const reference to the
// stored text.
bool FlagValue::Validate(const char* flagname, ValidateFnProto validate_fn_proto) const {
  switch (type_) {
    case FV_BOOL: return CallValidator<bool>(validate_fn_proto, flagname, as<bool>());
    case FV_INT32: return CallValidator<int32>(validate_fn_proto, flagname, as<int32>());
    case FV_INT64: return CallValidator<int64>(validate_fn_proto, flagname, as<int64>());
    case FV_UINT64: return CallValidator<uint64>(validate_fn_proto, flagname, as<uint64>());
    case FV_DOUBLE: return CallValidator<double>(validate_fn_proto, flagname, as<double>());
    case FV_STRING:
      return CallValidator<const std::string&>(validate_fn_proto, flagname,
                                               as<std::string>());
  }
  FLAGS_ASSERT(false);
  return false;
}

// ---------------------------------------------------------------------------
// CommandLineFlag: the record of one flag.
// ---------------------------------------------------------------------------

CommandLineFlag::CommandLineFlag(const char* name, const char* help, const char* filename,
                                 FlagValue* current_val, FlagValue* default_val)
    : name_(name),
      help_(help),
      file_(filename),
      modified_(false),
      defvalue_(default_val),
      current_(current_val),
      validate_fn_proto_(NULL) {}

CommandLineFlag::~CommandLineFlag() {
  delete current_;
  delete defvalue_;
}

// A flag without a validator accepts every value.
bool CommandLineFlag::Validate(const FlagValue& value) const {
  if (validate_fn_proto_ == NULL) return true;
  return value.Validate(name(), validate_fn_proto_);
}

void CommandLineFlag::UpdateModifiedBit() {
  // The mark is sticky: once set, it stays even when the value returns to the default. It is also
  // raised by a direct write to FLAGS_<name> that differs from the default.
  if (!modified_ && !current_->Equal(*defvalue_)) modified_ = true;
}

void CommandLineFlag::CopyFrom(const CommandLineFlag& src) {
  modified_ = src.modified_;
  // Copies only values that differ, so a flag that is unchanged is not written.
  if (!current_->Equal(*src.current_)) current_->CopyFrom(*src.current_);
  if (!defvalue_->Equal(*src.defvalue_)) defvalue_->CopyFrom(*src.defvalue_);
  validate_fn_proto_ = src.validate_fn_proto_;
}

void CommandLineFlag::FillCommandLineFlagInfo(CommandLineFlagInfo* result) {
  result->name = name();
  result->type = type_name();
  result->description = help();
  result->current_value = current_value();
  result->default_value = default_value();
  result->filename = CleanFileName();
  // Refreshed first so that a direct write to the variable shows as not default.
  UpdateModifiedBit();
  result->is_default = !modified_;
  result->has_validator_fn = validate_function() != NULL;
}

// ---------------------------------------------------------------------------
// FlagRegistry: every flag of the process.
// ---------------------------------------------------------------------------

FlagRegistry* FlagRegistry::global_registry_ = NULL;

// Made on first use under a lock that works before any constructor, so a flag defined in a module
// initialised before this one can still register.
FlagRegistry* FlagRegistry::GlobalRegistry() {
  MutexLock lock(&global_registry_lock_);
  if (!global_registry_) global_registry_ = new FlagRegistry;
  return global_registry_;
}

void FlagRegistry::RegisterFlag(CommandLineFlag* flag) {
  FlagRegistryLock frl(this);
  // insert keeps the earlier record when the name is already taken.
  std::pair<FlagMap::iterator, bool> ins = flags_.insert(std::make_pair(flag->name(), flag));
  if (!ins.second) {
    const CommandLineFlag* earlier = ins.first->second;
    // Two different files mean two definitions; the same file twice gets the second message.
    if (strcmp(earlier->filename(), flag->filename()) != 0) {
      ReportError(DIE,
                  "ERROR: flag '%s' was defined more than once (in files '%s' and '%s').\n",
                  flag->name(), earlier->filename(), flag->filename());
    } else {
      ReportError(DIE,
                  "ERROR: something wrong with flag '%s' in file '%s'.  One possibility: file "
                  "'%s' is being linked both statically and dynamically into this "
                  "executable.\n",
                  flag->name(), flag->filename(), flag->filename());
    }
    // An exit hook that returned: the earlier flag stays the only one. The
    // new record wraps the definition's variables, so it is never deleted.
    return;
  }
  // Keyed by the current value's storage address, so RegisterFlagValidator(&FLAGS_x, ...) can find
  // the flag.
  flags_by_ptr_[flag->current_->value_buffer_] = flag;
}

CommandLineFlag* FlagRegistry::FindFlagLocked(const char* name) {
  FlagMap::const_iterator i = flags_.find(name);
  return i == flags_.end() ? NULL : i->second;
}

CommandLineFlag* FlagRegistry::FindFlagViaPtrLocked(const void* flag_ptr) {
  FlagPtrMap::const_iterator i = flags_by_ptr_.find(flag_ptr);
  return i == flags_by_ptr_.end() ? NULL : i->second;
}

CommandLineFlag* FlagRegistry::SplitArgumentLocked(const char* arg, std::string* key,
                                                   const char** v,
                                                   std::string* error_message) {
  // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c"; without '=', the
  // value is null.
  const char* value = strchr(arg, '=');
  if (value == NULL) {
    key->assign(arg);
    *v = NULL;
  } else {
    key->assign(arg, value - arg);
    *v = value + 1;
  }
  const char* flag_name = key->c_str();
  CommandLineFlag* flag = FindFlagLocked(flag_name);

  if (flag == NULL) {
    // "no<name>" sets the bool flag <name> to false.
    if (!(flag_name[0] == 'n' && flag_name[1] == 'o')) {
      *error_message = std::string(kError) + "unknown command line flag '" + *key + "'\n";
      return NULL;
    }
    // "noverbose" finds "verbose"; a flag that is itself named "no..." was found by the first
    // lookup and takes precedence.
    flag = FindFlagLocked(flag_name + 2);
    if (flag == NULL) {
      *error_message = std::string(kError) + "unknown command line flag '" + *key + "'\n";
      return NULL;
    }
    if (strcmp(flag->type_name(), "bool") != 0) {
      *error_message = std::string(kError) + "boolean value (" + *key + ") specified for " +
                       flag->type_name() + " command line flag\n";
      return NULL;
    }
    // The key loses "no" so later messages use the real name, and any "=value" given with this
    // form is replaced by false.
    key->erase(0, 2);
    *v = "0";
  }

  // A bare bool flag means true; other kinds keep a null value here.
  if (*v == NULL && strcmp(flag->type_name(), "bool") == 0) *v = "1";
  return flag;
}

namespace {

bool TryParseLocked(const CommandLineFlag* flag, FlagValue* flag_value, const char* value,
                    std::string* msg) {
  // The scratch value keeps the target unchanged when parsing or validation fails.
  FlagValue* candidate = flag_value->New();
  if (!candidate->ParseFrom(value)) {
    // msg is optional, and messages are appended so that one string can collect several.
    if (msg) {
      *msg += std::string(kError) + "illegal value '" + value + "' specified for " +
              flag->type_name() + " flag '" + flag->name() + "'\n";
    }
    delete candidate;
    return false;
  }
  if (!flag->Validate(*candidate)) {
    if (msg) {
      *msg += std::string(kError) + "failed validation of new value " + "'" +
              candidate->ToString() + "' for flag '" + flag->name() + "'\n";
    }
    delete candidate;
    return false;
  }
  flag_value->CopyFrom(*candidate);
  // The stored value is reported in canonical form: "yes" shows as "true".
  if (msg) *msg += std::string(flag->name()) + " set to " + flag_value->ToString() + "\n";
  delete candidate;
  return true;
}

}  // namespace

bool FlagRegistry::SetFlagLocked(CommandLineFlag* flag, const char* value,
                                 FlagSettingMode set_mode, std::string* msg) {
  // Refreshed first so a direct write to FLAGS_<name> counts as a modification in the two modes
  // below.
  flag->UpdateModifiedBit();
  switch (set_mode) {
    case SET_FLAGS_VALUE:
      if (!TryParseLocked(flag, flag->current_, value, msg)) return false;
      flag->modified_ = true;
      break;
    case SET_FLAG_IF_DEFAULT:
      if (flag->modified_) {
        // Here *msg is overwritten rather than appended, and it gets no newline.
        if (msg) *msg = std::string(flag->name()) + " set to " + flag->current_value();
      } else {
        if (!TryParseLocked(flag, flag->current_, value, msg)) return false;
        flag->modified_ = true;
      }
      break;
    case SET_FLAGS_DEFAULT:
      if (!TryParseLocked(flag, flag->defvalue_, value, msg)) return false;
      // Only while unmodified does the current value follow the new default; msg is null, so only
      // the default's message is returned.
      if (!flag->modified_) TryParseLocked(flag, flag->current_, value, NULL);
      break;
    default:
      FLAGS_ASSERT(false);
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Registration and listing.
// ---------------------------------------------------------------------------

FlagRegisterer::FlagRegisterer(const char* name, const char* type, const char* help,
                               const char* filename, void* current_storage,
                               void* defvalue_storage) {
  // "::int32" and "std::string" keep only the part after the last ':'.
  const char* last_colon = strrchr(type, ':');
  if (last_colon) type = last_colon + 1;
  FlagValue::ValueType kind;
  if (!FlagValue::TypeFromName(type, &kind)) {
    FLAGS_ASSERT(false);
    return;
  }
  if (help == NULL) help = "";
  // Both values wrap the caller's storage in place, so the registry reads and writes FLAGS_<name>
  // and FLAGS_no<name> themselves.
  FlagValue* current = new FlagValue(current_storage, kind);
  FlagValue* defvalue = new FlagValue(defvalue_storage, kind);
  FlagRegistry::GlobalRegistry()->RegisterFlag(
      new CommandLineFlag(name, help, filename, current, defvalue));
}

bool FilenameFlagnameCmp::operator()(const CommandLineFlagInfo& a,
                                     const CommandLineFlagInfo& b) const {
  int cmp = strcmp(a.filename.c_str(), b.filename.c_str());
  // When the files are the same, the name decides.
  if (cmp == 0) cmp = strcmp(a.name.c_str(), b.name.c_str());
  return cmp < 0;
}

void GetAllFlags(std::vector<CommandLineFlagInfo>* OUTPUT) {
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  {
    // The lock covers only the copying; the sort runs after it is released.
    FlagRegistryLock frl(registry);
    for (FlagRegistry::FlagMap::const_iterator i = registry->flags_.begin();
         i != registry->flags_.end(); ++i) {
      CommandLineFlagInfo fi;
      i->second->FillCommandLineFlagInfo(&fi);
      OUTPUT->push_back(fi);
    }
  }
  // Entries that OUTPUT held before the call are sorted together with the new ones.
  std::sort(OUTPUT->begin(), OUTPUT->end(), FilenameFlagnameCmp());
}

}  // namespace base

// ---------------------------------------------------------------------------
// The module's own flags, registered in this order; then the creation lock
// and the store of saved arguments.
// ---------------------------------------------------------------------------

DEFINE_string(flagfile, "", "load flags from file");
DEFINE_string(fromenv, "", "set flags from the environment [use 'export FLAGS_flag1=value']");
DEFINE_string(tryfromenv, "", "set flags from the environment if present");
DEFINE_string(undefok, "",
              "comma-separated list of flag names that it is okay to specify on the command "
              "line even if the program does not define a flag with that name.  IMPORTANT: "
              "flags in this list that have arguments MUST use the flag=value format");

namespace base {

// Constant-initialised, so GlobalRegistry works before this file's
// initialisers have run; never destroyed.
Mutex FlagRegistry::global_registry_lock_(Mutex::LINKER_INITIALIZED);

namespace {

// The saved arguments, written once by SetArgv. The texts are copies that
// are never freed.
const char* argv0 = "UNKNOWN";
const char* cmdline = "";
std::vector<std::string> argvs;
uint32 argv_sum = 0;
const char* program_usage = NULL;

}  // namespace

// ---------------------------------------------------------------------------
// Arguments and usage.
// ---------------------------------------------------------------------------

void SetArgv(int argc, const char** argv) {
  // A plain static without a lock; it relies on SetArgv running at start on one thread.
  static bool called_set_argv = false;
  if (called_set_argv) return;
  called_set_argv = true;

  FLAGS_ASSERT(argc > 0);
  // Should the failed check return, the defaults stay in place.
  if (argc <= 0) return;
  argv0 = strdup(argv[0]);
  FLAGS_ASSERT(argv0);
  if (argv0 == NULL) {
    argv0 = "UNKNOWN";
    return;
  }

  std::string cmdline_string;
  for (int i = 0; i < argc; ++i) {
    if (i != 0) cmdline_string += " ";
    cmdline_string += argv[i];
    // argvs is filled even when the copy of the joined text fails below.
    argvs.push_back(argv[i]);
  }
  cmdline = strdup(cmdline_string.c_str());
  FLAGS_ASSERT(cmdline);
  if (cmdline == NULL) {
    cmdline = "";
    return;
  }

  // Each byte is sign-extended before it is added, so a byte 0xE9 adds -23; the uint32 sum wraps.
  for (const char* c = cmdline; *c; ++c) argv_sum += static_cast<signed char>(*c);
}

const std::vector<std::string>& GetArgvs() { return argvs; }
const char* GetArgv() { return cmdline; }
const char* GetArgv0() { return argv0; }
uint32 GetArgvSum() { return argv_sum; }

const char* ProgramInvocationName() { return argv0; }

const char* ProgramInvocationShortName() {
  const char* const slash = strrchr(argv0, '/');
  // "/usr/bin/prog" gives "prog", and a trailing '/' gives the empty text.
  return slash ? slash + 1 : argv0;
}

void SetUsageMessage(const std::string& usage) {
  if (program_usage != NULL) {
    // Should the hook return, the first usage text stays.
    ReportError(DIE, "ERROR: SetUsageMessage() called twice\n");
    return;
  }
  // Copied, so the caller's string may go away afterwards.
  program_usage = strdup(usage.c_str());
}

const char* ProgramUsage() {
  return program_usage ? program_usage : "Warning: SetUsageMessage() never called";
}

}  // namespace base

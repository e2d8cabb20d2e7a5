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

// The flag module words its impossible-state checks as "Assert failed: ".
#define FLAGS_ASSERT(condition) LOG_IF(FATAL, !(condition)) << "Assert failed: " #condition ". "

namespace base {

void (*commandlineflags_exitfunc)(int) = &exit;

const char kStrippedFlagHelp[] = "\001\002\003\004 (unknown) \004\003\002\001";

namespace {

// Begins most error messages of this module.
const char kError[] = "ERROR: ";

enum DieWhenReporting { DIE = 0, DO_NOT_DIE = 1 };

// Writes the message to standard error as fprintf does; with DIE then ends
// the process through the exit hook with status 1.
void ReportError(DieWhenReporting should_die, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void ReportError(DieWhenReporting should_die, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  if (should_die == DIE) commandlineflags_exitfunc(1);
}

// A validator, stored untyped; FlagValue::Validate calls it with the
// argument type of its kind.
typedef bool (*ValidateFnProto)();

// ---------------------------------------------------------------------------
// FlagValue: one value of one kind.
// ---------------------------------------------------------------------------

class FlagValue {
 public:
  enum ValueType {
    FV_BOOL = 0,
    FV_INT32 = 1,
    FV_INT64 = 2,
    FV_UINT64 = 3,
    FV_DOUBLE = 4,
    FV_STRING = 5
  };

  // The kind named by `type` ("bool", ..., "string"); false for any other.
  static bool TypeFromName(const char* type, ValueType* kind);

  // Wraps the storage at valbuf, which holds a value of kind `kind`, and
  // owns it from now on.
  FlagValue(void* valbuf, ValueType kind) : value_buffer_(valbuf), type_(kind) {}
  ~FlagValue();

  // Stores the value that `value` spells; false (and nothing stored) when it
  // is not a valid value of the kind.
  bool ParseFrom(const char* value);
  std::string ToString() const;
  const char* TypeName() const;
  // False when the kinds differ.
  bool Equal(const FlagValue& x) const;
  // A new value of the same kind holding false, 0, 0.0 or the empty text.
  FlagValue* New() const;
  // Requires the same kind.
  void CopyFrom(const FlagValue& x);
  // The validator's answer for this value.
  bool Validate(const char* flagname, ValidateFnProto validate_fn_proto) const;

 private:
  friend class FlagRegistry;

  template <typename T>
  T& as() const {
    return *static_cast<T*>(value_buffer_);
  }

  void* value_buffer_;
  ValueType type_;

  DISALLOW_COPY_AND_ASSIGN(FlagValue);
};

const char* const kTypeNames[] = {"bool", "int32", "int64", "uint64", "double", "string"};

bool FlagValue::TypeFromName(const char* type, ValueType* kind) {
  for (size_t i = 0; i < arraysize(kTypeNames); ++i) {
    if (strcmp(type, kTypeNames[i]) == 0) {
      *kind = static_cast<ValueType>(i);
      return true;
    }
  }
  return false;
}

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

// The base that a number text asks for: 16 after a leading "0x" or "0X",
// else 10 (a leading 0 alone does not mean octal).
int NumberBase(const char* value) {
  return value[0] == '0' && (value[1] == 'x' || value[1] == 'X') ? 16 : 10;
}

bool FlagValue::ParseFrom(const char* value) {
  switch (type_) {
    case FV_BOOL: {
      static const char* const kTrue[] = {"1", "t", "true", "y", "yes"};
      static const char* const kFalse[] = {"0", "f", "false", "n", "no"};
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
      as<std::string>() = value;
      return true;
    default:
      break;
  }

  if (value[0] == '\0') return false;
  char* end;
  errno = 0;
  switch (type_) {
    case FV_INT32: {
      const long long r = strtoll(value, &end, NumberBase(value));
      if (errno != 0 || *end != '\0') return false;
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
      if (*p == '-') return false;
      const unsigned long long r = strtoull(p, &end, base);
      if (errno != 0 || *end != '\0') return false;
      as<uint64>() = r;
      return true;
    }
    case FV_DOUBLE: {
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
    case FV_DOUBLE: snprintf(buf, sizeof(buf), "%.17g", as<double>()); return buf;
    case FV_STRING: return as<std::string>();
  }
  FLAGS_ASSERT(false);
  return "";
}

const char* FlagValue::TypeName() const { return kTypeNames[type_]; }

bool FlagValue::Equal(const FlagValue& x) const {
  if (type_ != x.type_) return false;
  switch (type_) {
    case FV_BOOL: return as<bool>() == x.as<bool>();
    case FV_INT32: return as<int32>() == x.as<int32>();
    case FV_INT64: return as<int64>() == x.as<int64>();
    case FV_UINT64: return as<uint64>() == x.as<uint64>();
    case FV_DOUBLE: return as<double>() == x.as<double>();
    case FV_STRING: return as<std::string>() == x.as<std::string>();
  }
  FLAGS_ASSERT(false);
  return false;
}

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

// Calls a validator stored untyped with the argument type it was made for.
template <typename T>
bool CallValidator(ValidateFnProto proto, const char* flagname, T value) {
  typedef bool (*Typed)(const char*, T);
  return reinterpret_cast<Typed>(reinterpret_cast<void (*)()>(proto))(flagname, value);
}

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

class CommandLineFlag {
 public:
  // Owns both values; borrows the texts (literals of the definition).
  CommandLineFlag(const char* name, const char* help, const char* filename,
                  FlagValue* current_val, FlagValue* default_val);
  // Inline members below are used by the command-line parser and the flag
  // saver, which live further down in this file.
  inline ~CommandLineFlag();

  const char* name() const { return name_; }
  const char* help() const { return help_; }
  const char* filename() const { return file_; }
  const char* CleanFileName() const { return file_; }
  std::string current_value() const { return current_->ToString(); }
  std::string default_value() const { return defvalue_->ToString(); }
  const char* type_name() const { return defvalue_->TypeName(); }
  ValidateFnProto validate_function() const { return validate_fn_proto_; }

  // True when there is no validator or it accepts the value.
  bool ValidateCurrent() const { return Validate(*current_); }
  bool Validate(const FlagValue& value) const;

  // Marks the flag modified once its value differs from the default; never
  // clears the mark.
  void UpdateModifiedBit();

  // Takes src's modified mark, values and validator (flag saver).
  inline void CopyFrom(const CommandLineFlag& src);

  void FillCommandLineFlagInfo(CommandLineFlagInfo* result);

 private:
  friend class FlagRegistry;

  const char* const name_;
  const char* const help_;
  const char* const file_;
  bool modified_;
  FlagValue* const defvalue_;
  FlagValue* const current_;
  ValidateFnProto validate_fn_proto_;

  DISALLOW_COPY_AND_ASSIGN(CommandLineFlag);
};

CommandLineFlag::CommandLineFlag(const char* name, const char* help, const char* filename,
                                 FlagValue* current_val, FlagValue* default_val)
    : name_(name),
      help_(help),
      file_(filename),
      modified_(false),
      defvalue_(default_val),
      current_(current_val),
      validate_fn_proto_(NULL) {}

inline CommandLineFlag::~CommandLineFlag() {
  delete current_;
  delete defvalue_;
}

bool CommandLineFlag::Validate(const FlagValue& value) const {
  if (validate_fn_proto_ == NULL) return true;
  return value.Validate(name(), validate_fn_proto_);
}

void CommandLineFlag::UpdateModifiedBit() {
  if (!modified_ && !current_->Equal(*defvalue_)) modified_ = true;
}

inline void CommandLineFlag::CopyFrom(const CommandLineFlag& src) {
  modified_ = src.modified_;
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
  UpdateModifiedBit();
  result->is_default = !modified_;
  result->has_validator_fn = validate_function() != NULL;
}

// ---------------------------------------------------------------------------
// FlagRegistry: every flag of the process.
// ---------------------------------------------------------------------------

struct StringCmp {
  bool operator()(const char* s1, const char* s2) const { return strcmp(s1, s2) < 0; }
};

// Functions whose names end in Locked expect the caller to hold lock_
// (Lock/Unlock or FlagRegistryLock). Validators run under it and must not
// call flag operations. The inline members serve the command-line parser and
// flag access by name, further down in this file.
class FlagRegistry {
 public:
  FlagRegistry() : has_command_line_parsed_(false) {}

  // The registry of the process, made on the first call.
  static FlagRegistry* GlobalRegistry();

  // Takes ownership of flag. A name defined before ends the process through
  // the exit hook; the earlier flag stays.
  void RegisterFlag(CommandLineFlag* flag);

  // Exact, case-sensitive match; null when absent.
  CommandLineFlag* FindFlagLocked(const char* name);
  // The flag whose current value lives at flag_ptr; null when none.
  inline CommandLineFlag* FindFlagViaPtrLocked(const void* flag_ptr);

  // Splits one argument, stripped of its leading dashes, into its flag (the
  // result; null with *error_message set when there is none) and value text
  // (*v; null for a flag that is not a bool and came without '=').
  inline CommandLineFlag* SplitArgumentLocked(const char* arg, std::string* key, const char** v,
                                       std::string* error_message);

  // Parses, validates and stores value as set_mode says, appending what
  // happened to *msg; false when the value was refused.
  inline bool SetFlagLocked(CommandLineFlag* flag, const char* value, FlagSettingMode set_mode,
                     std::string* msg);

  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

  // Whether a full command-line parse has finished; read without the lock.
  bool HasCommandLineParsed() const { return has_command_line_parsed_; }
  void SetCommandLineParsedMark(bool value) { has_command_line_parsed_ = value; }

 private:
  friend void base::GetAllFlags(std::vector<CommandLineFlagInfo>* OUTPUT);

  typedef std::map<const char*, CommandLineFlag*, StringCmp> FlagMap;
  typedef std::map<const void*, CommandLineFlag*> FlagPtrMap;

  Mutex lock_;  // guards the maps and every flag record
  FlagMap flags_;
  FlagPtrMap flags_by_ptr_;
  bool has_command_line_parsed_;

  static FlagRegistry* global_registry_;
  // Works before any static constructor has run (constant-initialised), so
  // that flags defined early in the load order can register.
  static Mutex global_registry_lock_;

  DISALLOW_COPY_AND_ASSIGN(FlagRegistry);
};

// Holds the registry's lock for its own lifetime.
class FlagRegistryLock {
 public:
  explicit FlagRegistryLock(FlagRegistry* fr) : fr_(fr) { fr_->Lock(); }
  ~FlagRegistryLock() { fr_->Unlock(); }

 private:
  FlagRegistry* const fr_;

  DISALLOW_COPY_AND_ASSIGN(FlagRegistryLock);
};

FlagRegistry* FlagRegistry::global_registry_ = NULL;

FlagRegistry* FlagRegistry::GlobalRegistry() {
  MutexLock lock(&global_registry_lock_);
  if (!global_registry_) global_registry_ = new FlagRegistry;
  return global_registry_;
}

void FlagRegistry::RegisterFlag(CommandLineFlag* flag) {
  FlagRegistryLock frl(this);
  std::pair<FlagMap::iterator, bool> ins = flags_.insert(std::make_pair(flag->name(), flag));
  if (!ins.second) {
    const CommandLineFlag* earlier = ins.first->second;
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
  flags_by_ptr_[flag->current_->value_buffer_] = flag;
}

CommandLineFlag* FlagRegistry::FindFlagLocked(const char* name) {
  FlagMap::const_iterator i = flags_.find(name);
  return i == flags_.end() ? NULL : i->second;
}

inline CommandLineFlag* FlagRegistry::FindFlagViaPtrLocked(const void* flag_ptr) {
  FlagPtrMap::const_iterator i = flags_by_ptr_.find(flag_ptr);
  return i == flags_by_ptr_.end() ? NULL : i->second;
}

inline CommandLineFlag* FlagRegistry::SplitArgumentLocked(const char* arg, std::string* key,
                                                   const char** v,
                                                   std::string* error_message) {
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
    key->erase(0, 2);
    *v = "0";
  }

  if (*v == NULL && strcmp(flag->type_name(), "bool") == 0) *v = "1";
  return flag;
}

bool TryParseLocked(const CommandLineFlag* flag, FlagValue* flag_value, const char* value,
                    std::string* msg) {
  FlagValue* candidate = flag_value->New();
  if (!candidate->ParseFrom(value)) {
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
  if (msg) *msg += std::string(flag->name()) + " set to " + flag_value->ToString() + "\n";
  delete candidate;
  return true;
}

inline bool FlagRegistry::SetFlagLocked(CommandLineFlag* flag, const char* value,
                                 FlagSettingMode set_mode, std::string* msg) {
  flag->UpdateModifiedBit();
  switch (set_mode) {
    case SET_FLAGS_VALUE:
      if (!TryParseLocked(flag, flag->current_, value, msg)) return false;
      flag->modified_ = true;
      break;
    case SET_FLAG_IF_DEFAULT:
      if (flag->modified_) {
        if (msg) *msg = std::string(flag->name()) + " set to " + flag->current_value();
      } else {
        if (!TryParseLocked(flag, flag->current_, value, msg)) return false;
        flag->modified_ = true;
      }
      break;
    case SET_FLAGS_DEFAULT:
      if (!TryParseLocked(flag, flag->defvalue_, value, msg)) return false;
      if (!flag->modified_) TryParseLocked(flag, flag->current_, value, NULL);
      break;
    default:
      FLAGS_ASSERT(false);
      return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration and listing.
// ---------------------------------------------------------------------------

FlagRegisterer::FlagRegisterer(const char* name, const char* type, const char* help,
                               const char* filename, void* current_storage,
                               void* defvalue_storage) {
  const char* last_colon = strrchr(type, ':');
  if (last_colon) type = last_colon + 1;
  FlagValue::ValueType kind;
  if (!FlagValue::TypeFromName(type, &kind)) {
    FLAGS_ASSERT(false);
    return;
  }
  if (help == NULL) help = "";
  FlagValue* current = new FlagValue(current_storage, kind);
  FlagValue* defvalue = new FlagValue(defvalue_storage, kind);
  FlagRegistry::GlobalRegistry()->RegisterFlag(
      new CommandLineFlag(name, help, filename, current, defvalue));
}

bool FilenameFlagnameCmp::operator()(const CommandLineFlagInfo& a,
                                     const CommandLineFlagInfo& b) const {
  int cmp = strcmp(a.filename.c_str(), b.filename.c_str());
  if (cmp == 0) cmp = strcmp(a.name.c_str(), b.name.c_str());
  return cmp < 0;
}

void GetAllFlags(std::vector<CommandLineFlagInfo>* OUTPUT) {
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  {
    FlagRegistryLock frl(registry);
    for (FlagRegistry::FlagMap::const_iterator i = registry->flags_.begin();
         i != registry->flags_.end(); ++i) {
      CommandLineFlagInfo fi;
      i->second->FillCommandLineFlagInfo(&fi);
      OUTPUT->push_back(fi);
    }
  }
  std::sort(OUTPUT->begin(), OUTPUT->end(), FilenameFlagnameCmp());
}

}  // namespace base

// ---------------------------------------------------------------------------
// The module's own flags, registered in this order; then the creation lock.
// ---------------------------------------------------------------------------

DEFINE_string(flagfile, "", "load flags from file");
DEFINE_string(fromenv, "", "set flags from the environment [use 'export FLAGS_flag1=value']");
DEFINE_string(tryfromenv, "", "set flags from the environment if present");
DEFINE_string(undefok, "",
              "comma-separated list of flag names that it is okay to specify on the command "
              "line even if the program does not define a flag with that name.  IMPORTANT: "
              "flags in this list that have arguments MUST use the flag=value format");

namespace base {
namespace {

// Constant-initialised, so GlobalRegistry works before this file's
// initialisers have run; never destroyed.
Mutex FlagRegistry::global_registry_lock_(Mutex::LINKER_INITIALIZED);

}  // namespace
}  // namespace base

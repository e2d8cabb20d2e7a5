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

#include "base/flags_reporting.h"
#include "base/logging.h"
#include "base/mutex.h"
#include "util/gtl/stl_util-inl.h"

// The module's own flags, defined at the end of this file.
DECLARE_string(flagfile);
DECLARE_string(fromenv);
DECLARE_string(tryfromenv);
DECLARE_string(undefok);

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
  // Copies the value out; T must be the kind's type.
  template <typename T>
  void Get(T* out) const {
    *out = as<T>();
  }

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
  friend class base::FlagSaverImpl;
  friend bool AddFlagValidator(const void* flag_ptr, ValidateFnProto validate_fn_proto);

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
  friend class base::FlagSaverImpl;
  friend class CommandLineFlagParser;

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

// ---------------------------------------------------------------------------
// Flag saver.
// ---------------------------------------------------------------------------

// A detached copy of every flag (values, defaults, modified marks,
// validators), written back on request.
class FlagSaverImpl {
 public:
  explicit FlagSaverImpl(FlagRegistry* main_registry) : main_registry_(main_registry) {}
  ~FlagSaverImpl() { gtl::STLDeleteElements(&backup_registry_); }

  // Takes the snapshot; only once per object.
  void SaveFromRegistry();
  // Writes the snapshot back into the flags of the same names, only where
  // something differs.
  void RestoreToRegistry();

 private:
  FlagRegistry* const main_registry_;            // not owned
  std::vector<CommandLineFlag*> backup_registry_;  // owned

  DISALLOW_COPY_AND_ASSIGN(FlagSaverImpl);
};

void FlagSaverImpl::SaveFromRegistry() {
  FlagRegistryLock frl(main_registry_);
  FLAGS_ASSERT(backup_registry_.empty());
  if (!backup_registry_.empty()) return;
  for (FlagRegistry::FlagMap::const_iterator i = main_registry_->flags_.begin();
       i != main_registry_->flags_.end(); ++i) {
    const CommandLineFlag* main = i->second;
    CommandLineFlag* backup = new CommandLineFlag(main->name(), main->help(), main->filename(),
                                                  main->current_->New(),
                                                  main->defvalue_->New());
    backup->CopyFrom(*main);
    backup_registry_.push_back(backup);
  }
}

void FlagSaverImpl::RestoreToRegistry() {
  FlagRegistryLock frl(main_registry_);
  for (size_t i = 0; i < backup_registry_.size(); ++i) {
    CommandLineFlag* main = main_registry_->FindFlagLocked(backup_registry_[i]->name());
    if (main != NULL) main->CopyFrom(*backup_registry_[i]);
  }
}

FlagSaver::FlagSaver() : impl_(new FlagSaverImpl(FlagRegistry::GlobalRegistry())) {
  impl_->SaveFromRegistry();
}

FlagSaver::~FlagSaver() { impl_->RestoreToRegistry(); }

// ---------------------------------------------------------------------------
// Validators.
// ---------------------------------------------------------------------------

namespace {

bool AddFlagValidator(const void* flag_ptr, ValidateFnProto validate_fn_proto) {
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagRegistryLock frl(registry);
  CommandLineFlag* flag = registry->FindFlagViaPtrLocked(flag_ptr);
  if (flag == NULL) return false;
  if (validate_fn_proto == flag->validate_function()) return true;
  if (validate_fn_proto != NULL && flag->validate_function() != NULL) return false;
  flag->validate_fn_proto_ = validate_fn_proto;
  return true;
}

template <typename Fn>
ValidateFnProto Untyped(Fn validate_fn) {
  return reinterpret_cast<ValidateFnProto>(reinterpret_cast<void (*)()>(validate_fn));
}

}  // namespace

bool RegisterFlagValidator(const bool* flag, bool (*validate_fn)(const char*, bool)) {
  return AddFlagValidator(flag, Untyped(validate_fn));
}
bool RegisterFlagValidator(const int32* flag, bool (*validate_fn)(const char*, int32)) {
  return AddFlagValidator(flag, Untyped(validate_fn));
}
bool RegisterFlagValidator(const int64* flag, bool (*validate_fn)(const char*, int64)) {
  return AddFlagValidator(flag, Untyped(validate_fn));
}
bool RegisterFlagValidator(const uint64* flag, bool (*validate_fn)(const char*, uint64)) {
  return AddFlagValidator(flag, Untyped(validate_fn));
}
bool RegisterFlagValidator(const double* flag, bool (*validate_fn)(const char*, double)) {
  return AddFlagValidator(flag, Untyped(validate_fn));
}
bool RegisterFlagValidator(const std::string* flag,
                           bool (*validate_fn)(const char*, const std::string&)) {
  return AddFlagValidator(flag, Untyped(validate_fn));
}

// ---------------------------------------------------------------------------
// Flag strings.
// ---------------------------------------------------------------------------

namespace {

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

// One parse: sets flags and collects the errors, reported together at the
// end. Functions whose names end in Locked expect the registry's lock held.
class CommandLineFlagParser {
 public:
  explicit CommandLineFlagParser(FlagRegistry* reg) : registry_(reg), nesting_(0) {}

  // Walks the command line, setting the flags it names, and moves the other
  // arguments behind them; returns the index of the first non-flag argument.
  // With remove_flags, *argv and *argc are advanced past the flags.
  uint32 ParseNewCommandLineFlags(int* argc, char*** argv, bool remove_flags);

  // Stores value (unless null) and acts on flagfile, fromenv and tryfromenv;
  // returns the "set to" messages, or "" after recording an error.
  std::string ProcessSingleOptionLocked(CommandLineFlag* flag, const char* value,
                                        FlagSettingMode set_mode);
  // Applies each flag file of a comma-separated list.
  std::string ProcessFlagfileLocked(const std::string& flagval, FlagSettingMode set_mode);
  // Sets each flag of a comma-separated list from its FLAGS_<name> variable;
  // a missing variable is an error only when errors_are_fatal.
  std::string ProcessFromenvLocked(const std::string& flagval, FlagSettingMode set_mode,
                                   bool errors_are_fatal);
  // Applies the flag lines of a flag-file text.
  std::string ProcessOptionsFromStringLocked(const std::string& contentdata,
                                             FlagSettingMode set_mode);

  // Records an error for every flag whose current value fails its validator
  // and that has no error yet. Takes the lock.
  void ValidateAllFlags();

  // Writes the collected errors, less the excused undefined names, to
  // standard error; true when there were any. Reads FLAGS_undefok.
  bool ReportErrors();

 private:
  FlagRegistry* const registry_;  // not owned
  std::map<std::string, std::string> error_flags_;      // name -> error text ("": none)
  std::map<std::string, std::string> undefined_names_;  // values always empty
  int nesting_;  // flag files and environment lists being applied

  DISALLOW_COPY_AND_ASSIGN(CommandLineFlagParser);
};

uint32 CommandLineFlagParser::ParseNewCommandLineFlags(int* argc, char*** argv,
                                                       bool remove_flags) {
  int first_nonopt = *argc;
  registry_->Lock();
  for (int i = 1; i < first_nonopt; ++i) {
    char* arg = (*argv)[i];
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
      first_nonopt = i + 1;
      break;
    }

    std::string key;
    const char* value;
    std::string error_message;
    CommandLineFlag* flag = registry_->SplitArgumentLocked(arg, &key, &value, &error_message);
    if (flag == NULL) {
      undefined_names_[key] = "";
      error_flags_[key] = error_message;
      continue;
    }

    if (value == NULL) {
      if (i + 1 >= first_nonopt) {
        std::string& error = error_flags_[key];
        error = std::string(kError) + "flag '" + (*argv)[i] + "'" + " is missing its argument";
        if (flag->help() && static_cast<signed char>(flag->help()[0]) > 1) {
          error += std::string("; flag description: ") + flag->help();
        }
        error += "\n";
        break;
      }
      value = (*argv)[++i];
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
  ++nesting_;
  if (is_flagfile) {
    msg += ProcessFlagfileLocked(FLAGS_flagfile, set_mode);
  } else if (is_fromenv) {
    msg += ProcessFromenvLocked(FLAGS_fromenv, set_mode, true);
  } else {
    msg += ProcessFromenvLocked(FLAGS_tryfromenv, set_mode, false);
  }
  --nesting_;
  return msg;
}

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
    pos = line_end + 1;

    if (line.empty() || line[0] == '#') continue;

    if (line[0] == '-') {
      in_filename_section = false;
      if (!flags_are_relevant) continue;
      const char* arg = line.c_str() + 1;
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

bool CommandLineFlagParser::ReportErrors() {
  if (!FLAGS_undefok.empty()) {
    std::vector<std::string> flaglist;
    ParseFlagList(FLAGS_undefok.c_str(), &flaglist);
    // Both forms of a listed name are excused, also when both were given.
    for (size_t i = 0; i < flaglist.size(); ++i) {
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
  if (error_message.empty()) return false;
  ReportError(DO_NOT_DIE, "%s", error_message.c_str());
  return true;
}

// Reads an environment variable as a value of the kind named by `type`.
template <typename T>
T GetFromEnv(const char* varname, const char* type, T dflt) {
  const char* const valstr = getenv(varname);
  if (valstr == NULL) return dflt;
  FlagValue::ValueType kind;
  if (!FlagValue::TypeFromName(type, &kind)) {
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

uint32 ReparseCommandLineNonHelpFlags() {
  std::vector<std::string> args = GetArgvs();
  std::vector<char*> argv_copy;
  for (size_t i = 0; i < args.size(); ++i) argv_copy.push_back(&args[i][0]);
  int tmp_argc = static_cast<int>(argv_copy.size());
  char** tmp_argv = argv_copy.data();
  return ParseCommandLineNonHelpFlags(&tmp_argc, &tmp_argv, false);
}

bool HasCommandLineParsed() { return FlagRegistry::GlobalRegistry()->HasCommandLineParsed(); }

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

bool BoolFromEnv(const char* v, bool dflt) { return GetFromEnv(v, "bool", dflt); }
int32 Int32FromEnv(const char* v, int32 dflt) { return GetFromEnv(v, "int32", dflt); }
int64 Int64FromEnv(const char* v, int64 dflt) { return GetFromEnv(v, "int64", dflt); }
uint64 Uint64FromEnv(const char* v, uint64 dflt) { return GetFromEnv(v, "uint64", dflt); }
double DoubleFromEnv(const char* v, double dflt) { return GetFromEnv(v, "double", dflt); }

const char* StringFromEnv(const char* varname, const char* dflt) {
  const char* const val = getenv(varname);
  return val ? val : dflt;
}

// ---------------------------------------------------------------------------
// Reading and setting by name.
// ---------------------------------------------------------------------------

bool GetCommandLineOption(const char* name, std::string* value) {
  if (name == NULL) return false;
  FLAGS_ASSERT(value);
  if (value == NULL) return false;
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagRegistryLock frl(registry);
  CommandLineFlag* flag = registry->FindFlagLocked(name);
  if (flag == NULL) return false;
  *value = flag->current_value();
  return true;
}

bool GetCommandLineFlagInfo(const char* name, CommandLineFlagInfo* OUTPUT) {
  if (name == NULL) return false;
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagRegistryLock frl(registry);
  CommandLineFlag* flag = registry->FindFlagLocked(name);
  if (flag == NULL) return false;
  FLAGS_ASSERT(OUTPUT);
  if (OUTPUT == NULL) return false;
  flag->FillCommandLineFlagInfo(OUTPUT);
  return true;
}

CommandLineFlagInfo GetCommandLineFlagInfoOrDie(const char* name) {
  CommandLineFlagInfo info;
  if (!GetCommandLineFlagInfo(name, &info)) {
    fprintf(stderr, "FATAL ERROR: flag name '%s' doesn't exist\n", name);
    commandlineflags_exitfunc(1);
  }
  return info;
}

std::string SetCommandLineOptionWithMode(const char* name, const char* value,
                                         FlagSettingMode set_mode) {
  if (name == NULL) return std::string();
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagRegistryLock frl(registry);
  CommandLineFlag* flag = registry->FindFlagLocked(name);
  if (flag == NULL) return std::string();
  // Errors stay in the parser and are dropped: an empty result is the
  // failure report.
  CommandLineFlagParser parser(registry);
  return parser.ProcessSingleOptionLocked(flag, value, set_mode);
}

std::string SetCommandLineOption(const char* name, const char* value) {
  return SetCommandLineOptionWithMode(name, value, SET_FLAGS_VALUE);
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
namespace {

// Constant-initialised, so GlobalRegistry works before this file's
// initialisers have run; never destroyed.
Mutex FlagRegistry::global_registry_lock_(Mutex::LINKER_INITIALIZED);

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
  static bool called_set_argv = false;
  if (called_set_argv) return;
  called_set_argv = true;

  FLAGS_ASSERT(argc > 0);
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
    argvs.push_back(argv[i]);
  }
  cmdline = strdup(cmdline_string.c_str());
  FLAGS_ASSERT(cmdline);
  if (cmdline == NULL) {
    cmdline = "";
    return;
  }

  for (const char* c = cmdline; *c; ++c) argv_sum += static_cast<signed char>(*c);
}

const std::vector<std::string>& GetArgvs() { return argvs; }
const char* GetArgv() { return cmdline; }
const char* GetArgv0() { return argv0; }
uint32 GetArgvSum() { return argv_sum; }

const char* ProgramInvocationName() { return argv0; }

const char* ProgramInvocationShortName() {
  const char* const slash = strrchr(argv0, '/');
  return slash ? slash + 1 : argv0;
}

void SetUsageMessage(const std::string& usage) {
  if (program_usage != NULL) {
    ReportError(DIE, "ERROR: SetUsageMessage() called twice\n");
    return;
  }
  program_usage = strdup(usage.c_str());
}

const char* ProgramUsage() {
  return program_usage ? program_usage : "Warning: SetUsageMessage() never called";
}

}  // namespace base

// The flag module's own records, shared by its sources: the values and
// records of flags, the registry of the process, the flag saver's snapshot
// and the command-line parser. Not for use outside base/flags*.cc.
//
// Every record lives in the registry and is guarded by its lock: functions
// whose names end in Locked expect the caller to hold it (Lock/Unlock or
// FlagRegistryLock). Validators run under it and must not call flag
// operations.
#ifndef BASE_FLAGS_INTERNAL_H_
#define BASE_FLAGS_INTERNAL_H_

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/flags.h"
#include "base/logging.h"
#include "base/mutex.h"

// The flag module words its impossible-state checks as "Assert failed: ".
#define FLAGS_ASSERT(condition) LOG_IF(FATAL, !(condition)) << "Assert failed: " #condition ". "

namespace base {

// Begins most error messages of this module.
const char kError[] = "ERROR: ";

enum DieWhenReporting { DIE = 0, DO_NOT_DIE = 1 };

// Writes the message to standard error as fprintf does; with DIE then ends
// the process through the exit hook with status 1.
void ReportError(DieWhenReporting should_die, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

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

// ---------------------------------------------------------------------------
// CommandLineFlag: the record of one flag.
// ---------------------------------------------------------------------------

class CommandLineFlag {
 public:
  // Owns both values; borrows the texts (literals of the definition).
  CommandLineFlag(const char* name, const char* help, const char* filename,
                  FlagValue* current_val, FlagValue* default_val);
  ~CommandLineFlag();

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
  void CopyFrom(const CommandLineFlag& src);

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

// ---------------------------------------------------------------------------
// FlagRegistry: every flag of the process.
// ---------------------------------------------------------------------------

struct StringCmp {
  bool operator()(const char* s1, const char* s2) const { return strcmp(s1, s2) < 0; }
};

// Functions whose names end in Locked expect the caller to hold lock_.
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
  CommandLineFlag* FindFlagViaPtrLocked(const void* flag_ptr);

  // Splits one argument, stripped of its leading dashes, into its flag (the
  // result; null with *error_message set when there is none) and value text
  // (*v; null for a flag that is not a bool and came without '=').
  CommandLineFlag* SplitArgumentLocked(const char* arg, std::string* key, const char** v,
                                       std::string* error_message);

  // Parses, validates and stores value as set_mode says, appending what
  // happened to *msg; false when the value was refused.
  bool SetFlagLocked(CommandLineFlag* flag, const char* value, FlagSettingMode set_mode,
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

// ---------------------------------------------------------------------------
// Flag saver.
// ---------------------------------------------------------------------------

// A detached copy of every flag (values, defaults, modified marks,
// validators), written back on request.
class FlagSaverImpl {
 public:
  explicit FlagSaverImpl(FlagRegistry* main_registry) : main_registry_(main_registry) {}
  ~FlagSaverImpl();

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

// Sets the validator of the flag whose current value lives at flag_ptr (null
// clears it); false when there is no such flag, or when it already has
// another validator.
bool AddFlagValidator(const void* flag_ptr, ValidateFnProto validate_fn_proto);

// ---------------------------------------------------------------------------
// CommandLineFlagParser: one parse of a command line, a flag file or an
// environment list.
// ---------------------------------------------------------------------------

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

}  // namespace base

#endif  // BASE_FLAGS_INTERNAL_H_

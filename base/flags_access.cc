/*
 * Gives code outside the parser access to the process's flag registry: snapshotting and restoring
 * every flag, attaching validators, and reading or setting a flag by name. Each entry point holds
 * the registry lock through a FlagRegistryLock for its whole body, which the Locked helpers it
 * calls expect. Typed validators are all stored as one untyped pointer through AddFlagValidator.
 * Setting by name builds a one-off CommandLineFlagParser, whose ProcessSingleOptionLocked parses,
 * validates and stores the value.
 */
#include "base/flags.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "base/flags_internal.h"
#include "util/gtl/stl_util-inl.h"

namespace base {

// ---------------------------------------------------------------------------
// Flag saver.
// ---------------------------------------------------------------------------

FlagSaverImpl::~FlagSaverImpl() { gtl::STLDeleteElements(&backup_registry_); }

// Each backup gets fresh values of the main flag's kinds from New(), then CopyFrom fills in the
// modified mark, values and validator, so later changes to the main flag leave the snapshot
// untouched.
void FlagSaverImpl::SaveFromRegistry() {
  FlagRegistryLock frl(main_registry_);
  FLAGS_ASSERT(backup_registry_.empty());
  // If the assert does not end the process, a second snapshot is refused rather than appended, so
  // no name is backed up twice.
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
    // Matching is by name, and a backup whose name is no longer registered is skipped.
    CommandLineFlag* main = main_registry_->FindFlagLocked(backup_registry_[i]->name());
    if (main != NULL) main->CopyFrom(*backup_registry_[i]);
  }
}

FlagSaver::FlagSaver() : impl_(new FlagSaverImpl(FlagRegistry::GlobalRegistry())) {
  impl_->SaveFromRegistry();
}

// Puts back the values, marks and validators captured when this saver was constructed.
FlagSaver::~FlagSaver() { impl_->RestoreToRegistry(); }

// ---------------------------------------------------------------------------
// Validators.
// ---------------------------------------------------------------------------

bool AddFlagValidator(const void* flag_ptr, ValidateFnProto validate_fn_proto) {
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagRegistryLock frl(registry);
  CommandLineFlag* flag = registry->FindFlagViaPtrLocked(flag_ptr);
  if (flag == NULL) return false;
  // Worked cases: registering f twice returns true both times; then g returns false and keeps f;
  // then null clears it and returns true. Equal pointers, including null on a flag without a
  // validator, succeed without any change.
  if (validate_fn_proto == flag->validate_function()) return true;
  if (validate_fn_proto != NULL && flag->validate_function() != NULL) return false;
  flag->validate_fn_proto_ = validate_fn_proto;
  return true;
}

namespace {

template <typename Fn>
ValidateFnProto Untyped(Fn validate_fn) {
  // Going through void (*)() converts between function pointer types; FlagValue::Validate casts
  // back to the signature of the flag's kind.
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
// Reading and setting by name.
// ---------------------------------------------------------------------------

bool GetCommandLineOption(const char* name, std::string* value) {
  if (name == NULL) return false;
  FLAGS_ASSERT(value);
  if (value == NULL) return false;
  FlagRegistry* const registry = FlagRegistry::GlobalRegistry();
  FlagRegistryLock frl(registry);
  // Lookup is exact and case-sensitive, and the value comes back as text whatever the flag's kind.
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
    // Ends through the module's exit hook with status 1 rather than reporting failure to the
    // caller.
    commandlineflags_exitfunc(1);
  }
  return info;
}

std::string SetCommandLineOptionWithMode(const char* name, const char* value,
                                         FlagSettingMode set_mode) {
  // A null name or an unknown flag gives the same empty result as a refused value.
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
  // SET_FLAGS_VALUE is the mode used when none is given.
  return SetCommandLineOptionWithMode(name, value, SET_FLAGS_VALUE);
}

}  // namespace base

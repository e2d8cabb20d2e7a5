// The class registry: objects of a class chosen by name at run time.
//
// The registry maps the name of a base class to the factories of the classes
// registered under it, each factory known by its class's name. A class
// registers itself with one line in its source module,
//
//   REGISTER_CLASS(FileBase, FilePosix);        // inside namespace file
//
// which defines the factory file::registerer::ObjectFactoryFilePosix and the
// function file::registerer::register_factory_FilePosix, and runs the latter
// while the library loads. A base class declares its lookup class with
//
//   REGISTER_REGISTERER(FileBase);               // inside namespace file
//
// which defines file::FileBaseRegisterer. FileBaseRegisterer::GetInstanceByName
// ("FilePosix") then returns a new FilePosix as a FileBase*, owned by the
// caller, or null (with an ERROR record) for a name not registered under
// FileBase.
//
// Load order: the registrations run before every other static initialiser of
// the library. Two things carry that order: the registering translation units
// come first on the link line, in registration order (TAVO_EARLY_SOURCES in
// cmake/sources.cmake), which is what orders them on macOS; and where the
// toolchain supports it their initialisers also have the highest priority
// that the library uses, which orders them on ELF whatever the link order.
// A registering translation unit must not depend on other static objects of
// the library: logging's settings and mutex are constant-initialised.
//
// Thread-safety: registrations run on the loading thread before any lookup;
// afterwards lookups only read the maps and may run concurrently. The registry
// and its factories live until the process ends.
#ifndef UTIL_REGISTERER_REGISTERER_H_
#define UTIL_REGISTERER_REGISTERER_H_

#include <map>
#include <string>

#include "base/basictypes.h"
#include "base/singleton.h"

namespace registerer {

// Carries one value of any type without naming the type. The registry's
// values are object pointers: destroying an Any never deletes the object.
class Any {
 public:
  Any() : content_(NULL) {}

  template <typename ValueType>
  Any(const ValueType& value)  // NOLINT: implicit by design
      : content_(new Holder<ValueType>(value)) {}

  // A copy holds its own holder, made by clone(): never two owners of one.
  Any(const Any& other) : content_(other.content_ ? other.content_->clone() : NULL) {}

  Any& operator=(const Any& other) {
    if (this != &other) {
      PlaceHolder* copy = other.content_ ? other.content_->clone() : NULL;
      delete content_;
      content_ = copy;
    }
    return *this;
  }

  ~Any() { delete content_; }

  // A pointer to the held value read as a ValueType, or null when empty. The
  // stored type is not checked: ask for the stored pointer type or for a
  // pointer to the base class under which the class was registered (every
  // registered class derives from that base as its first and only base, so
  // the pointer value is the same).
  template <typename ValueType>
  ValueType* any_cast() {
    return content_ == NULL ? NULL : static_cast<ValueType*>(content_->held_address());
  }

  class PlaceHolder {
   public:
    virtual ~PlaceHolder() {}
    virtual PlaceHolder* clone() const = 0;
    // The address of the held value.
    virtual void* held_address() = 0;
  };

  template <typename ValueType>
  class Holder : public PlaceHolder {
   public:
    explicit Holder(const ValueType& value) : held_(value) {}
    // For a pointer: a holder of the same pointer, never a copy of the object.
    PlaceHolder* clone() const override { return new Holder(held_); }
    void* held_address() override { return &held_; }

    ValueType held_;

   private:
    DISALLOW_COPY_AND_ASSIGN(Holder);
  };

 private:
  PlaceHolder* content_;
};

// Makes objects of one class. The base versions return an empty Any; every
// registered class's factory overrides both.
class ObjectFactory {
 public:
  ObjectFactory() {}
  virtual ~ObjectFactory() {}
  // An Any holding a pointer to a new object, owned by the caller.
  virtual Any NewInstance() { return Any(); }
  // An Any holding a pointer to the class's process-wide instance, which the
  // at-exit manager deletes; the host must have created a base::AtExitManager.
  virtual Any GetSingletonInstance() { return Any(); }

 private:
  DISALLOW_COPY_AND_ASSIGN(ObjectFactory);
};

typedef std::map<std::string, ObjectFactory*> FactoryMap;
typedef std::map<std::string, FactoryMap> BaseClassMap;

// The process's one registry, created on first use and never freed.
BaseClassMap* global_factory_map();

// Registers the factory that `new_factory` makes under `base_name` and
// `class_name`. When the name is free: writes the INFO record
// "register instance <class_name> suc.", then stores a new factory. When it
// is taken: writes the ERROR record "register instance <class_name> fail."
// and keeps the first factory (no factory is made). Returns whether it stored.
bool RegisterFactory(const std::string& base_name, const std::string& class_name,
                     ObjectFactory* (*new_factory)());

// The factory of `class_name` under `base_name`, or null after the ERROR
// record "Get instance <class_name> failed.". Never changes the registry.
ObjectFactory* GetFactory(const std::string& base_name, const std::string& class_name);

// The name of the one class registered under `base_name`; empty when there is
// none or more than one.
const std::string GetUniqFactoryName(const std::string& base_name);

// Whether `class_name` is registered under `base_name`; writes nothing.
bool IsRegistered(const std::string& base_name, const std::string& class_name);

}  // namespace registerer

// Registration initialisers get the highest priority the library uses (101)
// where the toolchain orders priorities across translation units (ELF).
#if defined(__APPLE__)
#define TAVO_REGISTRATION_INIT_PRIORITY
#else
#define TAVO_REGISTRATION_INIT_PRIORITY __attribute__((init_priority(101)))
#endif

// Declares <base_class>Registerer in the current namespace: the lookup class
// of the classes registered under the base name #base_class.
#define REGISTER_REGISTERER(base_class)                                             \
  class base_class##Registerer {                                                    \
   public:                                                                          \
    typedef ::registerer::Any Any;                                                  \
    typedef ::registerer::FactoryMap FactoryMap;                                    \
    /* A new object owned by the caller, or null (ERROR record). */                 \
    static base_class* GetInstanceByName(const ::std::string& name) {               \
      ::registerer::ObjectFactory* factory = ::registerer::GetFactory(#base_class, name); \
      if (factory == NULL) return NULL;                                             \
      Any object = factory->NewInstance();                                          \
      base_class** held = object.any_cast<base_class*>();                           \
      return held == NULL ? NULL : *held;                                           \
    }                                                                               \
    /* The class's singleton (not owned), or null (ERROR record). */                \
    static base_class* GetSingletonInstanceByName(const ::std::string& name) {      \
      ::registerer::ObjectFactory* factory = ::registerer::GetFactory(#base_class, name); \
      if (factory == NULL) return NULL;                                             \
      Any object = factory->GetSingletonInstance();                                 \
      base_class** held = object.any_cast<base_class*>();                           \
      return held == NULL ? NULL : *held;                                           \
    }                                                                               \
    /* The name of the only class registered under the base, or empty. */          \
    static const ::std::string GetUniqInstanceName() {                              \
      return ::registerer::GetUniqFactoryName(#base_class);                         \
    }                                                                               \
    /* A new object of the only registered class, or null. */                       \
    static base_class* GetUniqInstance() {                                          \
      const ::std::string name = GetUniqInstanceName();                             \
      return name.empty() ? NULL : GetInstanceByName(name);                         \
    }                                                                               \
    static bool IsValid(const ::std::string& name) {                                \
      return ::registerer::IsRegistered(#base_class, name);                         \
    }                                                                               \
  }

// Registers `name` (a class of the current namespace deriving from
// `base_class` as its first and only base) under the base name #base_class:
// defines registerer::ObjectFactory<name> and registerer::register_factory_<name>
// in the current namespace and runs the latter while the library loads.
#define REGISTER_CLASS(base_class, name)                                            \
  namespace registerer {                                                            \
  class ObjectFactory##name : public ::registerer::ObjectFactory {                  \
   public:                                                                          \
    ::registerer::Any NewInstance() override {                                      \
      return ::registerer::Any(new name());                                         \
    }                                                                               \
    ::registerer::Any GetSingletonInstance() override {                             \
      return ::registerer::Any(Singleton<name, DefaultSingletonTraits<name>, name>::get()); \
    }                                                                               \
  };                                                                                \
  inline ::registerer::ObjectFactory* NewObjectFactory##name() {                    \
    return new ObjectFactory##name();                                               \
  }                                                                                 \
  void register_factory_##name() {                                                  \
    ::registerer::RegisterFactory(#base_class, #name, &NewObjectFactory##name);     \
  }                                                                                 \
  struct Registration##name {                                                       \
    Registration##name() { register_factory_##name(); }                             \
  };                                                                                \
  static Registration##name registration_##name TAVO_REGISTRATION_INIT_PRIORITY;    \
  }  // namespace registerer

#endif  // UTIL_REGISTERER_REGISTERER_H_

/*
 * Keeps the process-wide registry as a map from base name to a map from class name to factory.
 * Registration inserts through operator[], while every lookup goes through FindGroup, which only
 * searches, so lookups never add entries.
 */
#include "util/registerer/registerer.h"

#include "base/logging.h"

namespace registerer {

BaseClassMap* global_factory_map() {
  // A heap object that is never deleted: it can be used from any static initialiser and is
  // untouched by destructors at exit.
  static BaseClassMap* factory_map = new BaseClassMap;
  return factory_map;
}

bool RegisterFactory(const std::string& base_name, const std::string& class_name,
                     ObjectFactory* (*new_factory)()) {
  // operator[] creates an empty group for a new base name.
  FactoryMap& group = (*global_factory_map())[base_name];
  // The duplicate check comes first, so a refused name never makes a factory.
  if (group.find(class_name) != group.end()) {
    LOG(ERROR) << "register instance " << class_name << " fail.";
    return false;
  }
  LOG(INFO) << "register instance " << class_name << " suc.";
  group[class_name] = new_factory();
  return true;
}

namespace {

// The group of `base_name`, or null when nothing was registered under it.
const FactoryMap* FindGroup(const std::string& base_name) {
  const BaseClassMap* map = global_factory_map();
  BaseClassMap::const_iterator group = map->find(base_name);
  return group == map->end() ? NULL : &group->second;
}

}  // namespace

ObjectFactory* GetFactory(const std::string& base_name, const std::string& class_name) {
  const FactoryMap* group = FindGroup(base_name);
  if (group != NULL) {
    FactoryMap::const_iterator it = group->find(class_name);
    if (it != group->end()) return it->second;
  }
  LOG(ERROR) << "Get instance " << class_name << " failed.";
  return NULL;
}

const std::string GetUniqFactoryName(const std::string& base_name) {
  const FactoryMap* group = FindGroup(base_name);
  // Exactly one registration is required; none, or two or more, give an empty name.
  if (group == NULL || group->size() != 1) return std::string();
  return group->begin()->first;
}

bool IsRegistered(const std::string& base_name, const std::string& class_name) {
  const FactoryMap* group = FindGroup(base_name);
  return group != NULL && group->count(class_name) > 0;
}

}  // namespace registerer

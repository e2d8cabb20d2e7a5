/*
 * Keeps the build settings in one file-local std::map, so each key appears once and listing comes
 * out in ascending byte order of the keys; the unit-test flag is read straight from its variable
 * on every call.
 */
#include "base/env.h"

#include <map>

#include "base/flags.h"

DEFINE_bool(is_unit_test, false, "");

namespace {

std::map<std::string, std::string> g_building_env;

}  // namespace

namespace base {

bool is_unit_test() { return FLAGS_is_unit_test; }

void SetBuildingEnv(const std::string& key, const std::string& value) {
  g_building_env[key] = value;
}

bool GetBuildingEnv(const std::string& key, std::string* value) {
  std::map<std::string, std::string>::const_iterator it = g_building_env.find(key);
  if (it == g_building_env.end()) return false;
  *value = it->second;
  return true;
}

void ListBuildingEnvs(std::vector<std::pair<std::string, std::string> >* vec) {
  // assign drops whatever *vec held before, so the result never mixes old pairs with table pairs.
  vec->assign(g_building_env.begin(), g_building_env.end());
}

}  // namespace base

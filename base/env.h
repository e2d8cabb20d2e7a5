// Build settings and the unit-test flag.
//
// The build settings are a process-wide table of text pairs (such as the
// build target) that the host fills, typically at start; the version and
// flag-dump output print them. The library never fills it. The table has no
// lock: the host fills it before other threads read it.
#ifndef BASE_ENV_H_
#define BASE_ENV_H_

#include <string>
#include <utility>
#include <vector>

namespace base {

// The current value of the flag is_unit_test (false unless set).
bool is_unit_test();

// Stores `value` under `key`, replacing an earlier value.
void SetBuildingEnv(const std::string& key, const std::string& value);

// When `key` is present, copies its value into *value and returns true;
// otherwise returns false and leaves *value unchanged.
bool GetBuildingEnv(const std::string& key, std::string* value);

// Empties *vec, then appends every (key, value) pair in ascending byte order
// of the keys.
void ListBuildingEnvs(std::vector<std::pair<std::string, std::string> >* vec);

}  // namespace base

#endif  // BASE_ENV_H_

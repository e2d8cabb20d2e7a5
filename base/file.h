// Local file-system tests and actions, and a path normaliser.
//
// All functions are reentrant and take paths of the local file system.
#ifndef BASE_FILE_H_
#define BASE_FILE_H_

#include <string>

namespace base {
namespace file {

// True when `path` names an existing entry (access with F_OK). Symbolic links
// are followed, so a link to nothing does not exist.
bool Exists(const std::string& path);

// True when `path` exists and is itself a directory. A final symbolic link is
// not followed: a link to a directory is not a directory here. False when the
// entry cannot be examined.
bool IsDir(const std::string& path);

// Creates the one directory `path` with `mode` (before the umask). The parent
// must exist; an existing entry is a failure.
bool CreateDir(const std::string& path, int mode);

}  // namespace file

namespace path {

// `path` with every "//" replaced by "/" in one left-to-right pass (so three
// or four slashes in a row become two), then, when at least two characters
// remain, one final "/" removed.
std::string normalizePath(std::string path);

}  // namespace path
}  // namespace base

#endif  // BASE_FILE_H_

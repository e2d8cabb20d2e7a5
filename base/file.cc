/*
 * Wraps POSIX access, lstat and mkdir for single paths, and cleans path text with the string
 * helpers; nothing here keeps state between calls.
 */
#include "base/file.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "base/string_util.h"

namespace base {
namespace file {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsDir(const std::string& path) {
  if (!Exists(path)) return false;
  struct stat info;
  // lstat examines a final symbolic link itself, so a link to a directory reports false here.
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode);
}

bool CreateDir(const std::string& path, int mode) {
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

}  // namespace file

namespace path {

std::string normalizePath(std::string path) {
  ReplaceSubstringsAfterOffset(&path, 0, "//", "/");
  // The size check keeps a lone "/" intact; "a/b//" first becomes "a/b/" and then "a/b".
  if (path.size() >= 2 && EndsWith(path, "/", true)) path.erase(path.size() - 1);
  return path;
}

}  // namespace path
}  // namespace base

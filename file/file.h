// file::File: static convenience functions over the file layer: whole-file
// reads and writes, directory creation, listing and deletion, path joining
// and splitting, temporary names, file sizes and name extensions.
//
// Paths use "/" as the separator. Every function is reentrant; the
// whole-file functions open and close their own file objects.
#ifndef FILE_FILE_H_
#define FILE_FILE_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "base/basictypes.h"

namespace file {

class File {
 public:
  // FileBase::Exists and FileBase::IsDir.
  static bool Exists(const std::string& path);
  static bool IsDir(const std::string& path);

  // Appends the bytes of file `name` to *output (not cleared first). On an
  // open failure writes the ERROR record
  // "FileBase::Open(\"<name>\", \"FileBase::kRead\"): <status>" and returns
  // false; a failed read returns false, the bytes read so far appended.
  static bool ReadFileToString(const std::string& name, std::string* output);
  // A false ReadFileToString is a fatal check ("Could not read: <name>").
  static void ReadFileToStringOrDie(const std::string& name, std::string* output);

  // Creates or truncates `name` and writes `contents`; AppendStringToFile
  // creates `name` when missing and adds `contents` at its end. True only when
  // the data reached the file: a failed open, write or final flush writes an
  // ERROR record naming the operation and the status, and returns false.
  static bool WriteStringToFile(const std::string& contents, const std::string& name);
  static void WriteStringToFileOrDie(const std::string& contents, const std::string& name);
  static bool AppendStringToFile(const std::string& contents, const std::string& name);
  static void AppendStringToFileOrDie(const std::string& contents, const std::string& name);

  // mkdir of `path` with `mode`: one level, whatever the path's scheme.
  static bool CreateDir(const std::string& path, int mode);
  // Creates `path` and the missing directories above it. False when `path`
  // already exists (directory or not) or a level cannot be created.
  static bool RecursivelyCreateDir(const std::string& path, int mode);
  // FileBase::DeleteRecursively; the outcome is not reported.
  static void DeleteRecursively(const std::string& path);

  // `name` unchanged when it begins with "/"; otherwise `dir`, "/" unless
  // `dir` ends with one, and `name` (an empty `dir` gives "/" + name).
  static std::string JoinPath(const std::string& dir, const std::string& name);

  // FileBase::GetFilesInDir / GetDirsInDir: true when the vector was replaced
  // by the full paths of the entries.
  static bool GetFilesInDir(const std::string& dir, std::vector<std::string>* files);
  static bool GetDirsInDir(const std::string& dir, std::vector<std::string>* dirs);
  static void GetFilesInDirOrDie(const std::string& dir, std::vector<std::string>* files);
  // Appends to *paths (not cleared) the non-directory entries of `dir`, then
  // those of each subdirectory in listing order, recursively. Symbolic links
  // to directories count as files and are not followed.
  static void GetFilesInDirRecursively(const std::string& dir, std::vector<std::string>* paths);

  // A name that does not exist yet: `basename`, "_", the UTC date and time to
  // the millisecond, the process id in at least five digits, "_" and a
  // process-wide sequence number, so that callers on several threads get
  // distinct names. Nothing is created. Tries at most nine names; when all
  // exist, writes an ERROR record and returns the empty string.
  static const std::string MakeTempFile(const std::string& basename);

  // The last component, trailing "/" removed ("/" stays "/", "//" stays "//").
  static const std::string BaseName(const std::string& path);
  // The text before the last "/" and any "/" right before it; empty for a
  // name without "/" or directly under the root.
  static const std::string DirName(const std::string& path);

  // Stores the size in bytes of `name` (symbolic links followed). False with
  // no record for a missing file or a directory; false with the ERROR record
  // "cannot stat file: <name>" when stat fails.
  static bool FileSize(const std::string& name, size_t* size);

  // The extension of the last component, the dot included: from its last "."
  // or, when the final part is "gz", "z" or "bz2" (any case) after a middle
  // part of 1 to 4 characters, from the dot before that. Empty when none.
  static std::string GetExtension(const std::string& path);

 private:
  // Removes trailing "/", keeping one; a path of exactly two "/" is kept.
  static void StripTrailingSeparatorsInternal(std::string* path);
  // The position of the extension's dot in `name`, or npos.
  static std::string::size_type ExtensionSeparatorPosition(const std::string& name);

  File();
  DISALLOW_COPY_AND_ASSIGN(File);
};

}  // namespace file

#endif  // FILE_FILE_H_

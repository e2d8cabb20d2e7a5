// Directory walks and file patterns.
//
// file::FileEnumerator hands out, one per call to Next, the full paths of the
// files and directories under one root, optionally descending into
// subdirectories and optionally keeping only the first-level entries whose
// full path matches a shell pattern. It walks with the C library's file-tree
// walk, following symbolic links (a link to a file is a file, a link to a
// directory a directory). Within each directory the subdirectories come
// first, then the other entries, each group by name in ascending byte order;
// in a recursive walk a directory is directly followed by everything below
// it. Only directories and regular files are handed out: ".", "..", links
// that lead nowhere, special files and entries that cannot be examined are
// passed over without a record. A root that cannot be walked (missing, not a
// directory, unreadable, or as long as the platform's maximum path length or
// longer) yields nothing.
//
// file::MatchFile expands a comma-separated list of path patterns, each with
// shell wildcards in its last component only, into the matching files.
//
// Thread-safety: an enumerator serves one thread at a time. The walk never
// changes the working directory, so enumerators on several threads do not
// disturb each other.
#ifndef FILE_FILE_ENUMERATOR_H_
#define FILE_FILE_ENUMERATOR_H_

#include <fts.h>
#include <sys/stat.h>

#include <stack>
#include <string>
#include <vector>

#include "base/basictypes.h"

namespace file {

class FileEnumerator {
 public:
  // What the walk hands out: bit flags, FILES | DIRECTORIES for both.
  enum FILE_TYPE {
    FILES = 1,        // regular files
    DIRECTORIES = 2,  // directories
  };

  // The current entry, as filled by GetFindInfo.
  struct FindInfo {
    struct stat stat;      // status of the entry (links followed)
    std::string filename;  // its last component
  };

  // Walks `root_path` (one trailing "/" is ignored; the root "/" itself is
  // walked), descending below the first level when `recursive`.
  FileEnumerator(const std::string& root_path, bool recursive, FILE_TYPE file_type);

  // As above, handing out only first-level entries whose full path matches
  // File::JoinPath(root_path, pattern) as fnmatch matches with no flags: "*"
  // also matches "/" and a leading ".". Below a matching directory a
  // recursive walk hands out everything; a non-matching one is not entered.
  // An empty pattern matches no entry.
  FileEnumerator(const std::string& root_path, bool recursive, FILE_TYPE file_type,
                 const std::string& pattern);

  // Closes the walk if one is open.
  ~FileEnumerator();

  // The full path of the next entry ("<root>/<path below the root>"), or the
  // empty string when the walk is over (and on every later call).
  const std::string Next();

  // Fills *info for the entry that the last Next returned, while the walk is
  // open; once it is over nothing is filled. A null `info` is a fatal check.
  void GetFindInfo(FindInfo* info);

 private:
  // Whether `path` is "." or "..".
  static bool ShouldSkip(const std::string& path);

  // Takes the next pending root and opens a walk on it; false when it cannot
  // be walked.
  bool OpenWalk();
  // Closes the open walk.
  void CloseWalk();
  // Whether the current entry is handed out. Marks directories that the walk
  // must not enter.
  bool Qualifies();

  std::string root_path_;
  bool recursive_;
  FILE_TYPE file_type_;
  std::string pattern_;
  bool is_in_find_op_;
  std::stack<std::string> pending_paths_;
  FTS* fts_;
  FTSENT* fts_ent_;

  DISALLOW_COPY_AND_ASSIGN(FileEnumerator);
};

// Replaces *files by the files that `patterns` match. `patterns` is split at
// every ","; each piece, trimmed of ASCII whitespace and skipped when empty,
// is a directory part (File::DirName) used as it stands and a last component
// (File::BaseName) with shell wildcards, matched against the regular files
// directly in that directory. The matches come pattern after pattern, each
// pattern's by name; a file that two patterns match is listed twice. A
// pattern without a directory part, or directly under "/", matches nothing.
// Reports nothing.
void MatchFile(const std::string& patterns, std::vector<std::string>* files);

}  // namespace file

#endif  // FILE_FILE_ENUMERATOR_H_

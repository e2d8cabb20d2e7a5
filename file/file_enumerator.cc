/*
 * Walks a directory tree with the C library's fts one root at a time, taking each root from a
 * stack that holds only the constructor's root. Next opens a walk when none is open, reads
 * entries, closes the walk when fts runs out, and returns the first entry that Qualifies accepts.
 * Qualifies also marks directories that fts must not enter. CompareFiles fixes the order of
 * siblings. MatchFile runs one non-recursive, files-only enumerator for each comma-separated
 * pattern.
 */
#include "file/file_enumerator.h"

#include <fnmatch.h>
#include <limits.h>
#include <string.h>

#include "base/logging.h"
#include "base/string_util.h"
#include "file/file.h"

namespace file {

namespace {

// Dot entries, unreadable directories, cycles and post-order visits all sort as directories.
bool IsDirectoryEntry(const FTSENT* entry) {
  switch (entry->fts_info) {
    case FTS_D:
    case FTS_DC:
    case FTS_DNR:
    case FTS_DOT:
    case FTS_DP:
      return true;
    default:
      return false;
  }
}

// The order of the entries of one directory: directories first, then by
// name in ascending byte order.
int CompareFiles(const FTSENT** a, const FTSENT** b) {
  const bool a_is_dir = IsDirectoryEntry(*a);
  const bool b_is_dir = IsDirectoryEntry(*b);
  // For example, "z_dir" comes before "a.txt", and ".hidden" comes before "a.txt" because '.' is
  // below 'a'.
  if (a_is_dir != b_is_dir) return a_is_dir ? -1 : 1;
  return strcmp((*a)->fts_name, (*b)->fts_name);
}

}  // namespace

FileEnumerator::FileEnumerator(const std::string& root_path, bool recursive, FILE_TYPE file_type)
    : recursive_(recursive),
      file_type_(file_type),
      is_in_find_op_(false),
      fts_(NULL),
      fts_ent_(NULL) {
  pending_paths_.push(root_path);
}

FileEnumerator::FileEnumerator(const std::string& root_path, bool recursive, FILE_TYPE file_type,
                               const std::string& pattern)
    : recursive_(recursive),
      file_type_(file_type),
      pattern_(File::JoinPath(root_path, pattern)),
      is_in_find_op_(false),
      fts_(NULL),
      fts_ent_(NULL) {
  pending_paths_.push(root_path);
}

FileEnumerator::~FileEnumerator() {
  // Without this, an enumerator destroyed mid-walk would leave its fts handle open.
  if (is_in_find_op_) CloseWalk();
}

bool FileEnumerator::ShouldSkip(const std::string& path) { return path == "." || path == ".."; }

bool FileEnumerator::OpenWalk() {
  root_path_ = pending_paths_.top();
  pending_paths_.pop();
  // Stripping one trailing '/' makes fts_path "<root>/<name>" rather than "<root>//<name>". The
  // size check keeps "/" itself intact.
  if (root_path_.size() > 1 && root_path_[root_path_.size() - 1] == '/') {
    root_path_.erase(root_path_.size() - 1);
  }
  char root[PATH_MAX];
  // fts_open takes non-const strings, so the root is copied into a writable buffer, terminating
  // NUL included. A root of PATH_MAX bytes or more is refused, and Next then moves on to the next
  // root.
  if (root_path_.size() >= sizeof(root)) return false;
  memcpy(root, root_path_.c_str(), root_path_.size() + 1);
  char* const roots[] = {root, NULL};
  // FTS_LOGICAL follows symbolic links, so a link to a directory is walked as one, and fts does
  // not change the working directory. FTS_SEEDOT returns "." and "..", which Qualifies then drops.
  fts_ = fts_open(roots, FTS_LOGICAL | FTS_SEEDOT, &CompareFiles);
  if (fts_ == NULL) return false;
  is_in_find_op_ = true;
  return true;
}

void FileEnumerator::CloseWalk() {
  fts_close(fts_);
  fts_ = NULL;
  fts_ent_ = NULL;
  is_in_find_op_ = false;
}

bool FileEnumerator::Qualifies() {
  FTSENT* const entry = fts_ent_;
  // The root itself is never handed out.
  if (entry->fts_level == FTS_ROOTLEVEL) return false;
  // A first-level entry that fails the pattern is dropped; if it is a directory, it is also
  // skipped so that nothing below it is visited.
  if (entry->fts_level == FTS_ROOTLEVEL + 1 && !pattern_.empty() &&
      fnmatch(pattern_.c_str(), entry->fts_path, 0) != 0) {
    if (entry->fts_info == FTS_D) fts_set(fts_, entry, FTS_SKIP);
    return false;
  }
  // The FTS_DOT test drops the "." and ".." entries that FTS_SEEDOT produces.
  if (ShouldSkip(entry->fts_path) || entry->fts_info == FTS_DOT) return false;
  // Only pre-order directory visits count. Post-order visits, cycles, dangling links and special
  // files fall through to the FTS_F test and fail it.
  if (entry->fts_info == FTS_D) {
    if (!recursive_) fts_set(fts_, entry, FTS_SKIP);
    return (file_type_ & DIRECTORIES) != 0;
  }
  return entry->fts_info == FTS_F && (file_type_ & FILES) != 0;
}

// The root stack is never refilled. So once the walk ends, or the root cannot be opened, every
// call returns the empty string.
const std::string FileEnumerator::Next() {
  for (;;) {
    if (!is_in_find_op_) {
      if (pending_paths_.empty()) return std::string();
      if (!OpenWalk()) continue;
    }
    fts_ent_ = fts_read(fts_);
    // fts_read gives null both at the end of the walk and on error; either way the walk is closed.
    if (fts_ent_ == NULL) {
      CloseWalk();
      continue;
    }
    if (Qualifies()) return fts_ent_->fts_path;
  }
}

void FileEnumerator::GetFindInfo(FindInfo* info) {
  CHECK(info);
  // This null test matters only when the failed check above does not end the process, as under a
  // test's log capture.
  if (info == NULL || !is_in_find_op_) return;
  info->stat = *fts_ent_->fts_statp;
  info->filename = fts_ent_->fts_name;
}

// Each non-empty piece becomes a root (DirName) and a pattern (BaseName). Matches from all pieces
// are appended in turn, with duplicates kept, after *files is cleared.
void MatchFile(const std::string& patterns, std::vector<std::string>* files) {
  std::vector<std::string> pieces;
  SplitString(patterns, ',', &pieces);  // trims each piece's ASCII whitespace
  files->clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].empty()) continue;
    FileEnumerator enumerator(File::DirName(pieces[i]), false, FileEnumerator::FILES,
                              File::BaseName(pieces[i]));
    for (std::string path = enumerator.Next(); !path.empty(); path = enumerator.Next()) {
      files->push_back(path);
    }
  }
}

}  // namespace file

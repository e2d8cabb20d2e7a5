/*
 * Gives the builder interface its default behaviour, which takes nothing, and the temporary-path
 * and rename helpers that every builder kind shares. The temporary path is derived from the flags
 * at each call, so a builder must keep the path it computed rather than derive it again after the
 * flags change.
 */
#include "file/sstable/public/sstable_builder.h"

#include "base/flags.h"
#include "base/hash.h"
#include "base/logging.h"
#include "file/file.h"
#include "file/sstable/internal/table_temp_file.h"

DECLARE_string(temp_sstable_dir);
DECLARE_bool(output_path_as_temp_sstable_dir);

namespace file {

namespace {

const char kTempSuffix[] = ".sstmp";

}  // namespace

SSTableBuilder::SSTableBuilder(const SSTableBuildOption& option) : option_(option) {}

SSTableBuilder::~SSTableBuilder() {}

bool SSTableBuilder::Add(const std::string&, const std::string&) { return false; }

void SSTableBuilder::AddMetaData(const std::string&, const std::string&) {}

bool SSTableBuilder::Flush() { return false; }

void SSTableBuilder::AddOrDie(const std::string& key, const std::string& value) {
  CHECK(Add(key, value)) << "add entry error!";
}

std::string SSTableBuilder::GetTempSSTablePath(const std::string& path) {
  // With the flag true, "/d/t.sst" gives "/d/t.sst.sstmp"; otherwise the fingerprint of the whole
  // path, as text, is joined to temp_sstable_dir.
  if (FLAGS_output_path_as_temp_sstable_dir) return path + kTempSuffix;
  return File::JoinPath(FLAGS_temp_sstable_dir,
                        base::FingerprintToString(base::Fingerprint(path))) +
         kTempSuffix;
}

bool SSTableBuilder::MoveToRealPath(const std::string& path) {
  return MoveToRealPath(GetTempSSTablePath(path), path);
}

bool SSTableBuilder::MoveToRealPath(const std::string& temp_path, const std::string& path) {
  return sstable::TableTempFile::Rename(temp_path, path);
}

}  // namespace file

// Fuzz target for the table reader: the input is written to a file, opened
// as an on-disk table and read in full, forwards, backwards and by lookup
// and seek of every key read, then opened as an in-memory table and read
// forwards and by lookup and seek (it has no reverse iteration). A damaged
// file must be rejected at open or end an iteration early (or, in memory,
// lose the records of its damaged blocks); nothing may fault, read outside
// its buffers, allocate by an unchecked length, hang or fail a fatal check.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/logging.h"
#include "base/scoped_ptr.h"
#include "file/file.h"
#include "file/sstable/public/sstable.h"

namespace {

// The reader's ERROR and INFO records on damaged input are expected; a fatal
// check is a finding.
bool DropRecord(int severity, const std::string&) {
  if (severity >= logging::LOG_FATAL) abort();
  return true;
}

const std::string& InputPath() {
  static const std::string path = "/tmp/table_reader_fuzz_" + std::to_string(getpid()) + ".sst";
  return path;
}

// Reads `table` in full: forwards, backwards when `backwards`, and by lookup
// and seek of every key read.
void ReadTable(const file::SSTable& table, bool backwards) {
  std::vector<std::string> keys;
  scoped_ptr<file::SSTable::Iterator> it(table.NewIterator());
  for (; !it->done(); it->Next()) keys.push_back(it->key());
  it->Next();
  if (!it->done()) abort();
  if (backwards) {
    for (it.reset(table.NewReverseIterator()); !it->done(); it->Next()) {
    }
  }
  // A damaged index may send a search to the wrong block, so a key read need
  // not be found again; the searches must only be safe.
  std::string value;
  for (size_t i = 0; i < keys.size(); ++i) {
    table.Lookup(keys[i], &value);
    it.reset(table.Seek(keys[i] + '\0'));
  }
  table.GetMetaData("key");
  table.GetStatus();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = false;
  if (!initialised) {
    logging::SetLogMessageHandler(&DropRecord);
    initialised = true;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!file::File::WriteStringToFile(bytes, InputPath())) abort();
  for (file::SSTable::Type type : {file::SSTable::ON_DISK, file::SSTable::IN_MEMORY}) {
    scoped_ptr<file::SSTable> table(file::SSTable::Open(InputPath(), type));
    if (table.get() != NULL) ReadTable(*table, type == file::SSTable::ON_DISK);
  }
  return 0;
}

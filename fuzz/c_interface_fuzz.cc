// Fuzz target for the whole read road through the C interface: the input is
// written to a file, which is read with the file functions, then opened and
// read through every reading family: metadata, counts, records by number,
// lists by number, record iteration and list iteration. A damaged file must
// be refused at open or give empty results; nothing may fault, read outside
// its buffers, leak, allocate by an unchecked length, hang or fail a fatal
// check.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/logging.h"
#include "file/file.h"
#include "file/sstable/internal/sstable_extern.h"

namespace {

// The reader's ERROR and INFO records on damaged input are expected; a fatal
// check is a finding.
bool DropRecord(int severity, const std::string&) {
  if (severity >= logging::LOG_FATAL) abort();
  return true;
}

const std::string& InputPath() {
  static const std::string path = "/tmp/c_interface_fuzz_" + std::to_string(getpid()) + ".sst";
  return path;
}

// A value handed out by the library: data null exactly when there is none.
void CheckAndFree(ByteArray* value) {
  if (value == NULL || (value->data == NULL && value->length != 0)) abort();
  FreeByteArray(value);
}

void CheckAndFree(ByteArrayList* list) {
  if (list == NULL || (list->data_list == NULL) != (list->size == 0)) abort();
  for (size_t i = 0; i < list->size; ++i) {
    if (list->data_list[i].data == NULL) abort();
  }
  FreeByteArrayList(list);
}

// Numbers to read, taken from the input's last bytes so that the fuzzer can
// steer them, plus the first few.
uint32_t NumberAt(const uint8_t* data, size_t size, size_t back) {
  uint32_t number = 0;
  for (size_t i = 0; i < 4 && back + i < size; ++i) number = number << 8 | data[size - 1 - back - i];
  return number;
}

void RemoveInput() { unlink(InputPath().c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logging::SetLogMessageHandler(&DropRecord);
  atexit(&RemoveInput);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const char* path = InputPath().c_str();
  if (!file::File::WriteStringToFile(bytes, InputPath())) abort();

  GetFileEntryCount(path);
  CheckAndFree(GetFileMetaData(path, "tag"));
  TavoTable* table = TavoTableOpen(path);
  if (table == NULL) return 0;

  TavoTableGetEntryCount(table);
  CheckAndFree(TavoTableGetMetaData(table, "tag"));
  MetaDataList meta;
  TavoTableGetAllMetaData(table, &meta);
  if (meta.count < 0) abort();
  for (int32_t i = 0; i < meta.count; ++i) {
    if (meta.entries[i].key == NULL || meta.entries[i].value == NULL) abort();
    free(meta.entries[i].key);
    free(meta.entries[i].value);
  }
  free(meta.entries);

  const uint32_t steered[] = {0, 1, 2, 3, NumberAt(data, size, 0), NumberAt(data, size, 4),
                              NumberAt(data, size, 0) % 4096};
  for (size_t i = 0; i < sizeof(steered) / sizeof(steered[0]); ++i) {
    CheckAndFree(TavoTableRead(table, steered[i]));
    CheckAndFree(TavoTableReadList(table, steered[i]));
  }

  TavoIterator* it = TavoTableCreateIterator(table, 0);
  for (; IteratorHasNext(it); IteratorNext(it)) CheckAndFree(IteratorGetRecord(it));
  IteratorDelete(it);
  it = TavoTableCreateIterator(table, steered[4]);
  if (IteratorHasNext(it)) CheckAndFree(IteratorGetRecord(it));
  IteratorDelete(it);

  TavoListIterator* lists = TavoTableCreateListIterator(table, 0);
  for (; ListIteratorHasNext(lists); ListIteratorNext(lists)) CheckAndFree(IteratorGetList(lists));
  ListIteratorDelete(lists);
  lists = TavoTableCreateListIterator(table, steered[6]);
  if (ListIteratorHasNext(lists)) CheckAndFree(IteratorGetList(lists));
  ListIteratorDelete(lists);

  // Read again once the walks have made the table map its file: records of
  // a plain table are then looked up where they lie in the mapping.
  for (size_t i = 0; i < sizeof(steered) / sizeof(steered[0]); ++i) {
    CheckAndFree(TavoTableRead(table, steered[i]));
  }

  TavoTableClose(table);
  return 0;
}

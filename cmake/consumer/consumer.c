/* An outside C99 program built against an installed library: writes a
 * record and a list through the C interface, reads them back and checks
 * them. Exits 0 when everything reads back as written.
 *
 *   consumer <scratch table path>
 */
#include <stdio.h>
#include <string.h>

#include "file/sstable/internal/sstable_extern.h"

static int Same(const ByteArray* value, const char* text) {
  return value != NULL && value->data != NULL && value->length == strlen(text) &&
         memcmp(value->data, text, value->length) == 0;
}

int main(int argc, char** argv) {
  char first[] = "first";
  char second[] = "second";
  ByteArray record = {first, 5};
  ByteArray elements[2] = {{first, 5}, {second, 6}};
  ByteArrayList list = {elements, 2};
  TavoTableBuilder* builder;
  TavoTable* table;
  ByteArray* read;
  ByteArrayList* read_list;
  int ok;

  if (argc != 2) {
    fprintf(stderr, "usage: consumer <table path>\n");
    return 2;
  }
  builder = TavoTableBuilderCreate(argv[1], "kZlib");
  if (TavoTableBuilderWrite(builder, &record) != 0 ||
      TavoTableBuilderWriteList(builder, &list) != 0) {
    fprintf(stderr, "consumer: write failed\n");
    return 1;
  }
  TavoTableBuilderBuild(builder);

  table = TavoTableOpen(argv[1]);
  if (table == NULL) {
    fprintf(stderr, "consumer: cannot open %s\n", argv[1]);
    return 1;
  }
  read = TavoTableRead(table, 0);
  read_list = TavoTableReadList(table, 1);
  ok = Same(read, "first") && read_list != NULL && read_list->size == 2 &&
       Same(&read_list->data_list[0], "first") && Same(&read_list->data_list[1], "second") &&
       TavoTableGetEntryCount(table) == 3;
  FreeByteArray(read);
  FreeByteArrayList(read_list);
  TavoTableClose(table);
  if (!ok) {
    fprintf(stderr, "consumer: %s does not read back as written\n", argv[1]);
    return 1;
  }
  printf("consumer: ok\n");
  return 0;
}

/* tavo_example: writes numbered records, lists and metadata into a table file
 * through the C interface, then reopens it and prints what it reads back
 * through every family of functions.
 *
 *   tavo_example /tmp/example.sst
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "file/sstable/internal/sstable_extern.h"

/* Borrows the text without copying it; the length excludes the terminating NUL, so Text("alpha")
   has length 5, and the cast only drops const for the struct field. */
static ByteArray Text(const char* text) {
  ByteArray array;
  array.data = (char*)text;
  array.length = strlen(text);
  return array;
}

static void PrintValue(const char* label, const ByteArray* value) {
  if (value->data == NULL) {
    printf("%s: (none)\n", label);
  } else {
    /* The bytes need not end in NUL, so %.*s prints exactly length bytes; the precision argument
       must be an int, hence the cast. */
    printf("%s: \"%.*s\"\n", label, (int)value->length, value->data);
  }
}

static void PrintList(const char* label, const ByteArrayList* list) {
  size_t i;
  printf("%s: %zu elements", label, list->size);
  for (i = 0; i < list->size; ++i) {
    printf(" \"%.*s\"", (int)list->data_list[i].length, list->data_list[i].data);
  }
  printf("\n");
}

/* Records 0 "alpha", 1 "beta" and 2 "gamma", list 3 {"x", "y"} and list 4
 * {"p", "q", "r"}; metadata "owner" and "version". Numbers are given out in
 * call order, one per record and one per list. */
static void Write(const char* path) {
  TavoTableBuilder* builder = TavoTableBuilderCreate(path, "kSnappy");
  ByteArray records[3];
  ByteArray two[2];
  ByteArray three[3];
  ByteArrayList list;
  ByteArray value;

  records[0] = Text("alpha");
  records[1] = Text("beta");
  records[2] = Text("gamma");
  two[0] = Text("x");
  two[1] = Text("y");
  three[0] = Text("p");
  three[1] = Text("q");
  three[2] = Text("r");

  TavoTableBuilderWrite(builder, &records[0]);
  TavoTableBuilderWrite(builder, &records[1]);
  TavoTableBuilderWrite(builder, &records[2]);
  /* One ByteArrayList is reused: it is pointed at three only after the first list has been
     written. */
  list.data_list = two;
  list.size = 2;
  TavoTableBuilderWriteList(builder, &list);
  list.data_list = three;
  list.size = 3;
  TavoTableBuilderWriteList(builder, &list);
  value = Text("example");
  TavoTableBuilderAddMetaData(builder, "owner", &value);
  value = Text("1");
  TavoTableBuilderAddMetaData(builder, "version", &value);
  TavoTableBuilderBuild(builder);
}

static void ReadBack(TavoTable* table, const char* path) {
  char label[32];
  uint32_t i;
  int32_t m;
  ByteArray* value;
  ByteArrayList* list;
  MetaDataList meta;
  TavoIterator* it;
  TavoListIterator* lit;

  /* The open table's count is printed beside the count GetFileEntryCount reads from the path
     itself. */
  printf("-- table: %d entries (file says %d)\n", TavoTableGetEntryCount(table),
         GetFileEntryCount(path));

  printf("-- records by number\n");
  /* Runs one past the three records to number 3, which holds a list, so the output also shows what
     a record read gives for that number. */
  for (i = 0; i < 4; ++i) {
    snprintf(label, sizeof(label), "record %u", (unsigned)i);
    value = TavoTableRead(table, i);
    PrintValue(label, value);
    FreeByteArray(value);
  }

  printf("-- lists by number\n");
  for (i = 3; i <= 4; ++i) {
    snprintf(label, sizeof(label), "list %u", (unsigned)i);
    list = TavoTableReadList(table, i);
    PrintList(label, list);
    FreeByteArrayList(list);
  }

  printf("-- metadata\n");
  value = TavoTableGetMetaData(table, "owner");
  PrintValue("owner", value);
  FreeByteArray(value);
  /* Read through the path instead of the open table. */
  value = GetFileMetaData(path, "version");
  PrintValue("version (from the file)", value);
  FreeByteArray(value);
  /* The call fills meta; the caller frees each key, each value and then the entries array with
     free. */
  TavoTableGetAllMetaData(table, &meta);
  for (m = 0; m < meta.count; ++m) {
    printf("%s = %s\n", meta.entries[m].key, meta.entries[m].value);
    free(meta.entries[m].key);
    free(meta.entries[m].value);
  }
  free(meta.entries);

  printf("-- record iterator from 2\n");
  it = TavoTableCreateIterator(table, 2);
  /* Starts at number 2 and advances until IteratorHasNext is false; each fetched record is freed
     inside the loop. */
  for (; IteratorHasNext(it); IteratorNext(it)) {
    PrintIterKey(it);
    value = IteratorGetRecord(it);
    PrintValue("  value", value);
    FreeByteArray(value);
  }
  IteratorDelete(it);

  printf("-- list iterator from 3\n");
  lit = TavoTableCreateListIterator(table, 3);
  for (; ListIteratorHasNext(lit); ListIteratorNext(lit)) {
    PrintListIterKey(lit);
    list = IteratorGetList(lit);
    PrintList("  list", list);
    FreeByteArrayList(list);
  }
  ListIteratorDelete(lit);
}

int main(int argc, char** argv) {
  TavoTable* table;
  if (argc != 2) {
    fprintf(stderr, "usage: %s <table path>\n", argv[0]);
    return 2;
  }
  /* The file is fully built before it is opened; a failed open exits 1, a wrong argument count 2. */
  Write(argv[1]);
  table = TavoTableOpen(argv[1]);
  if (table == NULL) {
    fprintf(stderr, "could not open %s\n", argv[1]);
    return 1;
  }
  ReadBack(table, argv[1]);
  TavoTableClose(table);
  return 0;
}

/* The C interface used from C: every function, for each codec. Writes its
 * tables into a fresh directory under /tmp and removes them. Exits 0 when
 * every check holds; prints each failed check. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "file/sstable/internal/sstable_extern.h"

/* Counts the failed checks across all codecs; main turns a nonzero count into exit status 1. */
static int failures = 0;

/* The do/while(0) wrapper makes the macro one statement, so it works as the body of an unbraced if
   or for. A failed check is printed and counted but does not stop the run, so later checks still
   report. */
#define EXPECT(cond)                                                     \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: %s: check failed: %s\n", __FILE__, __LINE__, \
              current_codec, #cond);                                     \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

/* Set by main before each codec's checks and reset to "" for the checks that use no codec, so
   every failure line names its codec. */
static const char* current_codec = "";

/* True when `array` carries exactly the `length` bytes at `bytes`. */
static bool Holds(const ByteArray* array, const char* bytes, size_t length) {
  /* Requiring non-null data even when length is 0 separates a stored value of length 0 from an
     empty ByteArray, which IsEmpty matches instead. */
  return array != NULL && array->data != NULL && array->length == length &&
         memcmp(array->data, bytes, length) == 0;
}

static bool HoldsText(const ByteArray* array, const char* text) {
  return Holds(array, text, strlen(text));
}

static bool IsEmpty(const ByteArray* array) {
  return array != NULL && array->data == NULL && array->length == 0;
}

/* Borrows `text` without copying. This works because the builder functions copy the bytes during
   the call, so string literals can be passed in. */
static ByteArray Text(const char* text) {
  ByteArray array;
  array.data = (char*)text;
  array.length = strlen(text);
  return array;
}

static bool FileExists(const char* path) { return access(path, F_OK) == 0; }

/* Records "a", "" and "c" (numbers 0-2), list 3 {"l3a", "l3b"}, list 4
 * {"l4a", "l4b", "l4c"}; metadata b=2, a=1, a=ignored, empty="". */
static void BuildTable(const char* path, const char* codec) {
  TavoTableBuilder* builder = TavoTableBuilderCreate(path, codec);
  ByteArray records[3];
  ByteArray list3[2];
  ByteArray list4[3];
  ByteArrayList list;
  ByteArray value;
  int i;
  records[0] = Text("a");
  records[1].data = NULL; /* a value of length 0 may come without bytes */
  records[1].length = 0;
  records[2] = Text("c");
  /* These three writes take numbers 0, 1 and 2 from the builder's shared counter. */
  for (i = 0; i < 3; ++i) EXPECT(TavoTableBuilderWrite(builder, &records[i]) == 0);
  list3[0] = Text("l3a");
  list3[1] = Text("l3b");
  list.data_list = list3;
  list.size = 2;
  /* Takes number 3, so its elements are stored under SystemListKey(3, 0) and SystemListKey(3, 1). */
  EXPECT(TavoTableBuilderWriteList(builder, &list) == 0);
  list4[0] = Text("l4a");
  list4[1] = Text("l4b");
  list4[2] = Text("l4c");
  list.data_list = list4;
  list.size = 3;
  EXPECT(TavoTableBuilderWriteList(builder, &list) == 0);
  value = Text("2");
  TavoTableBuilderAddMetaData(builder, "b", &value);
  value = Text("1");
  TavoTableBuilderAddMetaData(builder, "a", &value);
  value = Text("ignored");
  /* A second value for "a" is dropped because the first value given is kept; CheckMetaData expects
     "1". */
  TavoTableBuilderAddMetaData(builder, "a", &value);
  value = Text("");
  TavoTableBuilderAddMetaData(builder, "empty", &value);
  /* Build also deletes the builder, so the handle is not used after this call. */
  TavoTableBuilderBuild(builder);
}

static void CheckReads(TavoTable* table) {
  ByteArray* r;
  ByteArrayList* l;

  r = TavoTableRead(table, 0);
  EXPECT(HoldsText(r, "a"));
  FreeByteArray(r);
  r = TavoTableRead(table, 1);
  /* Record 1 was written with null data, yet it reads back as a value: data is non-null and length
     is 0. */
  EXPECT(Holds(r, "", 0));
  FreeByteArray(r);
  r = TavoTableRead(table, 2);
  EXPECT(HoldsText(r, "c"));
  FreeByteArray(r);
  /* Number 5 was never taken, since the counter stopped after list 4, so the result is an empty
     ByteArray. */
  r = TavoTableRead(table, 5);
  EXPECT(IsEmpty(r));
  FreeByteArray(r);

  l = TavoTableReadList(table, 3);
  EXPECT(l->size == 2 && HoldsText(&l->data_list[0], "l3a") && HoldsText(&l->data_list[1], "l3b"));
  FreeByteArrayList(l);
  l = TavoTableReadList(table, 4);
  EXPECT(l->size == 3 && HoldsText(&l->data_list[2], "l4c"));
  FreeByteArrayList(l);
  l = TavoTableReadList(table, 5);
  EXPECT(l->size == 0 && l->data_list == NULL);
  FreeByteArrayList(l);

  /* 8 = 3 records + 2 elements of list 3 + 3 elements of list 4. */
  EXPECT(TavoTableGetEntryCount(table) == 8);
}

static void CheckMetaData(TavoTable* table, const char* path) {
  ByteArray* r;
  MetaDataList meta;
  int32_t i;

  r = TavoTableGetMetaData(table, "a");
  EXPECT(HoldsText(r, "1"));
  FreeByteArray(r);
  r = TavoTableGetMetaData(table, "absent");
  /* Through an open table, an absent key gives length 0 with non-null data. The file functions
     below give an empty ByteArray instead. */
  EXPECT(Holds(r, "", 0));
  FreeByteArray(r);

  r = GetFileMetaData(path, "b");
  EXPECT(HoldsText(r, "2"));
  FreeByteArray(r);
  r = GetFileMetaData(path, "absent");
  EXPECT(IsEmpty(r));
  FreeByteArray(r);
  r = GetFileMetaData(path, "empty");
  EXPECT(IsEmpty(r));
  FreeByteArray(r);

  TavoTableGetAllMetaData(table, &meta);
  /* Three pairs, because the duplicate "a" was dropped. They are expected in order a, b, empty,
     not in the order they were added (b, a). */
  EXPECT(meta.count == 3);
  if (meta.count == 3) {
    EXPECT(strcmp(meta.entries[0].key, "a") == 0 && strcmp(meta.entries[0].value, "1") == 0);
    EXPECT(strcmp(meta.entries[1].key, "b") == 0 && strcmp(meta.entries[1].value, "2") == 0);
    EXPECT(strcmp(meta.entries[2].key, "empty") == 0 && strcmp(meta.entries[2].value, "") == 0);
  }
  /* Each key and value is freed before the entries array that holds them. */
  for (i = 0; i < meta.count; ++i) {
    free(meta.entries[i].key);
    free(meta.entries[i].value);
  }
  free(meta.entries);
}

static void CheckIterators(TavoTable* table) {
  /* Keys "0000000000" to "0000000002" sort before SystemListKey(3, 0) == "0000003000", so records
     come first and then list elements. */
  static const char* const kAll[] = {"a", "", "c", "l3a", "l3b", "l4a", "l4b", "l4c"};
  TavoIterator* it;
  TavoListIterator* lit;
  ByteArrayList* l;
  size_t n = 0;

  it = TavoTableCreateIterator(table, 0);
  for (; IteratorHasNext(it); IteratorNext(it), ++n) {
    ByteArray* r = IteratorGetRecord(it);
    /* The n < 8 guard keeps kAll in range if the iterator yields extra entries. */
    EXPECT(n < 8 && HoldsText(r, kAll[n]));
    FreeByteArray(r);
  }
  EXPECT(n == 8);
  IteratorDelete(it);

  /* SystemKey(4000) equals SystemListKey(4, 0), so the iterator starts on "l4a". */
  it = TavoTableCreateIterator(table, 4000);
  EXPECT(IteratorHasNext(it));
  PrintIterKey(it);
  IteratorDelete(it);
  PrintIterKey(NULL);
  IteratorDelete(NULL);

  lit = TavoTableCreateListIterator(table, 3);
  EXPECT(ListIteratorHasNext(lit));
  PrintListIterKey(lit);
  /* This call consumes list 3; a second call before ListIteratorNext would return no elements. */
  l = IteratorGetList(lit);
  EXPECT(l->size == 2 && HoldsText(&l->data_list[1], "l3b"));
  FreeByteArrayList(l);
  ListIteratorNext(lit);
  EXPECT(ListIteratorHasNext(lit));
  l = IteratorGetList(lit);
  EXPECT(l->size == 3 && HoldsText(&l->data_list[0], "l4a"));
  FreeByteArrayList(l);
  ListIteratorNext(lit);
  /* No key lies after list 4, so the list iterator reaches the table's end. */
  EXPECT(!ListIteratorHasNext(lit));
  ListIteratorDelete(lit);

  /* Even for a null handle the returned empty list is a new allocation that must be freed. */
  l = IteratorGetList(NULL);
  EXPECT(l->size == 0);
  FreeByteArrayList(l);
  EXPECT(!ListIteratorHasNext(NULL));
  ListIteratorNext(NULL);
  PrintListIterKey(NULL);
  ListIteratorDelete(NULL);
}

int main(void) {
  static const char* const kCodecs[] = {"kLzo", "kZlib", "kUnCompress", "kGzip", "kSnappy"};
  char dir[] = "/tmp/tavo_c_test_XXXXXX";
  char path[64];
  char missing[64];
  size_t c;

  /* mkdtemp rewrites the XXXXXX in place, which is why dir is a writable array and not a pointer
     to a literal. */
  if (mkdtemp(dir) == NULL) {
    perror("mkdtemp");
    return 1;
  }
  snprintf(missing, sizeof(missing), "%s/missing.sst", dir);
  for (c = 0; c < sizeof(kCodecs) / sizeof(kCodecs[0]); ++c) {
    TavoTable* table;
    current_codec = kCodecs[c];
    snprintf(path, sizeof(path), "%s/%s.sst", dir, kCodecs[c]);
    BuildTable(path, kCodecs[c]);
    EXPECT(GetFileEntryCount(path) == 8);
    table = TavoTableOpen(path);
    EXPECT(table != NULL);
    if (table != NULL) {
      CheckReads(table);
      CheckMetaData(table, path);
      CheckIterators(table);
    }
    /* When TavoTableOpen failed, table is null, which TavoTableClose ignores. */
    TavoTableClose(table);
    /* Each codec's file is removed so that the directory is empty for the rmdir at the end. */
    remove(path);
  }

  current_codec = "";
  TavoTableBuilderBuild(NULL);
  /* This builder receives nothing, so Build writes no file; the checks below expect every reader
     to see the path as unreadable. */
  TavoTableBuilderBuild(TavoTableBuilderCreate(missing, "kSnappy"));
  EXPECT(!FileExists(missing));
  EXPECT(GetFileEntryCount(missing) == -1);
  EXPECT(TavoTableOpen(missing) == NULL);
  {
    ByteArray* r = GetFileMetaData(missing, "a");
    EXPECT(IsEmpty(r));
    FreeByteArray(r);
  }
  TavoTableClose(NULL);
  /* rmdir only removes an empty directory, and missing.sst was never created. */
  rmdir(dir);

  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("all checks passed\n");
  return 0;
}

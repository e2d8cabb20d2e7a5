/* The exported C interface: numbered records and numbered lists of records in
 * one table file, with string metadata.
 *
 * Writing:
 *
 *   TavoTableBuilder* b = TavoTableBuilderCreate("/data/t.sst", "kSnappy");
 *   ByteArray rec = {"hello", 5};
 *   TavoTableBuilderWrite(b, &rec);          -- record 0
 *   TavoTableBuilderWriteList(b, &list);     -- list 1 (one number per list)
 *   TavoTableBuilderAddMetaData(b, "owner", &value);
 *   TavoTableBuilderBuild(b);                -- writes the file, frees b
 *
 * Reading:
 *
 *   TavoTable* t = TavoTableOpen("/data/t.sst");
 *   ByteArray* r = TavoTableRead(t, 0);      -- data null when absent
 *   FreeByteArray(r);
 *   TavoTableClose(t);
 *
 * Record and list numbers are given out from 0 in call order, one per
 * TavoTableBuilderWrite and one per TavoTableBuilderWriteList, from one
 * counter: each number is either a record or a list. Record n is stored under
 * the key SystemKey(n), element j of list n under SystemListKey(n, j); the two
 * share one key space, so a record numbered 1000 * n to 1000 * n + 999 is
 * stored next to the elements of list n, and the record iterator walks list
 * elements and records together in key order.
 *
 * Ownership: every ByteArray and ByteArrayList returned is a new copy that the
 * caller releases with FreeByteArray or FreeByteArrayList (and in no other
 * way); it may outlive its table. Records passed in stay the caller's: their
 * bytes are copied during the call. A MetaDataList is the caller's; its entry
 * array and strings come from malloc and are released with free. Tables,
 * iterators, list iterators and builders end with TavoTableClose,
 * IteratorDelete, ListIteratorDelete and TavoTableBuilderBuild; every iterator
 * is deleted before its table is closed.
 *
 * Strings passed in are NUL-terminated and never null. A null handle is
 * accepted only where a function says so.
 *
 * Threads: several threads may read one open table at once (TavoTableRead,
 * TavoTableReadList, the metadata and count functions, and creating
 * iterators). An iterator, a list iterator and a builder serve one thread at a
 * time. The file functions may be called from any thread.
 */
#ifndef FILE_SSTABLE_INTERNAL_SSTABLE_EXTERN_H_
#define FILE_SSTABLE_INTERNAL_SSTABLE_EXTERN_H_

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A value: `length` bytes at `data`, not NUL-terminated. A value of the
 * library has a non-null `data`, also when `length` is 0; an empty ByteArray
 * (no value) has `data` null and `length` 0. */
typedef struct ByteArray {
  char* data;
  size_t length;
} ByteArray;

/* `size` values; an empty list has `data_list` null and `size` 0. */
typedef struct ByteArrayList {
  ByteArray* data_list;
  size_t size;
} ByteArrayList;

/* One metadata pair of NUL-terminated strings. */
typedef struct MetaDataEntry {
  char* key;
  char* value;
} MetaDataEntry;

/* `count` metadata pairs. */
typedef struct MetaDataList {
  MetaDataEntry* entries;
  int32_t count;
} MetaDataList;

#ifdef __cplusplus
}  /* extern "C" */
#endif

#ifdef __cplusplus

#include <atomic>
#include <string>
#include <vector>

#include "base/basictypes.h"
#include "base/scoped_ptr.h"
#include "file/sstable/internal/sstable_builder.h"
#include "file/sstable/public/sstable.h"

/* The key of record `index`: the number zero-padded to 10 digits
 * ("0000000042"). */
std::string SystemKey(uint32 index);
/* The key of element 0 of list `index`: SystemListKey(index, 0). */
std::string SystemListKey(uint32 index);
/* The key of element `sub_index` of list `index`: the list number zero-padded
 * to 7 digits, then the element number zero-padded to 3 digits. The widths
 * are minimums: a list number from 10,000,000 or an element number from 1000
 * is written with all its digits, and its keys no longer follow the numeric
 * order. Below those bounds SystemListKey(i, j) == SystemKey(1000 * i + j). */
std::string SystemListKey(uint32 index, uint32 sub_index);

/* The sorted builder behind the C interface, which numbers what it stores.
 * Records and lists draw their numbers from one counter, 0 first. Serves one
 * thread at a time. */
class RecordSSTableBuilder : public file::SingleSSTableBuilder {
 public:
  /* A builder for the table at `path`, block size 4096, codec named by
   * `compression_codec` (see StringToCodec). Any other codec name, or an
   * empty path, stops the process with a fatal check. */
  RecordSSTableBuilder(const char* path, const char* compression_codec);

  /* A default build option with the path, block size 4096 and
   * StringToCodec(compression_codec). */
  static file::SSTableBuildOption CreateOption(const char* path,
                                               const char* compression_codec);

  /* The codec number of "kLzo" 0, "kZlib" 1, "kUnCompress" 2, "kGzip" 3 or
   * "kSnappy" 4 (exact, case-sensitive); -1 for any other text. */
  static int StringToCodec(const char* codecStr);

  /* Stores the `length` bytes at `value` as the next record number. 0, or -1
   * (storing nothing) once the numbers 0 to 2147483648 are given out. */
  int Write(const char* value, size_t length);

  /* Stores `values` as the elements of the next list number, element 0
   * first; a list without elements takes a number and stores nothing. 0, or
   * -1 as for Write. */
  int WriteList(const std::vector<std::string>& values);

 protected:
  /* The number the next Write or WriteList takes. It stops one above the
   * last number given out, so it never wraps. */
  std::atomic<uint32> nextKey;

 private:
  /* The next number into *number and true; false once they are exhausted. */
  bool TakeNumber(uint32* number);

  DISALLOW_COPY_AND_ASSIGN(RecordSSTableBuilder);
};

/* A cursor over whole lists: list `index`, then `index` + 1 and so on. It
 * owns the table iterator it walks. Serves one thread at a time.
 *
 * Where the next list number has no key (an empty list was written, records
 * lie between lists, or the start number has no list), Next moves to the list
 * that the key found belongs to and logs a WARNING; keys of no later list are
 * stepped over. Every Next makes progress, and done() becomes true at the end
 * of the table. */
class ListIterator {
 public:
  /* Walks `iter` (owned; may be null, giving a done list iterator), which
   * stands at the first key at or after SystemListKey(index). */
  ListIterator(file::SSTable::Iterator* iter, uint32 index);
  ~ListIterator();

  /* SystemListKey of the current list number. */
  std::string key() const;
  /* The table iterator's current key; "" without a table iterator. */
  std::string real_key() const;
  /* True without a table iterator or once it is done. */
  bool done() const;
  /* The values from the table iterator's position up to the first key of the
   * next list number, which it consumes: a second call before Next returns
   * nothing. Logs a WARNING when it stops at a key beyond that first key. */
  std::vector<std::string> value_list();
  /* The same values, consumed the same way, as a new ByteArrayList (each
   * value copied once) that the caller frees with FreeByteArrayList. */
  ByteArrayList* NewValueList();
  /* Skips what value_list did not consume and moves to the next list. */
  void Next();

 private:
  /* Calls visit(value) with each value of the current list in place and
   * consumes them: the one walk behind value_list and NewValueList. */
  template <typename Visit>
  void ConsumeList(Visit visit);

  scoped_ptr<file::SSTable::Iterator> base_iter_;
  std::string start_key_;
  uint32 main_index_;

  DISALLOW_COPY_AND_ASSIGN(ListIterator);
};

/* The metadata visitor of TavoTableGetAllMetaData: appends strdup copies of
 * `key` and `value` (each cut at its first NUL byte) to `list` and returns
 * true. list->entries, from malloc, has room for 256 entries or, beyond 256,
 * for the smallest power of two not below count; a full array is grown with
 * realloc. False, with the list unchanged, when memory runs out. */
bool CollectMetaData(const std::string& key, const std::string& value, MetaDataList* list);

/* The handles, as the C++ objects they are. */
typedef file::SSTable TavoTable;
typedef file::SSTable::Iterator TavoIterator;
typedef ListIterator TavoListIterator;
typedef RecordSSTableBuilder TavoTableBuilder;

#else  /* !__cplusplus */

/* The handles are opaque. */
typedef struct TavoTable TavoTable;
typedef struct TavoIterator TavoIterator;
typedef struct TavoListIterator TavoListIterator;
typedef struct TavoTableBuilder TavoTableBuilder;

#endif  /* __cplusplus */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tables ---- */

/* Opens the table file at `path`. Null (with an ERROR record) when it cannot
 * be opened or its trailer, file info or data index cannot be loaded. */
TavoTable* TavoTableOpen(const char* path);
/* Closes the table; null is ignored. */
void TavoTableClose(TavoTable* table);
/* A copy of record `index`; an empty ByteArray when there is none. */
ByteArray* TavoTableRead(TavoTable* table, uint32_t index);
/* The elements of list `index` in order (every value from the list's first
 * key up to the first key of list `index` + 1); an empty list when there are
 * none. */
ByteArrayList* TavoTableReadList(TavoTable* table, uint32_t index);
/* A copy of the metadata value of `key`; for an absent key a ByteArray of
 * length 0 with a non-null `data`. */
ByteArray* TavoTableGetMetaData(TavoTable* table, const char* key);
/* Overwrites *metaList with the user metadata pairs in file order: `entries`
 * from malloc, null when there are none; each key and value from strdup (cut
 * at its first NUL byte). The caller frees each key, each value and then
 * `entries` with free. When memory runs out the list holds the pairs
 * collected so far. */
void TavoTableGetAllMetaData(TavoTable* table, MetaDataList* metaList);
/* The number of entries (records and list elements). */
int TavoTableGetEntryCount(TavoTable* table);

/* ---- Files (no table stays open) ---- */

/* A copy of the metadata value of `key` in the file at `path`; an empty
 * ByteArray when the key is absent, its value is empty, or the file cannot
 * be read. */
ByteArray* GetFileMetaData(const char* path, const char* key);
/* The entry count of the file at `path`; -1 when it cannot be read. */
int GetFileEntryCount(const char* path);

/* ---- Record iterators ---- */

/* A new iterator at the first key at or after SystemKey(index). */
TavoIterator* TavoTableCreateIterator(TavoTable* table, uint32_t index);
/* A copy of the current value. */
ByteArray* IteratorGetRecord(TavoIterator* iter);
/* True while the iterator stands on an entry. */
bool IteratorHasNext(TavoIterator* iter);
/* Steps to the next entry in key order. */
void IteratorNext(TavoIterator* iter);
/* Prints "iter->key(): " and the current key on a line of standard output;
 * null is ignored. */
void PrintIterKey(TavoIterator* iter);
/* Deletes the iterator; null is ignored. */
void IteratorDelete(TavoIterator* iter);

/* ---- List iterators ---- */

/* A new list iterator at list `index`. */
TavoListIterator* TavoTableCreateListIterator(TavoTable* table, uint32_t index);
/* The elements of the current list, which it consumes; an empty list for
 * null. */
ByteArrayList* IteratorGetList(TavoListIterator* iter);
/* False for null; otherwise true until the table's end is reached. */
bool ListIteratorHasNext(TavoListIterator* iter);
/* Steps to the next list; null is ignored. */
void ListIteratorNext(TavoListIterator* iter);
/* Prints "iter->key(): " and the current list's first key, then
 * "iter->real_key(): " and the table iterator's key, each on a line of
 * standard output; null is ignored. */
void PrintListIterKey(TavoListIterator* iter);
/* Deletes the list iterator and its table iterator; null is ignored. */
void ListIteratorDelete(TavoListIterator* iter);

/* ---- Builders ---- */

/* A new builder for the table at `path` with the codec "kLzo", "kZlib",
 * "kUnCompress", "kGzip" or "kSnappy". Any other name, or an empty path,
 * stops the process with a fatal check. */
TavoTableBuilder* TavoTableBuilderCreate(const char* path, const char* compression_codec);
/* Stores a copy of *record as the next record number. 0, or -1 once the
 * numbers up to 2147483648 are given out. */
int TavoTableBuilderWrite(TavoTableBuilder* builder, const ByteArray* record);
/* Stores copies of the elements of *list as the next list number. 0 or -1. */
int TavoTableBuilderWriteList(TavoTableBuilder* builder, const ByteArrayList* list);
/* Adds the metadata pair (key, the bytes of *value); the first value given
 * for a key is kept. */
void TavoTableBuilderAddMetaData(TavoTableBuilder* builder, const char* key,
                                 const ByteArray* value);
/* Writes the table and deletes the builder; null is ignored. Reports no
 * result: a failed build is logged and leaves nothing new at the path, and a
 * builder that received nothing writes no file. */
void TavoTableBuilderBuild(TavoTableBuilder* builder);

/* ---- Release ---- */

/* Frees a returned ByteArray; null is ignored. */
void FreeByteArray(ByteArray* array);
/* Frees a returned ByteArrayList with all its values; null is ignored. */
void FreeByteArrayList(ByteArrayList* list);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* FILE_SSTABLE_INTERNAL_SSTABLE_EXTERN_H_ */

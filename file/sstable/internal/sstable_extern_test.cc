/*
 * Tests the C interface for building and reading sorted string tables, once for each codec name. A
 * builder gives each record and each list the next number. A record is stored under SystemKey of
 * its number, and list elements are stored under SystemListKey of the list number and their
 * position. Tables are then read back by number, through record and list iterators, and as
 * metadata. Each parameterized test builds in a fresh temporary directory through Feed, reopens
 * the file, and releases every returned ByteArray, ByteArrayList or MetaDataList through the Take
 * overloads. The unparameterized tests check key layout, codec names, counter limits, iterator
 * edge cases and refusals directly.
 */
#include "file/sstable/internal/sstable_extern.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/logging_test_util.h"
#include "base/string_util.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "gtest/gtest.h"

namespace {

using logging::test::LogCapture;

// One call of the builder family: a record, a list or a metadata pair.
struct Op {
  // Which builder call Feed makes, and so how many strings `values` must hold: one, any number, or
  // two.
  enum Kind { kRecord, kList, kMeta } kind;
  std::vector<std::string> values;  // the record, the elements, or {key, value}
};

// Short builders so that an ops list reads like the sequence of builder calls it stands for.
Op Record(const std::string& value) { return Op{Op::kRecord, {value}}; }
Op List(const std::vector<std::string>& values) { return Op{Op::kList, values}; }
Op Meta(const std::string& key, const std::string& value) { return Op{Op::kMeta, {key, value}}; }

// No bytes are copied: the array points into `s`, so `s` must stay alive and unchanged for as long
// as the array is used.
ByteArray View(const std::string& s) {
  ByteArray array;
  array.data = const_cast<char*>(s.data());
  array.length = s.size();
  return array;
}

// Feeds `ops` to `builder` through the C functions and builds the table.
void Feed(TavoTableBuilder* builder, const std::vector<Op>& ops) {
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (op.kind == Op::kRecord) {
      ByteArray record = View(op.values[0]);
      // ASSERT_EQ returns only from Feed, so a failed write ends the feeding and skips the Build
      // call below.
      ASSERT_EQ(0, TavoTableBuilderWrite(builder, &record));
    } else if (op.kind == Op::kList) {
      std::vector<ByteArray> elements;
      for (size_t j = 0; j < op.values.size(); ++j) elements.push_back(View(op.values[j]));
      // An empty list passes NULL data with size 0, because &elements[0] is not valid on an empty
      // vector.
      ByteArrayList list = {elements.empty() ? NULL : &elements[0], elements.size()};
      ASSERT_EQ(0, TavoTableBuilderWriteList(builder, &list));
    } else {
      ByteArray value = View(op.values[1]);
      // The metadata call returns nothing that is checked, so a refused pair only shows up in
      // later reads.
      TavoTableBuilderAddMetaData(builder, op.values[0].c_str(), &value);
    }
  }
  // Feed always ends with Build, and no caller here touches the builder after Feed.
  TavoTableBuilderBuild(builder);
}

// What a returned ByteArray holds: "<null>" for an empty one, else "=" and
// the bytes. Frees it.
std::string Take(ByteArray* array) {
  EXPECT_TRUE(array != NULL);
  // A NULL return fails the expectation above and is kept apart from both "<null>" and an empty
  // value.
  if (array == NULL) return "<no record>";
  std::string result;
  // NULL data marks an absent value and must come with length 0. An empty value with a buffer
  // gives "=", so a record "" reads "=" while number 3 of a three-record table reads "<null>".
  if (array->data == NULL) {
    EXPECT_EQ(0u, array->length);
    result = "<null>";
  } else {
    result = "=" + std::string(array->data, array->length);
  }
  FreeByteArray(array);
  return result;
}

// The values of a returned list. Frees it.
std::vector<std::string> Take(ByteArrayList* list) {
  std::vector<std::string> values;
  EXPECT_TRUE(list != NULL);
  if (list == NULL) return values;
  // Size 0 and NULL data_list must go together: an empty list carries no buffer, and a non-empty
  // one always has one.
  EXPECT_EQ(list->size == 0, list->data_list == NULL);
  for (size_t i = 0; i < list->size; ++i) {
    EXPECT_TRUE(list->data_list[i].data != NULL);
    values.push_back(std::string(list->data_list[i].data, list->data_list[i].length));
  }
  FreeByteArrayList(list);
  return values;
}

typedef std::vector<std::string> Strings;

// The (key, value) pairs of a MetaDataList, freeing its contents.
std::vector<std::pair<std::string, std::string> > Take(MetaDataList* meta) {
  std::vector<std::pair<std::string, std::string> > pairs;
  // count is signed, so an untouched count of -1 gives no pairs.
  for (int32 i = 0; i < meta->count; ++i) {
    pairs.push_back(std::make_pair(meta->entries[i].key, meta->entries[i].value));
    free(meta->entries[i].key);
    free(meta->entries[i].value);
  }
  free(meta->entries);
  return pairs;
}

// Every list the list iterator yields from `start`, with the key that
// PrintListIterKey shows for each.
void WalkLists(TavoTable* table, uint32 start, std::vector<Strings>* lists, Strings* keys) {
  TavoListIterator* iter = TavoTableCreateListIterator(table, start);
  // The guard of 100 steps makes an iterator that never finishes fail the check below instead of
  // hanging the test.
  for (int guard = 0; ListIteratorHasNext(iter) && guard < 100; ListIteratorNext(iter), ++guard) {
    // PrintListIterKey writes to stdout, so its output is captured and kept as the key text for
    // this step.
    testing::internal::CaptureStdout();
    PrintListIterKey(iter);
    keys->push_back(testing::internal::GetCapturedStdout());
    lists->push_back(Take(IteratorGetList(iter)));
  }
  // This fails both when the guard ended the loop and when the iterator still reports more lists.
  EXPECT_FALSE(ListIteratorHasNext(iter));
  ListIteratorDelete(iter);
}

// The two lines PrintListIterKey prints for an iterator with this key and real key.
std::string PrintedListKeys(const std::string& key, const std::string& real_key) {
  return "iter->key(): " + key + "\niter->real_key(): " + real_key + "\n";
}

// Each test gets its own mkdtemp directory. Files named through Path are removed in TearDown, and
// GetParam is the codec name passed to the builder.
class CInterfaceTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
    // pointer to a literal.
    char dir[] = "/tmp/tavo_extern_test_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir) != NULL);
    dir_ = dir;
  }
  void TearDown() override {
    // Only files registered through Path are removed; rmdir fails and leaves the directory if
    // anything else is still in it.
    for (size_t i = 0; i < paths_.size(); ++i) remove(paths_[i].c_str());
    rmdir(dir_.c_str());
  }

  std::string Path(const std::string& name) {
    paths_.push_back(dir_ + "/" + name);
    return paths_.back();
  }

  // Builds a table from `ops` with the codec under test and opens it.
  TavoTable* BuildAndOpen(const std::vector<Op>& ops) {
    // Every call uses the same t.sst, so tests that build more than once remove it between builds.
    path_ = Path("t.sst");
    Feed(TavoTableBuilderCreate(path_.c_str(), GetParam()), ops);
    TavoTable* table = TavoTableOpen(path_.c_str());
    EXPECT_TRUE(table != NULL);
    return table;
  }

  std::string dir_;
  std::string path_;
  std::vector<std::string> paths_;
};

TEST_P(CInterfaceTest, RecordsByNumberAndCounts) {
  // Numbers 0, 1 and 2; the empty record at 1 still counts as an entry.
  TavoTable* table = BuildAndOpen({Record("a"), Record(""), Record("c")});
  ASSERT_TRUE(table != NULL);
  const struct {
    uint32 index;
    const char* read;
  } kCases[] = {{0, "=a"}, {1, "="}, {2, "=c"}, {3, "<null>"}, {4000000000u, "<null>"}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].read, Take(TavoTableRead(table, kCases[i].index))) << kCases[i].index;
  }
  EXPECT_EQ(3, TavoTableGetEntryCount(table));
  EXPECT_EQ(3, GetFileEntryCount(path_.c_str()));
  // A missing file gives -1, not 0.
  EXPECT_EQ(-1, GetFileEntryCount(Path("missing.sst").c_str()));
  TavoTableClose(table);
}

// A read whose key is absent finds nothing even where a later key exists;
// empty values come back with a buffer from every path that returns them.
TEST_P(CInterfaceTest, AbsentKeysBetweenEntriesAndEmptyValues) {
  TavoTable* table = BuildAndOpen({Record("r0"), Record(""), List({"", "l2b", ""}),
                                   List({"l3a"})});
  ASSERT_TRUE(table != NULL);
  // Records and list elements share one key space: list 2's element j is at SystemListKey(2, j),
  // the same key as SystemKey(2000 + j). So reads of 2000 to 2002 return the elements, while 2 and
  // 3 themselves have no key. List 3's only element sits at 3000.
  const struct {
    uint32 index;
    const char* read;
  } kCases[] = {{1, "="},      {2, "<null>"}, {3, "<null>"}, {1999, "<null>"},
                {2000, "="},   {2001, "=l2b"}, {2002, "="},   {2003, "<null>"},
                {3000, "=l3a"}, {3001, "<null>"}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].read, Take(TavoTableRead(table, kCases[i].index))) << kCases[i].index;
  }
  EXPECT_EQ(Strings({"", "l2b", ""}), Take(TavoTableReadList(table, 2)));

  std::vector<Strings> lists;
  Strings keys;
  WalkLists(table, 2, &lists, &keys);
  EXPECT_EQ(std::vector<Strings>({{"", "l2b", ""}, {"l3a"}}), lists);

  Strings values;
  // The record iterator walks every key in order from key 1: "" at 1, then 2000, 2001, 2002 and
  // 3000. Empty values still come back as "=".
  TavoIterator* iter = TavoTableCreateIterator(table, 1);
  for (; IteratorHasNext(iter); IteratorNext(iter)) {
    values.push_back(Take(IteratorGetRecord(iter)));
  }
  IteratorDelete(iter);
  EXPECT_EQ(Strings({"=", "=", "=l2b", "=", "=l3a"}), values);
  TavoTableClose(table);
}

TEST_P(CInterfaceTest, ListsAndRecordIterator) {
  TavoTable* table = BuildAndOpen({Record("r0"), Record("r1"), Record("r2"),
                                   List({"l3a", "l3b"}), List({"l4a", "l4b", "l4c"})});
  ASSERT_TRUE(table != NULL);
  // Lists 3 and 4 follow the three records, so their elements start at keys 3000 and 4000.
  EXPECT_EQ(Strings({"l3a", "l3b"}), Take(TavoTableReadList(table, 3)));
  EXPECT_EQ(Strings({"l4a", "l4b", "l4c"}), Take(TavoTableReadList(table, 4)));
  // Number 5 was never written, so the list comes back empty and non-NULL.
  EXPECT_EQ(Strings(), Take(TavoTableReadList(table, 5)));

  Strings values;
  std::string keys;
  // Starting at 0, the walk covers both records and list elements, and PrintIterKey shows the
  // ten-digit key of each.
  TavoIterator* iter = TavoTableCreateIterator(table, 0);
  for (; IteratorHasNext(iter); IteratorNext(iter)) {
    testing::internal::CaptureStdout();
    PrintIterKey(iter);
    keys += testing::internal::GetCapturedStdout();
    // substr(1) drops the "=" that Take puts before a present value.
    values.push_back(Take(IteratorGetRecord(iter)).substr(1));
  }
  IteratorDelete(iter);
  EXPECT_EQ(Strings({"r0", "r1", "r2", "l3a", "l3b", "l4a", "l4b", "l4c"}), values);
  EXPECT_EQ("iter->key(): 0000000000\niter->key(): 0000000001\niter->key(): 0000000002\n"
            "iter->key(): 0000003000\niter->key(): 0000003001\niter->key(): 0000004000\n"
            "iter->key(): 0000004001\niter->key(): 0000004002\n",
            keys);

  // 4003 lies past the last key, 4002, so the iterator is empty from the start.
  iter = TavoTableCreateIterator(table, 4003);
  EXPECT_FALSE(IteratorHasNext(iter));
  IteratorDelete(iter);
  TavoTableClose(table);
}

// A list and records whose numbers fall in its key range share its keys;
// reads by number return the entry stored first.
TEST_P(CInterfaceTest, RecordsInsideAListRangeShareItsKeys) {
  TavoTable* table = BuildAndOpen({List({"e0", "e1", "e2"}), Record("r1"), Record("r2")});
  ASSERT_TRUE(table != NULL);
  // List 0's elements take keys 0, 1 and 2, and records r1 and r2 are numbered 1 and 2, so two
  // keys are each stored twice. All five entries count, and list 0 runs through the records up to
  // key 1000. The element stored first comes before the record with the same key.
  EXPECT_EQ(5, TavoTableGetEntryCount(table));
  EXPECT_EQ(Strings({"e0", "e1", "r1", "e2", "r2"}), Take(TavoTableReadList(table, 0)));
  EXPECT_EQ("=e1", Take(TavoTableRead(table, 1)));
  TavoTableClose(table);
}

// Reading a list stops before the first key of the next number, whether or
// not that number holds a list.
TEST_P(CInterfaceTest, ReadListStopsBeforeTheNextNumber) {
  TavoTable* table = BuildAndOpen({List({"a0", "a1"}), List({}), List({"c0"}), List({}),
                                   List({"e0", "e1"})});
  ASSERT_TRUE(table != NULL);
  // ReadList(n) stops before the first key of number n + 1. List 1 has no keys, so it gives
  // nothing even though list 2 follows. 0xFFFFFFFF has no n + 1 in uint32 and still reads as
  // empty.
  const struct {
    uint32 index;
    Strings values;
  } kCases[] = {{0, {"a0", "a1"}}, {1, {}},          {2, {"c0"}},
                {3, {}},           {4, {"e0", "e1"}}, {5, {}},
                {0xFFFFFFFFu, {}}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].values, Take(TavoTableReadList(table, kCases[i].index)))
        << kCases[i].index;
  }
  TavoTableClose(table);
}

TEST_P(CInterfaceTest, ListIteratorWalksConsecutiveLists) {
  TavoTable* table = BuildAndOpen({List({"a"}), List({"b0", "b1"}), List({"c"})});
  ASSERT_TRUE(table != NULL);
  // The log is captured so the end of the test can show that nothing was logged.
  LogCapture log;
  std::vector<Strings> lists;
  Strings keys;
  WalkLists(table, 0, &lists, &keys);
  EXPECT_EQ(std::vector<Strings>({{"a"}, {"b0", "b1"}, {"c"}}), lists);
  // Each list's key and real key print the same, since every number here has a list.
  EXPECT_EQ(Strings({PrintedListKeys("0000000000", "0000000000"),
                     PrintedListKeys("0000001000", "0000001000"),
                     PrintedListKeys("0000002000", "0000002000")}),
            keys);

  // A second read of the same list gives nothing and no warning; stepping
  // without reading skips the list.
  TavoListIterator* iter = TavoTableCreateListIterator(table, 1);
  // Reading the list at a position consumes it: a second read there returns an empty list.
  EXPECT_EQ(Strings({"b0", "b1"}), Take(IteratorGetList(iter)));
  EXPECT_EQ(Strings(), Take(IteratorGetList(iter)));
  // Two steps from list 1 pass list 2 without reading it and reach the end.
  ListIteratorNext(iter);
  ListIteratorNext(iter);
  EXPECT_FALSE(ListIteratorHasNext(iter));
  ListIteratorDelete(iter);

  // Beyond the last key the list iterator is done at once.
  iter = TavoTableCreateListIterator(table, 3);
  EXPECT_FALSE(ListIteratorHasNext(iter));
  EXPECT_EQ(Strings(), Take(IteratorGetList(iter)));
  ListIteratorDelete(iter);
  EXPECT_EQ(Strings(), log.Take());
  TavoTableClose(table);
}

// Where the next number has no list, the list iterator moves to the list
// that the key found belongs to, with a WARNING, and ends with the table.
TEST_P(CInterfaceTest, ListIteratorMovesOverGaps) {
  // Each case names the ops, the start number, the lists the walk yields, and the key each step
  // first prints.
  const struct {
    const char* name;
    std::vector<Op> ops;
    uint32 start;
    std::vector<Strings> lists;
    Strings first_keys;
  } kCases[] = {
      {"empty list", {List({"a"}), List({}), List({"c0", "c1"})}, 0, {{"a"}, {"c0", "c1"}},
       {"0000000000", "0000002000"}},
      {"records between lists",
       {Record("r0"), Record("r1"), Record("r2"), List({"l3"}), Record("r4"), List({"l5"})},
       3, {{"l3"}, {"l5"}}, {"0000003000", "0000005000"}},
      {"start without a list", {List({"a"}), List({}), List({}), List({"d"})}, 1, {{}, {"d"}},
       {"0000001000", "0000003000"}},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    TavoTable* table = BuildAndOpen(kCases[i].ops);
    ASSERT_TRUE(table != NULL);
    LogCapture log;
    std::vector<Strings> lists;
    Strings keys;
    WalkLists(table, kCases[i].start, &lists, &keys);
    EXPECT_EQ(kCases[i].lists, lists);
    ASSERT_EQ(kCases[i].first_keys.size(), keys.size());
    for (size_t j = 0; j < keys.size(); ++j) {
      // Only the first printed line, iter->key(), is compared; the real_key line that follows is
      // not checked.
      EXPECT_EQ(0u, keys[j].find("iter->key(): " + kCases[i].first_keys[j] + "\n")) << keys[j];
    }
    // Every log record must be a WARNING, and at least one must have been logged.
    bool warned = false;
    Strings records = log.Take();
    for (size_t j = 0; j < records.size(); ++j) {
      EXPECT_EQ(0u, records[j].find("WARNING: ")) << records[j];
      warned = true;
    }
    EXPECT_TRUE(warned);
    TavoTableClose(table);
    // The next case builds into the same t.sst.
    remove(path_.c_str());
  }
}

TEST_P(CInterfaceTest, MetaData) {
  // Two values are given for "a", and the first one is kept. The value for "nul" holds a NUL byte
  // in the middle.
  TavoTable* table = BuildAndOpen(
      {Record("x"), Meta("b", "2"), Meta("a", "1"), Meta("a", "later"), Meta("empty", ""),
       Meta("nul", std::string("x\0y", 3))});
  ASSERT_TRUE(table != NULL);
  const std::string nul("=x\0y", 4);
  const struct {
    const char* key;
    std::string table_value;
    std::string file_value;
  } kCases[] = {{"a", "=1", "=1"},
                {"b", "=2", "=2"},
                {"empty", "=", "<null>"},
                {"absent", "=", "<null>"},
                {"nul", nul, nul}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].table_value, Take(TavoTableGetMetaData(table, kCases[i].key)))
        << kCases[i].key;
    EXPECT_EQ(kCases[i].file_value, Take(GetFileMetaData(path_.c_str(), kCases[i].key)))
        << kCases[i].key;
  }
  EXPECT_EQ("<null>", Take(GetFileMetaData(Path("missing.sst").c_str(), "a")));

  // count starts at -1 so the test can see that the call wrote it.
  MetaDataList meta = {NULL, -1};
  TavoTableGetAllMetaData(table, &meta);
  EXPECT_EQ(4, meta.count);
  std::vector<std::pair<std::string, std::string> > expected = {
      {"a", "1"}, {"b", "2"}, {"empty", ""}, {"nul", "x"}};
  EXPECT_EQ(expected, Take(&meta));
  TavoTableClose(table);
}

TEST_P(CInterfaceTest, AllMetaDataOfNoneAndOfMany) {
  TavoTable* table = BuildAndOpen({Record("x")});
  ASSERT_TRUE(table != NULL);
  MetaDataList meta = {NULL, -1};
  TavoTableGetAllMetaData(table, &meta);
  // With no pairs, count is 0 and no array is allocated.
  EXPECT_EQ(0, meta.count);
  EXPECT_TRUE(meta.entries == NULL);
  TavoTableClose(table);
  remove(path_.c_str());

  // Pair counts lie on each side of 256 and 512 as well as well past them, and every pair must
  // come back.
  for (int pairs : {255, 256, 257, 512, 513, 1500}) {
    SCOPED_TRACE(pairs);
    std::vector<Op> ops = {Record("x")};
    for (int i = 0; i < pairs; ++i) {
      // %05d zero-pads the keys, so key order matches i and got[i] can be checked against pair i.
      ops.push_back(Meta(StringPrintf("k%05d", i), StringPrintf("v%d", i)));
    }
    table = BuildAndOpen(ops);
    ASSERT_TRUE(table != NULL);
    TavoTableGetAllMetaData(table, &meta);
    ASSERT_EQ(pairs, meta.count);
    std::vector<std::pair<std::string, std::string> > got = Take(&meta);
    for (int i = 0; i < pairs; ++i) {
      EXPECT_EQ(StringPrintf("k%05d", i), got[i].first);
      EXPECT_EQ(StringPrintf("v%d", i), got[i].second);
    }
    TavoTableClose(table);
    remove(path_.c_str());
  }
}

TEST_P(CInterfaceTest, BuildsThatWriteNothing) {
  LogCapture log;
  // A NULL builder is ignored without logging.
  TavoTableBuilderBuild(NULL);
  EXPECT_EQ(Strings(), log.Take());

  const std::string empty = Path("empty.sst");
  TavoTableBuilderBuild(TavoTableBuilderCreate(empty.c_str(), GetParam()));
  // A build with no records or lists writes no file and logs one WARNING.
  EXPECT_NE(0, access(empty.c_str(), F_OK));
  EXPECT_EQ(Strings({"WARNING: SingleSSTableBuilder flush with no data, just ignore."}),
            log.Take());

  // A builder whose lists are all empty has nothing to write either.
  TavoTableBuilder* builder = TavoTableBuilderCreate(empty.c_str(), GetParam());
  ByteArrayList none = {NULL, 0};
  // An empty list is accepted but writes no element, so this build also leaves no file.
  EXPECT_EQ(0, TavoTableBuilderWriteList(builder, &none));
  TavoTableBuilderBuild(builder);
  EXPECT_NE(0, access(empty.c_str(), F_OK));
  // This discards whatever the empty-list build logged, so the next check sees only the failed
  // build.
  log.Take();

  // A failed build logs why and leaves nothing at the path.
  const std::string unwritable = dir_ + "/no/such/dir/t.sst";
  // The parent directories do not exist, so building fails and its first log record must be an
  // ERROR.
  Feed(TavoTableBuilderCreate(unwritable.c_str(), GetParam()), {Record("x")});
  EXPECT_NE(0, access(unwritable.c_str(), F_OK));
  Strings records = log.Take();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(0u, records[0].find("ERROR: "));
  EXPECT_TRUE(TavoTableOpen(unwritable.c_str()) == NULL);
}

TEST_P(CInterfaceTest, NullListIteratorHandles) {
  // Even with no iterator, an empty list is allocated, and it must be freed like any other.
  ByteArrayList* list = IteratorGetList(NULL);
  ASSERT_TRUE(list != NULL);
  EXPECT_EQ(0u, list->size);
  EXPECT_TRUE(list->data_list == NULL);
  FreeByteArrayList(list);
  EXPECT_FALSE(ListIteratorHasNext(NULL));
  ListIteratorNext(NULL);
  testing::internal::CaptureStdout();
  PrintListIterKey(NULL);
  PrintIterKey(NULL);
  // Printing from a NULL iterator writes nothing at all.
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  ListIteratorDelete(NULL);
  IteratorDelete(NULL);
  TavoTableClose(NULL);
  FreeByteArray(NULL);
  FreeByteArrayList(NULL);
}

// Values of several blocks, read by number from many threads on one table.
TEST_P(CInterfaceTest, ManyThreadsReadOneTable) {
  const int kRecords = 3000;
  std::vector<Op> ops;
  // Record i holds i % 97 copies of one letter, so record 0 is empty and lengths vary from 0 to
  // 96.
  for (int i = 0; i < kRecords; ++i) ops.push_back(Record(std::string(i % 97, 'a' + i % 26)));
  ops.push_back(List({"x", "y"}));  // number 3000
  TavoTable* table = BuildAndOpen(ops);
  ASSERT_TRUE(table != NULL);
  const int kThreads = 8;
  // Each thread counts only in its own slot, so threads never write the same element.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(std::thread([&, t]() {
      for (int n = 0; n < kRecords; ++n) {
        // 7919 shares no factor with 3000, so each thread reads every number once, in an order
        // offset by t. For t = 1 and n = 1 this gives (7919 + 131) % 3000 = 2050.
        const int i = (n * 7919 + t * 131) % kRecords;
        ByteArray* value = TavoTableRead(table, i);
        if (value->data == NULL || std::string(value->data, value->length) != ops[i].values[0]) {
          ++mismatches[t];
        }
        FreeByteArray(value);
        if (n % 500 == 0) {
          // List 3000's elements start at key 0003000000, above every record key, so its two
          // elements are read without any record mixed in.
          ByteArrayList* list = TavoTableReadList(table, 3000);
          if (list->size != 2) ++mismatches[t];
          FreeByteArrayList(list);
        }
      }
    }));
  }
  for (size_t t = 0; t < threads.size(); ++t) threads[t].join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, mismatches[t]) << "thread " << t;
  TavoTableClose(table);
}

// Each name here is one the builder accepts; StringToCodec maps them to 0 through 4.
INSTANTIATE_TEST_SUITE_P(Codecs, CInterfaceTest,
                         testing::Values("kLzo", "kZlib", "kUnCompress", "kGzip", "kSnappy"));

// ---------------------------------------------------------------------------
// The pieces behind the functions.
// ---------------------------------------------------------------------------

TEST(SystemKeyTest, Layout) {
  EXPECT_EQ("0000000000", SystemKey(0));
  EXPECT_EQ("0000000042", SystemKey(42));
  EXPECT_EQ("4294967295", SystemKey(4294967295u));
  // A list key is the list number padded to seven digits followed by the position padded to three,
  // so position 0 of list 5 equals record key 5000.
  EXPECT_EQ("0000005000", SystemListKey(5));
  EXPECT_EQ(SystemKey(5000), SystemListKey(5, 0));
  EXPECT_EQ("0000123456", SystemListKey(123, 456));
  // The widths are minimums: a list number of eight digits or a position of four digits makes the
  // key longer than ten.
  EXPECT_EQ("12345678001", SystemListKey(12345678, 1));
  EXPECT_EQ("00000011000", SystemListKey(1, 1000));
  EXPECT_EQ("42949672954294967295", SystemListKey(4294967295u, 4294967295u));
}

// Numbers of every digit count, and each side of every power of ten, come
// out as the C library prints them with the same minimum widths.
TEST(SystemKeyTest, EveryDigitCountAsPrinted) {
  std::vector<uint32> numbers = {0, 4294967295u, 4294967294u, 2147483648u};
  // power is 64-bit, so the last step from 1000000000 to 10000000000 ends the loop without
  // wrapping. The largest value pushed, 3 * 1000000000 + 7, still fits in uint32.
  for (uint64 power = 1; power <= 1000000000u; power *= 10) {
    numbers.push_back(static_cast<uint32>(power));
    numbers.push_back(static_cast<uint32>(power - 1));
    numbers.push_back(static_cast<uint32>(power + 1));
    numbers.push_back(static_cast<uint32>(power * 3 + 7));
  }
  char printed[32];
  for (size_t i = 0; i < numbers.size(); ++i) {
    const uint32 n = numbers[i];
    snprintf(printed, sizeof(printed), "%010u", n);
    EXPECT_EQ(printed, SystemKey(n)) << n;
    // Each number is tried once as the list number and once as the position, with the other kept
    // under its width.
    snprintf(printed, sizeof(printed), "%07u%03u", n, n % 1000);
    EXPECT_EQ(printed, SystemListKey(n, n % 1000)) << n;
    snprintf(printed, sizeof(printed), "%07u%03u", n % 10000000, n);
    EXPECT_EQ(printed, SystemListKey(n % 10000000, n)) << n;
  }
}

TEST(RecordSSTableBuilderTest, StringToCodec) {
  const struct {
    const char* name;
    int codec;
  } kCases[] = {{"kLzo", 0},   {"kZlib", 1},  {"kUnCompress", 2}, {"kGzip", 3}, {"kSnappy", 4},
                {"lzo", -1},   {"", -1},      {"KLZO", -1},       {"klzo", -1}, {"kLzo ", -1},
                {"kUnknown", -1}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    EXPECT_EQ(kCases[i].codec, RecordSSTableBuilder::StringToCodec(kCases[i].name))
        << kCases[i].name;
  }
  file::SSTableBuildOption option = RecordSSTableBuilder::CreateOption("/tmp/x.sst", "kGzip");
  EXPECT_EQ("/tmp/x.sst", option.GetPath());
  // The option always gets a 4096 block size, and the codec number comes from StringToCodec.
  EXPECT_EQ(4096u, option.GetBlockSize());
  EXPECT_EQ(3, option.GetCompressionCodec());
}

// A builder whose counter starts near the end of the numbers.
class LateBuilder : public RecordSSTableBuilder {
 public:
  LateBuilder(const char* path, uint32 first) : RecordSSTableBuilder(path, "kSnappy") {
    // nextKey is the number the next record or list will get.
    nextKey = first;
  }
};

TEST(RecordSSTableBuilderTest, NumbersEndAt2147483648AndNeverWrap) {
  char dir[] = "/tmp/tavo_extern_test_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir) != NULL);
  const std::string path = std::string(dir) + "/late.sst";
  TavoTableBuilder* builder = new LateBuilder(path.c_str(), 2147483647u);
  const std::string text = "last record";
  ByteArray record = View(text);
  const std::string element = "last list";
  ByteArray elements[] = {View(element)};
  ByteArrayList list = {elements, 1};
  // The record takes 2147483647 and the list takes 2147483648; after that, every write of either
  // kind returns -1.
  EXPECT_EQ(0, TavoTableBuilderWrite(builder, &record));     // 2147483647
  EXPECT_EQ(0, TavoTableBuilderWriteList(builder, &list));   // 2147483648
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(-1, TavoTableBuilderWrite(builder, &record));
    EXPECT_EQ(-1, TavoTableBuilderWriteList(builder, &list));
  }
  TavoTableBuilderBuild(builder);

  TavoTable* table = TavoTableOpen(path.c_str());
  ASSERT_TRUE(table != NULL);
  // The refused writes add nothing, so only the two accepted entries are in the table.
  EXPECT_EQ(2, TavoTableGetEntryCount(table));
  EXPECT_EQ("=last record", Take(TavoTableRead(table, 2147483647u)));
  EXPECT_EQ(Strings({"last list"}), Take(TavoTableReadList(table, 2147483648u)));
  TavoTableClose(table);

  // Near the top of the counter nothing wraps around to 0.
  builder = new LateBuilder(path.c_str(), 4294967295u);
  // Starting at 4294967295, writes are refused instead of wrapping to 0.
  EXPECT_EQ(-1, TavoTableBuilderWrite(builder, &record));
  EXPECT_EQ(-1, TavoTableBuilderWrite(builder, &record));
  // Nothing was built here, so the builder is deleted directly.
  delete builder;
  remove(path.c_str());
  rmdir(dir);
}

// Past list 9999999 the keys grow a digit and leave the numeric order: the
// list iterator steps over keys of no later list and still ends.
TEST(ListIteratorTest, EndsWhereKeysLeaveTheNumericOrder) {
  char dir[] = "/tmp/tavo_extern_test_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir) != NULL);
  const std::string path = std::string(dir) + "/wide.sst";
  TavoTableBuilder* builder = new LateBuilder(path.c_str(), 9999998u);
  const std::string a = "a", b = "b", c = "c", d = "d";
  ByteArray first[] = {View(a)};
  ByteArray second[] = {View(b), View(c)};
  ByteArray third[] = {View(d)};
  // These lists take the numbers 9999998, 9999999 and 10000000. The last gets the eleven-digit key
  // 10000000000, which sorts before every ten-digit key that starts with 9.
  ByteArrayList lists[] = {{first, 1}, {second, 2}, {third, 1}};
  for (size_t i = 0; i < arraysize(lists); ++i) {
    EXPECT_EQ(0, TavoTableBuilderWriteList(builder, &lists[i]));
  }
  TavoTableBuilderBuild(builder);
  TavoTable* table = TavoTableOpen(path.c_str());
  ASSERT_TRUE(table != NULL);
  LogCapture log;
  std::vector<Strings> walked;
  Strings keys;
  WalkLists(table, 9999998u, &walked, &keys);
  // The walk yields list 9999998, then one empty list, and then ends; list 10000000 is never
  // reached by it.
  EXPECT_EQ(std::vector<Strings>({{"a"}, {}}), walked);
  // Reading by number still finds the eleven-digit list.
  EXPECT_EQ(Strings({"d"}), Take(TavoTableReadList(table, 10000000u)));
  TavoTableClose(table);
  remove(path.c_str());
  rmdir(dir);
}

TEST(ListIteratorTest, WithoutTableIterator) {
  // With no table iterator the list iterator is done at once. Its key still comes from the number,
  // its real key is empty, and Next leaves the key as it was.
  ListIterator iter(NULL, 7);
  EXPECT_TRUE(iter.done());
  EXPECT_EQ("0000007000", iter.key());
  EXPECT_EQ("", iter.real_key());
  EXPECT_TRUE(iter.value_list().empty());
  iter.Next();
  EXPECT_TRUE(iter.done());
  EXPECT_EQ("0000007000", iter.key());
}

TEST(CollectMetaDataTest, CopiesCutAtNul) {
  // Room for 256 entries is allocated here, because CollectMetaData appends at list.count; Take
  // frees both the entry strings and this buffer.
  MetaDataList list = {static_cast<MetaDataEntry*>(malloc(256 * sizeof(MetaDataEntry))), 0};
  ASSERT_TRUE(list.entries != NULL);
  // Key and value are copied only up to their first NUL byte.
  EXPECT_TRUE(CollectMetaData(std::string("k\0ey", 4), std::string("va\0lue", 6), &list));
  ASSERT_EQ(1, list.count);
  EXPECT_STREQ("k", list.entries[0].key);
  EXPECT_STREQ("va", list.entries[0].value);
  Take(&list);
}

// The C functions that open a file give their failure values at once, with
// the refusal's ERROR, for every kind of path that is not a regular file.
TEST(CInterfaceFilesTest, NonRegularPathsFailAtOnce) {
  // Each probe returns whether its call succeeded; the shared helper runs it on paths that are not
  // regular files and expects refusal.
  file::sstable::test::ExpectNonRegularPathsRefusedAtOnce({
      {"TavoTableOpen",
       [](const std::string& path) {
         TavoTable* table = TavoTableOpen(path.c_str());
         if (table == NULL) return false;
         TavoTableClose(table);
         return true;
       },
       NULL},
      {"GetFileEntryCount",
       [](const std::string& path) { return GetFileEntryCount(path.c_str()) != -1; }, NULL},
      {"GetFileMetaData",
       [](const std::string& path) {
         ByteArray* value = GetFileMetaData(path.c_str(), "owner");
         // Metadata counts as found when the array has either data or a nonzero length.
         const bool found = value->data != NULL || value->length != 0;
         FreeByteArray(value);
         return found;
       },
       NULL},
  });
}

TEST(CInterfaceDeathTest, BadCodecOrEmptyPathStops) {
  // An unsupported codec name stops the process with a CHECK failure instead of returning an
  // error.
  EXPECT_DEATH(TavoTableBuilderCreate("/tmp/tavo_extern_never.sst", "lzo"),
               "Check failed: false. not supported yet!");
  // An empty path fails the option's path check.
  EXPECT_DEATH(TavoTableBuilderCreate("", "kLzo"), "Check failed: !option_.GetPath\\(\\).empty\\(\\). ");
}

}  // namespace

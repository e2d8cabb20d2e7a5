// Robustness of the C interface end to end: damaged files (every truncation
// and a changed byte at every offset of a multi-block table of each codec),
// builds killed with SIGKILL at several points, builds that run out of file
// size at many sizes, and eight threads reading one table.
#include "file/sstable/internal/sstable_extern.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/logging.h"
#include "file/file.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/on_disk_sstable.h"
#include "file/sstable/internal/sstable_internal.h"
#include "gtest/gtest.h"

namespace {

using file::test::ScratchDir;

// ---------------------------------------------------------------------------
// Log records: counted by severity and consumed, so that a failed check
// returns and shows up as a FATAL count. Safe from several threads.
// ---------------------------------------------------------------------------
std::atomic<int> g_records[logging::LOG_NUM_SEVERITIES];

bool CountRecord(int severity, const std::string&) {
  if (severity >= 0 && severity < logging::LOG_NUM_SEVERITIES) ++g_records[severity];
  return true;
}

class CountedLog {
 public:
  CountedLog() {
    for (int i = 0; i < logging::LOG_NUM_SEVERITIES; ++i) g_records[i] = 0;
    logging::SetLogMessageHandler(&CountRecord);
  }
  ~CountedLog() { logging::SetLogMessageHandler(NULL); }
  int errors() const { return g_records[logging::LOG_ERROR]; }
  int fatals() const { return g_records[logging::LOG_FATAL]; }
};

// ---------------------------------------------------------------------------
// What a test table holds: `records` numbered records (0 to records - 1),
// then `lists` lists of `list_length` elements, and two metadata pairs.
// Record numbers stay below 1000, or the lists come after every record in
// the key space, so every key is distinct.
// ---------------------------------------------------------------------------
struct Content {
  uint32_t records;
  uint32_t lists;
  uint32_t list_length;
  size_t value_size;  // records' values are value_size to 2 * value_size bytes
  std::string tag;    // distinguishes the values of two tables

  // Record i: text that names it, then a piece of a text of words, which
  // compresses well.
  std::string Record(uint32_t i) const {
    static const std::string kText = [] {
      static const char* const kWords[] = {"alpha ", "bravo ", "charlie ", "delta ", "echo "};
      std::string text;
      for (uint32_t w = 0; text.size() < 4096; w = w * 7 + 3) text += kWords[w % 5];
      return text;
    }();
    const std::string name = tag + " record " + std::to_string(i) + ":";
    const size_t size = value_size + (i * 7919u) % (value_size + 1);
    return name + kText.substr(i % 1024, size > name.size() ? size - name.size() : 0);
  }
  std::string Element(uint32_t list, uint32_t j) const {
    return tag + " list " + std::to_string(list) + " element " + std::to_string(j);
  }
  uint32_t FirstList() const { return records; }
  int EntryCount() const { return static_cast<int>(records + lists * list_length); }
  // Every value in key order.
  std::vector<std::string> InKeyOrder() const {
    std::vector<std::string> values;
    for (uint32_t i = 0; i < records; ++i) values.push_back(Record(i));
    for (uint32_t l = 0; l < lists; ++l) {
      for (uint32_t j = 0; j < list_length; ++j) values.push_back(Element(FirstList() + l, j));
    }
    return values;
  }
};

const char* const kCodecs[] = {"kLzo", "kZlib", "kUnCompress", "kGzip", "kSnappy"};

std::string AsString(const ByteArray* value) {
  return value->data == NULL ? std::string() : std::string(value->data, value->length);
}

// Writes the records and lists of `content` through `builder`; `at_half`,
// when given, runs once half of the records are written.
void WriteEntries(TavoTableBuilder* builder, const Content& content,
                  const std::function<void()>& at_half = nullptr) {
  for (uint32_t i = 0; i < content.records; ++i) {
    if (at_half && i == content.records / 2) at_half();
    const std::string value = content.Record(i);
    ByteArray record = {const_cast<char*>(value.data()), value.size()};
    TavoTableBuilderWrite(builder, &record);
  }
  for (uint32_t l = 0; l < content.lists; ++l) {
    std::vector<std::string> elements;
    for (uint32_t j = 0; j < content.list_length; ++j) {
      elements.push_back(content.Element(content.FirstList() + l, j));
    }
    std::vector<ByteArray> arrays;
    for (size_t j = 0; j < elements.size(); ++j) {
      ByteArray element = {const_cast<char*>(elements[j].data()), elements[j].size()};
      arrays.push_back(element);
    }
    ByteArrayList list = {arrays.data(), arrays.size()};
    TavoTableBuilderWriteList(builder, &list);
  }
}

// Adds the two metadata pairs of a test table: "codec" and "tag".
void AddTableMetaData(TavoTableBuilder* builder, const char* codec, const Content& content) {
  ByteArray codec_value = {const_cast<char*>(codec), strlen(codec)};
  TavoTableBuilderAddMetaData(builder, "codec", &codec_value);
  ByteArray tag_value = {const_cast<char*>(content.tag.data()), content.tag.size()};
  TavoTableBuilderAddMetaData(builder, "tag", &tag_value);
}

// Writes `content` through the C interface and builds the table.
void Build(const std::string& path, const char* codec, const Content& content) {
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), codec);
  WriteEntries(builder, content);
  AddTableMetaData(builder, codec, content);
  TavoTableBuilderBuild(builder);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(file::File::ReadFileToString(path, &bytes)) << path;
  return bytes;
}

// ---------------------------------------------------------------------------
// Reading back through every reading function of the C interface.
// ---------------------------------------------------------------------------

// Which parts of a file a change may have damaged: the keys of one data
// block, the metadata, the counts. Everything else must read back exactly.
struct Damage {
  std::set<std::string> keys;
  bool metadata = false;
  bool counts = false;
  bool AnyBlock() const { return !keys.empty(); }
};

// Reads the table at `path` through the C interface and checks every value
// that comes back against `content`, allowing for `damage`. Returns whether
// the table opened.
bool ReadBack(const std::string& path, const char* codec, const Content& content,
              const Damage& damage) {
  const int file_count = GetFileEntryCount(path.c_str());
  if (!damage.counts && file_count != -1) {
    EXPECT_EQ(content.EntryCount(), file_count);
  }
  ByteArray* file_tag = GetFileMetaData(path.c_str(), "tag");
  if (!damage.metadata && file_tag->data != NULL) {
    EXPECT_EQ(content.tag, AsString(file_tag));
  }
  FreeByteArray(file_tag);

  TavoTable* table = TavoTableOpen(path.c_str());
  if (table == NULL) return false;
  if (!damage.counts) {
    EXPECT_EQ(content.EntryCount(), TavoTableGetEntryCount(table));
  }
  else TavoTableGetEntryCount(table);

  ByteArray* tag = TavoTableGetMetaData(table, "tag");
  if (!damage.metadata) {
    EXPECT_EQ(content.tag, AsString(tag));
  }
  FreeByteArray(tag);
  MetaDataList meta;
  TavoTableGetAllMetaData(table, &meta);
  if (!damage.metadata) {
    EXPECT_EQ(2, meta.count);
    if (meta.count == 2) {
      EXPECT_STREQ("codec", meta.entries[0].key);
      EXPECT_STREQ(codec, meta.entries[0].value);
      EXPECT_STREQ("tag", meta.entries[1].key);
    }
  }
  for (int32_t i = 0; i < meta.count; ++i) {
    free(meta.entries[i].key);
    free(meta.entries[i].value);
  }
  free(meta.entries);

  // Records by number, one past the end included. A damaged block may hold
  // changed keys and values, but a value of an intact block never comes back
  // under another number.
  std::set<std::string> intact;
  for (uint32_t i = 0; i < content.records; ++i) {
    if (damage.keys.count(SystemKey(i)) == 0) intact.insert(content.Record(i));
  }
  // Large tables are read by number at every 97th record and at the end.
  std::vector<uint32_t> numbers;
  const uint32_t stride = content.records > 1000 ? 97 : 1;
  for (uint32_t i = 0; i < content.records; i += stride) numbers.push_back(i);
  numbers.push_back(content.records - 1);
  numbers.push_back(content.records);
  for (size_t n = 0; n < numbers.size(); ++n) {
    const uint32_t i = numbers[n];
    ByteArray* value = TavoTableRead(table, i);
    const std::string got = AsString(value);
    const std::string want = i < content.records ? content.Record(i) : std::string();
    if (value->data != NULL && got != want) {
      EXPECT_TRUE(damage.AnyBlock() && intact.count(got) == 0) << "record " << i;
    }
    FreeByteArray(value);
  }
  // Lists by number.
  for (uint32_t l = 0; l < content.lists; ++l) {
    const uint32_t number = content.FirstList() + l;
    ByteArrayList* list = TavoTableReadList(table, number);
    if (!damage.AnyBlock() && list->size > 0) {
      EXPECT_EQ(content.list_length, list->size) << "list " << number;
      for (size_t j = 0; j < list->size && j < content.list_length; ++j) {
        EXPECT_EQ(content.Element(number, j), AsString(&list->data_list[j]));
      }
    }
    FreeByteArrayList(list);
  }

  // Record iteration from 0: what comes back is the written sequence with
  // gaps; values nobody wrote only where a block is damaged.
  const std::vector<std::string> expected = content.InKeyOrder();
  size_t next = 0;
  TavoIterator* it = TavoTableCreateIterator(table, 0);
  for (; IteratorHasNext(it); IteratorNext(it)) {
    ByteArray* value = IteratorGetRecord(it);
    const std::string got = AsString(value);
    FreeByteArray(value);
    size_t p = next;
    while (p < expected.size() && expected[p] != got) ++p;
    if (p < expected.size()) {
      next = p + 1;
    } else {
      EXPECT_TRUE(damage.AnyBlock()) << "unexpected value in iteration: " << got.substr(0, 40);
    }
  }
  IteratorDelete(it);

  // List iteration over every list.
  TavoListIterator* lists = TavoTableCreateListIterator(table, content.FirstList());
  size_t steps = 0;
  for (; ListIteratorHasNext(lists); ListIteratorNext(lists), ++steps) {
    ByteArrayList* list = IteratorGetList(lists);
    if (!damage.AnyBlock()) {
      EXPECT_EQ(content.list_length, list->size);
      for (size_t j = 0; j < list->size && j < content.list_length; ++j) {
        EXPECT_EQ(content.Element(content.FirstList() + steps, j), AsString(&list->data_list[j]));
      }
    }
    FreeByteArrayList(list);
  }
  ListIteratorDelete(lists);
  if (!damage.AnyBlock()) {
    EXPECT_EQ(content.lists, steps);
  }

  TavoTableClose(table);
  return true;
}

// Reads back a table that must be complete and exact: every record in order
// by iteration and by number, every list, the metadata and the counts.
void ExpectExact(const std::string& path, const char* codec, const Content& content) {
  SCOPED_TRACE(path);
  EXPECT_TRUE(ReadBack(path, codec, content, Damage())) << "table does not open";
  TavoTable* table = TavoTableOpen(path.c_str());
  if (table == NULL) return;
  const std::vector<std::string> expected = content.InKeyOrder();
  size_t n = 0;
  TavoIterator* it = TavoTableCreateIterator(table, 0);
  for (; IteratorHasNext(it); IteratorNext(it), ++n) {
    ByteArray* value = IteratorGetRecord(it);
    if (n < expected.size() && expected[n] != AsString(value)) {
      ADD_FAILURE() << "value " << n << " differs";
    }
    FreeByteArray(value);
  }
  IteratorDelete(it);
  EXPECT_EQ(expected.size(), n);
  TavoTableClose(table);
}

// ---------------------------------------------------------------------------
// Where the pieces of a table file lie, from its trailer and data index, and
// which keys each data block holds.
// ---------------------------------------------------------------------------
struct Layout {
  std::vector<std::pair<int64_t, int64_t> > blocks;  // [start, end) of each block
  std::vector<std::set<std::string> > keys;         // keys of each block
  int64_t file_info = 0;
  int64_t data_index = 0;
  int64_t trailer = 0;

  Damage At(int64_t offset) const {
    Damage damage;
    for (size_t b = 0; b < blocks.size(); ++b) {
      if (offset >= blocks[b].first && offset < blocks[b].second) damage.keys = keys[b];
    }
    // The file info holds the metadata; a changed index may lose any block;
    // the trailer holds the counts and every offset.
    damage.metadata = offset >= file_info;
    damage.counts = offset >= trailer;
    if (offset >= data_index) {
      for (size_t b = 0; b < keys.size(); ++b) damage.keys.insert(keys[b].begin(), keys[b].end());
    }
    return damage;
  }
};

Layout LayoutOf(const std::string& bytes) {
  Layout layout;
  file::sstable::FileTrailer trailer;
  const int trailer_size = file::sstable::FileTrailer::TrailerSize();
  EXPECT_TRUE(trailer.FromString(bytes.substr(bytes.size() - trailer_size)));
  layout.file_info = trailer.get_file_info_offset();
  layout.data_index = trailer.get_data_index_offset();
  layout.trailer = static_cast<int64_t>(bytes.size()) - trailer_size;
  file::sstable::DataIndex index;
  EXPECT_TRUE(index.FromString(
      bytes.substr(layout.data_index, layout.trailer - layout.data_index)));
  for (int b = 0; b < index.GetBlockSize(); ++b) {
    const int64_t start = index.GetOffset(b);
    const int64_t end = b + 1 < index.GetBlockSize() ? index.GetOffset(b + 1) : layout.file_info;
    layout.blocks.push_back(std::make_pair(start, end));
    file::sstable::DataBlock block(trailer.get_compression_codec());
    EXPECT_TRUE(block.FromString(bytes.substr(start, end - start)));
    std::set<std::string> keys;
    for (int i = 0; i < block.GetDataItemSize(); ++i) keys.insert(block.GetKey(i));
    layout.keys.push_back(keys);
  }
  return layout;
}

// ---------------------------------------------------------------------------
// Corruption sweep.
// ---------------------------------------------------------------------------

// Three data blocks of records and two lists of three elements.
const Content kSweepContent = {32, 2, 3, 180, "sweep"};

// The change made at `offset`: the byte inverted, increased by one, or its
// top bit flipped, in turn, so lengths become negative, off by one or huge.
char Changed(char byte, size_t offset) {
  switch (offset % 3) {
    case 0: return static_cast<char>(~byte);
    case 1: return static_cast<char>(byte + 1);
    default: return static_cast<char>(byte ^ 0x80);
  }
}

// Writes one byte of the file at `path` in place.
bool PutByte(const std::string& path, size_t offset, char byte) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool written = pwrite(fd, &byte, 1, static_cast<off_t>(offset)) == 1;
  return close(fd) == 0 && written;
}

class CorruptionSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptionSweep, EveryTruncationAndEveryChangedByteIsReadSafely) {
  const char* codec = GetParam();
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string good = dir.Path("good.sst");
  const std::string bad = dir.Path("bad.sst");
  Build(good, codec, kSweepContent);
  ExpectExact(good, codec, kSweepContent);
  const std::string bytes = ReadFile(good);
  const Layout layout = LayoutOf(bytes);
  ASSERT_GE(layout.blocks.size(), 3u) << "the sweep needs a multi-block table";

  CountedLog log;
  int cases = 0, opened = 0;
  ASSERT_TRUE(file::File::WriteStringToFile(bytes, bad));
  for (size_t length = bytes.size(); length-- > 0; ++cases) {
    SCOPED_TRACE("truncated to " + std::to_string(length));
    ASSERT_EQ(0, truncate(bad.c_str(), static_cast<off_t>(length)));
    const int errors = log.errors();
    // No byte changed: whatever is returned is exact.
    if (ReadBack(bad, codec, kSweepContent, Damage())) {
      ++opened;
    } else {
      EXPECT_GT(log.errors(), errors) << "a table that does not open logs an ERROR";
    }
    if (HasFailure()) break;
  }
  ASSERT_TRUE(file::File::WriteStringToFile(bytes, bad));
  for (size_t offset = 0; offset < bytes.size(); ++offset, ++cases) {
    SCOPED_TRACE("byte changed at " + std::to_string(offset));
    ASSERT_TRUE(PutByte(bad, offset, Changed(bytes[offset], offset)));
    const int errors = log.errors();
    if (ReadBack(bad, codec, kSweepContent, layout.At(static_cast<int64_t>(offset)))) {
      ++opened;
    } else {
      EXPECT_GT(log.errors(), errors) << "a table that does not open logs an ERROR";
    }
    ASSERT_TRUE(PutByte(bad, offset, bytes[offset]));
    if (HasFailure()) break;
  }
  EXPECT_EQ(0, log.fatals());
  printf("%s: %zu-byte table, %d damaged files read, %d of them opened\n", codec, bytes.size(),
         cases, opened);
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, CorruptionSweep, ::testing::ValuesIn(kCodecs));

// ---------------------------------------------------------------------------
// Child processes: a build killed with SIGKILL, and builds limited in file
// size.
// ---------------------------------------------------------------------------

// A table of megabytes before compression: hundreds of blocks.
const Content kLargeContent = {10000, 200, 5, 160, "large"};
// What stands at the output path before some of the killed builds.
const Content kOldContent = {50, 2, 2, 40, "old"};

void SleepMicroseconds(long us) {
  struct timespec ts = {us / 1000000, (us % 1000000) * 1000};
  nanosleep(&ts, NULL);
}

// A child that builds `content` at `path`, telling the parent through `fd`
// when half of the records are written ('h'), when the build starts ('b')
// and when it has returned ('d').
void BuildingChild(const std::string& path, const char* codec, const Content& content, int fd) {
  logging::SetLogMessageHandler(&CountRecord);
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), codec);
  WriteEntries(builder, content, [fd] { if (write(fd, "h", 1) != 1) _exit(3); });
  AddTableMetaData(builder, codec, content);
  if (write(fd, "b", 1) != 1) _exit(3);
  TavoTableBuilderBuild(builder);
  if (write(fd, "d", 1) != 1) _exit(3);
  _exit(0);
}

// Where a build is killed: on a message of the child, or once the temporary
// file has reached a share of the table's size.
struct KillPoint {
  const char* name;
  const char* codec;
  char message;    // kill on this message of the child, or 0
  double share;    // kill once the temporary file holds this share of the table
  bool old_table;  // an older table stands at the output path
};

// The kills by size share one codec, whose table is built once to learn its
// size.
const char kSizedCodec[] = "kUnCompress";
const KillPoint kKillPoints[] = {
    {"half of the records written", "kLzo", 'h', 0, true},
    {"build started", "kZlib", 'b', 0, false},
    {"temporary file begun", kSizedCodec, 0, 0.0001, true},
    {"a quarter written", kSizedCodec, 0, 0.25, false},
    {"half written", kSizedCodec, 0, 0.5, true},
    {"three quarters written", kSizedCodec, 0, 0.75, false},
    {"temporary file complete", kSizedCodec, 0, 1.0, true},
    {"build returned", "kSnappy", 'd', 0, false},
};

TEST(TavoTableCrashTest, KilledBuildLeavesNothingNewOrACompleteTable) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string reference = dir.Path("reference.sst");
  Build(reference, kSizedCodec, kLargeContent);
  const int64_t size = FileSize(reference);
  ASSERT_GT(size, 1 << 20);
  unlink(reference.c_str());
  int points = 0, killed = 0, complete = 0, untouched = 0;
  for (size_t p = 0; p < arraysize(kKillPoints); ++p) {
    const KillPoint& point = kKillPoints[p];
    const char* codec = point.codec;
    SCOPED_TRACE(std::string(point.name) + ", " + codec);
    const std::string path = dir.Path("table" + std::to_string(p) + ".sst");
    const std::string temp = path + ".sstmp";
    if (point.old_table) Build(path, codec, kOldContent);

    int pipe_fds[2];
    ASSERT_EQ(0, pipe(pipe_fds));
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    const pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0) {
      close(pipe_fds[0]);
      BuildingChild(path, codec, kLargeContent, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    // Wait for the point; a child that ends first has finished its build.
    bool child_ended = false;
    for (;;) {
      char message;
      bool at_point = false;
      while (read(pipe_fds[0], &message, 1) == 1) at_point |= message == point.message;
      if (point.message == 0) {
        const int64_t written = FileSize(temp);
        at_point = written >= static_cast<int64_t>(point.share * size) && written > 0;
      }
      int status;
      if (!at_point && waitpid(pid, &status, WNOHANG) == pid) {
        child_ended = true;
        break;
      }
      if (at_point) break;
      SleepMicroseconds(50);
    }
    if (!child_ended) {
      ++killed;
      kill(pid, SIGKILL);
      int status;
      ASSERT_EQ(pid, waitpid(pid, &status, 0));
    }
    close(pipe_fds[0]);
    ++points;

    // The output path holds the old table (or nothing) or the whole new one.
    if (Exists(path)) {
      ByteArray* tag = GetFileMetaData(path.c_str(), "tag");
      const std::string found = AsString(tag);
      FreeByteArray(tag);
      if (point.old_table && found == kOldContent.tag) {
        ++untouched;
        ExpectExact(path, codec, kOldContent);
      } else {
        ++complete;
        EXPECT_EQ(kLargeContent.tag, found) << "a partial table at the output path";
        ExpectExact(path, codec, kLargeContent);
      }
    } else {
      EXPECT_FALSE(point.old_table) << "the old table is gone";
      ++untouched;
    }
    // A rebuild succeeds and takes the place of what stood there.
    Build(path, codec, kLargeContent);
    ExpectExact(path, codec, kLargeContent);
    EXPECT_FALSE(Exists(temp)) << "temporary file left after the rebuild";
    unlink(path.c_str());
  }
  printf("%d kill points, %d builds killed: %d left the output as it was, %d the complete new "
         "table\n", points, killed, untouched, complete);
}

// A child that builds `content` at `path` once for each of `limits`, with
// file sizes limited to that many bytes, then once with room for the whole
// table (`size` bytes). Every limited build must fail cleanly: nothing at
// the output path, no temporary file, an ERROR and no FATAL record. What goes
// wrong is written to `fd`, one line each.
void LimitedChild(const std::string& path, const char* codec, const Content& content,
                  const std::vector<int64_t>& limits, int64_t size, int fd) {
  signal(SIGXFSZ, SIG_IGN);
  logging::SetLogMessageHandler(&CountRecord);
  const std::string temp = path + ".sstmp";
  std::string report;
  for (size_t i = 0; i <= limits.size(); ++i) {
    const int64_t limit = i < limits.size() ? limits[i] : size;
    // Only the soft limit is lowered, so the next build may raise it again.
    struct rlimit rl;
    getrlimit(RLIMIT_FSIZE, &rl);
    rl.rlim_cur = static_cast<rlim_t>(limit);
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(4);
    for (int s = 0; s < logging::LOG_NUM_SEVERITIES; ++s) g_records[s] = 0;
    Build(path, codec, content);
    const std::string at = std::string(codec) + ", limit " + std::to_string(limit) + " of " +
                           std::to_string(size) + ": ";
    if (g_records[logging::LOG_FATAL] > 0) report += at + "a FATAL record\n";
    if (i == limits.size()) break;  // the build with room: read back by the parent
    if (g_records[logging::LOG_ERROR] == 0) report += at + "no ERROR record\n";
    if (Exists(path)) report += at + "something at the output path\n";
    if (Exists(temp)) report += at + "temporary file left\n";
    unlink(path.c_str());
    unlink(temp.c_str());
  }
  if (!report.empty() && write(fd, report.data(), report.size()) < 0) _exit(5);
  _exit(0);
}

// Some fifty blocks.
const Content kMediumContent = {500, 30, 4, 200, "medium"};

TEST(TavoTableDiskFullTest, BuildFailsCleanlyAtEverySizeLimit) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  int sizes = 0;
  for (size_t c = 0; c < arraysize(kCodecs); ++c) {
    const char* codec = kCodecs[c];
    SCOPED_TRACE(codec);
    const std::string path = dir.Path(std::string(codec) + ".sst");
    Build(path, codec, kMediumContent);
    const std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    const Layout layout = LayoutOf(bytes);
    unlink(path.c_str());
    const int64_t size = static_cast<int64_t>(bytes.size());

    // Limits spread over the file, and around the ends of its pieces.
    std::set<int64_t> limit_set;
    for (int i = 0; i < 12; ++i) limit_set.insert(size * i / 12);
    const int64_t edges[] = {1, layout.blocks[0].second, layout.file_info, layout.data_index,
                             layout.trailer, size};
    for (size_t e = 0; e < arraysize(edges); ++e) {
      for (int64_t d = -1; d <= 1; ++d) {
        if (edges[e] + d >= 0 && edges[e] + d < size) limit_set.insert(edges[e] + d);
      }
    }
    const std::vector<int64_t> limits(limit_set.begin(), limit_set.end());

    int pipe_fds[2];
    ASSERT_EQ(0, pipe(pipe_fds));
    const pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0) {
      close(pipe_fds[0]);
      LimitedChild(path, codec, kMediumContent, limits, size, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof(buffer))) > 0;) report.append(buffer, n);
    close(pipe_fds[0]);
    int status;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ("", report);
    sizes += static_cast<int>(limits.size());
    // With room for exactly the table, the build succeeded.
    ExpectExact(path, codec, kMediumContent);
    EXPECT_FALSE(Exists(path + ".sstmp"));
  }
  printf("%d file size limits tried, each build failed cleanly\n", sizes);
}

// ---------------------------------------------------------------------------
// Eight threads reading one table.
// ---------------------------------------------------------------------------

// Fifteen blocks or so, and more metadata pairs than the first room of the
// metadata list.
const Content kSharedContent = {120, 40, 4, 250, "shared"};
const int kSharedMetaData = 300;

void Reader(TavoTable* table, const Content& content, unsigned seed, int rounds) {
  unsigned x = seed;
  for (int round = 0; round < rounds; ++round) {
    x = x * 1103515245u + 12345u;
    const unsigned r = x >> 8;
    switch (round % 6) {
      case 0: {
        const uint32_t i = r % (content.records + 1);
        ByteArray* value = TavoTableRead(table, i);
        EXPECT_EQ(i < content.records ? content.Record(i) : std::string(), AsString(value));
        FreeByteArray(value);
        break;
      }
      case 1: {
        const uint32_t number = content.FirstList() + r % content.lists;
        ByteArrayList* list = TavoTableReadList(table, number);
        EXPECT_EQ(content.list_length, list->size);
        for (size_t j = 0; j < list->size && j < content.list_length; ++j) {
          EXPECT_EQ(content.Element(number, j), AsString(&list->data_list[j]));
        }
        FreeByteArrayList(list);
        break;
      }
      case 2: {
        const int m = static_cast<int>(r % kSharedMetaData);
        ByteArray* value = TavoTableGetMetaData(table, ("m" + std::to_string(1000 + m)).c_str());
        EXPECT_EQ("value " + std::to_string(m), AsString(value));
        FreeByteArray(value);
        EXPECT_EQ(content.EntryCount(), TavoTableGetEntryCount(table));
        break;
      }
      case 3: {
        MetaDataList meta;
        TavoTableGetAllMetaData(table, &meta);
        EXPECT_EQ(kSharedMetaData, meta.count);
        for (int32_t i = 0; i < meta.count; ++i) {
          if (i == static_cast<int32_t>(r % kSharedMetaData)) {
            EXPECT_EQ("m" + std::to_string(1000 + i), meta.entries[i].key);
            EXPECT_EQ("value " + std::to_string(i), meta.entries[i].value);
          }
          free(meta.entries[i].key);
          free(meta.entries[i].value);
        }
        free(meta.entries);
        break;
      }
      case 4: {
        uint32_t i = r % content.records;
        TavoIterator* it = TavoTableCreateIterator(table, i);
        for (int steps = 0; steps < 25 && IteratorHasNext(it); ++steps, ++i, IteratorNext(it)) {
          ByteArray* value = IteratorGetRecord(it);
          if (i < content.records) {
            EXPECT_EQ(content.Record(i), AsString(value));
          }
          FreeByteArray(value);
        }
        IteratorDelete(it);
        break;
      }
      default: {
        uint32_t number = content.FirstList() + r % content.lists;
        TavoListIterator* lists = TavoTableCreateListIterator(table, number);
        for (; ListIteratorHasNext(lists); ListIteratorNext(lists), ++number) {
          ByteArrayList* list = IteratorGetList(lists);
          EXPECT_EQ(content.list_length, list->size);
          if (list->size > 0) {
            EXPECT_EQ(content.Element(number, 0), AsString(&list->data_list[0]));
          }
          FreeByteArrayList(list);
        }
        ListIteratorDelete(lists);
        EXPECT_EQ(content.FirstList() + content.lists, number);
        break;
      }
    }
  }
}

TEST(TavoTableThreadsTest, EightThreadsReadOneTableThroughTheCInterface) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.Path("shared.sst");
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), "kSnappy");
  WriteEntries(builder, kSharedContent);
  for (int m = 0; m < kSharedMetaData; ++m) {
    const std::string value = "value " + std::to_string(m);
    ByteArray bytes = {const_cast<char*>(value.data()), value.size()};
    TavoTableBuilderAddMetaData(builder, ("m" + std::to_string(1000 + m)).c_str(), &bytes);
  }
  TavoTableBuilderBuild(builder);

  // A cache smaller than the table, so that threads read and evict blocks
  // while others hold them.
  const int32 saved_cache = FLAGS_on_disk_sstable_block_cache;
  FLAGS_on_disk_sstable_block_cache = 3;
  TavoTable* table = TavoTableOpen(path.c_str());
  FLAGS_on_disk_sstable_block_cache = saved_cache;
  ASSERT_TRUE(table != NULL);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 8; ++t) {
    threads.push_back(std::thread(&Reader, table, std::cref(kSharedContent), 7 * t + 1, 240));
  }
  for (size_t t = 0; t < threads.size(); ++t) threads[t].join();
  TavoTableClose(table);
}

}  // namespace

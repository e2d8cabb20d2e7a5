/*
 * Tests FileEnumerator and MatchFile against a fixture tree with nested directories, a hidden
 * file, links to a directory and to a file, a dangling link and a FIFO. The tests check exact
 * output order, first-level pattern filtering, roots that yield nothing, FindInfo contents, fatal
 * checks, and that nothing is logged. Walk drains an enumerator into a vector, and Full maps
 * relative names to scratch paths for comparison. Most walk cases run once with the bare root and
 * once with a trailing "/" to show both give identical paths.
 */
#include "file/file_enumerator.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file/file.h"
#include "file/file_test_util.h"
#include "gtest/gtest.h"

namespace file {
namespace {

typedef std::vector<std::string> Paths;

// Or-ing two enumerators gives an int, so a cast is needed to get back FILE_TYPE.
const FileEnumerator::FILE_TYPE kBoth =
    static_cast<FileEnumerator::FILE_TYPE>(FileEnumerator::FILES | FileEnumerator::DIRECTORIES);

// Stops at the first empty string, the value Next returns once the walk is over.
Paths Walk(FileEnumerator* enumerator) {
  Paths paths;
  for (std::string path = enumerator->Next(); !path.empty(); path = enumerator->Next()) {
    paths.push_back(path);
  }
  return paths;
}

// A scratch directory holding
//   a_dir/x.txt  b_dir/inner.txt  b_dir/sub/deep.txt  .hidden  a.txt  c.txt
//   link_to_dir -> a_dir  link_to_file -> a.txt  dangling -> missing  fifo
// whose tests write no log record.
class FileEnumeratorTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    test::ScratchDirTest::SetUp();
    MakeDir("a_dir");
    MakeDir("b_dir");
    MakeDir("b_dir/sub");
    const char* const kFiles[] = {"a_dir/x.txt", "b_dir/inner.txt", "b_dir/sub/deep.txt",
                                  ".hidden",     "a.txt",           "c.txt"};
    for (const char* name : kFiles) MakeFile(name);
    // Relative link targets resolve against the link's own directory: link_to_dir leads to a_dir,
    // and dangling leads to a name that does not exist.
    ASSERT_EQ(0, symlink("a_dir", Path("link_to_dir").c_str()));
    ASSERT_EQ(0, symlink("a.txt", Path("link_to_file").c_str()));
    ASSERT_EQ(0, symlink("missing", Path("dangling").c_str()));
    // The FIFO is a special file, which the walk passes over without opening, so no test blocks on
    // it.
    ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  }
  // Every test must leave the log empty; the null FindInfo test clears its own record for this
  // reason.
  void TearDown() override { EXPECT_EQ("", log_.text()); }

  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  Paths Full(const std::vector<const char*>& names) const {
    Paths paths;
    for (const char* name : names) paths.push_back(Path(name));
    return paths;
  }
  void MakeDir(const std::string& name) { ASSERT_EQ(0, mkdir(Path(name).c_str(), 0700)); }
  void MakeFile(const std::string& name) {
    ASSERT_TRUE(File::WriteStringToFile("contents of " + name, Path(name)));
  }
};

// Siblings come with directories first (a_dir, b_dir, the followed link_to_dir), then files in
// byte order (".hidden" before "a.txt", "link_to_file" after "c.txt"). In the recursive cases,
// b_dir/sub precedes b_dir/inner.txt for the same reason. dangling and fifo never appear.
TEST_F(FileEnumeratorTest, WalksInOrderDirectoriesFirst) {
  const struct {
    bool recursive;
    FileEnumerator::FILE_TYPE type;
    std::vector<const char*> expected;
  } kCases[] = {
      {false,
       kBoth,
       {"a_dir", "b_dir", "link_to_dir", ".hidden", "a.txt", "c.txt", "link_to_file"}},
      {true,
       kBoth,
       {"a_dir", "a_dir/x.txt", "b_dir", "b_dir/sub", "b_dir/sub/deep.txt", "b_dir/inner.txt",
        "link_to_dir", "link_to_dir/x.txt", ".hidden", "a.txt", "c.txt", "link_to_file"}},
      {false, FileEnumerator::FILES, {".hidden", "a.txt", "c.txt", "link_to_file"}},
      {true,
       FileEnumerator::FILES,
       {"a_dir/x.txt", "b_dir/sub/deep.txt", "b_dir/inner.txt", "link_to_dir/x.txt", ".hidden",
        "a.txt", "c.txt", "link_to_file"}},
      {false, FileEnumerator::DIRECTORIES, {"a_dir", "b_dir", "link_to_dir"}},
      {true, FileEnumerator::DIRECTORIES, {"a_dir", "b_dir", "b_dir/sub", "link_to_dir"}},
  };
  for (const auto& c : kCases) {
    for (const std::string& root : {dir_, dir_ + "/"}) {
      FileEnumerator enumerator(root, c.recursive, c.type);
      EXPECT_EQ(Full(c.expected), Walk(&enumerator))
          << root << " recursive " << c.recursive << " type " << c.type;
      // The walk stays over on further calls.
      EXPECT_EQ("", enumerator.Next());
    }
  }
}

TEST_F(FileEnumeratorTest, PatternFiltersTheFirstLevelOnly) {
  const struct {
    const char* pattern;
    bool recursive;
    FileEnumerator::FILE_TYPE type;
    std::vector<const char*> expected;
  } kCases[] = {
      {"a*", true, kBoth, {"a_dir", "a_dir/x.txt", "a.txt"}},
      {"a*", false, kBoth, {"a_dir", "a.txt"}},
      {"*.txt", true, FileEnumerator::FILES, {"a.txt", "c.txt"}},
      {"b_dir", true, kBoth, {"b_dir", "b_dir/sub", "b_dir/sub/deep.txt", "b_dir/inner.txt"}},
      {"*_dir",
       true,
       FileEnumerator::FILES,
       {"a_dir/x.txt", "b_dir/sub/deep.txt", "b_dir/inner.txt", "link_to_dir/x.txt"}},
      // "*" also matches a leading "." and "/".
      {"*", false, FileEnumerator::FILES, {".hidden", "a.txt", "c.txt", "link_to_file"}},
      {"link*/x.txt", true, kBoth, {}},
      {"[ab]_dir", false, kBoth, {"a_dir", "b_dir"}},
      {"?.txt", false, kBoth, {"a.txt", "c.txt"}},
      {"nothing*", true, kBoth, {}},
      // An empty pattern is the root and "/", which no entry matches.
      {"", true, kBoth, {}},
  };
  for (const auto& c : kCases) {
    for (const std::string& root : {dir_, dir_ + "/"}) {
      FileEnumerator enumerator(root, c.recursive, c.type, c.pattern);
      EXPECT_EQ(Full(c.expected), Walk(&enumerator)) << root << " pattern " << c.pattern;
    }
  }
}

// An absolute pattern is used as it stands instead of being placed under the root.
TEST_F(FileEnumeratorTest, AbsolutePatternStandsAlone) {
  FileEnumerator enumerator(dir_, false, kBoth, Path("c*"));
  EXPECT_EQ(Paths{Path("c.txt")}, Walk(&enumerator));
}

// A regular file, FIFO or dangling link as the root yields at most the root entry, which is never
// handed out. The PATH_MAX-byte and longer names are refused before fts_open. substr keeps failure
// messages short.
TEST_F(FileEnumeratorTest, RootsThatCannotBeWalkedGiveNothing) {
  const std::string kRoots[] = {Path("missing"),
                                Path("a.txt"),
                                Path("fifo"),
                                Path("dangling"),
                                "",
                                std::string(PATH_MAX, 'a'),
                                "/" + std::string(PATH_MAX, 'a')};
  for (const std::string& root : kRoots) {
    FileEnumerator enumerator(root, true, kBoth);
    EXPECT_EQ("", enumerator.Next()) << root.substr(0, 80);
    EXPECT_EQ("", enumerator.Next()) << root.substr(0, 80);
  }
}

TEST_F(FileEnumeratorTest, LinkedRootIsFollowed) {
  FileEnumerator enumerator(Path("link_to_dir"), false, kBoth);
  EXPECT_EQ(Paths{Path("link_to_dir/x.txt")}, Walk(&enumerator));
}

// "up" leads back to b_dir, so fts reports a cycle rather than a directory to enter, and the entry
// is passed over.
TEST_F(FileEnumeratorTest, LinkBackToAnAncestorIsPassedOver) {
  ASSERT_EQ(0, symlink("..", Path("b_dir/sub/up").c_str()));
  FileEnumerator enumerator(Path("b_dir"), true, kBoth);
  EXPECT_EQ(Full({"b_dir/sub", "b_dir/sub/deep.txt", "b_dir/inner.txt"}), Walk(&enumerator));
}

// The root "/" is not stripped, so first-level paths are "/tmp" and similar, with no second slash.
TEST_F(FileEnumeratorTest, FileSystemRootIsWalked) {
  FileEnumerator enumerator("/", false, FileEnumerator::DIRECTORIES);
  const Paths paths = Walk(&enumerator);
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "/tmp"));
  for (const std::string& path : paths) {
    EXPECT_EQ(std::string::npos, path.find('/', 1)) << path;
  }
}

TEST_F(FileEnumeratorTest, FindInfoDescribesTheCurrentEntry) {
  FileEnumerator enumerator(dir_, false, kBoth);
  FileEnumerator::FindInfo info;
  const struct {
    const char* name;
    bool is_dir;
  } kEntries[] = {{"a_dir", true},        {"b_dir", true},  {"link_to_dir", true},  // followed
                  {".hidden", false},     {"a.txt", false}, {"c.txt", false},
                  {"link_to_file", false}};
  // link_to_dir reports directory status and link_to_file reports regular-file status, because the
  // walk follows links.
  for (const auto& e : kEntries) {
    ASSERT_EQ(Path(e.name), enumerator.Next());
    enumerator.GetFindInfo(&info);
    EXPECT_EQ(e.name, info.filename);
    EXPECT_EQ(e.is_dir, S_ISDIR(info.stat.st_mode)) << e.name;
    EXPECT_EQ(!e.is_dir, S_ISREG(info.stat.st_mode)) << e.name;
  }
  // info still describes link_to_file, whose size is that of a.txt.
  EXPECT_EQ(static_cast<off_t>(strlen("contents of a.txt")), info.stat.st_size);
  ASSERT_EQ("", enumerator.Next());
  // Once the walk is over nothing is filled.
  info.filename = "untouched";
  enumerator.GetFindInfo(&info);
  EXPECT_EQ("untouched", info.filename);
}

// The fixture's log capture records the fatal check without ending the process, so GetFindInfo
// returns through its null test.
TEST_F(FileEnumeratorTest, NullFindInfoIsAFailedCheck) {
  FileEnumerator enumerator(dir_, false, kBoth);
  ASSERT_EQ(Path("a_dir"), enumerator.Next());
  enumerator.GetFindInfo(NULL);
  ASSERT_EQ(1u, log_.records().size());
  EXPECT_EQ(logging::LOG_FATAL, log_.records()[0].severity);
  EXPECT_NE(std::string::npos, log_.text().find(")] Check failed: info. \n")) << log_.text();
  log_.Clear();
}

// With no fixture, nothing captures the log, so the same check ends the process with its file and
// line.
TEST(FileEnumeratorDeathTest, NullFindInfoStops) {
  test::ScratchDir scratch;
  FileEnumerator enumerator(scratch.path(), false, kBoth);
  EXPECT_DEATH(enumerator.GetFindInfo(NULL),
               "file/file_enumerator\\.cc\\([0-9]+\\)\\] Check failed: info\\. ");
}

// Each enumerator is destroyed with its walk still open, which exercises the destructor's close.
TEST_F(FileEnumeratorTest, DestroyingAnOpenWalkClosesIt) {
  for (int i = 0; i < 100; ++i) {
    FileEnumerator enumerator(dir_, true, kBoth);
    ASSERT_EQ(Path("a_dir"), enumerator.Next());
  }
}

// 5000 first-level files fail "g*", so nothing qualifies. Unfiltered, they come out in byte order
// ("f10" before "f2"), which matches std::is_sorted on the full paths.
TEST_F(FileEnumeratorTest, ManyEntriesNoneMatching) {
  MakeDir("many");
  for (int i = 0; i < 5000; ++i) MakeFile("many/f" + std::to_string(i));
  FileEnumerator enumerator(Path("many"), true, kBoth, "g*");
  EXPECT_EQ("", enumerator.Next());
  FileEnumerator unfiltered(Path("many"), false, FileEnumerator::FILES);
  const Paths all = Walk(&unfiltered);
  ASSERT_EQ(5000u, all.size());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST_F(FileEnumeratorTest, MatchFileExpandsEachPatternInTurn) {
  MakeDir("brk[1]");
  MakeFile("brk[1]/f1");
  MakeDir("st*r");
  MakeFile("st*r/f1");
  const struct {
    std::string patterns;
    // The first case shows whitespace around pieces is trimmed and patterns keep their order. The
    // second shows a file matched twice is listed twice.
    std::vector<const char*> expected;
  } kCases[] = {
      {"  " + Path("c*") + " , \t" + Path("a*") + "  ", {"c.txt", "a.txt"}},
      {Path("*.txt") + "," + Path("a*"), {"a.txt", "c.txt", "a.txt"}},
      {Path("*"), {".hidden", "a.txt", "c.txt", "link_to_file"}},
      {Path("b_dir/*"), {"b_dir/inner.txt"}},
      {Path("*_dir/*"), {}},    // wildcards in the directory part are not expanded
      {Path("brk[1]/f*"), {}},  // "[1]" matches "1", not itself
      {Path("st*r/f*"), {"st*r/f1"}},
      {Path("a_dir") + "/", {}},
      {Path("nothing*"), {}},
      {",, ,", {}},
      {"", {}},
      {"a*", {}},     // no directory part
      {"/tmp*", {}},  // directly under the root
  };
  for (const auto& c : kCases) {
    // Starts non-empty to show MatchFile replaces the contents.
    Paths files = {"left over"};
    MatchFile(c.patterns, &files);
    EXPECT_EQ(Full(c.expected), files) << c.patterns;
  }
}

}  // namespace
}  // namespace file

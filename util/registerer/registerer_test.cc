/*
 * Tests the class registry from three sides: the INFO records the library's registrations write at
 * load, the Any holder, and lookup by group and name in the FileBase and ShardingPolicy groups.
 * The load-order test runs this binary again in a child process and reads the child's standard
 * error through a pipe. It needs the child because this process finished its own registrations
 * before the test began. The other tests use the fixture's LogCapture to check the ERROR records
 * that lookups and registrations write, or that a lookup writes none.
 */
#include "util/registerer/registerer.h"

#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "file/file_base.h"
#include "gtest/gtest.h"

namespace file {
namespace registerer {
// Called directly by DuplicateRegistrationKeepsTheFirst to run the FilePosix registration a second
// time.
void register_factory_FilePosix();
}  // namespace registerer
}  // namespace file

namespace {

class RegistererTest : public ::testing::Test {
 protected:
  // Captures the records written during each test, so a test can check a lookup's ERROR record or
  // that a successful call wrote nothing.
  logging::test::LogCapture log_;
};

// The standard error of this program run again with --gtest_list_tests,
// which loads the library and returns without running a test.
std::string StderrOfRerun() {
  int fds[2];
  // On pipe failure the empty text gives the load test an empty name list, so its final comparison
  // fails.
  if (pipe(fds) != 0) return std::string();
  const pid_t pid = fork();
  if (pid == 0) {
    // In the child, standard error goes to the pipe's write end and standard output, where the
    // test list goes, to /dev/null, so only log records come back.
    dup2(fds[1], 2);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    // Both pipe ends are closed in the child after dup2, so the only write end left open is the
    // child's descriptor 2 and the parent's read sees end-of-file when the child exits.
    close(fds[0]);
    close(fds[1]);
    // /proc/self/exe names this same binary on Linux; with --gtest_list_tests it prints test names
    // and returns without running a test, so its standard error holds only what loading wrote.
    execl("/proc/self/exe", "rerun", "--gtest_list_tests", static_cast<char*>(NULL));
    // Reached only when exec fails; _exit leaves without running the exit handlers and stdio
    // flushes copied from the parent by fork.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or read below would never return 0 and the
  // loop would not end.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof(buf))) > 0) out.append(buf, n);
  close(fds[0]);
  int status = 0;
  // Reaps the child; its exit status is not checked, only the text it wrote.
  waitpid(pid, &status, 0);
  return out;
}

TEST(RegistererLoadTest, RegistrationRecordsComeFirstInOrder) {
  const char* const kOrder[] = {"FingerprintSharding", "IDModSharding", "HexIDModSharding",
                                "IDRangeSharding",     "HexIDRangeSharding", "FilePosix"};
  std::istringstream lines(StderrOfRerun());
  std::string line;
  std::vector<std::string> names;
  // Once any other line has appeared, every later registration record fails the test:
  // registrations must be the first records on standard error.
  bool other_seen = false;
  while (std::getline(lines, line)) {
    const std::string::size_type at = line.find("] register instance ");
    if (at == std::string::npos) {
      other_seen = true;
      continue;
    }
    EXPECT_FALSE(other_seen) << "a record before the registrations: " << line;
    EXPECT_NE(std::string::npos, line.find(":INFO:")) << line;
    // For a line ending "] register instance FilePosix suc.", rest is "FilePosix suc." and the
    // name pushed below is "FilePosix".
    const std::string rest = line.substr(at + strlen("] register instance "));
    // Stops the test before a line shorter than " suc." would make the substr position below wrap
    // around.
    ASSERT_GE(rest.size(), strlen(" suc.")) << line;
    EXPECT_EQ(" suc.", rest.substr(rest.size() - strlen(" suc.")));
    names.push_back(rest.substr(0, rest.size() - strlen(" suc.")));
  }
  // Exactly the library's six registrations, in the fixed order.
  EXPECT_EQ(std::vector<std::string>(kOrder, kOrder + arraysize(kOrder)), names);
}

// Counts its own destructions through the pointer, so a test can tell whether Any deleted the
// object it held.
struct Counted {
  explicit Counted(int* deletions) : deletions_(deletions) {}
  ~Counted() { ++*deletions_; }
  int* deletions_;
};

TEST(AnyTest, EmptyAnyCastsToNull) {
  registerer::Any any;
  EXPECT_TRUE(any.any_cast<int>() == NULL);
  EXPECT_TRUE(any.any_cast<Counted*>() == NULL);
}

TEST(AnyTest, DestroyingAnyLeavesTheObject) {
  int deletions = 0;
  Counted* object = new Counted(&deletions);
  {
    registerer::Any any(object);
    ASSERT_TRUE(any.any_cast<Counted*>() != NULL);
    // any_cast<T> gives a pointer to the held value, so for a held Counted* it gives a Counted**
    // whose target is the original pointer.
    EXPECT_EQ(object, *any.any_cast<Counted*>());
  }
  // Destroying the Any did not delete the pointee: Any holds the pointer, not the object.
  EXPECT_EQ(0, deletions);
  delete object;
  EXPECT_EQ(1, deletions);
}

TEST(AnyTest, CopiesHoldTheirOwnHolder) {
  registerer::Any original(42);
  registerer::Any copy(original);
  ASSERT_TRUE(copy.any_cast<int>() != NULL);
  // Different addresses show the copy has its own holder; writing 7 through it leaves the
  // original's 42 unchanged.
  EXPECT_NE(original.any_cast<int>(), copy.any_cast<int>());
  *copy.any_cast<int>() = 7;
  EXPECT_EQ(42, *original.any_cast<int>());

  registerer::Any assigned;
  assigned = original;
  EXPECT_EQ(42, *assigned.any_cast<int>());
  EXPECT_NE(original.any_cast<int>(), assigned.any_cast<int>());
  // Assigning an empty Any clears the held value without touching the one it was copied from.
  assigned = registerer::Any();
  EXPECT_TRUE(assigned.any_cast<int>() == NULL);
  EXPECT_EQ(42, *original.any_cast<int>());
}

TEST_F(RegistererTest, EachLookupMakesANewObject) {
  // Each lookup returns a new object that the caller owns, hence the two deletes below.
  file::FileBase* first = file::FileBaseRegisterer::GetInstanceByName("FilePosix");
  file::FileBase* second = file::FileBaseRegisterer::GetInstanceByName("FilePosix");
  ASSERT_TRUE(first != NULL);
  ASSERT_TRUE(second != NULL);
  EXPECT_NE(first, second);
  delete first;
  delete second;
  EXPECT_EQ("", log_.text());
}

TEST_F(RegistererTest, UnknownNamesFailWithARecord) {
  const struct {
    const char* name;
  } kCases[] = {{"fileposix"}, {"FILEPOSIX"}, {"FileSocket"}, {""}};
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    // Cleared for each case, so the checks below see only this lookup's records.
    log_.Clear();
    EXPECT_TRUE(file::FileBaseRegisterer::GetInstanceByName(kCases[i].name) == NULL);
    EXPECT_NE(std::string::npos, log_.text().find(":ERROR:"));
    EXPECT_NE(std::string::npos,
              log_.text().find(std::string("] Get instance ") + kCases[i].name + " failed.\n"))
        << log_.text();
  }
}

TEST_F(RegistererTest, GroupsAreSeparate) {
  // GetFactory takes the group, then the name; FilePosix is registered only under FileBase, so the
  // ShardingPolicy group does not find it.
  EXPECT_TRUE(registerer::GetFactory("ShardingPolicy", "FilePosix") == NULL);
  EXPECT_NE(std::string::npos, log_.text().find("] Get instance FilePosix failed.\n"));
  EXPECT_EQ(0u, registerer::global_factory_map()->count("NoSuchBase"));
}

TEST_F(RegistererTest, DuplicateRegistrationKeepsTheFirst) {
  registerer::ObjectFactory* before = registerer::GetFactory("FileBase", "FilePosix");
  // The second registration finds the name taken, writes an ERROR "fail." record and leaves the
  // first factory in place.
  file::registerer::register_factory_FilePosix();
  EXPECT_NE(std::string::npos, log_.text().find(":ERROR:"));
  EXPECT_NE(std::string::npos, log_.text().find("] register instance FilePosix fail.\n"))
      << log_.text();
  EXPECT_EQ(before, registerer::GetFactory("FileBase", "FilePosix"));
}

TEST_F(RegistererTest, IntrospectionOfTheFileGroup) {
  EXPECT_TRUE(file::FileBaseRegisterer::IsValid("FilePosix"));
  EXPECT_FALSE(file::FileBaseRegisterer::IsValid("FileSocket"));
  // FilePosix is the only registration in the FileBase group (the load test lists one), and the
  // unique-instance accessors return it.
  EXPECT_EQ("FilePosix", file::FileBaseRegisterer::GetUniqInstanceName());
  file::FileBase* unique = file::FileBaseRegisterer::GetUniqInstance();
  EXPECT_TRUE(unique != NULL);
  delete unique;
}

TEST(RegistererSingletonTest, SingletonAccessorGivesOneInstance) {
  base::AtExitManager exit_manager;
  file::FileBase* first = file::FileBaseRegisterer::GetSingletonInstanceByName("FilePosix");
  file::FileBase* second = file::FileBaseRegisterer::GetSingletonInstanceByName("FilePosix");
  EXPECT_TRUE(first != NULL);
  EXPECT_EQ(first, second);
  file::FileBase* fresh = file::FileBaseRegisterer::GetInstanceByName("FilePosix");
  // The singleton is separate from the objects GetInstanceByName makes; only fresh is the caller's
  // to delete.
  EXPECT_NE(first, fresh);
  delete fresh;
}

}  // namespace

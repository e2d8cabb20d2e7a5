/*
 * Tests file::FilePosix through the FileBase calls that reach it: opening, buffered and positioned
 * reads, seeking, writing, flushing and syncing, mapping, and the static path operations. Each
 * test starts from a scratch directory holding ten_, with ten digits written through C++ streams
 * so that setup does not depend on the code under test. Anything that could hang, kill the
 * process, or needs changed limits or privileges runs in a forked child through RunInChild. Its
 * exit code names the step that went wrong, and an alarm turns a blocked call into an abnormal
 * exit and so into -1.
 */
#include "file/file_posix.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/safe_strerror_posix.h"
#include "base/scoped_ptr.h"
#include "file/file_test_util.h"
#include "file/mapped_file.h"
#include "gtest/gtest.h"

namespace {

using file::FileBase;
using file::Status;

void WriteRaw(const std::string& path, const std::string& contents) {
  std::ofstream out(path.c_str(), std::ios::binary);
  out << contents;
}

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a child process and returns its exit code (-1 when it did
// not exit normally).
template <typename Body>
int RunInChild(Body body) {
  const pid_t pid = fork();
  // _exit leaves the parent's atexit handlers and inherited stdio buffers alone, so the child
  // neither repeats the parent's output nor runs its teardown.
  if (pid == 0) _exit(body());
  int status = 0;
  // A child killed by a signal, such as the SIGALRM of a test's alarm, is reported as -1 and so
  // never equals an expected exit code.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Each test starts with the file ten_, holding ten digits.
class FilePosixTest : public file::test::ScratchDirTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScratchDirTest::SetUp());
    // Lets users other than the owner search the scratch directory, which the child that drops to
    // an unprivileged user in DeleteRecursivelyReportsFailedRemovals needs in order to reach paths
    // inside it.
    chmod(dir_.c_str(), 0755);
    ten_ = dir_ + "/ten";
    WriteRaw(ten_, "0123456789");
  }
  std::string ten_;
};

TEST_F(FilePosixTest, ReadPastTheEnd) {
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  // "stale" shows that Read replaces the result and does not append to it.
  std::string result = "stale";
  EXPECT_TRUE(file->Read(4, &result).ok());
  EXPECT_EQ("0123", result);
  EXPECT_EQ(4, file->Position());
  // Only 6 bytes remain: fread returns 6, fewer than the 20 asked for, the loop stops, and because
  // end of file was reached the short result is still OK.
  EXPECT_TRUE(file->Read(20, &result).ok());
  EXPECT_EQ("456789", result);
  EXPECT_TRUE(file->Eof());
}

TEST_F(FilePosixTest, ReadAtLeavesThePositionAndStopsAtTheEnd) {
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  std::string result;
  // Moves the stream position to 2 first, so the test can show that the positioned reads below
  // leave it there.
  ASSERT_TRUE(file->Read(2, &result).ok());
  const struct {
    int64 offset;
    int64 length;
    const char* bytes;
  } kCases[] = {{3, 4, "3456"}, {0, 10, "0123456789"}, {6, 20, "6789"}, {10, 5, ""},
                {20, 5, ""},    {4, 0, ""}};
  for (const auto& c : kCases) {
    char buffer[32];
    // Starts at -1 so each case proves that ReadAt stores the count, including 0.
    int64 got = -1;
    EXPECT_TRUE(file->ReadAt(c.offset, c.length, buffer, &got).ok()) << c.offset;
    // Traced {6, 20}: pread at offset 6 returns 4 bytes, the next pread at 10 returns 0, the loop
    // breaks, and got is 4. {4, 0} never enters the loop.
    EXPECT_EQ(c.bytes, std::string(buffer, static_cast<size_t>(got))) << c.offset;
  }
  EXPECT_EQ(2, file->Position());
  ASSERT_TRUE(file->Read(2, &result).ok());
  EXPECT_EQ("23", result);
  char buffer[4];
  int64 got = -1;
  // A negative offset or length fails before any read, but only after *got has been set to 0.
  EXPECT_EQ("IO error : read faile", file->ReadAt(-1, 2, buffer, &got).ToString());
  EXPECT_EQ(0, got);
  EXPECT_EQ("IO error : read faile", file->ReadAt(0, -2, buffer, &got).ToString());
}

TEST_F(FilePosixTest, ReadExactlyTheRemainingBytes) {
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  std::string result;
  EXPECT_TRUE(file->Read(10, &result).ok());
  EXPECT_EQ("0123456789", result);
  // Exactly the ten bytes were asked for, so fread never tried to read past them and the
  // end-of-file flag is still clear. The next, empty read sets it.
  EXPECT_FALSE(file->Eof());
  EXPECT_TRUE(file->Read(5, &result).ok());
  EXPECT_EQ("", result);
  EXPECT_TRUE(file->Eof());
}

TEST_F(FilePosixTest, HugeLengthReadsOnlyWhatIsThere) {
  // A length taken from a damaged file must not turn into an allocation.
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  std::string result;
  // Traced: the first step is min(kint64max, max(64 KiB, 0)) = 65536 bytes, fread returns 10, the
  // loop stops, and the string shrinks to 10. No allocation near the requested length is ever
  // made.
  EXPECT_TRUE(file->Read(kint64max, &result).ok());
  EXPECT_EQ("0123456789", result);
  EXPECT_TRUE(file->Eof());
}

TEST_F(FilePosixTest, LargeReadInPieces) {
  std::string contents;
  // i * 7 wrapped into a char gives varied bytes, so a piece read to the wrong place would not
  // compare equal.
  for (int i = 0; i < 300000; ++i) contents.push_back(static_cast<char>(i * 7));
  WriteRaw(dir_ + "/big", contents);
  scoped_ptr<FileBase> file(FileBase::Open(dir_ + "/big", FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  std::string result;
  // Steps of 65536, 65536 and then 68928 bytes reach exactly 200000, so the result is OK without
  // end of file.
  EXPECT_TRUE(file->Read(200000, &result).ok());
  EXPECT_EQ(contents.substr(0, 200000), result);
  // 100000 bytes remain: 65536 are read, then 34464 of the next 65536, and the short step at end
  // of file is OK.
  EXPECT_TRUE(file->Read(200000, &result).ok());
  EXPECT_EQ(contents.substr(200000), result);
}

TEST_F(FilePosixTest, NegativeLengths) {
  // Append mode does not truncate, so the check at the end can show that the rejected write left
  // the file alone.
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kAppend));
  ASSERT_TRUE(file != NULL);
  std::string result = "stale";
  EXPECT_EQ("IO error : read faile", file->Read(-1, &result).ToString());
  // Read clears the result before it checks the length, so even the rejected call empties it.
  EXPECT_EQ("", result);
  EXPECT_EQ("IO error : write fail", file->Write("abc", -3).ToString());
  file.reset();
  EXPECT_EQ("0123456789", ReadRaw(ten_));
}

TEST_F(FilePosixTest, ShortReadBeforeTheEndFails) {
  // A regular file of the proc file system whose first bytes cannot be read
  // (nothing is mapped at address 0).
  scoped_ptr<FileBase> file(FileBase::Open("/proc/self/mem", FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  std::string result = "stale";
  // fread gets nothing at offset 0 although the file has not ended, so got (0) is not the 10
  // wanted, feof is false, and Read reports an error with an empty result.
  EXPECT_EQ("IO error : read faile", file->Read(10, &result).ToString());
  EXPECT_EQ("", result);
  EXPECT_FALSE(file->Eof());
}

// The regular-file open refuses at once what is not a regular file; the
// reason can be asked for. Each open runs in a child with an alarm set, so
// an open that would wait fails the test instead of hanging it.
TEST_F(FilePosixTest, RegularFileOpenRefusesWhatIsNotARegularFile) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string socket_path = dir_ + "/socket";
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  struct sockaddr_un address;
  memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(0, bind(socket_fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)));
  const std::string link_to_fifo = dir_ + "/link";
  // The open follows the link, so fstat sees the FIFO and the link is refused like the FIFO
  // itself.
  ASSERT_EQ(0, symlink(fifo.c_str(), link_to_fifo.c_str()));
  const struct {
    std::string path;
    const char* kind;
  } kCases[] = {
      {fifo, "a FIFO"},           {link_to_fifo, "a FIFO"},
      {socket_path, "a socket"},  {"/dev/null", "a character device"},
      {dir_, "a directory"},      {ten_, ""},
      {dir_ + "/missing", ""},    {"other://" + ten_, ""},
      {"socket://" + ten_, ""},
  };
  for (const auto& c : kCases) {
    // The expected descriptions come from the table: empty for the regular file, a missing path
    // and the two prefixed paths.
    EXPECT_EQ(c.kind, file::DescribeNonRegularFile(c.path)) << c.path;
    const std::string path = c.path;
    // Only ten_ is a regular file at a plain path; every other case must fail to open.
    const bool opens = path == ten_;
    const int code = RunInChild([&path, opens]() {
      alarm(10);
      scoped_ptr<FileBase> file(FileBase::OpenRegularFile(path));
      // Exit 2 means the open's success did not match the expectation, 3 means the opened file did
      // not read back the ten digits.
      if ((file != NULL) != opens) return 2;
      std::string bytes;
      return file == NULL || (file->Read(20, &bytes).ok() && bytes == "0123456789") ? 0 : 3;
    });
    EXPECT_EQ(0, code) << c.path;
  }
  close(socket_fd);
  // Writing opens are not changed: a device still opens for writing.
  scoped_ptr<FileBase> null_device(FileBase::Open("/dev/null", FileBase::kWrite));
  EXPECT_TRUE(null_device != NULL);
}

// What one read of `length` bytes from a file opened with kRead gives.
struct ReadOutcome {
  std::string status;  // "not opened" when the open failed
  std::string bytes;
  bool eof;
};

ReadOutcome ReadOnce(const std::string& path, FileBase::size_type length) {
  scoped_ptr<FileBase> file(FileBase::Open(path, FileBase::kRead));
  // The status "not opened" tells a failed open apart from a read that failed.
  ReadOutcome outcome = {"not opened", "", false};
  if (file == NULL) return outcome;
  outcome.status = file->Read(length, &outcome.bytes).ToString();
  outcome.eof = file->Eof();
  return outcome;
}

// A read open is the C library's: a FIFO waits for its writer and reads what
// it sends up to its close, devices and standard input read as streams. The
// reads run with a bound on their time, so a read that would block fails.
TEST_F(FilePosixTest, ReadOpenReadsPipesAndDevices) {
  // Standard input, a pipe in a child process, through its name.
  const int code = RunInChild([]() {
    alarm(10);
    // The pipe is filled and its write end closed before it becomes standard input, so the read
    // meets end of file after the five bytes instead of waiting.
    int ends[2];
    if (pipe(ends) != 0 || write(ends[1], "typed", 5) != 5 || close(ends[1]) != 0 ||
        dup2(ends[0], 0) != 0) {
      return 2;
    }
    const ReadOutcome outcome = ReadOnce("/dev/stdin", 100);
    // Read asks for 100 bytes, gets 5, and stops. End of file makes the short read OK and sets
    // Eof.
    return outcome.status == "OK" && outcome.bytes == "typed" && outcome.eof ? 0 : 3;
  });
  EXPECT_EQ(0, code);

  file::test::FifoWriter writer(dir_ + "/fifo", "sent through a pipe");
  ASSERT_TRUE(writer.ok());
  const struct {
    std::string path;
    FileBase::size_type length;
    std::string bytes;  // of the random source only the size counts
    bool eof;
  } kCases[] = {
      {writer.path(), 100, "sent through a pipe", true},
      {"/dev/null", 100, "", true},
      {"/dev/zero", 3, std::string(3, '\0'), false},
      {"/dev/urandom", 16, std::string(16, '?'), false},
  };
  for (const auto& c : kCases) {
    const std::string path = c.path;
    const FileBase::size_type length = c.length;
    ReadOutcome outcome = {"", "", false};
    ASSERT_TRUE(file::test::ReturnsInTime<ReadOutcome>(
        [path, length]() { return ReadOnce(path, length); }, &outcome))
        << path;
    EXPECT_EQ("OK", outcome.status) << path;
    EXPECT_EQ(c.bytes.size(), outcome.bytes.size()) << path;
    // Random bytes cannot be predicted, so for that source only the length is compared.
    if (path != "/dev/urandom") {
      EXPECT_EQ(c.bytes, outcome.bytes) << path;
    }
    EXPECT_EQ(c.eof, outcome.eof) << path;
  }
}

TEST_F(FilePosixTest, MapReadOnly) {
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  scoped_ptr<file::MappedFile> mapped(file->MapReadOnly());
  ASSERT_TRUE(mapped != NULL);
  EXPECT_EQ(10, mapped->size());
  char bytes[10];
  ASSERT_TRUE(mapped->Read(3, 4, bytes));
  EXPECT_EQ("3456", std::string(bytes, 4));
  // Bytes 8 to 10 run past the 10-byte size, so the mapped read is expected to refuse.
  EXPECT_FALSE(mapped->Read(8, 3, bytes));

  // The mapping outlives the file object.
  file.reset();
  ASSERT_TRUE(mapped->Read(0, 10, bytes));
  EXPECT_EQ("0123456789", std::string(bytes, 10));

  // An empty file cannot be mapped; a file being written maps what was flushed.
  const std::string path = dir_ + "/w";
  file.reset(FileBase::Open(path, FileBase::kWrite));
  ASSERT_TRUE(file != NULL);
  // A freshly truncated file has size 0, which is expected to give no mapping.
  EXPECT_TRUE(file->MapReadOnly() == NULL);
  EXPECT_TRUE(file->Write("abc", 3).ok());
  EXPECT_TRUE(file->Flush().ok());
  // MapReadOnly takes the size from fstat, so only the three flushed bytes count. Before Flush
  // they were still in the stream's buffer.
  mapped.reset(file->MapReadOnly());
  ASSERT_TRUE(mapped != NULL);
  EXPECT_EQ(3, mapped->size());
}

// A file shortened while open: mapped reads of the lost pages fail, and so
// do positioned reads, which come back short; the bytes still there read.
TEST_F(FilePosixTest, FileShortenedWhileOpen) {
  const int64 page = sysconf(_SC_PAGESIZE);
  const std::string path = dir_ + "/pages";
  std::string contents;
  for (int64 i = 0; i < 3 * page; ++i) contents.push_back(static_cast<char>('a' + i % 26));
  WriteRaw(path, contents);
  scoped_ptr<FileBase> file(FileBase::Open(path, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  scoped_ptr<file::MappedFile> mapped(file->MapReadOnly());
  ASSERT_TRUE(mapped != NULL);
  // Cuts the file down to its first page while both the mapping and the stream stay open.
  ASSERT_EQ(0, truncate(path.c_str(), page));
  std::vector<char> bytes(static_cast<size_t>(page));
  EXPECT_FALSE(mapped->Read(2 * page, static_cast<size_t>(page), bytes.data()));
  int64 got = -1;
  EXPECT_TRUE(file->ReadAt(2 * page, page, bytes.data(), &got).ok());
  // pread at the old third page returns 0 at once, so ReadAt reports OK with nothing read.
  EXPECT_EQ(0, got);
  ASSERT_TRUE(mapped->Read(0, static_cast<size_t>(page), bytes.data()));
  EXPECT_EQ(contents.substr(0, static_cast<size_t>(page)), std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(file->ReadAt(page - 4, page, bytes.data(), &got).ok());
  // Starting 4 bytes before the new end, pread returns those 4, then 0, so got is 4 instead of a
  // page.
  EXPECT_EQ(4, got);
}

TEST_F(FilePosixTest, Seek) {
  scoped_ptr<FileBase> file(FileBase::Open(ten_, FileBase::kRead));
  ASSERT_TRUE(file != NULL);
  std::string result;
  EXPECT_TRUE(file->Seek(3, FileBase::kSeekSet).ok());
  EXPECT_TRUE(file->Seek(2, FileBase::kSeekCur).ok());
  EXPECT_EQ(5, file->Position());
  // The file is 10 bytes, so -2 from the end is offset 8. Read(5) then gets "89" and stops at end
  // of file.
  EXPECT_TRUE(file->Seek(-2, FileBase::kSeekEnd).ok());
  EXPECT_TRUE(file->Read(5, &result).ok());
  EXPECT_EQ("89", result);

  EXPECT_TRUE(file->Seek(4, FileBase::kSeekSet).ok());
  // 10 - 60 is a negative offset, so fseeko fails. Seek logs an error and returns an IOError.
  EXPECT_EQ("IO error : file seek error!", file->Seek(-60, FileBase::kSeekEnd).ToString());
  // log_ is the fixture's captured log. The check shows the failed seek wrote an error-level line
  // with its message.
  EXPECT_NE(std::string::npos, log_.text().find(":ERROR:"));
  EXPECT_NE(std::string::npos, log_.text().find("] file seek error!\n"));
  // A failed seek leaves the position where it was.
  EXPECT_EQ(4, file->Position());
  EXPECT_FALSE(file->Seek(-5, FileBase::kSeekSet).ok());
  EXPECT_EQ(4, file->Position());

  // Beyond the end is allowed; reading there gives nothing.
  EXPECT_TRUE(file->Seek(100, FileBase::kSeekSet).ok());
  EXPECT_TRUE(file->Read(3, &result).ok());
  EXPECT_EQ("", result);
  EXPECT_TRUE(file->Eof());
}

TEST_F(FilePosixTest, WriteFlushAndReadBack) {
  const std::string path = dir_ + "/w";
  scoped_ptr<FileBase> file(FileBase::Open(path, FileBase::kWrite));
  ASSERT_TRUE(file != NULL);
  EXPECT_TRUE(file->Write("hello", 5).ok());
  // A zero-length write passes: fwrite is asked for 0 bytes, returns 0, and that equals the size.
  EXPECT_TRUE(file->Write("", 0).ok());
  EXPECT_TRUE(file->Flush().ok());
  EXPECT_EQ("hello", ReadRaw(path));
  EXPECT_EQ(5, file->Position());
  // In update mode the C library needs a seek or a flush between writing and reading, and this
  // seek is what lets the read follow the writes.
  EXPECT_TRUE(file->Seek(1, FileBase::kSeekSet).ok());
  std::string result;
  EXPECT_TRUE(file->Read(3, &result).ok());
  EXPECT_EQ("ell", result);

  // Append adds at the end; write truncates.
  file.reset(FileBase::Open(path, FileBase::kAppend));
  ASSERT_TRUE(file != NULL);
  EXPECT_TRUE(file->Write(" world", 6).ok());
  file.reset();
  EXPECT_EQ("hello world", ReadRaw(path));
  // kWrite opens with "w+", which truncates, so closing at once leaves an empty file.
  file.reset(FileBase::Open(path, FileBase::kWrite));
  file.reset();
  EXPECT_EQ("", ReadRaw(path));
}

// With the file size limit lowered (SIGXFSZ ignored), data that cannot reach
// the file must show as an error of Write or Flush.
TEST_F(FilePosixTest, WriteBeyondTheFileSizeLimitFails) {
  const std::string path = dir_ + "/limited";
  const int code = RunInChild([&path]() {
    // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    scoped_ptr<FileBase> file(FileBase::Open(path, FileBase::kWrite));
    if (file == NULL) return 3;
    // Small enough to stay in the stream's buffer: Write succeeds, Flush
    // carries the error.
    if (!file->Write(std::string(100, 'x').data(), 100).ok()) return 4;
    // The 100 bytes stayed in the stream's buffer, and the 16-byte limit fails them only when
    // fflush pushes them out.
    if (file->Flush().ToString() != "IO error : flush fail") return 5;
    // Larger than any buffer: the error reaches Write or Flush.
    scoped_ptr<FileBase> big(FileBase::Open(path + "2", FileBase::kWrite));
    if (big == NULL) return 3;
    const std::string data(1 << 20, 'y');
    // Exit 6 means a whole mebibyte was accepted by both Write and Flush in spite of the limit.
    if (big->Write(data.data(), data.size()).ok() && big->Flush().ok()) return 6;
    return 0;
  });
  EXPECT_EQ(0, code);
}

TEST_F(FilePosixTest, FlushOfAFullDevice) {
  scoped_ptr<FileBase> file(FileBase::Open("/dev/full", FileBase::kWrite));
  ASSERT_TRUE(file != NULL);
  EXPECT_TRUE(file->Write("abc", 3).ok());
  // Every write to this device fails for lack of space. Write only buffered the bytes, so Flush
  // carries the failure.
  EXPECT_EQ("IO error : flush fail", file->Flush().ToString());
}

TEST_F(FilePosixTest, SyncPushesTheBufferedBytes) {
  scoped_ptr<FileBase> file(FileBase::Open(dir_ + "/synced", FileBase::kWrite));
  ASSERT_TRUE(file != NULL);
  EXPECT_TRUE(file->Write("abc", 3).ok());
  EXPECT_TRUE(file->Sync().ok());
  EXPECT_EQ("abc", ReadRaw(dir_ + "/synced"));

  scoped_ptr<FileBase> full(FileBase::Open("/dev/full", FileBase::kWrite));
  ASSERT_TRUE(full != NULL);
  EXPECT_TRUE(full->Write("abc", 3).ok());
  // Sync's fflush fails here, and its message is the system text for ENOSPC, taken from errno.
  EXPECT_EQ("IO error : " + safe_strerror(ENOSPC), full->Sync().ToString());
}

// What stands at the path of CreateNew: removed and replaced by a new
// regular file, never written through; a directory refuses.
TEST_F(FilePosixTest, CreateNewReplacesAnythingButADirectory) {
  const std::string target = dir_ + "/target";
  WriteRaw(target, "the target");
  const struct {
    const char* name;
    int (*make)(const std::string& path, const std::string& target);
    bool created;
  } kCases[] = {
      {"nothing", [](const std::string&, const std::string&) { return 0; }, true},
      {"a file",
       [](const std::string& path, const std::string&) {
         WriteRaw(path, "old contents");
         return 0;
       },
       true},
      {"a FIFO", [](const std::string& path, const std::string&) { return mkfifo(path.c_str(), 0644); },
       true},
      {"a symbolic link",
       [](const std::string& path, const std::string& to) { return symlink(to.c_str(), path.c_str()); },
       true},
      {"a dangling symbolic link",
       [](const std::string& path, const std::string& to) {
         return symlink((to + ".missing").c_str(), path.c_str());
       },
       true},
      {"a directory", [](const std::string& path, const std::string&) { return mkdir(path.c_str(), 0755); },
       false},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    const std::string path = dir_ + "/new" + std::to_string(i);
    // Each case builds what stands at a fresh path; a make function returns 0 on success.
    ASSERT_EQ(0, kCases[i].make(path, target));
    scoped_ptr<FileBase> file(FileBase::CreateNew(path));
    EXPECT_EQ(kCases[i].created, file != NULL);
    struct stat info;
    // lstat, not stat, so a link that was not replaced would show as a link and fail the
    // regular-file check.
    ASSERT_EQ(0, lstat(path.c_str(), &info));
    if (file != NULL) {
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(0, info.st_size);
      EXPECT_TRUE(file->Write("new", 3).ok());
      EXPECT_TRUE(file->Flush().ok());
      EXPECT_EQ("new", ReadRaw(path));
    } else {
      EXPECT_TRUE(S_ISDIR(info.st_mode));
    }
    // The target behind both links keeps its contents, and the dangling link's target is never
    // created.
    EXPECT_EQ("the target", ReadRaw(target));
    EXPECT_FALSE(FileBase::Exists(target + ".missing"));
  }
  // A missing parent directory makes the exclusive creation fail, so CreateNew returns null.
  EXPECT_TRUE(FileBase::CreateNew(dir_ + "/missing/file") == NULL);
  EXPECT_TRUE(FileBase::CreateNew("hdfs://x/y") == NULL);
}

TEST_F(FilePosixTest, MoveFile) {
  const std::string other = dir_ + "/other";
  WriteRaw(other, "other");
  // rename replaces the existing file "other" without asking.
  EXPECT_TRUE(FileBase::MoveFile(ten_, other).ok());
  EXPECT_FALSE(FileBase::Exists(ten_));
  EXPECT_EQ("0123456789", ReadRaw(other));

  EXPECT_EQ("IO error : " + safe_strerror(ENOENT),
            FileBase::MoveFile(dir_ + "/missing", dir_ + "/x").ToString());
  // MoveFile does not go into a directory: the rename itself fails.
  ASSERT_TRUE(FileBase::CreateDir(dir_ + "/sub").ok());
  // rename of a regular file onto a directory fails with EISDIR and leaves the source in place.
  EXPECT_EQ("IO error : " + safe_strerror(EISDIR), FileBase::MoveFile(other, dir_ + "/sub").ToString());
  EXPECT_TRUE(FileBase::Exists(other));
}

TEST_F(FilePosixTest, MoveFileAcrossFileSystems) {
  struct stat here, shm;
  // Runs only when /dev/shm is on a different device from the scratch directory; otherwise no
  // cross-device rename could be tried.
  if (stat(dir_.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string target = "/dev/shm/file_posix_test_" + std::to_string(getpid());
  EXPECT_EQ("IO error : " + safe_strerror(EXDEV), FileBase::MoveFile(ten_, target).ToString());
  // The target does not exist, so Move falls through to MoveFile and returns the same cross-device
  // error.
  EXPECT_EQ("IO error : Invalid cross-device link", FileBase::Move(ten_, target).ToString());
  EXPECT_TRUE(FileBase::Exists(ten_));
  EXPECT_FALSE(FileBase::Exists(target));
}

TEST_F(FilePosixTest, Move) {
  const std::string sub = dir_ + "/sub";
  ASSERT_TRUE(FileBase::CreateDir(sub).ok());
  // Into a directory: the last component is kept.
  EXPECT_TRUE(FileBase::Move(ten_, sub).ok());
  EXPECT_EQ("0123456789", ReadRaw(sub + "/ten"));
  // Onto an existing file: refused, both stay.
  const std::string other = dir_ + "/other";
  WriteRaw(other, "other");
  // The new path exists and is not a directory, so Move refuses before any rename.
  EXPECT_EQ("IO error : new path exists as a file", FileBase::Move(sub + "/ten", other).ToString());
  EXPECT_EQ("0123456789", ReadRaw(sub + "/ten"));
  EXPECT_EQ("other", ReadRaw(other));
  // To a new name: a plain rename.
  EXPECT_TRUE(FileBase::Move(other, dir_ + "/renamed").ok());
  EXPECT_EQ("other", ReadRaw(dir_ + "/renamed"));
  // A directory written with trailing "/" keeps its name inside the target.
  const std::string target = dir_ + "/target";
  ASSERT_TRUE(FileBase::CreateDir(target).ok());
  // LastComponent of "…/sub//" skips the trailing slashes and returns "sub", so the directory
  // lands at target/sub.
  EXPECT_TRUE(FileBase::Move(sub + "//", target).ok());
  EXPECT_EQ("0123456789", ReadRaw(target + "/sub/ten"));
}

TEST_F(FilePosixTest, CreateDir) {
  const std::string sub = dir_ + "/d";
  EXPECT_TRUE(FileBase::CreateDir(sub).ok());
  EXPECT_TRUE(FileBase::IsDir(sub));
  struct stat info;
  ASSERT_EQ(0, stat(sub.c_str(), &info));
  // umask can only be read by setting it, so the mask is set to 0 and restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(0755u & ~mask, info.st_mode & 0777);
  // A second create of the same directory and one under a missing parent both fail with the path
  // as the message.
  EXPECT_EQ("IO error : " + sub, FileBase::CreateDir(sub).ToString());
  EXPECT_EQ("IO error : " + dir_ + "/x/y", FileBase::CreateDir(dir_ + "/x/y").ToString());
}

TEST_F(FilePosixTest, ExistsAndIsDirWithLinks) {
  ASSERT_EQ(0, symlink(dir_.c_str(), (dir_ + "/dirlink").c_str()));
  ASSERT_EQ(0, symlink((dir_ + "/nothing").c_str(), (dir_ + "/dangling").c_str()));
  EXPECT_TRUE(FileBase::Exists(dir_ + "/dirlink"));
  // The link leads to a directory, yet IsDir is expected to be false for it, while Exists is true.
  EXPECT_FALSE(FileBase::IsDir(dir_ + "/dirlink"));
  // A link whose target is missing is expected not to exist.
  EXPECT_FALSE(FileBase::Exists(dir_ + "/dangling"));
  EXPECT_TRUE(FileBase::IsDir(dir_));
  EXPECT_FALSE(FileBase::IsDir(ten_));
}

TEST_F(FilePosixTest, Listings) {
  ASSERT_TRUE(FileBase::CreateDir(dir_ + "/sub").ok());
  ASSERT_EQ(0, symlink((dir_ + "/sub").c_str(), (dir_ + "/link").c_str()));
  // Filled with "old" entries to show that a successful listing replaces the vector.
  std::vector<std::string> files(3, "old");
  ASSERT_TRUE(FileBase::GetFilesInDir(dir_, &files).ok());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(2u, files.size());
  // The link to sub is listed among the files, because IsDir is false for it. "." and ".." are
  // dropped because IsDir is true for them.
  EXPECT_EQ(dir_ + "/link", files[0]);
  EXPECT_EQ(dir_ + "/ten", files[1]);

  std::vector<std::string> dirs(1, "old");
  // JoinPath adds no second "/" after a directory that ends with one, so the entry is dir_ +
  // "/sub".
  ASSERT_TRUE(FileBase::GetDirsInDir(dir_ + "/", &dirs).ok());
  ASSERT_EQ(1u, dirs.size());
  EXPECT_EQ(dir_ + "/sub", dirs[0]);

  std::vector<std::string> untouched(1, "old");
  EXPECT_EQ("IO error : cannot open directory: " + dir_ + "/missing",
            FileBase::GetFilesInDir(dir_ + "/missing", &untouched).ToString());
  // opendir fails on a regular file just as on a missing path.
  EXPECT_EQ("IO error : cannot open directory: " + ten_,
            FileBase::GetDirsInDir(ten_, &untouched).ToString());
  // The found entries are swapped in only on success, so the failed listings leave the vector as
  // it was.
  EXPECT_EQ(std::vector<std::string>(1, "old"), untouched);
}

TEST_F(FilePosixTest, DeleteRecursively) {
  const std::string tree = dir_ + "/tree";
  ASSERT_TRUE(FileBase::CreateDir(tree).ok());
  ASSERT_TRUE(FileBase::CreateDir(tree + "/a").ok());
  ASSERT_TRUE(FileBase::CreateDir(tree + "/a/b").ok());
  WriteRaw(tree + "/f", "1");
  WriteRaw(tree + "/a/b/g", "2");
  EXPECT_TRUE(FileBase::DeleteRecursively(tree).ok());
  EXPECT_FALSE(FileBase::Exists(tree));

  // A regular file at the top is simply unlinked.
  EXPECT_TRUE(FileBase::DeleteRecursively(ten_).ok());
  EXPECT_FALSE(FileBase::Exists(ten_));
  // lstat fails on the missing path, and the path itself is the error message.
  EXPECT_EQ("IO error : " + dir_ + "/missing",
            FileBase::DeleteRecursively(dir_ + "/missing").ToString());
}

TEST_F(FilePosixTest, DeleteRecursivelyLeavesSymbolicLinks) {
  const std::string tree = dir_ + "/tree";
  ASSERT_TRUE(FileBase::CreateDir(tree).ok());
  ASSERT_TRUE(FileBase::CreateDir(tree + "/a").ok());
  ASSERT_TRUE(FileBase::CreateDir(tree + "/gone").ok());
  WriteRaw(tree + "/a/f", "1");
  ASSERT_EQ(0, symlink(ten_.c_str(), (tree + "/a/link").c_str()));
  // The link is kept, so removing a fails for not being empty, and then tree fails too. Both
  // failures are excused because something below was kept, and the call reports OK.
  EXPECT_TRUE(FileBase::DeleteRecursively(tree).ok());
  // lstat does not follow the link, so ten_ behind it is neither entered nor deleted.
  EXPECT_TRUE(FileBase::Exists(tree + "/a/link"));
  EXPECT_FALSE(FileBase::Exists(tree + "/a/f"));
  EXPECT_FALSE(FileBase::Exists(tree + "/gone"));
  EXPECT_TRUE(FileBase::Exists(ten_));
}

// A removal that fails is reported, not hidden behind OK.
TEST_F(FilePosixTest, DeleteRecursivelyReportsFailedRemovals) {
  const std::string locked = dir_ + "/locked";
  ASSERT_TRUE(FileBase::CreateDir(locked).ok());
  WriteRaw(locked + "/f", "1");
  // Without write permission on the directory, the unlink of f is refused.
  ASSERT_EQ(0, chmod(locked.c_str(), 0555));
  const int code = RunInChild([&locked]() {
    // Root may remove anything: act as an unprivileged user.
    if (geteuid() == 0 && setuid(65534) != 0) return 2;
    const Status status = FileBase::DeleteRecursively(locked);
    // The first failure, unlinking f, is what gets reported. The later rmdir failure does not
    // replace it, since nothing below was kept.
    return status.ToString() == "IO error : " + locked + "/f" ? 0 : 1;
  });
  // Restores write permission so that the scratch directory can be removed after the test.
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(0, code);
  EXPECT_TRUE(FileBase::Exists(locked + "/f"));
}

}  // namespace

/*
 * Tests for AppendFileBlock, which appends a block of bytes to a file while holding a lock on a
 * file named kAppendLockName in the same folder. It keeps the file's permissions, and it replaces
 * a symbolic link at the path instead of writing through it. When the retries run out it throws
 * EFileWriteError with the path and the error number, and the file is left as it was. The last
 * test forks several processes to show that their blocks neither interleave nor get lost.
 */
#include "exporters/export_blockappend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/hnx_fileutils.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Two attempts 1 ms apart and a 20 ms wait for the lock make the failure cases end quickly; the
// concurrent test uses the default retry settings instead.
constexpr TAppendRetry kQuick{.Attempts = 2,
                              .Pause = std::chrono::milliseconds(1),
                              .LockWait = std::chrono::milliseconds(20)};

TEST(AppendFileBlock, AppendsToTheFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir / "a.xml";
  AppendFileBlock(path, "one\r\n");
  ::chmod(path.c_str(), 0640);
  // The mode changes to 0640 between the two appends, so the stat below checks that an append
  // keeps an existing mode; the block holds a NUL byte, hence the explicit length 6.
  AppendFileBlock(path, std::string("two\0\r\n", 6));
  EXPECT_EQ(test::ReadFile(path), std::string("one\r\ntwo\0\r\n", 11));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(fs::exists(dir / kAppendLockName));
}

TEST(AppendFileBlock, ALinkIsReplacedAndItsTargetLeftAlone) {
  TempDir dir;
  const std::string target = dir / "other.txt";
  test::WriteFile(target, "someone else's");
  const std::string path = dir / "a.xml";
  // The path is a link to a file with other content; after the append the path must be a plain
  // file holding only the block, and the target must be unchanged.
  fs::create_symlink(target, path);
  AppendFileBlock(path, "block");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(test::ReadFile(path), "block");
  EXPECT_EQ(test::ReadFile(target), "someone else's");
}

TEST(AppendFileBlock, AFailureAfterTheRetriesNamesTheFileAndChangesNothing) {
  TempDir dir;
  const struct {
    const char* name;
    int error;
  } cases[] = {{"folder", EISDIR}, {"busy", EWOULDBLOCK}, {"read-only", EACCES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".xml");
    int lockFd = -1;
    if (c.error == EISDIR) {
      fs::create_directory(path);
    } else {
      test::WriteFile(path, "before");
      if (c.error == EACCES) ::chmod(path.c_str(), 0444);
      // Holding an exclusive flock on the lock file keeps the append from getting it within
      // LockWait, so it reports EWOULDBLOCK.
      if (c.error == EWOULDBLOCK) {
        // Another run appending in the folder holds the lock.
        lockFd = ::open((dir / kAppendLockName).c_str(), O_RDONLY | O_CREAT, 0644);
        ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
      }
    }
    try {
      AppendFileBlock(path, "block", kQuick);
      ADD_FAILURE() << "no error";
    } catch (const EFileWriteError& e) {
      EXPECT_EQ(e.Path(), path);
      EXPECT_EQ(e.Error(), c.error);
      // The case name is part of the file name, so finding it in what() shows that the message
      // names the file.
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
    if (c.error != EISDIR) {
      EXPECT_EQ(test::ReadFile(path), "before");
    }
    if (lockFd >= 0) {
      ::close(lockFd);  // released: the append goes through
      // With the lock released, the same quick retry settings are enough for the append to
      // succeed.
      AppendFileBlock(path, "block", kQuick);
      EXPECT_EQ(test::ReadFile(path), "beforeblock");
    }
  }
}

// Runs in several processes at once never interleave their blocks and lose none.
TEST(AppendFileBlock, ConcurrentAppendsKeepEveryBlockWhole) {
  TempDir dir;
  const std::string path = dir / "orders.xml";
  constexpr int kProcesses = 4;
  constexpr int kBlocks = 15;
  // Each process fills its blocks with its own letter, and the length 200 + 37n (200 up to 718 for
  // n = 0 to 14) differs for each n, so the reader can tell which block it expects next.
  const auto block = [](int process, int n) {
    return "<Order>" + std::string(200 + n * 37, static_cast<char>('a' + process)) + "</Order>\n";
  };
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child counts its failed appends and exits with that count, so the parent sees a nonzero
    // status if any block failed.
    if (pid == 0) {
      int failures = 0;
      for (int n = 0; n < kBlocks; ++n) {
        try {
          AppendFileBlock(path, block(p, n));
        } catch (...) {
          ++failures;
        }
      }
      ::_exit(failures);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string bytes = test::ReadFile(path);
  std::vector<int> next(kProcesses, 0);  // each process's blocks arrive in order
  size_t at = 0;
  // Every block must start with <Order>, and the letter after it picks the process whose next
  // expected block must match in full, so any interleaving or truncation fails one of these
  // checks.
  while (at < bytes.size()) {
    ASSERT_EQ(bytes.compare(at, 7, "<Order>"), 0) << "at " << at;
    const int p = bytes[at + 7] - 'a';
    ASSERT_GE(p, 0);
    ASSERT_LT(p, kProcesses);
    const std::string expected = block(p, next[p]++);
    ASSERT_EQ(bytes.compare(at, expected.size(), expected), 0) << "at " << at;
    at += expected.size();
  }
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(next[p], kBlocks) << p;
}

}  // namespace
}  // namespace hnx

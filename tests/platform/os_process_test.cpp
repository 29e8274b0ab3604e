/*
 * Tests the process layer. A started program runs in the given folder and the call does not wait
 * for it; a bad program or folder fails, and no zombies remain. Opening a document goes through an
 * xdg-open script on a private PATH, whose exit code is mapped to a result code. The helpers poll
 * for a file, count zombie children through /proc and write executable scripts.
 */
#include "platform/os_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "env_guard.h"
#include "foundation/hnx_fileutils.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::EnvGuard;
using test::TempDir;

// Waits up to ten seconds for a file a started program writes.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (FileSizeOf(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Children of this process that ended and were not collected.
int ZombieChildren() {
  int zombies = 0;
  // Each stat line is read after its last closing parenthesis, because the command name inside the
  // parentheses may hold blanks; the state and parent id follow it.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == getpid() &&
        state == 'Z') {
      ++zombies;
    }
  }
  return zombies;
}

void WriteScript(const std::string& path, const std::string& body) {
  test::WriteFile(path, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

TEST(StartProgram, RunsInTheWorkingFolderWithoutWaiting) {
  TempDir dir;
  const std::string work = std::filesystem::canonical(dir.path()).string();
  ASSERT_TRUE(StartProgram("/bin/sh", {"-c", "pwd > out.txt"}, work));
  ASSERT_TRUE(WaitForFile(work + "/out.txt"));
  EXPECT_EQ(test::ReadFile(work + "/out.txt"), work + "\n");

  EXPECT_FALSE(StartProgram("hnx-no-such-program", {}, ""));
  EXPECT_FALSE(StartProgram("/bin/sh", {"-c", "true"}, dir / "no-such-folder"));
  EXPECT_FALSE(StartProgram("", {}, ""));
}

TEST(StartProgram, LeavesNoZombies) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(StartProgram("/bin/sh", {"-c", "exit 3"}, ""));
  int zombies = -1;
  // Polls for up to five seconds, since the started shells end and are collected only after
  // StartProgram has returned.
  for (int i = 0; i < 500 && zombies != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  EXPECT_EQ(zombies, 0);
}

TEST(OpenDocumentCode, ThroughXdgOpen) {
  EnvGuard env;
  TempDir dir;
  test::WriteFile(dir / "manual.pdf", "%PDF");
  // PATH holds only the still-empty bin folder, so at first no xdg-open can be found.
  env.Set("PATH", dir / "bin");
  env.Set("HNX_TEST_OPENED", dir / "opened.txt");
  std::filesystem::create_directories(dir / "bin");

  // No opener on the path.
  EXPECT_EQ(OpenDocumentCode(dir / "manual.pdf"), 31);

  WriteScript(dir / "bin/xdg-open",
              "printf '%s' \"$1\" > \"$HNX_TEST_OPENED\"\n"
              "[ -n \"$HNX_TEST_SLEEP\" ] && /bin/sleep \"$HNX_TEST_SLEEP\"\n"
              "exit \"${HNX_TEST_EXIT:-0}\"");
  EXPECT_EQ(OpenDocumentCode(dir / "missing.pdf"), 2);
  EXPECT_EQ(OpenDocumentCode(dir / "manual.pdf"), 0);
  // The handler has answered before the call returns.
  EXPECT_EQ(test::ReadFile(dir / "opened.txt"), dir / "manual.pdf");

  // The handler's own failure is reported, not its start.
  const struct {
    const char* exitCode;
    int code;
  } failures[] = {{"2", 2}, {"3", 31}, {"4", 11}, {"1", 11}};
  for (const auto& f : failures) {
    env.Set("HNX_TEST_EXIT", f.exitCode);
    EXPECT_EQ(OpenDocumentCode(dir / "manual.pdf"), f.code) << f.exitCode;
  }
  // A handler that keeps running shows the document itself.
  env.Set("HNX_TEST_EXIT", "4");
  env.Set("HNX_TEST_SLEEP", "2");
  // With 100 as the second argument and a two-second sleep, the handler is still running when the
  // wait ends, so its exit code 4 is not seen and the result is 0.
  EXPECT_EQ(OpenDocumentCode(dir / "manual.pdf", 100), 0);
}

TEST(SplitCommandLine, WordsAndQuotes) {
  const struct {
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"helper", {"helper"}},
      {"  /opt/remote/helper  --id 42 ", {"/opt/remote/helper", "--id", "42"}},
      {"\"/opt/my helper\" 'a b' c\\ d", {"/opt/my helper", "a b", "c d"}},
      {"x \"\" y", {"x", "", "y"}},
      {"say \"he said \\\"hi\\\"\"", {"say", "he said \"hi\""}},
      {"'it''s'", {"its"}},
  };
  // Double and single quotes group words, a backslash escapes the next character, empty quotes
  // give an empty word, and adjacent quoted parts join into one word.
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.command), c.words) << c.command;
}

}  // namespace
}  // namespace hnx

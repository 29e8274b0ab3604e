/*
 * Tests the logging unit: how a level becomes a mask and a mark, the layout of a line, the
 * compression of repeated lines, lines kept in memory while no file is open, the rules for
 * opening, naming and encoding the file, batches, and writing from several threads and processes.
 * LocalLogTest gives each test its own TLogFile on a file in a temporary folder, while
 * GlobalLogTest drives the process's shared log through the free functions. Each test reads the
 * file back and compares line bodies, with the time and computer name cut off. Activate has to run
 * before Written, because it counts the start lines that activation writes so that Written can
 * skip them.
 */
#include "foundation/syslog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "log_test_support.h"
#include "platform/os_env.h"
#include "platform/os_syspath.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace hnx {
namespace {

using test::LogBodies;
using test::LogLines;
using test::TempDir;

// Bare TObject and TComponent subclasses, so that ObjectTag and the *Obj functions have a class
// name, and for TLogPart a component name, to show.
struct TLogOwner : TObject {};
struct TLogPart : TComponent {};

// A log of its own on a file in a temporary folder, with every level on.
class LocalLogTest : public ::testing::Test {
 protected:
  // Opening the file writes the start lines. The count taken at the end therefore includes them,
  // along with anything already in the file.
  void Activate() {
    log_.SetFileName(Path());
    log_.SetLevel(llDetail);
    log_.SetActive(true);
    ASSERT_TRUE(log_.Active());
    startLines_ = LogLines(test::ReadFile(Path())).size();
  }
  std::string Path() const { return dir_ / "local.log"; }
  // Bodies of the lines written after activation.
  std::vector<std::string> Written() const {
    // Relies on the file still holding the startLines_ lines counted at activation; the tests here
    // only add lines after that point.
    std::vector<std::string> all = LogBodies(Path());
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(startLines_),
                                    all.end());
  }

  // Declared before log_, so log_ is destroyed first, since members are destroyed in reverse
  // order.
  TempDir dir_;
  TLogFile log_;
  // The number of file lines present right after activation; Written skips them.
  size_t startLines_ = 0;
};

// The mask sets every bit up to and including the level's highest bit. For example, 4 (100b) gives
// 7 (111b), 33 (100001b) gives 63, and a level with bit 31 set gives all ones. Level 0 gives mask
// 0.
TEST(LogLevelMask, RoundsUpToAllLowerBits) {
  struct Case {
    uint32_t level, mask;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 7}, {5, 7}, {7, 7},
               {8, 15}, {32, 63}, {33, 63}, {0x80000001u, 0xFFFFFFFFu}};
  TLogFile log;
  // A new TLogFile starts at level 4, so its mask is 7.
  EXPECT_EQ(log.Mask(), 7u) << "initial level 4";
  for (const Case& c : cases) {
    log.SetLevel(c.level);
    EXPECT_EQ(log.Mask(), c.mask) << "level " << c.level;
  }
}

// A single-bit level gets its mark. Adding 64 to llWarn still shows Warn, while 3 and 0 get no
// name.
TEST(LogLevelMark, NamesEachSingleLevel) {
  struct Case {
    uint32_t level;
    const char* mark;
  } cases[] = {{llAlways, "[Always]"}, {llError, "[Error ]"}, {llAssert, "[Assert]"},
               {llWarn, "[Warn  ]"},   {llInfo, "[Info  ]"},  {llDetail, "[Detail]"},
               {64 + llWarn, "[Warn  ]"}, {3, "[??????]"},    {0, "[??????]"}};
  for (const Case& c : cases) EXPECT_EQ(LogLevelMark(c.level), c.mark) << c.level;
}

// Level 5 has mask 7, as the mask table shows. Assert and Error pass, Info and Warn do not, and
// AssertTrue with a true condition and LogIf with a false one write nothing.
TEST_F(LocalLogTest, LevelFiveKeepsInfoOut) {
  Activate();
  log_.SetLevel(5);
  log_.Info("src", "info");
  log_.Warn("src", "warn");
  log_.Assert("src", "assert");
  log_.Error("src", "error");
  log_.AssertTrue(true, "src", "holds");
  log_.LogIf(false, llError, "src", "not asked");
  EXPECT_THAT(Written(), ElementsAre("[Assert]  src assert", "[Error ]  src error"));
}

// name also becomes the test's name, through the lambda at the end of the instantiation.
struct RepeatCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> lines;  // source, text
  std::vector<std::string> expected;
};

class LogRepeatTest : public LocalLogTest, public ::testing::WithParamInterface<RepeatCase> {};

// Every line is written at Detail level. The expected lines only include what has reached the file
// so far, so a repeat count that is still open does not appear yet.
TEST_P(LogRepeatTest, CompressesRepeatsExceptLeaveLines) {
  Activate();
  for (const auto& [source, text] : GetParam().lines) log_.Detail(source, text);
  EXPECT_THAT(Written(), ElementsAreArray(GetParam().expected));
}

// A line equal in both source and text to the previous one is counted rather than written. The
// count appears as one [Always] line, carrying the repeated source, when a different line arrives.
// FiveTimes gives 4 repeats, and "1 time" is singular. Leave lines are never folded. An empty
// source still leaves its separating space, which is why "<Leave Run>" follows three spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogRepeatTest,
    ::testing::Values(
        RepeatCase{"FiveTimes",
                   {{"S", "a"}, {"S", "a"}, {"S", "a"}, {"S", "a"}, {"S", "a"}, {"S", "end"}},
                   {"[Detail]  S a", "[Always]  S  --- Last message repeated 4 times ---",
                    "[Detail]  S end"}},
        RepeatCase{"Twice",
                   {{"S", "a"}, {"S", "a"}, {"T", "end"}},
                   {"[Detail]  S a", "[Always]  S  --- Last message repeated 1 time ---",
                    "[Detail]  T end"}},
        RepeatCase{"NotYetEnded", {{"S", "a"}, {"S", "a"}}, {"[Detail]  S a"}},
        RepeatCase{"LeaveLines",
                   {{"", "<Leave Run>"}, {"", "<Leave Run>"}},
                   {"[Detail]   <Leave Run>", "[Detail]   <Leave Run>"}},
        RepeatCase{"OtherSource",
                   {{"S", "a"}, {"T", "a"}},
                   {"[Detail]  S a", "[Detail]  T a"}},
        RepeatCase{"NotAdjacent",
                   {{"S", "a"}, {"S", "b"}, {"S", "a"}},
                   {"[Detail]  S a", "[Detail]  S b", "[Detail]  S a"}},
        RepeatCase{"MultiLineText",
                   {{"S", "x\r\ny"}, {"S", "x\r\ny"}, {"S", "end"}},
                   {"[Detail]  S x<CR><LF>y", "[Always]  S  --- Last message repeated 1 time ---",
                    "[Detail]  S end"}}),
    [](const auto& info) { return std::string(info.param.name); });

// CR and LF are written as visible markers, so one logged text always stays on one file line.
TEST_F(LocalLogTest, LineBreaksInTextStayOnOneLine) {
  Activate();
  log_.Detail("src", "one\r\ntwo\nthree\r");
  EXPECT_THAT(Written(), ElementsAre("[Detail]  src one<CR><LF>two<LF>three<CR>"));
}

// The indentation adds spaces after the mark's two: with indentation 4 there are 6 spaces in all.
// A null source shows as [NIL].
TEST_F(LocalLogTest, LineCarriesTimeComputerMarkIndentAndSource) {
  Activate();
  log_.Warn("src", "text");
  log_.SetIndentation(4);
  log_.Warn(nullptr, "deeper");
  const std::vector<std::string> lines = LogLines(test::ReadFile(Path()));
  ASSERT_GE(lines.size(), 2u);
  const std::regex format(R"(\d\d-\d\d-\d\d \d\d:\d\d:\d\d:\d\d\d )" + ComputerName() +
                          R"( \[Warn  \]  src text)");
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], format)) << lines[lines.size() - 2];
  EXPECT_EQ(test::LineBody(lines.back()), "[Warn  ]      [NIL] deeper");
  // The file ends with the last letter of "deeper" and a bare LF, with no CR before it.
  EXPECT_EQ(test::ReadFile(Path()).substr(test::ReadFile(Path()).size() - 2), "r\n");
}

// The start lines pad the source to one width, so their texts begin at the same column. Bodies 2
// to 4 are not checked.
TEST_F(LocalLogTest, StartLinesComeFirst) {
  Activate();
  const std::vector<std::string> bodies = LogBodies(Path());
  ASSERT_GE(bodies.size(), 7u);
  EXPECT_THAT(bodies[0], ::testing::StartsWith("[Always]  TLogFile      === Start logging "));
  EXPECT_EQ(bodies[1], "[Always]  Windows       " + OperatingSystemText());
  EXPECT_EQ(bodies[5], "[Always]  Dateipfad     " + ProgramPath());
  EXPECT_THAT(bodies[6], ::testing::StartsWith("[Always]  Compiler      "));
}

// Lines logged before any file is open wait in PendingLines, and activation writes them first, in
// the order they were logged.
TEST_F(LocalLogTest, PendingLinesReachTheFileInOrderOnActivation) {
  log_.SetLevel(llDetail);
  log_.Detail("src", "before 1");
  log_.Error("src", "before 2");
  ASSERT_GE(log_.PendingLines().size(), 2u);
  // Pending lines keep their trailing LF. A plain string given to EXPECT_THAT works as an equality
  // matcher.
  EXPECT_THAT(test::LineBody(log_.PendingLines().back()), "[Error ]  src before 2\n");
  log_.SetFileName(Path());
  log_.SetActive(true);
  log_.Detail("src", "after");
  EXPECT_TRUE(log_.PendingLines().empty());
  const std::vector<std::string> bodies = LogBodies(Path());
  ASSERT_GE(bodies.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(bodies.end() - 3, bodies.end()),
              ElementsAre("[Detail]  src before 1", "[Error ]  src before 2",
                          "[Detail]  src after"));
  // Closed again, lines wait in memory for the next opening.
  log_.SetActive(false);
  // After closing, new lines wait in memory again. The file still ends with the last line written
  // while it was open.
  log_.Detail("src", "while closed");
  EXPECT_EQ(LogBodies(Path()).back(), "[Detail]  src after");
  // Without append, reopening would empty the file, as the next test shows, and the earlier lines
  // would be lost.
  log_.SetAppend(true);
  log_.SetActive(true);
  EXPECT_EQ(LogBodies(Path()).back(), "[Detail]  src while closed");
}

// With append the old content stays at the start of the file; without it the file is recreated
// empty. Each pass uses a new TLogFile that closes at the end of its iteration, before the file is
// written again.
TEST_F(LocalLogTest, AppendKeepsAndRecreateEmptiesAnExistingFile) {
  for (bool append : {true, false}) {
    TLogFile log;
    test::WriteFile(Path(), "OLD\r\n");
    log.SetFileName(Path());
    log.SetAppend(append);
    log.SetActive(true);
    // rfind with start position 0 is a starts-with check.
    EXPECT_EQ(test::ReadFile(Path()).rfind("OLD\r\n", 0) == 0, append) << "append " << append;
  }
}

// While the log is open, changing the file name or the append mode throws, and the name stays as
// it was.
TEST_F(LocalLogTest, NameAndAppendCannotChangeWhileActive) {
  Activate();
  try {
    log_.SetFileName(dir_ / "other.log");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Dateiname des Logfiles kann nur bei geschlossener Datei geaendert werden");
  }
  try {
    log_.SetAppend(true);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "DoAppend kann nur bei geschlossener Log-Datei gerufen werden");
  }
  EXPECT_EQ(log_.FileName(), Path());
  log_.SetActive(false);
  log_.SetFileName(dir_ / "other.log");
  EXPECT_EQ(log_.FileName(), dir_ / "other.log");
}

// When the folder does not exist, activation fails and Active stays false. The log notes that it
// is switching to append mode, then logs the open error with the system's error text. Both notes,
// and every later line, remain in PendingLines.
TEST_F(LocalLogTest, AFileThatCannotBeOpenedKeepsLinesInMemory) {
  log_.SetLevel(llDetail);
  log_.SetFileName(dir_ / "missing-folder/x.log");
  log_.SetActive(true);
  EXPECT_FALSE(log_.Active());
  std::vector<std::string> bodies;
  for (const std::string& line : log_.PendingLines()) bodies.push_back(test::LineBody(line));
  EXPECT_THAT(bodies, ::testing::Contains(
                          "[Detail]  TLogFile      Protokolldatei kann nicht (neu) erstellt werden, "
                          "schalte auf \"DoAppend\"-Modus\n"));
  EXPECT_THAT(bodies, ::testing::Contains("[Error ]  TLogFile      Protokolldatei kann nicht "
                                          "geoeffnet werden: No such file or directory\n"));
  log_.Detail("src", "still kept");
  EXPECT_EQ(test::LineBody(log_.PendingLines().back()), "[Detail]  src still kept\n");
}

// The file is read with this platform's tools: UTF-8 throughout and LF line
// ends, with Windows-1252 texts converted and UTF-8 paths kept as they are.
TEST_F(LocalLogTest, LinesAreUtf8WithLineFeeds) {
  // The source and text mix single bytes, which the expected line shows converted to two-byte
  // sequences, with a path part already in UTF-8 that is kept byte for byte.
  Activate();
  log_.Error("Pr\xFC" "fung", "L\xE4nge fehlt in /daten/\xC3\xA4rger.csv");
  const std::string bytes = test::ReadFile(Path());
  EXPECT_TRUE(IsValidUtf8(bytes));
  // No CR anywhere in the file, so line ends are LF alone.
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  EXPECT_EQ(Written().back(),
            "[Error ]  Pr\xC3\xBC" "fung L\xC3\xA4nge fehlt in /daten/\xC3\xA4rger.csv");
}

// Texts of mixed encodings become the UTF-8 of MixedTextToUtf8, after the line
// breaks are marked, also where a break or an ASCII letter splits a sequence.
TEST_F(LocalLogTest, MixedTextsBecomeUtf8AsAWhole) {
  // Each text mixes encodings, or has a sequence cut by a line break, an ASCII letter or the end
  // of the text.
  Activate();
  const std::string texts[] = {"\xC3\r\xA4", "\x80\x81\xC3\xA4\xE2\x82\xAC", "end \xC3",
                               "\xC3" "a\xA4", "\xF0\x9F\x98\x80 \xE4\n\xFC", "plain"};
  for (const std::string& text : texts) {
    log_.Detail("src", text);
    std::string marked;
    // The break markers are put in first, the way the log does it, so the converter sees a cut
    // sequence with "<CR>" or "<LF>" inside it.
    for (char c : text) marked += c == '\r' ? "<CR>" : c == '\n' ? "<LF>" : std::string(1, c);
    // The expected text comes from MixedTextToUtf8 itself, so the test checks only the order of
    // marking and converting.
    EXPECT_EQ(Written().back(), "[Detail]  src " + MixedTextToUtf8(marked)) << text;
  }
}

// The log folder is shared by the users of the computer: whatever someone
// planted at the log's name, opening the log neither writes nor empties
// another file, and never waits on a pipe.
TEST_F(LocalLogTest, SomethingPlantedAtTheLogsNameIsNotWrittenThrough) {
  // The file that a planted link points to. Its first line must survive every case.
  const std::string victim = dir_ / "victim.txt";
  struct TCase {
    const char* name;
    std::function<void()> plant;
    bool append;
    bool opens;  // the log is written to its own file
  };
  // Symbolic links, including a dangling one, and a named pipe make activation fail. With a hard
  // link the log opens, and its line lands in the shared file after the earlier content.
  const TCase cases[] = {
      {"symbolic link, log restarting",
       [&] { std::filesystem::create_symlink(victim, Path()); }, false, false},
      {"symbolic link, log appending",
       [&] { std::filesystem::create_symlink(victim, Path()); }, true, false},
      {"dangling symbolic link", [&] { std::filesystem::create_symlink(dir_ / "none", Path()); },
       false, false},
      {"named pipe", [&] { ASSERT_EQ(mkfifo(Path().c_str(), 0666), 0); }, false, false},
      {"hard link, log restarting", [&] { std::filesystem::create_hard_link(victim, Path()); },
       false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case planted. "none" must not exist beforehand, so the check
    // further down shows that opening did not create the target of the dangling link.
    std::filesystem::remove(Path());
    std::filesystem::remove(dir_ / "none");
    test::WriteFile(victim, "another user's file\n");
    c.plant();
    TLogFile log;
    log.SetFileName(Path());
    log.SetAppend(c.append);
    log.SetActive(true);
    EXPECT_EQ(log.Active(), c.opens);
    log.Error("src", "written line");
    // Closes before the victim is read back, so any line held back for that file would have been
    // written by now.
    log.SetActive(false);
    const std::string kept = test::ReadFile(victim);
    EXPECT_EQ(kept.rfind("another user's file\n", 0), 0u) << kept;
    EXPECT_EQ(kept.find("written line") != std::string::npos, c.opens);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));
    // When opening fails, the reason is among the lines kept in memory.
    if (!c.opens) {
      std::string pending;
      for (const std::string& line : log.PendingLines()) pending += line;
      EXPECT_THAT(pending, HasSubstr("Protokolldatei kann nicht geoeffnet werden: "));
    }
  }
}

// HNX_DEBUG_OUTPUT is read when the TLogFile is built, since it is unset right afterwards and the
// mirror still works. The inner block ends the log before stderr stops being captured.
TEST(LogDebugOutput, MirrorsTheLinesAsUtf8) {
  ::testing::internal::CaptureStderr();
  {
    setenv("HNX_DEBUG_OUTPUT", "1", 1);
    TLogFile log;
    unsetenv("HNX_DEBUG_OUTPUT");
    log.Error("src", "L\xE4nge in /d/\xC3\xA4.csv");
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(IsValidUtf8(err));
  // The Windows-1252 byte is converted while the UTF-8 sequence is kept, and the line ends with a
  // bare LF.
  EXPECT_THAT(err, HasSubstr("[Error ]  src L\xC3\xA4nge in /d/\xC3\xA4.csv\n"));
  EXPECT_EQ(err.find('\r'), std::string::npos);
}

// With no file name set, activation picks a file named after the program and computer under
// XDG_STATE_HOME, and notes this at Warn level. The file is removed afterwards.
TEST_F(LocalLogTest, DefaultFileLiesInTheStateFolder) {
  log_.SetLevel(llWarn);
  log_.SetActive(true);
  const std::string expected = GetEnvVarDef("XDG_STATE_HOME", "") + "/" + ProgramName() + "/" +
                               ProgramName() + "__" + ComputerName() + "__.ilog";
  EXPECT_EQ(log_.FileName(), expected);
  EXPECT_THAT(LogBodies(expected), ::testing::Contains("[Warn  ]  [TLogFile] Using Default-Filename"));
  log_.SetActive(false);
  std::remove(expected.c_str());
}

// /dev/full can be opened, but every write to it fails with "No space left on device".
TEST(LogWriteFailure, IsReportedToTheDebugOutputOnly) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ::testing::internal::CaptureStderr();
  {
    setenv("HNX_DEBUG_OUTPUT", "1", 1);
    TLogFile log;
    unsetenv("HNX_DEBUG_OUTPUT");
    log.SetFileName("/dev/full");
    log.SetAppend(true);
    log.SetActive(true);
    // The failed write does not throw. It is reported on stderr with the file name and the system
    // error, and logging stops.
    EXPECT_NO_THROW(log.Error("src", "lost line"));
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("[Error ]  src lost line\n"));  // the mirror
  EXPECT_THAT(err, HasSubstr("Exception in Append2LogFile \""));
  EXPECT_THAT(err, HasSubstr("\":No space left on device"));
  EXPECT_THAT(err, HasSubstr("== Stop logging "));
}

// A null pointer gives [NIL], a plain object gives its class, and a component gives class:Name.
// The colon stays even when the name is empty.
TEST(ObjectTag, NamesClassAndComponent) {
  TLogOwner owner;
  TLogPart part;
  part.Name = "cutter";
  TLogPart unnamed;
  EXPECT_EQ(ObjectTag(nullptr), "[NIL]");
  EXPECT_EQ(ObjectTag(&owner), "[TLogOwner]");
  EXPECT_EQ(ObjectTag(&part), "[TLogPart:cutter]");
  EXPECT_EQ(ObjectTag(&unnamed), "[TLogPart:]");
}

// 4 threads write 500 lines each, all with different texts, so no line counts as a repeat. 2000
// distinct bodies, matching the total line count, mean no line was lost, doubled or split.
TEST_F(LocalLogTest, ThreadsLoseAndTearNoLine) {
  Activate();
  constexpr int kThreads = 4, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kLines; ++i)
        log_.Detail("thread", "t" + std::to_string(t) + "-" + std::to_string(i));
    });
  for (std::thread& th : threads) th.join();
  std::set<std::string> seen;
  for (const std::string& body : Written()) seen.insert(body);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(Written().size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_TRUE(seen.count("[Detail]  thread t3-499"));
}

// A batch holds Detail and Info lines back; anything more urgent, a full
// buffer, an old buffer, the end of the outermost batch and closing write them,
// always in the order logged.
TEST_F(LocalLogTest, BatchHoldsDetailLinesUntilSomethingWritesThemInOrder) {
  // Batches nest. Only the end of the outermost one writes the lines it held.
  Activate();
  // The file's size changes only when held lines are actually written.
  const auto size = [this] { return test::ReadFile(Path()).size(); };
  const size_t empty = size();
  log_.BeginBatch();
  log_.BeginBatch();
  log_.Detail("wire", "1");
  log_.Info("list", "2");
  EXPECT_EQ(size(), empty) << "Detail and Info lines wait in a batch";
  // A Warn line writes the held Detail and Info lines first, then itself.
  log_.Warn("wire", "3");
  EXPECT_THAT(Written(), ElementsAre("[Detail]  wire 1", "[Info  ]  list 2", "[Warn  ]  wire 3"));
  log_.Detail("wire", "4");
  log_.EndBatch();
  EXPECT_EQ(Written().size(), 3u) << "an inner batch's end writes nothing";
  log_.EndBatch();
  EXPECT_EQ(Written().back(), "[Detail]  wire 4");

  log_.BeginBatch();
  const std::string text(200, 'x');
  size_t lines = 0;
  // Logs lines of more than 200 bytes until the file grows. After kBatchBytes / 200 + 2 such lines
  // the buffer must have been written.
  for (const size_t before = size(); size() == before; ++lines) {
    ASSERT_LT(lines, TLogFile::kBatchBytes / text.size() + 2) << "a full buffer is not written";
    log_.Detail("full", text + std::to_string(lines));
  }
  // The line that fills the buffer is written together with the others.
  EXPECT_EQ(Written().back(), "[Detail]  full " + text + std::to_string(lines - 1));
  log_.Detail("old", "a");
  // Waits past kBatchMaxAge, so the next line finds the held "a" too old, and both "a" and "b" are
  // written.
  std::this_thread::sleep_for(TLogFile::kBatchMaxAge + std::chrono::milliseconds(50));
  log_.Detail("old", "b");
  EXPECT_EQ(Written().back(), "[Detail]  old b") << "lines older than the limit wait no longer";
  log_.Detail("closed", "c");
  // Closing writes the held line even though the batch is still open.
  log_.SetActive(false);
  EXPECT_EQ(Written().back(), "[Detail]  closed c");
  // Ends the outer batch that was opened above, so the begin and end calls stay balanced.
  log_.EndBatch();
}

using GlobalLogTest = test::GlobalLogTest;

// The lines a parent collected reach the file once, not again from a child.
TEST_F(GlobalLogTest, BatchedLinesAreNotWrittenTwiceAfterAFork) {
  // The parent's line is still held in the batch at fork time, so the child starts with a copy of
  // it.
  LogFile()->BeginBatch();
  LogDetail("parent", "before fork");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child ends with _exit, so no static destructor or test teardown runs a second time in it.
  if (pid == 0) {
    LogDetail("child", "after fork");
    LogFile()->EndBatch();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  LogFile()->EndBatch();
  const std::vector<std::string> bodies = Bodies();
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "[Detail]  parent before fork"), 1);
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "[Detail]  child after fork"), 1);
}

// The parameter decides whether each child wraps its lines in a batch.
class LogTwoProcesses : public ::testing::TestWithParam<bool> {};

// Single lines and batches of lines alike.
TEST_P(LogTwoProcesses, AppendToOneFileWithoutLosingOrTearingLines) {
  const bool batched = GetParam();
  TempDir dir;
  const std::string path = dir / "shared.log";
  // The file exists and is empty before the children open it in append mode, so neither of them
  // recreates it.
  test::WriteFile(path, "");
  constexpr int kProcesses = 2, kLines = 2000;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TLogFile log;
      log.SetFileName(path);
      log.SetAppend(true);
      log.SetLevel(llDetail);
      log.SetActive(true);
      if (batched) log.BeginBatch();
      const std::string text(100, static_cast<char>('a' + p));
      for (int i = 0; i < kLines; ++i) log.Detail("proc" + std::to_string(p), text + std::to_string(i));
      if (batched) log.EndBatch();
      // The exit code tells the parent whether the child's log stayed open.
      _exit(log.Active() ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every line must match the whole layout; a torn or interleaved line fails this check.
  const std::regex format(R"(\d\d-\d\d-\d\d \d\d:\d\d:\d\d:\d\d\d \S+ \[\w+ *\] .*)");
  std::set<std::string> texts;
  for (const std::string& line : LogLines(test::ReadFile(path))) {
    ASSERT_TRUE(std::regex_match(line, format)) << "torn line: " << line;
    const std::string body = test::LineBody(line);
    // Only the children's lines are collected, and the start lines are skipped. All 4000 texts are
    // distinct, so the set's size counts lines that arrived whole.
    if (body.rfind("[Detail]  proc", 0) == 0) texts.insert(body);
  }
  EXPECT_EQ(texts.size(), static_cast<size_t>(kProcesses * kLines));
}
INSTANTIATE_TEST_SUITE_P(SingleOrBatched, LogTwoProcesses, ::testing::Bool());

// Each Enter raises the indentation by 2, and its own line sits one space short of the lines
// inside. For example, at depth 0 "<Enter Outer>" gets 3 spaces after the mark and "src inside"
// gets 4. A Leave with nothing open still writes its line, and the indentation stays 0.
TEST_F(GlobalLogTest, EnterAndLeaveIndentTheLinesBetween) {
  const size_t before = Bodies().size();
  TLogOwner owner;
  LogEnter("Outer");
  LogDetail("src", "inside");
  LogEnterObj(&owner, "Inner");
  LogWarnObj(&owner, "deeper");
  LogLeaveObj(&owner, "Inner");
  LogLeave("");
  LogLeave("Nothing open");
  LogDetail("src", "outside");
  EXPECT_THAT(BodiesAfter(before),
              ElementsAre("[Detail]   <Enter Outer>", "[Detail]    src inside",
                          "[Detail]     <Enter [TLogOwner]:Inner>",
                          "[Warn  ]      [TLogOwner] deeper",
                          "[Detail]     <Leave [TLogOwner]:Inner>", "[Detail]   <Leave>",
                          "[Detail]   <Leave Nothing open>", "[Detail]  src outside"));
  EXPECT_EQ(log_->Indentation(), 0);
}

// At llWarn the Detail, Enter and Leave lines are not written, yet the Warn line still has 4
// spaces. So the suppressed Enter raised the indentation, and the suppressed Leave lowered it
// again to 0.
TEST_F(GlobalLogTest, FreeFunctionsWriteAtTheirLevels) {
  const size_t before = Bodies().size();
  TLogOwner owner;
  LogInfo("s", "i");
  LogAssert("s", "a");
  LogLevel(llAlways, "s", "l");
  LogErrorObj(&owner, "e");
  LogInfoObj(nullptr, "n");
  LogUnitInit("unit_x");
  log_->SetLevel(llWarn);
  LogDetail("s", "suppressed");
  LogDetailObj(&owner, "suppressed");
  LogEnter("suppressed");
  LogWarn("s", "w");
  LogLeave("suppressed");
  EXPECT_THAT(BodiesAfter(before),
              ElementsAre("[Info  ]  s i", "[Assert]  s a", "[Always]  s l",
                          "[Error ]  [TLogOwner] e", "[Info  ]  [NIL] n",
                          "[Always]  runtime-init Unit-initialization : unit_x",
                          "[Warn  ]    s w"));
  EXPECT_EQ(log_->Indentation(), 0);
}

// EXPECT_EXIT runs the call in a child process that exits with code 3. The parent then reads what
// that child wrote.
TEST_F(GlobalLogTest, TerminateProgramLogsAndExitsWithTheCode) {
  EXPECT_EXIT(TerminateProgram(3, "test reason"), ::testing::ExitedWithCode(3), "");
  EXPECT_THAT(Bodies(), ::testing::Contains(
                            "[Error ]   Terminating program with ExitCode 3 Reason: test reason"));
  // The stop line comes from a static destructor, after the thread's objects
  // are gone; it is a whole line like any other.
  const std::vector<std::string> lines = LogLines(test::ReadFile(LogPath()));
  ASSERT_FALSE(lines.empty());
  // The stop line carries the source TLogFile padded with spaces, and it is the last line in the
  // file.
  const std::regex stop(R"(\d\d-\d\d-\d\d \d\d:\d\d:\d\d:\d\d\d \S+ \[Always\]  TLogFile +== Stop logging .*)");
  EXPECT_TRUE(std::regex_match(lines.back(), stop)) << lines.back();
}

// The copy goes to the user's desktop under a name holding a timestamp down to milliseconds. It
// equals the file at the moment of copying, and the log goes on appending to its own file.
TEST_F(GlobalLogTest, CopyToDesktopOfAnActiveLogKeepsAppending) {
  LogDetail("src", "before copy");
  const std::string content = test::ReadFile(LogPath());
  const std::string target = CopyLogToDesktop();
  ASSERT_FALSE(target.empty());
  EXPECT_EQ(ExtractFilePath(target), GetSpecialFolder(fsCurrentUser, fkDesktop, "", false));
  EXPECT_TRUE(std::regex_match(ExtractFileName(target),
                               std::regex(R"(harnex_\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d{3}\.log)")));
  EXPECT_EQ(test::ReadFile(target), content);
  EXPECT_TRUE(log_->Active());
  LogDetail("src", "after copy");
  EXPECT_EQ(test::ReadFile(LogPath()).rfind(content, 0), 0u);
  EXPECT_EQ(Bodies().back(), "[Detail]  src after copy");
}

// For a closed log, the copy holds the pending lines joined together, each with its own LF. The
// log stays closed, and its pending lines and file name are unchanged.
TEST_F(GlobalLogTest, CopyToDesktopOfAnInactiveLogWritesThePendingLines) {
  log_->SetActive(false);
  LogDetail("src", "pending one");
  const std::vector<std::string> pending = log_->PendingLines();
  const std::string target = CopyLogToDesktop();
  ASSERT_FALSE(target.empty());
  std::string expected;
  for (const std::string& line : pending) expected += line;
  EXPECT_EQ(test::ReadFile(target), expected);
  EXPECT_FALSE(log_->Active());
  EXPECT_EQ(log_->PendingLines(), pending);
  EXPECT_EQ(log_->FileName(), LogPath());
}

// The parameter is the size of the file from an earlier run, with -1 meaning no file, and whether
// the new run appends to it.
class ApplicationLogTest : public GlobalLogTest,
                           public ::testing::WithParamInterface<std::pair<int64_t, bool>> {};

TEST_P(ApplicationLogTest, AppendsBelowOneMillionBytes) {
  const auto [existingSize, appends] = GetParam();
  const std::string folder = GetSpecialFolder(fsAllUsers, fkAppData, "", true) + "hnxapp";
  const std::string file = folder + "/hnxapp.log";
  std::remove(file.c_str());
  // An earlier run's log: whole lines of the given total size.
  const std::string old =
      existingSize < 0 ? std::string() : std::string(static_cast<size_t>(existingSize) - 2, 'x') + "\r\n";
  if (existingSize >= 0) test::WriteFile(file, old);
  // Resets the level to 4, so the mask of 63 checked below comes from SetupApplicationLog.
  log_->SetLevel(4);
  SetupApplicationLog("hnxapp");
  EXPECT_TRUE(log_->Active());
  EXPECT_EQ(log_->FileName(), file);
  // A mask of 63 corresponds to levels 32 to 63 in the mask table.
  EXPECT_EQ(log_->Mask(), 63u);
  LogDetail("src", "first line of the run");
  const std::string content = test::ReadFile(file);
  // An earlier file below 1000000 bytes is kept and appended to. At 1000000 bytes or more it is
  // recreated, and the 100000 bound only shows that the old content is gone.
  if (appends)
    EXPECT_TRUE(content.compare(0, old.size(), old) == 0) << "old content kept";
  else
    EXPECT_LT(content.size(), 100000u) << "recreated empty";
  EXPECT_EQ(LogBodies(file).back(), "[Detail]  src first line of the run");
}

// 999999 and 1000000 bracket the limit where appending stops.
INSTANTIATE_TEST_SUITE_P(Sizes, ApplicationLogTest,
                         ::testing::Values(std::make_pair(int64_t{-1}, true),
                                           std::make_pair(int64_t{10}, true),
                                           std::make_pair(int64_t{999999}, true),
                                           std::make_pair(int64_t{1000000}, false),
                                           std::make_pair(int64_t{1500000}, false)));

}  // namespace
}  // namespace hnx

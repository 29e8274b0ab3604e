// The hnx program under faults from outside: killed at random moments while it
// writes a large conversion, a file-size limit and a full file system. Every
// file under the machine's folder is afterwards absent, an older whole file or
// a new whole file; what a killed run leaves besides is a hidden temporary
// file that no machine reads and that a later run removes. And a settings
// database that is damaged, read-only or locked by another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "conversion/example_db.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBinary = ::hnx::test::BinaryDir() + "/src/app/hnx";
constexpr const char* kScheme = "Beispiel nach Artikel";  // one job per article

// Relative path -> content of every file under a folder.
using TFiles = std::map<std::string, std::string>;

TFiles FilesUnder(const std::string& folder) {
  TFiles files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path().string());
  return files;
}

// The writer's temporary files: "." + name + ".tmp<pid>-<n>".
bool IsTemporary(const std::string& relative) {
  const std::string name = fs::path(relative).filename().string();
  return name.size() > 1 && name[0] == '.' && name.find(".tmp") != std::string::npos;
}

// A wire list in the example's columns: articles A000 ..., each with the same
// number of wires; length makes the lists of two runs differ.
std::string WireList(int articles, int wiresPerArticle, int length) {
  std::string csv =
      "Artikel;Pos;Bezeichnung;Material;Leitungstyp;Querschnitt;Farbe;L\xE4nge;Abisolierung "
      "rechts;Abisolierung links;Kontakt rechts;Kontakt links;Text rechts;Text links;St\xFC"
      "ckzahl\r\n";
  int position = 0;
  for (int a = 0; a < articles; ++a) {
    char article[8];
    std::snprintf(article, sizeof article, "A%03d", a);
    for (int w = 0; w < wiresPerArticle; ++w)
      csv += std::string(article) + ";" + std::to_string(position += 10) + ";Wire " +
             std::to_string(w) + ";M;FLRY-B;0,35;sw;" + std::to_string(length + w) +
             ";6;8;;;X" + std::to_string(w) + ":1;X" + std::to_string(w) + ":2;1\r\n";
  }
  return csv;
}

class HnxFaults : public ::testing::Test {
 protected:
  test::TempDir root;
  std::string data, out;
  std::vector<std::string> env;

  void SetUp() override {
    data = root / "data";
    out = root.str() + "/out/";
    const std::string home = root / "home";
    fs::create_directories(home);
    fs::create_directories(out);
    env = {"HOME=" + home,
           "HNX_DATABASEPATH=" + data,
           "HNX_COMMON_DIR=" + (root / "common"),
           "HNX_REGISTRY_INI=" + (root / "registry.ini"),
           "XDG_DATA_HOME=" + home + "/.local/share",
           "XDG_CONFIG_HOME=" + home + "/.config",
           "XDG_STATE_HOME=" + home + "/.local/state",
           "XDG_DOCUMENTS_DIR=" + home + "/Documents",
           "XDG_DESKTOP_DIR=" + home + "/Desktop",
           "TMPDIR=" + root.str(),
           "PATH=/usr/bin:/bin",
           "LC_ALL=C"};
    test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\n");
  }

  // Starts hnx; fileSizeLimit > 0 sets RLIMIT_FSIZE for it (writes beyond
  // fail with EFBIG instead of the signal).
  pid_t Start(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    std::vector<std::string> all{kBinary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errFile = root / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_WRONLY);
      if (err < 0 || null < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0) _exit(120);
      if (chdir(root.str().c_str()) != 0) _exit(121);
      if (fileSizeLimit > 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
      }
      execve(kBinary.c_str(), argv.data(), envp.data());
      _exit(123);
    }
    return pid;
  }

  // The status as the shell sees it, 1000 + signal for a killed process.
  static int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  int Run(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    return Wait(Start(args, fileSizeLimit));
  }
  std::string Err() const { return test::ReadFile(root / "stderr.txt"); }

  void CreateExampleSettings() {
    ASSERT_EQ(Run({"-nogui"}), 2);
    test::ApplyExampleSettings(data + "/hnx.sqb", out);
    test::ExecSqlFile(data + "/hnx.sqb",
                      "update convertschemes set MaxSequence = 0 where TABLENAME = '" +
                          std::string(kScheme) + "'");
  }
  std::vector<std::string> Args(const std::string& list) const {
    return {"-nogui", "-machine=Kappa 240", "-import=" + list, std::string("-schema=") + kScheme};
  }
  std::string List(const std::string& name, int articles, int wires, int length) {
    const std::string file = root / name;
    test::WriteFile(file, WireList(articles, wires, length));
    return file;
  }

  // Every file under the machine's folder is one of the whole files of the
  // two runs; anything else must be a temporary file. Answers their number.
  int ExpectOnlyWholeFiles(const TFiles& older, const TFiles& newer) {
    int temporaries = 0;
    for (const auto& [name, content] : FilesUnder(out)) {
      if (IsTemporary(name)) {
        ++temporaries;
        continue;
      }
      const auto o = older.find(name), n = newer.find(name);
      const bool whole = (o != older.end() && o->second == content) ||
                         (n != newer.end() && n->second == content);
      EXPECT_TRUE(whole) << name << " is no whole file of either run (" << content.size()
                         << " bytes)";
    }
    return temporaries;
  }
};

// Many runs, each killed at a random moment of its writing, alternately
// converting two lists that give the same files with other contents.
TEST_F(HnxFaults, KilledRunsLeaveOnlyWholeMachineFiles) {
  CreateExampleSettings();
  const std::string first = List("first.csv", 30, 200, 500);
  const std::string second = List("second.csv", 30, 200, 700);
  const auto started = Clock::now();
  ASSERT_EQ(Run(Args(second)), 0) << Err();
  const TFiles secondFiles = FilesUnder(out);
  ASSERT_EQ(Run(Args(first)), 0) << Err();
  const auto fullRun = (Clock::now() - started) / 2;
  const TFiles firstFiles = FilesUnder(out);
  ASSERT_GE(firstFiles.size(), 31u);  // 30 jobs and the material file
  for (const auto& [name, content] : firstFiles)
    if (name.rfind("job/", 0) == 0) ASSERT_NE(secondFiles.at(name), content) << name;

  std::mt19937 random(21);
  using std::chrono::microseconds;
  auto delayRange = std::chrono::duration_cast<microseconds>(fullRun).count();
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  int kills = 0, finished = 0, temporaries = 0;
  // Runs get faster once caches are warm, and a loaded machine makes them
  // vary; the loop goes on until enough runs were really killed.
  for (int i = 0; i < 60 && (i < 6 || kills < 5 || Clock::now() < deadline); ++i) {
    const auto runStart = Clock::now();
    const pid_t pid = Start(Args(i % 2 ? first : second));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(microseconds(random() % (delayRange + 1)));
    kill(pid, SIGKILL);
    const int status = Wait(pid);
    if (status == 1000 + SIGKILL) {
      ++kills;
    } else {
      ASSERT_EQ(status, 0) << Err();
      // Aim within the run that just finished before its kill.
      const auto took = std::chrono::duration_cast<microseconds>(Clock::now() - runStart).count();
      delayRange = std::min<decltype(delayRange)>(delayRange, took * 3 / 4);
    }
    finished += status == 0;
    SCOPED_TRACE("run " + std::to_string(i));
    temporaries = ExpectOnlyWholeFiles(firstFiles, secondFiles);
    if (HasFailure()) return;
  }
  EXPECT_GE(kills, 5);
  RecordProperty("kills", kills);
  RecordProperty("finishedBeforeTheKill", finished);

  // The leftovers of killed runs, once old, go with the next run.
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file() && IsTemporary(entry.path().string()))
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_EQ(Run(Args(first)), 0) << Err();
  EXPECT_EQ(FilesUnder(out), firstFiles) << temporaries << " temporary files were left";
}

// A conversion whose job files cannot be written completely ends cancelled
// (-1, the shell sees 255) and leaves the jobs of the earlier run whole.
TEST_F(HnxFaults, ConversionBeyondTheFileSizeLimitEndsCancelled) {
  CreateExampleSettings();
  ASSERT_EQ(Run(Args(List("first.csv", 6, 100, 500))), 0) << Err();
  const TFiles before = FilesUnder(out);
  // The second run's jobs are twice as long, beyond the limit.
  const std::string longer = List("second.csv", 6, 200, 700);
  const int64_t limit = static_cast<int64_t>(fs::file_size(out + "job/A000.job")) * 3 / 2;
  EXPECT_EQ(Run(Args(longer), static_cast<rlim_t>(limit)), 255) << Err();
  EXPECT_NE(Err().find("exit code -1"), std::string::npos) << Err();
  EXPECT_EQ(FilesUnder(out), before);
}

// The same on a file system that is full: a small tmpfs as the machine's
// folder, where the test may mount one.
TEST_F(HnxFaults, ConversionOnAFullFileSystemEndsCancelled) {
  if (mount("tmpfs", out.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{out};
  CreateExampleSettings();
  ASSERT_EQ(Run(Args(List("first.csv", 6, 100, 500))), 0) << Err();
  const TFiles before = FilesUnder(out);
  // Room for a little less than one job of the second run.
  const uintmax_t jobSize = fs::file_size(out + "job/A000.job");
  {
    std::FILE* filler = std::fopen((out + "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    uintmax_t free = fs::space(out).available;
    while (free > jobSize && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0)
      free = fs::space(out).available;
    std::fclose(filler);
  }
  EXPECT_EQ(Run(Args(List("second.csv", 6, 200, 700))), 255) << Err();
  EXPECT_NE(Err().find("exit code -1"), std::string::npos) << Err();
  TFiles after = FilesUnder(out);
  after.erase("filler");
  EXPECT_EQ(after, before);
}

// ---------------------------------------------------------------------------
// The settings database under faults

// A damaged file or one that another program keeps locked beyond the wait:
// the run ends with the message of the connection or of the structure check
// and its exit code, writes no job and leaves the file as it was.
TEST_F(HnxFaults, DamagedOrLockedSettingsEndTheRunAndAreLeftAlone) {
  CreateExampleSettings();
  const std::string db = data + "/hnx.sqb";
  const std::string whole = test::ReadFile(db);
  const std::string list = List("list.csv", 2, 5, 500);
  struct TCase {
    const char* name;
    std::string content;  // of the settings file; empty: the whole one, locked
    int shellStatus;
    const char* message;
  };
  const TCase cases[] = {
      {"cut to its first half", whole.substr(0, whole.size() / 2), 19808 & 0xFF, "is truncated ("},
      {"no SQLite file", std::string(whole.size(), 'x'), 19808 & 0xFF, "is no SQLite database"},
      {"locked by another program", whole, 19808 & 0xFF,
       "is locked by another program; gave up after waiting 5000 ms"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    test::WriteFile(db, c.content);
    sqlite3* holder = nullptr;
    if (c.content == whole) {
      ASSERT_EQ(sqlite3_open_v2(db.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(holder, "begin exclusive transaction", nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    const int status = Run(Args(list));
    if (holder) {
      sqlite3_exec(holder, "rollback transaction", nullptr, nullptr, nullptr);
      sqlite3_close_v2(holder);
    }
    EXPECT_EQ(status, c.shellStatus) << Err();
    EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
    EXPECT_EQ(test::ReadFile(db), c.content);
    EXPECT_TRUE(FilesUnder(out).empty());
  }
  // Whole and free again, the same run converts.
  test::WriteFile(db, whole);
  EXPECT_EQ(Run(Args(list)), 0) << Err();
  EXPECT_FALSE(FilesUnder(out).empty());
}

// A settings file that cannot be written (a read-only mount of the file, so
// that it holds for root as well): a warning in the log, the conversion runs
// on the settings as they are, and the file stays as it was.
TEST_F(HnxFaults, ReadOnlySettingsWarnAndConvertWithoutChangingThem) {
  CreateExampleSettings();
  const std::string db = data + "/hnx.sqb";
  if (mount(db.c_str(), db.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{db};
  ASSERT_EQ(mount(nullptr, db.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const std::string before = test::ReadFile(db);
  EXPECT_EQ(Run(Args(List("list.csv", 2, 5, 500))), 0) << Err();
  const std::string log = test::ReadFile(root / "common/hnx/hnx.log");
  // The log is UTF-8.
  EXPECT_NE(log.find("Einstellungsdatenbank ist schreibgesch\xC3\xBCtzt: " + db), std::string::npos)
      << log;
  EXPECT_EQ(test::ReadFile(db), before);
  EXPECT_FALSE(FilesUnder(out).empty());
}

}  // namespace
}  // namespace hnx

// The settings database under faults that a test can only cause from outside:
// a process killed in the middle of its saves, and a file that cannot grow
// (file-size limit, full file system). Each save is all or nothing.
//
// The saving process is a fork of the test: it opens its own connection and
// reports every finished save on a pipe, so the parent knows which saves were
// acknowledged when it kills it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "exporters/textlayout_options.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "model/mappings.h"
#include "settings/db_convertschemes.h"
#include "settings/db_machines.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDatabase = "hnx.sqb";
constexpr const char* kScheme = "Kill";

// Generation g of the scheme: g as its maximum sequence, 40 + g % 11 mappings
// named "G<g>-<i>-xxx…". A save that is cut in two shows as a count or a name of
// another generation. A save spans several pages and the saving process caches
// only two, so SQLite writes pages into the file before the commit: a kill then
// lands inside a save often, not only in its last few writes (without the
// journal this test fails within a second).
int MappingsOf(int64_t g) {
  return 40 + static_cast<int>(g % 11);
}
const std::string kPadding(80, 'x');  // SRCFIELD holds 100 characters
constexpr int kCachePages = 2;

void SaveScheme(TDBConvertSchemes& schemes, int64_t g) {
  TFieldMap map;
  map.HeaderRow = 0;
  for (int i = 0; i < MappingsOf(g); ++i)
    map.AddMapping("G" + std::to_string(g) + "-" + std::to_string(i) + "-" + kPadding, "CUTLENGTH",
                   i);
  TImportList job;
  TTextLayoutOptions print;
  schemes.SaveColumnMapAs(kScheme, MappingsOf(g), "TKappaExport", "test/table",
                          static_cast<int32_t>(g), &job, &print, map);
}

// Generation h of the machine: two columns changed by one post.
void SaveMachine(TDBMachines& machines, int64_t h) {
  TRecordSet& set = machines.RecordSet();
  set.Edit();
  set.FieldByName("BaseDir").SetText("/g/" + std::to_string(h));
  set.FieldByName("DefaultArticle").SetText("G" + std::to_string(h));
  set.Post();
}

struct TStoredState {
  std::string integrity;
  int64_t scheme = -1;  // generation; -1 when the rows do not form one
  int64_t machine = -1;
};

TStoredState ReadState(const std::string& dir) {
  TStoredState state;
  auto db = test::OpenConnection(dir, kDatabase);
  state.integrity = ValueToText(test::QueryValue(*db, "pragma integrity_check"));
  const int64_t g = test::QueryInt(
      *db, "select MaxSequence from convertschemes where TABLENAME = '" + std::string(kScheme) + "'");
  const std::string id = std::to_string(test::QueryInt(
      *db, "select MainID from convertschemes where TABLENAME = '" + std::string(kScheme) + "'"));
  const int64_t mappings =
      test::QueryInt(*db, "select count(*) from columnmappings where RefID = " + id);
  const int64_t ofG = test::QueryInt(
      *db, "select count(*) from columnmappings where RefID = " + id + " and SRCFIELD like 'G" +
               std::to_string(g) + "-%'");
  if (mappings == MappingsOf(g) && ofG == mappings) state.scheme = g;
  const std::string baseDir = ValueToText(test::QueryValue(*db, "select BaseDir from machines"));
  const std::string article =
      ValueToText(test::QueryValue(*db, "select DefaultArticle from machines"));
  if (baseDir.rfind("/g/", 0) == 0 && article.size() > 1) {
    const std::string h = article.substr(1);
    if (baseDir == "/g/" + h + "/") state.machine = std::stoll(h);
  }
  return state;
}

// The child's work: alternate saves of the scheme and the machine, each
// reported once committed, until killed.
[[noreturn]] void SaveUntilKilled(const std::string& dir, int report, int64_t generation) {
  try {
    auto db = test::OpenConnection(dir, kDatabase);
    db->ExecSQL("pragma cache_size = " + std::to_string(kCachePages));
    // A kill keeps what reached the kernel, so the syncs only slow the saves
    // down here; the journal's order of writes is the same without them.
    db->ExecSQL("pragma synchronous = off");
    TDBConvertSchemes schemes(*db);
    schemes.OpenModule(true);
    TDBMachines machines(*db);
    machines.OpenModule(true);
    if (write(report, "R\n", 2) != 2) _exit(3);
    for (int64_t g = generation + 1; g < generation + 100000; ++g) {
      SaveScheme(schemes, g);
      const std::string scheme = "S" + std::to_string(g) + "\n";
      if (write(report, scheme.data(), scheme.size()) < 0) _exit(3);
      SaveMachine(machines, g);
      const std::string machine = "M" + std::to_string(g) + "\n";
      if (write(report, machine.data(), machine.size()) < 0) _exit(3);
    }
  } catch (const std::exception& e) {
    const std::string text = std::string("E") + e.what() + "\n";
    if (write(report, text.data(), text.size()) < 0) _exit(4);
    _exit(2);
  }
  _exit(0);
}

class SettingsFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = test::CreateCurrentDatabase(dir_.str(), kDatabase);
    TDBConvertSchemes schemes(*db);
    schemes.OpenModule(true);
    SaveScheme(schemes, 0);
    TDBMachines machines(*db);
    machines.NewMachineContext.FirstExportClass = [] { return std::string("TKappaExport"); };
    machines.OpenModule(true);  // creates the standard machine
    SaveMachine(machines, 0);
  }

  test::TempDir dir_;
};

// A process saving schemes (one transaction with their mappings) and machines
// is killed at random moments: every time the file passes the integrity check
// and holds each save whole, the last acknowledged one or the one in flight.
TEST_F(SettingsFaults, KilledWhileSavingLeavesEverySaveWholeOrUndone) {
  std::mt19937 random(21);
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  int kills = 0, inFlightCommitted = 0;
  int64_t scheme = 0, machine = 0;
  // Saves take longer on a loaded machine or in a checking build: a round
  // whose child acknowledged no save before its kill widens the range.
  int64_t delayRange = 40000;
  while (kills < 40 && (kills < 5 || scheme == 0 || Clock::now() < deadline)) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SaveUntilKilled(dir_.str(), fds[1], std::max(scheme, machine));
    }
    close(fds[1]);
    // Kill only once the child saves; the moment varies over a few saves.
    char first[2] = {};
    ASSERT_EQ(read(fds[0], first, 2), 2);
    ASSERT_EQ(first[0], 'R');
    std::this_thread::sleep_for(std::chrono::microseconds(random() % delayRange));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    ++kills;
    std::string reports;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) reports.append(buffer, n);
    close(fds[0]);
    ASSERT_EQ(reports.find('E'), std::string::npos) << reports;
    // The acknowledged saves; the one in flight follows the last of them.
    int64_t ackScheme = scheme, ackMachine = machine;
    char lastKind = 0;
    int64_t lastG = 0;
    for (size_t at = 0; at < reports.size();) {
      const size_t end = reports.find('\n', at);
      if (end == std::string::npos) break;
      lastKind = reports[at];
      lastG = std::stoll(reports.substr(at + 1, end - at - 1));
      (lastKind == 'S' ? ackScheme : ackMachine) = lastG;
      at = end + 1;
    }
    if (lastKind == 0) delayRange = std::min<int64_t>(2 * delayRange, 2000000);
    const int64_t base = std::max(scheme, machine);
    const int64_t maxScheme = lastKind == 'S' ? lastG : lastKind == 'M' ? lastG + 1 : base + 1;
    const int64_t maxMachine = lastKind ? lastG : machine;

    const TStoredState state = ReadState(dir_.str());
    SCOPED_TRACE("kill " + std::to_string(kills) + ", acknowledged scheme " +
                 std::to_string(ackScheme) + " machine " + std::to_string(ackMachine));
    ASSERT_EQ(state.integrity, "ok");
    ASSERT_GE(state.scheme, ackScheme) << "an acknowledged scheme save is lost or torn";
    ASSERT_LE(state.scheme, maxScheme);
    ASSERT_GE(state.machine, ackMachine) << "an acknowledged machine save is lost or torn";
    ASSERT_LE(state.machine, maxMachine);
    inFlightCommitted += (state.scheme > ackScheme) + (state.machine > ackMachine);
    scheme = state.scheme;
    machine = state.machine;
  }
  EXPECT_GE(kills, 5);
  EXPECT_GT(scheme, 0) << "no save ever finished before a kill";
  RecordProperty("kills", kills);
  RecordProperty("committedButNotAcknowledged", inFlightCommitted);
}

// ---------------------------------------------------------------------------
// A file that cannot grow

// What the child saw: 'F' the save failed with a message, 'S' it succeeded.
std::string SaveBigSchemeLimited(const std::string& dir, rlim_t limit) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    std::string result;
    try {
      auto db = test::OpenConnection(dir, kDatabase);
      TDBConvertSchemes schemes(*db);
      schemes.OpenModule(true);
      TFieldMap map;
      for (int i = 0; i < 1000; ++i)
        map.AddMapping("Column with a long name to fill pages " + std::to_string(i), "CUTLENGTH", i);
      TImportList job;
      TTextLayoutOptions print;
      schemes.SaveColumnMapAs("Big", 1000, "TKappaExport", "test/table", 50, &job, &print, map);
      result = "S";
    } catch (const std::exception& e) {
      result = std::string("F") + e.what();
    }
    if (write(fds[1], result.data(), result.size()) < 0) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) result += " (child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return result;
}

std::string DumpAll(const std::string& dir) {
  auto db = test::OpenConnection(dir, kDatabase);
  std::string dump;
  // IDs reserved for a save that then fails stay consumed (NextID), by design.
  for (const char* table : {"convertschemes", "columnmappings", "prtoptions", "machines"}) {
    auto q = db->CreateQuery(std::string("select * from ") + table + " order by rowid");
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
      for (int i = 0; i < q->FieldCount(); ++i) dump += ValueToText(q->Value(i)) + "|";
      dump += "\n";
    }
  }
  return dump;
}

TEST_F(SettingsFaults, ASaveBeyondTheFileSizeLimitFailsAndLeavesTheDatabaseAsItWas) {
  const std::string file = dir_ / kDatabase;
  const std::string before = DumpAll(dir_.str());
  const std::string result = SaveBigSchemeLimited(dir_.str(), fs::file_size(file));
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result[0], 'F') << result;
  const TStoredState state = ReadState(dir_.str());
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(DumpAll(dir_.str()), before);
  // Without the limit the same save goes through.
  EXPECT_EQ(SaveBigSchemeLimited(dir_.str(), RLIM_INFINITY), "S");
}

// The same on a file system that is full: a small tmpfs, where the test may
// mount one.
TEST_F(SettingsFaults, ASaveOnAFullFileSystemFailsAndLeavesTheDatabaseAsItWas) {
  const std::string mountPoint = dir_ / "small";
  fs::create_directories(mountPoint);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  fs::copy_file(dir_ / kDatabase, mountPoint + "/" + kDatabase);
  // Fill the rest of the file system.
  {
    std::FILE* filler = std::fopen((mountPoint + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  const std::string before = DumpAll(mountPoint);
  const std::string result = SaveBigSchemeLimited(mountPoint, RLIM_INFINITY);
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result[0], 'F') << result;
  EXPECT_EQ(ReadState(mountPoint).integrity, "ok");
  EXPECT_EQ(DumpAll(mountPoint), before);
}

}  // namespace
}  // namespace hnx

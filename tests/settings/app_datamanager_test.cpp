/*
 * Checks how the settings data manager starts: ConnectDatabase creates, upgrades, opens read-only
 * or refuses the SQLite settings file in the data folder, and OpenAll opens the modules on it. The
 * fixture stores every shown message in shown_ and answers it with answer_. Starts that end the
 * program run inside EXPECT_EXIT in a forked child, which prints its shown texts to standard error
 * so that the expected pattern can match them. The last tests check the shared manager accessor
 * and two processes saving to one file.
 */
#include "settings/app_datamanager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "platform/os_syspath.h"
#include "settings/db_machines.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    dataDir_ = dir_.str() + "/data/";
    std::filesystem::create_directories(dataDir_);
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel level) {
      shown_.push_back(text);
      return answer_;
    };
  }
  // Reset, so that no later test calls a handler that captured this fixture.
  void TearDown() override { ErrorSystem().OnDisplay = nullptr; }

  std::unique_ptr<TAppDataManager> NewManager() {
    auto m = std::make_unique<TAppDataManager>();
    m->SetDataDirectory(dataDir_);
    m->SetDatabaseFileName("hnx.sqb");
    return m;
  }
  // dataDir_ ends in a slash, so the file name is appended directly.
  std::string DbPath() const { return dataDir_ + "hnx.sqb"; }
  bool Shown(const std::string& part) const {
    for (const auto& text : shown_)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  TempDir dir_;
  std::string dataDir_;
  std::vector<std::string> shown_;
  int answer_ = mrOk;
};

TEST_F(DataManagerTest, FirstStartCreatesTheDatabaseAndASecondStartChangesNothing) {
  test::LogCapture log;
  {
    auto manager = NewManager();
    manager->OpenAll(true);
    ASSERT_TRUE(manager->Machines);
    EXPECT_EQ(manager->Machines->RecordSet().RecordCount(), 1);
    // A first start adds one machine named Standard, whose base folder is cabledata/ inside the
    // data folder.
    EXPECT_EQ(manager->Machines->CurrentMachine().MachineName, "Standard");
    EXPECT_EQ(manager->Machines->CurrentMachine().BaseDir, dataDir_ + "cabledata/");
    EXPECT_TRUE(DatabaseStructureIsCurrent(*manager->Connection()));
  }
  EXPECT_TRUE(
      log.Contains("Keine Einstellungsdatenbank vorhanden, sie wird neu angelegt: " + DbPath()));
  EXPECT_TRUE(log.Contains("Neue Einstellungsdatenbank angelegt"));
  EXPECT_TRUE(log.Contains("Maschine \"Standard\" angelegt"));
  EXPECT_TRUE(shown_.empty());

  // The file bytes are kept to prove that a second start writes nothing to the file.
  const std::string bytes = test::ReadFile(DbPath());
  {
    auto manager = NewManager();
    manager->OpenAll(true);
    EXPECT_EQ(manager->Machines->RecordSet().RecordCount(), 1);
  }
  EXPECT_EQ(test::ReadFile(DbPath()), bytes);
}

TEST_F(DataManagerTest, AnOutdatedDatabaseIsUpgradedAtConnect) {
  test::CreateOldestDatabase(dataDir_, "hnx.sqb");
  auto manager = NewManager();
  manager->ConnectDatabase();
  EXPECT_TRUE(DatabaseStructureIsCurrent(*manager->Connection()));
  // The upgrade brings the structure up to date without adding a machine row.
  EXPECT_EQ(QueryInt(*manager->Connection(), "select count(*) from machines"), 0);
}

TEST_F(DataManagerTest, OldSettingsFilesWithoutDatabaseAskForTheMigration) {
  // Old XML settings with no database: the start stops with the message naming the migration
  // program and creates no file.
  test::WriteFile(dataDir_ + "machines.xml", "<DATAPACKET/>");
  auto manager = NewManager();
  try {
    manager->ConnectDatabase();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(
        e.what(),
        "Umstellung der Datenbank notwendig / Change database engine: hnx_sqlite_migration");
  }
  EXPECT_FALSE(std::filesystem::exists(DbPath()));
}

TEST_F(DataManagerTest, ADatabaseWithoutMachinesBesideOldSettingsAsksForTheMigration) {
  test::OpenConnection(dataDir_, "hnx.sqb", true)->ExecSQL("create table other (x int)");
  test::WriteFile(dataDir_ + "machines.xml", "<DATAPACKET/>");
  auto manager = NewManager();
  EXPECT_THROW(manager->ConnectDatabase(), std::runtime_error);
  // The start stops for the migration without adding structure, so the existing file still has no
  // machines table.
  EXPECT_FALSE(manager->Connection()->CheckTableExists("machines"));
}

TEST_F(DataManagerTest, AFailingUpgradeEndsWithExitCode1AndLeavesTheFile) {
  {
    auto db = test::CreateOldestDatabase(dataDir_, "hnx.sqb");
    // The upgrade later fails on a name already taken by this index, as the reason printed in the
    // 19809 test shows.
    db->ExecSQL("create index keyvaluelist on machines (MachineName)");
  }
  const std::string before = test::ReadFile(DbPath());
  EXPECT_EXIT(NewManager()->ConnectDatabase(), ::testing::ExitedWithCode(1), "");
  // The failed upgrade leaves the file byte for byte as it was.
  EXPECT_EQ(test::ReadFile(DbPath()), before);
}

// A settings database that can not be used as it is says why, and the start
// ends with the code of a database that can not be opened (19808, which the
// shell sees as 96) without changing the file; an empty file is set up like a
// missing one, a file that can not be written is used read-only.
TEST_F(DataManagerTest, UnusableDatabasesSayWhy) {
  { NewManager()->OpenAll(true); }
  // Bytes of a fresh current database; every case starts from them.
  const std::string current = test::ReadFile(DbPath());
  sqlite3* holder = nullptr;
  struct TCase {
    const char* name;
    std::function<void()> prepare;  // the file (and a lock) before the start
    std::function<void()> undo;
    int exitCode;
    const char* shown;  // on standard error of the start
    bool fileKept;
  };
  const TCase cases[] = {
      {"locked by another program",
       [&] {
         ASSERT_EQ(sqlite3_open(DbPath().c_str(), &holder), SQLITE_OK);
         // An exclusive transaction on a second connection holds the lock; with BusyTimeout at 200
         // ms, the start gives up and says so.
         ASSERT_EQ(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       [&] {
         sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
         sqlite3_close(holder);
       },
       19808 & 0xFF, "is locked by another program; gave up after waiting 200 ms", true},
      {"damaged page",
       [&] {
         std::string bytes = current;
         bytes.replace(100, 64, 64, '\xAB');  // the b-tree header of the schema page
         // The 100-byte file header before the overwritten bytes stays valid, so the file is still
         // taken as SQLite and fails only when its schema is read.
         test::WriteFile(DbPath(), bytes);
       },
       nullptr, 19808 & 0xFF, "is damaged \\(database disk image is malformed\\)", true},
      {"zero bytes", [&] { test::WriteFile(DbPath(), ""); }, nullptr, 0, "machines: 1", false},
      {"no SQLite database", [&] { test::WriteFile(DbPath(), std::string(4096, 'x')); }, nullptr,
       19808 & 0xFF, "is no SQLite database", true},
      {"read-only",
       [&] {
         // Root passes over file permissions: the start then runs without that right.
         chmod(DbPath().c_str(), 0444);
         // The folder is made read-only as well, so nothing can be created beside the file either.
         chmod(dataDir_.c_str(), 0555);
       },
       [&] {
         chmod(dataDir_.c_str(), 0755);
         chmod(DbPath().c_str(), 0644);
       },
       0, "The settings database can not be written:(.|\n|\r)*machines: 1", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have changed or emptied the file, so it is restored first.
    test::WriteFile(DbPath(), current);
    c.prepare();
    // Read after prepare, so a kept file is compared with what the case wrote.
    const std::string before = test::ReadFile(DbPath());
    // Cases that start normally print the machine count and call _exit(0), since a statement that
    // returns would count as a failure of EXPECT_EXIT. Exit code 99 marks a child that could not
    // drop root rights.
    EXPECT_EXIT(
        {
          ErrorSystem().OnDisplay = [](const std::string& text, THnxMessageLevel) {
            fprintf(stderr, "SHOWN[%s]\n", text.c_str());
            return mrOk;
          };
          if (std::string(c.name) == "read-only" && !test::DropRootFileRights()) _exit(99);
          auto manager = NewManager();
          manager->BusyTimeout = std::chrono::milliseconds(200);
          manager->OpenAll(true);
          fprintf(stderr, "machines: %d\n", manager->Machines->RecordSet().RecordCount());
          _exit(0);
        },
        ::testing::ExitedWithCode(c.exitCode), c.shown);
    // The lock is released and the rights are restored before the next case. The zero-byte file is
    // set up anew, so its content is not compared.
    if (c.undo) c.undo();
    if (c.fileKept) EXPECT_EQ(test::ReadFile(DbPath()), before);
  }
}

// A damaged file is refused at the connection (19808) and kept as it is (an
// empty one holds nothing to keep: it is set up like a missing one, above).
TEST_F(DataManagerTest, ADamagedFileEndsWith19808AndIsKept) {
  { NewManager()->OpenAll(true); }
  const std::string whole = test::ReadFile(DbPath());
  // The file is more than one page, so keeping only the first 4096 bytes really cuts it.
  ASSERT_GT(whole.size(), 4096u);
  struct TCase {
    const char* name;
    std::string content;
    const char* message;
  };
  const TCase cases[] = {
      {"cut after its first page", whole.substr(0, 4096), "is truncated \\(4096 of "},
      {"not SQLite", std::string(4096, 'x'), "is no SQLite database"},
      {"shorter than a header", "SQLite format 3", "is no SQLite database"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(DbPath(), c.content);
    EXPECT_EXIT(
        {
          ErrorSystem().OnDisplay = [](const std::string& text, THnxMessageLevel) {
            fprintf(stderr, "SHOWN[%s]\n", text.c_str());
            return mrOk;
          };
          NewManager()->ConnectDatabase();
        },
        ::testing::ExitedWithCode(19808 & 0xFF), c.message);
    // The refused file keeps the content the case wrote.
    EXPECT_EQ(test::ReadFile(DbPath()), c.content);
  }
}

TEST_F(DataManagerTest, UpgradeFailureShowsMessage19809WithTheReason) {
  {
    auto db = test::CreateOldestDatabase(dataDir_, "hnx.sqb");
    db->ExecSQL("create index keyvaluelist on machines (MachineName)");
  }
  // Exit code 1 with the message and the SQLite reason; (.|\n|\r)* lets the pattern run over the
  // line breaks between them.
  EXPECT_EXIT(
      {
        ErrorSystem().OnDisplay = [](const std::string& text, THnxMessageLevel) {
          fprintf(stderr, "SHOWN[%s]\n", text.c_str());
          return mrOk;
        };
        NewManager()->ConnectDatabase();
      },
      ::testing::ExitedWithCode(1),
      "Error while updating database structures, application will be terminated!(.|\n|\r)*already "
      "an index");
}

TEST_F(DataManagerTest, ReadOnlyFolderIsReportedAndNothingIsWritten) {
  if (test::RunningAsRoot())
    GTEST_SKIP() << "root writes to read-only folders; the read-only open is tested "
                    "with SQLITE_OPEN_READONLY in ConnectionTest";
  test::CreateCurrentDatabase(dataDir_, "hnx.sqb")
      ->ExecSQL("insert into machines (MainID, MachineName) values (1, 'm')");
  const std::string before = test::ReadFile(DbPath());
  // With the folder read-only, the manager opens the file read-only, shows the message and refuses
  // a Post with EIAppError.
  chmod(dataDir_.c_str(), 0555);
  {
    auto manager = NewManager();
    manager->OpenAll(true);
    EXPECT_TRUE(Shown("The settings database can not be written:"));
    EXPECT_TRUE(manager->Connection()->ReadOnly());
    manager->Machines->RecordSet().Append();
    try {
      manager->Machines->RecordSet().Post();
      ADD_FAILURE() << "no exception";
    } catch (const EIAppError& e) {
      EXPECT_NE(std::string(e.what()).find("can not be written"), std::string::npos) << e.what();
    }
  }
  chmod(dataDir_.c_str(), 0755);
  EXPECT_EQ(test::ReadFile(DbPath()), before);
}

TEST_F(DataManagerTest, FirstStartInAReadOnlyFolderEndsWith19807) {
  if (test::RunningAsRoot()) GTEST_SKIP() << "root can create files in read-only folders";
  chmod(dataDir_.c_str(), 0555);
  // No file can be created in the read-only folder: the start exits with 19807 & 0xFF = 95, and no
  // file is left.
  EXPECT_EXIT(NewManager()->ConnectDatabase(), ::testing::ExitedWithCode(19807 & 0xFF), "");
  chmod(dataDir_.c_str(), 0755);
  EXPECT_FALSE(std::filesystem::exists(DbPath()));
}

TEST_F(DataManagerTest, DeletingAMachineAsksFirst) {
  auto manager = NewManager();
  manager->OpenAll(true);
  TDBMachines& machines = *manager->Machines;
  answer_ = mrNo;
  // With No, the question is shown and SilentAbort ends the delete; the row stays.
  EXPECT_THROW(machines.DeleteCurrent(), SilentAbort);
  EXPECT_TRUE(Shown("Really delete this machine?"));
  EXPECT_EQ(QueryInt(*manager->Connection(), "select count(*) from machines"), 1);
  answer_ = mrYes;
  machines.DeleteCurrent();
  EXPECT_EQ(QueryInt(*manager->Connection(), "select count(*) from machines"), 0);
}

TEST_F(DataManagerTest, TheAccessorCreatesOneManager) {
  TAppDataManager& a = DataManager();
  EXPECT_EQ(&a, &DataManager());
  // The shared manager names its file after the program with the extension .sqb;
  // ReleaseDataManager releases it at the end.
  EXPECT_EQ(a.DatabaseFileName(), ProgramName() + ".sqb");
  ReleaseDataManager();
}

// Two processes on one file: each adds rows and changes its own column of a
// shared row while the other reads and saves. No change may be lost.
TEST_F(DataManagerTest, TwoProcessesSavingInTurnLoseNoChange) {
  { NewManager()->OpenAll(true); }  // the file with its "Standard" machine
  constexpr int kRounds = 25;
  // Each round appends a named row, rereads to see the other process's rows, finds Standard and
  // sets its own column to the round number plus one, so the last value written is kRounds.
  auto work = [&](const std::string& tag, const char* column) {
    auto manager = NewManager();
    manager->OpenAll(true);
    TDBMachines& m = *manager->Machines;
    for (int i = 0; i < kRounds; ++i) {
      m.Append();
      m.RecordSet().FieldByName("MachineName").SetAsString(tag + std::to_string(i));
      m.RecordSet().Post();
      m.RefreshData();
      ASSERT_TRUE(m.FindMachine("Standard"));
      m.RecordSet().Edit();
      m.RecordSet().FieldByName(column).SetAsInteger(i + 1);
      m.RecordSet().Post();
    }
  };
  // The child changes PartialGap and the parent changes HalfStrip, so a lost save shows as a wrong
  // value in either column.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int rc = 1;
    try {
      work("child-", "PartialGap");
      // A failed ASSERT in the child only returns from work, so HasFailure turns it into exit code
      // 2; an exception leaves rc at 1.
      rc = ::testing::Test::HasFailure() ? 2 : 0;
    } catch (const std::exception& e) {
      fprintf(stderr, "child: %s\n", e.what());
    }
    // _exit ends the child without running the test program's own shutdown code in it as well.
    _exit(rc);
  }
  work("parent-", "HalfStrip");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  auto db = test::OpenConnection(dataDir_, "hnx.sqb");
  // One Standard row plus 25 rows from each process gives 1 + 2 × 25 = 51 rows, each with its own
  // MainID.
  EXPECT_EQ(QueryInt(*db, "select count(*) from machines"), 1 + 2 * kRounds);
  EXPECT_EQ(QueryInt(*db, "select count(distinct MainID) from machines"), 1 + 2 * kRounds);
  EXPECT_EQ(QueryInt(*db, "select count(*) from machines where MachineName like 'child-%'"),
            kRounds);
  EXPECT_EQ(QueryInt(*db, "select count(*) from machines where MachineName like 'parent-%'"),
            kRounds);
  EXPECT_EQ(QueryInt(*db, "select PartialGap from machines where MachineName = 'Standard'"),
            kRounds);
  EXPECT_EQ(QueryInt(*db, "select HalfStrip from machines where MachineName = 'Standard'"),
            kRounds);
  // Fifty-one distinct ids spanning max − min = 50 means they are consecutive, with no id skipped
  // or used twice.
  EXPECT_EQ(QueryInt(*db, "select max(MainID) - min(MainID) from machines"), 2 * kRounds);
}

}  // namespace
}  // namespace hnx

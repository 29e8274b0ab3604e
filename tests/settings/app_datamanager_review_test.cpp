// Review tests of the data manager: the order in which OpenAll opens the
// modules, the refresh flag, the delete confirmations it installs and the
// end of a start whose database file cannot be had.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_machines.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

// Each test gets a data folder in a temporary directory; every message the error system shows is
// stored in shown_ and answered with answer_.
class DataManagerReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Death tests fork and run the statement in the child without starting the test binary again.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Detail level, so that the modules' DB-Open lines reach the log that the order test reads.
    LogFile()->SetLevel(llDetail);
    dataDir_ = dir_.str() + "/data/";
    std::filesystem::create_directories(dataDir_);
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return answer_;
    };
  }
  // The handler captures this, so it is removed before the fixture goes away.
  void TearDown() override { ErrorSystem().OnDisplay = nullptr; }

  // A current database holding one row in each settings table.
  void CreateFilledDatabase() {
    auto db = test::CreateCurrentDatabase(dataDir_, "hnx.sqb");
    db->ExecSQL("insert into machines (MainID, MachineName) values (1001, 'M')");
    // The default key * and a second key A, so both the refused font delete and the asked one have
    // a row.
    db->ExecSQL("insert into fontsettings (MainID, KeyValue) values (1001, '*'), (1002, 'A')");
    db->ExecSQL("insert into crimpcontacts (MainID, ContactName) values (1001, 'C')");
    db->ExecSQL("insert into convertschemes (MainID, TABLENAME) values (1001, 'S')");
    db->ExecSQL("insert into keyvaluelistinventory (mainid, ListName) values (1001, 'L')");
  }
  std::unique_ptr<TAppDataManager> NewManager() {
    auto m = std::make_unique<TAppDataManager>();
    m->SetDataDirectory(dataDir_);
    m->SetDatabaseFileName("hnx.sqb");
    return m;
  }

  TempDir dir_;
  std::string dataDir_;
  std::vector<std::string> shown_;
  int answer_ = mrYes;
};

TEST_F(DataManagerReviewTest, OpenAllOpensTheModulesInTheirOrder) {
  CreateFilledDatabase();
  // Log lines pile up over the run; only the lines after this point come from this OpenAll.
  const size_t start = LogFile()->PendingLines().size();
  auto manager = NewManager();
  manager->OpenAll(true);
  const auto lines = LogFile()->PendingLines();
  std::vector<std::string> opened;
  for (size_t i = start; i < lines.size(); ++i) {
    if (lines[i].find("DB-Open: ") == std::string::npos) continue;
    // Each DB-Open line adds the tags it holds, so the vector keeps the order in which the modules
    // logged their opening.
    for (const char* tag : {"DBMachines", "DBCrimpContact", "DBFontSettings", "DBConvertSchemes",
                            "DBKeyvalueListInventory"})
      if (lines[i].find(tag) != std::string::npos) opened.push_back(tag);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"DBMachines", "DBCrimpContact", "DBFontSettings",
                                              "DBConvertSchemes", "DBKeyvalueListInventory"}));
}

TEST_F(DataManagerReviewTest, OpeningAgainRereadsOnlyWithTheRefreshFlag) {
  CreateFilledDatabase();
  auto manager = NewManager();
  manager->OpenAll(true);
  // A second connection adds rows the manager has not read yet.
  auto other = test::OpenConnection(dataDir_, "hnx.sqb");
  other->ExecSQL("insert into machines (MainID, MachineName) values (1002, 'N')");
  other->ExecSQL("insert into crimpcontacts (MainID, ContactName) values (1002, 'D')");
  // Opening a single module again with false keeps the rows it holds, so each still counts 1;
  // OpenAll(false) afterwards reads the new rows.
  manager->OpenMachines(false);
  manager->OpenCrimpContacts(false);
  EXPECT_EQ(manager->Machines->RecordSet().RecordCount(), 1);
  EXPECT_EQ(manager->CrimpContacts->RecordSet().RecordCount(), 1);
  manager->OpenAll(false);
  EXPECT_EQ(manager->Machines->RecordSet().RecordCount(), 2);
  EXPECT_EQ(manager->CrimpContacts->RecordSet().RecordCount(), 2);
}

TEST_F(DataManagerReviewTest, DeleteConfirmationsOfTheModules) {
  CreateFilledDatabase();
  auto manager = NewManager();
  manager->OpenAll(true);
  TDBSQLiteConnection& db = *manager->Connection();

  // The default font assignment is refused without a question.
  ASSERT_TRUE(manager->FontSettings->FontKeyExists("*"));
  // FontKeyExists moves to the found row, so DeleteCurrent works on *; SilentAbort refuses it
  // before any question is shown.
  EXPECT_THROW(manager->FontSettings->DeleteCurrent(), SilentAbort);
  EXPECT_TRUE(shown_.empty());
  ASSERT_TRUE(manager->FontSettings->FontKeyExists("A"));
  answer_ = mrNo;
  // With No, the question is shown once and the delete ends silently.
  EXPECT_THROW(manager->FontSettings->DeleteCurrent(), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Really delete this font assignment?"), std::string::npos);
  answer_ = mrYes;
  manager->FontSettings->DeleteCurrent();
  // Only the * row is left after A is deleted.
  EXPECT_EQ(QueryInt(db, "select count(*) from fontsettings"), 1);

  shown_.clear();
  // answer_ is mrYes again, so the crimp contact goes after one question.
  manager->CrimpContacts->DeleteCurrent();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Really delete this crimp contact?"), std::string::npos);
  EXPECT_EQ(QueryInt(db, "select count(*) from crimpcontacts"), 0);

  // A whole substitution list is never deleted.
  try {
    manager->KeyValueListInventory->DeleteCurrent();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "NOT YET!");
  }
  EXPECT_EQ(QueryInt(db, "select count(*) from keyvaluelistinventory"), 1);

  // The schemes module does not ask 198/1 (its overview asks before).
  shown_.clear();
  manager->ConvertSchemes->DeleteCurrent();
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(QueryInt(db, "select count(*) from convertschemes"), 0);
}

// The data folder lies below a regular file, so no database can be made. The exit status keeps
// only the low byte: 19807 & 0xFF = 95.
TEST_F(DataManagerReviewTest, ADatabaseThatCannotBeCreatedEndsWith19807) {
  // A file where the data folder should be: the database file cannot be had,
  // also for root.
  test::WriteFile(dir_.str() + "/blocked", "x");
  EXPECT_EXIT(
      {
        ErrorSystem().OnDisplay = [](const std::string& text, THnxMessageLevel) {
          // The child writes each shown text to standard error, where EXPECT_EXIT matches the
          // expected message.
          fprintf(stderr, "SHOWN[%s]\n", text.c_str());
          return mrOk;
        };
        auto manager = std::make_unique<TAppDataManager>();
        manager->SetDataDirectory(dir_.str() + "/blocked/");
        manager->SetDatabaseFileName("hnx.sqb");
        manager->ConnectDatabase();
      },
      ::testing::ExitedWithCode(19807 & 0xFF), "Incorrect database connection information!");
}

}  // namespace
}  // namespace hnx

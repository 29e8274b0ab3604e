/*
 * Tests the migration connection and the program setup around it. Two helpers read the log file's
 * pending lines and look for a text only after a given mark, so earlier messages can not satisfy a
 * check. The tests cover the assertions GetNextID raises on wrong transaction use, and the German
 * message texts that only the migration connection gets. They also cover the start-up self check
 * and the update of Excel file masks.
 */
#include "migration/migration_connection.h"

#include <gtest/gtest.h>

#include "foundation/hnx_errorsystem.h"
#include "foundation/syslog.h"
#include "migration/migration_program.h"
#include "migration_test_util.h"
#include "settings/db_tabledefs.h"

namespace hnx::migration {
namespace {

std::vector<std::string> LogLines() {
  TLogFile* log = LogFile();
  // Without a log file the list of lines is empty.
  return log ? log->PendingLines() : std::vector<std::string>();
}

bool LoggedSince(size_t mark, const std::string& text) {
  const auto lines = LogLines();
  for (size_t i = mark; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return true;
  return false;
}

TEST(MigrationConnection, GetNextIDMisuseIsAnAssertionFailure) {
  InitMigrationProgram();
  CreateLogFile();
  test::MigrationDir dir;
  TMigrationConnection c;
  c.SetDirectory(dir.Dir());
  c.SetDatabaseName("hnx.sqb");
  c.SetCreateIfMissing(true);
  c.SetConnected(true);
  PrepareTables(c);

  // A mark taken before each call ties the expected log line to that call alone.
  size_t mark = LogLines().size();
  // The call is refused outside a transaction with transact false, and inside one with transact
  // true. Only transact false within a started transaction hands out IDs.
  EXPECT_THROW(c.GetNextID("machines", 1, false), EAssertionFailed);
  EXPECT_TRUE(
      LoggedSince(mark, "TDBServerConnection.GetNextID: TransAct=False & InTransaction = False"));

  c.StartTransaction();
  mark = LogLines().size();
  EXPECT_THROW(c.GetNextID("machines", 1, true), EAssertionFailed);
  EXPECT_TRUE(LoggedSince(mark, "TDBServerConnection.GetNextID: TransAct=True & InTransaction"));
  // Three IDs are reserved, the first being 1001; after Commit the sequence row for machines holds
  // NextID 1003.
  EXPECT_EQ(c.GetNextID("machines", 3, false), 1001);
  c.Commit();
  EXPECT_EQ(
      test::CountRows(dir.Dir(), "sequenznummern where TableName = 'machines' and NextID = 1003"),
      1);
}

TEST(MigrationConnection, MessagesInGermanForTheMigrationOnly) {
  InitMigrationProgram();
  TMigrationConnection migration;
  TDBSQLiteConnection main;
  THnxErrorSystem& es = ErrorSystem();
  // The same message number is used for both connections: the migration connection gets German
  // text in single-byte encoding, the main connection gets English.
  EXPECT_EQ(es.MessageText(120, 2, &migration, {std::string("machines")}),
            "F\xFCr Tabelle machines kann keine neue Sequenznummer erzeugt werden!");
  EXPECT_EQ(es.MessageText(120, 8, &migration, {}),
            "\"Rollback\" bei verschachtelten Transaktionen nicht m\xF6glich!");
  EXPECT_EQ(es.MessageText(120, 2, &main, {std::string("machines")}),
            "Can not create new sequence id for table machines!");
  EXPECT_TRUE(es.MigrationVariant);
}

TEST(MigrationProgramStart, SelfCheckAndFileMask) {
  EXPECT_NO_THROW(CheckNumberAndTextHelpers());
  // The mask gains *.xlsm between *.xls and *.xlsx, with capitals lowered. Masks that already list
  // xlsm, list xlsx first or are empty stay as they are.
  const struct {
    const char* mask;
    const char* updated;
  } cases[] = {
      {"Excel|*.xls;*.xlsx", "Excel|*.xls;*.xlsm;*.xlsx"},
      {"(*.XLS;*.XLSX)|*.xls;*.xlsx|*.*", "(*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|*.*"},
      {"*.xls;*.xlsm;*.xlsx", "*.xls;*.xlsm;*.xlsx"},
      {"*.xlsx;*.xls", "*.xlsx;*.xls"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdatedFileMask(c.mask), c.updated) << c.mask;
}

}  // namespace
}  // namespace hnx::migration

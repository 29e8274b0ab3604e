// Review tests of the connection: the sequence table and its IDs, the
// transaction rules of GetNextID, nested transactions, the statements the
// connection generates, and the log texts it writes.
#include <gtest/gtest.h>

#include "foundation/hnx_exceptions.h"
#include "settings/db_sqliteconnection.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::LogCapture;
using test::QueryInt;
using test::QueryValue;
using test::TempDir;

// Each test gets a new file of the current structure in its own temporary directory, with the log
// set to the detail level before the file is built.
class ConnectionReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
  }
  // Reads the stored counter straight from the sequence table, so unlike GetNextID it reserves
  // nothing. The name is bound as given and compared exactly, so callers pass it in lower case; a
  // missing row gives -999.
  int64_t NextId(const std::string& table) {
    auto q = db_->CreateQuery("select NextID from sequenznummern where TableName = :t");
    q->SetParam("t", table);
    q->Open();
    return q->Eof() ? -999 : std::get<int64_t>(q->Value(0));
  }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
};

// The table must be created by exactly this statement. A second EnsureSequenceTable keeps the row
// written as 'Machines', findable under 'machines', and its counter 1010 gives 1011 as the next
// ID.
TEST(ConnectionSequenceTable, CreatedByExactlyTheGivenStatementAndNamesLowerCased) {
  TempDir dir;
  auto db = test::OpenConnection(dir.str(), "hnx.sqb", true);
  db->EnsureSequenceTable();
  EXPECT_EQ(std::get<std::string>(QueryValue(
                *db, "select sql from sqlite_master where name = 'sequenznummern'")),
            "CREATE TABLE sequenznummern( TableName char (50), NextID int default 0, "
            "StructureVersion int default 0)");
  db->ExecSQL("insert into sequenznummern (TableName, NextID) values ('Machines', 1010)");
  db->EnsureSequenceTable();
  EXPECT_EQ(QueryInt(*db, "select count(*) from sequenznummern where TableName = 'machines'"), 1);
  EXPECT_EQ(db->GetNextID("machines", 1, true), 1011);
}

// Recording step 1000 for a table without a row creates the row with counter 1000. Each call
// answers counter + 1 and adds its count: 1000 + 1 answers 1001, then 1001 + 2 answers 1002 and
// stores 1003.
TEST_F(ConnectionReviewTest, TheFirstStepOfATableStartsItsIdsAt1001) {
  db_->SetTableStructureVersion("newtable", 1000);
  EXPECT_EQ(NextId("newtable"), 1000);
  EXPECT_EQ(db_->GetNextID("newtable", 1, true), 1001);
  EXPECT_EQ(db_->GetNextID("NewTable", 2, true), 1002);  // the name is taken in lower case
  EXPECT_EQ(NextId("newtable"), 1003);
  // Recording a later step keeps the counter.
  db_->SetTableStructureVersion("newtable", 2000);
  EXPECT_EQ(NextId("newtable"), 1003);
}

// With TransAct=True inside an open transaction, GetNextID warns and uses that transaction, so the
// rollback also takes back the reservation and the counter is 1000 again.
TEST_F(ConnectionReviewTest, OwnTransactionInsideAnOpenOneJoinsItAndRollsBackWithIt) {
  LogCapture log;
  db_->StartTransaction();
  EXPECT_EQ(db_->GetNextID("machines", 2, true), 1001);
  EXPECT_TRUE(log.Contains(
      "TDBServerConnection.GetNextID: TransAct=True & InTransaction, das sollte vermieden "
      "werden!!!"));
  EXPECT_EQ(db_->TransactionCount, 1);  // the open level is used, none added or closed
  EXPECT_TRUE(db_->SQLiteInTransaction());
  db_->RollBack();
  EXPECT_EQ(NextId("machines"), 1000);
}

// With no transaction at all, GetNextID logs the misuse but still reserves; the change is kept and
// no transaction stays open.
TEST_F(ConnectionReviewTest, NoOwnTransactionAndNoneOpenIsLoggedAndStillReserves) {
  LogCapture log;
  EXPECT_EQ(db_->GetNextID("machines", 1, false), 1001);
  EXPECT_TRUE(log.Contains(
      "TDBServerConnection.GetNextID: TransAct=False & InTransaction = False, das ist B\xD6SE!"));
  EXPECT_FALSE(db_->SQLiteInTransaction());
  EXPECT_EQ(NextId("machines"), 1001);
}

TEST_F(ConnectionReviewTest, NoOwnTransactionInsideAnOpenOneIsTheQuietCase) {
  LogCapture log;
  db_->StartTransaction();
  // A block of 5 from counter 1000 answers 1001 and leaves 1005 stored after the commit.
  EXPECT_EQ(db_->GetNextID("machines", 5, false), 1001);
  db_->Commit();
  EXPECT_FALSE(log.Contains("TDBServerConnection.GetNextID"));
  EXPECT_EQ(NextId("machines"), 1005);
}

// Levels are only counted; SQLite sees one transaction, which ends with the third commit.
TEST_F(ConnectionReviewTest, NestingIsCountedAndWarnedAbove1) {
  LogCapture log;
  db_->StartTransaction();
  db_->StartTransaction();
  EXPECT_FALSE(log.Contains("Nested Transaction! Transaction-Count > 1"));
  db_->StartTransaction();  // the count is 2 before this change
  EXPECT_TRUE(log.Contains("Nested Transaction! Transaction-Count > 1"));
  EXPECT_EQ(db_->TransactionCount, 3);
  db_->Commit();
  db_->Commit();
  EXPECT_TRUE(db_->SQLiteInTransaction());
  db_->Commit();
  EXPECT_FALSE(db_->SQLiteInTransaction());
  EXPECT_EQ(db_->TransactionCount, 0);
}

TEST_F(ConnectionReviewTest, ACountBelowZeroIsResetByTheNextChange) {
  // A commit without a transaction: SQLite refuses, the count goes below 0.
  EXPECT_THROW(db_->Commit(), EDBSQLiteError);
  EXPECT_EQ(db_->TransactionCount, -1);
  LogCapture log;
  // The start finds -1, logs it, resets the count and counts its own level, so it ends at 1 with a
  // real SQLite transaction open.
  db_->StartTransaction();
  EXPECT_TRUE(log.Contains("Transaction-Count < 0"));
  EXPECT_EQ(db_->TransactionCount, 1);
  EXPECT_TRUE(db_->SQLiteInTransaction());
  db_->Commit();
  EXPECT_FALSE(db_->SQLiteInTransaction());
}

// The third statement fails on a missing table. The list runs as one transaction, so the two
// inserts before it are undone too and the count returns to 0.
TEST_F(ConnectionReviewTest, ExecSQLListIsAllOrNothing) {
  const std::vector<std::string> statements = {
      "insert into keyvaluelist (mainid, aKey) values (1, 'a')",
      "insert into keyvaluelist (mainid, aKey) values (2, 'b')",
      "insert into nosuchtable values (3)",
  };
  LogCapture log;
  EXPECT_THROW(db_->ExecSQLList(statements), EDBSQLiteError);
  EXPECT_TRUE(log.Contains("no such table: nosuchtable"));
  EXPECT_EQ(QueryInt(*db_, "select count(*) from keyvaluelist"), 0);
  EXPECT_EQ(db_->TransactionCount, 0);
  db_->ExecSQLList({statements[0], statements[1]});
  EXPECT_EQ(QueryInt(*db_, "select count(*) from keyvaluelist"), 2);
}

// For a sequence table from before the structure column, reading a version fails inside, is logged
// and reads as 0.
TEST_F(ConnectionReviewTest, StructureVersionOfAnOldSequenceTableIsReadAs0) {
  db_->ExecSQL("drop table sequenznummern");
  db_->ExecSQL("create table sequenznummern (TableName char (50), NextID int default 0)");
  db_->ExecSQL("insert into sequenznummern values ('fontsettings', 1000)");
  LogCapture log;
  EXPECT_EQ(db_->GetTableStructureVersion("fontsettings"), 0);
  // The log keeps the two lines of the text apart.
  EXPECT_TRUE(log.Contains("GetTableStructureVersion: Exception bei Versionsabfrage f\xFCr "
                           "fontsettings"));
  // Recording a step then works on the new column.
  db_->SetTableStructureVersion("fontsettings", 2000);
  EXPECT_EQ(db_->GetTableStructureVersion("fontsettings"), 2000);
}

// Log texts of the core are Windows-1252, like every other text it writes;
// the log file holds them converted once to UTF-8.
TEST_F(ConnectionReviewTest, LogTextsAreWindows1252) {
  LogCapture log;
  // A table without a row gives -1 and a log text, and recording a step for a new table logs the
  // step and the table.
  EXPECT_EQ(db_->GetTableStructureVersion("nosuchtable"), -1);
  db_->SetTableStructureVersion("newtable", 1000);
  EXPECT_TRUE(log.Contains("GetTableStructureVersion: Kein Eintrag f\xFCr Tabelle nosuchtable"));
  EXPECT_TRUE(log.Contains("Update Datenbankstruktur: Struktur-ID: 1000 f\xFCr Tabelle: newtable"));
  EXPECT_FALSE(log.Contains("f\xC3\x83\xC2\xBCr"));  // converted twice
}

// Builds one posted row. Name keeps the default data type, the others are integer, float and
// boolean, and Hidden is an integer but invisible.
TEST_F(ConnectionReviewTest, GeneratedStatementsCarryTheRowAsLiterals) {
  TRecordSet set;
  TFieldDef name, qty, length, flag, hidden;
  name.Name = "Name";
  name.Size = 50;
  qty.Name = "Qty";
  qty.DataType = ftInteger;
  length.Name = "Length";
  length.DataType = ftFloat;
  flag.Name = "Flag";
  flag.DataType = ftBoolean;
  hidden.Name = "Hidden";
  hidden.DataType = ftInteger;
  hidden.Visible = false;
  set.SetFieldDefs({name, qty, length, flag, hidden});
  set.CreateDataSet();
  set.Append();
  set.FieldByName("Name").SetAsString("O'Neil");
  set.FieldByName("Qty").SetAsInteger(3);
  set.FieldByName("Length").SetAsFloat(4.5);
  set.FieldByName("Flag").SetAsBoolean(true);
  set.FieldByName("Hidden").SetAsInteger(9);
  set.Post();

  LogCapture log;
  // Identifiers are double-quoted and strings get their apostrophe doubled. The integer is bare,
  // while the float and the boolean are written as quoted text. The unknown field is left out with
  // a log line, and the statement ends with CR LF.
  EXPECT_EQ(db_->GenerateInsertSQL("items", set, {"Name", "Qty", "Length", "Flag", "Nope"}),
            "insert into items  (\"Name\", \"Qty\", \"Length\", \"Flag\")values ('O''Neil', 3, "
            "'4.5', '1');\r\n");
  EXPECT_TRUE(log.Contains("InsertSQL: Field 'Nope' not found"));
  // Updates leave out hidden fields; null values only with the flag.
  set.Edit();
  // Clearing Qty makes it null for the update cases below.
  set.FieldByName("Qty").Clear();
  set.Post();
  // Hidden is listed but left out, and the null Qty is skipped without the flag; the statement has
  // a trailing space and no where clause.
  EXPECT_EQ(db_->GenerateUpdateSQL("items", false, set, {"Name", "Qty", "Hidden"}),
            "update items set \"Name\" = 'O''Neil' ");
  EXPECT_EQ(db_->GenerateUpdateSQL("items", true, set, {"Name", "Qty"}),
            "update items set \"Name\" = 'O''Neil', \"Qty\" = Null ");
  // With the only listed field null and the flag off, nothing is left to set and the result is
  // empty.
  EXPECT_EQ(db_->GenerateUpdateSQL("items", false, set, {"Qty"}), "");
}

}  // namespace
}  // namespace hnx

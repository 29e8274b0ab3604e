/*
 * Tests the SQLite connection against a real file in a temporary directory. They cover ID
 * reservation through the sequence table, nested transactions, the quoting and metadata helpers,
 * text encoding, and behaviour when the file is busy or read-only, plus reconnection after a
 * keep-closed. The fixture builds a file in the current structure before each test. Several tests
 * open a second connection on the same file, either to compete for IDs or to see which rows are
 * committed.
 */
#include "settings/db_sqliteconnection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <set>

#include "foundation/hnx_exceptions.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::CreateCurrentDatabase;
using test::LogCapture;
using test::OpenConnection;
using test::QueryInt;
using test::TempDir;

// Path gives the full file name so tests can compare the file's bytes before and after.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = CreateCurrentDatabase(dir_.str(), "hnx.sqb");
  }
  std::string Path() const { return dir_ / "hnx.sqb"; }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
};

// The counter 1004 holds the last ID handed out, so a block of 3 answers 1005 and stores 1007,
// covering 1005 to 1007. The own transaction is closed again afterwards.
TEST_F(ConnectionTest, GetNextIdReservesABlockAndAnswersItsFirstId) {
  db_->ExecSQL("update sequenznummern set NextID = 1004 where TableName = 'machines'");
  EXPECT_EQ(db_->GetNextID("Machines", 3, true), 1005);
  EXPECT_EQ(QueryInt(*db_, "select NextID from sequenznummern where TableName = 'machines'"), 1007);
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_FALSE(db_->SQLiteInTransaction());
}

// A table without a row in the sequence table ends in SilentAbort, and the own transaction is
// rolled back rather than left open.
TEST_F(ConnectionTest, GetNextIdForATableWithoutRowAbortsAndRollsBack) {
  EXPECT_THROW(db_->GetNextID("nosuchtable", 1, true), SilentAbort);
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_FALSE(db_->SQLiteInTransaction());
}

// Two connections on one file take turns, so each call must read the counter the other one left.
TEST_F(ConnectionTest, IdsFromTwoConnectionsInTurnHaveNoGapsOrRepeats) {
  auto other = OpenConnection(dir_.str(), "hnx.sqb");
  std::vector<int> ids;
  // The counts add up to 16, so the IDs must run from 1001 to 1016.
  const int counts[] = {1, 3, 2, 5, 1, 4};
  for (int round = 0; round < 6; ++round) {
    TDBSQLiteConnection& c = round % 2 ? *other : *db_;
    const int first = c.GetNextID("fontsettings", counts[round], true);
    for (int i = 0; i < counts[round]; ++i) ids.push_back(first + i);
  }
  std::set<int> unique(ids.begin(), ids.end());
  ASSERT_EQ(unique.size(), ids.size());
  EXPECT_EQ(*unique.begin(), 1001);
  // Sixteen distinct values whose smallest is 1001 and largest is 1016 leave no room for a gap.
  EXPECT_EQ(*unique.rbegin(), 1000 + static_cast<int>(ids.size()));
}

// A table with no row reads as -1, and a new row starts its counter at 1000. Versions count in
// steps of 1000 and the part below a step is kept: 2005 raised to step 3000 gives 3005.
TEST_F(ConnectionTest, StructureVersionKeepsItsRemainder) {
  EXPECT_EQ(db_->GetTableStructureVersion("nosuchtable"), -1);
  db_->SetTableStructureVersion("newtable", 2000);
  EXPECT_EQ(db_->GetTableStructureVersion("newtable"), 2000);
  EXPECT_EQ(QueryInt(*db_, "select NextID from sequenznummern where TableName = 'newtable'"), 1000);
  db_->ExecSQL("update sequenznummern set StructureVersion = 2005 where TableName = 'newtable'");
  db_->SetTableStructureVersion("newtable", 3000);
  EXPECT_EQ(db_->GetTableStructureVersion("newtable"), 3005);
}

TEST_F(ConnectionTest, OnlyTheOutermostTransactionTalksToSQLite) {
  // The second connection shows only what has been committed to the file.
  auto reader = OpenConnection(dir_.str(), "hnx.sqb");
  db_->StartTransaction();
  db_->StartTransaction();
  EXPECT_EQ(db_->TransactionCount, 2);
  db_->ExecSQL("insert into keyvaluelist (mainid, aKey) values (1, 'a')");
  // A nested level cannot be rolled back: message 120/8, nothing changes.
  EXPECT_THROW(db_->RollBack(), SilentAbort);
  EXPECT_EQ(db_->TransactionCount, 2);
  // The inner commit only lowers the count, and the insert stays invisible to the reader until the
  // outer commit.
  db_->Commit();
  EXPECT_TRUE(db_->SQLiteInTransaction());
  EXPECT_EQ(QueryInt(*reader, "select count(*) from keyvaluelist"), 0);
  db_->Commit();
  EXPECT_FALSE(db_->SQLiteInTransaction());
  EXPECT_EQ(QueryInt(*reader, "select count(*) from keyvaluelist"), 1);
}

// At the outermost level a rollback goes through to SQLite and drops the insert.
TEST_F(ConnectionTest, RollBackUndoesTheOuterTransaction) {
  db_->StartTransaction();
  db_->ExecSQL("insert into keyvaluelist (mainid, aKey) values (1, 'a')");
  db_->RollBack();
  EXPECT_EQ(db_->TransactionCount, 0);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from keyvaluelist"), 0);
}

// The context text prefixes the log line. An own transaction with none open is the intended case
// and returns true, while both misuses shown return false.
TEST_F(ConnectionTest, CheckTransactionStateNamesTheMisuse) {
  LogCapture log;
  EXPECT_FALSE(db_->CheckTransactionState("Ctx", false));
  EXPECT_TRUE(log.Contains("Ctx: TransAct=False & InTransaction = False, das ist B\xD6SE!"));
  EXPECT_TRUE(db_->CheckTransactionState("Ctx", true));
  db_->StartTransaction();
  EXPECT_FALSE(db_->CheckTransactionState("Ctx2", true));
  EXPECT_TRUE(log.Contains("Ctx2: TransAct=True & InTransaction, das sollte vermieden werden!!!"));
  db_->Commit();
}

// SQLite's own error message is carried in the exception text.
TEST_F(ConnectionTest, ExecSQLRaisesWithSQLitesText) {
  try {
    db_->ExecSQL("select * from nosuchtable");
    FAIL() << "no exception";
  } catch (const EDBSQLiteError& e) {
    EXPECT_NE(std::string(e.what()).find("no such table: nosuchtable"), std::string::npos)
        << e.what();
  }
}

TEST_F(ConnectionTest, DoubleQuotedUnknownNamesAreNeverTakenAsText) {
  // With SQLite's fallback a missing column in double quotes would read as a
  // string literal and the field would seem to exist.
  EXPECT_TRUE(db_->FieldExists("MachineName", "machines"));
  // Table and column names match regardless of case.
  EXPECT_TRUE(db_->FieldExists("machinename", "MACHINES"));
  EXPECT_FALSE(db_->FieldExists("NoSuchColumn", "machines"));
  EXPECT_FALSE(db_->FieldExists("MachineName", "nosuchtable"));
  EXPECT_THROW(db_->ExecSQL("select \"NoSuchColumn\" from machines"), EDBSQLiteError);
}

// Names are trimmed and matched regardless of case. A name in quotes and an empty name are both
// logged and answered with false.
TEST_F(ConnectionTest, CheckTableExistsWarnsAboutQuotedNames) {
  LogCapture log;
  EXPECT_TRUE(db_->CheckTableExists(" Machines "));
  EXPECT_FALSE(db_->CheckTableExists("nosuchtable"));
  EXPECT_FALSE(db_->CheckTableExists("'machines'"));
  EXPECT_TRUE(log.Contains("Tabellenname ist irgenwie gequotet: 'machines'"));
  EXPECT_FALSE(db_->CheckTableExists(""));
  EXPECT_TRUE(log.Contains("Tabellenname darf nicht leer sein"));
}

// The default arrives as text and is quoted for the statement, so "it's" is stored whole and "7"
// fills the int column with 7 on both existing rows.
TEST_F(ConnectionTest, CreateNewFieldAddsAndFillsTheColumn) {
  db_->ExecSQL("insert into crimpcontacts (MainID, ContactName) values (1, 'A'), (2, 'B')");
  db_->CreateNewField("Remark", "crimpcontacts", "it's", "varchar (20)");
  db_->CreateNewField("Count", "crimpcontacts", "7", "int");
  EXPECT_EQ(
      QueryInt(*db_, "select count(*) from crimpcontacts where Remark = 'it''s' and Count = 7"), 2);
  // An existing column is left alone.
  db_->ExecSQL("update crimpcontacts set Count = 1");
  db_->CreateNewField("Count", "crimpcontacts", "7", "int");
  // Two rows of 1 give 2; filling the existing column again would have given 14.
  EXPECT_EQ(QueryInt(*db_, "select sum(Count) from crimpcontacts"), 2);
}

TEST_F(ConnectionTest, OldSequenceTableGetsItsStructureColumn) {
  db_->ExecSQL("drop table sequenznummern");
  db_->ExecSQL("create table sequenznummern (TableName char (50), NextID int default 0)");
  db_->ExecSQL("insert into sequenznummern values ('machines', 1010)");
  // Reading the version of the old table gives 0 and adds the structure column; the counter 1010
  // still answers 1011.
  EXPECT_EQ(db_->GetTableStructureVersion("machines"), 0);
  EXPECT_TRUE(db_->FieldExists("StructureVersion", "sequenznummern"));
  EXPECT_EQ(db_->GetNextID("machines", 1, true), 1011);
}

// A MainID of 1200 above the counter 1000 fails the check. With repair the call still reports
// false but raises the counter to 1200, so the next check passes and the next ID is 1201.
TEST_F(ConnectionTest, CheckTableSequIdFindsAndRepairsALowCounter) {
  db_->ExecSQL("insert into machines (MainID, MachineName) values (1200, 'x')");
  EXPECT_FALSE(db_->CheckTableSequID("machines", "MainID", false));
  EXPECT_FALSE(db_->CheckTableSequID("machines", "MainID", true));
  EXPECT_TRUE(db_->CheckTableSequID("machines", "MainID", false));
  EXPECT_EQ(db_->GetNextID("machines", 1, true), 1201);
}

TEST_F(ConnectionTest, GetCountSternchenWantsOneValue) {
  EXPECT_EQ(db_->GetCountSternchen("select count(*) from machines"), 0);
  // Two columns per row is more than the one value this call reads, so it aborts.
  EXPECT_THROW(db_->GetCountSternchen("select TableName, NextID from sequenznummern"), SilentAbort);
}

TEST_F(ConnectionTest, TextsAreStoredAsUtf8AndInvalidUtf8IsReadAsCp1252) {
  const std::string cp1252 =
      "M\xFC"
      "ller \x80";  // "Müller €"
  // The Windows-1252 bytes go in through a bound parameter.
  db_->ExecParams("insert into crimpcontacts (MainID, ContactName) values (1, ?)", {cp1252});
  // The file holds UTF-8.
  sqlite3_stmt* stmt = nullptr;
  // The raw handle reads the stored bytes without the connection's conversion, so this shows UTF-8
  // in the file; read through the connection, the same value comes back as the original bytes.
  ASSERT_EQ(sqlite3_prepare_v2(db_->Handle(), "select ContactName from crimpcontacts", -1, &stmt,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
            "M\xC3\xBCller \xE2\x82\xAC");
  sqlite3_finalize(stmt);
  EXPECT_EQ(std::get<std::string>(test::QueryValue(*db_, "select ContactName from crimpcontacts")),
            cp1252);
  // A file written by a program that stored Windows-1252 bytes still loads.
  ASSERT_EQ(sqlite3_exec(db_->Handle(),
                         "insert into crimpcontacts (MainID, ContactName) values (2, "
                         "cast(x'4DFC6C6C6572' as text))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // These bytes were written past the connection, are not valid UTF-8, and are read as
  // Windows-1252.
  EXPECT_EQ(std::get<std::string>(
                test::QueryValue(*db_, "select ContactName from crimpcontacts where MainID = 2")),
            "M\xFCller");
}

TEST_F(ConnectionTest, BusyDatabaseWaitsBoundedAndReportsClearly) {
  auto holder = OpenConnection(dir_.str(), "hnx.sqb");
  // The holder's exclusive lock keeps the other connection from writing for the whole 300 ms wait.
  holder->ExecSQL("begin exclusive transaction");
  db_->SetBusyTimeout(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  try {
    db_->GetNextID("machines", 1, true);
    FAIL() << "no exception";
  } catch (const EDBSQLiteError& e) {
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.PrimaryCode(), SQLITE_BUSY);
    EXPECT_NE(
        std::string(e.what()).find("is locked by another program; gave up after waiting 300 ms"),
        std::string::npos)
        << e.what();
    // The lower bound sits under the 300 ms set and shows the connection waited before giving up.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
  }
  // The failed call leaves no transaction, and once the lock is gone the first ID is still 1001,
  // so nothing was reserved.
  EXPECT_FALSE(db_->InTransaction());
  holder->ExecSQL("rollback transaction");
  EXPECT_EQ(db_->GetNextID("machines", 1, true), 1001);
}

TEST_F(ConnectionTest, ReadOnlyConnectionWritesNothingAndSaysWhy) {
  // The fixture's connection is closed first so the file's bytes can be compared before and after.
  db_.reset();
  const std::string before = test::ReadFile(Path());
  auto ro = std::make_unique<TDBSQLiteConnection>();
  ro->SetDirectory(dir_.str());
  ro->SetDatabaseName("hnx.sqb");
  ro->SetReadOnly(true);
  ro->SetConnected(true);
  std::string reason;
  // A read-only connection says it cannot write and gives a reason. Reads still work, while
  // GetNextID and the read-write probe fail.
  EXPECT_FALSE(ro->CanWrite(&reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(QueryInt(*ro, "select count(*) from machines"), 0);
  try {
    ro->GetNextID("machines", 1, true);
    FAIL() << "no exception";
  } catch (const EDBSQLiteError& e) {
    EXPECT_NE(std::string(e.what()).find("can not be written"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(ro->CheckReadWrite());
  ro.reset();
  // After the read-only connection closes, the file's bytes are unchanged.
  EXPECT_EQ(test::ReadFile(Path()), before);
}

TEST_F(ConnectionTest, CheckReadWriteProbesAWritableFile) {
  EXPECT_TRUE(db_->CanWrite());
  EXPECT_TRUE(db_->CheckReadWrite());
  EXPECT_TRUE(db_->CheckReadWrite());  // the probe table exists the second time
}

// KeepClosed closes the connection at once and the next query opens it again. Each change fires
// the callback, so one close and one reopen make 2.
TEST_F(ConnectionTest, KeepAliveReopensAClosedConnection) {
  int changes = 0;
  db_->OnConnectionChange = [&](TObject*) { ++changes; };
  db_->SetKeepClosed(true);
  EXPECT_FALSE(db_->IsConnected());
  EXPECT_EQ(QueryInt(*db_, "select count(*) from machines"), 0);
  EXPECT_TRUE(db_->IsConnected());
  EXPECT_EQ(changes, 2);
}

// A name without an extension gets ".sqb" added. Connecting to a file that does not exist fails
// and creates no file.
TEST(ConnectionFileTest, OpeningAMissingFileFailsWithoutCreatingIt) {
  TempDir dir;
  auto c = std::make_unique<TDBSQLiteConnection>();
  c->SetDirectory(dir.str());
  c->SetDatabaseName("missing");
  EXPECT_EQ(c->GetDatabasePath(), dir / "missing.sqb");
  EXPECT_THROW(c->SetConnected(true), EDBSQLiteError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqb"));
}

// Quote characters are doubled inside literals and identifiers; table names are trimmed and
// lower-cased.
TEST(ConnectionQuoting, LiteralsAndIdentifiers) {
  TDBSQLiteConnection c;
  EXPECT_EQ(c.QuoteLiteral("it's"), "'it''s'");
  EXPECT_EQ(c.QuoteIdentifier("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(SqlIdentifier("MainID"), "\"MainID\"");
  EXPECT_EQ(c.NormalizeTableName("  MachINES "), "machines");
}

}  // namespace
}  // namespace hnx

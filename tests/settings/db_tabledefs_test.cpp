/*
 * Tests the table definitions and the upgrade built on them. They check the exact create
 * statements and migration scripts a definition yields and the column list a definition has once
 * its steps are added. They also run UpgradeDatabaseStructure on a file in the oldest structure.
 * Afterwards they check every table's columns and recorded version, and the fill of rows that were
 * there before. A second check must find the file current without writing to it, and a failed
 * upgrade must leave the file byte for byte as it was.
 */
#include "settings/db_tabledefs.h"

#include <gtest/gtest.h>

#include "settings_test_util.h"

namespace hnx {
namespace {

using test::CreateOldestDatabase;
using test::QueryInt;
using test::TableColumns;
using test::TempDir;

// Column names in definition order, for comparing with what the file holds.
std::vector<std::string> Names(const std::vector<TColumnDef>& columns) {
  std::vector<std::string> names;
  for (const auto& c : columns) names.push_back(c.Name);
  return names;
}

// The two tables the upgrade creates have fixed single-line statements; the migration scripts
// below are multi-line with CR LF and carry defaults.
TEST(TableDefs, StatementsAreThoseOfTheSettingsFiles) {
  struct Case {
    std::string table;
    std::string expected;
  };
  const Case cases[] = {
      {"keyvaluelist",
       "Create table keyvaluelist(mainid int,ParentID int,aKey varchar (100),aValue varchar "
       "(100))"},
      {"keyvaluelistinventory",
       "Create table keyvaluelistinventory(mainid int,ListKind int,ListName varchar "
       "(100),ListComment varchar (100))"},
  };
  for (const Case& c : cases) EXPECT_EQ(CreateTableStatement(*FindTableDef(c.table)), c.expected);

  const std::string machines = MigrationCreateScript(*FindTableDef("machines"));
  EXPECT_EQ(
      machines.rfind(
          "create table machines( \r\nMainID int,\r\nMachineID int,\r\nMachineName varchar (50),",
          0),
      0u);
  EXPECT_NE(machines.find(",\r\nDefaultFilemask varchar (50) default '*.xls',\r\n"),
            std::string::npos);
  EXPECT_NE(machines.find(",\r\nEncoderCircum int default 125,\r\n"), std::string::npos);
  // The last 27 characters are exactly the final column, the closing parenthesis, the semicolon
  // and CR LF.
  EXPECT_EQ(machines.substr(machines.size() - 27), ",\r\nDirectFontAssign int);\r\n");

  const std::string schemes = MigrationCreateScript(*FindTableDef("convertschemes"));
  // The convertschemes script also carries the create statements of ColumnMappings and PrtOptions,
  // each after a blank line.
  EXPECT_NE(schemes.find("\r\n\r\ncreate table ColumnMappings (\r\nMainID int, RefID "
                         "int,\r\nSRCFIELD varchar (100),"),
            std::string::npos);
  EXPECT_NE(
      schemes.find(
          "\r\n\r\ncreate table PrtOptions (\r\nMainID int, RefID int,\r\nOptionId varchar (20),"),
      std::string::npos);
  EXPECT_NE(schemes.find("MaxSequence int default 50,\r\nMaterialnameGeneration int);\r\n"),
            std::string::npos);
}

TEST(TableDefs, CurrentColumnsAppendTheStepColumns) {
  // The lookup takes a mixed-case name, and the step columns follow the base columns.
  const auto fonts = Names(CurrentColumns(*FindTableDef("FontSettings")));
  EXPECT_EQ(fonts, (std::vector<std::string>{"MainID", "FontId", "Font", "Bold", "Width", "Color",
                                             "KeyValue", "PrintModeQuality", "PrintModeHeight",
                                             "Negative"}));
  EXPECT_EQ(FindTableDef("nosuchtable"), nullptr);
}

// Holds only a temporary directory; each test builds the file it needs.
class UpgradeTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "hnx.sqb"; }
  TempDir dir_;
};

TEST_F(UpgradeTest, OldestStructureIsBroughtToTheCurrentOne) {
  auto db = CreateOldestDatabase(dir_.str(), "hnx.sqb");
  // Tables as the migration leaves them: structure 1000, no substitution lists.
  for (const char* table : {"machines", "fontsettings", "crimpcontacts", "convertschemes",
                            "columnmappings", "prtoptions"})
    EXPECT_EQ(db->GetTableStructureVersion(table), 1000) << table;
  EXPECT_FALSE(db->CheckTableExists("keyvaluelist"));
  // One row per table lets the fill values of the new columns be checked afterwards.
  db->ExecSQL("insert into machines (MainID, MachineName) values (1001, 'm')");
  db->ExecSQL("insert into convertschemes (MainID, TABLENAME) values (1001, 's')");
  db->ExecSQL("insert into columnmappings (MainID, RefID) values (1001, 1001)");
  db->ExecSQL("insert into fontsettings (MainID, KeyValue) values (1001, '*')");
  EXPECT_FALSE(DatabaseStructureIsCurrent(*db));

  UpgradeDatabaseStructure(*db);

  EXPECT_TRUE(DatabaseStructureIsCurrent(*db));
  // Every defined table, including the two the upgrade creates, must hold exactly its current
  // columns in order.
  for (const TTableDef& def : TableDefs())
    EXPECT_EQ(TableColumns(*db, def.Name), Names(CurrentColumns(def))) << def.Name;
  const std::pair<const char*, int> versions[] = {
      {"machines", 3000},       {"fontsettings", 4000}, {"convertschemes", 3000},
      {"columnmappings", 2000}, {"keyvaluelist", 1000}, {"keyvaluelistinventory", 1000}};
  for (const auto& [table, version] : versions)
    EXPECT_EQ(db->GetTableStructureVersion(table), version) << table;
  // Existing rows got the fill values.
  EXPECT_EQ(QueryInt(*db, "select AllowCommaFNames + TopWinBeyond14x from machines"), 0);
  EXPECT_EQ(QueryInt(*db, "select NumInsulations from convertschemes"), 1);
  EXPECT_EQ(QueryInt(*db,
                     "select count(*) from convertschemes where WFMaterialName = '' and "
                     "WFMaterialNameParams = '' and OuterStripAndSlit = 0"),
            1);
  EXPECT_EQ(QueryInt(*db, "select count(*) from columnmappings where columnfilter = ''"), 1);
  EXPECT_EQ(QueryInt(*db, "select PrintModeQuality + PrintModeHeight + Negative from fontsettings"),
            0);

  // A second run finds everything current and leaves the file as it is.
  db.reset();
  // The file is closed before reading so its bytes are final; reopening, EnsureSequenceTable and
  // the check must then write nothing.
  const std::string bytes = test::ReadFile(Path());
  db = test::OpenConnection(dir_.str(), "hnx.sqb");
  db->EnsureSequenceTable();
  EXPECT_TRUE(DatabaseStructureIsCurrent(*db));
  db.reset();
  EXPECT_EQ(test::ReadFile(Path()), bytes);
}

TEST_F(UpgradeTest, AFileWithSomeColumnsGetsOnlyTheMissingOnes) {
  auto db = CreateOldestDatabase(dir_.str(), "hnx.sqb");
  db->ExecSQL("alter table fontsettings add column PrintModeQuality int");
  db->ExecSQL("insert into fontsettings (MainID, PrintModeQuality) values (1, 3)");
  CreateSQLTable(*db, "fontsettings");
  EXPECT_EQ(QueryInt(*db, "select PrintModeQuality from fontsettings"), 3);
  EXPECT_EQ(db->GetTableStructureVersion("fontsettings"), 4000);
}

TEST_F(UpgradeTest, AStructureVersionWithARemainderIsNeverCurrent) {
  auto db = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
  // 3005 is not a whole step, so the check fails even though 3000 is machines' last step.
  db->ExecSQL("update sequenznummern set StructureVersion = 3005 where TableName = 'machines'");
  EXPECT_FALSE(DatabaseStructureIsCurrent(*db));
}

TEST_F(UpgradeTest, AFailingStepLeavesTheFileByteForByte) {
  {
    auto db = CreateOldestDatabase(dir_.str(), "hnx.sqb");
    db->ExecSQL("insert into machines (MainID, MachineName) values (1001, 'm')");
    // An index holding the name of a table the upgrade creates last.
    db->ExecSQL("create index keyvaluelistinventory on machines (MachineName)");
  }
  const std::string before = test::ReadFile(Path());
  auto db = test::OpenConnection(dir_.str(), "hnx.sqb");
  // The failure surfaces as the SQLite error, with no transaction and no count left behind.
  EXPECT_THROW(UpgradeDatabaseStructure(*db), EDBSQLiteError);
  EXPECT_FALSE(db->SQLiteInTransaction());
  EXPECT_EQ(db->TransactionCount, 0);
  db.reset();
  EXPECT_EQ(test::ReadFile(Path()), before);
  // No rollback journal is left beside the file.
  EXPECT_FALSE(std::filesystem::exists(Path() + "-journal"));
}

TEST_F(UpgradeTest, AMissingTableWithoutStepsStopsTheUpgrade) {
  auto db = CreateOldestDatabase(dir_.str(), "hnx.sqb");
  db->ExecSQL("drop table crimpcontacts");
  try {
    // crimpcontacts has no steps to create it from, so the upgrade stops with this error text.
    UpgradeDatabaseStructure(*db);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "CreateSQLTable (aConnection, GetBaseTable4ID) - Nicht implementiert!!!!");
  }
  // machines has not gained its step column either.
  EXPECT_FALSE(db->FieldExists("AllowCommaFNames", "machines"));
}

TEST_F(UpgradeTest, PrepareTablesCreatesOnlyMissingTables) {
  auto db = CreateOldestDatabase(dir_.str(), "hnx.sqb");
  db->ExecSQL("insert into machines (MainID) values (1)");
  std::vector<std::string> scripts;
  // PrepareTables calls back only for tables it has to create. None is missing on the oldest file,
  // so the callback never runs, the row stays and the sequence table keeps its six rows.
  PrepareTables(*db,
                [&](const std::string& table, const std::string&) { scripts.push_back(table); });
  EXPECT_TRUE(scripts.empty());
  EXPECT_EQ(QueryInt(*db, "select count(*) from machines"), 1);
  EXPECT_EQ(QueryInt(*db, "select count(*) from sequenznummern"), 6);
}

}  // namespace
}  // namespace hnx

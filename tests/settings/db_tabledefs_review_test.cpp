// Review tests of the table definitions: the tables a fresh file gets, column
// by column with their SQL types, and what each structure step adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "settings/db_tabledefs.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::QueryValue;
using test::TempDir;

// SQLite hands back the standard type names in its own spelling ("INT").
std::string TypeText(const TFieldValue& type) {
  std::string text = std::get<std::string>(type);
  // Passing through unsigned char keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "Name type" of every column in table order, joined by ",".
std::string Layout(TDBSQLiteConnection& db, const std::string& table) {
  auto q = db.CreateQuery("select name, type from pragma_table_info(:t) order by cid");
  q->SetParam("t", table);
  q->Open();
  std::string text;
  for (q->First(); !q->Eof(); q->Next()) {
    if (!text.empty()) text += ",";
    text += std::get<std::string>(q->Value(0)) + " " + TypeText(q->Value(1));
  }
  return text;
}

// A file in the oldest structure has these six tables, each with exactly these columns in this
// order and type and each recorded at structure 1000; the two key-value tables are not there yet.
TEST(TableDefsReview, AFreshFileHasTheTablesOfTheOldSettingsFiles) {
  TempDir dir;
  auto db = test::CreateOldestDatabase(dir.str(), "hnx.sqb");
  const std::pair<const char*, const char*> tables[] = {
      {"machines",
       "MainID int,MachineID int,MachineName varchar (50),BaseDir varchar (512),DefaultArticle "
       "varchar (50),ExportClass varchar (100),ImportDir varchar (512),DefaultFilemask varchar "
       "(50),AutoOverwriteList int,AutoOverwriteWire int,AutoDelWirelen0 int,AcceptEmptyStrip "
       "int,MachineType int,AllowSubdirs int,AllowMachineSpecificFields int,AllowSlit "
       "int,EncoderCircum int,EncoderPulses int,EncoderPhasen int,PartialStrip int,PartialGap "
       "int,HalfStrip int,MinUsageLimit int,PreDevName varchar (20),PreDevType int,PreNeedStop "
       "int,PreDevDist int,PreWaitTime int,PreRestTime int,PreDelay int,PrePulseLen "
       "int,PreSignalPulse int,PreAnswerPulse int,FontSetting varchar (20),NoJobFile "
       "int,JobkeyDeleteStart int,ArtNoIsPos int,WpcsUtf8 int,DirectFontAssign int"},
      {"convertschemes",
       "MainID int,REFID int,EXPORTTYPE varchar (50),TABLETYPE varchar (50),TABLEINDEX "
       "int,HEADERROW int,COLUMNCOUNT int,DEFAULTKABEL varchar (255),TABLENAME varchar "
       "(50),LFREADNAME varchar (50),LFREADPARAMS varchar (255),LFPROCESSNAME varchar "
       "(50),LFPROCESSPARAMS varchar (255),LFWRITENAME varchar (50),LFWRITEPARAMS varchar "
       "(255),SPLITFILTERNAME varchar (50),SPLITFILTERPARAMS varchar (255),WFREADNAME varchar "
       "(50),WFREADPARAMS varchar (255),WFPROCESSNAME varchar (50),WFPROCESSPARAMS varchar "
       "(255),WFWRITENAME varchar (50),WFWRITEPARAMS varchar (255),TreeMode int,SeqStop "
       "int,Multiplier int,MaxSequence int,MaterialnameGeneration int"},
      {"columnmappings",
       "MainID int,RefID int,SRCFIELD varchar (100),DESTFIELD varchar (100),DESTFIELDDISPLAYNAME "
       "varchar (100),SRCFIELDNO int"},
      {"prtoptions",
       "MainID int,RefID int,OptionId varchar (20),posA1 int,posA2 int,posA3 int,posB1 "
       "int,posB2 int,posB3 int,distM int,mulAE int,T2asT1 int,AEasT1T2 int,MasT1T2 "
       "int,TCOMPasT2T1 int,invTxt int,sepAE varchar (20),sepM varchar (20),checkPos "
       "int,useStdLayout int"},
      {"fontsettings",
       "MainID int,FontId varchar (20),Font int,Bold int,Width int,Color int,KeyValue varchar "
       "(20)"},
      {"crimpcontacts",
       "MainID int,ContactName varchar (255),StripLength float,TearLength float,TextDistance "
       "float,MachineTypeID int,MachineAllowed int,MachineCrimp int,MaterialID int"},
  };
  for (const auto& [table, layout] : tables) {
    EXPECT_EQ(Layout(*db, table), layout) << table;
    // Every table of the oldest file starts at step 1000.
    EXPECT_EQ(db->GetTableStructureVersion(table), 1000) << table;
  }
  // The defaults of the old files' fields.
  db->ExecSQL("insert into machines (MainID) values (1)");
  db->ExecSQL("insert into convertschemes (MainID) values (1)");
  EXPECT_EQ(std::get<std::string>(QueryValue(*db, "select DefaultFilemask from machines")),
            "*.xls");
  EXPECT_EQ(QueryInt(*db, "select EncoderCircum from machines"), 125);
  EXPECT_EQ(QueryInt(*db, "select EncoderPhasen from machines"), 2);
  EXPECT_EQ(QueryInt(*db, "select MaxSequence from convertschemes"), 50);
  EXPECT_FALSE(db->CheckTableExists("keyvaluelist"));
  EXPECT_FALSE(db->CheckTableExists("keyvaluelistinventory"));
}

// Every column the steps add must carry its declared type and, on rows that existed before the
// upgrade, its fill value.
TEST(TableDefsReview, EachStepAddsItsColumnsWithTypeAndFill) {
  TempDir dir;
  auto db = test::CreateOldestDatabase(dir.str(), "hnx.sqb");
  // One row per table, so each fill query below reads exactly that row.
  for (const char* table : {"machines", "convertschemes", "columnmappings", "fontsettings"})
    db->ExecSQL(std::string("insert into ") + table + " (MainID) values (1)");
  UpgradeDatabaseStructure(*db);

  struct Case {
    const char* table;
    const char* column;
    const char* type;
    const char* fill;  // typeof and value of the fill on the existing row
  };
  // "text " is the empty string: a null fill would make the whole concatenation null instead of a
  // type and a value.
  const Case cases[] = {
      {"machines", "AllowCommaFNames", "int", "integer 0"},
      {"machines", "TopWinBeyond14x", "int", "integer 0"},
      {"convertschemes", "WFMaterialNameParams", "varchar (255)", "text "},
      {"convertschemes", "WFMaterialName", "varchar (50)", "text "},
      {"convertschemes", "NumInsulations", "int", "integer 1"},
      {"convertschemes", "OuterStripAndSlit", "int", "integer 0"},
      {"columnmappings", "columnfilter", "varchar (50)", "text "},
      {"fontsettings", "PrintModeQuality", "int", "integer 0"},
      {"fontsettings", "PrintModeHeight", "int", "integer 0"},
      {"fontsettings", "Negative", "int", "integer 0"},
  };
  for (const Case& c : cases) {
    auto q = db->CreateQuery("select type from pragma_table_info(:t) where name = :c");
    q->SetParam("t", std::string(c.table));
    q->SetParam("c", std::string(c.column));
    q->Open();
    // A missing column stops this case, since the type and fill queries below need it.
    ASSERT_FALSE(q->Eof()) << c.table << "." << c.column;
    EXPECT_EQ(TypeText(q->Value(0)), c.type) << c.column;
    // SqlIdentifier double-quotes the name, so the query reads like select typeof("Negative") || '
    // ' || "Negative" from fontsettings.
    const std::string column = SqlIdentifier(c.column);
    EXPECT_EQ(std::get<std::string>(QueryValue(*db, "select typeof(" + column + ") || ' ' || " +
                                                        column + " from " + c.table)),
              c.fill)
        << c.column;
  }
  // The tables the main program creates: their counters start like every other.
  for (const char* table : {"keyvaluelist", "keyvaluelistinventory"}) {
    // These tables are new to the file after the upgrade. Their rows start at structure 1000 and
    // counter 1000, so the first ID is 1001.
    EXPECT_EQ(db->GetTableStructureVersion(table), 1000) << table;
    EXPECT_EQ(db->GetNextID(table, 1, true), 1001) << table;
  }
  EXPECT_EQ(db->GetTableStructureVersion("prtoptions"), 1000);  // no steps of its own
}

// The file already holds the newer column, with a value of 2 in its row.
TEST(TableDefsReview, AnUpgradeStepOnAFileWithTheNewerColumnOnlyAddsTheOlderOne) {
  TempDir dir;
  auto db = test::CreateOldestDatabase(dir.str(), "hnx.sqb");
  db->ExecSQL("alter table machines add column TopWinBeyond14x int");
  db->ExecSQL("insert into machines (MainID, TopWinBeyond14x) values (1, 2)");
  // CreateSQLTable upgrades one table: it must keep the value 2 and add only the missing column,
  // filled with 0.
  CreateSQLTable(*db, "machines");
  EXPECT_EQ(QueryInt(*db, "select TopWinBeyond14x from machines"), 2);
  EXPECT_EQ(QueryInt(*db, "select AllowCommaFNames from machines"), 0);
  // Only step 2000 was applied and recorded.
  EXPECT_EQ(db->GetTableStructureVersion("machines"), 2000);
}

}  // namespace
}  // namespace hnx

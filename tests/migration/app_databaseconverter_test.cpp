/*
 * Checks the migration that copies old XML settings files from a data directory into the program's
 * database file hnx.sqb. These files hold machines, convert schemes with column mappings and print
 * options, font settings and crimp contacts. MigrationDir provides a temporary data directory
 * filled with fixture files. Migrate runs one ConvertAll on it, and OpenMain opens the result
 * through TAppDataManager as the main program would. The tests check values read back through the
 * main program, id blocks, floats under a comma decimal separator, a repeated run, a first-start
 * database, rewriting of an old machines layout, where scripts are written, and that any failure
 * leaves no database or a database as it was.
 */
#include "migration/app_databaseconverter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "exporters/textlayout_options.h"
#include "foundation/hnx_format.h"
#include "migration/datapacket.h"
#include "migration/migration_connection.h"
#include "migration/migration_modules.h"
#include "migration/migration_program.h"
#include "migration_test_util.h"
#include "model/mappings.h"
#include "platform/os_syspath.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_machines.h"

namespace hnx {
namespace {

using migration::InitMigrationProgram;
using migration::TAppDatabaseConverter;
using migration::TMigrationResult;

using test::CountRows;
using test::DumpDatabase;
using test::MigrationDir;
using test::ReadFile;

class MigrationTest : public ::testing::Test {
 protected:
  // Runs before every test so that each conversion starts from a freshly set-up migration program.
  void SetUp() override { InitMigrationProgram(); }

  // A new converter is built on each call, so calling Migrate twice on one directory gives two
  // independent runs.
  static TMigrationResult Migrate(const MigrationDir& dir) {
    TAppDatabaseConverter converter(dir.Dir());
    return converter.ConvertAll();
  }

  // The main program on the migrated file: structure upgrade, all modules open.
  static std::unique_ptr<TAppDataManager> OpenMain(const MigrationDir& dir) {
    auto dm = std::make_unique<TAppDataManager>();
    dm->SetDataDirectory(dir.Dir());
    dm->SetDatabaseFileName("hnx.sqb");
    dm->OpenAll(true);
    return dm;
  }
};

// X-macro listing every TMachineSettings field that ExpectMachine compares; a field missing here
// is never checked.
#define MACHINE_FIELDS(X)                                                                       \
  X(MachineID)                                                                                  \
  X(MachineName)                                                                                \
  X(BaseDir)                                                                                    \
  X(DefaultArticle)                                                                             \
  X(ExportClass) X(ImportDir) X(DefaultFilemask) X(AutoOverwriteList) X(AutoOverwriteWire)      \
      X(AutoDelWirelen0) X(AcceptEmptyStrip) X(MachineType) X(AllowSubdirs)                     \
          X(AllowMachineSpecificFields) X(AllowSlit) X(EncoderCircum) X(EncoderPulses)          \
              X(EncoderPhasen) X(PartialStrip) X(PartialGap) X(HalfStrip) X(MinUsageLimit)      \
                  X(PreDevName) X(PreDevType) X(PreNeedStop) X(PreDevDist) X(PreWaitTime)       \
                      X(PreRestTime) X(PreDelay) X(PrePulseLen) X(PreSignalPulse)               \
                          X(PreAnswerPulse) X(FontSetting) X(NoJobFile) X(JobkeyDeleteStart)    \
                              X(ArtNoIsPos) X(WpcsUtf8) X(DirectFontAssign) X(AllowCommaFNames) \
                                  X(TopWinBeyond14x)

// FindMachine makes the named machine current, and CurrentMachine copies it. A missing machine
// ends only this helper, not the calling test. Each field mismatch is reported with the machine
// name and the field name.
void ExpectMachine(TDBMachines& machines, const TMachineSettings& expected) {
  ASSERT_TRUE(machines.FindMachine(expected.MachineName)) << expected.MachineName;
  const TMachineSettings actual = machines.CurrentMachine();
#define CHECK_FIELD(name) \
  EXPECT_EQ(actual.name, expected.name) << expected.MachineName << ": " #name;
  MACHINE_FIELDS(CHECK_FIELD)
#undef CHECK_FIELD
}

TEST_F(MigrationTest, OldFilesReadBackThroughTheMainProgram) {
  MigrationDir dir;
  dir.PutAll();
  const TMigrationResult result = Migrate(dir);
  EXPECT_FALSE(result.AlreadyMigrated);
  // Expected in this order; the 4 column mappings are 3 from the first scheme and 1 from the
  // second.
  const std::vector<std::pair<std::string, int>> rows = {
      {"machines", 2},   {"convertschemes", 2}, {"columnmappings", 4},
      {"prtoptions", 1}, {"fontsettings", 2},   {"crimpcontacts", 3}};
  EXPECT_EQ(result.RowsPerTable, rows);

  auto dm = OpenMain(dir);
  ASSERT_EQ(dm->Machines->RecordSet().RecordCount(), 2);
  // Fields left unset keep the defaults of TMachineSettings, so the stored machine must have those
  // defaults too.
  TMachineSettings kappa;
  kappa.MachineID = 1;
  kappa.MachineName = "Kappa 225 S\xE4ge";
  kappa.BaseDir = "C:\\Kappa\\Jobs\\";
  kappa.DefaultArticle = "C:\\Kappa\\job\\muster.job";
  kappa.ExportClass = "TExportKappa225";
  kappa.ImportDir = "C:\\Listen\\";
  kappa.DefaultFilemask = "*.xls;*.csv";
  // The chained assignment sets all four flags to true.
  kappa.AutoOverwriteList = kappa.AutoDelWirelen0 = kappa.AllowSubdirs = kappa.AllowSlit = true;
  kappa.MachineType = 1;
  kappa.EncoderCircum = 125;
  kappa.EncoderPulses = 2000;
  kappa.EncoderPhasen = 2;
  kappa.PartialStrip = 3;
  kappa.PartialGap = 2;
  kappa.HalfStrip = 1;
  kappa.MinUsageLimit = 15;
  kappa.PreDevName = "Inkjet 1";
  kappa.PreDevType = 2;
  kappa.PreDevDist = 350;
  kappa.PreWaitTime = 20;
  kappa.PreRestTime = 5;
  kappa.PreDelay = 7;
  kappa.PrePulseLen = 40;
  kappa.PreSignalPulse = 3;
  kappa.PreAnswerPulse = 1;
  kappa.FontSetting = "5x5";
  kappa.JobkeyDeleteStart = kappa.WpcsUtf8 = true;
  ExpectMachine(*dm->Machines, kappa);

  TMachineSettings wpcs;
  wpcs.MachineID = 2;
  wpcs.MachineName = "WPCS Alpha";
  wpcs.BaseDir = "\\\\server\\wpcs\\";
  wpcs.ExportClass = "TExportWpcsAlpha";
  wpcs.DefaultFilemask = "*.xls";
  wpcs.AutoOverwriteWire = wpcs.AcceptEmptyStrip = wpcs.AllowMachineSpecificFields = true;
  wpcs.MachineType = 4;
  wpcs.EncoderCircum = 100;
  wpcs.EncoderPulses = 1000;
  wpcs.EncoderPhasen = 1;
  wpcs.PreNeedStop = wpcs.NoJobFile = wpcs.ArtNoIsPos = wpcs.DirectFontAssign = true;
  ExpectMachine(*dm->Machines, wpcs);

  // Schemes with their mappings and print options, as a conversion loads them.
  TFieldMap map;
  int32_t maxSequence = 0;
  TTextLayoutOptions layout;
  TDBConvertSchemes& schemes = *dm->ConvertSchemes;
  // LoadScheme fills map, maxSequence and layout for the named scheme and leaves the scheme's
  // record current in RecordSet.
  ASSERT_TRUE(schemes.LoadScheme("Kunde M\xFCller & S\xF6hne", map, nullptr, maxSequence, &layout));
  EXPECT_EQ(map.HeaderRow, 2);
  EXPECT_EQ(map.HeaderHash, -1234567890);
  EXPECT_EQ(maxSequence, 40);
  EXPECT_EQ(map.FilterDef(6).ClassName, "TSplitMaxWires");
  EXPECT_EQ(map.FilterDef(6).Parameters, "MAX=50");
  EXPECT_EQ(map.FilterDef(4).ClassName, "TFilterColor");
  EXPECT_EQ(map.FilterDef(4).Parameters, "LIST=colors_long;MODE=1");
  // Mappings must come back in this order, each with its source name, target field and column
  // index.
  ASSERT_EQ(map.MappingCount(), 3);
  const struct {
    const char* source;
    const char* target;
    int column;
  } mappings[] = {
      {"Artikel", "ARTICLENO", 0}, {"L\xE4nge [mm]", "CUTLENGTH", 3}, {"Leitung", "WIRETYPE", 5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(map.Mapping(i).SourceName, mappings[i].source);
    EXPECT_EQ(map.Mapping(i).TargetName, mappings[i].target);
    EXPECT_EQ(map.Mapping(i).ColumnIndex, mappings[i].column);
  }
  // Fields not carried by the map are read from the record that LoadScheme made current.
  const TRecordSet& scheme = schemes.RecordSet();
  EXPECT_EQ(scheme.FieldByName("EXPORTTYPE").AsString(), "TExportKappa225");
  EXPECT_EQ(scheme.FieldByName("TABLETYPE").AsString(), "Excel");
  EXPECT_EQ(scheme.FieldByName("COLUMNCOUNT").AsInteger(), 12);
  EXPECT_EQ(scheme.FieldByName("TreeMode").AsInteger(), 1);
  EXPECT_EQ(scheme.FieldByName("SeqStop").AsInteger(), 0);
  EXPECT_EQ(scheme.FieldByName("Multiplier").AsInteger(), 2);
  EXPECT_EQ(scheme.FieldByName("MaterialnameGeneration").AsInteger(), 3);
  EXPECT_EQ(layout.TextsPerEnd, 2);
  EXPECT_EQ(layout.FirstDistance, 25);
  EXPECT_EQ(layout.TextGap, 35);
  EXPECT_EQ(layout.ContinuousDistance, 45);
  EXPECT_TRUE(layout.SidesFromBoth);
  EXPECT_FALSE(layout.ContinuousFromSides);
  EXPECT_EQ(layout.SepSides, " / ");
  EXPECT_EQ(layout.SepContinuous, "");
  EXPECT_TRUE(layout.InvertSide1);
  EXPECT_FALSE(layout.InvertSide2);
  EXPECT_TRUE(layout.CheckPositions);
  EXPECT_FALSE(layout.UseStdLayout);
  EXPECT_TRUE(layout.MiddleTextFlag);
  EXPECT_TRUE(layout.ShiftByStrip);

  // The same map and layout are reused; a count of 1 shows that loading replaces the earlier
  // mappings rather than adding to them.
  ASSERT_TRUE(schemes.LoadScheme("Einfach", map, nullptr, maxSequence, &layout));
  ASSERT_EQ(map.MappingCount(), 1);
  EXPECT_EQ(map.Mapping(0).TargetName, "POSNO");
  EXPECT_EQ(maxSequence, 50);

  // Floats arrive exactly as written in the old file.
  TDBCrimpContact& contacts = *dm->CrimpContacts;
  ASSERT_TRUE(contacts.FindContact("AMP 0-123456-1"));
  EXPECT_EQ(contacts.StripLength(), 4.5);
  EXPECT_EQ(contacts.TearLength(), 2.25);
  EXPECT_EQ(contacts.TextDistance(), 20.0);
  EXPECT_TRUE(contacts.MachineAllowed());
  ASSERT_TRUE(contacts.FindContact("Stecker \xE4\xF6\xFC"));
  EXPECT_EQ(contacts.StripLength(), 0.1);
  EXPECT_EQ(contacts.TearLength(), 3.3333333333333335);
  EXPECT_EQ(contacts.TextDistance(), 1000.0);
  EXPECT_FALSE(contacts.MachineAllowed());
  // A contact with no values in the old file is still copied.
  EXPECT_TRUE(contacts.FindContact("Ohne Werte"));

  TDBFontSettings& fonts = *dm->FontSettings;
  TFieldFontSettings font;
  ASSERT_TRUE(fonts.FindFontSettings("*", font));
  EXPECT_EQ(font.FontIndex, 0);
  EXPECT_FALSE(font.Bold);
  EXPECT_EQ(font.CharWidth, 200);
  EXPECT_EQ(font.InkColour, 0);
  ASSERT_TRUE(fonts.FindFontSettings("GROSS", font));
  EXPECT_EQ(font.FontIndex, 2);
  EXPECT_TRUE(font.Bold);
  EXPECT_EQ(font.CharWidth, 250);
  EXPECT_EQ(font.InkColour, 1);
}

// Each table numbers its new rows from 1001, and each mapping's RefID is its scheme's MainID. For
// example, the first scheme's three mappings get 1001 to 1003 with RefID 1001, and the second
// scheme's one mapping gets 1004 with RefID 1002.
TEST_F(MigrationTest, NewIdsFromOneBlockPerTableAndChildrenPointAtTheirScheme) {
  MigrationDir dir;
  dir.PutAll();
  Migrate(dir);
  auto c = test::OpenDatabase(dir.Dir());
  auto q = c->CreateQuery(
      "select s.TABLENAME, m.MainID, m.RefID from columnmappings m join convertschemes s on "
      "s.MainID = m.RefID "
      "order by m.MainID");
  q->Open();
  std::string rows;
  for (q->First(); !q->Eof(); q->Next())
    rows += ValueToText(q->Value(0)) + ":" + ValueToText(q->Value(1)) + ":" +
            ValueToText(q->Value(2)) + " ";
  EXPECT_EQ(rows,
            "Kunde M\xFCller & S\xF6hne:1001:1001 Kunde M\xFCller & S\xF6hne:1002:1001 "
            "Kunde M\xFCller & S\xF6hne:1003:1001 Einfach:1004:1002 ");
  EXPECT_EQ(CountRows(dir.Dir(), "prtoptions where RefID = 1001"), 1);
  // No mapping may keep the placeholder RefID -1; the insert script writes mappings with it and
  // then updates them to their scheme's id.
  EXPECT_EQ(CountRows(dir.Dir(), "columnmappings where RefID = -1"), 0);
  // NextID holds the last id given out, which is 1000 plus the table's row count; for example, 4
  // mappings give 1004 and 1 print option gives 1001.
  for (const auto& [table, next] :
       std::vector<std::pair<std::string, int>>{{"machines", 1002},
                                                {"convertschemes", 1002},
                                                {"columnmappings", 1004},
                                                {"prtoptions", 1001},
                                                {"fontsettings", 1002},
                                                {"crimpcontacts", 1003}}) {
    auto s =
        c->CreateQuery("select NextID, StructureVersion from sequenznummern where TableName = :t");
    s->SetParam("t", table);
    s->Open();
    ASSERT_EQ(s->RecordCount(), 1) << table;
    EXPECT_EQ(ValueToText(s->Value(0)), std::to_string(next)) << table;
    EXPECT_EQ(ValueToText(s->Value(1)), "1000") << table;
  }
}

TEST_F(MigrationTest, FloatsAreStoredAsNumbersWhateverTheNumberFormat) {
  MigrationDir dir;
  dir.PutAll();
  const TFormatSettings saved = FormatSettings();
  // A comma separator during the run must not turn stored floats into text or change their value.
  FormatSettings().DecimalSeparator = ',';
  Migrate(dir);
  FormatSettings() = saved;
  auto c = test::OpenDatabase(dir.Dir());
  auto q = c->CreateQuery(
      "select typeof(StripLength), StripLength from crimpcontacts where ContactName = :n");
  q->SetParam("n", std::string("AMP 0-123456-1"));
  q->Open();
  // typeof reports the storage class, so "real" means the value was stored as a number and not as
  // a string.
  EXPECT_EQ(ValueToText(q->Value(0)), "real");
  EXPECT_EQ(std::get<double>(q->Value(1)), 4.5);
}

// A second run after the main program has opened the file inserts no rows, reports the fixed
// already-migrated text, and leaves a dump of the database unchanged.
TEST_F(MigrationTest, SecondRunInsertsNothingAndSaysSo) {
  MigrationDir dir;
  dir.PutAll();
  Migrate(dir);
  OpenMain(dir);  // the main program has upgraded the file in between
  const std::string before = DumpDatabase(dir.Dir());
  const TMigrationResult second = Migrate(dir);
  EXPECT_TRUE(second.AlreadyMigrated);
  EXPECT_TRUE(second.RowsPerTable.empty());
  EXPECT_EQ(migration::SummaryText(second), migration::kAlreadyMigratedText);
  EXPECT_EQ(DumpDatabase(dir.Dir()), before);
  EXPECT_EQ(OpenMain(dir)->Machines->RecordSet().RecordCount(), 2);
}

// The main program started before the migration: the machine "Standard" of
// its first start is all the tables hold, which counts as empty. A database
// the user has worked with is not touched.
TEST_F(MigrationTest, AfterAFirstStartOfTheMainProgramTheOldSettingsAreCopied) {
  MigrationDir dir;
  OpenMain(dir);  // creates the database with its "Standard" machine
  dir.PutAll();
  const TMigrationResult result = Migrate(dir);
  EXPECT_FALSE(result.AlreadyMigrated);
  // Only the first-start machine was present, so it is replaced and the summary lists the copied
  // counts.
  EXPECT_TRUE(result.ReplacedFirstStartMachine);
  EXPECT_NE(migration::SummaryText(result).find("machines 2, convertschemes 2"), std::string::npos)
      << migration::SummaryText(result);
  {
    // Scoped so that this data manager is destroyed before the direct queries below open the file.
    auto dm = OpenMain(dir);
    EXPECT_EQ(dm->Machines->RecordSet().RecordCount(), 2);
    EXPECT_FALSE(dm->Machines->FindMachine("Standard"));
    EXPECT_TRUE(dm->Machines->FindMachine("WPCS Alpha"));
  }
  // Columns that later structures added have the values their steps give.
  EXPECT_EQ(test::QueryCount(dir.Dir(),
                             "select count(*) from convertschemes where NumInsulations is null or "
                             "OuterStripAndSlit is null or WFMaterialName is null"),
            0);
  // Both copied schemes get NumInsulations = 1 from the structure upgrade.
  EXPECT_EQ(test::QueryCount(dir.Dir(), "select count(*) from convertschemes where NumInsulations = 1"), 2);
  EXPECT_EQ(test::QueryCount(dir.Dir(), "select count(*) from machines where TopWinBeyond14x is null"), 0);
  // After the copy, a further run counts the database as already migrated.
  EXPECT_TRUE(Migrate(dir).AlreadyMigrated);

  // A renamed default machine is the user's own: nothing is copied over it.
  MigrationDir used;
  OpenMain(used);
  // Renaming the default machine makes the database count as used.
  test::OpenDatabase(used.Dir())->ExecSQL("update machines set MachineName = 'Halle 3'");
  used.PutAll();
  EXPECT_TRUE(Migrate(used).AlreadyMigrated);
  // The used database still holds only its one machine after the attempted run.
  EXPECT_EQ(CountRows(used.Dir(), "machines"), 1);
}

// Only a font settings file is present: no schemes are copied, both font settings are, and the
// main program finds a single machine "Standard" with its default values and MainID 1001.
TEST_F(MigrationTest, WithoutOldFilesTheMachineStandardIsCreated) {
  MigrationDir dir;
  dir.Put("fontsettings.xml", "fontsettings.xml");
  Migrate(dir);
  EXPECT_EQ(CountRows(dir.Dir(), "convertschemes"), 0);
  EXPECT_EQ(CountRows(dir.Dir(), "fontsettings"), 2);
  auto dm = OpenMain(dir);
  TDBMachines& machines = *dm->Machines;
  ASSERT_EQ(machines.RecordSet().RecordCount(), 1);
  ASSERT_TRUE(machines.FindMachine("Standard"));
  const TMachineSettings m = machines.CurrentMachine();
  EXPECT_TRUE(m.JobkeyDeleteStart);
  EXPECT_FALSE(m.NoJobFile || m.ArtNoIsPos || m.WpcsUtf8 || m.DirectFontAssign);
  EXPECT_EQ(m.DefaultFilemask, "*.xls");
  EXPECT_EQ(m.EncoderCircum, 125);
  EXPECT_EQ(m.EncoderPhasen, 2);
  EXPECT_EQ(m.MainID, 1001);
}

TEST_F(MigrationTest, MachinesFileInTheOldLayoutIsRewrittenFirst) {
  MigrationDir dir;
  dir.Put("machines_oldlayout.xml", "machines.xml");
  const std::string original = ReadFile(dir.Path("machines.xml"));
  Migrate(dir);
  // The old-layout file is first kept byte for byte as machines.xml.bak.
  EXPECT_EQ(ReadFile(dir.Path("machines.xml.bak")), original);
  const migration::TDataPacket rewritten =
      migration::ReadDataPacket(ReadFile(dir.Path("machines.xml")), "machines.xml");
  // The rewritten file must declare every field in kNewerFlags and keep both machine rows in
  // order.
  for (const char* flag : migration::TDBMachines::kNewerFlags)
    EXPECT_NE(rewritten.FindField(flag), nullptr) << flag;
  ASSERT_EQ(rewritten.Rows.size(), 2u);
  EXPECT_EQ(*rewritten.Rows[0].Find("MachineName"), "Alte Kappa");

  auto dm = OpenMain(dir);
  TMachineSettings old;
  old.MachineID = 1;
  old.MachineName = "Alte Kappa";
  old.BaseDir = "C:\\Kappa\\";
  old.ExportClass = "TExportKappa235";
  old.ImportDir = "C:\\";
  old.DefaultFilemask = "*.csv";
  old.AutoOverwriteList = old.AutoOverwriteWire = old.AcceptEmptyStrip = true;
  old.MachineType = 2;
  old.EncoderCircum = 125;
  old.EncoderPulses = 2000;
  old.EncoderPhasen = 2;
  old.PartialStrip = 4;
  old.PartialGap = 3;
  old.HalfStrip = 2;
  old.MinUsageLimit = 12;
  old.PreDevType = 3;
  old.PreDevDist = 120;
  old.PreWaitTime = 10;
  old.PrePulseLen = 25;
  old.PreAnswerPulse = 2;
  old.FontSetting = "7x5";
  old.JobkeyDeleteStart = true;  // the flags the old file lacks: the values of a new machine
  ExpectMachine(*dm->Machines, old);
  // Machines whose old file lacks the newer flags must still get a value for each of them.
  EXPECT_EQ(test::QueryCount(dir.Dir(),
                             "select count(*) from machines where NoJobFile is null or "
                             "ArtNoIsPos is null or WpcsUtf8 is null or DirectFontAssign is null "
                             "or JobkeyDeleteStart is null"),
            0);
  ASSERT_TRUE(dm->Machines->FindMachine("Zweite"));
  EXPECT_EQ(dm->Machines->CurrentMachine().EncoderPhasen, 0);  // the file's value, not the default
  EXPECT_EQ(dm->Machines->CurrentMachine().EncoderCircum, 80);

  // The rewritten file is read as it is: no second rewrite, no second backup.
  auto connection = test::OpenDatabase(dir.Dir());
  // Loads the rewritten file directly; an empty BackupFileName and no .bak2 file show that it was
  // read without another rewrite.
  migration::TDBMachines again(*connection);
  again.LoadFromXmlFile(dir.Path("machines.xml"));
  EXPECT_TRUE(again.BackupFileName().empty());
  EXPECT_EQ(again.RecordSet().RecordCount(), 2);
  EXPECT_FALSE(FileIsPresent(dir.Path("machines.xml.bak2")));
}

TEST_F(MigrationTest, ScriptsGoToTheDataDirectory) {
  MigrationDir dir;
  dir.PutAll();
  Migrate(dir);
  // rfind with start position 0 can match only at offset 0, so comparing with 0 tests that the
  // text starts with the prefix.
  EXPECT_EQ(ReadFile(dir.Path("machines.sql"))
                .rfind("create table machines( \r\nMainID int,\r\nMachineID int,", 0),
            0u);
  const std::string schemes = ReadFile(dir.Path("convertschemes.sql"));
  EXPECT_NE(schemes.find("create table ColumnMappings (\r\nMainID int, RefID int"),
            std::string::npos);
  // The contact insert uses the new id 1001 and writes the floats with '.', as in 20.0.
  EXPECT_EQ(
      ReadFile(dir.Path("crimpcontacts_insert.sql"))
          .rfind("insert into crimpcontacts(MainID,ContactName,StripLength,TearLength,TextDistance,"
                 "MachineTypeID,MachineAllowed,MachineCrimp,MaterialID) Values (1001,'AMP "
                 "0-123456-1',4.5,2.25,"
                 "20.0,0,1,1,0);",
                 0),
      0u);
  EXPECT_NE(ReadFile(dir.Path("columnmappings_insert.sql"))
                .find("update columnmappings set RefID = 1002 where RefID = -1;"),
            std::string::npos);
  for (const char* script :
       {"machines.sql", "machines_insert.sql", "fontsettings.sql", "prtoptions_insert.sql"}) {
    EXPECT_TRUE(FileIsPresent(dir.Path(script))) << script;
    // Each script must be in the data directory and must not appear in the program directory.
    EXPECT_FALSE(FileIsPresent(ProgramDir() + script)) << script;
  }
}

// A failure while the tables are prepared is reported and nothing of the run stays.
TEST_F(MigrationTest, FailingTableCreationLeavesTheDatabaseAsItWas) {
  MigrationDir dir;
  dir.PutAll();
  // The database is prepared so that creating the migration tables fails; the run must raise a
  // runtime_error that names ColumnMappings.
  test::CreateDatabaseThatRefusesTheTables(dir.Dir());
  const std::string before = DumpDatabase(dir.Dir());
  try {
    Migrate(dir);
    FAIL() << "no error reported";
  } catch (const migration::EMigrationTerminate&) {
    FAIL() << "the database could be opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(
        std::string(e.what()).find("Die Tabellen der Datenbank konnten nicht angelegt werden"),
        std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("ColumnMappings"), std::string::npos) << e.what();
  }
  // A dump equal to the one taken before, and no leftover .tmp script, show that the failed run
  // kept nothing.
  EXPECT_EQ(DumpDatabase(dir.Dir()), before);
  EXPECT_FALSE(FileIsPresent(dir.Path("machines.sql.tmp")));
}

// A table that can not be copied names itself; every other table's rows are gone too.
TEST_F(MigrationTest, FailingCopyKeepsNothing) {
  // Runs once with no database file and once with an existing database holding an unrelated table
  // "kept".
  for (const bool existingFile : {false, true}) {
    MigrationDir dir;
    dir.PutAll();
    std::string fonts = ReadFile(dir.Path("fontsettings.xml"));
    // Replaces the 11 characters of Width="250" with a non-numeric width, so copying stops at the
    // second font record's Width field.
    fonts.replace(fonts.find("Width=\"250\""), 11, "Width=\"breit\"");
    test::WriteFile(dir.Path("fontsettings.xml"), fonts);
    std::string before;
    if (existingFile) {
      test::OpenDatabase(dir.Dir(), true)->ExecSQL("create table kept (x int)");
      before = DumpDatabase(dir.Dir());
    }
    try {
      Migrate(dir);
      FAIL() << "no error reported";
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      // The message must start with the table name followed by the error details, and must name
      // the record and the field.
      EXPECT_EQ(text.rfind("Fehler, Datenbank \xF6"
                           "ffnen: fontsettings , mtError, [mbOK], 0",
                           0),
                0u)
          << text;
      EXPECT_NE(text.find("Datensatz 2, Feld \"Width\""), std::string::npos) << text;
    }
    // An existing database must dump exactly as before; otherwise no database file may be created
    // at all.
    if (existingFile)
      EXPECT_EQ(DumpDatabase(dir.Dir()), before);
    else
      EXPECT_FALSE(FileIsPresent(dir.Path("hnx.sqb")));
  }
}

// Where an old file should be, something that can not be read as one, or
// rows the old program could not have saved: the run names the table, creates
// no database and leaves the old file as it was (reading a pipe would wait
// forever; a folder or a dangling link taken as a missing file, or a value
// the copy can not take, would lose rows).
TEST_F(MigrationTest, BadOldFileIsRefused) {
  // Replaces only the first occurrence of from.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // Each case first removes the fixture file so that something else can take its path.
  const auto remove = [](const std::string& path) { std::filesystem::remove(path); };
  const struct {
    const char* word;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"machines",
       [&](const std::string& path) {
         remove(path);
         std::filesystem::create_directory(path);
       }},
      {"fontsettings",
       [&](const std::string& path) {
         remove(path);
         // A named pipe in place of the file; the run must refuse it instead of blocking on a
         // read.
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       }},
      {"crimpcontact",
       [&](const std::string& path) {
         remove(path);
         // A link to a target that does not exist, so the path exists but cannot be read as a
         // file.
         std::filesystem::create_symlink(path + ".gone", path);
       }},
      {"convertschemes",
       [&](const std::string& path) {
         // Cuts out the first TABLENAME attribute, from its leading space up to its closing quote;
         // 12 is the length of the space, the name, '=' and the opening quote.
         const std::string schemes = ReadFile(path);
         const size_t name = schemes.find(" TABLENAME=\"");
         test::WriteFile(
             path,
             replaced(schemes, schemes.substr(name, schemes.find('"', name + 12) + 1 - name), ""));
       }},
      // The older machines layout, a number field declared and filled as text.
      {"machines",
       [&](const std::string& path) {
         // The older machines layout with MachineType declared as a string field and filled with a
         // word instead of a number.
         std::string old = ReadFile(test::DataPath("migration/machines_oldlayout.xml"));
         old = replaced(old, "<FIELD attrname=\"MachineType\" fieldtype=\"i4\"/>",
                        "<FIELD attrname=\"MachineType\" fieldtype=\"string\" WIDTH=\"10\"/>");
         test::WriteFile(path, replaced(old, "MachineType=\"0\"", "MachineType=\"zwei\""));
       }},
  };
  for (const auto& c : cases) {
    MigrationDir dir;
    dir.PutAll();
    const std::string path = dir.Path(std::string(c.word) + ".xml");
    c.make(path);
    // A directory, pipe or dangling link is not a regular file and is not read, so before stays
    // empty and the content check below is skipped.
    const std::string before =
        std::filesystem::is_regular_file(path) ? ReadFile(path) : std::string();
    try {
      Migrate(dir);
      ADD_FAILURE() << c.word << ": no error reported";
    } catch (const std::runtime_error& e) {
      // The message must start with the common prefix followed by the table's word and " ,".
      EXPECT_EQ(std::string(e.what()).rfind(std::string("Fehler, Datenbank \xF6"
                                                        "ffnen: ") +
                                                c.word + " ,",
                                            0),
                0u)
          << e.what();
    }
    // Every refusal must leave no database file, the old file unchanged where it could be read,
    // and no backup of it.
    EXPECT_FALSE(FileIsPresent(dir.Path("hnx.sqb"))) << c.word;
    if (!before.empty()) {
      EXPECT_EQ(ReadFile(path), before) << c.word;
    }
    EXPECT_FALSE(FileIsPresent(path + ".bak")) << c.word;
  }
}

}  // namespace
}  // namespace hnx

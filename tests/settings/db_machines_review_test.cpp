// Review tests of the machines module: its field list against the table, the
// values of a new row, the running number and the code-field texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/db_machines.h"
#include "settings/db_tabledefs.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

// The program setup's default file mask: 85 characters.
constexpr const char* kDefaultMask =
    "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|Ascii/csv (*.csv)|*.csv|Alle Dateien|*.*";

// Creates only the database and the program folder. Each test opens its own TDBMachines through
// OpenMachines.
class MachinesReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    programDir_ = dir_ / "program";
    std::filesystem::create_directories(programDir_);
  }
  // The context is filled in before OpenModule because opening an empty table creates the
  // "Standard" row, and new rows take their paths, file mask and export class from this context.
  std::unique_ptr<TDBMachines> OpenMachines() {
    auto m = std::make_unique<TDBMachines>(*db_);
    m->NewMachineContext.DataDir = dir_ / "data";
    m->NewMachineContext.ProgramDir = programDir_;
    m->NewMachineContext.DefaultFileMask = kDefaultMask;
    m->NewMachineContext.FirstExportClass = [] { return std::string("TFirstExport"); };
    m->OpenModule(true);
    return m;
  }

  TempDir dir_;
  std::string programDir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
};

TEST_F(MachinesReviewTest, FieldsAreTheColumnsOfTheTableWithTheirSizes) {
  // The field list must match the machines table's current columns one for one, in the same order.
  const auto columns = CurrentColumns(*FindTableDef("machines"));
  const auto fields = TDBMachines::FieldList();
  ASSERT_EQ(fields.size(), columns.size());
  // The string fields and their sizes. Every field not listed here must be an integer.
  const std::pair<const char*, int> strings[] = {
      {"MachineName", 50}, {"BaseDir", 512},    {"DefaultArticle", 50}, {"ExportClass", 100},
      {"ImportDir", 512},  {"DefaultFilemask", 255}, {"PreDevName", 255}, {"FontSetting", 255}};
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].Name, columns[i].Name);
    int size = -1;
    for (const auto& [name, expected] : strings)
      if (fields[i].Name == name) size = expected;
    if (size < 0) {
      EXPECT_EQ(fields[i].DataType, ftInteger) << fields[i].Name;
    } else {
      EXPECT_EQ(fields[i].DataType, ftString) << fields[i].Name;
      EXPECT_EQ(fields[i].Size, size) << fields[i].Name;
    }
  }
  // The first field is the key and takes part in the WHERE clause.
  EXPECT_TRUE(fields[0].InKey && fields[0].InWhere);
}

TEST_F(MachinesReviewTest, ANewMachineTakesTheValuesOfColumnNew) {
  auto machines = OpenMachines();  // creates "Standard"
  machines->Append();
  TRecordSet& set = machines->RecordSet();
  // MachineID is 2 because "Standard" already holds 1. The encoder defaults are 125, 2000 and 2,
  // and AcceptEmptyStrip and JobkeyDeleteStart default to 1.
  const std::pair<const char*, int64_t> ints[] = {
      {"MachineID", 2},          {"MachineType", 0},        {"AutoOverwriteList", 0},
      {"AutoOverwriteWire", 0},  {"AutoDelWirelen0", 0},    {"AcceptEmptyStrip", 1},
      {"AllowSubdirs", 0},       {"AllowMachineSpecificFields", 0},
      {"AllowSlit", 0},          {"EncoderCircum", 125},    {"EncoderPulses", 2000},
      {"EncoderPhasen", 2},      {"PartialStrip", 0},       {"PartialGap", 0},
      {"HalfStrip", 0},          {"MinUsageLimit", 0},      {"PreDevType", 0},
      {"PreNeedStop", 0},        {"PreDevDist", 0},         {"PreWaitTime", 0},
      {"PreRestTime", 0},        {"PreDelay", 0},           {"PrePulseLen", 0},
      {"PreSignalPulse", 0},     {"PreAnswerPulse", 0},     {"NoJobFile", 0},
      {"JobkeyDeleteStart", 1},  {"ArtNoIsPos", 0},         {"WpcsUtf8", 0},
      {"DirectFontAssign", 0},   {"TopWinBeyond14x", 0},
  };
  for (const auto& [field, value] : ints) {
    EXPECT_FALSE(set.FieldByName(field).IsNull()) << field;
    EXPECT_EQ(set.FieldByName(field).AsInteger(), value) << field;
  }
  // BaseDir is the data folder plus "cabledata/". ImportDir is the program folder plus "/" because
  // no Examples folder exists in this test.
  const std::pair<const char*, std::string> texts[] = {
      {"MachineName", "???"},
      {"BaseDir", dir_ / "data/cabledata/"},
      {"DefaultArticle", ""},
      {"ExportClass", "TFirstExport"},
      {"ImportDir", programDir_ + "/"},
      {"DefaultFilemask", kDefaultMask},
      {"PreDevName", ""},
  };
  for (const auto& [field, value] : texts) EXPECT_EQ(set.FieldByName(field).AsString(), value);
  // Not set by a new row; the new row is no row before the save.
  for (const char* field : {"MainID", "FontSetting", "AllowCommaFNames"})
    EXPECT_TRUE(set.FieldByName(field).IsNull()) << field;
  set.Post();
  // MainID is assigned only on Post: 1002, following Standard's 1001.
  EXPECT_EQ(set.FieldByName("MainID").AsInteger(), 1002);
  machines->Append();
  // The next new row counts on from the saved 2, so it gets 3. The Cancel below discards it again.
  EXPECT_EQ(set.FieldByName("MachineID").AsInteger(), 3);
  set.Cancel();
  // Stored whole, though longer than the column's declared 50 characters.
  auto reread = OpenMachines();
  ASSERT_TRUE(reread->FindMachine("???"));
  EXPECT_EQ(reread->CurrentMachine().DefaultFilemask, kDefaultMask);
}

TEST_F(MachinesReviewTest, TheImportFolderIsTheExamplesFolderWhenItExists) {
  // Created before the module opens, so the new "Standard" row already sees it.
  std::filesystem::create_directories(programDir_ + "/Examples");
  auto machines = OpenMachines();
  EXPECT_EQ(machines->CurrentMachine().ImportDir, programDir_ + "/Examples/");
}

TEST_F(MachinesReviewTest, StandardIsCreatedOnlyForAnEmptyTable) {
  // The row is inserted directly with MainID 1500, so the table is not empty when the module
  // opens.
  db_->ExecSQL("insert into machines (MainID, MachineName) values (1500, 'Kappa')");
  auto machines = OpenMachines();
  EXPECT_EQ(machines->RecordSet().RecordCount(), 1);
  EXPECT_FALSE(machines->FindMachine("Standard"));
  // The sequence for machines still reads 1000: neither the directly inserted MainID 1500 nor the
  // open changed it.
  EXPECT_EQ(QueryInt(*db_, "select NextID from sequenznummern where TableName = 'machines'"),
            1000);
}

TEST_F(MachinesReviewTest, CodeTextsInTheirOrderAndUnknownCodes) {
  auto machines = OpenMachines();
  EXPECT_EQ(machines->DeviceTypeTexts,
            (std::vector<std::string>{"OFF", "Position processing", "Inkjet", "Cut"}));
  EXPECT_EQ(machines->AnswerSignalTexts,
            (std::vector<std::string>{"no signal", "Active Low", "Active High"}));
  // The codes index the text lists in order: 0 is "OFF" and 3 is "Cut".
  EXPECT_EQ(machines->DeviceTypeText(3), "Cut");
  EXPECT_EQ(machines->DeviceTypeText(4), "4 - ???");
  EXPECT_EQ(machines->AnswerSignalText(3), "3 - ???");
  EXPECT_EQ(machines->AnswerSignalText(-1), "-1 - ???");
  TRecordSet& set = machines->RecordSet();
  set.Edit();
  set.FieldByName("PreAnswerPulse").SetText("Active Low");
  // SetText accepts only the exact text. A difference in case alone makes it throw.
  EXPECT_THROW(set.FieldByName("PreAnswerPulse").SetText("active low"), std::runtime_error);
  EXPECT_EQ(set.FieldByName("PreAnswerPulse").AsInteger(), 1);  // the refused text changed nothing
  set.Post();
  // After Post the chosen code 1 is what is stored in the table.
  EXPECT_EQ(QueryInt(*db_, "select PreAnswerPulse from machines"), 1);
}

TEST_F(MachinesReviewTest, FindMachineKeepsTheRowWhenNothingMatches) {
  auto machines = OpenMachines();
  machines->Append();
  machines->RecordSet().FieldByName("MachineName").SetAsString("Kappa 240");
  machines->RecordSet().Post();
  // Surrounding blanks and case are ignored, but a partial name (next line) or an empty one does
  // not match.
  ASSERT_TRUE(machines->FindMachine(" KAPPA 240 "));
  EXPECT_FALSE(machines->FindMachine("Kappa"));
  EXPECT_FALSE(machines->FindMachine(""));
  // The failed lookups left the record set on the row the successful one found.
  EXPECT_EQ(machines->CurrentMachine().MachineName, "Kappa 240");
}

}  // namespace
}  // namespace hnx

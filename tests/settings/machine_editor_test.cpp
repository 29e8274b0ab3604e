// The machine editor's rules without a window: what a format enables, how
// the row is loaded and stored, what is refused before saving, and what
// happens when another program holds or changed the machines table.
#include "settings/machine_editor.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/hnx_exceptions.h"
#include "settings/db_machines.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

// Fields that are not named keep the default of the capability struct. Kappa 240 is machine type 3
// with a wire pattern, file name options, slit head and list overwrite.
TExportCapabilities Kappa240() {
  return {.MachineType = 3, .UsesWirePattern = true, .AllowsFileNameOptions = true,
          .SupportsSlitHead = true, .SupportsListOverwrite = true};
}
TExportCapabilities WpcsKappa() {
  return {.MachineType = 4, .IsWpcsFormat = true, .SupportsUtf8 = true};
}
TExportCapabilities EasyNet() { return {.MachineType = 7}; }
TExportCapabilities Excel() {
  return {.MachineType = 0, .AllowsFileNameOptions = true, .SupportsListOverwrite = true};
}

// The order of this list gives the format indices used by SetFormatIndex and FormatIndex: 0 Kappa
// 240, 1 WPCS, 2 EasyNet, 3 Excel.
std::vector<TMachineFormat> Formats() {
  return {{"TKappa240", "Kappa 240", Kappa240()},
          {"TExportWPCSKappa", "WPCS for Kappa", WpcsKappa()},
          {"TEasyNetExport", "EasyNet", EasyNet()},
          {"TExcelExport", "Excel", Excel()}};
}

// Kappa 240 enables file name options, slit head, list overwrite and wire pattern, and shows all
// three pages. WPCS enables only its own options and UTF-8 and hides every page. EasyNet shows
// only the inkjet page. Excel enables file name options and list overwrite and shows the inkjet
// and preprocessing pages. Any rule left out of an expectation is false.
TEST(MachineFormatRulesTest, TheFormatsAnswersEnableControlsAndShowPages) {
  struct Case {
    const char* name;
    TExportCapabilities caps;
    TMachineFormatRules expected;
  } cases[] = {
      {"Kappa 240", Kappa240(),
       {.FileNameOptions = true, .SlitHead = true, .ListOverwrite = true, .WirePattern = true,
        .InkjetPage = true, .KappaTearPage = true, .PreprocessingPage = true}},
      {"WPCS", WpcsKappa(),
       {.WpcsOptions = true, .Utf8 = true, .InkjetPage = false, .KappaTearPage = false,
        .PreprocessingPage = false}},
      {"EasyNet", EasyNet(), {.InkjetPage = true, .PreprocessingPage = false}},
      {"Excel", Excel(),
       {.FileNameOptions = true, .ListOverwrite = true, .InkjetPage = true,
        .PreprocessingPage = true}},
  };
  for (const Case& c : cases) {
    const TMachineFormatRules r = MachineFormatRules(c.caps);
    const TMachineFormatRules& e = c.expected;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.FileNameOptions, e.FileNameOptions);
    EXPECT_EQ(r.SlitHead, e.SlitHead);
    EXPECT_EQ(r.WpcsOptions, e.WpcsOptions);
    EXPECT_EQ(r.Utf8, e.Utf8);
    EXPECT_EQ(r.ListOverwrite, e.ListOverwrite);
    EXPECT_EQ(r.WireOverwrite, e.WireOverwrite);
    EXPECT_EQ(r.WirePattern, e.WirePattern);
    EXPECT_EQ(r.InkjetPage, e.InkjetPage);
    EXPECT_EQ(r.KappaTearPage, e.KappaTearPage);
    EXPECT_EQ(r.PreprocessingPage, e.PreprocessingPage);
  }
}

// Code 1 gives two phases and code 2 gives four. Code 0 and any other value, such as 3 or -1, fall
// back to one phase.
TEST(MachineFormatRulesTest, PhaseButtonOfTheStoredCode) {
  const std::pair<int64_t, TPhaseButton> cases[] = {
      {0, pbOnePhase}, {1, pbTwoPhases}, {2, pbFourPhases}, {3, pbOnePhase}, {-1, pbOnePhase}};
  for (const auto& [code, button] : cases) EXPECT_EQ(PhaseButtonOf(code), button) << code;
}

class MachineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    machines_ = OpenModule(*db_);
  }
  // Each connection gets its own machines module, set up with the data directory and the export
  // class for a new machine, so two modules can stand for two programs.
  std::unique_ptr<TDBMachines> OpenModule(TDBSQLiteConnection& connection) {
    auto m = std::make_unique<TDBMachines>(connection);
    m->NewMachineContext.DataDir = dir_.str();
    m->NewMachineContext.FirstExportClass = [] { return std::string("TKappa240"); };
    m->OpenModule(true);  // "Standard"
    return m;
  }
  // Every row and column of the table, as text.
  std::string Dump() {
    auto q = db_->CreateQuery("select * from machines order by MainID");
    q->Open();
    std::string text;
    for (q->First(); !q->Eof(); q->Next()) {
      for (int c = 0; c < q->FieldCount(); ++c) text += ValueToText(q->Value(c)) + "|";
      text += "\n";
    }
    return text;
  }
  // Reads one column of a machine directly from the database, bypassing the module's loaded rows.
  std::string Stored(const std::string& column, const std::string& machine) {
    return ValueToText(test::QueryValue(
        *db_, "select " + column + " from machines where MachineName = '" + machine + "'"));
  }
  TRecordSet& Set() { return machines_->RecordSet(); }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBMachines> machines_;
};

// The editor reads the row currently in edit. The lowercase class name still finds format 1.
// Stored codes appear as texts, for example PreDevType 2 as "Inkjet", and phase code 1 selects the
// two-phase button.
TEST_F(MachineEditorTest, LoadsTheRowAndFindsItsFormatIgnoringCase) {
  Set().Edit();
  Set().FieldByName("ExportClass").SetAsString("texportwpcskappa");
  Set().FieldByName("PreDevType").SetAsInteger(2);
  Set().FieldByName("EncoderPhasen").SetAsInteger(1);
  TMachineEditor editor(*machines_, Formats());
  EXPECT_FALSE(editor.IsInsert());
  EXPECT_EQ(editor.FormatIndex(), 1);
  EXPECT_TRUE(editor.Rules().WpcsOptions);
  EXPECT_EQ(editor.Value("MachineName"), "Standard");
  EXPECT_EQ(editor.Value("BaseDir"), dir_.str() + "/cabledata/");
  EXPECT_EQ(editor.Value("AcceptEmptyStrip"), "1");
  EXPECT_EQ(editor.Value("AllowSlit"), "0");
  EXPECT_EQ(editor.Value("EncoderCircum"), "125");
  EXPECT_EQ(editor.Value("PreDevType"), "Inkjet");
  EXPECT_EQ(editor.Value("PreAnswerPulse"), "no signal");
  EXPECT_EQ(editor.Value("TopWinBeyond14x"), "0");
  EXPECT_EQ(editor.PhaseButton(), pbTwoPhases);
  editor.Cancel();

  // An unknown class selects the first format.
  Set().Edit();
  // An unknown class selects format 0. Cancel discards the edit, so the database keeps TKappa240.
  Set().FieldByName("ExportClass").SetAsString("TGone");
  TMachineEditor unknown(*machines_, Formats());
  EXPECT_EQ(unknown.FormatIndex(), 0);
  unknown.Cancel();
  EXPECT_EQ(Stored("ExportClass", "Standard"), "TKappa240");
}

// A second machine, "Kappa 240", is added for the uniqueness cases, and every case edits Standard
// with a fresh editor. Numbers must be whole and fit, but blanks around a number and an empty
// number pass. Names compare ignoring case and outer blanks, and 51 characters are too long.
// Device type texts must match an item exactly, including letter case.
TEST_F(MachineEditorTest, ValidationNamesTheFieldAndRefusesWhatCannotBeStored) {
  machines_->Append();
  Set().FieldByName("MachineName").SetAsString("Kappa 240");
  Set().Post();
  struct Case {
    const char* column;
    std::string text;
    const char* problemColumn;  // nullptr: accepted
    std::string message;
  } cases[] = {
      {"MachineName", "  ", "MachineName", "Please fill in the field \"Machine name\"."},
      {"BaseDir", "", "BaseDir", "Please fill in the field \"Output directory\"."},
      {"EncoderPulses", "abc", "EncoderPulses", "\"Signals/revolution\" must be a whole number."},
      {"PreDevDist", "12.5", "PreDevDist", "\"Distance (mm)\" must be a whole number."},
      {"HalfStrip", "99999999999", "HalfStrip", "\"Partial tear (mm)\" must be a whole number."},
      {"PartialGap", " 42 ", nullptr, ""},
      {"PartialGap", "", nullptr, ""},
      {"MachineName", " KAPPA 240 ", "MachineName", "The name is not unique!"},
      {"MachineName", "kappa 240x", nullptr, ""},
      {"MachineName", std::string(51, 'M'), "MachineName", "The name is too long!"},
      {"DefaultArticle", "/home/user/jobs/" + std::string(40, 'j') + ".job", "DefaultArticle",
       "The text of \"Wire pattern\" is too long (at most 50 characters)."},
      {"PreDevType", "inkjet", "PreDevType", "Invalid Preprocess Devicetype"},
      {"PreAnswerPulse", "Active High", nullptr, ""},
  };
  Set().First();  // "Standard"
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.text);
    Set().Edit();
    TMachineEditor editor(*machines_, Formats());
    editor.SetValue(c.column, c.text);
    const auto problem = editor.Validate();
    if (!c.problemColumn) {
      EXPECT_FALSE(problem.has_value()) << problem->Text;
    } else {
      ASSERT_TRUE(problem.has_value());
      EXPECT_EQ(problem->Column, c.problemColumn);
      EXPECT_EQ(problem->Text, c.message);
      // A refused OK saves nothing and keeps the row in editing.
      const std::string before = Dump();
      TMachineEditor::TProblem refused;
      EXPECT_FALSE(editor.Confirm(refused));
      EXPECT_EQ(refused.Text, c.message);
      EXPECT_EQ(Set().State(), dsEdit);
      EXPECT_EQ(Dump(), before);
    }
    editor.Cancel();
  }
  // The machine itself keeps its own name in another case.
  Set().Edit();
  // The row being edited is left out of the name check, so Standard may be renamed to "STANDARD".
  TMachineEditor own(*machines_, Formats());
  own.SetValue("MachineName", "STANDARD");
  EXPECT_FALSE(own.Validate().has_value());
  own.Cancel();
}

TEST_F(MachineEditorTest, ANewMachineIsStoredWithTheFormatsValues) {
  machines_->Append();
  TMachineEditor editor(*machines_, Formats());
  ASSERT_TRUE(editor.IsInsert());
  EXPECT_EQ(editor.Value("MachineName"), "???");
  editor.SetValue("MachineName", "WPCS Linie 3");
  editor.SetValue("BaseDir", "/srv/wpcs");
  editor.SetValue("AllowSlit", "1");      // the new format has no slit head
  editor.SetValue("AllowSubdirs", "1");   // nor file-name options
  editor.SetValue("NoJobFile", "1");
  editor.SetValue("WpcsUtf8", "1");
  editor.SetValue("TopWinBeyond14x", "2");
  editor.SetValue("PreDevType", "Cut");
  editor.SetValue("PreWaitTime", "15");
  editor.SetFormatIndex(1);
  editor.SetPhaseButton(pbFourPhases);
  TMachineEditor::TProblem problem;
  ASSERT_TRUE(editor.Confirm(problem)) << problem.Text;
  EXPECT_EQ(Set().State(), dsBrowse);
  const std::string m = "WPCS Linie 3";
  EXPECT_EQ(Stored("ExportClass", m), "TExportWPCSKappa");
  EXPECT_EQ(Stored("MachineType", m), "4");
  EXPECT_EQ(Stored("BaseDir", m), "/srv/wpcs/");
  EXPECT_EQ(Stored("AllowSlit", m), "0");
  EXPECT_EQ(Stored("AllowSubdirs", m), "0");
  EXPECT_EQ(Stored("NoJobFile", m), "1");
  EXPECT_EQ(Stored("WpcsUtf8", m), "1");
  EXPECT_EQ(Stored("TopWinBeyond14x", m), "2");
  EXPECT_EQ(Stored("PreDevType", m), "3");
  EXPECT_EQ(Stored("PreWaitTime", m), "15");
  EXPECT_EQ(Stored("EncoderPhasen", m), "2");
  EXPECT_EQ(Stored("MachineID", m), "2");
  EXPECT_GT(QueryInt(*db_, "select MainID from machines where MachineName = '" + m + "'"), 1000);
}

// Confirming without a format change stores MachineType 1 and AllowSlit as they were, even though
// Kappa 240 has type 3. A change to Excel stores its class and type 0 and clears AllowSlit, while
// AllowSubdirs stays 1 because Excel has file name options.
TEST_F(MachineEditorTest, AFormatChangeResetsWhatTheFormatLacksAndOnlyThen) {
  // Without a change of format, MachineType and the flags stay as stored.
  Set().Edit();
  Set().FieldByName("MachineType").SetAsInteger(1);
  Set().FieldByName("AllowSlit").SetAsInteger(1);
  Set().Post();
  Set().Edit();
  TMachineEditor same(*machines_, Formats());
  TMachineEditor::TProblem problem;
  ASSERT_TRUE(same.Confirm(problem)) << problem.Text;
  EXPECT_EQ(Stored("MachineType", "Standard"), "1");
  EXPECT_EQ(Stored("AllowSlit", "Standard"), "1");

  // Excel keeps the subdirectory option but has no slit head.
  Set().Edit();
  TMachineEditor excel(*machines_, Formats());
  excel.SetValue("AllowSubdirs", "1");
  excel.SetFormatIndex(3);
  ASSERT_TRUE(excel.Confirm(problem)) << problem.Text;
  EXPECT_EQ(Stored("ExportClass", "Standard"), "TExcelExport");
  EXPECT_EQ(Stored("MachineType", "Standard"), "0");
  EXPECT_EQ(Stored("AllowSlit", "Standard"), "0");
  EXPECT_EQ(Stored("AllowSubdirs", "Standard"), "1");
}

TEST_F(MachineEditorTest, CancelAfterEditsOnEveryPageChangesNothing) {
  machines_->Append();
  Set().FieldByName("MachineName").SetAsString("Zweite");
  Set().Post();
  const std::string before = Dump();
  Set().First();
  Set().Edit();
  TMachineEditor editor(*machines_, Formats());
  // Every listed field is given a valid new value of its kind, and flags are toggled, so each page
  // of the editor carries a change before Cancel.
  for (const TMachineEditorField& f : MachineEditorFields()) {
    switch (f.Kind) {
      case TMachineValueKind::Flag: editor.SetValue(f.Column, editor.Value(f.Column) == "1" ? "0" : "1"); break;
      case TMachineValueKind::Number: editor.SetValue(f.Column, "7"); break;
      case TMachineValueKind::DeviceType: editor.SetValue(f.Column, "Cut"); break;
      case TMachineValueKind::AnswerSignal: editor.SetValue(f.Column, "Active High"); break;
      case TMachineValueKind::WpcsVersion: editor.SetValue(f.Column, "1"); break;
      default: editor.SetValue(f.Column, "x"); break;
    }
  }
  editor.SetFormatIndex(2);
  editor.SetPhaseButton(pbOnePhase);
  // Cancel must return the record set to browse with nothing pending and the table unchanged.
  editor.Cancel();
  EXPECT_EQ(Set().State(), dsBrowse);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Set().ChangeCount(), 0);

  // A cancelled new machine is not added either, so the module still holds two rows.
  machines_->Append();
  TMachineEditor added(*machines_, Formats());
  added.SetValue("MachineName", "Dritte");
  added.Cancel();
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Set().RecordCount(), 2);
}

// Two programs on one settings database: each has its own connection and module.
TEST_F(MachineEditorTest, TheSecondSaveOfARowChangedMeanwhileIsRefusedAndLosesNothing) {
  // The other program uses a second connection and module on the same file. My edit of Standard
  // stays unsaved while the other program saves the same row first.
  auto otherDb = test::OpenConnection(dir_.str(), "hnx.sqb");
  auto other = OpenModule(*otherDb);

  Set().Edit();
  TMachineEditor mine(*machines_, Formats());
  mine.SetValue("BaseDir", "/mine/");
  mine.SetValue("PartialGap", "3");

  // The other program saves the same machine first.
  other->RecordSet().Edit();
  TMachineEditor theirs(*other, Formats());
  theirs.SetValue("BaseDir", "/theirs/");
  TMachineEditor::TProblem problem;
  ASSERT_TRUE(theirs.Confirm(problem)) << problem.Text;

  // My save is refused with a text saying my input is still in the dialog and the row was changed
  // by another program. The database keeps their BaseDir, and PartialGap stays at 0.
  EXPECT_FALSE(mine.Confirm(problem));
  EXPECT_NE(problem.Text.find("The machine was not saved; your input is still in the dialog."),
            std::string::npos)
      << problem.Text;
  EXPECT_NE(problem.Text.find("was changed or deleted by another program"), std::string::npos)
      << problem.Text;
  EXPECT_EQ(Stored("BaseDir", "Standard"), "/theirs/");
  EXPECT_EQ(Stored("PartialGap", "Standard"), "0");
  // My input stays, the row is still being edited, and Cancel changes nothing.
  EXPECT_EQ(mine.Value("BaseDir"), "/mine/");
  EXPECT_EQ(Set().State(), dsEdit);
  EXPECT_EQ(Set().ChangeCount(), 0);
  mine.Cancel();
  EXPECT_EQ(Stored("BaseDir", "Standard"), "/theirs/");

  // After a refresh my edit goes through.
  machines_->RefreshData();
  Set().Edit();
  TMachineEditor again(*machines_, Formats());
  again.SetValue("PartialGap", "3");
  ASSERT_TRUE(again.Confirm(problem)) << problem.Text;
  EXPECT_EQ(Stored("PartialGap", "Standard"), "3");
  EXPECT_EQ(Stored("BaseDir", "Standard"), "/theirs/");
}

// Both programs insert names that differ only in letter case. Theirs is saved first. Mine is
// refused by the check made during the save, keeps the insert state and the typed name, and then
// saves under "Linie 8".
TEST_F(MachineEditorTest, TwoProgramsCannotCreateMachinesOfOneName) {
  auto otherDb = test::OpenConnection(dir_.str(), "hnx.sqb");
  auto other = OpenModule(*otherDb);
  machines_->Append();
  TMachineEditor mine(*machines_, Formats());
  mine.SetValue("MachineName", "Linie 7");
  other->Append();
  TMachineEditor theirs(*other, Formats());
  theirs.SetValue("MachineName", "LINIE 7");
  TMachineEditor::TProblem problem;
  ASSERT_TRUE(theirs.Confirm(problem)) << problem.Text;
  // My module has not seen their row: the check inside the save finds it.
  EXPECT_FALSE(mine.Confirm(problem));
  EXPECT_NE(problem.Text.find("The name is not unique!"), std::string::npos) << problem.Text;
  EXPECT_EQ(QueryInt(*db_, "select count(*) from machines"), 2);
  EXPECT_EQ(Set().State(), dsInsert);
  EXPECT_EQ(mine.Value("MachineName"), "Linie 7");
  mine.SetValue("MachineName", "Linie 8");
  ASSERT_TRUE(mine.Confirm(problem)) << problem.Text;
  EXPECT_EQ(QueryInt(*db_, "select count(*) from machines"), 3);
}

// The other program changes PartialGap to 9. Deleting the now stale row through this module throws
// EIAppError, and the 9 remains.
TEST_F(MachineEditorTest, ADeleteOfARowChangedMeanwhileIsRefused) {
  auto otherDb = test::OpenConnection(dir_.str(), "hnx.sqb");
  auto other = OpenModule(*otherDb);
  other->RecordSet().Edit();
  other->RecordSet().FieldByName("PartialGap").SetAsInteger(9);
  other->RecordSet().Post();
  EXPECT_THROW(Set().Delete(), EIAppError);
  EXPECT_EQ(QueryInt(*db_, "select PartialGap from machines"), 9);
}

TEST_F(MachineEditorTest, ADatabaseLockedByAnotherProgramKeepsTheInput) {
  // With a 50 ms busy timeout, a write against the locked database fails quickly. The old BaseDir
  // is read through the locking connection.
  db_->SetBusyTimeout(std::chrono::milliseconds(50));
  auto lockDb = test::OpenConnection(dir_.str(), "hnx.sqb");
  lockDb->ExecSQL("begin exclusive transaction");
  const std::string before = [&] {
    auto q = lockDb->CreateQuery("select BaseDir from machines");
    q->Open();
    return ValueToText(q->Value(0));
  }();

  Set().Edit();
  TMachineEditor editor(*machines_, Formats());
  editor.SetValue("BaseDir", "/neu");
  TMachineEditor::TProblem problem;
  // The refused save names the lock, keeps the row in edit and keeps the typed "/neu".
  EXPECT_FALSE(editor.Confirm(problem));
  EXPECT_NE(problem.Text.find("is locked by another program"), std::string::npos) << problem.Text;
  EXPECT_EQ(Set().State(), dsEdit);
  EXPECT_EQ(editor.Value("BaseDir"), "/neu");

  // After the rollback nothing has been written. The same editor then saves, and BaseDir gets its
  // trailing slash.
  lockDb->ExecSQL("rollback");
  EXPECT_EQ(Stored("BaseDir", "Standard"), before);
  ASSERT_TRUE(editor.Confirm(problem)) << problem.Text;
  EXPECT_EQ(Stored("BaseDir", "Standard"), "/neu/");
}

}  // namespace
}  // namespace hnx

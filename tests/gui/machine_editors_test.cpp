// The machine editors over the example settings: a machine made in the
// editor, what the output format shows and enables, Cancel, refused input,
// a locked database, the main window's actions, and the command line
// converting with a machine made in the editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <chrono>
#include <filesystem>

#include "app/cli_run_support.h"
#include "gui/dlg_machinelist.h"
#include "gui/dlg_options.h"
#include "gui/main_window.h"
#include "gui_test_support.h"
#include "settings/db_machines.h"
#include "settings/db_sqliteconnection.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::Click;
using test::ForDialog;
using test::ModalAnswer;

// Returns null for any widget that is not a TDlgOptions; callers only pass it the dialog answered
// as "DlgOptions".
TDlgOptions* Options(QWidget* w) { return qobject_cast<TDlgOptions*>(w); }

// Returns the position of the named class in RegisteredMachineFormats(), which the tests pass to
// cbxExportFormat as a combo box index. An unknown name records a test failure and returns -1.
int FormatIndex(const char* className) {
  const auto formats = RegisteredMachineFormats();
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i].ClassName == className) return static_cast<int>(i);
  ADD_FAILURE() << "no format " << className;
  return -1;
}

// The result of Control(column) is dereferenced directly, so the column must have a control in
// this dialog.
bool Enabled(TDlgOptions& d, const char* column) { return d.Control(column)->isEnabled(); }

// Each test gets its own ExampleTasks: a fresh data directory, a new database and its own recorded
// messages. Changes to the machines table therefore never reach the next test.
class MachineEditorsTest : public ::testing::Test {
 protected:
  TDBMachines& Machines() { return *DataManager().Machines; }
  // Every row and column of the machines table, as the database holds it.
  std::string Dump() {
    auto q = DataManager().Connection()->CreateQuery("select * from machines order by MainID");
    q->Open();
    std::string text;
    for (q->First(); !q->Eof(); q->Next()) {
      for (int c = 0; c < q->FieldCount(); ++c) text += ValueToText(q->Value(c)) + "|";
      text += "\n";
    }
    return text;
  }
  std::string Stored(const std::string& column, const std::string& machine) {
    auto q = DataManager().Connection()->CreateQuery("select " + column +
                                                     " from machines where MachineName = :n");
    q->SetParam("n", machine);
    q->Open();
    return q->Eof() ? "<none>" : ValueToText(q->Value(0));
  }
  // Uses std::get<int64_t>, so count(*) must come back as the integer alternative; any other type
  // throws.
  int64_t Count() {
    auto q = DataManager().Connection()->CreateQuery("select count(*) from machines");
    q->Open();
    return std::get<int64_t>(q->Value(0));
  }

  test::ExampleTasks example;
};

// The answer runs inside the editor's exec() while ShowMachineEditor waits. It checks the defaults
// of a new machine, switches to the WPCS format, edits and presses OK. The saved row is then read
// back column by column.
TEST_F(MachineEditorsTest, ANewMachineTakesTheFormatsPagesAndIsStoredAsEntered) {
  const int wpcs = FormatIndex("TExportWPCSKappa");
  // ChooseDirectory is a replaceable static hook. It is saved here and restored after the dialog
  // closes, so the stub cannot affect later tests.
  const auto chooseDirectory = TDlgOptions::ChooseDirectory;
  ModalAnswer answer(ForDialog("DlgOptions", [&](QWidget* w) {
    TDlgOptions& d = *Options(w);
    EXPECT_EQ(d.windowTitle(), "Machine settings");
    EXPECT_EQ(d.pcOptions->currentWidget(), d.tsGeneral);
    // A new machine starts with the first format: a Kappa 240.
    EXPECT_EQ(d.cbxExportFormat->currentIndex(), 0);
    EXPECT_EQ(d.cbxExportFormat->count(), ExportPlugins().Count());
    EXPECT_EQ(d.cbxExportFormat->currentText(), "KappaWin 240 - Files");
    EXPECT_TRUE(d.pcOptions->isTabVisible(mpInkjet));
    EXPECT_TRUE(d.pcOptions->isTabVisible(mpKappaTear));
    EXPECT_TRUE(d.pcOptions->isTabVisible(mpPreprocessing));
    EXPECT_TRUE(Enabled(d, "AllowSlit"));
    EXPECT_TRUE(Enabled(d, "DefaultArticle"));
    EXPECT_FALSE(Enabled(d, "NoJobFile"));
    EXPECT_FALSE(Enabled(d, "WpcsUtf8"));
    EXPECT_FALSE(d.rgWpcsVersion->isEnabled());
    EXPECT_TRUE(d.sbFourPhases->isChecked());
    EXPECT_EQ(d.cbxPreDevType->count(), 4);
    EXPECT_EQ(d.cbxPreAnswerPulse->currentText(), "no signal");

    // Changing the format alone, with no OK, already hides pages and flips which controls are
    // enabled.
    d.cbxExportFormat->setCurrentIndex(wpcs);
    EXPECT_FALSE(d.pcOptions->isTabVisible(mpInkjet));
    EXPECT_FALSE(d.pcOptions->isTabVisible(mpKappaTear));
    EXPECT_FALSE(d.pcOptions->isTabVisible(mpPreprocessing));
    EXPECT_TRUE(Enabled(d, "NoJobFile"));
    EXPECT_TRUE(Enabled(d, "ArtNoIsPos"));
    EXPECT_TRUE(Enabled(d, "JobkeyDeleteStart"));
    EXPECT_TRUE(Enabled(d, "WpcsUtf8"));
    EXPECT_TRUE(d.rgWpcsVersion->isEnabled());
    EXPECT_FALSE(Enabled(d, "AllowSlit"));
    EXPECT_FALSE(Enabled(d, "AllowSubdirs"));
    EXPECT_FALSE(Enabled(d, "DefaultArticle"));
    EXPECT_FALSE(d.btSearchDefWire->isEnabled());

    d.edMachineName->setText("WPCS Halle 2");
    // The stub checks the dialog's start folder and returns a path without a trailing slash; the
    // check after the click shows the dialog appends "/".
    TDlgOptions::ChooseDirectory = [&](QWidget*, const QString&, const QString& start) {
      EXPECT_EQ(start.toStdString(), example.data + "/cabledata/");
      return QString::fromStdString(example.root / "wpcs");
    };
    d.btSearchKappaDir->click();
    EXPECT_EQ(d.edBaseDir->text().toStdString(), example.root / "wpcs" + "/");
    d.pcOptions->setCurrentWidget(d.tsMachineOptions);
    d.findChild<QCheckBox*>("cbNoJobFile")->setChecked(true);
    d.findChild<QCheckBox*>("cbWpcsUtf8")->setChecked(true);
    d.rbWpcsVersion[1]->setChecked(true);  // 14.3
    d.btOK->click();
  }));
  // Append starts a new record, so the editor opens on a new machine instead of the current one.
  Machines().Append();
  EXPECT_TRUE(ShowMachineEditor(Machines()));
  TDlgOptions::ChooseDirectory = chooseDirectory;
  EXPECT_EQ(answer.Count(), 1);
  const std::string m = "WPCS Halle 2";
  EXPECT_EQ(Stored("ExportClass", m), "TExportWPCSKappa");
  // Stored values come back as text, so numeric columns are compared as strings.
  EXPECT_EQ(Stored("MachineType", m), "4");
  EXPECT_EQ(Stored("BaseDir", m), example.root / "wpcs" + "/");
  EXPECT_EQ(Stored("NoJobFile", m), "1");
  EXPECT_EQ(Stored("WpcsUtf8", m), "1");
  EXPECT_EQ(Stored("TopWinBeyond14x", m), "2");
  EXPECT_EQ(Stored("AllowSlit", m), "0");
  EXPECT_EQ(Stored("EncoderPhasen", m), "2");
  // After the save, the record set is back in browse mode rather than left in insert mode.
  EXPECT_EQ(Machines().RecordSet().State(), dsBrowse);
}

// The current machine is edited on three pages and cancelled, then a new machine is cancelled the
// same way. The dump taken before must still match afterwards.
TEST_F(MachineEditorsTest, CancelAfterEditsOnSeveralPagesChangesNoRow) {
  const std::string before = Dump();
  ModalAnswer editor(ForDialog("DlgOptions", [&](QWidget* w) {
    TDlgOptions& d = *Options(w);
    d.edMachineName->setText("Umbenannt");
    d.cbxExportFormat->setCurrentIndex(FormatIndex("TExportExcel"));
    d.pcOptions->setCurrentWidget(d.tsMachineOptions);
    d.findChild<QCheckBox*>("cbAutoDelWirelen0")->setChecked(true);
    d.pcOptions->setCurrentWidget(d.tsInkjet);
    d.findChild<QLineEdit*>("edEncoderPulses")->setText("4000");
    d.sbOnePhase->click();
    d.btCancel->click();
  }));
  // Both answerers are active at once. The editor that this list action opens is handled by the
  // other ModalAnswer, because actions do not nest.
  ModalAnswer list(ForDialog("DlgMachineList", [&](QWidget* w) {
    auto& d = *qobject_cast<TDlgMachineList*>(w);
    EXPECT_EQ(d.windowTitle(), "Overview of machines");
    EXPECT_EQ(d.dbGrid->model()->headerData(d.ColumnOf("MachineName"), Qt::Horizontal).toString(),
              "Machine name");
    EXPECT_EQ(d.dbGrid->model()->headerData(d.ColumnOf("BaseDir"), Qt::Horizontal).toString(),
              "Directory");
    d.btEdit->click();
    d.btNewMachine->click();  // a new machine, cancelled as well
    d.btClose->click();
  }));
  // Closing the list after only cancelled edits makes ShowMachineList return false.
  EXPECT_FALSE(ShowMachineList(Machines()));
  // Two showings of the editor: one from Edit, one from New.
  EXPECT_EQ(editor.Count(), 2);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Machines().RecordSet().State(), dsBrowse);
  // Cancelling leaves the list on the machine that was current before.
  EXPECT_EQ(Machines().CurrentMachine().MachineName, "Kappa 240");
}

TEST_F(MachineEditorsTest, RefusedInputIsNamedAndTheDialogStaysOpen) {
  const int64_t rows = Count();
  bool stayedOpen = false;
  ModalAnswer answer(ForDialog("DlgOptions", [&](QWidget* w) {
    TDlgOptions& d = *Options(w);
    // A leading space and different letter case still count as the existing name, so the save is
    // refused.
    d.edMachineName->setText(" kappa 240");  // the example machine's name in another case
    d.btOK->click();
    // This check runs inside the action, before exec() can return, so a visible dialog means the
    // refusal kept it open.
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(example.messages.Contains("The name is not unique!"));
    d.edMachineName->setText("Kappa 240 neu");
    d.findChild<QLineEdit*>("edEncoderPulses")->setText("2000 Impulse");
    d.btOK->click();
    EXPECT_TRUE(example.messages.Contains("\"Signals/revolution\" must be a whole number."));
    // A refused number brings its page (tsInkjet) to the front.
    EXPECT_EQ(d.pcOptions->currentWidget(), d.tsInkjet);
    stayedOpen = d.isVisible();
    d.btCancel->click();
  }));
  Machines().Append();
  // Cancel makes the result false. The unchanged row count shows that neither refused OK inserted
  // a row.
  EXPECT_FALSE(ShowMachineEditor(Machines()));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Count(), rows);
}

TEST_F(MachineEditorsTest, ALockedDatabaseGivesItsMessageAndKeepsTheInput) {
  // A short busy timeout makes the save fail quickly against the lock instead of waiting.
  DataManager().Connection()->SetBusyTimeout(std::chrono::milliseconds(50));
  // This second connection opens the same database file; its exclusive transaction locks out the
  // program's own connection.
  auto other = std::make_unique<TDBSQLiteConnection>();
  other->SetDirectory(example.data);
  other->SetDatabaseName("hnx.sqb");
  other->SetConnected(true);
  ModalAnswer answer(ForDialog("DlgOptions", [&](QWidget* w) {
    TDlgOptions& d = *Options(w);
    d.edBaseDir->setText(QString::fromStdString(example.root / "neu"));
    // The lock is taken only after the dialog is open, so just the save meets it.
    other->ExecSQL("begin exclusive transaction");
    d.btOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(example.messages.Contains("is locked by another program"));
    EXPECT_TRUE(example.messages.Contains("your input is still in the dialog"));
    EXPECT_EQ(d.edBaseDir->text().toStdString(), example.root / "neu");
    // Rolling back releases the lock, so the second OK saves the unchanged input.
    other->ExecSQL("rollback");
    d.btOK->click();  // the same input, now saved
  }));
  // Edit puts the current machine into edit mode, so the editor opens on "Kappa 240".
  Machines().RecordSet().Edit();
  EXPECT_TRUE(ShowMachineEditor(Machines()));
  // A single showing: the refused save kept the same dialog open rather than reopening it.
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(Stored("BaseDir", "Kappa 240"), example.root / "neu" + "/");
}

TEST_F(MachineEditorsTest, AccessRightsTheWirePatternAndDeletingInTheOverview) {
  Machines().RecordSet().Edit();
  {
    // The dialog is built directly and never exec()'d, so its controls can be checked
    // synchronously without an answerer.
    TMachineEditor editor(Machines(), RegisteredMachineFormats());
    TDlgOptions d(editor, Machines());
    // Without one of the bits 0x49 the editor only shows the machine.
    d.SetAccess(0x02);
    EXPECT_FALSE(d.edMachineName->isEnabled());
    EXPECT_FALSE(d.cbxExportFormat->isEnabled());
    EXPECT_FALSE(d.findChild<QCheckBox*>("cbAllowSlit")->isEnabled());
    EXPECT_FALSE(d.btOK->isEnabled());
    // 0x08 is one of the bits in 0x49, so the editing controls and OK become enabled.
    d.SetAccess(0x08);
    EXPECT_TRUE(d.edMachineName->isEnabled());
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbAllowSlit")->isEnabled());
    EXPECT_FALSE(d.findChild<QCheckBox*>("cbNoJobFile")->isEnabled());  // still the format's rule
    EXPECT_TRUE(d.btOK->isEnabled());

    const auto chooseFile = TDlgOptions::ChooseFile;
    // This stub checks the title, the start folder (the example's out folder plus "job/") and the
    // filter, then returns a fixed path.
    TDlgOptions::ChooseFile = [&](QWidget*, const QString& title, const QString& start,
                                  const QString& filter) {
      EXPECT_EQ(title, "Selection of default job file (wire pattern)");
      EXPECT_EQ(start.toStdString(), example.out + "job/");
      EXPECT_EQ(filter, "Job (*.job);;all files (*)");
      return QString("/srv/m.job");
    };
    d.btSearchDefWire->click();
    TDlgOptions::ChooseFile = chooseFile;
    EXPECT_EQ(d.edDefaultArticle->text(), "/srv/m.job");
    // Cancel ends the Edit started above before the scope destroys the dialog and the editor.
    editor.Cancel();
  }
  TDlgMachineList list(Machines());
  list.SetAccess(0x02);
  EXPECT_FALSE(list.btEdit->isEnabled());
  // GetAccessMask supplies the machines' own mask; with it, Edit is enabled again.
  list.SetAccess(Machines().GetAccessMask());
  EXPECT_TRUE(list.btEdit->isEnabled());
  // Ctrl+Del asks, then deletes the current machine ("Kappa 240"); the last one stays.
  example.messages.confirm = mrYes;
  const int64_t rows = Count();
  ASSERT_EQ(rows, 2);
  QTest::keyClick(list.dbGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(example.messages.Contains("Really delete this machine?"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Stored("MachineName", "Kappa 240"), "<none>");
  // A second Ctrl+Del on the only remaining machine is refused with a message, so the count stays
  // 1.
  QTest::keyClick(list.dbGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(example.messages.Contains("The last machine cannot be deleted."));
  EXPECT_EQ(Count(), 1);
}

TEST_F(MachineEditorsTest, TheMainWindowsActionsOpenTheEditors) {
  TMainForm form(*example.tasks);
  // InstallMachineEditors connects the form's editor actions; without it they only report that
  // they are not available, as main_window_test shows.
  InstallMachineEditors(form);
  ModalAnswer editor(ForDialog("DlgOptions", [&](QWidget* w) {
    Options(w)->findChild<QCheckBox*>("cbAutoDelWirelen0")->setChecked(true);
    Options(w)->btOK->click();
  }));
  // Closes the list as soon as it shows.
  ModalAnswer list(ForDialog("DlgMachineList", Click("btClose")));
  // The editor opens on the selected machine, "Kappa 240". The stored checkbox value shows that OK
  // saved it.
  form.acEditMachineSetup->trigger();
  EXPECT_EQ(editor.Count(), 1);
  EXPECT_EQ(Stored("AutoDelWirelen0", "Kappa 240"), "1");
  form.acShowMachineDB->trigger();
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(MachineEditorsTest, TheCommandLineConvertsWithAMachineMadeInTheEditor) {
  const std::string nord = example.root / "nord";
  ModalAnswer editor(ForDialog("DlgOptions", [&](QWidget* w) {
    TDlgOptions& d = *Options(w);
    d.edMachineName->setText("Linie Nord");
    d.cbxExportFormat->setCurrentIndex(FormatIndex("TKappa240"));
    d.edBaseDir->setText(QString::fromStdString(nord));
    d.btOK->click();
  }));
  ModalAnswer list(ForDialog("DlgMachineList", [&](QWidget* w) {
    auto& d = *qobject_cast<TDlgMachineList*>(w);
    d.btNewMachine->click();
    d.btClose->click();
  }));
  // The result is ignored; the stored row is checked instead.
  ShowMachineList(Machines());
  ASSERT_EQ(editor.Count(), 1);
  ASSERT_EQ(Stored("BaseDir", "Linie Nord"), nord + "/");
  // Destroying the tasks closes the database before a separate process opens the same data
  // directory.
  example.tasks.reset();  // the program ends; the database is closed

  const std::string file = example.CopyExample();
  const auto env = test::CliEnvironment(example.root, example.data, example.root / "common");
  // Runs the program as a child process without a window, naming the machine made in the editor
  // and the example scheme.
  const test::TCliRun run =
      test::RunHnx({"-nogui", "-machine=Linie Nord", "-import=" + file, "-schema=Beispiel"}, env,
                   example.root);
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  // The job lands in the new machine's base directory, not in the example machine's folder.
  EXPECT_TRUE(fs::exists(nord + "/job/KABELLISTE.job"));
  EXPECT_FALSE(fs::exists(example.out + "job/KABELLISTE.job"));  // the example machine's folder
}

}  // namespace
}  // namespace hnx

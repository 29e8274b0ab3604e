// The main window over the example settings: its layout, a conversion in the
// window with the dialogs the driver asks for, Stop, the start routine's job
// values, the source box, help and the actions of later editors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "conversion/window_rules.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "gui/dlg_converterr.h"
#include "gui/dlg_dboverview.h"
#include "gui/dlg_inputbox.h"
#include "gui/gui_support.h"
#include "gui/main_window.h"
#include "gui_test_support.h"
#include "platform/os_versioninfo.h"
#include "settings/db_keyvaluelist.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::Click;
using test::ForDialog;
using test::ModalAnswer;

// Each test starts with fresh example data and the main form already shown.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  // The form holds a reference to example.tasks, so it is destroyed first.
  void TearDown() override { form.reset(); }
  // The old window is destroyed before a new one is built on the same tasks. Waiting for exposure
  // ensures the offscreen window is really shown before the test goes on.
  void Open() {
    form.reset();
    form = std::make_unique<TMainForm>(*example.tasks);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // The found widget is dereferenced directly, so the name must belong to a QLineEdit on the form.
  std::string Box(const char* name) {
    return form->findChild<QLineEdit*>(name)->text().toStdString();
  }
  std::string Status() { return form->StatusPanel->text().toStdString(); }
  // The source file as if chosen in the "Open file" dialog.
  void ChooseSource(const std::string& file) {
    // SetSourceFile must accept the file; SourceFileChosen then updates the form just as the open
    // dialog would.
    ASSERT_TRUE(example.tasks->SetSourceFile(file));
    form->SourceFileChosen();
  }
  // Returns the statistics of the converter for the current source, which the Stop and preview
  // tests read after a run.
  const TConvertStatistics& Statistics() { return example.tasks->ConverterFor().Statistics(); }
  // Answers the scheme question with the recognised scheme.
  static ForDialog ConfirmScheme() { return ForDialog("DlgSchemeChoice", Click("btOK")); }

  test::ExampleTasks example;
  std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowTest, LayoutCaptionsMenusAndToolBar) {
  EXPECT_EQ(form->windowTitle().toStdString(),
            GetVersionString(viProductName) + " - " + GetVersionString(viProductVersion));
  // The expected menu texts include their & mnemonics.
  EXPECT_EQ(form->minimumSize(), QSize(640, 480));
  EXPECT_EQ(form->edTargetFName->text(), "- Test -");
  EXPECT_EQ(form->edNumTotal->text(), "1");
  EXPECT_EQ(form->edNumBatch->text(), "1");
  EXPECT_EQ(form->cblMachines->currentText(), "Kappa 240");
  EXPECT_EQ(Status(), "Conversion: ---");

  QStringList menus;
  for (QAction* a : form->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"S&ystem", "Actions", "&Databases", "&Help"}));
  QStringList help;
  for (QAction* a : form->menuBar()->actions().last()->menu()->actions())
    help << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(help, QStringList({"&Contents", "-", "Start remote maintenance", "-", "&About", "-",
                               "Copy logfile to desktop", "Copy convert schemes to desktop",
                               "List of error messages"}));
  // The entry is in the Help menu but stays hidden.
  EXPECT_FALSE(form->acDumpErrorlist->isVisible());

  const QList<QAction*> tools = form->ToolBar->actions();
  ASSERT_EQ(tools, QList<QAction*>({form->acOpenDataFile, form->acBaseSettings,
                                    form->acEditMachineSetup, form->acStartConvert,
                                    form->acStopConvert}));
  // Each toolbar button must be icon-only, 51 by 51, with a non-null icon.
  for (QAction* a : tools) {
    auto* button = qobject_cast<QToolButton*>(form->ToolBar->widgetForAction(a));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(51, 51));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(a->icon().isNull());
  }
  const std::pair<QAction*, QKeySequence> shortcuts[] = {
      {form->acOpenDataFile, QKeySequence(Qt::Key_F4)},
      {form->acStartConvert, QKeySequence(Qt::Key_F5)},
      {form->acStopConvert, QKeySequence(Qt::Key_F6)},
      {form->acEditMachineSetup, QKeySequence(Qt::Key_F2)},
      {form->acBaseSettings, QKeySequence(Qt::SHIFT | Qt::Key_F2)}};
  for (const auto& [action, keys] : shortcuts) EXPECT_EQ(action->shortcut(), keys) << action->text().toStdString();
  // Idle without a source file: nothing to start or stop.
  EXPECT_FALSE(form->acStartConvert->isEnabled());
  EXPECT_FALSE(form->acStopConvert->isEnabled());
  EXPECT_TRUE(form->acOpenDataFile->isEnabled());
  // Every entry of kStatisticsBoxes must exist on the form as a QLineEdit of that name.
  for (const TStatisticsBox& box : kStatisticsBoxes) EXPECT_NE(form->findChild<QLineEdit*>(box.Name), nullptr);
}

TEST_F(MainWindowTest, ConvertsTheExampleAndShowsTheCounters) {
  ChooseSource(example.CopyExample());
  // The target name is the source file's base name; the job file later uses it in upper case, as
  // in KABELLISTE.job.
  EXPECT_EQ(form->edTargetFName->text(), "kabelliste");
  EXPECT_TRUE(form->acStartConvert->isEnabled());
  ModalAnswer scheme(ConfirmScheme());
  // trigger returns only after the conversion ends; meanwhile the scheme question is answered from
  // its own event loop.
  form->acStartConvert->trigger();
  EXPECT_EQ(scheme.Count(), 1);
  EXPECT_EQ(Status(), "Conversion done!");
  // The example list holds five wires; all are read, written and accepted into one wire list.
  const std::pair<const char*, const char*> counters[] = {
      {"edCntTotalRecs", "5"}, {"edCntRead", "5"},       {"edCntWritten", "5"},
      {"edCntEmpty", "0"},     {"edCntErrors", "0"},     {"edCntSortsOut", "0"},
      {"edCntValidWires", "5"}, {"edCntAccepted", "5"}, {"edCntWirelists", "1"}};
  for (const auto& [box, value] : counters) EXPECT_EQ(Box(box), value) << box;
  EXPECT_EQ(form->ReadProgressBar->value(), form->ReadProgressBar->maximum());
  EXPECT_TRUE(FileIsPresent(example.out + "job/KABELLISTE.job"));
  // The list now exists: its name turns red.
  EXPECT_EQ(form->edTargetFName->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(form->acStartConvert->isEnabled());
  EXPECT_FALSE(form->acStopConvert->isEnabled());
}

TEST_F(MainWindowTest, AFileDroppedOnTheWindowBecomesTheSource) {
  const std::string file = example.CopyExample("dropped.csv");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  // Both events are sent straight to the form. The enter event must be accepted for the drop to
  // count as a drag the window takes.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &drop);
  EXPECT_EQ(example.tasks->ConverterFor().SourceFile(), file);
  EXPECT_EQ(form->edSourceFName->currentText().toStdString(), file);
  EXPECT_EQ(form->edTargetFName->text(), "dropped");
}

TEST_F(MainWindowTest, PreviewAnsweredApplyAllAsksNoMore) {
  // With ViewPostRead set, the conversion shows a wire preview dialog.
  example.setup->ViewPostRead = true;
  ChooseSource(example.CopyExample());
  ModalAnswer scheme(ConfirmScheme());
  int previews = 0;
  // Kept in a unique_ptr so the second run can replace the answerer with different answers.
  auto preview = std::make_unique<ModalAnswer>(ForDialog("dlgShowWire", [&](QWidget* dialog) {
    ++previews;
    EXPECT_EQ(dialog->windowTitle(), "Wire Preview");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("edArticle")->text(), "K100");
    // Apply all answers every later wire, so five wires give a single preview.
    Click("btApplyAll")(dialog);
  }));
  form->acStartConvert->trigger();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(Box("edCntWritten"), "5");
  EXPECT_EQ(Statistics().Phase, cpFinished);

  // The next conversion asks again; Don't apply leaves the wire out, Cancel stops.
  const std::vector<const char*> answers = {"btDontApply", "btCancel"};
  previews = 0;
  // The answers are indexed by the running count: Don't apply on the first showing, Cancel on the
  // second. at() throws if a third preview appears.
  preview = std::make_unique<ModalAnswer>(
      ForDialog("dlgShowWire", [&](QWidget* dialog) { Click(answers.at(previews++))(dialog); }));
  form->acStartConvert->trigger();
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(Statistics().Phase, cpCancelled);
  EXPECT_EQ(Status(), "Conversion canceled");
}

TEST_F(MainWindowTest, ConversionErrorRepeatsWithTheNewValue) {
  std::string list = test::ReadFile(test::ExamplePath("kabelliste.csv"));
  // Finds the length value 845 in the example and removes it, leaving the field empty.
  const size_t at = list.find(";845;");
  ASSERT_NE(at, std::string::npos);
  list.replace(at, 5, ";;");  // an empty length
  const std::string file = example.root / "fehler.csv";
  test::WriteFile(file, list);
  ChooseSource(file);
  ModalAnswer scheme(ConfirmScheme());
  ModalAnswer error(ForDialog("DlgConvertErr", [](QWidget* dialog) {
    auto* d = static_cast<TDlgConvertErr*>(dialog);

    EXPECT_EQ(d->lbVarLine->text(), "4");
    EXPECT_EQ(d->edOriginalValue->text(), "<empty>");
    EXPECT_EQ(d->edNewValue->text(), "0");  // the first error of the program run
    d->edNewValue->setText("845");
    // Repeat retries the row with 845, so all five wires are still written while the error counter
    // shows 1.
    d->btRepeat->click();
  }));
  form->acStartConvert->trigger();
  EXPECT_EQ(error.Count(), 1);
  EXPECT_EQ(Box("edCntErrors"), "1");
  EXPECT_EQ(Box("edCntWritten"), "5");
}

// A long list: Stop while it is read ends the run cancelled, and the job file
// it was going to write is not there, not even half.
TEST_F(MainWindowTest, StopDuringALongConversionCancelsWithoutAJobFile) {
  const std::string file = example.root / "lang.csv";
  {
    std::ofstream out(file, std::ios::binary);
    const std::string example = test::ReadFile(test::ExamplePath("kabelliste.csv"));
    // The example's header line is kept, so the same scheme recognises the long file.
    out << example.substr(0, example.find('\n') + 1);
    // 60000 rows in groups of 40 that share a first field, with lengths cycling from 200 to 1099,
    // for example row 905 gives A22 and 205.
    for (int i = 0; i < 60000; ++i)
      out << "A" << i / 40 << ";" << i << ";Leitung;FLRY-0,35-SW;FLRY-B;0,35;sw;" << 200 + i % 900
          << ";6;6;;;X1;X2;1\r\n";
  }
  ChooseSource(file);
  ModalAnswer scheme(ConfirmScheme());
  bool stopped = false;
  // The timer fires every 2 ms inside the conversion's event processing. It triggers Stop once,
  // only after reading has visibly started.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!stopped && form->Converting() && form->ReadProgressBar->value() > 0) {
      stopped = true;
      EXPECT_TRUE(form->acStopConvert->isEnabled());
      EXPECT_FALSE(form->acStartConvert->isEnabled());
      form->acStopConvert->trigger();
    }
  });
  poll.start(2);
  // trigger returns after the cancelled run ends, so stopped must already be true.
  form->acStartConvert->trigger();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(Statistics().Phase, cpCancelled);
  EXPECT_EQ(Status(), "Conversion canceled");
  EXPECT_LT(Statistics().RowsRead, 60000);
  EXPECT_EQ(Statistics().WrittenWires, 0);
  std::vector<std::string> files;
  // The job folder may not exist at all, so its existence is checked before it is listed.
  if (fs::exists(example.out + "job"))
    for (const auto& entry : fs::directory_iterator(example.out + "job")) files.push_back(entry.path().filename());
  // files.front() is only evaluated when the expectation fails, that is, when the list is not
  // empty.
  EXPECT_TRUE(files.empty()) << files.front();
  EXPECT_TRUE(form->acStartConvert->isEnabled());
}

TEST_F(MainWindowTest, StartRoutineChecksAndWritesBackTheJobValues) {
  ChooseSource(example.CopyExample());
  // Each case gives the typed pieces and batch, the expected refusal (if any) and the texts the
  // boxes show afterwards.
  const struct {
    const char* pieces;
    const char* batch;
    const char* message;  // nullptr: the conversion starts
    const char* shownPieces;
    const char* shownBatch;
  } cases[] = {
      {" 5 ", "0", nullptr, "5", "0"},
      {"05", " 2", nullptr, "5", "2"},
      {"0", "1", "Invalid value for number of pieces.", "0", "1"},
      {"-1", "1", "Invalid value for number of pieces.", "-1", "1"},
      {"", "1", "Invalid value for number of pieces.", "", "1"},
      {"abc", "1", "Invalid value for number of pieces.", "abc", "1"},
      {"5", "-1", "Invalid value for batch size.", "5", "-1"},
      {"5", "", "Invalid value for batch size.", "5", ""},
  };
  // A valid pair starts the conversion and is written back trimmed: " 5 " becomes "5", "05"
  // becomes "5" and " 2" becomes "2". A batch of 0 is accepted while 0 pieces is refused, and
  // refused values stay as they were typed.
  for (const auto& c : cases) {
    example.messages.shown.clear();
    form->edNumTotal->setText(c.pieces);
    form->edNumBatch->setText(c.batch);
    ModalAnswer scheme(ConfirmScheme());
    form->acStartConvert->trigger();
    EXPECT_EQ(scheme.Count(), c.message ? 0 : 1) << c.pieces << "/" << c.batch;
    if (c.message) {
      EXPECT_TRUE(example.messages.Contains(c.message)) << c.pieces << "/" << c.batch;
    }
    EXPECT_EQ(form->edNumTotal->text(), c.shownPieces);
    EXPECT_EQ(form->edNumBatch->text(), c.shownBatch);
  }
}

TEST_F(MainWindowTest, SourceBoxChangesApplyOnStartButNotThePickOfTheSameFile) {
  const std::string first = example.CopyExample("erste.csv");
  const std::string second = example.CopyExample("zweite.csv");
  ChooseSource(first);
  form->edTargetFName->setText("eigener");
  form->edJobPriority->setText("A");
  // Picking the entry that is already the source does nothing.
  const int index = form->edSourceFName->findText(QString::fromStdString(first));
  ASSERT_GE(index, 0);
  // activated is emitted directly, as picking that entry in the combo box would emit it.
  emit form->edSourceFName->activated(index);
  EXPECT_EQ(form->edTargetFName->text(), "eigener");
  EXPECT_EQ(form->edJobPriority->text(), "A");

  // Typed and started without leaving the box: the new source comes first.
  form->edSourceFName->setEditText(QString::fromStdString(second));
  // Typing into the box only marks the source as changed. Start applies it first, which resets the
  // typed target name to "zweite".
  EXPECT_TRUE(form->SourceChanged);
  ModalAnswer scheme(ConfirmScheme());
  form->acStartConvert->trigger();
  EXPECT_EQ(example.tasks->ConverterFor().SourceFile(), second);
  EXPECT_EQ(form->edTargetFName->text(), "zweite");
  EXPECT_TRUE(FileIsPresent(example.out + "job/ZWEITE.job"));
}

TEST_F(MainWindowTest, ActionsOfLaterEditorsSaySoAndRemoteHelpNeedsACommand) {
  // While no editor hook is set, each of these actions only reports that it is not available.
  for (QAction* a : {form->acShowMachineDB, form->acShowContactDB, form->acShowConnectionDB,
                     form->acShowPrtFontsets, form->acEditMachineSetup}) {
    example.messages.shown.clear();
    a->trigger();
    EXPECT_TRUE(example.messages.Contains("is not available in this version yet"))
        << a->text().toStdString();
  }
  int calls = 0;
  // Once a hook is set, the action calls it instead of reporting.
  form->Editors.ShowContactDB = [&] { ++calls; };
  form->acShowContactDB->trigger();
  EXPECT_EQ(calls, 1);

  // Without a remote help command the action is disabled, and its status tip points to the general
  // program settings.
  EXPECT_FALSE(form->acStartTeamviewerQS->isEnabled());
  EXPECT_TRUE(form->acStartTeamviewerQS->statusTip().contains("general program settings"));
  // A command that exits 0. UpdateActions must run again, because enabling is not re-evaluated on
  // its own.
  example.setup->RemoteHelpCommand = "/bin/sh -c 'exit 0'";
  form->UpdateActions();
  EXPECT_TRUE(form->acStartTeamviewerQS->isEnabled());
  example.messages.shown.clear();
  form->acStartTeamviewerQS->trigger();
  EXPECT_TRUE(example.messages.Contains("Starting remote help."));
}

TEST_F(MainWindowTest, NewSubstitutionListNeedsAUniqueName) {
  // "Farben" already exists; "farben" differs only in case and is refused as not unique.
  DataManager().KeyValueListInventory->NewEntry("Farben");
  std::vector<std::string> names = {"farben", "Neue Liste"};
  size_t tried = 0;
  ModalAnswer input(ForDialog("DlgInputBox", [&](QWidget* dialog) {
    auto* box = static_cast<TDlgInputBox*>(dialog);
    EXPECT_EQ(box->edValue->text(), "Neu");  // the search text is proposed
    EXPECT_EQ(box->lbComment->text(), "Please choose a unique name:");
    EXPECT_EQ(box->lbPrompt->text(), "Name of substitution list");
    // The loop keeps entering names while the box stays open. The refused name keeps it open; the
    // accepted one closes it, leaving tried at 2.
    for (; tried < names.size() && box->isVisible(); ++tried) {
      box->edValue->setText(QString::fromStdString(names[tried]));
      box->btOK->click();
    }
  }));
  ModalAnswer overview(ForDialog("DlgAbstractDBOverview", [](QWidget* dialog) {
    auto* d = static_cast<TDlgAbstractDBOverview*>(dialog);
    EXPECT_EQ(d->windowTitle(), "Overview of substitution lists");
    // The search text is typed first so that New proposes it as the name.
    QTest::keyClicks(d->edProductSearch, "Neu");
    d->btNew->click();
    d->btEdit->click();  // its editor comes later: it says so
    d->btClose->click();
  }));
  form->acShowKeyvalueListInventory->trigger();
  EXPECT_EQ(tried, 2u);
  EXPECT_TRUE(example.messages.Contains("The name is not unique!"));
  EXPECT_TRUE(example.messages.Contains("is not available in this version yet"));
  EXPECT_TRUE(DataManager().KeyValueListInventory->FindList("Neue Liste"));
}

// Help opens the manual through the desktop's handler and waits for its answer.
TEST_F(MainWindowTest, HelpOpensTheManualAndReportsAFailingHandler) {
  test::TempDir programDir;
  test::WriteFile(programDir / "doc/Harnex_ENG.html", "<html></html>");
  // The fake handler comes first on PATH. It writes its first argument to the file named by
  // HNX_TEST_OPENED and exits with HNX_TEST_EXIT, or 0 when that is unset.
  test::WriteFile(programDir / "bin/xdg-open",
                  "#!/bin/sh\nprintf '%s' \"$1\" > \"$HNX_TEST_OPENED\"\nexit \"${HNX_TEST_EXIT:-0}\"\n");
  ASSERT_EQ(chmod((programDir / "bin/xdg-open").c_str(), 0755), 0);
  example.env.Set("PATH", programDir / "bin");
  example.env.Set("HNX_TEST_OPENED", programDir / "opened.txt");
  example.setup->ProgramDir = programDir.str() + "/";

  bool callHelp = true;
  // Handled without opening anything: callHelp is cleared and no file is written.
  EXPECT_TRUE(form->AnswerHelp(2, 0, callHelp));  // the request to close help
  EXPECT_FALSE(callHelp);
  EXPECT_FALSE(FileIsPresent(programDir / "opened.txt"));

  form->mnuInhalt->trigger();
  EXPECT_EQ(test::ReadFile(programDir / "opened.txt"), programDir / "doc/Harnex_ENG.html");
  fs::remove(programDir / "opened.txt");
  // F1 on the window: the same manual.
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_EQ(test::ReadFile(programDir / "opened.txt"), programDir / "doc/Harnex_ENG.html");

  // A non-zero exit of the handler must be reported with exactly one message.
  example.env.Set("HNX_TEST_EXIT", "4");
  example.messages.shown.clear();
  form->mnuInhalt->trigger();
  ASSERT_EQ(example.messages.shown.size(), 1u);
  EXPECT_NE(example.messages.shown[0].second.find("Error 11 opening"), std::string::npos)
      << example.messages.shown[0].second;

  // Without the manual: the file is not found.
  fs::remove(programDir / "doc/Harnex_ENG.html");
  example.env.Set("HNX_TEST_EXIT", "0");
  example.messages.shown.clear();
  // The form is rebuilt before help is asked for again without the manual.
  Open();
  form->mnuInhalt->trigger();
  EXPECT_TRUE(example.messages.Contains("Error 2 opening"));
}

TEST_F(MainWindowTest, LanguageSwitchRetranslatesAtRunTime) {
  // The test is skipped when no German catalogue was built.
  if (!IsLanguageAvailable(1031)) GTEST_SKIP() << "no German catalogue built";
  form->acSetLangGerman->trigger();
  EXPECT_TRUE(form->acSetLangGerman->isChecked());
  EXPECT_FALSE(form->acSetLangEnglish->isChecked());
  EXPECT_EQ(example.setup->LanguageID, 1031);
  EXPECT_NE(form->acOpenDataFile->text(), "Open file");
  EXPECT_NE(form->menuBar()->actions().last()->text(), "&Help");
  // Switching the language shows exactly one message.
  EXPECT_EQ(example.messages.shown.size(), 1u);  // "Please restart the program now..."

  form->acSetLangEnglish->trigger();
  EXPECT_EQ(form->acOpenDataFile->text(), "Open file");
  EXPECT_EQ(form->menuBar()->actions().last()->text(), "&Help");
  // 2057 is the LanguageID written to hnx.ini by ExampleTasks.
  EXPECT_EQ(example.setup->LanguageID, 2057);
}

TEST_F(MainWindowTest, ClosingDuringAConversionStopsItFirst) {
  ChooseSource(example.CopyExample());
  ModalAnswer scheme(ForDialog("DlgSchemeChoice", [this](QWidget* dialog) {
    // Closing the window while the conversion waits for the scheme.
    EXPECT_FALSE(form->close());
    Click("btOK")(dialog);
  }));
  form->acStartConvert->trigger();
  EXPECT_EQ(Statistics().Phase, cpCancelled);
  // The window closes through later events, so the test waits instead of checking right away.
  EXPECT_TRUE(test::WaitFor([&] { return !form->isVisible(); }));
}

}  // namespace
}  // namespace hnx

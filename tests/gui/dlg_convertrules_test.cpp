// The conversion-scheme dialog over the example settings: a scheme built in
// the window converts like the same scheme written by SQL, reopens with every
// value as saved, and the dialog's refusals (name taken, no settings, a
// cancelled filter dialog, Cancel) change nothing. A first start gets from an
// empty data directory to job files through the machine editor and this dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <map>

#include "app/cli_run_support.h"
#include "exporters/textlayout_options.h"
#include "gui/dlg_convertrules.h"
#include "gui/dlg_filterparams.h"
#include "gui/dlg_machinelist.h"
#include "gui/dlg_options.h"
#include "gui/frm_jobsetup.h"
#include "gui/frm_prtoptions.h"
#include "gui/main_window.h"
#include "gui_test_support.h"
#include "settings/db_convertschemes.h"
#include "settings/db_machines.h"
#include "settings/machine_editor.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::Click;
using test::ForDialog;
using test::ModalAnswer;

// The example list with English captions under a title line: no stored
// scheme knows it, and its header is the second row. The title line has the
// separators of the table, as a spreadsheet writes it (the CSV reader counts
// the columns of the first line).
std::string ProjectList() {
  // Keeps the example file from its first CRLF on, dropping its own first line. Its place is taken
  // by the title line and the English captions; the title's 14 semicolons give the 15 columns of
  // the captions.
  std::string bytes = test::ReadFile(test::ExamplePath("kabelliste.csv"));
  const size_t end = bytes.find("\r\n");
  return "Wire list project X;;;;;;;;;;;;;;\r\n"
         "Article;Pos;Name;Material;Type;Section;Colour;Length;StripR;StripL;ContactR;ContactL;TextR;TextL;Qty" +
         bytes.substr(end);
}

// Source column -> wire field of the scheme the tests build (Material stays
// unassigned, so the material-name filter makes the material numbers).
const std::pair<int, const char*> kAssigned[] = {
    {0, "ARTICLENO"},  {1, "POSITIONNO"}, {2, "LABEL"},     {4, "WIRETYPE"},  {5, "CROSSSECTION"}, {6, "COLOR"},
    {7, "CUTLENGTH"}, {8, "FRONTSTRIP"}, {9, "REARSTRIP"}, {12, "TEXTSIDE1"}, {13, "TEXTSIDE2"},  {14, "MULTIPLIER"}};
// Indexed by source column, so kCaptions[column] is the caption that column has in ProjectList.
const char* const kCaptions[] = {"Article", "Pos",     "Name",     "Material", "Type",  "Section", "Colour", "Length",
                                 "StripR",  "StripL",  "ContactR", "ContactL", "TextR", "TextL",   "Qty"};
// Must equal byte for byte what the material settings dialog produces, since the same string is
// checked after the dialog and also written into the SQL scheme. DefaultMaterial keeps the
// dialog's own default.
const char kMaterialParams[] =
    "DefaultMaterial=\"standard\"\r\nSeparator=\"-\"\r\nDecimalSeparator=\",\"\r\nDefaultWireType=\"FLRY\"\r\n"
    "TrailingZeros=1\r\n";

// Clicks the visible picture of a group until the wanted one shows.
void ClickUntilVisible(const std::vector<QToolButton*>& group, QToolButton* wanted) {
  // Each round clicks the one visible picture of the group, which changes which picture shows. At
  // most four rounds bound the loop; if the wanted picture never appears, the ASSERT fails.
  for (int i = 0; i < 4 && !wanted->isVisibleTo(wanted->parentWidget()); ++i)
    for (QToolButton* p : group)
      if (p->isVisibleTo(p->parentWidget())) {
        p->click();
        break;
      }
  ASSERT_TRUE(wanted->isVisibleTo(wanted->parentWidget())) << wanted->objectName().toStdString();
}

// Every step of the dialog as a user takes it, up to Save.
void BuildScheme(TDlgConvertRules& d) {
  EXPECT_EQ(d.frmTableSelect->lbHint->text(), "No suitable scheme selected");
  // A CSV source has a single table, so the table list is disabled; the detected separator is ";".
  EXPECT_FALSE(d.frmTableSelect->clbTables->isEnabled());  // CSV: one table
  EXPECT_EQ(d.frmTableSelect->lbSeparator->text(), ";");

  d.pcRules->setCurrentIndex(1);
  QTableWidget* grid = d.frmHeadSelect->sgPreview;
  // Grid column 0 is not a source column: "Article" (source column 0) sits in grid column 1, so
  // grid column 27 is the 27th source column, labelled "AA (27)".
  EXPECT_EQ(grid->horizontalHeaderItem(27)->text(), "AA (27)");
  EXPECT_EQ(grid->item(1, 1)->text(), "Article");
  // Clicking a cell of row 1 chooses the caption line as the header. No stored scheme knows this
  // header, so the note asks the user to check the assignments.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 3)).center());
  EXPECT_EQ(d.frmHeadSelect->lbNote->text(), "Note: New header, verify field assignments!");

  d.pcRules->setCurrentIndex(2);
  TFrmXColAssign* assign = d.frmColAssign;
  for (const auto& [column, target] : kAssigned) {
    const int row = assign->RowOf(target);
    ASSERT_GE(row, 0) << target;
    // Each target row has a combo box in column 1. Item 0 is not a source column, so source column
    // c is item c + 1.
    auto* combo = qobject_cast<QComboBox*>(assign->sgAssign->cellWidget(row, 1));
    ASSERT_NE(combo, nullptr) << target;
    ASSERT_EQ(combo->itemText(column + 1).toStdString(), kCaptions[column]);
    combo->setCurrentIndex(column + 1);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
    // signal is emitted by hand to make the form take the choice.
    emit combo->activated(column + 1);
  }
  // Column 2 shows the chosen source as a letter with its one-based number: source column 13 is "N
  // (14)".
  EXPECT_EQ(assign->sgAssign->item(assign->RowOf("TEXTSIDE2"), 2)->text(), "N (14)");

  d.pcRules->setCurrentIndex(3);
  d.frmConvFilter->Selection(fsSplit)->SelectFilter("TSplitOnArticleChange");
  TfrmFilterSelection* material = d.frmConvFilter->Selection(fsMaterialRules);
  material->SelectFilter("TFiltCombinedMaterialName");
  {
    // ForDialog answers only the dialog with that object name. The answer is set up before
    // btSettings opens that dialog, and Count confirms it ran exactly once.
    ModalAnswer params(ForDialog("DlgFiltCombineMaterialname", [](QWidget* w) {
      w->findChild<QLineEdit*>("edSeparator")->setText("-");
      w->findChild<QLineEdit*>("edDecimalSeparator")->setText(",");
      w->findChild<QLineEdit*>("edDefaultWireType")->setText("FLRY");
      w->findChild<QLineEdit*>("edTrailingZeros")->setText("1");
      w->findChild<QPushButton*>("btOK")->click();
    }));
    material->btSettings->click();
    EXPECT_EQ(params.Count(), 1);
  }
  EXPECT_EQ(material->Parameters(), kMaterialParams);

  d.pcRules->setCurrentIndex(4);
  TFrmJobSetup* job = d.frmJobSetup;
  job->rbKind[kMultileadProduction]->click();
  // The multilead kind proposes 999 as the maximum sequence; the test lowers it to 3.
  EXPECT_EQ(job->edMaxSequence->text(), "999");
  job->edMaxSequence->setText("3");
  job->cbStopOnSequence->setChecked(true);
  job->rbMultiplier[0]->click();
  // The number of insulations is left empty; the reopen test expects "1" here after saving.
  job->edNumInsulations->setText("");
  job->cbSlitWithStrip->setChecked(false);

  d.pcRules->setCurrentIndex(5);
  TFrmPrtOptions* p = d.frmPrtOptions;
  // These settings match the prtoptions row of the SQL test: posA1 25, posA3 30, distM 40, mulAE 2
  // for the two prints, and sepAE "-".
  p->btUseStandardLayout->setChecked(true);
  p->edFrontPrint->setText("25");
  p->edContPrint1->setText("30");
  p->edContPrint2->setText("40");
  ClickUntilVisible({p->imgPrint1x, p->imgPrint2x, p->imgPrint3x}, p->imgPrint2x);
  ClickUntilVisible({p->imgText2eqText1, p->imgText2neqText1}, p->imgText2eqText1);
  ClickUntilVisible({p->imgPositionCheckOn, p->imgPositionCheckOff}, p->imgPositionCheckOn);
  ClickUntilVisible({p->imgDruckpositionen, p->imgDruckpositionenRelativ}, p->imgDruckpositionen);
  ClickUntilVisible({p->imgText2_Text1_RL, p->imgText1plusText2_RL, p->imgText2plusText1_RL}, p->imgText1plusText2_RL);
  ClickUntilVisible({p->imgText1_Text2_M, p->imgText1plusText2_M, p->imgText2plusText1_M}, p->imgText1_Text2_M);
  p->edSepAE->setText("-");
  for (QToolButton* b : {p->cbFrontInv, p->cbRearInv, p->cbContInv, p->cbAlternate}) b->setChecked(false);
}

class ConvertRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = example.root / "projekt.csv";
    // The project list lies in the example root, outside the example's own lists.
    test::WriteFile(source, ProjectList());
  }

  // The window converts the list; its scheme dialog builds and saves the scheme.
  void ConvertInWindow(const std::string& name) {
    TMainForm form(*example.tasks);
    // The installed scheme dialog is what the form opens when no stored scheme fits the source.
    InstallSchemeDialog(*example.tasks, &form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(example.tasks->SetSourceFile(source));
    form.SourceFileChosen();
    // Both answers are registered before the conversion starts. The conversion first asks for the
    // scheme name in the input box and then opens the rules dialog, and each must run once.
    ModalAnswer input(ForDialog("DlgInputBox", [name](QWidget* w) {
      w->findChild<QLineEdit*>("edValue")->setText(QString::fromStdString(name));
      w->findChild<QPushButton*>("btOK")->click();
    }));
    ModalAnswer rules(ForDialog("DlgConvertRules", [](QWidget* w) {
      auto* d = static_cast<TDlgConvertRules*>(w);
      BuildScheme(*d);
      d->btSave->click();
    }));
    form.acStartConvert->trigger();
    // acStartConvert is disabled while the conversion runs, so its return to enabled marks the end
    // of the conversion.
    ASSERT_TRUE(test::WaitFor([&] { return form.acStartConvert->isEnabled(); }));
    EXPECT_EQ(rules.Count(), 1);
    EXPECT_EQ(input.Count(), 1);
    EXPECT_EQ(form.StatusPanel->text(), "Conversion done!");
  }

  // Every file under dir, by relative path.
  static std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    // Keys are paths relative to dir, so two runs into the same output directory can be compared
    // as maps.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) tree[fs::relative(e.path(), dir).string()] = test::ReadFile(e.path().string());
    return tree;
  }

  test::ExampleTasks example;
  std::string source;
};

TEST_F(ConvertRulesTest, SchemeBuiltInTheDialogConvertsLikeTheSameSchemeWrittenBySql) {
  ConvertInWindow("Projekt GUI");
  ASSERT_TRUE(fs::exists(example.out + "job"));
  // The tasks object is destroyed before the SQL file is executed against the database file.
  example.tasks.reset();

  // The same scheme, written by hand.
  std::string sql =
      "insert into convertschemes (MainID, REFID, EXPORTTYPE, TABLETYPE, TABLEINDEX, HEADERROW, COLUMNCOUNT,"
      " DEFAULTKABEL, TABLENAME, LFREADNAME, LFREADPARAMS, LFPROCESSNAME, LFPROCESSPARAMS, LFWRITENAME,"
      " LFWRITEPARAMS, SPLITFILTERNAME, SPLITFILTERPARAMS, WFREADNAME, WFREADPARAMS, WFPROCESSNAME,"
      " WFPROCESSPARAMS, WFWRITENAME, WFWRITEPARAMS, TreeMode, SeqStop, Multiplier, MaxSequence,"
      " MaterialnameGeneration, WFMaterialNameParams, WFMaterialName, NumInsulations, OuterStripAndSlit)"
      " values (6001, 0, '', 'application/excel-csv', 0, 1, 15, '', 'Projekt SQL', '', '', '', '', '', '',"
      " 'TSplitOnArticleChange', '', '', '', '', '', '', '', 2, 1, 0, 3, 0, '" +
      std::string(kMaterialParams) +
      "', 'TFiltCombinedMaterialName', 1, 0);\n"
      "insert into prtoptions (MainID, RefID, OptionId, posA1, posA2, posA3, posB1, posB2, posB3, distM, mulAE,"
      " T2asT1, AEasT1T2, MasT1T2, TCOMPasT2T1, invTxt, sepAE, sepM, checkPos, useStdLayout)"
      " values (6001, 6001, 'Standard', 25, 0, 30, 0, 0, 0, 40, 2, 1, 1, 0, 0, 0, '-|', '|', 1, 0);\n";
  // Column mapping ids count up from 6001, one per assigned column, and each refers to scheme 6001
  // through RefID; the source caption and number come from kCaptions and kAssigned.
  int id = 6001;
  for (const auto& [column, target] : kAssigned)
    sql += "insert into columnmappings (MainID, RefID, SRCFIELD, DESTFIELD, DESTFIELDDISPLAYNAME, SRCFIELDNO,"
           " columnfilter) values (" + std::to_string(id++) + ", 6001, '" + kCaptions[column] + "', '" + target +
           "', '', " + std::to_string(column) + ", '');\n";
  // The whole scheme is written in one transaction, so a failing statement cannot leave a partial
  // scheme.
  test::ExecSqlFile(example.data + "/hnx.sqb", "begin transaction;\n" + sql + "commit;\n");

  fs::create_directories(example.root / "common");
  const auto env = test::CliEnvironment(example.root, example.data, example.root / "common");
  std::map<std::string, std::string> outputs[2];
  const char* const schemes[] = {"Projekt GUI", "Projekt SQL"};
  for (int i = 0; i < 2; ++i) {
    // The output directory is emptied before each run, so each tree holds only that run's files.
    fs::remove_all(example.out);
    const test::TCliRun run = test::RunHnx(
        {"-nogui", "-machine=Kappa 240", "-import=" + source, std::string("-schema=") + schemes[i]}, env,
        example.root);
    EXPECT_EQ(run.exitStatus, 0) << schemes[i] << "\n" << run.err;
    outputs[i] = Tree(example.out);
  }
  ASSERT_FALSE(outputs[0].empty());
  // Split on article change: one job per article of the list.
  int jobs = 0;
  for (const auto& [file, bytes] : outputs[0]) jobs += file.ends_with(".job") ? 1 : 0;
  EXPECT_GT(jobs, 1);
  // The scheme from the window and the scheme from SQL must produce identical files, path for path
  // and byte for byte.
  EXPECT_EQ(outputs[0], outputs[1]);
  // The material-name filter made the materials from type, section ("0,5", cleaned
  // to "0_5" for the file name) and colour.
  EXPECT_EQ(outputs[0].count("wire/FLRY-B-0_5-rt.wre"), 1u);
  EXPECT_NE(outputs[0]["job/K101.job"].find("Wire=FLRY-B-0_5-rt"), std::string::npos);
}

TEST_F(ConvertRulesTest, ReopenedSchemeShowsEveryValueAsSaved) {
  ConvertInWindow("Projekt GUI");
  TAppTasks& tasks = *example.tasks;
  TConverter& c = tasks.ConverterFor();
  // The name is given in lowercase and the saved "Projekt GUI" is found; the table page then ticks
  // the scheme under its stored spelling.
  std::string name = "projekt gui";
  int32_t headerRow = -1;
  TImportList* jobOptions = c.ExportPlugin()->ListTemplate.get();
  // Other values in the live objects first, so the reopened ones come from the database.
  tasks.PrintOptions().SetPrintOptionDefaults();
  jobOptions->Sequence = kHarnessProduction;
  const int32_t maxSequence =
      LoadScheme(*c.ImportPlugin(), *DataManager().ConvertSchemes, name, headerRow, jobOptions, &tasks.PrintOptions(), c.FieldMap());
  c.ImportPlugin()->SetHeaderRow(headerRow);
  TDlgConvertRules d;
  d.Setup(SchemeDialogContext(tasks), name, maxSequence);

  EXPECT_EQ(d.frmTableSelect->TickedScheme(), "Projekt GUI");
  EXPECT_EQ(d.frmTableSelect->lbHint->text(), "The chosen scheme is suitable for the actual table");
  EXPECT_EQ(d.frmHeadSelect->ChosenRow(), 1);
  // Rows whose target is not in kAssigned must show an empty caption and column -1; assigned rows
  // show their caption and source column.
  for (const TAssignmentRow& row : d.frmColAssign->Rows()) {
    std::string expected;
    int index = -1;
    for (const auto& [column, target] : kAssigned)
      if (row.TargetName == target) {
        expected = kCaptions[column];
        index = column;
      }
    EXPECT_EQ(row.SourceCaption, expected) << row.TargetName;
    EXPECT_EQ(row.ColumnIndex, index) << row.TargetName;
  }
  const struct {
    int stage;
    const char* className;
    const char* parameters;
  } filters[] = {{fsSplit, "TSplitOnArticleChange", nullptr}, {fsMaterialRules, "TFiltCombinedMaterialName", kMaterialParams},
                 {fsWireAfterReading, "", ""}, {fsListAfterReading, "", ""}};
  for (const auto& f : filters) {
    TfrmFilterSelection* s = d.frmConvFilter->Selection(f.stage);
    EXPECT_EQ(s->ClassName(), f.className) << f.stage;
    if (f.parameters) {
      EXPECT_EQ(s->Parameters(), f.parameters) << f.stage;
    }
    // Combo index 0 stands for no filter, so an index above 0 must match exactly the stages with a
    // class name.
    EXPECT_EQ(s->cbFilter->currentIndex() > 0, *f.className != 0) << f.stage;
  }
  const TJobSetupValues job = d.frmJobSetup->Values();
  EXPECT_EQ(job.ProductionKind, kMultileadProduction);
  EXPECT_TRUE(job.SequenceStop);
  EXPECT_EQ(job.MultiplierKind, 0);
  EXPECT_EQ(job.MaxSequence, "3");
  // Saved with an empty edit, the number of insulations reopens as "1", the value the SQL scheme
  // stores.
  EXPECT_EQ(job.NumInsulations, "1");
  EXPECT_FALSE(job.StripAndSlit);
  const TPrintSetupValues print = d.frmPrtOptions->Values();
  EXPECT_EQ(print.FirstDistance, "25");
  EXPECT_EQ(print.TextGap, "30");
  EXPECT_EQ(print.ContinuousDistance, "40");
  EXPECT_TRUE(print.OwnLayout);
  EXPECT_EQ(print.PrintCount, 2);
  EXPECT_TRUE(print.EndTextFromBegin);
  EXPECT_TRUE(print.CheckPositions);
  EXPECT_FALSE(print.RelativeToStrip);
  EXPECT_EQ(print.SideComposition, cpText1Text2);
  EXPECT_EQ(print.ContinuousComposition, cpFieldAssignment);
  EXPECT_EQ(print.SepSides, "-");
  // sepAE stays visible for the "text 1 plus text 2" side composition chosen in BuildScheme.
  EXPECT_TRUE(d.frmPrtOptions->edSepAE->isVisibleTo(d.frmPrtOptions));
  EXPECT_FALSE(print.RotateFront || print.RotateRear || print.RotateContinuous || print.Alternate);
}

TEST_F(ConvertRulesTest, RefusalsAndCancelSaveNothing) {
  TAppTasks& tasks = *example.tasks;
  ASSERT_TRUE(tasks.SetSourceFile(test::ExamplePath("kabelliste.csv")));
  TConverter& c = tasks.ConverterFor();
  c.SetExportFormat("kabelliste", tasks.SelectedMachine().ExportClass, false);
  std::string name = "Beispiel";
  int32_t headerRow = -1;
  const int32_t maxSequence = LoadScheme(*c.ImportPlugin(), *DataManager().ConvertSchemes, name, headerRow,
                                         c.ExportPlugin()->ListTemplate.get(), &tasks.PrintOptions(), c.FieldMap());
  TDlgConvertRules d;
  d.Setup(SchemeDialogContext(tasks), name, maxSequence);
  d.show();
  EXPECT_EQ(d.frmTableSelect->lbHint->text(), "The chosen scheme is suitable for the actual table");

  // The only table stays ticked; clearing the scheme's tick leaves none.
  d.frmTableSelect->clbTables->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(d.frmTableSelect->TickedTable(), 0);
  const QList<QListWidgetItem*> found = d.frmTableSelect->clbSchemes->findItems("Beispiel", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  const int beispiel = d.frmTableSelect->clbSchemes->row(found.front());
  d.frmTableSelect->clbSchemes->item(beispiel)->setCheckState(Qt::Unchecked);
  // Clearing the scheme's tick leaves no scheme ticked, and the hint switches back; ticking it
  // again restores the suitable hint.
  EXPECT_EQ(d.frmTableSelect->TickedScheme(), "");
  EXPECT_EQ(d.frmTableSelect->lbHint->text(), "No suitable scheme selected");
  d.frmTableSelect->clbSchemes->item(beispiel)->setCheckState(Qt::Checked);
  EXPECT_EQ(d.frmTableSelect->lbHint->text(), "The chosen scheme is suitable for the actual table");

  // A filter without settings answers 17801; a cancelled settings dialog keeps the text.
  TfrmFilterSelection* wire = d.frmConvFilter->Selection(fsWireAfterReading);
  wire->SelectFilter("TFiltConnectorName");
  // A filter without settings disables its settings button, but EditSettings called directly still
  // answers with the message.
  EXPECT_FALSE(wire->btSettings->isEnabled());
  wire->EditSettings();
  EXPECT_TRUE(example.messages.Contains("There are no settings for this filter."));
  wire->SelectFilter("TFiltPostProcess");
  ASSERT_TRUE(wire->btSettings->isEnabled());
  const std::string before = wire->Parameters();
  {
    // The processing choice is changed before Cancel, so an unchanged Parameters() proves a
    // cancelled dialog writes nothing back.
    ModalAnswer cancel(ForDialog("DlgKappaPostProc", [](QWidget* w) {
      w->findChild<QComboBox*>("cbProcessing")->setCurrentIndex(3);
      w->findChild<QPushButton*>("btCancel")->click();
    }));
    wire->btSettings->click();
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_EQ(wire->Parameters(), before);
  {
    // An empty number is refused with a message; the dialog stays until Cancel.
    test::RecordedMessages messages;
    ModalAnswer invalid(ForDialog("DlgKappaPostProc", [](QWidget* w) {
      w->findChild<QLineEdit*>("edDistance")->setText("");
      w->findChild<QPushButton*>("btOK")->click();
      // OK with an empty distance shows a message and leaves the dialog open, so only the
      // following Cancel closes it.
      EXPECT_TRUE(w->isVisible());
      w->findChild<QPushButton*>("btCancel")->click();
    }));
    wire->btSettings->click();
    EXPECT_TRUE(messages.Contains("Distance"));
  }
  EXPECT_EQ(wire->Parameters(), before);

  // Saving under another stored scheme's name asks 17601; No keeps the dialog open.
  example.messages.confirm = mrNo;
  {
    ModalAnswer input(ForDialog("DlgInputBox", [](QWidget* w) {
      // A differently cased name of another stored scheme still counts as taken.
      w->findChild<QLineEdit*>("edValue")->setText("beispiel nach artikel");
      w->findChild<QPushButton*>("btOK")->click();
    }));
    d.btSave->click();
    EXPECT_EQ(input.Count(), 1);
  }
  EXPECT_TRUE(example.messages.Contains("Scheme name already existing. Overwrite scheme?"));
  EXPECT_TRUE(d.isVisible());
  // After the No, the dialog stays open and keeps its original scheme name.
  EXPECT_EQ(d.SchemeName(), "Beispiel");
  // Cancel: nothing stored.
  std::vector<std::string> namesBefore, namesAfter;
  DataManager().ConvertSchemes->GetAllSchemeNames(namesBefore);
  d.btCancel->click();
  // Cancel ends the dialog with mrCancel, and the list of stored scheme names is the same before
  // and after.
  EXPECT_EQ(d.result(), mrCancel);
  DataManager().ConvertSchemes->GetAllSchemeNames(namesAfter);
  EXPECT_EQ(namesBefore, namesAfter);
}

// A first start with an empty data directory: the machine editor makes the
// machine, the scheme dialog the scheme, and the command line converts with
// both. No SQL is written on the way.
TEST(FirstSetup, FromAnEmptyDataDirectoryToJobFilesThroughTheDialogs) {
  test::TempDir root;
  test::EnvGuard env;
  test::RecordedMessages messages;
  const std::string data = root / "data";
  const std::string sued = root / "sued";
  env.Set("HNX_DATABASEPATH", data);
  env.Set("XDG_DESKTOP_DIR", root / "desktop");
  // The ini file sets the language and marks the program as not just installed before the program
  // starts.
  test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\nJustInstalled=0\r\n");
  const std::string source = root / "projekt.csv";
  test::WriteFile(source, ProjectList());
  {
    TProgramSetup setup("hnx");
    TAppTasks tasks(setup);
    tasks.Interactive = true;

    // The combo box of export formats is assumed to follow the order of RegisteredMachineFormats,
    // so the index of TKappa240 in the list is the index to select.
    int format = -1;
    const auto formats = RegisteredMachineFormats();
    for (size_t i = 0; i < formats.size(); ++i)
      if (formats[i].ClassName == "TKappa240") format = static_cast<int>(i);
    ASSERT_GE(format, 0);
    ModalAnswer editor(ForDialog("DlgOptions", [&](QWidget* w) {
      auto& d = *qobject_cast<TDlgOptions*>(w);
      d.edMachineName->setText("Linie Sued");
      d.cbxExportFormat->setCurrentIndex(format);
      d.edBaseDir->setText(QString::fromStdString(sued));
      d.btOK->click();
    }));
    // New machine in the list dialog opens the options editor answered above, and Close then ends
    // the list; the editor must have run exactly once.
    ModalAnswer list(ForDialog("DlgMachineList", [](QWidget* w) {
      auto& d = *qobject_cast<TDlgMachineList*>(w);
      d.btNewMachine->click();
      d.btClose->click();
    }));
    ShowMachineList(*DataManager().Machines);
    ASSERT_EQ(editor.Count(), 1);
    tasks.SelectMachine("Linie Sued");

    QWidget parent;
    ASSERT_TRUE(tasks.SetSourceFile(source));
    ModalAnswer input(ForDialog("DlgInputBox", [](QWidget* w) {
      w->findChild<QLineEdit*>("edValue")->setText("Projekt Sued");
      w->findChild<QPushButton*>("btOK")->click();
    }));
    ModalAnswer rules(ForDialog("DlgConvertRules", [](QWidget* w) {
      auto* d = static_cast<TDlgConvertRules*>(w);
      BuildScheme(*d);
      d->btSave->click();
    }));
    // An empty scheme name makes the dialog path ask for a name first, then open the rules dialog.
    ASSERT_TRUE(EditSchemeInDialog(tasks, "", &parent));
    EXPECT_EQ(rules.Count(), 1);
    EXPECT_EQ(input.Count(), 1);
  }  // the program ends; the database is closed

  fs::create_directories(root / "common");
  const auto cli = test::CliEnvironment(root, data, root / "common");
  // A separate command-line run uses the machine and scheme made through the dialogs, with no SQL
  // written in between.
  const test::TCliRun run = test::RunHnx(
      {"-nogui", "-machine=Linie Sued", "-import=" + source, "-schema=Projekt Sued"}, cli, root);
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  ASSERT_TRUE(fs::exists(sued + "/job"));
  int jobs = 0;
  for (const auto& e : fs::directory_iterator(sued + "/job")) jobs += e.path().extension() == ".job";
  EXPECT_GT(jobs, 1);  // split on article change
  // The machine's base directory receives the output: job files, and the wire file named by the
  // material-name filter.
  EXPECT_TRUE(fs::exists(sued + "/wire/FLRY-B-0_5-rt.wre"));
}

}  // namespace
}  // namespace hnx

/*
 * Builds the "Machine settings" dialog as five tab pages of controls. Most controls are recorded
 * in bound_ as pairs of editor field and widget: LoadControls copies the TMachineEditor's values
 * into them at construction, and StoreControls copies them back when OK is clicked.
 * ApplyFormatRules derives enabled controls and visible pages from the editor's rules for the
 * selected output format and from editable_. It runs at construction, on every format change and
 * on each SetAccess. OkClick stores the controls, lets the editor confirm, and either closes with
 * mrOk or shows the problem and focuses its field; ShowMachineEditor wraps one modal showing and
 * cancels the editor when it is not confirmed.
 */
#include "gui/dlg_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_stringutils.h"
#include "gui/gui_support.h"
#include "settings/db_machines.h"

namespace hnx {

namespace {

// The WPCS version buttons in their order and the codes they store.
const char* const kWpcsVersionCaptions[3] = {"11.1", "14.3", ">= 17.3"};
// The codes are not in button order: the second button stores "2" and the third stores "1". A
// stored code that matches none of the three leaves every button unchecked after loading.
const char* const kWpcsVersionCodes[3] = {"0", "2", "1"};

// Default for ChooseDirectory; an empty result means the user cancelled, and SearchBaseDir then
// changes nothing.
QString DefaultChooseDirectory(QWidget* parent, const QString& title, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, title, start);
}

QString DefaultChooseFile(QWidget* parent, const QString& title, const QString& start,
                          const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, start, filter);
}

// The message goes only through the error system's display callback; with no callback set, nothing
// is shown, yet OkClick still keeps the dialog open.
void ShowProblem(const std::string& text) {
  if (ErrorSystem().OnDisplay) ErrorSystem().OnDisplay(text, mlError);
}

}  // namespace

// Static and assignable, so every dialog uses whatever function is assigned at the moment a search
// button is clicked.
std::function<QString(QWidget*, const QString&, const QString&)> TDlgOptions::ChooseDirectory =
    DefaultChooseDirectory;
std::function<QString(QWidget*, const QString&, const QString&, const QString&)>
    TDlgOptions::ChooseFile = DefaultChooseFile;

TDlgOptions::TDlgOptions(TMachineEditor& editor, const TDBMachines& machines, QWidget* parent)
    : TDlgAbstract(parent), editor_(editor) {
  setObjectName("DlgOptions");
  TrCaption("Machine settings");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(560, 430);

  // OK gets mrNone and its own clicked handler, unlike Cancel; the dialog is closed with mrOk only
  // from OkClick, after the editor confirms.
  btOK = AddButton("btOK", "OK", mrNone);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
  connect(btOK, &QPushButton::clicked, this, [this] { RunGuarded("TDlgOptions.OK", [&] { OkClick(); }); });

  pcOptions = new QTabWidget(PanDetails());
  pcOptions->setObjectName("pcOptions");
  auto* layout = new QVBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcOptions);

  auto page = [](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
  };
  // Each line edit is named "ed" plus its column and is recorded in bound_ with the editor field
  // found by that column. This is what lets Load, Store, Control and ApplyFormatRules reach it;
  // bound_ keeps creation order.
  auto edit = [this](QWidget* parentWidget, const char* column) {
    auto* e = new QLineEdit(parentWidget);
    e->setObjectName(QString("ed") + column);
    bound_.emplace_back(FindMachineEditorField(column), e);
    return e;
  };
  auto label = [this](QWidget* parentWidget, const char* english, QWidget* buddy) {
    auto* l = new QLabel(parentWidget);
    TrText(l, english);
    l->setBuddy(buddy);
    return l;
  };

  // General
  tsGeneral = page("tsGeneral");
  edMachineName = edit(tsGeneral, "MachineName");
  cbxExportFormat = new QComboBox(tsGeneral);
  cbxExportFormat->setObjectName("cbxExportFormat");
  // Items follow the order of editor_.Formats(), so a combo index is the same number that
  // SetFormatIndex and FormatIndex use.
  for (const TMachineFormat& format : editor_.Formats())
    cbxExportFormat->addItem(ToQt(format.Description));
  edBaseDir = edit(tsGeneral, "BaseDir");
  TrHint(edBaseDir,
         "Insert here according to the machine type the KappaWin-directory or the WPCS directory.");
  btSearchKappaDir = new QPushButton(tsGeneral);
  btSearchKappaDir->setObjectName("btSearchKappaDir");
  TrText(btSearchKappaDir, "Search");
  edDefaultArticle = edit(tsGeneral, "DefaultArticle");
  btSearchDefWire = new QPushButton(tsGeneral);
  btSearchDefWire->setObjectName("btSearchDefWire");
  TrText(btSearchDefWire, "Search");
  lbDefaultArticle = label(tsGeneral, "Wire pattern", edDefaultArticle);
  lbDefaultArticle->setObjectName("lbDefaultArticle");
  auto* g = new QGridLayout(tsGeneral);
  g->addWidget(label(tsGeneral, "Machine name", edMachineName), 0, 0);
  g->addWidget(edMachineName, 0, 1, 1, 2);
  g->addWidget(label(tsGeneral, "Output format", cbxExportFormat), 1, 0);
  g->addWidget(cbxExportFormat, 1, 1, 1, 2);
  g->addWidget(label(tsGeneral, "Output directory", edBaseDir), 2, 0);
  g->addWidget(edBaseDir, 2, 1);
  g->addWidget(btSearchKappaDir, 2, 2);
  g->addWidget(lbDefaultArticle, 3, 0);
  g->addWidget(edDefaultArticle, 3, 1);
  g->addWidget(btSearchDefWire, 3, 2);
  g->setColumnStretch(1, 1);
  g->setRowStretch(4, 1);
  // Tabs are added with empty text and TrTab captions them by page constant. These constants are
  // later used as tab indices in setTabVisible and setCurrentIndex, so the order in which pages
  // are added must match them.
  pcOptions->addTab(tsGeneral, QString());
  TrTab(pcOptions, mpGeneral, "General");

  // Machine options: every flag of the page, then the WPCS version.
  tsMachineOptions = page("tsMachineOptions");
  auto* options = new QGridLayout(tsMachineOptions);
  // Counts the checkboxes placed so far, seven per grid column: the ninth flag (flags = 8) goes to
  // row 1, column 1. Row 7 is then left for the WPCS group, which spans two columns.
  int flags = 0;
  for (const TMachineEditorField& f : MachineEditorFields()) {
    // Only the flag fields of the machine-options page become checkboxes here, each named "cb"
    // plus its column.
    if (f.Page != mpMachineOptions || f.Kind != TMachineValueKind::Flag) continue;
    auto* box = new QCheckBox(tsMachineOptions);
    box->setObjectName(QString("cb") + f.Column);
    TrText(box, f.Caption);
    bound_.emplace_back(&f, box);
    options->addWidget(box, flags % 7, flags / 7);
    ++flags;
  }
  rgWpcsVersion = new QGroupBox(tsMachineOptions);
  rgWpcsVersion->setObjectName("rgWpcsVersion");
  TrText(rgWpcsVersion, "WPCS version");
  auto* versions = new QHBoxLayout(rgWpcsVersion);
  for (int i = 0; i < 3; ++i) {
    rbWpcsVersion[i] = new QRadioButton(rgWpcsVersion);
    rbWpcsVersion[i]->setObjectName(QString("rbWpcsVersion%1").arg(i));
    rbWpcsVersion[i]->setText(kWpcsVersionCaptions[i]);
    versions->addWidget(rbWpcsVersion[i]);
  }
  // The whole radio group is bound as a single widget. Load and Store recognise it by comparing
  // the pointer with rgWpcsVersion, since it is none of the other three widget types, and
  // translate through kWpcsVersionCodes.
  bound_.emplace_back(FindMachineEditorField("TopWinBeyond14x"), rgWpcsVersion);
  options->addWidget(rgWpcsVersion, 7, 0, 1, 2);
  options->setRowStretch(8, 1);
  pcOptions->addTab(tsMachineOptions, QString());
  TrTab(pcOptions, mpMachineOptions, "Machine options");

  // Inkjet settings
  tsInkjet = page("tsInkjet");
  btEncoderCircum = new QPushButton(tsInkjet);
  btEncoderCircum->setObjectName("btEncoderCircum");
  TrText(btEncoderCircum, "Circumfence wheel [mm]");
  QLineEdit* circum = edit(tsInkjet, "EncoderCircum");
  TrHint(circum, "Circumference of encoder wheel in mm (for text length calculation)");
  btEncoderPulses = new QPushButton(tsInkjet);
  btEncoderPulses->setObjectName("btEncoderPulses");
  TrText(btEncoderPulses, "Signals/revolution");
  QLineEdit* pulses = edit(tsInkjet, "EncoderPulses");
  TrHint(pulses, "Number of pulses of encoder per revolution (for text length calculation)");
  // These buttons only move the focus to their line edit and store nothing. The edit is the
  // context object, so each connection ends when its edit is destroyed.
  connect(btEncoderCircum, &QPushButton::clicked, circum, [circum] { circum->setFocus(); });
  connect(btEncoderPulses, &QPushButton::clicked, pulses, [pulses] { pulses->setFocus(); });
  gbPhases = new QGroupBox(tsInkjet);
  gbPhases->setObjectName("gbPhases");
  TrText(gbPhases, "Evaluation of phases");
  auto* phases = new QHBoxLayout(gbPhases);
  // The phase buttons are not in bound_; their state goes through editor_.PhaseButton and
  // SetPhaseButton. Auto-exclusion works among checkable buttons that share the parent gbPhases.
  auto phaseButton = [&](const char* name, const char* english) {
    auto* b = new QPushButton(gbPhases);
    b->setObjectName(name);
    TrText(b, english);
    b->setCheckable(true);
    b->setAutoExclusive(true);  // one down at a time
    phases->addWidget(b);
    return b;
  };
  sbOnePhase = phaseButton("sbOnePhase", "one phase");
  sbTwoPhases = phaseButton("sbTwoPhases", "two phases");
  sbFourPhases = phaseButton("sbFourPhases", "four phases");
  auto* ink = new QGridLayout(tsInkjet);
  ink->addWidget(btEncoderCircum, 0, 0);
  ink->addWidget(circum, 0, 1);
  ink->addWidget(btEncoderPulses, 1, 0);
  ink->addWidget(pulses, 1, 1);
  ink->addWidget(gbPhases, 2, 0, 1, 2);
  ink->setColumnStretch(1, 1);
  ink->setRowStretch(3, 1);
  pcOptions->addTab(tsInkjet, QString());
  TrTab(pcOptions, mpInkjet, "Inkjet settings");

  // Kappa tear
  tsKappaTear = page("tsKappaTear");
  auto* tear = new QFormLayout(tsKappaTear);
  QLineEdit* minUsage = edit(tsKappaTear, "MinUsageLimit");
  TrHint(minUsage, "Switch to PS mode when the stripping length is greater as this value");
  tear->addRow(label(tsKappaTear, "PS-mode from (mm)", minUsage), minUsage);
  // These three edits share one hint, and their labels take the field's Caption from the editor's
  // field table rather than a literal.
  for (const char* column : {"PartialStrip", "PartialGap", "HalfStrip"}) {
    QLineEdit* e = edit(tsKappaTear, column);
    TrHint(e, "Value is for \"PS-mode from (mm)\"");
    tear->addRow(label(tsKappaTear, FindMachineEditorField(column)->Caption, e), e);
  }
  pcOptions->addTab(tsKappaTear, QString());
  TrTab(pcOptions, mpKappaTear, "Kappa tear");

  // Preprocessing unit: the code lists are the module's texts.
  tsPreprocessing = page("tsPreprocessing");
  auto* pre = new QFormLayout(tsPreprocessing);
  cbxPreDevType = new QComboBox(tsPreprocessing);
  cbxPreDevType->setObjectName("cbxPreDevType");
  // The items are the module's texts. LoadControls selects by exact, case-sensitive text, and
  // StoreControls writes back the text, so these fields hold texts, not indices.
  for (const std::string& text : machines.DeviceTypeTexts) cbxPreDevType->addItem(ToQt(text));
  bound_.emplace_back(FindMachineEditorField("PreDevType"), cbxPreDevType);
  cbxPreAnswerPulse = new QComboBox(tsPreprocessing);
  cbxPreAnswerPulse->setObjectName("cbxPreAnswerPulse");
  for (const std::string& text : machines.AnswerSignalTexts) cbxPreAnswerPulse->addItem(ToQt(text));
  bound_.emplace_back(FindMachineEditorField("PreAnswerPulse"), cbxPreAnswerPulse);
  pre->addRow(label(tsPreprocessing, "Processing", cbxPreDevType), cbxPreDevType);
  pre->addRow(label(tsPreprocessing, "Responce signal", cbxPreAnswerPulse), cbxPreAnswerPulse);
  QLineEdit* distance = edit(tsPreprocessing, "PreDevDist");
  TrHint(distance, "Distance to cutting");
  pre->addRow(label(tsPreprocessing, "Distance (mm)", distance), distance);
  QLineEdit* pulse = edit(tsPreprocessing, "PrePulseLen");
  TrHint(pulse, "Thats the duration of the signal");
  pre->addRow(label(tsPreprocessing, "Pulse time", pulse), pulse);
  QLineEdit* wait = edit(tsPreprocessing, "PreWaitTime");
  pre->addRow(label(tsPreprocessing, "Wait time (ms)", wait), wait);
  pcOptions->addTab(tsPreprocessing, QString());
  TrTab(pcOptions, mpPreprocessing, "Preprocessing unit");

  const std::pair<const char*, const char*> hints[] = {
      {"AllowSubdirs", "Create a subdirectory if there is a backslash in the job name"},
      {"AllowMachineSpecificFields",
       "Add some additional fields of KappaWin software which are normally not shown"},
      {"AutoDelWirelen0", "Wires without length or with length 0 will be automatically deleted"},
      {"AcceptEmptyStrip", "Normally conversion is cancelled when length field is empty or 0"},
      {"JobkeyDeleteStart", "Normally the name of a job is truncated if it is too long"},
      {"ArtNoIsPos",
       "Only when there is no mapping for the article number. The name is then \"Pos. 1\" etc."},
      {"DirectFontAssign",
       "Do not use font mapping from the font mapping table but use given field content directly"},
  };
  // Adds hints to checkboxes made by the flag loop. They can only be found through Control after
  // every page is built.
  for (const auto& [column, hint] : hints) TrHint(Control(column), hint);

  connect(btSearchKappaDir, &QPushButton::clicked, this,
          [this] { RunGuarded("TDlgOptions.btSearchKappaDir", [&] { SearchBaseDir(); }); });
  connect(btSearchDefWire, &QPushButton::clicked, this,
          [this] { RunGuarded("TDlgOptions.btSearchDefWire", [&] { SearchWirePattern(); }); });
  // The editor learns the new index before the rules are reapplied, so Rules() already describes
  // the new format. The signal also fires when LoadControls sets the stored index.
  connect(cbxExportFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    editor_.SetFormatIndex(index);
    ApplyFormatRules();
  });

  // The order matters: controls are filled from the editor first, and only then are the rules
  // applied for the loaded format. editable_ is still true here until a later SetAccess changes
  // it.
  FormCreate();
  LoadControls();
  ApplyFormatRules();
  pcOptions->setCurrentWidget(tsGeneral);
}

// Returns the first bound widget whose field column matches by SameText, or nullptr. Controls that
// are not in bound_ (the format combo, the phase buttons, the search buttons) are never found.
QWidget* TDlgOptions::Control(const std::string& column) const {
  for (const auto& [field, widget] : bound_)
    if (SameText(field->Column, column)) return widget;
  return nullptr;
}

// Returns nullptr when the column is unbound or its widget is not a checkbox. ApplyFormatRules
// dereferences the result directly, so each column it names must be a flag of the machine-options
// page.
QCheckBox* TDlgOptions::Check(const char* column) const {
  return qobject_cast<QCheckBox*>(Control(column));
}

// A checkbox is checked only for exactly "1". For a combo, findText gives -1 when the value has no
// matching text, leaving nothing selected; StoreControls then keeps the editor's value.
void TDlgOptions::LoadControls() {
  for (const auto& [field, widget] : bound_) {
    const std::string value = editor_.Value(field->Column);
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
      e->setText(ToQt(value));
    } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
      c->setChecked(value == "1");
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      combo->setCurrentIndex(combo->findText(ToQt(value), Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (widget == rgWpcsVersion) {
      for (int i = 0; i < 3; ++i) rbWpcsVersion[i]->setChecked(value == kWpcsVersionCodes[i]);
    }
  }
  // The format and the phase are not in bound_ and are set after the loop. Any phase other than
  // two or four phases selects the one-phase button.
  cbxExportFormat->setCurrentIndex(editor_.FormatIndex());
  const TPhaseButton phase = editor_.PhaseButton();
  (phase == pbTwoPhases ? sbTwoPhases : phase == pbFourPhases ? sbFourPhases : sbOnePhase)
      ->setChecked(true);
}

// Mirrors LoadControls and writes every bound field back, changed or not.
void TDlgOptions::StoreControls() {
  for (const auto& [field, widget] : bound_) {
    std::string value;
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
      value = FromQt(e->text());
    } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
      value = c->isChecked() ? "1" : "0";
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // A stored code without text keeps its own display text.
      value = combo->currentIndex() < 0 ? editor_.Value(field->Column) : FromQt(combo->currentText());
    } else if (widget == rgWpcsVersion) {
      // Starts from the editor's current value, so if no button is checked, a code outside
      // kWpcsVersionCodes survives unchanged.
      value = editor_.Value(field->Column);
      for (int i = 0; i < 3; ++i)
        if (rbWpcsVersion[i]->isChecked()) value = kWpcsVersionCodes[i];
    }
    editor_.SetValue(field->Column, value);
  }
  editor_.SetFormatIndex(cbxExportFormat->currentIndex());
  editor_.SetPhaseButton(sbTwoPhases->isChecked()    ? pbTwoPhases
                         : sbFourPhases->isChecked() ? pbFourPhases
                                                     : pbOnePhase);
}

void TDlgOptions::SetAccess(uint16_t value) {
  TDlgAbstract::SetAccess(value);
  // Only the bits of 0x49 count: a value of 0x08 gives 0x08 & 0x49 = 0x08, so editing is allowed;
  // a value of 0x02 gives 0, which disables every bound control and OK.
  editable_ = (value & 0x49) != 0;
  // The enabled states depend on both editable_ and the format, so they are recomputed here.
  ApplyFormatRules();
}

void TDlgOptions::ApplyFormatRules() {
  const TMachineFormatRules r = editor_.Rules();
  const bool e = editable_;
  // The order matters: first every bound control follows the access alone, then the lines below
  // narrow some by the format. With editing allowed but r.SlitHead false, AllowSlit is enabled
  // here and disabled two steps later.
  for (const auto& [field, widget] : bound_) widget->setEnabled(e);
  cbxExportFormat->setEnabled(e);
  for (QPushButton* b : {sbOnePhase, sbTwoPhases, sbFourPhases, btSearchKappaDir}) b->setEnabled(e);
  Check("AllowCommaFNames")->setEnabled(e && r.FileNameOptions);
  Check("AllowSubdirs")->setEnabled(e && r.FileNameOptions);
  Check("AllowSlit")->setEnabled(e && r.SlitHead);
  Check("NoJobFile")->setEnabled(e && r.WpcsOptions);
  Check("ArtNoIsPos")->setEnabled(e && r.WpcsOptions);
  Check("JobkeyDeleteStart")->setEnabled(e && r.WpcsOptions);
  rgWpcsVersion->setEnabled(e && r.WpcsOptions);
  Check("WpcsUtf8")->setEnabled(e && r.Utf8);
  Check("AutoOverwriteList")->setEnabled(e && r.ListOverwrite);
  Check("AutoOverwriteWire")->setEnabled(e && r.WireOverwrite);
  edDefaultArticle->setEnabled(e && r.WirePattern);
  // The label follows only the format rule, not the access value. btCancel is never touched, so
  // Cancel stays usable.
  lbDefaultArticle->setEnabled(r.WirePattern);
  btSearchDefWire->setEnabled(e && r.WirePattern);
  // Hidden pages depend only on the format, never on the access value; the page constants serve as
  // tab indices.
  pcOptions->setTabVisible(mpInkjet, r.InkjetPage);
  pcOptions->setTabVisible(mpKappaTear, r.KappaTearPage);
  pcOptions->setTabVisible(mpPreprocessing, r.PreprocessingPage);
  btOK->setEnabled(e);
}

void TDlgOptions::OkClick() {
  // Stores first so the editor checks what is on screen. On refusal nothing is reloaded, so the
  // user's input stays in the controls.
  StoreControls();
  TMachineEditor::TProblem problem;
  if (editor_.Confirm(problem)) {
    CloseWith(mrOk);
    return;
  }
  ShowProblem(problem.Text);
  // The field named in the message gets the focus, on its page.
  if (const TMachineEditorField* field = FindMachineEditorField(problem.Column)) {
    if (QWidget* widget = Control(field->Column)) {
      if (pcOptions->isTabVisible(field->Page)) pcOptions->setCurrentIndex(field->Page);
      widget->setFocus();
    }
  }
}

void TDlgOptions::SearchBaseDir() {
  const QString chosen = ChooseDirectory(this, QString(), edBaseDir->text());
  if (chosen.isEmpty()) return;
  // Paths are converted only where they become texts of the row.
  edBaseDir->setText(chosen.endsWith('/') ? chosen : chosen + '/');
}

void TDlgOptions::SearchWirePattern() {
  QString start = edBaseDir->text();
  // The file dialog starts in the base directory's "job/" folder: "C:/w" gives "C:/w/job/", and an
  // empty base directory gives just "job/". A cancelled dialog leaves the field as it was.
  if (!start.isEmpty() && !start.endsWith('/')) start += '/';
  const QString filter = Tr("Job") + " (*.job);;" + Tr("all files") + " (*)";
  const QString chosen =
      ChooseFile(this, Tr("Selection of default job file (wire pattern)"), start + "job/", filter);
  if (!chosen.isEmpty()) edDefaultArticle->setText(chosen);
}

bool ShowMachineEditor(TDBMachines& machines, QWidget* parent) {
  TMachineEditor editor(machines, RegisteredMachineFormats());
  bool confirmed = false;
  {
    TDlgOptions dialog(editor, machines, parent ? parent : TFormAbstract::MainWindow());
    // Setting the access after construction reruns ApplyFormatRules with the module's access mask.
    dialog.SetAccess(machines.GetAccessMask());
    confirmed = dialog.ShowModal() == mrOk;
  }
  if (!confirmed) editor.Cancel();
  return confirmed;
}

}  // namespace hnx

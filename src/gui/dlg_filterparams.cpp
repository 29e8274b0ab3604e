/*
 * Provides the parameter dialogs for filters. CreateFilterParamsDialog picks a TDlgFilterParams
 * subclass from the filter's class name. Each subclass builds its widgets on PanDetails and then
 * calls FinishCreate, which adds OK and Cancel and runs FormCreate. LoadParams turns a parameter
 * text into fields through a Load*Dialog helper and puts them into the widgets. OkClick calls the
 * subclass's StoreParams and closes with mrOk only when storing succeeds; otherwise it shows the
 * error. TfrmKappaOperator is a reusable panel for one post-processing operator, used once by the
 * single-device dialog and twice by the two-device dialog.
 */
#include "gui/dlg_filterparams.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "gui/gui_support.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

// Caps the text at `digits` characters and the width at 70 pixels. With 5, edDelayTime takes up to
// five characters.
QLineEdit* NumberEdit(QWidget* parent, const char* name, int digits) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(digits);
  edit->setMaximumWidth(70);
  return edit;
}

// Puts the edit and its unit label in one row. The trailing stretch keeps both at the left of the
// cell.
QWidget* WithUnit(QWidget* parent, QLineEdit* edit, const QString& unit) {
  auto* box = new QWidget(parent);
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(edit);
  auto* label = new QLabel(unit, box);
  l->addWidget(label);
  l->addStretch(1);
  return box;
}

}  // namespace

// ---------------------------------------------------------------------------

int ShowDialogMessage(const std::string& text, THnxMessageLevel level) {
  // A display callback set on the error system takes precedence over the plain message box, and
  // its return value is passed back.
  const THnxErrorSystem::TDisplayCallback& display = ErrorSystem().OnDisplay;
  return display ? display(text, level) : ShowMessageBox(text, level);
}

TDlgFilterParams::TDlgFilterParams(QWidget* parent) : TDlgAbstract(parent) {}

void TDlgFilterParams::FinishCreate() {
  // OK carries mrNone so that OkClick decides whether the dialog closes.
  btOK = AddButton("btOK", "OK", mrNone);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  // OK is the default button, so Enter also runs OkClick and its validation.
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
  connect(btOK, &QPushButton::clicked, this, &TDlgFilterParams::OkClick);
  // Each subclass constructor calls FinishCreate last, so FormCreate runs after all child widgets
  // exist.
  FormCreate();
}

void TDlgFilterParams::OkClick() {
  std::string text, error;
  // On failure the dialog stays open and parameters_ keeps its previous text.
  if (!StoreParams(text, error)) {
    ShowDialogMessage(error, mlError);
    return;
  }
  parameters_ = text;
  CloseWith(mrOk);
}

std::unique_ptr<TDlgFilterParams> CreateFilterParamsDialog(const std::string& className,
                                                           QWidget* parent) {
  // The five post-processing class names share one single-operator dialog.
  if (SameText(className, "TFiltPostProcess") || SameText(className, "TKappaPostProc") ||
      SameText(className, "TKappaPostProcFirst") || SameText(className, "TKappaPostProcOnEmpty") ||
      SameText(className, "TKappaPostProcAfterEmpty"))
    return std::make_unique<TDlgKappaPostProc>(parent);
  if (SameText(className, "TFiltPostProcessByLength")) return std::make_unique<TDlgTwoPostProcDevs>(parent);
  if (SameText(className, "TFiltKappaPSOpts")) return std::make_unique<TDlgKappaPSMode>(parent);
  if (SameText(className, "TFiltCombinedMaterialName"))
    return std::make_unique<TDlgFiltCombineMaterialname>(parent);
  if (SameText(className, "TFiltCombineColumns"))
    return std::make_unique<TDlgFilterParamsCombineColumns>(parent);
  // An unknown class name gives null, and the caller has to handle it.
  return nullptr;
}

// ---------------------------------------------------------------------------

TfrmKappaOperator::TfrmKappaOperator(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("frmKappaOperator");
  cbProcessing = new QComboBox(this);
  cbProcessing->setObjectName("cbProcessing");
  cbFeedback = new QComboBox(this);
  cbFeedback->setObjectName("cbFeedback");
  edDistance = NumberEdit(this, "edDistance", 4);
  edPulseTime = NumberEdit(this, "edPulseTime", 4);
  edDelayTime = NumberEdit(this, "edDelayTime", 5);
  edWaitTime = NumberEdit(this, "edWaitTime", 4);
  auto* form = new QFormLayout(this);
  // labels and fields are parallel arrays of six entries, walked by the same index in the loop
  // below.
  const char* const labels[] = {"Processing", "Feedback signal", "Distance", "Pulse Time", "Delay Time",
                                "Wait Time"};
  QWidget* const fields[] = {cbProcessing,
                             cbFeedback,
                             WithUnit(this, edDistance, ToQt(LengthUnitName(0))),
                             WithUnit(this, edPulseTime, "[ms]"),
                             WithUnit(this, edDelayTime, "[ms]"),
                             WithUnit(this, edWaitTime, "[ms]")};
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(this);
    TrText(label, labels[i]);
    form->addRow(label, fields[i]);
  }
  FormCreate();
  // Fields stores the combo index, so this item order is the stored value: "OFF" is 0 and "Process
  // 3" is 3.
  for (const char* item : {"OFF", "Process 1", "Process 2", "Process 3"}) cbProcessing->addItem(Tr(item));
  for (const char* item : {"None", "Active LOW", "Active High"}) cbFeedback->addItem(Tr(item));
  // Starts from the fields of a default TWOperator, so the panel shows values before any
  // LoadParams.
  ShowFields(OperatorFields(TWOperator()));
}

void TfrmKappaOperator::changeEvent(QEvent* event) {
  // Language-change events go to HandleLanguageChange before the base QWidget handling.
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

void TfrmKappaOperator::ShowFields(const TOperatorFields& f) {
  // An index outside the items leaves the combo with no selection, and Fields later stores that as
  // 0.
  cbProcessing->setCurrentIndex(f.Processing);
  cbFeedback->setCurrentIndex(f.Feedback);
  edDistance->setText(ToQt(f.Distance));
  edPulseTime->setText(ToQt(f.PulseTime));
  edDelayTime->setText(ToQt(f.DelayTime));
  edWaitTime->setText(ToQt(f.WaitTime));
}

TOperatorFields TfrmKappaOperator::Fields() const {
  TOperatorFields f;
  // No selection (-1) is stored as 0, the same as the first item.
  f.Processing = cbProcessing->currentIndex() < 0 ? 0 : cbProcessing->currentIndex();
  f.Feedback = cbFeedback->currentIndex() < 0 ? 0 : cbFeedback->currentIndex();
  f.Distance = FromQt(edDistance->text());
  f.PulseTime = FromQt(edPulseTime->text());
  f.DelayTime = FromQt(edDelayTime->text());
  f.WaitTime = FromQt(edWaitTime->text());
  return f;
}

// ---------------------------------------------------------------------------

TDlgKappaPostProc::TDlgKappaPostProc(QWidget* parent) : TDlgFilterParams(parent) {
  setObjectName("DlgKappaPostProc");
  TrCaption("Configuration of filter for postprocessing unit");
  frmOperator = new TfrmKappaOperator(PanDetails());
  auto* layout = new QVBoxLayout(PanDetails());
  layout->addWidget(frmOperator);
  FinishCreate();
}

// The text goes through LoadPostProcDialog, and the panel shows the resulting fields.
void TDlgKappaPostProc::LoadParams(const std::string& text) { frmOperator->ShowFields(LoadPostProcDialog(text)); }

bool TDlgKappaPostProc::StoreParams(std::string& text, std::string& error) {
  // Validation and text building happen in StorePostProcDialog. Its false result and error text
  // make OkClick keep the dialog open.
  return StorePostProcDialog(frmOperator->Fields(), text, error);
}

// ---------------------------------------------------------------------------

TDlgTwoPostProcDevs::TDlgTwoPostProcDevs(QWidget* parent) : TDlgFilterParams(parent) {
  setObjectName("DlgTwoPostProcDevs");
  TrCaption("Parameter for post-processing devices");
  edSwitchLength = NumberEdit(PanDetails(), "edSwitchLength", 4);
  // The switch length shows "0" until LoadParams replaces it.
  edSwitchLength->setText("0");
  auto* switchLabel = new QLabel(PanDetails());
  TrText(switchLabel, "Wire length for switching");
  auto* gbShort = new QGroupBox(PanDetails());
  TrText(gbShort, "Post-processing device: for shorter wires");
  frmShort = new TfrmKappaOperator(gbShort);
  frmShort->setObjectName("frmShort");
  (new QVBoxLayout(gbShort))->addWidget(frmShort);
  auto* gbNormal = new QGroupBox(PanDetails());
  TrText(gbNormal, "for wires with length >= switch length");
  frmNormal = new TfrmKappaOperator(gbNormal);
  frmNormal->setObjectName("frmNormal");
  (new QVBoxLayout(gbNormal))->addWidget(frmNormal);
  // Row 0 holds the switch length. Row 1 has the shorter-wire device on the left and the normal
  // device on the right.
  auto* layout = new QGridLayout(PanDetails());
  layout->addWidget(switchLabel, 0, 0);
  layout->addWidget(WithUnit(PanDetails(), edSwitchLength, ToQt(LengthUnitName(0))), 0, 1);
  layout->addWidget(gbShort, 1, 0);
  layout->addWidget(gbNormal, 1, 1);
  FinishCreate();
}

void TDlgTwoPostProcDevs::LoadParams(const std::string& text) {
  // Both panels and the switch length come from one parse of the parameter text.
  const TTwoOperatorFields f = LoadTwoPostProcDialog(text);
  frmNormal->ShowFields(f.Normal);
  frmShort->ShowFields(f.Short);
  edSwitchLength->setText(ToQt(f.SwitchLength));
}

bool TDlgTwoPostProcDevs::StoreParams(std::string& text, std::string& error) {
  TTwoOperatorFields f;
  f.Normal = frmNormal->Fields();
  f.Short = frmShort->Fields();
  // The switch length stays text. Any check of it is left to StoreTwoPostProcDialog.
  f.SwitchLength = FromQt(edSwitchLength->text());
  return StoreTwoPostProcDialog(f, text, error);
}

// ---------------------------------------------------------------------------

TDlgKappaPSMode::TDlgKappaPSMode(QWidget* parent) : TDlgFilterParams(parent) {
  setObjectName("DlgKappaPSMode");
  TrCaption("Configuration PS-mode");
  edMinUsageLimit = NumberEdit(PanDetails(), "edMinUsageLimit", 4);
  edPartialStrip = NumberEdit(PanDetails(), "edPartialStrip", 4);
  edPartialGap = NumberEdit(PanDetails(), "edPartialGap", 4);
  edHalfStrip = NumberEdit(PanDetails(), "edHalfStrip", 4);
  auto* form = new QFormLayout(PanDetails());
  const char* const labels[] = {"PS-mode from", "Length of partial cuttings", "Distance between partial cuts",
                                "Part pulloff"};
  QLineEdit* const edits[] = {edMinUsageLimit, edPartialStrip, edPartialGap, edHalfStrip};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(PanDetails());
    TrText(label, labels[i]);
    // All four values are shown in millimetres, with no unit lookup.
    form->addRow(label, WithUnit(PanDetails(), edits[i], "[mm]"));
  }
  FinishCreate();
  // Fills the edits before any real parameters are loaded.
  LoadParams(std::string());
}

void TDlgKappaPSMode::LoadParams(const std::string& text) {
  // record_ is reset before each load so that no values from an earlier text remain in it.
  record_ = TKappaPSOptions();
  const TPSModeFields f = LoadPSModeDialog(text, record_);
  edMinUsageLimit->setText(ToQt(f.MinUsageLimit));
  edPartialStrip->setText(ToQt(f.PartialStrip));
  edPartialGap->setText(ToQt(f.PartialGap));
  edHalfStrip->setText(ToQt(f.HalfStrip));
}

bool TDlgKappaPSMode::StoreParams(std::string& text, std::string&) {
  // Storing works on a copy, so record_ stays as loaded even if OK is pressed more than once.
  TKappaPSOptions record = record_;
  text = StorePSModeDialog({FromQt(edMinUsageLimit->text()), FromQt(edPartialStrip->text()),
                            FromQt(edPartialGap->text()), FromQt(edHalfStrip->text())},
                           record);
  // This dialog never refuses OK. The error output is not used.
  return true;
}

// ---------------------------------------------------------------------------

TDlgFiltCombineMaterialname::TDlgFiltCombineMaterialname(QWidget* parent) : TDlgFilterParams(parent) {
  setObjectName("DlgFiltCombineMaterialname");
  TrCaption("Filter settings: Material = type + crossec. + color");
  // Free-text edits accept up to 255 characters, unlike the short number edits.
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(PanDetails());
    e->setObjectName(name);
    e->setMaxLength(255);
    return e;
  };
  edDefaultMaterial = edit("edDefaultMaterial");
  edSeparator = edit("edSeparator");
  edDecimalSeparator = edit("edDecimalSeparator");
  edDefaultWireType = edit("edDefaultWireType");
  // One character is enough for the allowed values 0, 1 and 2 named in the label.
  edTrailingZeros = NumberEdit(PanDetails(), "edTrailingZeros", 1);
  auto* form = new QFormLayout(PanDetails());
  const char* const labels[] = {"Default material", "Separator", "Decimal separator", "Default wire type",
                                "Decimals kept for whole values (0, 1, 2)"};
  QLineEdit* const edits[] = {edDefaultMaterial, edSeparator, edDecimalSeparator, edDefaultWireType,
                              edTrailingZeros};
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(PanDetails());
    TrText(label, labels[i]);
    form->addRow(label, edits[i]);
  }
  FinishCreate();
  LoadParams(std::string());
}

void TDlgFiltCombineMaterialname::LoadParams(const std::string& text) {
  const TMaterialNameFields f = LoadMaterialNameDialog(text);
  edDefaultMaterial->setText(ToQt(f.DefaultMaterial));
  edSeparator->setText(ToQt(f.Separator));
  edDecimalSeparator->setText(ToQt(f.DecimalSeparator));
  edDefaultWireType->setText(ToQt(f.DefaultWireType));
  edTrailingZeros->setText(ToQt(f.TrailingZeros));
}

bool TDlgFiltCombineMaterialname::StoreParams(std::string& text, std::string& error) {
  return StoreMaterialNameDialog({FromQt(edDefaultMaterial->text()), FromQt(edSeparator->text()),
                                  FromQt(edDecimalSeparator->text()), FromQt(edDefaultWireType->text()),
                                  FromQt(edTrailingZeros->text())},
                                 text, error);
}

// ---------------------------------------------------------------------------

TDlgFilterParamsCombineColumns::TDlgFilterParamsCombineColumns(QWidget* parent) : TDlgFilterParams(parent) {
  setObjectName("DlgFilterParamsCombineColumns");
  TrCaption("Parameters for combination of multiple columns");
  resize(460, 420);
  cbTarget = new QComboBox(PanDetails());
  cbTarget->setObjectName("cbTarget");
  // Editable, so a target name that is not in the list can be typed in.
  cbTarget->setEditable(true);
  meElements = new QPlainTextEdit(PanDetails());
  meElements->setObjectName("meElements");
  cbInsertField = new QComboBox(PanDetails());
  cbInsertField->setObjectName("cbInsertField");
  auto* btInsert = new QPushButton(PanDetails());
  btInsert->setObjectName("btInsertField");
  TrText(btInsert, "Insert field");
  // The fields of a plain wire list; machine lists add their own at the end.
  TImportList plain;
  // Both combos get the same names in FieldDef order.
  for (int i = 0; i < plain.FieldDefCount(); ++i) {
    const QString name = ToQt(plain.FieldDef(i).Name);
    cbTarget->addItem(name);
    cbInsertField->addItem(name);
  }
  auto* targetLabel = new QLabel(PanDetails());
  TrText(targetLabel, "Target field");
  auto* elementsLabel = new QLabel(PanDetails());
  TrText(elementsLabel, "Elements, one per line: a field name or a fixed text");
  auto* layout = new QGridLayout(PanDetails());
  layout->addWidget(targetLabel, 0, 0);
  layout->addWidget(cbTarget, 0, 1, 1, 2);
  layout->addWidget(elementsLabel, 1, 0, 1, 3);
  layout->addWidget(meElements, 2, 0, 1, 3);
  layout->addWidget(cbInsertField, 3, 1);
  layout->addWidget(btInsert, 3, 2);
  connect(btInsert, &QPushButton::clicked, this, [this] {
    QString text = meElements->toPlainText();
    // Makes sure the inserted field starts on its own line. "A" becomes "A\nB", and an empty memo
    // gets just "B".
    if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
    meElements->setPlainText(text + cbInsertField->currentText());
  });
  FinishCreate();
  LoadParams(std::string());
}

void TDlgFilterParamsCombineColumns::LoadParams(const std::string& text) {
  const TCombineColumnsFields f = LoadCombineColumnsDialog(text);
  // On an editable combo this sets the text even when the name is not one of the items.
  cbTarget->setCurrentText(ToQt(f.Target));
  QStringList lines;
  for (const std::string& e : f.Elements) lines << ToQt(e);
  // One element per line, the same shape that ParamLines splits apart in StoreParams.
  meElements->setPlainText(lines.join('\n'));
}

bool TDlgFilterParamsCombineColumns::StoreParams(std::string& text, std::string& error) {
  TCombineColumnsFields f;
  f.Target = FromQt(cbTarget->currentText());
  // The memo text is split into elements by ParamLines. Any check of the target and elements is
  // done by StoreCombineColumnsDialog.
  f.Elements = ParamLines(FromQt(meElements->toPlainText()));
  return StoreCombineColumnsDialog(f, text, error);
}

}  // namespace hnx

/*
 * Builds the font settings frame, the editor of one font assignment and the overview of all
 * assignments, and the free functions that connect them to a TDBFontSettings module. The frame
 * converts between its controls and TFontFrameValues, which checks the values and writes them into
 * TFieldFontSettings. On OK the editor validates the frame first, then the key, and only then
 * calls OnSave before closing. EditFontAssignment keeps one editor alive across calls, fills it
 * from the module's current row or from a new key, and sets and clears the OnCheckKey and OnSave
 * callbacks around each modal run. ShowFontAssignments opens the overview, routes its New and Edit
 * through EditFontAssignment and returns the module to its earlier row.
 */
#include "gui/dlg_fontsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "conversion/app_tasks.h"
#include "foundation/hnx_stringutils.h"
#include "gui/editor_support.h"
#include "gui/gui_support.h"
#include "gui/recordset_model.h"
#include "settings/db_fontsettings.h"

namespace hnx {

// ------------------------------------------------------------ TFrmFontSettings

TFrmFontSettings::TFrmFontSettings(QWidget* parent)
    : QGroupBox(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmFontSettings");
  TrText(this, "Font Options");
  auto* grid = new QGridLayout(this);
  // Puts a translated caption in column 0 and its buddy control in column 1 of the given row, so
  // the caption's mnemonic moves focus to the control.
  auto label = [&](int row, const char* english, QWidget* buddy) {
    auto* l = new QLabel(this);
    TrText(l, english);
    l->setBuddy(buddy);
    grid->addWidget(l, row, 0);
    grid->addWidget(buddy, row, 1);
  };
  cbxFont = new QComboBox(this);
  cbxFont->setObjectName("cbxFont");
  // The item index is the font index that Fill and Values exchange with TFontFrameValues, so the
  // items must stay in FontListText order from 0 to kFontCount - 1.
  for (int i = 0; i < kFontCount; ++i) cbxFont->addItem(ToQt(FontListText(i)));
  label(0, "Character set", cbxFont);
  cbBold = new QCheckBox(this);
  cbBold->setObjectName("cbBold");
  TrText(cbBold, "Bold type");
  cbxNegative = new QCheckBox(this);
  cbxNegative->setObjectName("cbxNegative");
  TrText(cbxNegative, "Negative");
  auto* checks = new QHBoxLayout;
  checks->addWidget(cbBold);
  checks->addWidget(cbxNegative);
  checks->addStretch(1);
  grid->addLayout(checks, 1, 1);
  edCharWidth = new QLineEdit(this);
  edCharWidth->setObjectName("edCharWidth");
  TrHint(edCharWidth, "e.g.: 200 means 2.0mm, 250 means 2.5mm ...");
  label(2, "Expected characterwidth (mm)", edCharWidth);
  cbxPrtColor = new QComboBox(this);
  cbxPrtColor->setObjectName("cbxPrtColor");
  // Two empty items whose texts are set in RetranslateUi, so they are translated again on each
  // language change; index 0 is black and index 1 is white.
  cbxPrtColor->addItem(QString());
  cbxPrtColor->addItem(QString());
  label(3, "Ink color", cbxPrtColor);
  cbPMQuality = new QComboBox(this);
  cbPMQuality->setObjectName("cbPMQuality");
  for (const char* item : kPrintModeQualities) cbPMQuality->addItem(QString::fromLatin1(item));
  label(4, "Print mode quality", cbPMQuality);
  cbPMHeight = new QComboBox(this);
  cbPMHeight->setObjectName("cbPMHeight");
  for (int height : kPrintModeHeights) cbPMHeight->addItem(QString::number(height));
  label(5, "Print mode height", cbPMHeight);
  grid->setColumnStretch(1, 1);
  // Not FormCreate: the dialog it sits in has the F1 key and the scaling.
  RetranslateUi();
  // Index 0 (black) is the colour shown until Fill sets the stored one.
  cbxPrtColor->setCurrentIndex(0);  // black
}

void TFrmFontSettings::RetranslateUi() {
  // The colour texts are set here instead of at creation, so every language change translates them
  // again.
  TFormAbstract::RetranslateUi();
  cbxPrtColor->setItemText(0, Tr("black"));
  cbxPrtColor->setItemText(1, Tr("white"));
}

void TFrmFontSettings::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QGroupBox::changeEvent(event);
}

void TFrmFontSettings::Fill(const TFieldFontSettings& settings) {
  // FromSettings converts the stored settings into control indices and the width text. The red
  // marks are cleared afterwards, so a failed validation from an earlier run does not show on
  // fresh values.
  const TFontFrameValues v = TFontFrameValues::FromSettings(settings);
  cbxFont->setCurrentIndex(v.FontIndex);
  cbBold->setChecked(v.Bold);
  cbxPrtColor->setCurrentIndex(v.ColourIndex);
  edCharWidth->setText(ToQt(v.CharWidth));
  cbPMQuality->setCurrentIndex(v.QualityIndex);
  cbPMHeight->setCurrentIndex(v.HeightIndex);
  cbxNegative->setChecked(v.Negative);
  // Only these three controls can be marked invalid; Validate indexes them in the same order.
  for (QWidget* w : {static_cast<QWidget*>(cbxFont), static_cast<QWidget*>(cbxPrtColor),
                     static_cast<QWidget*>(edCharWidth)})
    MarkInvalid(w, false);
}

TFontFrameValues TFrmFontSettings::Values() const {
  TFontFrameValues v;
  v.FontIndex = cbxFont->currentIndex();
  v.Bold = cbBold->isChecked();
  v.Negative = cbxNegative->isChecked();
  v.CharWidth = FromQt(edCharWidth->text());
  v.ColourIndex = cbxPrtColor->currentIndex();
  v.QualityIndex = cbPMQuality->currentIndex();
  v.HeightIndex = cbPMHeight->currentIndex();
  return v;
}

bool TFrmFontSettings::Validate() {
  // check.Field indexes controls: 0 font, 1 colour, 2 character width. Example: a failed check
  // with Field 2 marks edCharWidth red, clears the other two and focuses edCharWidth. A failing
  // Field outside 0..2 marks nothing and moves no focus, but the message is still shown.
  const TEditorCheck check = Values().Check();
  QWidget* controls[] = {cbxFont, cbxPrtColor, edCharWidth};
  for (int i = 0; i < 3; ++i) MarkInvalid(controls[i], check.Field == i && !check.Ok());
  if (check.Ok()) return true;
  if (check.Field >= 0 && check.Field < 3) controls[check.Field]->setFocus();
  check.Display();
  return false;
}

bool TFrmFontSettings::Store(TFieldFontSettings& settings) {
  // Short-circuit: Values().Store is called only after Validate succeeds, so settings is not
  // written from invalid entries.
  return Validate() && Values().Store(settings);
}

// ------------------------------------------------------------ TDlgFontSettings

TDlgFontSettings::TDlgFontSettings(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgFontSettings");
  TrCaption("Edit font assignment");
  FFrmFontSettings = new TFrmFontSettings(PanDetails());
  auto* keyLabel = new QLabel(PanDetails());
  TrText(keyLabel, "assigned key value");
  edKeyValue = new QLineEdit(PanDetails());
  edKeyValue->setObjectName("edKeyValue");
  TrHint(edKeyValue,
         "The assigned key value is mandatory. Use e.g. the rowvalue of the material or "
         "croww-section.");
  keyLabel->setBuddy(edKeyValue);
  KeepTextReadable(edKeyValue);
  auto* layout = new QVBoxLayout(PanDetails());
  layout->addWidget(FFrmFontSettings);
  auto* keyRow = new QHBoxLayout;
  keyRow->addWidget(keyLabel);
  keyRow->addWidget(edKeyValue, 1);
  layout->addLayout(keyRow);
  layout->addStretch(1);
  // mrNone keeps a click on OK from closing the dialog by itself; only OkClick closes it, through
  // CloseWith(mrOk) after the checks and the save.
  btOk = AddButton("btOk", "OK", mrNone);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOk);
  AddCancelButton(btCancel);
  connect(btOk, &QPushButton::clicked, this, &TDlgFontSettings::OkClick);
  FormCreate();
}

void TDlgFontSettings::Fill(const std::string& key, const TFieldFontSettings& settings) {
  edKeyValue->setText(ToQt(key));
  // The key can be edited only when it is empty, i.e. a new assignment without a proposed key; an
  // existing or proposed key is shown locked.
  edKeyValue->setEnabled(key.empty());
  MarkInvalid(edKeyValue, false);
  FFrmFontSettings->Fill(settings);
}

void TDlgFontSettings::OkClick() {
  // The frame is checked first and marks and focuses its own control, so the key check runs only
  // on valid frame entries.
  if (!FFrmFontSettings->Validate()) return;
  const std::string key = FromQt(edKeyValue->text());
  // EditFontAssignment sets OnCheckKey only for a new assignment without a key; in every other
  // case CheckFontKey checks the key.
  const TEditorCheck check = OnCheckKey ? OnCheckKey(key) : CheckFontKey(key);
  MarkInvalid(edKeyValue, !check.Ok());
  // When Display reports a failure the dialog stays open; focus goes to the key edit only while it
  // is enabled.
  if (!check.Display()) {
    if (edKeyValue->isEnabled()) edKeyValue->setFocus();
    return;
  }
  TFieldFontSettings settings;
  if (!FFrmFontSettings->Store(settings)) return;
  // Without OnSave, saved starts true and the dialog closes without storing anything. With OnSave
  // it becomes true only when OnSave returns without throwing inside RunGuarded, so a failed save
  // keeps the dialog and its entries open.
  bool saved = !OnSave;
  if (OnSave)
    RunGuarded("TDlgFontSettings.Save", [&] {
      // The key is stored with its surrounding spaces trimmed.
      OnSave(Trim(key), settings);
      saved = true;
    });
  if (saved) CloseWith(mrOk);
}

// ------------------------------------------------------------ TDlgPrtFontSets

TDlgPrtFontSets::TDlgPrtFontSets(QWidget* parent) : TDlgAbstractDBOverview(parent) {
  setObjectName("DlgPrtFontSets");
  TrCaption("Overview of font assignments");
  TrHint(btNew, "New font assignment");
  TrHint(btEdit, "Edit font assignment");
  btNew->setObjectName("btNewFontset");
  gridDB->setObjectName("dbGrid");
  setMinimumSize(410, 320);
  RetranslateUi();  // the base made the form already
}

void TDlgPrtFontSets::SetFonts(TDBFontSettings& fonts) {
  SetModule(&fonts);
  // Shows only the KeyValue and FontId columns, at 149 and 222 pixels.
  ShowGridColumns(*gridDB, *GridModel(),
                  {{"KeyValue", "keyvalue", 149}, {"FontId", "font id", 222}});
}

// ------------------------------------------------------------ operations

bool EditFontAssignment(TDBFontSettings& fonts, const std::string& key, bool edit,
                        QWidget* parent) {
  // One editor is kept across calls; the QPointer turns null if the dialog is destroyed, and the
  // next call then creates it again. The parent is chosen only at that creation: the main window
  // when there is one, else the caller's parent.
  static QPointer<TDlgFontSettings> dialog;
  if (!dialog)
    dialog =
        new TDlgFontSettings(TFormAbstract::MainWindow() ? TFormAbstract::MainWindow() : parent);
  TFieldFontSettings settings;
  std::string shownKey = key;
  if (edit) {
    // Editing needs a current row; on an empty record set nothing is shown and the result is
    // false.
    if (fonts.RecordSet().IsEmpty()) return false;
    shownKey = fonts.RecordSet().FieldByName("KeyValue").AsString();
    fonts.ReadFontSettings(settings);
  }
  dialog->Fill(shownKey, settings);
  // Both callbacks are reset on every call because the dialog is reused.
  dialog->OnCheckKey = nullptr;
  if (!edit && key.empty())
    dialog->OnCheckKey = [&fonts](const std::string& k) { return CheckNewFontKey(fonts, k); };
  // When WriteFontSettings throws, the pending edit or insert and the module's changes are
  // cancelled, and the exception is thrown again so the RunGuarded call in OkClick keeps the
  // dialog open.
  dialog->OnSave = [&fonts](const std::string& k, const TFieldFontSettings& s) {
    try {
      fonts.WriteFontSettings(k, s);
    } catch (...) {
      // The database holds what it held; nothing stays pending.
      TRecordSet& set = fonts.RecordSet();
      if (set.State() == dsEdit || set.State() == dsInsert) set.Cancel();
      fonts.CancelChanges();
      throw;
    }
  };
  const bool saved = dialog->ShowModal() == mrOk;
  // Cleared because the lambdas hold a reference to fonts, and the dialog outlives this call.
  dialog->OnSave = nullptr;
  dialog->OnCheckKey = nullptr;
  return saved;
}

bool AskFontAssignment(TDBFontSettings& fonts, const std::string& key, QWidget* parent) {
  // Any answer other than Yes ends here; after Yes the result is true whether or not the editor
  // saved.
  if (ErrorSystem().DisplayMessageFmtN(kMsgNoFontAssignment, {key}) != mrYes) return false;
  EditFontAssignment(fonts, key, false, parent);
  return true;
}

void ShowFontAssignments(TDBFontSettings& fonts, QWidget* parent) {
  TRecordSet& set = fonts.RecordSet();
  // 0 stands for no bookmark when the record set is not active.
  const TBookmark before = set.Active() ? set.GetBookmark() : 0;
  {
    TDlgPrtFontSets dialog(parent);
    // After a save the module's current row is the new assignment; its MainID goes back to the
    // overview as newId, which stays unchanged when nothing was saved.
    dialog.OnNewEntry = [&](const std::string&, int64_t& newId) {
      if (EditFontAssignment(fonts, std::string(), false, &dialog))
        newId = set.FieldByName("MainID").AsInteger();
    };
    dialog.OnEditEntry = [&] { EditFontAssignment(fonts, std::string(), true, &dialog); };
    dialog.SetDeleteAllowed(true);
    dialog.SetEditRights(0xFF);
    dialog.SetFonts(fonts);
    dialog.SetAccess(0xFF);
    dialog.ShowModal();
  }
  // The dialog's scope has ended here; the earlier row is restored only when there was one and it
  // is still valid, e.g. not deleted in the overview.
  if (before && set.BookmarkValid(before)) set.GotoBookmark(before);
}

}  // namespace hnx

/*
 * Builds the "Conversion scheme" dialog with six tabs (table, header row, column assignment,
 * filters, job options, print options) working on the import plugin and field map held in a
 * TConvertRulesContext. Setup must run before the dialog is shown: it keeps the context and fills
 * every tab. The table frame reports ticks through OnTableChosen and OnSchemeChosen, after which
 * the dialog reloads a matching scheme into the map and refills the later tabs. Leaving a tab
 * writes its state into the plugin or map, and a refusal keeps the user on it. Save leaves the
 * current tab, asks for a name, stores filters and options and closes with mrOk. The free
 * functions build the context from TAppTasks, show the dialog modally, install it as a hook, and
 * load, edit and save a stored scheme.
 */
#include "gui/dlg_convertrules.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "conversion/app_tasks.h"
#include "exporters/export_wpcs.h"
#include "exporters/textlayout_options.h"
#include "filters/filt_columnvalues.h"
#include "filters/filt_params.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_helpsys.h"
#include "foundation/hnx_stringutils.h"
#include "gui/dlg_filterparams.h"
#include "gui/dlg_inputbox.h"
#include "gui/frm_jobsetup.h"
#include "gui/frm_prtoptions.h"
#include "gui/gui_support.h"
#include "importers/import_csv.h"
#include "model/importwrapper.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_keyvaluelist.h"

namespace hnx {

namespace {

constexpr const char* kSender = "TDlgConvertRules";
// Light yellow marks warning panels and highlighted assignment rows.
const QColor kYellow(255, 255, 160);

void SetSymbol(QLabel* label, QStyle::StandardPixmap symbol) {
  label->setPixmap(QApplication::style()->standardIcon(symbol).pixmap(16, 16));
}

// The panel fills its own background only when yellow; otherwise its palette gets the
// application's window colour back and the parent shows through.
void SetBackground(QWidget* widget, bool yellow) {
  widget->setAutoFillBackground(yellow);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, yellow ? kYellow : QApplication::palette().color(QPalette::Window));
  widget->setPalette(p);
}

}  // namespace

// ===========================================================================
// Table selection

TFrmTableSelect::TFrmTableSelect(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmTableSelect");
  auto* gbTables = new QGroupBox(this);
  TrText(gbTables, "available tables");
  clbTables = new QListWidget(gbTables);
  clbTables->setObjectName("clbTables");
  (new QVBoxLayout(gbTables))->addWidget(clbTables);
  auto* gbSchemes = new QGroupBox(this);
  TrText(gbSchemes, "available schemes");
  clbSchemes = new QListWidget(gbSchemes);
  clbSchemes->setObjectName("clbSchemes");
  (new QVBoxLayout(gbSchemes))->addWidget(clbSchemes);
  gbCsv = new QGroupBox(this);
  gbCsv->setObjectName("gbCsv");
  TrText(gbCsv, "csv-Parameter");
  auto* sepCaption = new QLabel(gbCsv);
  TrText(sepCaption, "Separator");
  lbSeparator = new QLabel(gbCsv);
  lbSeparator->setObjectName("lbSeparator");
  lbSeparator->setFrameShape(QFrame::Box);
  lbSeparator->setMinimumWidth(30);
  auto* cl = new QHBoxLayout(gbCsv);
  cl->addWidget(sepCaption);
  cl->addWidget(lbSeparator);
  cl->addStretch(1);
  auto* hint = new QWidget(this);
  hint->setObjectName("panHint");
  lbHintIcon = new QLabel(hint);
  lbHint = new QLabel(hint);
  lbHint->setObjectName("lbHint");
  auto* hl = new QHBoxLayout(hint);
  hl->addWidget(lbHintIcon);
  hl->addWidget(lbHint, 1);
  auto* layout = new QGridLayout(this);
  layout->addWidget(gbTables, 0, 0);
  layout->addWidget(gbSchemes, 0, 1);
  layout->addWidget(gbCsv, 1, 0, 1, 2);
  layout->addWidget(hint, 2, 0, 1, 2);
  // Tables keep exactly one tick (keepOne true); schemes may end up with none ticked.
  connect(clbTables, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ItemChanged(clbTables, item, true); });
  connect(clbSchemes, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ItemChanged(clbSchemes, item, false); });
  FormCreate();
}

void TFrmTableSelect::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

void TFrmTableSelect::ShowTables(const std::vector<std::string>& tables, int active, bool isCsv,
                                 char separator) {
  // While the lists are filled, the check states set here would emit itemChanged; the flag makes
  // ItemChanged ignore them, so no callback fires.
  updating_ = true;
  clbTables->clear();
  for (size_t i = 0; i < tables.size(); ++i) {
    auto* item = new QListWidgetItem(ToQt(tables[i]), clbTables);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(static_cast<int>(i) == active ? Qt::Checked : Qt::Unchecked);
  }
  // For a CSV source the table list is disabled and the separator box is shown instead.
  clbTables->setEnabled(!isCsv);
  gbCsv->setVisible(isCsv);
  // A tab separator is shown as "TAB", any other character as itself, e.g. ";".
  lbSeparator->setText(separator == '\t' ? QStringLiteral("TAB") : QString(QChar(separator)));
  updating_ = false;
}

void TFrmTableSelect::ShowSchemes(const std::vector<std::string>& names, const std::string& ticked) {
  updating_ = true;
  clbSchemes->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(ToQt(name), clbSchemes);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // Names are trimmed on both sides before comparing; an empty ticked name ticks nothing, and
    // every matching name gets ticked.
    item->setCheckState(!ticked.empty() && SameText(Trim(name), Trim(ticked)) ? Qt::Checked : Qt::Unchecked);
  }
  updating_ = false;
}

// Ticking an item unticks all others in its list. Unticking a table ticks it again without a
// callback, while unticking a scheme reports an empty name.
void TFrmTableSelect::ItemChanged(QListWidget* list, QListWidgetItem* item, bool keepOne) {
  // The setCheckState calls below emit itemChanged again; the flag stops them from coming back
  // here.
  if (updating_) return;
  updating_ = true;
  const bool ticked = item->checkState() == Qt::Checked;
  if (ticked) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i) != item) list->item(i)->setCheckState(Qt::Unchecked);
  } else if (keepOne) {
    // A table is always chosen: the ticked one stays ticked.
    item->setCheckState(Qt::Checked);
    updating_ = false;
    return;
  }
  // Cleared before the callback, since the callback can refill the scheme list through
  // ShowSchemes, which sets and clears the flag itself.
  updating_ = false;
  RunGuarded(kSender, [&] {
    if (keepOne) {
      if (OnTableChosen) OnTableChosen(list->row(item));
    } else if (OnSchemeChosen) {
      // An empty name tells the dialog that no scheme is chosen.
      OnSchemeChosen(ticked ? FromQt(item->text()) : std::string());
    }
  });
}

void TFrmTableSelect::ShowHint(bool schemeChosen, bool suitable) {
  auto* panel = lbHint->parentWidget();
  // Three cases: chosen and suitable shows the apply icon on the normal background; chosen but
  // unsuitable shows a warning on yellow; nothing chosen shows "No suitable scheme selected" on
  // yellow.
  if (schemeChosen && suitable) {
    lbHint->setText(Tr("The chosen scheme is suitable for the actual table"));
    SetSymbol(lbHintIcon, QStyle::SP_DialogApplyButton);
    SetBackground(panel, false);
  } else {
    lbHint->setText(schemeChosen ? Tr("Warning: The chosen scheme is not suitable for the actual table")
                                 : Tr("No suitable scheme selected"));
    SetSymbol(lbHintIcon, QStyle::SP_MessageBoxWarning);
    SetBackground(panel, true);
  }
}

// Gives the index of the first ticked table, or -1 when ShowTables got an active index that is
// outside the list.
int TFrmTableSelect::TickedTable() const {
  for (int i = 0; i < clbTables->count(); ++i)
    if (clbTables->item(i)->checkState() == Qt::Checked) return i;
  return -1;
}

std::string TFrmTableSelect::TickedScheme() const {
  for (int i = 0; i < clbSchemes->count(); ++i)
    if (clbSchemes->item(i)->checkState() == Qt::Checked) return FromQt(clbSchemes->item(i)->text());
  return {};
}

// ===========================================================================
// Header

TFrmXHeadselect::TFrmXHeadselect(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmXHeadselect");
  // The extra column 0 holds the 1-based row numbers; the preview columns follow from column 1.
  sgPreview = new QTableWidget(kPreviewRowCount, kPreviewColumnCount + 1, this);
  sgPreview->setObjectName("sgPreview");
  sgPreview->verticalHeader()->hide();
  sgPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgPreview->setSelectionMode(QAbstractItemView::SingleSelection);
  sgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgPreview->verticalHeader()->setDefaultSectionSize(20);
  auto* note = new QWidget(this);
  note->setObjectName("panNote");
  lbNoteIcon = new QLabel(note);
  lbNote = new QLabel(note);
  lbNote->setObjectName("lbNote");
  auto* nl = new QHBoxLayout(note);
  nl->addWidget(lbNoteIcon);
  nl->addWidget(lbNote, 1);
  auto* hint = new QLabel(this);
  TrText(hint, "Click the row that holds the column captions.");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(sgPreview, 1);
  layout->addWidget(note);
  connect(sgPreview, &QTableWidget::cellClicked, this, [this](int row, int) { ClickRow(row); });
  FormCreate();
}

void TFrmXHeadselect::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

void TFrmXHeadselect::ShowPreview(const THeaderPreview& preview, int32_t storedRow) {
  // A negative stored row is treated as row 0.
  storedRow_ = storedRow < 0 ? 0 : storedRow;
  QStringList captions{Tr("Row")};
  for (int c = 1; c <= kPreviewColumnCount; ++c) captions << ToQt(PreviewCaption(c));
  sgPreview->clearContents();
  sgPreview->setHorizontalHeaderLabels(captions);
  for (int r = 0; r < kPreviewRowCount; ++r) {
    // Rows past the preview's rows stay empty, row number included; each preview row is indexed up
    // to kPreviewColumnCount - 1, so it must hold that many values.
    const bool has = r < static_cast<int>(preview.Rows.size());
    sgPreview->setItem(r, 0, new QTableWidgetItem(has ? QString::number(r + 1) : QString()));
    for (int c = 0; c < kPreviewColumnCount; ++c)
      sgPreview->setItem(r, c + 1, new QTableWidgetItem(has ? ToQt(preview.Rows[r][c]) : QString()));
  }
  sgPreview->setColumnWidth(0, 40);
  sgPreview->clearSelection();
  // A stored row beyond the preview cannot be shown, so nothing is selected.
  if (storedRow_ < kPreviewRowCount) sgPreview->selectRow(storedRow_);
  lbNote->clear();
  lbNoteIcon->clear();
  SetBackground(lbNote->parentWidget(), false);
}

void TFrmXHeadselect::ClickRow(int row) {
  sgPreview->selectRow(row);
  // HeaderNote compares the clicked row with the stored one; an empty note clears the icon and the
  // yellow background.
  const std::string note = HeaderNote(row, storedRow_);
  lbNote->setText(ToQt(note));
  if (note.empty()) lbNoteIcon->clear();
  else SetSymbol(lbNoteIcon, QStyle::SP_MessageBoxWarning);
  SetBackground(lbNote->parentWidget(), !note.empty());
}

int32_t TFrmXHeadselect::ChosenRow() const {
  const QList<QTableWidgetSelectionRange> ranges = sgPreview->selectedRanges();
  // With no selection, a stored row inside the preview gives 0 and one beyond the preview is
  // returned as it is.
  if (ranges.isEmpty()) return storedRow_ < kPreviewRowCount ? 0 : storedRow_;
  return ranges.first().topRow();
}

// ===========================================================================
// Assignment

TFrmXColAssign::TFrmXColAssign(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmXColAssign");
  // Columns are target name, source caption combo, resulting column, and substitution list combo.
  sgAssign = new QTableWidget(0, 4, this);
  sgAssign->setObjectName("sgAssign");
  sgAssign->verticalHeader()->hide();
  sgAssign->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgAssign->verticalHeader()->setDefaultSectionSize(24);
  sgAssign->horizontalHeader()->setStretchLastSection(true);
  (new QVBoxLayout(this))->addWidget(sgAssign);
  FormCreate();
  sgAssign->setHorizontalHeaderLabels(
      {Tr("Fieldname Wireprocessing"), Tr("Fieldname Import-File"), Tr("Column"), Tr("Substitution list")});
  sgAssign->setColumnWidth(0, 200);
  sgAssign->setColumnWidth(1, 200);
  sgAssign->setColumnWidth(2, 80);
}

void TFrmXColAssign::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

void TFrmXColAssign::ShowRows(const std::vector<TAssignmentRow>& rows, const std::vector<std::string>& captions,
                              const std::vector<std::string>& lists) {
  // The copies are the state that ChooseColumn and ChooseList edit and that the dialog later reads
  // back for storing.
  rows_ = rows;
  captions_ = captions;
  sgAssign->setRowCount(0);
  sgAssign->setRowCount(static_cast<int>(rows_.size()));
  // Entry 0 of both combos is the empty choice; caption i sits at combo index i + 1.
  QStringList captionItems{QString()};
  for (const std::string& c : captions_) captionItems << ToQt(c);
  QStringList listItems{QString()};
  for (const std::string& l : lists) listItems << ToQt(l);
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const TAssignmentRow& row = rows_[r];
    // The display name is shown when there is one; the tooltip always gives the target name.
    auto* name = new QTableWidgetItem(ToQt(row.DisplayName.empty() ? row.TargetName : row.DisplayName));
    name->setToolTip(ToQt(row.TargetName));
    auto* column = new QTableWidgetItem(ToQt(row.ColumnCaption()));
    if (row.Highlight) {
      name->setBackground(kYellow);
      column->setBackground(kYellow);
    }
    sgAssign->setItem(r, 0, name);
    sgAssign->setItem(r, 2, column);
    auto* source = new QComboBox(sgAssign);
    source->setObjectName(QString("cbSource_%1").arg(ToQt(row.TargetName)));
    source->addItems(captionItems);
    // E.g. ColumnIndex 2 selects combo entry 3. An out-of-range index with a source caption
    // appends that caption after the real ones.
    if (row.ColumnIndex >= 0 && row.ColumnIndex < static_cast<int>(captions_.size()))
      source->setCurrentIndex(row.ColumnIndex + 1);
    else if (!row.SourceCaption.empty()) {
      // A caption the table does not have: shown, but without a column.
      source->addItem(ToQt(row.SourceCaption));
      source->setCurrentIndex(source->count() - 1);
    }
    auto* list = new QComboBox(sgAssign);
    list->setObjectName(QString("cbList_%1").arg(ToQt(row.TargetName)));
    list->addItems(listItems);
    if (!row.SubstitutionList.empty()) {
      // MatchFixedString compares without case; a list name not offered is appended and selected
      // so the row keeps showing it.
      int at = list->findText(ToQt(row.SubstitutionList), Qt::MatchFixedString);
      if (at < 0) {
        list->addItem(ToQt(row.SubstitutionList));
        at = list->count() - 1;
      }
      list->setCurrentIndex(at);
    }
    sgAssign->setCellWidget(r, 1, source);
    sgAssign->setCellWidget(r, 3, list);
    // The handler keeps r by value. Entry 0 clears the column; an entry past the captions is the
    // appended unknown caption, which also maps to -1 and resets the combo to blank, e.g. with 5
    // captions entry 6 gives ChooseColumn(r, -1).
    connect(source, &QComboBox::activated, this, [this, r, source](int index) {
      ChooseColumn(r, index >= 1 && index <= static_cast<int>(captions_.size()) ? index - 1 : -1);
      if (index > static_cast<int>(captions_.size())) source->setCurrentIndex(0);
    });
    connect(list, &QComboBox::activated, this,
            [this, r, list](int index) { ChooseList(r, index <= 0 ? std::string() : FromQt(list->itemText(index))); });
  }
}

// Gives the first row whose target name matches by SameText, or -1.
int TFrmXColAssign::RowOf(const std::string& target) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (SameText(rows_[i].TargetName, target)) return static_cast<int>(i);
  return -1;
}

void TFrmXColAssign::ChooseColumn(int row, int columnIndex) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // After AssignColumn the column cell and the source combo are set again from the row's
  // ColumnIndex (-1 shows entry 0); an exception is caught by RunGuarded and leaves the grid as it
  // was.
  RunGuarded("TFrmXColAssign", [&] {
    AssignColumn(rows_[row], columnIndex, captions_);
    sgAssign->item(row, 2)->setText(ToQt(rows_[row].ColumnCaption()));
    if (auto* combo = qobject_cast<QComboBox*>(sgAssign->cellWidget(row, 1)))
      combo->setCurrentIndex(rows_[row].ColumnIndex + 1);
  });
}

void TFrmXColAssign::ChooseList(int row, const std::string& list) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[row].SubstitutionList = list;
  if (auto* combo = qobject_cast<QComboBox*>(sgAssign->cellWidget(row, 3))) {
    // An empty name selects entry 0; a name the combo does not hold leaves the combo unchanged
    // although the row stores it.
    const int at = list.empty() ? 0 : combo->findText(ToQt(list), Qt::MatchFixedString);
    if (at >= 0) combo->setCurrentIndex(at);
  }
}

// ===========================================================================
// Filter

TfrmFilterSelection::TfrmFilterSelection(const TFilterSlot& slot, QWidget* parent) : QWidget(parent), Slot(slot) {
  // The stage number gives each selection row its own object name.
  setObjectName(QString("frmFilterSelection%1").arg(slot.Stage));
  lbCaption = new QLabel(this);
  cbFilter = new QComboBox(this);
  cbFilter->setObjectName("cbFilter");
  cbFilter->setMinimumWidth(280);
  btSettings = new QPushButton(this);
  btSettings->setObjectName("btSettings");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lbCaption);
  layout->addWidget(cbFilter, 1);
  layout->addWidget(btSettings);
  lbCaption->setMinimumWidth(170);
  // currentIndexChanged also fires for programmatic changes, including SelectFilter; during
  // ShowChoices loading_ suppresses it.
  connect(cbFilter, &QComboBox::currentIndexChanged, this, &TfrmFilterSelection::Chosen);
  connect(btSettings, &QPushButton::clicked, this,
          [this] { RunGuarded("TfrmFilterSelection", [this] { EditSettings(); }); });
}

void TfrmFilterSelection::ShowChoices(const std::vector<const TFilterClass*>& choices, const TFilterDef& def) {
  // loading_ keeps Chosen from replacing the stored parameters with the filter's defaults while
  // the combo is cleared and refilled.
  loading_ = true;
  lbCaption->setText(Tr(Slot.Caption));
  btSettings->setText(Tr("Settings"));
  choices_ = choices;
  cbFilter->clear();
  // Entry 0 means no filter; choice i sits at index i + 1 and carries its class name as item data.
  cbFilter->addItem(QString());
  int selected = 0;
  for (size_t i = 0; i < choices_.size(); ++i) {
    cbFilter->addItem(ToQt(choices_[i]->GetDescription()), ToQt(choices_[i]->Name));
    // If several choices match the stored class, the last one is selected.
    if (!def.ClassName.empty() && SameText(choices_[i]->Name, def.ClassName)) selected = static_cast<int>(i) + 1;
  }
  // The combo is disabled when it holds only the empty entry.
  cbFilter->setEnabled(cbFilter->count() > 1);
  cbFilter->setCurrentIndex(selected);
  className_ = selected > 0 ? choices_[selected - 1]->Name : std::string();
  parameters_ = selected > 0 ? def.Parameters : std::string();
  loading_ = false;
  UpdateSettingsButton();
}

// An unknown class name selects entry 0, and Chosen then clears class and parameters.
void TfrmFilterSelection::SelectFilter(const std::string& className) {
  int index = 0;
  for (size_t i = 0; i < choices_.size(); ++i)
    if (SameText(choices_[i]->Name, className)) index = static_cast<int>(i) + 1;
  cbFilter->setCurrentIndex(index);
}

void TfrmFilterSelection::Chosen(int index) {
  if (loading_) return;
  if (index <= 0 || index > static_cast<int>(choices_.size())) {
    className_.clear();
    parameters_.clear();
  } else {
    const TFilterClass& entry = *choices_[static_cast<size_t>(index) - 1];
    className_ = entry.Name;
    // A new choice starts from the filter's own settings, so its dialog shows
    // what the filter would do.
    parameters_ = entry.Create ? entry.Create()->GetParameters() : std::string();
  }
  UpdateSettingsButton();
}

void TfrmFilterSelection::UpdateSettingsButton() {
  const int index = cbFilter->currentIndex();
  // HasSettings is a callable that may be empty, so it is tested before it is called.
  const bool has = index > 0 && index <= static_cast<int>(choices_.size()) &&
                   choices_[static_cast<size_t>(index) - 1]->HasSettings &&
                   choices_[static_cast<size_t>(index) - 1]->HasSettings();
  btSettings->setEnabled(has);
}

void TfrmFilterSelection::EditSettings() {
  // No dialog when no filter is chosen or when CreateFilterParamsDialog gives none; both cases
  // show kMsgNoFilterSettings.
  std::unique_ptr<TDlgFilterParams> dialog = className_.empty() ? nullptr : CreateFilterParamsDialog(className_, this);
  if (!dialog) {
    ErrorSystem().DisplayMessageN(kMsgNoFilterSettings);
    return;
  }
  dialog->LoadParams(parameters_);
  // The parameters change only when the settings dialog closes with mrOk.
  if (dialog->ShowModal() == mrOk) parameters_ = dialog->Parameters();
}

void TfrmFilterSelection::StoreTo(TFilterDef& def) const {
  def.ClassName = className_;
  // Without a filter, empty parameters are stored, whatever was edited.
  def.Parameters = className_.empty() ? std::string() : parameters_;
}

TFrmConvFilter::TFrmConvFilter(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmConvFilter");
  auto* layout = new QVBoxLayout(this);
  QGroupBox* group = nullptr;
  QVBoxLayout* groupLayout = nullptr;
  const char* groupName = nullptr;
  // Slots are grouped by consecutive Group strings; a group name that reappears after another one
  // starts a second box.
  for (const TFilterSlot& slot : kFilterSlots) {
    if (!groupName || std::string(groupName) != slot.Group) {
      group = new QGroupBox(this);
      TrText(group, slot.Group);
      groupLayout = new QVBoxLayout(group);
      layout->addWidget(group);
      groupName = slot.Group;
    }
    auto* selection = new TfrmFilterSelection(slot, group);
    groupLayout->addWidget(selection);
    Selections.push_back(selection);
  }
  layout->addStretch(1);
  FormCreate();
}

void TFrmConvFilter::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

void TFrmConvFilter::ShowFilters(const TFieldMap& map, const TExportPlugin* exporter) {
  // Each selection gets the choices for its slot's kind and exporter and the map's definition for
  // its stage.
  for (TfrmFilterSelection* s : Selections)
    s->ShowChoices(FilterChoices(s->Slot.Kind, exporter), map.FilterDef(s->Slot.Stage));
}

void TFrmConvFilter::StoreFilters(TFieldMap& map) const {
  for (TfrmFilterSelection* s : Selections) s->StoreTo(map.FilterDef(s->Slot.Stage));
}

// Gives the first selection of that stage, or nullptr.
TfrmFilterSelection* TFrmConvFilter::Selection(int stage) const {
  for (TfrmFilterSelection* s : Selections)
    if (s->Slot.Stage == stage) return s;
  return nullptr;
}

// ===========================================================================
// The dialog

TDlgConvertRules::TDlgConvertRules(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgConvertRules");
  TrCaption("Conversion scheme");
  resize(820, 620);
  pcRules = new QTabWidget(PanDetails());
  pcRules->setObjectName("pcRules");
  // The frames are created without a parent; addTab below gives them the tab widget as parent.
  frmTableSelect = new TFrmTableSelect;
  frmHeadSelect = new TFrmXHeadselect;
  frmColAssign = new TFrmXColAssign;
  frmConvFilter = new TFrmConvFilter;
  frmJobSetup = new TFrmJobSetup;
  frmPrtOptions = new TFrmPrtOptions;
  const char* const tabs[] = {"Table selection", "Header", "Assignment", "Filter", "Job options", "Printing options"};
  QWidget* const frames[] = {frmTableSelect, frmHeadSelect, frmColAssign, frmConvFilter, frmJobSetup, frmPrtOptions};
  // The six captions and six frames are paired by index, which is also the tab index that LeaveTab
  // switches on.
  for (int i = 0; i < 6; ++i) {
    pcRules->addTab(frames[i], QString());
    TrTab(pcRules, i, tabs[i]);
  }
  auto* layout = new QVBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcRules);
  // Help and Save do not close the dialog themselves; Save closes through CloseWith(mrOk) only
  // after its checks pass.
  btHelp = AddButton("btHelp", "&Help", mrNone, true);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  btSave = AddButton("btSave", "Save", mrNone);
  AddCancelButton(btCancel);
  SetDefaultButton(btSave);
  connect(btHelp, &QPushButton::clicked, this, [this] {
    // Help does something only when the context supplies a callback.
    if (ctx_.Help) RunGuarded(kSender, ctx_.Help);
  });
  connect(btSave, &QPushButton::clicked, this, [this] { RunGuarded(kSender, [this] { Save(); }); });
  connect(pcRules, &QTabWidget::currentChanged, this, &TDlgConvertRules::TabChanged);
  frmTableSelect->OnTableChosen = [this](int table) { TableChosen(table); };
  frmTableSelect->OnSchemeChosen = [this](const std::string& name) { SchemeChosen(name); };
  FormCreate();
}

// Without a plugin the caption list is empty.
std::vector<std::string> TDlgConvertRules::Captions() const {
  std::vector<std::string> captions;
  if (!ctx_.Plugin) return captions;
  const int count = ctx_.Plugin->GetColumnCount();
  for (int i = 0; i < count; ++i) captions.push_back(ctx_.Plugin->GetColumnName(i));
  return captions;
}

// Context must have a non-null Plugin and Map, since both are dereferenced here and in the
// loaders.
void TDlgConvertRules::Setup(const TConvertRulesContext& context, const std::string& schemeName,
                             int32_t maxSequence) {
  ctx_ = context;
  schemeName_ = schemeName;
  maxSequence_ = maxSequence;
  TImportPlugin& plugin = *ctx_.Plugin;
  std::vector<std::string> tables;
  for (int i = 0; i < plugin.GetTableCount(); ++i) tables.push_back(plugin.GetTableName(i));
  const auto* csv = dynamic_cast<const TCSVImport*>(&plugin);
  // CSV is detected by format name; the separator comes from the CSV importer, with ";" when the
  // plugin is not one.
  frmTableSelect->ShowTables(tables, plugin.GetActiveTableIndex(), plugin.GetFormat() == TCSVImport::ClassFormat(),
                             csv ? csv->Separator() : ';');
  // The ticked scheme is the stored one of that name (none when it is not stored).
  std::string ticked;
  for (const std::string& n : ctx_.SchemeNames)
    if (SameText(Trim(n), Trim(schemeName_))) ticked = n;
  schemeChosen_ = !ticked.empty();
  frmTableSelect->ShowSchemes(ctx_.SchemeNames, ticked);
  // A table counts as suitable only when a scheme is chosen.
  suitable_ = schemeChosen_ && SchemeSuitsTable(plugin, *ctx_.Map);
  UpdateHint();
  // Job tab switches to its WPCS Kappa mode only for that exporter.
  frmJobSetup->SetWpcsKappaMode(dynamic_cast<const TExportWPCSKappa*>(ctx_.Exporter) != nullptr);
  LoadHeader();
  LoadAssignments();
  LoadOptionTabs();
  // lastTab_ is set first, so a currentChanged from the next line arrives with index equal to
  // lastTab_ and returns at once instead of leaving a tab.
  lastTab_ = 0;
  pcRules->setCurrentIndex(0);
}

void TDlgConvertRules::UpdateHint() { frmTableSelect->ShowHint(schemeChosen_, suitable_); }

void TDlgConvertRules::LoadHeader() {
  TImportPlugin& plugin = *ctx_.Plugin;
  THeaderPreview preview;
  try {
    // A SilentAbort leaves the preview empty; any other exception goes on to the caller.
    preview = ReadHeaderPreview(plugin);
  } catch (const SilentAbort&) {
    // 20001 was shown; the grid stays empty.
  }
  frmHeadSelect->ShowPreview(preview, plugin.GetHeaderRow());
  // ShowPreview cleared the note; an empty preview gets the note of CheckHeaderRow(0, 0),
  // otherwise the stored row (negative taken as 0) is checked against the table's row count and
  // only a problem is shown.
  if (preview.Rows.empty()) {
    frmHeadSelect->lbNote->setText(ToQt(CheckHeaderRow(0, 0)));
  } else {
    const std::string problem = CheckHeaderRow(plugin.GetHeaderRow() < 0 ? 0 : plugin.GetHeaderRow(),
                                               TableRowCount(plugin));
    if (!problem.empty()) frmHeadSelect->lbNote->setText(ToQt(problem));
  }
}

void TDlgConvertRules::LoadAssignments() {
  TImportList plain;
  // Job options provide the assignable fields only when machine-specific fields are allowed and a
  // template exists; otherwise the empty local list is used, which lives until the end of this
  // function.
  const TImportList& catalogue =
      ctx_.MachineSpecificFields && ctx_.JobOptions ? *ctx_.JobOptions : static_cast<const TImportList&>(plain);
  std::vector<TAssignmentRow> rows = AssignmentRows(catalogue);
  const std::vector<std::string> captions = Captions();
  // Qualified call reaches the free LoadAssignments rather than this member of the same name.
  hnx::LoadAssignments(*ctx_.Map, captions, ctx_.SubstitutionLists, rows);
  frmColAssign->ShowRows(rows, captions, ctx_.SubstitutionLists);
}

void TDlgConvertRules::LoadOptionTabs() {
  frmConvFilter->ShowFilters(*ctx_.Map, ctx_.Exporter);
  if (ctx_.JobOptions) frmJobSetup->LoadOptions(*ctx_.JobOptions, maxSequence_);
  // Tabs without options in the context are disabled and keep whatever they showed before.
  frmJobSetup->setEnabled(ctx_.JobOptions != nullptr);
  if (ctx_.PrintOptions) frmPrtOptions->LoadOptions(*ctx_.PrintOptions);
  frmPrtOptions->setEnabled(ctx_.PrintOptions != nullptr);
}

void TDlgConvertRules::TabChanged(int index) {
  // Re-selecting the current tab does nothing; this also absorbs the change made in Setup.
  if (index == lastTab_) return;
  bool ok = true;
  RunGuarded(kSender, [&] {
    // Set false before the call so an exception caught by RunGuarded counts as a refusal.
    ok = false;
    ok = LeaveTab(lastTab_);
  });
  if (!ok) {
    // The tab refused: stay on it.
    const QSignalBlocker block(pcRules);
    pcRules->setCurrentIndex(lastTab_);
    return;
  }
  lastTab_ = index;
  // Header row in force on entering the Header tab, compared in LeaveTab.
  if (index == 1 && ctx_.Plugin) enteredHeaderRow_ = ctx_.Plugin->GetHeaderRow();
}

bool TDlgConvertRules::LeaveTab(int index) {
  TImportPlugin& plugin = *ctx_.Plugin;
  TFieldMap& map = *ctx_.Map;
  switch (index) {
    case 0:
      // Leaving the Table tab recomputes suitability against the current map and refreshes the
      // hint.
      suitable_ = schemeChosen_ && SchemeSuitsTable(plugin, map);
      UpdateHint();
      break;
    case 1: {
      const int32_t row = frmHeadSelect->ChosenRow();
      const std::string problem = CheckHeaderRow(row, TableRowCount(plugin));
      if (!problem.empty()) {
        ShowDialogMessage(problem, mlError);
        return false;
      }
      // The plugin is set when the chosen row differs from the row on entry or from the plugin's
      // row, e.g. entered 2, chosen 2, plugin 2 makes no call.
      if (row != enteredHeaderRow_ || row != plugin.GetHeaderRow()) plugin.SetHeaderRow(row);
      if (row != map.HeaderRow) {
        map.HeaderRow = row;
        // Captions have moved: the grid is rebuilt from the map's assignments.
        LoadAssignments();
      }
      break;
    }
    case 2:
      // Assignment rows edited in the grid are written into the map.
      StoreAssignments(frmColAssign->Rows(), map);
      break;
    case 5:
      frmPrtOptions->StoreOptions();
      break;
    // Filter and job options tabs (3 and 4) are stored only by Save.
    default:
      break;
  }
  return true;
}

void TDlgConvertRules::TableChosen(int table) {
  TImportPlugin& plugin = *ctx_.Plugin;
  plugin.SetActiveTable(plugin.GetTableName(table));
  // A new table starts from an empty map, then a stored scheme matching its header is looked for.
  ctx_.Map->Clear();
  const TSchemeMatch match = FindSchemeByHeader(plugin, *ctx_.Store);
  schemeChosen_ = false;
  suitable_ = false;
  // A matching scheme is loaded into the map and options and ticked; without one, only a found
  // header row (0 or more) is applied.
  if (!match.SchemeName.empty()) {
    std::string name = match.SchemeName;
    const TMatchResult result =
        MatchScheme(plugin, *ctx_.Store, name, ctx_.JobOptions, ctx_.PrintOptions, *ctx_.Map);
    plugin.SetHeaderRow(result.HeaderRow);
    maxSequence_ = result.MaxSequence;
    schemeName_ = name;
    schemeChosen_ = true;
    suitable_ = result.Matches;
  } else if (match.HeaderRow >= 0) {
    plugin.SetHeaderRow(match.HeaderRow);
  }
  // Ticks the loaded scheme, or none when no scheme matched.
  frmTableSelect->ShowSchemes(ctx_.SchemeNames, schemeChosen_ ? schemeName_ : std::string());
  UpdateHint();
  LoadHeader();
  LoadAssignments();
  LoadOptionTabs();
}

void TDlgConvertRules::SchemeChosen(const std::string& name) {
  // Unticking a scheme only resets the flags; the map keeps what was loaded.
  if (name.empty()) {
    schemeChosen_ = false;
    suitable_ = false;
    UpdateHint();
    return;
  }
  TImportPlugin& plugin = *ctx_.Plugin;
  std::string loaded = name;
  // MatchScheme gets a copy of the name; whatever it leaves there becomes schemeName_.
  const TMatchResult result = MatchScheme(plugin, *ctx_.Store, loaded, ctx_.JobOptions, ctx_.PrintOptions, *ctx_.Map);
  plugin.SetHeaderRow(result.HeaderRow);
  maxSequence_ = result.MaxSequence;
  schemeName_ = loaded;
  schemeChosen_ = true;
  suitable_ = result.Matches;
  UpdateHint();
  LoadHeader();
  LoadAssignments();
  LoadOptionTabs();
}

void TDlgConvertRules::Save() {
  // When the current tab refuses, nothing is saved and the dialog stays open.
  if (!LeaveTab(pcRules->currentIndex())) return;
  std::string name = schemeName_;
  // Asks again after each invalid name, showing what was typed; cancelling the box or entering
  // only blanks ends Save without closing.
  for (;;) {
    if (!ShowInputBox(FromQt(Tr("Conversion scheme")), std::string(), FromQt(Tr("Please choose a scheme name:")), name,
                      static_cast<int>(kSchemeNameMaxLength), nullptr, this))
      return;
    name = Trim(name);
    if (name.empty()) return;
    const std::string problem = SchemeNameError(name);
    if (problem.empty()) break;
    ShowDialogMessage(problem, mlError);
  }
  // The taken check ignores the name of the scheme already chosen, so saving under it again asks
  // nothing; any other taken name needs mrYes to go on.
  if (SchemeNameTaken(ctx_.SchemeNames, name, schemeChosen_ ? schemeName_ : std::string()) &&
      ErrorSystem().DisplayMessageN(kMsgSchemeNameExists) != mrYes)
    return;
  frmConvFilter->StoreFilters(*ctx_.Map);
  // A scheme whose header tab was never left takes the table's header row.
  if (ctx_.Map->HeaderRow < 0) ctx_.Map->HeaderRow = std::max(0, ctx_.Plugin->GetHeaderRow());
  // StoreOptions gives the new maximum sequence, which ShowSchemeDialog hands back to the caller.
  if (ctx_.JobOptions) maxSequence_ = frmJobSetup->StoreOptions(*ctx_.JobOptions);
  frmPrtOptions->StoreOptions();
  schemeName_ = name;
  // Makes ShowModal return mrOk; the name and sequence are then read by the caller.
  CloseWith(mrOk);
}

// ===========================================================================
// Wiring into the program

TConvertRulesContext SchemeDialogContext(TAppTasks& tasks) {
  TConverter& c = tasks.ConverterFor();
  TConvertRulesContext ctx;
  ctx.Plugin = c.ImportPlugin();
  ctx.Map = &c.FieldMap();
  ctx.Store = DataManager().ConvertSchemes.get();
  if (DataManager().ConvertSchemes) DataManager().ConvertSchemes->GetAllSchemeNames(ctx.SchemeNames);
  // Names are ordered by their FilterKey.
  std::sort(ctx.SchemeNames.begin(), ctx.SchemeNames.end(),
            [](const std::string& a, const std::string& b) { return FilterKey(a) < FilterKey(b); });
  ctx.Exporter = c.ExportPlugin();
  // Job options come from the exporter's list template; without an exporter there are none and the
  // job tab is disabled.
  ctx.JobOptions = ctx.Exporter ? ctx.Exporter->ListTemplate.get() : nullptr;
  ctx.PrintOptions = &tasks.PrintOptions();
  ctx.MachineSpecificFields = tasks.SelectedMachine().AllowMachineSpecificFields;
  std::vector<std::string> stored;
  // Collects the names of the stored key-value lists, which are offered together with the
  // registered value filters.
  if (DataManager().KeyValueListInventory)
    DataManager().KeyValueListInventory->RegisterAll(
        [&stored](const std::string& name, const std::string&) { stored.push_back(name); });
  ctx.SubstitutionLists = SubstitutionListNames(TFiltColumnValues::RegisteredValueFilters(), stored);
  // The help callback keeps a reference to tasks, so tasks must outlive the dialog.
  ctx.Help = [&tasks] { tasks.HelpSystem().ShowTableOfContents(); };
  return ctx;
}

bool ShowSchemeDialog(TAppTasks& tasks, std::string& schemeName, int32_t& maxSequence, QWidget* parent) {
  TConvertRulesContext ctx = SchemeDialogContext(tasks);
  // Without a plugin or a scheme store the dialog is not shown and the outputs stay unchanged.
  if (!ctx.Plugin || !ctx.Store) return false;
  TDlgConvertRules dialog(parent);
  dialog.Setup(ctx, schemeName, maxSequence);
  if (dialog.ShowModal() != mrOk) return false;
  // Name and sequence are written only when the dialog closed with mrOk.
  schemeName = dialog.SchemeName();
  maxSequence = dialog.MaxSequence();
  return true;
}

void InstallSchemeDialog(TAppTasks& tasks, QWidget* parent) {
  // The QPointer becomes null once the parent is destroyed, so the dialog is then shown without a
  // parent.
  QPointer<QWidget> owner(parent);
  tasks.Hooks.ShowSchemeDialog = [owner](TAppTasks& t, std::string& name, int32_t& maxSequence) {
    // The hook runs the dialog through CallOnGuiThread with the arguments it was given by
    // reference.
    return CallOnGuiThread([&] { return ShowSchemeDialog(t, name, maxSequence, owner.data()); });
  };
}

bool EditSchemeInDialog(TAppTasks& tasks, const std::string& schemeName, QWidget* parent) {
  TConverter& c = tasks.ConverterFor();
  TImportPlugin* plugin = c.ImportPlugin();
  if (!plugin) {
    ErrorSystem().DisplayMessageN(kMsgSelectFileFirst);
    return false;
  }
  TDBConvertSchemes& schemes = *DataManager().ConvertSchemes;
  TFieldMap& map = c.FieldMap();
  TImportList* listTemplate = c.ExportPlugin() ? c.ExportPlugin()->ListTemplate.get() : nullptr;
  std::string name = schemeName;
  int32_t headerRow = -1;
  // LoadScheme fills the map and options and may change the name; headerRow stays -1 when the
  // scheme gives none.
  int32_t maxSequence = LoadScheme(*plugin, schemes, name, headerRow, listTemplate, &tasks.PrintOptions(), map);
  if (headerRow >= 0) plugin->SetHeaderRow(headerRow);
  if (!ShowSchemeDialog(tasks, name, maxSequence, parent)) {
    // On cancel the map is cleared, so no scheme loaded or half edited stays in the converter.
    map.Clear();
    return false;
  }
  // The map's header row, when set, takes precedence over the plugin's.
  if (map.HeaderRow >= 0 && map.HeaderRow != plugin->GetHeaderRow()) plugin->SetHeaderRow(map.HeaderRow);
  // Header hash is brought up to date before the scheme is saved with the map.
  UpdateHeaderHash(map, *plugin);
  // Saves under the name chosen in the dialog, which may differ from the one loaded.
  schemes.SaveColumnMapAs(name, plugin->GetColumnCount(), c.ExportPlugin() ? c.ExportPlugin()->GetFormat() : std::string(),
                          plugin->GetFormat(), maxSequence, listTemplate, &tasks.PrintOptions(), map);
  return true;
}

}  // namespace hnx

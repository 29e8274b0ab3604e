/*
 * Builds an overview dialog with a search edit over a read-only grid and New, Edit and Close
 * buttons. The grid's model wraps the module's record set. SetModule swaps that model and links
 * the grid's current row to the model's current row in both directions, so a search or sort done
 * by the module moves the grid's selection. UpdateButtons stores editActs_ and deleteActs_ from
 * OverviewButtons, and EditAction and the Ctrl+Del filter read those stored flags. For that reason
 * every setter that changes rights or access calls UpdateButtons again. ShowDBOverviewOn sets the
 * callbacks first, because the button states depend on whether they are set.
 */
#include "gui/dlg_dboverview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "conversion/window_rules.h"
#include "gui/gui_support.h"
#include "gui/recordset_model.h"
#include "settings/db_abstract.h"

namespace hnx {

TDlgAbstractDBOverview::TDlgAbstractDBOverview(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgAbstractDBOverview");
  TrCaption("Overview of data");
  resize(568, 426);
  QFont f = font();
  f.setPixelSize(13);
  setFont(f);

  // New and Edit carry mrNone and act only through the slots connected below. Close carries
  // mrCancel and is also the cancel button, so it is the only button here that ends the dialog.
  btNew = AddButton("btNew", "New", mrNone, true);
  TrHint(btNew, "Create new substitution list");
  btEdit = AddButton("btEdit", "Edit", mrNone, true);
  TrHint(btEdit, "Edit translation list");
  btClose = AddButton("btClose", "&Close", mrCancel);
  TrHint(btClose, "Close form");
  AddCancelButton(btClose);
  connect(btNew, &QPushButton::clicked, this, &TDlgAbstractDBOverview::NewClick);
  connect(btEdit, &QPushButton::clicked, this, [this] { EditAction(); });

  auto* topBar = new QWidget(PanDetails());
  topBar->setObjectName("panSearch");
  lbSearch = new QLabel(topBar);
  lbSearch->setObjectName("lbSearch");
  TrText(lbSearch, "&Search");
  edProductSearch = new QLineEdit(topBar);
  edProductSearch->setObjectName("edProductSearch");
  TrHint(edProductSearch, "Search will continue with every character you type");
  // The ampersand in the label gives it a keyboard mnemonic, and the buddy link moves focus to the
  // search edit when that mnemonic is used.
  lbSearch->setBuddy(edProductSearch);
  auto* topLayout = new QHBoxLayout(topBar);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(lbSearch);
  topLayout->addWidget(edProductSearch, 1);

  gridDB = new QTableView(PanDetails());
  gridDB->setObjectName("gridDB");
  // The title of the sorted column carries the arrow of its direction.
  header_ = gridDB->horizontalHeader();
  header_->setSectionsClickable(true);
  header_->setSectionsMovable(true);
  header_->setSortIndicatorShown(true);
  // A section of -1 hides the arrow until ShowSortArrow knows the module's sort field.
  header_->setSortIndicator(-1, Qt::AscendingOrder);
  header_->setStretchLastSection(true);
  header_->setHighlightSections(false);
  gridDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridDB->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridDB->setSelectionMode(QAbstractItemView::SingleSelection);
  // Row height follows the font: a font height of 16 pixels gives rows of 22.
  gridDB->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // The grid's key presses go through eventFilter below, which handles Ctrl+Del and the Down key
  // on the last row.
  gridDB->installEventFilter(this);
  auto* layout = new QVBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(topBar);
  layout->addWidget(gridDB, 1);

  connect(edProductSearch, &QLineEdit::textChanged, this, &TDlgAbstractDBOverview::SearchChanged);
  connect(gridDB, &QTableView::doubleClicked, this, [this] { EditAction(); });
  connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
    // TitleClick throws logic_error when there is no module or the record set is closed, so the
    // click runs inside RunGuarded with this context name.
    RunGuarded("TDlgAbstractDBOverview", [&] { TitleClick(column); });
  });
  connect(header_, &QHeaderView::sectionMoved, this, [this] {
    // A title click that ends the move must not sort; once the event that
    // moved the column is over, the next click sorts again.
    ColumnMoved = true;
    QTimer::singleShot(0, this, [this] { ColumnMoved = false; });
  });
  FormCreate();
  UpdateButtons();
}

TDlgAbstractDBOverview::~TDlgAbstractDBOverview() {
  // The view goes before the model it shows.
  gridDB->setModel(nullptr);
}

void TDlgAbstractDBOverview::SetDeleteAllowed(bool allowed) {
  deleteAllowed_ = allowed;
  UpdateButtons();
}

void TDlgAbstractDBOverview::SetEditRights(uint8_t rights) {
  editRights_ = rights;
  UpdateButtons();
}

void TDlgAbstractDBOverview::SetAccess(uint16_t value) {
  TDlgAbstract::SetAccess(value);
  // The search edit serves reading as well.
  edProductSearch->setEnabled(true);
  UpdateButtons();
}

void TDlgAbstractDBOverview::SetModule(TDBAbstract* module) {
  // The view is detached before the old model is destroyed, so it never holds a dead model.
  // Passing null leaves the grid empty and the module unset.
  gridDB->setModel(nullptr);
  model_.reset();
  module_ = module;
  if (module_) {
    model_ = std::make_unique<TRecordSetModel>(module_->RecordSet());
    gridDB->setModel(model_.get());
    // Moves by the module, such as GotoNearestKey from the search, reach the grid through this
    // signal.
    connect(model_.get(), &TRecordSetModel::CurrentRowChanged, this,
            &TDlgAbstractDBOverview::SelectCurrentRow);
    connect(gridDB->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
              // A cleared selection reports an invalid index, and that case must not move the
              // module's row.
              if (current.isValid() && model_) model_->SetCurrentRow(current.row());
            });
    gridDB->resizeColumnsToContents();
    ShowSortArrow();
    // On first attach the grid jumps to the row the record set already stands on.
    SelectCurrentRow();
  }
  UpdateButtons();
}

void TDlgAbstractDBOverview::SelectCurrentRow() {
  if (!model_) return;
  const int row = model_->CurrentRow();
  if (row < 0) return;
  // The column the user is in is kept. With no current index, column() is -1, and the max turns
  // that into column 0.
  const QModelIndex index = model_->index(row, std::max(0, gridDB->currentIndex().column()));
  // Setting the index only when the row differs stops the loop: currentRowChanged, then
  // SetCurrentRow, then CurrentRowChanged, then back here.
  if (gridDB->currentIndex().row() != row) gridDB->setCurrentIndex(index);
  gridDB->scrollTo(index);
}

void TDlgAbstractDBOverview::UpdateButtons() {
  // Whether a callback is set counts in the result, so a missing OnEditEntry keeps Edit disabled.
  const TOverviewButtons b = OverviewButtons(AccessValue(), editRights_, deleteAllowed_,
                                             static_cast<bool>(OnEditEntry),
                                             static_cast<bool>(OnNewEntry));
  editActs_ = b.EditActs;
  deleteActs_ = b.DeleteActs;
  btEdit->setEnabled(editActs_);
  // Deleting has no button. deleteActs_ is read only by the Ctrl+Del branch of eventFilter.
  btNew->setEnabled(b.NewActs);
}

void TDlgAbstractDBOverview::EditAction() {
  if (!editActs_ || !OnEditEntry) return;
  RunGuarded("TDlgAbstractDBOverview.Edit", [&] { OnEditEntry(); });
}

void TDlgAbstractDBOverview::NewClick() {
  if (!OnNewEntry) return;
  RunGuarded("TDlgAbstractDBOverview.New", [&] {
    // newId starts negative, so a callback that creates nothing leaves focus in the search edit.
    int64_t newId = -1;
    OnNewEntry(FromQt(edProductSearch->text()), newId);
    if (newId >= 0) gridDB->setFocus();
  });
}

void TDlgAbstractDBOverview::SearchChanged(const QString& text) {
  // SearchBusy stops a nested search if GotoNearestKey leads back into textChanged. Clearing the
  // edit does not move the record set.
  if (SearchBusy || text.isEmpty() || !module_) return;
  SearchBusy = true;
  RunGuarded("TDlgAbstractDBOverview.Search", [&] { module_->GotoNearestKey(FromQt(text)); });
  SearchBusy = false;
}

void TDlgAbstractDBOverview::TitleClick(int column) {
  if (!module_ || !model_) throw std::logic_error("NoDataSourceError");
  if (!module_->RecordSet().Active()) throw std::logic_error("NoDatasetError");
  // The no-module and closed-record-set errors come before this check. A click that ends a move
  // only clears the flag.
  if (ColumnMoved) {
    ColumnMoved = false;
    return;
  }
  // FieldOfColumn maps the header section to a record set field. A negative result means the
  // column has no field, and the click is ignored.
  const int field = model_->FieldOfColumn(column);
  if (field < 0) return;
  module_->SortByField(module_->RecordSet().Field(field).FieldName(), 0);
  // The arrow is taken again from the module's SortField and SortDirection after SortByField has
  // changed them.
  ShowSortArrow();
}

void TDlgAbstractDBOverview::ShowSortArrow() {
  // With no module, no model or an empty SortField, the column is -1, which hides the arrow.
  const int column = module_ && model_ && !module_->SortField.empty()
                         ? model_->ColumnOfField(module_->SortField)
                         : -1;
  // A SortDirection of 2 shows a descending arrow. Any other value shows ascending.
  header_->setSortIndicator(column, module_ && module_->SortDirection == 2 ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder);
}

bool TDlgAbstractDBOverview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gridDB && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Del is consumed even when deleting is not allowed, so the grid never handles it itself.
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
      if (deleteActs_ && module_)
        RunGuarded("TDlgAbstractDBOverview.Delete", [&] { module_->DeleteCurrent(); });
      return true;
    }
    // On the last row the Down key is swallowed. With 10 rows and CurrentRow 9, 9 >= 9 holds.
    if (key->key() == Qt::Key_Down && model_ && model_->CurrentRow() >= model_->rowCount() - 1)
      return true;  // no row is appended below the last
  }
  return TDlgAbstract::eventFilter(watched, event);
}

void TDlgAbstractDBOverview::showEvent(QShowEvent* event) {
  TDlgAbstract::showEvent(event);
  // Each time the dialog is shown, typing goes straight into the search.
  edProductSearch->setFocus();
}

bool ShowDBOverviewOn(TDlgAbstractDBOverview& dialog, TDBAbstract& module, uint16_t accessValue,
                      const std::string& caption, TDlgAbstractDBOverview::TNewEntryEvent onNewEntry,
                      TDlgAbstractDBOverview::TEditEntryEvent onEditEntry, uint8_t editRights,
                      bool deleteAllowed) {
  // The callbacks are set before the setters below, because each setter runs UpdateButtons, and
  // that reads whether the callbacks are set.
  dialog.OnNewEntry = std::move(onNewEntry);
  dialog.OnEditEntry = std::move(onEditEntry);
  dialog.setWindowTitle(ToQt(caption));
  dialog.SetDeleteAllowed(deleteAllowed);
  dialog.SetEditRights(editRights);
  dialog.SetModule(&module);
  dialog.SetAccess(accessValue);
  dialog.UpdateButtons();
  // True only for mrOk. Close ends with mrCancel, so the result depends on what the callbacks or a
  // subclass do.
  return dialog.ShowModal() == mrOk;
}

}  // namespace hnx

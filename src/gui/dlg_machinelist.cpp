/*
 * Builds the machine overview over a TDBMachines module and installs the machine editor hooks in
 * the main form. The grid shows the record set through TRecordSetModel wrapped in TCaptionModel,
 * which gives the three listed fields translated captions, and every other column is hidden. Grid
 * selection and the record set's current row follow each other in both directions. New, Edit,
 * double-click and Ctrl+Del run guarded, and Edit and delete also need the rights set by
 * SetAccess; ShowMachineList links New and Edit to the machine editor and returns the module to
 * its earlier row afterwards.
 */
#include "gui/dlg_machinelist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "gui/dlg_options.h"
#include "gui/gui_support.h"
#include "gui/main_window.h"
#include "gui/recordset_model.h"
#include "settings/app_datamanager.h"
#include "settings/db_machines.h"

namespace hnx {

namespace {

struct TColumn {
  const char* field;
  const char* caption;
  int width;
};
// The order of kColumns is the visible column order; the widths are in pixels, and the captions
// are translated through Tr when a header is asked for, so they follow the current language.
const TColumn kColumns[] = {{"MachineName", HNX_TEXT("Machine name"), 136},
                            {"MachineType", HNX_TEXT("Machine type"), 95},
                            {"BaseDir", HNX_TEXT("Directory"), 140}};

// The record set's model with the grid's captions.
class TCaptionModel : public QIdentityProxyModel {
 public:
  explicit TCaptionModel(TRecordSetModel& source) : source_(source) { setSourceModel(&source); }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      // A view column without a record-set field (-1) keeps the source model's header.
      const int field = source_.FieldOfColumn(section);
      if (field >= 0)
        for (const TColumn& c : kColumns)
          if (SameText(source_.RecordSet().Field(field).FieldName(), c.field)) return Tr(c.caption);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }

 private:
  TRecordSetModel& source_;
};

}  // namespace

TDlgMachineList::TDlgMachineList(TDBMachines& machines, QWidget* parent)
    : TDlgAbstract(parent), machines_(machines) {
  setObjectName("DlgMachineList");
  TrCaption("Overview of machines");
  setMinimumSize(384, 295);
  resize(480, 320);

  dbGrid = new QTableView(PanDetails());
  dbGrid->setObjectName("dbGrid");
  // The grid is read-only; changes go through the machine editor.
  dbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  dbGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  dbGrid->horizontalHeader()->setStretchLastSection(true);
  dbGrid->installEventFilter(this);

  // The buttons stand top right beside the grid.
  auto makeButton = [this](const char* name, const char* english) {
    auto* b = new QPushButton(PanDetails());
    b->setObjectName(name);
    TrText(b, english);
    return b;
  };
  btNewMachine = makeButton("btNewMachine", "new machine");
  btEdit = makeButton("btEdit", "Edit");
  btClose = makeButton("btClose", "&Close");
  AddCancelButton(btClose);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btNewMachine);
  buttons->addWidget(btEdit);
  buttons->addWidget(btClose);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dbGrid, 1);
  layout->addLayout(buttons);

  model_ = std::make_unique<TRecordSetModel>(machines_.RecordSet());
  captions_ = std::make_unique<TCaptionModel>(*model_);
  dbGrid->setModel(captions_.get());
  // Every column is hidden first and only the fields in kColumns are shown again, each moved to
  // its place. Example: MachineType at model column 5 is moved to visual position 1 after
  // MachineName; a field the record set lacks is skipped and the later ones move up.
  for (int c = 0; c < model_->columnCount(); ++c) dbGrid->setColumnHidden(c, true);
  QHeaderView* header = dbGrid->horizontalHeader();
  int visual = 0;
  for (const TColumn& c : kColumns) {
    const int column = model_->ColumnOfField(c.field);
    if (column < 0) continue;
    dbGrid->setColumnHidden(column, false);
    dbGrid->setColumnWidth(column, c.width);
    header->moveSection(header->visualIndex(column), visual++);
  }
  // Two directions: a change of the module's current row moves the grid, and the grid's current
  // row sets the module's.
  connect(model_.get(), &TRecordSetModel::CurrentRowChanged, this, &TDlgMachineList::SelectCurrentRow);
  connect(dbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) model_->SetCurrentRow(current.row());
          });
  connect(btNewMachine, &QPushButton::clicked, this, [this] {
    if (OnNewMachine) RunGuarded("TDlgMachineList.btNewMachine", OnNewMachine);
  });
  auto edit = [this] {
    // Editing needs the rights, a handler and at least one row.
    if (rights_ && OnEditMachine && !machines_.RecordSet().IsEmpty())
      RunGuarded("TDlgMachineList.btEdit", OnEditMachine);
  };
  connect(btEdit, &QPushButton::clicked, this, edit);
  connect(dbGrid, &QTableView::doubleClicked, this, edit);
  connect(btClose, &QPushButton::clicked, this, [this] { CloseWith(mrCancel); });
  FormCreate();
  // Selects the module's current row for the first display.
  SelectCurrentRow();
}

// Detached before captions_ and model_ are destroyed, since the child grid outlives them.
TDlgMachineList::~TDlgMachineList() { dbGrid->setModel(nullptr); }

int TDlgMachineList::ColumnOf(const char* fieldName) const {
  const int column = model_->ColumnOfField(fieldName);
  // -1 also for a field whose column is hidden, so callers fall back to column 0.
  return column >= 0 && !dbGrid->isColumnHidden(column) ? column : -1;
}

void TDlgMachineList::SetAccess(uint16_t value) {
  TDlgAbstract::SetAccess(value);
  // Rights when any bit of 0x49 is set in value: 0x08 gives rights, 0x06 gives none.
  rights_ = (value & 0x49) != 0;
  btEdit->setEnabled(rights_);
}

void TDlgMachineList::SelectCurrentRow() {
  const int row = model_->CurrentRow();
  // Without a current row nothing is selected.
  if (row < 0) return;
  const int column = ColumnOf("MachineName");
  const QModelIndex index = captions_->index(row, column < 0 ? 0 : column);
  // The index is set only when the row differs, so the selection signal does not set the module's
  // row again for the same row.
  if (dbGrid->currentIndex().row() != row) dbGrid->setCurrentIndex(index);
  dbGrid->scrollTo(index);
}

void TDlgMachineList::DeleteCurrent() {
  if (!rights_ || machines_.RecordSet().IsEmpty()) return;
  // Conversions need a machine: the last one stays.
  if (machines_.RecordSet().RecordCount() < 2) {
    // The refusal is shown only when a display handler is set; otherwise nothing is shown.
    if (ErrorSystem().OnDisplay)
      ErrorSystem().OnDisplay(Translate("The last machine cannot be deleted."), mlInformation);
    return;
  }
  machines_.DeleteCurrent();  // asks "Really delete this machine?"
}

bool TDlgMachineList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dbGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
      RunGuarded("TDlgMachineList.Delete", [&] { DeleteCurrent(); });
      return true;
    }
  }
  return TDlgAbstract::eventFilter(watched, event);
}

bool ShowMachineList(TDBMachines& machines, QWidget* parent) {
  TRecordSet& set = machines.RecordSet();
  // The bookmark is taken before the dialog, so New and Edit cannot move it.
  const TBookmark current = set.GetBookmark();
  TDlgMachineList dialog(machines, parent ? parent : TFormAbstract::MainWindow());
  dialog.SetAccess(machines.GetAccessMask());
  dialog.OnNewMachine = [&] {
    machines.Append();
    // Append leaves the set inserting; if the editor is refused and the insert is still pending,
    // it is cancelled so no empty machine stays behind.
    if (!ShowMachineEditor(machines, &dialog) && set.State() == dsInsert) set.Cancel();
  };
  dialog.OnEditMachine = [&] {
    set.Edit();
    if (!ShowMachineEditor(machines, &dialog) && set.State() == dsEdit) set.Cancel();
  };
  // btClose closes with mrCancel, which gives false here.
  const bool ok = dialog.ShowModal() == mrOk;
  // Goes back only if the earlier row still exists, e.g. was not deleted in the overview.
  if (set.BookmarkValid(current)) set.GotoBookmark(current);
  return ok;
}

void InstallMachineEditors(TMainForm& form) {
  form.Editors.EditMachineSetup = [&form] {
    TDBMachines* machines = DataManager().Machines.get();
    // Nothing happens without a machines module or without any machine.
    if (!machines || machines->RecordSet().IsEmpty()) return false;
    // The set enters edit state before the editor opens; the lists are refreshed only when the
    // editor is confirmed.
    machines->RecordSet().Edit();
    const bool confirmed = ShowMachineEditor(*machines, &form);
    if (confirmed) form.RefreshLists();
    return confirmed;
  };
  form.Editors.ShowMachineDB = [&form] {
    TDBMachines* machines = DataManager().Machines.get();
    if (!machines) return;
    ShowMachineList(*machines, &form);
    form.RefreshLists();  // names may have changed
  };
}

}  // namespace hnx

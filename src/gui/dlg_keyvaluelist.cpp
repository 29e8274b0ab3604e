/*
 * Builds the substitution list editor and the overview of all lists. Bind attaches the dialog to
 * the inventory's current list and its entries module and wraps the entries' record set in an
 * editable model shown in the grid. Keys on the grid call AppendEntry, InsertEntry or DeleteEntry,
 * each guarded. OkClick checks the entries, saves them and then posts the comment if it changed;
 * done cancels the pending changes of both modules for any result other than mrOk.
 * ShowSubstitutionLists asks for a unique name through the input box on New, and on Edit opens
 * this editor unless the caller supplies its own action.
 */
#include "gui/dlg_keyvaluelist.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "gui/dlg_dboverview.h"
#include "gui/dlg_inputbox.h"
#include "gui/editor_support.h"
#include "gui/gui_support.h"
#include "gui/recordset_model.h"
#include "settings/db_keyvaluelist.h"
#include "settings/editor_rules.h"

namespace hnx {

TDlgKeyValuelistEditor::TDlgKeyValuelistEditor(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgKeyValuelistEditor");
  TrCaption("Edit substitution list");
  resize(420, 420);
  auto* top = new QGridLayout;
  auto* nameLabel = new QLabel(PanDetails());
  TrText(nameLabel, "Name");
  edListname = new QLineEdit(PanDetails());
  edListname->setObjectName("edListname");
  // The list name is shown read-only; the editor never renames a list.
  edListname->setEnabled(false);
  KeepTextReadable(edListname);
  nameLabel->setBuddy(edListname);
  auto* commentLabel = new QLabel(PanDetails());
  TrText(commentLabel, "Comment");
  edListComment = new QLineEdit(PanDetails());
  edListComment->setObjectName("edListComment");
  commentLabel->setBuddy(edListComment);
  top->addWidget(nameLabel, 0, 0);
  top->addWidget(edListname, 0, 1);
  top->addWidget(commentLabel, 1, 0);
  top->addWidget(edListComment, 1, 1);
  DBGrid1 = new QTableView(PanDetails());
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // The filter sees the grid's keys before the table handles them, so Insert, Down and Ctrl+Del
  // can be redirected.
  DBGrid1->installEventFilter(this);
  auto* layout = new QVBoxLayout(PanDetails());
  layout->addLayout(top);
  layout->addWidget(DBGrid1, 1);
  btOK = AddButton("btOK", "OK", mrNone);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
  connect(btOK, &QPushButton::clicked, this, &TDlgKeyValuelistEditor::OkClick);
  FormCreate();
}

TDlgKeyValuelistEditor::~TDlgKeyValuelistEditor() {
  // model_ is destroyed after this body but before the child grid, so the grid is detached first
  // and never refers to a destroyed model.
  DBGrid1->setModel(nullptr);
}

void TDlgKeyValuelistEditor::Bind(TDBKeyvalueListInventory& lists, TDBKeyValueList& entries) {
  lists_ = &lists;
  entries_ = &entries;
  const TRecordSet& set = lists.RecordSet();
  edListname->setText(ToQt(set.FieldByName("ListName").AsString()));
  edListComment->setText(ToQt(set.FieldByName("ListComment").AsString()));
  // Detached before model_ is replaced, so the grid does not hold the old model while it is
  // destroyed; setModel then makes a new selection model, which is why the connection below
  // follows it.
  DBGrid1->setModel(nullptr);
  model_ = std::make_unique<TRecordSetModel>(entries.RecordSet());
  model_->SetEditable(true);
  DBGrid1->setModel(model_.get());
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // The grid's current row becomes the record set's current row, which Append, Insert
            // and Delete act on.
            if (current.isValid() && model_) model_->SetCurrentRow(current.row());
          });
  ShowGridColumns(*DBGrid1, *model_, {{"aKey", nullptr, 150}, {"aValue", nullptr, 198}});
}

void TDlgKeyValuelistEditor::AppendEntry() {
  if (!entries_) return;
  TRecordSet& set = entries_->RecordSet();
  // The empty row is posted to the record set at once and the key cell of the row the model
  // reports as current opens for editing; saving to the list happens only in OkClick.
  set.Append();
  set.Post();
  const QModelIndex index = model_->index(model_->CurrentRow(), model_->ColumnOfField("aKey"));
  DBGrid1->setCurrentIndex(index);
  DBGrid1->edit(index);
}

void TDlgKeyValuelistEditor::InsertEntry() {
  if (!entries_) return;
  TRecordSet& set = entries_->RecordSet();
  // Insert places the new row at the current position; the rest is as in AppendEntry.
  set.Insert();
  set.Post();
  const QModelIndex index = model_->index(model_->CurrentRow(), model_->ColumnOfField("aKey"));
  DBGrid1->setCurrentIndex(index);
  DBGrid1->edit(index);
}

void TDlgKeyValuelistEditor::DeleteEntry() {
  if (!entries_ || entries_->RecordSet().IsEmpty()) return;
  // Deletes only after Yes; any other answer keeps the row.
  if (ErrorSystem().DisplayMessageN(kMsgDeleteEntry) != mrYes) return;
  entries_->RecordSet().Delete();
}

bool TDlgKeyValuelistEditor::eventFilter(QObject* watched, QEvent* event) {
  // Keys are redirected only after Bind has made a model.
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress && model_) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
      RunGuarded("TDlgKeyValuelistEditor.Delete", [&] { DeleteEntry(); });
      return true;
    }
    if (key->key() == Qt::Key_Insert) {
      RunGuarded("TDlgKeyValuelistEditor.Insert", [&] { InsertEntry(); });
      return true;
    }
    // Appends only from the last row: with 3 rows, Down on row 2 (2 >= 2) appends, while Down on
    // row 1 just moves.
    if (key->key() == Qt::Key_Down && model_->CurrentRow() >= model_->rowCount() - 1) {
      RunGuarded("TDlgKeyValuelistEditor.Append", [&] { AppendEntry(); });
      return true;
    }
  }
  return TDlgAbstract::eventFilter(watched, event);
}

void TDlgKeyValuelistEditor::OkClick() {
  // An unbound dialog closes with OK without any check.
  if (!lists_ || !entries_) return CloseWith(mrOk);
  const TEditorCheck check = CheckListEntries(*entries_);
  if (!check.Display()) {
    // check.Field is the row of the offending entry; the grid moves to its key cell.
    const QModelIndex index = model_->index(check.Field, model_->ColumnOfField("aKey"));
    DBGrid1->setCurrentIndex(index);
    DBGrid1->setFocus();
    return;
  }
  // Entries are saved first, then the comment; an exception in either leaves saved false and the
  // dialog open, with the unsaved rest pending until a close other than OK.
  bool saved = false;
  RunGuarded("TDlgKeyValuelistEditor.Save", [&] {
    entries_->SaveChanges(true);
    TRecordSet& set = lists_->RecordSet();
    const std::string comment = FromQt(edListComment->text());
    // Edit is entered only when the comment differs, so an unchanged comment posts nothing; a set
    // that is already editing or inserting gets the comment written and posted anyway.
    if (set.State() == dsBrowse && set.FieldByName("ListComment").AsString() != comment) set.Edit();
    if (set.State() != dsBrowse) {
      set.FieldByName("ListComment").SetAsString(comment);
      PostKeepingInput(*lists_);
    }
    saved = true;
  });
  if (saved) CloseWith(mrOk);
}

void TDlgKeyValuelistEditor::done(int result) {
  // Runs for every result other than mrOk, so Cancel and the close box drop what OkClick did not
  // save.
  if (result != mrOk) {
    // Whatever was not saved is dropped.
    RunGuarded("TDlgKeyValuelistEditor.Cancel", [&] {
      if (entries_) {
        TRecordSet& set = entries_->RecordSet();
        if (set.State() == dsEdit || set.State() == dsInsert) set.Cancel();
        entries_->CancelChanges();
      }
      if (lists_) {
        TRecordSet& set = lists_->RecordSet();
        if (set.State() == dsEdit || set.State() == dsInsert) set.Cancel();
        lists_->CancelChanges();
      }
    });
  }
  TDlgAbstract::done(result);
}

bool ShowKeyValueListEditor(TDBKeyvalueListInventory& lists, QWidget* parent) {
  // The editor shows the inventory's current list, so an inactive or empty inventory opens
  // nothing.
  if (!lists.RecordSet().Active() || lists.RecordSet().IsEmpty()) return false;
  TDBKeyValueList& entries = lists.GetEntries();
  TDlgKeyValuelistEditor dialog(parent);
  dialog.Bind(lists, entries);
  return dialog.ShowModal() == mrOk;
}

void ShowSubstitutionLists(TDBKeyvalueListInventory& lists, QWidget* parent,
                           const std::function<void()>& onEdit) {
  // The field's size goes to the name check instead of the input box, which gets 0. Example: with
  // size 30, a 35-character proposal is shown whole and CheckListName refuses it.
  const int maxLength = lists.RecordSet().FieldByName("ListName").Size();
  auto onNew = [&lists, maxLength, parent](const std::string& proposed, int64_t& newId) {
    std::string name = proposed;
    auto validate = [&lists, maxLength](const std::string& text, bool& mayClose) {
      // mayClose takes the check's Display result, so a taken or invalid name keeps the box open
      // after its message.
      mayClose = CheckListName(lists, text, maxLength).Display();
    };
    // The box takes any length, so a longer proposal is refused, not cut.
    if (!ShowInputBox(Translate("Input"), Translate("Please choose a unique name:"),
                      lists.RecordSet().FieldByName("ListName").DisplayLabel(), name, 0, validate,
                      parent))
      return;
    // The new list gets the trimmed name; its id goes back to the overview through newId.
    newId = lists.NewEntry(Trim(name));
  };
  std::function<void()> edit = onEdit;
  if (!edit) edit = [&lists, parent] { ShowKeyValueListEditor(lists, parent); };
  ShowDBOverview(lists, 1, Translate("Overview of substitution lists"), onNew, edit, 1, false,
                 parent);
}

}  // namespace hnx

/*
 * Builds the overview dialog that lists the stored conversion schemes in a read-only,
 * single-row-selection grid bound to the scheme module's record set, and routes Edit, Rename, Copy
 * and Delete to that module. A process-wide editor hook, kept in a function-local static, is
 * copied into each dialog when it is constructed, so SetSchemeEditor must run before the dialog is
 * created for the dialog to use it. SetSchemes makes two connections that keep the grid's current
 * row and the record set's current row in step. ShowConvertSchemes runs the dialog modally and
 * then returns the record set to the scheme it was on before.
 */
#include "gui/dlg_convertschemes.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "conversion/window_rules.h"
#include "foundation/hnx_resourcestrings.h"
#include "gui/dlg_inputbox.h"
#include "gui/editor_support.h"
#include "gui/gui_support.h"
#include "gui/recordset_model.h"
#include "settings/db_convertschemes.h"
#include "settings/scheme_overview.h"

namespace hnx {

namespace {

// The function-local static is constructed on first call. It stays an empty function until
// SetSchemeEditor assigns one.
TSchemeEditor& EditorSlot() {
  static TSchemeEditor editor;
  return editor;
}

}  // namespace

void SetSchemeEditor(TSchemeEditor editor) {
  EditorSlot() = std::move(editor);
}
const TSchemeEditor& SchemeEditor() {
  return EditorSlot();
}

TDlgConvertSchemes::TDlgConvertSchemes(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgConvertSchemes");
  TrCaption("Overview of Conversion Schemes");
  resize(640, 400);
  dbGridConvertSchemes = new QTableView(PanDetails());
  dbGridConvertSchemes->setObjectName("dbGridConvertSchemes");
  dbGridConvertSchemes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbGridConvertSchemes->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbGridConvertSchemes->setSelectionMode(QAbstractItemView::SingleSelection);
  dbGridConvertSchemes->horizontalHeader()->setStretchLastSection(true);
  // Each row is the font height plus 6 pixels of padding.
  dbGridConvertSchemes->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  auto* layout = new QVBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dbGridConvertSchemes);

  // The four action buttons use mrNone, so a click runs its handler and leaves the dialog open.
  btEdit = AddButton("btEdit", "Edit", mrNone, true);
  TrHint(btEdit, "Edit the conversion scheme");
  btRename = AddButton("btRename", "Rename", mrNone, true);
  TrHint(btRename, "Give the conversion scheme another name");
  btCopy = AddButton("btCopy", "Copy", mrNone, true);
  TrHint(btCopy, "Store a copy of the conversion scheme under a new name");
  btDelete = AddButton("btDelete", "delete", mrNone, true);
  // Close returns mrCancel, so ShowConvertSchemes reports false when the dialog is closed this
  // way.
  btClose = AddButton("btClose", "&Close", mrCancel);
  AddCancelButton(btClose);
  connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
  connect(btRename, &QPushButton::clicked, this, [this] { btRenameClick(); });
  connect(btCopy, &QPushButton::clicked, this, [this] { btCopyClick(); });
  connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
  connect(dbGridConvertSchemes, &QTableView::doubleClicked, this, [this] { btEditClick(); });
  // The hook is copied only here. A later SetSchemeEditor call does not reach a dialog that is
  // already open.
  OnEditScheme = SchemeEditor();
  FormCreate();
}

TDlgConvertSchemes::~TDlgConvertSchemes() {
  // model_ is a member and is destroyed before the Qt child widgets, so the view is detached first
  // and never points at a deleted model.
  dbGridConvertSchemes->setModel(nullptr);
}

void TDlgConvertSchemes::SetSchemes(TDBConvertSchemes& schemes) {
  // The view is detached for the same reason before the make_unique assignment below frees any
  // previous model.
  dbGridConvertSchemes->setModel(nullptr);
  schemes_ = &schemes;
  model_ = std::make_unique<TRecordSetModel>(schemes.RecordSet());
  dbGridConvertSchemes->setModel(model_.get());
  // When the record set moves (for example after a rename, copy or delete), the grid selection
  // follows it and the buttons are re-evaluated.
  connect(model_.get(), &TRecordSetModel::CurrentRowChanged, this, [this] {
    SelectCurrentRow();
    UpdateButtons();
  });
  // This is the reverse direction: a row picked in the grid moves the record set.
  connect(dbGridConvertSchemes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && model_) model_->SetCurrentRow(current.row());
          });
  ShowGridColumns(*dbGridConvertSchemes, *model_,
                  {{"TABLENAME", nullptr, 150},
                   {"HEADERROW", nullptr, 70},
                   {"TABLETYPE", nullptr, 150},
                   {"EXPORTTYPE", "Export type", 150}});
  SelectCurrentRow();
  UpdateButtons();
}

void TDlgConvertSchemes::SelectCurrentRow() {
  if (!model_) return;
  const int row = model_->CurrentRow();
  if (row < 0) return;
  const QModelIndex index = model_->index(row, model_->ColumnOfField("TABLENAME"));
  // This guard ends the round trip between the two connections. A change that started in the grid
  // comes back with the same row and is not set again.
  if (dbGridConvertSchemes->currentIndex().row() != row)
    dbGridConvertSchemes->setCurrentIndex(index);
  dbGridConvertSchemes->scrollTo(index);
}

void TDlgConvertSchemes::UpdateButtons() {
  // The buttons need an open, non-empty record set. With no schemes, all four are disabled and
  // only Close stays usable.
  const bool any = schemes_ && schemes_->RecordSet().Active() && !schemes_->RecordSet().IsEmpty();
  for (QPushButton* b : {btEdit, btRename, btCopy, btDelete}) b->setEnabled(any);
}

void TDlgConvertSchemes::btEditClick() {
  // The emptiness check is repeated here because a double-click reaches this handler regardless of
  // the button's enabled state.
  if (!schemes_ || schemes_->RecordSet().IsEmpty()) return;
  if (!OnEditScheme) {
    ErrorSystem().DisplayMessageFmtN(kMsgEditorNotAvailable,
                                     {Translate("editor of conversion schemes")});
    return;
  }
  RunGuarded("TDlgConvertSchemes.Edit", [&] { OnEditScheme(*schemes_, this); });
}

void TDlgConvertSchemes::btRenameClick() {
  if (!schemes_ || schemes_->RecordSet().IsEmpty()) return;
  std::string name = schemes_->RecordSet().FieldByName("TABLENAME").AsString();
  auto validate = [this](const std::string& text, bool& mayClose) {
    // The flag is true for a rename and false for a copy. Display() decides whether the box may
    // close, so a name it rejects keeps the box open.
    mayClose = CheckSchemeName(*schemes_, text, true).Display();
  };
  if (!ShowInputBox(Translate("Rename"), Translate("Please choose a unique name:"),
                    schemes_->RecordSet().FieldByName("TABLENAME").DisplayLabel(), name, 0,
                    validate, this))
    return;
  RunGuarded("TDlgConvertSchemes.Rename", [&] { RenameScheme(*schemes_, name); });
}

void TDlgConvertSchemes::btCopyClick() {
  if (!schemes_ || schemes_->RecordSet().IsEmpty()) return;
  std::string name = schemes_->RecordSet().FieldByName("TABLENAME").AsString();
  auto validate = [this](const std::string& text, bool& mayClose) {
    mayClose = CheckSchemeName(*schemes_, text, false).Display();
  };
  if (!ShowInputBox(Translate("Copy"), Translate("Please choose a unique name:"),
                    schemes_->RecordSet().FieldByName("TABLENAME").DisplayLabel(), name, 0,
                    validate, this))
    return;
  RunGuarded("TDlgConvertSchemes.Copy", [&] { CopyScheme(*schemes_, name); });
}

void TDlgConvertSchemes::btDeleteClick() {
  if (!schemes_ || schemes_->RecordSet().IsEmpty()) return;
  if (ErrorSystem().DisplayMessageN(kMsgDeleteScheme) != mrYes) return;
  RunGuarded("TDlgConvertSchemes.Delete", [&] { DeleteScheme(*schemes_); });
  // This runs after the delete so that removing the last scheme disables the buttons.
  UpdateButtons();
}

bool ShowConvertSchemes(TDBConvertSchemes& schemes, QWidget* parent) {
  TRecordSet& set = schemes.RecordSet();
  // 0 means "no bookmark" when the set is closed or empty, and the restore below is then skipped.
  const TBookmark before = set.Active() && !set.IsEmpty() ? set.GetBookmark() : 0;
  int result = mrCancel;
  {
    TDlgConvertSchemes dialog(parent);
    dialog.SetSchemes(schemes);
    result = dialog.ShowModal();
  }
  // The bookmark is restored only if the scheme still exists. After deleting the scheme that was
  // current, the set stays where the delete left it.
  if (before && set.BookmarkValid(before)) set.GotoBookmark(before);
  return result == mrOk;
}

}  // namespace hnx

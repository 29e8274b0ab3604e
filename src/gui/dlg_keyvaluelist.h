// The substitution lists: the editor of one list ("Edit substitution list")
// and the overview of all lists with New (a name that no list has).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/form_abstract.h"

class QLineEdit;
class QTableView;

namespace hnx {

class TDBKeyValueList;
class TDBKeyvalueListInventory;
class TRecordSetModel;

// Name (read-only) and comment of the inventory's current list and an
// editable grid of its entries: Insert inserts a row, Down on the last row
// appends one, Ctrl+Del deletes the current one. Changes stay pending until
// OK, which checks the entries (every key given, none twice) and saves the
// entries, then the comment; a refused save keeps the dialog open. Any other
// way of closing discards the pending changes of both.
class TDlgKeyValuelistEditor : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgKeyValuelistEditor(QWidget* parent = nullptr);
  ~TDlgKeyValuelistEditor() override;

  QLineEdit* edListname = nullptr;
  QLineEdit* edListComment = nullptr;
  QTableView* DBGrid1 = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  // The modules must outlive the dialog.
  void Bind(TDBKeyvalueListInventory& lists, TDBKeyValueList& entries);
  TRecordSetModel* EntriesModel() const { return model_.get(); }

  // The grid's keys, also for tests.
  void AppendEntry();
  void InsertEntry();
  void DeleteEntry();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void OkClick();

  TDBKeyvalueListInventory* lists_ = nullptr;
  TDBKeyValueList* entries_ = nullptr;
  std::unique_ptr<TRecordSetModel> model_;
};

// Opens the entries of the inventory's current list in the editor. True on OK.
bool ShowKeyValueListEditor(TDBKeyvalueListInventory& lists, QWidget* parent);

// The overview of substitution lists: New asks for a name (proposed: the
// search text) that no list has, ignoring case, and stores the new list;
// Edit opens the editor.
// Edit: onEdit when given, else the editor above.
void ShowSubstitutionLists(TDBKeyvalueListInventory& lists, QWidget* parent,
                           const std::function<void()>& onEdit = nullptr);

}  // namespace hnx

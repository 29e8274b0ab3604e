// The generic overview of a settings table: a read-only grid over a dataset
// module with search-as-you-type, sorting by a click on a column title (an
// arrow shows the direction), and New / Edit / Close. The settings overviews
// (machines, crimp contacts, font assignments, substitution lists, schemes)
// are this dialog driven by callbacks:
//
//   ShowDBOverview(module, accessValue, caption, onNew, onEdit, editRights,
//                  deleteAllowed)
//
// New calls OnNewEntry(search text as proposed name, out new ID) whatever the
// rights; Edit and a double-click call OnEditEntry when the rights test
// (access value AND edit rights) passes; Ctrl+Del deletes the current row
// through the module (its delete confirmation applies) only when the rights
// test passes and deleting is allowed.
//
// The search asks the module's GotoNearestKey, so the module must override
// it; the sort asks its SortByField.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/form_abstract.h"

class QHeaderView;
class QLabel;
class QLineEdit;
class QTableView;

namespace hnx {

class TDBAbstract;
class TRecordSetModel;

class TDlgAbstractDBOverview : public TDlgAbstract {
  Q_OBJECT

 public:
  // proposed name (Windows-1252), out: the new row's ID (negative: none made)
  using TNewEntryEvent = std::function<void(const std::string& proposedName, int64_t& newId)>;
  using TEditEntryEvent = std::function<void()>;

  explicit TDlgAbstractDBOverview(QWidget* parent = nullptr);
  ~TDlgAbstractDBOverview() override;

  QPushButton* btNew = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btClose = nullptr;
  QLabel* lbSearch = nullptr;
  QLineEdit* edProductSearch = nullptr;
  QTableView* gridDB = nullptr;

  TNewEntryEvent OnNewEntry;
  TEditEntryEvent OnEditEntry;
  bool ColumnMoved = false;
  bool SearchBusy = false;

  bool DeleteAllowed() const { return deleteAllowed_; }
  void SetDeleteAllowed(bool allowed);
  uint8_t EditRights() const { return editRights_; }
  void SetEditRights(uint8_t rights);
  // The access value is the second half of the rights test.
  void SetAccess(uint16_t value) override;

  // Shows the module's record set in the grid. The module must outlive the
  // dialog (or a later SetModule).
  void SetModule(TDBAbstract* module);
  TDBAbstract* Module() const { return module_; }
  TRecordSetModel* GridModel() const { return model_.get(); }

  // The Edit action (the Edit button and a double-click on the grid).
  virtual void EditAction();
  // Recomputes what Edit, New and deleting may do.
  virtual void UpdateButtons();
  bool EditActs() const { return editActs_; }
  bool DeleteActs() const { return deleteActs_; }

  // A click on the title of a column: sorts by its field, toggling the
  // direction; the title shows the direction's arrow. Raises
  // "NoDataSourceError" without a module, "NoDatasetError" when its record
  // set is closed; a click that ends a column move (ColumnMoved) does not sort.
  void TitleClick(int column);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SearchChanged(const QString& text);
  void NewClick();
  void SelectCurrentRow();
  void ShowSortArrow();

  TDBAbstract* module_ = nullptr;
  std::unique_ptr<TRecordSetModel> model_;
  QHeaderView* header_ = nullptr;
  uint8_t editRights_ = 0;
  bool deleteAllowed_ = false;
  bool editActs_ = false;
  bool deleteActs_ = false;
};

// Creates the dialog (TDialog, a TDlgAbstractDBOverview or a subclass), fills
// it and shows it modally. True when it closed with OK (its own buttons close
// with Cancel).
template <class TDialog = TDlgAbstractDBOverview>
bool ShowDBOverview(TDBAbstract& module, uint16_t accessValue, const std::string& caption,
                    TDlgAbstractDBOverview::TNewEntryEvent onNewEntry,
                    TDlgAbstractDBOverview::TEditEntryEvent onEditEntry, uint8_t editRights,
                    bool deleteAllowed, QWidget* parent = nullptr);

// The shared part of ShowDBOverview once the dialog exists.
bool ShowDBOverviewOn(TDlgAbstractDBOverview& dialog, TDBAbstract& module, uint16_t accessValue,
                      const std::string& caption, TDlgAbstractDBOverview::TNewEntryEvent onNewEntry,
                      TDlgAbstractDBOverview::TEditEntryEvent onEditEntry, uint8_t editRights,
                      bool deleteAllowed);

template <class TDialog>
bool ShowDBOverview(TDBAbstract& module, uint16_t accessValue, const std::string& caption,
                    TDlgAbstractDBOverview::TNewEntryEvent onNewEntry,
                    TDlgAbstractDBOverview::TEditEntryEvent onEditEntry, uint8_t editRights,
                    bool deleteAllowed, QWidget* parent) {
  TDialog dialog(parent);
  return ShowDBOverviewOn(dialog, module, accessValue, caption, std::move(onNewEntry),
                          std::move(onEditEntry), editRights, deleteAllowed);
}

}  // namespace hnx

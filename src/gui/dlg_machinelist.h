// The overview of machines "Overview of machines": the machines' name, type
// and output directory, with "new machine" and "Edit" opening the machine
// editor (TDlgOptions) and Ctrl+Del deleting a machine after the data
// manager's confirmation. Lives for one showing.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/form_abstract.h"

class QAbstractItemModel;
class QTableView;

namespace hnx {

class TDBMachines;
class TMainForm;
class TRecordSetModel;

class TDlgMachineList : public TDlgAbstract {
  Q_OBJECT

 public:
  // The module must outlive the dialog.
  explicit TDlgMachineList(TDBMachines& machines, QWidget* parent = nullptr);
  ~TDlgMachineList() override;

  QTableView* dbGrid;
  QPushButton *btNewMachine, *btEdit, *btClose;

  std::function<void()> OnNewMachine;
  std::function<void()> OnEditMachine;

  // Edit and deleting need one of the bits 0x49; "new machine" acts always.
  void SetAccess(uint16_t value) override;
  // The grid's column of a field (-1 when not shown).
  int ColumnOf(const char* fieldName) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectCurrentRow();
  void DeleteCurrent();

  TDBMachines& machines_;
  std::unique_ptr<TRecordSetModel> model_;
  std::unique_ptr<QAbstractItemModel> captions_;
  bool rights_ = true;
};

// Shows the overview over the machines; afterwards the row that was current
// is current again (when it still exists). False: it has no OK button.
bool ShowMachineList(TDBMachines& machines, QWidget* parent = nullptr);

// The machine editors of the main window: "Edit machine settings" on the
// selected machine and the overview of machines.
void InstallMachineEditors(TMainForm& form);

}  // namespace hnx

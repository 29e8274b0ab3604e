// The crimp contacts: their overview ("Overview of crimp contacts") and the
// editor of one contact ("change crimp"), which the conversion also opens
// for a contact it does not know.
#pragma once

#include <functional>
#include <string>

#include "gui/dlg_dboverview.h"
#include "gui/form_abstract.h"
#include "settings/contact_tasks.h"
#include "settings/editor_rules.h"

class QCheckBox;
class QLineEdit;

namespace hnx {

class TDBCrimpContact;

// The editor of the contact module's current row, which is in edit or insert
// state while it shows. "Save" checks the entries (the first one at fault is
// named and marked red) and saves the row; when the database refuses, the
// dialog stays open with the entries. "Don't save" (mrNo) and "Cancel" leave
// the row to the caller, which cancels it.
class TDlgEdContacts : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgEdContacts(QWidget* parent = nullptr);

  QLineEdit* edContactName = nullptr;
  QLineEdit* edStripLen = nullptr;
  QLineEdit* edTearLen = nullptr;
  QLineEdit* edTextDist = nullptr;
  QCheckBox* cbMachNotAllowed = nullptr;
  QCheckBox* cbCrimpAllowed = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btIgnore = nullptr;
  QPushButton* btCancel = nullptr;

  // Shows the module's current row; the module must outlive the showing.
  void Bind(TDBCrimpContact& contacts);
  TContactEditValues Values() const;
  // Shows the dialog on the current row; answers how it was closed.
  TContactEditResult Execute(TDBCrimpContact& contacts);

 private:
  void SaveClick();
  QLineEdit* EditOf(int field) const;

  TDBCrimpContact* contacts_ = nullptr;
};

// The overview: a read-only grid of the contacts, New (asks for the name and
// opens the editor, on the stored contact when the name is known), Edit and
// double-click (the editor on the current contact), Ctrl+Del (deletes after
// the module's confirmation).
class TDlgContactList : public TDlgAbstractDBOverview {
  Q_OBJECT

 public:
  explicit TDlgContactList(QWidget* parent = nullptr);
  // Shows the module's contacts with the overview's columns.
  void SetContacts(TDBCrimpContact& contacts);
};

// The editor of the contact module's current row, created on first use and
// kept for the program run. Only on the window's thread.
TContactEditResult EditContactInDialog(TDBCrimpContact& contacts, QWidget* parent);

// The overview of crimp contacts; New and Edit go through the contact
// tasks with the editor above.
void ShowContactList(TContactTasks& tasks, TDBCrimpContact& contacts, QWidget* parent);

}  // namespace hnx

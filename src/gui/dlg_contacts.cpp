/*
 * Provides two dialogs for crimp contacts: an editor for one contact's lengths and machine flag,
 * and an overview grid of all contacts. EditContactInDialog creates the editor once and reuses it.
 * Execute binds it to a TDBCrimpContact, runs it modally, unbinds it and maps the modal result to
 * Save, DontSave or Cancel. Save validates with CheckContactValues, writes and posts inside
 * RunGuarded, and closes with mrOk only if that finished. ShowContactList shows the overview on
 * the stack and temporarily routes tasks.OnEditContact to the shared editor, putting the old
 * handler back when it returns.
 */
#include "gui/dlg_contacts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "foundation/hnx_resourcestrings.h"
#include "gui/dlg_inputbox.h"
#include "gui/editor_support.h"
#include "gui/gui_support.h"
#include "gui/recordset_model.h"
#include "settings/db_crimpcontact.h"

namespace hnx {

// ------------------------------------------------------------ TDlgEdContacts

TDlgEdContacts::TDlgEdContacts(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgEdContacts");
  TrCaption("change crimp");
  auto* grid = new QGridLayout(PanDetails());
  // Each row is a label whose buddy is the edit, so the label's mnemonic focuses the edit. Length
  // rows get an "mm" unit in column 2, and the edit is returned.
  auto row = [&](int r, const char* label, const char* name, bool unit) {
    auto* l = new QLabel(PanDetails());
    TrText(l, label);
    auto* edit = new QLineEdit(PanDetails());
    edit->setObjectName(name);
    l->setBuddy(edit);
    grid->addWidget(l, r, 0);
    grid->addWidget(edit, r, 1);
    if (unit) grid->addWidget(new QLabel(QStringLiteral("mm"), PanDetails()), r, 2);
    return edit;
  };
  edContactName = row(0, "contact name", "edContactName", false);
  edContactName->setEnabled(false);
  KeepTextReadable(edContactName);
  edStripLen = row(1, "stripping length", "edStripLen", true);
  edTearLen = row(2, "tear length", "edTearLen", true);
  edTextDist = row(3, "text distance", "edTextDist", true);
  cbMachNotAllowed = new QCheckBox(PanDetails());
  cbMachNotAllowed->setObjectName("cbMachNotAllowed");
  TrText(cbMachNotAllowed, "Use on this machine");
  cbCrimpAllowed = new QCheckBox(PanDetails());
  cbCrimpAllowed->setObjectName("cbCrimpAllowed");
  TrText(cbCrimpAllowed, "Crimp (if possible)");
  // This box only displays the MachineCrimp field; Values never reads it back.
  cbCrimpAllowed->setEnabled(false);
  grid->addWidget(cbMachNotAllowed, 4, 1, 1, 2);
  grid->addWidget(cbCrimpAllowed, 5, 1, 1, 2);
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(1, 1);

  // mrNone keeps a Save click from closing the dialog by itself; SaveClick closes with mrOk only
  // after a successful write.
  btOK = AddButton("btOK", "Save", mrNone);
  btIgnore = AddButton("btIgnore", "Don't\nsave", mrNo);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
  connect(btOK, &QPushButton::clicked, this, &TDlgEdContacts::SaveClick);
  resize(340, 307);
  FormCreate();
}

void TDlgEdContacts::Bind(TDBCrimpContact& contacts) {
  contacts_ = &contacts;
  const TContactEditValues v = ReadContactValues(contacts);
  edContactName->setText(ToQt(v.Name));
  edStripLen->setText(ToQt(v.StripLength));
  edTearLen->setText(ToQt(v.TearLength));
  edTextDist->setText(ToQt(v.TextDistance));
  cbMachNotAllowed->setChecked(v.MachineAllowed);
  // A null MachineCrimp shows as unchecked; any non-zero integer shows as checked.
  const TField& crimp = contacts.RecordSet().FieldByName("MachineCrimp");
  cbCrimpAllowed->setChecked(!crimp.IsNull() && crimp.AsInteger() != 0);
  // The dialog is reused, so invalid marks left from an earlier showing are cleared on each Bind.
  for (QLineEdit* edit : {edStripLen, edTearLen, edTextDist}) MarkInvalid(edit, false);
}

TContactEditValues TDlgEdContacts::Values() const {
  TContactEditValues v;
  v.Name = FromQt(edContactName->text());
  v.StripLength = FromQt(edStripLen->text());
  v.TearLength = FromQt(edTearLen->text());
  v.TextDistance = FromQt(edTextDist->text());
  v.MachineAllowed = cbMachNotAllowed->isChecked();
  return v;
}

// Maps the field index reported by a check to its edit; any other value gives nullptr.
QLineEdit* TDlgEdContacts::EditOf(int field) const {
  switch (field) {
    case TContactEditValues::fnName:
      return edContactName;
    case TContactEditValues::fnStripLength:
      return edStripLen;
    case TContactEditValues::fnTearLength:
      return edTearLen;
    case TContactEditValues::fnTextDistance:
      return edTextDist;
    default:
      return nullptr;
  }
}

void TDlgEdContacts::SaveClick() {
  if (!contacts_) return;
  const TContactEditValues values = Values();
  const TEditorCheck check = CheckContactValues(values);
  // Only the failing length edit is marked and the others are cleared, so a corrected field loses
  // its mark on the next click.
  for (QLineEdit* edit : {edStripLen, edTearLen, edTextDist})
    MarkInvalid(edit, edit == EditOf(check.Field));
  // When the check fails, focus goes to the failing edit if it is enabled (the disabled name edit
  // cannot take it), and the dialog stays open.
  if (!check.Display()) {
    if (QLineEdit* edit = EditOf(check.Field); edit && edit->isEnabled()) edit->setFocus();
    return;
  }
  bool saved = false;
  // saved becomes true only when both the write and the post return; otherwise the dialog stays
  // open.
  RunGuarded("TDlgEdContacts.Save", [&] {
    WriteContactValues(*contacts_, values);
    PostKeepingInput(*contacts_);
    saved = true;
  });
  if (saved) CloseWith(mrOk);
}

TContactEditResult TDlgEdContacts::Execute(TDBCrimpContact& contacts) {
  Bind(contacts);
  const int result = ShowModal();
  // Unbinding after the modal run makes a later SaveClick without Bind return early.
  contacts_ = nullptr;
  if (result == mrOk) return TContactEditResult::Save;
  if (result == mrNo) return TContactEditResult::DontSave;
  return TContactEditResult::Cancel;
}

TContactEditResult EditContactInDialog(TDBCrimpContact& contacts, QWidget* parent) {
  // QPointer drops to null if the editor is destroyed with its parent, so the next call builds a
  // new one. The main window is preferred as parent so the editor outlives a short-lived caller.
  static QPointer<TDlgEdContacts> dialog;
  if (!dialog)
    dialog = new TDlgEdContacts(TFormAbstract::MainWindow() ? TFormAbstract::MainWindow() : parent);
  return dialog->Execute(contacts);
}

// ------------------------------------------------------------ TDlgContactList

TDlgContactList::TDlgContactList(QWidget* parent) : TDlgAbstractDBOverview(parent) {
  setObjectName("DlgContactList");
  TrCaption("Overview of crimp contacts");
  TrHint(btNew, "New crimp contact");
  TrHint(btEdit, "Edit crimp contact");
  gridDB->setObjectName("DBGrid1");
  btNew->setObjectName("btNewCrimpContact");
  resize(660, 426);  // room for the five columns and their titles
  RetranslateUi();   // the base made the form already
}

void TDlgContactList::SetContacts(TDBCrimpContact& contacts) {
  SetModule(&contacts);
  ShowGridColumns(*gridDB, *GridModel(),
                  {{"ContactName", "Contact type", 145},
                   {"StripLength", "Stripping length", 77},
                   {"TearLength", "tear length", 75},
                   {"TextDistance", "Text Distance from cut", 89},
                   {"MachineAllowed", "use it", 66}});
}

void ShowContactList(TContactTasks& tasks, TDBCrimpContact& contacts, QWidget* parent) {
  TDlgContactList dialog(parent);
  // The overview's New and Edit open the editor also outside a conversion.
  auto saved = tasks.OnEditContact;
  // restore is declared after dialog, so it is destroyed first: the old handler returns before the
  // dialog this lambda captures goes away, even on an exception.
  tasks.OnEditContact = [&dialog](TDBCrimpContact& c) { return EditContactInDialog(c, &dialog); };
  struct TRestore {
    TContactTasks& tasks;
    decltype(saved)& editor;
    ~TRestore() { tasks.OnEditContact = editor; }
  } restore{tasks, saved};

  // If the input box is cancelled or the edit fails, newId is left untouched; otherwise it takes
  // MainID from the record set's current record.
  dialog.OnNewEntry = [&](const std::string&, int64_t& newId) {
    std::string name;
    if (!ShowInputBox(Translate("New crimp contact"), std::string(), Translate("New contact type"),
                      name, 255, nullptr, &dialog))
      return;
    if (tasks.EditCrimpContact(name))
      newId = contacts.RecordSet().FieldByName("MainID").AsInteger();
  };
  dialog.OnEditEntry = [&] {
    // Edit on an empty set does nothing, because there is no current contact name to pass on.
    if (contacts.RecordSet().IsEmpty()) return;
    tasks.EditCrimpContact(contacts.ContactName());
  };
  dialog.SetDeleteAllowed(true);
  dialog.SetEditRights(0xFF);
  dialog.SetContacts(contacts);
  dialog.SetAccess(0xFF);
  dialog.ShowModal();
}

}  // namespace hnx

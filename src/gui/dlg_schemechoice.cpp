/*
 * Lets the user pick one stored conversion scheme, with a note that the scheme editor is
 * unavailable. The constructor builds the note, the combo box and OK and Cancel, which close with
 * mrOk or mrCancel. SetSchemes fills the combo before the dialog is shown, and ChosenScheme reads
 * back its current text in the program's string form.
 */
#include "gui/dlg_schemechoice.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/hnx_stringutils.h"
#include "gui/gui_support.h"

namespace hnx {

TDlgSchemeChoice::TDlgSchemeChoice(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgSchemeChoice");
  TrCaption("Conversion scheme");
  resize(420, 150);
  lbNote = new QLabel(PanDetails());
  lbNote->setObjectName("lbNote");
  lbNote->setWordWrap(true);
  TrText(lbNote,
         "The editor of conversion schemes is not available in this version yet. Choose a stored "
         "scheme for this wire list:");
  cbSchemes = new QComboBox(PanDetails());
  cbSchemes->setObjectName("cbSchemes");
  auto* layout = new QVBoxLayout(PanDetails());
  layout->addWidget(lbNote);
  layout->addWidget(cbSchemes);
  layout->addStretch(1);
  btOK = AddButton("btOK", "OK", mrOk);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
  FormCreate();
}

// Clears first, so repeated calls replace the list. The selected name is matched by SameText, and
// the last match wins; with no match, the first added item stays current. With no names, OK is
// disabled and only Cancel can end the dialog.
void TDlgSchemeChoice::SetSchemes(const std::vector<std::string>& names, const std::string& selected) {
  cbSchemes->clear();
  for (const std::string& name : names) {
    cbSchemes->addItem(ToQt(name));
    if (SameText(name, selected)) cbSchemes->setCurrentIndex(cbSchemes->count() - 1);
  }
  btOK->setEnabled(!names.empty());
}

std::string TDlgSchemeChoice::ChosenScheme() const { return FromQt(cbSchemes->currentText()); }

}  // namespace hnx

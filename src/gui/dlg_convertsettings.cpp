/*
 * Builds the two-tab dialog for general program settings: the import directory and the file-open
 * masks, then the preview, confirmation and remote-maintenance options. ShowConvertSettings copies
 * a TProgramSetup into the controls, runs the dialog modally and writes back only on OK, so any
 * other close leaves the setup untouched. The mask list travels as one filter string:
 * FilterToFileMasks splits it into name/mask grid rows, the insert, append and delete buttons edit
 * those rows, and FileMasksToFilter joins them back. MaskButtons computes the mask buttons'
 * enabled state from the two entry fields and the row count.
 */
#include "gui/dlg_convertsettings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "conversion/setup.h"
#include "gui/gui_support.h"

namespace hnx {

TDlgConvertSettings::TDlgConvertSettings(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgConvertSettings");
  TrCaption("General program settings");
  resize(442, 478);

  pcSettings = new QTabWidget(PanDetails());
  pcSettings->setObjectName("pcSettings");

  // Base settings
  auto* base = new QWidget;
  base->setObjectName("tsBase");
  auto* importLabel = new QLabel(base);
  TrText(importLabel, "Importfile directory");
  edImportDir = new QLineEdit(base);
  edImportDir->setObjectName("edImportDir");
  importLabel->setBuddy(edImportDir);
  btSearchImportDir = new QPushButton(base);
  btSearchImportDir->setObjectName("btSearchImportDir");
  TrText(btSearchImportDir, "Search");
  auto* masks = new QGroupBox(base);
  masks->setObjectName("gbFileMasks");
  TrText(masks, "File type for \"file open\"-dialog");
  // Column 0 holds the name and column 1 the mask. Whole rows are selected one at a time, and
  // InsertMask and DeleteMask rely on currentRow for that.
  vleFileMasks = new QTableWidget(0, 2, masks);
  vleFileMasks->setObjectName("vleFileMasks");
  vleFileMasks->verticalHeader()->hide();
  vleFileMasks->setSelectionBehavior(QAbstractItemView::SelectRows);
  vleFileMasks->setSelectionMode(QAbstractItemView::SingleSelection);
  // 89 pixels is the minimum width; FilterToFileMasks may widen the column up to 260.
  vleFileMasks->setColumnWidth(0, 89);
  vleFileMasks->setWordWrap(false);
  vleFileMasks->horizontalHeader()->setStretchLastSection(true);
  btDelete = new QPushButton(masks);
  btDelete->setObjectName("btDelete");
  TrText(btDelete, "delete");
  btInsert = new QPushButton(masks);
  btInsert->setObjectName("btInsert");
  TrText(btInsert, "insert");
  btAppend = new QPushButton(masks);
  btAppend->setObjectName("btAppend");
  TrText(btAppend, "append");
  edName = new QLineEdit(masks);
  edName->setObjectName("edName");
  edExtension = new QLineEdit(masks);
  edExtension->setObjectName("edExtension");
  auto* nameLabel = new QLabel(masks);
  TrText(nameLabel, "new name");
  nameLabel->setBuddy(edName);
  auto* maskLabel = new QLabel(masks);
  TrText(maskLabel, "new filemask");
  maskLabel->setBuddy(edExtension);
  auto* mg = new QGridLayout(masks);
  mg->addWidget(vleFileMasks, 0, 0, 1, 3);
  mg->addWidget(nameLabel, 1, 0);
  mg->addWidget(edName, 1, 1, 1, 2);
  mg->addWidget(maskLabel, 2, 0);
  mg->addWidget(edExtension, 2, 1, 1, 2);
  auto* maskButtons = new QHBoxLayout;
  maskButtons->addWidget(btDelete);
  maskButtons->addStretch(1);
  maskButtons->addWidget(btInsert);
  maskButtons->addWidget(btAppend);
  mg->addLayout(maskButtons, 3, 0, 1, 3);
  auto* bg = new QGridLayout(base);
  bg->addWidget(importLabel, 0, 0, 1, 2);
  bg->addWidget(edImportDir, 1, 0);
  bg->addWidget(btSearchImportDir, 1, 1);
  bg->addWidget(masks, 2, 0, 1, 2);
  bg->setRowStretch(2, 1);
  // Tabs are added with empty text and captioned by index, so the indices passed to TrTab must
  // match the insertion order.
  pcSettings->addTab(base, QString());
  TrTab(pcSettings, 0, "Base settings");

  // Advanced settings
  auto* advanced = new QWidget;
  advanced->setObjectName("tsAdvanced");
  auto* preview = new QGroupBox(advanced);
  preview->setObjectName("gbPreview");
  TrText(preview, "Preview");
  cbReadPreview = new QCheckBox(preview);
  cbReadPreview->setObjectName("cbReadPreview");
  TrText(cbReadPreview, "Read preview");
  cbWritePreview = new QCheckBox(preview);
  cbWritePreview->setObjectName("cbWritePreview");
  TrText(cbWritePreview, "Write preview");
  auto* pv = new QVBoxLayout(preview);
  pv->addWidget(cbReadPreview);
  pv->addWidget(cbWritePreview);
  auto* confirm = new QGroupBox(advanced);
  confirm->setObjectName("gbConfirmations");
  TrText(confirm, "Confirmations");
  cbAlwaysConfirmMap = new QCheckBox(confirm);
  cbAlwaysConfirmMap->setObjectName("cbAlwaysConfirmMap");
  TrText(cbAlwaysConfirmMap, "Confirm every link");
  cbAutoSchemeOverwrite = new QCheckBox(confirm);
  cbAutoSchemeOverwrite->setObjectName("cbAutoSchemeOverwrite");
  TrText(cbAutoSchemeOverwrite, "Overwrite schemes automatically");
  auto* cv = new QVBoxLayout(confirm);
  cv->addWidget(cbAlwaysConfirmMap);
  cv->addWidget(cbAutoSchemeOverwrite);
  auto* remote = new QGroupBox(advanced);
  remote->setObjectName("gbRemoteHelp");
  TrText(remote, "Remote maintenance");
  edRemoteHelp = new QLineEdit(remote);
  edRemoteHelp->setObjectName("edRemoteHelp");
  TrHint(edRemoteHelp,
         "The remote-maintenance program with its arguments; empty: remote maintenance is off");
  auto* remoteLabel = new QLabel(remote);
  TrText(remoteLabel, "Command");
  remoteLabel->setBuddy(edRemoteHelp);
  auto* rv = new QVBoxLayout(remote);
  rv->addWidget(remoteLabel);
  rv->addWidget(edRemoteHelp);
  auto* av = new QVBoxLayout(advanced);
  av->addWidget(preview);
  av->addWidget(confirm);
  av->addWidget(remote);
  av->addStretch(1);
  pcSettings->addTab(advanced, QString());
  TrTab(pcSettings, 1, "Advanced settings");

  auto* layout = new QVBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcSettings);

  btOK = AddButton("btOK", "OK", mrOk);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);

  // Typing in either entry field re-evaluates the three mask buttons.
  connect(edName, &QLineEdit::textChanged, this, &TDlgConvertSettings::UpdateMaskButtons);
  connect(edExtension, &QLineEdit::textChanged, this, &TDlgConvertSettings::UpdateMaskButtons);
  connect(btInsert, &QPushButton::clicked, this, [this] { InsertMask(false); });
  connect(btAppend, &QPushButton::clicked, this, [this] { InsertMask(true); });
  connect(btDelete, &QPushButton::clicked, this, &TDlgConvertSettings::DeleteMask);
  connect(btSearchImportDir, &QPushButton::clicked, this, &TDlgConvertSettings::SearchImportDir);
  FormCreate();
  vleFileMasks->setHorizontalHeaderLabels({Tr("name"), Tr("filemask")});
  UpdateMaskButtons();
}

void TDlgConvertSettings::FilterToFileMasks(const std::string& filter) {
  // The hnx:: qualifier calls the free function of the same name rather than recursing into this
  // member.
  const std::vector<TFileMask> rows = hnx::FilterToFileMasks(filter);
  // The grid is cleared first, so a second call replaces the rows instead of appending to them.
  vleFileMasks->setRowCount(0);
  for (const auto& [name, mask] : rows) {
    const int row = vleFileMasks->rowCount();
    vleFileMasks->insertRow(row);
    vleFileMasks->setItem(row, 0, new QTableWidgetItem(ToQt(name)));
    vleFileMasks->setItem(row, 1, new QTableWidgetItem(ToQt(mask)));
  }
  // Names wider than the designed 89 pixels are shown whole.
  vleFileMasks->resizeColumnToContents(0);
  // For example, a measured width of 40 becomes 89, 300 becomes 260, and 150 stays 150.
  vleFileMasks->setColumnWidth(0, std::clamp(vleFileMasks->columnWidth(0), 89, 260));
}

std::vector<TFileMask> TDlgConvertSettings::FileMasks() const {
  std::vector<TFileMask> rows;
  for (int row = 0; row < vleFileMasks->rowCount(); ++row) {
    // A missing cell reads as an empty string rather than dereferencing a null item.
    auto cell = [&](int column) {
      const QTableWidgetItem* item = vleFileMasks->item(row, column);
      return item ? FromQt(item->text()) : std::string();
    };
    rows.emplace_back(cell(0), cell(1));
  }
  return rows;
}

std::string TDlgConvertSettings::FileMasksToFilter() const { return hnx::FileMasksToFilter(FileMasks()); }

void TDlgConvertSettings::UpdateMaskButtons() {
  const TMaskButtons b =
      MaskButtons(FromQt(edName->text()), FromQt(edExtension->text()), vleFileMasks->rowCount());
  btInsert->setEnabled(b.Insert);
  btAppend->setEnabled(b.Append);
  btDelete->setEnabled(b.Delete);
}

void TDlgConvertSettings::InsertMask(bool append) {
  // Both fields are required and are checked in this order. The first empty one gets the focus and
  // nothing is inserted.
  if (edName->text().isEmpty()) {
    edName->setFocus();
    return;
  }
  if (edExtension->text().isEmpty()) {
    edExtension->setFocus();
    return;
  }
  const int current = vleFileMasks->currentRow();
  // Insert puts the new row at the current row's index and pushes that row down. With 3 rows and
  // current row 1, the new row becomes 1 and the old row 1 becomes 2. Append, or having no current
  // row, adds at the end. The entry fields are not cleared, so a second click adds the same pair
  // again.
  const int row = append || current < 0 ? vleFileMasks->rowCount() : current;
  vleFileMasks->insertRow(row);
  vleFileMasks->setItem(row, 0, new QTableWidgetItem(edName->text()));
  vleFileMasks->setItem(row, 1, new QTableWidgetItem(edExtension->text()));
  UpdateMaskButtons();
}

void TDlgConvertSettings::DeleteMask() {
  const int row = vleFileMasks->currentRow();
  // Without a current row nothing is removed, but the buttons are still refreshed because the row
  // count feeds MaskButtons.
  if (row >= 0) vleFileMasks->removeRow(row);
  UpdateMaskButtons();
}

void TDlgConvertSettings::SearchImportDir() {
  // The chooser starts at the directory currently in the field.
  const QString dir = QFileDialog::getExistingDirectory(this, Tr("Importfile directory"),
                                                        edImportDir->text(),
                                                        QFileDialog::DontUseNativeDialog);
  // An empty result (the chooser was cancelled) leaves the field unchanged.
  if (dir.isEmpty()) return;
  // A trailing slash is ensured: "/data/import" becomes "/data/import/", and a path already ending
  // in "/" is kept as is.
  edImportDir->setText(dir.endsWith('/') ? dir : dir + '/');
}

bool ShowConvertSettings(TProgramSetup& setup, QWidget* parent) {
  TDlgConvertSettings dialog(parent);
  // The names cross: the write-preview box maps to ViewPreWrite and the read-preview box to
  // ViewPostRead. The write-back below uses the same pairing.
  dialog.cbWritePreview->setChecked(setup.ViewPreWrite);
  dialog.cbReadPreview->setChecked(setup.ViewPostRead);
  dialog.cbAlwaysConfirmMap->setChecked(setup.AlwaysConfirmMap);
  dialog.cbAutoSchemeOverwrite->setChecked(setup.AutoSchemeOverwrite);
  dialog.edImportDir->setText(QString::fromStdString(setup.ImportDir));  // a path: UTF-8
  dialog.edRemoteHelp->setText(QString::fromStdString(setup.RemoteHelpCommand));
  // FilterToFileMasks does not refresh the buttons itself, so they are updated after the rows
  // change.
  dialog.FilterToFileMasks(setup.DefaultFileMask);
  dialog.UpdateMaskButtons();
  if (dialog.ShowModal() != mrOk) return false;
  // The directory is written back in the same UTF-8 form it was read in.
  setup.ImportDir = dialog.edImportDir->text().toStdString();
  setup.DefaultFileMask = dialog.FileMasksToFilter();
  setup.ViewPreWrite = dialog.cbWritePreview->isChecked();
  setup.ViewPostRead = dialog.cbReadPreview->isChecked();
  setup.AlwaysConfirmMap = dialog.cbAlwaysConfirmMap->isChecked();
  setup.AutoSchemeOverwrite = dialog.cbAutoSchemeOverwrite->isChecked();
  // Only the command is trimmed. A field of spaces becomes empty, which the field's hint describes
  // as remote maintenance switched off.
  setup.RemoteHelpCommand = dialog.edRemoteHelp->text().trimmed().toStdString();
  return true;
}

}  // namespace hnx

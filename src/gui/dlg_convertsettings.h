// The general program settings "General program settings": the import
// folder, the file types of the "Open file" dialog, the previews, the
// confirmations and the remote-maintenance command. Lives for one showing.
#pragma once

#include <string>
#include <vector>

#include "conversion/window_rules.h"
#include "gui/form_abstract.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QTabWidget;

namespace hnx {

class TProgramSetup;

class TDlgConvertSettings : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgConvertSettings(QWidget* parent = nullptr);

  // The file-mask grid from a filter text ("name|mask|...") and back.
  void FilterToFileMasks(const std::string& filter);
  std::string FileMasksToFilter() const;
  std::vector<TFileMask> FileMasks() const;
  // Enables insert, append and delete by the edits and the grid.
  void UpdateMaskButtons();

  QPushButton *btOK, *btCancel, *btSearchImportDir, *btDelete, *btInsert, *btAppend;
  QTabWidget* pcSettings;
  QLineEdit *edImportDir, *edName, *edExtension, *edRemoteHelp;
  QTableWidget* vleFileMasks;
  QCheckBox *cbReadPreview, *cbWritePreview, *cbAlwaysConfirmMap, *cbAutoSchemeOverwrite;

 private:
  void InsertMask(bool append);
  void DeleteMask();
  void SearchImportDir();
};

// Shows the dialog over the program settings; on OK its values are written
// back into them (the caller saves the settings file). True on OK.
bool ShowConvertSettings(TProgramSetup& setup, QWidget* parent = nullptr);

}  // namespace hnx

// The overview of conversion schemes ("Overview of Conversion Schemes"): the
// stored schemes in a grid; rename, copy and delete (each with the scheme's
// column mappings and print options, in one transaction); Edit opens the
// scheme dialog through a hook its own code sets.
#pragma once

#include <functional>
#include <memory>

#include "gui/form_abstract.h"

class QTableView;

namespace hnx {

class TDBConvertSchemes;
class TRecordSetModel;

// Opens the scheme dialog on the current scheme of the module.
using TSchemeEditor = std::function<void(TDBConvertSchemes& schemes, QWidget* parent)>;
// Set by the scheme dialog's code; unset, "Edit" tells the user that the
// scheme dialog is not available.
void SetSchemeEditor(TSchemeEditor editor);
const TSchemeEditor& SchemeEditor();

class TDlgConvertSchemes : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgConvertSchemes(QWidget* parent = nullptr);
  ~TDlgConvertSchemes() override;

  QTableView* dbGridConvertSchemes = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btRename = nullptr;
  QPushButton* btCopy = nullptr;
  QPushButton* btDelete = nullptr;
  QPushButton* btClose = nullptr;

  // Starts as SchemeEditor().
  TSchemeEditor OnEditScheme;

  // The module must outlive the dialog.
  void SetSchemes(TDBConvertSchemes& schemes);
  TRecordSetModel* GridModel() const { return model_.get(); }

  void btEditClick();
  // Ask for the new name in an input box (refused names keep it open).
  void btRenameClick();
  void btCopyClick();
  // Asks 206/1 first.
  void btDeleteClick();

 private:
  void UpdateButtons();
  void SelectCurrentRow();

  TDBConvertSchemes* schemes_ = nullptr;
  std::unique_ptr<TRecordSetModel> model_;
};

// Shows the overview; afterwards the module is back on the scheme it was on
// (when it still exists). True when it closed with OK (its buttons close
// with Cancel).
bool ShowConvertSchemes(TDBConvertSchemes& schemes, QWidget* parent);

}  // namespace hnx

// The inkjet font assignments: the font settings frame ("Font Options"), the
// editor of one assignment ("Edit font assignment") and their overview
// ("Overview of font assignments").
#pragma once

#include <QGroupBox>
#include <functional>
#include <string>

#include "gui/dlg_dboverview.h"
#include "gui/form_abstract.h"
#include "settings/editor_rules.h"
#include "settings/fontsettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace hnx {

class TDBFontSettings;

// The frame binds its controls to TFontFrameValues, which holds the rules.
class TFrmFontSettings : public QGroupBox, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmFontSettings(QWidget* parent = nullptr);

  QComboBox* cbxFont = nullptr;
  QCheckBox* cbBold = nullptr;
  QCheckBox* cbxNegative = nullptr;
  QLineEdit* edCharWidth = nullptr;
  QComboBox* cbxPrtColor = nullptr;
  QComboBox* cbPMQuality = nullptr;
  QComboBox* cbPMHeight = nullptr;

  void Fill(const TFieldFontSettings& settings);
  TFontFrameValues Values() const;
  // Marks the first control at fault red (the others back), names it in a
  // message, and answers whether the entries are valid.
  bool Validate();
  // Only when valid: the entries into settings.
  bool Store(TFieldFontSettings& settings);

 protected:
  void RetranslateUi() override;
  void changeEvent(QEvent* event) override;
};

// OK closes only with valid frame entries and a key; the save runs before
// the dialog closes (OnSave), so a refused save keeps the entries.
class TDlgFontSettings : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgFontSettings(QWidget* parent = nullptr);

  TFrmFontSettings* FFrmFontSettings = nullptr;
  QLineEdit* edKeyValue = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;

  // Checks the key of a new assignment (whether it is free); unset: only
  // that it is given.
  std::function<TEditorCheck(const std::string& key)> OnCheckKey;
  // Stores the assignment; an exception keeps the dialog open.
  std::function<void(const std::string& key, const TFieldFontSettings& settings)> OnSave;

  // key edit enabled only for an empty key (a new assignment).
  void Fill(const std::string& key, const TFieldFontSettings& settings);

 private:
  void OkClick();
};

class TDlgPrtFontSets : public TDlgAbstractDBOverview {
  Q_OBJECT

 public:
  explicit TDlgPrtFontSets(QWidget* parent = nullptr);
  void SetFonts(TDBFontSettings& fonts);
};

// The editor of one assignment (created on first use and kept): with edit
// set, the current row's key and settings; otherwise a new assignment for
// key (the key edit is then enabled only when key is empty). Answers
// whether it was saved.
bool EditFontAssignment(TDBFontSettings& fonts, const std::string& key, bool edit, QWidget* parent);
// Message 11411 for a key without assignment and, on Yes, the editor.
// Answers whether the user chose Yes.
bool AskFontAssignment(TDBFontSettings& fonts, const std::string& key, QWidget* parent);
// The overview; afterwards the module is back on the row it was on.
void ShowFontAssignments(TDBFontSettings& fonts, QWidget* parent);

}  // namespace hnx

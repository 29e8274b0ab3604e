// The dialog "Conversion scheme": how the pending file's table is read
// (table and stored scheme, header row, column assignment, the eight filter
// stages, job and print options). It edits the live import plug-in, the
// driver's field map, the export plug-in's job options and the print options;
// the caller stores the scheme after OK. Cancel leaves the database alone.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/form_abstract.h"
#include "model/mappings.h"
#include "settings/scheme_rules.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace hnx {

class TAppTasks;
class TFrmJobSetup;
class TFrmPrtOptions;
class TImportList;
class TTextLayoutOptions;

// What the dialog works on (nothing owned).
struct TConvertRulesContext {
  TImportPlugin* Plugin = nullptr;
  TFieldMap* Map = nullptr;
  TSchemeStore* Store = nullptr;
  std::vector<std::string> SchemeNames;  // all stored schemes, sorted
  TExportPlugin* Exporter = nullptr;
  TImportList* JobOptions = nullptr;  // the export plug-in's list template
  TTextLayoutOptions* PrintOptions = nullptr;
  bool MachineSpecificFields = false;  // AllowMachineSpecificFields of the machine
  std::vector<std::string> SubstitutionLists;
  std::function<void()> Help;
};

// "Table selection".
class TFrmTableSelect : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmTableSelect(QWidget* parent = nullptr);
  void ShowTables(const std::vector<std::string>& tables, int active, bool isCsv, char separator);
  void ShowSchemes(const std::vector<std::string>& names, const std::string& ticked);
  // The hint line: suitable, or the warning for a chosen / no scheme.
  void ShowHint(bool schemeChosen, bool suitable);
  int TickedTable() const;
  std::string TickedScheme() const;

  QListWidget* clbTables;
  QListWidget* clbSchemes;
  QGroupBox* gbCsv;
  QLabel* lbSeparator;
  QLabel* lbHintIcon;
  QLabel* lbHint;

  std::function<void(int table)> OnTableChosen;
  std::function<void(const std::string& scheme)> OnSchemeChosen;  // empty: none

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ItemChanged(QListWidget* list, QListWidgetItem* item, bool keepOne);
  bool updating_ = false;
};

// "Header".
class TFrmXHeadselect : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmXHeadselect(QWidget* parent = nullptr);
  // Shows the preview and selects the stored header row.
  void ShowPreview(const THeaderPreview& preview, int32_t storedRow);
  void ClickRow(int row);
  // The chosen row (0-based), 0 when nothing is chosen.
  int32_t ChosenRow() const;

  QTableWidget* sgPreview;
  QLabel* lbNoteIcon;
  QLabel* lbNote;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  int32_t storedRow_ = 0;
};

// "Assignment".
class TFrmXColAssign : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmXColAssign(QWidget* parent = nullptr);
  void ShowRows(const std::vector<TAssignmentRow>& rows, const std::vector<std::string>& captions,
                const std::vector<std::string>& lists);
  const std::vector<TAssignmentRow>& Rows() const { return rows_; }
  // The grid row of a field identifier, -1 when there is none.
  int RowOf(const std::string& target) const;
  // As a choice in the drop-downs: source column index (-1 empty) and list name.
  void ChooseColumn(int row, int columnIndex);
  void ChooseList(int row, const std::string& list);

  QTableWidget* sgAssign;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  std::vector<TAssignmentRow> rows_;
  std::vector<std::string> captions_;
};

// One filter stage: caption, drop-down, "Settings".
class TfrmFilterSelection : public QWidget {
  Q_OBJECT

 public:
  TfrmFilterSelection(const TFilterSlot& slot, QWidget* parent = nullptr);
  void ShowChoices(const std::vector<const TFilterClass*>& choices, const TFilterDef& def);
  // Selects a filter by class name (empty: none); a new choice gets the
  // filter's parameter text at creation.
  void SelectFilter(const std::string& className);
  void StoreTo(TFilterDef& def) const;
  const std::string& ClassName() const { return className_; }
  const std::string& Parameters() const { return parameters_; }
  // "Settings": the filter's dialog, or message 17801.
  void EditSettings();

  const TFilterSlot& Slot;
  QLabel* lbCaption;
  QComboBox* cbFilter;
  QPushButton* btSettings;

 private:
  void Chosen(int index);
  void UpdateSettingsButton();
  std::vector<const TFilterClass*> choices_;
  std::string className_;
  std::string parameters_;
  bool loading_ = false;
};

// "Filter".
class TFrmConvFilter : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmConvFilter(QWidget* parent = nullptr);
  void ShowFilters(const TFieldMap& map, const TExportPlugin* exporter);
  void StoreFilters(TFieldMap& map) const;
  TfrmFilterSelection* Selection(int stage) const;

  std::vector<TfrmFilterSelection*> Selections;  // in the order of kFilterSlots

 protected:
  void changeEvent(QEvent* event) override;
};

class TDlgConvertRules : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgConvertRules(QWidget* parent = nullptr);

  // Initialises every frame and shows the first tab.
  void Setup(const TConvertRulesContext& context, const std::string& schemeName, int32_t maxSequence);
  const std::string& SchemeName() const { return schemeName_; }
  int32_t MaxSequence() const { return maxSequence_; }

  // "Save": commit, name prompt, overwrite question, store; closes with OK.
  void Save();

  QTabWidget* pcRules;
  TFrmTableSelect* frmTableSelect;
  TFrmXHeadselect* frmHeadSelect;
  TFrmXColAssign* frmColAssign;
  TFrmConvFilter* frmConvFilter;
  TFrmJobSetup* frmJobSetup;
  TFrmPrtOptions* frmPrtOptions;
  QPushButton *btHelp, *btCancel, *btSave;

 private:
  void TabChanged(int index);
  // Commits the tab (false: it refused, e.g. an assignment without column).
  bool LeaveTab(int index);
  void TableChosen(int table);
  void SchemeChosen(const std::string& name);
  void LoadHeader();
  void LoadAssignments();
  void LoadOptionTabs();
  void UpdateHint();
  std::vector<std::string> Captions() const;

  TConvertRulesContext ctx_;
  std::string schemeName_;
  bool schemeChosen_ = false;
  bool suitable_ = false;
  int32_t maxSequence_ = 0;
  int lastTab_ = 0;
  int32_t enteredHeaderRow_ = 0;
};

// The context of the task module's pending conversion: its driver's plug-ins
// and field map, the selected machine, the stored schemes and substitution lists.
TConvertRulesContext SchemeDialogContext(TAppTasks& tasks);
// Shows the dialog for the task module's pending conversion (its driver's
// plug-ins and field map, the selected machine, the stored schemes). True on
// Save; then schemeName and maxSequence hold the dialog's values.
bool ShowSchemeDialog(TAppTasks& tasks, std::string& schemeName, int32_t& maxSequence,
                      QWidget* parent = nullptr);
// Makes the conversion-scheme dialog the task module's ShowSchemeDialog hook
// (asked from the conversion's thread, shown on the window's).
void InstallSchemeDialog(TAppTasks& tasks, QWidget* parent = nullptr);
// Opens the dialog on a stored scheme over the pending source file and, on
// Save, stores the scheme. Message 11406 without a source file. True when saved.
bool EditSchemeInDialog(TAppTasks& tasks, const std::string& schemeName, QWidget* parent = nullptr);

}  // namespace hnx

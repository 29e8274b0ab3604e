// The machine editor "Machine settings": five pages of controls bound to a
// TMachineEditor (settings/machine_editor.h), which holds the rules. The
// chosen output format enables controls and shows pages; OK stores and saves
// the machine, and a refused OK (a check, a locked database, a row changed
// by another program) shows its message and keeps the dialog open with the
// user's input. Lives for one showing.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/form_abstract.h"
#include "settings/machine_editor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace hnx {

class TDBMachines;

class TDlgOptions : public TDlgAbstract {
  Q_OBJECT

 public:
  // The editor (over the machines' row in insert or edit state) must outlive
  // the dialog.
  explicit TDlgOptions(TMachineEditor& editor, const TDBMachines& machines,
                       QWidget* parent = nullptr);

  // Editing needs one of the bits 0x49 in the access value; without it every
  // control and OK are disabled.
  void SetAccess(uint16_t value) override;
  // Enables and shows by the selected output format (and the access value).
  void ApplyFormatRules();
  // The control bound to a column (nullptr for none).
  QWidget* Control(const std::string& column) const;

  // The platform's folder and file dialogs; tests replace them.
  static std::function<QString(QWidget* parent, const QString& title, const QString& start)>
      ChooseDirectory;
  static std::function<QString(QWidget* parent, const QString& title, const QString& start,
                               const QString& filter)>
      ChooseFile;

  QTabWidget* pcOptions;
  QWidget *tsGeneral, *tsMachineOptions, *tsInkjet, *tsKappaTear, *tsPreprocessing;
  QLineEdit *edMachineName, *edBaseDir, *edDefaultArticle;
  QLabel* lbDefaultArticle;
  QComboBox *cbxExportFormat, *cbxPreDevType, *cbxPreAnswerPulse;
  QPushButton *btSearchKappaDir, *btSearchDefWire, *btEncoderCircum, *btEncoderPulses;
  QPushButton *sbOnePhase, *sbTwoPhases, *sbFourPhases;
  QGroupBox *rgWpcsVersion, *gbPhases;
  QRadioButton* rbWpcsVersion[3];
  QPushButton *btOK, *btCancel;

 private:
  void LoadControls();
  void StoreControls();
  void OkClick();
  void SearchBaseDir();
  void SearchWirePattern();
  QCheckBox* Check(const char* column) const;

  TMachineEditor& editor_;
  std::vector<std::pair<const TMachineEditorField*, QWidget*>> bound_;
  bool editable_ = true;
};

// Shows the editor for the machines' current row, which the caller has put
// into insert or edit state. On OK the row is saved (true); otherwise its
// changes are dropped (false). The access value is the module's.
bool ShowMachineEditor(TDBMachines& machines, QWidget* parent = nullptr);

}  // namespace hnx

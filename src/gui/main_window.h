// The main window of the windowed program: what the next conversion uses
// (source file, machine, list name, comment, job data), the progress of a
// running conversion (phase, two bars, nine counters) and the menus and tool
// bar of the task module's actions.
//
// The window answers the task module's hooks (TAppTasks::Hooks) with its
// dialogs while it lives. A conversion runs on a worker thread: its progress
// reaches the window at most every 50 ms (and always for the first and last
// event), its questions are shown here while the worker waits, and Stop
// reaches the driver at once.
//
// The settings editors (machines, crimp contacts, font assignments,
// substitution lists, conversion schemes) join through Editors: each entry
// is a function the editor's code sets; an unset entry says that the editor
// is not available yet.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/convert_control.h"
#include "gui/form_abstract.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QTranslator;

namespace hnx {

class TAppTasks;
class THelpProcess;
class TdlgShowWire;
class TDlgConvertErr;
class TdlgAskOverwrite;
class TDlgAboutBox;
class TProgressRelay;

class TMainForm : public QMainWindow, public TFormAbstract {
  Q_OBJECT

 public:
  // The task module must outlive the window. Installs the window's hooks into
  // it; the destructor removes them.
  explicit TMainForm(TAppTasks& tasks, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The editors that later parts of the program provide. Each returns true
  // when the user confirmed (OK) where that matters.
  struct TEditors {
    std::function<bool()> EditMachineSetup;   // machine settings of the selected machine
    std::function<void()> ShowMachineDB;      // overview of machines
    std::function<void()> ShowContactDB;      // overview of crimp contacts
    std::function<void()> ShowConnectionDB;   // overview of conversion schemes
    std::function<void()> ShowPrtFontsets;    // overview of font assignments
    // The editor of one substitution list (the list inventory's current row).
    std::function<void()> EditKeyValueList;
  };
  TEditors Editors;

  // --- what the task module calls ------------------------------------------
  // Bars, status text and (except at phase 0) the nine counters; the actions
  // follow the phase.
  void ShowProgress(const TConvertStatistics& statistics);
  // The machine box shows the machine table's current record; the source box
  // the history with the import folder.
  void RefreshLists();
  // The source box's entries become the files; the entry equal to text is
  // selected, else the box's text is set to it. Paths in UTF-8.
  void FillSourceBox(const std::vector<std::string>& files, const std::string& text);
  // After the "Open file" dialog chose a file.
  void SourceFileChosen();
  // The list name is red when that list exists in the machine's folder.
  void UpdateTargetColour();
  // The start routine of "Start conversion"; returns when the conversion ended.
  void btStartConvertClick();
  // A help request of the application: command 2 closes help (nothing to do);
  // any other opens the manual.
  bool AnswerHelp(uint16_t command, int32_t data, bool& callHelp);
  // Opens the manual (its language is fixed by the first request); false or
  // the silent abort after message 26501 when it cannot be opened.
  bool ShowManual(int context);
  // Sets the action states from the driver's phase.
  void UpdateActions();
  // Switches the user interface to the language (1031, 2057, 12) at run time.
  void SetLanguage(int languageId);

  bool SourceChanged = false;
  bool Converting() const { return converting_; }

  // --- the window's controls and actions (names as the task module knows them) ---
  QToolBar* ToolBar;
  QComboBox* edSourceFName;
  QComboBox* cblMachines;
  QLineEdit *edTargetFName, *edFileComment, *edNumTotal, *edNumBatch, *edJobPriority;
  QProgressBar *ReadProgressBar, *WriteProgressBar;
  QLineEdit* StatisticsBoxes[9];
  QStatusBar* StatusLine;
  QLabel* StatusPanel;

  QAction *acOpenDataFile, *acStartConvert, *acStopConvert, *acEditMachineSetup, *acBaseSettings,
      *acShowMachineDB, *acShowContactDB, *acShowConnectionDB, *acShowPrtFontsets,
      *acShowKeyvalueListInventory, *acSaveSchemesDb, *acStartTeamviewerQS, *acDumpErrorlist,
      *acSetLangGerman, *acSetLangEnglish, *acSetLangFrench, *acShowAboutBox, *mnuInhalt,
      *mnuSaveLogfile, *FileExit;

  // The dialogs of the conversion, created when first needed and kept.
  TdlgShowWire& ShowWireDialog();
  TDlgConvertErr& ConvertErrorDialog();
  TdlgAskOverwrite& AskOverwriteDialog();

 protected:
  void RetranslateUi() override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A wire list dropped on the window becomes the source file.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateControls();
  void InstallHooks();
  void FormActivate();
  void SelectImportFile();
  void edSourceFNameExit();
  void edTargetFNameExit();
  void ShowKeyValueListInventory();
  void ShowAboutBox();
  void NotAvailable(const char* editor);
  void SetStatus(const QString& text);
  // The machine chosen in the machine box becomes the selected machine.
  void MachineChosen(int index);
  // The conversion-scheme question at the start of a conversion.
  bool ChooseScheme(std::string& schemeName, int32_t& maxSequence);

  TAppTasks& tasks_;
  std::unique_ptr<TProgressRelay> progress_;
  std::unique_ptr<THelpProcess> helpProcess_;
  QPointer<TdlgShowWire> showWire_;
  QPointer<TDlgConvertErr> convertErr_;
  QPointer<TdlgAskOverwrite> askOverwrite_;
  QPointer<TDlgAboutBox> aboutBox_;
  QActionGroup* languages_ = nullptr;
  QMenu *mnuSystem_, *mnuLanguage_, *mnuActions_, *mnuDatabases_, *mnuHelp_;
  std::string fileComment_;  // the comment of the running conversion
  bool converting_ = false;
  bool closePending_ = false;
  bool firstRunBusy_ = false;
  bool updatingSource_ = false;
};

// The windowed program: the setup, the task module, the main window and its
// dialogs, then the window loop. Answers the process exit code.
int RunWindowedProgram(int argc, char** argv);
// The same with options for tools that embed the program (the start-up benchmark).
struct TWindowedOptions {
  // Names the data directory's files (<name>.ini, <name>.sqb); empty: the executable's name.
  std::string ProgramName;
  // Called once the main window has been shown.
  std::function<void(TMainForm&)> Shown;
};
int RunWindowedProgram(int argc, char** argv, const TWindowedOptions& options);

// Switches the toolkit's own texts (standard buttons, file dialog) to the
// language (1031, 2057, 12); every form then retranslates.
void SelectToolkitLanguage(int languageId);

}  // namespace hnx

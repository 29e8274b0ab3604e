/*
 * The main window builds the actions, menus, tool bar and input, progress and statistics controls,
 * and fills in TAppTasks' hooks. A conversion runs on a worker through RunOffGuiThread. Its
 * progress reaches the window through TProgressRelay, and its dialogs through CallOnGuiThread,
 * which blocks the worker until the answer is in. While converting_ is set, inputs are disabled,
 * drops and focus-out handling are ignored, and closing is deferred through closePending_. Source
 * edits set SourceChanged; edSourceFNameExit applies them when a box is left or a conversion
 * starts.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <chrono>
#include <clocale>
#include <mutex>

#include "conversion/app_tasks.h"
#include "conversion/setup.h"
#include "conversion/window_rules.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_helpsys.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "gui/dlg_about.h"
#include "gui/dlg_askoverwrite.h"
#include "gui/dlg_converterr.h"
#include "gui/dlg_convertrules.h"
#include "gui/dlg_convertschemes.h"
#include "gui/dlg_convertsettings.h"
#include "gui/dlg_dboverview.h"
#include "gui/dlg_inputbox.h"
#include "gui/dlg_machinelist.h"
#include "gui/dlg_keyvaluelist.h"
#include "gui/dlg_schemechoice.h"
#include "gui/dlg_showwire.h"
#include "gui/gui_icons.h"
#include "gui/gui_support.h"
#include "gui/settings_editors.h"
#include "model/mappings.h"
#include "platform/os_versioninfo.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_machines.h"

namespace hnx {

namespace {

constexpr const char* kSource = "TMainForm";
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
constexpr int32_t kMsgLogNotCopied = 30102;

// Registers the message during static initialisation, before any window can show it. The flag
// itself is not read in this file.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(301, 2, ClassRef<TObject>(),
                                HNX_TEXT("The log file could not be copied to the desktop."),
                                mlError);
  return true;
}();

// Where a focus change came from: leaving a box by the user's own move.
bool UserLeft(const QEvent* event) {
  // Focus lost to a popup, such as the combo box list, or to another window is not counted. Only
  // moves like Tab or a click elsewhere trigger the exit handlers.
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// Paths cross as UTF-8, unlike ToQt and FromQt, which convert Windows-1252 texts.
QString PathText(const std::string& path) { return QString::fromStdString(path); }
std::string PathOf(const QString& text) { return text.toStdString(); }

// The Qt catalogue currently installed, owned here. SelectToolkitLanguage replaces it.
QTranslator* toolkitTranslator = nullptr;

}  // namespace

// Hands the driver's progress from the worker to the window: the newest
// statistics wait here, and at most one display is queued at a time, at most
// every 50 ms, except for the idle phases (first and last event of a run),
// which are always shown.
class TProgressRelay {
 public:
  explicit TProgressRelay(TMainForm& form) : form_(form) {}

  void Post(const TConvertStatistics& statistics) {
    // On the GUI thread the statistics are shown at once, with no queueing or throttling.
    if (IsGuiThread()) {
      form_.ShowProgress(statistics);
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = statistics;
    if (pending_) return;
    // Throttling example: posts at 0, 20 and 60 ms. The one at 0 is queued. The one at 20 is only
    // stored. The one at 60 is queued if Show has run by then. lastPost_ starts at the clock's
    // epoch, so the first post always passes.
    if (!IsIdlePhase(statistics.Phase) && now - lastPost_ < kProgressInterval) return;
    pending_ = true;
    lastPost_ = now;
    // The lambda captures this. The relay lives in the form's progress_, so it exists as long as
    // the form.
    QMetaObject::invokeMethod(&form_, [this] { Show(); }, Qt::QueuedConnection);
  }

 private:
  // pending_ is cleared under the lock before the display, so a post that arrives while the
  // display runs can queue the next one.
  void Show() {
    TConvertStatistics statistics;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      statistics = latest_;
      pending_ = false;
    }
    form_.ShowProgress(statistics);
  }

  TMainForm& form_;
  std::mutex mutex_;
  TConvertStatistics latest_;
  bool pending_ = false;
  std::chrono::steady_clock::time_point lastPost_{};
};

// ---------------------------------------------------------------------------
// Creation

TMainForm::TMainForm(TAppTasks& tasks, QWidget* parent)
    : QMainWindow(parent), TFormAbstract(static_cast<QWidget&>(*this)), tasks_(tasks) {
  setObjectName("MainForm");
  TFormAbstract::SetMainWindow(this);
  TFormAbstract::SetHelpViewer(&tasks_.HelpSystem());
  HelpContext = 1;
  progress_ = std::make_unique<TProgressRelay>(*this);
  resize(778, 600);
  setMinimumSize(640, 480);
  setAcceptDrops(true);
  // The order matters. Menus and the tool bar use the actions, so those come first. The hooks use
  // the controls, so InstallHooks comes after CreateControls.
  CreateActions();
  CreateMenus();
  CreateControls();
  InstallHooks();
  FormCreate();

  // Centred on the screen.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  // Stands in the target box until a source file gives a real name.
  edTargetFName->setText(Tr("- Test -"));
  SourceChanged = false;
  TProgramSetup& setup = tasks_.Setup();
  // Restores the machine the destructor saved at the last exit.
  if (!setup.SelectedMachine.empty()) tasks_.SelectMachine(setup.SelectedMachine);
  RefreshLists();
  setWindowTitle(ToQt(GetVersionString(viProductName) + " - " + GetVersionString(viProductVersion)));
  SetStatus(ToQt(ProgressStatusText(TConvertStatistics())));
  UpdateActions();
}

TMainForm::~TMainForm() {
  // FormDestroy: the selected machine is remembered for the next start.
  try {
    // Errors are logged, not thrown, because this runs in a destructor.
    tasks_.Setup().SelectedMachine = tasks_.SelectedMachine().MachineName;
  } catch (const std::exception& e) {
    LogError(kSource, e.what());
  }
  // tasks_ outlives the form. Clearing the hooks stops later calls from reaching a destroyed
  // window.
  tasks_.Hooks = TAppTasks::THooks();
  // The shared main-window and help-viewer settings are cleared only if they still point at this
  // form.
  if (TFormAbstract::MainWindow() == this) {
    TFormAbstract::SetMainWindow(nullptr);
    TFormAbstract::SetHelpViewer(nullptr);
  }
}

void TMainForm::CreateActions() {
  // Every action runs its handler inside RunGuarded, with the action's object name as the sender.
  // A null hint leaves the tooltip unset, and an empty shortcut sets none.
  auto action = [this](const char* name, const char* caption, const char* hint,
                       const QKeySequence& shortcut, auto handler) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    TrText(a, caption);
    if (hint) TrHint(a, hint);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, [name, handler] { RunGuarded(name, handler); });
    return a;
  };
  acOpenDataFile = action("acOpenDataFile", "Open file", "Choose the wire list to convert",
                          QKeySequence(Qt::Key_F4), [this] { SelectImportFile(); });
  acOpenDataFile->setIcon(ToolPicture(TToolPicture::OpenFile));
  acStartConvert = action("acStartConvert", "Start conversion", "Start conversion",
                          QKeySequence(Qt::Key_F5), [this] { btStartConvertClick(); });
  acStartConvert->setIcon(ToolPicture(TToolPicture::Start));
  acStopConvert = action("acStopConvert", "Cancel conversion", "Cancel conversion",
                         QKeySequence(Qt::Key_F6), [this] { tasks_.ConverterFor().Stop(); });
  acStopConvert->setIcon(ToolPicture(TToolPicture::Stop));
  acEditMachineSetup =
      action("acEditMachineSetup", "Edit machine settings", "Edit machine settings",
             QKeySequence(Qt::Key_F2), [this] {
               if (!Editors.EditMachineSetup) return NotAvailable("machine settings editor");
               if (!Editors.EditMachineSetup()) return;
               TAppTasks& t = tasks_;
               // The current export plugin's class is recorded before the edited setup is applied.
               // If the machine now names another export class and a target is set, that target
               // name is set again under the new settings.
               const std::string before = t.ConverterFor().ExportPlugin()
                                              ? t.ConverterFor().ExportPlugin()->ClassName()
                                              : std::string();
               t.Setup().Save();
               t.ApplyHandlerOptions();
               if (!SameText(before, t.SelectedMachine().ExportClass) &&
                   !t.ConverterFor().TargetName().empty())
                 t.SetTargetName(t.ConverterFor().TargetName());
             });
  acEditMachineSetup->setIcon(ToolPicture(TToolPicture::Machine));
  acBaseSettings = action("acBaseSettings", "&General program settings",
                          "General program settings", QKeySequence(Qt::SHIFT | Qt::Key_F2), [this] {
                            if (ShowConvertSettings(tasks_.Setup(), this)) {
                              tasks_.Setup().Save();
                              UpdateActions();
                            }
                          });
  acBaseSettings->setIcon(ToolPicture(TToolPicture::Settings));
  acShowMachineDB = action("acShowMachineDB", "Overview of machines", nullptr, {}, [this] {
    if (!Editors.ShowMachineDB) return NotAvailable("overview of machines");
    // The machine list is refilled only when the overview changed the number of records.
    const int before = DataManager().Machines->RecordSet().RecordCount();
    Editors.ShowMachineDB();
    if (DataManager().Machines->RecordSet().RecordCount() != before) RefreshLists();
  });
  acShowContactDB = action("acShowContactDB", "Overview of crimp contacts", nullptr, {}, [this] {
    if (!Editors.ShowContactDB) return NotAvailable("overview of crimp contacts");
    Editors.ShowContactDB();
  });
  acShowConnectionDB =
      action("acShowConnectionDB", "Overview of conversion schemes", nullptr, {}, [this] {
        if (!Editors.ShowConnectionDB) return NotAvailable("overview of conversion schemes");
        Editors.ShowConnectionDB();
      });
  acShowPrtFontsets = action("acShowPrtFontsets", "Overview of font assignments", nullptr, {}, [this] {
    if (!Editors.ShowPrtFontsets) return NotAvailable("overview of font assignments");
    Editors.ShowPrtFontsets();
  });
  acShowKeyvalueListInventory =
      action("acShowKeyvalueListInventory", "Overview of substitution lists", nullptr, {},
             [this] { ShowKeyValueListInventory(); });
  acSaveSchemesDb = action("acSaveSchemesDb", "Copy convert schemes to desktop",
                           "Copy the data directory as a zip archive to the desktop", {}, [this] {
                             const std::string archive = tasks_.SaveSchemesDb();
                             SetStatus(PathText(archive));
                           });
  acStartTeamviewerQS = action("acStartTeamviewerQS", "Start remote maintenance", nullptr, {},
                               [this] { tasks_.StartRemoteHelp(); });
  acDumpErrorlist = action("acDumpErrorlist", "List of error messages", nullptr, {}, [this] {
    SetStatus(PathText(tasks_.DumpErrorList()));
  });
  // The error-list dump stays in the Help menu but is hidden.
  acDumpErrorlist->setVisible(false);
  acSetLangGerman = action("acSetLangGerman", "german", nullptr, {}, [this] { SetLanguage(1031); });
  acSetLangEnglish = action("acSetLangEnglish", "english", nullptr, {}, [this] { SetLanguage(2057); });
  acSetLangFrench = action("acSetLangFrench", "French", nullptr, {}, [this] { SetLanguage(12); });
  // The three language actions are checkable in one exclusive QActionGroup, so checking one
  // unchecks the others.
  languages_ = new QActionGroup(this);
  for (QAction* a : {acSetLangGerman, acSetLangEnglish, acSetLangFrench}) {
    a->setCheckable(true);
    languages_->addAction(a);
  }
  // English is always enabled. German and French are enabled only when a catalogue for them is
  // available.
  acSetLangGerman->setEnabled(IsLanguageAvailable(1031));
  acSetLangFrench->setEnabled(IsLanguageAvailable(12));
  acShowAboutBox = action("acShowAboutBox", "&About", nullptr, {}, [this] { ShowAboutBox(); });
  mnuInhalt = action("mnuInhalt", "&Contents", "Open the manual", {}, [this] { ShowManual(0); });
  mnuSaveLogfile = action("mnuSaveLogfile", "Copy logfile to desktop", nullptr, {}, [this] {
    // An empty path means the copy failed.
    const std::string copy = CopyLogToDesktop();
    if (copy.empty())
      ErrorSystem().DisplayMessageN(kMsgLogNotCopied);
    else
      SetStatus(PathText(copy));
  });
  FileExit = action("FileExit", "Exit", "Program termination, what else?!", {}, [this] { close(); });
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  // Menus are created with empty titles; TrText supplies the translated caption.
  mnuSystem_ = bar->addMenu(QString());
  TrText(mnuSystem_, "S&ystem");
  mnuSystem_->addAction(acBaseSettings);
  mnuSystem_->addSeparator();
  mnuLanguage_ = mnuSystem_->addMenu(QString());
  TrText(mnuLanguage_, "Language");
  mnuLanguage_->addActions({acSetLangGerman, acSetLangEnglish, acSetLangFrench});
  mnuSystem_->addSeparator();
  mnuSystem_->addAction(FileExit);

  mnuActions_ = bar->addMenu(QString());
  TrText(mnuActions_, "Actions");
  mnuActions_->addActions({acOpenDataFile, acEditMachineSetup, acStartConvert});

  mnuDatabases_ = bar->addMenu(QString());
  TrText(mnuDatabases_, "&Databases");
  mnuDatabases_->addActions({acShowContactDB, acShowConnectionDB, acShowMachineDB,
                             acShowPrtFontsets, acShowKeyvalueListInventory});

  mnuHelp_ = bar->addMenu(QString());
  TrText(mnuHelp_, "&Help");
  mnuHelp_->addAction(mnuInhalt);
  mnuHelp_->addSeparator();
  mnuHelp_->addAction(acStartTeamviewerQS);
  mnuHelp_->addSeparator();
  mnuHelp_->addAction(acShowAboutBox);
  mnuHelp_->addSeparator();
  mnuHelp_->addActions({mnuSaveLogfile, acSaveSchemesDb, acDumpErrorlist});
}

void TMainForm::CreateControls() {
  ToolBar = addToolBar(QString());
  ToolBar->setObjectName("ToolBar");
  ToolBar->setMovable(false);
  // 36-px pictures inside fixed 51-px buttons leave a margin for the auto-raise frame.
  ToolBar->setIconSize(QSize(36, 36));
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (QAction* a : {acOpenDataFile, acBaseSettings, acEditMachineSetup, acStartConvert, acStopConvert}) {
    ToolBar->addAction(a);
    if (auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a))) {
      button->setFixedSize(51, 51);
      button->setAutoRaise(true);
    }
  }

  auto* central = new QWidget(this);
  central->setObjectName("panMain");
  setCentralWidget(central);
  auto label = [this, central](const char* english, QWidget* buddy) {
    auto* l = new QLabel(central);
    TrText(l, english);
    l->setBuddy(buddy);
    return l;
  };
  auto edit = [central](const char* name) {
    auto* e = new QLineEdit(central);
    e->setObjectName(name);
    return e;
  };

  edSourceFName = new QComboBox(central);
  edSourceFName->setObjectName("edSourceFName");
  edSourceFName->setEditable(true);
  // Typed paths are never added as items. The list comes only from the history, through
  // FillSourceBox.
  edSourceFName->setInsertPolicy(QComboBox::NoInsert);
  edSourceFName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The form filters the focus-out events of the source, target and comment boxes; see
  // eventFilter.
  edSourceFName->installEventFilter(this);
  cblMachines = new QComboBox(central);
  cblMachines->setObjectName("cblMachines");
  edTargetFName = edit("edTargetFName");
  edTargetFName->installEventFilter(this);
  edFileComment = edit("edFileComment");
  edFileComment->installEventFilter(this);

  auto* input = new QGridLayout;
  input->addWidget(label("Importfile", edSourceFName), 0, 0);
  input->addWidget(edSourceFName, 0, 1);
  input->addWidget(label("Target machine", cblMachines), 1, 0);
  input->addWidget(cblMachines, 1, 1);
  input->addWidget(label("&Name of new wire-list", edTargetFName), 2, 0);
  input->addWidget(edTargetFName, 2, 1);
  input->addWidget(label("&Comment", edFileComment), 3, 0);
  input->addWidget(edFileComment, 3, 1);
  input->setColumnStretch(1, 1);

  auto* job = new QGroupBox(central);
  job->setObjectName("gbJobData");
  TrText(job, "Job data");
  edNumTotal = new QLineEdit(QStringLiteral("1"), job);
  edNumTotal->setObjectName("edNumTotal");
  edNumBatch = new QLineEdit(QStringLiteral("1"), job);
  edNumBatch->setObjectName("edNumBatch");
  edJobPriority = new QLineEdit(job);
  edJobPriority->setObjectName("edJobPriority");
  TrHint(edJobPriority, "Job priority (WPCS only, allowed are !, 0...9, A...Z, Z means lowest priority)");
  auto* jg = new QGridLayout(job);
  const std::pair<const char*, QLineEdit*> jobFields[] = {
      {"Number of pieces", edNumTotal}, {"Batch size", edNumBatch}, {"Priority", edJobPriority}};
  int column = 0;
  // Each job value gets a column, with its label in row 0 and the edit in row 1.
  for (const auto& [english, field] : jobFields) {
    auto* l = new QLabel(job);
    TrText(l, english);
    l->setBuddy(field);
    jg->addWidget(l, 0, column);
    jg->addWidget(field, 1, column++);
  }

  ReadProgressBar = new QProgressBar(central);
  ReadProgressBar->setObjectName("ReadProgressBar");
  WriteProgressBar = new QProgressBar(central);
  WriteProgressBar->setObjectName("WriteProgressBar");
  for (QProgressBar* bar : {ReadProgressBar, WriteProgressBar}) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  // The bars share the input area's columns, so all labels line up.
  input->addWidget(job, 4, 0, 1, 2);
  input->addWidget(label("Reading of import file", ReadProgressBar), 5, 0);
  input->addWidget(ReadProgressBar, 5, 1);
  input->addWidget(label("Writing of wire list", WriteProgressBar), 6, 0);
  input->addWidget(WriteProgressBar, 6, 1);
  input->setVerticalSpacing(8);

  auto* stats = new QGroupBox(central);
  stats->setObjectName("gbStatistics");
  TrText(stats, "Conversion statistics");
  auto* sg = new QGridLayout(stats);
  // Nine boxes fill three rows, with a label and edit column pair per group of three. For example,
  // box 4 sits in row 1 (4 % 3), columns 2 and 3 ((4 / 3) * 2 and +1).
  for (int i = 0; i < 9; ++i) {
    const TStatisticsBox& box = kStatisticsBoxes[i];
    auto* e = new QLineEdit(stats);
    e->setObjectName(box.Name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    // Read-only boxes take focus only by click, so Tab skips them.
    e->setFocusPolicy(Qt::ClickFocus);
    auto* l = new QLabel(stats);
    TrText(l, box.Label);
    l->setBuddy(e);
    StatisticsBoxes[i] = e;
    sg->addWidget(l, i % 3, (i / 3) * 2);
    sg->addWidget(e, i % 3, (i / 3) * 2 + 1);
  }
  // Only the edit columns (1, 3, 5) stretch; the label columns stay at their natural width.
  for (int c : {1, 3, 5}) sg->setColumnStretch(c, 1);

  // Space the window has beyond its content goes between the sections.
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addLayout(input);
  layout->addStretch(1);
  layout->addWidget(stats);
  layout->addStretch(1);

  StatusLine = statusBar();
  StatusLine->setObjectName("StatusLine");
  StatusPanel = new QLabel(StatusLine);
  StatusPanel->setObjectName("StatusPanel");
  StatusPanel->setMinimumWidth(500);
  StatusLine->addWidget(StatusPanel, 1);

  // A file dropped on a box goes to the window (the box would take its name as text).
  for (QWidget* box : std::initializer_list<QWidget*>{edSourceFName->lineEdit(), edTargetFName,
                                                      edFileComment, edNumTotal, edNumBatch,
                                                      edJobPriority})
    box->setAcceptDrops(false);

  connect(edSourceFName, &QComboBox::editTextChanged, this, [this] {
    // Fills done by the code itself set updatingSource_, so only user edits mark the source as
    // changed.
    if (!updatingSource_) SourceChanged = true;
  });
  connect(edSourceFName, &QComboBox::activated, this, [this](int index) {
    RunGuarded("TMainForm.edSourceFNameSelect", [&] {
      // Picking an item counts as a change only if it differs from the converter's current source.
      // It is then applied at once, without waiting for focus to leave.
      SourceChanged = PathOf(edSourceFName->itemText(index)) != tasks_.ConverterFor().SourceFile();
      edSourceFNameExit();
    });
  });
  connect(cblMachines, &QComboBox::activated, this, [this](int index) {
    RunGuarded("TMainForm.cblMachines", [&] { MachineChosen(index); });
  });
}

void TMainForm::InstallHooks() {
  TAppTasks::THooks& h = tasks_.Hooks;
  // Called from the worker, where the relay throttles and queues. Called on the GUI thread, it
  // shows at once.
  h.ShowProgress = [this](const TConvertStatistics& s) { progress_->Post(s); };
  h.ShowSchemeDialog = [this](TAppTasks&, std::string& name, int32_t& maxSequence) {
    // The worker blocks until the user has picked a scheme on the GUI thread.
    return CallOnGuiThread([&] { return ChooseScheme(name, maxSequence); });
  };
  h.ShowWirePreview = [this](TImportWire& wire, bool invalid) {
    return CallOnGuiThread([&] {
      TdlgShowWire& dialog = ShowWireDialog();
      dialog.SetWire(wire);
      dialog.SetMode(!invalid);
      return PreviewAnswerOf(dialog.ShowModal());
    });
  };
  h.ShowConversionError = [this](TImportPlugin& plugin, const std::string& sourceName, int column,
                                 std::string& value) -> uint8_t {
    // The source row is read here, on the thread that reads the file.
    const int row = plugin.CurrentRow;
    // The worker stays blocked in CallOnGuiThread while the dialog runs, so the vectors and row
    // captured by reference stay valid.
    std::vector<std::string> captions, values;
    for (int i = 0; i < plugin.GetColumnCount(); ++i) {
      captions.push_back(plugin.GetColumnName(i));
      values.push_back(plugin.GetValue(i));
    }
    return CallOnGuiThread([&] {
      TDlgConvertErr& dialog = ConvertErrorDialog();
      dialog.SetError(row, column, values, captions, value, sourceName);
      const int result = dialog.ShowModal();
      // The user's corrected value is written back through the reference parameter, for the worker
      // to use.
      value = dialog.GetNewValue();
      return TAppTasks::DialogResultToCode(result);
    });
  };
  h.AskOverwrite = [this](const std::string& question) {
    return CallOnGuiThread([&] {
      TdlgAskOverwrite& dialog = AskOverwriteDialog();
      dialog.SetQuestion(question);
      return OverwriteAnswerOf(dialog.ShowModal());
    });
  };
  // Returns the comment copied at the start of the run, so the worker never reads the edit widget.
  h.FileComment = [this] { return fileComment_; };
  h.FocusTargetName = [this] { CallOnGuiThread([&] { edTargetFName->setFocus(); }); };
  h.SourceFileChosen = [this](const std::string& file) {
    CallOnGuiThread([&] { FillSourceBox(tasks_.Setup().History.Items(), file); });
  };
  h.AnswerHelp = [this](uint16_t command, int32_t data, bool& callHelp) {
    return CallOnGuiThread([&] { return AnswerHelp(command, data, callHelp); });
  };
  h.EditMachineSetup = [this] {
    return CallOnGuiThread([&] {
      if (Editors.EditMachineSetup) return Editors.EditMachineSetup();
      NotAvailable("machine settings editor");
      return false;
    });
  };
  // A run handed to this hook goes to a worker thread while the window loop keeps running.
  h.RunConversion = [](const std::function<void()>& run) { RunOffGuiThread(run); };
}

// ---------------------------------------------------------------------------
// Texts and events

void TMainForm::RetranslateUi() {
  TFormAbstract::RetranslateUi();
  ToolBar->setWindowTitle(Tr("Tool bar"));
  const int language = tasks_.Setup().LanguageID;
  acSetLangGerman->setChecked(language == 1031);
  acSetLangFrench->setChecked(language == 12);
  // Any language id other than the German or French one checks English.
  acSetLangEnglish->setChecked(language != 1031 && language != 12);
  // The tool buttons show their pictures and the actions' hints only.
  for (QAction* a : ToolBar->actions())
    if (auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a)))
      button->setToolTip(a->toolTip());
  UpdateActions();
  // Rebuilds the status text from the current statistics in the new language.
  SetStatus(ToQt(ProgressStatusText(tasks_.ConverterFor().Statistics())));
}

void TMainForm::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  QMainWindow::changeEvent(event);
}

void TMainForm::FormActivate() {
  // FormActivate runs on every activation. firstRunBusy_ keeps a second FirstRunSetup from
  // starting while one is running, for example when a dialog it shows closes and the window
  // becomes active again.
  if (firstRunBusy_ || !tasks_.Setup().JustInstalled) return;
  firstRunBusy_ = true;
  RunGuarded("TMainForm.FormActivate", [&] { tasks_.FirstRunSetup(); });
  firstRunBusy_ = false;
  RefreshLists();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (converting_) {
    // The window closes once the conversion has stopped.
    closePending_ = true;
    tasks_.ConverterFor().Stop();
    event->ignore();
    return;
  }
  event->accept();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // While a conversion runs the boxes are disabled, which moves the focus: that
  // is no leaving of a box (it would set up a new target under the running conversion).
  if (event->type() == QEvent::FocusOut && UserLeft(event) && !converting_) {
    // Leaving the comment box also applies a pending source edit, so the target is settled before
    // the next input.
    if (watched == edSourceFName || watched == edFileComment)
      RunGuarded("TMainForm.edSourceFNameExit", [&] { edSourceFNameExit(); });
    else if (watched == edTargetFName)
      RunGuarded("TMainForm.edTargetFNameExit", [&] { edTargetFNameExit(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only exactly one local file is accepted, and not during a conversion.
  if (!converting_ && urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (converting_ || urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const std::string file = PathOf(urls.front().toLocalFile());
  RunGuarded("TMainForm.Drop", [&] {
    // When the file is rejected, SetSourceFile returns false and the boxes are left alone.
    if (tasks_.SetSourceFile(file)) SourceFileChosen();
  });
}

// ---------------------------------------------------------------------------
// Source, target and machine

void TMainForm::FillSourceBox(const std::vector<std::string>& files, const std::string& text) {
  // updatingSource_ keeps clear() and addItem() from marking the source as changed.
  updatingSource_ = true;
  edSourceFName->clear();
  int selected = -1;
  for (const std::string& file : files) {
    edSourceFName->addItem(PathText(file));
    // If the text appears more than once, the last match wins. If it does not match any item, it
    // is shown as edit text only.
    if (file == text) selected = edSourceFName->count() - 1;
  }
  if (selected >= 0)
    edSourceFName->setCurrentIndex(selected);
  else
    edSourceFName->setEditText(PathText(text));
  updatingSource_ = false;
}

void TMainForm::RefreshLists() {
  // The guard is raised while the machine list is rebuilt; FillSourceBox below sets its own.
  updatingSource_ = true;
  cblMachines->clear();
  TDBMachines* machines = DataManager().Machines.get();
  if (machines && machines->RecordSet().Active()) {
    const TRecordSet& set = machines->RecordSet();
    const TField* name = set.FindField("MachineName");
    // Without a MachineName field the list stays empty.
    for (int row = 0; name && row < set.RecordCount(); ++row)
      cblMachines->addItem(ToQt(set.TextAt(row, name->Index())));
    if (!set.IsEmpty()) cblMachines->setCurrentIndex(set.CurrentPos());
  }
  updatingSource_ = false;
  FillSourceBox(tasks_.Setup().History.Items(), tasks_.Setup().ImportDir);
  // The refill is not a user edit, so any pending change flag is dropped.
  SourceChanged = false;
}

void TMainForm::MachineChosen(int index) {
  TDBMachines* machines = DataManager().Machines.get();
  // An index of -1 (empty combo) or past the records is ignored. SetRecNo counts from 1, so item 0
  // is record 1.
  if (!machines || index < 0 || index >= machines->RecordSet().RecordCount()) return;
  machines->RecordSet().SetRecNo(index + 1);
  tasks_.SelectMachine(machines->CurrentMachine().MachineName);
}

void TMainForm::SourceFileChosen() {
  // SourceChanged is forced on so edSourceFNameExit resets the target and progress. Its
  // SetSourceFile is skipped because the box text now equals the converter's source.
  SourceChanged = true;
  updatingSource_ = true;
  edSourceFName->setEditText(PathText(tasks_.ConverterFor().SourceFile()));
  updatingSource_ = false;
  edSourceFNameExit();
}

void TMainForm::edSourceFNameExit() {
  if (!SourceChanged) return;
  TConverter& c = tasks_.ConverterFor();
  const std::string text = PathOf(edSourceFName->currentText());
  // A file that cannot be taken has said so; the box still settles below.
  if (text != c.SourceFile()) RunGuarded("TAppTasks.SetSourceFile", [&] { tasks_.SetSourceFile(text); });
  edTargetFName->setText(ToQt(c.TargetName()));
  // A new source clears the priority, resets the bars and status, and moves focus to the target
  // name.
  edJobPriority->clear();
  UpdateTargetColour();
  SetStatus(ToQt(ProgressStatusText(TConvertStatistics())));
  ReadProgressBar->setValue(0);
  WriteProgressBar->setValue(0);
  SourceChanged = false;
  edTargetFName->setFocus();
  UpdateActions();
}

void TMainForm::edTargetFNameExit() {
  try {
    tasks_.SetTargetName(FromQt(edTargetFName->text()));
  } catch (...) {
    // On failure, focus returns to the target box and the error goes on to RunGuarded, which shows
    // it.
    edTargetFName->setFocus();
    throw;
  }
  UpdateTargetColour();
}

void TMainForm::UpdateTargetColour() {
  QPalette palette = edTargetFName->palette();
  // Red means a target list of this name already exists.
  palette.setColor(QPalette::Text, tasks_.TargetListExists()
                                       ? QColor(Qt::red)
                                       : QApplication::palette().color(QPalette::Text));
  edTargetFName->setPalette(palette);
}

// Example: a row ("Wire lists (*.txt)", "*.csv;*.txt") becomes "Wire lists (*.csv *.txt)". A
// trailing "(...)" in the name is dropped and rebuilt from the patterns. Rows with both parts
// empty are skipped.
void TMainForm::SelectImportFile() {
  TProgramSetup& setup = tasks_.Setup();
  // "name|mask|..." -> "name (mask mask)" for the file dialog.
  QStringList filters;
  for (const TFileMask& row : FilterToFileMasks(setup.DefaultFileMask)) {
    if (row.first.empty() && row.second.empty()) continue;
    QString patterns = ToQt(row.second);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString name = ToQt(row.first);
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    if (open > 0 && name.endsWith(QLatin1Char(')'))) name = name.left(open).trimmed();
    filters << QStringLiteral("%1 (%2)").arg(name, patterns);
  }
  const std::string current = tasks_.ConverterFor().SourceFile();
  // The dialog opens at the current source, or at the import directory when there is none.
  const QString start = current.empty() ? PathText(setup.ImportDir) : PathText(current);
  const QString file = QFileDialog::getOpenFileName(this, Tr("Open file"), start,
                                                    filters.join(QStringLiteral(";;")), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (file.isEmpty()) return;
  if (tasks_.SetSourceFile(PathOf(file))) SourceFileChosen();
}

// ---------------------------------------------------------------------------
// Conversion

void TMainForm::btStartConvertClick() {
  if (converting_) return;
  // A pending source edit is applied first, so the run uses the file shown in the box.
  if (SourceChanged) edSourceFNameExit();
  // A false result ends the click without starting a run.
  if (!tasks_.SetProdValues(FromQt(edNumTotal->text().trimmed()), FromQt(edNumBatch->text().trimmed()),
                            FromQt(edJobPriority->text())))
    return;
  // The normalised job values are written back to the boxes.
  const auto [pieces, batch] = JobValueTexts(tasks_);
  edNumTotal->setText(ToQt(pieces));
  edNumBatch->setText(ToQt(batch));
  // If this throws, the run has not started and converting_ is still false, so nothing needs
  // undoing.
  edTargetFNameExit();
  SetStatus(Tr("Conversion started"));
  acStartConvert->setEnabled(false);
  // Copied here for the FileComment hook, which the worker calls.
  fileComment_ = FromQt(edFileComment->text());
  converting_ = true;
  UpdateActions();
  // The destructor runs whether StartConvert returns or throws. It re-enables the controls, and if
  // a close came in during the run, it queues close() after this handler returns.
  struct TRunEnd {
    TMainForm& form;
    ~TRunEnd() {
      form.converting_ = false;
      form.UpdateActions();
      if (form.closePending_) QMetaObject::invokeMethod(&form, "close", Qt::QueuedConnection);
    }
  } runEnd{*this};
  // Lets the window repaint its disabled state before the run begins.
  QCoreApplication::processEvents();
  tasks_.StartConvert();
  // The last progress may still wait in the queue: show the final state now.
  ShowProgress(tasks_.ConverterFor().Statistics());
  UpdateTargetColour();
}

void TMainForm::ShowProgress(const TConvertStatistics& s) {
  // A range of at least 1 keeps the bar from becoming a busy indicator. With RowCount 0, the range
  // is 0..1 and the value 0; a value past the maximum is clamped to it.
  WriteProgressBar->setMaximum(std::max(1, s.WriteMax));
  WriteProgressBar->setValue(std::clamp(s.WriteProgress, 0, WriteProgressBar->maximum()));
  ReadProgressBar->setMaximum(std::max(1, s.RowCount));
  ReadProgressBar->setValue(std::clamp(s.RowsRead, 0, ReadProgressBar->maximum()));
  SetStatus(ToQt(ProgressStatusText(s)));
  // On cpReset the counters keep their last values.
  if (s.Phase != cpReset)
    for (int i = 0; i < 9; ++i)
      StatisticsBoxes[i]->setText(QString::number(s.*(kStatisticsBoxes[i].Counter)));
  UpdateActions();
}

void TMainForm::UpdateActions() {
  // During a run, an idle phase (before the first progress or after the last) is treated as
  // reading, so the states match a running conversion.
  const uint8_t phase = converting_ && IsIdlePhase(tasks_.ConverterFor().Statistics().Phase)
                            ? uint8_t{cpReading}
                            : tasks_.ConverterFor().Statistics().Phase;
  const TActionStates a =
      ActionStates(phase, !tasks_.ConverterFor().SourceFile().empty(), tasks_.RemoteHelpAvailable());
  acOpenDataFile->setEnabled(a.OpenDataFile && !converting_);
  acStartConvert->setEnabled(a.StartConvert && !converting_);
  acStopConvert->setEnabled(converting_);
  acEditMachineSetup->setEnabled(a.EditMachineSetup);
  acBaseSettings->setEnabled(a.BaseSettings);
  for (QAction* x : {acShowMachineDB, acShowContactDB, acShowConnectionDB, acShowPrtFontsets,
                     acShowKeyvalueListInventory, acSaveSchemesDb, acSetLangGerman,
                     acSetLangEnglish, acSetLangFrench})
    x->setEnabled(a.SettingsOverviews);
  // German and French then follow catalogue availability, overriding the general enabling just
  // set.
  if (a.SettingsOverviews) {
    acSetLangGerman->setEnabled(IsLanguageAvailable(1031));
    acSetLangFrench->setEnabled(IsLanguageAvailable(12));
  }
  acStartTeamviewerQS->setEnabled(a.RemoteHelp);
  if (a.RemoteHelp)
    acStartTeamviewerQS->setStatusTip(QString());
  else
    acStartTeamviewerQS->setStatusTip(
        Tr("No remote-maintenance program is set: enter its command in the general program settings."));
  // The tooltip repeats the status tip: empty when remote help is available, otherwise the hint on
  // how to set it up.
  acStartTeamviewerQS->setToolTip(acStartTeamviewerQS->statusTip());
  // The job values and the source stay as the running conversion took them.
  for (QWidget* w : std::initializer_list<QWidget*>{edSourceFName, cblMachines, edTargetFName,
                                                    edFileComment, edNumTotal, edNumBatch,
                                                    edJobPriority})
    w->setEnabled(!converting_);
}

// Returns false when the dialog is cancelled, no scheme was chosen or there is no import plugin. A
// new scheme is loaded only when the choice differs from schemeName or the field map is empty;
// otherwise the loaded mapping stays and maxSequence is left unchanged.
bool TMainForm::ChooseScheme(std::string& schemeName, int32_t& maxSequence) {
  TConverter& c = tasks_.ConverterFor();
  TDBConvertSchemes& schemes = *DataManager().ConvertSchemes;
  std::vector<std::string> names;
  schemes.GetAllSchemeNames(names);
  TDlgSchemeChoice dialog(this);
  dialog.SetSchemes(names, schemeName);
  if (dialog.ShowModal() != mrOk) return false;
  const std::string chosen = dialog.ChosenScheme();
  if (chosen.empty()) return false;
  if (!SameText(chosen, schemeName) || c.FieldMap().Empty()) {
    TImportPlugin* plugin = c.ImportPlugin();
    if (!plugin) return false;
    std::string name = chosen;
    int32_t headerRow = -1;
    TImportList* listTemplate = c.ExportPlugin() ? c.ExportPlugin()->ListTemplate.get() : nullptr;
    maxSequence = LoadScheme(*plugin, schemes, name, headerRow, listTemplate,
                             &tasks_.PrintOptions(), c.FieldMap());
    // A negative headerRow leaves the plugin's header row as it was.
    if (headerRow >= 0) plugin->SetHeaderRow(headerRow);
  }
  schemeName = chosen;
  return true;
}

// ---------------------------------------------------------------------------
// Help, settings and the other actions

bool TMainForm::AnswerHelp(uint16_t command, int32_t data, bool& callHelp) {
  callHelp = false;
  // callHelp is false in every case. Command 2 is answered with true without opening the manual.
  if (command == 2) return true;
  return ShowManual(data);
}

bool TMainForm::ShowManual(int context) {
  // Created on first use with the manual file set at that moment; later changes to the setup do
  // not replace it.
  if (!helpProcess_) helpProcess_ = std::make_unique<THelpProcess>(tasks_.Setup().ManualFile());
  bool opened = false;
  // The handler's answer can take a moment: the window stays alive meanwhile.
  RunOffGuiThread([&] { opened = helpProcess_->Open(); });
  return opened;
}

void TMainForm::ShowKeyValueListInventory() {
  ShowSubstitutionLists(*DataManager().KeyValueListInventory, this, [this] {
    if (!Editors.EditKeyValueList) return NotAvailable("editor of substitution lists");
    Editors.EditKeyValueList();
  });
}

void TMainForm::ShowAboutBox() {
  // Created once, owned by the form as its Qt parent, and refilled on each showing.
  if (!aboutBox_) aboutBox_ = new TDlgAboutBox(this);
  aboutBox_->Fill(tasks_.Setup().DataDir);
  aboutBox_->ShowModal();
}

void TMainForm::NotAvailable(const char* editor) {
  ErrorSystem().DisplayMessageFmtN(kMsgEditorNotAvailable, {Translate(editor)});
}

void TMainForm::SetStatus(const QString& text) { StatusPanel->setText(text); }

void TMainForm::SetLanguage(int languageId) {
  SelectWindowsLanguage(languageId);
  // LanguageID is stored before SelectToolkitLanguage sends its LanguageChange events, so forms
  // handling them read the new id.
  tasks_.Setup().LanguageID = languageId;
  SelectToolkitLanguage(languageId);
  tasks_.SetLanguage(languageId);
}

TdlgShowWire& TMainForm::ShowWireDialog() {
  // These three dialogs are created on first use with the form as their parent, which deletes
  // them. RunWindowedProgram creates them right after the window appears.
  if (!showWire_) showWire_ = new TdlgShowWire(this);
  return *showWire_;
}

TDlgConvertErr& TMainForm::ConvertErrorDialog() {
  if (!convertErr_) convertErr_ = new TDlgConvertErr(this);
  return *convertErr_;
}

TdlgAskOverwrite& TMainForm::AskOverwriteDialog() {
  if (!askOverwrite_) askOverwrite_ = new TdlgAskOverwrite(this);
  return *askOverwrite_;
}

// ---------------------------------------------------------------------------
// The program

void SelectToolkitLanguage(int languageId) {
  if (toolkitTranslator) {
    // The old catalogue is uninstalled before it is deleted.
    QCoreApplication::removeTranslator(toolkitTranslator);
    delete toolkitTranslator;
    toolkitTranslator = nullptr;
  }
  // Only the German and French ids have a toolkit catalogue. Any other id, or a failed load,
  // leaves Qt's own texts untranslated.
  const char* code = languageId == 1031 ? "de" : languageId == 12 ? "fr" : nullptr;
  if (code) {
    auto* translator = new QTranslator;
    if (translator->load(QStringLiteral("qtbase_") + QLatin1String(code),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(translator);
      toolkitTranslator = translator;
    } else {
      delete translator;
    }
  }
  // Every form sets its texts again, also when the toolkit has no catalogue.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &change);
  }
}

int RunWindowedProgram(int argc, char** argv) { return RunWindowedProgram(argc, argv, TWindowedOptions()); }

int RunWindowedProgram(int argc, char** argv, const TWindowedOptions& options) {
  // The QApplication must exist before any widget, icon or translator is made.
  QApplication app(argc, argv);
  // Numbers in the core are read with "." whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("hnx"));
  QApplication::setApplicationDisplayName(QStringLiteral("Harnex"));
  QApplication::setWindowIcon(ProgramIcon());
  // From here on, error-system messages appear as message boxes. The hook is removed before the
  // application goes.
  ErrorSystem().OnDisplay = ShowMessageBox;
  int code = 0;
  try {
    // Lifetimes nest: setup outlives tasks, and tasks outlives form. The form's destructor clears
    // the hooks before tasks is destroyed.
    TProgramSetup setup(options.ProgramName);
    SelectWindowsLanguage(setup.LanguageID);
    SelectToolkitLanguage(setup.LanguageID);
    TAppTasks tasks(setup);
    tasks.Interactive = true;
    {
      TMainForm form(tasks);
      InstallMachineEditors(form);
      InstallSettingsEditors(form, tasks);
      // The conversion-scheme dialog answers when a conversion needs a scheme.
      InstallSchemeDialog(tasks, &form);
      // The scheme overview edits the scheme under its cursor in that dialog.
      SetSchemeEditor([&tasks](TDBConvertSchemes& schemes, QWidget* parent) {
        // The lambda holds tasks by reference. It is reset after the loop ends, before tasks is
        // destroyed.
        EditSchemeInDialog(tasks, schemes.RecordSet().FieldByName("TABLENAME").AsString(), parent);
      });
      form.show();
      // The conversion's dialogs are made once the window is up, so it shows sooner.
      QTimer::singleShot(0, &form, [&form] {
        form.ShowWireDialog();
        form.ConvertErrorDialog();
        form.AskOverwriteDialog();
      });
      // "hnx FILE" (the desktop entry's %f): the wire list becomes the source.
      const QStringList arguments = QApplication::arguments();
      // Only the first argument is taken, and not if it starts with '-'.
      if (arguments.size() > 1 && !arguments[1].startsWith('-'))
        RunGuarded(kSource, [&] {
          if (tasks.SetSourceFile(arguments[1].toStdString())) form.SourceFileChosen();
        });
      if (options.Shown) options.Shown(form);
      code = app.exec();
      SetSchemeEditor(nullptr);
    }
    // The setup saves the settings file when it goes.
  } catch (const SilentAbort&) {
    // A silent abort ends the program quietly, with the aborted exit code.
    code = ecAborted;
  } catch (const std::exception& e) {
    LogError(kSource, e.what());
    ShowMessageBox(e.what(), mlError);
    code = ecAborted;
  }
  ErrorSystem().OnDisplay = nullptr;
  return code;
}

}  // namespace hnx

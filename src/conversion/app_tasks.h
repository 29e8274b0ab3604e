// The application task module: owns the conversion driver and everything
// around one conversion — the job values, the character maps, the print
// options, the handlers that answer the driver's events, the start of a
// conversion with its filter chain, and the command-line mode.
//
// The module knows no window. The windowed program fills TAppTasks::Hooks with
// its dialogs; without them (command-line mode, tests) every question is
// answered by the rules of the command-line mode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/convert_control.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_object.h"
#include "settings/contact_tasks.h"
#include "settings/db_machines.h"

namespace hnx {

class TAsciiMap;
class TDBCrimpContact;
class THnxHelpSystem;
class TProgramSetup;
class TTextLayoutOptions;

// Messages of the task module (unit 114) and the two of remote help.
constexpr int32_t kMsgInvalidTargetName = 11401;
constexpr int32_t kMsgInvalidPieces = 11404;
constexpr int32_t kMsgInvalidBatchSize = 11405;
constexpr int32_t kMsgSelectFileFirst = 11406;
constexpr int32_t kMsgFileDoesNotExistChosen = 11407;
constexpr int32_t kMsgRestartProgram = 11408;
constexpr int32_t kMsgNoFontAssignment = 11411;
constexpr int32_t kMsgCaymanError = 11412;
constexpr int32_t kMsgCaymanMaterial = 11413;
constexpr int32_t kMsgWelcome = 11414;
constexpr int32_t kMsgNameNotUnique = 11420;
constexpr int32_t kMsgNameTooLong = 11421;
constexpr int32_t kMsgNoOutputFolder = 11425;
constexpr int32_t kMsgUnknownParameter = 11422;
constexpr int32_t kMsgNoWires = 11423;
constexpr int32_t kMsgRemoteHelpFailed = 9;
constexpr int32_t kMsgRemoteHelpStarted = 10;

// Exit codes of the command-line mode. The system hands a parent process only
// the low 8 bits: -1 arrives as 255.
enum TExitCode : int {
  ecSuccess = 0,
  ecMachineNotFound = 1,
  ecImportFile = 2,      // import file missing or not found
  ecSchemeMissing = 3,   // no scheme named
  ecTableIndex = 4,      // table index out of range or not a number
  ecSchemeNotFound = 5,
  ecProdValues = 6,      // invalid number of pieces or batch size
  ecInvalidTarget = 7,   // the target name is empty or ends with "\"
  ecAborted = 8,         // an error outside a running conversion (see the log)
  ecNoWindowedProgram = 9,  // started without -nogui, but no windowed program in this build or no display
  ecCancelled = -1,      // the conversion ended cancelled (errors in the log)
  // Set by the settings database (the program ends while it opens).
  ecDatabaseUpgradeFailed = 1,
  ecDatabaseInvalid = 19807,
  ecDatabaseConnection = 19808,
};

// What an exit code of the command-line mode means, in English; empty for an unknown code.
std::string ExitCodeMeaning(int code);

// Answers of the overwrite question ("Please confirm before overwriting").
enum class TOverwriteAnswer { Yes, No, Stop, Always, Never };
// Buttons of the wire preview.
enum class TPreviewAnswer { Apply, DontApply, Cancel, ApplyAll };

class TAppTasks : public TObject {
 public:
  // The dialogs of the windowed program, asked only while Interactive. Every
  // hook is optional: an unset one answers as the command-line mode does,
  // except the scheme dialog, without which a start that needs a scheme ends.
  struct THooks {
    // Statistics and phase of the running conversion; may process pending events.
    std::function<void(const TConvertStatistics&)> ShowProgress;
    // The conversion-scheme dialog at conversion start, on the driver's field
    // map with the recognised scheme loaded; edits the map, the scheme name and
    // the maximum per list. False: cancelled.
    std::function<bool(TAppTasks&, std::string& schemeName, int32_t& maxSequence)> ShowSchemeDialog;
    // The wire preview "Wire Preview" (invalid: its "INVALID WIRE!" form).
    std::function<TPreviewAnswer(TImportWire&, bool invalid)> ShowWirePreview;
    // The dialog "Conversion Error": 1 repeat (value edited), 4, 5 or 6.
    std::function<uint8_t(TImportPlugin&, const std::string& sourceName, int column,
                          std::string& value)>
        ShowConversionError;
    std::function<TOverwriteAnswer(const std::string& question)> AskOverwrite;
    // The contact editor "change crimp" over the contacts' current row.
    std::function<TContactEditResult(TDBCrimpContact&)> EditContact;
    // Message 11411 and, on Yes, the font-assignment editor; answers Yes.
    std::function<bool(const std::string& key)> AskFontAssignment;
    // The file comment of the main window (the lists' description).
    std::function<std::string()> FileComment;
    // The target box gets the focus (after message 11401).
    std::function<void()> FocusTargetName;
    // The source box shows the history and the chosen file.
    std::function<void(const std::string& file)> SourceFileChosen;
    // The main window answers help requests (command, data, call help).
    std::function<bool(uint16_t command, int32_t data, bool& callHelp)> AnswerHelp;
    // The machine settings dialog on the selected machine; true on OK.
    std::function<bool()> EditMachineSetup;
    // Runs the driver's conversion and returns when it has ended, with any
    // exception of run passed on. The windowed program runs it on a worker
    // thread while its window stays alive; the hooks above may then be called
    // from that thread and must bring their questions to the window's thread
    // and wait for the answer. Unset: run is called directly.
    std::function<void(const std::function<void()>& run)> RunConversion;
  };

  // Creation: log, export registry, job defaults, help system, character maps,
  // print options, driver and handlers, settings database. The setup must
  // outlive the module.
  explicit TAppTasks(TProgramSetup& setup);
  // Saves the character maps; frees the driver and the settings modules.
  ~TAppTasks() override;
  TAppTasks(const TAppTasks&) = delete;
  TAppTasks& operator=(const TAppTasks&) = delete;

  THooks Hooks;
  // True in the windowed program; set after creation.
  bool Interactive = false;

  // --- job data of the next conversion ---------------------------------------
  int32_t NumPieces = 1;
  int32_t BatchSize = 1;
  std::string JobPriority;

  TConverter& ConverterFor() { return *converter_; }
  TProgramSetup& Setup() { return setup_; }
  TTextLayoutOptions& PrintOptions() { return *printOptions_; }
  TContactTasks& ContactTasks() { return *contactTasks_; }
  THnxHelpSystem& HelpSystem() { return *helpSystem_; }
  TAsciiMap& ImportAsciiMap() { return *importMap_; }
  TAsciiMap& InkjetAsciiMap() { return *inkjetMap_; }
  // Maximum number of wires per list of the scheme in use.
  int32_t MaxSequence() const { return maxSequence_; }

  // --- machine -----------------------------------------------------------------
  // Makes the machine of that name (trimmed, case ignored) the selected one.
  bool SelectMachine(const std::string& name);
  // The values of the selected machine.
  TMachineSettings SelectedMachine() const;

  // --- the next conversion -----------------------------------------------------
  // Message 11407 when the file does not exist; else the driver's source file,
  // the history, and the target named after the file. False when refused.
  bool SetSourceFile(const std::string& file);
  void SetTargetName(const std::string& name);
  // Pieces at least 1, batch size at least 0; failures show 11404 / 11405.
  bool SetProdValues(const std::string& pieces, const std::string& batch,
                     const std::string& priority);
  // Checks the target, builds the filter chain, passes the machine settings
  // and runs the driver. False when the target name was refused (11401).
  bool StartConvert();
  // The filter chain of the current scheme and machine (before every run and
  // after a scheme was chosen).
  void SetConverterFilters();
  // The handler options of each conversion: previews, zero lengths, empty
  // strips, and the machine values in a Kappa plug-in's default wire.
  void ApplyHandlerOptions();

  // --- command-line mode -------------------------------------------------------
  // Runs one conversion from the command line ("-nogui" and the named values
  // of CommandLineArgs()) and answers the exit code. Never shows a window.
  int RunCommandLine();
  int ExitCode() const { return exitCode_; }
  // Why the command line ended with its code before a conversion ran (a
  // machine or scheme not found, a missing import file, ...); empty otherwise.
  const std::string& CommandLineFailure() const { return failureText_; }
  // One line: what was read and written, where, and the exit code; for
  // standard error, so in UTF-8 (the paths in it as the file system has them).
  std::string CommandLineSummary(int exitCode) const;

  // The steps of the first start after installation that need no window, run
  // while JustInstalled is set: the output directory (WPCS data path or the
  // KappaWin folder) and export class of the selected machine, then
  // JustInstalled cleared and the INI file saved, so no later start repeats
  // them. The windowed program shows its welcome and the machine dialog
  // around them. Answers whether they ran.
  bool RunFirstStartSteps();

  // --- actions -----------------------------------------------------------------
  // The windowed OnCheckStart: the scheme dialog over the recognised scheme.
  uint8_t CallTableDesigner();
  // Zip archive of the data directory on the desktop; the database is closed
  // meanwhile and opened again, also after a failure. Answers the archive.
  std::string SaveSchemesDb();
  // Writes the message list into the data directory; answers the file.
  std::string DumpErrorList();
  // The first-run set-up of the window (acts only while JustInstalled): the
  // welcome message 11414, RunFirstStartSteps, the machine settings dialog,
  // the example file as source.
  void FirstRunSetup();
  // Starts the remote-help command of the program settings
  // (RemoteHelpCommand) in the program folder; message 10 or 9.
  bool StartRemoteHelp();
  // True when a remote-help command is set (the action is enabled).
  bool RemoteHelpAvailable() const;
  // Selects and remembers the language (1031, 2057, 12); message 11408.
  void SetLanguage(int languageId);

  // True when the list of the current target name exists in the selected
  // machine's output folder. Never fails: any error answers false. Leaves
  // the export plug-in's target path as it was and creates no folder.
  bool TargetListExists();
  // The modal result of a conversion-time dialog as a result code:
  // OK and Yes 0, Cancel 5, Abort and No 4, Retry 1, All 6, anything else 2.
  static uint8_t DialogResultToCode(int modalResult);

  // The error system's display in command-line mode: a log line and the
  // default answer (OK; No for a question). Installed by RunCommandLine.
  static int NoGuiDisplay(const std::string& text, THnxMessageLevel level);

 private:
  void InstallWindowedHandlers();
  void InstallCommandLineHandlers();
  void PassMachineSettings();
  void SchemeLoaded();
  void InstallTextLayout();
  bool InstallSplitFilter();  // true: the implicit split on material change
  int CheckCommandLineParams();
  // Huge pages for the heap that the -import file's wires will take.
  void ReserveHeapForImport();
  // Logs the failure, keeps its text for standard error and sets the exit code.
  int FailCommandLine(std::string_view source, const std::string& text, int code);
  // Warns (11422) about every argument that names no parameter of -nogui.
  void WarnUnknownParameters();
  uint8_t CommandLineCheckStart(TImportPlugin* plugin, TFieldMap& map, TExportPlugin* exporter);
  uint8_t ListExists(TImportList& list);
  uint8_t WireExists(TImportWire& wire);
  uint8_t AskOverwrite(const std::string& question, int& remembered);
  uint8_t Preview(TImportWire& wire);
  uint8_t InvalidWire(TImportWire& wire);
  void ListReady(TImportList& list);

  TProgramSetup& setup_;
  std::unique_ptr<THnxHelpSystem> helpSystem_;
  std::unique_ptr<TAsciiMap> importMap_;
  std::unique_ptr<TAsciiMap> inkjetMap_;
  std::unique_ptr<TTextLayoutOptions> printOptions_;
  std::unique_ptr<TConverter> converter_;
  std::unique_ptr<TContactTasks> contactTasks_;
  TMachineSettings machine_;  // the selected machine as the current conversion uses it
  int32_t maxSequence_ = 0;

  // Per conversion: remembered overwrite answers (-1 none) and Apply-All.
  int listAnswer_ = -1;
  int wireAnswer_ = -1;
  bool previewApplyAll_ = false;
  bool invalidApplyAll_ = false;

  // Command-line state.
  int exitCode_ = ecSuccess;
  int tableIndex_ = 0;
  std::string schemeName_;
  int invalidWiresKept_ = 0;
  std::string failureText_;
  bool converted_ = false;  // a run was started
};

}  // namespace hnx

/*
 * Runs the conversion of a wire list for both the windowed program and the command line. TAppTasks
 * owns the TConverter, the two character maps, the print options and the contact tasks, and
 * connects the converter's callbacks to machine settings, to user hooks or to fixed command-line
 * answers. Before each start it rebuilds the filter chain from the scheme's field map, passes the
 * selected machine's options to whichever exporter classes match, and reapplies the handler
 * options; SchemeLoaded repeats these steps once a scheme is known. The windowed start asks
 * through the scheme dialog hook, while the command line loads the scheme given by -schema and
 * records the outcome in exitCode_. Answers remembered during one conversion are reset by
 * StartConvert.
 */
#include "conversion/app_tasks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "conversion/data_archive.h"
#include "conversion/setup.h"
#include "exporters/export_caycom.h"
#include "exporters/export_cswin.h"
#include "exporters/export_excel.h"
#include "exporters/export_kappa.h"
#include "exporters/export_wpcs.h"
#include "exporters/register_exporters.h"
#include "exporters/register_textlayouts.h"
#include "exporters/textlayout_options.h"
#include "foundation/hnx_cmdline.h"
#include "filters/filt_colors.h"
#include "filters/filt_columnvalues.h"
#include "filters/register_filters.h"
#include "filters/split_filters.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_helpsys.h"
#include "foundation/hnx_memory.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "importers/import_csv.h"
#include "importers/register_importers.h"
#include "platform/os_process.h"
#include "platform/os_registry.h"
#include "platform/os_syspath.h"
#include "platform/os_versioninfo.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_sqliteconnection.h"

namespace hnx {

namespace {

// Unit number shared by every message registered below; each message is keyed by unit and number.
constexpr int32_t kUnit = 114;
constexpr const char* kSource = "TAppTasks";
constexpr const char* kFiltersSource = "TAppTasks.SetConverterFilters";
constexpr const char* kProdValuesSource = "TAppTasks.SetProdValues";

// Appended to the failure text of SetProdValues, both in the log and in the displayed message.
constexpr const char* kProdValuesHint = HNX_TEXT(
    "Please insert a positiv numerical value for number of pieces and batch size. Zero is only "
    "valid for batch size.");

// Runs once during static initialisation, so the messages exist before main runs; the bool only
// gives the lambda a place to run.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TAppTasks>();
  es.RegisterMessage(kUnit, 1, owner, HNX_TEXT("The name of the wire list is invalid!"), mlError);
  es.RegisterMessage(kUnit, 4, owner, HNX_TEXT("Invalid value for number of pieces."), mlError);
  es.RegisterMessage(kUnit, 5, owner, HNX_TEXT("Invalid value for batch size."), mlError);
  es.RegisterMessage(kUnit, 6, owner,
                     HNX_TEXT("Please select an eXcel-file before using this function."), mlError);
  es.RegisterMessage(kUnit, 7, owner, HNX_TEXT("Chosen file does not exist!"), mlError);
  es.RegisterMessage(kUnit, 8, owner,
                     HNX_TEXT("Please restart the program now,otherwise it's not sure, that all "
                              "settings take effect."),
                     mlInformation);
  es.RegisterMessage(kUnit, 11, owner,
                     HNX_TEXT("No font assignment found for key \"%s\"\r\n\r\nAdd a font assignment?"),
                     mlConfirmation);
  es.RegisterMessage(kUnit, 12, owner,
                     HNX_TEXT("Error Cayman-COM interface: Error number %d, error message "
                              "\"%s\".\r\n\r\nCancel process?"),
                     mlConfirmation);
  es.RegisterMessage(kUnit, 13, owner,
                     HNX_TEXT("Please add the missing raw material in Cayman program!\r\n\r\nDetails "
                              "\"%s\"."),
                     mlError);
  es.RegisterMessage(kUnit, 14, owner,
                     HNX_TEXT("Welcome to the Excel conversionprogram for wireprocessing "
                              "machines.\r\n\r\nTo complete the installation, please customize "
                              "settings in the following dialog according to your machine and the "
                              "directory structure of your computer."),
                     mlInformation);
  es.RegisterMessage(kUnit, 20, owner, HNX_TEXT("The name is not unique!"), mlError);
  es.RegisterMessage(kUnit, 21, owner, HNX_TEXT("The name is too long!"), mlError);
  es.RegisterMessage(kUnit, 25, owner,
                     HNX_TEXT("The output folder \"%s\" of the machine \"%s\" is not a folder on "
                              "this computer.\r\nPlease enter the full path of a folder in the "
                              "machine settings."),
                     mlError);
  es.RegisterMessage(kUnit, 22, owner,
                     HNX_TEXT("Unknown parameter \"%s\" is ignored. The parameters are: %s"),
                     mlWarning);
  es.RegisterMessage(kUnit, 23, owner, HNX_TEXT("The wire list holds no wires:\r\n%s"), mlWarning);
  es.RegisterMessage(kMsgRemoteHelpFailed, owner,
                     HNX_TEXT("Remote help modul not found or access error."), mlError);
  es.RegisterMessage(kMsgRemoteHelpStarted, owner, HNX_TEXT("Starting remote help."),
                     mlInformation);
  return true;
}();

// The stage as the scheme dialog names it, for messages.
std::string StageCaption(int stage) {
  // Captions for the known stages; any other number becomes "Nr. " followed by the number, e.g.
  // stage 12 gives "Nr. 12".
  switch (stage) {
    case fsListAfterReading: return "Listenfilter \"After reading\"";
    case fsListAfterDefaultFilters: return "Listenfilter \"After default filters\"";
    case fsListBeforeWriting: return "Listenfilter \"Before writing list\"";
    case fsWireAfterReading: return "Kabelfilter \"After reading\"";
    case fsWireAfterDefaultFilters: return "Kabelfilter \"After default filters\"";
    case fsWireBeforeWriting: return "Kabelfilter \"Before writing list\"";
    case fsSplit: return "\"Separation into wire lists\"";
    case fsMaterialRules: return "Kabelfilter \"Rules for material number\"";
    default: return "Nr. " + std::to_string(stage);
  }
}

// What kind of filter an instance is, for messages.
std::string KindCaption(const TImportFilter& filter) {
  // Checked in this order, so an instance of more than one kind is named after the first match;
  // anything else is called a value filter.
  if (dynamic_cast<const TWirelistFilter*>(&filter)) return "ein Listenfilter";
  if (dynamic_cast<const TWireFilter*>(&filter)) return "ein Kabelfilter";
  if (dynamic_cast<const TDetectSplitFilter*>(&filter)) return "ein Splitfilter";
  if (dynamic_cast<const TTextLayoutFilter*>(&filter)) return "ein Drucktextfilter";
  return "ein Wertfilter";
}

// The filter of one stage of the scheme, created by class name; nullptr for
// an empty stage. A class of another kind than the stage takes is refused.
template <class TKind>
std::unique_ptr<TKind> CreateStageFilter(const TFieldMap& map, int stage) {
  // Trims the class name, creates the filter by name, checks its kind, then hands over the stage's
  // parameters. Example: a wire filter class named in a list stage fails the cast and throws a
  // runtime_error naming both the filter and the stage.
  const TFilterDef& def = map.FilterDef(stage);
  if (Trim(def.ClassName).empty()) return nullptr;
  std::unique_ptr<TImportFilter> filter = Filters().CreateFilter(Trim(def.ClassName));
  auto* typed = dynamic_cast<TKind*>(filter.get());
  if (!typed)
    throw std::runtime_error("Filter \"" + Trim(def.ClassName) + "\" ist " + KindCaption(*filter) +
                             " und passt nicht zur Filterstufe " + StageCaption(stage) + "!");
  // Ownership moves from the base pointer to the typed one: release first, then wrap, so exactly
  // one pointer owns the object.
  filter.release();
  std::unique_ptr<TKind> result(typed);
  // Parameters are set only after the kind check, so a refused filter never receives them.
  result->SetParameters(def.Parameters);
  return result;
}

// A null exporter counts as not being the TExportWPCSAlpha class.
bool IsWpcsAlpha(const TExportPlugin* exporter) {
  return exporter && SameText(exporter->ClassName(), "TExportWPCSAlpha");
}

// True when any of the kFilterStageCount stages names the class, whichever stage it is in.
bool SchemeNamesFilter(const TFieldMap& map, std::string_view className) {
  for (int stage = 0; stage < kFilterStageCount; ++stage)
    if (SameText(Trim(map.FilterDef(stage).ClassName), className)) return true;
  return false;
}

// The WPCS Alpha format splits on every change of the material number, which
// only makes sense on a work list sorted by it: this list filter sorts (stably,
// after the scheme's own filter of the stage, if any) before the split.
class TImplicitMaterialSort : public TWirelistFilter {
 public:
  explicit TImplicitMaterialSort(std::unique_ptr<TWirelistFilter> inner) : inner_(std::move(inner)) {}
  // The inner filter's result is not looked at, and true is always returned, so the chain goes on.
  bool Execute(TImportList& list) override {
    if (inner_) inner_->Execute(list);
    list.Sort(CompareMaterialNumber);
    return true;
  }
  void Reset() override {
    if (inner_) inner_->Reset();
  }

 private:
  std::unique_ptr<TWirelistFilter> inner_;
};

// The target name (the lists' base name, a text) of a source file: its name
// without extension.
std::string TargetNameOf(const std::string& sourceFile) {
  // Only the file name counts: its extension is removed and the result converted to text, and the
  // folder plays no part.
  return PathToText(ChangeFileExt(ExtractFileName(sourceFile), ""));
}

// Answer word for NoGuiDisplay's log line: mrYes and mrNo get their own word, and every other
// result gives OK.
std::string PhaseCodeAnswer(int answer) {
  return answer == mrYes ? "Ja" : answer == mrNo ? "Nein" : "OK";
}

}  // namespace

// Text for each command-line exit code; an unknown code gives an empty string.
std::string ExitCodeMeaning(int code) {
  switch (code) {
    case ecSuccess: return "success";
    case ecMachineNotFound: return "machine not found (or: the settings database could not be upgraded)";
    case ecImportFile: return "import file missing or not found";
    case ecSchemeMissing: return "scheme name missing";
    case ecTableIndex: return "table index out of range or not a number";
    case ecSchemeNotFound: return "scheme not found";
    case ecProdValues: return "invalid number of pieces or batch size";
    case ecInvalidTarget: return "invalid name of the wire list (empty or ending with \\)";
    case ecAborted: return "stopped by an error outside the conversion (see the log)";
    case ecNoWindowedProgram: return "the windowed program cannot start: not part of this build, or no display";
    case ecCancelled: return "the conversion ended cancelled (errors in the log)";
    case ecDatabaseInvalid: return "settings database missing and not creatable";
    case ecDatabaseConnection:
      return "settings database could not be opened (locked, damaged or no database)";
    default: return std::string();
  }
}

// ---------------------------------------------------------------------------
// Creation and destruction

TAppTasks::TAppTasks(TProgramSetup& setup) : setup_(setup) {
  // Plug-ins, filters, text layouts and exporters are registered before the converter is created
  // and before any scheme is read, since both find them by class name.
  SetupApplicationLog(setup_.ProgramName());
  RegisterImportPlugins();
  UnregisterFilters();  // a second task module must not list every filter twice
  RegisterFilters();
  RegisterTextLayouts();
  RegisterExportPlugins();

  // Production values start at 1 piece in batches of 1 until SetProdValues changes them.
  NumPieces = 1;
  BatchSize = 1;
  JobPriority.clear();

  helpSystem_ = std::make_unique<THnxHelpSystem>();
  // Help requests go to Hooks.AnswerHelp when it is set; without it the answer is false.
  helpSystem_->OnHelpRequest = [this](uint16_t command, int32_t data, bool& callHelp) {
    return Hooks.AnswerHelp ? Hooks.AnswerHelp(command, data, callHelp) : false;
  };

  importMap_ = std::make_unique<TAsciiMap>();
  // Both character maps are loaded from their INI files here and written back in the destructor.
  importMap_->LoadFromIni(setup_.ImportAsciiMapFile(), kAsciiMapSection);
  inkjetMap_ = std::make_unique<TAsciiMap>();
  inkjetMap_->LoadFromIni(setup_.InkjetAsciiMapFile(), kAsciiMapSection);
  printOptions_ = std::make_unique<TTextLayoutOptions>();
  printOptions_->SetPrintOptionDefaults();

  converter_ = std::make_unique<TConverter>();

  TAppDataManager& data = DataManager();
  // The data manager is configured before OpenAll opens its modules; contactTasks_ then takes the
  // crimp contact and font modules it opened.
  data.SetDataDirectory(setup_.DataDir);
  data.SetDatabaseFileName(setup_.DatabaseFileName());
  data.DefaultFileMask = setup_.DefaultFileMask;
  data.FirstExportClass = [] {
    return ExportPlugins().Count() > 0 ? ExportPlugins().Item(0).Name : std::string();
  };
  data.OpenAll(true);
  contactTasks_ = std::make_unique<TContactTasks>(*data.CrimpContacts, *data.FontSettings);
  // Handlers come after the converter and the contact tasks exist; ApplyHandlerOptions at the end
  // uses machine_ and contactTasks_.
  InstallWindowedHandlers();

  // A stored machine name that is empty or not found leaves the first record current, and machine_
  // copies that record.
  if (setup_.SelectedMachine.empty() || !SelectMachine(setup_.SelectedMachine))
    data.Machines->RecordSet().First();
  machine_ = SelectedMachine();
  ApplyHandlerOptions();
}

TAppTasks::~TAppTasks() {
  // Each map is saved separately: a std::exception from one save is logged, and the other map is
  // still saved.
  for (auto [map, file] : {std::pair{importMap_.get(), setup_.ImportAsciiMapFile()},
                           std::pair{inkjetMap_.get(), setup_.InkjetAsciiMapFile()}}) {
    try {
      map->SaveToIni(file, kAsciiMapSection);
    } catch (const std::exception& e) {
      LogError(kSource, std::string("Zeichentabelle nicht gespeichert: ") + e.what());
    }
  }
  converter_.reset();  // its plug-ins and filters before the modules they may read
  contactTasks_.reset();
  // The data manager is released last, after the converter and the contact tasks that use its
  // modules.
  ReleaseDataManager();
}

// ---------------------------------------------------------------------------
// Machine

bool TAppTasks::SelectMachine(const std::string& name) {
  TDBMachines* machines = DataManager().Machines.get();
  // On failure machine_ keeps its previous value.
  if (!machines || !machines->FindMachine(name)) return false;
  machine_ = machines->CurrentMachine();
  return true;
}

TMachineSettings TAppTasks::SelectedMachine() const {
  TDBMachines* machines = DataManager().Machines.get();
  // Default settings when there is no machine module or it has no record.
  return machines && !machines->RecordSet().IsEmpty() ? machines->CurrentMachine() : TMachineSettings();
}

// ---------------------------------------------------------------------------
// Handlers

void TAppTasks::InstallWindowedHandlers() {
  TConverter& c = *converter_;
  // Each source value and each print text passes through its character map.
  c.OnSourceValue = [this](std::string& value) { importMap_->ApplyToString(value); };
  c.OnPrintText = [this](std::string& text) { inkjetMap_->ApplyToShortString(text); };
  // Every wire passes this check.
  c.OnWireCheck = [](TConverter&, TImportWire&) -> uint8_t { return rcGoOn; };
  c.OnContactCheck = [this](TConverter&, TImportWire& wire) {
    return contactTasks_->ApplyWireContacts(wire);
  };
  c.OnFontSetCheck = [this](TConverter&, TImportWire& wire) {
    return contactTasks_->CheckFontAssignment(wire, machine_.DirectFontAssign);
  };
  c.OnListExists = [this](TConverter&, TImportList& list) { return ListExists(list); };
  c.OnWireExists = [this](TConverter&, TImportWire& wire) { return WireExists(wire); };
  // ListReady fills in the list's production values; the conversion always goes on.
  c.OnListReady = [this](TConverter&, TImportList& list) -> uint8_t {
    ListReady(list);
    return rcGoOn;
  };
  c.OnProgress = [this](TConverter&, const TConvertStatistics& statistics) {
    if (Hooks.ShowProgress) Hooks.ShowProgress(statistics);
  };
  // The windowed start opens the scheme dialog; InstallCommandLineHandlers replaces this handler.
  c.OnCheckStart = [this](TConverter&, TImportPlugin*, TFieldMap&, TExportPlugin*) {
    return CallTableDesigner();
  };
  c.OnInvalidWire = [this](TConverter&, TImportWire& wire) { return InvalidWire(wire); };
  c.OnConvertError = [this](TConverter&, TImportPlugin& plugin, const std::string& sourceName,
                            int column, std::string& value) -> uint8_t {
    // Asks only in interactive mode with a hook. Otherwise the error is logged with row, column,
    // target and value, and the conversion goes on.
    if (Interactive && Hooks.ShowConversionError)
      return Hooks.ShowConversionError(plugin, sourceName, column, value);
    // The command line keeps the field's previous value; the summary counts the error.
    LogError("TAppTasks.CheckConvertParams",
             Format("Conversionerror in row/column  (%d / %d), target \"%s\", value \"%s\"",
                    {int64_t{plugin.CurrentRow}, int64_t{column}, sourceName, value}));
    return rcGoOn;
  };
}

// The handlers that differ in command-line mode; the others answer as the
// command line does whenever no window is there to ask (see THooks).
void TAppTasks::InstallCommandLineHandlers() {
  // Only OnCheckStart, OnProgress and OnTableSelect are replaced; the other handlers stay as
  // InstallWindowedHandlers set them and answer without a window through their Interactive checks.
  TConverter& c = *converter_;
  c.OnCheckStart = [this](TConverter&, TImportPlugin* plugin, TFieldMap& map, TExportPlugin* exporter) {
    return CommandLineCheckStart(plugin, map, exporter);
  };
  c.OnProgress = [this](TConverter&, const TConvertStatistics& statistics) {
    // A finished run is only logged; a cancelled run is logged and also sets the exit code.
    if (statistics.Phase == cpFinished) {
      LogLevel(llAlways, kSource, "Conversion terminated");
    } else if (statistics.Phase == cpCancelled) {
      LogError(kSource, "ERRORs occured, see logentries.");
      // A start refused with its own code keeps that code.
      if (exitCode_ == ecSuccess) exitCode_ = ecCancelled;
    }
  };
  c.OnTableSelect = [this](TConverter&, TImportPlugin& plugin, TFieldMap&) {
    // An index outside the table count leaves the plug-in's active table unchanged;
    // CommandLineCheckStart refuses such an index.
    if (tableIndex_ >= 0 && tableIndex_ < plugin.GetTableCount())
      plugin.SetActiveTable(plugin.GetTableName(tableIndex_));
    return true;
  };
}

uint8_t TAppTasks::AskOverwrite(const std::string& question, int& remembered) {
  // remembered is -1 until Always or Never is chosen, and from then on the stored code is returned
  // without asking. Example: Never stores rcSkip, so every later question of the same conversion
  // is answered with skip.
  if (remembered >= 0) return static_cast<uint8_t>(remembered);
  // Without a window or a hook, the answer is to overwrite.
  if (!Interactive || !Hooks.AskOverwrite) return rcGoOn;
  switch (Hooks.AskOverwrite(question)) {
    case TOverwriteAnswer::Yes: return rcGoOn;
    case TOverwriteAnswer::No: return rcSkip;
    case TOverwriteAnswer::Always: remembered = rcGoOn; return rcGoOn;
    case TOverwriteAnswer::Never: remembered = rcSkip; return rcSkip;
    case TOverwriteAnswer::Stop:
    default: return rcStop;
  }
}

uint8_t TAppTasks::ListExists(TImportList& list) {
  // The machine's auto-overwrite option answers without a question.
  if (machine_.AutoOverwriteList) return rcGoOn;
  return AskOverwrite(Format(Translate("The wire list %s already exists!\r\nOverwrite?"), {list.ListName()}),
                      listAnswer_);
}

uint8_t TAppTasks::WireExists(TImportWire& wire) {
  if (machine_.AutoOverwriteWire) return rcGoOn;
  return AskOverwrite(
      Format(Translate("The wire \"%s\" already exists!\r\nOverwrite?"), {wire.ArticleNo()}),
      wireAnswer_);
}

uint8_t TAppTasks::Preview(TImportWire& wire) {
  // No preview after ApplyAll, without a window, or without the hook; the false argument marks a
  // wire that is valid.
  if (previewApplyAll_ || !Interactive || !Hooks.ShowWirePreview) return rcGoOn;
  switch (Hooks.ShowWirePreview(wire, false)) {
    case TPreviewAnswer::Apply: return rcGoOn;
    case TPreviewAnswer::DontApply: return rcSkip;
    case TPreviewAnswer::ApplyAll: previewApplyAll_ = true; return rcGoOn;
    case TPreviewAnswer::Cancel:
    default: return rcStop;
  }
}

uint8_t TAppTasks::InvalidWire(TImportWire& wire) {
  // After ApplyAll, every further invalid wire of this conversion is accepted without asking.
  if (invalidApplyAll_) return rcAcceptAnyway;
  if (!Interactive || !Hooks.ShowWirePreview) {
    // Kept, as the command line does; the summary counts it.
    LogError("TAppTasks.NoGuiInvalidWire", "Ung\xFCltiges Kabel wird \xFC"
                                           "bernommen: " + wire.ArticleNo());
    ++invalidWiresKept_;
    return rcAcceptAnyway;
  }
  // The true argument tells the preview that the wire is invalid; here ApplyAll returns
  // rcAcceptAnyway while Apply returns rcGoOn.
  switch (Hooks.ShowWirePreview(wire, true)) {
    case TPreviewAnswer::Apply: return rcGoOn;
    case TPreviewAnswer::DontApply: return rcSkip;
    case TPreviewAnswer::ApplyAll: invalidApplyAll_ = true; return rcAcceptAnyway;
    case TPreviewAnswer::Cancel:
    default: return rcStop;
  }
}

void TAppTasks::ListReady(TImportList& list) {
  // The file comment is asked for only in interactive mode; NumPieces and BatchSize go to every
  // list.
  if (Interactive && Hooks.FileComment) list.SetDesc(Hooks.FileComment());
  list.Total = NumPieces;
  list.BatchSize = BatchSize;
  // The conversion's name gives the job key and the article group (a name
  // "group,job" gives both, the list's split rule takes it apart).
  if (auto* wpcs = dynamic_cast<TWPCSWirelist*>(&list)) {
    wpcs->SetJobName(list.BaseName());
    wpcs->SetArticleGroup(list.BaseName());
    wpcs->SetPriority(JobPriority);
  }
}

// ---------------------------------------------------------------------------
// The next conversion

bool TAppTasks::SetSourceFile(const std::string& file) {
  // A missing file is reported and leaves the converter's source, the history and the target
  // unchanged.
  if (!FileIsPresent(file)) {
    ErrorSystem().DisplayMessageN(kMsgFileDoesNotExistChosen, std::string(), this);
    return false;
  }
  converter_->SetSourceFile(file);
  setup_.History.Add(file);
  if (Hooks.SourceFileChosen) Hooks.SourceFileChosen(file);
  // The target comes from the file name and the export class from the machine currently selected
  // in the database; e.g. a source ".../Satz3.xlsx" gives the target "Satz3".
  converter_->SetExportFormat(TargetNameOf(file), SelectedMachine().ExportClass, false);
  return true;
}

void TAppTasks::SetTargetName(const std::string& name) {
  // The export class comes from the selected database record, not from machine_.
  converter_->SetExportFormat(name, SelectedMachine().ExportClass, false);
}

bool TAppTasks::SetProdValues(const std::string& pieces, const std::string& batch,
                              const std::string& priority) {
  // The priority is stored even when the numbers are refused.
  JobPriority = priority;
  // Text that is no number becomes -1 and fails, as does 0 for the pieces. BatchSize is parsed
  // only after the pieces pass, so a bad piece count leaves it unchanged. Example: "20" and "0"
  // pass with batch size 0, while "20" and "x" fail on the batch size.
  NumPieces = StrToIntDef(pieces, -1);
  int32_t failed = 0;
  if (NumPieces < 1) {
    failed = kMsgInvalidPieces;
  } else {
    BatchSize = StrToIntDef(batch, -1);
    if (BatchSize < 0) failed = kMsgInvalidBatchSize;
  }
  if (failed == 0) return true;
  // The failure is always logged and shown only in interactive mode; NumPieces keeps the refused
  // value, which CheckCommandLineParams reads to tell which number failed.
  LogError(kProdValuesSource, Translate(ErrorSystem().GetMessage(failed).text) + "\r\n\n" +
                                  Translate(kProdValuesHint));
  if (Interactive) ErrorSystem().DisplayMessageN(failed, Translate(kProdValuesHint), this);
  return false;
}

bool TAppTasks::StartConvert() {
  TConverter& c = *converter_;
  // 1. The target name.
  const std::string& target = c.TargetName();
  // An empty name or one ending in a backslash is refused before anything from the previous run is
  // reset.
  if (target.empty() || target.back() == '\\') {
    ErrorSystem().DisplayMessageN(kMsgInvalidTargetName, std::string(), this);
    if (Hooks.FocusTargetName) Hooks.FocusTargetName();
    return false;
  }
  // 2. Answers of the previous conversion are forgotten.
  listAnswer_ = wireAnswer_ = -1;
  previewApplyAll_ = invalidApplyAll_ = false;
  contactTasks_->BeginConversion();
  // machine_ is copied again, so machine edits made since the last start apply to this run.
  machine_ = SelectedMachine();
  // 3. to 8.
  SetConverterFilters();
  PassMachineSettings();
  // CSV input uses the double quote as its quote character for every run.
  if (auto* csv = dynamic_cast<TCSVImport*>(c.ImportPlugin())) csv->SetQuoteChar('"');
  if (TExportPlugin* exporter = c.ExportPlugin()) {
    // A folder whether or not it ends with "/"; a value carried over from
    // another system ("C:\Kappa\Jobs\") names no folder here.
    if (machine_.BaseDir.empty() || machine_.BaseDir.front() != '/')
      ErrorSystem().DisplayMessageFmtAbortN(
          kMsgNoOutputFolder, {PathToText(machine_.BaseDir), machine_.MachineName}, this);
    // The path is given a trailing delimiter, so a BaseDir with or without the final "/" gives the
    // same target folder.
    exporter->SetTargetPath(IncludeTrailingPathDelimiter(machine_.BaseDir));
    exporter->SetDefaultArticle(machine_.DefaultArticle);
  }
  TDBKeyvalueListInventory& lists = *DataManager().KeyValueListInventory;
  // Each substitution list is registered as a value filter for this run. The guard below
  // unregisters them however the function is left, and swallows errors there because it runs in a
  // destructor.
  lists.RegisterAll(TFiltColumnValues::RegisterValueFilter);
  struct TListsInUse {
    TDBKeyvalueListInventory& lists;
    ~TListsInUse() {
      try {
        lists.UnregisterAll(TFiltColumnValues::UnregisterValueFilter);
      } catch (...) {
      }
    }
  } listsInUse{lists};
  // Job options are read into the exporter's list template only when a field map is already
  // loaded.
  if (!c.FieldMap().Empty() && c.ExportPlugin())
    DataManager().ConvertSchemes->ReadJobOptions(*c.ExportPlugin()->ListTemplate);
  // With AlwaysConfirmMap set, the field map is emptied before the run.
  if (setup_.AlwaysConfirmMap) c.FieldMap().Clear();
  // 9. and 10.
  ApplyHandlerOptions();
  // Set before the run, so that CommandLineSummary reports the statistics of a cancelled run too;
  // the count of kept invalid wires starts at zero for each run.
  converted_ = true;
  invalidWiresKept_ = 0;
  // The hook lets the window run the conversion its own way; without it Run is called directly.
  if (Hooks.RunConversion)
    Hooks.RunConversion([&c] { c.Run(); });
  else
    c.Run();
  // An empty or header-only list ends "finished" without writing anything.
  const TConvertStatistics& done = c.Statistics();
  // Example: one row read that is also empty gives 0 wires and the no-wires warning. The method
  // returns true whatever phase the conversion ended in.
  if (done.Phase == cpFinished && done.RowsRead - done.EmptyRows <= 0)
    ErrorSystem().DisplayMessageFmtN(kMsgNoWires, {c.SourceFile()}, this);
  return true;
}

void TAppTasks::PassMachineSettings() {
  // Each dynamic_cast is checked on its own, so only the classes the active exporter belongs to
  // receive their fields.
  if (auto* excel = dynamic_cast<TExportExcel*>(converter_->ExportPlugin()))
    excel->AllowSubdirs = machine_.AllowSubdirs;
  if (auto* wpcs = dynamic_cast<TExportWPCS*>(converter_->ExportPlugin())) {
    wpcs->WriteJobFile = !machine_.NoJobFile;
    wpcs->KeyDeleteStart = machine_.JobkeyDeleteStart;
    wpcs->Utf8 = machine_.WpcsUtf8;
    wpcs->DirectFontAssign = machine_.DirectFontAssign;
    // The top-window setting is passed for every variant except Cdp.
    if (wpcs->Variant() != TExportWPCS::TVariant::Cdp)
      wpcs->SetTopWinFromMachine(machine_.TopWinBeyond14x);
  }
  if (auto* cswin = dynamic_cast<TExportCSWin*>(converter_->ExportPlugin()))
    cswin->AllowSubdirs = machine_.AllowSubdirs;
  if (auto* cayman = dynamic_cast<TExportCayCom*>(converter_->ExportPlugin()))
    cayman->AllowSlit = machine_.AllowSlit;
  auto* kappa = dynamic_cast<TKappaExport*>(converter_->ExportPlugin());
  if (!kappa) return;
  kappa->AllowSlit = machine_.AllowSlit;
  kappa->AllowSubdirs = machine_.AllowSubdirs;
  kappa->AllowCommaFNames = machine_.AllowCommaFNames;
  // CheckPositions comes from the scheme's print options; everything else here comes from the
  // machine.
  kappa->CheckPositions = printOptions_->CheckPositions;
  kappa->PSOptions.SetPartialStrip(machine_.PartialStrip);
  kappa->PSOptions.SetPartialGap(machine_.PartialGap);
  kappa->PSOptions.SetHalfStrip(machine_.HalfStrip);
  kappa->PSOptions.SetMinUsageLimit(machine_.MinUsageLimit);
}

void TAppTasks::ApplyHandlerOptions() {
  TConverter& c = *converter_;
  // Both preview handlers are cleared first and set again only with a window and its hook, so
  // without a window they stay unset.
  const bool windowed = Interactive && Hooks.ShowWirePreview;
  c.OnBeforeWriteWire = nullptr;
  c.OnWireRead = nullptr;
  if (windowed && setup_.ViewPreWrite)
    c.OnBeforeWriteWire = [this](TConverter&, TImportWire& wire) { return Preview(wire); };
  if (windowed && setup_.ViewPostRead)
    c.OnWireRead = [this](TConverter&, TImportWire& wire) { return Preview(wire); };
  // Without a window an unknown contact is only logged and a font key is not asked for.
  contactTasks_->OnEditContact = Interactive ? Hooks.EditContact : nullptr;
  contactTasks_->OnAskFontAssignment = Interactive ? Hooks.AskFontAssignment : nullptr;
  // Dropping zero-length wires and accepting empty strips follow the machine copied in machine_.
  c.DropZeroLength = machine_.AutoDelWirelen0;
  c.AcceptEmptyStrip = machine_.AcceptEmptyStrip;

  auto* kappa = dynamic_cast<TKappaExport*>(c.ExportPlugin());
  if (!kappa) return;
  TKappaSinglewire& wire = kappa->DefaultWire();
  if (!printOptions_->UseStdLayout) {
    // The scheme's own print positions: the first text of each end at the
    // first distance, further texts a gap apart, the continuous text at its own.
    const int first = printOptions_->FirstDistance;
    // Example: FirstDistance 10 and TextGap 5 give 10 for the first text at both ends, 15 for the
    // second and 20 for the third.
    const int gap = printOptions_->TextGap;
    const std::pair<TFieldId, int> distances[] = {
        {TFieldId::DISTSIDE1, first},           {TFieldId::DISTSIDE2, first},
        {TFieldId::DIST2SIDE1, first + gap},    {TFieldId::DIST2SIDE2, first + gap},
        {TFieldId::DIST3SIDE1, first + 2 * gap}, {TFieldId::DIST3SIDE2, first + 2 * gap},
        {TFieldId::DISTCONTINOUS, printOptions_->ContinuousDistance}};
    // Each distance is stored as text in the exporter's default wire.
    for (const auto& [field, value] : distances) wire.SetAsString(field, std::to_string(value));
  }
  // The pre-device values are copied whether or not the standard layout is used.
  wire.PreActive = static_cast<uint8_t>(machine_.PreDevType);
  wire.PreFeedback = static_cast<uint8_t>(machine_.PreAnswerPulse);
  wire.PreDistance = machine_.PreDevDist;
  wire.PrePulseTime = machine_.PrePulseLen;
  wire.PreWaitTime = machine_.PreWaitTime;
}

// ---------------------------------------------------------------------------
// Conversion set-up: the filter chain

void TAppTasks::SetConverterFilters() {
  TConverter& c = *converter_;
  TFieldMap& map = c.FieldMap();

  // The split filter is installed first, because its result decides whether the list filter after
  // the default filters has to sort by material number.
  const bool implicitMaterialSplit = InstallSplitFilter();
  // Each stage filter comes from the field map; a class of the wrong kind throws out of this
  // method.
  c.SetListAfterReadFilter(CreateStageFilter<TWirelistFilter>(map, fsListAfterReading));
  std::unique_ptr<TWirelistFilter> afterDefault =
      CreateStageFilter<TWirelistFilter>(map, fsListAfterDefaultFilters);
  // A scheme's own split keeps the order of the source.
  if (implicitMaterialSplit && !SchemeNamesFilter(map, "TFilterWireSortMaterialNo")) {
    // The scheme's own filter for this stage, if any, runs inside the wrapper before the sort.
    afterDefault = std::make_unique<TImplicitMaterialSort>(std::move(afterDefault));
    LogWarn(kFiltersSource, "Wpcs: Implizit Kabelfilter OnMaterialchange gesetzt");
  }
  c.SetListAfterDefaultFilter(std::move(afterDefault));
  c.SetListBeforeWriteFilter(CreateStageFilter<TWirelistFilter>(map, fsListBeforeWriting));
  c.SetWireAfterReadFilter(CreateStageFilter<TWireFilter>(map, fsWireAfterReading));
  c.SetWireAfterDefaultFilter(CreateStageFilter<TWireFilter>(map, fsWireAfterDefaultFilters));
  c.SetWireBeforeWriteFilter(CreateStageFilter<TWireFilter>(map, fsWireBeforeWriting));
  c.SetMaterialFilter(CreateStageFilter<TWireFilter>(map, fsMaterialRules));

  TDBKeyvalueListInventory& lists = *DataManager().KeyValueListInventory;
  // The colour filter loads the substitution lists each time the chain is built.
  auto colors = std::make_unique<TFiltColors>();
  colors->LoadLists(lists);
  c.SetColorFilter(std::move(colors));
  PrepareSubstitutions(map, lists, CreateColumnValuesFilter);

  // The text layout comes last; it reads machine_ and the print options that the scheme may have
  // changed.
  InstallTextLayout();
}

void TAppTasks::SchemeLoaded() {
  // The scheme's print options decide the position check and the print
  // positions, so what depends on them is set again now that they are known.
  SetConverterFilters();
  PassMachineSettings();
  ApplyHandlerOptions();
}

bool TAppTasks::InstallSplitFilter() {
  TConverter& c = *converter_;
  const bool wpcsAlpha = IsWpcsAlpha(c.ExportPlugin());
  // A split filter named by the scheme takes precedence over both implicit ones.
  std::unique_ptr<TDetectSplitFilter> split = CreateStageFilter<TDetectSplitFilter>(c.FieldMap(), fsSplit);
  bool implicitMaterialSplit = false;
  // Without one, TExportWPCSAlpha gets a split on material change and the method returns true;
  // otherwise a positive maxSequence_ gives a split on list maximum; otherwise there is no split
  // filter.
  if (!split && wpcsAlpha) {
    split = std::make_unique<TSplitOnMaterialChange>();
    implicitMaterialSplit = true;
    LogWarn(kFiltersSource, "Wpcs: Implizit Splitfilter OnMaterialchange gesetzt");
  } else if (!split && maxSequence_ > 0) {
    split = std::make_unique<TSplitOnListMaximum>();
  }
  // Every list-maximum split, the scheme's own included, gets maxSequence_; under TExportWPCSAlpha
  // a value outside 1 to 100 becomes 50. Example: 0 or 150 gives 50 and 80 stays 80; other
  // exporters get 0 as it is.
  if (auto* maximum = dynamic_cast<TSplitOnListMaximum*>(split.get())) {
    int32_t limit = maxSequence_;
    if (wpcsAlpha && (limit < 1 || limit > 100)) limit = 50;
    maximum->SetMaximum(limit);
  }
  c.SetSplitFilter(std::move(split));
  return implicitMaterialSplit;
}

void TAppTasks::InstallTextLayout() {
  TConverter& c = *converter_;
  TDBMachines* machines = DataManager().Machines.get();
  TTextLayoutMachine machine;
  // The encoder step is read only when a machine record is current; otherwise the layout keeps
  // TTextLayoutMachine's default.
  if (machines && !machines->RecordSet().IsEmpty()) machine.EncoderStep = machines->EncoderStep();
  machine.ArtNoIsPos = machine_.ArtNoIsPos;
  // A raw pointer from get(): the data manager keeps ownership of the font module.
  machine.FontAssignments = DataManager().FontSettings.get();
  // No layout for the plug-in: the wires keep the texts and distances they have.
  c.SetTextLayout(CreateTextLayoutFor(c.ExportPlugin(), *printOptions_, machine));
}

// ---------------------------------------------------------------------------
// The windowed start: the scheme dialog

uint8_t TAppTasks::CallTableDesigner() {
  TConverter& c = *converter_;
  TImportPlugin* plugin = c.ImportPlugin();
  // No import plug-in means no source file was set: this is reported and the start is stopped.
  if (!plugin) {
    ErrorSystem().DisplayMessageN(kMsgSelectFileFirst, std::string(), this);
    return rcStop;
  }
  TDBConvertSchemes& schemes = *DataManager().ConvertSchemes;
  TFieldMap& map = c.FieldMap();
  TImportList* listTemplate = c.ExportPlugin() ? c.ExportPlugin()->ListTemplate.get() : nullptr;
  std::string schemeName;
  int32_t headerRow = -1;
  // LoadScheme is handed schemeName, headerRow and the map to fill, and its result is kept in
  // maxSequence_ for the split filter.
  maxSequence_ = LoadScheme(*plugin, schemes, schemeName, headerRow, listTemplate, printOptions_.get(), map);
  // The dialog shows the table under the header row of the recognised scheme.
  if (headerRow >= 0) plugin->SetHeaderRow(headerRow);
  // No hook, or a refused dialog, clears the map and stops the start; the table is not put back as
  // it was.
  if (!Hooks.ShowSchemeDialog || !Hooks.ShowSchemeDialog(*this, schemeName, maxSequence_)) {
    map.Clear();
    LogWarn("TAppTasks.CallTableDesigner", "Abbruch im \"Designer\", Tabellenzustand nicht restauriert");
    return rcStop;
  }
  // The header row the map holds after the dialog is applied only when it differs from the
  // plug-in's.
  if (map.HeaderRow >= 0 && map.HeaderRow != plugin->GetHeaderRow()) plugin->SetHeaderRow(map.HeaderRow);
  UpdateHeaderHash(map, *plugin);
  // The scheme is saved under the name the dialog left, with the column count and both formats,
  // before SchemeLoaded rebuilds the chain.
  schemes.SaveColumnMapAs(schemeName, plugin->GetColumnCount(),
                          c.ExportPlugin() ? c.ExportPlugin()->GetFormat() : std::string(),
                          plugin->GetFormat(), maxSequence_, listTemplate, printOptions_.get(), map);
  SchemeLoaded();
  return rcGoOn;
}

// ---------------------------------------------------------------------------
// Actions

std::string TAppTasks::SaveSchemesDb() {
  // The archive goes to the current user's desktop; without a desktop folder it throws before the
  // database is touched.
  const std::string desktop = GetSpecialFolder(fsCurrentUser, fkDesktop, "", true);
  if (desktop.empty()) throw std::runtime_error("Desktop folder not available for the archive");
  const std::string target = desktop + ArchiveFileName(std::chrono::system_clock::now());
  TDBSQLiteConnection* connection = DataManager().Connection();
  // The database is disconnected while the data directory is archived and reconnected on both
  // paths, so an archiving error leaves it reconnected before the error is rethrown.
  if (connection) connection->SetConnected(false);
  try {
    ArchiveDirectory(setup_.DataDir, target);
  } catch (...) {
    if (connection) connection->SetConnected(true);
    throw;
  }
  if (connection) connection->SetConnected(true);
  LogInfo(kSource, "Einstellungen gesichert: " + PathToText(target));
  return target;
}

std::string TAppTasks::DumpErrorList() {
  // Dots in the version become underscores, e.g. "3.2.1" gives "3_2_1", and the file is named
  // DataDir + program name + "_3_2_1_errors.txt".
  std::string version = ProductVersion();
  for (char& ch : version)
    if (ch == '.') ch = '_';
  const std::string file = setup_.DataDir + setup_.ProgramName() + "_" + version + "_errors.txt";
  std::vector<std::string> lines;
  ErrorSystem().ListMessages(lines);
  std::string text;
  // One registered message per line, each ending in CR LF.
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFileAtomic(file, text);
  return file;
}

bool TAppTasks::StartRemoteHelp() {
  // The first word is the program and the rest are its arguments, started in the program folder;
  // an empty command counts as not started.
  const std::vector<std::string> words = SplitCommandLine(setup_.RemoteHelpCommand);
  const bool started = !words.empty() &&
                       StartProgram(words[0], {words.begin() + 1, words.end()}, setup_.ProgramDir);
  if (!started) LogError(kSource, "Fernwartung nicht gestartet: " + setup_.RemoteHelpCommand);
  // Success or failure is shown as a message either way.
  ErrorSystem().DisplayMessageN(started ? kMsgRemoteHelpStarted : kMsgRemoteHelpFailed, std::string(), this);
  return started;
}

void TAppTasks::FirstRunSetup() {
  // Runs only on the first start after installation; the welcome message comes before the steps.
  if (!setup_.JustInstalled) return;
  ErrorSystem().DisplayMessageN(kMsgWelcome, std::string(), this);
  // The steps the command line shares; they clear JustInstalled, so an
  // interrupted dialog below does not bring the welcome back.
  RunFirstStartSteps();
  // The machine setup hook runs after the first-start steps have chosen a folder and a format.
  if (Hooks.EditMachineSetup) Hooks.EditMachineSetup();
  const std::string example = setup_.ExampleFile();
  try {
    // A missing example file is skipped without a message.
    if (FileIsPresent(example)) SetSourceFile(example);
  } catch (const std::exception& e) {
    // The set-up is done all the same; the example is only a convenience.
    LogWarn(kSource, std::string("Beispieldatei nicht geladen: ") + e.what());
  }
}

bool TAppTasks::RemoteHelpAvailable() const {
  // Available when the remote help command splits into at least one word.
  return !SplitCommandLine(setup_.RemoteHelpCommand).empty();
}

bool TAppTasks::TargetListExists() {
  try {
    TExportPlugin* exporter = converter_->ExportPlugin();
    const std::string baseDir = SelectedMachine().BaseDir;
    // A folder that is not there holds no list; looking must not create it.
    if (!exporter || baseDir.empty() || !DirectoryExists(baseDir)) return false;
    // TargetPath is set to the base folder only for the question and set back afterwards; when it
    // was empty, the value produced by SetTargetPath is kept instead.
    std::string restore = exporter->TargetPath;
    exporter->SetTargetPath(baseDir);
    if (restore.empty()) restore = exporter->TargetPath;
    // Asked under the name the list is written with (list names are upper case).
    const TImportList* list = converter_->WorkList();
    // Without a work list, the converter's target name is asked for.
    const bool exists = exporter->ListExists(list ? list->ListName() : converter_->TargetName());
    exporter->SetTargetPath(restore);
    return exists;
  } catch (...) {
    // Any exception counts as no list.
    return false;
  }
}

uint8_t TAppTasks::DialogResultToCode(int modalResult) {
  // mrOk and mrYes go on, mrCancel stops, mrAbort and mrNo skip, mrRetry retries, mrAll finishes,
  // and any other result accepts anyway.
  switch (modalResult) {
    case mrOk:
    case mrYes: return rcGoOn;
    case mrCancel: return rcStop;
    case mrAbort:
    case mrNo: return rcSkip;
    case mrRetry: return rcRetry;
    case mrAll: return rcFinish;
    default: return rcAcceptAnyway;
  }
}

void TAppTasks::SetLanguage(int languageId) {
  SelectWindowsLanguage(languageId);
  setup_.LanguageID = languageId;
  // The message asks for a restart so that every setting takes effect.
  ErrorSystem().DisplayMessageN(kMsgRestartProgram, std::string(), this);
}

// ---------------------------------------------------------------------------
// First start

bool TAppTasks::RunFirstStartSteps() {
  // Does nothing and returns false unless JustInstalled is set; otherwise the flag is cleared and
  // saved whether or not a machine was changed.
  if (!setup_.JustInstalled) return false;
  constexpr const char* kFirstStartSource = "TAppTasks.FirstStart";
  TDBMachines* machines = DataManager().Machines.get();
  // Only the current machine record is adjusted, and only when there is one.
  if (machines && !machines->RecordSet().IsEmpty()) {
    TRecordSet& set = machines->RecordSet();
    const std::string wpcsData =
        ReadRegistryValue("Software\\Komax\\DataPaths", "WPCS-Data", "HNX_WPCS_DATA").value_or("");
    std::string baseDir, exportClass;
    // Precedence: a value from ReadRegistryValue sets the folder and the TExportWPCSAlpha class;
    // otherwise setup_.KappaDir, when setup_.KappaFound is set, sets only the folder; otherwise
    // only the class TExportWPCSKappa is set.
    if (!wpcsData.empty()) {
      baseDir = wpcsData;
      exportClass = "TExportWPCSAlpha";
    } else if (setup_.KappaFound) {
      baseDir = setup_.KappaDir;
    } else {
      exportClass = "TExportWPCSKappa";
    }
    // A class this build can not create would leave the machine unusable.
    if (!exportClass.empty() && !ExportPlugins().Find(exportClass)) {
      LogWarn(kFirstStartSource, "Exportformat " + exportClass +
                                     " ist nicht Teil dieses Programms, die Maschine beh\xE4lt " +
                                     set.FieldByName("ExportClass").AsString());
      exportClass.clear();
    }
    // The record is edited and posted only when there is something to write, and machine_ is
    // refreshed from it.
    if (!baseDir.empty() || !exportClass.empty()) {
      set.Edit();
      if (!baseDir.empty())
        set.FieldByName("BaseDir").SetAsString(IncludeTrailingPathDelimiter(baseDir));
      if (!exportClass.empty()) set.FieldByName("ExportClass").SetAsString(exportClass);
      set.Post();
      machine_ = SelectedMachine();
      LogInfo(kFirstStartSource, "Erster Start: Maschine \"" + machine_.MachineName +
                                     "\", Ausgabeverzeichnis " + machine_.BaseDir +
                                     ", Exportformat " + machine_.ExportClass);
    }
  }
  setup_.JustInstalled = false;
  // A failed save of the INI file is only logged; JustInstalled stays cleared in memory.
  try {
    setup_.Save();
  } catch (const std::exception& e) {
    LogError(kFirstStartSource, std::string("INI-Datei nicht gespeichert: ") + e.what());
  }
  return true;
}

// ---------------------------------------------------------------------------
// Command-line mode

int TAppTasks::NoGuiDisplay(const std::string& text, THnxMessageLevel level) {
  // Confirmations are answered No and every other level OK, so without a window a question never
  // gets its yes-action.
  const int answer = level == mlConfirmation ? mrNo : mrOk;
  std::string line = text;
  // Line breaks become spaces, so each message is one log line.
  for (char& ch : line)
    if (ch == '\r' || ch == '\n') ch = ' ';
  LogLevel(LogLevelOfMessageLevel(level), "TAppTasks.NoGui",
           "Meldung ohne Fenster, Antwort " + PhaseCodeAnswer(answer) + ": " + line);
  return answer;
}

namespace {

// The named values of -nogui, in the order the usage text gives them.
constexpr const char* kCommandLineParams[] = {"import", "schema",   "machine",
                                              "table",  "numtotal", "numbatch"};

}  // namespace

int TAppTasks::RunCommandLine() {
  // Exit code and failure text are reset on each call; handlers called during the run may still
  // change exitCode_.
  exitCode_ = ecSuccess;
  failureText_.clear();
  LogLevel(llAlways, kSource, "harnex is starting in non-gui mode");
  ReserveHeapForImport();
  // The command-line handlers are installed before the first-start steps and the parameter checks.
  InstallCommandLineHandlers();
  RunFirstStartSteps();
  WarnUnknownParameters();
  // The conversion starts only when every parameter check passed. StartConvert returns false only
  // for an invalid target name, which becomes ecInvalidTarget; a cancelled run sets its code
  // through OnProgress.
  if (CheckCommandLineParams() == ecSuccess && !StartConvert()) exitCode_ = ecInvalidTarget;
  return exitCode_;
}

void TAppTasks::ReserveHeapForImport() {
  // The whole list is in memory before a file is written: about ten times the
  // bytes of its file, most of it small texts from the heap.
  const std::optional<std::string> import = GetParamValue("import");
  struct stat st;
  // Nothing is reserved for a missing or empty -import value, or for a path that cannot be read or
  // is no regular file.
  if (!import || import->empty() || ::stat(import->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  constexpr uint64_t kMin = uint64_t{64} << 20, kMax = uint64_t{1} << 30;
  // Ten times the file size, clamped to the range 64 MiB to 1 GiB. Example: a 2 MiB file gives 64
  // MiB, a 20 MiB file 200 MiB, and a 500 MiB file 1 GiB.
  const uint64_t bytes = std::clamp<uint64_t>(static_cast<uint64_t>(st.st_size) * 10, kMin, kMax);
  // Logged only when ReserveHugePageHeap reports success; shifting right by 20 gives the size in
  // MB.
  if (ReserveHugePageHeap(static_cast<size_t>(bytes)))
    LogDetail(kSource, "Heap of " + std::to_string(bytes >> 20) + " MB advised for huge pages");
}

int TAppTasks::FailCommandLine(std::string_view source, const std::string& text, int code) {
  LogError(source, text);
  failureText_ = text;
  // Returns the code it stores, so callers can return it directly.
  return exitCode_ = code;
}

void TAppTasks::WarnUnknownParameters() {
  std::string known;
  // The list of known names, such as "-import, -schema", goes into each warning.
  for (const char* name : kCommandLineParams) {
    if (!known.empty()) known += ", ";
    known += std::string("-") + name;
  }
  const std::vector<std::string>& args = CommandLineArgs();
  // The first argument is "-nogui" itself.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool isKnown = false;
    // A name starts with - or /; anything else, a bare value included, is unknown.
    if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
      const size_t equals = arg.find('=');
      // The name lies between the sign and the equals sign. Example: "-numtotal=20" has '=' at 9,
      // so substr(1, 8) gives "numtotal"; "/machine", which has no '=', takes the rest of the
      // argument.
      const std::string name = arg.substr(1, equals == std::string::npos ? equals : equals - 1);
      for (const char* param : kCommandLineParams) isKnown = isKnown || SameText(name, param);
    }
    // Unknown arguments only warn, one message each, and never stop the run.
    if (!isKnown) ErrorSystem().DisplayMessageFmtN(kMsgUnknownParameter, {arg, known}, this);
  }
}

int TAppTasks::CheckCommandLineParams() {
  constexpr const char* kParamsSource = "TAppTasks.CheckNoGuiParams";
  // -machine is optional: a name that is not found ends the run with ecMachineNotFound, and
  // without the parameter the current machine is used.
  if (const std::optional<std::string> machine = GetParamValue("machine")) {
    if (!SelectMachine(*machine))
      return FailCommandLine(kParamsSource, "Chosen machine not found: " + *machine,
                             ecMachineNotFound);
  }
  machine_ = SelectedMachine();
  LogInfo(kSource, "Using machine: " + machine_.MachineName);

  const std::optional<std::string> import = GetParamValue("import");
  if (!import || import->empty())
    return FailCommandLine(kParamsSource, "Missing importfile.", ecImportFile);
  if (!FileIsPresent(*import))
    return FailCommandLine(kParamsSource, "Given importfile not found: " + *import, ecImportFile);
  // The table index defaults to 0. The parameter counts from 1: "2" gives index 1 and "1" gives 0,
  // while 0 or a negative number stays as given; CommandLineCheckStart refuses a negative index.
  tableIndex_ = 0;
  if (const std::optional<std::string> table = GetParamValue("table")) {
    int value = 0;
    if (!TryStrToInt(*table, value))
      return FailCommandLine("TAppTasks.CheckConvertParams", "Incorrect tableindex: " + *table,
                             ecTableIndex);
    tableIndex_ = value > 0 ? value - 1 : value;
  }
  // Source and export format are set only after the file and table checks have passed.
  converter_->SetSourceFile(*import);
  converter_->SetExportFormat(TargetNameOf(*import), machine_.ExportClass, false);
  LogInfo(kSource, "Using importfile: " + PathToText(*import));

  const std::optional<std::string> schema = GetParamValue("schema");
  // The scheme is only named here; CommandLineCheckStart looks it up when the conversion starts.
  if (!schema || schema->empty())
    return FailCommandLine(kParamsSource, "Missing schema.", ecSchemeMissing);
  schemeName_ = *schema;

  const std::optional<std::string> total = GetParamValue("numtotal");
  const std::optional<std::string> batch = GetParamValue("numbatch");
  // Either one alone: the other one is 1.
  if ((total || batch) && !SetProdValues(total.value_or("1"), batch.value_or("1"), std::string())) {
    // SetProdValues leaves NumPieces at the refused value, so a value below 1 means the pieces
    // failed and anything else means the batch size failed.
    const int32_t failed = NumPieces < 1 ? kMsgInvalidPieces : kMsgInvalidBatchSize;
    failureText_ = Translate(ErrorSystem().GetMessage(failed).text);
    return exitCode_ = ecProdValues;
  }
  // ecSuccess when every check passed.
  return exitCode_;
}

uint8_t TAppTasks::CommandLineCheckStart(TImportPlugin* plugin, TFieldMap& map, TExportPlugin* exporter) {
  constexpr const char* kCheckSource = "TAppTasks.CheckConvertParams";
  // Checked against the file's actual table count; a failure stops the conversion with
  // ecTableIndex.
  if (!plugin || tableIndex_ < 0 || tableIndex_ >= plugin->GetTableCount()) {
    FailCommandLine(kCheckSource, "Incorrect tableindex: " + std::to_string(tableIndex_),
                    ecTableIndex);
    return rcStop;
  }
  plugin->SetActiveTable(plugin->GetTableName(tableIndex_));
  std::string name = schemeName_;
  int32_t headerRow = -1;
  try {
    maxSequence_ = LoadScheme(*plugin, *DataManager().ConvertSchemes, name, headerRow,
                              exporter ? exporter->ListTemplate.get() : nullptr, printOptions_.get(), map);
  } catch (const std::runtime_error& e) {
    // Only an exception whose text is the translated scheme-not-available message means an unknown
    // scheme; any other runtime_error is rethrown.
    if (std::string(e.what()) != Translate("The selected scheme is not available!")) throw;
    FailCommandLine(kCheckSource, "Chosen schema not found: " + schemeName_, ecSchemeNotFound);
    return rcStop;
  }
  // The header row comes from the loaded map without a comparison.
  plugin->SetHeaderRow(map.HeaderRow);
  SchemeLoaded();
  return rcGoOn;
}

std::string TAppTasks::CommandLineSummary(int exitCode) const {
  // Texts in Windows-1252 become UTF-8; paths are UTF-8 already.
  std::string line = "hnx: ";
  // Statistics only after a conversion was started; wires read are rows minus empty rows, e.g. 120
  // rows with 4 empty give 116.
  if (converted_) {
    const TConvertStatistics& s = converter_->Statistics();
    line += std::to_string(s.RowsRead - s.EmptyRows) + " wires read, " +
            std::to_string(s.WrittenWires) + " written in " + std::to_string(s.WireLists) +
            " lists, " + std::to_string(s.SortedOut) + " sorted out, " + std::to_string(s.Errors) +
            " conversion errors, " + std::to_string(invalidWiresKept_) + " invalid wires kept, " +
            std::to_string(s.DroppedTexts) + " marking texts left out; ";
    if (const TExportPlugin* exporter = converter_->ExportPlugin())
      if (!exporter->TargetPath.empty()) line += "files in " + exporter->TargetPath + "; ";
  }
  line += "exit code " + std::to_string(exitCode);
  // The log file's name is added only when a log file exists and is active.
  if (LogFile() && LogFile()->Active()) line += "; log " + LogFile()->FileName();
  return line;
}

}  // namespace hnx

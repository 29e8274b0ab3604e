/*
 * Converts one source table into machine wire lists in three stages run by Run. ReadStage maps
 * each row through the field map into a wire on the work list. CheckStage passes each wire through
 * the check handlers and validation, and moves skipped wires to the leftover list. WriteStage cuts
 * the work list into lists with the split filter and hands each list to WriteList, which writes it
 * wire by wire through the export plug-in. SetImportFormat and SetExportFormat must run before
 * Run, and the On... handlers steer every loop through the result codes they answer.
 */
#include "conversion/convert_control.h"

#include <exception>
#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

// Runs once during static initialisation and registers the ten messages of unit 171 for this
// class; the bool only forces the lambda to run.
const bool kRegistered = [] {
  const TClassRef owner = ClassRef<TConverter>();
  THnxErrorSystem& errors = ErrorSystem();
  errors.RegisterMessage(171, 1, owner, "Plugin for this type of file could not be found!",
                         mlError);
  errors.RegisterMessage(171, 2, owner, "There is no table or sheet in file \r\n%s", mlError);
  errors.RegisterMessage(171, 3, owner,
                         "No \"handler\" for table select specified and number of tables > 1!",
                         mlError);
  errors.RegisterMessage(171, 4, owner, "You have to choose a table!", mlError);
  errors.RegisterMessage(
      171, 5, owner,
      "Conversion cannot be started!\r\n--> Source and target file given?\r\n--> Field assignment "
      "available?",
      mlError);
  errors.RegisterMessage(171, 6, owner,
                         "The following wire list already exists and is NOT overwritten:\r\n%0:s",
                         mlError);
  errors.RegisterMessage(
      171, 7, owner, "The following wire does exist and will not be overwritten:\r\n%s", mlError);
  errors.RegisterMessage(
      171, 8, owner,
      "The following wire is invalid and will not be adopted (article/position)\r\n%s/%d", mlError);
  errors.RegisterMessage(171, 9, owner, "Invalid data at conversion time (fieldname/row):\r\n%s/%d",
                         mlError);
  errors.RegisterMessage(171, 10, owner,
                         "The file holds binary data and can not be read as a \"%s\" file:\r\n%s",
                         mlError);
  return true;
}();

constexpr std::string_view kSetImportSource = "TConverter.SetImportFormat";

// Control bytes other than tab, line feed and carriage return: no text file.
bool HoldsBinaryData(std::string_view head) {
  // Example: a head "a\x01b" answers true at its second byte, while "a\tb\r\n" and an empty head
  // answer false.
  for (const char c : head) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 && b != '\t' && b != '\n' && b != '\r') return true;
  }
  return false;
}
constexpr std::string_view kRunSource = "TConverter.Run";

// Stop and finish end the read and check loops; skip moves on to the next row or wire.
bool EndsLoop(uint8_t code) {
  return code == rcStop || code == rcFinish;
}
// Used by the write stage: a list or wire answered skip or stop is not written.
bool SkipsOrStops(uint8_t code) {
  return code == rcSkip || code == rcStop;
}

// Number wires 1, 2, 3 ... when none of them carries a position number.
void NumberPositions(TImportList& list) {
  // One wire that already has a position leaves the whole list as it is. Example: three wires all
  // at -1 get 1, 2, 3, but if any wire holds 7, every wire keeps its number.
  for (const auto& wire : list)
    if (wire->PositionNo != -1) return;
  int32_t position = 0;
  for (const auto& wire : list) wire->PositionNo = ++position;
}

// Ends the checking pass in one sweep: wires marked as sorted out move to the
// leftover list, wires from cutFrom on are freed, the rest stay in order.
void CompactWorkList(TImportList& work, TImportList& leftover, const std::vector<bool>& sortedOut,
                     size_t cutFrom) {
  // With nothing sorted out and no cut, the list is left untouched. Example: 5 wires, sortedOut
  // {F,T,F,F,F}, cutFrom 3: wire 1 goes to leftover, wires 0 and 2 stay, and wires 3 and 4 stay in
  // the extracted vector.
  if (sortedOut.empty() && cutFrom >= static_cast<size_t>(work.Count())) return;
  TImportList::TWires wires = work.ExtractAll();
  for (size_t i = 0; i < wires.size() && i < cutFrom; ++i) {
    if (i < sortedOut.size() && sortedOut[i])
      leftover.AddWire(std::move(wires[i]));
    else
      work.AddWire(std::move(wires[i]));
  }
}

}  // namespace

TConverter::TConverter() : fieldMap_(std::make_unique<TFieldMap>()) {
  // A field conversion error found by the field map is logged at detail level, then handed to
  // ConversionError; its result code goes back to MapRow.
  mapEvents_.OnConvertError = [this](const TFieldMapping& mapping, const EFieldConvertError& error,
                                     std::string& value) {
    if (LogWanted(llDetail))
      LogDetailObj(this, mapping.SourceName + ": " + error.what() + " (\"" + value + "\")");
    return ConversionError(mapping, value);
  };
  mapEvents_.LogContext = this;
}

TConverter::~TConverter() = default;

// ---------------------------------------------------------------------------
// Set-up

void TConverter::SetImportFormat(const std::string& sourceFile, const std::string& className) {
  // An empty source name is ignored, and the previous plug-in and field map are kept.
  if (sourceFile.empty()) return;
  // The old plug-in and mapping are dropped before the new one is chosen, so a failure below
  // leaves no earlier format in place.
  importPlugin_.reset();
  fieldMap_->Clear();
  sourceFile_ = sourceFile;
  // Without a class name, the plug-in is chosen from the file; otherwise the named class is
  // created.
  importPlugin_ = className.empty() ? PluginControl().SelectImportPlugin(sourceFile)
                                    : PluginControl().CreateImportPlugin(className, sourceFile);
  if (!importPlugin_) {
    // A file named like a text format whose head holds control bytes is not
    // what its name says (a workbook or a program renamed to .csv).
    const std::string extension = ExtractFileExt(sourceFile);
    bool namedFormat = false;
    // namedFormat becomes true when any registered import class accepts the file's extension.
    for (const TImportPluginClass& c : ImportPlugins())
      namedFormat = namedFormat || (!extension.empty() && c.SupportsExtension(extension));
    // Only a source left to automatic selection is inspected, and the binary-data message comes
    // before the generic no-plug-in message.
    if (className.empty() && namedFormat &&
        HoldsBinaryData(ReadFileBytes(sourceFile, kImportHeadSize)))
      ErrorSystem().DisplayMessageFmtAbortN(kMsgBinaryData, {extension, sourceFile}, this);
    ErrorSystem().DisplayMessageAbortN(kMsgNoImportPlugin, std::string(), this);
  }
  // A source that cannot be read as a table is not kept: a later run reports
  // that it cannot start instead of converting nothing.
  try {
    TImportPlugin& plugin = *importPlugin_;
    if (LogWanted(llDetail))
      LogDetail(kSetImportSource,
                "Datei: " + PathToText(sourceFile) + "\r" + "Format: " + plugin.GetFormat());
    if (plugin.GetTableCount() < 1)
      ErrorSystem().DisplayMessageFmtAbortN(kMsgNoTable, {PathToText(sourceFile)}, this);
    // The first table is made active before the handler is asked, so without a handler the
    // conversion reads table 0.
    plugin.SetActiveTable(plugin.GetTableName(0));
    // Without a handler, several tables only cause a log line and the first table is used.
    if (!OnTableSelect) {
      if (plugin.GetTableCount() > 1)
        LogError(kSetImportSource,
                 "Kein OnTableSelecthandler & mehr als eine Tabelle --> Entscheidungsprobleme...");
    } else if (!OnTableSelect(*this, plugin, *fieldMap_)) {
      ErrorSystem().DisplayMessageAbortN(kMsgChooseTable, std::string(), this);
    }
  } catch (...) {
    // On any failure the plug-in is dropped, so StartCheck later finds no import plug-in and
    // reports that the run cannot start.
    importPlugin_.reset();
    throw;
  }
}

void TConverter::SetExportFormat(const std::string& targetName, const std::string& className,
                                 bool append) {
  // The lists made by the previous export plug-in are released before that plug-in is.
  workList_.reset();
  leftoverList_.reset();
  exportPlugin_.reset();
  targetName_ = targetName;
  exportPlugin_ = PluginControl().CreateExportPlugin(className, targetName, append);
  NewLists();
}

void TConverter::NewLists() {
  // Both lists come from the export plug-in. Run calls this again, so each run starts with empty
  // lists and the work list named after the target with index 0.
  workList_ = exportPlugin_->CreateList();
  leftoverList_ = exportPlugin_->CreateList();
  workList_->SetListName(targetName_);
  workList_->SetBaseName(targetName_);
  workList_->ListIndex = 0;
}

// Each setter takes ownership and replaces the earlier filter. Passing null removes that step,
// because every filter is tested before use.
void TConverter::SetSplitFilter(std::unique_ptr<TDetectSplitFilter> filter) {
  splitFilter_ = std::move(filter);
}
void TConverter::SetListAfterReadFilter(std::unique_ptr<TWirelistFilter> filter) {
  listAfterRead_ = std::move(filter);
}
void TConverter::SetListAfterDefaultFilter(std::unique_ptr<TWirelistFilter> filter) {
  listAfterDefault_ = std::move(filter);
}
void TConverter::SetListBeforeWriteFilter(std::unique_ptr<TWirelistFilter> filter) {
  listBeforeWrite_ = std::move(filter);
}
void TConverter::SetWireAfterReadFilter(std::unique_ptr<TWireFilter> filter) {
  wireAfterRead_ = std::move(filter);
}
void TConverter::SetWireAfterDefaultFilter(std::unique_ptr<TWireFilter> filter) {
  wireAfterDefault_ = std::move(filter);
}
void TConverter::SetWireBeforeWriteFilter(std::unique_ptr<TWireFilter> filter) {
  wireBeforeWrite_ = std::move(filter);
}
void TConverter::SetMaterialFilter(std::unique_ptr<TWireFilter> filter) {
  materialFilter_ = std::move(filter);
}
void TConverter::SetColorFilter(std::unique_ptr<TWireFilter> filter) {
  colorFilter_ = std::move(filter);
}
void TConverter::SetTextLayout(std::unique_ptr<TTextLayoutFilter> filter) {
  textLayout_ = std::move(filter);
}

// ---------------------------------------------------------------------------
// Run

uint8_t TConverter::Run() {
  // A stop answered by OnCheckStart ends the run before the statistics are reset or any list is
  // created.
  if (StartCheck() == rcStop) return rcStop;
  const TLogBatch logBatch;  // a Detail line per wire: written in large pieces
  bool cancelled = false;
  try {
    ResetStatistics();
    Progress();
    NewLists();
    exportPlugin_->StartRun();
    // The source-value handler is copied into the map events on every run, so a handler set after
    // construction still takes effect.
    mapEvents_.OnSourceValue = OnSourceValue;
    fieldMap_->PrepareConversion(*importPlugin_);

    // The stages run in order and each runs only when the previous one did not stop. A finish ends
    // only its own stage, so the later stages still run.
    cancelled = ReadStage() == rcStop;
    if (!cancelled) cancelled = CheckStage() == rcStop;
    if (!cancelled) cancelled = WriteStage() == rcStop;
    // Also after a stop: the lists finished before it stay written, durable.
    exportPlugin_->EndRun();

    statistics_.Phase = cancelled ? cpCancelled : cpFinished;
    if (LogWanted(llInfo))
      LogInfo(kRunSource, "Konvertierung " + std::string(cancelled ? "abgebrochen" : "beendet") +
                              ": " + std::to_string(statistics_.RowsRead) + " Zeilen, " +
                              std::to_string(statistics_.WrittenWires) + " Kabel in " +
                              std::to_string(statistics_.WireLists) + " Listen");
    Progress();
  } catch (...) {
    // The lists finished before the error stay written, as after a stop; a
    // failure here is the same one again or less than the error in hand.
    try {
      exportPlugin_->EndRun();
    } catch (...) {
    }
    // Logs the error and reports the cancelled phase before the exception is passed on to the
    // caller.
    Cancelled(std::current_exception());
    throw;
  }
  // The stop request is cleared so the next run does not stop at once.
  stopRequested_ = false;
  return cancelled ? uint8_t{rcStop} : uint8_t{rcGoOn};
}

uint8_t TConverter::StartCheck() {
  uint8_t code = rcGoOn;
  // OnCheckStart is asked only when the field map is still empty, which lets it load a scheme.
  if (sourceFile_.empty() || targetName_.empty()) {
    code = rcNotReady;
  } else {
    if (fieldMap_->Empty() && OnCheckStart) {
      code = OnCheckStart(*this, importPlugin_.get(), *fieldMap_, exportPlugin_.get());
      if (code == rcStop) return rcStop;
    }
    // Even after the handler, an empty map or a missing plug-in makes the run not ready.
    if (fieldMap_->Empty() || !importPlugin_ || !exportPlugin_) code = rcNotReady;
  }
  if (code == rcNotReady) ErrorSystem().DisplayMessageAbortN(kMsgCannotStart, std::string(), this);
  return code;
}

void TConverter::ResetStatistics() {
  statistics_ = TConvertStatistics();
  // Both counts start at the plug-in's data row count; the read stage refreshes RowCount as it
  // goes.
  statistics_.TotalRecords = importPlugin_->DataRowCount;
  statistics_.RowCount = importPlugin_->DataRowCount;
}

void TConverter::Progress() {
  if (OnProgress) OnProgress(*this, statistics_);
}

// Called from Run's catch path. Every step is wrapped because an escaping exception from a
// noexcept function would terminate instead of letting Run rethrow the original error. SilentAbort
// is logged as info, everything else as an error.
void TConverter::Cancelled(const std::exception_ptr& error) noexcept {
  try {
    try {
      std::rethrow_exception(error);
    } catch (const SilentAbort&) {
      LogInfo(kRunSource, "Konvertierung abgebrochen");
    } catch (const std::exception& e) {
      LogError(kRunSource, std::string("Konvertierung abgebrochen: ") + e.what());
    } catch (...) {
      LogError(kRunSource, "Konvertierung abgebrochen: unbekannter Fehler");
    }
  } catch (...) {
  }
  statistics_.Phase = cpCancelled;
  stopRequested_ = false;
  try {
    Progress();
  } catch (...) {
    try {
      LogError(kRunSource, "Fortschrittsanzeige nach Abbruch fehlgeschlagen");
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------
// Read stage

bool TConverter::RowIsEmpty() {
  TImportPlugin& plugin = *importPlugin_;
  const int count = plugin.GetColumnCount();
  // A row counts as empty when every column value is empty; a table with zero columns makes every
  // row empty.
  for (int i = 0; i < count; ++i)
    if (!plugin.GetValue(i).empty()) return false;
  return true;
}

uint8_t TConverter::ConversionError(const TFieldMapping& mapping, std::string& value) {
  // Every conversion error is counted, even when the handler repairs the value.
  ++statistics_.Errors;
  if (OnConvertError)
    return OnConvertError(*this, *importPlugin_, mapping.SourceName, mapping.ColumnIndex, value);
  ErrorSystem().DisplayMessageFmtAbortN(
      kMsgInvalidData, {mapping.SourceName, static_cast<int64_t>(importPlugin_->CurrentRow)}, this);
}

uint8_t TConverter::ReadStage() {
  TImportPlugin& plugin = *importPlugin_;
  TImportList& work = *workList_;
  plugin.First();
  uint8_t code = rcGoOn;
  // Reads until the data ends or a code stops or finishes; a skip continues with the next row.
  while (!plugin.Eof() && !EndsLoop(code)) {
    // A new wire is made for every row. A wire that is not added is discarded at the end of the
    // iteration.
    std::unique_ptr<TImportWire> wire = work.NewWire(DropZeroLength, AcceptEmptyStrip);
    wire->SourceRow = plugin.CurrentRow;
    if (RowIsEmpty()) {
      ++statistics_.EmptyRows;
      code = rcSkip;
    } else {
      code = fieldMap_->MapRow(plugin, *wire, mapEvents_);
    }
    if (IsContinuing(code)) {
      // ValidWires counts wires with a length, or with a zero length that is allowed, before
      // OnWireRead is asked. AcceptedWires counts only wires with a positive length that were
      // actually added.
      if (wire->CutLength > 0 || wire->AllowZeroLength) ++statistics_.ValidWires;
      code = OnWireRead ? OnWireRead(*this, *wire) : uint8_t{rcGoOn};
    }
    if (IsContinuing(code)) {
      // Filter order: colour, then material, then the after-read filter.
      if (colorFilter_) colorFilter_->Execute(*wire);
      if (materialFilter_) materialFilter_->Execute(*wire);
      if (wireAfterRead_) wireAfterRead_->Execute(*wire);
      // The length is taken before the move because wire is empty afterwards.
      const bool hasLength = wire->CutLength > 0;
      work.AddWire(std::move(wire));
      if (hasLength) ++statistics_.AcceptedWires;
    }
    plugin.Next();
    statistics_.Phase = cpReading;
    // Example: with header row 0 and the plug-in at row 5 after Next, RowsRead is 5 - 0 - 1 = 4.
    statistics_.RowsRead = plugin.CurrentRow - plugin.GetHeaderRow() - 1;
    statistics_.RowCount = plugin.DataRowCount;
    Progress();
    // A stop request takes effect only after the current row is finished.
    if (stopRequested_) code = rcStop;
  }
  // The list filter is skipped after a stop, but numbering is still applied to the wires already
  // read.
  if (code != rcStop && listAfterRead_) listAfterRead_->Execute(work);
  NumberPositions(work);
  return code;
}

// ---------------------------------------------------------------------------
// Check stage

void TConverter::TranslatePrintTexts(TImportWire& wire) {
  // An entry that does not exist holds no text; it is only created when the
  // translation gives one.
  for (const TPrintIndex place : {piSide1, piSide2, piContinuous}) {
    const int index = wire.PrintIndex(place);
    const bool present = wire.FindPrintEntry(index) != nullptr;
    std::string text = present ? wire.GetText(index) : std::string();
    // The handler receives the existing text, or an empty one, by reference and may replace it.
    OnPrintText(text);
    if (present || !text.empty()) wire.SetText(index, text);
  }
}

void TConverter::LayOutTexts(TImportWire& wire) {
  // A layout clears what does not fit; a text that was there before and is
  // gone afterwards is a text the machine will not print.
  // The copies go to slots kept from wire to wire, whose strings keep their room.
  static thread_local std::vector<std::pair<int, std::string>> slots;
  size_t count = 0;
  for (int i = 0; i < wire.PrintEntryCount(); ++i) {
    const TRecWirePrinting* entry = wire.PrintEntries().Items(i);
    // Null and empty entries are skipped, so only texts present before the layout are checked
    // afterwards.
    if (!entry || entry->Text.empty()) continue;
    // Slots only grow; count marks how many of them this wire uses.
    if (count == slots.size()) slots.emplace_back();
    slots[count].first = i;
    slots[count].second.assign(entry->Text);
    ++count;
  }
  textLayout_->Execute(wire);
  for (size_t slot = 0; slot < count; ++slot) {
    const auto& [index, text] = slots[slot];
    const TRecWirePrinting* entry = wire.FindPrintEntry(index);
    // A text that is still present, even if the layout changed it, counts as fitting. Only cleared
    // or missing entries are counted as dropped.
    if (entry && !entry->Text.empty()) continue;
    ++statistics_.DroppedTexts;
    LogWarn(kRunSource, "Drucktext passt nicht auf das Kabel und wird nicht gedruckt: Kabel " +
                            wire.ArticleNo() + "/" + std::to_string(wire.PositionNo) +
                            ", L\xE4nge " + FloatToStr(wire.CutLength) + ", Text \"" + text +
                            "\"");
  }
}

uint8_t TConverter::ValidateWire(TImportWire& wire, uint8_t code) {
  // Loops while the wire is invalid. If the wire is valid on the first try, the incoming code is
  // returned unchanged.
  while (!wire.PrepareForExport()) {
    if (!OnInvalidWire)
      ErrorSystem().DisplayMessageFmtAbortN(
          kMsgInvalidWire, {wire.ArticleNo(), static_cast<int64_t>(wire.PositionNo)}, this);
    code = OnInvalidWire(*this, wire);
    // Every answer other than retry, such as skip or stop, is returned as it is.
    if (code != rcRetry) return code;
    // Asked again: a wire that is valid now goes on.
    code = rcGoOn;
  }
  return code;
}

uint8_t TConverter::CheckStage() {
  TImportList& work = *workList_;
  uint8_t code = rcGoOn;
  // Sorted-out wires stay in place until the pass ends and leave the list in
  // one sweep; index counts them, the statistics do not.
  std::vector<bool> sortedOut;
  int index = 0;
  int removed = 0;
  try {
    // A code that is neither skip nor continuing, and does not end the loop, leaves index
    // unchanged, so the same wire goes through the handlers again.
    while (index < work.Count() && !EndsLoop(code)) {
      TImportWire& wire = *work.Items(index);
      code = OnWireCheck ? OnWireCheck(*this, wire) : uint8_t{rcGoOn};
      if (IsContinuing(code) && OnContactCheck) code = OnContactCheck(*this, wire);
      if (IsContinuing(code) && OnFontSetCheck) code = OnFontSetCheck(*this, wire);
      if (IsContinuing(code) && OnPrintText) TranslatePrintTexts(wire);
      if (IsContinuing(code)) code = ValidateWire(wire, code);

      if (code == rcSkip) {
        // sortedOut is sized to the list only on the first skip. It stays empty when nothing is
        // skipped, so CompactWorkList can return early.
        if (sortedOut.size() <= static_cast<size_t>(index))
          sortedOut.resize(static_cast<size_t>(work.Count()));
        sortedOut[static_cast<size_t>(index)] = true;
        ++removed;
        ++statistics_.SortedOut;
        if (LogWanted(llDetail))
          LogDetailObj(this, "Kabel aussortiert: " + wire.ArticleNo() + "/" +
                                 std::to_string(wire.PositionNo));
        ++index;
      } else if (IsContinuing(code)) {
        if (textLayout_) LayOutTexts(wire);
        if (wireAfterDefault_) wireAfterDefault_->Execute(wire);
        ++index;
      }
      statistics_.Phase = cpChecking;
      // Sorted-out wires are left out of both counts. Example: 10 wires, 2 skipped, index 6 gives
      // position 4 of 8.
      statistics_.CheckPos = index - removed;
      statistics_.CheckCount = work.Count() - removed;
      Progress();
      if (stopRequested_) code = rcStop;
    }
  } catch (...) {
    // On an error, the skipped wires still move to the leftover list and no wire is cut.
    CompactWorkList(work, *leftoverList_, sortedOut, static_cast<size_t>(work.Count()));
    throw;
  }
  CompactWorkList(work, *leftoverList_, sortedOut,
                  static_cast<size_t>(code == rcFinish ? index : work.Count()));
  if (code != rcStop && listAfterDefault_) listAfterDefault_->Execute(work);
  return code;
}

// ---------------------------------------------------------------------------
// Write stage

uint8_t TConverter::WriteStage() {
  TImportList& work = *workList_;
  // One split list is reused for every output list and takes the work list's properties.
  std::unique_ptr<TImportList> split = exportPlugin_->CreateList();
  // The split filter sees the work list before its wires are extracted.
  if (splitFilter_) splitFilter_->StartSplit(&work);
  split->AssignProperties(work);

  // Lists are cut from the front: the wires wait here, next is the front.
  TImportList::TWires pending = work.ExtractAll();
  size_t next = 0;
  // Wires not taken (after a stop or an error) go back to the work list.
  auto restore = [&] {
    for (; next < pending.size(); ++next) work.AddWire(std::move(pending[next]));
  };

  uint8_t code = rcGoOn;
  int32_t listCounter = 0;
  try {
    while (next < pending.size() && (IsContinuing(code) || code == rcSkip)) {
      split->Clear();
      // Without a split filter, the list keeps the copied name and every pending wire goes into a
      // single list.
      if (splitFilter_) {
        split->SetListName(splitFilter_->NextListName());
        split->SetBaseName(targetName_);
        split->ListIndex = listCounter;
      }
      while (next < pending.size()) {
        // A new list never begins before an empty one: the pass must make progress.
        if (splitFilter_ && splitFilter_->Execute(*pending[next], *split) == 1 && !split->Empty())
          break;
        std::unique_ptr<TImportWire> wire = std::move(pending[next++]);
        // When DropZeroLength is set, zero-length wires are dropped here and never reach writing.
        if (wire->CutLength > 0 || !DropZeroLength) {
          TImportWire& added = *wire;
          split->AddWire(std::move(wire));
          // The filter runs through the reference taken before the wire was moved into the list.
          if (wireBeforeWrite_) wireBeforeWrite_->Execute(added);
        }
      }
      if (listBeforeWrite_) listBeforeWrite_->Execute(*split);
      // A list emptied by the filters is passed over without asking OnListReady, and code keeps
      // its previous value.
      if (split->Empty()) continue;

      code = OnListReady ? OnListReady(*this, *split) : uint8_t{rcGoOn};
      // A skipped list is not written; its wires go with the next Clear. A stop ends the outer
      // loop.
      if (SkipsOrStops(code)) continue;
      code = WriteList(*split);
      // Counts the lists handed to WriteList; it sets ListIndex of the next split list.
      ++listCounter;
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return code;
}

uint8_t TConverter::WriteList(TImportList& list) {
  TExportPlugin& plugin = *exportPlugin_;
  uint8_t code = rcGoOn;
  // Existence is checked only when not appending. A skip or stop here leaves the list unwritten,
  // but progress still advances by its wire count.
  if (!plugin.Append && plugin.ListExists(list.ListName())) {
    if (!OnListExists)
      ErrorSystem().DisplayMessageFmtAbortN(kMsgListExists, {list.ListName()}, this);
    code = OnListExists(*this, list);
  }
  if (SkipsOrStops(code)) {
    statistics_.Phase = cpWriting;
    statistics_.WriteMax = statistics_.ValidWires;
    statistics_.WriteProgress += list.Count();
    Progress();
    return code;
  }

  try {
    // A failure to start the list becomes a stop. The wire loop then does not run and the list is
    // cancelled below.
    plugin.WriteListData(list);
  } catch (const SilentAbort&) {
    code = rcStop;  // the plug-in has shown its message
  } catch (const std::exception& e) {
    LogErrorObj(this, "Liste \"" + list.ListName() + "\" nicht geschrieben: " + e.what());
    code = rcStop;
  } catch (...) {
    LogErrorObj(this, "Liste \"" + list.ListName() + "\" nicht geschrieben");
    code = rcStop;
  }

  const bool started = code != rcStop;
  bool wireLeftOut = false;  // "stop" answered before a wire was written
  int i = 0;
  // The statistics count what reached a machine file: the wires of a list
  // that is cancelled afterwards were never written.
  const int32_t writtenBefore = statistics_.WrittenWires;
  try {
    for (; i < list.Count() && code != rcStop; ++i) {
      TImportWire& wire = *list.Items(i);
      // Each wire starts from go-on, so a skip answered for the previous wire does not carry over.
      code = rcGoOn;
      if (plugin.WireExists(wire.ArticleNo())) {
        if (!OnWireExists)
          ErrorSystem().DisplayMessageFmtAbortN(kMsgWireExists, {wire.ArticleNo()}, this);
        code = OnWireExists(*this, wire);
      }
      if (!SkipsOrStops(code)) {
        if (OnBeforeWriteWire) code = OnBeforeWriteWire(*this, wire);
        if (!SkipsOrStops(code)) {
          plugin.WriteWireData(wire);
          ++statistics_.WrittenWires;
        }
      }
      // A stop answered for this wire marks the list as incomplete, so it is cancelled instead of
      // closed.
      if (code == rcStop) wireLeftOut = true;
      statistics_.Phase = cpWriting;
      statistics_.WriteMax = statistics_.ValidWires;
      ++statistics_.WriteProgress;
      Progress();
      // Example: 3 wires with a stop requested while the 2nd is written leaves i at 2, so the list
      // is cancelled. A request during the last wire leaves i at 3 and the list is closed.
      if (stopRequested_) code = rcStop;
    }
  } catch (...) {
    // The run ends with this error; the exporter must not be left with an
    // open list that a later run would find half written.
    statistics_.WrittenWires = writtenBefore;
    try {
      plugin.CancelList(list);
    } catch (const std::exception& e) {
      LogErrorObj(this, "Liste \"" + list.ListName() + "\" nicht verworfen: " + e.what());
    } catch (...) {
    }
    throw;
  }
  // A list whose writing stopped before its last wire must not reach the
  // machine as if it were complete.
  if (started && i == list.Count() && !wireLeftOut) {
    try {
      plugin.CloseList(list);
    } catch (...) {
      // A failed close takes back the wires counted for this list before the error is passed on.
      statistics_.WrittenWires = writtenBefore;
      throw;
    }
    // WireLists counts only lists that were closed.
    ++statistics_.WireLists;
  } else {
    // A cancelled list adds no written wires to the statistics.
    statistics_.WrittenWires = writtenBefore;
    plugin.CancelList(list);
  }
  return code;
}

}  // namespace hnx

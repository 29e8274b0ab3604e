// The conversion driver: reads the rows of a source table through an import
// plug-in, turns each row into a wire with the field map, checks the wires and
// hands them, cut into wire lists, to an export plug-in.
//
// The driver takes no decision that needs a user. Every decision point is an
// event whose handler answers a result code (TResultCode); an absent handler
// gives the default written beside it. The driver works with any set of
// handlers, including none.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/hnx_object.h"
#include "model/basetype.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"
#include "model/mappings.h"

namespace hnx {

// Message numbers of the driver (unit 171).
constexpr int32_t kMsgNoImportPlugin = 17101;
constexpr int32_t kMsgNoTable = 17102;
constexpr int32_t kMsgNoTableSelectHandler = 17103;  // registered, never shown
constexpr int32_t kMsgChooseTable = 17104;
constexpr int32_t kMsgCannotStart = 17105;
constexpr int32_t kMsgListExists = 17106;
constexpr int32_t kMsgWireExists = 17107;
constexpr int32_t kMsgInvalidWire = 17108;
constexpr int32_t kMsgInvalidData = 17109;

// Phase of a conversion as the statistics report it. 0, 5 and 6 are idle.
enum TConvertPhase : uint8_t {
  cpReset = 0,
  cpReading = 1,
  cpWriting = 2,
  cpChecking = 3,
  cpFinished = 5,
  cpCancelled = 6,
};

// Passed to every progress event; keeps the values of the last run until the
// next one starts.
struct TConvertStatistics {
  uint8_t Phase = cpReset;
  int32_t RowsRead = 0;       // rows read so far
  int32_t RowCount = 0;       // data rows of the source table
  int32_t WriteProgress = 0;  // wires the writer handled (written, skipped or refused)
  int32_t WriteMax = 0;       // = ValidWires
  int32_t CheckPos = 0;       // index of the wire being checked
  int32_t CheckCount = 0;     // wires in the work list
  int32_t TotalRecords = 0;   // data rows at the start
  int32_t EmptyRows = 0;      // rows in which every column is empty
  int32_t ValidWires = 0;     // wires read with a length or allowed without one
  int32_t AcceptedWires = 0;  // wires added to the work list with a length
  int32_t Errors = 0;         // conversion errors met while mapping (each attempt)
  int32_t SortedOut = 0;      // wires removed from the work list while checking
  int32_t WrittenWires = 0;
  int32_t WireLists = 0;  // lists passed to the writer
  // Marking texts the text layout left out because they do not fit on their
  // wire (each one is logged with its wire).
  int32_t DroppedTexts = 0;
};

class TConverter;

// Event signatures. Handlers that answer a code return a TResultCode value.
using TProgressEvent = std::function<void(TConverter&, const TConvertStatistics&)>;
using TCheckStartEvent =
    std::function<uint8_t(TConverter&, TImportPlugin*, TFieldMap&, TExportPlugin*)>;
using TTableSelectEvent = std::function<bool(TConverter&, TImportPlugin&, TFieldMap&)>;
using TTextEvent = std::function<void(std::string&)>;
using TConvertErrorEvent =
    std::function<uint8_t(TConverter&, TImportPlugin&, const std::string& sourceName,
                          int columnIndex, std::string& value)>;
using TWireEvent = std::function<uint8_t(TConverter&, TImportWire&)>;
using TListEvent = std::function<uint8_t(TConverter&, TImportList&)>;

class TConverter : public TObject {
 public:
  TConverter();
  ~TConverter() override;
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // --- Events (absent unless installed) ---------------------------------
  TProgressEvent OnProgress;
  // Asked when the field map is empty at the start; may load a scheme. 5 ends
  // the run silently.
  TCheckStartEvent OnCheckStart;
  // Asked by SetImportFormat; false aborts with message 17104.
  TTableSelectEvent OnTableSelect;
  // Translates every value read from the source.
  TTextEvent OnSourceValue;
  // A value that does not fit its field; without it message 17109 aborts.
  TConvertErrorEvent OnConvertError;
  TWireEvent OnWireRead;   // default 0
  TWireEvent OnWireCheck;  // default 0; then OnContactCheck, OnFontSetCheck
  TWireEvent OnContactCheck;
  TWireEvent OnFontSetCheck;
  // Translates the print texts side 1, side 2 and continuous while checking.
  TTextEvent OnPrintText;
  // A wire whose PrepareForExport fails; 1 asks again. Without it message 17108 aborts.
  TWireEvent OnInvalidWire;
  TListEvent OnListReady;  // default 0; 4 and 5 skip the list
  // The list exists at the target; without it message 17106 aborts.
  TListEvent OnListExists;
  // A wire of that article exists at the target; without it message 17107 aborts.
  TWireEvent OnWireExists;
  TWireEvent OnBeforeWriteWire;  // default 0

  // --- Set-up -------------------------------------------------------------
  // Chooses the import plug-in for a file (by class name when one is given,
  // else by extension and content) and selects its first table; clears the
  // field map. Nothing happens for an empty file name. Messages 17101, 17102,
  // 17104 end with the silent abort; the file name stays, the plug-in is
  // dropped, so a later Run reports that it cannot start.
  void SetImportFormat(const std::string& sourceFile, const std::string& className);
  void SetSourceFile(const std::string& sourceFile) { SetImportFormat(sourceFile, std::string()); }
  // Creates the export plug-in (message 16802 and the silent abort for an
  // unknown class) and a new work list and leftover list of its list class.
  void SetExportFormat(const std::string& targetName, const std::string& className, bool append);

  // --- The conversion ---------------------------------------------------------
  // Runs the read, check and write stages. Returns rcStop when the run was
  // cancelled (by OnCheckStart, a handler, Stop or a failed list write), else
  // rcGoOn. Missing start conditions show message 17105 and raise the silent
  // abort. Any exception that leaves a stage is logged, the phase becomes 6
  // (OnProgress fires) and the exception is raised again.
  uint8_t Run();
  // The running loops end at their next check; cleared at the end of every run.
  // Stop may be called from another thread than the one running the conversion.
  void Stop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

  // Wires without length are discarded when the lists are built.
  bool DropZeroLength = false;
  // Empty strip and pull-off texts count as 0.
  bool AcceptEmptyStrip = false;

  // --- State -------------------------------------------------------------------
  const std::string& SourceFile() const { return sourceFile_; }
  const std::string& TargetName() const { return targetName_; }
  TImportPlugin* ImportPlugin() const { return importPlugin_.get(); }
  TExportPlugin* ExportPlugin() const { return exportPlugin_.get(); }
  TImportList* WorkList() const { return workList_.get(); }
  // Wires sorted out while checking, until the next run.
  TImportList* LeftoverList() const { return leftoverList_.get(); }
  TFieldMap& FieldMap() { return *fieldMap_; }
  const TConvertStatistics& Statistics() const { return statistics_; }

  // --- Installed filters (owned; each setter frees the filter it replaces) -----
  void SetSplitFilter(std::unique_ptr<TDetectSplitFilter> filter);
  void SetListAfterReadFilter(std::unique_ptr<TWirelistFilter> filter);
  void SetListAfterDefaultFilter(std::unique_ptr<TWirelistFilter> filter);
  void SetListBeforeWriteFilter(std::unique_ptr<TWirelistFilter> filter);
  void SetWireAfterReadFilter(std::unique_ptr<TWireFilter> filter);
  void SetWireAfterDefaultFilter(std::unique_ptr<TWireFilter> filter);
  void SetWireBeforeWriteFilter(std::unique_ptr<TWireFilter> filter);
  void SetMaterialFilter(std::unique_ptr<TWireFilter> filter);
  void SetColorFilter(std::unique_ptr<TWireFilter> filter);
  void SetTextLayout(std::unique_ptr<TTextLayoutFilter> filter);

  TDetectSplitFilter* SplitFilter() const { return splitFilter_.get(); }
  TWirelistFilter* ListAfterReadFilter() const { return listAfterRead_.get(); }
  TWirelistFilter* ListAfterDefaultFilter() const { return listAfterDefault_.get(); }
  TWirelistFilter* ListBeforeWriteFilter() const { return listBeforeWrite_.get(); }
  TWireFilter* WireAfterReadFilter() const { return wireAfterRead_.get(); }
  TWireFilter* WireAfterDefaultFilter() const { return wireAfterDefault_.get(); }
  TWireFilter* WireBeforeWriteFilter() const { return wireBeforeWrite_.get(); }
  TWireFilter* MaterialFilter() const { return materialFilter_.get(); }
  TWireFilter* ColorFilter() const { return colorFilter_.get(); }
  TTextLayoutFilter* TextLayout() const { return textLayout_.get(); }

 private:
  uint8_t StartCheck();
  void ResetStatistics();
  void NewLists();
  void Progress();
  uint8_t ReadStage();
  uint8_t CheckStage();
  uint8_t WriteStage();
  uint8_t WriteList(TImportList& list);
  // The conversion-error step of the field mapping.
  uint8_t ConversionError(const TFieldMapping& mapping, std::string& value);
  bool RowIsEmpty();
  void TranslatePrintTexts(TImportWire& wire);
  // The text layout on the wire; texts it leaves out are counted and logged.
  void LayOutTexts(TImportWire& wire);
  // Asks OnInvalidWire while the wire is not ready for export.
  uint8_t ValidateWire(TImportWire& wire, uint8_t code);
  // Phase 6 after an exception left a stage; never throws.
  void Cancelled(const std::exception_ptr& error) noexcept;

  std::string sourceFile_;
  std::string targetName_;
  std::unique_ptr<TImportPlugin> importPlugin_;
  std::unique_ptr<TFieldMap> fieldMap_;
  // The lists and filters refer to the export plug-in: they go first.
  std::unique_ptr<TExportPlugin> exportPlugin_;
  std::unique_ptr<TImportList> workList_;
  std::unique_ptr<TImportList> leftoverList_;

  std::unique_ptr<TDetectSplitFilter> splitFilter_;
  std::unique_ptr<TWirelistFilter> listAfterRead_;
  std::unique_ptr<TWirelistFilter> listAfterDefault_;
  std::unique_ptr<TWirelistFilter> listBeforeWrite_;
  std::unique_ptr<TWireFilter> wireAfterRead_;
  std::unique_ptr<TWireFilter> wireAfterDefault_;
  std::unique_ptr<TWireFilter> wireBeforeWrite_;
  std::unique_ptr<TWireFilter> materialFilter_;
  std::unique_ptr<TWireFilter> colorFilter_;
  std::unique_ptr<TTextLayoutFilter> textLayout_;

  TConvertStatistics statistics_;
  TMapRowEvents mapEvents_;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace hnx

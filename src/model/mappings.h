// The field map: the in-memory form of one conversion scheme (column-to-field
// mappings, header row and hash, the eight filter stages), the recognition and
// loading of schemes for a source table, and the mapping of one source row
// into one wire.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/hnx_object.h"
#include "model/basetype.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

class TTextLayoutOptions;  // the print options of a scheme (print-text layouts)

// One column-to-field assignment.
class TFieldMapping {
 public:
  std::string SourceName;        // caption of the source column (short text)
  int32_t ColumnIndex = -1;      // 0-based source column; -1: found by caption
  std::string TargetName;        // a wire field identifier (short text)
  std::string SubstitutionList;  // name of a substitution list; empty: none
  // Substitutes a value before it is set; installed for a conversion, not stored.
  std::function<void(std::string& value)> OnConvertValue;

 private:
  friend class TFieldMap;
  // Resolved once per conversion (see TFieldMap::PrepareConversion).
  const std::type_info* resolvedWireClass_ = nullptr;
  TFieldId targetId_ = TFieldId::Unknown;
  int32_t resolvedColumn_ = -1;
  bool substituted_ = false;  // OnConvertValue points into a substitution filter of the map
};

// One filter stage: the filter's class name (empty: none) and its parameters.
struct TFilterDef {
  std::string ClassName;
  std::string Parameters;
  void Clear() {
    ClassName.clear();
    Parameters.clear();
  }
};

// The eight filter stages, in the order of the scheme's filter columns.
enum TFilterStage : int {
  fsListAfterReading = 0,
  fsListAfterDefaultFilters = 1,
  fsListBeforeWriting = 2,
  fsWireAfterReading = 3,
  fsWireAfterDefaultFilters = 4,
  fsWireBeforeWriting = 5,
  fsSplit = 6,
  fsMaterialRules = 7,
};
constexpr int kFilterStageCount = 8;

// The driver's part in mapping a row (all optional).
struct TMapRowEvents {
  // Translates every value read from the source (character map).
  std::function<void(std::string& value)> OnSourceValue;
  // The conversion-error step: counts the error, asks the user or answers by
  // itself, and returns the code; rcRetry repeats the mapping with the value
  // as changed. Without it the error propagates.
  std::function<uint8_t(const TFieldMapping& mapping, const EFieldConvertError& error,
                        std::string& value)>
      OnConvertError;
  // Object the log lines of the mapping are written against (the driver).
  const TObject* LogContext = nullptr;
};

class TFieldMap : public TObject {
 public:
  TFieldMap();
  ~TFieldMap() override;
  TFieldMap(const TFieldMap&) = delete;
  TFieldMap& operator=(const TFieldMap&) = delete;

  int32_t HeaderRow = -1;
  int32_t HeaderHash = 0;  // hash of the header captions the scheme was made for
  std::string SchemeName;

  // Empties the mappings, the filter stages and the substitution filters.
  void Clear();
  int MappingCount() const { return static_cast<int>(mappings_.size()); }
  bool Empty() const { return mappings_.empty(); }
  // Throws std::out_of_range outside the list.
  TFieldMapping& Mapping(int index);
  const TFieldMapping& Mapping(int index) const;
  TFieldMapping& AddMapping(const std::string& sourceName, const std::string& targetName,
                            int32_t columnIndex = -1, const std::string& substitutionList = "");
  void DeleteMapping(int index);

  TFilterDef& FilterDef(int stage) { return filterDefs_.at(static_cast<size_t>(stage)); }
  const TFilterDef& FilterDef(int stage) const { return filterDefs_.at(static_cast<size_t>(stage)); }

  // Resolves the captions of the mappings without a column index to indexes of
  // the plug-in's current columns and forgets resolved targets. The driver calls
  // it at the start of every run; rows mapped from another plug-in, or before
  // this call, look their columns up by caption.
  void PrepareConversion(const TImportPlugin& plugin);

  // Maps the current row of the plug-in into the wire, mapping by mapping.
  // Returns rcGoOn, or the first code of a mapping that ends the row (4, 5, 6).
  uint8_t MapRow(TImportPlugin& plugin, TImportWire& wire, const TMapRowEvents& events);
  // One mapping: 0 (also for a skipped mapping or an unknown target), 2, 4, 5 or 6.
  uint8_t MapValue(int index, TImportPlugin& plugin, TImportWire& wire,
                   const TMapRowEvents& events);

  // Substitution filters of the current conversion, owned by the map: the
  // filter's Execute becomes the mapping's OnConvertValue until the filters are
  // discarded (also by Clear).
  void InstallSubstitution(int index, std::unique_ptr<TValueFilter> filter);
  void DiscardSubstitutions();
  int SubstitutionFilterCount() const { return static_cast<int>(substitutions_.size()); }

 private:
  std::vector<std::unique_ptr<TFieldMapping>> mappings_;
  std::array<TFilterDef, kFilterStageCount> filterDefs_;
  std::vector<std::unique_ptr<TValueFilter>> substitutions_;
  const TImportPlugin* preparedFor_ = nullptr;
};

// ---------------------------------------------------------------------------
// Stored schemes. The settings database implements this store; the operations
// follow the scheme table's rules (names compared trimmed and ignoring case).
class TSchemeStore {
 public:
  virtual ~TSchemeStore() = default;
  // Number of schemes whose header hash is hashA or hashB and, when fileType is
  // not empty, whose file type equals it; firstName: the first match in stored
  // order.
  virtual int DetectHeaderByHash(int32_t hashA, uint16_t hashB, std::string& firstName,
                                 const std::string& fileType) = 0;
  // Loads the named scheme: clears the map and fills header row, scheme name,
  // header hash, filter stages and mappings; copies the job values into
  // jobOptions and the print options into layoutOptions when given; answers
  // the maximum number of wires per list. False (map untouched) when there is
  // no such scheme.
  virtual bool LoadScheme(const std::string& name, TFieldMap& map, TImportList* jobOptions,
                          int32_t& maxSequence, TTextLayoutOptions* layoutOptions) = 0;
  // Stores the map as a scheme of that name (replacing one of the same name).
  virtual void SaveColumnMapAs(const std::string& name, int32_t columnCount,
                               const std::string& exportType, const std::string& fileType,
                               int32_t maxSequence, const TImportList* jobOptions,
                               const TTextLayoutOptions* layoutOptions, const TFieldMap& map) = 0;
};

// The stored substitution lists (key/value lists by name, ignoring case).
class TSubstitutionStore {
 public:
  using TPairs = std::vector<std::pair<std::string, std::string>>;
  virtual ~TSubstitutionStore() = default;
  virtual bool FindList(const std::string& name) = 0;
  // The key/value pairs of a list that FindList found, in stored order.
  virtual TPairs GetEntries(const std::string& name) = 0;
};

// Creates the value filter that substitutes by one list's pairs.
using TValueFilterFactory =
    std::function<std::unique_ptr<TValueFilter>(const TSubstitutionStore::TPairs& pairs)>;

// Header row and scheme name of a recognised table.
struct TSchemeMatch {
  int32_t HeaderRow = -1;
  std::string SchemeName;
};

// Tries header rows 0 to 24 (within the table) and answers the first row whose
// captions match a stored scheme of the plug-in's format by header hash
// (current or legacy). The plug-in's header row is restored.
TSchemeMatch FindSchemeByHeader(TImportPlugin& plugin, TSchemeStore& store);

// Loads a scheme into the map; answers the maximum number of wires per list.
// With a name: that scheme, or std::runtime_error("The selected scheme is not
// available!", translated); headerRow becomes the map's. Without a name: the
// recognised scheme, else the one named like the active table; when it loads
// and headerRow is still negative, headerRow becomes the map's.
int32_t LoadScheme(TImportPlugin& plugin, TSchemeStore& store, std::string& schemeName,
                   int32_t& headerRow, TImportList* listTemplate,
                   TTextLayoutOptions* printOptions, TFieldMap& map);

// At least one mapping, and every mapping's column exists in the row and its
// trimmed value equals the trimmed caption ignoring case.
bool HeaderMatches(const std::vector<std::string>& rowValues, const TFieldMap& map);

struct TMatchResult {
  bool Matches = false;
  int32_t MaxSequence = 0;
  int32_t HeaderRow = 0;
};

// After the user picked a table: loads the scheme and checks that the header
// row holds the scheme's captions. The plug-in's header row is restored.
TMatchResult MatchScheme(TImportPlugin& plugin, TSchemeStore& store, std::string& schemeName,
                         TImportList* listTemplate, TTextLayoutOptions* printOptions,
                         TFieldMap& map);

// The map's HeaderHash := the hash of the plug-in's current captions.
void UpdateHeaderHash(TFieldMap& map, TImportPlugin& plugin);

// Drops the previous substitution filters and creates one per mapping that
// names a substitution list; raises std::runtime_error("Den Filter kennen wir
// nicht:<name>") for a list the store does not have (no filter is installed then).
void PrepareSubstitutions(TFieldMap& map, TSubstitutionStore& store,
                          const TValueFilterFactory& factory);

}  // namespace hnx

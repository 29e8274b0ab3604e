/*
 * Turns source-table rows into wire fields through a scheme's column-to-field mappings, and finds,
 * loads and checks the stored schemes for a table. PrepareConversion caches column indexes for one
 * plug-in. MapRow then runs MapValue over each mapping, which reads the value, lets the driver's
 * and the substitution callbacks change it and sets it on the wire, repeating while the
 * conversion-error callback answers rcRetry. Scheme recognition moves the plug-in's header row
 * through candidate rows and hashes their captions, and TRowGuard puts the header row and current
 * row back on every exit. PrepareSubstitutions builds per-mapping filters that the map owns until
 * they are discarded.
 */
#include "model/mappings.h"

#include <stdexcept>

#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/rec_hnxhelpers.h"

namespace hnx {

namespace {

// Restores the plug-in's header row and current row when it goes out of scope.
class TRowGuard {
 public:
  // Both values are captured at construction, so the guard must exist before the first
  // SetHeaderRow or CurrentRow change it is meant to undo.
  explicit TRowGuard(TImportPlugin& plugin)
      : plugin_(plugin), headerRow_(plugin.GetHeaderRow()), currentRow_(plugin.CurrentRow) {}
  ~TRowGuard() {
    // Exceptions are caught here because a destructor that lets one escape terminates the program,
    // most of all while another exception unwinds; a failed restore is only logged.
    try {
      plugin_.SetHeaderRow(headerRow_);
      plugin_.CurrentRow = currentRow_;
    } catch (const std::exception& e) {
      LogError("TFieldMap", std::string("Kopfzeile nicht wiederhergestellt: ") + e.what());
    }
  }
  TRowGuard(const TRowGuard&) = delete;
  TRowGuard& operator=(const TRowGuard&) = delete;

 private:
  TImportPlugin& plugin_;
  int32_t headerRow_;
  int32_t currentRow_;
};

// Captions as the plug-in currently reports them, so they follow whichever header row was set
// last.
std::vector<std::string> Captions(TImportPlugin& plugin) {
  std::vector<std::string> captions;
  const int count = plugin.GetColumnCount();
  captions.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) captions.push_back(plugin.GetColumnName(i));
  return captions;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFieldMap

TFieldMap::TFieldMap() { Clear(); }

TFieldMap::~TFieldMap() = default;

// Substitutions go first so no mapping keeps an OnConvertValue that points into a freed filter;
// resetting preparedFor_ makes later rows look their columns up by caption.
void TFieldMap::Clear() {
  DiscardSubstitutions();
  mappings_.clear();
  HeaderRow = -1;
  HeaderHash = 0;
  SchemeName.clear();
  for (TFilterDef& def : filterDefs_) def.Clear();
  preparedFor_ = nullptr;
}

TFieldMapping& TFieldMap::Mapping(int index) { return *mappings_.at(static_cast<size_t>(index)); }

const TFieldMapping& TFieldMap::Mapping(int index) const {
  return *mappings_.at(static_cast<size_t>(index));
}

// Resetting preparedFor_ makes every mapping fall back to caption lookup until PrepareConversion
// runs again.
TFieldMapping& TFieldMap::AddMapping(const std::string& sourceName, const std::string& targetName,
                                     int32_t columnIndex, const std::string& substitutionList) {
  auto mapping = std::make_unique<TFieldMapping>();
  mapping->SourceName = ShortText(sourceName);
  mapping->TargetName = ShortText(targetName);
  mapping->ColumnIndex = columnIndex;
  mapping->SubstitutionList = substitutionList;
  mappings_.push_back(std::move(mapping));
  preparedFor_ = nullptr;
  return *mappings_.back();
}

void TFieldMap::DeleteMapping(int index) {
  if (index < 0 || index >= MappingCount())
    throw std::out_of_range("mapping index " + std::to_string(index));
  mappings_.erase(mappings_.begin() + index);
}

// Mappings with an explicit ColumnIndex keep resolvedColumn_ at -1 and are read by that index. The
// others take the first column whose caption is exactly equal (case-sensitive): SourceName "Farbe"
// with ColumnNames {"Nr","Farbe","Farbe"} gives 1. No match leaves -1, and MapValue then asks
// FieldValueByName. Clearing resolvedWireClass_ forces the target id to be looked up again on the
// next row.
void TFieldMap::PrepareConversion(const TImportPlugin& plugin) {
  for (auto& mapping : mappings_) {
    mapping->resolvedWireClass_ = nullptr;
    mapping->resolvedColumn_ = -1;
    if (mapping->ColumnIndex >= 0) continue;
    for (size_t i = 0; i < plugin.ColumnNames.size(); ++i) {
      if (plugin.ColumnNames[i] == mapping->SourceName) {
        mapping->resolvedColumn_ = static_cast<int32_t>(i);
        break;
      }
    }
  }
  preparedFor_ = &plugin;
}

// Stops at the first rcSkip, rcStop or rcFinish. Otherwise it answers the code of the last mapping
// run, or rcGoOn when there are no mappings.
uint8_t TFieldMap::MapRow(TImportPlugin& plugin, TImportWire& wire, const TMapRowEvents& events) {
  uint8_t code = rcGoOn;
  for (int i = 0; i < MappingCount(); ++i) {
    code = MapValue(i, plugin, wire, events);
    if (code == rcSkip || code == rcStop || code == rcFinish) break;
  }
  return code;
}

uint8_t TFieldMap::MapValue(int index, TImportPlugin& plugin, TImportWire& wire,
                            const TMapRowEvents& events) {
  TFieldMapping& mapping = Mapping(index);
  // A mapping without a caption or without a target is passed over without reading the source.
  if (mapping.SourceName.empty() || mapping.TargetName.empty()) return rcGoOn;

  // The cached column is used only when PrepareConversion ran for this same plug-in.
  std::string value = mapping.ColumnIndex >= 0 ? plugin.GetValue(mapping.ColumnIndex)
                      : preparedFor_ == &plugin && mapping.resolvedColumn_ >= 0
                          ? plugin.GetValue(mapping.resolvedColumn_)
                          // logs a caption it does not find
                          : plugin.FieldValueByName(mapping.SourceName);
  if (events.OnSourceValue) events.OnSourceValue(value);

  // The target id is cached per typeid of the wire, so FieldIdOf runs once per mapping until a
  // wire of another type arrives.
  if (!mapping.resolvedWireClass_ || *mapping.resolvedWireClass_ != typeid(wire)) {
    mapping.targetId_ = wire.FieldIdOf(mapping.TargetName);
    mapping.resolvedWireClass_ = &typeid(wire);
  }

  uint8_t code;
  // Each pass applies OnConvertValue to the value as the previous pass left it, so a substitution
  // runs again after rcRetry.
  do {
    if (mapping.OnConvertValue) mapping.OnConvertValue(value);
    try {
      code = rcGoOn;
      // An unknown target id skips SetAsString. Both that case and a false result only log a
      // warning, and the mapping still answers rcGoOn.
      const bool known =
          mapping.targetId_ != TFieldId::Unknown && wire.SetAsString(mapping.targetId_, value);
      if (!known && LogWanted(llWarn))
        LogWarnObj(events.LogContext,
                   "\"FALSE\" beim setzen von " + mapping.TargetName + " Wert: " + value);
    } catch (const EFieldConvertError& error) {
      // Without an error callback the conversion error reaches the caller unchanged.
      if (!events.OnConvertError) throw;
      code = events.OnConvertError(mapping, error, value);
    }
  } while (code == rcRetry);
  return code;
}

// The map keeps the filter alive in substitutions_. The callback holds only a raw pointer, which
// stays valid until DiscardSubstitutions or Clear.
void TFieldMap::InstallSubstitution(int index, std::unique_ptr<TValueFilter> filter) {
  TFieldMapping& mapping = Mapping(index);
  TValueFilter* target = filter.get();
  substitutions_.push_back(std::move(filter));
  mapping.OnConvertValue = [target](std::string& value) { target->Execute(value); };
  mapping.substituted_ = true;
}

// Callbacks are cleared before the filters are freed. Only mappings marked substituted_ lose their
// OnConvertValue; other callbacks stay.
void TFieldMap::DiscardSubstitutions() {
  for (auto& mapping : mappings_) {
    if (mapping->substituted_) {
      mapping->OnConvertValue = nullptr;
      mapping->substituted_ = false;
    }
  }
  substitutions_.clear();
}

// ---------------------------------------------------------------------------
// Schemes

TSchemeMatch FindSchemeByHeader(TImportPlugin& plugin, TSchemeStore& store) {
  // Restores the header row on return and on exceptions alike.
  TRowGuard guard(plugin);
  const std::string format = plugin.GetFormat();
  for (int32_t row = 0; row < 25 && row < plugin.GetRowCount(); ++row) {
    plugin.SetHeaderRow(row);
    const std::string text = TRecHnxHelpers::HeaderText(Captions(plugin));
    const uint16_t legacy = TRecHnxHelpers::LegacyHeaderHash(text);
    const int32_t hash = TRecHnxHelpers::HeaderHash(text);
    const int32_t asciiHash = TRecHnxHelpers::AsciiHeaderHash(text);
    std::string name;
    // The ASCII hash is asked for only when it differs from the current one, which happens for
    // captions with letters outside a-z. The legacy CRC-16 goes with both queries.
    if (store.DetectHeaderByHash(hash, legacy, name, format) > 0 ||
        (asciiHash != hash && store.DetectHeaderByHash(asciiHash, legacy, name, format) > 0))
      return TSchemeMatch{row, name};
  }
  return TSchemeMatch{};
}

int32_t LoadScheme(TImportPlugin& plugin, TSchemeStore& store, std::string& schemeName,
                   int32_t& headerRow, TImportList* listTemplate,
                   TTextLayoutOptions* printOptions, TFieldMap& map) {
  int32_t maxSequence = 0;
  // A named scheme must load, and its stored header row then replaces the caller's.
  if (!schemeName.empty()) {
    if (!store.LoadScheme(schemeName, map, listTemplate, maxSequence, printOptions))
      throw std::runtime_error(Translate("The selected scheme is not available!"));
    headerRow = map.HeaderRow;
    return maxSequence;
  }
  const TSchemeMatch match = FindSchemeByHeader(plugin, store);
  headerRow = match.HeaderRow;
  // Without a recognised scheme, the active table's name with NUL characters removed is tried. A
  // failed load here does not throw.
  schemeName = match.SchemeName.empty() ? RemoveNulChars(plugin.ActiveTable) : match.SchemeName;
  // The stored header row is taken only when recognition found none (-1): recognition at row 3
  // keeps 3 even if the scheme stores 0.
  if (store.LoadScheme(schemeName, map, listTemplate, maxSequence, printOptions) && headerRow < 0)
    headerRow = map.HeaderRow;
  return maxSequence;
}

bool HeaderMatches(const std::vector<std::string>& rowValues, const TFieldMap& map) {
  // An empty map never matches, and a mapping without an explicit ColumnIndex fails the check too.
  if (map.MappingCount() == 0) return false;
  for (int i = 0; i < map.MappingCount(); ++i) {
    const TFieldMapping& mapping = map.Mapping(i);
    if (mapping.ColumnIndex < 0 || mapping.ColumnIndex >= static_cast<int>(rowValues.size()))
      return false;
    if (!SameText(Trim(rowValues[static_cast<size_t>(mapping.ColumnIndex)]),
                  Trim(mapping.SourceName)))
      return false;
  }
  return true;
}

TMatchResult MatchScheme(TImportPlugin& plugin, TSchemeStore& store, std::string& schemeName,
                         TImportList* listTemplate, TTextLayoutOptions* printOptions,
                         TFieldMap& map) {
  TMatchResult result;
  // A negative plug-in header row starts as 0; LoadScheme may still overwrite it, with -1 when
  // recognition fails.
  result.HeaderRow = plugin.GetHeaderRow() < 0 ? 0 : plugin.GetHeaderRow();
  result.MaxSequence =
      LoadScheme(plugin, store, schemeName, result.HeaderRow, listTemplate, printOptions, map);
  // Clamps whatever LoadScheme left outside the table to row 0, e.g. -1 from a failed recognition,
  // or 30 in a 20-row table.
  if (result.HeaderRow < 0 || result.HeaderRow >= plugin.GetRowCount()) result.HeaderRow = 0;

  std::vector<std::string> values;
  {
    // The raw values of that row, over the columns it has as a header row.
    TRowGuard guard(plugin);
    // Setting the header row as well makes GetRowValues cover that row's columns. The guard's
    // scope ends before the comparison, so the plug-in is restored first.
    plugin.SetHeaderRow(result.HeaderRow);
    plugin.CurrentRow = result.HeaderRow;
    plugin.GetRowValues(values);
  }
  result.Matches = HeaderMatches(values, map);
  return result;
}

void UpdateHeaderHash(TFieldMap& map, TImportPlugin& plugin) {
  // Hashes the captions of the current header row joined by HeaderText; no ASCII or legacy hash is
  // written here.
  map.HeaderHash = TRecHnxHelpers::HeaderHash(Captions(plugin));
}

void PrepareSubstitutions(TFieldMap& map, TSubstitutionStore& store,
                          const TValueFilterFactory& factory) {
  map.DiscardSubstitutions();
  // Filters for all mappings are built before any is installed, so an unknown list throws with no
  // new filter in place, while the old ones are already discarded.
  std::vector<std::pair<int, std::unique_ptr<TValueFilter>>> filters;
  for (int i = 0; i < map.MappingCount(); ++i) {
    const std::string& list = map.Mapping(i).SubstitutionList;
    if (list.empty()) continue;
    if (!store.FindList(list)) throw std::runtime_error("Den Filter kennen wir nicht:" + list);
    filters.emplace_back(i, factory(store.GetEntries(list)));
  }
  for (auto& [index, filter] : filters) map.InstallSubstitution(index, std::move(filter));
}

}  // namespace hnx

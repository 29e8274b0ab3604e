/*
 * Keeps the rules of the scheme dialog free of widgets. A preview is read through the import
 * plug-in with its header row set to -1, and its columns get spreadsheet captions. Header-row
 * choices are checked, and mappings move between a field map and the rows of the assignment grid.
 * Substitution lists and filters are listed, and scheme names are checked. Every function that
 * touches the plug-in's header row holds a guard that restores it on any exit, an abort included.
 * Grid rows come from AssignmentRows, are filled by LoadAssignments, edited by AssignColumn and
 * written back by StoreAssignments.
 */
#include "settings/scheme_rules.h"

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"
#include "model/mappings.h"

namespace hnx {

namespace {

// Registers this file's message texts once, while static objects are built, so each number below
// has its text before any function shows it.
const bool kRegistered = [] {
  THnxErrorSystem& e = ErrorSystem();
  e.RegisterMessage(kMsgAssignmentTargetMissing, "Field assignments for \"%s\" could not be found",
                    mlError);
  e.RegisterMessage(kMsgAssignmentWithoutColumn,
                    "Fatal! \"%s\", Field index < 0, no column assignment!", mlFatal);
  e.RegisterMessage(kMsgSchemeNameExists, "Scheme name already existing. Overwrite scheme?",
                    mlConfirmation);
  e.RegisterMessage(kMsgNoFilterSettings, "There are no settings for this filter.", mlInformation);
  e.RegisterMessage(kMsgPreviewTooManyColumns, "Not supported: more than 512 columns", mlError);
  return true;
}();

// Restores the plug-in's header row when the preview ends, however it ends.
class THeaderRowGuard {
 public:
  // The row is taken when the guard is built, so the guard must be declared before the caller
  // changes the header row.
  explicit THeaderRowGuard(TImportPlugin& plugin) : plugin_(plugin), row_(plugin.GetHeaderRow()) {}
  ~THeaderRowGuard() {
    // Exceptions are swallowed because the destructor can run while an abort unwinds the stack.
    // The row is written back only when it differs from the saved one.
    try {
      if (plugin_.GetHeaderRow() != row_) plugin_.SetHeaderRow(row_);
    } catch (...) {
    }
  }

 private:
  TImportPlugin& plugin_;
  int32_t row_;
};

}  // namespace

// Bijective base 26: index 27 gives n = 28, then 'B' from 27 % 26 = 1, then n = 1 gives 'A', so
// the result is "AB". Index 25 gives n = 26 and only "Z".
std::string SpreadsheetLetters(int index) {
  std::string letters;
  for (int n = index + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

std::string PreviewCaption(int column) {
  if (column > kMaxPreviewColumn) ErrorSystem().DisplayMessageAbortN(kMsgPreviewTooManyColumns);
  // The argument is 1-based, so column 28 becomes SpreadsheetLetters(27) + " (28)", which is "AB
  // (28)".
  return SpreadsheetLetters(column - 1) + " (" + std::to_string(column) + ")";
}

THeaderPreview ReadHeaderPreview(TImportPlugin& plugin) {
  THeaderPreview preview;
  THeaderRowGuard guard(plugin);
  // With no header row, the first row is read as data, so the preview also shows a row the user
  // may pick as header.
  plugin.SetHeaderRow(-1);
  const int columns = plugin.GetColumnCount();
  if (columns > kMaxPreviewColumn) ErrorSystem().DisplayMessageAbortN(kMsgPreviewTooManyColumns);
  plugin.First();
  std::vector<std::string> values;
  while (!plugin.Eof() && static_cast<int>(preview.Rows.size()) < kPreviewRowCount) {
    plugin.GetRowValues(values);
    // Trailing empty cells of a short row are padding, not columns.
    int used = static_cast<int>(values.size());
    while (used > 0 && values[static_cast<size_t>(used) - 1].empty()) --used;
    if (used > preview.SourceColumns) preview.SourceColumns = used;
    // Pads short rows and cuts long ones to 40 cells. SourceColumns has already recorded the full
    // width.
    values.resize(kPreviewColumnCount);
    preview.Rows.push_back(values);
    plugin.Next();
  }
  // Checked again on the widths actually read, beside the plug-in's column count.
  if (preview.SourceColumns > kMaxPreviewColumn)
    ErrorSystem().DisplayMessageAbortN(kMsgPreviewTooManyColumns);
  return preview;
}

int32_t TableRowCount(TImportPlugin& plugin) {
  THeaderRowGuard guard(plugin);
  // Without a header row, the count covers every row of the table.
  plugin.SetHeaderRow(-1);
  return plugin.GetRowCount();
}

bool SchemeSuitsTable(TImportPlugin& plugin, const TFieldMap& map) {
  if (map.Empty()) return false;
  THeaderRowGuard guard(plugin);
  const int32_t currentRow = plugin.CurrentRow;
  // A table without a header row is compared at row 0.
  const int32_t row = plugin.GetHeaderRow() < 0 ? 0 : plugin.GetHeaderRow();
  std::vector<std::string> values;
  // Past the table's end, values stays empty and that empty row goes to HeaderMatches.
  if (row < plugin.GetRowCount()) {
    plugin.SetHeaderRow(row);
    plugin.CurrentRow = row;
    plugin.GetRowValues(values);
  }
  // The current row is put back by hand. The guard restores only the header row.
  plugin.CurrentRow = currentRow;
  return HeaderMatches(values, map);
}

std::string CheckHeaderRow(int32_t row, int32_t rowCount) {
  if (rowCount <= 0) return Translate("The table has no rows.");
  // The row is 0-based and the message is 1-based: row 5 of a 3-row table reads "header row 6 ...
  // rows 1 to 3".
  if (row < 0 || row >= rowCount)
    return Format(Translate("The header row %d is not in the table (rows 1 to %d)."),
                  {int64_t{row} + 1, int64_t{rowCount}});
  return {};
}

std::string HeaderNote(int32_t clickedRow, int32_t storedRow) {
  if (clickedRow == storedRow) return {};
  return Translate("Note: New header, verify field assignments!");
}

std::string TAssignmentRow::ColumnCaption() const {
  if (SourceCaption.empty() || ColumnIndex < 0) return {};
  // Shifts to the 1-based column PreviewCaption expects: index 0 shows "A (1)".
  return PreviewCaption(ColumnIndex + 1);
}

std::vector<TAssignmentRow> AssignmentRows(const TImportList& catalogue) {
  std::vector<TAssignmentRow> rows;
  const int count = catalogue.FieldDefCount();
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TMyFieldDef& def = catalogue.FieldDef(i);
    TAssignmentRow row;
    row.TargetName = def.Name;
    row.DisplayName = def.DisplayName;
    row.Highlight = def.Highlight != 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

void LoadAssignments(const TFieldMap& map, const std::vector<std::string>& captions,
                     const std::vector<std::string>& knownLists, std::vector<TAssignmentRow>& rows) {
  // Clears every row first, so a field without a mapping shows no stale assignment.
  for (TAssignmentRow& row : rows) {
    row.SourceCaption.clear();
    row.ColumnIndex = -1;
    row.SubstitutionList.clear();
  }
  for (int m = 0; m < map.MappingCount(); ++m) {
    const TFieldMapping& mapping = map.Mapping(m);
    TAssignmentRow* target = nullptr;
    // The first row whose target equals the mapping's, ignoring case, takes it.
    for (TAssignmentRow& row : rows)
      if (SameText(row.TargetName, mapping.TargetName)) {
        target = &row;
        break;
      }
    if (!target) {
      ErrorSystem().DisplayMessageFmtN(kMsgAssignmentTargetMissing, {mapping.TargetName});
      continue;
    }
    target->SourceCaption = mapping.SourceName;
    target->ColumnIndex = mapping.ColumnIndex;
    // A stored index wins. Without one, the first caption that matches trimmed takes its place.
    // When none matches, the index stays -1.
    if (target->ColumnIndex < 0) {
      const std::string wanted = Trim(mapping.SourceName);
      for (size_t c = 0; c < captions.size(); ++c)
        if (SameText(Trim(captions[c]), wanted)) {
          target->ColumnIndex = static_cast<int32_t>(c);
          break;
        }
    }
    target->SubstitutionList = mapping.SubstitutionList;
    for (const std::string& list : knownLists)
      if (SameText(list, mapping.SubstitutionList)) {
        target->SubstitutionList = list;
        break;
      }
  }
}

void AssignColumn(TAssignmentRow& row, int index, const std::vector<std::string>& captions) {
  // Any index outside captions, -1 included, clears the row.
  if (index < 0 || index >= static_cast<int>(captions.size())) {
    row.SourceCaption.clear();
    row.ColumnIndex = -1;
    return;
  }
  row.SourceCaption = ShortText(captions[static_cast<size_t>(index)]);
  row.ColumnIndex = index;
}

void StoreAssignments(const std::vector<TAssignmentRow>& rows, TFieldMap& map) {
  // Every row is checked before the map is emptied, so an abort leaves the map unchanged.
  for (const TAssignmentRow& row : rows)
    if (!row.SourceCaption.empty() && row.ColumnIndex < 0)
      ErrorSystem().DisplayMessageFmtAbortN(kMsgAssignmentWithoutColumn, {row.SourceCaption});
  while (map.MappingCount() > 0) map.DeleteMapping(map.MappingCount() - 1);
  for (const TAssignmentRow& row : rows)
    if (!row.SourceCaption.empty())
      map.AddMapping(ShortText(row.SourceCaption), row.TargetName, row.ColumnIndex,
                     row.SubstitutionList);
}

std::vector<std::string> SubstitutionListNames(const std::vector<std::string>& registryLines,
                                               const std::vector<std::string>& extra) {
  std::vector<std::string> names;
  // Empty names are skipped. Of duplicates ignoring case, the first spelling is kept.
  auto add = [&names](const std::string& name) {
    if (name.empty()) return;
    for (const std::string& n : names)
      if (SameText(n, name)) return;
    names.push_back(name);
  };
  // "Name=comment" gives "Name". A line without '=' is taken whole, because find returns npos.
  for (const std::string& line : registryLines) add(line.substr(0, line.find('=')));
  for (const std::string& name : extra) add(name);
  return names;
}

// Stage selects which of the field map's filter definitions the slot edits.
const std::array<TFilterSlot, 8> kFilterSlots = {{
    {"General Filter", "Separation into wire lists", TFilterKind::DetectSplit, fsSplit},
    {"Wire filter", "Rules for material number", TFilterKind::Wire, fsMaterialRules},
    {"Wire filter", "After reading", TFilterKind::Wire, fsWireAfterReading},
    {"Wire filter", "After default filters", TFilterKind::Wire, fsWireAfterDefaultFilters},
    {"Wire filter", "Before writing list", TFilterKind::Wire, fsWireBeforeWriting},
    {"List filter", "After reading", TFilterKind::WireList, fsListAfterReading},
    {"List filter", "After default filters", TFilterKind::WireList, fsListAfterDefaultFilters},
    {"List filter", "Before writing list", TFilterKind::WireList, fsListBeforeWriting},
}};

std::vector<const TFilterClass*> FilterChoices(TFilterKind kind, const TExportPlugin* exporter) {
  std::vector<const TFilterClass*> choices;
  const TFilterList& filters = Filters();
  for (int i = 0; i < filters.KindCount(kind); ++i) {
    const TFilterClass& entry = filters.KindItem(kind, i);
    // A filter without a SupportsExport check is offered for every exporter, a null one included.
    if (!entry.SupportsExport || entry.SupportsExport(exporter)) choices.push_back(&entry);
  }
  return choices;
}

std::string SchemeNameError(const std::string& name) {
  // size() counts bytes, so a character of several bytes uses up more of the 50. An empty name
  // passes here.
  if (Trim(name).size() <= kSchemeNameMaxLength) return {};
  return Format(Translate("A scheme name has at most %d characters."),
                {int64_t{kSchemeNameMaxLength}});
}

bool SchemeNameTaken(const std::vector<std::string>& storedNames, const std::string& name,
                     const std::string& current) {
  const std::string wanted = Trim(name);
  // A name equal to the current scheme's is never reported taken, even when a stored name also
  // matches it.
  if (SameText(wanted, Trim(current))) return false;
  for (const std::string& stored : storedNames)
    if (SameText(Trim(stored), wanted)) return true;
  return false;
}

}  // namespace hnx

// The rules of the conversion-scheme dialog apart from any widget: the preview
// of a table's first rows with spreadsheet captions, the header-row choice,
// the assignment of source columns to wire fields, the eight filter stages
// and the check of the name a scheme is saved under.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/importplugin.h"

namespace hnx {

class TFieldMap;
class TImportList;

constexpr int32_t kMsgAssignmentTargetMissing = 17501;  // "Field assignments for "%s" could not be found"
constexpr int32_t kMsgAssignmentWithoutColumn = 17502;  // "Fatal! "%s", Field index < 0, ..."
constexpr int32_t kMsgSchemeNameExists = 17601;         // "Scheme name already existing. Overwrite scheme?"
constexpr int32_t kMsgNoFilterSettings = 17801;         // "There are no settings for this filter."
constexpr int32_t kMsgPreviewTooManyColumns = 20001;    // "Not supported: more than 512 columns"

constexpr int kPreviewRowCount = 25;
constexpr int kPreviewColumnCount = 40;  // source columns beside the row number
constexpr int kMaxPreviewColumn = 512;
constexpr size_t kSchemeNameMaxLength = 50;  // TABLENAME

// Spreadsheet letters of a 0-based column index: "A" ... "Z", "AA" ... "AZ", "BA" ...
std::string SpreadsheetLetters(int index);
// Caption of the 1-based source column: letters of column - 1, " (", column, ")".
// Above 512 message 20001 is shown and the silent abort raised.
std::string PreviewCaption(int column);

// The table's first rows as read without header row.
struct THeaderPreview {
  // Each row holds kPreviewColumnCount values, padded with empty ones.
  std::vector<std::vector<std::string>> Rows;
  // Source columns the file has (the widest preview row); may exceed 40.
  int SourceColumns = 0;
};
// Reads up to 25 rows from the first one with the plug-in's header row at -1;
// the header row is restored afterwards, also when reading fails. A table with
// more than 512 columns shows 20001 and raises the silent abort.
THeaderPreview ReadHeaderPreview(TImportPlugin& plugin);

// Rows of the plug-in's active table (what a header row may be below).
int32_t TableRowCount(TImportPlugin& plugin);
// Whether the map's captions stand in the plug-in's current header row (a
// table without header row is read at row 0). Header and current row are kept.
bool SchemeSuitsTable(TImportPlugin& plugin, const TFieldMap& map);
// An empty text when row is a row of the table, else the reason (shown to the user).
std::string CheckHeaderRow(int32_t row, int32_t rowCount);
// The header-tab note for the clicked row: empty for the stored header row.
std::string HeaderNote(int32_t clickedRow, int32_t storedRow);

// One row of the assignment grid: one wire field.
struct TAssignmentRow {
  std::string TargetName;   // field identifier
  std::string DisplayName;  // translated caption
  bool Highlight = false;
  std::string SourceCaption;  // empty: no source column
  int32_t ColumnIndex = -1;   // 0-based source column
  std::string SubstitutionList;
  // "Column": the preview caption of the source column, empty without one.
  std::string ColumnCaption() const;
};

// One row per entry of the wire's field catalogue, nothing assigned.
std::vector<TAssignmentRow> AssignmentRows(const TImportList& catalogue);
// Shows the map's mappings in the rows. A mapping without column index finds it
// by caption among captions (trimmed, case ignored). A mapping whose target has
// no row shows 17501 and is skipped. The list name takes the spelling of the
// known list it equals ignoring case, and is kept as stored when none does.
void LoadAssignments(const TFieldMap& map, const std::vector<std::string>& captions,
                     const std::vector<std::string>& knownLists, std::vector<TAssignmentRow>& rows);
// Chooses source column index (0-based) for a row; -1 clears the row's
// assignment. An index outside captions clears it too.
void AssignColumn(TAssignmentRow& row, int index, const std::vector<std::string>& captions);
// Replaces the map's mappings, in row order, by one per row with a source
// caption. A row with a caption but no column index shows 17502 and raises the
// silent abort before the map is touched.
void StoreAssignments(const std::vector<TAssignmentRow>& rows, TFieldMap& map);

// Names of the substitution lists a column can name: the names of the
// registry's lines (name "=" comment), in its order, then those of extra that
// are not among them (case ignored).
std::vector<std::string> SubstitutionListNames(const std::vector<std::string>& registryLines,
                                               const std::vector<std::string>& extra);

// One filter selection of the "Filter" tab.
struct TFilterSlot {
  const char* Group;    // English group caption
  const char* Caption;  // English caption
  TFilterKind Kind;
  int Stage;  // index of the field map's filter definition
};
extern const std::array<TFilterSlot, 8> kFilterSlots;
// The registered filters of that kind usable with the export plug-in, in
// registration order.
std::vector<const TFilterClass*> FilterChoices(TFilterKind kind, const TExportPlugin* exporter);

// Why a scheme cannot be saved under the (trimmed) name: empty when it can,
// and for an empty name (the prompt then simply stays open).
std::string SchemeNameError(const std::string& name);
// True when a stored scheme other than the one being edited (current) has the
// name, compared trimmed and ignoring case: saving must ask 17601 first.
bool SchemeNameTaken(const std::vector<std::string>& storedNames, const std::string& name,
                     const std::string& current);

}  // namespace hnx

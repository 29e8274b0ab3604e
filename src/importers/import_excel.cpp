/*
 * Opens the workbook in the constructor through EnsureOpen and holds one sheet at a time. Open
 * reads the sheet names and loads the sheet at sheetIndex_. It then sets the row count to every
 * row of the used range and names the columns by letters. SetActiveTable and SetHeaderRow load
 * another sheet or move the captions, and recompute the row count and column names the same way.
 * GetCell returns cells of the loaded sheet's used range and logs reads outside it.
 */
#include "importers/import_excel.h"

#include <cmath>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Runs once during static initialization of this file, registering the texts of the class's two
// messages; the bool only holds the lambda's result.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(167, 1, ClassRef<TExcelImport>(),
                                "The following file cannot be opend exclusivly.\r\nPlease close the "
                                "applications which opened this file:\r\n\r\n%s",
                                mlError);
  ErrorSystem().RegisterMessage(167, 2, ClassRef<TExcelImport>(),
                                "Not supported: more than 512 columns", mlError);
  return true;
}();

// Reads beyond the used range are logged, but a scheme mapping a column the
// sheet lacks would log one line per row: the first ones are enough to see it.
constexpr int kOutOfBoundsLogLines = 100;

}  // namespace

TExcelImport::TExcelImport(const std::string& fileName) : TExcelImport(fileName, {}) {}

TExcelImport::TExcelImport(const std::string& fileName, TProgressEvent onProgress)
    : TImportPluginOf<TExcelImport>(fileName), OnProgress(std::move(onProgress)) {
  // Set before EnsureOpen, so a freshly opened workbook has no header row and read errors surface
  // from the constructor.
  HeaderRow = -1;
  EnsureOpen();
}

TExcelImport::~TExcelImport() {
  // The release is wrapped because an exception leaving a destructor would terminate the program;
  // it is logged instead.
  try {
    workbook_.reset();
  } catch (const std::exception& e) {
    LogError("TExcelImport.Destroy", std::string("Exception im Destruktor: ") + e.what());
  }
}

bool TExcelImport::CanImport(std::string_view head, const std::string& fileName) {
  const std::string extension = UpperCase(ExtractFileExt(fileName));
  // Extension checks come first and need no content; an .xls file is claimed only if its head is a
  // compound document.
  if (extension == ".XLSX" || extension == ".XLSM") return true;
  // A compound document named .xls is meant as a workbook: a damaged one is
  // claimed, so opening it says what is wrong instead of "no plug-in".
  if (extension == ".XLS" && ExcelFileKindOfHead(head) == TExcelFileKind::Compound) return true;
  return IsExcelWorkbook(head, fileName);
}

bool TExcelImport::SupportsExtension(const std::string& extension) {
  return SameText(extension, ".XLS") || SameText(extension, ".XLSX") ||
         SameText(extension, ".XLSM");
}

bool TExcelImport::Open() {
  TableNames.clear();
  ColumnNames.clear();
  DataRowCount = 0;
  CurrentRow = 0;
  try {
    workbook_.reset();
    sheet_.Clear();
    loadedSheet_ = -1;
    workbook_ = OpenExcelWorkbook(FileName);
    TableNames = workbook_->SheetNames();
    // A stored index past the workbook's sheets, for example 3 in a two-sheet file, falls back to
    // the first sheet.
    if (sheetIndex_ >= static_cast<int>(TableNames.size())) sheetIndex_ = 0;
    LoadSheet(sheetIndex_);
    // Rows 0 ... LastRow are all data rows here: LastRow 9 gives 10 rows.
    DataRowCount = sheet_.LastRow() + 1;
    BuildColumnNames();
  } catch (...) {
    // A workbook that cannot be read leaves no tables, columns or rows behind.
    TableNames.clear();
    ColumnNames.clear();
    DataRowCount = 0;
    sheet_.Clear();
    loadedSheet_ = -1;
    workbook_.reset();
    throw;
  }
  return true;
}

void TExcelImport::LoadSheet(int index) {
  // The sheet already loaded is kept, so switching to the same index reads nothing. loadedSheet_
  // is cleared before reading so a failing ReadSheet leaves no stale index, and the out-of-bounds
  // log budget starts again for each sheet.
  if (index == loadedSheet_) return;
  loadedSheet_ = -1;
  outOfBoundsLogged_ = 0;
  if (!workbook_ || index < 0 || index >= static_cast<int>(workbook_->SheetNames().size())) {
    sheet_.Clear();
    return;
  }
  // Fractional percentages are rounded to the nearest integer, halves away from zero, so 42.5 is
  // reported as 43.
  const TExcelProgress progress = [this](double percent) {
    if (OnProgress) OnProgress(0, static_cast<int32_t>(std::lround(percent)));
  };
  workbook_->ReadSheet(static_cast<size_t>(index), sheet_, progress);
  loadedSheet_ = index;
}

void TExcelImport::SetActiveTable(const std::string& name) {
  if (!EnsureOpen() || name == ActiveTable) return;
  DataRowCount = 0;
  CurrentRow = 0;
  ActiveTable = name;
  HeaderRow = -1;
  // An unknown name keeps index 0, the first sheet.
  int index = 0;
  for (size_t i = 0; i < TableNames.size(); ++i) {
    if (TableNames[i] == name) {
      index = static_cast<int>(i);
      break;
    }
  }
  sheetIndex_ = index;
  ColumnNames.clear();
  LoadSheet(index);
  DataRowCount = sheet_.LastRow() + 1;
  CurrentRow = 0;
  BuildColumnNames();
}

void TExcelImport::SetHeaderRow(int32_t row) {
  if (!EnsureOpen()) return;
  if (row < -1) row = -1;
  if (row == HeaderRow) return;
  HeaderRow = row;
  // Rows after the header: LastRow 9 with header row -1 gives 10, with header row 0 gives 9.
  DataRowCount = sheet_.LastRow() - row;
  BuildColumnNames();
  // A header row beyond the used range leaves the letter names in place.
  if (row < 0 || row > sheet_.LastRow()) return;
  for (int32_t column = 0; column <= sheet_.LastColumn(); ++column) {
    const std::string_view text = sheet_.Cell(column, row);
    if (!text.empty()) ColumnNames[static_cast<size_t>(column)] = Trim(text);
  }
}

std::string TExcelImport::GetValue(int column) { return GetCell(column, CurrentRow); }

std::string TExcelImport::GetCell(int column, int row) {
  if (column >= 0 && row >= 0 && column <= sheet_.LastColumn() && row <= sheet_.LastRow())
    return std::string(sheet_.Cell(column, row));
  if (outOfBoundsLogged_ < kOutOfBoundsLogLines) {
    LogErrorObj(this, "OUT OF BOUNDS in TExcelImport.GetCells " + std::to_string(column) + "," +
                          std::to_string(row));
    // The 100th logged read adds a closing notice; later reads log nothing until LoadSheet resets
    // the counter.
    if (++outOfBoundsLogged_ == kOutOfBoundsLogLines)
      LogErrorObj(this, "Weitere OUT OF BOUNDS-Zugriffe auf diese Tabelle werden nicht protokolliert");
  }
  return {};
}

std::string TExcelImport::ColumnLetters(int index) const {
  if (index > kMaxExcelColumnIndex)
    ErrorSystem().DisplayMessageAbortN(kMsgExcelTooManyColumns, {}, this);
  if (index < 26) return std::string(1, static_cast<char>('A' + index));
  // Index 26 gives 'A' + 0 and 'A' + 0, "AA"; 51 gives "AZ"; 52 gives "BA"; 512 gives "SS".
  return {static_cast<char>('A' + index / 26 - 1), static_cast<char>('A' + index % 26)};
}

void TExcelImport::BuildColumnNames() {
  // Built aside, so a sheet with too many columns leaves none rather than some.
  std::vector<std::string> names;
  // Cleared before the loop, so an abort from ColumnLetters leaves no names at all.
  ColumnNames.clear();
  names.reserve(static_cast<size_t>(sheet_.LastColumn() + 1));
  for (int32_t i = 0; i <= sheet_.LastColumn(); ++i) names.push_back(ColumnLetters(i));
  ColumnNames = std::move(names);
}

}  // namespace hnx

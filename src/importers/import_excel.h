// The import plug-in for Excel workbooks: .xls (Excel 97 to 2003 and 5/95),
// .xlsx and .xlsm. Each worksheet is a table; cells read as the texts a
// spreadsheet program shows in them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "importers/excel_workbook.h"
#include "model/importplugin.h"

namespace hnx {

constexpr int32_t kMsgExcelNotExclusive = 16701;
constexpr int32_t kMsgExcelTooManyColumns = 16702;
// Columns can be named up to this index (513 columns).
constexpr int kMaxExcelColumnIndex = 512;

// One workbook, opened when the plug-in is created. Only the active sheet's
// cells are held, as display texts in one buffer; the sheet parts of xlsx
// packages are streamed, never held as a document tree.
//
// Cell texts (Windows-1252, characters it lacks become "?"):
// - texts (shared, inline, results of text formulas) as they stand;
// - numbers through the cell's number format (see TExcelNumberFormat), General
//   as up to 15 significant digits, with the program's decimal separator;
// - dates and times through their format, the built-in short date as the
//   program's short date;
// - booleans "TRUE" / "FALSE", error values as shown ("#DIV/0!", "#N/A");
// - formulas show their stored result; one without a stored result is empty;
// - a merged area shows its value in its top-left cell only; empty cells and
//   cells outside the used range are empty.
class TExcelImport : public TImportPluginOf<TExcelImport> {
 public:
  // Gets 0 and the percentage (0 ... 100) while a sheet is read.
  using TProgressEvent = std::function<void(int32_t, int32_t)>;

  // Opens the workbook at once: raises EExcelReadError for a file that is no
  // readable workbook (damaged, hostile, encrypted), std::runtime_error when
  // the file cannot be read, and the silent abort after message 16702 when the
  // first sheet has more than 513 columns.
  explicit TExcelImport(const std::string& fileName);
  TExcelImport(const std::string& fileName, TProgressEvent onProgress);
  ~TExcelImport() override;

  static std::string ClassFormat() { return "application/excel"; }
  // .XLSX and .XLSM by extension, .XLS with the head of a compound document;
  // any other file by content (an Excel 2.1 or newer workbook, also renamed
  // or without extension).
  static bool CanImport(std::string_view head, const std::string& fileName);
  static bool SupportsExtension(const std::string& extension);

  // Reads the workbook's sheets and the sheet at the sheet index.
  bool Open() override;
  // The first sheet of exactly that name (case counts), the first sheet when
  // none has it; header row -1.
  void SetActiveTable(const std::string& name) override;
  // Data rows are the rows after it; captions from its non-empty cells,
  // trimmed. A row below -1 is taken as -1.
  void SetHeaderRow(int32_t row) override;
  std::string GetValue(int column) override;

  // The cell's text; empty and logged ("OUT OF BOUNDS ...") outside the used
  // range's last row and column.
  std::string GetCell(int column, int row);
  // "A" ... "Z", then "AA" (26), "AZ" (51), "BA" (52) ...; message 16702 and
  // the silent abort above index 512.
  std::string ColumnLetters(int index) const;

  int SheetIndex() const { return sheetIndex_; }
  int32_t LastRow() const { return sheet_.LastRow(); }
  int32_t LastColumn() const { return sheet_.LastColumn(); }

  TProgressEvent OnProgress;

 private:
  void LoadSheet(int index);
  void BuildColumnNames();

  std::unique_ptr<TExcelWorkbook> workbook_;
  TExcelSheet sheet_{kMaxExcelColumnIndex};
  int sheetIndex_ = 0;
  int loadedSheet_ = -1;
  int outOfBoundsLogged_ = 0;
};

}  // namespace hnx

// Workbooks read as worksheets of display texts: the common face of the
// readers for Excel 97/95 files (compound document with BIFF records) and for
// Office Open XML packages (xlsx, xlsm). No library header leaks from here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hnx {

// A workbook that cannot be read: damaged, hostile, encrypted or of a kind we
// do not read. The text names the file and says what is wrong with it.
class EExcelReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits of the formats: rows and columns a sheet can have at all. A cell
// beyond them marks the file as damaged.
constexpr uint32_t kExcelMaxRows = 1048576;
constexpr uint32_t kExcelMaxColumns = 16384;
// A cell's text is cut here (the spreadsheets' own limit, in characters).
constexpr size_t kExcelMaxCellText = 32767;

// The cells of one worksheet as display texts (Windows-1252). Cells may come
// in any order; a later cell at the same place replaces an earlier one. Empty
// texts are not stored, so the used range is the range of cells that show
// something. Cells right of maxStoredColumn count for the used range but are
// not kept: nobody can read them, and a sheet of a million columns costs no
// memory for them.
class TExcelSheet {
 public:
  explicit TExcelSheet(uint32_t maxStoredColumn = kExcelMaxColumns - 1)
      : maxStoredColumn_(maxStoredColumn) {}

  void Clear();
  void Set(uint32_t row, uint32_t column, std::string_view text);
  // Orders the cells for reading; Cell() needs it after the last Set.
  void Finish();

  // -1 when the sheet shows nothing.
  int32_t FirstRow() const { return firstRow_; }
  int32_t LastRow() const { return lastRow_; }
  int32_t FirstColumn() const { return firstColumn_; }
  int32_t LastColumn() const { return lastColumn_; }
  size_t CellCount() const { return cells_.size(); }

  // Empty outside the stored cells.
  std::string_view Cell(int32_t column, int32_t row) const;

 private:
  struct TCell {
    uint32_t row;
    uint32_t offset;  // into text_
    uint16_t column;
    uint16_t length;
  };

  uint32_t maxStoredColumn_;
  std::vector<TCell> cells_;
  std::string text_;
  std::vector<uint32_t> rowStart_;  // rows 0 ... lastRow + 1 into cells_
  bool ordered_ = true;
  int32_t firstRow_ = -1, lastRow_ = -1, firstColumn_ = -1, lastColumn_ = -1;
};

// Progress of reading one sheet, 0 to 100.
using TExcelProgress = std::function<void(double percent)>;

// An opened workbook. Reading a sheet replaces the cells of the sheet given.
class TExcelWorkbook {
 public:
  virtual ~TExcelWorkbook() = default;

  // The worksheets in workbook order (chart and macro sheets are no tables).
  const std::vector<std::string>& SheetNames() const { return sheetNames_; }
  // Raises EExcelReadError for a damaged or hostile sheet.
  virtual void ReadSheet(size_t index, TExcelSheet& sheet, const TExcelProgress& progress) = 0;

 protected:
  std::vector<std::string> sheetNames_;  // Windows-1252
};

// What the first bytes of a file say it is.
enum class TExcelFileKind {
  None,
  Biff2To4,   // a worksheet file of Excel 2.1 to 4.0, no container
  Compound,   // a compound document: Excel 5 to 2003, or an encrypted package
  OpenXml,    // a zip archive
};
TExcelFileKind ExcelFileKindOfHead(std::string_view head);

// Whether the file is a workbook of any Excel version, by its content.
bool IsExcelWorkbook(std::string_view head, const std::string& path);

// Opens the workbook by its content. Raises EExcelReadError when it is no
// workbook we read, and std::runtime_error when the file cannot be read.
std::unique_ptr<TExcelWorkbook> OpenExcelWorkbook(const std::string& path);

// Windows-1252 of a Unicode code point; "?" for characters it lacks.
char Cp1252OfCodePoint(char32_t cp);

}  // namespace hnx

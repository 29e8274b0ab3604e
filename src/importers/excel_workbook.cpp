/*
 * Stores the texts of one worksheet compactly and opens workbook files by their first bytes.
 * Readers call Set for each cell in any order and then Finish once, which sorts the cells, keeps
 * the last of any duplicates and builds a per-row index that Cell searches. Detection classifies
 * the head of a file, dispatches to the .xls or .xlsx reader and rejects Excel 2.1 to 4.0
 * worksheet files with a message. Cp1252OfCodePoint maps a code point to a single byte.
 */
#include "importers/excel_workbook.h"

#include <algorithm>

#include "foundation/hnx_fileutils.h"
#include "importers/excel_xls.h"
#include "importers/excel_xlsx.h"

namespace hnx {

// ---------------------------------------------------------------------------
// TExcelSheet

void TExcelSheet::Clear() {
  // shrink_to_fit returns the memory of a large sheet as well as emptying it.
  cells_.clear();
  cells_.shrink_to_fit();
  text_.clear();
  text_.shrink_to_fit();
  rowStart_.clear();
  ordered_ = true;
  // -1 marks a sheet with no cell.
  firstRow_ = lastRow_ = firstColumn_ = lastColumn_ = -1;
}

void TExcelSheet::Set(uint32_t row, uint32_t column, std::string_view text) {
  // Empty texts and cells beyond the limits are dropped without an error.
  if (text.empty() || row >= kExcelMaxRows || column >= kExcelMaxColumns) return;
  const auto r = static_cast<int32_t>(row);
  const auto c = static_cast<int32_t>(column);
  if (firstRow_ < 0 || r < firstRow_) firstRow_ = r;
  if (r > lastRow_) lastRow_ = r;
  if (firstColumn_ < 0 || c < firstColumn_) firstColumn_ = c;
  if (c > lastColumn_) lastColumn_ = c;
  // Columns past maxStoredColumn_ still widen the used range, but their text is not kept.
  if (column > maxStoredColumn_) return;

  // Text is cut to kExcelMaxCellText because its length is stored in 16 bits.
  text = text.substr(0, kExcelMaxCellText);
  if (text_.size() + text.size() > UINT32_MAX)
    throw EExcelReadError("the sheet holds more than 4 GB of text");
  if (!cells_.empty()) {
    const TCell& last = cells_.back();
    // Any cell out of order, or at a place already used, makes Finish sort.
    if (row < last.row || (row == last.row && column <= last.column)) ordered_ = false;
  }
  cells_.push_back({row, static_cast<uint32_t>(text_.size()), static_cast<uint16_t>(column),
                    static_cast<uint16_t>(text.size())});
  text_.append(text);
}

void TExcelSheet::Finish() {
  if (!ordered_) {
    // Stable, so of two cells at one place the later one ends up last.
    std::stable_sort(cells_.begin(), cells_.end(), [](const TCell& a, const TCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<TCell> unique;
    unique.reserve(cells_.size());
    for (const TCell& cell : cells_) {
      // After the stable sort, a later duplicate replaces the earlier one.
      if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
        unique.back() = cell;
      else
        unique.push_back(cell);
    }
    cells_.swap(unique);
    ordered_ = true;
  }
  // rowStart_[r] is the index of the first cell at row r or later, with one extra entry, so row r
  // spans [rowStart_[r], rowStart_[r + 1]). Cells at rows 0, 0 and 2 give {0, 2, 2, 3}.
  rowStart_.assign(static_cast<size_t>(lastRow_ + 2), 0);
  size_t next = 0;
  for (size_t row = 0; row < rowStart_.size(); ++row) {
    while (next < cells_.size() && cells_[next].row < row) ++next;
    rowStart_[row] = static_cast<uint32_t>(next);
  }
}

std::string_view TExcelSheet::Cell(int32_t column, int32_t row) const {
  // Arguments are column first. Before Finish, rowStart_ is too short, so every lookup gives an
  // empty view.
  if (row < 0 || column < 0 || row > lastRow_ || rowStart_.size() < static_cast<size_t>(row) + 2)
    return {};
  const auto begin = cells_.begin() + rowStart_[static_cast<size_t>(row)];
  const auto end = cells_.begin() + rowStart_[static_cast<size_t>(row) + 1];
  // Binary search within the row, which relies on Finish having ordered the cells by column.
  const auto it = std::lower_bound(begin, end, static_cast<uint32_t>(column),
                                   [](const TCell& cell, uint32_t c) { return cell.column < c; });
  if (it == end || it->column != static_cast<uint32_t>(column)) return {};
  return std::string_view(text_).substr(it->offset, it->length);
}

// ---------------------------------------------------------------------------
// Detection

TExcelFileKind ExcelFileKindOfHead(std::string_view head) {
  // Matches when the first eight bytes equal kCompound.
  static constexpr unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
  if (head.size() >= 8 && std::equal(kCompound, kCompound + 8, head.begin(),
                                     [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
    return TExcelFileKind::Compound;
  if (head.size() >= 4 && head.substr(0, 4) == std::string_view("PK\x03\x04", 4))
    return TExcelFileKind::OpenXml;
  // The BOF record of a worksheet file of Excel 2.1 to 4.0: record id, a
  // length of 4 to 16, and the sheet type of a worksheet or workbook.
  if (head.size() >= 8 && byte(0) == 0x09 &&
      (byte(1) == 0x00 || byte(1) == 0x02 || byte(1) == 0x04) && byte(3) == 0 && byte(2) >= 4 &&
      byte(2) <= 16) {
    // The sheet type is read little-endian from bytes 6 and 7.
    const unsigned type = byte(6) | (byte(7) << 8);
    if (type == 0x0010 || type == 0x0100) return TExcelFileKind::Biff2To4;
  }
  return TExcelFileKind::None;
}

bool IsExcelWorkbook(std::string_view head, const std::string& path) {
  switch (ExcelFileKindOfHead(head)) {
    // Old worksheet files count as workbooks, so opening them gives the explanatory error rather
    // than "no Excel workbook".
    case TExcelFileKind::Biff2To4:
      return true;
    case TExcelFileKind::Compound:
      return IsXlsWorkbook(path);
    case TExcelFileKind::OpenXml:
      return IsXlsxWorkbook(path);
    case TExcelFileKind::None:
      break;
  }
  return false;
}

std::unique_ptr<TExcelWorkbook> OpenExcelWorkbook(const std::string& path) {
  // Sixteen bytes are enough for every check in ExcelFileKindOfHead.
  const std::string head = ReadFileBytes(path, 16);
  switch (ExcelFileKindOfHead(head)) {
    case TExcelFileKind::Compound:
      return OpenXlsWorkbook(path);
    case TExcelFileKind::OpenXml:
      return OpenXlsxWorkbook(path);
    case TExcelFileKind::Biff2To4:
      throw EExcelReadError("\"" + path +
                            "\" is a worksheet of Excel 2.1 to 4.0; these are not read. Save it "
                            "as an Excel 97 or newer workbook (.xls, .xlsx).");
    case TExcelFileKind::None:
      break;
  }
  throw EExcelReadError("\"" + path + "\" is no Excel workbook: it is neither an .xlsx/.xlsm "
                        "package nor an .xls file.");
}

char Cp1252OfCodePoint(char32_t cp) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Code points below 0x80 and from 0xA0 to 0xFF map to the same byte. Others are looked up in
  // kHigh, where index i stands for byte 0x80 + i, and a code point not found gives '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace hnx

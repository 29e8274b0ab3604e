// Office Open XML workbooks (.xlsx, .xlsm): a zip package whose sheet parts are
// streamed through the XML parser, so a sheet of 100,000 rows never exists as
// a document tree in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "importers/excel_workbook.h"

namespace hnx {

// Limits against hostile packages. A part may not expand beyond its declared
// size, nor beyond these sizes, nor (once it is large) by more than the ratio:
// spreadsheet XML compresses about 5 to 30 times, a zip bomb a thousand times.
struct TXlsxLimits {
  uint64_t MaxSheetPart = uint64_t{2} << 30;  // sheets and the shared strings
  uint64_t MaxSmallPart = uint64_t{64} << 20;  // workbook, relationships, styles
  uint64_t RatioCheckFrom = uint64_t{16} << 20;
  uint64_t MaxRatio = 250;
};

// Whether the zip archive holds a spreadsheet workbook part.
bool IsXlsxWorkbook(const std::string& path);
// Raises EExcelReadError for a damaged archive or a package that is no
// readable workbook.
std::unique_ptr<TExcelWorkbook> OpenXlsxWorkbook(const std::string& path,
                                                 const TXlsxLimits& limits = TXlsxLimits());

}  // namespace hnx

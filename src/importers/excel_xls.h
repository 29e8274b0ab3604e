// Excel 97 to 2003 (BIFF8) and Excel 5/95 (BIFF5) workbooks: the compound
// document is opened with libgsf, its Workbook stream is read record by record
// here. A sheet is read by seeking to its own part of the stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "importers/excel_workbook.h"

namespace hnx {

// Record numbers of the BIFF formats that the reader and the writer share.
namespace biff {
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kMulBlank = 0x00BE;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kExtSst = 0x00FF;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kBiff8Version = 0x0600;
constexpr uint16_t kBiff5Version = 0x0500;
constexpr uint16_t kBofGlobals = 0x0005;
constexpr uint16_t kBofWorksheet = 0x0010;
// Data bytes a record may hold in BIFF8 (BIFF5: 2080).
constexpr uint16_t kMaxRecordData = 8224;
}  // namespace biff

// Starts libgsf once per process and sends its warnings to the log.
void InitGsfLibrary();

// Whether the compound document holds an Excel workbook (also an encrypted one).
bool IsXlsWorkbook(const std::string& path);
// Raises EExcelReadError for a damaged container or stream, an encrypted
// workbook, or a compound document that is no workbook.
std::unique_ptr<TExcelWorkbook> OpenXlsWorkbook(const std::string& path);

}  // namespace hnx

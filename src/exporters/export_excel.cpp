/*
 * Writes each wire list to its own Excel 97 workbook file: WriteListData starts a workbook with
 * the 22 translated captions in row 0, WriteWireData fills one row per wire from row 1 on, and
 * CloseList saves the workbook to the list's path. The workbook, the list name used in messages
 * and the next row are shared among these calls, so a list must be started before its wires come.
 * CancelList or a failed start leaves no workbook, and then nothing is written for that list.
 */
#include "exporters/export_excel.h"

#include <stdexcept>

#include "exporters/excel_biffwriter.h"
#include "exporters/export_paths.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/rec_wireprinting.h"

namespace hnx {

// The caption at each index heads the column of that number in WriteWireData; they are translated
// only when a workbook is started.
const char* const kExcelExportCaptions[22] = {
    HNX_TEXT("Label"),
    HNX_TEXT("Material"),
    HNX_TEXT("Cross section"),
    HNX_TEXT("Diameter"),
    HNX_TEXT("Length"),
    HNX_TEXT("Color"),
    HNX_TEXT("Article No."),
    HNX_TEXT("Position"),
    HNX_TEXT("Front strip-length"),
    HNX_TEXT("Front pulloff-length"),
    HNX_TEXT("Rear strip-length"),
    HNX_TEXT("Rear pulloff-length"),
    HNX_TEXT("Quantity"),
    HNX_TEXT("Text side 1 (right)"),
    HNX_TEXT("Text side 2 (left)"),
    HNX_TEXT("Text continuous"),
    HNX_TEXT("text dist side 1"),
    HNX_TEXT("text dist side 2"),
    HNX_TEXT("text dist continuous"),
    HNX_TEXT("Font"),
    HNX_TEXT("Front crimp"),
    HNX_TEXT("Rear crimp"),
};

TExportExcel::TExportExcel(const std::string& name, bool append) : TExportPluginOf(name, append) {}

TExportExcel::~TExportExcel() = default;

std::string TExportExcel::ClassDescription() { return Translate("Simpel excel-files"); }

TExportCapabilities TExportExcel::ClassCapabilities() {
  TExportCapabilities capabilities;
  capabilities.MachineType = 0;
  capabilities.AllowsFileNameOptions = true;
  capabilities.SupportsListOverwrite = true;
  return capabilities;
}

// An empty list name falls back to the exporter's Name; without AllowSubdirs only the last path
// element is kept, so "a/b" gives "b.xls" in the target folder.
std::string TExportExcel::FilePath(std::string_view listName) const {
  if (listName.empty()) listName = Name;
  const std::string name = AllowSubdirs ? std::string(listName) : LastPathElement(listName);
  // The list name is Windows-1252; file names here are UTF-8.
  return ConfinedPath(TargetPath, Cp1252ToUtf8(ExportFileName(name, AllowSubdirs, false)) + ".xls");
}

void TExportExcel::WriteListData(TImportList& list) {
  // The old workbook is dropped first, so that if the folder cannot be made, the wires that follow
  // throw an error naming this list instead of writing into an earlier list's workbook.
  workbook_.reset();
  workbookList_ = list.ListName();
  // Row 0 holds the captions, so the first wire goes to row 1.
  row_ = 1;
  const std::string path = FilePath(list.ListName());
  if (!ForceDirectories(ExtractFilePath(path)))
    throw std::runtime_error("Cannot create the folder \"" + ExtractFilePath(path) + "\"");
  auto workbook = std::make_unique<TBiff8Workbook>();
  for (uint32_t column = 0; column < 22; ++column)
    workbook->SetText(column, 0, Translate(kExcelExportCaptions[column]));
  workbook_ = std::move(workbook);
}

void TExportExcel::WriteWireData(TImportWire& wire) {
  TExportPlugin::WriteWireData(wire);
  if (!workbook_)
    throw std::runtime_error("Excel export: no workbook for the list \"" + workbookList_ +
                             "\" (its start failed)");
  // The row is taken before the check, so with kMaxRows rows, wires fill rows 1 to kMaxRows - 1
  // and the next wire throws.
  const uint32_t row = row_++;
  if (row >= TBiff8Workbook::kMaxRows)
    throw std::runtime_error("The list \"" + workbookList_ + "\" has more wires than an Excel 97 sheet holds (" +
                             std::to_string(TBiff8Workbook::kMaxRows - 1) + ")");
  TBiff8Workbook& book = *workbook_;
  const auto text = [&](uint32_t column, std::string_view value) { book.SetText(column, row, value); };
  const auto number = [&](uint32_t column, double value) { book.SetNumber(column, row, value); };
  // A wire without the requested print entry gets an empty text and a distance of 0.
  const auto printText = [&](int index) {
    const TRecWirePrinting* entry = wire.FindPrintEntry(index);
    return entry ? entry->Text : std::string();
  };
  const auto printDistance = [&](int index) {
    const TRecWirePrinting* entry = wire.FindPrintEntry(index);
    return entry ? static_cast<double>(entry->Distance) : 0.0;
  };
  text(0, wire.Label());
  text(1, wire.WireType());
  number(2, wire.CrossSection.AsNumber());
  number(3, wire.Diameter.AsNumber());
  number(4, wire.CutLength);
  text(5, wire.Color());
  text(6, wire.ArticleNo());
  number(7, wire.PositionNo);
  number(8, wire.GetFrontStrip(2));
  number(9, wire.GetFrontPulloff(2));
  number(10, wire.GetRearStrip(2));
  number(11, wire.GetRearPulloff(2));
  number(12, wire.Multiplier);
  text(13, printText(piSide1));
  text(14, printText(piSide2));
  text(15, printText(piContinuous));
  number(16, printDistance(piSide1));
  number(17, printDistance(piSide2));
  number(18, printDistance(piContinuous));
  text(19, wire.PrtFontSets());
  text(20, wire.ContactRight());
  text(21, wire.ContactLeft());
}

std::unique_ptr<TImportList> TExportExcel::CreateList() {
  auto list = std::make_unique<TImportList>();
  list->AssignProperties(*ListTemplate);
  list->SetListName(Name);
  list->ExportPlugin = this;
  return list;
}

bool TExportExcel::ListExists(const std::string& listName) {
  return FileIsPresent(FilePath(listName));
}

void TExportExcel::CloseList(TImportList& list) {
  // With no workbook (failed start, cancel, or a second close) nothing is written.
  if (!workbook_) return;
  // Moving the workbook out drops it when this call ends, even if the folder or the file write
  // throws.
  const std::unique_ptr<TBiff8Workbook> workbook = std::move(workbook_);
  const std::string path = FilePath(list.ListName());
  if (!ForceDirectories(ExtractFilePath(path)))
    throw std::runtime_error("Cannot create the folder \"" + ExtractFilePath(path) + "\"");
  WriteFileAtomic(path, workbook->Save());
}

void TExportExcel::CancelList(TImportList&) {
  // The warning is logged only when a workbook was actually dropped.
  if (workbook_) LogWarnObj(this, "Liste \"" + workbookList_ + "\" abgebrochen, Arbeitsmappe verworfen");
  workbook_.reset();
}

}  // namespace hnx

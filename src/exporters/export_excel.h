// Plain Excel 97 workbooks: one workbook per wire list, one sheet, a caption
// row and one row of 22 wire columns per wire. For machines without a format
// of their own and for users who want to look at the converted data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

class TBiff8Workbook;

// The captions of the 22 columns, untranslated.
extern const char* const kExcelExportCaptions[22];

class TExportExcel : public TExportPluginOf<TExportExcel> {
 public:
  TExportExcel(const std::string& name, bool append);
  ~TExportExcel() override;

  static std::string ClassFormat() { return "application/excel"; }
  static std::string ClassDescription();  // "Simpel excel-files", translated
  static TExportCapabilities ClassCapabilities();

  bool AllowSubdirs = false;  // "\" in a list name makes subfolders

  // Stored, never read: the workbooks have no wire pattern.
  void SetDefaultArticle(const std::string& article) override { defaultArticle_ = article; }
  // A new workbook with the caption row; the list's folder is created.
  void WriteListData(TImportList& list) override;
  // The wire's 22 cells in the next row. Raises std::runtime_error without a
  // workbook (the list start failed) and when the sheet has no row left.
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string& listName) override;
  bool WireExists(const std::string&) override { return false; }
  // Writes the workbook atomically in place of an older file of that name;
  // raises std::runtime_error when that fails (the older file stays).
  void CloseList(TImportList& list) override;
  // Drops the unfinished workbook; an older file of that name stays.
  void CancelList(TImportList& list) override;

  // <target>/<list name>.xls after the machine file-name rule: points and
  // commas become "_", folders only with AllowSubdirs; a list without a name
  // is named after the exporter. Stays inside the target folder.
  std::string FilePath(std::string_view listName) const;
  const std::string& DefaultArticle() const { return defaultArticle_; }

 private:
  std::unique_ptr<TBiff8Workbook> workbook_;
  std::string workbookList_;
  uint32_t row_ = 1;
  std::string defaultArticle_;
};

}  // namespace hnx

// Kappa job files (the ".job" files of the Kappa export) as source files: one
// row per wire item, one column per item field that a wire field can take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/importplugin.h"

namespace hnx {

class TIniFile;

// The file is an INI file: section "JOB" with "NumberItems", and per item n
// the sections "ITEM" and "MARK" followed by n with at least three digits.
//
// Rows: the header row holds the column captions; the item of a row is its
// distance below the header row, so rows HeaderRow + 1 ... HeaderRow +
// NumberItems are items 1 ... NumberItems whichever header row a scheme
// stores. A NumberItems beyond the items the file holds is cut to the highest
// item that has a section.
class TKappaImport : public TImportPluginOf<TKappaImport> {
 public:
  // One column: its caption, the item key it reads and the wire field
  // (identifier) it is meant for.
  struct TColumn {
    std::string Caption;
    std::string Key;
    std::string Field;
  };

  explicit TKappaImport(const std::string& fileName);
  ~TKappaImport() override;

  static std::string ClassFormat() { return "application/kappawin"; }
  // The upper-cased head holds "[JOB]" and "VERSION=".
  static bool CanImport(std::string_view head, const std::string& fileName);
  static bool SupportsExtension(const std::string& extension);  // ".job", any case

  // The columns: the fields of a Kappa job list's catalogue that the job
  // format holds, in catalogue order with their (translated) captions, then
  // the further item fields of the format, captioned with their key.
  static std::vector<TColumn> BuildColumns();
  const std::vector<TColumn>& Columns() const { return columns_; }

  // Reads the file (std::runtime_error when it cannot be read).
  bool Open() override;
  void SetActiveTable(const std::string& name) override;
  // Stores the row (-1 for anything below); the number of items stays.
  void SetHeaderRow(int32_t row) override;
  // The header row: the caption. An item row: the key from its ITEM section,
  // else from its MARK section; the font column gives Font and Width joined
  // by "_".
  std::string GetValue(int column) override;
  // By caption; then "FONT" and the field identifiers of the columns.
  std::string FieldValueByName(const std::string& caption) override;

  // The item of the current row, 0 outside the items.
  int32_t CurrentItem() const;

 private:
  std::string Read(std::string_view key) const;
  std::string FontComposition() const;
  void SelectItem();

  std::vector<TColumn> columns_;
  std::unique_ptr<TIniFile> ini_;
  std::string itemSection_;
  std::string markSection_;
  int32_t selectedItem_ = -1;
};

}  // namespace hnx

// Test doubles shared by the model tests.
#pragma once

#include <string>
#include <vector>

#include "model/importplugin.h"

namespace hnx::test {

// An import plug-in over a fixed table, for the base operations and the doubles.
class TTableDouble : public TImportPlugin {
 public:
  using TImportPlugin::TImportPlugin;
  std::vector<std::vector<std::string>> rows;  // the whole table, header row included
  int openCalls = 0;

  std::string GetValue(int column) override {
    if (CurrentRow < 0 || CurrentRow >= static_cast<int>(rows.size())) return {};
    const auto& row = rows[static_cast<size_t>(CurrentRow)];
    return column >= 0 && column < static_cast<int>(row.size()) ? row[static_cast<size_t>(column)]
                                                                 : std::string();
  }
  void SetActiveTable(const std::string& name) override { ActiveTable = name; }
  bool Open() override {
    ++openCalls;
    if (rows.empty()) return false;
    TableNames = {"Sheet1", "Sheet2"};
    HeaderRow = 0;
    DataRowCount = static_cast<int32_t>(rows.size()) - 1;
    SetHeaderRow(0);
    return true;
  }
  void SetHeaderRow(int32_t row) override {
    TImportPlugin::SetHeaderRow(row);
    ColumnNames.clear();
    if (row >= 0 && row < static_cast<int>(rows.size())) ColumnNames = rows[static_cast<size_t>(row)];
  }
  std::string GetFormat() const override { return "test/table"; }
};

}  // namespace hnx::test

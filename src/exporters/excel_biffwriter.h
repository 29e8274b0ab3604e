// A one-sheet Excel 97 workbook (BIFF8 records in a compound document),
// built in memory: texts through the shared string table, numbers as
// floating-point cells, all in one plain cell format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hnx {

class TBiff8Workbook {
 public:
  // An Excel 97 sheet's rows and columns.
  static constexpr uint32_t kMaxRows = 65536;
  static constexpr uint32_t kMaxColumns = 256;

  // The sheet name is cut to the 31 characters a sheet name may have.
  explicit TBiff8Workbook(std::string_view sheetName = "Sheet1");

  // Texts are Windows-1252 and stored as Unicode. A place beyond the sheet's
  // rows or columns raises std::out_of_range. A cell set twice keeps the last.
  void SetText(uint32_t column, uint32_t row, std::string_view text);
  void SetNumber(uint32_t column, uint32_t row, double value);

  // The workbook file's bytes.
  std::string Save() const;

 private:
  struct TCell {
    uint32_t row;
    uint16_t column;
    bool text;
    double number;   // for numbers
    uint32_t index;  // into strings_ for texts
  };
  void Put(TCell cell);

  std::string sheetName_;
  std::vector<TCell> cells_;
  std::vector<std::u16string> strings_;
  std::unordered_map<std::string, uint32_t> stringIndex_;
  uint32_t textCells_ = 0;
};

}  // namespace hnx

// Display texts of workbook cells: a stored number shown through its cell's
// number format, the way a spreadsheet program shows it in the cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hnx {

// Separators and the short date of the program's number format (never the
// process locale), taken when a workbook is opened.
struct TExcelTextSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '.';
  // Pattern in the letters of the program's date format (d dd m mm yy yyyy, "/"
  // for the date separator); shows the built-in short date (format 14).
  std::string ShortDateFormat = "dd/mm/yyyy";
};
// The settings of FormatSettings().
TExcelTextSettings ProgramExcelTextSettings();

// One parsed number format code ("0.00", "#,##0", "dd.mm.yyyy hh:mm", ...):
// up to four sections (positive; negative; zero; text), literal text in
// quotes or after "\", colours and conditions in brackets ignored, currency
// tags "[$EUR-407]" shown as their symbol. Supported beyond "General": digit
// placeholders 0 # ?, decimal point, thousands grouping and scaling by ",",
// percent, scientific E+/E-, dates and times (y m d h s, AM/PM, elapsed [h]
// [m] [s], fractions of a second). Fractions ("# ?/?") show as General.
// Padding from "_x" and "?" is layout, not content: a number's text is trimmed.
class TExcelNumberFormat {
 public:
  explicit TExcelNumberFormat(std::string_view code);
  ~TExcelNumberFormat();
  TExcelNumberFormat(const TExcelNumberFormat&) = delete;
  TExcelNumberFormat& operator=(const TExcelNumberFormat&) = delete;

  // A date or time format (its first section shows date or time parts).
  bool IsDate() const;
  // serial: the stored number; date1904: the workbook counts days from 1904.
  std::string Render(double value, const TExcelTextSettings& settings, bool date1904) const;

  struct TSection;

 private:
  std::vector<std::unique_ptr<TSection>> sections_;
};

// Shortest text of up to 15 significant digits, as the General format shows a
// number in a cell wide enough for it: 4711000123456 stays whole, 0.1 + 0.2
// reads 0.3; scientific ("1E20", "1.5E-7") only beyond 15 integer digits or
// below 0.00001.
std::string ExcelGeneralText(double value, char decimalSeparator);

// The format code of a built-in number format id; empty for General and for
// ids without a code. Ids 14 and 22 use the short date of the settings.
std::string ExcelBuiltinFormat(int id, const TExcelTextSettings& settings);

// Number formats of a workbook by cell style: the readers give each style
// (xf index) its format id and each custom id its code, then ask for texts.
class TExcelCellFormats {
 public:
  explicit TExcelCellFormats(TExcelTextSettings settings = ProgramExcelTextSettings());
  ~TExcelCellFormats();

  bool Date1904 = false;
  void SetFormatCode(int formatId, std::string code) { codes_[formatId] = std::move(code); }
  // Style index -> format id, in style order.
  void AddStyle(int formatId) { styleFormats_.push_back(formatId); }
  size_t StyleCount() const { return styleFormats_.size(); }

  // The number as the style shows it; an unknown style shows General.
  std::string NumberText(double value, uint32_t style);
  const TExcelTextSettings& Settings() const { return settings_; }

 private:
  const TExcelNumberFormat* FormatOfStyle(uint32_t style);

  TExcelTextSettings settings_;
  std::unordered_map<int, std::string> codes_;
  std::vector<int> styleFormats_;
  // Parsed formats by style, filled on first use; nullptr for General.
  std::vector<const TExcelNumberFormat*> byStyle_;
  std::vector<bool> resolved_;
  std::unordered_map<std::string, std::unique_ptr<TExcelNumberFormat>> parsed_;
};

}  // namespace hnx

/*
 * Checks how spreadsheet numbers become text. TExcelNumberFormat.Render turns a value and a format
 * code into the text a cell shows, using the separators in TExcelTextSettings and counting days
 * from 1900 or from 1904. ExcelGeneralText gives the General form with only a decimal separator.
 * TExcelCellFormats maps a cell's style index to a built-in or custom code and renders through it.
 * Each test compares rendered strings with fixed expectations.
 */
#include "importers/excel_format.h"

#include <gtest/gtest.h>

#include <string>

namespace hnx {
namespace {

// Point decimals and comma grouping form the baseline settings; tests that need other separators
// change a copy of them.
TExcelTextSettings PointSettings() {
  TExcelTextSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.DateSeparator = '.';
  s.ShortDateFormat = "dd/mm/yyyy";
  return s;
}

// One row of the rendering table: a format code, the value fed to Render, and the exact text
// expected back.
struct TFormatCase {
  const char* code;
  double value;
  const char* text;
};

// What a spreadsheet shows for a number under a format code.
TEST(TExcelNumberFormat, ShowsNumbersAsTheFormatSays) {
  // Some rows need a trace. With "#,##0," the trailing comma scales by a thousand, so 1234567
  // becomes 1234.567 and shows "1,235". With 9.999 under "0.00E+00" the mantissa rounds to 10.00,
  // which raises the exponent to "1.00E+01". 0.999999 of a day is 86399.9 s, which rounds to 86400
  // s and shows as midnight. "[h]" counts elapsed hours, so 1.5 × 24 gives 36. 0.00072338 × 86400
  // is 62.5 s, giving "01:02.5". Serial 60 shows a 29 February 1900, and a negative serial is not
  // shown as a date.
  const TFormatCase cases[] = {
      // digits, decimals, grouping, scaling
      {"0.00", 1250.5, "1250.50"},
      {"0.00", 2.675, "2.68"},
      {"0", 2.5, "3"},
      {"0000", 42, "0042"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 999, "999"},
      {"#.##", 0.5, ".5"},
      {"0.0#", 1.25, "1.25"},
      {"0.0#", 1.2, "1.2"},
      {"#,##0,\"k\"", 1234567, "1,235k"},
      {"0%", 0.25, "25%"},
      {"0.00%", 0.1234, "12.34%"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"0.00E+00", 9.999, "1.00E+01"},
      // sections: positive; negative; zero; text
      {"0.00", -3.5, "-3.50"},
      {"0;(0)", -7, "(7)"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"#,##0.00_);[Red](#,##0.00)", -1234.5, "(1,234.50)"},
      {"#,##0.00_);[Red](#,##0.00)", 1234.5, "1,234.50"},
      {"[$\x80-407] #,##0.00", 12.5, "\x80 12.50"},
      {"\"L=\"0\" mm\"", 12, "L=12 mm"},
      {"General", 0.1 + 0.2, "0.3"},
      {"General \"Stk\"", 3, "3 Stk"},
      {"@", 12.5, "12.5"},
      {"# ?/?", 1.5, "1.5"},
      // dates and times (1900 system)
      {"dd.mm.yyyy", 45356, "05.03.2024"},
      {"yyyy-mm-dd hh:mm", 45356.5729166667, "2024-03-05 13:45"},
      {"d-mmm-yy", 45356, "5-Mar-24"},
      {"dddd, mmmm d", 45356, "Tuesday, March 5"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"hh:mm:ss", 0.999999, "00:00:00"},
      {"[h]:mm", 1.5, "36:00"},
      {"mm:ss.0", 0.00072338, "01:02.5"},
      {"m/d/yyyy", 60, "2/29/1900"},
      {"dd.mm.yyyy", 61, "01.03.1900"},
      {"dd.mm.yyyy", -1, "-1"},
  };
  const TExcelTextSettings settings = PointSettings();
  // The failure message carries the code and the value, so a failing row in the table can be found
  // at once.
  for (const TFormatCase& c : cases) {
    const TExcelNumberFormat format(c.code);
    EXPECT_EQ(format.Render(c.value, settings, false), c.text) << c.code << " " << c.value;
  }
}

// Only date or time tokens outside quotes make a code a date; the "E" of an exponent does not
// count.
TEST(TExcelNumberFormat, TellsDatesFromNumbers) {
  EXPECT_TRUE(TExcelNumberFormat("dd.mm.yyyy").IsDate());
  EXPECT_TRUE(TExcelNumberFormat("[h]:mm:ss").IsDate());
  EXPECT_FALSE(TExcelNumberFormat("0.00").IsDate());
  EXPECT_FALSE(TExcelNumberFormat("\"dd\" 0").IsDate());  // quoted letters are text
  EXPECT_FALSE(TExcelNumberFormat("0.00E+00").IsDate());
}

// 45356 − 43894 = 1462 days, the distance between the 1900 and 1904 day counts, so both serials
// give the same date under their own system.
TEST(TExcelNumberFormat, CountsDaysFrom1904WhenTheWorkbookDoes) {
  const TExcelNumberFormat format("yyyy-mm-dd");
  EXPECT_EQ(format.Render(0, PointSettings(), true), "1904-01-01");
  EXPECT_EQ(format.Render(43894, PointSettings(), true), "2024-03-05");
  EXPECT_EQ(format.Render(45356, PointSettings(), false), "2024-03-05");
}

// The separators swap roles, so the grouping comma in the format code is shown as "." and the
// decimal point as ",".
TEST(TExcelNumberFormat, UsesTheProgramsSeparators) {
  TExcelTextSettings comma = PointSettings();
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  EXPECT_EQ(TExcelNumberFormat("#,##0.00").Render(1234.5, comma, false), "1.234,50");
  EXPECT_EQ(ExcelGeneralText(1250.5, ','), "1250,5");
}

// General keeps up to 15 significant digits, so 1/3 shows fifteen threes. 1e20 and 1e-6 take an
// exponent with no plus sign and no leading zeros, and -0.0 shows as "0".
TEST(ExcelGeneralText, KeepsFifteenDigitsWithoutExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-0.0, "0"},         {10, "10"},
      {0.35, "0.35"},     {1250.5, "1250.5"},  {4711000123456, "4711000123456"},
      {1.0 / 3, "0.333333333333333"},          {-2.5, "-2.5"},
      {1e20, "1E20"},     {0.000001, "1E-6"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExcelGeneralText(c.value, '.'), c.text) << c.value;
}

// Styles are numbered in the order AddStyle is called, so index 0 is General, 1 is built-in 2, 2
// is 14, 3 is 164 and 4 is 49. The custom code for 164 is set after the style was added and still
// applies.
TEST(TExcelCellFormats, ResolvesStylesToBuiltInAndCustomFormats) {
  TExcelTextSettings settings = PointSettings();
  settings.ShortDateFormat = "dd/mm/yyyy";
  TExcelCellFormats formats(settings);
  formats.AddStyle(0);    // General
  formats.AddStyle(2);    // built-in "0.00"
  formats.AddStyle(14);   // built-in short date: the program's
  formats.AddStyle(164);  // custom
  formats.AddStyle(49);   // "@"
  formats.SetFormatCode(164, "0.000");
  EXPECT_EQ(formats.NumberText(1.5, 0), "1.5");
  EXPECT_EQ(formats.NumberText(1.5, 1), "1.50");
  // Built-in 14 takes the program's ShortDateFormat "dd/mm/yyyy", and its slashes come out as the
  // DateSeparator ".".
  EXPECT_EQ(formats.NumberText(45356, 2), "05.03.2024");
  EXPECT_EQ(formats.NumberText(1.5, 3), "1.500");
  EXPECT_EQ(formats.NumberText(1.5, 4), "1.5");
  // An index past the styles added renders as General instead of failing.
  EXPECT_EQ(formats.NumberText(1.5, 99), "1.5");  // a style the workbook lacks
  // Date1904 is set after the styles were added and still changes how the date style renders.
  formats.Date1904 = true;
  EXPECT_EQ(formats.NumberText(0, 2), "01.01.1904");
}

}  // namespace
}  // namespace hnx

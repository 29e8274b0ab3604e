/*
 * Tests TExcelImport over fixture workbooks: one xlsx, two xls files and one xlsx without formula
 * results. It checks the cell text as the spreadsheet shows it, cell-for-cell agreement with a CSV
 * of the same sheet read through TCSVImport, sheets as tables, header rows, column letters,
 * logging of reads outside the used range, progress reports, plug-in choice by content, and
 * refusal of damaged files with EExcelReadError. ExcelTest pins the global number and date
 * formats, since cell texts depend on them, and collects displayed messages in shown_.
 */
#include "importers/import_excel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/log_test_support.h"
#include "importers/import_csv.h"
#include "importers/register_importers.h"
#include "model/importplugin.h"
#include "test_support.h"

namespace hnx {
namespace {

using Strings = std::vector<std::string>;

// Fixtures live in the "excel" folder of the test data.
std::string Fixture(const std::string& name) { return test::DataPath("excel/" + name); }

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Cell texts depend on the program's number format: pin it.
class ExcelTest : public ::testing::Test {
 protected:
  // The global settings are saved before they are changed, and TearDown restores them.
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
    FormatSettings().DateSeparator = '.';
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override {
    FormatSettings() = saved_;
    ErrorSystem().OnDisplay = nullptr;
  }

  TFormatSettings saved_;
  Strings shown_;
};

// ---------------------------------------------------------------------------
// Cell kinds: the same texts from every program's workbook

struct TWorkbookCase {
  const char* file;
  bool formulaResults;  // openpyxl stores formulas without their results
};

class ExcelCellKinds : public ExcelTest, public ::testing::WithParamInterface<TWorkbookCase> {};

// (column, row) of a cell reference such as "K7".
std::pair<int, int> Place(std::string_view ref) {
  int column = 0;
  size_t i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') column = column * 26 + (ref[i++] - 'A' + 1);
  return {column - 1, std::stoi(std::string(ref.substr(i))) - 1};
}

TEST_P(ExcelCellKinds, CellsReadAsTheSpreadsheetShowsThem) {
  const struct {
    const char* cell;
    const char* kind;
    const char* text;
    bool formula;
  } cells[] = {
      {"A2", "text", "K100", false},
      {"C2", "text with umlaut", "T\xFCrkontakt links", false},
      {"K5", "text with trailing blank", "amp 925590 ", false},
      {"B2", "whole number", "10", false},
      {"F2", "decimal", "0.35", false},
      {"H3", "decimal, format 0.00", "1250.50", false},
      {"I6", "decimal, General", "2.5", false},
      {"R2", "large integer", "4711000123456", false},
      {"R3", "1E20, General", "1E20", false},
      {"M6", "number, format 0000", "0042", false},
      {"P2", "boolean true", "TRUE", false},
      {"P3", "boolean false", "FALSE", false},
      {"Q2", "date", "2024-03-05", false},
      {"Q3", "date and time", "2024-03-05 13:45", false},
      {"N6", "date, format dd.mm.yyyy", "24.12.2024", false},
      {"H2", "formula with a number result", "1250", true},
      {"O2", "formula with a number result", "2", true},
      {"C4", "formula with a text result", "Sitzheizung", true},
      {"K2", "empty cell", "", false},
      {"K7", "merged area, first cell", "AMP 925590", false},
      {"L7", "merged area, covered cell", "", false},
  };
  TExcelImport excel(Fixture(GetParam().file));
  excel.SetActiveTable("Wires");
  for (const auto& c : cells) {
    const auto [column, row] = Place(c.cell);
    // For the workbook without stored results, formula cells read as empty; other cells must match
    // in every workbook.
    const std::string expected = c.formula && !GetParam().formulaResults ? "" : c.text;
    EXPECT_EQ(excel.GetCell(column, row), expected) << c.cell << " (" << c.kind << ")";
  }
}

// LibreOffice's own CSV of the workbook ("as shown") has the texts we read,
// cell for cell, apart from the General form of 1E20, which LibreOffice
// writes with a three-digit exponent.
TEST_P(ExcelCellKinds, AgreesWithLibreOfficesCsvOfTheSheet) {
  // The comparison needs formula results.
  if (!GetParam().formulaResults) GTEST_SKIP() << "the CSV holds the formulas' results";
  TExcelImport excel(Fixture(GetParam().file));
  excel.SetActiveTable("Wires");
  TCSVImport csv(Fixture("wires.csv"));
  csv.SetActiveTable("CSV");
  // LastRow is zero-based, so it plus one must equal the CSV's line count.
  ASSERT_EQ(excel.LastRow() + 1, csv.LineCount());
  int compared = 0;
  for (csv.CurrentRow = 0; csv.CurrentRow < csv.LineCount(); ++csv.CurrentRow) {
    for (int column = 0; column <= excel.LastColumn(); ++column) {
      // Column 17, row 2 is R3, the 1E20 cell, where the two exponent forms differ.
      if (column == 17 && csv.CurrentRow == 2) {
        EXPECT_EQ(csv.GetValue(column), "1E+020");
        continue;
      }
      EXPECT_EQ(excel.GetCell(column, csv.CurrentRow), csv.GetValue(column))
          << "row " << csv.CurrentRow << ", column " << column;
      ++compared;
    }
  }
  // 7 rows of 18 columns, less the one skipped cell, gives 125 compared cells.
  EXPECT_EQ(compared, 7 * 18 - 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, ExcelCellKinds,
                         ::testing::Values(TWorkbookCase{"wires.xlsx", true},
                                           TWorkbookCase{"wires.xls", true},
                                           TWorkbookCase{"wires95.xls", true},
                                           TWorkbookCase{"wires_openpyxl.xlsx", false}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// ---------------------------------------------------------------------------
// The plug-in's table

TEST_F(ExcelTest, SheetsAreTablesInWorkbookOrder) {
  for (const char* file : {"wires.xlsx", "wires.xls", "wires95.xls"}) {
    TExcelImport excel(Fixture(file));
    EXPECT_EQ(excel.TableNames, (Strings{"Wires", "Info", "Offset", "Wires2"})) << file;
    // An index past the last sheet gives an empty name.
    EXPECT_EQ(excel.GetTableName(4), "") << file;
    EXPECT_EQ(excel.GetFormat(), "application/excel");
  }
}

TEST_F(ExcelTest, SheetNamesCompareWithCase) {
  TExcelImport excel(Fixture("wires.xlsx"));
  excel.SetActiveTable("Info");
  EXPECT_EQ(excel.SheetIndex(), 1);
  EXPECT_EQ(excel.DataRowCount, 1);
  EXPECT_EQ(excel.GetCell(1, 0), "Beispiel");
  // No sheet is called "info": the first one is read.
  excel.SetActiveTable("info");
  EXPECT_EQ(excel.SheetIndex(), 0);
  EXPECT_EQ(excel.ActiveTable, "info");
  EXPECT_EQ(excel.DataRowCount, 7);
  EXPECT_EQ(excel.GetCell(0, 1), "K100");
}

TEST_F(ExcelTest, HeaderRowGivesCaptionsAndLeavesTheRowsAfterIt) {
  TExcelImport excel(Fixture("wires.xlsx"));
  excel.SetActiveTable("Wires");
  EXPECT_EQ(excel.HeaderRow, -1);
  EXPECT_EQ(excel.DataRowCount, 7);
  ASSERT_EQ(excel.GetColumnCount(), 18);
  EXPECT_EQ(excel.GetColumnName(0), "A");
  EXPECT_EQ(excel.GetColumnName(17), "R");

  // A header row lowers DataRowCount by one row and supplies captions. The rows walked from First
  // are the six after it.
  excel.SetHeaderRow(0);
  EXPECT_EQ(excel.DataRowCount, 6);
  EXPECT_EQ(excel.GetColumnName(7), "L\xE4nge");
  EXPECT_EQ(excel.GetColumnName(14), "St\xFC" "ckzahl");
  excel.First();
  EXPECT_EQ(excel.FieldValueByName("Pos"), "10");
  int rows = 0;
  for (excel.First(); !excel.Eof(); excel.Next()) ++rows;
  EXPECT_EQ(rows, 6);

  // A negative header row is stored as -1, and the captions go back to letters.
  excel.SetHeaderRow(-5);
  EXPECT_EQ(excel.HeaderRow, -1);
  EXPECT_EQ(excel.DataRowCount, 7);
  EXPECT_EQ(excel.GetColumnName(7), "H");
}

TEST_F(ExcelTest, UsedRangeRightOfColumnAKeepsTheLetters) {
  TExcelImport excel(Fixture("wires.xlsx"));
  excel.SetActiveTable("Offset");
  excel.SetHeaderRow(1);
  // A blank header cell gives an empty caption; an empty one keeps its letter.
  EXPECT_EQ(excel.ColumnNames, (Strings{"A", "B", "Nr", "", "E", "Wert"}));
  EXPECT_EQ(excel.DataRowCount, 1);
  excel.First();
  EXPECT_EQ(excel.GetValue(0), "");
  EXPECT_EQ(excel.GetValue(1), "");
  EXPECT_EQ(excel.GetValue(2), "1");
  EXPECT_EQ(excel.GetValue(3), "x");
  EXPECT_EQ(excel.GetValue(5), "2");
}

TEST_F(ExcelTest, ColumnLettersUpToTheLastNameableColumn) {
  TExcelImport excel(Fixture("wires.xlsx"));
  const struct {
    int index;
    const char* name;
  } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {512, "SS"}};
  for (const auto& c : cases) EXPECT_EQ(excel.ColumnLetters(c.index), c.name) << c.index;
  EXPECT_THROW(excel.ColumnLetters(513), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "Not supported: more than 512 columns")) << shown_[0];
}

class ExcelLogTest : public test::GlobalLogTest {};

TEST_F(ExcelLogTest, ReadsOutsideTheUsedRangeAreEmptyAndLoggedWithinReason) {
  TExcelImport excel(Fixture("wires.xlsx"));
  excel.SetActiveTable("Wires");
  // Column 18 lies one past R, the last column, and row 7 lies one past the last row. Both read as
  // empty, as does column -1.
  EXPECT_EQ(excel.GetCell(18, 1), "");
  EXPECT_EQ(excel.GetCell(0, 7), "");
  EXPECT_EQ(excel.GetCell(-1, 0), "");
  // 500 out-of-range reads, so that the logging limit is reached.
  for (int row = 0; row < 500; ++row) excel.GetCell(30, row);
  int lines = 0;
  bool first = false;
  for (const std::string& line : test::LogBodies(LogPath())) {
    if (Contains(line, "OUT OF BOUNDS in TExcelImport.GetCells ")) ++lines;
    first = first || Contains(line, "OUT OF BOUNDS in TExcelImport.GetCells 18,1");
  }
  EXPECT_TRUE(first);
  EXPECT_EQ(lines, 100);  // then one line says that further ones are left out
}

// Progress is reported while the constructor opens the file. The low bound is always 0 and the
// values rise to 100. Choosing another sheet reports again.
TEST_F(ExcelTest, ReportsProgressWhileASheetIsRead) {
  std::vector<int32_t> values;
  TExcelImport excel(Fixture("wires.xlsx"), [&](int32_t low, int32_t value) {
    EXPECT_EQ(low, 0);
    values.push_back(value);
  });
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), 100);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  values.clear();
  excel.SetActiveTable("Wires2");
  EXPECT_FALSE(values.empty());
}

// ---------------------------------------------------------------------------
// Finding the plug-in for a file

TEST_F(ExcelTest, WorkbooksAreFoundByContentWhateverTheirName) {
  // The file name and extension do not decide: each copy is chosen by its content. A text file
  // named .xls is refused by the Excel reader and is taken by CSV in the second pass.
  RegisterImportPlugins();
  test::TempDir dir;
  const struct {
    const char* fixture;
    const char* name;
    const char* plugin;
  } cases[] = {
      {"wires.xlsx", "list.txt", "TExcelImport"},
      {"wires.xlsx", "list", "TExcelImport"},
      {"wires.xls", "list.dat", "TExcelImport"},
      {"wires95.xls", "LIST.XLS", "TExcelImport"},
      {"wires_openpyxl.xlsx", "list.XLSM", "TExcelImport"},
      // A text file named .xls is no workbook: the CSV reader takes it in the
      // second pass, by its content.
      {"csv_named.xls", "list.xls", "TCSVImport"},
  };
  for (const auto& c : cases) {
    const std::string file = dir / c.name;
    std::filesystem::copy_file(Fixture(c.fixture), file, std::filesystem::copy_options::overwrite_existing);
    const std::unique_ptr<TImportPlugin> plugin = PluginControl().SelectImportPlugin(file);
    ASSERT_NE(plugin, nullptr) << c.name;
    EXPECT_EQ(plugin->ClassName(), c.plugin) << c.fixture << " as " << c.name;
    std::filesystem::remove(file);
  }
}

TEST(TExcelImportClass, ClaimsItsExtensionsAndRecognisesWorkbooks) {
  for (const char* ext : {".xls", ".XLS", ".xlsx", ".XLSX", ".xlsm", ".XlSm"})
    EXPECT_TRUE(TExcelImport::SupportsExtension(ext)) << ext;
  for (const char* ext : {".csv", ".xlsb", ".ods", "", "xls"})
    EXPECT_FALSE(TExcelImport::SupportsExtension(ext)) << ext;

  // The head is the first kImportHeadSize bytes, as plug-in selection reads it.
  const auto canImport = [](const std::string& file) {
    return TExcelImport::CanImport(ReadFileBytes(file, kImportHeadSize), file);
  };
  EXPECT_TRUE(canImport(Fixture("wires.xls")));
  EXPECT_TRUE(canImport(Fixture("wires95.xls")));
  EXPECT_TRUE(canImport(Fixture("wires.xlsx")));
  EXPECT_FALSE(canImport(Fixture("csv_named.xls")));
  // .xlsx and .xlsm are claimed without looking (opening then says what is wrong).
  EXPECT_TRUE(canImport(Fixture("csv_named.xlsx")));
  // A damaged compound document named .xls is claimed; renamed, it is not.
  EXPECT_TRUE(canImport(Fixture("hostile_truncated.xls")));
  // The same damaged bytes are claimed only under an .xls name; with another extension they are
  // refused.
  EXPECT_FALSE(TExcelImport::CanImport(ReadFileBytes(Fixture("hostile_truncated.xls"), kImportHeadSize),
                                       Fixture("hostile_truncated.xls") + ".dat"));
  EXPECT_TRUE(TExcelImport::CanImport("", "/nowhere/LIST.XLSM"));
  EXPECT_FALSE(TExcelImport::CanImport("plain text", "/nowhere/list.txt"));
  // The head of a worksheet of Excel 2.1 to 4.0.
  EXPECT_TRUE(TExcelImport::CanImport(std::string("\x09\x04\x06\x00\x00\x00\x10\x00", 8), "/nowhere/old"));
}

// ---------------------------------------------------------------------------
// Hostile and broken workbooks

TEST_F(ExcelTest, HostileWorkbooksAreRefusedWithAClearMessage) {
  // Each file must raise EExcelReadError whose text names both the problem and the file. No
  // message is displayed through ErrorSystem, as the last check shows.
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"hostile_truncated.xlsx", "zip archive is damaged or incomplete"},
      {"hostile_zipbomb.xlsx", "times its packed size (a zip bomb)"},
      {"hostile_sizelie.xlsx", "xl/worksheets/sheet1.xml"},
      {"hostile_entities.xlsx", "declares a document type"},
      {"hostile_sstindex.xlsx", "cell A1 refers to shared string 1000000, but the workbook has"},
      {"hostile_millioncolumns.xlsx", "cell reference \"BDWGN1\" lies beyond column XFD"},
      {"hostile_notxml.xlsx", "is no well-formed XML"},
      {"hostile_noworkbook.xlsx", "holds no workbook"},
      {"csv_named.xlsx", "is no Excel workbook"},
      {"hostile_truncated.xls", "the compound document is damaged"},
      {"hostile_recordlength.xls", "beyond the end of the workbook stream"},
      {"hostile_sstindex.xls", "refers to shared string 999999, but the workbook has"},
  };
  for (const auto& c : cases) {
    try {
      TExcelImport excel(Fixture(c.file));
      ADD_FAILURE() << c.file << " was read";
    } catch (const EExcelReadError& e) {
      EXPECT_TRUE(Contains(e.what(), c.message)) << c.file << ": " << e.what();
      EXPECT_TRUE(Contains(e.what(), c.file)) << c.file << ": " << e.what();
    }
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(ExcelTest, SheetOfMoreThan513ColumnsShowsMessage16702) {
  // More than 512 columns is not thrown as a read error: one message is displayed and the
  // constructor throws SilentAbort.
  EXPECT_THROW(TExcelImport excel(Fixture("hostile_600columns.xlsx")), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "Not supported: more than 512 columns")) << shown_[0];
}

}  // namespace
}  // namespace hnx

/*
 * Tests TCSVImport: its class-level claims, its place in the plug-in registry, how lines are cut
 * into cells, line ends, header rows and captions, the quote character, code-page conversion, the
 * 512-column limit, and loading and saving TAsciiMap in ini files. CsvTest writes each byte string
 * to its own file in a temporary folder and opens it as the driver does, by activating table 0.
 * Rows walks the file with First, Eof and Next. Messages that would be displayed go to shown_
 * through ErrorSystem().OnDisplay, and TearDown removes that hook.
 */
#include "importers/import_csv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion/convert_control.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_inifile.h"
#include "foundation/log_test_support.h"
#include "importers/register_importers.h"
#include "test_support.h"

namespace hnx {
namespace {

using Strings = std::vector<std::string>;

// Substring test used on shown messages.
bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

class CsvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook collects each message instead of displaying it and answers mrOk, so the code under
    // test goes on as if the user confirmed.
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override { ErrorSystem().OnDisplay = nullptr; }

  // An opened importer over the bytes, as the driver leaves it (table "CSV").
  std::unique_ptr<TCSVImport> Open(const std::string& bytes) {
    // ++files_ gives every Open call a new file name, so cases in one loop never write over each
    // other's files.
    const std::string file = dir_ / ("f" + std::to_string(++files_) + ".csv");
    test::WriteFile(file, bytes);
    return OpenFile(file);
  }
  static std::unique_ptr<TCSVImport> OpenFile(const std::string& file) {
    auto csv = std::make_unique<TCSVImport>(file);
    // The first table name is the one the driver would choose; a CSV file has just one table.
    csv->SetActiveTable(csv->GetTableName(0));
    return csv;
  }
  // Every line's cells, read through GetValue over the offered columns.
  static std::vector<Strings> Rows(TCSVImport& csv) {
    std::vector<Strings> rows;
    for (csv.First(); !csv.Eof(); csv.Next()) {
      Strings row;
      csv.GetRowValues(row);
      while (!row.empty() && row.back().empty()) row.pop_back();
      rows.push_back(row);
    }
    return rows;
  }

  test::TempDir dir_;
  Strings shown_;
  int files_ = 0;
};

// ---------------------------------------------------------------------------
// Class-level answers

TEST(TCSVImportClass, ClaimsCsvFilesOfPrintableText) {
  EXPECT_EQ(TCSVImport::ClassFormat(), "application/excel-csv");
  for (const char* ext : {".csv", ".CSV", ".Csv"}) EXPECT_TRUE(TCSVImport::SupportsExtension(ext));
  for (const char* ext : {".txt", "", "csv", ".csv2"})
    EXPECT_FALSE(TCSVImport::SupportsExtension(ext)) << ext;

  // The head is judged by its bytes only. Tab, CR, LF and bytes from 0x80 upward are accepted. Any
  // head holding another byte below 0x20, such as 0x01, a NUL or 0x1B, is refused.
  const struct {
    std::string head;
    bool accepted;
  } heads[] = {
      {"", true},
      {"Art;Len\r\nW1;5\n", true},
      {"a\tb", true},
      {"\x80\xE4\xFF", true},
      {"Art\x01;Len", false},
      {std::string("a\0b", 3), false},
      {"\x1B[0m", false},
  };
  for (const auto& h : heads)
    EXPECT_EQ(TCSVImport::CanImport(h.head, "x.csv"), h.accepted) << h.head;
}

TEST(TCSVImportClass, RegisteredFirstAndChosenForPlainText) {
  RegisterImportPlugins();
  // Registering a second time leaves six entries, so registration does not add duplicates.
  RegisterImportPlugins();  // again: the same registry
  ASSERT_EQ(ImportPlugins().Count(), 6);
  EXPECT_EQ(ImportPlugins().Item(0).Name, "TCSVImport");
  EXPECT_EQ(ImportPlugins().Item(1).Name, "TExcelImport");
  EXPECT_EQ(ImportPlugins().Item(2).Name, "TAlphaImport");
  EXPECT_EQ(ImportPlugins().Item(3).Name, "TKappaImport");
  EXPECT_EQ(ImportPlugins().Item(4).Name, "TWPCSImport");
  EXPECT_EQ(ImportPlugins().Item(5).Name, "TImportCaymanCWL");

  test::TempDir dir;
  test::WriteFile(dir / "list.csv", "Art;Len\r\n");
  test::WriteFile(dir / "list.txt", "Art;Len\r\n");
  test::WriteFile(dir / "binary.csv", std::string("Art\0Len", 7));
  EXPECT_EQ(PluginControl().SelectImportPlugin(dir / "list.csv")->ClassName(), "TCSVImport");
  // A .txt file is still taken by its content. The file with a NUL byte is refused by CSV and by
  // every other plug-in, so nothing is selected.
  EXPECT_EQ(PluginControl().SelectImportPlugin(dir / "list.txt")->ClassName(), "TCSVImport");
  EXPECT_EQ(PluginControl().SelectImportPlugin(dir / "binary.csv"), nullptr);
}

// ---------------------------------------------------------------------------
// Lines and cells

TEST(TCSVImportSplit, SeparatorRules) {
  // One trailing separator adds no cell ("a;" gives one cell), but two add one empty cell. A lone
  // ";" gives one empty cell, an empty line gives none, and blanks around cells are kept.
  const struct {
    std::string line;
    Strings cells;
  } cases[] = {
      {"a;;b", {"a", "", "b"}},
      {";a", {"", "a"}},
      {"a;", {"a"}},
      {"a;b;;", {"a", "b", ""}},
      {";", {""}},
      {"", {}},
      {" a ; b ", {" a ", " b "}},
      // A separator inside quotes still splits.
      {"\"x;y\";z", {"\"x", "y\"", "z"}},
  };
  // The same vector is reused, so each check relies on SplitLine replacing its contents. The
  // string_views point into c.line and are copied into Strings before they are compared.
  std::vector<std::string_view> cells;
  for (const auto& c : cases) {
    TCSVImport::SplitLine(c.line, ';', cells);
    EXPECT_EQ(Strings(cells.begin(), cells.end()), c.cells) << c.line;
  }
}

// CR LF, LF and a lone CR each end a line. A final line end adds no extra row, but a line without
// an end still counts. With no header row, LineCount and DataRowCount are both the number of
// lines.
TEST_F(CsvTest, LineEnds) {
  const struct {
    const char* title;
    std::string bytes;
    std::vector<Strings> rows;
  } cases[] = {
      {"CR LF", "a;1\r\nb;2\r\n", {{"a", "1"}, {"b", "2"}}},
      {"LF", "a;1\nb;2\n", {{"a", "1"}, {"b", "2"}}},
      {"CR", "a;1\rb;2\r", {{"a", "1"}, {"b", "2"}}},
      {"last line without line end", "a;1\r\nb;2", {{"a", "1"}, {"b", "2"}}},
      {"empty lines are rows", "a;1\r\n\r\nb;2\n\n", {{"a", "1"}, {}, {"b", "2"}, {}}},
      {"CR CR LF is two line ends", "a\r\r\nb", {{"a"}, {}, {"b"}}},
      {"mixed ends", "a\nb\r\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"only a line end", "\r\n", {{}}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto csv = Open(c.bytes);
    EXPECT_EQ(csv->LineCount(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(csv->DataRowCount, static_cast<int>(c.rows.size()));
    EXPECT_EQ(Rows(*csv), c.rows);
  }
}

// The last caption is the letter of the extra column past the first line's cells, for example "F"
// after five names. Row 2 shows that a quoted separator still splits, and row 3 shows that an
// empty line is a row.
TEST_F(CsvTest, CustomerFiles) {
  const struct {
    const char* file;
    int headerRow;
    Strings captions;
    std::vector<Strings> rows;
  } cases[] = {
      {"customer_crlf.csv",
       0,
       {"Artikel", "Pos", "L\xE4nge", "Farbe", "Text", "F"},
       {{"K-100", "1", "250,5", "rt", "Stecker \"X1\""},
        {"K-101", "2", "1200", "sw/ws", "\"A", "B\""},
        {},
        {"K-102", "3", "80", "gr\xFCn", "M\xFCller"}}},
      {"customer_lf_no_final_eol.csv",
       0,
       {"Art", "Len", "C"},
       {{"W1", "100"}, {"W2", "200"}, {"W3", "300"}}},
      {"old_mac_cr.csv", 0, {"Art", "Len", "C"}, {{"W1", "100"}, {"W2", "200"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto csv = OpenFile(test::DataPath(std::string("csv/") + c.file));
    csv->SetQuoteChar('"');
    csv->SetHeaderRow(c.headerRow);
    EXPECT_EQ(csv->ColumnNames, c.captions);
    EXPECT_EQ(csv->DataRowCount, static_cast<int>(c.rows.size()));
    EXPECT_EQ(Rows(*csv), c.rows);
  }
}

// Bytes 0x80 to 0xFF pass through unchanged when the file is not UTF-8.
TEST_F(CsvTest, BytesAboveSevenBitAreKeptExactly) {
  auto csv = OpenFile(test::DataPath("csv/bytes_80_ff.csv"));
  std::string expected;
  for (int b = 0x80; b <= 0xFF; ++b) expected.push_back(static_cast<char>(b));
  csv->CurrentRow = 1;
  EXPECT_EQ(csv->GetValue(1), expected);
  EXPECT_EQ(csv->LineCount(), 2);
}

// Files saved as UTF-8 (with the byte-order mark, as spreadsheet programs
// save "CSV UTF-8", or without it) give the texts the Windows-1252 file gives;
// a file that is no UTF-8 is Windows-1252 as it is.
TEST_F(CsvTest, Utf8FilesGiveTheSameTexts) {
  // With the mark, the file is read as UTF-8 and any invalid byte is kept as a Windows-1252 byte.
  // Without the mark, the file is UTF-8 only if all of it is valid UTF-8; otherwise every byte
  // stays as it is, as the mixed case without a mark shows. Multi-byte sequences can become single
  // Windows-1252 bytes above 0x7F, as the last case shows.
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* title;
    std::string bytes;
    Strings captions;
    Strings row;
  } cases[] = {
      {"mark", bom + "L\xC3\xA4nge;Text\r\n12;Sch\xC3\xBCtz\r\n", {"L\xE4nge", "Text", "C"}, {"12", "Sch\xFCtz"}},
      {"no mark", "L\xC3\xA4nge;Text\r\n12;Sch\xC3\xBCtz\r\n", {"L\xE4nge", "Text", "C"}, {"12", "Sch\xFCtz"}},
      {"mark, ASCII only", bom + "Art;Len\n1;2\n", {"Art", "Len", "C"}, {"1", "2"}},
      {"Windows-1252", "L\xE4nge;Text\r\n12;Sch\xFCtz\r\n", {"L\xE4nge", "Text", "C"}, {"12", "Sch\xFCtz"}},
      {"mixed, no mark: Windows-1252", "L\xE4nge;Text\r\n12;Sch\xC3\xBCtz\r\n", {"L\xE4nge", "Text", "C"}, {"12", "Sch\xC3\xBCtz"}},
      {"mixed with mark: stray bytes as Windows-1252", bom + "L\xE4nge;Text\r\n12;Sch\xC3\xBCtz\r\n", {"L\xE4nge", "Text", "C"}, {"12", "Sch\xFCtz"}},
      {"signs of the code page", "A;B\r\n\xE2\x82\xAC;\xE2\x80\x9E" "x\xE2\x80\x9C\r\n", {"A", "B", "C"}, {"\x80", "\x84x\x93"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto csv = Open(c.bytes);
    csv->SetHeaderRow(0);
    EXPECT_EQ(csv->ColumnNames, c.captions);
    EXPECT_EQ(Rows(*csv), std::vector<Strings>{c.row});
  }
}

using CsvLogTest = test::GlobalLogTest;

// A character Windows-1252 lacks becomes the stand-in and is logged with its
// row and column.
TEST_F(CsvLogTest, CharactersWithoutWindows1252FormAreReported) {
  // Each character with no Windows-1252 form becomes "?" in the value. It is logged with a row and
  // column counted from 1, so row 1 and column index 1 appear as "Zeile 2, Spalte 2".
  const test::TempDir folder;
  const std::string file = folder / "zeichen.csv";
  test::WriteFile(file, "Art;Text;Ort\r\nK1;\xE4\xB8\xAD\xE6\x96\x87;\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n");
  TCSVImport csv(file);
  csv.SetActiveTable("CSV");
  csv.CurrentRow = 1;
  EXPECT_EQ(csv.GetValue(1), "??");
  EXPECT_EQ(csv.GetValue(2), "?\xF3" "d?");
  const std::vector<std::string> expected = {
      "Zeile 2, Spalte 2: Zeichen U+4E2D gibt es in Windows-1252 nicht, ersetzt durch \"?\"",
      "Zeile 2, Spalte 2: Zeichen U+6587",
      "Zeile 2, Spalte 3: Zeichen U+0141",
      "Zeile 2, Spalte 3: Zeichen U+017A"};
  for (const std::string& line : expected) {
    bool found = false;
    for (const std::string& body : Bodies())
      found = found || body.find(line) != std::string::npos;
    EXPECT_TRUE(found) << line;
  }
}

// ---------------------------------------------------------------------------
// Columns and header row

TEST_F(CsvTest, ColumnsAreNamedByLetters) {
  // The first line has three cells, which gives four columns, A to D. The fourth line's extra cell
  // "X" is still read at index 3, and reads past the cells or before column 0 give empty.
  auto csv = Open("Art;Pos;Len\r\nW0;0;100\r\nW1;1;250;X\r\n");
  EXPECT_EQ(csv->ColumnNames, (Strings{"A", "B", "C", "D"}));
  EXPECT_EQ(csv->GetHeaderRow(), -1);
  EXPECT_EQ(csv->DataRowCount, 3);
  csv->CurrentRow = 2;
  EXPECT_EQ(csv->GetValue(3), "X");
  EXPECT_EQ(csv->GetValue(4), "") << "beyond the row's cells";
  EXPECT_EQ(csv->GetValue(-1), "");
  csv->CurrentRow = -1;
  EXPECT_EQ(csv->GetValue(0), "");

  const struct {
    int index;
    const char* name;
  } names[] = {{0, "A"}, {25, "Z"}, {26, "BA"}, {51, "BZ"}, {52, "CA"}, {512, "TS"}};
  for (const auto& n : names) EXPECT_EQ(csv->ColumnLetters(n.index), n.name) << n.index;
  EXPECT_THROW(csv->ColumnLetters(513), SilentAbort);
}

// Thirty cells give 31 columns, and 30 = 1*26 + 4 gives "BE".
TEST_F(CsvTest, ThirtyCellsOfferThirtyOneColumns) {
  std::string line;
  for (int i = 0; i < 30; ++i) line += (i ? ";" : "") + std::to_string(i);
  auto csv = Open(line + "\r\n");
  ASSERT_EQ(csv->GetColumnCount(), 31);
  EXPECT_EQ(csv->GetColumnName(25), "Z");
  EXPECT_EQ(csv->GetColumnName(26), "BA");
  EXPECT_EQ(csv->GetColumnName(30), "BE");
}

TEST_F(CsvTest, HeaderRow) {
  auto csv = Open("x;y\r\n Art\t;;Len \r\nW1;1;250;X\r\n");
  const struct {
    int row;
    Strings captions;
    int dataRows;
  } cases[] = {
      {1, {"Art", "B", "Len"}, 1},  // trimmed; an empty cell keeps its letter
      {0, {"x", "y", "C"}, 2},     {-1, {"A", "B", "C"}, 3},
      {3, {"A", "B", "C"}, -1},  // beyond the file: only the row count
      {7, {"A", "B", "C"}, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    csv->SetHeaderRow(c.row);
    EXPECT_EQ(csv->GetHeaderRow(), c.row);
    EXPECT_EQ(csv->ColumnNames, c.captions);
    EXPECT_EQ(csv->DataRowCount, c.dataRows);
  }
  csv->SetHeaderRow(1);
  // First starts at the row after the header row, here row 2.
  csv->First();
  EXPECT_EQ(csv->CurrentRow, 2);
  EXPECT_EQ(csv->FieldValueByName("Len"), "250");
  EXPECT_FALSE(csv->Eof());
  csv->Next();
  EXPECT_TRUE(csv->Eof());

  // Another table name starts over without a header row.
  csv->SetActiveTable("other");
  EXPECT_EQ(csv->GetHeaderRow(), -1);
  EXPECT_EQ(csv->CurrentRow, 0);
  EXPECT_EQ(csv->ColumnNames, (Strings{"A", "B", "C"}));
}

// With '"' set, a cell wholly inside quotes is unwrapped and doubled quotes become one. A cell
// that only starts with a quote, or has blanks outside its quotes, stays as it is, and a lone
// quote gives an empty value. SetQuoteChar takes effect on the next GetValue without reopening the
// file.
TEST_F(CsvTest, QuoteCharacter) {
  const struct {
    std::string cell;
    std::string unquoted;
  } cases[] = {
      {"\"Wire 1\"", "Wire 1"},
      {"\"\"", ""},
      {"\"a\"\"b\"", "a\"b"},
      {"a\"b", "a\"b"},
      {"\"abc", "\"abc"},
      {"\"", ""},
      {"x", "x"},
      {" \"a\" ", " \"a\" "},
  };
  std::string bytes;
  for (const auto& c : cases) bytes += c.cell + "\r\n";
  auto csv = Open(bytes);
  for (const char quote : {'\0', '"'}) {
    csv->SetQuoteChar(quote);
    for (size_t i = 0; i < std::size(cases); ++i) {
      csv->CurrentRow = static_cast<int>(i);
      EXPECT_EQ(csv->GetValue(0), quote ? cases[i].unquoted : cases[i].cell) << cases[i].cell;
    }
  }
}

// 512 cells with a trailing separator give 513 columns, which is still allowed and shows no
// message. The 600-cell file shows one message and throws SilentAbort, and it leaves no table,
// rows or lines behind.
TEST_F(CsvTest, MoreThan512CellsAreRefused) {
  std::string line512;
  for (int i = 0; i < 512; ++i) line512 += "c;";
  auto csv = Open(line512 + "\r\n");
  EXPECT_EQ(csv->GetColumnCount(), 513);
  EXPECT_EQ(csv->GetColumnName(512), "TS");
  EXPECT_TRUE(shown_.empty());

  TCSVImport wide(test::DataPath("csv/wide_600_cells.csv"));
  EXPECT_THROW(wide.EnsureOpen(), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "17701"));
  EXPECT_TRUE(Contains(shown_[0], "Not supported: more than 512 columns"));
  EXPECT_EQ(wide.GetTableCount(), 0);
  EXPECT_EQ(wide.DataRowCount, 0);
  EXPECT_EQ(wide.LineCount(), 0);
  // The message is registered under kMsgTooManyColumns, owned by TCSVImport, at error level.
  const THnxErrorMessage* entry = ErrorSystem().FindMessage(kMsgTooManyColumns);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ownerClass.name, "TCSVImport");
  EXPECT_EQ(entry->level, mlError);
}

TEST_F(CsvTest, WideFileConvertsNothing) {
  RegisterImportPlugins();
  TConverter converter;
  // The converter passes the abort on and keeps no import plug-in for the refused file.
  EXPECT_THROW(converter.SetSourceFile(test::DataPath("csv/wide_600_cells.csv")), SilentAbort);
  EXPECT_EQ(converter.ImportPlugin(), nullptr);
  EXPECT_TRUE(Contains(shown_.at(0), "Not supported: more than 512 columns"));
}

TEST_F(CsvTest, UnreadableFileRaises) {
  TCSVImport missing(dir_ / "missing.csv");
  // A file that cannot be opened raises std::runtime_error instead of a message, and it leaves no
  // tables.
  EXPECT_THROW(missing.Open(), std::runtime_error);
  EXPECT_TRUE(missing.TableNames.empty());
}

// ---------------------------------------------------------------------------
// Character maps

TEST_F(CsvTest, AsciiMapFromIni) {
  const struct {
    const char* title;
    std::string ini;
    bool active;
    std::string in;
    std::string out;
  } cases[] = {
      {"65=66 turns A into B", "[asciimap]\r\n65=66\r\n", true, "ABBA", "BBBB"},
      {"only zero entries", "[asciimap]\r\n0=0\r\n65=0\r\n", false, "ABBA", "ABBA"},
      {"another section", "[other]\r\n65=66\r\n", false, "ABBA", "ABBA"},
      {"values beyond a byte are ignored", "[asciimap]\r\n65=300\r\n66=-1\r\n", false, "AB", "AB"},
      {"bytes above 127", "[asciimap]\r\n228=97\r\n252=117\r\n", true, "M\xFCller \xE4",
       "Muller a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string file = dir_ / "map.ini";
    test::WriteFile(file, c.ini);
    TAsciiMap map;
    map.LoadFromIni(file, kAsciiMapSection);
    EXPECT_EQ(map.Active(), c.active);
    std::string text = c.in;
    map.ApplyToString(text);
    EXPECT_EQ(text, c.out);
    text = c.in;
    map.ApplyToShortString(text);
    EXPECT_EQ(text, c.out);
  }

  TAsciiMap missing;
  missing.SetEntry('A', 'B');
  missing.LoadFromIni(dir_ / "none.ini", kAsciiMapSection);
  // Loading from a missing file clears entries set earlier.
  EXPECT_FALSE(missing.Active()) << "a missing file leaves the map reset";
  EXPECT_EQ(missing.Entry('A'), 0);
}

TEST_F(CsvTest, AsciiMapSavedBack) {
  const std::string file = AsciiMapPath(dir_.str(), kInkjetAsciiMapFile);
  // AsciiMapPath joins the folder and the file-name constant.
  EXPECT_EQ(file, dir_ / "inkjetasciimap.ini");

  // A missing file is created with all 256 keys.
  TAsciiMap empty;
  // Saving a map with no entries still writes all 256 keys, each with value 0.
  empty.SaveToIni(file, kAsciiMapSection);
  TIniFile written(file);
  EXPECT_EQ(written.ReadSection("asciimap").size(), 256u);
  EXPECT_EQ(written.ReadString("asciimap", "255", "?"), "0");

  // Other sections stay; entries come back as saved.
  test::WriteFile(file, "[keep]\r\nx=1\r\n[asciimap]\r\n65=66\r\n");
  TAsciiMap map;
  map.LoadFromIni(file, kAsciiMapSection);
  map.SetEntry(0xE4, 'a');
  map.SaveToIni(file, kAsciiMapSection);
  TAsciiMap again;
  again.LoadFromIni(file, kAsciiMapSection);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(again.Entry(c), map.Entry(c)) << c;
  EXPECT_EQ(TIniFile(file).ReadString("keep", "x", ""), "1");
}

}  // namespace
}  // namespace hnx

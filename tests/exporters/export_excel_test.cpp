/*
 * Checks the spreadsheet exporter end to end by driving each list through CreateList,
 * WriteListData, one WriteWireData per wire and CloseList, which gives one workbook per list under
 * the target folder. Each workbook is then read back with the project's own Excel importer, and,
 * where they are installed, with xlrd and LibreOffice. The fixture pins the decimal and thousand
 * separators, so numbers read back exactly as written, and TearDown restores the caller's
 * settings. kColumns is the shared expectation: the row-0 captions in column order, the wire field
 * behind each column, and whether the cell is stored as a number.
 */
#include "exporters/export_excel.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exporters/excel_biffwriter.h"
#include "exporters/register_exporters.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "importers/import_excel.h"
#include "model/importplugin.h"
#include "model/mappings.h"
#include "model/rec_wireprinting.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The 22 columns: caption, the wire field they come from, and whether the
// cell is a number.
struct TColumn {
  // Expected text in row 0. The round-trip test also uses it as the header name that maps the
  // column back to its field.
  const char* caption;
  // Field identifier passed to SetAsString and GetAsString on a TImportWire.
  const char* field;
  // True: xlrd must report the cell as kind 2, a number. False: kind 1, a text.
  bool number;
};
// The array index is the column index, so rows[r][c] and kColumns[c] always describe the same
// column. The size of 22 matches the literal bounds in the loops below.
constexpr TColumn kColumns[22] = {
    {"Label", "LABEL", false},
    {"Material", "WIRETYPE", false},
    {"Cross section", "CROSSSECTION", true},
    {"Diameter", "DIAMETER", true},
    {"Length", "CUTLENGTH", true},
    {"Color", "COLOR", false},
    {"Article No.", "ARTICLENO", false},
    {"Position", "POSITIONNO", true},
    {"Front strip-length", "FRONTSTRIP", true},
    {"Front pulloff-length", "FRONTHALFSTRIP", true},
    {"Rear strip-length", "REARSTRIP", true},
    {"Rear pulloff-length", "REARHALFSTRIP", true},
    {"Quantity", "MULTIPLIER", true},
    {"Text side 1 (right)", "TEXTSIDE1", false},
    {"Text side 2 (left)", "TEXTSIDE2", false},
    {"Text continuous", "TEXTCONTINOUS", false},
    {"text dist side 1", "DISTSIDE1", true},
    {"text dist side 2", "DISTSIDE2", true},
    {"text dist continuous", "DISTCONTINOUS", true},
    {"Font", "PRTFONTSETS", false},
    {"Front crimp", "CONTACTRIGHT", false},
    {"Rear crimp", "CONTACTLEFT", false},
};

// Field values of the test wires (Windows-1252 texts).
using TWireValues = std::map<std::string, std::string>;

// Fills every field of kColumns with values chosen to stress the writer: a text with bytes beyond
// ASCII, numbers with and without fractions, a 13-digit article number that must stay text, a
// negative distance, and a continuous text holding ";" and quotes, which the CSV reader must
// quote.
TWireValues FullWire() {
  return {{"LABEL", "K\xFChler \x80-\xD6sen \x84x\x93"},  // Kühler €-Ösen „x“
          {"WIRETYPE", "FLRY-B"},
          {"CROSSSECTION", "0.35"},
          {"DIAMETER", "1.6"},
          {"CUTLENGTH", "1234.56"},
          {"COLOR", "sw"},
          {"ARTICLENO", "4711000123456"},
          {"POSITIONNO", "7"},
          {"FRONTSTRIP", "6.5"},
          {"FRONTHALFSTRIP", "3"},
          {"REARSTRIP", "8"},
          {"REARHALFSTRIP", "4"},
          {"MULTIPLIER", "12"},
          {"TEXTSIDE1", "X1:3"},
          {"TEXTSIDE2", "X7:1"},
          {"TEXTCONTINOUS", "; \"quoted\""},
          {"DISTSIDE1", "20"},
          {"DISTSIDE2", "-25"},
          {"DISTCONTINOUS", "40"},
          {"PRTFONTSETS", "F1"},
          {"CONTACTRIGHT", "AMP 925590"},
          {"CONTACTLEFT", "KOSTAL 1234"}};
}

// Sets only the label and the cut length, so every other column shows the wire's defaults. The
// LibreOffice test expects -1 for the position and 1 for the quantity, for example.
TWireValues BareWire() { return {{"LABEL", "bare"}, {"CUTLENGTH", "100"}}; }

// A field that SetAsString rejects is reported under its name, but the wire is still returned, so
// one bad field fails the test without aborting it.
std::unique_ptr<TImportWire> MakeWire(const TWireValues& values) {
  auto wire = std::make_unique<TImportWire>();
  for (const auto& [field, value] : values) EXPECT_TRUE(wire->SetAsString(field, value)) << field;
  return wire;
}

class ExportExcelTest : public ::testing::Test {
 protected:
  // Saves the global format settings before changing them, because TearDown writes this copy back.
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
    // The file-name test shows that a list without a name is written as LIST.xls.
    exporter_ = std::make_unique<TExportExcel>("LIST", false);
    // Every expected path below is target_ plus a file name, so the trailing "x" never appears in
    // a written path.
    exporter_->SetTargetPath(target_ + "x");
  }
  // Restores the settings so that later tests in the same process see the caller's separators.
  void TearDown() override { FormatSettings() = saved_; }

  // Writes one list through the exporter as the driver does.
  void WriteList(const std::string& name, const std::vector<TWireValues>& wires) {
    // Calls the exporter in the order a conversion uses: list header first, then the wires in list
    // order, then CloseList.
    std::unique_ptr<TImportList> list = exporter_->CreateList();
    list->SetListName(name);
    for (const TWireValues& values : wires) list->AddWire(MakeWire(values));
    exporter_->WriteListData(*list);
    for (int i = 0; i < list->Count(); ++i) exporter_->WriteWireData(*list->Items(i));
    // The failure test shows that the workbook file is written here. A blocked path throws from
    // CloseList, not earlier.
    exporter_->CloseList(*list);
  }

  // Reads the first sheet into rows of strings. LastRow and LastColumn are inclusive, so captions
  // plus three wires give four rows.
  static std::vector<Strings> ReadBack(const std::string& file) {
    TExcelImport excel(file);
    excel.SetActiveTable(excel.GetTableName(0));
    std::vector<Strings> rows;
    for (int row = 0; row <= excel.LastRow(); ++row) {
      Strings cells;
      // GetCell takes the column first and the row second.
      for (int column = 0; column <= excel.LastColumn(); ++column) cells.push_back(excel.GetCell(column, row));
      rows.push_back(cells);
    }
    return rows;
  }

  TFormatSettings saved_;
  test::TempDir dir_;
  // Depends on dir_ being declared before it. Members are initialised in declaration order, so
  // swapping the two would call str() on a TempDir not yet constructed.
  const std::string target_ = dir_.str() + "/out/";
  std::unique_ptr<TExportExcel> exporter_;
};

// Finds the class by its lower-case registered name after registration and checks the fixed
// answers the driver relies on.
TEST_F(ExportExcelTest, ClassAnswers) {
  RegisterExportPlugins();
  const TExportPluginClass* c = ExportPlugins().Find("texportexcel");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetFormat(), "application/excel");
  EXPECT_EQ(c->GetDescription(), "Simpel excel-files");
  const TExportCapabilities caps = c->Capabilities();
  EXPECT_EQ(caps.MachineType, 0);
  EXPECT_TRUE(caps.AllowsFileNameOptions);
  EXPECT_TRUE(caps.SupportsListOverwrite);
  // All five flags are checked in one expression, so a failure does not say which flag was true.
  EXPECT_FALSE(caps.UsesWirePattern || caps.SupportsSlitHead || caps.SupportsWireOverwrite ||
               caps.IsWpcsFormat || caps.SupportsUtf8);
}

// Captions in row 0, one row per wire; a list of three wires fills rows 0 to 3.
TEST_F(ExportExcelTest, OneSheetWithCaptionsAndAWireARow) {
  // Three wires with a bare one in the middle. Identical full wires in rows 1 and 3 show that a
  // row depends only on its wire.
  WriteList("LIST", {FullWire(), BareWire(), FullWire()});
  const std::vector<Strings> rows = ReadBack(target_ + "LIST.xls");
  ASSERT_EQ(rows.size(), 4u);
  // Captions are compared in kColumns order, so reordering the table or the exporter's columns
  // fails here.
  for (size_t c = 0; c < 22; ++c) EXPECT_EQ(rows[0][c], kColumns[c].caption);
  EXPECT_EQ(rows[1][0], FullWire()["LABEL"]);
  EXPECT_EQ(rows[1][2], "0.35");
  EXPECT_EQ(rows[1][4], "1234.56");
  // The article number must come back as its 13 digits, not rounded or in exponent form.
  EXPECT_EQ(rows[1][6], "4711000123456");
  // Column 17 is DISTSIDE2, the only negative value.
  EXPECT_EQ(rows[1][17], "-25");
  // No marking texts: empty texts, distances 0.
  for (size_t c : {13, 14, 15}) EXPECT_EQ(rows[2][c], "") << c;
  for (size_t c : {16, 17, 18}) EXPECT_EQ(rows[2][c], "0") << c;
  // Rows 1 and 3 come from equal wires, so every cell must be equal.
  EXPECT_EQ(rows[3], rows[1]);
}

// The second WriteList must start a new workbook. FIRST keeps captions plus two wires (3 rows),
// and SECOND's single wire is not appended to it.
TEST_F(ExportExcelTest, EveryListIsAWorkbookOfItsOwn) {
  WriteList("FIRST", {FullWire(), FullWire()});
  WriteList("SECOND", {BareWire()});
  EXPECT_EQ(ReadBack(target_ + "FIRST.xls").size(), 3u);
  const std::vector<Strings> second = ReadBack(target_ + "SECOND.xls");
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1][0], "bare");
}

// FilePath must name exactly the file that WriteList then creates, and ListExists must turn from
// false to true. Dots and commas become "_", backslashes separate path elements, only the last
// element is kept without subfolders, and with subfolders ".." becomes "__", a leading double
// backslash is dropped and ":" becomes "_".
TEST_F(ExportExcelTest, FileNamesFollowTheMachineRule) {
  const struct {
    const char* list;
    bool subdirs;
    const char* file;
  } cases[] = {
      {"A.B,C", false, "A_B_C.xls"},
      {"JOBS\\K100", false, "K100.xls"},
      {"JOBS\\K100", true, "JOBS/K100.xls"},
      {"..\\..\\ESCAPE", true, "__/__/ESCAPE.xls"},  // points become "_": no way up
      {"\\\\SERVER\\C:\\X", true, "SERVER/C_/X.xls"},
      {"", false, "LIST.xls"},  // a list without a name: the exporter's
  };
  // One exporter serves all cases, and only AllowSubdirs changes between them. The two K100 cases
  // give different files, so no case finds an earlier case's file.
  for (const auto& c : cases) {
    exporter_->AllowSubdirs = c.subdirs;
    EXPECT_EQ(exporter_->FilePath(c.list), target_ + c.file) << c.list;
    EXPECT_FALSE(exporter_->ListExists(c.list)) << c.list;
    WriteList(c.list, {BareWire()});
    EXPECT_TRUE(fs::exists(target_ + c.file)) << c.list;
    EXPECT_TRUE(exporter_->ListExists(c.list)) << c.list;
  }
}

// Exported and imported again through the captions: the same wires.
TEST_F(ExportExcelTest, RoundTripThroughTheImporterGivesTheSameWires) {
  // The bare wire checks that defaults also survive the trip, compared through GetAsString on both
  // sides.
  const std::vector<TWireValues> wires = {FullWire(), BareWire()};
  WriteList("ROUND", wires);

  TExcelImport excel(target_ + "ROUND.xls");
  excel.SetActiveTable(excel.GetTableName(0));
  // Row 0 holds the captions, which the field map matches by name.
  excel.SetHeaderRow(0);
  TFieldMap map;
  for (const TColumn& column : kColumns) map.AddMapping(column.caption, column.field);
  // Called once after all mappings are added and before any row is mapped.
  map.PrepareConversion(excel);
  size_t n = 0;
  for (excel.First(); !excel.Eof(); excel.Next(), ++n) {
    // Stops before wires[n] would index past the end if the workbook held extra rows.
    ASSERT_LT(n, wires.size());
    const std::unique_ptr<TImportWire> original = MakeWire(wires[n]);
    TImportWire read;
    EXPECT_EQ(map.MapRow(excel, read, TMapRowEvents{}), rcGoOn);
    for (const TColumn& column : kColumns) {
      std::string expected, actual;
      // Both wires are formatted by the same GetAsString, so a default value compares equal to
      // that default read back.
      original->GetAsString(column.field, expected);
      read.GetAsString(column.field, actual);
      EXPECT_EQ(actual, expected) << "wire " << n << ", " << column.field;
    }
  }
  // Fails if the importer saw fewer data rows than wires were written.
  EXPECT_EQ(n, wires.size());
}

// A stopped list is dropped: an older workbook of that name stays as it was.
TEST_F(ExportExcelTest, CancelledListLeavesTheOlderWorkbook) {
  WriteList("KEEP", {BareWire()});
  // The bytes of the first workbook, which the cancelled second write must leave untouched.
  const std::string before = test::ReadFile(target_ + "KEEP.xls");
  std::unique_ptr<TImportList> list = exporter_->CreateList();
  list->SetListName("KEEP");
  list->AddWire(MakeWire(FullWire()));
  exporter_->WriteListData(*list);
  exporter_->WriteWireData(*list->Items(0));
  // Cancelling after a wire has been added must drop the whole list, so the later CloseList writes
  // nothing.
  exporter_->CancelList(*list);
  exporter_->CloseList(*list);  // nothing left to write
  EXPECT_EQ(test::ReadFile(target_ + "KEEP.xls"), before);
}

// Three failures, each expected to throw std::runtime_error instead of crashing or passing
// silently.
TEST_F(ExportExcelTest, FailuresAreReportedNotSwallowed) {
  // A wire without a started list: an error, not a crash.
  TImportWire wire;
  EXPECT_THROW(exporter_->WriteWireData(wire), std::runtime_error);

  // A folder where the workbook should go: the write fails, nothing is left behind.
  fs::create_directories(target_ + "BLOCKED.xls");
  std::unique_ptr<TImportList> list = exporter_->CreateList();
  list->SetListName("BLOCKED");
  exporter_->WriteListData(*list);
  // The workbook is written at CloseList, so a folder already standing at its path makes CloseList
  // throw.
  EXPECT_THROW(exporter_->CloseList(*list), std::runtime_error);
  size_t entries = 0;
  // directory_iterator is not recursive, so this counts only the top level of target_ and ignores
  // the blocking folder. Zero means no temporary or partial file was left behind.
  for (const auto& entry : fs::directory_iterator(target_)) entries += entry.path().filename() != "BLOCKED.xls";
  EXPECT_EQ(entries, 0u);

  // A folder that cannot be made (a file in its place).
  test::WriteFile(target_ + "FILE", "x");
  // Needed so that "FILE\\LIST" asks for a subfolder FILE, which cannot be made because a file
  // already has that name.
  exporter_->AllowSubdirs = true;
  list->SetListName("FILE\\LIST");
  // The subfolder is made at WriteListData, so the failure appears there, before any wire.
  EXPECT_THROW(exporter_->WriteListData(*list), std::runtime_error);
}

// Row 0 holds the captions, so the loop fills rows 1 to kMaxRows-1. The next wire would need row
// kMaxRows and must throw.
TEST_F(ExportExcelTest, ListBeyondTheSheetsRowsIsAnError) {
  std::unique_ptr<TImportList> list = exporter_->CreateList();
  list->SetListName("HUGE");
  list->AddWire(MakeWire(BareWire()));
  exporter_->WriteListData(*list);
  // The list's single wire is written again and again. The exporter counts rows per WriteWireData
  // call, not per distinct wire.
  for (uint32_t row = 1; row < TBiff8Workbook::kMaxRows; ++row) exporter_->WriteWireData(*list->Items(0));
  EXPECT_THROW(exporter_->WriteWireData(*list->Items(0)), std::runtime_error);
}

// Column comes first, row second. Column 255 and row 65535 are the last valid places, and 256
// columns or 65536 rows raise std::out_of_range.
TEST(TBiff8Workbook, RefusesPlacesBeyondAnExcel97Sheet) {
  TBiff8Workbook book;
  EXPECT_NO_THROW(book.SetNumber(255, 65535, 1));
  EXPECT_THROW(book.SetNumber(256, 0, 1), std::out_of_range);
  EXPECT_THROW(book.SetText(0, 65536, "x"), std::out_of_range);
}

// ---------------------------------------------------------------------------
// Independent readers: xlrd and LibreOffice read the workbooks we write.

int RunShell(const std::string& command, std::string& output) {
  // Captures only the command's standard output. The callers append "2>&1" wherever the error
  // output matters.
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  // Returns the exit code after a normal exit, and -1 after a popen failure or death by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True only if the command exits with 0. Its output is discarded.
bool Available(const std::string& command) {
  std::string ignored;
  return RunShell(command + " >/dev/null 2>&1", ignored) == 0;
}

class ExportExcelReaders : public ExportExcelTest {
 protected:
  // The full and the bare wire, and a list of 3000 different labels, some
  // with characters beyond Latin-1: the shared strings then run through many
  // CONTINUE records, split inside strings.
  void WriteWorkbooks() {
    WriteList("KINDS", {FullWire(), BareWire()});
    std::vector<TWireValues> many;
    // 3000 distinct labels whose lengths vary with i % 97, so string and record boundaries fall at
    // many offsets. For example, i = 100 gives "Leitung 100", three "x" and, because 100 % 3 is 1,
    // the second of the two trailing bytes.
    for (int i = 0; i < 3000; ++i) {
      TWireValues values = BareWire();
      values["LABEL"] = "Leitung " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x') +
                        (i % 3 == 0 ? "\x80" : "\xE4");
      many.push_back(values);
    }
    WriteList("MANY", many);
    // Kept so the tests can compare every label against what the readers return.
    many_ = many;
  }
  std::vector<TWireValues> many_;
};

TEST_F(ExportExcelReaders, XlrdReadsEveryColumnWithItsKind) {
  if (!Available("/usr/bin/python3 -c 'import xlrd'"))
    GTEST_SKIP() << "python3-xlrd is not installed (scripts/install-deps.sh installs it)";
  // Writes both workbooks only after the skip check, so a missing reader costs no time.
  WriteWorkbooks();
  // One line per cell: row, column, kind (1 text, 2 number), value.
  const std::string script =
      "import sys, xlrd\n"
      "for path in sys.argv[1:]:\n"
      "    book = xlrd.open_workbook(path)\n"
      "    sheet = book.sheet_by_index(0)\n"
      "    print('%s %d %d %d' % (path.rsplit('/', 1)[1], book.nsheets, sheet.nrows, sheet.ncols))\n"
      "    for r in range(sheet.nrows):\n"
      "        for c in range(sheet.ncols):\n"
      "            cell = sheet.cell(r, c)\n"
      "            value = repr(cell.value) if cell.ctype == 2 else cell.value\n"
      "            sys.stdout.buffer.write(('%d\\t%d\\t%d\\t%s\\n' % (r, c, cell.ctype, value)).encode('utf-8'))\n";
  // The script prints one header line per file with no tab, then tab-separated cells. Numbers are
  // shown with repr, and the output is encoded as UTF-8 explicitly, so the locale cannot change
  // it.
  test::WriteFile(dir_ / "read.py", script);
  std::string output;
  // On failure, the script's output is printed with the assertion.
  ASSERT_EQ(RunShell("/usr/bin/python3 " + (dir_ / "read.py") + " " + target_ + "KINDS.xls " +
                         target_ + "MANY.xls",
                     output),
            0)
      << output;

  // Key "file row column", value "kind value".
  std::map<std::string, std::string> cells;  // "row col" -> "kind value"
  std::map<std::string, std::string> sheets;
  std::string current;
  size_t start = 0;
  // A last line without "\n" gives npos, which is then used both as the substr length and to end
  // the loop.
  while (start < output.size()) {
    const size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end - start);
    start = end == std::string::npos ? output.size() : end + 1;
    const size_t tab = line.find('\t');
    // Only the header lines have no tab. They switch current to the file that the following cells
    // belong to.
    if (tab == std::string::npos) {
      current = line.substr(0, line.find(' '));
      sheets[current] = line;
      continue;
    }
    const size_t tab2 = line.find('\t', tab + 1), tab3 = line.find('\t', tab2 + 1);
    cells[current + " " + line.substr(0, tab) + " " + line.substr(tab + 1, tab2 - tab - 1)] =
        line.substr(tab2 + 1, tab3 - tab2 - 1) + " " + line.substr(tab3 + 1);
  }
  // One sheet, captions plus two wires in 3 rows, and 22 columns.
  EXPECT_EQ(sheets["KINDS.xls"], "KINDS.xls 1 3 22");
  // Captions plus 3000 wires.
  EXPECT_EQ(sheets["MANY.xls"], "MANY.xls 1 3001 22");

  const TWireValues full = FullWire();
  for (size_t c = 0; c < 22; ++c) {
    const std::string at = "KINDS.xls 0 " + std::to_string(c);
    EXPECT_EQ(cells[at], std::string("1 ") + kColumns[c].caption);
    const std::string value = full.count(kColumns[c].field) ? full.at(kColumns[c].field) : "";
    // Python shows whole floats with ".0".
    const std::string expected =
        kColumns[c].number ? "2 " + value + (value.find('.') == std::string::npos ? ".0" : "")
                           : "1 " + Cp1252ToUtf8(value);
    EXPECT_EQ(cells["KINDS.xls 1 " + std::to_string(c)], expected) << kColumns[c].caption;
  }
  // In the bare wire's row, an unset text column is a text cell with an empty value, not a missing
  // cell.
  EXPECT_EQ(cells["KINDS.xls 2 13"], "1 ");
  EXPECT_EQ(cells["KINDS.xls 2 16"], "2 0.0");
  // Every seventh label is checked: 429 labels from start to end of the long string table. Label i
  // is in row i + 1.
  for (size_t i = 0; i < many_.size(); i += 7)
    EXPECT_EQ(cells["MANY.xls " + std::to_string(i + 1) + " 0"], "1 " + Cp1252ToUtf8(many_[i]["LABEL"])) << i;
}

TEST_F(ExportExcelReaders, LibreOfficeReadsTheSameCells) {
  if (!Available("command -v soffice"))
    GTEST_SKIP() << "LibreOffice (soffice) is not installed (scripts/install-deps.sh installs it)";
  WriteWorkbooks();
  // One start of LibreOffice for both workbooks, in a profile of its own.
  std::string output;
  // Runs inside dir_ and writes the CSV files to dir_/csv under the workbooks' base names, which
  // the lambda below reads.
  ASSERT_EQ(RunShell("cd " + dir_.str() + " && soffice -env:UserInstallation=file://" + (dir_ / "lo") +
                         " --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,"
                         "false,true,false' --outdir " + (dir_ / "csv") + " " + target_ + "KINDS.xls " +
                         target_ + "MANY.xls 2>&1",
                     output),
            0)
      << output;

  // The CSV lines in UTF-8; LibreOffice quotes texts holding ";" or quotes.
  const auto lines = [&](const std::string& name) {
    // Splits on "\n" and drops a trailing "\r". A final newline adds no empty entry, because the
    // loop ends when start reaches the size.
    Strings result;
    const std::string text = test::ReadFile(dir_ / ("csv/" + name));
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.push_back(line);
      start = end + 1;
    }
    return result;
  };
  const Strings kinds = lines("KINDS.csv");
  ASSERT_EQ(kinds.size(), 3u);
  std::string captions;
  // No caption holds ";" or a quote, so the plain join matches LibreOffice's unquoted output.
  for (const TColumn& c : kColumns) captions += std::string(captions.empty() ? "" : ";") + c.caption;
  EXPECT_EQ(kinds[0], captions);
  // The continuous text holds ";" and quotes, so it comes back quoted, with each inner quote
  // doubled.
  EXPECT_EQ(kinds[1],
            "K\xC3\xBChler \xE2\x82\xAC-\xC3\x96sen \xE2\x80\x9Ex\xE2\x80\x9C;FLRY-B;0.35;1.6;1234.56;sw;"
            "4711000123456;7;6.5;3;8;4;12;X1:3;X7:1;\"; \"\"quoted\"\"\";20;-25;40;F1;AMP 925590;"
            "KOSTAL 1234");
  // The bare wire's defaults: 0 for unset numbers, -1 for the position, 1 for the quantity, and
  // empty texts.
  EXPECT_EQ(kinds[2], "bare;;0;0;100;;;-1;0;0;0;0;1;;;;0;0;0;;;");

  const Strings many = lines("MANY.csv");
  // One caption line plus one line per wire.
  ASSERT_EQ(many.size(), many_.size() + 1);
  for (size_t i = 0; i < many_.size(); ++i)
    EXPECT_EQ(many[i + 1].substr(0, many[i + 1].find(';')), Cp1252ToUtf8(many_[i]["LABEL"])) << i;
}

}  // namespace
}  // namespace hnx

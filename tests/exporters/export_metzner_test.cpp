/*
 * Tests the Metzner AM1000 CSV exporter: how it formats numbers, whole golden files, the font code
 * and size it derives, how it treats separators and line breaks in values, how it names files and
 * what a cancelled or failed list leaves behind. Each fixture test runs the same sequence:
 * MakeExporter opens a run, CreateList and AddWire build wires, and Convert prepares each wire,
 * writes the list head and one line per wire, then closes the list, which writes the file. The
 * exporter's Lines() buffer is expected to be empty after a close or a cancel.
 */
#include "exporters/export_metzner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/log_test_support.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The cells of one line (without its CR LF), split at ";".
std::vector<std::string> Cells(const std::string& line) {
  // Splitting gives one more cell than there are separators, so "a;;b" gives "a", "", "b" and an
  // empty line gives one empty cell.
  std::vector<std::string> cells;
  size_t start = 0;
  for (size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1)
    cells.push_back(line.substr(start, end - start));
  cells.push_back(line.substr(start));
  return cells;
}

// The file must end in CR LF: "h\r\nx" gives the single line "h", and start stops at 3 instead of
// 4, so the trailing "x" is reported as a failure rather than returned.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(file.substr(start, end - start));
  EXPECT_EQ(start, file.size()) << "last line without CR LF";
  return lines;
}

// Values round to tenths and a trailing ".0" is dropped (0.96 -> "1"). Anything below 1, zero and
// negatives included, prints as "1". 123456.78 rounds to 123456.8, which has seven digits, so it
// falls back to whole units, "123457". 99999.9 has six digits and keeps its tenth.
TEST(MetznerNumber, RoundsToTenthsWithSixDigitsAndNeverBelowOne) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1234.56, "1234.6"}, {100, "100"},       {0.4, "1"},       {0, "1"},
               {-5, "1"},           {12.34, "12.3"},    {12.25, "12.2"},  {12.35, "12.4"},
               {0.96, "1"},         {1.04, "1"},        {2.5, "2.5"},     {123456.78, "123457"},
               {99999.94, "99999.9"}, {7.5, "7.5"}};
  for (const auto& c : cases) EXPECT_EQ(MetznerNumber(c.value), c.text) << c.value;
}

class MetznerExportTest : public test::GlobalLogTest {
 protected:
  // The trailing slash lets tests append file names directly.
  std::string Base() const { return target_.str() + "/"; }

  // "LIST" is the name used when a list has none (see the "" case below). StartRun opens the run
  // within which file names must stay unique.
  std::unique_ptr<TExportMetznerAM1000> MakeExporter() {
    auto exporter = std::make_unique<TExportMetznerAM1000>("LIST", false);
    exporter->SetTargetPath(Base());
    exporter->StartRun();
    return exporter;
  }

  // The dynamic_cast to a reference throws std::bad_cast if the list makes some other wire type.
  // The reference stays valid after the move because moving the unique_ptr hands the heap object
  // to the list without moving the object itself.
  static TMetznerAM1000Wire& AddWire(TImportList& list) {
    std::unique_ptr<TImportWire> wire = list.NewWire(false, true);
    auto& metzner = dynamic_cast<TMetznerAM1000Wire&>(*wire);
    list.AddWire(std::move(wire));
    return metzner;
  }

  // An ASSERT failure here returns only from Convert, so the test goes on with a half-written
  // list. Every wire is prepared before the head is written, and CloseList comes last.
  static void Convert(TExportMetznerAM1000& exporter, TImportList& list) {
    for (const auto& wire : list) ASSERT_TRUE(wire->PrepareForExport());
    exporter.WriteListData(list);
    for (const auto& wire : list) exporter.WriteWireData(*wire);
    exporter.CloseList(list);
  }

  // Searches the captured log message bodies for a substring.
  bool Logged(const std::string& text) const {
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }

  TempDir target_;
};

// The font defaults to empty, so wires set without one take the fallback code and size.
void SetEntry(TImportWire& wire, int index, const std::string& text, int32_t distance,
              bool inverted, const std::string& font = "") {
  TRecWirePrinting& entry = wire.GetPrintEntry(index);
  entry.Text = text;
  entry.Distance = distance;
  entry.Inverted = inverted;
  entry.FontText = font;
}

// How the golden files follow from the rules (side 1 the front, side 2 the rear):
//  1: "/" in the material becomes "_"; 1234.56 -> 1234.6; rear strip 7.5 (True),
//     front 6/3 (True); rear pull-off 0 -> 1; font text 5x5: code 1, size 5; the
//     font values of the wire: bold, white ink, character width 250 -> 2.5.
//  2: no material: DEFAULT; ":" "*" "?" of the article become "_"; 0.4 -> 1; no
//     strips: False and 1; side-1 text empty: columns 23 and 24 empty although a
//     distance is set; the ";" of the side-2 text becomes a blank, its distance 0
//     gives 1; no font text: 3 and 7; no layout values: 0 and width 1.
//  3: 123456.78 -> 123456.8 -> six digits 123457; strips 0.25 -> 1, 1.25 -> 1.2
//     (halves to even), pull-offs 1.75 -> 1.8, 12.25 -> 12.2; font 15x10: 4 and
//     15; negative; width 333 -> 3.3.
//  The empty list: the two head lines only. File names: A.B,C -> A_B_C.csv.
TEST_F(MetznerExportTest, ListsGiveTheGoldenFiles) {
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("A.B,C");
  {
    TMetznerAM1000Wire& w = AddWire(*list);
    w.SetMaterialNumber("FLRY/0,35");
    w.SetArticleNo("K100");
    w.CutLength = 1234.56;
    w.Multiplier = 2;
    w.LeadBatch = 5;
    w.SetFrontStrip(2, 6);
    w.SetFrontPulloff(2, 3);
    w.SetRearStrip(2, 7.5);
    SetEntry(w, piSide1, "X1:3", 20, false, "5x5");
    SetEntry(w, piContinuous, "T\xFCr", 40, true);
    SetEntry(w, piSide2, "\xD6lpumpe", 25, false);
    w.CharWidth = 250;
    w.BoldValue = 1;
    w.WhiteInk = 1;
    w.PrintQualityValue = 3;  // stays in the wire
  }
  {
    TMetznerAM1000Wire& w = AddWire(*list);
    w.SetArticleNo("k:2*?");
    w.CutLength = 0.4;
    w.ActualCount = 3;
    SetEntry(w, piSide1, "", 20, false);
    SetEntry(w, piSide2, "B;C", 0, true);
  }
  {
    TMetznerAM1000Wire& w = AddWire(*list);
    w.SetMaterialNumber("M3");
    w.SetArticleNo("K3");
    w.CutLength = 123456.78;
    w.Multiplier = 10;
    w.LeadBatch = 2;
    w.ActualCount = 0;
    w.SetFrontStrip(2, 0.25);
    w.SetFrontPulloff(2, 1.75);
    w.SetRearStrip(2, 1.25);
    w.SetRearPulloff(2, 12.25);
    SetEntry(w, piSide1, "S", 100, true, "15x10");
    SetEntry(w, piContinuous, "M", 55, false);
    w.CharWidth = 333;
    w.NegativeValue = 1;
  }
  Convert(*exporter, *list);
  std::unique_ptr<TImportList> empty = exporter->CreateList();
  empty->SetListName("Leer");
  Convert(*exporter, *empty);

  // List names are upper-cased, so "Leer" becomes LEER.csv; the empty list still yields a file.
  for (const char* name : {"A_B_C.csv", "LEER.csv"})
    EXPECT_EQ(test::ReadFile(Base() + name), test::ReadFile(test::DataPath(std::string("metzner/") + name)))
        << name;
  EXPECT_TRUE(exporter->Lines().empty());
  // Only the "B;C" side-2 text holds a separator, hence the count of 1 at the start of the
  // message.
  EXPECT_TRUE(Logged("1 Trennzeichen oder Zeilenumbr"));
  EXPECT_EQ(exporter->GetDescription(), "Metzner AM1000 files for CSV import");
  EXPECT_EQ(exporter->MachineType(), 9);
  EXPECT_EQ(exporter->GetFormat(), "application/metzner-ascii");
}

// Only "5", "7" and "15", alone or with a lowercase "x" suffix, are recognised. "9x6", an empty
// font, no entry at all and the uppercase "5X5" all fall back to code 3, size 7.
TEST_F(MetznerExportTest, FontCodeAndSizeFromTheFirstTextsFont) {
  const struct {
    const char* font;  // nullptr: no print entry at all
    const char* code;
    const char* size;
  } cases[] = {{"5", "1", "5"},     {"5x5", "1", "5"},   {"7", "3", "7"},  {"7x5", "3", "7"},
               {"15", "4", "15"},   {"15x10", "4", "15"}, {"9x6", "3", "7"}, {"", "3", "7"},
               {nullptr, "3", "7"}, {"5X5", "3", "7"}};
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  for (const auto& c : cases) {
    TMetznerAM1000Wire& w = AddWire(*list);
    w.CutLength = 100;
    if (c.font) SetEntry(w, piSide1, "T", 20, false, c.font);
  }
  // Without CloseList the buffer is read directly. It holds one line per wire, since the size
  // check shows the head lines are not in it.
  exporter->WriteListData(*list);
  for (const auto& wire : *list) exporter->WriteWireData(*wire);
  const std::vector<std::string> lines = Lines(exporter->Lines());
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Cells(lines[i]);
    // Zero-based cells 38 and 45 carry the font code and the size.
    EXPECT_EQ(cells[38], cases[i].code) << i;
    EXPECT_EQ(cells[45], cases[i].size) << i;
  }
}

// A separator, CR, LF or NUL inside a value would shift the machine's columns
// or start a new product: every line keeps its 130 columns, the value its
// other characters.
TEST_F(MetznerExportTest, HostileValuesKeepTheColumns) {
  // The cases are a very long value, separators, CR LF, an embedded NUL (its length is given
  // explicitly so the string is not cut short), a lone CR, markup, control bytes and high bytes.
  const std::string hostile[] = {
      std::string(10000, 'W'), "a;b;c", "line\r\nbreak", std::string("nul\0byte", 8),
      "\";\"", "\r", "]]></Article>", "x\x01y\x7Fz\x81", "\xC4\xD6\xDC\x80",
  };
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("HOSTILE");
  for (const std::string& value : hostile) {
    TMetznerAM1000Wire& w = AddWire(*list);
    w.CutLength = 100;
    w.SetMaterialNumber(value);
    w.SetArticleNo(value);
    for (const int index : {piSide1, piSide2, piContinuous}) {
      w.SetText(index, value);
      w.SetTextDistance(index, 20);
    }
    w.GetPrintEntry(piSide1).FontText = value;
  }
  Convert(*exporter, *list);
  const std::vector<std::string> lines = Lines(test::ReadFile(Base() + "HOSTILE.csv"));
  // Two head lines come first, then one line per wire.
  ASSERT_EQ(lines.size(), std::size(hostile) + 2);
  // The first head line has 48 separators. Every wire line must have exactly 130, whatever its
  // values hold.
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), 48);
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ';'), 130) << i;
  for (size_t i = 0; i < std::size(hostile); ++i) {
    // The expected text is ShortText of the value with ";", CR, LF and NUL turned into blanks.
    // Cell 0 then also has the file-system characters replaced by "_".
    std::string expected = ShortText(hostile[i]);
    for (char& c : expected)
      if (c == ';' || c == '\r' || c == '\n' || c == '\0') c = ' ';
    const std::vector<std::string> cells = Cells(lines[i + 2]);
    EXPECT_EQ(cells[0], ReplaceChars(":*?<>|\\/", expected, '_')) << i;
    EXPECT_EQ(cells[22], expected) << i;
    EXPECT_EQ(cells[28], expected) << i;
    EXPECT_EQ(cells[33], expected) << i;
  }
  EXPECT_TRUE(Logged("Trennzeichen oder Zeilenumbr"));
}

TEST_F(MetznerExportTest, FileNamesStayUniqueWithinARunAndInsideTheTarget) {
  auto exporter = MakeExporter();
  const struct {
    const char* list;
    const char* file;
  } cases[] = {{"A.B", "A_B.csv"},   {"A,B", "A_B_2.csv"}, {"A\\B", "A_B_3.csv"},
               {"..\\x", "___X.csv"}, {"", "LIST.csv"},      {"C:\\T\\x", "C__T_X.csv"}};
  for (const auto& c : cases) {
    std::unique_ptr<TImportList> list = exporter->CreateList();
    list->SetListName(c.list);
    AddWire(*list).CutLength = 10;
    // The path is checked before Convert, which writes the file there.
    EXPECT_EQ(exporter->FilePath(list->ListName()), Base() + c.file) << c.list;
    Convert(*exporter, *list);
    EXPECT_TRUE(fs::exists(Base() + c.file)) << c.list;
  }
  // Exactly six files exist, so nothing was written outside the target or under another name.
  EXPECT_EQ(std::distance(fs::directory_iterator(target_.path()), fs::directory_iterator()),
            static_cast<long>(std::size(cases)));

  // The next run replaces the files of the earlier one.
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("A.B");
  Convert(*exporter, *list);
  EXPECT_EQ(Lines(test::ReadFile(Base() + "A_B.csv")).size(), 2u);
}

TEST_F(MetznerExportTest, ACancelledOrFailedListLeavesTheOlderFile) {
  test::WriteFile(Base() + "OLD.csv", "older");
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("OLD");
  AddWire(*list).CutLength = 10;
  exporter->WriteListData(*list);
  exporter->WriteWireData(*list->Items(0));
  // Cancelling drops the buffered lines without touching the file that already exists.
  exporter->CancelList(*list);
  EXPECT_TRUE(exporter->Lines().empty());
  EXPECT_EQ(test::ReadFile(Base() + "OLD.csv"), "older");

  // A read-only file is the user's: refused, and the error names it.
  fs::permissions(Base() + "OLD.csv", fs::perms::owner_read);
  // The same list is written again after the cancel to show a close that fails.
  exporter->WriteListData(*list);
  exporter->WriteWireData(*list->Items(0));
  try {
    // CloseList must throw EFileWriteError naming the file, then leave both the old content and an
    // empty buffer.
    exporter->CloseList(*list);
    FAIL() << "no error";
  } catch (const EFileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("OLD.csv"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadFile(Base() + "OLD.csv"), "older");
  EXPECT_TRUE(exporter->Lines().empty());
}

TEST(MetznerWire, FontValuesStayThroughClearAndAreNotCopied) {
  TMetznerAM1000Wire source;
  source.CharWidth = 250;
  source.BoldValue = 1;
  source.SetArticleNo("A");
  TMetznerAM1000Wire copy;
  // Assign copies the article number but not the font values, which stay 0 in the copy.
  copy.Assign(source);
  EXPECT_EQ(copy.ArticleNo(), "A");
  EXPECT_EQ(copy.CharWidth, 0);
  EXPECT_EQ(copy.BoldValue, 0);
  // Clear keeps the font values in the wire.
  source.Clear();
  EXPECT_EQ(source.CharWidth, 250);

  TMetznerAM1000Wirelist list;
  std::unique_ptr<TImportWire> wire = list.NewWire(true, false);
  ASSERT_NE(dynamic_cast<TMetznerAM1000Wire*>(wire.get()), nullptr);
  // With the flags (true, false), AllowZeroLength is true and AllowEmptyNumbers is false.
  EXPECT_TRUE(wire->AllowZeroLength);
  EXPECT_FALSE(wire->AllowEmptyNumbers);
}

}  // namespace
}  // namespace hnx

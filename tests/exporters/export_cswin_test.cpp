#include "exporters/export_cswin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exporters/textlayout_cswin.h"
#include "exporters/export_metzner.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/log_test_support.h"
#include "model/rec_wireprinting.h"
#include "test_support.h"
#include "textlayout_test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::SetEntry;
using test::TempDir;

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos;
       start = end + separator.size())
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

class CSWinExportTest : public test::GlobalLogTest {
 protected:
  std::string Base() const { return target_.str() + "/"; }

  std::unique_ptr<TExportCSWin> MakeExporter(bool allowSubdirs = false) {
    auto exporter = std::make_unique<TExportCSWin>("LIST", false);
    exporter->SetTargetPath(Base());
    exporter->AllowSubdirs = allowSubdirs;
    exporter->StartRun();
    return exporter;
  }

  // The list takes its columns from the wires as they are added: a wire is
  // added once its values are set.
  static void Add(TImportList& list, std::unique_ptr<TCSWinWire> wire) {
    list.AddWire(std::move(wire));
  }

  static void Convert(TExportCSWin& exporter, TImportList& list) {
    exporter.WriteListData(list);
    for (const auto& wire : list) exporter.WriteWireData(*wire);
    exporter.CloseList(list);
  }

  bool Logged(const std::string& text) const {
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }

  TempDir target_;
};

// How the golden files follow from the rules (left = rear = side 2):
//  A_B_C.txt, list "A.B,C" (points and commas become "_"):
//   K100: 1234.5 rounds to the even 1234; "/" of the material becomes "_";
//     rear 8 with pull-off 4, front 10 without: 8a; quantity 2 and batch 5
//     switch on both quantity columns, the rear pull-off "Left partial
//     strip"; side 2 "Öl" at 25 and side 1 "Tür" (inverted: "HV") at 20
//     switch on the left and right markers; no continuous text: 3 empty cells.
//   Pos. 12: no article and no label: "Pos. 12" and an empty part; ":*?"
//     of the material become "_"; rear strip only: 4; no texts: 9 empty cells.
//   L2: the label names it; 99.5 rounds to the even 100; no material:
//     zzz_Default; front 0.125 -> 0.13, pull-off 1.5 switches on "Right
//     partial strip": 3; the continuous text "A<tab>B" keeps its cell (the tab
//     becomes a blank) and switches on the continuous marker; added last, its
//     font 5 and ink "ws" give "Font size 5" and "Area I2".
//  SUB/ZWEI.txt, list "Sub\Zwei" with subfolders: one wire, no texts, no
//   pull-offs: the base header, no Area and Font size lines; "ä" stays the
//   Windows-1252 byte.
TEST_F(CSWinExportTest, ListsGiveTheGoldenFiles) {
  auto exporter = MakeExporter(true);
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("A.B,C");
  {
    auto w = std::make_unique<TCSWinWire>(false, true);
    w->SetArticleNo("K100");
    w->PositionNo = 1;
    w->SetMaterialNumber("FLRY/0,35");
    w->CutLength = 1234.5;
    w->Multiplier = 2;
    w->LeadBatch = 5;
    w->SetRearStrip(2, 8);
    w->SetRearPulloff(2, 4);
    w->SetFrontStrip(2, 10);
    SetEntry(*w, piSide1, "T\xFCr", 20, true);
    SetEntry(*w, piSide2, "\xD6l", 25);
    w->StyleText = "T";
    Add(*list, std::move(w));
  }
  {
    auto w = std::make_unique<TCSWinWire>(false, true);
    w->PositionNo = 12;
    w->SetMaterialNumber("A:B*C?");
    w->CutLength = 10.4;
    w->SetRearStrip(2, 3);
    Add(*list, std::move(w));
  }
  {
    auto w = std::make_unique<TCSWinWire>(false, true);
    w->SetLabel("L2");
    w->PositionNo = 2;
    w->CutLength = 99.5;
    w->SetFrontStrip(2, 0.125);
    w->SetFrontPulloff(2, 1.5);
    SetEntry(*w, piContinuous, "A\tB", 51);
    w->StyleText = "TB";
    w->InkColour = "ws";
    w->FontNumber = 5;
    Add(*list, std::move(w));
  }
  Convert(*exporter, *list);

  std::unique_ptr<TImportList> second = exporter->CreateList();
  second->SetListName("Sub\\Zwei");
  {
    auto w = std::make_unique<TCSWinWire>(false, true);
    w->SetArticleNo("K\xE4" "bel");
    w->PositionNo = 3;
    w->SetMaterialNumber("M1");
    w->CutLength = 50.5;
    Add(*second, std::move(w));
  }
  Convert(*exporter, *second);
  exporter->EndRun();

  for (const char* name : {"A_B_C.txt", "SUB/ZWEI.txt"})
    EXPECT_EQ(test::ReadFile(Base() + name), test::ReadFile(test::DataPath(std::string("cswin/") + name)))
        << name;
  EXPECT_TRUE(exporter->Lines().empty());
  EXPECT_TRUE(Logged("1 Tabulatoren oder Zeilenumbr"));
  EXPECT_EQ(exporter->GetDescription(), "Cayman CSWin files for ASCII import");
  EXPECT_EQ(exporter->GetFormat(), "application/cswin-ascii");
  EXPECT_EQ(exporter->MachineType(), 8);
  EXPECT_TRUE(exporter->AllowsFileNameOptions());
  EXPECT_FALSE(exporter->SupportsSlitHead());
  EXPECT_FALSE(exporter->SupportsListOverwrite());
}

TEST(CSWinStrippingType, FollowsTheTable) {
  const struct {
    double rearStrip, rearPull, frontStrip, frontPull;
    const char* type;
  } cases[] = {
      {0, 0, 0, 0, "1"},  {0, 0, 5, 0, "2a"}, {0, 0, 5, 2, "3"},
      {8, 0, 0, 0, "4"},  {8, 0, 5, 0, "6a"}, {8, 0, 5, 2, "7"},
      {8, 4, 0, 0, "5"},  {8, 4, 10, 0, "8a"}, {8, 4, 5, 2, "9"},
      {0, 4, 0, 2, "1"},  // a pull-off without a strip is no strip
  };
  for (const auto& c : cases) {
    TCSWinWire wire(false, true);
    wire.SetRearStrip(2, c.rearStrip);
    wire.SetRearPulloff(2, c.rearPull);
    wire.SetFrontStrip(2, c.frontStrip);
    wire.SetFrontPulloff(2, c.frontPull);
    EXPECT_EQ(CSWinStrippingType(wire), c.type)
        << c.rearStrip << "/" << c.rearPull << " " << c.frontStrip << "/" << c.frontPull;
  }
}

TEST(CSWinWirelist, ColumnsGrowWithTheWiresAndTheLastWireDecidesFontAndArea) {
  TCSWinWirelist list;
  EXPECT_EQ(list.Columns.to_ulong(), 0x3Fu);  // {0 ... 5}
  EXPECT_EQ(list.FontSize, 7);
  EXPECT_EQ(list.Area, "");

  auto plain = std::make_unique<TCSWinWire>(false, true);
  list.AddWire(std::move(plain));
  EXPECT_EQ(list.Columns.to_ulong(), 0x3Fu);
  EXPECT_EQ(list.Area, "I");  // "sw" of a new wire

  const struct {
    const char* what;
    int column;
    void (*set)(TCSWinWire&);
  } cases[] = {
      {"quantity", cswQuantity, [](TCSWinWire& w) { w.Multiplier = 2; }},
      {"batch", cswBatchQuantity, [](TCSWinWire& w) { w.LeadBatch = 1; }},
      {"rear pull-off", cswLeftPartialStrip, [](TCSWinWire& w) { w.SetRearPulloff(2, 0.5); }},
      {"front pull-off", cswRightPartialStrip, [](TCSWinWire& w) { w.SetFrontPulloff(2, 0.5); }},
      {"side 2", cswMarkerLeft, [](TCSWinWire& w) { w.SetText(piSide2, "L"); }},
      {"continuous", cswMarkerContinuous, [](TCSWinWire& w) { w.SetText(piContinuous, "C"); }},
      {"side 1", cswMarkerRight, [](TCSWinWire& w) { w.SetText(piSide1, "R"); }},
  };
  for (const auto& c : cases) {
    TCSWinWirelist one;
    auto wire = std::make_unique<TCSWinWire>(false, true);
    c.set(*wire);
    one.AddWire(std::move(wire));
    EXPECT_EQ(one.Columns.to_ulong(), 0x3Fu | (1u << c.column)) << c.what;
  }
  // Values that switch nothing on.
  auto quiet = std::make_unique<TCSWinWire>(false, true);
  quiet->Multiplier = 1;
  quiet->LeadBatch = 0;
  quiet->SetText(piSide1, "");
  quiet->InkColour = "rot";  // neither "sw" nor "ws": the area stays
  quiet->FontNumber = 3;
  list.AddWire(std::move(quiet));
  EXPECT_EQ(list.Columns.to_ulong(), 0x3Fu);
  EXPECT_EQ(list.Area, "I");
  EXPECT_EQ(list.FontSize, 3);
  list.InitHeader();
  EXPECT_EQ(list.Columns.to_ulong(), 0x3Fu);
  EXPECT_EQ(list.FontSize, 7);
}

TEST_F(CSWinExportTest, ContinuousOnlyWireGetsEmptyLeftCellsOnlyWhenAnotherWireHasALeftText) {
  for (const bool otherHasLeft : {false, true}) {
    auto exporter = MakeExporter();
    std::unique_ptr<TImportList> list = exporter->CreateList();
    auto only = std::make_unique<TCSWinWire>(false, true);
    only->SetArticleNo("C");
    only->CutLength = 100;
    SetEntry(*only, piContinuous, "CONT", 40);
    list->AddWire(std::move(only));
    auto other = std::make_unique<TCSWinWire>(false, true);
    other->SetArticleNo("O");
    other->CutLength = 100;
    if (otherHasLeft) SetEntry(*other, piSide2, "LEFT", 20);
    list->AddWire(std::move(other));
    exporter->WriteListData(*list);
    exporter->WriteWireData(*list->Items(0));
    const std::vector<std::string> cells = Split(std::string(exporter->Lines()), "\t");
    // Name, Part, Length, Style, 2 strips, type; then the markers.
    ASSERT_EQ(cells.size(), otherHasLeft ? 13u : 10u) << otherHasLeft;
    if (otherHasLeft) {
      EXPECT_EQ(cells[7] + cells[8] + cells[9], "");
      EXPECT_EQ(cells[10], "40");
    } else {
      EXPECT_EQ(cells[7], "40");
      EXPECT_EQ(cells[9], "CONT\r\n");
    }
  }
}

// The driver empties one list object and fills it again for each list of a
// split: a later list must not inherit the columns of an earlier one.
TEST_F(CSWinExportTest, AReusedListStartsWithTheBaseColumnsAgain) {
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("FIRST");
  auto marked = std::make_unique<TCSWinWire>(false, true);
  marked->CutLength = 100;
  marked->Multiplier = 3;
  marked->InkColour = "ws";
  SetEntry(*marked, piSide1, "R", 20);
  list->AddWire(std::move(marked));
  Convert(*exporter, *list);

  list->Clear();
  list->SetListName("SECOND");
  auto plain = std::make_unique<TCSWinWire>(false, true);
  plain->CutLength = 100;
  list->AddWire(std::move(plain));
  Convert(*exporter, *list);
  const std::vector<std::string> lines = Split(test::ReadFile(Base() + "SECOND.txt"), "\r\n");
  ASSERT_EQ(lines.size(), 5u);  // Import, Units, header, wire, and the end
  EXPECT_EQ(lines[2], "Name\tPart\tLength\tStyle\tLeft strip\tRight strip\tStripping type");
}

TEST_F(CSWinExportTest, WireWithoutListIsRefused) {
  auto exporter = MakeExporter();
  TCSWinWire wire(false, true);
  wire.CutLength = 10;
  try {
    exporter->WriteWireData(wire);
    FAIL() << "no exception";
  } catch (const EHnxError& e) {
    EXPECT_STREQ(e.what(), "ImportWire.Parent not assigned");
  }
  EXPECT_TRUE(exporter->Lines().empty());
}

TEST_F(CSWinExportTest, FileNamesFollowTheRuleAndStayInsideTheTarget) {
  const struct {
    const char* list;
    bool subdirs;
    const char* file;
  } cases[] = {{"A.B,C", false, "A_B_C.txt"},   {"A,B.C", false, "A_B_C_2.txt"},
               {"X\\Y", false, "Y.txt"},        {"X\\Y", true, "X/Y.txt"},
               {"..\\..\\up", true, "__/__/UP.txt"},   {"", false, "LIST.txt"}};
  auto exporter = MakeExporter();
  for (const auto& c : cases) {
    exporter->AllowSubdirs = c.subdirs;
    std::unique_ptr<TImportList> list = exporter->CreateList();
    list->SetListName(c.list);
    auto wire = std::make_unique<TCSWinWire>(false, true);
    wire->CutLength = 10;
    list->AddWire(std::move(wire));
    Convert(*exporter, *list);
    EXPECT_TRUE(fs::exists(Base() + c.file)) << c.list;
  }
  exporter->EndRun();
  // After the run a name looks for its plain file.
  exporter->AllowSubdirs = false;
  EXPECT_TRUE(exporter->ListExists("A.B,C"));
  EXPECT_EQ(exporter->FilePath("A.B,C"), Base() + "A_B_C.txt");
  EXPECT_FALSE(exporter->ListExists("NEW"));
}

TEST_F(CSWinExportTest, CancelledListLeavesTheOlderFile) {
  test::WriteFile(Base() + "JOB.txt", "old");
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("JOB");
  auto wire = std::make_unique<TCSWinWire>(false, true);
  wire->CutLength = 10;
  list->AddWire(std::move(wire));
  exporter->WriteListData(*list);
  exporter->WriteWireData(*list->Items(0));
  exporter->CancelList(*list);
  exporter->EndRun();
  EXPECT_EQ(test::ReadFile(Base() + "JOB.txt"), "old");
  EXPECT_TRUE(exporter->Lines().empty());
}

// A folder in the file's place: the write fails with the file's error, the
// folder stays, and no temporary file is left behind.
TEST_F(CSWinExportTest, AFileThatCannotBeWrittenRaisesAndLeavesNothing) {
  fs::create_directories(Base() + "JOB.txt/inside");
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("JOB");
  auto wire = std::make_unique<TCSWinWire>(false, true);
  wire->CutLength = 10;
  list->AddWire(std::move(wire));
  exporter->WriteListData(*list);
  exporter->WriteWireData(*list->Items(0));
  EXPECT_THROW(exporter->CloseList(*list), EFileWriteError);
  EXPECT_TRUE(fs::is_directory(Base() + "JOB.txt/inside"));
  EXPECT_TRUE(exporter->Lines().empty());
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(Base())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "JOB.txt");
  }
  EXPECT_EQ(entries, 1);
}

// ---------------------------------------------------------------------------
// The CSWin layout

TEST(TextlayoutCswin, AppliesToTheCSWinExportOnly) {
  TExportCSWin cswin("J", false);
  TExportMetznerAM1000 metzner("J", false);
  EXPECT_TRUE(TTextlayoutCswin::SupportsExport(&cswin));
  EXPECT_FALSE(TTextlayoutCswin::SupportsExport(&metzner));
  EXPECT_FALSE(TTextlayoutCswin::SupportsExport(nullptr));
  EXPECT_EQ(TTextlayoutCswin::GetDescription(), "CSWin print texts");
}

TEST(TextlayoutCswin, FontFieldsFromTheFontAssignment) {
  test::FontAssignments fonts;
  const struct {
    int fontIndex;
    bool bold;
    int ink;
    int32_t number;
    const char* style;
    const char* colour;
  } cases[] = {
      {0, false, 0, 5, "", "sw"},     // "5"
      {1, false, 1, 5, "T", "ws"},    // "5T": the T directly after the digits
      {3, true, 0, 7, "TB", "sw"},    // "7x5T"
      {4, true, 1, 9, "B", "ws"},     // "9x6"
      {5, false, 0, 11, "", "sw"},    // "11x7"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontIndex);
    fonts.Add("*", {.fontIndex = c.fontIndex, .bold = c.bold, .inkColour = c.ink});
    TTextlayoutCswin layout;
    layout.SetOptions(test::SchemeDefaults());
    layout.SetFontAssignments(fonts.Module());
    TCSWinWire wire(false, true);
    wire.CutLength = 500;
    layout.Execute(wire);
    EXPECT_EQ(wire.FontNumber, c.number);
    EXPECT_EQ(wire.StyleText, c.style);
    EXPECT_EQ(wire.InkColour, c.colour);
  }
}

TEST(TextlayoutCswin, SideTwoIsMeasuredToItsFarEdgeAndTheContinuousTextRepeats) {
  TTextlayoutCswin layout;
  TTextLayoutOptions options = test::SchemeDefaults();  // first 20, continuous 40, pitch 200
  options.InvertContinuous = true;
  layout.SetOptions(options);

  TCSWinWire wire(false, true);
  wire.CutLength = 562;
  SetEntry(wire, piSide1, "ABCDE", 0);  // width 11 at 20: 531 left
  SetEntry(wire, piSide2, "ABCDE", 0);  // at 20, far edge 31: 500 left
  SetEntry(wire, piContinuous, "ABCDE", 0);
  layout.PlaceTexts(wire);
  EXPECT_EQ(wire.GetTextDistance(piSide1), 20);
  EXPECT_EQ(wire.GetTextDistance(piSide2), 31);
  EXPECT_DOUBLE_EQ(layout.Remaining(), 500);
  const TRecWirePrinting& continuous = wire.GetPrintEntry(piContinuous);
  EXPECT_EQ(continuous.RepeatCount, 9);  // (500 - 20) div 51
  EXPECT_EQ(continuous.Distance, 51);
  EXPECT_TRUE(continuous.Inverted);

  // Texts that do not fit are cleared.
  TCSWinWire tight(false, true);
  tight.CutLength = 60;
  SetEntry(tight, piSide1, "ABCDE", 0);  // 29 left
  SetEntry(tight, piSide2, "ABCDE", 0);  // 29 - 31 < 20
  SetEntry(tight, piContinuous, "ABCDE", 0);
  layout.PlaceTexts(tight);
  EXPECT_EQ(tight.GetText(piSide1), "ABCDE");
  EXPECT_EQ(tight.GetText(piSide2), "");
  EXPECT_EQ(tight.GetText(piContinuous), "");
  EXPECT_EQ(tight.GetPrintEntry(piContinuous).RepeatCount, 0);
}

}  // namespace
}  // namespace hnx

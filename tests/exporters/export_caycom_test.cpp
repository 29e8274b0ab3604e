/*
 * Tests for TExportCayCom, which drives a Cayman server. The fake server records each call as text
 * in script_.calls, takes per-call result codes queued in script_.codes, and can raise or report a
 * given version when the tests set it up that way. A list is converted by WriteListData, then
 * WriteWireData for each wire, then CloseList, which saves it; StartRun and EndRun bracket the
 * whole run. The tests compare the exact call text and search the captured log. They cover result
 * codes, the version gate, a missing server, dropped wires, failed saves, file names and the wire
 * defaults.
 */
#include "exporters/export_caycom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/hnx_exceptions.h"
#include "foundation/log_test_support.h"
#include "importers/cayman_fake.h"
#include "model/rec_wireprinting.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::FakeCall;
using test::TempDir;

// Fills one print entry (piSide1, piSide2 or piContinuous) with all the fields the text areas are
// computed from; bold and inverted are off unless given.
void SetText(TImportWire& wire, int index, const std::string& text, int32_t distance, double width,
             int32_t repeatDistance, int32_t repeatCount, const std::string& font,
             bool bold = false, bool inverted = false) {
  TRecWirePrinting& entry = wire.GetPrintEntry(index);
  entry.Text = text;
  entry.Distance = distance;
  entry.TextWidth = width;
  entry.RepeatDistance = repeatDistance;
  entry.RepeatCount = repeatCount;
  entry.FontText = font;
  entry.Bold = bold;
  entry.Inverted = inverted;
}

class CayComExportTest : public test::GlobalLogTest {
 protected:
  // The trailing slash lets the target path and the expected save paths be joined by plain
  // concatenation.
  std::string Base() const { return target_.str() + "/"; }

  // "JOB" is the name FilePath falls back to when a list has no name.
  std::unique_ptr<TExportCayCom> MakeExporter() {
    auto exporter = std::make_unique<TExportCayCom>("JOB", false);
    exporter->SetTargetPath(Base());
    return exporter;
  }

  // The reference is taken before ownership passes to the list; moving the unique_ptr leaves the
  // wire object where it is, and the cast throws std::bad_cast if the list makes some other wire
  // type.
  static TCayComWire& AddWire(TImportList& list) {
    std::unique_ptr<TImportWire> wire = list.NewWire(false, true);
    auto& cayman = dynamic_cast<TCayComWire&>(*wire);
    list.AddWire(std::move(wire));
    return cayman;
  }

  // The same order of calls as a real conversion; CloseList is what sends sListSaveAsWirelist.
  static void Convert(TExportCayCom& exporter, TImportList& list) {
    exporter.WriteListData(list);
    for (const auto& wire : list) exporter.WriteWireData(*wire);
    exporter.CloseList(list);
  }

  // The calls of one wire that sends its name only, from the given one on.
  std::vector<std::string> CallsFrom(size_t first) const {
    return {script_.calls.begin() + static_cast<long>(first), script_.calls.end()};
  }

  // Searches every log body captured by GlobalLogTest for the text as a substring.
  bool Logged(const std::string& text) const {
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }

  TempDir target_;
  test::TCaymanScript script_;
  // Declared after script_ because it is built from it, and members are constructed in declaration
  // order.
  test::TFakeCaymanInstalled installed_{script_};
};

// The sequence derived by hand (side 1 = right = front, side 0 = left = rear;
// layer 2 of the wire is Cayman layer 1):
//  run start: the version query of the attach, Cayman hidden (0).
//  list "L.1": Total 0 -> 1 pass; production kind 1 -> order 0.
//   K1: strips front 5/2, rear 6/0 (no slit head); 3 pieces, batch 2; texts:
//    free = 1000 - 20 - 20 = 960, pairs: s = 70, 210, 350 at n = 3 = repeat
//    count; right: start 20, step 40 + 30, 3 times, font 5, bold (1), white
//    ink ("ws"); left: distance -20 made 20, font 120 -> 7, inverted (96);
//    continuous: start 20 + 2*40 + 3*30 + (51 - 11) = 230, end 1000 - 20 -
//    80 - 90 - 51 = 759, step 51, endless (-1), inverted.
//   Pos. 12: no article or label; no material: zzz_Default; no strips, no
//    texts; 1 piece, batch -1.
//   saved as L_1.cwl.
//  list "Zwei": Total 4; production kind 2 -> order 1; slit head on.
//   LB: front 7/3 in layer 2, the highest layer in use: strip with pull-off 0,
//    then a slit of 7/7; texts on a 300 mm wire: free 260, n = 2 (s = 350 at
//    n = 3 is too long).
//   saved as ZWEI.cwl.
//  run end: Cayman visible again (9).
TEST_F(CayComExportTest, TwoListsGiveTheCallSequenceDerivedByHand) {
  auto exporter = MakeExporter();
  exporter->StartRun();

  std::unique_ptr<TImportList> first = exporter->CreateList();
  first->SetListName("L.1");
  first->Total = 0;
  first->Sequence = 1;
  {
    TCayComWire& w = AddWire(*first);
    w.SetArticleNo("K1");
    w.CutLength = 1000;
    w.SetMaterialNumber("A/B");
    w.SetFrontStrip(2, 5);
    w.SetFrontPulloff(2, 2);
    w.SetRearStrip(2, 6);
    w.Multiplier = 3;
    w.LeadBatch = 2;
    w.InkColour = "ws";
    SetText(w, piSide1, "S1", 20, 30, 40, 3, "5", true);
    // The negative distance, the font 120 outside 0 to 99 (sent as 7) and the inverted style are
    // all checked in the second text area.
    SetText(w, piSide2, "S2", -20, 30, 40, 3, "120", false, true);
    // The distance 60 and repeat count 1 given here do not appear in the call: the start 230 comes
    // from the side-1 layout, and the count is sent as endless (-1).
    SetText(w, piContinuous, "CONT", 60, 11, 51, 1, "7", false, true);
  }
  {
    TCayComWire& w = AddWire(*first);
    w.PositionNo = 12;
    w.CutLength = 300;
  }
  Convert(*exporter, *first);

  // Set only before the second list, so only that list gets the slit operation element.
  exporter->AllowSlit = true;
  std::unique_ptr<TImportList> second = exporter->CreateList();
  second->SetListName("Zwei");
  second->Total = 4;
  second->Sequence = 2;
  {
    TCayComWire& w = AddWire(*second);
    w.SetLabel("LB");
    w.SetMaterialNumber("M");
    w.CutLength = 300;
    w.SetFrontStrip(2, 7);
    w.SetFrontPulloff(2, 3);
    SetText(w, piSide1, "AB", 20, 30, 40, 3, "5");
    SetText(w, piSide2, "CD", 20, 30, 40, 3, "5");
  }
  Convert(*exporter, *second);
  exporter->EndRun();

  // In each text area the first argument is the side, the fifth the step (40 + 30 = 70 for pairs,
  // 51 for continuous), the seventh the count, the ninth the font, the tenth the style (bold 1,
  // inverted 96), and the last is 1 for ink "ws", otherwise 0.
  const std::vector<std::string> expected = {
      "sGeneGetVersionNumber()",
      "sGeneSetApplicationVisibility(0)",
      // list L.1
      "sListNewWirelist()",
      "sListSetListPasses(1)",
      "sListSetProductionOrder(0)",
      "sListInsertWire()",
      "sWireSetName(\"K1\")",
      "sWireSetLength(1000, 0)",
      "sWireSetRawMaterial(\"A_B\")",
      "sWireInsertOpElement(1, 1, 0, 0, 5, 2, -1, -1, 0, 0)",
      "sWireInsertOpElement(0, 1, 0, 0, 6, 0, -1, -1, 0, 0)",
      "sWireSetTotal(3)",
      "sWireSetBatch(2)",
      "sWireInsertIJTextAreaEx(1, 20, \"S1\", 1, 70, -1, 3, 1, 5, 1, 0, 0, 0, 0, 1)",
      "sWireInsertIJTextAreaEx(0, 20, \"S2\", 1, 70, -1, 3, 1, 7, 96, 0, 0, 0, 0, 1)",
      "sWireInsertIJTextAreaEx(1, 230, \"CONT\", 0, 51, 759, -1, 1, 7, 96, 0, 0, 0, 0, 1)",
      "sListInsertWire()",
      "sWireSetName(\"Pos. 12\")",
      "sWireSetLength(300, 0)",
      "sWireSetRawMaterial(\"zzz_Default\")",
      "sWireSetTotal(1)",
      "sWireSetBatch(-1)",
      "sListSaveAsWirelist(\"" + Base() + "L_1.cwl\")",
      // list ZWEI
      "sListNewWirelist()",
      "sListSetListPasses(4)",
      "sListSetProductionOrder(1)",
      "sListInsertWire()",
      "sWireSetName(\"LB\")",
      "sWireSetLength(300, 0)",
      "sWireSetRawMaterial(\"M\")",
      "sWireInsertOpElement(1, 1, 0, 0, 7, 0, -1, -1, 0, 0)",
      "sWireInsertOpElement(1, 1, 2, 0, 7, 7, -1, -1, 0, 0)",
      "sWireSetTotal(1)",
      "sWireSetBatch(-1)",
      "sWireInsertIJTextAreaEx(1, 20, \"AB\", 1, 70, -1, 2, 1, 5, 0, 0, 0, 0, 0, 0)",
      "sWireInsertIJTextAreaEx(0, 20, \"CD\", 1, 70, -1, 2, 1, 5, 0, 0, 0, 0, 0, 0)",
      "sListSaveAsWirelist(\"" + Base() + "ZWEI.cwl\")",
      "sGeneSetApplicationVisibility(9)",
  };
  EXPECT_EQ(script_.calls, expected);
  // The conversion writes the positive distance back into the wire itself, not only into the call.
  EXPECT_EQ(first->Items(0)->GetTextDistance(piSide2), 20);  // made positive in the wire
  // The message and its reason are logged with no separator between them, and this is the text
  // matched.
  EXPECT_TRUE(Logged("No valid font, using default font sizeInvalid font number"));
  EXPECT_TRUE(Logged("Cayman: sWireInsertIJTextAreaEx continuous --> CAY_NOERROR"));
  EXPECT_TRUE(Logged("CAYMAN Version: 12.0"));
  EXPECT_EQ(exporter->GetDescription(), "Cayman CWL file using COM interface");
  EXPECT_EQ(exporter->GetFormat(), "application/cayman-com");
  EXPECT_EQ(exporter->MachineType(), 8);
  EXPECT_TRUE(exporter->SupportsSlitHead());
  EXPECT_FALSE(exporter->AllowsFileNameOptions());
}

// Every result code of the server's table, and two it does not know, as the
// answer to sWireSetName: a known code is logged by its name (an error line
// unless it is 0) and the wire goes on; an unknown one is named by its
// number, warned about, and ends the wire's sequence.
TEST_F(CayComExportTest, EveryResultCodeIsNamedAndHandled) {
  // Codes 7 and -1 lie outside the table and must come out as their numbers.
  const struct {
    int16_t code;
    const char* name;
    bool goesOn;
  } cases[] = {
      {0, "CAY_NOERROR", true},          {1, "CAY_PARAMETER_TRUNCATED", true},
      {2, "CAY_FAILED", true},           {3, "CAY_LIMIT_REACHED", true},
      {4, "CAY_NOT_USABLE", true},       {5, "CAY_NOT_EXISTING", true},
      {6, "CAY_PARAMETER_ERROR", true},  {7, "7", false},
      {-1, "-1", false},
  };
  auto exporter = MakeExporter();
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  exporter->WriteListData(*list);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(TRecCaymanUtility::ExplainCaymanReturncode(c.code), c.name);
    TCayComWire& w = AddWire(*list);
    w.SetArticleNo("W");
    w.CutLength = 100;
    // Queued for the next sWireSetName only, so each wire in the loop gets its own answer.
    script_.codes["sWireSetName"].push_back(c.code);
    const size_t before = script_.calls.size();
    exporter->WriteWireData(w);
    const std::vector<std::string> calls = CallsFrom(before);
    std::vector<std::string> expected = {"sListInsertWire()", "sWireSetName(\"W\")"};
    // Known codes, even error codes, let the wire go on to length, material, total and batch; an
    // unknown code stops the wire after its name.
    if (c.goesOn)
      expected.insert(expected.end(), {"sWireSetLength(100, 0)", "sWireSetRawMaterial(\"zzz_Default\")",
                                       "sWireSetTotal(1)", "sWireSetBatch(-1)"});
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(Logged(std::string("Cayman: sWireSetName --> ") + c.name));
  }
  // The warning that unknown codes produce is logged under this text.
  EXPECT_TRUE(Logged("Anfrage unbekannter Rueckgabewert"));
  // A failing sListInsertWire ends the wire at once, whatever the code.
  for (const int16_t code : {int16_t{2}, int16_t{9}}) {
    TCayComWire& w = AddWire(*list);
    w.CutLength = 100;
    script_.codes["sListInsertWire"].push_back(code);
    const size_t before = script_.calls.size();
    exporter->WriteWireData(w);
    EXPECT_EQ(CallsFrom(before), std::vector<std::string>{"sListInsertWire()"}) << code;
  }
  // None of these dropped a wire.
  EXPECT_EQ(exporter->DroppedWires(), 0);
  EXPECT_NO_THROW(exporter->EndRun());
}

// Pairs of side texts: distances 20 and 20, widths 30 and 30, repeat
// distances 40 and 40; s = 70, 210, 350 for n = 1, 2, 3. The count is the
// seventh argument of the text area; a font text that is no number from 0 to
// 99 sends font 7.
TEST_F(CayComExportTest, PairCountAndFontNumberOfTheTextAreas) {
  // With distances 20 and 20, the free length is the wire length minus 40: at 300 it is 260, so s
  // = 350 for n = 3 does not fit and n = 2; at 100 it is 60, below s = 70, so no area is sent.
  const struct {
    double length;
    int32_t repeatCount;
    const char* font;
    const char* area;  // the side-1 text area, or "" for none
  } cases[] = {
      {1000, 3, "5", "sWireInsertIJTextAreaEx(1, 20, \"S\", 1, 70, -1, 3, 1, 5, 0, 0, 0, 0, 0, 0)"},
      {1000, 1, "99", "sWireInsertIJTextAreaEx(1, 20, \"S\", 1, 70, -1, 1, 1, 99, 0, 0, 0, 0, 0, 0)"},
      {300, 3, "abc", "sWireInsertIJTextAreaEx(1, 20, \"S\", 1, 70, -1, 2, 1, 7, 0, 0, 0, 0, 0, 0)"},
      {300, 3, "-1", "sWireInsertIJTextAreaEx(1, 20, \"S\", 1, 70, -1, 2, 1, 7, 0, 0, 0, 0, 0, 0)"},
      {100, 3, "5", ""},  // free 60 < s = 70: no pair
  };
  auto exporter = MakeExporter();
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  exporter->WriteListData(*list);
  // An empty area string marks the case where the last call is the wire's batch, because no text
  // area follows it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " " + c.font);
    TCayComWire& w = AddWire(*list);
    w.SetArticleNo("W");
    w.CutLength = c.length;
    SetText(w, piSide1, "S", 20, 30, 40, c.repeatCount, c.font);
    // The side-2 text is empty, and no area is sent for it, so the side-1 area is the wire's last
    // call.
    SetText(w, piSide2, "", 20, 30, 40, 1, "5");
    const size_t before = script_.calls.size();
    exporter->WriteWireData(w);
    const std::vector<std::string> calls = CallsFrom(before);
    EXPECT_EQ(calls.back(), *c.area ? c.area : "sWireSetBatch(-1)");
  }
  EXPECT_TRUE(Logged("No valid font, using default font size\"abc\" is not a valid integer value"));
}

TEST_F(CayComExportTest, ListStartStopsAtTheFirstFailingCall) {
  auto exporter = MakeExporter();
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  // The queued code 2 is used up by the first sListNewWirelist, so the second WriteListData gets
  // past it and stops at sListSetListPasses with code 6.
  script_.codes["sListNewWirelist"].push_back(2);
  size_t before = script_.calls.size();
  exporter->WriteListData(*list);
  EXPECT_EQ(CallsFrom(before), std::vector<std::string>{"sListNewWirelist()"});
  script_.codes["sListSetListPasses"].push_back(6);
  before = script_.calls.size();
  exporter->WriteListData(*list);
  EXPECT_EQ(CallsFrom(before), (std::vector<std::string>{"sListNewWirelist()", "sListSetListPasses(1)"}));
}

TEST_F(CayComExportTest, VersionsBelow11_30AreRefusedBeforeAnythingIsSent) {
  const struct {
    int16_t major, minor;
    bool accepted;
  } cases[] = {{11, 29, false}, {11, 30, true}, {12, 0, true}, {10, 99, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    script_.calls.clear();
    script_.major = c.major;
    script_.minor = c.minor;
    auto exporter = MakeExporter();
    std::vector<int32_t> numbers;
    exporter->SetErrorHandler([&numbers](TRecCaymanBase&, int32_t number, const std::string&) {
      numbers.push_back(number);
    });
    if (c.accepted) {
      EXPECT_NO_THROW(exporter->StartRun());
      EXPECT_TRUE(numbers.empty());
    } else {
      try {
        exporter->StartRun();
        ADD_FAILURE() << "accepted";
      } catch (const EHnxError& e) {
        EXPECT_STREQ(e.what(), "This Cayman COM version is not supported.\r\nVersion 11.30 or higher required.");
      }
      // A refused server gets only the version query; the visibility call is never sent.
      EXPECT_EQ(script_.calls, std::vector<std::string>{"sGeneGetVersionNumber()"});
      EXPECT_EQ(numbers, std::vector<int32_t>{20908});
    }
    // The reported version is kept in GetCayman whether or not it is accepted.
    EXPECT_EQ(exporter->GetCayman().VersionMajor, c.major);
  }
}

TEST_F(CayComExportTest, AFailedOrBrokenVersionQueryRefusesTheServer) {
  // Code 4 is CAY_NOT_USABLE, which the log line below names.
  script_.codes["sGeneGetVersionNumber"].push_back(4);
  auto exporter = MakeExporter();
  EXPECT_THROW(exporter->StartRun(), EHnxError);
  EXPECT_EQ(exporter->GetCayman().LastErrorNumber, 13);
  EXPECT_TRUE(Logged("Cayman COM Error: Cayman: sGeneGetVersionNumber --> CAY_NOT_USABLE"));

  // A query that raises counts as version 0.0, which is too old.
  script_.versionThrows = true;
  auto second = MakeExporter();
  EXPECT_THROW(second->StartRun(), EHnxError);
  EXPECT_EQ(second->GetCayman().VersionMajor, 0);
}

TEST_F(CayComExportTest, WithoutAServerTheRunStopsAtOnceWithTheReason) {
  // With no server source, StartRun throws before anything reaches the fake.
  SetCaymanServerSource(nullptr);
  auto exporter = MakeExporter();
  try {
    exporter->StartRun();
    FAIL() << "no exception";
  } catch (const EHnxError& e) {
    EXPECT_NE(std::string(e.what()).find("No connection to Cayman COM"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no Cayman server is available on this platform"),
              std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(script_.calls.empty());
  EXPECT_TRUE(Logged("Cayman COM Error: No connection to Cayman COM"));
  // Any later call names what is missing.
  std::unique_ptr<TImportList> list = exporter->CreateList();
  // The exporter stays unusable for list writes after the failed start, while EndRun still
  // completes without throwing.
  EXPECT_THROW(exporter->WriteListData(*list), EHnxError);
  EXPECT_NO_THROW(exporter->EndRun());
}

TEST_F(CayComExportTest, AnExceptionDropsTheWireWhichTheRunReportsAtItsEnd) {
  auto exporter = MakeExporter();
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  for (const char* name : {"A", "B"}) {
    TCayComWire& w = AddWire(*list);
    w.SetArticleNo(name);
    w.CutLength = 10;
  }
  // Convert does not throw: the exception is caught inside the wire's conversion, which counts the
  // wire as dropped and goes on with the next wire.
  script_.throwOn = "sWireSetLength";
  Convert(*exporter, *list);
  EXPECT_EQ(exporter->DroppedWires(), 1);
  EXPECT_TRUE(Logged("Exception, Konvertierung abgebrochen!"));
  // The second wire went through in full.
  EXPECT_EQ(script_.calls[script_.calls.size() - 2], "sWireSetBatch(-1)");
  try {
    exporter->EndRun();
    FAIL() << "no exception";
  } catch (const EHnxError& e) {
    EXPECT_NE(std::string(e.what()).find("1 wire(s) could not be passed to Cayman"), std::string::npos);
  }
  // EndRun makes Cayman visible again before it throws for the dropped wire.
  EXPECT_EQ(script_.calls.back(), "sGeneSetApplicationVisibility(9)");
}

TEST_F(CayComExportTest, AListCaymanDoesNotSaveIsAFailedWrite) {
  auto exporter = MakeExporter();
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("A.B,C");
  AddWire(*list).CutLength = 10;
  // A save that returns CAY_FAILED makes CloseList throw, after the save call has been sent.
  script_.codes["sListSaveAsWirelist"].push_back(2);
  EXPECT_THROW(Convert(*exporter, *list), EHnxError);
  EXPECT_EQ(script_.calls.back(), "sListSaveAsWirelist(\"" + Base() + "A_B_C.cwl\")");
  EXPECT_TRUE(Logged("Cayman: sListSaveAsWirelist --> CAY_FAILED"));
}

TEST_F(CayComExportTest, FileNamesAndListExistence) {
  auto exporter = MakeExporter();
  // Dots, commas and backslashes become underscores, and an empty name falls back to the job name
  // given to the constructor.
  EXPECT_EQ(exporter->FilePath("A.B,C"), Base() + "A_B_C.cwl");
  EXPECT_EQ(exporter->FilePath("X\\Y"), Base() + "X_Y.cwl");
  EXPECT_EQ(exporter->FilePath(""), Base() + "JOB.cwl");
  // ListExists looks for the file at FilePath's path, so it changes once that file is written.
  EXPECT_FALSE(exporter->ListExists("A.B,C"));
  test::WriteFile(Base() + "A_B_C.cwl", "x");
  EXPECT_TRUE(exporter->ListExists("A.B,C"));
}

TEST(CayComWire, StripTypesAndInkColourAfterClearAndCopy) {
  TCayComWire wire(false, true);
  // Both strip types start at 12 and the ink at "sw"; Clear restores these after they are changed.
  EXPECT_EQ(wire.FrontStripType, 12);
  EXPECT_EQ(wire.RearStripType, 12);
  EXPECT_EQ(wire.InkColour, "sw");
  wire.InkColour = "ws";
  wire.FrontStripType = 1;
  TCayComWire copy(false, true);
  // AssignWire copies the ink colour along with the other fields.
  copy.AssignWire(wire);
  EXPECT_EQ(copy.InkColour, "ws");
  wire.Clear();
  EXPECT_EQ(wire.InkColour, "sw");
  EXPECT_EQ(wire.FrontStripType, 12);
  EXPECT_EQ(wire.RearStripType, 12);

  TCayComWirelist list;
  // The strip-type fields appear as operations right and left, matching front = right and rear =
  // left in the sequence test.
  EXPECT_EQ(list.FieldDef(list.FindFieldByTargetName("FRONTSTRIPTYPE")).DisplayName, "Operation right");
  EXPECT_EQ(list.FieldDef(list.FindFieldByTargetName("REARSTRIPTYPE")).DisplayName, "Operation left");
}

TEST(CaymanMaterialName, DefaultAndReplacedCharacters) {
  const struct {
    const char* number;
    const char* name;
  } cases[] = {{"", "zzz_Default"}, {"A/B", "A_B"}, {"a:b*c?d<e>f|g\\h/i", "a_b_c_d_e_f_g_h_i"},
               {"FLRY 0,35", "FLRY 0,35"}};
  for (const auto& c : cases) {
    TImportWire wire;
    wire.SetMaterialNumber(c.number);
    EXPECT_EQ(TRecCaymanUtility::CaymanMaterialName(wire), c.name) << c.number;
  }
}

}  // namespace
}  // namespace hnx

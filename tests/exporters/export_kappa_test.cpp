/*
 * Checks the Kappa exporters end to end: whole job and material trees against golden copies, the
 * per-wire rules for strip types, slits, text distances and preprocessing, field access by
 * identifier, how list and material names become file paths, and how failed writes leave earlier
 * files in place. Most tests run through the KappaTest fixture, whose target_ folder,
 * MakeExporter, AddWire, Convert, log and shown_ messages are the shared state each test reads
 * back. Writing follows a fixed order: WriteListData opens a job, WriteWireData adds wires and
 * their material files, and CloseList or CancelList ends it. StartRun begins a new run, after
 * which files written before count as existing.
 */
#include "exporters/export_kappa.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "exporters/kappa_test_support.h"
#include "foundation/hnx_exceptions.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::KappaTest;
using test::ReadFile;
using test::WriteFile;

// An empty part always matches, because find of an empty string returns 0.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Files whose name marks them as unfinished writes.
std::vector<std::string> TemporaryFiles(const std::string& folder) {
  // Paths are collected as full strings so a failing expectation can print them.
  std::vector<std::string> found;
  // A missing folder gives an empty list instead of letting the directory iterator throw.
  if (!fs::exists(folder)) return found;
  // Walks every subfolder, so a leftover in job/, wire/ or a deeper list subfolder is found; the
  // match is anywhere in the file name.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (Contains(entry.path().filename().string(), ".tmp")) found.push_back(entry.path().string());
  return found;
}

// ---------------------------------------------------------------------------
// Golden files: whole job and material files, byte for byte

class KappaGoldenTest : public KappaTest {
 protected:
  // Compares the target folder with the stored golden tree in both directions: each golden file
  // must exist with equal bytes, and the exporter may write no file the golden set lacks.
  void ExpectGolden(const std::string& golden) {
    const auto expected = Tree(test::DataPath("kappa/golden/" + golden));
    const auto actual = Tree(target_.str());
    // An empty golden tree would let the first loop pass without checking anything, so a missing
    // or misnamed golden folder fails here.
    ASSERT_FALSE(expected.empty());
    for (const auto& [path, bytes] : expected) {
      auto it = actual.find(path);
      // ASSERT_NE returns only from ExpectGolden, so the test body still runs its later checks
      // after a missing file.
      ASSERT_NE(it, actual.end()) << "missing " << path;
      EXPECT_EQ(it->second, bytes) << path;
    }
    // The second pass catches extra output, such as a stray material file or a job written under
    // the wrong name.
    for (const auto& [path, bytes] : actual)
      EXPECT_TRUE(expected.count(path)) << "unexpected file " << path;
  }
};

// Drives a TKappa240 through texts, strips and preprocessing with the comma as decimal separator,
// and compares the result with the texts240 golden tree.
TEST_F(KappaGoldenTest, TextsOnA240WithCommaSeparator) {
  // Set before any value is given as text, so "0,35", "1250,5" and "12,5" below use the separator
  // in force.
  FormatSettings().DecimalSeparator = ',';
  auto exporter = MakeExporter<TKappa240>("Harness-A1");
  // Turns on the text-distance check covered in EndTextsKeepClearOfTheStrip, so TEXTSIDE1 at 10
  // next to a 30 front strip is moved out to the clearance.
  exporter->CheckPositions = true;
  TImportList& header = *exporter->ListTemplate;
  // The literal is split after the hex escape because f is a hex digit and would otherwise become
  // part of the escape.
  header.SetDesc("Kabelbaum A1 f\xFCr Pr\xFC" "fung");
  header.SetVersion("1.3");
  // Total and BatchSize come from the list template and reach the job header through CreateList.
  header.Total = 5;
  header.BatchSize = 2;
  auto list = exporter->CreateList();

  TKappaSinglewire& w1 = AddWire(*list);
  w1.PositionNo = 7;
  w1.SetAsString("LABEL", "W1");
  w1.SetAsString("MATERIALARTIKELNO", "FLRY 0,35");
  w1.SetAsString("WIRETYPE", "FLRY-B");
  w1.SetAsString("CROSSSECTION", "0,35");
  w1.SetAsString("COLOR", "bl");
  w1.SetAsString("CUTLENGTH", "1250");
  w1.SetAsString("FRONTSTRIP", "30");
  w1.SetAsString("REARSTRIP", "6");
  w1.SetAsString("REARHALFSTRIP", "6");
  // A per-wire multiplier; the golden file shows how it is written next to the header values.
  w1.SetAsString("MULTIPLIER", "3");
  w1.SetAsString("TEXTSIDE1", "Kabelb\xE4ume");
  w1.SetAsString("DISTSIDE1", "10");
  w1.SetAsString("INVSIDE1", "1");
  w1.SetAsString("TEXTSIDE2", "X2:1");
  w1.SetAsString("TEXTCONTINOUS", "ENDLOS");
  w1.SetAsString("DISTCONTINOUS", "100");
  // A word rather than a digit; KappaFieldsByIdentifier shows "ja" read as true for BOLD.
  w1.SetAsString("INVCONTINOUS", "ja");
  w1.SetAsString("PREFEEDBACK", "1");
  w1.SetAsString("PREDISTANCE", "12,5");
  w1.SetAsString("PREPULSETIME", "30");
  w1.SetAsString("PREWAITTIME", "40");
  w1.SetAsString("FONT", "1 - M5x5");
  w1.SetAsString("WIDTH", "12");
  w1.SetAsString("BOLD", "TRUE");

  TKappaSinglewire& w2 = AddWire(*list);
  w2.PositionNo = 8;
  w2.SetAsString("LABEL", "W2");
  w2.SetAsString("MATERIALARTIKELNO", "FLRY 0,35");
  w2.SetAsString("WIRETYPE", "FLRY-B");
  w2.SetAsString("CROSSSECTION", "0,35");
  w2.SetAsString("COLOR", "bl");
  // Half a millimetre more than w1, so the golden file shows how a fractional cut length is
  // written with the comma separator.
  w2.SetAsString("CUTLENGTH", "1250,5");
  // By the table in PrepareSetsThePreprocessingModeFromTheTexts, a PreActive of 1 on a wire
  // without texts is exported as 0.
  w2.SetAsString("PREACTIVE", "1");
  // A second-text distance with no second text.
  w2.SetAsString("DIST2SIDE1", "15");

  Convert(*exporter, *list);
  ExpectGolden("texts240");
  // A successful conversion shows no message to the user.
  EXPECT_TRUE(shown_.empty());
}

// Drives a TKappa235 with slits and partial-strip options, and compares the result with the
// slit235 golden tree.
TEST_F(KappaGoldenTest, PartialStripAndSlitOnA235) {
  auto exporter = MakeExporter<TKappa235>("ps-test");
  exporter->AllowSlit = true;
  // Lets commas stay in generated file names, which bears on the material "A,B" of w2.
  exporter->AllowCommaFNames = true;
  // With these options a 60 front strip is above the 50 limit and becomes PS with half 10, partial
  // 30 and gap 2, as in DecideStripTypeWithAndWithoutExporterOptions; AllowSlit then turns it into
  // ST.
  exporter->PSOptions.SetMinUsageLimit(50);
  exporter->PSOptions.SetPartialStrip(30);
  exporter->PSOptions.SetPartialGap(2);
  exporter->PSOptions.SetHalfStrip(10);
  TImportList& header = *exporter->ListTemplate;
  header.SetDesc("PS");
  // These header values go into the list template, so every list made by CreateList below starts
  // with them.
  header.Total = 10;
  header.BatchSize = 5;
  header.Units = 1;
  header.Sequence = 1;
  header.Multiplier = 2;
  header.GlobalMultiplier = 4;
  header.SequentialStop = 1;
  auto list = exporter->CreateList();

  TKappaSinglewire& w1 = AddWire(*list);
  w1.SetAsString("LABEL", "P1");
  w1.SetAsString("MATERIALARTIKELNO", "M1");
  w1.SetAsString("WIRETYPE", "FLRY");
  w1.SetAsString("CROSSSECTION", "1");
  w1.SetAsString("CUTLENGTH", "800");
  w1.SetAsString("FRONTSTRIP", "60");
  w1.SetAsString("REARSTRIP", "8");
  // A rear strip of 8 with a 4 pull-off is HS; on a 235 with slits allowed it becomes ST, as in
  // SlitRulesPerMachine.
  w1.SetAsString("REARHALFSTRIP", "4");

  TKappaSinglewire& w2 = AddWire(*list);
  w2.SetAsString("LABEL", "P2");
  w2.SetAsString("MATERIALARTIKELNO", "A,B");
  // A dot here while the first golden test uses commas; the exporter is expected to read both.
  w2.SetAsString("CROSSSECTION", "0.5");
  w2.SetAsString("COLOR", "rt");
  w2.SetAsString("CUTLENGTH", "300.25");
  w2.SetAsString("MULTIPLIER", "2");
  w2.SetAsString("TEXTSIDE1", "A");
  w2.SetAsString("DISTSIDE1", "3");

  // No material number, wire type or cross-section; the check after the golden comparison expects
  // the ForceValidMaterial log entry for an empty material name.
  TKappaSinglewire& w3 = AddWire(*list);
  w3.SetAsString("LABEL", "P3");
  w3.SetAsString("CUTLENGTH", "1000");
  // A 40 front strip is below the limit of 50, so it becomes a half strip with a half of 20, by
  // the rule that gives 15 for 30 and 25 for 50.
  w3.SetAsString("FRONTSTRIP", "40");
  w3.SetAsString("REARSTRIP", "70");

  Convert(*exporter, *list);
  ExpectGolden("slit235");
  EXPECT_TRUE(Logged("TKappaExport.ForceValidMaterial", "Kappa-Materialname ist ungueltig (leer)"));
}

// Drives a TKappa225 with subfolders and layered outer strips, and compares the result with the
// layers225 golden tree.
TEST_F(KappaGoldenTest, LayersAndSubfoldersOnA225) {
  // With AllowSubdirs the backslash in the exporter name becomes a subfolder of the job folder
  // instead of being cut away, as FileNamesStayInsideTheirFolders shows for "a\\b\\c".
  auto exporter = MakeExporter<TKappa225>("line1\\harness");
  exporter->AllowSubdirs = true;
  exporter->AllowSlit = true;
  exporter->CheckPositions = true;
  exporter->ListTemplate->SetDesc("Layers");
  auto list = exporter->CreateList();

  TKappaSinglewire& w1 = AddWire(*list);
  w1.PositionNo = 7;
  w1.SetAsString("LABEL", "L1");
  w1.SetAsString("MATERIALARTIKELNO", "PVC-2.5");
  w1.SetAsString("WIRETYPE", "PVC");
  w1.SetAsString("CROSSSECTION", "2,5");
  w1.SetAsString("COLOR", "sw");
  // Sets the unified colour next to the COLOR field, so both reach the output.
  w1.SetUnifiedColor("schwarz");
  w1.SetAsString("CUTLENGTH", "2000");
  w1.SetAsString("FRONTSTRIP", "10");
  w1.SetAsString("FRONTOUTERSTRIP", "20");
  w1.SetAsString("FRONTOUTERSTRIP4", "35");
  w1.SetAsString("REARSTRIP", "12");
  w1.SetAsString("REARHALFSTRIP", "6");
  w1.SetAsString("REAROUTERSTRIP", "15.5");
  w1.SetAsString("ACTUALCOUNT", "2");
  w1.SetAsString("ACTUALBATCH", "1");
  w1.SetAsString("MULTIPLIER", "4");
  // PreActive 3 is kept as it is whatever the texts, by the table in
  // PrepareSetsThePreprocessingModeFromTheTexts.
  w1.SetAsString("PREACTIVE", "3");
  w1.SetAsString("PREFEEDBACK", "2");
  w1.SetAsString("PREDISTANCE", "7");
  w1.SetAsString("PREPULSETIME", "15");
  w1.SetAsString("PREWAITTIME", "25");
  w1.SetAsString("PREOUTPUT2", "1");
  w1.SetAsString("POSTACTIVE", "1");
  w1.SetAsString("POSTFEEDBACK", "2");
  w1.SetAsString("POSTDELAY", "100");
  w1.SetAsString("POSTPULSETIME", "50");
  w1.SetAsString("POSTWAITTIME", "20");
  // Set on the member directly; the post-processing distance is otherwise only read from a job
  // file in these tests.
  w1.WireOperator.Dist = 30;

  TKappaSinglewire& w2 = AddWire(*list);
  w2.PositionNo = 8;
  w2.SetAsString("LABEL", "L2");
  w2.SetAsString("MATERIALARTIKELNO", "PVC-2.5");
  w2.SetAsString("CUTLENGTH", "2000.75");
  // A 60 front strip is above the 50 usage limit, one of the cases decided by DecideStripType.
  w2.SetAsString("FRONTSTRIP", "60");
  // Split after the hex escape for the same reason as the description in the first golden test: f
  // would extend it.
  w2.SetAsString("TEXTSIDE2", "R\xE9" "f");
  w2.SetAsString("DISTSIDE2", "25");
  w2.SetAsString("INVSIDE2", "1");
  w2.SetAsString("TEXT2SIDE2", "Y");
  w2.SetAsString("DIST2SIDE2", "30");
  w2.SetAsString("TEXT3SIDE2", "Z");
  w2.SetAsString("DIST3SIDE2", "40");
  w2.SetAsString("FONT", "2 - M5x5 kamin");
  w2.SetAsString("WIDTH", "10");
  w2.SetAsString("BOLD", "1");
  // HEIGHT and DOUBLE are among the Kappa fields that ClearAndCopy and
  // EveryKappaFieldSurvivesTheJobFile check.
  w2.SetAsString("HEIGHT", "3");
  w2.SetAsString("DOUBLE", "1");

  TKappaSinglewire& w3 = AddWire(*list);
  w3.PositionNo = 9;
  w3.SetAsString("LABEL", "L3");
  w3.SetAsString("MATERIALARTIKELNO", "PVC-2.5");
  w3.SetAsString("CUTLENGTH", "150");
  w3.SetAsString("FRONTSTRIP", "8");
  // A pull-off equal to the strip makes the front type FS, as in the "pull-off equals strip" row
  // of the strip-type table.
  w3.SetAsString("FRONTHALFSTRIP", "8");
  // A rear strip of exactly 50 is the boundary the strip-type table decides as a half strip of 25
  // when no exporter is set.
  w3.SetAsString("REARSTRIP", "50");

  Convert(*exporter, *list);
  ExpectGolden("layers225");
}

// ---------------------------------------------------------------------------
// Strip types, text distances, slits

TEST(KappaSinglewire, DecideStripTypeWithAndWithoutExporterOptions) {
  // One row per call to DecideStripType: the inputs, the expected type, and the four values the
  // call leaves in its by-reference arguments.
  struct TCase {
    const char* what;
    int minUsageLimit;  // -1: wire without exporter
    double strip, half;
    uint8_t type;
    double stripAfter, halfAfter, partial, gap;
  };
  // Worked row: with limit 50 a 60 strip is above the limit, so it is PS with half, partial and
  // gap from the options (10, 30, 2); with limit 70 or no exporter the fixed 15, 40 and 1 are used
  // instead. Short strips become HS with half the strip: 30 gives 15, 50 gives 25.
  const TCase cases[] = {
      {"PS from the exporter's options", 50, 60, 0, kstPS, 60, 10, 30, 2},
      {"limit above the strip: fixed PS", 70, 60, 0, kstPS, 60, 15, 40, 1},
      {"no exporter: fixed PS above 50", -1, 60, 0, kstPS, 60, 15, 40, 1},
      {"short strip: half strip", 50, 30, 0, kstHS, 30, 15, 0, 0},
      {"exactly 50: half strip", -1, 50, 0, kstHS, 50, 25, 0, 0},
      {"nothing: NO", 50, 0, 0, kstNO, 0, 0, 0, 0},
      {"pull-off equals strip: FS", 50, 8, 8, kstFS, 8, 8, 0, 0},
      {"pull-off shorter: HS", 50, 8, 4, kstHS, 8, 4, 0, 0},
      {"pull-off without strip: HS", 50, 0, 3, kstHS, 0, 3, 0, 0},
  };
  for (const TCase& c : cases) {
    TKappa240 exporter("X", false);
    // The options are filled for every row, but only rows with a limit of 0 or more attach the
    // exporter, so the -1 rows show the wire's own fallback.
    exporter.PSOptions.SetMinUsageLimit(c.minUsageLimit < 0 ? 50 : c.minUsageLimit);
    exporter.PSOptions.SetPartialStrip(30);
    exporter.PSOptions.SetPartialGap(2);
    exporter.PSOptions.SetHalfStrip(10);
    TKappaSinglewire wire;
    if (c.minUsageLimit >= 0) wire.Exporter = &exporter;
    // partial and gap start at 0, so rows that are not PS prove the call leaves them at 0.
    double strip = c.strip, half = c.half, partial = 0, gap = 0;
    // The type given is ignored.
    EXPECT_EQ(wire.DecideStripType(kstOF, strip, half, partial, gap), c.type) << c.what;
    EXPECT_EQ(strip, c.stripAfter) << c.what;
    EXPECT_EQ(half, c.halfAfter) << c.what;
    EXPECT_EQ(partial, c.partial) << c.what;
    EXPECT_EQ(gap, c.gap) << c.what;
  }
}

// Checks which strip types a slit replaces with ST on each machine after PrepareForExport.
TEST(KappaSinglewire, SlitRulesPerMachine) {
  struct TCase {
    const char* what;
    bool slitOnRear;
    bool allowSlit;
    double frontStrip, rearStrip, rearHalf;
    uint8_t front, rear;
  };
  const TCase cases[] = {
      {"235 with slit: rear HS becomes ST", true, true, 0, 8, 4, kstNO, kstST},
      {"240 with slit: rear HS stays", false, true, 0, 8, 4, kstNO, kstHS},
      {"235 without slit: rear HS stays", true, false, 0, 8, 4, kstNO, kstHS},
      {"slit turns PS into ST at the front", false, true, 60, 0, 0, kstST, kstNO},
      {"PS without slit stays PS", false, false, 60, 0, 0, kstPS, kstNO},
      {"235 rear FS becomes ST", true, true, 0, 8, 8, kstNO, kstST},
  };
  for (const TCase& c : cases) {
    // TKappa235 is the machine on which the rear end can be slit; TKappa240 stands for a machine
    // on which it cannot.
    std::unique_ptr<TKappaExport> exporter;
    if (c.slitOnRear)
      exporter = std::make_unique<TKappa235>("X", false);
    else
      exporter = std::make_unique<TKappa240>("X", false);
    exporter->AllowSlit = c.allowSlit;
    TKappaSinglewire wire;
    wire.Exporter = exporter.get();
    // A cut length is needed because PrepareForExport fails on a wire that does not pass the base
    // check, as the last lines of the preprocessing test show.
    wire.CutLength = 100;
    wire.SetFrontStrip(2, c.frontStrip);
    wire.SetRearStrip(2, c.rearStrip);
    wire.SetRearPulloff(2, c.rearHalf);
    // PrepareForExport derives both strip types from the strips and pull-offs, so they are read
    // only after it succeeds.
    ASSERT_TRUE(wire.PrepareForExport());
    EXPECT_EQ(wire.FrontStripType, c.front) << c.what;
    EXPECT_EQ(wire.RearStripType, c.rear) << c.what;
  }
}

// Checks that an end text is moved out past the strip clearance when position checks are on.
TEST(KappaSinglewire, EndTextsKeepClearOfTheStrip) {
  struct TCase {
    const char* what;
    int check;  // 1 on, 0 off, -1 wire without exporter
    const char* text;
    int32_t distance;
    double frontStrip;
    int32_t expected;
  };
  // Worked row: distance 10 and front strip 30 give a clearance of 35, and 35 is above the floor
  // of 20, so the result is 35; a 5 strip gives a clearance of 10, so the floor of 20 wins.
  const TCase cases[] = {
      // The floor of 20 applies to the result: the strip clearance (35) stays.
      {"below the strip clearance", 1, "T", 10, 30, 35},
      {"between 20 and the clearance", 1, "T", 25, 30, 35},
      {"beyond the clearance", 1, "T", 50, 30, 50},
      {"clearance below 20", 1, "T", 10, 5, 20},
      {"clearance rounded", 1, "T", 0, 30.4, 35},
      {"empty text unchanged", 1, "", 10, 30, 10},
      {"check off: unchanged", 0, "T", 10, 30, 10},
      {"check off: small distance stays", 0, "T", 3, 0, 3},
      {"no exporter: checked", -1, "T", 10, 30, 35},
  };
  for (const TCase& c : cases) {
    TKappa240 exporter("X", false);
    // Only row value 1 turns the check on; a wire with no exporter still gets the check, as the
    // last row expects.
    exporter.CheckPositions = c.check == 1;
    TKappaSinglewire wire;
    if (c.check >= 0) wire.Exporter = &exporter;
    // The third argument is the clearance, front strip plus 5 here, so a 30.4 strip passes 35.4,
    // which the call rounds to 35.
    EXPECT_EQ(wire.AdjustTextDistance(c.text, c.distance, c.frontStrip + 5), c.expected) << c.what;
  }
}

// Checks how PrepareForExport changes PreActive depending on whether the wire carries a text.
TEST(KappaSinglewire, PrepareSetsThePreprocessingModeFromTheTexts) {
  struct TCase {
    uint8_t preActive;
    bool text;
    uint8_t expected;
  };
  // PreActive 0 becomes 2 when a text is present and stays 0 without one; 1 stays 1 with a text
  // and drops to 0 without; 3 is kept.
  const TCase cases[] = {{0, true, 2}, {0, false, 0}, {1, false, 0}, {1, true, 1}, {3, false, 3}};
  for (const TCase& c : cases) {
    TKappaSinglewire wire;
    // Without a cut length the base check inside PrepareForExport fails and the loop's ASSERT_TRUE
    // would stop the test.
    wire.CutLength = 100;
    wire.PreActive = c.preActive;
    if (c.text) wire.SetText(TKappaSinglewire::kText2Side1, "X");
    ASSERT_TRUE(wire.PrepareForExport());
    EXPECT_EQ(wire.PreActive, c.expected) << int(c.preActive) << " " << c.text;
  }
  TKappaSinglewire invalid;  // the base check fails first
  EXPECT_FALSE(invalid.PrepareForExport());
}

// ---------------------------------------------------------------------------
// Fields by identifier

using KappaWireTest = KappaTest;

// Sets each Kappa field by its identifier text and reads it back as text.
TEST_F(KappaWireTest, KappaFieldsByIdentifier) {
  struct TCase {
    const char* name;
    const char* text;
    const char* readBack;
  };
  // Identifiers match in any case and values are trimmed; leading digits are taken, so "120ms"
  // gives 120 and "12,5 mm" gives 12.5, read back with a dot. Text that does not start with a
  // number reads back as 0, FONT is stored verbatim with its spaces, and "ja" and "nein" give True
  // and False.
  const TCase cases[] = {
      {"prefeedback", " 2 ", "2"},      {"PREPULSETIME", "120ms", "120"},
      {"PREWAITTIME", "-5", "-5"},      {"PREOUTPUT2", "1", "1"},
      {"POSTFEEDBACK", "2", "2"},       {"POSTDELAY", "300", "300"},
      {"POSTPULSETIME", "45", "45"},    {"POSTWAITTIME", "12", "12"},
      {"PREDISTANCE", "ca. 12,5 mm", "0"}, {"PREDISTANCE", "12,5 mm", "12.5"},
      {"FONT", " 3 - M7x5 ", " 3 - M7x5 "}, {"WIDTH", "12", "12"},
      {"HEIGHT", "7", "7"},             {"BOLD", "ja", "True"},
      {"BOLD", "nein", "False"},        {"DOUBLE", "1", "1"},
  };
  for (const TCase& c : cases) {
    TKappaSinglewire wire;
    // SetAsString reports success for a known identifier even when the text leaves the value
    // unchanged, as the PREDISTANCE row shows.
    EXPECT_TRUE(wire.SetAsString(c.name, c.text)) << c.name;
    std::string value;
    EXPECT_TRUE(wire.GetAsString(c.name, value)) << c.name;
    EXPECT_EQ(value, c.readBack) << c.name << " = " << c.text;
  }

  // Text that is no integer keeps the value; base identifiers still work.
  TKappaSinglewire wire;
  wire.SetAsString("PREPULSETIME", "30");
  // "x30" does not start with a digit, so the 30 set just before stays.
  wire.SetAsString("PREPULSETIME", "x30");
  EXPECT_EQ(wire.PrePulseTime, 30);
  wire.SetAsString("POSTDELAY", "70000");  // beyond the device's 16 bits
  // 70000 does not fit, so DelayMS keeps its earlier value of 0.
  EXPECT_EQ(wire.WireOperator.DelayMS, 0);
  EXPECT_TRUE(wire.SetAsString("LABEL", "L"));
  EXPECT_EQ(wire.Label(), "L");
  // Strip types in Kappa files are derived, never read.
  EXPECT_TRUE(wire.SetAsString("FRONTSTRIPTYPE", "3"));
  // The identifier is accepted yet FrontStripType keeps its default kstNO.
  EXPECT_EQ(wire.FrontStripType, kstNO);
}

// Checks that an unknown identifier is refused and leaves an assert entry in the log that names
// the field upper-cased.
TEST_F(KappaWireTest, UnknownIdentifierIsLogged) {
  TKappaSinglewire wire;
  EXPECT_FALSE(wire.SetAsString("NoSuchField", "1"));
  // Every log body is searched, so the entry may sit anywhere among them.
  bool logged = false;
  for (const std::string& body : Bodies())
    logged |= Contains(body, "[Assert]") && Contains(body, "TKappaSingleWire.SetAsString") &&
              Contains(body, "Feld \"NOSUCHFIELD\" unbekannt!");
  EXPECT_TRUE(logged);
}

// Checks the partial-strip option defaults, their clamping, and their round trip through INI text.
TEST(KappaPSOptions, ClampedAndCarriedAsIniText) {
  TKappaPSOptions options;
  EXPECT_EQ(options.MinUsageLimit(), 50);
  EXPECT_EQ(options.PartialStrip(), 40);
  EXPECT_EQ(options.PartialGap(), 1);
  EXPECT_EQ(options.HalfStrip(), 15);
  // Out-of-range values are clamped, not refused: 1001 gives the upper bound 1000 and -3 gives 0.
  options.SetMinUsageLimit(1001);
  options.SetPartialGap(-3);
  EXPECT_EQ(options.MinUsageLimit(), 1000);
  EXPECT_EQ(options.PartialGap(), 0);

  // Loading clamps as well, so DefMinUsageLimit=5000 gives 1000; a key that is not a number or is
  // absent leaves the current value.
  options.LoadFromText("[psopts]\r\nDefPartialStrip=35\r\nDefHalfStrip=abc\r\nDefMinUsageLimit=5000\r\n");
  EXPECT_EQ(options.PartialStrip(), 35);
  EXPECT_EQ(options.HalfStrip(), 15);  // not a number: kept
  EXPECT_EQ(options.PartialGap(), 0);  // missing: kept
  EXPECT_EQ(options.MinUsageLimit(), 1000);
  // SaveToText writes all four keys in a fixed order with CRLF line ends, including the ones the
  // loaded text lacked.
  EXPECT_EQ(options.SaveToText(),
            "[psopts]\r\nDefPartialStrip=35\r\nDefPartialGap=0\r\nDefHalfStrip=15\r\n"
            "DefMinUsageLimit=1000\r\n");
  // A fresh object loaded from the saved text must save the same text, so nothing is lost on the
  // way.
  TKappaPSOptions copy;
  copy.LoadFromText(options.SaveToText());
  EXPECT_EQ(copy.SaveToText(), options.SaveToText());
}

// Checks what Assign copies and what Clear resets on a Kappa wire.
TEST(KappaSinglewire, ClearAndCopy) {
  TKappa240 exporter("X", false);
  TKappaSinglewire source;
  source.Exporter = &exporter;
  source.Bold = true;
  source.PreFeedback = 1;
  source.PreDistance = 2.5;
  source.PrePulseTime = 3;
  source.PreWaitTime = 4;
  source.PreOutput2 = 1;
  source.Double = 1;
  source.SetFont("5 - M9x7");
  source.SetWidth("9");
  source.SetHeight("2");
  source.SetText(TKappaSinglewire::kText1Side2, "Z");
  source.SetLabel("L");

  TKappaSinglewire copy;
  // Assign copies the Exporter pointer as well as the Kappa fields and the base label.
  copy.Assign(source);
  EXPECT_EQ(copy.Exporter, &exporter);
  EXPECT_TRUE(copy.Bold);
  EXPECT_EQ(copy.PreFeedback, 1);
  EXPECT_EQ(copy.PreDistance, 2.5);
  EXPECT_EQ(copy.PrePulseTime, 3);
  EXPECT_EQ(copy.PreWaitTime, 4);
  EXPECT_EQ(copy.PreOutput2, 1);
  EXPECT_EQ(copy.Double, 1);
  EXPECT_EQ(copy.Font(), "5 - M9x7");
  EXPECT_EQ(copy.Width(), "9");
  EXPECT_EQ(copy.Height(), "2");
  EXPECT_EQ(copy.GetText(TKappaSinglewire::kText1Side2), "Z");
  EXPECT_EQ(copy.Label(), "L");

  copy.SetText(TKappaSinglewire::kText1Side1, "A");
  // Clear drops the exporter and resets the Kappa fields, while the text set just before on
  // kText1Side1 survives.
  copy.Clear();
  EXPECT_EQ(copy.Exporter, nullptr);
  EXPECT_FALSE(copy.Bold);
  EXPECT_EQ(copy.PreDistance, 0);
  EXPECT_EQ(copy.Font(), "");
  EXPECT_EQ(copy.Height(), "0");
  EXPECT_EQ(copy.WireOperator.PulseMS, 0);  // the base default is 10
  EXPECT_EQ(copy.GetText(TKappaSinglewire::kText1Side2), "");
  EXPECT_EQ(copy.GetText(TKappaSinglewire::kText1Side1), "A");  // the base keeps its texts

  // A plain wire copies the base values and leaves the Kappa fields alone.
  TImportWire plain;
  plain.SetLabel("P");
  copy.Bold = true;
  // Assigning a plain TImportWire copies its label and leaves Bold, set to true just before, as it
  // was.
  copy.Assign(plain);
  EXPECT_EQ(copy.Label(), "P");
  EXPECT_TRUE(copy.Bold);
}

// Checks which wire value GetMaterialName returns when no material number is set.
TEST_F(KappaWireTest, MaterialNameIsTheFirstValueThatIsSet) {
  TKappaSinglewire wire;
  // The colour alone does not become the name: the cross-section text outranks it.
  wire.SetColor("rt");
  EXPECT_EQ(wire.GetMaterialName(), "0.00");  // the cross-section text is never empty
  // A wire type outranks the cross-section text.
  wire.SetWireType("FLRY");
  EXPECT_EQ(wire.GetMaterialName(), "FLRY");
}

// ---------------------------------------------------------------------------
// The job list

TEST(KappaJob, DefaultWireHeaderAndCatalogue) {
  TKappa240 exporter("Harness", false);
  exporter.ListTemplate->Total = 7;
  exporter.DefaultWire().SetLabel("PATTERN");
  exporter.DefaultWire().SetFont("1 - M5x5");
  auto list = exporter.CreateList();
  auto* job = dynamic_cast<TKappaJob*>(list.get());
  ASSERT_NE(job, nullptr);
  // The list name is the exporter name upper-cased.
  EXPECT_EQ(job->ListName(), "HARNESS");
  EXPECT_EQ(job->Total, 7);
  EXPECT_EQ(job->Exporter(), &exporter);
  EXPECT_EQ(job->ExportPlugin, &exporter);
  EXPECT_EQ(job->StartingItem(), 1);
  // StartingItem has a floor of 1, so setting 0 reads back as 1.
  job->SetStartingItem(0);
  EXPECT_EQ(job->StartingItem(), 1);

  // NewWire copies the exporter's default wire, with its label, font and exporter pointer, and
  // allows zero cut lengths but not empty numbers.
  std::unique_ptr<TImportWire> wire = job->NewWire(true, false);
  auto* kappa = dynamic_cast<TKappaSinglewire*>(wire.get());
  ASSERT_NE(kappa, nullptr);
  EXPECT_EQ(kappa->Label(), "PATTERN");
  EXPECT_EQ(kappa->Font(), "1 - M5x5");
  EXPECT_EQ(kappa->Exporter, &exporter);
  EXPECT_TRUE(kappa->AllowZeroLength);
  EXPECT_FALSE(kappa->AllowEmptyNumbers);

  // The job has exactly one field definition more than a plain TImportList, and that last one is
  // the font.
  const TMyFieldDef& last = job->FieldDef(job->FieldDefCount() - 1);
  EXPECT_EQ(last.Name, "FONT");
  EXPECT_EQ(last.DisplayName, "Kappa: Font definition");
  EXPECT_EQ(job->FieldDefCount(), TImportList().FieldDefCount() + 1);

  TKappaJob fresh;
  EXPECT_EQ(fresh.Version(), "0.0");
  EXPECT_EQ(fresh.StartingItem(), 1);
}

// ---------------------------------------------------------------------------
// Writing

using KappaExportTest = KappaTest;

// Checks section numbering: items are numbered by list order from 1, not by PositionNo, and the
// positions are rewritten to match.
TEST_F(KappaExportTest, ItemNumbersFollowTheListOrderFromOne) {
  EXPECT_EQ(KappaSectionName("ITEM", 1), "ITEM001");
  EXPECT_EQ(KappaSectionName("MARK", 42), "MARK042");
  EXPECT_EQ(KappaSectionName("ITEM", 1234), "ITEM1234");
  // Numbers are padded to three characters including the sign, so -5 gives "-05" and -50 needs no
  // padding; 1234 and INT32_MAX are not cut.
  EXPECT_EQ(KappaSectionName("ITEM", 0), "ITEM000");
  EXPECT_EQ(KappaSectionName("ITEM", -5), "ITEM-05");
  EXPECT_EQ(KappaSectionName("ITEM", -50), "ITEM-50");
  EXPECT_EQ(KappaSectionName("MARK", INT32_MAX), "MARK2147483647");

  auto exporter = MakeExporter<TKappa240>("BIG");
  auto list = exporter->CreateList();
  // PositionNo counts down from 5000, so a file using it would contain ITEM5000; the checks below
  // expect ITEM001 to ITEM1000 instead.
  for (int i = 0; i < 1000; ++i) {
    TKappaSinglewire& wire = AddWire(*list);
    wire.PositionNo = 5000 - i;
    wire.CutLength = 100;
  }
  Convert(*exporter, *list);
  const std::string job = ReadFile(target_ / "job/BIG.job");
  EXPECT_TRUE(Contains(job, "\r\nNumberItems=1000\r\n"));
  // Each section is preceded by an empty line, which the two CRLFs before the bracket require.
  EXPECT_TRUE(Contains(job, "\r\n\r\n[ITEM001]\r\n"));
  EXPECT_TRUE(Contains(job, "\r\n\r\n[MARK999]\r\n"));
  EXPECT_TRUE(Contains(job, "\r\n\r\n[ITEM1000]\r\n"));
  EXPECT_FALSE(Contains(job, "[ITEM5000]"));
  // The 1000th wire of the list now has position 1000.
  EXPECT_EQ((*list)[999]->PositionNo, 1000);
}

// Checks how list and material names become paths below the base folder.
TEST_F(KappaExportTest, FileNamesStayInsideTheirFolders) {
  struct TCase {
    const char* name;
    bool subdirs;
    bool commas;
    const char* expected;  // below the base folder
  };
  // Without subfolders only the text after the last backslash is kept; with them each backslash
  // part becomes a folder, ".." becomes "__", leading backslashes are dropped and a drive colon
  // becomes "_". Dots, commas unless allowed, slashes and the characters ?*<>|" each become "_",
  // and outer spaces are trimmed.
  const TCase cases[] = {
      {"A.B/C", false, false, "job/A_B_C.job"},
      {"X,Y", false, false, "job/X_Y.job"},
      {"X,Y", false, true, "job/X,Y.job"},
      {" Q?*<>|\"x ", false, false, "job/Q______x.job"},
      {"a\\b\\c", false, false, "job/c.job"},
      {"a\\b\\c", true, false, "job/a/b/c.job"},
      {"..\\..\\etc\\passwd", false, false, "job/passwd.job"},
      {"..\\..\\etc\\passwd", true, false, "job/__/__/etc/passwd.job"},
      {"\\x", false, false, "job/x.job"},
      {"\\x", true, false, "job/x.job"},
      {"\\\\server\\share\\x", true, false, "job/server/share/x.job"},
      {"C:\\x", false, false, "job/x.job"},
      {"C:\\x", true, false, "job/C_/x.job"},
      {"/etc/passwd", true, false, "job/_etc_passwd.job"},
  };
  for (const TCase& c : cases) {
    TKappa240 exporter("X", false);
    exporter.SetTargetPath(Base());
    exporter.AllowSubdirs = c.subdirs;
    exporter.AllowCommaFNames = c.commas;
    EXPECT_EQ(exporter.JobFilePath(c.name), Base() + c.expected) << c.name;
  }

  TKappa240 exporter("X", false);
  exporter.SetTargetPath(Base());
  // Material files go to the wire folder and keep only the last part, with the dot and comma
  // replaced.
  EXPECT_EQ(exporter.MaterialFilePath("PVC\\2.5"), Base() + "wire/2_5.wre");
  EXPECT_EQ(exporter.MaterialFilePath("C:\\mat,1"), Base() + "wire/mat_1.wre");
  exporter.AllowSubdirs = true;  // material files never get subfolders
  EXPECT_EQ(exporter.MaterialFilePath("..\\a\\b"), Base() + "wire/b.wre");
}

// Checks on disk that a list name climbing out with ".." still lands below the job folder and that
// the material file stays in the wire folder.
TEST_F(KappaExportTest, SubfoldersAreMadeOnlyInsideTheJobFolder) {
  const std::string base = target_ / "base/";
  auto exporter = std::make_unique<TKappa240>("X", false);
  exporter->SetTargetPath(base);
  exporter->AllowSubdirs = true;
  auto list = exporter->CreateList();
  list->SetListName("..\\..\\..\\escaped\\a\\b");
  TKappaSinglewire& wire = AddWire(*list);
  wire.CutLength = 10;
  wire.SetMaterialNumber("..\\..\\..\\escapedmat");
  Convert(*exporter, *list);

  // Each folder part of the list name is upper-cased like the list name itself.
  EXPECT_TRUE(fs::is_regular_file(base + "job/__/__/__/ESCAPED/A/B.job"));
  EXPECT_TRUE(fs::is_regular_file(base + "wire/escapedmat.wre"));
  // Nothing outside the base folder.
  for (const auto& entry : fs::directory_iterator(target_.path()))
    EXPECT_EQ(entry.path().filename(), "base");
  // After StartRun the file just written counts as existing; a file written in the current run is
  // not reported, as ListsOfOneRunNeverShareAJobFile shows.
  exporter->StartRun();  // the next run asks about the file this one wrote
  EXPECT_TRUE(exporter->ListExists("..\\..\\..\\ESCAPED\\A\\B"));
  EXPECT_FALSE(exporter->ListExists("ESCAPED"));
}

// Checks that a material file already on disk is left alone and that each material is written at
// most once per exporter.
TEST_F(KappaExportTest, MaterialFilesAreWrittenOncePerRun) {
  WriteFile(target_ / "wire/OLD.wre", "kept as it is");
  auto exporter = MakeExporter<TKappa240>("L");
  auto list = exporter->CreateList();
  for (const char* material : {"OLD", "NEW", "NEW"}) {
    TKappaSinglewire& wire = AddWire(*list);
    wire.CutLength = 10;
    wire.SetMaterialNumber(material);
  }
  Convert(*exporter, *list);
  EXPECT_EQ(ReadFile(target_ / "wire/OLD.wre"), "kept as it is");
  // A wire with only a material number and a cut length gives this content, which includes the
  // default cross-section text 0.00.
  EXPECT_EQ(ReadFile(target_ / "wire/NEW.wre"),
            "\r\n[ALL]\r\nColor=red\r\nSize=0.00\r\nGauge=17\r\nDesc=\r\n");

  // The exporter remembers what it looked at: a second list of the same run
  // does not look at (or rewrite) the material files again.
  fs::remove(target_ / "wire/NEW.wre");
  auto second = exporter->CreateList();
  TKappaSinglewire& wire = AddWire(*second);
  wire.CutLength = 10;
  wire.SetMaterialNumber("NEW");
  Convert(*exporter, *second);
  EXPECT_FALSE(fs::exists(target_ / "wire/NEW.wre"));
  // A new exporter (the next run) does.
  auto next = MakeExporter<TKappa240>("L");
  auto third = next->CreateList();
  TKappaSinglewire& again = AddWire(*third);
  again.CutLength = 10;
  again.SetMaterialNumber("NEW");
  Convert(*next, *third);
  EXPECT_TRUE(fs::exists(target_ / "wire/NEW.wre"));
}

// Lists whose names the file-name rule maps to one file: a later list of the
// same run gets a numbered job of its own instead of replacing the earlier
// one's; the next run writes the same names again.
TEST_F(KappaExportTest, ListsOfOneRunNeverShareAJobFile) {
  // Lists whose names differ only in the characters the file-name rule replaces.
  auto exporter = MakeExporter<TKappa240>("T");
  for (const bool earlierRun : {false, true}) {
    SCOPED_TRACE(earlierRun);
    // StartRun is called in the first pass as well, so both passes begin a run the same way.
    exporter->StartRun();
    for (const auto& [name, label] : {std::pair{"T_M.1", "first"}, std::pair{"T_M,1", "second"},
                                      std::pair{"T_M/1", "third"}}) {
      auto list = exporter->CreateList();
      list->SetListName(name);
      TKappaSinglewire& wire = AddWire(*list);
      wire.CutLength = 10;
      wire.SetLabel(label);
      wire.SetMaterialNumber("M");
      // The question concerns the file the list then goes to: one of an
      // earlier run, never one of this run.
      EXPECT_EQ(exporter->ListExists(name), earlierRun) << name;
      Convert(*exporter, *list);
    }
  }
  const auto tree = Tree(target_.str());
  // Three jobs and one material file: the second run wrote the same three names again instead of
  // adding _4 to _6.
  ASSERT_EQ(tree.size(), 4u);
  EXPECT_TRUE(Contains(tree.at("job/T_M_1.job"), "Label=first"));
  EXPECT_TRUE(Contains(tree.at("job/T_M_1_2.job"), "Label=second"));
  EXPECT_TRUE(Contains(tree.at("job/T_M_1_3.job"), "Label=third"));
}

// The machine finds a wire's material file by the job's Wire key: both carry
// the same name, with and without subfolders.
TEST_F(KappaExportTest, MaterialKeyNamesTheMaterialFile) {
  // Checks that the job's Wire key and the material file name agree, with and without subfolders.
  for (const bool subdirs : {false, true}) {
    SCOPED_TRACE(subdirs);
    // Both folders are cleared each pass so the second pass cannot pass on files left by the
    // first.
    fs::remove_all(target_ / "job");
    fs::remove_all(target_ / "wire");
    auto exporter = MakeExporter<TKappa240>("G");
    exporter->AllowSubdirs = subdirs;
    auto list = exporter->CreateList();
    TKappaSinglewire& wire = AddWire(*list);
    wire.CutLength = 10;
    wire.SetMaterialNumber("GRP\\M.1");
    Convert(*exporter, *list);
    // "GRP\\M.1" loses its folder part and its dot in the key as in the file name, even when
    // subfolders are allowed.
    EXPECT_TRUE(Contains(ReadFile(target_ / "job/G.job"), "\r\nWire=M_1\r\n"));
    EXPECT_TRUE(fs::is_regular_file(target_ / "wire/M_1.wre"));
  }
}

// Checks that font keys are written only for wires whose Exporter is set.
TEST_F(KappaExportTest, FontKeysOnlyForWiresOfAnExporter) {
  auto exporter = MakeExporter<TKappa240>("F");
  TKappaJob list;  // a list made elsewhere: its wires have no exporter
  list.SetListName("F");
  TKappaSinglewire& wire = AddWire(list);
  wire.CutLength = 10;
  // The three write calls are made directly instead of through Convert, in the required order.
  exporter->WriteListData(list);
  exporter->WriteWireData(wire);
  exporter->CloseList(list);
  const std::string job = ReadFile(target_ / "job/F.job");
  // Other Kappa keys are still written for such a wire; only the font group is left out.
  EXPECT_TRUE(Contains(job, "InvContinous=0\r\n"));
  EXPECT_FALSE(Contains(job, "Font="));
  EXPECT_FALSE(Contains(job, "Bold="));
}

// Checks that the job is built aside and replaces the old file only in CloseList, and that no file
// with .tmp in its name remains.
TEST_F(KappaExportTest, ExistingJobIsReplacedOnlyWhenTheListIsClosed) {
  WriteFile(target_ / "job/R.job", "old job");
  auto exporter = MakeExporter<TKappa240>("R");
  auto list = exporter->CreateList();
  AddWire(*list).CutLength = 10;
  // The old job counts as existing before anything of this run is written.
  EXPECT_TRUE(exporter->ListExists("R"));
  exporter->WriteListData(*list);
  exporter->WriteWireData(*(*list)[0]);
  // After the list data and a wire are written the old job is still unchanged on disk.
  EXPECT_EQ(ReadFile(target_ / "job/R.job"), "old job");
  exporter->CloseList(*list);
  EXPECT_TRUE(Contains(ReadFile(target_ / "job/R.job"), "[ITEM001]"));
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());

  // A list of the next run that is started but never closed, or cancelled
  // after a stop, leaves the job as it was.
  exporter->StartRun();
  const std::string before = ReadFile(target_ / "job/R.job");
  auto cancelled = exporter->CreateList();
  AddWire(*cancelled).CutLength = 20;
  AddWire(*cancelled).CutLength = 30;
  exporter->WriteListData(*cancelled);
  exporter->WriteWireData(*(*cancelled)[0]);
  // CancelList ends the list without writing, so the job keeps the content of the first run.
  exporter->CancelList(*cancelled);
  EXPECT_EQ(ReadFile(target_ / "job/R.job"), before);
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());

  auto unfinished = exporter->CreateList();
  AddWire(*unfinished).CutLength = 20;
  exporter->WriteListData(*unfinished);
  // Destroying the exporter with a list still open must drop the unfinished job and its temporary
  // file.
  exporter.reset();
  EXPECT_EQ(ReadFile(target_ / "job/R.job"), before);
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());
}

// Checks that misuse of WriteWireData throws SilentAbort after showing a message, and that the
// unfinished job is then dropped.
TEST_F(KappaExportTest, WireErrors) {
  auto exporter = MakeExporter<TKappa240>("E");
  TKappaSinglewire wire;
  // No list is open yet, so there is no job to add the wire to.
  EXPECT_THROW(exporter->WriteWireData(wire), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "KAPPA: No output file opened!\r--> call hnx")) << shown_[0];

  auto list = exporter->CreateList();
  exporter->WriteListData(*list);
  TImportWire plain;
  // A list is open now, but the wire is not a Kappa wire.
  EXPECT_THROW(exporter->WriteWireData(plain), SilentAbort);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_TRUE(Contains(shown_[1], "KAPPA: Wire object is not of type TKappaSingleWire\r--> call hnx"))
      << shown_[1];
  // The unfinished job is dropped with its temporary file.
  exporter->CloseList(*list);
  EXPECT_FALSE(fs::exists(target_ / "job/E.job"));
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());
}

TEST_F(KappaExportTest, AppendIsRefused) {
  // Append mode is refused in the constructor, before the exporter can be used.
  EXPECT_THROW(TKappa225("A", true), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "KAPPA: 'Append' not yet supported!")) << shown_[0];
}

// ---------------------------------------------------------------------------
// Write failures: the old job stays, nothing half-written stays behind, and
// the failure reaches the caller

class KappaWriteFailureTest : public KappaTest {
 protected:
  // Fills list_ with wires whose long labels make the job file grow with the wire count.
  std::unique_ptr<TKappaExport> ExporterWithList(const std::string& name, int wires) {
    auto exporter = MakeExporter<TKappa240>(name);
    list_ = exporter->CreateList();
    for (int i = 0; i < wires; ++i) {
      TKappaSinglewire& wire = AddWire(*list_);
      wire.CutLength = 100 + i;
      wire.SetLabel("a label to fill the file " + std::to_string(i));
    }
    return exporter;
  }
  // The message names the path and the errno value that the write failed with.
  void ExpectWriteErrorShown(const std::string& path, int error) {
    ASSERT_FALSE(shown_.empty());
    EXPECT_TRUE(Contains(shown_.back(), "TWOIniFile: Writing file " + path + " error " +
                                            std::to_string(error) + " occured"))
        << shown_.back();
  }
  // Kept in the fixture so the list outlives the call that fills it; the exporter is returned to
  // the test.
  std::unique_ptr<TImportList> list_;
};

TEST_F(KappaWriteFailureTest, FolderWithoutWritePermission) {
  // Root bypasses file permissions, so the write would succeed and the test would prove nothing.
  if (test::RunningAsRoot()) GTEST_SKIP() << "permissions do not stop root";
  WriteFile(target_ / "job/P.job", "old job");
  auto exporter = ExporterWithList("P", 2);
  // Read and execute only: files in the job folder can still be read but none can be created.
  fs::permissions(target_ / "job", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(exporter->WriteListData(*list_), SilentAbort);
  // Write permission is restored before any check that might stop the test, so the folder can
  // still be removed afterwards.
  fs::permissions(target_ / "job", fs::perms::owner_all);
  ExpectWriteErrorShown(target_ / "job/P.job", EACCES);
  EXPECT_EQ(ReadFile(target_ / "job/P.job"), "old job");
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());
}

TEST_F(KappaWriteFailureTest, JobFolderCannotBeMade) {
  // A plain file where the job folder belongs keeps the folder from being made.
  WriteFile(target_ / "job", "a file where the job folder belongs");
  auto exporter = ExporterWithList("P", 1);
  EXPECT_THROW(exporter->WriteListData(*list_), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  // Only the message start is checked here, not an error number.
  EXPECT_TRUE(Contains(shown_[0], "TWOIniFile: Writing file " + target_ / "job/P.job"))
      << shown_[0];
  EXPECT_EQ(ReadFile(target_ / "job"), "a file where the job folder belongs");
}

TEST_F(KappaWriteFailureTest, JobNameTakenByAFolder) {
  // A folder sits where the job file belongs, so the failure comes when CloseList puts the
  // finished job in place.
  fs::create_directories(target_ / "job/D.job");
  WriteFile(target_ / "job/D.job/inside", "kept");
  auto exporter = ExporterWithList("D", 3);
  exporter->WriteListData(*list_);
  for (const auto& wire : *list_) exporter->WriteWireData(*wire);
  // The wires are written aside first; the failure reaches the caller from CloseList.
  EXPECT_THROW(exporter->CloseList(*list_), SilentAbort);
  ExpectWriteErrorShown(target_ / "job/D.job", EISDIR);
  EXPECT_EQ(ReadFile(target_ / "job/D.job/inside"), "kept");
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());
  // The writer is gone: closing again does nothing.
  EXPECT_NO_THROW(exporter->CloseList(*list_));
}

// A full disk, made with the file-size limit: writes beyond it fail with
// EFBIG (the signal it would raise is ignored meanwhile). Works for root too.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered; the saved hard limit stays, so the destructor may raise the
  // soft limit back.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the saved limit and the earlier signal handler in the reverse order.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  // The handler in force before, returned by signal and put back by the destructor.
  sighandler_t oldHandler_;
};

TEST_F(KappaWriteFailureTest, DiskFullWhileWriting) {
  const std::string old = "\r\n[JOB]\r\nDesc=the previous job\r\n";
  WriteFile(target_ / "job/FULL.job", old);
  WriteFile(target_ / "wire/M.wre", "material");
  // 200 wires with long labels outgrow the 8192-byte limit below, so writing fails part way
  // through.
  auto exporter = ExporterWithList("FULL", 200);  // far more than one write buffer
  for (const auto& wire : *list_) wire->SetMaterialNumber("M");
  // The log would hit the same size limit, so logging is paused and resumed after the limit is
  // lifted.
  log_->SetActive(false);  // the log file is a file too
  bool raised = false;
  {
    FileSizeLimit limit(8192);
    try {
      exporter->WriteListData(*list_);
      for (const auto& wire : *list_) exporter->WriteWireData(*wire);
      exporter->CloseList(*list_);
    } catch (const SilentAbort&) {
      raised = true;
    }
  }
  log_->SetActive(true);
  EXPECT_TRUE(raised);
  ExpectWriteErrorShown(target_ / "job/FULL.job", EFBIG);
  EXPECT_EQ(ReadFile(target_ / "job/FULL.job"), old);
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());
}

// Checks that a material file that cannot be written stops WriteWireData and leaves the old job as
// it was.
TEST_F(KappaWriteFailureTest, MaterialFileThatCannotBeWritten) {
  // A folder where the material file belongs makes its write fail with EISDIR.
  fs::create_directories(target_ / "wire/BAD.wre");  // a folder where the file belongs
  WriteFile(target_ / "job/MAT.job", "old job");
  auto exporter = ExporterWithList("MAT", 1);
  (*list_)[0]->SetMaterialNumber("BAD");
  exporter->WriteListData(*list_);
  EXPECT_THROW(exporter->WriteWireData(*(*list_)[0]), SilentAbort);
  ExpectWriteErrorShown(target_ / "wire/BAD.wre", EISDIR);
  // The failed WriteWireData already ended the job, so CloseList finds nothing left to close and
  // does not throw.
  exporter->CloseList(*list_);  // nothing left to close
  EXPECT_EQ(ReadFile(target_ / "job/MAT.job"), "old job");
  EXPECT_TRUE(TemporaryFiles(target_.str()).empty());
}

// ---------------------------------------------------------------------------
// Reading back what was written

TEST_F(KappaExportTest, EveryKappaFieldSurvivesTheJobFile) {
  FormatSettings().DecimalSeparator = ',';  // the reader takes either separator
  auto exporter = MakeExporter<TKappa240>("RT");
  auto list = exporter->CreateList();
  TKappaSinglewire& w = AddWire(*list);
  w.SetLabel("Label \xE4");
  w.SetMaterialNumber("MAT-1");
  w.CutLength = 1234.5;
  w.SetFrontStrip(2, 6.5);
  w.SetFrontPulloff(2, 3.25);
  w.SetFrontStrip(3, 12);
  w.FrontPartialStrip = 4;
  w.FrontPartialGap = 1.5;
  w.SetRearStrip(2, 7);
  w.SetRearPulloff(2, 7);
  w.SetRearStrip(3, 14.75);
  w.RearPartialStrip = 5;
  w.RearPartialGap = 2;
  w.FrontStripType = kstPS;
  w.RearStripType = kstFS;
  w.ActualCount = 11;
  w.ActualBatch = 2;
  w.Multiplier = 9;
  w.PreActive = 2;
  w.PreFeedback = 1;
  w.PreDistance = 17.25;
  w.PrePulseTime = 31;
  w.PreWaitTime = 41;
  w.PreOutput2 = 1;
  w.SetPostActive(3);
  w.WireOperator.AnsLevel = 2;
  w.WireOperator.DelayMS = 500;
  w.WireOperator.PulseMS = 60;
  w.WireOperator.WaitMS = 70;
  w.WireOperator.Dist = 80;
  // Every text slot in a mixed order, so a slot written under the wrong key would read back wrong.
  const int texts[] = {TKappaSinglewire::kText1Side1,  TKappaSinglewire::kText2Side1,
                       TKappaSinglewire::kText3Side1,  TKappaSinglewire::kText3Side2,
                       TKappaSinglewire::kText2Side2,  TKappaSinglewire::kText1Side2,
                       TKappaSinglewire::kTextContinous};
  // Distances 21 to 27 and alternating inversion give each slot values that differ from every
  // other slot.
  for (int i = 0; i < 7; ++i) {
    w.SetText(texts[i], "Text " + std::to_string(i) + " \xFC");
    w.SetTextDistance(texts[i], 21 + i);
    w.SetTextInverted(texts[i], i % 2 == 0);
  }
  w.SetFont("4 - M7x5");
  w.SetWidth("11");
  w.Bold = true;
  w.SetHeight("6");
  w.Double = 1;

  exporter->WriteListData(*list);
  exporter->WriteWireData(w);
  exporter->CloseList(*list);

  const TKappaIniFile ini(target_ / "job/RT.job");
  TKappaSinglewire r;
  r.FrontStripType = kstST;  // present keys read as NO
  // Item 1 reads ITEM001 and its MARK001 companion, where the first wire of the list was written.
  r.LoadWireFromJob(ini, 1);
  EXPECT_EQ(r.Label(), w.Label());
  EXPECT_EQ(r.GetMaterialNumber(), "MAT-1");
  EXPECT_EQ(r.CutLength, 1234.5);
  EXPECT_EQ(r.GetFrontStrip(2), 6.5);
  EXPECT_EQ(r.GetFrontPulloff(2), 3.25);
  EXPECT_EQ(r.GetFrontStrip(3), 12);
  EXPECT_EQ(r.FrontPartialStrip, 4);
  EXPECT_EQ(r.FrontPartialGap, 1.5);
  EXPECT_EQ(r.GetRearStrip(2), 7);
  EXPECT_EQ(r.GetRearPulloff(2), 7);
  EXPECT_EQ(r.GetRearStrip(3), 14.75);
  EXPECT_EQ(r.RearPartialStrip, 5);
  EXPECT_EQ(r.RearPartialGap, 2);
  // Both strip types come back as kstNO although PS and FS were set, since LoadWireFromJob does
  // not read them.
  EXPECT_EQ(r.FrontStripType, kstNO);
  EXPECT_EQ(r.RearStripType, kstNO);
  EXPECT_EQ(r.ActualCount, 11);
  EXPECT_EQ(r.ActualBatch, 2);
  EXPECT_EQ(r.Multiplier, 9);
  EXPECT_EQ(r.PreActive, 2);
  EXPECT_EQ(r.PreFeedback, 1);
  EXPECT_EQ(r.PreDistance, 17.25);
  EXPECT_EQ(r.PrePulseTime, 31);
  EXPECT_EQ(r.PreWaitTime, 41);
  EXPECT_EQ(r.PreOutput2, 1);
  EXPECT_EQ(r.GetPostActive(), 3);
  EXPECT_EQ(r.WireOperator.AnsLevel, 2);
  EXPECT_EQ(r.WireOperator.DelayMS, 500);
  EXPECT_EQ(r.WireOperator.PulseMS, 60);
  EXPECT_EQ(r.WireOperator.WaitMS, 70);
  EXPECT_EQ(r.WireOperator.Dist, 80);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(r.GetText(texts[i]), w.GetText(texts[i])) << i;
    EXPECT_EQ(r.GetTextDistance(texts[i]), 21 + i) << i;
    EXPECT_EQ(r.GetTextInverted(texts[i]), i % 2 == 0) << i;
  }
  EXPECT_EQ(r.Font(), "4 - M7x5");
  EXPECT_EQ(r.Width(), "11");
  EXPECT_TRUE(r.Bold);
  EXPECT_EQ(r.Height(), "6");
  EXPECT_EQ(r.Double, 1);
}

// Checks that LoadWireFromJob changes only values that the file holds in a usable form.
TEST(KappaSinglewire, LoadWireFromJobKeepsWhatTheFileLacks) {
  test::TempDir dir;
  const std::string path = dir / "p.job";
  // Item 2 only: the file has an empty CutLength, a strip with spaces and a unit, a Multiplier
  // that is no number, a Font with leading letters and a Bold of "(".
  WriteFile(path,
            "\r\n[ITEM002]\r\nLabel=Two\r\nCutLength=\r\nFrontStrip=  4,5 mm\r\n"
            "Multiplier=x\r\n"
            "\r\n[MARK002]\r\nText3Side2=S2\r\nFont=Arial 12\r\nBold=(\r\n");
  const TKappaIniFile ini(path);
  TKappaSinglewire wire;
  wire.SetLabel("One");
  wire.CutLength = 99;
  wire.Multiplier = 4;
  wire.Bold = true;
  wire.SetWidth("W");
  wire.LoadWireFromJob(ini, 2);
  EXPECT_EQ(wire.Label(), "Two");
  EXPECT_EQ(wire.CutLength, 99);  // empty value: kept
  // Spaces and the trailing unit are dropped and the comma is read as decimal point, so "  4,5 mm"
  // gives 4.5.
  EXPECT_EQ(wire.GetFrontStrip(2), 4.5);
  EXPECT_EQ(wire.Multiplier, 4);  // no number: kept
  EXPECT_EQ(wire.GetText(TKappaSinglewire::kText3Side2), "S2");
  EXPECT_EQ(wire.GetText(piSide2), "S2");  // the side-2 text of the record
  // "Arial 12" keeps only the part from the first digit, "12".
  EXPECT_EQ(wire.Font(), "12");            // leading non-digits dropped
  // "(" is not read as true, so the Bold set to true before is replaced by false.
  EXPECT_FALSE(wire.Bold);
  EXPECT_EQ(wire.Width(), "W");
  EXPECT_EQ(wire.PrintEntryCount(), 2);  // no entries made for absent keys

  TKappaSinglewire other;
  other.SetLabel("kept");
  // The file has no ITEM001, so nothing changes.
  other.LoadWireFromJob(ini, 1);  // no such item
  EXPECT_EQ(other.Label(), "kept");
}

// ---------------------------------------------------------------------------
// The wire pattern (default article)

TEST_F(KappaExportTest, DefaultArticleLoadsThePatternJob) {
  WriteFile(target_ / "job/PATTERN.job",
            "\r\n[JOB]\r\nVersion=0.0\r\n"
            "\r\n[ITEM001]\r\nLabel=from pattern\r\nPreActive=2\r\nPreDistance=12\r\n"
            "\r\n[MARK001]\r\nDist1Side1=30\r\nFont=3 - M7x5\r\nWidth=14\r\nBold=1\r\n");
  auto exporter = MakeExporter<TKappa240>("J");
  // Only the file name of the article matters: folder and .job are dropped, and the file is looked
  // for in the target's job folder.
  exporter->SetDefaultArticle("C:\\jobs\\PATTERN.job");
  EXPECT_EQ(exporter->CurrentArticle(), "PATTERN");
  auto list = exporter->CreateList();
  TKappaSinglewire& wire = AddWire(*list);
  // AddWire gets the pattern's values through the default wire, for both ITEM and MARK keys.
  EXPECT_EQ(wire.Label(), "from pattern");
  EXPECT_EQ(wire.PreActive, 2);
  EXPECT_EQ(wire.PreDistance, 12);
  EXPECT_EQ(wire.GetTextDistance(TKappaSinglewire::kText1Side1), 30);
  EXPECT_EQ(wire.Font(), "3 - M7x5");
  EXPECT_EQ(wire.Width(), "14");
  EXPECT_TRUE(wire.Bold);
  EXPECT_EQ(wire.Exporter, exporter.get());
  // The pattern is small, so no size warning is logged.
  EXPECT_FALSE(Logged("TKappaExport.SetDefaultArticle", "larger than"));

  // An empty article goes back to the built-in defaults.
  exporter->SetDefaultArticle("");
  EXPECT_EQ(exporter->CurrentArticle(), "");
  EXPECT_EQ(exporter->DefaultWire().Label(), "");
  EXPECT_EQ(exporter->DefaultWire().Exporter, exporter.get());
  EXPECT_TRUE(Logged("TKappaExport.SetDefaultArticle",
                     "ArtikelNr ist leer, interne Vorgaben werden verwendet"));
  EXPECT_TRUE(shown_.empty());
}

// Checks that a pattern job above 65536 bytes is loaded anyway, after a warning in the log.
TEST_F(KappaExportTest, LargePatternJobIsLoadedAfterAWarning) {
  // The item comes first and filler in a section of its own pushes the file past 65536 bytes
  // without changing the item.
  std::string job = "\r\n[ITEM001]\r\nLabel=big\r\n\r\n[PADDING]\r\n";
  while (job.size() < 70000) job += "Filler=0123456789012345678901234567890123456789\r\n";
  WriteFile(target_ / "job/BIG.job", job);
  auto exporter = MakeExporter<TKappa240>("J");
  exporter->SetDefaultArticle("/patterns/BIG.job");
  EXPECT_EQ(exporter->DefaultWire().Label(), "big");
  EXPECT_TRUE(Logged("TKappaExport.SetDefaultArticle",
                     "File:" + Base() + "job/BIG.job is larger than 65536 bytes! Windows may fail on this..."));
}

// Checks that a pattern job that does not exist throws and leaves the pattern in use unchanged.
TEST_F(KappaExportTest, MissingPatternJobStopsAndKeepsThePatternInUse) {
  WriteFile(target_ / "job/GOOD.job", "\r\n[ITEM001]\r\nLabel=good\r\n");
  auto exporter = MakeExporter<TKappa240>("J");
  exporter->SetDefaultArticle("GOOD");
  ASSERT_EQ(exporter->DefaultWire().Label(), "good");

  EXPECT_THROW(exporter->SetDefaultArticle("MISSING"), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0],
                       "Wire pattern file for article \"MISSING\" could not be loaded, file does "
                       "not exist:\r\n" + Base() + "job/MISSING.job"))
      << shown_[0];
  // The failed load changes neither the current article nor the default wire.
  EXPECT_EQ(exporter->CurrentArticle(), "GOOD");
  EXPECT_EQ(exporter->DefaultWire().Label(), "good");
  // Asked again, it tries again.
  EXPECT_THROW(exporter->SetDefaultArticle("MISSING"), SilentAbort);
  EXPECT_EQ(shown_.size(), 2u);
  // The article in use is not loaded again.
  exporter->DefaultWire().SetLabel("changed since");
  // GOOD is already the current article, so the file is not read again and the change to the
  // default wire stays.
  exporter->SetDefaultArticle("GOOD");
  EXPECT_EQ(exporter->DefaultWire().Label(), "changed since");
}

}  // namespace
}  // namespace hnx

#include "exporters/export_wpcs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "exporters/export_append.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/log_test_support.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;

class WpcsTest : public test::GlobalLogTest {
 protected:
  void SetUp() override {
    GlobalLogTest::SetUp();
    savedFormat_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override {
    ErrorSystem().OnDisplay = nullptr;
    FormatSettings() = savedFormat_;
    GlobalLogTest::TearDown();
  }

  std::string Base() const { return target_.str() + "/"; }

  template <class T>
  std::unique_ptr<T> MakeExporter() {
    auto exporter = std::make_unique<T>("JOB", false);
    exporter->SetTargetPath(Base());
    exporter->StartRun();
    return exporter;
  }

  static TWPCSWire& AddWire(TImportList& list) {
    std::unique_ptr<TImportWire> wire = list.NewWire(false, true);
    auto& wpcs = dynamic_cast<TWPCSWire&>(*wire);
    list.AddWire(std::move(wire));
    return wpcs;
  }

  static TRecWirePrinting& Text(TWPCSWire& wire, int entry, const std::string& text,
                                int32_t distance, const std::string& font,
                                int32_t repeats = 1) {
    TRecWirePrinting& e = wire.GetPrintEntry(entry);
    e.Text = text;
    e.Distance = distance;
    e.RepeatCount = repeats;
    e.FontText = font;
    return e;
  }

  // The conversion's order: check every wire, then write the list.
  static void Convert(TExportWPCS& exporter, TImportList& list) {
    for (const auto& wire : list) ASSERT_TRUE(wire->PrepareForExport());
    exporter.WriteListData(list);
    for (const auto& wire : list) exporter.WriteWireData(*wire);
    exporter.CloseList(list);
  }

  std::string File(const std::string& name) const {
    return fs::exists(Base() + name) ? test::ReadFile(Base() + name) : std::string("<none>");
  }
  static std::string Golden(const std::string& path) {
    return test::ReadFile(test::DataPath("wpcs/" + path));
  }
  // The log is UTF-8; the texts here are Windows-1252 like the program's.
  bool Logged(const std::string& text) const {
    const std::string utf8 = Cp1252ToUtf8(text);
    for (const std::string& body : Bodies())
      if (body.find(utf8) != std::string::npos) return true;
    return false;
  }

  test::TempDir target_;
  std::vector<std::string> shown_;
  TFormatSettings savedFormat_;
};

// ---------------------------------------------------------------------------
// Golden files: every line written by hand from the format's rules
// (tests/data/wpcs/make_golden.py gives them their bytes).

// Alpha, Windows-1252, two lists appended one after the other.
//
// List 1 "Gruppe 1,Änderung;A=B" is split at its comma: list name ÄNDERUNG;A=B
// (upper case), article group "Gruppe 1", job name "Änderung;A=B"; the key
// rule makes ";" and "=" "_". Production kind 1.
//  wire 1: no article number, so its label L7 names it; material
//    FLRY,0.35;"rot"=1 -> key FLRY.0.35__rot__1, colours ROT/BLAU -> RD,BU;
//    250.5 mm rounds to 250 (halves to even); front 6.5 without pull-off ->
//    half strip 3.25, but crimped (AMP 1), so Alpha leaves both values empty;
//    rear 8 with pull-off 3; one piece without batch: no Pieces lines; texts:
//    "Ölpumpe" spelled "Oelpumpe" (UTF-8 off), the middle text endless, the
//    end-B text ending in "\" gets a blank and repeats 3 times every 40.
//  wire 2: neither article number nor label: "Pos. 2"; material --M2 loses its
//    leading punctuation; 5 pieces: Pieces 5 and BatchSize 1; no print entries:
//    font key X; the left contact's terminal key is longer than 25 (logged).
// List 2 "KURZ" (list index 1, job KURZ,2): one wire of 5 pieces turns the
//  job's 2/1 into 10/5; its 30-character material loses characters 2 to 7
//  (JobkeyDeleteStart); strip 4 gives a pull-off of 2.
// Wire.dds and Font.dds take every material and font of the run at each list.
TEST_F(WpcsTest, AlphaFilesMatchTheGoldenFiles) {
  auto exporter = MakeExporter<TExportWPCSAlpha>();
  {
    std::unique_ptr<TImportList> made = exporter->CreateList();
    auto& list = dynamic_cast<TWPCSWirelist&>(*made);
    const std::string name = "Gruppe 1,\xC4nderung;A=B";
    list.SetListName(name);
    list.SetJobName(name);
    list.SetArticleGroup(name);
    list.SetPriority("5");
    list.SetDesc("Hint \"q\"\r\nZeile 2");
    list.Sequence = 1;
    list.Total = 2;
    list.BatchSize = 1;

    TWPCSWire& w1 = AddWire(list);
    w1.SetLabel("L7");
    w1.SetMaterialNumber("FLRY,0.35;\"rot\"=1");
    w1.SetColor("ROT/BLAU");
    w1.CrossSection.SetAsNumber(0.35);
    w1.CutLength = 250.5;
    w1.SetFrontStrip(2, 6.5);
    w1.SetContactRight("AMP 1");
    w1.SetRearStrip(2, 8);
    w1.SetRearPulloff(2, 3);
    w1.SetSealRight("S1");
    Text(w1, 0, "\xD6lpumpe", 20, "m5-sw-0.35");
    Text(w1, 14, "X\\", -20, "m5-sw-0.35", 3).RepeatDistance = 40;
    Text(w1, 7, "MITTE", 60, "m5-sw-0.35", 0);

    TWPCSWire& w2 = AddWire(list);
    w2.SetMaterialNumber("--M2");
    w2.SetColor("sw");
    w2.CutLength = 1000;
    w2.SetContactLeft("KONTAKT-MIT-SEHR-LANGEM-NAMEN");
    w2.Multiplier = 5;
    Convert(*exporter, list);
  }
  {
    std::unique_ptr<TImportList> made = exporter->CreateList();
    auto& list = dynamic_cast<TWPCSWirelist&>(*made);
    list.SetListName("KURZ");
    list.SetJobName("KURZ");
    list.SetArticleGroup("KURZ");
    list.SetDesc("");
    list.Sequence = 1;
    list.Total = 2;
    list.BatchSize = 1;
    list.ListIndex = 1;
    TWPCSWire& w3 = AddWire(list);
    w3.SetArticleNo("A3");
    w3.SetMaterialNumber("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    w3.SetColor("gn");
    w3.CutLength = 500;
    w3.SetFrontStrip(2, 4);
    w3.Multiplier = 5;
    Convert(*exporter, list);
    EXPECT_EQ(list.Total, 10);
    EXPECT_EQ(list.BatchSize, 5);
  }
  for (const char* file : {"Article.dds", "Job.dds", "Wire.dds", "Font.dds"})
    EXPECT_EQ(File(file), Golden(std::string("alpha/") + file)) << file;
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(Logged("Name des Kontakts ist zu lang"));
  EXPECT_TRUE(Logged("Schl\xFCssel \"--M2\" entsprach nicht Komax Konventionen. "
                     "Ge\xE4ndert zu \"M2\""));
}

// Kappa, UTF-8 (its default) with the byte-order mark on every new file,
// TopWin 17 (machine value 1) and keys cut at their end.
//  wire 1: 30-character material -> its first 25 characters; layer 3 strip
//    with outer pull-off makes a multi-layer wire: the layer block, outer
//    layer first; the crimped front end keeps its values (only Alpha leaves
//    them to the contact); "Grüße" stays as it is in UTF-8; inverted, bold,
//    repeated twice every 30: BACKWARDS; the quote inside "T"4" is escaped.
//  wire 2: one front slit of 10/5 at layer 1 + 1 insulation; no texts.
// Production kind 1 writes ProductionKind = 0 above TopWin 16.
TEST_F(WpcsTest, KappaFilesMatchTheGoldenFiles) {
  auto exporter = MakeExporter<TExportWPCSKappa>();
  exporter->SetTopWinFromMachine(1);
  ASSERT_EQ(exporter->TopWinVersion, 17);
  exporter->KeyDeleteStart = false;
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("\xDC" "bersicht 1");
  list->SetDesc("Kappa");
  list->Sequence = 1;

  TWPCSWire& w1 = AddWire(*list);
  w1.SetArticleNo("A-1");
  w1.SetMaterialNumber("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
  w1.SetColor("gn");
  w1.CutLength = 300;
  w1.SetFrontStrip(2, 5);
  w1.SetFrontPulloff(2, 2.5);
  w1.SetFrontStrip(3, 30);
  w1.SetFrontPulloff(3, 10);
  w1.SetRearStrip(2, 7);
  w1.SetContactRight("AMP 2");
  w1.Multiplier = 2;
  w1.LeadBatch = 1;
  TRecWirePrinting& greeting = Text(w1, 0, "Gr\xFC\xDF" "e", 20, "m7x5-ws-1.50", 2);
  greeting.RepeatDistance = 30;
  greeting.Inverted = true;
  greeting.Bold = true;
  Text(w1, 3, "T\"4", 60, "m7x5-ws-1.50");

  TWPCSWire& w2 = AddWire(*list);
  w2.SetArticleNo("A-2");
  w2.SetMaterialNumber("M2");
  w2.CutLength = 100;
  w2.SetSlitValue(svFrontDistance, 1, 10);
  w2.SetSlitValue(svFrontLength, 1, 5);
  Convert(*exporter, *list);

  for (const char* file : {"Article.dds", "Job.dds", "Wire.dds", "Font.dds"})
    EXPECT_EQ(File(file), Golden(std::string("kappa/") + file)) << file;
}

// CDP: no job file; colour, cross section and diameter in Wire.dds; label and
// hint in the lead set; the base strip rule (60 mm becomes a partial strip
// with pull-off 15); umlauts neither spelled out nor converted; the job values
// stay as they are for a one-wire list.
TEST_F(WpcsTest, CdpFilesMatchTheGoldenFiles) {
  auto exporter = MakeExporter<TExportWPCSCdp>();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("cdp-liste");
  list->SetDesc("");
  list->Total = 4;
  list->BatchSize = 2;
  TWPCSWire& w = AddWire(*list);
  w.SetArticleNo("X1");
  w.SetLabel("Lbl \"q\"");
  w.SetHint("H1");
  w.SetMaterialNumber("M-CDP");
  w.SetColor("ws/rt");
  w.CrossSection.SetAsNumber(0.5);
  w.Diameter.SetAsNumber(1.6);
  w.CutLength = 120.25;
  w.SetFrontStrip(2, 60);
  w.Multiplier = 3;
  w.LeadBatch = 2;
  Text(w, 0, "Gr\xF6\xDF" "e", 20, "m5-ws-0.50");
  Convert(*exporter, *list);

  for (const char* file : {"Article.dds", "Wire.dds", "Font.dds"})
    EXPECT_EQ(File(file), Golden(std::string("cdp/") + file)) << file;
  EXPECT_FALSE(fs::exists(Base() + "Job.dds"));
  EXPECT_EQ(list->Total, 4);
  EXPECT_EQ(w.FrontStripType, stPartial);
}

// ---------------------------------------------------------------------------
// Rules

TEST_F(WpcsTest, KeyRule) {
  auto exporter = MakeExporter<TExportWPCSAlpha>();
  struct TCase {
    const char* text;
    bool deleteStart;
    const char* key;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", true, "AGHIJKLMNOPQRSTUVWXYZ1234"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", false, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {";=KEY,1", true, "KEY.1"},
      {"\"Q\"", true, "Q_"},
      {"  -_.[{~x", true, "x"},
      {"A\tB\xE4", true, "A_B_"},
      {"\xC4pfel", true, "\xC4pfel"},  // a first byte beyond ASCII stays
      {"\r\nK", true, "K"},
      {"", true, "X"},
      {";;;", true, "X"},
      {"1234567890123456789012345", true, "1234567890123456789012345"},
  };
  for (const TCase& c : cases) {
    exporter->StartRun();
    exporter->KeyDeleteStart = c.deleteStart;
    EXPECT_EQ(exporter->Key(c.text), c.key) << c.text;
  }
  EXPECT_TRUE(Logged("Wirekey ist leer, entspricht nicht Komax Konventionen. Ge\xE4ndert zu \"X\""));
  EXPECT_TRUE(Logged("Schl\xFCssel \";=KEY,1\" entsprach nicht Komax Konventionen. "
                     "Ge\xE4ndert zu \"KEY.1\""));
  EXPECT_FALSE(Logged("Schl\xFCssel \"1234567890123456789012345\""));

  // A changed key is logged once per text and run, not once per wire.
  exporter->StartRun();
  for (int i = 0; i < 3; ++i) exporter->Key("A,B");
  size_t logged = 0;
  for (const std::string& body : Bodies())
    logged += body.find("\"A,B\" entsprach nicht") != std::string::npos;
  EXPECT_EQ(logged, 1u);
}

TEST_F(WpcsTest, MarkingTextForms) {
  auto alpha = MakeExporter<TExportWPCSAlpha>();
  auto kappa = MakeExporter<TExportWPCSKappa>();
  auto cdp = MakeExporter<TExportWPCSCdp>();
  const std::string umlauts = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
  EXPECT_EQ(alpha->MarkingText(umlauts), "\"aeoeueAeOeUess\"");
  alpha->Utf8 = true;  // with UTF-8 the letters stay
  EXPECT_EQ(alpha->MarkingText(umlauts), "\"" + umlauts + "\"");
  EXPECT_EQ(kappa->MarkingText(umlauts), "\"" + umlauts + "\"");
  EXPECT_EQ(cdp->MarkingText(umlauts), "\"" + umlauts + "\"");  // CDP handles no umlauts
  EXPECT_EQ(kappa->MarkingText("a\"b\\"), "\"a\\\"b\\ \"");
  // A line break in a text would end the line in the file.
  EXPECT_EQ(kappa->MarkingText("a\r\nb"), "\"a  b\"");
}

// Lead-set rules that the golden files do not show.
TEST_F(WpcsTest, LeadSetDetails) {
  struct TCase {
    const char* name;
    int variant;  // 0 Alpha, 1 Kappa
    std::function<void(TWPCSWire&, TImportList&, TExportWPCS&)> prepare;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"Alpha: crimped front end leaves its strip to the contact", 0,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         w.SetFrontStrip(2, 6.5);
         w.FrontStripType = stHalf;
         w.SetContactRight("C");
       },
       {"\tStrippingLength= ,\r\n"}, {}},
      {"Kappa: crimped front end keeps its strip", 1,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         w.SetFrontStrip(2, 6.5);
         w.FrontStripType = stHalf;
         w.SetContactRight("C");
       },
       {"\tStrippingLength= 6.50,\r\n"}, {"TerminalKey", "PullOffLength"}},
      {"Kappa: a crimped end without a type gets one", 1,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         w.SetFrontStrip(2, 4.5);
         w.SetFrontPulloff(2, 4.5);
         w.SetContactRight("C");
       },
       {"\tStrippingLength= 4.50,\r\n", "\tPullOffLength  = 4.50,\r\n"}, {}},
      {"TopWin 11 writes the simple lines for a multi-layer wire", 0,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         w.SetFrontStrip(2, 5);
         w.SetFrontStrip(4, 40);
         w.SetRearStrip(3, 20);
       },
       {"\tStrippingLength= 5.00,0.00\r\n", "\tPullOffLength  = 2.50,0.00\r\n",
        "\tSheathStrippingLength = 0.00,20.00\r\n"},
       {"NewStrippingWire"}},
      {"outer strip alone: outer types 7 and 6", 0,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         w.SetFrontStrip(3, 20);
         w.SetRearStrip(3, 25);
         w.SetRearPulloff(3, 5);
       },
       {"\tSheathStrippingLength = 20.00,25.00\r\n"}, {}},
      {"slit type and 'strip and slit' mark the first layer line", 1,
       [](TWPCSWire& w, TImportList& list, TExportWPCS& e) {
         e.TopWinVersion = 14;
         list.OuterStripAndSlit = true;
         w.SetFrontStrip(2, 5);
         w.SetFrontStrip(5, 50);
         w.SetFrontPulloff(5, 25);
         w.SetRearStrip(2, 6);
         w.RearStripType = stSlit;
       },
       {"\t\tStrippingBegin = 5,50.00,25.00,1\r\n\t\tStrippingBegin = 2,5.00,2.50,0\r\n",
        "\t\tStrippingEnd = 2,6.00,0.00,1\r\n"},
       {}},
      {"welding lengths", 0,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) { w.WeldingSide2 = 3.5; },
       {"\tWeldingLength = 0.00,3.50\r\n"}, {}},
      {"Kappa: batch size of the wire, pieces otherwise", 1,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) { w.Multiplier = 4; },
       {"\tPieces     = 4\r\n\tBatchSize  = 4\r\n"}, {}},
      {"Alpha single-wire production writes pieces and batch", 0,
       [](TWPCSWire& w, TImportList& list, TExportWPCS&) {
         list.Sequence = 0;
         w.Multiplier = 0;
       },
       {"\tPieces     = 1\r\n\tBatchSize  = 1\r\n"}, {}},
      {"a text at distance 0 is written as a begin text (logged)", 1,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         w.GetPrintEntry(2).Text = "Z";
         w.GetPrintEntry(2).Distance = 0;
       },
       {"\t\tMarkingTextBegin  = 0,\"Z\",0,NORMAL\r\n"}, {}},
      {"an endless middle text with the middle-text flag", 1,
       [](TWPCSWire& w, TImportList&, TExportWPCS&) {
         TRecWirePrinting& e = w.GetPrintEntry(7);
         e.Text = "M";
         e.Distance = 60;
         e.RepeatCount = 0;
         e.MiddleText = true;
       },
       {"\t\tMarkingTextEndless= 60,\"M\",0,1,NORMAL\r\n"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TExportWPCS> exporter;
    if (c.variant == 0)
      exporter = MakeExporter<TExportWPCSAlpha>();
    else
      exporter = MakeExporter<TExportWPCSKappa>();
    std::unique_ptr<TImportList> list = exporter->CreateList();
    list->Sequence = 1;
    TWPCSWire& wire = AddWire(*list);
    wire.SetArticleNo("W");
    wire.CutLength = 100;
    c.prepare(wire, *list, *exporter);
    ASSERT_TRUE(wire.PrepareForExport());
    exporter->WriteListData(*list);
    exporter->WriteWireData(wire);
    const std::string lines = exporter->ArticleLines();
    for (const std::string& part : c.present)
      EXPECT_NE(lines.find(part), std::string::npos) << part << "\n" << lines;
    for (const std::string& part : c.absent)
      EXPECT_EQ(lines.find(part), std::string::npos) << part << "\n" << lines;
    exporter->CancelList(*list);
  }
  EXPECT_TRUE(Logged("Drucktextausgabe - Unbekannter Bezugspunkt / Druckposition 0! Setze auf: "
                     "MarkingTextBegin"));
}

TEST_F(WpcsTest, WireOfAnotherClassIsRefused) {
  auto exporter = MakeExporter<TExportWPCSKappa>();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  exporter->WriteListData(*list);
  TImportWire plain;
  try {
    exporter->WriteWireData(plain);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TExportWPCS.AddFont: Falsche Kabelklasse");
  }
}

// The strip types of a WPCS end (codes of the Kappa format).
TEST_F(WpcsTest, StripTypes) {
  struct TCase {
    bool cdp;
    uint8_t type;
    double strip, pullOff, outerStrip, outerPullOff;
    uint8_t expected;
    double expectedPullOff;
  } cases[] = {
      {false, 0, 6, 0, 0, 0, 1, 3},     // half strip with half the strip
      {false, 0, 6, 2, 0, 0, 1, 2},     // its own pull-off
      {false, 0, 6, 6, 0, 0, 2, 6},     // pull-off = strip: full strip
      {false, 1, 4, 4, 0, 0, 2, 4},     // also for a given half strip
      {false, 5, 6, 0, 0, 0, 5, 0},     // a given type stays
      {false, 0, 60, 0, 0, 0, 1, 30},   // never partial stripping
      {false, 0, 0, 0, 20, 0, 7, 0},    // outer full
      {false, 0, 0, 0, 20, 4, 6, 0},    // outer half
      {true, 0, 60, 0, 0, 0, 3, 15},    // CDP: the base rule
      {true, 0, 8, 0, 0, 0, 1, 4},
  };
  auto alpha = MakeExporter<TExportWPCSAlpha>();
  auto cdp = MakeExporter<TExportWPCSCdp>();
  for (const TCase& c : cases) {
    TWPCSWire wire;
    wire.Exporter = c.cdp ? static_cast<TExportWPCS*>(cdp.get()) : alpha.get();
    wire.CutLength = 100;
    wire.FrontStripType = c.type;
    wire.SetFrontStrip(2, c.strip);
    wire.SetFrontPulloff(2, c.pullOff);
    wire.SetFrontStrip(3, c.outerStrip);
    wire.SetFrontPulloff(3, c.outerPullOff);
    ASSERT_TRUE(wire.PrepareForExport());
    EXPECT_EQ(wire.FrontStripType, c.expected) << c.strip << "/" << c.pullOff;
    EXPECT_EQ(wire.GetFrontPulloff(2), c.expectedPullOff) << c.strip << "/" << c.pullOff;
  }
  TWPCSWire zero;
  EXPECT_FALSE(zero.PrepareForExport());  // no length: invalid
}

// Field identifiers address the fifteen entries.
TEST_F(WpcsTest, FieldsOfTheFifteenEntries) {
  struct TCase {
    const char* field;
    const char* value;
    int entry;
    const char* text;
    int32_t distance;
  } cases[] = {
      {"TEXTSIDE1", "a", 0, "a", 0},        {"DISTSIDE1", "12.9", 0, "", 12},
      {"TEXT2SIDE1", "b", 1, "b", 0},       {"DIST3SIDE1", "30", 2, "", 30},
      {"text4side1", "c", 3, "c", 0},       {"DIST7SIDE1", "70", 6, "", 70},
      {"TEXTCONTINOUS", "m", 7, "m", 0},    {"DIST7SIDE2", "7", 8, "", -7},
      {"TEXT4SIDE2", "d", 11, "d", 0},      {"DIST3SIDE2", "20", 12, "", -20},
      {"TEXT2SIDE2", "e", 13, "e", 0},      {"DISTSIDE2", "25", 14, "", -25},
  };
  for (const TCase& c : cases) {
    TWPCSWire wire;
    ASSERT_TRUE(wire.SetAsString(c.field, c.value)) << c.field;
    const TRecWirePrinting* entry = wire.FindPrintEntry(c.entry);
    ASSERT_NE(entry, nullptr) << c.field;
    EXPECT_EQ(entry->Text, c.text) << c.field;
    EXPECT_EQ(entry->Distance, c.distance) << c.field;
    std::string back;
    EXPECT_TRUE(wire.GetAsString(c.field, back));
    EXPECT_EQ(back, *c.text ? std::string(c.text) : std::to_string(c.distance)) << c.field;
  }

  TWPCSWire wire;
  wire.SetAsString("DISTSIDE1", "20");
  wire.SetAsString("DISTSIDE1", "none");  // 0 keeps the distance of the three main texts
  EXPECT_EQ(wire.FindPrintEntry(0)->Distance, 20);
  wire.SetAsString("DIST2SIDE1", "20");
  wire.SetAsString("DIST2SIDE1", "none");  // the others take it
  EXPECT_EQ(wire.FindPrintEntry(1)->Distance, 0);
  wire.GetPrintEntry(7).RepeatCount = 4;
  wire.SetAsString("TEXTCONTINOUS", "endless");
  EXPECT_EQ(wire.FindPrintEntry(7)->RepeatCount, 0);
  EXPECT_TRUE(wire.SetAsString("INVSIDE2", "ja"));
  EXPECT_TRUE(wire.FindPrintEntry(14)->Inverted);
  EXPECT_TRUE(wire.SetAsString("WELDINGSIDE1", "2,5"));
  EXPECT_EQ(wire.WeldingSide1, 2.5);
  EXPECT_TRUE(wire.SetAsString("HINT", "h"));
  EXPECT_EQ(wire.Hint(), "h");
  EXPECT_THROW(wire.SetAsString("DIST4SIDE1", std::string(300, '1')), EFieldConvertError);
  // The contact's text distance of side 2 goes to entry 14, negated.
  wire.SetRearStripping(25, 4, 2);
  EXPECT_EQ(wire.FindPrintEntry(14)->Distance, -25);
  EXPECT_EQ(wire.PrintIndex(piSide2), 14);
  EXPECT_EQ(wire.PrintIndex(piContinuous), 7);
}

TEST_F(WpcsTest, ListNamesSplitAtCommas) {
  struct TCase {
    const char* text;
    const char* name;   // list and job name
    const char* group;  // article group
  } cases[] = {
      {"JOB", "JOB", "JOB"},
      {"G1,G2,JOB", "JOB", "G1,G2"},
      {" G1 , JOB ", "JOB", "G1"},
      {"\"A,B\",C", "C", "A,B"},
      {"G,\"J,K\"", "J,K", "G"},
      {"G,", "", "G"},
  };
  for (const TCase& c : cases) {
    TWPCSWirelist list;
    list.SetListName(c.text);
    list.SetJobName(c.text);
    list.SetArticleGroup(c.text);
    EXPECT_EQ(list.ListName(), UpperCase(c.name)) << c.text;
    EXPECT_EQ(list.JobName(), c.name) << c.text;
    EXPECT_EQ(list.ArticleGroup(), c.group) << c.text;
  }
  TWPCSWirelist whole;
  whole.SplitNames = false;
  whole.SetListName("a,b");
  EXPECT_EQ(whole.ListName(), "A,B");
}

TEST_F(WpcsTest, FieldCatalogueOfEachVariant) {
  auto alpha = MakeExporter<TExportWPCSAlpha>();
  auto kappa = MakeExporter<TExportWPCSKappa>();
  auto cdp = MakeExporter<TExportWPCSCdp>();
  const std::unique_ptr<TImportList> lists[] = {alpha->CreateList(), kappa->CreateList(),
                                                cdp->CreateList()};
  const TImportList base;
  EXPECT_EQ(lists[0]->FieldDefCount(), base.FieldDefCount() + 18);
  EXPECT_EQ(lists[1]->FieldDefCount(), base.FieldDefCount() + 16);
  EXPECT_EQ(lists[2]->FieldDefCount(), base.FieldDefCount() + 1);
  EXPECT_EQ(lists[0]->FieldDef(base.FieldDefCount()).Name, "TEXT4SIDE1");
  EXPECT_EQ(lists[0]->FieldDef(base.FieldDefCount() + 3).DisplayName, "Dist 4 side 2");
  EXPECT_EQ(lists[0]->FieldDef(base.FieldDefCount() + 17).Name, "WELDINGSIDE2");
  EXPECT_EQ(lists[2]->FieldDef(base.FieldDefCount()).DisplayName, "Hint 1");
  // Every field of the catalogue is a field of the list's wires.
  for (const auto& list : lists) {
    std::unique_ptr<TImportWire> wire = list->NewWire(false, true);
    for (int i = 0; i < list->FieldDefCount(); ++i)
      EXPECT_NE(wire->FieldIdOf(list->FieldDef(i).Name), TFieldId::Unknown) << list->FieldDef(i).Name;
  }
}

TEST_F(WpcsTest, SetupChangesWithTheContacts) {
  TWPCSWirelist list;
  TWPCSWire a, b;
  a.SetContactRight("C1");
  EXPECT_FALSE(list.SetupChanged(a, b));  // one side without a contact
  b.SetContactRight("C2");
  EXPECT_TRUE(list.SetupChanged(a, b));
  EXPECT_FALSE(list.MaterialChanged(a, b));
}

// ---------------------------------------------------------------------------
// Appending

// A file of another run: the block goes behind it in that file's encoding.
TEST_F(WpcsTest, EncodingFollowsTheFile) {
  const std::string mark = "\xEF\xBB\xBF";
  test::WriteFile(Base() + "Article.dds", mark + "old\r\n");
  test::WriteFile(Base() + "Job.dds", "old\r\n");
  auto exporter = MakeExporter<TExportWPCSAlpha>();  // UTF-8 off
  exporter->Utf8 = false;
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("\xC4");
  TWPCSWire& wire = AddWire(*list);
  wire.SetArticleNo("W");
  wire.CutLength = 10;
  Convert(*exporter, *list);
  // A file that starts with the mark holds UTF-8 throughout.
  EXPECT_EQ(File("Article.dds").rfind(mark + "old\r\n\r\n[DeleteArticle]\r\nArticleKey       = \xC3\x84\r\n", 0), 0u);
  EXPECT_EQ(File("Job.dds").rfind("old\r\n[NewJob]\r\nJob         = \xC4,1\r\n", 0), 0u);

  // UTF-8 on: a new file gets the mark, an old one without it stays Windows-1252.
  exporter->Utf8 = true;
  fs::remove(Base() + "Article.dds");
  std::unique_ptr<TImportList> second = exporter->CreateList();
  second->SetListName("\xC4");
  AddWire(*second).CutLength = 10;
  Convert(*exporter, *second);
  EXPECT_EQ(File("Article.dds").rfind(mark + "\r\n[DeleteArticle]\r\nArticleKey       = \xC3\x84\r\n", 0), 0u);
  const std::string job = File("Job.dds");
  size_t jobs = 0;
  for (size_t at = 0; (at = job.find("Job         = \xC4,1\r\n", at)) != std::string::npos; ++at) ++jobs;
  EXPECT_EQ(jobs, 2u);
  EXPECT_TRUE(Logged("ist keine UTF-8-Datei, Zeilen in Windows-1252 angeh\xE4ngt"));
}

// One list's four appends are one group: a file that cannot take its block
// leaves every file as it was, the message names the file and the reason,
// and the conversion ends (silent abort).
TEST_F(WpcsTest, FailedAppendLeavesEveryFileAsItWas) {
  test::WriteFile(Base() + "Wire.dds", "wire\r\n");
  test::WriteFile(Base() + "Article.dds", "article\r\n");
  fs::create_directory(Base() + "Job.dds");  // the last of the group fails
  auto exporter = MakeExporter<TExportWPCSKappa>();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  TWPCSWire& wire = AddWire(*list);
  wire.CutLength = 10;
  Text(wire, 0, "T", 20, "m5-sw");
  ASSERT_TRUE(wire.PrepareForExport());
  exporter->WriteListData(*list);
  exporter->WriteWireData(wire);
  EXPECT_THROW(exporter->CloseList(*list), SilentAbort);
  EXPECT_EQ(File("Wire.dds"), "wire\r\n");
  EXPECT_EQ(File("Article.dds"), "article\r\n");
  EXPECT_FALSE(fs::exists(Base() + "Font.dds"));  // created by the group, removed with it
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("WPCS: The file " + Base() + "Job.dds could not be written: "),
            std::string::npos)
      << shown_[0];
  EXPECT_NE(shown_[0].find("directory"), std::string::npos) << shown_[0];
  // The lines of the failed list are gone: the next list does not repeat them.
  EXPECT_TRUE(exporter->ArticleLines().empty());
}

TEST_F(WpcsTest, ReadOnlyFileIsRefused) {
  test::WriteFile(Base() + "Article.dds", "kept\r\n");
  ASSERT_EQ(chmod((Base() + "Article.dds").c_str(), 0444), 0);
  auto exporter = MakeExporter<TExportWPCSAlpha>();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  AddWire(*list).CutLength = 10;
  EXPECT_THROW(Convert(*exporter, *list), SilentAbort);
  EXPECT_EQ(File("Article.dds"), "kept\r\n");
  EXPECT_FALSE(fs::exists(Base() + "Wire.dds"));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Permission denied"), std::string::npos) << shown_[0];
}

TEST_F(WpcsTest, LinkInAFilesPlaceIsReplaced) {
  const std::string target = target_ / "elsewhere.txt";
  test::WriteFile(target, "not ours\r\n");
  fs::create_symlink(target, Base() + "Article.dds");
  auto exporter = MakeExporter<TExportWPCSAlpha>();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  AddWire(*list).CutLength = 10;
  Convert(*exporter, *list);
  EXPECT_EQ(test::ReadFile(target), "not ours\r\n");
  EXPECT_FALSE(fs::is_symlink(Base() + "Article.dds"));
  EXPECT_NE(File("Article.dds").find("[NewArticle]"), std::string::npos);
  EXPECT_TRUE(shown_.empty());
}

// A list stopped before its end (or failing) leaves nothing in the files.
TEST_F(WpcsTest, CancelledListWritesNothing) {
  auto exporter = MakeExporter<TExportWPCSKappa>();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  TWPCSWire& wire = AddWire(*list);
  wire.CutLength = 10;
  exporter->WriteListData(*list);
  exporter->WriteWireData(wire);
  exporter->CancelList(*list);
  exporter->CloseList(*list);
  EXPECT_TRUE(fs::is_empty(target_.path()));
}

// Two conversions appending to one folder at once: every list's lines stay
// together, and the articles and jobs are in the same order.
TEST_F(WpcsTest, ConcurrentConversionsDoNotInterleave) {
  constexpr int kLists = 40;
  auto run = [this](const std::string& tag) {
    TExportWPCSKappa exporter("JOB", false);
    exporter.SetTargetPath(Base());
    exporter.StartRun();
    for (int i = 0; i < kLists; ++i) {
      std::unique_ptr<TImportList> list = exporter.CreateList();
      list->SetListName(tag + std::to_string(i));
      for (int w = 0; w < 30; ++w) {
        std::unique_ptr<TImportWire> wire = list->NewWire(false, true);
        wire->SetArticleNo(tag + std::to_string(i) + "-" + std::to_string(w));
        wire->CutLength = 100;
        list->AddWire(std::move(wire));
      }
      exporter.WriteListData(*list);
      for (const auto& wire : *list) exporter.WriteWireData(*wire);
      exporter.CloseList(*list);
    }
  };
  std::thread a(run, "A");
  std::thread b(run, "B");
  a.join();
  b.join();

  const std::string article = File("Article.dds");
  const std::string job = File("Job.dds");
  std::vector<std::string> articleOrder, jobOrder;
  for (size_t at = 0; (at = article.find("[NewArticle]\r\nArticleKey       = ", at)) != std::string::npos;) {
    at += 33;
    const std::string key = article.substr(at, article.find("\r\n", at) - at);
    articleOrder.push_back(key);
    // The lead sets that follow are all this list's, in order.
    const size_t next = article.find("[DeleteArticle]", at);
    const std::string block = article.substr(at, next == std::string::npos ? std::string::npos : next - at);
    for (int w = 0; w < 30; ++w) {
      const std::string name = "\tName       = \"" + key + "-" + std::to_string(w) + "\"";
      EXPECT_NE(block.find(name), std::string::npos) << key << " " << w;
    }
    EXPECT_EQ(block.find("\tName       = \"" + std::string(key[0] == 'A' ? "B" : "A")),
              std::string::npos);
  }
  for (size_t at = 0; (at = job.find("ArticleKey  = ", at)) != std::string::npos;) {
    at += 14;
    jobOrder.push_back(job.substr(at, job.find("\r\n", at) - at));
  }
  EXPECT_EQ(articleOrder.size(), 2u * kLists);
  EXPECT_EQ(articleOrder, jobOrder);
  // Only the first append of the run gave the file its mark.
  EXPECT_EQ(article.find("\xEF\xBB\xBF", 1), std::string::npos);
}

TEST(LockedAppend, LockIsHeldUntilTheGroupEnds) {
  test::TempDir dir;
  const std::string lock = dir / ".lock";
  TLockedAppend first(lock);
  EXPECT_THROW(TLockedAppend(lock, std::chrono::milliseconds(50), std::chrono::milliseconds(10)),
               EFileWriteError);
  first.Commit();
  EXPECT_NO_THROW(TLockedAppend(lock, std::chrono::milliseconds(50)));
}

}  // namespace
}  // namespace hnx

/*
 * Tests the two Kappa layouts. The standard layout places up to TextsPerEnd texts at each wire
 * end; an empty further text takes the end's first text, and its distance counts from the start of
 * the text before it. The font setter only fills the font fields and spreads the invert flags.
 * Helpers write and check the seven marking texts in job-file order, in which side 2 runs from its
 * third text to its first. The last test takes a wire through PrepareForExport, the layout and the
 * exporter's write calls, then reads the job file back.
 */
#include "exporters/textlayout_kappa.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "exporters/export_kappa.h"
#include "exporters/kappa_inifile.h"
#include "exporters/register_textlayouts.h"
#include "kappa_test_support.h"
#include "textlayout_test_support.h"

namespace hnx {
namespace {

using test::SchemeDefaults;
using test::SetEntry;
using W = TKappaSinglewire;

// The seven texts of a Kappa wire in the order of the job file.
constexpr std::array<int, 7> kMarks = {W::kText1Side1, W::kText2Side1, W::kText3Side1,
                                       W::kText3Side2, W::kText2Side2, W::kText1Side2,
                                       W::kTextContinous};
constexpr const char* kMarkNames[] = {"Text1Side1", "Text2Side1", "Text3Side1",   "Text3Side2",
                                      "Text2Side2", "Text1Side2", "TextContinous"};

struct Mark {
  std::string text;
  int32_t distance = 0;
  bool inverted = false;
};
using Marks = std::array<Mark, 7>;

// Writes each of the seven marks into its entry. A mark left at its default is empty, at distance
// 0 and not inverted.
void SetMarks(TImportWire& wire, const Marks& marks) {
  for (size_t i = 0; i < kMarks.size(); ++i)
    SetEntry(wire, kMarks[i], marks[i].text, marks[i].distance, marks[i].inverted);
}

// Compares text, distance and invert flag of all seven entries, tracing each one by its name.
void ExpectMarks(TImportWire& wire, const Marks& expected) {
  for (size_t i = 0; i < kMarks.size(); ++i) {
    SCOPED_TRACE(kMarkNames[i]);
    const TRecWirePrinting& entry = wire.GetPrintEntry(kMarks[i]);
    EXPECT_EQ(entry.Text, expected[i].text);
    EXPECT_EQ(entry.Distance, expected[i].distance);
    EXPECT_EQ(entry.Inverted, expected[i].inverted);
  }
}

TEST(KappaDefaultTextlayout, PlacesUpToThreeTextsPerEnd) {
  const std::string ten = "0123456789";  // 21 mm; "X" 3 mm, "AB" 5 mm, "BBBB" 9 mm
  struct Case {
    const char* name;
    double cut;
    int textsPerEnd;
    bool invertSide1;
    Marks in;
    Marks out;
    double remaining;
  };
  // A further text's distance is the width of the text before it plus the gap of 30, so it uses
  // distance - previous width + own width. "X" at 20 uses 23, and each further "X" at 33 uses 33,
  // leaving 200 - 23 - 33 - 33 = 111. With cut 80, 24 mm remain after two texts, too little for a
  // third. Own distances stay: "C" at 12 after "BBBB" uses 12 - 9 + 3 = 6.
  const Case cases[] = {
      {"one text fills the end while it fits",
       200, 3, false,
       {{{"X"}}},
       {{{"X", 20}, {"X", 33}, {"X", 33}}},
       200 - 23 - 36 + 3 - 36 + 3},
      {"the third text does not fit",
       80, 3, false,
       {{{"X"}}},
       {{{"X", 20}, {"X", 33}}},
       80 - 23 - 36 + 3},
      {"both ends, two texts and the continuous text",
       300, 2, true,
       {{{"AB"}, {}, {}, {"CD"}, {}, {}, {"M"}}},
       {{{"AB", 20, true}, {"AB", 35, true}, {}, {"CD", 20}, {"CD", 35}, {}, {"M", 43}}},
       300 - 25 - 25 - 40 + 5 - 40 + 5 - 43},
      {"own texts and distances",
       200, 3, false,
       {{{"A", 50}, {"BBBB"}, {"C", 12}}},
       {{{"A", 50}, {"BBBB", 33}, {"C", 12}}},
       200 - 53 - 42 + 3 - 15 + 9},
      {"one text per end leaves the further texts alone",
       100, 1, false,
       {{{"A"}, {"Z", 7}}},
       {{{"A", 20}, {"Z", 7}}},
       100 - 23},
      {"a first text that does not fit takes its followers along",
       100, 2, false,
       {{{ten}, {}, {}, {ten}}},
       {{{ten, 20}}},
       100 - 41},
  };
  // With one text per end, the given "Z" is left untouched and not counted. In the last case, side
  // 2 would leave 18 and is cleared; side 1 gets no follower, since one at 51 would leave only 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextLayoutOptions options = SchemeDefaults();
    options.TextsPerEnd = c.textsPerEnd;
    options.InvertSide1 = c.invertSide1;
    TKappaDefaultTextlayout layout;
    layout.SetOptions(options);
    TKappaSinglewire wire;
    wire.CutLength = c.cut;
    SetMarks(wire, c.in);
    layout.Execute(wire);
    ExpectMarks(wire, c.out);
    EXPECT_DOUBLE_EQ(layout.Remaining(), c.remaining);
  }
}

TEST(KappaDefaultTextlayout, OtherWiresGetTheDefaultLayout) {
  TTextLayoutOptions options = SchemeDefaults();
  options.TextsPerEnd = 3;
  TKappaDefaultTextlayout layout;
  layout.SetOptions(options);
  TImportWire wire;
  wire.CutLength = 100;
  SetEntry(wire, piSide1, "0123456789", 20);
  SetEntry(wire, piSide2, "0123456789", 20);
  // A plain TImportWire has no further text fields, so the default placement applies: side 2 would
  // leave 18 mm and is cleared.
  EXPECT_TRUE(layout.Execute(wire));
  EXPECT_DOUBLE_EQ(layout.Remaining(), 59);
  EXPECT_EQ(wire.GetTextDistance(piSide1), 20);
  EXPECT_EQ(wire.GetText(piSide2), "");
  // No further texts were made up.
  EXPECT_EQ(wire.GetText(piText2Side1), "");
}

// An end text keeps clear of the strip and never comes closer than 20 mm to
// the end, also when the layout gives it its distance.
TEST(KappaDefaultTextlayout, EndTextDistanceFloorAppliesToTheResult) {
  struct Case {
    const char* name;
    bool checkPositions;
    double frontStrip;
    double rearStrip;
    int firstDistance;
    int32_t given1;  // distance of the side-1 text
    int32_t side1;
    int32_t side2;  // the side-2 text is copied from side 1
  };
  // With positions checked, an end text's distance is at least front strip + 5 and at least 20,
  // applied after any given distance. For example, 12.5 + 5 = 17.5 rounds to 18 and is raised to
  // 20, while the rear 16.5 + 5 = 21.5 rounds to the even 22. Without the check, the first
  // distance 10 or the given 5 stays as it is.
  const Case cases[] = {
      {"short first distance", true, 0, 0, 10, 0, 20, 20},
      {"strip plus 5 stays above 20", true, 30, 30, 10, 0, 35, 35},
      {"given distance inside the strip", true, 30, 0, 10, 25, 35, 20},
      {"given distance beyond", true, 0, 0, 10, 50, 50, 20},
      {"strip 12.5: 18 mm, then the floor", true, 12.5, 16.5, 10, 0, 20, 22},  // 21.5 to even
      {"positions not checked", false, 30, 30, 10, 0, 10, 10},
      {"positions not checked, own distance", false, 30, 30, 10, 5, 5, 10},
  };
  TKappa240 exporter("J", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exporter.CheckPositions = c.checkPositions;
    TTextLayoutOptions options = SchemeDefaults();
    options.FirstDistance = c.firstDistance;
    options.Side2CopiesSide1 = true;
    TKappaDefaultTextlayout layout;
    layout.SetOptions(options);
    TKappaSinglewire wire;
    // The wire's Exporter carries this case's CheckPositions switch to the layout.
    wire.Exporter = &exporter;
    wire.CutLength = 500;
    wire.SetFrontStrip(2, c.frontStrip);
    wire.SetRearStrip(2, c.rearStrip);
    SetEntry(wire, W::kText1Side1, "A", c.given1);
    layout.Execute(wire);
    EXPECT_EQ(wire.GetTextDistance(W::kText1Side1), c.side1);
    EXPECT_EQ(wire.GetText(W::kText3Side2), "A");
    // The side-2 text is a copy, but its distance follows from the rear strip alone.
    EXPECT_EQ(wire.GetTextDistance(W::kText3Side2), c.side2);
  }
}

TEST(KappaDefaultTextlayout, EmptyFontFieldsComeFromTheFontTable) {
  test::FontAssignments fonts;
  fonts.Add("*", {.fontIndex = 1});
  fonts.Add("K6", {.fontIndex = 6, .charWidth = 300, .bold = true});
  struct Case {
    const char* key;
    const char* font;  // preset
    const char* width;
    bool bold;
    const char* expectedFont;
    const char* expectedWidth;  // pitch * 100 / (312 * 5)
    bool expectedBold;
  };
  // A font or width field that is already set stays, and bold set on the wire is kept. Otherwise
  // font, width and bold come from the wire's assignment, and an unknown key uses the default
  // settings. Width is pitch * 100 / (312 * 5), rounded: 13 for pitch 200 and 19 for pitch 300.
  const Case cases[] = {
      {"", "", "", false, "2 - M5x5 kamin", "13", false},
      {"K6", "", "", false, "1 - M5x5", "19", true},
      {"K6", "3 - M5x7", "7", false, "3 - M5x7", "7", true},  // set fields stay
      {"", "", "", true, "2 - M5x5 kamin", "13", true},
      {"missing", "", "", false, "1 - M5x5", "13", false},  // default settings: index 0
  };
  TKappaDefaultTextlayout layout;
  layout.SetOptions(SchemeDefaults());
  layout.SetEncoderStep(312);
  layout.SetFontAssignments(fonts.Module());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "/" + c.font);
    TKappaSinglewire wire;
    wire.CutLength = 100;
    wire.SetPrtFontSets(c.key);
    wire.SetFont(c.font);
    wire.SetWidth(c.width);
    wire.Bold = c.bold;
    layout.Execute(wire);
    EXPECT_EQ(wire.Font(), c.expectedFont);
    EXPECT_EQ(wire.Width(), c.expectedWidth);
    EXPECT_EQ(wire.Bold, c.expectedBold);
  }
}

TEST(KappaFontSetter, SetsFontsAndInvertFlagsOnly) {
  test::FontAssignments fonts;
  fonts.Add("*", {.fontIndex = 3, .bold = true});
  TTextLayoutOptions options = SchemeDefaults();
  options.TextsPerEnd = 3;
  options.InvertSide1 = true;
  options.InvertContinuous = true;
  TKappaFontSetter layout;
  layout.SetOptions(options);
  layout.SetEncoderStep(312);
  layout.SetFontAssignments(fonts.Module());

  TKappaSinglewire wire;
  wire.CutLength = 30;  // far too short for the standard layout
  SetMarks(wire, {{{"A", 5}, {"B", 0, false}, {"C", 9, false}, {"D", 0, true}, {"E", 3, false},
                   {"F", 0, false}, {"G", 0}}});
  // The font setter places nothing and returns false, even on a 30 mm wire, so all distances stay
  // as given. Each end's further texts take the end text's invert flag: side 1 from InvertSide1,
  // side 2 from D's own flag, and the continuous text from InvertContinuous.
  EXPECT_FALSE(layout.Execute(wire));
  ExpectMarks(wire, {{{"A", 5, true}, {"B", 0, true}, {"C", 9, true}, {"D", 0, true},
                      {"E", 3, true}, {"F", 0, true}, {"G", 0, true}}});
  EXPECT_EQ(wire.Font(), "4 - M5x7 kamin");
  EXPECT_EQ(wire.Width(), "13");
  EXPECT_FALSE(wire.Bold);  // bold is the standard layout's

  // The end flags are copied, so a further text loses a flag its end has not.
  SetMarks(wire, {{{"A", 5}, {"B", 0, true}, {}, {"D", 0, false}, {"E", 3, true}}});
  // With plain options the end texts A and D are not inverted, so B and E lose their flags.
  TTextLayoutOptions plain = SchemeDefaults();
  layout.SetOptions(plain);
  layout.Execute(wire);
  EXPECT_FALSE(wire.GetTextInverted(W::kText2Side1));
  EXPECT_FALSE(wire.GetTextInverted(W::kText2Side2));

  // Other wires only get the font settings loaded.
  TImportWire other;
  SetEntry(other, piSide1, "A", 5);
  layout.SetOptions(options);
  // A plain wire is left untouched and the call still returns false. Only the font values in the
  // options change.
  EXPECT_FALSE(layout.Execute(other));
  EXPECT_FALSE(other.GetTextInverted(piSide1));
  EXPECT_EQ(layout.Options().FontCodeName, "7x5T");
}

// The whole way of a wire: checked, laid out, written into the job file.
class KappaLayoutJob : public test::KappaTest {};

TEST_F(KappaLayoutJob, MarkingTextsWithAndWithoutTheStandardLayout) {
  test::FontAssignments fonts;
  fonts.Add("*", {.fontIndex = 1});
  struct Expected {
    const char* key;
    const char* text;
    int dist;
    bool inv;
  };
  const struct {
    bool useStdLayout;
    const char* job;
    const char* layoutClass;
    std::array<Expected, 7> marks;
    const char* bold;
  } cases[] = {
      {true, "STD", "TKappaDefaultTextlayout",
       {{{"Text1Side1", "AB", 20, true},
         {"Text2Side1", "AB", 35, true},
         {"Text3Side1", "", 0, false},
         {"Text3Side2", "CD", 30, false},
         {"Text2Side2", "CD", 35, false},
         {"Text1Side2", "", 0, false},
         {"TextContinous", "", 0, false}}},
       "("},
      {false, "OWN", "TKappaFontSetter",
       {{{"Text1Side1", "AB", 20, true},  // 20: the wire's own rule when it was checked
         {"Text2Side1", "", 0, true},
         {"Text3Side1", "", 0, true},
         {"Text3Side2", "CD", 30, false},
         {"Text2Side2", "", 0, false},
         {"Text1Side2", "", 0, false},
         {"TextContinous", "M", 4, false}}},
       "("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    // Each case writes its own job file named after the case, so the two runs are read separately.
    auto exporter = MakeExporter<TKappa240>(c.job);
    exporter->CheckPositions = true;
    TTextLayoutOptions options = SchemeDefaults();
    options.UseStdLayout = c.useStdLayout;
    options.TextsPerEnd = 2;
    options.InvertSide1 = true;
    std::unique_ptr<TTextLayoutFilter> layout =
        CreateTextLayoutFor(exporter.get(), options, {312, false, fonts.Module()});
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->ClassName(), c.layoutClass);

    std::unique_ptr<TImportList> list = exporter->CreateList();
    TKappaSinglewire& wire = AddWire(*list);
    wire.CutLength = 200;
    wire.SetWireType("FLRY");
    wire.SetFrontStrip(2, 5);
    SetEntry(wire, W::kText1Side1, "AB", 0);
    SetEntry(wire, W::kText3Side2, "CD", 30);
    if (!c.useStdLayout) SetEntry(wire, W::kTextContinous, "M", 4);
    // PrepareForExport runs before the layout, as it does in an export. In the font-setter case it
    // is what gives the side-1 text its distance of 20.
    ASSERT_TRUE(wire.PrepareForExport());
    layout->Execute(wire);
    // List data, then wire data, then CloseList. The job file is read only after the list is
    // closed.
    exporter->WriteListData(*list);
    exporter->WriteWireData(wire);
    exporter->CloseList(*list);

    TKappaIniFile job(Base() + "job/" + c.job + ".job");
    for (const Expected& m : c.marks) {
      SCOPED_TRACE(m.key);
      const std::string key = m.key;
      // Keys share the part after "Text", so "Dist" and "Inv" plus that suffix name the distance
      // and flag of the same mark.
      const std::string suffix = key.substr(4);  // "1Side1", "Continous"
      // Each read has a default that cannot match, so a missing key fails the check.
      EXPECT_EQ(job.ReadString("MARK001", key, "?"), m.text);
      EXPECT_EQ(job.ReadInteger("MARK001", "Dist" + suffix, -1), m.dist);
      EXPECT_EQ(job.ReadBool("MARK001", "Inv" + suffix, !m.inv), m.inv);
    }
    // Font and width come from the "*" assignment with encoder step 312 for both layouts.
    EXPECT_EQ(job.ReadString("MARK001", "Font", "?"), "2 - M5x5 kamin");
    EXPECT_EQ(job.ReadString("MARK001", "Width", "?"), "13");
    EXPECT_EQ(job.ReadString("MARK001", "Bold", "?"), c.bold);
  }
}

}  // namespace
}  // namespace hnx

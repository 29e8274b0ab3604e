/*
 * Tests the default text layout. TextWidth gives a text's width in millimetres from the character
 * pitch. ComposeTexts builds the side and continuous texts from the scheme options and the wire's
 * position number. Execute places the texts, clears each one that would leave less than 20 mm of
 * the cut length free in these cases, and reports what is left through Remaining. LoadFontSettings
 * replaces the font values in the options with the wire's font assignment, looked up by key for
 * each wire, and derives the font width from the encoder step.
 */
#include "exporters/textlayout_default.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/hnx_exceptions.h"
#include "textlayout_test_support.h"

namespace hnx {
namespace {

using test::SchemeDefaults;
using test::SetEntry;

// Width is the character count times pitch / 100, rounded half to even, plus 1 mm, and 0 for an
// empty text. Five letters at pitch 200 give 10 + 1 = 11. One letter at pitch 250 gives 2.5,
// rounded to 2, plus 1 = 3.
TEST(DefaultTextlayout, TextWidthRoundsHalvesToEvenPlusOne) {
  const struct {
    int pitch;
    const char* text;
    int width;
  } cases[] = {
      {200, "", 0},           {200, "ABCDE", 11},  {200, "0123456789", 21},
      {250, "A", 3},  // 2.5 -> 2
      {250, "ABC", 9},        // 7.5 -> 8
      {150, "A", 3},          // 1.5 -> 2
      {50, "A", 1},           // 0.5 -> 0
      {200, "\xC4\xD6\xDC", 7},  // a byte per character
  };
  TDefaultTextlayout layout;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + " " + c.text);
    // Fresh options in each case, so only the pitch differs from the built-in values.
    TTextLayoutOptions options;
    options.CharPitch = c.pitch;
    layout.SetOptions(options);
    EXPECT_EQ(layout.TextWidth(c.text), c.width);
  }
}

TEST(DefaultTextlayout, ComposesContinuousAndSideTexts) {
  struct Case {
    const char* name;
    const char* t1;
    const char* t2;
    const char* continuous;
    int32_t position;
    bool fromSides, fromBoth, joinOrder, copy;
    const char* sepC;
    const char* sepS;
    const char* side1;
    const char* side2;
    const char* cont;
  };
  const Case cases[] = {
      {"position in the separator", "A", "B", "", 7, true, false, true, false, "-%I-", "", "A", "B",
       "A-7-B"},
      {"side 2 first", "A", "B", "", 7, true, false, false, false, "-%I-", "", "A", "B", "B-7-A"},
      {"equal texts need no separator", "A", "A", "", 7, true, false, true, false, "-", "", "A", "A",
       "A"},
      {"one text alone", "", "B", "", 7, true, false, true, false, "-", "", "", "B", "B"},
      {"no side text keeps the continuous", "", "", "K", 7, true, false, true, false, "-", "", "",
       "", "K"},
      {"escapes and a lone % at the end", "A", "B", "", 12, true, false, true, false, "%i%%x%", "",
       "A", "B", "A12%xB"},
      {"negative position", "A", "B", "", -1, true, false, true, false, "%I", "", "A", "B",
       "A-1B"},
      {"sides from both", "A", "B", "K", 3, false, true, true, false, "", "/", "A/B", "A/B", "K"},
      {"sides from both, reversed", "A", "B", "", 3, false, true, false, false, "", "/", "B/A",
       "B/A", ""},
      {"equal sides stay", "A", "A", "", 3, false, true, true, false, "", "/", "A", "A", ""},
      {"side 2 copies side 1", "A", "", "", 3, false, false, true, true, "", "", "A", "A", ""},
      {"own side 2 text stays", "A", "B", "", 3, false, false, true, true, "", "", "A", "B", ""},
      {"all three rules", "A", "", "", 3, true, true, true, true, "-", "/", "A", "A", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the scheme defaults and sets only the rule switches and separators.
    TTextLayoutOptions options = SchemeDefaults();
    options.ContinuousFromSides = c.fromSides;
    options.SidesFromBoth = c.fromBoth;
    options.JoinOrder = c.joinOrder;
    options.Side2CopiesSide1 = c.copy;
    options.SepContinuous = c.sepC;
    options.SepSides = c.sepS;
    TDefaultTextlayout layout;
    layout.SetOptions(options);
    TImportWire wire;
    wire.PositionNo = c.position;
    SetEntry(wire, piSide1, c.t1, 0);
    SetEntry(wire, piSide2, c.t2, 0);
    SetEntry(wire, piContinuous, c.continuous, 0);
    // Only composition runs here, with no placement, so no cut length is set.
    layout.ComposeTexts(wire);
    EXPECT_EQ(wire.GetText(piSide1), c.side1);
    EXPECT_EQ(wire.GetText(piSide2), c.side2);
    EXPECT_EQ(wire.GetText(piContinuous), c.cont);
  }
}

// A text is inverted when the wire already says so or its option is set. Side 1 gets it from the
// wire, side 2 from InvertSide2, and the continuous text from neither.
TEST(DefaultTextlayout, InvertFlagsAreTheWiresOrTheOptions) {
  TTextLayoutOptions options = SchemeDefaults();
  options.InvertSide2 = true;
  TDefaultTextlayout layout;
  layout.SetOptions(options);
  TImportWire wire;
  SetEntry(wire, piSide1, "A", 0, true);
  SetEntry(wire, piSide2, "B", 0, false);
  SetEntry(wire, piContinuous, "C", 0, false);
  layout.ComposeTexts(wire);
  EXPECT_TRUE(wire.GetTextInverted(piSide1));
  EXPECT_TRUE(wire.GetTextInverted(piSide2));
  EXPECT_FALSE(wire.GetTextInverted(piContinuous));
}

TEST(DefaultTextlayout, PlacesWhatLeavesTwentyMillimetresFree) {
  const std::string ten = "0123456789";  // 21 mm at pitch 200
  struct Case {
    const char* name;
    double cut;
    std::string t1;
    int32_t d1;
    std::string t2;
    int32_t d2;
    std::string tc;
    int32_t dc;
    // -1: cleared
    int32_t expected1, expected2, expectedC;
    double remaining;
    bool placed;
  };
  // Widths at pitch 200 are 21 for ten digits, 5 for two letters and 3 for one letter. On a 100 mm
  // wire, side 1 at 20 uses 41 and leaves 59; side 2 would use another 41 and leave 18, under 20,
  // so it is cleared. Distance 0 takes the defaults 20, 20 and 40, giving 300 - 25 - 25 - 43 =
  // 207. On a 66 mm wire, 66 - 25 - 21 leaves exactly 20, which still fits.
  const Case cases[] = {
      {"side 2 leaves 18 mm", 100, ten, 20, ten, 20, "", 0, 20, -1, -1, 59, true},
      {"distance 0 gets the defaults", 300, "AB", 0, "CD", 0, "M", 0, 20, 20, 40, 300 - 25 - 25 - 43,
       true},
      {"exactly 20 mm left", 66, ten, 25, "", 0, "", 0, 25, -1, -1, 20, true},
      {"text longer than the wire", 100, std::string(60, 'X'), 20, "", 0, "", 0, -1, -1, -1, 100,
       false},
      {"negative distance", 300, "AB", -5, "", 0, "", 0, -1, -1, -1, 300, false},
      {"zero cut length", 0, "AB", 0, "CD", 0, "M", 0, -1, -1, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDefaultTextlayout layout;
    layout.SetOptions(SchemeDefaults());
    TImportWire wire;
    wire.CutLength = c.cut;
    SetEntry(wire, piSide1, c.t1, c.d1);
    SetEntry(wire, piSide2, c.t2, c.d2);
    SetEntry(wire, piContinuous, c.tc, c.dc);
    // In these cases Execute returns false exactly where no text was placed, and Remaining is then
    // the whole cut length.
    EXPECT_EQ(layout.Execute(wire), c.placed);
    EXPECT_DOUBLE_EQ(layout.Remaining(), c.remaining);
    const struct {
      int index;
      int32_t expected;
      const std::string& text;
    } entries[] = {{piSide1, c.expected1, c.t1},
                   {piSide2, c.expected2, c.t2},
                   {piContinuous, c.expectedC, c.tc}};
    for (const auto& e : entries) {
      SCOPED_TRACE(e.index);
      const TRecWirePrinting& entry = wire.GetPrintEntry(e.index);
      // A negative expected distance marks an entry that must be emptied, at distance 0 with no
      // repeat.
      if (e.expected < 0) {
        // Cleared: not printed.
        EXPECT_EQ(entry.Text, "");
        EXPECT_EQ(entry.Distance, 0);
        EXPECT_EQ(entry.RepeatCount, 0);
      } else {
        EXPECT_EQ(entry.Text, e.text);
        EXPECT_EQ(entry.Distance, e.expected);
        EXPECT_EQ(entry.RepeatCount, 1);
      }
    }
  }
}

TEST(DefaultTextlayout, JoinedTextsLongerThanAFieldAreCut) {
  TTextLayoutOptions options = SchemeDefaults();
  options.SidesFromBoth = true;
  options.ContinuousFromSides = true;
  options.JoinOrder = true;
  options.SepSides = "+";
  options.SepContinuous = "%I";
  TDefaultTextlayout layout;
  layout.SetOptions(options);
  TImportWire wire;
  wire.PositionNo = 5;
  wire.CutLength = 10000;
  const std::string t1(200, 'a');
  const std::string t2(200, 'b');
  SetEntry(wire, piSide1, t1, 0);
  SetEntry(wire, piSide2, t2, 0);
  EXPECT_TRUE(layout.Execute(wire));
  // The 200 + 1 + 200 characters are cut to the 255 a field holds. This applies to the joined side
  // texts and to the continuous text, whose separator becomes the position 5.
  const std::string expected = (t1 + "+" + t2).substr(0, 255);
  EXPECT_EQ(wire.GetText(piSide1), expected);
  EXPECT_EQ(wire.GetText(piSide2), expected);
  EXPECT_EQ(wire.GetText(piContinuous), (t1 + "5" + t2).substr(0, 255));
  // Placed with the width of the cut text: 255 * 2 + 1 each.
  EXPECT_DOUBLE_EQ(layout.Remaining(), 10000 - 3 * 511.0 - 20 - 20 - 40);
}

TEST(DefaultTextlayout, RefusesParameters) {
  TDefaultTextlayout layout;
  try {
    layout.SetParameters("x=1");
    FAIL() << "no exception";
  } catch (const EHnxError& e) {
    // A parameter string is refused with an EHnxError that names the method.
    EXPECT_STREQ(e.what(), "Missing: TDefaultTextlayout.SetParams");
  }
}

// ------------------------------------------------------------------- fonts

class DefaultTextlayoutFonts : public ::testing::Test {
 protected:
  // The "*" assignment serves wires without a key. "K1" sets every font field, so the tests can
  // tell it apart from the defaults.
  void SetUp() override {
    fonts_.Add("*", {.fontIndex = 2, .charWidth = 250});
    fonts_.Add("K1", {.fontIndex = 1,
                      .charWidth = 300,
                      .bold = true,
                      .inkColour = 1,
                      .quality = 2,
                      .height = 16,
                      .negative = 1});
    layout_.SetOptions(SchemeDefaults());
    layout_.SetEncoderStep(312);  // 125 mm, 2000 pulses, phase code 2
    layout_.SetFontAssignments(fonts_.Module());
  }

  test::FontAssignments fonts_;
  TDefaultTextlayout layout_;
};

TEST_F(DefaultTextlayoutFonts, EveryWireGetsTheFontOfItsKey) {
  struct Case {
    const char* key;
    const char* code;
    int pitch;
    int fontWidth;  // pitch * 100 / (312 * 5)
    bool bold;
    const char* ink;
    int quality, height, negative;
  };
  // An empty key takes "*", and a key is trimmed and matched in any letter case. An unknown key
  // gets the built-in defaults (font code "5", pitch 200), not the "*" assignment. Font width is
  // pitch * 100 / (312 * 5), rounded: 250 gives 16.03, so 16, and 200 gives 12.8, so 13.
  const Case cases[] = {
      {"", "7x5", 250, 16, false, "sw", 0, 32, 0},    // no key: the "*" assignment
      {"K1", "5T", 300, 19, true, "ws", 2, 16, 1},
      {" k1 ", "5T", 300, 19, true, "ws", 2, 16, 1},  // trimmed, any case
      {"none", "5", 200, 13, false, "sw", 0, 32, 0},  // no assignment: the defaults
      {"K1", "5T", 300, 19, true, "ws", 2, 16, 1},    // after the defaults: the machine's step still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TImportWire wire;
    wire.SetPrtFontSets(c.key);
    layout_.LoadFontSettings(wire);
    const TTextLayoutOptions& o = layout_.Options();
    EXPECT_EQ(o.FontCodeName, c.code);
    EXPECT_EQ(o.CharPitch, c.pitch);
    EXPECT_EQ(o.FontWidth, c.fontWidth);
    EXPECT_EQ(o.FontBold, c.bold);
    EXPECT_EQ(o.InkColour, c.ink);
    EXPECT_EQ(o.PrintQuality, c.quality);
    EXPECT_EQ(o.PrintHeight, c.height);
    EXPECT_EQ(o.Negative, c.negative);
    // The encoder step survives every reload, including a reload to the defaults.
    EXPECT_EQ(layout_.FontSettings().EncoderStep, 312);
  }
}

TEST_F(DefaultTextlayoutFonts, TheWiresFontDecidesTheTextWidth) {
  // Ten characters: 31 mm at pitch 300, 26 mm (25 + 1) at pitch 250.
  const struct {
    const char* key;
    double remaining;
  } cases[] = {{"K1", 100 - 31 - 20}, {"", 100 - 26 - 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    TImportWire wire;
    wire.CutLength = 100;
    wire.SetPrtFontSets(c.key);
    SetEntry(wire, piSide1, "0123456789", 20);
    // Execute loads the wire's font before measuring, so the same ten characters have a different
    // width on each wire.
    layout_.Execute(wire);
    EXPECT_DOUBLE_EQ(layout_.Remaining(), c.remaining);
  }
}

// The key "LATE" matches the "late" assignment added afterwards, so the assignments are looked up
// again on each load.
TEST_F(DefaultTextlayoutFonts, AnAssignmentAddedDuringTheRunIsFound) {
  TImportWire wire;
  wire.SetPrtFontSets("LATE");
  layout_.LoadFontSettings(wire);
  EXPECT_EQ(layout_.Options().FontCodeName, "5");
  fonts_.Add("late", {.fontIndex = 5, .charWidth = 400});
  layout_.LoadFontSettings(wire);
  EXPECT_EQ(layout_.Options().FontCodeName, "11x7");
  EXPECT_EQ(layout_.Options().CharPitch, 400);
}

// Without font assignments, the pitch and font code in the scheme options are replaced by the
// defaults. The font width then uses encoder step 625: 200 * 100 / (625 * 5) = 6.4, so 6.
TEST(DefaultTextlayout, WithoutFontAssignmentsEveryWireGetsTheDefaults) {
  TDefaultTextlayout layout;
  TTextLayoutOptions options = SchemeDefaults();
  options.CharPitch = 500;
  options.FontCodeName = "x";
  layout.SetOptions(options);
  TImportWire wire;
  wire.SetPrtFontSets("K1");
  layout.LoadFontSettings(wire);
  EXPECT_EQ(layout.Options().CharPitch, 200);
  EXPECT_EQ(layout.Options().FontCodeName, "5");
  EXPECT_EQ(layout.Options().FontWidth, 6);  // the default encoder step 625
}

}  // namespace
}  // namespace hnx

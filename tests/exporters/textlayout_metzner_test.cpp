/*
 * Checks the Metzner AM1000 print-text layout: which exporters it serves, how it copies the font
 * values of a wire's font assignment onto a Metzner wire, and where it places the side and
 * continuous texts. Font assignments come from a settings database built by test::FontAssignments.
 * SetOptions, and optionally SetFontAssignments, are called before Execute. A plain import wire is
 * only laid out and gets no font values.
 */
#include "exporters/textlayout_metzner.h"

#include <gtest/gtest.h>

#include <string>

#include "exporters/export_easynet.h"
#include "exporters/export_kappa.h"
#include "exporters/export_metzner.h"
#include "textlayout_test_support.h"

namespace hnx {
namespace {

using test::SchemeDefaults;
using test::SetEntry;

TEST(TextlayoutMetzner, AppliesToTheMetznerExportOnly) {
  TExportMetznerAM1000 metzner("J", false);
  TExportEasyNetCC36 easyNet("J", false);
  TKappa240 kappa("J", false);
  EXPECT_TRUE(TTextlayoutMetznerAM1000::SupportsExport(&metzner));
  EXPECT_FALSE(TTextlayoutMetznerAM1000::SupportsExport(&easyNet));
  EXPECT_FALSE(TTextlayoutMetznerAM1000::SupportsExport(&kappa));
  // A null exporter is refused rather than dereferenced.
  EXPECT_FALSE(TTextlayoutMetznerAM1000::SupportsExport(nullptr));
  EXPECT_EQ(TTextlayoutMetznerAM1000::GetDescription(), "Metzner AM1000 marking texts");
}

TEST(TextlayoutMetzner, CopiesTheFontValuesAndPlacesTheTexts) {
  test::FontAssignments fonts;
  // The "*" entry is the one a wire with an empty font key gets, as the first case shows; its
  // inkColour of 1 comes back as WhiteInk 1.
  fonts.Add("*", {.fontIndex = 2, .charWidth = 250, .bold = true, .inkColour = 1, .quality = 3,
                  .negative = 1});
  // Only the width is given, so quality, ink, bold and negative keep the TFont defaults of 0.
  fonts.Add("BLACK", {.charWidth = 180});
  const struct {
    const char* key;
    bool withFonts;
    int32_t charWidth, quality, white, bold, negative;
  } cases[] = {
      {"", true, 250, 3, 1, 1, 1},        // "*"
      {"BLACK", true, 180, 0, 0, 0, 0},   // its own assignment
      {"NONE", true, 200, 0, 0, 0, 0},    // no assignment: the defaults
      {"", false, 200, 0, 0, 0, 0},       // no assignments at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.withFonts ? "" : " without fonts"));
    TTextlayoutMetznerAM1000 layout;
    TTextLayoutOptions options = SchemeDefaults();
    // Only side 1 is inverted; side 2 below must stay upright.
    options.InvertSide1 = true;
    layout.SetOptions(options);
    // Without a module the layout falls back to the default width of 200, the same as a key with
    // no assignment.
    if (c.withFonts) layout.SetFontAssignments(fonts.Module());
    TMetznerAM1000Wire wire;
    wire.CutLength = 100;
    wire.SetPrtFontSets(c.key);
    SetEntry(wire, piSide1, "0123456789", 0);
    SetEntry(wire, piSide2, "AB", 0);
    SetEntry(wire, piContinuous, "C", 0);
    EXPECT_TRUE(layout.Execute(wire));
    EXPECT_EQ(wire.CharWidth, c.charWidth);
    EXPECT_EQ(wire.PrintQualityValue, c.quality);
    EXPECT_EQ(wire.WhiteInk, c.white);
    EXPECT_EQ(wire.BoldValue, c.bold);
    EXPECT_EQ(wire.NegativeValue, c.negative);
    // The default placement at the first distance (20), the continuous text at 40.
    EXPECT_EQ(wire.GetPrintEntry(piSide1).Distance, 20);
    EXPECT_TRUE(wire.GetPrintEntry(piSide1).Inverted);
    EXPECT_EQ(wire.GetPrintEntry(piSide2).Distance, 20);
    EXPECT_FALSE(wire.GetPrintEntry(piSide2).Inverted);
    // Traced for width 250: 10 characters take round(2.5 × 10) + 1 = 26 mm and 2 take 6, so 100 −
    // 20 − 26 − 20 − 6 = 28.
    if (c.charWidth == 250) {
      // Widths 26 and 6 leave 28 mm: the continuous text (3 + 40) does not fit.
      EXPECT_EQ(layout.Remaining(), 28);
      EXPECT_EQ(wire.GetPrintEntry(piContinuous).Text, "");
      EXPECT_EQ(wire.GetPrintEntry(piContinuous).RepeatCount, 0);
    }
  }
}

// "ABCDE" at the default width 200 is 5 × 2 + 1 = 11 mm wide, which is where 100 − 20 − 11 comes
// from.
TEST(TextlayoutMetzner, AnotherWireIsOnlyLaidOut) {
  TTextlayoutMetznerAM1000 layout;
  layout.SetOptions(SchemeDefaults());
  TImportWire wire;
  wire.CutLength = 100;
  SetEntry(wire, piSide1, "ABCDE", 0);
  EXPECT_TRUE(layout.Execute(wire));
  EXPECT_EQ(wire.GetPrintEntry(piSide1).Distance, 20);
  EXPECT_EQ(layout.Remaining(), 100 - 20 - 11);
}

}  // namespace
}  // namespace hnx

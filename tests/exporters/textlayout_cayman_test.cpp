#include "exporters/textlayout_cayman.h"

#include <gtest/gtest.h>

#include <string>

#include "exporters/export_caycom.h"
#include "exporters/export_cswin.h"
#include "model/rec_wireprinting.h"
#include "textlayout_test_support.h"

namespace hnx {
namespace {

using test::SetEntry;

TEST(TextlayoutCayman, AppliesToTheCaymanExportOnly) {
  TExportCayCom cayman("J", false);
  TExportCSWin cswin("J", false);
  EXPECT_TRUE(TTextlayoutCayman::SupportsExport(&cayman));
  EXPECT_FALSE(TTextlayoutCayman::SupportsExport(&cswin));
  EXPECT_FALSE(TTextlayoutCayman::SupportsExport(nullptr));
  EXPECT_EQ(TTextlayoutCayman::GetDescription(), "Cayman print texts");
}

// Scheme defaults: first distance 20, gap 30, continuous 40, one text per
// end, pitch 200 (a five-letter text is 11 mm wide). On a 500 mm wire:
// side 1 at 20 leaves 469; side 2 at 20 is stored as its far edge 31 and
// leaves 438; the continuous text repeats (438 - 20) div 51 = 8 times, 51
// apart, starting behind the side-1 text at 11 + 40 + 20 = 71.
TEST(TextlayoutCayman, FontValuesWidthsAndPlacement) {
  test::FontAssignments fonts;
  fonts.Add("*", {.fontIndex = 1, .bold = true, .inkColour = 1});  // "5T"
  TTextlayoutCayman layout;
  TTextLayoutOptions options = test::SchemeDefaults();
  options.InvertContinuous = true;
  layout.SetOptions(options);
  layout.SetFontAssignments(fonts.Module());

  TCayComWire wire(false, true);
  wire.CutLength = 500;
  SetEntry(wire, piSide1, "ABCDE", 0);
  SetEntry(wire, piSide2, "ABCDE", 0);
  SetEntry(wire, piContinuous, "ABCDE", 0);
  EXPECT_TRUE(layout.Execute(wire));

  EXPECT_EQ(wire.InkColour, "ws");
  for (const int index : {piSide1, piSide2, piContinuous}) {
    const TRecWirePrinting& e = wire.GetPrintEntry(index);
    EXPECT_TRUE(e.Bold) << index;
    EXPECT_EQ(e.FontText, "5") << index;
    EXPECT_DOUBLE_EQ(e.TextWidth, 11) << index;
  }
  const TRecWirePrinting& side1 = wire.GetPrintEntry(piSide1);
  const TRecWirePrinting& side2 = wire.GetPrintEntry(piSide2);
  const TRecWirePrinting& continuous = wire.GetPrintEntry(piContinuous);
  EXPECT_EQ(side1.Distance, 20);
  EXPECT_EQ(side1.RepeatCount, 1);
  EXPECT_EQ(side1.RepeatDistance, 30);
  EXPECT_EQ(side2.Distance, 31);
  EXPECT_EQ(side2.RepeatDistance, 30);
  EXPECT_EQ(continuous.RepeatCount, 8);
  EXPECT_EQ(continuous.RepeatDistance, 51);
  EXPECT_EQ(continuous.Distance, 71);
  EXPECT_TRUE(continuous.Inverted);

  // Without a side-1 text the continuous text starts at its own distance.
  TCayComWire alone(false, true);
  alone.CutLength = 500;
  SetEntry(alone, piContinuous, "ABCDE", 0);
  layout.Execute(alone);
  EXPECT_EQ(alone.GetPrintEntry(piContinuous).Distance, 40);
  EXPECT_EQ(alone.GetPrintEntry(piContinuous).RepeatCount, 9);  // (500 - 20) div 51
}

}  // namespace
}  // namespace hnx

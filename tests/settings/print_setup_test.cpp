/*
 * Checks how the print setup values a dialog shows map onto TTextLayoutOptions. LoadPrintSetup
 * reads the options into a TPrintSetupValues, and StorePrintSetup writes the values back into the
 * options. NextPrintCount and NextComposition give the next state of a button that cycles through
 * fixed values. Each options object first gets SetPrintOptionDefaults, so every test starts from
 * the same stored layout.
 */
#include "settings/print_setup.h"

#include <gtest/gtest.h>

#include "exporters/textlayout_options.h"

namespace hnx {
namespace {

TEST(PrintSetup, DefaultsShowStandardLayoutWithCheckOn) {
  TTextLayoutOptions o;
  o.SetPrintOptionDefaults();
  const TPrintSetupValues v = LoadPrintSetup(o);
  EXPECT_EQ(v.FirstDistance, "20");
  EXPECT_EQ(v.TextGap, "30");
  EXPECT_EQ(v.ContinuousDistance, "40");
  EXPECT_TRUE(v.CheckPositions);
  EXPECT_FALSE(v.OwnLayout);
  EXPECT_FALSE(v.LayoutPicturesEnabled());
  EXPECT_EQ(v.PrintCount, 1);
  EXPECT_FALSE(v.SepSidesVisible());
}

// Alternating is stored as the exclusive-or of the alternate and rotate buttons.
TEST(PrintSetup, AlternatingRoundTrip) {
  // Each case gives the two buttons set before storing, the MiddleTextFlag expected after storing,
  // and the Alternate expected after loading again. With rotate on, Alternate always reads back
  // false, whatever was set or stored.
  const struct {
    bool alternate, rotate;
    bool stored;
    bool shownAlternate;
  } cases[] = {{true, true, false, false}, {true, false, true, true}, {false, true, true, false},
               {false, false, false, false}};
  for (const auto& c : cases) {
    TTextLayoutOptions o;
    o.SetPrintOptionDefaults();
    TPrintSetupValues v = LoadPrintSetup(o);
    v.Alternate = c.alternate;
    v.RotateContinuous = c.rotate;
    StorePrintSetup(v, o);
    // The streamed inputs name the failing case in the message.
    EXPECT_EQ(o.MiddleTextFlag, c.stored) << c.alternate << c.rotate;
    const TPrintSetupValues back = LoadPrintSetup(o);
    EXPECT_EQ(back.Alternate, c.shownAlternate) << c.alternate << c.rotate;
    EXPECT_EQ(back.RotateContinuous, c.rotate);
  }
}

TEST(PrintSetup, EveryValueSurvivesStoreAndLoad) {
  TTextLayoutOptions o;
  o.SetPrintOptionDefaults();
  TPrintSetupValues v = LoadPrintSetup(o);
  v.FirstDistance = "15";
  v.TextGap = "";       // empty -> 20
  v.ContinuousDistance = "x";  // no number -> 20
  v.OwnLayout = true;
  v.RelativeToStrip = true;
  v.CheckPositions = false;
  v.RotateFront = true;
  v.PrintCount = 3;
  v.EndTextFromBegin = false;
  v.SideComposition = cpText2Text1;
  v.ContinuousComposition = cpText1Text2;
  v.SepSides = "  ";
  v.SepContinuous = "/";
  StorePrintSetup(v, o);
  // A distance that is blank or has no number is stored as 20; a number such as "15" is stored as
  // it is.
  EXPECT_EQ(o.FirstDistance, 15);
  EXPECT_EQ(o.TextGap, 20);
  EXPECT_EQ(o.ContinuousDistance, 20);
  EXPECT_FALSE(o.UseStdLayout);
  EXPECT_TRUE(o.SidesFromBoth);
  EXPECT_TRUE(o.SideJoinOrder);
  EXPECT_TRUE(o.ContinuousFromSides);
  EXPECT_FALSE(o.JoinOrder);
  const TPrintSetupValues back = LoadPrintSetup(o);
  v.TextGap = v.ContinuousDistance = "20";
  EXPECT_EQ(back.FirstDistance, v.FirstDistance);
  EXPECT_EQ(back.TextGap, "20");
  EXPECT_EQ(back.ContinuousDistance, "20");
  EXPECT_EQ(back.OwnLayout, true);
  EXPECT_EQ(back.RelativeToStrip, true);
  EXPECT_EQ(back.CheckPositions, false);
  EXPECT_EQ(back.RotateFront, true);
  EXPECT_EQ(back.PrintCount, 3);
  EXPECT_EQ(back.EndTextFromBegin, false);
  EXPECT_EQ(back.SideComposition, cpText2Text1);
  EXPECT_EQ(back.ContinuousComposition, cpText1Text2);
  EXPECT_EQ(back.SepSides, "  ");
  // A separator made only of spaces still counts as visible, while the defaults count as not
  // visible.
  EXPECT_TRUE(back.SepSidesVisible());
}

TEST(PrintSetup, PictureClicksCycle) {
  // The print count steps 1, 2, 3 and back to 1, and the composition steps through its three
  // values in a ring.
  EXPECT_EQ(NextPrintCount(1), 2);
  EXPECT_EQ(NextPrintCount(2), 3);
  EXPECT_EQ(NextPrintCount(3), 1);
  EXPECT_EQ(NextComposition(cpFieldAssignment), cpText1Text2);
  EXPECT_EQ(NextComposition(cpText1Text2), cpText2Text1);
  EXPECT_EQ(NextComposition(cpText2Text1), cpFieldAssignment);
}

}  // namespace
}  // namespace hnx

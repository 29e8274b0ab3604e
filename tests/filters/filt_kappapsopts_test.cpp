/*
 * Tests the filter that turns long stripped ends of Kappa single wires into partial stripping,
 * along with its options text. Each case strips both ends of a wire as stHalf with pull-off 3,
 * runs the filter and compares each end's type, partial strip, partial gap and pull-off against
 * the expected TEnd. With the default options, an end counts as long once its strip length exceeds
 * 50. A converted end gets partial strip 40, gap 1, and the half-strip value 15 as its new
 * pull-off.
 */
#include "filters/filt_kappapsopts.h"

#include <gtest/gtest.h>

#include <string>

#include "model/importwrapper.h"

namespace hnx {
namespace {

// One end as the filter leaves it: type, partial strip, partial gap, pull-off.
struct TEnd {
  int type;
  double partialStrip, partialGap, pullOff;
  // The defaulted equality lets EXPECT_EQ compare whole ends, and the operator<< below prints them
  // when a comparison fails.
  bool operator==(const TEnd&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TEnd& e) {
  return os << "{" << e.type << "," << e.partialStrip << "," << e.partialGap << "," << e.pullOff
            << "}";
}

TEST(KappaPSOpts, LongEndsGetPartialStripping) {
  // An end the filter leaves alone keeps the half stripping and pull-off 3 set up below.
  const TEnd untouched{stHalf, 0, 0, 3};
  const struct {
    const char* params;
    double front, rear;
    TEnd frontEnd, rearEnd;
  } cases[] = {
      {"", 50, 50, untouched, untouched},
      {"", 51, 50, {stPartial, 40, 1, 15}, untouched},
      {"", 50, 51, untouched, {stPartial, 40, 1, 15}},
      {"", 60, 80, {stPartial, 40, 1, 15}, {stPartial, 40, 1, 15}},
      {"[psopts]\r\nDefMinUsageLimit=20\r\nDefPartialStrip=30\r\nDefPartialGap=2\r\nDefHalfStrip=9",
       21, 20, {stPartial, 30, 2, 9}, untouched},
      {"[psopts]\r\nDefMinUsageLimit=5000", 1001, 999, {stPartial, 40, 1, 15}, untouched},
  };
  for (const auto& c : cases) {
    TFiltKappaPSOpts filter;
    filter.SetParameters(c.params);
    TKappaSinglewire wire;
    // Both ends start as stHalf on the first layer with pull-off 3, and only their strip lengths
    // differ between cases.
    for (bool front : {true, false}) {
      (front ? wire.FrontStripType : wire.RearStripType) = stHalf;
      if (front) {
        wire.SetFrontStrip(kFirstLayer, c.front);
        wire.SetFrontPulloff(kFirstLayer, 3);
      } else {
        wire.SetRearStrip(kFirstLayer, c.rear);
        wire.SetRearPulloff(kFirstLayer, 3);
      }
    }
    EXPECT_TRUE(filter.Execute(wire));
    // In the fifth case the limit is 20, so a front length of 21 converts and a rear length of 20
    // does not. The pull-off then takes the half-strip value 9. With a limit of 5000, the value is
    // not used as given: 1001 already converts and 999 does not.
    EXPECT_EQ((TEnd{wire.FrontStripType, wire.FrontPartialStrip, wire.FrontPartialGap,
                    wire.GetFrontPulloff(kFirstLayer)}),
              c.frontEnd)
        << c.params << " " << c.front;
    EXPECT_EQ((TEnd{wire.RearStripType, wire.RearPartialStrip, wire.RearPartialGap,
                    wire.GetRearPulloff(kFirstLayer)}),
              c.rearEnd)
        << c.params << " " << c.rear;
  }
}

// A TImportWire that is no Kappa single wire is left at stNone with partial strip 0 even with
// strip 80, and Execute still reports true.
TEST(KappaPSOpts, OtherWiresStayAsTheyAre) {
  TImportWire wire;
  wire.SetFrontStrip(kFirstLayer, 80);
  EXPECT_TRUE(TFiltKappaPSOpts().Execute(wire));
  EXPECT_EQ(wire.FrontStripType, stNone);
  EXPECT_EQ(wire.FrontPartialStrip, 0);
}

TEST(KappaPSOpts, ParametersKeepMissingKeysAndClamp) {
  TFiltKappaPSOpts filter;
  // Keys that are not given keep their defaults, a negative half strip is held at 0, and the
  // non-number "x" keeps the partial-strip default of 40.
  filter.SetParameters("[psopts]\r\nDefPartialGap=3\r\nDefHalfStrip=-7\r\nDefPartialStrip=x");
  EXPECT_EQ(filter.Options.PartialGap(), 3);
  EXPECT_EQ(filter.Options.HalfStrip(), 0);
  EXPECT_EQ(filter.Options.PartialStrip(), 40);
  EXPECT_EQ(filter.Options.MinUsageLimit(), 50);
  TFiltKappaPSOpts copy;
  // The text GetParameters writes reads back into the same options and writes out identically.
  copy.SetParameters(filter.GetParameters());
  EXPECT_EQ(copy.GetParameters(), filter.GetParameters());
  EXPECT_EQ(copy.Options.PartialGap(), 3);
}

}  // namespace
}  // namespace hnx

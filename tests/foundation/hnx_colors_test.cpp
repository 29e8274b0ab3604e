/*
 * Checks the colour lookups against tables: ColorOfToken picks one delimited word of a colour text
 * by its zero-based index, ColorFromName matches only whole names regardless of case, and
 * ExporterColorName gives a name only for a known colour.
 */
#include "foundation/hnx_colors.h"

#include <gtest/gtest.h>

namespace hnx {
namespace {

struct TokenCase {
  const char* text;
  int index;
  TColor expected;
};

// Slash, dash, space, backslash, colon and comma all delimit words. A leading delimiter yields an
// empty first word, so "/ROT" has red at index 1. An index past the last word or below zero gives
// clNone.
TEST(ColorOfToken, WordsOfAColourText) {
  const TokenCase cases[] = {
      {"ROT/BLAU/GELB", 0, clRed},
      {"ROT/BLAU/GELB", 1, clBlue},
      {"ROT/BLAU/GELB", 2, clYellow},
      {"ROT/BLAU/GELB", 3, clNone},
      {"rot", 0, clRed},
      {"rot", 1, clNone},
      {"GR\xDCN", 0, clGreen},
      {"WEI\xDF", 0, clWhite},
      {"BLUE", 0, clNone},
      {"GREY", 0, clNone},
      {"/ROT", 0, clNone},
      {"/ROT", 1, clRed},
      {"RT-SW", 0, clRed},
      {"RT-SW", 1, clBlack},
      {"RT -- SW", 1, clBlack},  // a run of delimiters separates like one
      {"sw\\ws:gn,br", 3, clBrown},
      {"LILA", 0, clTurquoise},
      {"", 0, clNone},
      {"ROT", -1, clNone},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(ColorOfToken(c.index, c.text), c.expected) << c.text << " #" << c.index;
  }
}

TEST(ColorFromName, WholeNamesOnly) {
  EXPECT_EQ(ColorFromName("Violett"), clViolet);
  EXPECT_EQ(ColorFromName("WEI\xDF"), clWhite);
  EXPECT_EQ(ColorFromName("wei\xDF"), clWhite);
  EXPECT_EQ(ColorFromName("ROTE"), clNone);
  EXPECT_EQ(ColorFromName(""), clNone);
}

TEST(ExporterColorName, KnownColoursOnly) {
  EXPECT_STREQ(ExporterColorName(clTurquoise), "turquoise");
  EXPECT_STREQ(ExporterColorName(clBrown), "brown");
  EXPECT_STREQ(ExporterColorName(0x123456), "");
  EXPECT_STREQ(ExporterColorName(clNone), "");
}

}  // namespace
}  // namespace hnx

/*
 * Checks TFiltCombinedMaterialName. When a wire has no material number, it builds one from wire
 * type, cross-section and colour joined by Separator. The cross-section is held in hundredths of
 * mm² and formatted with TrailingZeros and DecimalSeparator. The parameter text is quoted
 * Name="value" lines, and reading it fills the public fields.
 */
#include "filters/filt_combinedmaterialname.h"

#include <gtest/gtest.h>

#include <string>

#include "filters/filters_test_support.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

struct TMaterialCase {
  const char* title;
  std::string parameters;  // applied to the filter at creation
  std::string wireType;
  int32_t crossSection;  // hundredths of mm²
  std::string color;
  std::string material;  // the wire's material number before
  std::string expected;
};

void PrintTo(const TMaterialCase& c, std::ostream* os) {
  *os << c.title;
}

class CombinedMaterialNameTest : public testing::TestWithParam<TMaterialCase> {};

// The separator guard sets ','. Since the default DecimalSeparator is empty, the "Defaults" case
// gets a comma from the format settings, and "DecimalPoint" overrides it with ".".
TEST_P(CombinedMaterialNameTest, BuildsTheMaterialNumber) {
  const TMaterialCase& c = GetParam();
  test::TDecimalSeparatorGuard separator(',');
  TFiltCombinedMaterialName filter;
  filter.SetParameters(c.parameters);
  TImportWire wire;
  wire.SetWireType(c.wireType);
  wire.CrossSection.SetValue(c.crossSection);
  wire.SetColor(c.color);
  wire.SetMaterialNumber(c.material);
  EXPECT_TRUE(filter.Execute(wire));
  EXPECT_EQ(wire.GetMaterialNumber(), c.expected);
}

// TrailingZeros only drops digits that are zero. With 1, 50 becomes "0,5" but 35 stays "0,35".
// With 0, 100 becomes "1" but 50 keeps both decimals. An empty wire type or colour adds no
// separator of its own. A wire that already has a material number, such as "M1", is left
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombinedMaterialNameTest,
    testing::Values(TMaterialCase{"Defaults", "", "FLRY", 35, "rt", "", "FLRY 0,35 rt"},
                    TMaterialCase{"DecimalPoint", "DecimalSeparator=\".\"", "FLRY", 35, "rt", "",
                                  "FLRY 0.35 rt"},
                    TMaterialCase{"OneDecimalForTenths", "TrailingZeros=1", "FLRY", 50, "rt", "",
                                  "FLRY 0,5 rt"},
                    TMaterialCase{"OneDecimalNeedsTenths", "TrailingZeros=1", "FLRY", 35, "rt", "",
                                  "FLRY 0,35 rt"},
                    TMaterialCase{"NoDecimalForWholeNumbers", "TrailingZeros=0", "FLRY", 100, "rt",
                                  "", "FLRY 1 rt"},
                    TMaterialCase{"NoDecimalNeedsWholeNumbers", "TrailingZeros=0", "FLRY", 50, "rt",
                                  "", "FLRY 0,50 rt"},
                    TMaterialCase{"NoWireTypeNoDefault", "", "", 35, "rt", "", "0,35 rt"},
                    TMaterialCase{"DefaultWireType", "DefaultWireType=\"LIY\"", "", 35, "rt", "",
                                  "LIY 0,35 rt"},
                    TMaterialCase{"WireTypeBeforeDefault", "DefaultWireType=\"LIY\"", "FLRY", 35,
                                  "", "", "FLRY 0,35"},
                    TMaterialCase{"OwnSeparator", "Separator=\"_\"\r\nDecimalSeparator=\"-\"",
                                  "FLRY", 150, "gn/ge", "", "FLRY_1-50_gn/ge"},
                    TMaterialCase{"ExistingMaterialStays", "", "FLRY", 35, "rt", "M1", "M1"}),
    [](const testing::TestParamInfo<TMaterialCase>& info) { return info.param.title; });

TEST(CombinedMaterialName, ParameterTextRoundTrip) {
  TFiltCombinedMaterialName filter;
  EXPECT_EQ(filter.GetParameters(),
            "DefaultMaterial=\"standard\"\r\nSeparator=\" \"\r\nDecimalSeparator=\"\"\r\n"
            "DefaultWireType=\"\"\r\nTrailingZeros=2\r\n");

  // A quote inside a value is written doubled, inside an outer pair of quotes, so Separator "\""
  // becomes four quote characters.
  filter.DefaultMaterial = "std";
  filter.Separator = "\"";
  filter.DecimalSeparator = ".";
  filter.DefaultWireType = "a=b \"c\"";
  filter.TrailingZeros = 1;
  const std::string text = filter.GetParameters();
  EXPECT_EQ(text,
            "DefaultMaterial=\"std\"\r\nSeparator=\"\"\"\"\r\nDecimalSeparator=\".\"\r\n"
            "DefaultWireType=\"a=b \"\"c\"\"\"\r\nTrailingZeros=1\r\n");

  TFiltCombinedMaterialName copy;
  copy.SetParameters(text);
  EXPECT_EQ(copy.DefaultMaterial, "std");
  EXPECT_EQ(copy.Separator, "\"");
  EXPECT_EQ(copy.DecimalSeparator, ".");
  EXPECT_EQ(copy.DefaultWireType, "a=b \"c\"");
  EXPECT_EQ(copy.TrailingZeros, 1);
  EXPECT_EQ(copy.GetParameters(), text);
}

// Names match ignoring case, lines may end in LF or CR, and unquoted values are trimmed. An empty
// parameter text keeps the preset 5. A TrailingZeros that is not a number, or is empty, falls back
// to 2.
TEST(CombinedMaterialName, ReadingParameters) {
  struct {
    const char* text;
    const char* separator;
    int32_t trailingZeros;
  } cases[] = {
      {"", " ", 5},                                    // nothing given: values kept
      {"Separator=\"\"\nTrailingZeros=0", "", 0},      // two quotes: empty
      {"separator=-\rtrailingzeros= 1 ", "-", 1},      // names ignore case; unquoted text
      {"TrailingZeros=x\r\nSeparator=\"/\"", "/", 2},  // not a number: 2
      {"TrailingZeros=", " ", 2},
  };
  for (const auto& c : cases) {
    TFiltCombinedMaterialName filter;
    filter.TrailingZeros = 5;
    filter.SetParameters(c.text);
    EXPECT_EQ(filter.Separator, c.separator) << c.text;
    EXPECT_EQ(filter.TrailingZeros, c.trailingZeros) << c.text;
  }
}

}  // namespace
}  // namespace hnx

/*
 * Checks TFiltCombineColumns. Its rule is a list of lines whose first line names the target field.
 * Each later line is either a field identifier, whose value is appended and the field then
 * emptied, or fixed text appended as it stands. The parameter text is the rule, one element per
 * line. Table-driven cases cover the default rule, the target taking part in its own rule,
 * repeated and case-varied identifiers, number fields, and missing or unknown targets.
 */
#include "filters/filt_combinecolumns.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "filters/filters_test_support.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

using TFields = std::map<std::string, std::string>;

// One table row: the rule to set, the field values to write, and the values to expect after
// Execute.
struct TCombineCase {
  const char* title;
  std::vector<std::string> rule;  // empty: the rule at creation
  TFields before;                 // field identifier -> value set on the wire
  TFields after;                  // field identifier -> value expected afterwards
};

// Lets gtest print a failing case by its title instead of as raw bytes.
void PrintTo(const TCombineCase& c, std::ostream* os) {
  *os << c.title;
}

class CombineColumnsTest : public testing::TestWithParam<TCombineCase> {};

TEST_P(CombineColumnsTest, CombinesAndEmptiesTheElements) {
  const TCombineCase& c = GetParam();
  // Fixes the decimal point so that 125.5 formats as "125.5" in the number case.
  test::TDecimalSeparatorGuard separator('.');
  TFiltCombineColumns filter;
  if (!c.rule.empty()) filter.SetRule(c.rule);
  TImportWire wire;
  wire.CutLength = 125.5;
  // ASSERT stops the case at once if a listed field identifier is not known to the wire.
  for (const auto& [field, value] : c.before) ASSERT_TRUE(wire.SetAsString(field, value)) << field;
  EXPECT_TRUE(filter.Execute(wire));
  for (const auto& [field, value] : c.after) EXPECT_EQ(wire.AsString(field), value) << field;
}

// The default rule wraps the values in fixed text: A, B, C and D become "(A)B(C) \"D\"", and all
// four COMBINE fields are emptied. The target case reads LABEL before writing it, giving "<L>". A
// field listed twice is emptied after its first read, so the second read adds nothing. CUTLENGTH
// cannot be emptied, so it keeps 125.5. An empty or unknown target changes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombineColumnsTest,
    testing::Values(
        TCombineCase{
            "RuleAtCreation",
            {},
            {{"COMBINE00", "A"}, {"COMBINE01", "B"}, {"COMBINE02", "C"}, {"COMBINE03", "D"}},
            {{"TEXTCONTINOUS", "(A)B(C) \"D\""},
             {"COMBINE00", ""},
             {"COMBINE01", ""},
             {"COMBINE02", ""},
             {"COMBINE03", ""}}},
        TCombineCase{"ShortLinesAndUnknownNamesAreFixedText",
                     {"TEXTSIDE1", "LABEL", "-", "ABC", "NOFIELD", "COLOR"},
                     {{"LABEL", "L1"}, {"COLOR", "rt"}},
                     {{"TEXTSIDE1", "L1-ABCNOFIELDrt"}, {"LABEL", ""}, {"COLOR", ""}}},
        TCombineCase{"TargetAmongTheElements",
                     {"LABEL", "<", "LABEL", ">"},
                     {{"LABEL", "L"}},
                     {{"LABEL", "<L>"}}},
        TCombineCase{"FieldUsedTwiceIsReadOnce",
                     {"LABEL", "ARTICLENO", "/", "ARTICLENO"},
                     {{"ARTICLENO", "A1"}},
                     {{"LABEL", "A1/"}, {"ARTICLENO", ""}}},
        TCombineCase{"IdentifiersIgnoreCase",
                     {"label", "ArticleNo"},
                     {{"ARTICLENO", "A1"}},
                     {{"LABEL", "A1"}, {"ARTICLENO", ""}}},
        TCombineCase{"NumberFieldThatCannotBeEmptyKeepsItsValue",
                     {"LABEL", "CUTLENGTH", "mm"},
                     {},
                     {{"LABEL", "125.5mm"}, {"CUTLENGTH", "125.5"}}},
        TCombineCase{"NoTargetChangesNothing",
                     {"", "ARTICLENO", "LABEL"},
                     {{"ARTICLENO", "A1"}, {"LABEL", "L1"}},
                     {{"ARTICLENO", "A1"}, {"LABEL", "L1"}}},
        TCombineCase{"UnknownTargetChangesNothing",
                     {"NOFIELD", "ARTICLENO"},
                     {{"ARTICLENO", "A1"}},
                     {{"ARTICLENO", "A1"}}}),
    [](const testing::TestParamInfo<TCombineCase>& info) { return info.param.title; });

// 200 'a' + 55 'b' = 255 characters: the combined text is cut there.
TEST(CombineColumns, ResultIsCutToAShortText) {
  TFiltCombineColumns filter;
  filter.SetRule({"LABEL", "COMBINE00", "COMBINE01"});
  TImportWire wire;
  wire.SetCombine(0, std::string(200, 'a'));
  wire.SetCombine(1, std::string(200, 'b'));
  filter.Execute(wire);
  EXPECT_EQ(wire.Label(), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(CombineColumns, EmptyRuleChangesNothing) {
  TFiltCombineColumns filter;
  filter.SetParameters("");
  EXPECT_TRUE(filter.Rule().empty());
  TImportWire wire;
  wire.SetCombine(0, "A");
  filter.Execute(wire);
  EXPECT_EQ(wire.Combine(0), "A");
  EXPECT_EQ(wire.AsString("TEXTCONTINOUS"), "");
}

// A number target that cannot take the text "x" raises EFieldConvertError instead of being
// skipped.
TEST(CombineColumns, NumberTargetThatRefusesTheTextRaises) {
  TFiltCombineColumns filter;
  filter.SetRule({"CUTLENGTH", "x"});
  TImportWire wire;
  EXPECT_THROW(filter.Execute(wire), EFieldConvertError);
}

TEST(CombineColumns, ParameterTextIsTheRule) {
  TFiltCombineColumns filter;
  EXPECT_EQ(filter.GetParameters(),
            "TEXTCONTINOUS\r\n(\r\nCOMBINE00\r\n)\r\nCOMBINE01\r\n(\r\nCOMBINE02\r\n) \"\r\n"
            "COMBINE03\r\n\"\r\n");
  // Lines may end in LF or CR alone; empty lines in between are elements.
  filter.SetParameters("LABEL\n \rARTICLENO\r\n\r\n]");
  EXPECT_EQ(filter.Rule(), (std::vector<std::string>{"LABEL", " ", "ARTICLENO", "", "]"}));
  TFiltCombineColumns copy;
  copy.SetParameters(filter.GetParameters());
  EXPECT_EQ(copy.Rule(), filter.Rule());
}

}  // namespace
}  // namespace hnx

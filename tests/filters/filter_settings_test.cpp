/*
 * Tests the conversion between filter parameter text and the fields of each filter's settings
 * dialog. Each Load function turns stored text into field strings, and each Store function checks
 * the fields and writes new text, returning false with an error that names the bad field and
 * leaving the text as it was. Most round trips are checked by handing the stored text to the real
 * filter, so the dialog and the filter are shown to agree on the format.
 */
#include "filters/filter_settings.h"

#include <gtest/gtest.h>

#include "filters/filt_combinecolumns.h"
#include "filters/filt_combinedmaterialname.h"
#include "filters/filt_postprocess.h"
#include "foundation/hnx_resourcestrings.h"

namespace hnx {
namespace {

TEST(FilterSettings, OperatorDialogShowsWhatTheFilterReads) {
  // Fields are filled from the operator the text reads as, so the missing PulseMS shows as "10"
  // and the missing Dist as "0".
  const TOperatorFields f = LoadPostProcDialog("Type=2");
  EXPECT_EQ(f.Processing, 2);
  EXPECT_EQ(f.PulseTime, "10");
  EXPECT_EQ(f.Distance, "0");
  EXPECT_EQ(f.Feedback, 0);

  TOperatorFields edited = f;
  // Feedback is written as AnsLevel and Processing as Type, as the filter checks below show.
  edited.Feedback = 2;
  edited.Distance = "120";
  edited.DelayTime = "30000";
  std::string text, error;
  ASSERT_TRUE(StorePostProcDialog(edited, text, error)) << error;
  // The filter reads back exactly the edited values; the others are the defaults.
  TFiltPostProcess filter;
  filter.SetParameters(text);
  EXPECT_EQ(filter.Operator.Type, 2);
  EXPECT_EQ(filter.Operator.AnsLevel, 2);
  EXPECT_EQ(filter.Operator.Dist, 120);
  EXPECT_EQ(filter.Operator.DelayMS, 30000);
  EXPECT_EQ(filter.Operator.PulseMS, 10);
  // DoStop and SigLevel come back as 1, a fresh operator's values, even though reading "Type=2"
  // alone gives 0 for both.
  EXPECT_TRUE(filter.Operator.DoStop);
  EXPECT_EQ(filter.Operator.SigLevel, 1);
}

TEST(FilterSettings, InvalidNumbersLeaveTheTextAlone) {
  // The language is fixed so that the error text contains the English field names searched for
  // below.
  SelectLanguage("en_EN");
  const struct {
    const char* field;
    const char* value;
  } cases[] = {{"Distance", ""}, {"Pulse Time", "abc"}, {"Delay Time", "70000"}, {"Wait Time", "-1"}};
  for (const auto& c : cases) {
    TOperatorFields f = LoadPostProcDialog("");
    // The reference picks the field named in the case, so one loop can test each field.
    std::string& target = std::string(c.field) == "Distance"     ? f.Distance
                          : std::string(c.field) == "Pulse Time" ? f.PulseTime
                          : std::string(c.field) == "Delay Time" ? f.DelayTime
                                                                 : f.WaitTime;
    target = c.value;
    std::string text = "unchanged", error;
    // An empty field, a non-number, 70000 above the 16-bit limit and -1 are all refused, unlike
    // reading parameter text, which clamps.
    EXPECT_FALSE(StorePostProcDialog(f, text, error)) << c.field;
    EXPECT_EQ(text, "unchanged");
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

TEST(FilterSettings, TwoOperatorDialogLoadsOnlyTextsWithTheMarker) {
  // A text without the FPOSTPROCESS2 marker loads as defaults: switch length "0", processing 0 and
  // pulse time "10", so its PulseMS of 99 is not shown.
  const TTwoOperatorFields none = LoadTwoPostProcDialog("Type=3\r\nPulseMS=99");
  EXPECT_EQ(none.SwitchLength, "0");
  EXPECT_EQ(none.Normal.Processing, 0);
  EXPECT_EQ(none.Normal.PulseTime, "10");

  TTwoOperatorFields f;
  f.Normal.Processing = 1;
  f.Short.Processing = 3;
  f.Short.WaitTime = "25";
  f.SwitchLength = "40";
  std::string text, error;
  // The stored text must carry the short operator and SWITCHLEN so that TFiltPostProcessByLength
  // reads type 3, wait 25 and length 40.
  ASSERT_TRUE(StoreTwoPostProcDialog(f, text, error)) << error;
  TFiltPostProcessByLength filter;
  filter.SetParameters(text);
  EXPECT_EQ(filter.Operator.Type, 1);
  EXPECT_EQ(filter.ShortOperator.Type, 3);
  EXPECT_EQ(filter.ShortOperator.WaitMS, 25);
  EXPECT_EQ(filter.SwitchLength, 40);
  const TTwoOperatorFields back = LoadTwoPostProcDialog(text);
  EXPECT_EQ(back.SwitchLength, "40");
  EXPECT_EQ(back.Short.WaitTime, "25");

  // An empty switch length is refused, and the earlier text "kept" survives.
  f.SwitchLength = "";
  text = "kept";
  EXPECT_FALSE(StoreTwoPostProcDialog(f, text, error));
  EXPECT_EQ(text, "kept");
}

TEST(FilterSettings, PSModeKeepsValuesOfEmptyFieldsAndClamps) {
  TKappaPSOptions record;
  // With an empty text, the dialog shows the record's defaults: 50, 40, 1 and 15.
  const TPSModeFields shown = LoadPSModeDialog("", record);
  EXPECT_EQ(shown.MinUsageLimit, "50");
  EXPECT_EQ(shown.PartialStrip, "40");
  EXPECT_EQ(shown.PartialGap, "1");
  EXPECT_EQ(shown.HalfStrip, "15");
  // Fields are in the order limit, partial strip, partial gap, half strip. An empty limit keeps
  // 50, 5000 is held at 1000, the non-number "x" keeps the gap at 1, and 7 is taken as it is.
  const std::string text = StorePSModeDialog({"", "5000", "x", "7"}, record);
  TKappaPSOptions read;
  read.LoadFromText(text);
  EXPECT_EQ(read.MinUsageLimit(), 50);
  EXPECT_EQ(read.PartialStrip(), 1000);
  EXPECT_EQ(read.PartialGap(), 1);
  EXPECT_EQ(read.HalfStrip(), 7);
}

TEST(FilterSettings, MaterialNameRoundTripThroughTheFilter) {
  const TMaterialNameFields defaults = LoadMaterialNameDialog("");
  EXPECT_EQ(defaults.DefaultMaterial, "standard");
  EXPECT_EQ(defaults.Separator, " ");
  EXPECT_EQ(defaults.TrailingZeros, "2");

  // Fields are in the order default material, separator, decimal separator, default wire type,
  // trailing zeros. The quotes inside the material must survive the round trip.
  TMaterialNameFields f{"std \"x\"", "-", ",", "FLRY", "1"};
  std::string text, error;
  ASSERT_TRUE(StoreMaterialNameDialog(f, text, error)) << error;
  TFiltCombinedMaterialName filter;
  filter.SetParameters(text);
  EXPECT_EQ(filter.DefaultMaterial, "std \"x\"");
  EXPECT_EQ(filter.Separator, "-");
  EXPECT_EQ(filter.DecimalSeparator, ",");
  EXPECT_EQ(filter.DefaultWireType, "FLRY");
  EXPECT_EQ(filter.TrailingZeros, 1);
  const TMaterialNameFields back = LoadMaterialNameDialog(text);
  EXPECT_EQ(back.DefaultMaterial, f.DefaultMaterial);
  EXPECT_EQ(back.TrailingZeros, "1");

  // Unlike the PS mode dialog, a trailing-zeros value that is no number is refused, and the text
  // is left as "kept".
  f.TrailingZeros = "x";
  text = "kept";
  EXPECT_FALSE(StoreMaterialNameDialog(f, text, error));
  EXPECT_EQ(text, "kept");
}

TEST(FilterSettings, CombineColumnsRuleRoundTrip) {
  // The default target is "TEXTCONTINOUS", and the default rule's first element is "(".
  const TCombineColumnsFields defaults = LoadCombineColumnsDialog("");
  EXPECT_EQ(defaults.Target, "TEXTCONTINOUS");
  ASSERT_FALSE(defaults.Elements.empty());
  EXPECT_EQ(defaults.Elements.front(), "(");

  TCombineColumnsFields f{"LABEL", {"ARTICLENO", " - ", "POSITIONNO"}};
  std::string text, error;
  ASSERT_TRUE(StoreCombineColumnsDialog(f, text, error)) << error;
  TFiltCombineColumns filter;
  filter.SetParameters(text);
  // The filter's rule is the target followed by the elements in their order.
  EXPECT_EQ(filter.Rule(), (std::vector<std::string>{"LABEL", "ARTICLENO", " - ", "POSITIONNO"}));
  const TCombineColumnsFields back = LoadCombineColumnsDialog(text);
  EXPECT_EQ(back.Elements, f.Elements);

  // A target of only a space is refused.
  f.Target = " ";
  EXPECT_FALSE(StoreCombineColumnsDialog(f, text, error));
}

}  // namespace
}  // namespace hnx

/*
 * Checks TColorTranslator, which splits a colour text into tokens, translates each through the
 * long-name list and then the short-name list, and joins the results with "/". It also checks
 * TFiltColors, which runs the translator on a wire's colour. The unified colour is set only when
 * the translation is not empty. The raw colour is always left as it was.
 */
#include "filters/filt_colors.h"

#include <gtest/gtest.h>

#include <string>

#include "filters/filters_test_support.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

using TPairs = TColorTranslator::TPairs;

// "BL" sits in both lists so that a test can show the long list wins.
TColorTranslator Translator() {
  TColorTranslator translator;
  translator.SetLongNames({{"RT", "red"}, {"WS", "white"}, {"BL", "blue"}, {"gr\xFCn", "green"}});
  translator.SetShortNames({{"R", "red"}, {"W", "white"}, {"BL", "black"}, {"SW", "black"}});
  return translator;
}

TEST(ColorTranslator, TranslatesTokenByToken) {
  const TColorTranslator translator = Translator();
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"rt-ws", "red/white"},
      {"RT/WS", "red/white"},
      {"Rt ws", "red/white"},
      {"r,w", "red/white"},     // short names
      {"bl", "blue"},           // the long list first
      {"sw.rt", "black/red"},   // lists mixed
      {"red", "RED"},           // a known colour name stays, upper-cased
      {"rt--ws", "red/white"},  // empty tokens are skipped
      {" 'rt':\"ws\"\\", "red/white"},
      {"GR\xDCN", "green"},  // GRÜN
      {"rt/xx", ""},         // one unknown token empties the result
      {"xx", ""},
      {"", ""},
      {"-/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(translator.Translate(c.text), c.expected) << c.text;
}

// Two keys that differ only in case collide, and the earlier one is used.
TEST(ColorTranslator, FirstEntryOfANameCounts) {
  TColorTranslator translator;
  translator.SetLongNames({{"RT", "red"}, {"rt", "rot"}});
  EXPECT_EQ(translator.Translate("rt"), "red");
}

TEST(ColorTranslator, WithoutListsNothingTranslates) {
  TColorTranslator translator;
  EXPECT_EQ(translator.Translate("rt"), "");
}

// Execute succeeds even when nothing translates; it then just leaves the unified colour alone.
TEST(FiltColors, SetsTheUnifiedColourOnlyForATranslation) {
  TFiltColors filter;
  filter.Translator() = Translator();
  struct {
    const char* color;
    const char* expected;
  } cases[] = {{"rt-ws", "red/white"}, {"rt/xx", "previous"}, {"", "previous"}};
  for (const auto& c : cases) {
    TImportWire wire;
    wire.SetUnifiedColor("previous");
    wire.SetColor(c.color);
    EXPECT_TRUE(filter.Execute(wire));
    EXPECT_EQ(wire.UnifiedColor(), c.expected) << c.color;
    EXPECT_EQ(wire.Color(), c.color);
  }
}

// A list missing from the store leaves that list empty. A second LoadLists picks up the short list
// added since, so "r-rt" translates through both lists to "red/red".
TEST(FiltColors, LoadsTheStoredColourLists) {
  test::TSubstitutionStoreDouble store;
  store.Add("Colors_Long", {{"RT", "red"}});
  TFiltColors filter;
  filter.LoadLists(store);
  EXPECT_EQ(filter.Translator().LongNames(), (TPairs{{"RT", "red"}}));
  EXPECT_TRUE(filter.Translator().ShortNames().empty());

  store.Add("colors_short", {{"R", "red"}});
  filter.LoadLists(store);
  EXPECT_EQ(filter.Translator().Translate("r-rt"), "red/red");
}

}  // namespace
}  // namespace hnx

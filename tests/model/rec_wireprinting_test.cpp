/*
 * Tests one wire printing entry and the list that holds such entries. For an entry, it covers
 * parsing and formatting of the comma-separated option string, the begin, end and endless text
 * classes taken from repeat count and distance, and copying of values between entries. For the
 * list, it covers copying another list and setting one value on every entry, where null slots are
 * either filled with defaults or left alone.
 */
#include "model/rec_wireprinting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hnx {
namespace {

// One table row: the strings fed to ParseOptions in turn on a fresh entry, then the expected flag,
// font, print count and formatted text.
struct OptionCase {
  std::vector<std::string> parsed;  // option strings parsed in turn into one entry
  bool inverted;
  std::string font;
  int printCount;
  std::string formatted;
};

TEST(TRecWirePrinting, ParseAndFormatOptions) {
  // T sets Inverted in either case. F takes the rest of its token as font text. P sets a print
  // count only when the number parses, so Px keeps the default of 1. FormatOptions writes no P
  // part for a count of 1 or less.
  const OptionCase cases[] = {
      {{"T,F5x5,P3"}, true, "5x5", 3, "T,F5x5,P3"},
      {{"t,p2"}, true, "", 2, "T,P2"},
      {{"P1"}, false, "", 1, ""},
      {{"P0"}, false, "", 0, ""},
      {{"P-2"}, false, "", -2, ""},
      {{"Px"}, false, "", 1, ""},
      {{" T"}, false, "", 1, ""},  // the token's first character is the blank
      {{"F"}, false, "", 1, ""},
      {{"T", "F7"}, true, "7", 1, "T,F7"},  // parsing never resets
      {{",,X9,T,,"}, true, "", 1, "T"},     // empty tokens skipped, unknown letters ignored
      {{""}, false, "", 1, ""},
  };
  for (const OptionCase& c : cases) {
    TRecWirePrinting entry;
    for (const std::string& text : c.parsed) entry.ParseOptions(text);
    SCOPED_TRACE(c.parsed.back());
    EXPECT_EQ(entry.Inverted, c.inverted);
    EXPECT_EQ(entry.FontText, c.font);
    EXPECT_EQ(entry.PrintCount, c.printCount);
    EXPECT_EQ(entry.FormatOptions(), c.formatted);
  }
}

TEST(TRecWirePrinting, ClassificationAndClear) {
  struct Case {
    int repeat, distance;
    bool begin, end, endless;
  };
  // In these rows a negative distance is endless with repeat count 0 and an end text with a
  // positive one; distance 30 with repeat 2 is a begin text; distance 0 is none of them.
  const Case cases[] = {
      {0, -40, false, false, true}, {3, -40, false, true, false}, {1, 0, false, false, false},
      {2, 30, true, false, false},  {0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    TRecWirePrinting entry;
    entry.RepeatCount = c.repeat;
    entry.Distance = c.distance;
    SCOPED_TRACE(std::to_string(c.repeat) + "/" + std::to_string(c.distance));
    EXPECT_EQ(entry.IsBeginText(), c.begin);
    EXPECT_EQ(entry.IsEndText(), c.end);
    EXPECT_EQ(entry.IsEndlessText(), c.endless);
  }

  TRecWirePrinting entry;
  entry.Text = "A";
  entry.Distance = 30;
  entry.RepeatCount = 2;
  // Clear zeroes text, distance and repeat count, so the entry falls into none of the three
  // classes.
  entry.Clear();
  EXPECT_EQ(entry.Text, "");
  EXPECT_EQ(entry.Distance, 0);
  EXPECT_EQ(entry.RepeatCount, 0);
  EXPECT_FALSE(entry.IsBeginText() || entry.IsEndText() || entry.IsEndlessText());
}

TEST(TRecWirePrinting, AssignValuesCopiesEveryValue) {
  TRecWirePrinting source;
  source.RepeatCount = 4;
  source.Inverted = true;
  source.Bold = true;
  source.MiddleText = true;
  source.FontText = "5x7";
  source.PrintCount = 2;
  source.Distance = -25;
  source.RepeatDistance = 100;
  source.Text = "X1";
  source.TextWidth = 12.5;
  TRecWirePrinting target;
  target.AssignValues(&source);
  EXPECT_EQ(target.RepeatCount, 4);
  EXPECT_TRUE(target.Inverted && target.Bold && target.MiddleText);
  EXPECT_EQ(target.FontText, "5x7");
  EXPECT_EQ(target.PrintCount, 2);
  EXPECT_EQ(target.Distance, -25);
  EXPECT_EQ(target.RepeatDistance, 100);
  EXPECT_EQ(target.Text, "X1");
  EXPECT_EQ(target.TextWidth, 12.5);
  target.AssignValues(nullptr);  // no source: unchanged
  EXPECT_EQ(target.Text, "X1");
}

TEST(TRecWirePrintingList, AssignFromFillsEmptySlotsWithDefaults) {
  TRecWirePrintingList source;
  auto first = std::make_unique<TRecWirePrinting>();
  first->Text = "A";
  source.Add(std::move(first));
  source.Add(nullptr);
  auto third = std::make_unique<TRecWirePrinting>();
  third->Distance = -30;
  source.Add(std::move(third));

  TRecWirePrintingList target;
  target.Add(std::make_unique<TRecWirePrinting>());
  // AssignFrom replaces the target's single entry with copies of all three source slots, turning
  // the null slot into a new default entry.
  target.AssignFrom(source);
  ASSERT_EQ(target.Count(), 3);
  ASSERT_NE(target.Items(1), nullptr);
  EXPECT_EQ(target.Items(0)->Text, "A");
  EXPECT_EQ(target.Items(1)->RepeatCount, 1);  // a default entry
  EXPECT_EQ(target.Items(2)->Distance, -30);
  EXPECT_NE(target.Items(0), source.Items(0));  // copied, not shared
}

TEST(TRecWirePrintingList, SetAllSkipsEmptySlots) {
  TRecWirePrintingList list;
  list.Add(std::make_unique<TRecWirePrinting>());
  list.Add(nullptr);
  list.Add(std::make_unique<TRecWirePrinting>());
  list.SetAllBold(true);
  // SetAllFontNumber stores the number as font text, so 12 becomes "12"; both calls pass over the
  // null slot.
  list.SetAllFontNumber(12);
  EXPECT_TRUE(list.Items(0)->Bold);
  EXPECT_TRUE(list.Items(2)->Bold);
  EXPECT_EQ(list.Items(1), nullptr);
  EXPECT_EQ(list.Items(2)->FontText, "12");
  list.SetAllFontText("Arial");
  EXPECT_EQ(list.Items(0)->FontText, "Arial");
  // Items checks its index, so one past the last slot throws.
  EXPECT_THROW(list.Items(3), std::out_of_range);
}

}  // namespace
}  // namespace hnx

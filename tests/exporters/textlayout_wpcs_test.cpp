#include "exporters/textlayout_wpcs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exporters/export_wpcs.h"
#include "foundation/hnx_format.h"

namespace hnx {
namespace {

// Without font assignments every wire gets the default font with a character
// width of 250: a text of n characters is round(2.5 n) + 1 mm wide.
class WpcsLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    options_.SetPrintOptionDefaults();  // 1 text per end, 20 / 30 / 40
    options_.Side2CopiesSide1 = false;
  }
  void TearDown() override { FormatSettings() = saved_; }

  // A laid-out wire of the given exporter.
  TWPCSWire& Lay(TExportWPCS& exporter, double cutLength,
                 std::initializer_list<std::pair<int, std::string>> texts) {
    wire_ = std::make_unique<TWPCSWire>();
    wire_->Exporter = &exporter;
    wire_->CutLength = cutLength;
    wire_->PositionNo = 12;
    wire_->SetArticleNo("W");
    for (const auto& [entry, text] : texts) wire_->GetPrintEntry(entry).Text = text;
    layout_.SetOptions(options_);
    layout_.Execute(*wire_);
    return *wire_;
  }
  std::string TextOf(int entry) const {
    const TRecWirePrinting* e = wire_->FindPrintEntry(entry);
    return e ? e->Text : "<none>";
  }

  TTextlayoutWpcs layout_;
  TTextLayoutOptions options_;
  TExportWPCSAlpha alpha_{"J", false};
  TExportWPCSKappa kappa_{"J", false};
  std::unique_ptr<TWPCSWire> wire_;
  TFormatSettings saved_;
};

TEST_F(WpcsLayoutTest, OnlyWpcsWires) {
  TImportWire plain;
  plain.CutLength = 100;
  try {
    layout_.Execute(plain);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Kabel ist kein Komax Kabel!");
  }
  EXPECT_TRUE(TTextlayoutWpcs::SupportsExport(&alpha_));
  TExportWPCSCdp cdp("J", false);
  EXPECT_TRUE(TTextlayoutWpcs::SupportsExport(&cdp));
  TExportPlugin* none = nullptr;
  EXPECT_FALSE(TTextlayoutWpcs::SupportsExport(none));
}

TEST_F(WpcsLayoutTest, FontTextOfEveryEntry) {
  TWPCSWire& wire = Lay(alpha_, 500, {{0, "A"}});
  EXPECT_EQ(layout_.FontSettings().CharWidth, 250);
  for (int i = 0; i < TWPCSWire::kEntryCount; ++i) EXPECT_EQ(wire.FindPrintEntry(i)->FontText, "m5-sw");

  wire_ = std::make_unique<TWPCSWire>();
  wire_->CrossSection.SetAsNumber(0.35);
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(layout_.FontText(*wire_), "m5-sw-0,35");

  // Fonts assigned directly: the wire's own key, when it has one.
  wire_->Exporter = &alpha_;
  alpha_.DirectFontAssign = true;
  EXPECT_EQ(layout_.FontText(*wire_), "m5-sw-0,35");
  wire_->SetPrtFontSets("F-12");
  EXPECT_EQ(layout_.FontText(*wire_), "F-12");
}

// Step by step from the rules: texts of 2 characters are 6 mm wide.
TEST_F(WpcsLayoutTest, TextsFollowOneAnotherFromEachEnd) {
  options_.TextsPerEnd = 2;
  TWPCSWire& wire = Lay(alpha_, 1000, {{0, "AB"}, {14, "CD"}, {13, "EF"}, {7, "MI"}});
  const TRecWirePrinting& a = *wire.FindPrintEntry(0);
  EXPECT_EQ(a.Distance, 20);  // first distance
  // End A has no further text: its text is repeated TextsPerEnd times, a gap apart.
  EXPECT_EQ(a.RepeatCount, 2);
  EXPECT_EQ(a.RepeatDistance, 30);
  EXPECT_EQ(wire.FindPrintEntry(14)->Distance, -20);
  // Behind the first text of end B: its 6 mm and 20 mm plus the gap of 30.
  EXPECT_EQ(wire.FindPrintEntry(13)->Distance, -56);
  // The middle text: the continuous distance, endless.
  EXPECT_EQ(wire.FindPrintEntry(7)->Distance, 40);
  EXPECT_EQ(wire.FindPrintEntry(7)->RepeatCount, 0);
  EXPECT_TRUE(wire.FindPrintEntry(7)->IsEndlessText());
  EXPECT_TRUE(wire.FindPrintEntry(13)->IsEndText());
}

// A text stays when the wire keeps the minimum free length behind it: 20 mm
// for Alpha, 16 for Kappa. "A" is 3 mm wide, at 20 mm it needs 43 (Alpha) or
// 39 (Kappa) mm of the wire.
TEST_F(WpcsLayoutTest, TextsThatDoNotFitAreDropped) {
  struct TCase {
    bool kappa;
    double cut;
    bool check;
    bool kept;
  } cases[] = {
      {false, 43, true, true},  {false, 42.9, true, false}, {true, 39, true, true},
      {true, 38, true, false},  {false, 10, false, true},
  };
  for (const TCase& c : cases) {
    options_.CheckPositions = c.check;
    TWPCSWire& wire = Lay(c.kappa ? static_cast<TExportWPCS&>(kappa_) : alpha_, c.cut, {{0, "A"}});
    EXPECT_EQ(TextOf(0), c.kept ? "A" : "") << c.kappa << " " << c.cut;
    // A dropped text leaves an empty entry that still names the font.
    EXPECT_EQ(wire.FindPrintEntry(0)->FontText, "m5-sw");
  }
}

// The further texts of an end count from the far edge of the text before them.
TEST_F(WpcsLayoutTest, FurtherTextsNeedRoomBehindTheOnesBefore) {
  // 10 characters: 26 mm. Entry 0 at 20 needs 46 + 20 free; entry 1 at 20 +
  // 26 + 30 = 76 needs a gap of 30 and its 26 mm: 56 more.
  TWPCSWire& wire = Lay(alpha_, 122, {{0, "ABCDEFGHIJ"}, {1, "KLMNOPQRST"}});
  EXPECT_EQ(wire.FindPrintEntry(1)->Distance, 76);
  EXPECT_EQ(TextOf(0), "ABCDEFGHIJ");
  EXPECT_EQ(TextOf(1), "KLMNOPQRST");
  Lay(alpha_, 121, {{0, "ABCDEFGHIJ"}, {1, "KLMNOPQRST"}});
  EXPECT_EQ(TextOf(0), "ABCDEFGHIJ");
  EXPECT_EQ(TextOf(1), "");
}

TEST_F(WpcsLayoutTest, RepetitionsWhileThereIsRoom) {
  options_.TextsPerEnd = 3;
  // "A" (3 mm) at both ends: 23 each; every further print of an end needs its
  // 3 + 30 and 20 free behind it. 200: 154 left -> 121 -> 88 (two of each) ->
  // 55 -> 22 (three). 197: 85 after two of each; end A's third print fits
  // (52 left), end B's does not, so neither counts. 120: 74 -> 41, the same
  // for the second print.
  const struct {
    int cut;
    int32_t repeats;
  } cases[] = {{200, 3}, {197, 2}, {120, 1}};
  for (const auto& c : cases) {
    TWPCSWire& wire = Lay(alpha_, c.cut, {{0, "A"}, {14, "A"}});
    EXPECT_EQ(wire.FindPrintEntry(0)->RepeatCount, c.repeats) << c.cut;
    EXPECT_EQ(wire.FindPrintEntry(14)->RepeatCount, c.repeats) << c.cut;
  }
  // A middle text that does not fit adds no repetitions.
  Lay(alpha_, 200, {{0, "A"}, {14, "A"}, {7, std::string(60, 'M')}});
  EXPECT_EQ(TextOf(7), "");
  EXPECT_EQ(wire_->FindPrintEntry(0)->RepeatCount, 1);
  // Without the position check the counts stay as the distances gave them.
  options_.CheckPositions = false;
  Lay(alpha_, 50, {{0, "A"}, {14, "A"}, {13, "B"}});
  EXPECT_EQ(wire_->FindPrintEntry(0)->RepeatCount, 3);
  EXPECT_EQ(wire_->FindPrintEntry(14)->RepeatCount, 1);
  EXPECT_EQ(TextOf(13), "B");
}

TEST_F(WpcsLayoutTest, ArticleNumberFromThePosition) {
  struct TCase {
    bool artNoIsPos;
    int32_t position;
    const char* label;
    const char* articleNo;
  } cases[] = {
      {true, 12, "", "Pos. 12"},
      {true, -1, "", ""},
      {false, 12, "", " 12:CONT"},
      {false, 12, "L", ""},
  };
  for (const TCase& c : cases) {
    layout_.ArtNoIsPos = c.artNoIsPos;
    wire_ = std::make_unique<TWPCSWire>();
    wire_->Exporter = &alpha_;
    wire_->CutLength = 500;
    wire_->PositionNo = c.position;
    wire_->SetLabel(c.label);
    wire_->GetPrintEntry(7).Text = "CONT";
    layout_.SetOptions(options_);
    layout_.Execute(*wire_);
    EXPECT_EQ(wire_->ArticleNo(), c.articleNo) << c.artNoIsPos << " " << c.position << " " << c.label;
  }
}

TEST_F(WpcsLayoutTest, OptionsOfTheScheme) {
  options_.FontBold = true;  // replaced by the font settings of the wire
  options_.MiddleTextFlag = true;
  options_.ShiftByStrip = true;
  options_.ContinuousFromSides = true;
  options_.SepContinuous = "|";
  options_.JoinOrder = true;
  options_.Side2CopiesSide1 = true;
  options_.InvertSide1 = true;
  wire_ = std::make_unique<TWPCSWire>();
  wire_->Exporter = &alpha_;
  wire_->CutLength = 1000;
  wire_->SetArticleNo("W");
  wire_->SetFrontStrip(2, 5.7);
  wire_->SetRearStrip(2, 3);
  wire_->GetPrintEntry(0).Text = "A";
  layout_.SetOptions(options_);
  layout_.Execute(*wire_);
  // The continuous text is joined from the sides, side 2 copies side 1.
  EXPECT_EQ(TextOf(7), "A");
  EXPECT_EQ(TextOf(14), "A");
  EXPECT_TRUE(wire_->FindPrintEntry(7)->MiddleText);
  // Counted from the stripping: 5 and 3 whole millimetres further in.
  EXPECT_EQ(wire_->FindPrintEntry(0)->Distance, 25);
  EXPECT_EQ(wire_->FindPrintEntry(14)->Distance, -23);
  EXPECT_TRUE(wire_->FindPrintEntry(0)->Inverted);
  EXPECT_FALSE(wire_->FindPrintEntry(14)->Inverted);
  // Bold comes from the font settings (the defaults: not bold).
  EXPECT_FALSE(wire_->FindPrintEntry(0)->Bold);
}

}  // namespace
}  // namespace hnx

// Rule-by-rule checks of the wire record against its field table: defaults,
// read-back forms, the print-entry and layer addressing of every identifier,
// the conversion rules per identifier family, Clear and AssignWire, and the
// base field catalogue.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

// A German number format for the read-back texts.
class WireReviewTest : public ::testing::Test {
 protected:
  // Read-back texts depend on the global decimal separator. A comma makes defaults such as "0,00",
  // and TearDown restores the settings for other tests.
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = ',';
  }
  void TearDown() override { FormatSettings() = saved_; }

 private:
  TFormatSettings saved_;
};

// Names of the outer layers and slits, spelled out as the field table does.
std::vector<std::string> OuterLayerNames() {
  // Layer 3 names have no suffix and layers 4 to 6 add the digit, giving 16 names such as
  // FRONTOUTERSTRIP and REAROUTERPULLOFF6. The order within each group of four is what the layer
  // test maps to kinds by i % 4.
  std::vector<std::string> names;
  for (int layer = 3; layer <= 6; ++layer)
    for (const char* base :
         {"FRONTOUTERSTRIP", "FRONTOUTERPULLOFF", "REAROUTERSTRIP", "REAROUTERPULLOFF"})
      names.push_back(std::string(base) + (layer == 3 ? "" : std::to_string(layer)));
  return names;
}

std::vector<std::string> SlitNames() {
  // Every slit name carries its number 1 to 5, giving 20 names such as REARSLITLENGTH5.
  std::vector<std::string> names;
  for (int slit = 1; slit <= 5; ++slit)
    for (const char* base :
         {"FRONTSLITDISTANCE", "FRONTSLITLENGTH", "REARSLITDISTANCE", "REARSLITLENGTH"})
      names.push_back(base + std::to_string(slit));
  return names;
}

// Every identifier that reads back, with the text a new wire gives.
std::vector<std::pair<std::string, std::string>> ReadableDefaults() {
  // Hundredth fields read "0,00", float fields "0", POSITIONNO and LEADBATCH "-1", MULTIPLIER "1"
  // and the invert flags "False".
  std::vector<std::pair<std::string, std::string>> defaults = {
      {"JOBNAME", ""},
      {"LABEL", ""},
      {"MATERIALARTIKELNO", ""},
      {"WIRETYPE", ""},
      {"CROSSSECTION", "0,00"},
      {"DIAMETER", "0,00"},
      {"COLOR", ""},
      {"ARTICLENO", ""},
      {"POSITIONNO", "-1"},
      {"CUTLENGTH", "0"},
      {"CONTACTRIGHT", ""},
      {"CONTACTLEFT", ""},
      {"FRONTSTRIP", "0"},
      {"FRONTHALFSTRIP", "0"},
      {"REARSTRIP", "0"},
      {"REARHALFSTRIP", "0"},
      {"FRONTPARTIALSTRIP", "0"},
      {"FRONTPARTIALGAP", "0"},
      {"REARPARTIALSTRIP", "0"},
      {"REARPARTIALGAP", "0"},
      {"MULTIPLIER", "1"},
      {"LEADBATCH", "-1"},
      {"ACTUALCOUNT", "0"},
      {"ACTUALBATCH", "0"},
      {"TEXTSIDE1", ""},
      {"TEXTSIDE2", ""},
      {"TEXTCONTINOUS", ""},
      {"TEXT2SIDE1", ""},
      {"TEXT2SIDE2", ""},
      {"TEXT3SIDE1", ""},
      {"TEXT3SIDE2", ""},
      {"DISTSIDE1", "0"},
      {"DISTSIDE2", "0"},
      {"DISTCONTINOUS", "0"},
      {"DIST2SIDE1", "0"},
      {"DIST2SIDE2", "0"},
      {"DIST3SIDE1", "0"},
      {"DIST3SIDE2", "0"},
      {"INVSIDE1", "False"},
      {"INVSIDE2", "False"},
      {"INVCONTINOUS", "False"},
      {"TEXTOPT1", ""},
      {"TEXTOPT2", ""},
      {"TEXTOPTC", ""},
      {"TEXT2OPT1", ""},
      {"TEXT2OPT2", ""},
      {"TEXT3OPT1", ""},
      {"TEXT3OPT2", ""},
      {"PRTFONTSETS", ""},
      {"COMBINE00", ""},
      {"COMBINE01", ""},
      {"COMBINE02", ""},
      {"COMBINE03", ""},
      {"COMBINE04", ""},
  };
  for (const std::string& name : OuterLayerNames()) defaults.emplace_back(name, "0");
  for (const std::string& name : SlitNames()) defaults.emplace_back(name, "0");
  return defaults;
}

const char* const kWriteOnly[] = {
    "FRONTSTRIPTYPE", "FRONTSTRIPSLIT", "REARSTRIPTYPE", "REARSTRIPSLIT", "PREACTIVE", "POSTACTIVE",
    "BUENDELNR",      "SEALLEFT",       "SEALRIGHT",     "VCONLEFT",      "VCONRIGHT"};

TEST_F(WireReviewTest, ANewWireReadsItsDefaults) {
  TImportWire wire;
  for (const auto& [name, expected] : ReadableDefaults()) {
    // The "stale" value shows that GetAsString overwrites its output: with the readable default,
    // or with "" when it returns false.
    std::string value = "stale";
    EXPECT_TRUE(wire.GetAsString(name, value)) << name;
    EXPECT_EQ(value, expected) << name;
  }
  for (const char* name : kWriteOnly) {
    std::string value = "stale";
    EXPECT_FALSE(wire.GetAsString(name, value)) << name;
    EXPECT_EQ(value, "") << name;
  }
  EXPECT_EQ(wire.SourceRow, -1);
  EXPECT_FALSE(wire.AllowZeroLength);
  EXPECT_TRUE(wire.AllowEmptyNumbers);
  EXPECT_EQ(wire.FrontStripType, 0);
  EXPECT_EQ(wire.RearStripType, 0);
  EXPECT_EQ(wire.PreActive, 0);
  EXPECT_EQ(wire.BuendelNr, 0);
  // A new wire has no print entries; they are created when a text, distance, invert or option
  // identifier is set.
  EXPECT_EQ(wire.PrintEntryCount(), 0);
  const TWOperator& op = wire.WireOperator;
  EXPECT_EQ(op.Name(), "generic");
  EXPECT_EQ(op.Type, 0);
  EXPECT_TRUE(op.DoStop);
  EXPECT_EQ(op.Dist, 0);
  EXPECT_EQ(op.WaitMS + op.RestMS + op.DelayMS, 0);
  EXPECT_EQ(op.PulseMS, 10);
  EXPECT_EQ(op.SigLevel, 1);
  EXPECT_EQ(op.AnsLevel, 0);
}

TEST_F(WireReviewTest, ClearRestoresEveryDefaultButSealsVconsAndPrintEntries) {
  TImportWire wire(true, false);
  // "1" sets the invert flags; every other identifier gets "7,5", which integer fields read as 7
  // and text fields keep verbatim.
  for (const auto& [name, unused] : ReadableDefaults())
    ASSERT_TRUE(wire.SetAsString(name, name.rfind("INV", 0) == 0 ? "1" : "7,5")) << name;
  for (const char* name : kWriteOnly) ASSERT_TRUE(wire.SetAsString(name, "3")) << name;
  wire.SourceRow = 4;
  wire.SetConnectorName("X");
  wire.SetConnectorPin("2");
  wire.SetUnifiedColor("RD");
  wire.FrontPartialStrip = 1;
  wire.WireOperator.Dist = 9;

  wire.Clear();
  for (const auto& [name, expected] : ReadableDefaults()) {
    // The TEXT, DIST and INV prefixes cover every print-entry identifier, TEXTOPT included, and
    // Clear leaves those entries alone.
    const bool printEntry =
        name.rfind("TEXT", 0) == 0 || name.rfind("DIST", 0) == 0 || name.rfind("INV", 0) == 0;
    if (printEntry) continue;  // the entries stay
    EXPECT_EQ(wire.AsString(name), expected) << name;
  }
  // The surviving entries keep what they were given: text "7,5", distance 7 and inverted "True".
  EXPECT_EQ(wire.AsString("TEXT2SIDE2"), "7,5");
  EXPECT_EQ(wire.AsString("DIST3SIDE1"), "7");
  EXPECT_EQ(wire.AsString("INVCONTINOUS"), "True");
  // Seal and vcon values survive Clear as well, while the write-only strip types, activity values
  // and bundle number are reset.
  EXPECT_EQ(wire.SealLeft(), "3");
  EXPECT_EQ(wire.SealRight(), "3");
  EXPECT_EQ(wire.VconLeft(), "3");
  EXPECT_EQ(wire.VconRight(), "3");
  EXPECT_EQ(wire.FrontStripType, 0);
  EXPECT_EQ(wire.RearStripType, 0);
  EXPECT_EQ(wire.PreActive, 0);
  EXPECT_EQ(wire.GetPostActive(), 0);
  EXPECT_EQ(wire.BuendelNr, 0);
  EXPECT_EQ(wire.ConnectorName(), "");
  EXPECT_EQ(wire.ConnectorPin(), "");
  EXPECT_EQ(wire.UnifiedColor(), "");
  EXPECT_EQ(wire.WireOperator.Dist, 0);
  // Not part of the reset.
  EXPECT_EQ(wire.SourceRow, 4);
  EXPECT_TRUE(wire.AllowZeroLength);
  EXPECT_FALSE(wire.AllowEmptyNumbers);
}

// ---------------------------------------------------------------------------
// Addressing: which value each identifier reaches

TEST_F(WireReviewTest, PrintEntryIdentifiersReachTheirEntry) {
  struct Case {
    const char* name;
    int entry;
    char kind;  // 'X' text, 'D' distance, 'I' inverted, 'O' options
  };
  // The SIDE1, SIDE2 and continuous forms address entries 0 to 2; the TEXT2 pair addresses 3 and 4
  // and the TEXT3 pair 5 and 6. Invert identifiers exist only for entries 0 to 2.
  const Case cases[] = {
      {"TEXTSIDE1", 0, 'X'},     {"TEXTSIDE2", 1, 'X'},    {"TEXTCONTINOUS", 2, 'X'},
      {"TEXT2SIDE1", 3, 'X'},    {"TEXT2SIDE2", 4, 'X'},   {"TEXT3SIDE1", 5, 'X'},
      {"TEXT3SIDE2", 6, 'X'},    {"DISTSIDE1", 0, 'D'},    {"DISTSIDE2", 1, 'D'},
      {"DISTCONTINOUS", 2, 'D'}, {"DIST2SIDE1", 3, 'D'},   {"DIST2SIDE2", 4, 'D'},
      {"DIST3SIDE1", 5, 'D'},    {"DIST3SIDE2", 6, 'D'},   {"INVSIDE1", 0, 'I'},
      {"INVSIDE2", 1, 'I'},      {"INVCONTINOUS", 2, 'I'}, {"TEXTOPT1", 0, 'O'},
      {"TEXTOPT2", 1, 'O'},      {"TEXTOPTC", 2, 'O'},     {"TEXT2OPT1", 3, 'O'},
      {"TEXT2OPT2", 4, 'O'},     {"TEXT3OPT1", 5, 'O'},    {"TEXT3OPT2", 6, 'O'},
  };
  // Text is kept verbatim, spaces included. " 25" becomes distance 25 and "J" sets the invert
  // flag. "T,F9,P4" sets the invert flag, font text "9" and print count 4.
  const char* values[] = {" X 1 ", " 25", "J", "T,F9,P4"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImportWire wire;
    const char* value = c.kind == 'X'   ? values[0]
                        : c.kind == 'D' ? values[1]
                        : c.kind == 'I' ? values[2]
                                        : values[3];
    ASSERT_TRUE(wire.SetAsString(c.name, value));
    // Setting entry n makes n + 1 slots, and the lower slots stay empty: FindPrintEntry gives
    // nullptr for them.
    ASSERT_EQ(wire.PrintEntryCount(), c.entry + 1);
    for (int i = 0; i < c.entry; ++i) EXPECT_EQ(wire.FindPrintEntry(i), nullptr) << i;
    const TRecWirePrinting& e = *wire.FindPrintEntry(c.entry);
    switch (c.kind) {
      case 'X':
        EXPECT_EQ(e.Text, " X 1 ");  // unchanged
        break;
      case 'D':
        EXPECT_EQ(e.Distance, 25);
        break;
      case 'I':
        EXPECT_TRUE(e.Inverted);
        break;
      case 'O':
        EXPECT_TRUE(e.Inverted);
        EXPECT_EQ(e.FontText, "9");
        EXPECT_EQ(e.PrintCount, 4);
        break;
    }
    // The accessors by index see the same entry.
    EXPECT_EQ(wire.GetText(c.entry), e.Text);
    EXPECT_EQ(wire.GetTextDistance(c.entry), e.Distance);
    EXPECT_EQ(wire.GetTextInverted(c.entry), e.Inverted);
  }
}

TEST_F(WireReviewTest, LayerAndSlitIdentifiersReachTheirValue) {
  struct Target {
    std::string name;
    // Layer 2 is the inner strip set by FRONTSTRIP and its kin, and 3 to 6 are the outer layers;
    // slit targets carry layer 0 so no layer getter matches them.
    int layer;  // 2..6, or 0 for a slit
    int kind;   // TLayerBase or TSlitValue
    int slit;
  };
  std::vector<Target> targets = {{"FRONTSTRIP", 2, lbFrontStrip, 0},
                                 {"FRONTHALFSTRIP", 2, lbFrontPulloff, 0},
                                 {"REARSTRIP", 2, lbRearStrip, 0},
                                 {"REARHALFSTRIP", 2, lbRearPulloff, 0}};
  const std::vector<std::string> layers = OuterLayerNames();
  // i / 4 picks layers 3 to 6, and i % 4 relies on the TLayerBase enumerators following the
  // OuterLayerNames order.
  for (size_t i = 0; i < layers.size(); ++i)
    targets.push_back({layers[i], 3 + static_cast<int>(i / 4),
                       // FRONTOUTERSTRIP, FRONTOUTERPULLOFF, REAROUTERSTRIP, REAROUTERPULLOFF
                       static_cast<int>(i % 4), 0});
  const std::vector<std::string> slits = SlitNames();
  // For example, i = 5 is FRONTSLITLENGTH2: kind 1, slit 2.
  for (size_t i = 0; i < slits.size(); ++i)
    targets.push_back({slits[i], 0, static_cast<int>(i % 4), 1 + static_cast<int>(i / 4)});

  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    TImportWire wire;
    // Identifiers are matched in any case. "2,5 mm" is read with the comma separator, and the unit
    // text is ignored, giving 2.5.
    ASSERT_TRUE(wire.SetAsString(LowerCase(t.name), "2,5 mm"));
    // Exactly this one value is set.
    for (int layer = 2; layer <= 6; ++layer) {
      EXPECT_EQ(wire.GetFrontStrip(layer), t.layer == layer && t.kind == lbFrontStrip ? 2.5 : 0);
      EXPECT_EQ(wire.GetFrontPulloff(layer),
                t.layer == layer && t.kind == lbFrontPulloff ? 2.5 : 0);
      EXPECT_EQ(wire.GetRearStrip(layer), t.layer == layer && t.kind == lbRearStrip ? 2.5 : 0);
      EXPECT_EQ(wire.GetRearPulloff(layer), t.layer == layer && t.kind == lbRearPulloff ? 2.5 : 0);
    }
    for (int slit = 1; slit <= 5; ++slit)
      for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(wire.GetSlitValue(static_cast<TSlitValue>(kind), slit),
                  t.slit == slit && t.kind == kind ? 2.5 : 0);
    EXPECT_EQ(wire.AsString(t.name), "2,5");
    // The count is the highest layer holding a value, and 2 when only the inner layer or a slit is
    // set.
    EXPECT_EQ(wire.UsedLayerCount(), t.layer == 0 ? 2 : t.layer);
  }
}

// ---------------------------------------------------------------------------
// Conversion rules per identifier family

TEST_F(WireReviewTest, IntegerRuleWithItsFallbacks) {
  struct Case {
    const char* name;
    const char* text;
    const char* readBack;  // after the previous value "8" (POSITIONNO: none)
  };
  // " +12 " is trimmed to 12, and "-3x" keeps its leading -3. "+ 3", "+-3" and "" have no digits
  // after the sign and keep 8. 2147483648 exceeds int32 and keeps 8, while -2147483648 fits. "1.5"
  // stops at the dot, giving 1.
  const Case cases[] = {
      // Trimmed identifiers: the value is trimmed first, the fallback is the current value.
      {"MULTIPLIER", " +12 ", "12"},
      {"MULTIPLIER", "-3x", "-3"},
      {"MULTIPLIER", "+ 3", "8"},
      {"MULTIPLIER", "+-3", "8"},
      {"MULTIPLIER", "", "8"},
      {"MULTIPLIER", "2147483648", "8"},
      {"MULTIPLIER", "-2147483648", "-2147483648"},
      {"LEADBATCH", "x5", "8"},
      {"LEADBATCH", "0", "0"},
      {"ACTUALCOUNT", "\t4\t", "4"},
      {"ACTUALBATCH", "1.5", "1"},
      {"DISTSIDE1", " -15 mm", "-15"},
      {"DIST2SIDE2", "mm", "8"},
      // POSITIONNO: not trimmed, fallback -1 whatever the value was.
      {"POSITIONNO", "x", "-1"},
      {"POSITIONNO", "\t5", "-1"},
      {"POSITIONNO", "5\t", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- \"" + c.text + "\"");
    TImportWire wire;
    // "8" is stored first so that each case shows whether the fallback keeps the current value.
    ASSERT_TRUE(wire.SetAsString(c.name, "8"));
    ASSERT_TRUE(wire.SetAsString(c.name, c.text));
    EXPECT_EQ(wire.AsString(c.name), c.readBack);
  }

  TImportWire wire;
  wire.SetAsString("PREACTIVE", "5");
  wire.SetAsString("PREACTIVE", " 7 ");
  EXPECT_EQ(wire.PreActive, 7);
  wire.SetAsString("PREACTIVE", "x");
  // "x" is not a number, so PreActive keeps its 7.
  EXPECT_EQ(wire.PreActive, 7);
  wire.SetAsString("POSTACTIVE", "255");
  EXPECT_EQ(wire.GetPostActive(), 255);
  // POSTACTIVE also sets the operator's Type.
  EXPECT_EQ(wire.WireOperator.Type, 255);
  wire.SetAsString("BUENDELNR", "-12");
  EXPECT_EQ(wire.BuendelNr, -12);
}

TEST_F(WireReviewTest, EveryStripRuleFieldRefusesEmptyTextWithoutEmptyNumbers) {
  std::vector<std::string> names = {"FRONTSTRIP",       "FRONTHALFSTRIP",    "REARSTRIP",
                                    "REARHALFSTRIP",    "FRONTPARTIALSTRIP", "FRONTPARTIALGAP",
                                    "REARPARTIALSTRIP", "REARPARTIALGAP"};
  for (const std::string& name : OuterLayerNames()) names.push_back(name);
  for (const std::string& name : SlitNames()) names.push_back(name);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Both flags are false: zero is not allowed and empty numbers are refused.
    TImportWire strict(false, false);
    strict.SetAsString(name, "3");
    try {
      // Empty text throws EFieldConvertError carrying kMsgMissingStripLength.
      strict.SetAsString(name, "");
      ADD_FAILURE() << "empty text accepted";
    } catch (const EFieldConvertError& e) {
      EXPECT_EQ(e.MessageNumber(), kMsgMissingStripLength);
      EXPECT_EQ(std::string(e.what()), "Missing value for stripping or pulloff length");
    }
    EXPECT_EQ(strict.AsString(name), "3");       // a refused text leaves the value
    // A single space is not empty; having no digits, it converts to 0.
    EXPECT_TRUE(strict.SetAsString(name, " "));  // not empty: no digits, 0
    EXPECT_EQ(strict.AsString(name), "0");

    // With AllowEmptyNumbers set, empty text is accepted and stored as 0.
    TImportWire lenient(false, true);
    lenient.SetAsString(name, "3");
    EXPECT_TRUE(lenient.SetAsString(name, ""));
    EXPECT_EQ(lenient.AsString(name), "0");
  }
}

TEST_F(WireReviewTest, LengthRule) {
  struct Case {
    const char* text;
    bool allowZero;
    bool refused;
    double stored;
  };
  // "1.234,5" gives 1234.5 and "ca 950 mm" skips its text to give 950. Negative lengths pass.
  // Results equal to zero (" ", "-0", "0,00") are refused unless zero is allowed, and a refused
  // text leaves CutLength at 77.
  const Case cases[] = {
      {"1.234,5", false, false, 1234.5},
      {"ca 950 mm", false, false, 950},
      {"-20", false, false, -20},
      {" ", false, true, 0},
      {"-0", false, true, 0},
      {"0,00", false, true, 0},
      {" ", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TImportWire wire(c.allowZero, true);
    wire.CutLength = 77;
    if (c.refused) {
      EXPECT_THROW(wire.SetAsString("CUTLENGTH", c.text), EFieldConvertError);
      EXPECT_EQ(wire.CutLength, 77);
    } else {
      EXPECT_TRUE(wire.SetAsString("CUTLENGTH", c.text));
      EXPECT_EQ(wire.CutLength, c.stored);
    }
  }
}

TEST_F(WireReviewTest, HundredthsFromTextAndBack) {
  struct Case {
    const char* text;
    int32_t hundredths;
    const char* readBack;
  };
  // Values are held as int32 hundredths. 0,125 and 0,625 are exact ties and go to the even
  // neighbour, 12 and 62. 0,006 rounds up to 1 and 0,0049 down to 0. Text without digits gives 0.
  const Case cases[] = {
      {"0,35", 35, "0,35"},    {"Q 2.5mm\xB2", 250, "2,50"},
      {"-0,35", -35, "-0,35"}, {"-0,125", -12, "-0,12"},  // ties to even on both sides of zero
      {"0,625", 62, "0,62"},   {"0,0049", 0, "0,00"},
      {"0,006", 1, "0,01"},    {"1234567,891", 123456789, "1234567,89"},
      {"mm", 0, "0,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TImportWire wire;
    ASSERT_TRUE(wire.SetAsString("DIAMETER", c.text));
    EXPECT_EQ(wire.Diameter.Value(), c.hundredths);
    EXPECT_EQ(wire.AsString("DIAMETER"), c.readBack);
    // AsNumber is the hundredths divided by 100.
    EXPECT_EQ(wire.Diameter.AsNumber(), c.hundredths / 100.0);
  }
  // With a dot separator, "0,5" still reads as 0.5, and the read-back uses the dot.
  FormatSettings().DecimalSeparator = '.';
  TImportWire wire;
  wire.SetAsString("CROSSSECTION", "0,5");
  EXPECT_EQ(wire.AsString("CROSSSECTION"), "0.50");
}

TEST_F(WireReviewTest, FloatsReadBackInGeneralFormWithTheProgramsSeparator) {
  TImportWire wire;
  wire.SetAsString("CUTLENGTH", "1234,56789012345678");
  // The general form keeps 15 significant digits, so 1234.56789012345678 reads back as
  // 1234,56789012346.
  EXPECT_EQ(wire.AsString("CUTLENGTH"), "1234,56789012346");
  wire.SetAsString("FRONTSTRIP", "0,1");
  EXPECT_EQ(wire.AsString("FRONTSTRIP"), "0,1");
  // The separator is applied when the text is read back, so the stored CUTLENGTH now comes out
  // with a dot.
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(wire.AsString("CUTLENGTH"), "1234.56789012346");
  wire.SetAsString("REARPARTIALGAP", "-2,25");
  EXPECT_EQ(wire.AsString("REARPARTIALGAP"), "-2.25");
}

// ---------------------------------------------------------------------------
// Operations

TEST(WireReview, DecideStripTypeBeyondTheListedCases) {
  struct Case {
    uint8_t type;
    double strip, pullOff;
    uint8_t result;
    double pullOffAfter, partialStrip, partialGap;
  };
  // Type 0 is derived from the lengths: a pull-off alone gives half. A strip of 50.5 gives
  // partial, with pull-off 15, partial strip 40 and gap 1. Given types 1 to 3 are kept, except
  // that type 1 with equal lengths becomes full.
  const Case cases[] = {
      {0, 0, 5, stHalf, 5, 0, 0},          // pull-off alone
      {0, 50.5, 0, stPartial, 15, 40, 1},  // just over 50 mm
      {0, 5, 2, stHalf, 2, 0, 0},
      {0, 6, 3, stHalf, 3, 0, 0},      // strip/2 given by the user stays half
      {3, 70, 0, stPartial, 0, 0, 0},  // a given type is not derived
      {2, 8, 4, stFull, 4, 0, 0},
      {1, 8, 4, stHalf, 4, 0, 0},
      {1, 0, 0, stFull, 0, 0, 0},  // equal lengths make a half strip full
  };
  for (const Case& c : cases) {
    TImportWire wire;
    double strip = c.strip, pullOff = c.pullOff, partial = 0, gap = 0;
    EXPECT_EQ(wire.DecideStripType(c.type, strip, pullOff, partial, gap), c.result)
        << int(c.type) << " " << c.strip << " " << c.pullOff;
    // The strip length is never changed; only the pull-off, partial strip and gap are written.
    EXPECT_EQ(strip, c.strip);
    EXPECT_EQ(pullOff, c.pullOffAfter);
    EXPECT_EQ(partial, c.partialStrip);
    EXPECT_EQ(gap, c.partialGap);
  }
}

TEST_F(WireReviewTest, AssignWireLeavesTheTargetsOwnUncopiedValues) {
  TImportWire source;
  source.SetAsString("LABEL", "from source");
  source.SetAsString("TEXTSIDE2", "S2");
  source.SourceRow = 3;

  TImportWire target(true, false);
  target.SourceRow = 9;
  target.SetCombine(0, "mine");
  target.SetConnectorPin("p");
  target.SetUnifiedColor("u");
  target.SetSealLeft("old seal");
  target.SetVconRight("old vcon");
  target.SetConnectorName("old name");
  target.WireOperator.SetName("own");
  target.WireOperator.PulseMS = 50;
  target.WireOperator.Type = 4;
  for (int i = 0; i < 6; ++i) target.SetText(i, "t" + std::to_string(i));

  target.AssignWire(source);
  EXPECT_EQ(target.Label(), "from source");
  // Copied even when the source's value is empty.
  EXPECT_EQ(target.SealLeft(), "");
  EXPECT_EQ(target.VconRight(), "");
  EXPECT_EQ(target.ConnectorName(), "");
  EXPECT_EQ(target.GetPostActive(), 0);
  // The print entries are the source's: two slots, the first a default entry.
  ASSERT_EQ(target.PrintEntryCount(), 2);
  EXPECT_EQ(target.FindPrintEntry(0)->Text, "");
  EXPECT_EQ(target.FindPrintEntry(0)->RepeatCount, 1);
  EXPECT_EQ(target.FindPrintEntry(1)->Text, "S2");
  // Not copied: the target keeps them.
  EXPECT_EQ(target.SourceRow, 9);
  EXPECT_EQ(target.Combine(0), "mine");
  EXPECT_EQ(target.ConnectorPin(), "p");
  EXPECT_EQ(target.UnifiedColor(), "u");
  EXPECT_TRUE(target.AllowZeroLength);
  EXPECT_FALSE(target.AllowEmptyNumbers);
  EXPECT_EQ(target.WireOperator.Name(), "own");
  EXPECT_EQ(target.WireOperator.PulseMS, 50);
}

TEST_F(WireReviewTest, MaterialNameAndHasPrintTexts) {
  struct Case {
    const char* type;
    const char* section;
    const char* color;
    const char* name;
  };
  // The cross-section always appears in two-decimal form. Type and color are joined with "_" only
  // when they are not empty, so an empty wire gives "0,00".
  const Case cases[] = {
      {"", "", "", "0,00"},
      {"FLRY", "", "", "FLRY_0,00"},
      {"", "1,5", "sw/rt", "1,50_sw/rt"},
      {"FLRY-B", "0,35", "GN", "FLRY-B_0,35_GN"},
  };
  for (const Case& c : cases) {
    TImportWire wire;
    wire.SetAsString("WIRETYPE", c.type);
    wire.SetAsString("CROSSSECTION", c.section);
    wire.SetAsString("COLOR", c.color);
    EXPECT_EQ(wire.GetMaterialName(), c.name);
  }

  TImportWire wire;
  wire.SetAsString("DIST2SIDE1", "5");
  wire.SetAsString("TEXTOPT2", "T");
  // The entries exist but hold no text, so there are no print texts yet.
  EXPECT_FALSE(wire.HasPrintTexts());  // entries without text
  wire.SetAsString("TEXT3SIDE2", "x");
  EXPECT_TRUE(wire.HasPrintTexts());
  // Export preparation fails while CutLength is 0 and passes once it is 1.
  EXPECT_FALSE(wire.PrepareForExport());  // no length
  wire.SetAsString("CUTLENGTH", "1");
  EXPECT_TRUE(wire.PrepareForExport());
}

// ---------------------------------------------------------------------------
// The wire list

TEST(WireListReview, TheBaseCatalogueInOrder) {
  struct Entry {
    const char* name;
    const char* caption;
    int highlight;
  };
  // 29 fixed entries, followed by 16 layer, 20 slit and 5 clipboard entries, make 70.
  std::vector<Entry> expected = {
      {"LABEL", "Label", 0},
      {"MATERIALARTIKELNO", "Material-Number", 1},
      {"WIRETYPE", "Wiretype", 0},
      {"CROSSSECTION", "Cross section", 0},
      {"DIAMETER", "Diameter", 0},
      {"COLOR", "Colour", 0},
      {"ARTICLENO", "Article number", 0},
      {"POSITIONNO", "Position-No.", 0},
      {"CUTLENGTH", "Length", 1},
      {"CONTACTRIGHT", "Crimp connector right", 0},
      {"CONTACTLEFT", "Crimp connector left", 0},
      {"FRONTSTRIP", "Front strip-length", 0},
      {"FRONTHALFSTRIP", "Front pulloff-length", 0},
      {"FRONTSTRIPSLIT", "Front strip with slit", 0},
      {"REARSTRIP", "Rear strip-length", 0},
      {"REARHALFSTRIP", "Rear pulloff-length", 0},
      {"REARSTRIPSLIT", "Rear strip with slit", 0},
      {"MULTIPLIER", "Number of pieces", 0},
      {"LEADBATCH", "Batch size", 0},
      {"TEXTSIDE1", "Text side 1 (right)", 1},
      {"TEXTSIDE2", "Text side 2 (left)", 2},
      {"TEXTCONTINOUS", "Text continuous", 0},
      {"DISTSIDE1", "Text distance side 1", 0},
      {"DISTSIDE2", "Text distance side 2", 0},
      {"DISTCONTINOUS", "Text distance continuous", 0},
      {"INVSIDE1", "Invert text side 1", 0},
      {"INVSIDE2", "Invert text side 2", 0},
      {"INVCONTINOUS", "Invert text continuous", 0},
      {"PRTFONTSETS", "font assignment", 0},
  };
  std::vector<std::string> names;  // keeps the built texts alive for the table
  // 36 texts are built, fewer than the 45 reserved, so push_back never reallocates and the c_str
  // pointers stored in expected stay valid.
  names.reserve(45);
  std::vector<std::string> captions;
  captions.reserve(45);
  for (int layer = 3; layer <= 6; ++layer) {
    const std::string suffix = layer == 3 ? "" : std::to_string(layer);
    // The catalogue orders each layer as front strip, rear strip, front pull-off, rear pull-off,
    // which differs from OuterLayerNames. The layer 3 caption reads, for example, "Layer 3 Front
    // strip-length".
    const std::pair<const char*, const char*> columns[] = {
        {"FRONTOUTERSTRIP", "Front strip-length"},
        {"REAROUTERSTRIP", "Rear strip-length"},
        {"FRONTOUTERPULLOFF", "Front pulloff-length"},
        {"REAROUTERPULLOFF", "Rear pulloff-length"}};
    for (const auto& [name, caption] : columns) {
      names.push_back(name + suffix);
      captions.push_back("Layer " + std::to_string(layer) + " " + caption);
      expected.push_back({names.back().c_str(), captions.back().c_str(), 0});
    }
  }
  for (int n = 1; n <= 5; ++n) {
    const std::pair<const char*, const char*> columns[] = {
        {"FRONTSLITDISTANCE", "Front slit distance"},
        {"FRONTSLITLENGTH", "Front slit length"},
        {"REARSLITDISTANCE", "Rear slit distance"},
        {"REARSLITLENGTH", "Rear slit length"}};
    for (const auto& [name, caption] : columns) {
      names.push_back(name + std::to_string(n));
      captions.push_back(caption + std::string(" ") + std::to_string(n));
      expected.push_back({names.back().c_str(), captions.back().c_str(), 0});
    }
  }
  const char* clipboard[][2] = {{"COMBINE00", "Clipboard-1"},
                                {"COMBINE01", "Clipboard-2"},
                                {"COMBINE02", "Clipboard-3"},
                                {"COMBINE03", "Clipboard-4"},
                                {"COMBINE04", "Clipboard-5"}};
  for (const auto& c : clipboard) expected.push_back({c[0], c[1], 0});
  ASSERT_EQ(expected.size(), 70u);

  TImportList list;
  ASSERT_EQ(list.FieldDefCount(), 70);
  for (int i = 0; i < 70; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(list.FieldDef(i).Name, expected[static_cast<size_t>(i)].name);
    EXPECT_EQ(list.FieldDef(i).DisplayName, expected[static_cast<size_t>(i)].caption);
    EXPECT_EQ(list.FieldDef(i).Highlight, expected[static_cast<size_t>(i)].highlight);
  }
  // A negative index throws std::out_of_range.
  EXPECT_THROW(list.FieldDef(-1), std::out_of_range);
}

TEST(WireListReview, HeaderDefaultsComeBackWithInitHeader) {
  TImportList list;
  list.NumInsulations = 3;
  list.OuterStripAndSlit = true;
  list.Sequence = 2;
  list.SetDesc("x");
  list.SetVersion("9");
  list.Total = 7;
  list.BatchSize = 7;
  list.Units = 1;
  list.Multiplier = 4;
  list.GlobalMultiplier = 2;
  list.SequentialStop = 1;
  list.InitHeader();
  EXPECT_EQ(list.NumInsulations, 1);
  EXPECT_FALSE(list.OuterStripAndSlit);
  EXPECT_EQ(list.Sequence, 0);
  // Desc is rebuilt from a fixed prefix followed by the same FormatDateTime call with the short
  // date format.
  EXPECT_EQ(list.Desc(), "red-erazedeve: " + FormatDateTime(FormatSettings().ShortDateFormat));
  EXPECT_EQ(list.Version(), "0.0");
  EXPECT_EQ(list.Total, 1);
  EXPECT_EQ(list.BatchSize, 1);
  EXPECT_EQ(list.Units, 0);
  EXPECT_EQ(list.Multiplier, 1);
  EXPECT_EQ(list.GlobalMultiplier, 0);
  EXPECT_EQ(list.SequentialStop, 0);
  EXPECT_EQ(list.ListIndex, 0);
  EXPECT_EQ(list.BaseName(), "");
}

TEST(WireListReview, SetListNameUpperCasesAndCuts) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc-1_x.y z", "ABC-1_X.Y Z"},
      {"Liste \xF6\xE9\xDF", "LISTE \xD6\xC9\xDF"},  // Windows-1252 letters too; ß has no capital
      {"", ""},
      {std::string(300, 'q'), std::string(255, 'Q')},
  };
  for (const auto& [name, stored] : cases) {
    TImportList list;
    list.SetListName(name);
    EXPECT_EQ(list.ListName(), stored);
  }
}

}  // namespace
}  // namespace hnx

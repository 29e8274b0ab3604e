/*
 * Tests the wire import model through its string interface, and the list that owns the wires. A
 * fixture sets the global number format to a comma decimal separator, so numeric read-backs such
 * as "0,35" can be predicted, and restores it afterwards. Table-driven tests write text with
 * SetAsString and read it back with GetAsString. They check EFieldConvertError message numbers and
 * confirm that a rejected value leaves its field as it was. Further tests cover strip-type
 * decisions, layer and slit index ranges, print entries created on demand, copying through Assign
 * and AssignWire, and TImportList's header, wire ownership, stable sort, field catalogue, lookups
 * and translated texts.
 */
#include "model/importwrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/hnx_crc.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/log_test_support.h"

namespace hnx {
namespace {

// Pins the program's number format to a German one.
class WireTest : public ::testing::Test {
 protected:
  // Saves the whole settings record before changing anything. TearDown can then copy it back in
  // one step, so a test that changes the separator itself (GetMaterialName) does not leak that
  // change into later tests.
  void SetUp() override {
    // FormatSettings() returns a mutable reference, because the next line changes it, so the copy
    // has to be taken before that change.
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = ',';
  }
  void TearDown() override { FormatSettings() = saved_; }

  // A full copy of the global settings for TearDown to restore.
  TFormatSettings saved_;
};

// ---------------------------------------------------------------------------
// SetAsString and GetAsString

struct FieldCase {
  // The field identifier. Identifiers are matched case-insensitively.
  const char* name;
  // The input text, including any surrounding spaces or units the parser has to cope with.
  const char* text;
  // The exact text GetAsString must produce for this field.
  const char* readBack;  // nullptr: GetAsString answers false (write-only)
  // An extra assertion for a value that GetAsString does not expose, or for the typed member or
  // accessor behind the identifier.
  std::function<void(const TImportWire&)> check = nullptr;
};

// Every case uses a fresh wire, so a fallback such as MULTIPLIER "x" reading back "1" shows the
// starting value of a new wire, not a value left by an earlier case.
TEST_F(WireTest, SetAsStringThenGetAsString) {
  // Fields parse in different ways. Plain texts (JOBNAME, WIRETYPE, COLOR) are trimmed, while
  // LABEL and MATERIALARTIKELNO keep their spaces and ARTICLENO is upper-cased. Decimals accept
  // '.' or ',' and skip leading non-numeric text ("qmm 1.5" gives "1,50", "L=12.5mm" gives
  // "12,5"). POSITIONNO takes only leading digits after an optional sign: "12abc" gives 12, while
  // " 12", "- 3" and an eleven-digit value read back -1.
  const FieldCase cases[] = {
      {"JOBNAME", "  Job 1\t", "Job 1"},
      {"label", " L1 ", " L1 "},  // names ignore case; LABEL is stored unchanged
      {"MATERIALARTIKELNO", " M-1 ", " M-1 "},
      {"WIRETYPE", " FLRY ", "FLRY"},
      {"CROSSSECTION", "0,35 mm\xB2", "0,35"},
      {"CROSSSECTION", "qmm 1.5", "1,50"},
      {"CROSSSECTION", "0.125", "0,12"},  // hundredths round half to even
      {"CROSSSECTION", "0.375", "0,38"},
      {"CROSSSECTION", "", "0,00"},
      {"Diameter", "2,4", "2,40"},
      {"COLOR", " rt ", "rt"},
      {"ARTICLENO", " ab-1 ", " AB-1 "},
      {"POSITIONNO", "12abc", "12"},
      {"POSITIONNO", " 12", "-1"},
      {"POSITIONNO", "abc", "-1"},
      {"POSITIONNO", "+7", "7"},
      {"POSITIONNO", "-3", "-3"},
      {"POSITIONNO", "- 3", "-1"},
      {"POSITIONNO", "99999999999", "-1"},
      {"CUTLENGTH", "1250,5", "1250,5"},
      {"cutlength", "L=12.5mm", "12,5"},
      {"CONTACTRIGHT", " C1 ", "C1"},
      {"CONTACTLEFT", " C2", "C2"},
      {"FRONTSTRIP", "5,5", "5,5"},
      {"FRONTSTRIP", "", "0"},
      {"FRONTSTRIP", "abc", "0"},
      {"FRONTHALFSTRIP", "2.5", "2,5"},
      {"REARSTRIP", "7", "7"},
      {"REARHALFSTRIP", "3", "3"},
      {"FRONTOUTERSTRIP", "3", "3",
       [](const TImportWire& w) { EXPECT_EQ(w.GetFrontStrip(3), 3); }},
      {"FRONTOUTERSTRIP4", "4", "4",
       [](const TImportWire& w) { EXPECT_EQ(w.GetFrontStrip(4), 4); }},
      {"REAROUTERPULLOFF6", "6,5", "6,5",
       [](const TImportWire& w) { EXPECT_EQ(w.GetRearPulloff(6), 6.5); }},
      {"FRONTSLITLENGTH5", "2", "2",
       [](const TImportWire& w) { EXPECT_EQ(w.GetSlitValue(svFrontLength, 5), 2); }},
      {"REARSLITDISTANCE1", "11", "11",
       [](const TImportWire& w) { EXPECT_EQ(w.GetSlitValue(svRearDistance, 1), 11); }},
      {"FRONTPARTIALSTRIP", "40", "40"},
      {"REARPARTIALGAP", "1", "1"},
      {"FRONTSTRIPTYPE", "3", nullptr,
       [](const TImportWire& w) { EXPECT_EQ(w.FrontStripType, 3); }},
      {"REARSTRIPTYPE", "x", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.RearStripType, 0); }},
      {"FRONTSTRIPSLIT", "Ja", nullptr,
       [](const TImportWire& w) { EXPECT_EQ(w.FrontStripType, stSlit); }},
      {"REARSTRIPSLIT", "nein", nullptr,
       [](const TImportWire& w) { EXPECT_EQ(w.RearStripType, stNone); }},
      {"MULTIPLIER", " 4 ", "4"},
      {"MULTIPLIER", "x", "1"},  // keeps the previous value
      {"LEADBATCH", " 10", "10"},
      {"ACTUALCOUNT", "5 pieces", "5"},
      {"ACTUALBATCH", "2", "2"},
      {"PREACTIVE", "2", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.PreActive, 2); }},
      {"PREACTIVE", "300", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.PreActive, 0); }},
      {"POSTACTIVE", " 3", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.GetPostActive(), 3); }},
      {"BUENDELNR", "17", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.BuendelNr, 17); }},
      {"SEALRIGHT", " S1 ", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.SealRight(), " S1 "); }},
      {"SEALLEFT", "S2", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.SealLeft(), "S2"); }},
      {"VCONRIGHT", "V1", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.VconRight(), "V1"); }},
      {"VCONLEFT", "V2", nullptr, [](const TImportWire& w) { EXPECT_EQ(w.VconLeft(), "V2"); }},
      {"TEXTSIDE1", " Hello ", " Hello "},
      {"TEXT3SIDE2", "X9", "X9",
       [](const TImportWire& w) { EXPECT_EQ(w.FindPrintEntry(piText3Side2)->Text, "X9"); }},
      {"DISTSIDE2", " 30", "30"},
      {"DISTCONTINOUS", "x", "0"},
      {"DIST3SIDE1", "-40mm", "-40"},
      {"INVSIDE1", "ja", "True"},
      {"INVCONTINOUS", "nein", "False"},
      {"TEXTOPT1", "t,p2", "T,P2"},
      {"TEXT3OPT2", "F5x5", "F5x5",
       [](const TImportWire& w) { EXPECT_EQ(w.FindPrintEntry(piText3Side2)->FontText, "5x5"); }},
      {"PRTFONTSETS", " K1", " K1"},
      {"COMBINE03", "part", "part",
       [](const TImportWire& w) { EXPECT_EQ(w.Combine(3), "part"); }},
  };
  // The cases share no state. Each gets its own wire and its own trace.
  for (const FieldCase& c : cases) {
    // Names the identifier and input in any failure message, because the table holds many entries
    // with the same identifier.
    SCOPED_TRACE(std::string(c.name) + " <- \"" + c.text + "\"");
    TImportWire wire;
    // ASSERT stops the test: an unknown identifier here would make every later check for this case
    // meaningless.
    ASSERT_TRUE(wire.SetAsString(c.name, c.text));
    // Starts with "stale" to prove that GetAsString overwrites the output even when it answers
    // false, because write-only fields expect "".
    std::string value = "stale";
    // GetAsString answers true only for readable fields. Write-only entries carry nullptr.
    EXPECT_EQ(wire.GetAsString(c.name, value), c.readBack != nullptr);
    EXPECT_EQ(value, c.readBack ? c.readBack : "");
    // Runs only for the cases that have an extra check.
    if (c.check) c.check(wire);
  }
}

// An invalid text keeps the value the wire already holds and does not reset it. "none" leaves
// Multiplier at 6, "-" leaves the side-1 distance at 25, and 999 is refused for POSTACTIVE, so 4
// stays. A false value for FRONTSTRIPSLIT does not clear an earlier slit type. Text options
// accumulate, so "T" and then "F7" read back as "T,F7".
TEST_F(WireTest, FallbacksUseTheCurrentValue) {
  TImportWire wire;
  wire.SetAsString("MULTIPLIER", "6");
  wire.SetAsString("MULTIPLIER", "none");
  EXPECT_EQ(wire.Multiplier, 6);
  wire.SetAsString("DISTSIDE1", "25");
  wire.SetAsString("DISTSIDE1", "-");
  EXPECT_EQ(wire.GetTextDistance(piSide1), 25);
  wire.SetAsString("POSTACTIVE", "4");
  wire.SetAsString("POSTACTIVE", "999");
  EXPECT_EQ(wire.GetPostActive(), 4);
  wire.SetAsString("FRONTSTRIPSLIT", "1");
  wire.SetAsString("FRONTSTRIPSLIT", "no");  // false leaves the type
  EXPECT_EQ(wire.FrontStripType, stSlit);
  wire.SetAsString("TEXTOPT2", "T");
  wire.SetAsString("TEXTOPT2", "F7");  // options are never reset
  EXPECT_EQ(wire.AsString("TEXTOPT2"), "T,F7");
}

// A table row for conversions that may throw.
struct ErrorCase {
  const char* name;
  const char* text;
  // Passed to the wire constructor. When false, an empty or zero cut length is refused.
  bool allowZeroLength;
  // Passed to the wire constructor. When false, an empty strip, pulloff, slit or partial field is
  // refused.
  bool allowEmptyNumbers;
  // 0 marks a general conversion error that has no specific message.
  int32_t messageNumber;  // of the conversion error; -1: no error, stored
  const char* message;    // expected text, or nullptr not to check it
};

// The empty, zero and unparsable CUTLENGTH rows all count as a missing length unless zero length
// is allowed. FRONTSTRIP "abc" is not empty, so it is stored as 0 even when empty numbers are
// refused. Values that do not fit 32 bits, and the 300-digit number, raise number 0.
TEST_F(WireTest, ConversionErrors) {
  // A 300-digit number, far beyond any integer range.
  const std::string longNumber(300, '1');
  const ErrorCase cases[] = {
      {"CUTLENGTH", "", false, true, kMsgMissingWireLength, "Missing value for field wire length"},
      {"cutLength", "0", false, true, kMsgMissingWireLength, nullptr},
      {"CUTLENGTH", "abc", false, true, kMsgMissingWireLength, nullptr},
      {"CUTLENGTH", "", true, true, -1, nullptr},
      {"CUTLENGTH", "0,0", true, false, -1, nullptr},
      {"FRONTSTRIP", "", true, false, kMsgMissingStripLength,
       "Missing value for stripping or pulloff length"},
      {"FRONTSTRIP", "abc", false, false, -1, nullptr},  // not empty: 0
      {"REAROUTERPULLOFF5", "", false, false, kMsgMissingStripLength, nullptr},
      {"FRONTSLITDISTANCE3", "", false, false, kMsgMissingStripLength, nullptr},
      {"FRONTPARTIALGAP", "", false, false, kMsgMissingStripLength, nullptr},
      {"FRONTSTRIP", "", false, true, -1, nullptr},
      {"BUENDELNR", "abc", false, true, 0, nullptr},
      {"BUENDELNR", "12x", false, true, 0, nullptr},
      {"CUTLENGTH", "99999999999", false, true, 0, nullptr},  // beyond 32 bits
      {"CROSSSECTION", "99999999999", false, true, 0, nullptr},
      {"FRONTSTRIP", longNumber.c_str(), false, true, 0, nullptr},
  };
  for (const ErrorCase& c : cases) {
    // Cuts the text to 20 characters, so the 300-digit case keeps its trace readable.
    SCOPED_TRACE(std::string(c.name) + " <- \"" + std::string(c.text).substr(0, 20) + "\"");
    // The constructor flags decide which empty or zero inputs count as errors.
    TImportWire wire(c.allowZeroLength, c.allowEmptyNumbers);
    // A negative number means this row must be stored without an exception.
    if (c.messageNumber < 0) {
      EXPECT_TRUE(wire.SetAsString(c.name, c.text));
      continue;
    }
    // Uses try/catch instead of EXPECT_THROW because the message number and text have to be
    // inspected.
    try {
      wire.SetAsString(c.name, c.text);
      // Reached only if SetAsString returned without throwing.
      ADD_FAILURE() << "no conversion error";
    } catch (const EFieldConvertError& e) {
      // Compares the message number carried by the exception with the one the row expects.
      EXPECT_EQ(e.MessageNumber(), c.messageNumber);
      if (c.message) {
        // The exact English text is compared only for the rows that give one.
        EXPECT_EQ(std::string(e.what()), c.message);
      }
      // Every conversion error carries some text, even where the exact wording is not compared.
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

// A thrown conversion leaves the stored value untouched: CutLength stays 100 and BuendelNr stays
// 3.
TEST_F(WireTest, ARejectedValueLeavesTheField) {
  TImportWire wire;
  wire.SetAsString("CUTLENGTH", "100");
  wire.SetAsString("BUENDELNR", "3");
  EXPECT_THROW(wire.SetAsString("CUTLENGTH", ""), EFieldConvertError);
  EXPECT_THROW(wire.SetAsString("BUENDELNR", "x"), EFieldConvertError);
  EXPECT_EQ(wire.CutLength, 100);
  EXPECT_EQ(wire.BuendelNr, 3);
}

// Layer names run from 4 to 6 only with a suffix, because layer 3 uses the bare name, so
// FRONTOUTERSTRIP3 is unknown, as is 7. Slits stop at 5, COMBINE stops at 04, and the empty name
// is unknown. Each lookup path must fail the same way.
TEST_F(WireTest, UnknownIdentifiers) {
  for (const char* name : {"FRONTOUTERSTRIP3", "FRONTOUTERSTRIP7", "FRONTSLITLENGTH6", "NOFIELD",
                           "", "TEXT4SIDE1", "INV2SIDE1", "COMBINE05"}) {
    SCOPED_TRACE(name);
    TImportWire wire;
    std::string value = "stale";
    EXPECT_EQ(wire.FieldIdOf(name), TFieldId::Unknown);
    EXPECT_FALSE(wire.SetAsString(name, "1"));
    EXPECT_FALSE(wire.GetAsString(name, value));
    // A failed read still clears the output.
    EXPECT_EQ(value, "");
  }
}

// Every id in the range [0, Count) has a non-empty name that maps back to the same id, in upper or
// lower case.
TEST_F(WireTest, FieldIdsAndNamesRoundTrip) {
  TImportWire wire;
  // The loop relies on the ids being contiguous from zero up to Count.
  for (int i = 0; i < static_cast<int>(TFieldId::Count); ++i) {
    const auto id = static_cast<TFieldId>(i);
    const std::string name(TImportWire::FieldName(id));
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(wire.FieldIdOf(name), id) << name;
    EXPECT_EQ(wire.FieldIdOf(LowerCase(name)), id) << name;
  }
  EXPECT_EQ(TImportWire::FieldName(TFieldId::Unknown), "");
  EXPECT_EQ(TImportWire::FieldName(TFieldId::FirstOuterLayer), "FRONTOUTERSTRIP");
  // Layer 3 uses the field name without a suffix. Other layers append their number.
  EXPECT_EQ(TImportWire::LayerFieldName("FRONTOUTERSTRIP", 3), "FRONTOUTERSTRIP");
  EXPECT_EQ(TImportWire::LayerFieldName("FRONTOUTERSTRIP", 4), "FRONTOUTERSTRIP4");
}

// A fixture that captures log output, read through Bodies().
class WireLogTest : public test::GlobalLogTest {};

// AsString returns "" both for write-only and for unknown identifiers, and logs both cases. LABEL
// is readable but empty, so it must log nothing.
TEST_F(WireLogTest, AsStringLogsUnknownAndWriteOnlyNames) {
  TImportWire wire;
  wire.SetAsString("SEALLEFT", "S");
  EXPECT_EQ(wire.AsString("SEALLEFT"), "");
  EXPECT_EQ(wire.AsString("LABEL"), "");
  EXPECT_EQ(wire.AsString("BOGUS"), "");
  const auto bodies = Bodies();
  int unknown = 0;
  for (const std::string& body : bodies) {
    if (body.find("Feldname unbekannt: SEALLEFT") != std::string::npos) ++unknown;
    if (body.find("Feldname unbekannt: BOGUS") != std::string::npos) ++unknown;
    EXPECT_EQ(body.find("Feldname unbekannt: LABEL"), std::string::npos);
  }
  // Exactly two matches: one log entry each for SEALLEFT and BOGUS.
  EXPECT_EQ(unknown, 2);
}

// StrToBool matches a fixed set of yes words in any letter case, but only as the whole string. A
// leading or trailing space, or "2", gives false. StrToStripType returns 0 for anything that is
// not a number from 0 to 255, so "256" gives 0.
TEST_F(WireTest, StrToBoolAndStripType) {
  for (const char* yes : {"TRUE", "wahr", "Yes", "ja", "y", "J", "1"})
    EXPECT_TRUE(TImportWire::StrToBool(yes)) << yes;
  for (const char* no : {"", "0", "nein", " ja", "true ", "2", "X"})
    EXPECT_FALSE(TImportWire::StrToBool(no)) << no;
  TImportWire wire;
  EXPECT_EQ(wire.StrToStripType("7"), 7);
  EXPECT_EQ(wire.StrToStripType("abc"), 0);
  EXPECT_EQ(wire.StrToStripType("256"), 0);
}

// ---------------------------------------------------------------------------
// Operations

TEST(TImportWire, DecideStripType) {
  // The input type and lengths, then the expected type and the four values written back.
  struct Case {
    uint8_t type;
    double strip, pullOff;
    uint8_t result;
    double stripAfter, pullOffAfter, partialStrip, partialGap;
  };
  const Case cases[] = {
      {0, 60, 0, stPartial, 60, 15, 40, 1},
      {0, 8, 0, stHalf, 8, 4, 0, 0},
      {0, 8, 8, stFull, 8, 8, 0, 0},
      {0, 0, 0, stNone, 0, 0, 0, 0},
      {0, 50, 0, stHalf, 50, 25, 0, 0},
      {0, 10, 4, stHalf, 10, 4, 0, 0},
      {1, 6, 6, stFull, 6, 6, 0, 0},  // a given half strip with equal lengths
      {5, 6, 6, 5, 6, 6, 0, 0},       // other types stay
  };
  for (const Case& c : cases) {
    TImportWire wire;
    // Locals passed by reference, because the method rewrites strip, pulloff, partial and gap in
    // place.
    double strip = c.strip, pullOff = c.pullOff, partial = 0, gap = 0;
    EXPECT_EQ(wire.DecideStripType(c.type, strip, pullOff, partial, gap), c.result)
        << int(c.type) << " " << c.strip << " " << c.pullOff;
    EXPECT_EQ(strip, c.stripAfter);
    EXPECT_EQ(pullOff, c.pullOffAfter);
    EXPECT_EQ(partial, c.partialStrip);
    EXPECT_EQ(gap, c.partialGap);
  }

  // The member wrappers apply the same rules to the layer 2 values and store the results in the
  // wire's own type, pulloff and partial fields.
  TImportWire wire;
  wire.SetFrontStrip(2, 60);
  wire.SetRearStrip(2, 8);
  wire.DecideFrontStripType();
  wire.DecideRearStripType();
  EXPECT_EQ(wire.FrontStripType, stPartial);
  EXPECT_EQ(wire.GetFrontPulloff(2), 15);
  EXPECT_EQ(wire.FrontPartialStrip, 40);
  EXPECT_EQ(wire.FrontPartialGap, 1);
  EXPECT_EQ(wire.RearStripType, stHalf);
  EXPECT_EQ(wire.GetRearPulloff(2), 4);
}

// The material name joins wire type, cross section with two decimals, and colour using
// underscores. An empty wire type or colour is left out, as "0,00_rt" and "FLRY_0,35" show.
TEST_F(WireTest, GetMaterialName) {
  TImportWire colourOnly;
  colourOnly.SetColor("rt");
  EXPECT_EQ(colourOnly.GetMaterialName(), "0,00_rt");
  TImportWire typed;
  typed.SetWireType("FLRY");
  typed.SetAsString("CROSSSECTION", "0.35");
  EXPECT_EQ(typed.GetMaterialName(), "FLRY_0,35");
  typed.SetColor("sw");
  EXPECT_EQ(typed.GetMaterialName(), "FLRY_0,35_sw");
  // The name is formatted at call time, so changing the global separator changes the result.
  // TearDown restores the separator.
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(typed.GetMaterialName(), "FLRY_0.35_sw");
}

// UsedLayerCount reports the highest layer that holds a non-zero value, where a slit value counts
// as layer 2. Layers 3 and 6 set give 6, and setting a value back to 0 drops it again.
TEST(TImportWire, UsedLayerCount) {
  struct Case {
    std::function<void(TImportWire&)> fill;
    int expected;
  };
  const Case cases[] = {
      {[](TImportWire&) {}, 0},
      {[](TImportWire& w) { w.SetRearPulloff(2, 1); }, 2},
      {[](TImportWire& w) { w.SetSlitValue(svRearLength, 5, 1); }, 2},
      {[](TImportWire& w) { w.SetFrontStrip(4, 1); }, 4},
      {[](TImportWire& w) {
         w.SetFrontStrip(3, 1);
         w.SetRearPulloff(6, 2);
       },
       6},
      {[](TImportWire& w) {
         w.SetFrontStrip(5, 1);
         w.SetFrontStrip(5, 0);
       },
       0},
  };
  // Uses an index rather than a range loop, so a failure names the case.
  for (size_t i = 0; i < std::size(cases); ++i) {
    TImportWire wire;
    cases[i].fill(wire);
    EXPECT_EQ(wire.UsedLayerCount(), cases[i].expected) << "case " << i;
  }
}

// Valid layers are 2 to 6, valid slits 1 to 5, and a negative print index is refused. Each throws
// std::out_of_range, and the message ends with the rejected number.
TEST(TImportWire, LayerAndSlitIndexesOutsideTheirRangeThrow) {
  TImportWire wire;
  try {
    wire.GetFrontStrip(1);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(std::string(e.what()),
              "Schichtnummerierung au\xDF" "erhalb des g\xFCltigen Bereichs: 1\rProgrammfehler!");
  }
  EXPECT_THROW(wire.SetRearPulloff(7, 1), std::out_of_range);
  try {
    wire.SetSlitValue(svFrontDistance, 6, 1);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(std::string(e.what()),
              "Schlitznummerierung au\xDF" "erhalb des g\xFCltigen Bereichs: 6\rProgrammfehler!");
  }
  EXPECT_THROW(wire.GetSlitValue(svRearLength, 0), std::out_of_range);
  EXPECT_THROW(wire.GetPrintEntry(-1), std::out_of_range);
}

// LABEL, print texts and the connector name are cut to 255 characters. JOBNAME is a plain text and
// keeps all 300.
TEST(TImportWire, ShortTextsAreCutAt255) {
  TImportWire wire;
  const std::string long300(300, 'a');
  wire.SetAsString("LABEL", long300);
  wire.SetAsString("TEXTSIDE1", long300);
  wire.SetAsString("JOBNAME", long300);  // a text, not a short text
  wire.SetConnectorName(long300);
  EXPECT_EQ(wire.Label().size(), 255u);
  EXPECT_EQ(wire.AsString("TEXTSIDE1").size(), 255u);
  EXPECT_EQ(wire.JobName().size(), 300u);
  EXPECT_EQ(wire.ConnectorName().size(), 255u);
}

// Reading a print field creates no entry. Setting one grows the list far enough to reach
// piText2Side1 (4 slots here) but leaves lower slots null. An entry without text does not count
// for HasPrintTexts. GetPrintEntry fills an empty slot with defaults.
TEST(TImportWire, PrintEntriesAreCreatedOnFirstAccess) {
  TImportWire wire;
  std::string value;
  EXPECT_TRUE(wire.GetAsString("TEXT3SIDE2", value));
  EXPECT_EQ(wire.PrintEntryCount(), 0);  // reading creates nothing
  EXPECT_FALSE(wire.HasPrintTexts());
  wire.SetTextInverted(piText2Side1, true);
  EXPECT_EQ(wire.PrintEntryCount(), 4);
  EXPECT_EQ(wire.FindPrintEntry(piSide1), nullptr);
  EXPECT_FALSE(wire.HasPrintTexts());
  wire.SetText(piContinuous, "C");
  EXPECT_TRUE(wire.HasPrintTexts());
  EXPECT_EQ(wire.GetText(piContinuous), "C");
  EXPECT_EQ(wire.GetPrintEntry(piSide1).RepeatCount, 1);  // created with defaults

  // The stripping setters write the side text distance, then the layer 2 strip and pulloff: 20, 5
  // and 2.5 for the front, and -30, 6 and 3 for the rear.
  wire.SetFrontStripping(20, 5, 2.5);
  wire.SetRearStripping(-30, 6, 3);
  EXPECT_EQ(wire.GetTextDistance(piSide1), 20);
  EXPECT_EQ(wire.GetTextDistance(piSide2), -30);
  EXPECT_EQ(wire.GetFrontPulloff(2), 2.5);
  EXPECT_EQ(wire.GetRearStrip(2), 6);
}

// Clear resets Owner, lengths, layers, the clipboard fields, LeadBatch (to -1) and the operator
// (to name "generic", PulseMS 10). Seals, vcons and print entries survive.
TEST(TImportWire, ClearKeepsSealsVconsAndPrintEntries) {
  TImportWire wire;
  // The cast pointer is only compared here, to show that Clear resets Owner to null.
  wire.Owner = reinterpret_cast<TImportList*>(&wire);
  wire.SetAsString("SEALLEFT", "S");
  wire.SetAsString("VCONRIGHT", "V");
  wire.SetAsString("TEXTSIDE1", "T");
  wire.SetAsString("CUTLENGTH", "100");
  wire.SetAsString("REAROUTERSTRIP5", "2");
  wire.SetAsString("COMBINE00", "c");
  wire.SetAsString("LEADBATCH", "9");
  wire.WireOperator.SetName("marker");
  wire.WireOperator.PulseMS = 99;
  wire.Clear();
  EXPECT_EQ(wire.Owner, nullptr);
  EXPECT_EQ(wire.SealLeft(), "S");
  EXPECT_EQ(wire.VconRight(), "V");
  EXPECT_EQ(wire.AsString("TEXTSIDE1"), "T");
  EXPECT_EQ(wire.CutLength, 0);
  EXPECT_EQ(wire.GetRearStrip(5), 0);
  EXPECT_EQ(wire.Combine(0), "");
  EXPECT_EQ(wire.LeadBatch, -1);
  EXPECT_EQ(wire.WireOperator.Name(), "generic");
  EXPECT_EQ(wire.WireOperator.PulseMS, 10);
}

// A wire with every value set, for the copy tests.
void Fill(TImportWire& w) {
  const char* values[][2] = {
      {"JOBNAME", "J"},          {"LABEL", "L"},           {"MATERIALARTIKELNO", "M1"},
      {"WIRETYPE", "FLRY"},      {"CROSSSECTION", "0,5"},  {"DIAMETER", "1,7"},
      {"COLOR", "rt"},           {"ARTICLENO", "A1"},      {"POSITIONNO", "7"},
      {"CUTLENGTH", "1000"},     {"CONTACTRIGHT", "CR"},   {"CONTACTLEFT", "CL"},
      {"SEALRIGHT", "SR"},       {"SEALLEFT", "SL"},       {"VCONRIGHT", "VR"},
      {"VCONLEFT", "VL"},        {"FRONTSTRIP", "5"},      {"FRONTHALFSTRIP", "2"},
      {"REARSTRIP", "6"},        {"REARHALFSTRIP", "3"},   {"FRONTOUTERSTRIP", "8"},
      {"REAROUTERPULLOFF6", "9"}, {"FRONTSLITLENGTH2", "4"}, {"REARSLITDISTANCE5", "1"},
      {"FRONTSTRIPTYPE", "2"},   {"REARSTRIPTYPE", "3"},   {"FRONTPARTIALSTRIP", "40"},
      {"FRONTPARTIALGAP", "1"},  {"REARPARTIALSTRIP", "30"}, {"REARPARTIALGAP", "2"},
      {"MULTIPLIER", "3"},       {"LEADBATCH", "50"},      {"ACTUALCOUNT", "4"},
      {"ACTUALBATCH", "1"},      {"PREACTIVE", "2"},       {"POSTACTIVE", "6"},
      {"BUENDELNR", "11"},       {"TEXTSIDE1", "T1"},      {"DISTSIDE1", "20"},
      {"INVSIDE1", "1"},         {"TEXTOPT1", "F5x5,P2"},  {"TEXT3SIDE2", "T7"},
      {"PRTFONTSETS", "K"},      {"COMBINE00", "c0"},      {"COMBINE04", "c4"},
  };
  // ASSERT_TRUE inside a void helper returns only from Fill. The calling test keeps running.
  for (const auto& v : values) ASSERT_TRUE(w.SetAsString(v[0], v[1])) << v[0];
  w.SourceRow = 12;
  w.SetConnectorName("X1");
  w.SetConnectorPin("3");
  w.SetUnifiedColor("RD");
  w.WireOperator.SetName("op");
  w.WireOperator.Dist = 44;
}

// AssignWire copies every readable identifier except the COMBINE clipboard, plus Owner, strip
// types, activation values, bundle number, seals, vcons, connector name and print entries. The
// source was built with flags (true, false), but the copy keeps its own defaults, and SourceRow,
// connector pin, unified colour and operator keep theirs too.
TEST_F(WireTest, AssignWireCopiesTheListedValues) {
  TImportList list;
  TImportWire source(true, false);
  Fill(source);
  source.Owner = &list;
  TImportWire copy;
  copy.AssignWire(source);

  // Every readable identifier of the base wire reads the same, except the scratch values.
  for (int i = 0; i < static_cast<int>(TFieldId::Count); ++i) {
    const auto id = static_cast<TFieldId>(i);
    // This skip relies on the COMBINE ids forming one contiguous block.
    if (id >= TFieldId::COMBINE00 && id <= TFieldId::COMBINE04) continue;
    std::string a, b;
    // The answer and the text must both match, so write-only fields compare false with false.
    EXPECT_EQ(source.GetAsString(id, a), copy.GetAsString(id, b));
    EXPECT_EQ(a, b) << TImportWire::FieldName(id);
  }
  EXPECT_EQ(copy.Owner, &list);
  EXPECT_EQ(copy.FrontStripType, 2);
  EXPECT_EQ(copy.RearStripType, 3);
  EXPECT_EQ(copy.PreActive, 2);
  EXPECT_EQ(copy.GetPostActive(), 6);
  EXPECT_EQ(copy.BuendelNr, 11);
  EXPECT_EQ(copy.SealLeft(), "SL");
  EXPECT_EQ(copy.VconRight(), "VR");
  EXPECT_EQ(copy.ConnectorName(), "X1");
  EXPECT_EQ(copy.PrintEntryCount(), source.PrintEntryCount());
  // Not copied.
  EXPECT_EQ(copy.SourceRow, -1);
  EXPECT_EQ(copy.ConnectorPin(), "");
  EXPECT_EQ(copy.UnifiedColor(), "");
  EXPECT_EQ(copy.Combine(0), "");
  EXPECT_EQ(copy.Combine(4), "");
  EXPECT_FALSE(copy.AllowZeroLength);
  EXPECT_TRUE(copy.AllowEmptyNumbers);
  EXPECT_EQ(copy.WireOperator.Name(), "generic");
  EXPECT_EQ(copy.WireOperator.Dist, 0);
}

// Assign makes a deep copy. Print entries are distinct objects, null source slots become default
// entries, and the target's own entries are dropped first.
TEST_F(WireTest, ACopiedWireSharesNothingWithItsSource) {
  auto source = std::make_unique<TImportWire>();
  Fill(*source);
  TImportWire copy;
  // An entry the copy owns before Assign must be gone afterwards.
  copy.SetAsString("TEXTCONTINOUS", "old");  // replaced by the source's entries
  copy.Assign(*source);

  for (int i = 0; i < copy.PrintEntryCount(); ++i) {
    ASSERT_NE(copy.FindPrintEntry(i), nullptr) << i;  // empty source slots become defaults
    EXPECT_NE(copy.FindPrintEntry(i), source->FindPrintEntry(i));
  }
  EXPECT_EQ(copy.AsString("TEXTCONTINOUS"), "");

  // Change everything in the source, then free it: the copy keeps its values.
  Fill(*source);
  source->SetAsString("TEXTSIDE1", "changed");
  source->GetPrintEntry(piSide1).FontText = "9";
  source->SetFrontStrip(3, 99);
  source->SetSlitValue(svFrontLength, 2, 99);
  source->SetLabel("changed");
  source.reset();

  EXPECT_EQ(copy.AsString("TEXTSIDE1"), "T1");
  // The copy keeps the option string it read at copy time, although the source's font text was
  // changed afterwards.
  EXPECT_EQ(copy.AsString("TEXTOPT1"), "T,F5x5,P2");
  EXPECT_EQ(copy.GetFrontStrip(3), 8);
  EXPECT_EQ(copy.GetSlitValue(svFrontLength, 2), 4);
  EXPECT_EQ(copy.Label(), "L");

  // And the other way round: changing the copy leaves a second copy alone.
  TImportWire second;
  // A second level of copying, to check independence in the other direction.
  second.Assign(copy);
  copy.SetFrontStrip(4, 1);
  copy.GetPrintEntry(piText3Side2).Text = "x";
  EXPECT_EQ(second.GetFrontStrip(4), 0);
  EXPECT_EQ(second.AsString("TEXT3SIDE2"), "T7");

  // Assigning a wire to itself keeps it as it is.
  second.Assign(second);
  EXPECT_EQ(second.AsString("TEXT3SIDE2"), "T7");
  EXPECT_EQ(second.GetFrontStrip(3), 8);
}

// CompareMaterial orders by wire type (case-sensitive, bytewise), then cross section, then colour,
// and returns -1, 0 or 1. CompareMaterialNumber compares non-empty material numbers first and
// falls back to the material order when they are equal or empty. A byte above the ASCII range
// sorts after 'z'.
TEST(TImportWire, ComparersOrderByMaterial) {
  // Builds a wire with the four values the comparers read. The cross section is set as a raw
  // value.
  auto make = [](const char* type, int32_t cs, const char* color, const char* number) {
    auto w = std::make_unique<TImportWire>();
    w->SetWireType(type);
    w->CrossSection.SetValue(cs);
    w->SetColor(color);
    w->SetMaterialNumber(number);
    return w;
  };
  struct Case {
    std::unique_ptr<TImportWire> a, b;
    int material, materialNumber;
  };
  Case cases[] = {
      {make("FLRY", 35, "rt", ""), make("FLRY", 35, "rt", ""), 0, 0},
      {make("FLRY", 35, "rt", ""), make("FLRY", 50, "rt", ""), -1, -1},
      {make("FLRY", 50, "rt", ""), make("FLRY", 35, "sw", ""), 1, 1},
      {make("A", 99, "z", ""), make("B", 1, "a", ""), -1, -1},
      {make("b", 1, "a", ""), make("B", 1, "a", ""), 1, 1},  // case-sensitive
      {make("FLRY", 35, "rt", ""), make("FLRY", 35, "sw", ""), -1, -1},
      {make("FLRY", 35, "rt", "M2"), make("FLRY", 50, "sw", "M1"), -1, 1},
      {make("FLRY", 35, "rt", "M1"), make("FLRY", 50, "sw", "M1"), -1, 0},  // equal numbers
      {make("FLRY", 35, "rt", "\xE4"), make("FLRY", 35, "rt", "z"), 0, 1},  // bytes unsigned
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CompareMaterial(cases[i].a.get(), cases[i].b.get()), cases[i].material) << i;
    EXPECT_EQ(CompareMaterialNumber(cases[i].a.get(), cases[i].b.get()), cases[i].materialNumber)
        << i;
  }
  TImportWire w;
  // A wire compares greater than a null pointer.
  EXPECT_EQ(CompareMaterial(&w, nullptr), 1);
  EXPECT_EQ(CompareMaterialNumber(&w, nullptr), 1);
}

// ---------------------------------------------------------------------------
// TImportList

TEST(TImportList, HeaderDefaultsAndListName) {
  // A new list has fixed header defaults. Its description is a fixed prefix plus today's date in
  // the short date format, and its counters start at 1.
  TImportList list;
  EXPECT_EQ(list.ListName(), "-TEST-");
  EXPECT_EQ(list.Version(), "0.0");
  EXPECT_EQ(list.Desc().rfind("red-erazedeve: ", 0), 0u);
  EXPECT_EQ(list.Desc(), "red-erazedeve: " + FormatDateTime(FormatSettings().ShortDateFormat));
  EXPECT_EQ(list.NumInsulations, 1);
  EXPECT_EQ(list.Total, 1);
  EXPECT_EQ(list.BatchSize, 1);
  EXPECT_EQ(list.Multiplier, 1);
  EXPECT_EQ(list.ExportPlugin, nullptr);

  // SetListName upper-cases the name, including bytes outside ASCII.
  list.SetListName("job-12_a\xE4.x");
  EXPECT_EQ(list.ListName(), "JOB-12_A\xC4.X");  // the list name becomes a file name
}

// AssignProperties copies every header field, including the plugin pointer and ListIndex, but no
// wires. ListName arrives upper-cased, while BaseName keeps its case.
TEST(TImportList, AssignPropertiesCopiesTheHeaderButNoWires) {
  TImportList source;
  source.SetDesc("d");
  source.SetVersion("2.0");
  source.Total = 5;
  source.BatchSize = 2;
  source.Units = 1;
  source.Sequence = 1;
  source.NumInsulations = 3;
  source.OuterStripAndSlit = true;
  source.Multiplier = 2;
  source.GlobalMultiplier = 4;
  source.SequentialStop = 1;
  source.SetListName("name");
  source.SetBaseName("base");
  source.ListIndex = 3;
  // This pointer is only compared, never used as a plugin here.
  source.ExportPlugin = reinterpret_cast<TExportPlugin*>(&source);
  source.AddWire(std::make_unique<TImportWire>());
  TImportList target;
  target.AssignProperties(source);
  EXPECT_EQ(target.Desc(), "d");
  EXPECT_EQ(target.Version(), "2.0");
  EXPECT_EQ(target.Total, 5);
  EXPECT_EQ(target.BatchSize, 2);
  EXPECT_EQ(target.Units, 1);
  EXPECT_EQ(target.Sequence, 1);
  EXPECT_EQ(target.NumInsulations, 3);
  EXPECT_TRUE(target.OuterStripAndSlit);
  EXPECT_EQ(target.Multiplier, 2);
  EXPECT_EQ(target.GlobalMultiplier, 4);
  EXPECT_EQ(target.SequentialStop, 1);
  EXPECT_EQ(target.ListName(), "NAME");
  EXPECT_EQ(target.BaseName(), "base");
  EXPECT_EQ(target.ListIndex, 3);
  EXPECT_EQ(target.ExportPlugin, source.ExportPlugin);
  EXPECT_EQ(target.Count(), 0);
}

// NewWire passes its flags to the wire. AddWire returns the new index and sets Owner. Extract
// hands ownership to the caller, and the receiving list becomes Owner. ExtractAll empties the list
// and clears each Owner.
TEST(TImportList, WiresMoveBetweenLists) {
  TImportList a, b;
  auto wire = a.NewWire(true, false);
  EXPECT_TRUE(wire->AllowZeroLength);
  EXPECT_FALSE(wire->AllowEmptyNumbers);
  TImportWire* raw = wire.get();
  EXPECT_EQ(a.AddWire(std::move(wire)), 0);
  EXPECT_EQ(raw->Owner, &a);
  a.AddWire(std::make_unique<TImportWire>());
  b.AddWire(a.Extract(0));
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(b.Items(0), raw);
  EXPECT_EQ(raw->Owner, &b);
  EXPECT_EQ(b.IndexOf(raw), 0);
  // After the extract only index 0 is left, so index 1 is out of range.
  EXPECT_THROW(a.Items(1), std::out_of_range);
  EXPECT_THROW(a.AddWire(nullptr), std::invalid_argument);

  auto all = b.ExtractAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->Owner, nullptr);
  EXPECT_TRUE(b.Empty());
}

// Sort is stable: equal types keep insertion order, so A1 comes before A3. DeleteRange(start,
// count) removes and frees wires. With 3 left, starting at 2 and removing 2 is out of range.
TEST(TImportList, SortIsStableAndDeleteRangeFrees) {
  TImportList list;
  const char* types[] = {"B", "A", "B", "A", "C"};
  for (int i = 0; i < 5; ++i) {
    auto w = std::make_unique<TImportWire>();
    w->SetWireType(types[i]);
    w->PositionNo = i;
    list.AddWire(std::move(w));
  }
  list.Sort(CompareMaterial);
  std::string order;
  for (const auto& w : list) order += w->WireType() + std::to_string(w->PositionNo);
  EXPECT_EQ(order, "A1A3B0B2C4");
  list.DeleteRange(0, 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0)->PositionNo, 0);
  EXPECT_THROW(list.DeleteRange(2, 2), std::out_of_range);
}

// The base list holds no default wire, so both accessors throw std::runtime_error with a fixed
// text.
TEST(TImportList, DefaultWireIsMissingInTheBaseClass) {
  TImportList list;
  try {
    list.GetDefaultWire();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "FDefaultWire = NIL in TImportList.GetDefaultWire\r-->hnx anrufen");
  }
  try {
    list.SetDefaultWire(TImportWire());
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "FDefaultWire = NIL in TImportList.SetDefaultWire:\r-->hnx anrufen");
  }
}

// A machine list with a default wire and a field of its own.
class TMachineList : public TImportList {
 public:
  TMachineList() { FDefaultWire = std::make_unique<TImportWire>(); }
  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override {
    auto wire = std::make_unique<TImportWire>(allowZeroLength, allowEmptyNumbers);
    // Assign copies the default's values, and the new wire keeps the flags it was constructed
    // with.
    wire->Assign(GetDefaultWire());
    return wire;
  }

 protected:
  void BuildFieldDefs(std::vector<TMyFieldDef>& defs) const override {
    // Calls the base first, so the 70 base definitions keep indexes 0 to 69 and the new field
    // lands at 70.
    TImportList::BuildFieldDefs(defs);
    defs.push_back({"MACHINEFIELD", "Machine field", 0});
  }
};

TEST(TImportList, MachineListsCopyTheirDefaultWire) {
  TMachineList list;
  TImportWire pattern;
  pattern.SetAsString("FRONTSTRIP", "4");
  pattern.SetAsString("TEXTSIDE2", "P");
  // SetDefaultWire stores a copy, so changing the pattern to 9 afterwards does not reach new
  // wires.
  list.SetDefaultWire(pattern);
  pattern.SetAsString("FRONTSTRIP", "9");  // the list holds its own copy
  auto wire = list.NewWire(false, true);
  EXPECT_EQ(wire->GetFrontStrip(2), 4);
  EXPECT_EQ(wire->AsString("TEXTSIDE2"), "P");
  EXPECT_EQ(list.FieldDefCount(), 71);
  EXPECT_EQ(list.FieldDef(70).Name, "MACHINEFIELD");
}

// The base catalogue holds 70 definitions in a fixed order, each with a name, a caption and a
// highlight level of 0, 1 or 2. Layer 3 names carry no suffix.
TEST(TImportList, FieldCatalogue) {
  TImportList list;
  ASSERT_EQ(list.FieldDefCount(), 70);
  struct Entry {
    int index;
    const char* name;
    const char* caption;
    int highlight;
  };
  const Entry entries[] = {
      {0, "LABEL", "Label", 0},
      {1, "MATERIALARTIKELNO", "Material-Number", 1},
      {8, "CUTLENGTH", "Length", 1},
      {13, "FRONTSTRIPSLIT", "Front strip with slit", 0},
      {19, "TEXTSIDE1", "Text side 1 (right)", 1},
      {20, "TEXTSIDE2", "Text side 2 (left)", 2},
      {28, "PRTFONTSETS", "font assignment", 0},
      {29, "FRONTOUTERSTRIP", "Layer 3 Front strip-length", 0},
      {30, "REAROUTERSTRIP", "Layer 3 Rear strip-length", 0},
      {31, "FRONTOUTERPULLOFF", "Layer 3 Front pulloff-length", 0},
      {32, "REAROUTERPULLOFF", "Layer 3 Rear pulloff-length", 0},
      {33, "FRONTOUTERSTRIP4", "Layer 4 Front strip-length", 0},
      {44, "REAROUTERPULLOFF6", "Layer 6 Rear pulloff-length", 0},
      {45, "FRONTSLITDISTANCE1", "Front slit distance 1", 0},
      {48, "REARSLITLENGTH1", "Rear slit length 1", 0},
      {64, "REARSLITLENGTH5", "Rear slit length 5", 0},
      {65, "COMBINE00", "Clipboard-1", 0},
      {69, "COMBINE04", "Clipboard-5", 0},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(list.FieldDef(e.index).Name, e.name);
    EXPECT_EQ(list.FieldDef(e.index).DisplayName, e.caption);
    EXPECT_EQ(list.FieldDef(e.index).Highlight, e.highlight);
  }
  // Every catalogue name is a field identifier of the wire.
  TImportWire wire;
  // Every catalogue name is checked against the wire's identifier lookup.
  for (int i = 0; i < list.FieldDefCount(); ++i)
    EXPECT_NE(wire.FieldIdOf(list.FieldDef(i).Name), TFieldId::Unknown) << list.FieldDef(i).Name;
  // Index 70 is one past the end and throws std::out_of_range.
  try {
    list.FieldDef(70);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(std::string(e.what()), "Field index for kappaFiles out of range");
  }
}

class ListLogTest : public test::GlobalLogTest {};

// FindFieldByTargetName ignores case and returns the catalogue index (8 for CUTLENGTH). A missing
// name returns -1 and writes a log entry that names the method and the missing name.
TEST_F(ListLogTest, FindFieldByTargetName) {
  TImportList list;
  EXPECT_EQ(list.FindFieldByTargetName("cutLength"), 8);
  EXPECT_EQ(list.FindFieldByTargetName("BOGUS"), -1);
  bool logged = false;
  for (const std::string& body : Bodies())
    logged |= body.find("TImportList.FindFieldByTargetName") != std::string::npos &&
              body.find("Feldname fuer \"BOGUS\" nicht gefunden") != std::string::npos;
  EXPECT_TRUE(logged);
}

// MaterialDiffers compares wire type (case-sensitive), cross section and colour. In the base list,
// SetupChanged and MaterialChanged follow the material and ignore contacts.
TEST(TImportList, MaterialDiffers) {
  TImportList list;
  TImportWire a, b;
  a.SetWireType("FLRY");
  b.SetWireType("FLRY");
  EXPECT_FALSE(list.MaterialDiffers(a, b));
  b.CrossSection.SetValue(1);
  EXPECT_TRUE(list.MaterialDiffers(a, b));
  EXPECT_TRUE(list.SetupChanged(a, b));
  EXPECT_TRUE(list.MaterialChanged(a, b));
  b.CrossSection.SetValue(0);
  b.SetColor("rt");
  EXPECT_TRUE(list.MaterialDiffers(a, b));
  b.SetColor("");
  b.SetWireType("flry");
  EXPECT_TRUE(list.MaterialDiffers(a, b));
  b.SetWireType("FLRY");
  b.SetContactLeft("C");  // contacts do not count in the base
  EXPECT_FALSE(list.SetupChanged(a, b));
}

}  // namespace
}  // namespace hnx

namespace hnx {
namespace {

// Message and caption texts are looked up when they are produced, so a list created after the
// switch shows the new language. The closing call brings back the English texts the other tests
// compare.
TEST(WireTranslation, MessagesAndCaptionsFollowTheLanguage) {
  SelectLanguage("de_DE");
  TImportWire wire;
  try {
    wire.SetAsString("CUTLENGTH", "");
    ADD_FAILURE();
  } catch (const EFieldConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "Fehlender Wert f\xFCr das Feld Kabell\xE4nge");
  }
  TImportList list;
  EXPECT_EQ(list.FieldDef(29).DisplayName, "Schicht 3 Abisolierl\xE4nge vorne");
  SelectLanguage("fr_FR");
  EXPECT_EQ(TImportList().FieldDef(0).DisplayName, "Libell\xE9");
  SelectLanguage("en_EN");
}

}  // namespace
}  // namespace hnx

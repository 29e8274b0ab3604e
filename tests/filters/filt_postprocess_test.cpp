/*
 * Tests how an operator is written to and read from parameter text, how the two-operator text
 * joins a normal and a short operator with the FPOSTPROCESS2 marker and a trailing SWITCHLEN line,
 * and the two filters that copy an operator onto wires. TOp flattens an operator's values into one
 * comparable, printable record, and Values fills it from a TWOperator. MakeOperator builds a
 * default operator with only its type and delay changed.
 */
#include "filters/filt_postprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exporters/export_kappa.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

// The operator's values in the order of its parameter text, the name last.
struct TOp {
  // Fields follow the order WriteOperatorParams uses, so expected values in the tables line up
  // with the written text.
  int type, doStop, dist, wait, rest, delay, pulse, sig, ans;
  // An operator read from text has the name "generic", even when the text contains a Name line, so
  // cases leave this field at its default.
  std::string name = "generic";
  bool operator==(const TOp&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TOp& o) {
  return os << "{" << o.type << "," << o.doStop << "," << o.dist << "," << o.wait << ","
            << o.rest << "," << o.delay << "," << o.pulse << "," << o.sig << "," << o.ans << ","
            << o.name << "}";
}

TOp Values(const TWOperator& op) {
  return {op.Type, op.DoStop, op.Dist, op.WaitMS, op.RestMS, op.DelayMS, op.PulseMS, op.SigLevel,
          op.AnsLevel, op.Name()};
}

TWOperator MakeOperator(int type, int delay) {
  TWOperator op;
  // Type is held in a uint8_t and DelayMS in a uint16_t, which is why reading clamps at 255 and
  // 65535.
  op.Type = static_cast<uint8_t>(type);
  op.DelayMS = static_cast<uint16_t>(delay);
  return op;
}

// ---------------------------------------------------------------------------
// Parameter texts

TEST(OperatorParams, ReadsEachNameWithItsDefaults) {
  const struct {
    const char* title;
    std::string text;
    TOp expected;
  } cases[] = {
      {"only Type: DoStop false, PulseMS 10, the rest 0", "Type=2", {2, 0, 0, 0, 0, 0, 10, 0, 0}},
      {"empty text", "", {0, 0, 0, 0, 0, 0, 10, 0, 0}},
      {"every name, in another order and letter case, LF only",
       "ansLEVEL=2\nSigLevel=3\nPulseMS=25\nDelayMS=400\nRestMS=5\nWaitMS=6\nDist=-120\nDoStop=1\ntype=3",
       {3, 1, -120, 6, 5, 400, 25, 3, 2}},
      {"non-numeric values: 0, PulseMS 10; other lines ignored",
       "Type=x\r\nDist=12mm\r\nPulseMS=\r\nName=mine\r\nWaitMS=7", {0, 0, 0, 7, 0, 0, 10, 0, 0}},
      {"DoStop true for any non-zero number", "DoStop=-5", {0, 1, 0, 0, 0, 0, 10, 0, 0}},
      {"values beyond their range are held at its ends",
       "Type=300\r\nWaitMS=70000\r\nDelayMS=99999\r\nPulseMS=-1\r\nAnsLevel=-2",
       {255, 0, 0, 65535, 0, 65535, 0, 0, 0}},
  };
  // A name missing from the text reads as 0, except PulseMS, which reads as 10. Names match
  // whatever their letter case, and LF alone ends a line. Values out of range are held at the
  // range's ends: Type 300 becomes 255 and PulseMS -1 becomes 0.
  for (const auto& c : cases)
    EXPECT_EQ(Values(ReadOperatorParams(c.text)), c.expected) << c.title;
}

TEST(OperatorParams, WritesEveryValueInOrder) {
  TWOperator op;
  // A default-constructed operator writes DoStop=1 and SigLevel=1, unlike the 0 that reading an
  // empty text gives for both. The lines are joined by CRLF, with no line end after AnsLevel.
  EXPECT_EQ(WriteOperatorParams(op),
            "Type=0\r\nDoStop=1\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\nDelayMS=0\r\nPulseMS=10\r\n"
            "SigLevel=1\r\nAnsLevel=0");
  op.Type = 3;
  op.DoStop = false;
  op.Dist = -40;
  op.WaitMS = 1;
  op.RestMS = 2;
  op.DelayMS = 65535;
  op.PulseMS = 4;
  op.SigLevel = 5;
  op.AnsLevel = 2;
  // Writing and then reading back keeps every value, including DelayMS at its maximum of 65535.
  EXPECT_EQ(Values(ReadOperatorParams(WriteOperatorParams(op))), Values(op));
}

TEST(TwoOperatorParams, WrittenAndReadBack) {
  TTwoOperatorParams params;
  params.Normal.Assign(MakeOperator(1, 20));
  params.Short.Assign(MakeOperator(2, 30));
  params.SwitchLength = 55;
  // The marker follows the normal text directly, without a line break, and SWITCHLEN comes after a
  // CRLF at the end of the short text.
  const std::string text = WriteTwoOperatorParams(params);
  EXPECT_EQ(text,
            "Type=1\r\nDoStop=1\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\nDelayMS=20\r\nPulseMS=10\r\n"
            "SigLevel=1\r\nAnsLevel=0FPOSTPROCESS2Type=2\r\nDoStop=1\r\nDist=0\r\nWaitMS=0\r\n"
            "RestMS=0\r\nDelayMS=30\r\nPulseMS=10\r\nSigLevel=1\r\nAnsLevel=0\r\nSWITCHLEN=55");
  EXPECT_TRUE(HasSecondOperator(text));

  TTwoOperatorParams read;
  // The normal, short and switch-length values are each read back into a fresh record.
  ReadTwoOperatorParams(text, read);
  EXPECT_EQ(Values(read.Normal), Values(params.Normal));
  EXPECT_EQ(Values(read.Short), Values(params.Short));
  EXPECT_EQ(read.SwitchLength, 55);
}

TEST(TwoOperatorParams, ReadingPartialTexts) {
  const struct {
    const char* title;
    std::string text;
    int normalType, shortType, switchLength;
  } cases[] = {
      // Starting from normal type 7, short type 8, switch length 99.
      {"without the marker only the normal operator", "Type=2\r\nSWITCHLEN=10", 2, 8, 99},
      {"marker without switch length", "Type=1FPOSTPROCESS2Type=3", 1, 3, 99},
      {"switch length that is no number", "Type=1\r\nFPOSTPROCESS2\r\nType=3\r\nSWITCHLEN=lang", 1,
       3, 0},
      {"switch length with a line end", "FPOSTPROCESS2Type=1\r\nSWITCHLEN= 12 \r\n", 0, 1, 12},
  };
  for (const auto& c : cases) {
    TTwoOperatorParams params;
    params.Normal.Type = 7;
    params.Short.Type = 8;
    params.SwitchLength = 99;
    // Without the marker, only Normal is read, and Short and SwitchLength keep 8 and 99 even when
    // the text has a SWITCHLEN line. An empty text before the marker still resets Normal, so type
    // 7 becomes 0. A SWITCHLEN that is no number gives 0, and the spaces and line end around 12
    // are dropped.
    ReadTwoOperatorParams(c.text, params);
    EXPECT_EQ(params.Normal.Type, c.normalType) << c.title;
    EXPECT_EQ(params.Short.Type, c.shortType) << c.title;
    EXPECT_EQ(params.SwitchLength, c.switchLength) << c.title;
  }
  EXPECT_FALSE(HasSecondOperator("Type=2\r\nSWITCHLEN=10"));
}

// ---------------------------------------------------------------------------
// Wire filters

TEST(PostProcess, CopiesTheWholeOperator) {
  // Every value in this text differs from the defaults, so a field that is not copied would show
  // up.
  TFiltPostProcess filter;
  filter.SetParameters("Type=1\r\nDoStop=0\r\nDist=30\r\nWaitMS=4\r\nRestMS=5\r\nDelayMS=6\r\n"
                       "PulseMS=7\r\nSigLevel=2\r\nAnsLevel=1");
  // A Kappa wire starts with pulse time 0 and a changed name: both are replaced.
  TKappaSinglewire wire;
  wire.WireOperator.SetName("old");
  wire.WireOperator.RestMS = 99;
  // The wire's RestMS of 99 and its name "old" are both replaced, and PulseMS becomes 7, so the
  // whole operator is copied.
  EXPECT_TRUE(filter.Execute(wire));
  EXPECT_EQ(Values(wire.WireOperator), (TOp{1, 0, 30, 4, 5, 6, 7, 2, 1}));
  // GetParameters writes the operator's own text rather than repeating the text it was given.
  EXPECT_EQ(filter.GetParameters(), WriteOperatorParams(filter.Operator));
}

TEST(PostProcessByLength, ChoosesTheOperatorByLength) {
  TFiltPostProcessByLength filter;
  // 40 is the switch length before any parameters are read.
  EXPECT_EQ(filter.SwitchLength, 40);
  filter.SetParameters(WriteOperatorParams(MakeOperator(1, 0)) + "FPOSTPROCESS2" +
                       WriteOperatorParams(MakeOperator(2, 0)) + "\r\nSWITCHLEN=40");
  // A length below SwitchLength takes the short operator (type 2), and a length at or above it
  // takes the normal operator (type 1). So 39.9 and 0 give type 2, and 40 and 2500 give type 1.
  const struct {
    double length;
    int type;
  } cases[] = {{39.9, 2}, {40, 1}, {0, 2}, {2500, 1}};
  for (const auto& c : cases) {
    TImportWire wire;
    wire.CutLength = c.length;
    EXPECT_TRUE(filter.Execute(wire));
    EXPECT_EQ(wire.WireOperator.Type, c.type) << c.length;
  }
  // The filter writes back the text it read.
  TFiltPostProcessByLength copy;
  // Reading the written text again reproduces both operators and the switch length, so the text
  // stays the same across copies.
  copy.SetParameters(filter.GetParameters());
  EXPECT_EQ(copy.GetParameters(), filter.GetParameters());
  EXPECT_EQ(Values(copy.ShortOperator), Values(MakeOperator(2, 0)));
}

}  // namespace
}  // namespace hnx

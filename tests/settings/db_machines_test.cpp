/*
 * Tests TDBMachines on a fresh database. SetUp fills part of the new-machine context, and each
 * test then calls OpenModule itself. The tests cover the Standard row created for an empty table,
 * the defaults and running numbers of new rows, trailing path delimiters, the code-field texts,
 * the encoder step, name lookup, copying the partial-strip options and cancelling a new row.
 * SetInts edits and posts the current row, so the values read back afterwards come from posted
 * fields.
 */
#include "settings/db_machines.h"

#include <gtest/gtest.h>

#include "foundation/hnx_exceptions.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

class MachinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    machines_ = std::make_unique<TDBMachines>(*db_);
    // BaseDir of a new machine is built from this folder: dir plus "/cabledata/". No default file
    // mask is set here, so "Standard" gets the column default.
    machines_->NewMachineContext.DataDir = dir_.str();
    machines_->NewMachineContext.FirstExportClass = [] { return std::string("TKappaExport"); };
  }
  TRecordSet& Set() { return machines_->RecordSet(); }
  // One Edit/Post pair around all the values, so they are posted together.
  void SetInts(std::initializer_list<std::pair<const char*, int64_t>> values) {
    Set().Edit();
    for (const auto& [field, value] : values) Set().FieldByName(field).SetAsInteger(value);
    Set().Post();
  }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBMachines> machines_;
};

TEST_F(MachinesTest, FirstOpenOfAnEmptyTableCreatesTheStandardMachine) {
  machines_->OpenModule(true);
  ASSERT_EQ(QueryInt(*db_, "select count(*) from machines"), 1);
  const TMachineSettings m = machines_->CurrentMachine();
  // The first machine gets MainID 1001 and the running MachineID 1.
  EXPECT_EQ(m.MainID, 1001);
  EXPECT_EQ(m.MachineID, 1);
  EXPECT_EQ(m.MachineName, "Standard");
  EXPECT_EQ(m.BaseDir, dir_.str() + "/cabledata/");
  EXPECT_EQ(m.ExportClass, "TKappaExport");
  EXPECT_EQ(m.DefaultFilemask, "*.xls");  // the column's default
  EXPECT_TRUE(m.AcceptEmptyStrip);
  EXPECT_TRUE(m.JobkeyDeleteStart);
  EXPECT_EQ(m.EncoderCircum, 125);
  EXPECT_EQ(m.EncoderPulses, 2000);
  EXPECT_EQ(m.EncoderPhasen, 2);
  EXPECT_FALSE(m.AllowSlit);
  EXPECT_EQ(m.TopWinBeyond14x, 0);
  // A second open finds the machine and adds none.
  TDBMachines again(*db_);
  again.OpenModule(true);
  EXPECT_EQ(again.RecordSet().RecordCount(), 1);
}

TEST_F(MachinesTest, NewMachinesGetTheirDefaultsAndARunningNumber) {
  machines_->OpenModule(true);
  machines_->Append();
  EXPECT_EQ(Set().FieldByName("MachineName").AsString(), "???");
  EXPECT_EQ(Set().FieldByName("MachineID").AsInteger(), 2);
  EXPECT_TRUE(Set().FieldByName("MainID").IsNull());
  Set().Post();
  EXPECT_EQ(Set().FieldByName("MainID").AsInteger(), 1002);
}

TEST_F(MachinesTest, PathsGetATrailingDelimiter) {
  machines_->OpenModule(true);
  Set().Edit();
  // A path without a trailing "/" gets one added, and a path that already ends in one is left
  // unchanged.
  Set().FieldByName("BaseDir").SetText("/srv/jobs");
  Set().FieldByName("ImportDir").SetText("/srv/in/");
  Set().Post();
  EXPECT_EQ(Set().FieldByName("BaseDir").AsString(), "/srv/jobs/");
  EXPECT_EQ(Set().FieldByName("ImportDir").AsString(), "/srv/in/");
}

TEST_F(MachinesTest, CodeFieldsShowTextsAndRefuseUnknownOnes) {
  machines_->OpenModule(true);
  // Code 5 has no text, while 2 is the third answer-signal text.
  SetInts({{"PreDevType", 5}, {"PreAnswerPulse", 2}});
  EXPECT_EQ(Set().FieldByName("PreDevType").Text(), "5 - ???");
  EXPECT_EQ(Set().FieldByName("PreAnswerPulse").Text(), "Active High");
  Set().Edit();
  Set().FieldByName("PreDevType").SetText("Inkjet");
  // The texts match by exact case only. "Inkjet" itself is code 2, as the check after Post shows.
  EXPECT_THROW(Set().FieldByName("PreDevType").SetText("inkjet"), std::runtime_error);
  EXPECT_THROW(Set().FieldByName("PreAnswerPulse").SetText("nope"), std::runtime_error);
  Set().Post();
  EXPECT_EQ(Set().FieldByName("PreDevType").AsInteger(), 2);
  EXPECT_EQ(Set().FieldByName("PreAnswerPulse").AsInteger(), 2);
}

TEST_F(MachinesTest, EncoderStepDividesByTheStoredPhaseCode) {
  machines_->OpenModule(true);
  struct Case {
    int64_t circum, pulses, phases;
    double expected;
  };
  // The three nonzero cases fit circum × 10000 ÷ (pulses × phases). For example, 125 × 10000 ÷
  // 4000 = 312.5 rounds to 312. A zero divisor yields 0.01.
  const Case cases[] = {
      {125, 2000, 2, 312},                         // 312.5 rounds to the even 312
      {627, 20000, 1, 314},                        // 313.5 rounds to the even 314
      {100, 1000, 1, 1000}, {125, 2000, 0, 0.01},  // one phase stored as 0: division by zero
      {125, 0, 2, 0.01},
  };
  for (const Case& c : cases) {
    SetInts(
        {{"EncoderCircum", c.circum}, {"EncoderPulses", c.pulses}, {"EncoderPhasen", c.phases}});
    EXPECT_DOUBLE_EQ(machines_->EncoderStep(), c.expected)
        << c.circum << "/" << c.pulses << "/" << c.phases;
  }
}

TEST_F(MachinesTest, FindMachineIgnoresCaseAndSurroundingBlanks) {
  machines_->OpenModule(true);
  // A name with quotes, semicolons and a comment marker. The lookups below find it and the table
  // survives.
  const std::string name = "Kappa 'A'; DROP TABLE machines; --";
  machines_->Append();
  Set().FieldByName("MachineName").SetAsString(name);
  Set().Post();
  // Moves back to "Standard", so the successful lookup has to move the record set to the match.
  Set().First();
  EXPECT_TRUE(machines_->FindMachine("  kappa 'a'; drop table MACHINES; --  "));
  EXPECT_EQ(Set().FieldByName("MachineName").AsString(), name);
  EXPECT_FALSE(machines_->FindMachine("Kappa"));
  // Stored as written, found by a fresh connection.
  auto other = test::OpenConnection(dir_.str(), "hnx.sqb");
  TDBMachines reread(*other);
  reread.OpenModule(true);
  EXPECT_TRUE(reread.FindMachine(name));
  EXPECT_EQ(reread.CurrentMachine().MachineName, name);
}

TEST_F(MachinesTest, CopyPSOptionsTakesTheFourPartialStripValues) {
  machines_->OpenModule(true);
  SetInts({{"PartialStrip", 30}, {"PartialGap", 2}, {"HalfStrip", 10}, {"MinUsageLimit", 50}});
  // A local struct with the four member names receives the copied values.
  struct {
    int PartialStrip = 0, PartialGap = 0, HalfStrip = 0, MinUsageLimit = 0;
  } options;
  machines_->CopyPSOptions(options);
  EXPECT_EQ(options.PartialStrip, 30);
  EXPECT_EQ(options.PartialGap, 2);
  EXPECT_EQ(options.HalfStrip, 10);
  EXPECT_EQ(options.MinUsageLimit, 50);
}

TEST_F(MachinesTest, CancellingANewMachineLeavesNoRow) {
  machines_->OpenModule(true);
  machines_->Append();
  Set().FieldByName("MachineName").SetAsString("temp");
  // Cancelling a row that was never posted leaves only "Standard", both in the table and in the
  // record set.
  Set().Cancel();
  EXPECT_EQ(QueryInt(*db_, "select count(*) from machines"), 1);
  EXPECT_EQ(Set().RecordCount(), 1);
}

}  // namespace
}  // namespace hnx

/*
 * Tests the filters that copy one operator onto chosen wires of a Kappa job, each filter choosing
 * the wires by a different rule over their source rows. The fixture catches every message the
 * error system displays in shown_, so each test can check whether a message appeared. Job builds a
 * job from a list of source rows, and Marked reads back which wires now carry the filter's
 * operator type. SetUp installs the message hook and TearDown removes it, so the hook never
 * outlives the fixture it writes into.
 */
#include "filters/filt_kappapostproc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exporters/export_kappa.h"
#include "filters/filt_postprocess.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

class KappaPostProcTest : public testing::Test {
 protected:
  void SetUp() override {
    // Messages are collected rather than displayed, and mrOk is returned as the answer to each
    // one.
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  // The hook captures this, so it must be cleared before the fixture is destroyed or a later
  // message would write into freed memory.
  void TearDown() override { ErrorSystem().OnDisplay = nullptr; }

  // A Kappa job whose wires came from these source rows.
  static std::unique_ptr<TKappaJob> Job(const std::vector<int>& rows) {
    auto job = std::make_unique<TKappaJob>();
    for (int row : rows) {
      // The job creates each wire and takes it back through AddWire. Only SourceRow is set, so the
      // rows alone decide which wires a filter picks.
      std::unique_ptr<TImportWire> wire = job->NewWire(false, true);
      wire->SourceRow = row;
      job->AddWire(std::move(wire));
    }
    return job;
  }
  // The indexes of the wires that carry the filter's operator (Type 2).
  static std::vector<int> Marked(const TImportList& list) {
    // Type 2 is the value every case sets through its parameters. An untouched wire keeps type 0,
    // as the rejected list below shows.
    std::vector<int> marked;
    for (int i = 0; i < list.Count(); ++i)
      if (list[i]->WireOperator.Type == 2) marked.push_back(i);
    return marked;
  }

  // Text of every message displayed during the current test, in order.
  std::vector<std::string> shown_;
};

// The rule for each filter, traced on rows 5, 6, 8, 9: "last" marks index 3 and "first" marks
// index 0. "before gap" marks index 1, because the next row after 6 is 8. "after gap" marks index
// 2, because the row before 8 is 6. A single wire is both first and last but has no gap, and an
// empty job marks nothing.
TEST_F(KappaPostProcTest, MarksTheWiresOfItsRule) {
  const struct {
    const char* filter;
    std::vector<int> rows;
    std::vector<int> marked;
  } cases[] = {
      {"last", {5, 6, 8, 9}, {3}},
      {"first", {5, 6, 8, 9}, {0}},
      {"before gap", {5, 6, 8, 9}, {1}},
      {"after gap", {5, 6, 8, 9}, {2}},
      {"before gap", {1, 3, 4, 7, 8}, {0, 2}},
      {"after gap", {1, 3, 4, 7, 8}, {1, 3}},
      {"before gap", {4, 2, 3}, {0}},  // any jump counts, backwards as well
      {"after gap", {1, 2, 3}, {}},
      {"last", {7}, {0}},
      {"first", {7}, {0}},
      {"before gap", {7}, {}},
      {"last", {}, {}},
      {"first", {}, {}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TKappaPostProc> filter;
    const std::string name = c.filter;
    // All four classes are used through the TKappaPostProc pointer, so Execute and SetParameters
    // resolve to each subclass's rule.
    if (name == "last") filter = std::make_unique<TKappaPostProc>();
    if (name == "first") filter = std::make_unique<TKappaPostProcFirst>();
    if (name == "before gap") filter = std::make_unique<TKappaPostProcOnEmpty>();
    if (name == "after gap") filter = std::make_unique<TKappaPostProcAfterEmpty>();
    // DelayMS is set as well as Type, so the test can show that the whole operator is copied and
    // not only its type.
    filter->SetParameters("Type=2\r\nDelayMS=40");
    auto job = Job(c.rows);
    EXPECT_TRUE(filter->Execute(*job));
    // The failure message names the filter and its rows so the failing table row can be found.
    EXPECT_EQ(Marked(*job), c.marked) << c.filter << " over " << testing::PrintToString(c.rows);
    for (int i : c.marked) EXPECT_EQ((*job)[i]->WireOperator.DelayMS, 40);
  }
  // No case in the table may display a message, including the empty job.
  EXPECT_TRUE(shown_.empty());
}

// A plain TImportList is not a TKappaJob. Execute shows exactly one message, throws SilentAbort
// and leaves the wire's operator type at 0.
TEST_F(KappaPostProcTest, RefusesAListThatIsNoKappaJob) {
  TKappaPostProcFirst filter;
  filter.SetParameters("Type=2");
  TImportList list;
  list.AddWire(std::make_unique<TImportWire>());
  EXPECT_THROW(filter.Execute(list), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Sorry, this filter only works with kappa job files"), std::string::npos);
  EXPECT_EQ(list[0]->WireOperator.Type, 0);
}

TEST_F(KappaPostProcTest, ResetGivesAFreshOperator) {
  TKappaPostProc filter;
  filter.SetParameters("Type=3\r\nDoStop=0");
  // Reset discards the type 3 and DoStop 0 that were just read.
  filter.Reset();
  const TWOperator fresh;
  // Comparing the written parameter texts compares every value the text holds, so any field left
  // over from SetParameters would show up here.
  EXPECT_EQ(WriteOperatorParams(filter.Operator), WriteOperatorParams(fresh));
}

}  // namespace
}  // namespace hnx

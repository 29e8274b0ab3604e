/*
 * Tests the detect-split filters by driving them the way the write stage does. StartSplit is
 * called on a work list; then, on each pass, NextListName names an emptied list and Execute is
 * offered the head wire, where a result of 1 closes the list and any other result moves the wire
 * into it. RunSplit records each closed list's name and its wires' article or material.
 * Parameterized cases cover numbering by maximum, article changes with backslash folders, naming
 * by material and the "_2" suffixes that keep names unique. Separate tests cover names built with
 * the decimal separator, counters past three digits, the length limit, restarting with StartSplit,
 * a null work list and the ignored parameter text.
 */
#include "filters/split_filters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filters/filters_test_support.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

// One wire as the split filters see it.
struct TWireKeys {
  // The two keys the split cases vary; the other one is left empty.
  std::string article;
  std::string material;
};

// One list of a split: its stored name and the article (or material) of each wire.
struct TListResult {
  std::string name;
  std::vector<std::string> keys;
  // The defaulted comparison lets a whole split result be checked with one EXPECT_EQ, and
  // operator<< prints it as 'name' [keys] when a check fails.
  bool operator==(const TListResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TListResult& l) {
  os << "'" << l.name << "' [";
  for (const auto& k : l.keys) os << k << " ";
  return os << "]";
}

// Every wire gets the same cut length, so only article and material differ between wires.
std::unique_ptr<TImportList> WorkList(const std::string& name,
                                      const std::vector<TWireKeys>& wires) {
  auto list = std::make_unique<TImportList>();
  list->SetListName(name);
  for (const TWireKeys& keys : wires) {
    auto wire = std::make_unique<TImportWire>();
    wire->SetArticleNo(keys.article);
    wire->SetMaterialNumber(keys.material);
    wire->CutLength = 100;
    list->AddWire(std::move(wire));
  }
  return list;
}

// Cuts the work list into lists the way the conversion's write stage does and
// answers every list that was closed, empty ones included.
std::vector<TListResult> RunSplit(TDetectSplitFilter& filter, TImportList& work,
                                  bool keyIsMaterial = false) {
  std::vector<TListResult> lists;
  // StartSplit must come before NextListName: it takes the base name from the work list, and with
  // no list the name is empty.
  filter.StartSplit(&work);
  TImportList split;
  for (int pass = 0; !work.Empty(); ++pass) {
    // Stops the loop if a filter keeps returning 1 on an empty list. Such a filter never removes a
    // wire, so the number of passes would otherwise grow without end.
    if (pass > work.Count() + 10) {
      ADD_FAILURE() << "the split makes no progress";
      break;
    }
    // One list object is reused for every pass: it is cleared and renamed before the first Execute
    // of the pass.
    split.Clear();
    split.SetListName(filter.NextListName());
    while (!work.Empty()) {
      // A result of 1 leaves the head wire in the work list, so the next pass offers it again as
      // the first wire of a new list.
      if (filter.Execute(*work[0], split) == 1) {
        EXPECT_FALSE(split.Empty()) << "a new list was asked for before an empty one";
        break;
      }
      // Extract(0) takes the head off the work list, so work[0] is the next wire on the next call.
      split.AddWire(work.Extract(0));
    }
    // The name is read after the pass because Execute may rename the list, as the first list does
    // in AddPropertiesUsesTypeCrossSectionAndColour.
    TListResult result{split.ListName(), {}};
    for (const auto& wire : split)
      result.keys.push_back(keyIsMaterial ? wire->GetMaterialNumber() : wire->ArticleNo());
    lists.push_back(result);
  }
  return lists;
}

struct TSplitCase {
  const char* title;
  // A factory, so each case gets a new filter with no state from an earlier case.
  std::function<std::unique_ptr<TSplitOnListMaximum>()> create;
  int maximum;
  std::string listName;
  std::vector<TWireKeys> wires;
  bool keyIsMaterial;
  std::vector<TListResult> expected;
};

// Makes gtest print only the case title for a parameter.
void PrintTo(const TSplitCase& c, std::ostream* os) {
  *os << c.title;
}

template <class T>
std::function<std::unique_ptr<TSplitOnListMaximum>()> Make() {
  return [] { return std::make_unique<T>(); };
}

// Article cases leave the material empty; Materials below does the reverse.
std::vector<TWireKeys> Articles(std::initializer_list<const char*> articles) {
  std::vector<TWireKeys> wires;
  for (const char* a : articles) wires.push_back({a, ""});
  return wires;
}

std::vector<TWireKeys> Materials(std::initializer_list<const char*> materials) {
  std::vector<TWireKeys> wires;
  for (const char* m : materials) wires.push_back({"", m});
  return wires;
}

class SplitFilterTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitFilterTest, CutsTheWorkListIntoNamedLists) {
  const TSplitCase& c = GetParam();
  auto filter = c.create();
  // A maximum of 0 means no limit, as the NoMaximum case shows.
  filter->SetMaximum(c.maximum);
  auto work = WorkList(c.listName, c.wires);
  EXPECT_EQ(RunSplit(*filter, *work, c.keyIsMaterial), c.expected);
}

// Example MaximumThree: seven wires with a maximum of 3 give JOB (1–3), JOB001 (4–6) and JOB002
// (7). The first list keeps the base name and later ones add a three-digit counter. In
// ArticleRepeatedStaysUnique, an article that comes back after another gets "_2". The title
// becomes the test name, so titles must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFilterTest,
    testing::Values(
        TSplitCase{"MaximumThree",
                   Make<TSplitOnListMaximum>(),
                   3,
                   "JOB",
                   Articles({"1", "2", "3", "4", "5", "6", "7"}),
                   false,
                   {{"JOB", {"1", "2", "3"}}, {"JOB001", {"4", "5", "6"}}, {"JOB002", {"7"}}}},
        TSplitCase{"NoMaximum",
                   Make<TSplitOnListMaximum>(),
                   0,
                   "JOB",
                   Articles({"1", "2", "3"}),
                   false,
                   {{"JOB", {"1", "2", "3"}}}},
        TSplitCase{"ArticleInFolder",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "C:\\JOBS\\X",
                   Articles({"A", "A", "B"}),
                   false,
                   {{"C:\\JOBS\\A", {"A", "A"}}, {"C:\\JOBS\\B", {"B"}}}},
        // Only "\" separates folders of a list name, and only the folder of
        // the list the split began with counts: an article's own folder does
        // not carry over to the next article.
        TSplitCase{"SlashIsNoFolder",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "/srv/jobs/x",
                   Articles({"A/1", "B", "C"}),
                   false,
                   {{"A/1", {"A/1"}}, {"B", {"B"}}, {"C", {"C"}}}},
        TSplitCase{"ArticleFoldersDoNotCarryOver",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "KABELLISTE",
                   Articles({"A\\1", "B\\2", "C", "D\\3"}),
                   false,
                   {{"A\\1", {"A\\1"}}, {"B\\2", {"B\\2"}}, {"C", {"C"}}, {"D\\3", {"D\\3"}}}},
        TSplitCase{"ArticleFoldersBelowTheListsFolder",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "C:\\JOBS\\X",
                   Articles({"A\\1", "B"}),
                   false,
                   {{"C:\\JOBS\\A\\1", {"A\\1"}}, {"C:\\JOBS\\B", {"B"}}}},
        TSplitCase{"ArticleWithoutFolder",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "X",
                   Articles({"X", "X", "B"}),
                   false,
                   {{"X", {"X", "X"}}, {"B", {"B"}}}},
        TSplitCase{"ArticleEmptyNumberIsNoChange",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "X",
                   Articles({"A", "", "A"}),
                   false,
                   {{"A", {"A", "", "A"}}}},
        TSplitCase{"ArticleAndMaximum",
                   Make<TSplitOnArticleChange>(),
                   2,
                   "JOB",
                   Articles({"A", "A", "A", "B"}),
                   false,
                   {{"A", {"A", "A"}}, {"A001", {"A"}}, {"B", {"B"}}}},
        TSplitCase{"ArticleRepeatedStaysUnique",
                   Make<TSplitOnArticleChange>(),
                   0,
                   "JOB",
                   Articles({"A", "B", "A", "B"}),
                   false,
                   {{"A", {"A"}}, {"B", {"B"}}, {"A_2", {"A"}}, {"B_2", {"B"}}}},
        TSplitCase{"SetListnameTwoArticles",
                   Make<TSplitOnArticleChangeSetListname>(),
                   0,
                   "JOB",
                   Articles({"A", "A", "B", "B"}),
                   false,
                   {{"A", {"A", "A"}}, {"B", {"B", "B"}}}},
        TSplitCase{"SetListnameOneArticle",
                   Make<TSplitOnArticleChangeSetListname>(),
                   0,
                   "JOB",
                   Articles({"A", "A"}),
                   false,
                   {{"", {"A", "A"}}}},
        TSplitCase{"SetListnameRepeatedStaysUnique",
                   Make<TSplitOnArticleChangeSetListname>(),
                   0,
                   "JOB",
                   Articles({"A", "B", "A", "B"}),
                   false,
                   {{"A", {"A"}}, {"B", {"B"}}, {"A_2", {"A"}}, {"B_2", {"B"}}}},
        TSplitCase{"MaterialEmptyHidesChange",
                   Make<TSplitOnMaterialChange>(),
                   0,
                   "JOB",
                   Materials({"M1", "", "M2"}),
                   true,
                   {{"JOB", {"M1", "", "M2"}}}},
        TSplitCase{"MaterialNumbered",
                   Make<TSplitOnMaterialChange>(),
                   0,
                   "JOB",
                   Materials({"M1", "M1", "M2", "M3"}),
                   true,
                   {{"JOB", {"M1", "M1"}}, {"JOB001", {"M2"}}, {"JOB002", {"M3"}}}},
        TSplitCase{"MaterialAndMaximum",
                   Make<TSplitOnMaterialChange>(),
                   2,
                   "JOB",
                   Materials({"M1", "M1", "M1", "M2"}),
                   true,
                   {{"JOB", {"M1", "M1"}}, {"JOB001", {"M1"}}, {"JOB002", {"M2"}}}},
        TSplitCase{"AddName",
                   Make<TSplitOnMaterialChangeAddName>(),
                   0,
                   "JOB",
                   Materials({"M1", "M1", "M2"}),
                   true,
                   {{"JOB_M1", {"M1", "M1"}}, {"JOB_M2", {"M2"}}}},
        TSplitCase{"AddNameFirstWithoutMaterial",
                   Make<TSplitOnMaterialChangeAddName>(),
                   0,
                   "JOB",
                   Materials({"", "M1", "M2"}),
                   true,
                   {{"JOB", {"", "M1"}}, {"JOB_M2", {"M2"}}}},
        TSplitCase{"AddNameMaximumStaysUnique",
                   Make<TSplitOnMaterialChangeAddName>(),
                   2,
                   "JOB",
                   Materials({"M1", "M1", "M1", "M1", "M1"}),
                   true,
                   {{"JOB_M1", {"M1", "M1"}}, {"JOB_M1_2", {"M1", "M1"}}, {"JOB_M1_3", {"M1"}}}},
        TSplitCase{"AddNameRepeatedStaysUnique",
                   Make<TSplitOnMaterialChangeAddName>(),
                   0,
                   "JOB",
                   Materials({"m1", "M2", "M1"}),
                   true,
                   {{"JOB_M1", {"m1"}}, {"JOB_M2", {"M2"}}, {"JOB_M1_2", {"M1"}}}}),
    [](const testing::TestParamInfo<TSplitCase>& info) { return info.param.title; });

// The 35 set as the cross section appears in the name as 0,35 or 0.35, depending on the program's
// decimal separator. The split list's own name is the upper-case form of what NextListName
// reports.
TEST(SplitFilterNames, AddPropertiesUsesTypeCrossSectionAndColour) {
  struct {
    char separator;
    const char* expected;
  } cases[] = {{',', "JOB_FLRY_0,35_rt"}, {'.', "JOB_FLRY_0.35_rt"}};
  for (const auto& c : cases) {
    // The guard restores the previous separator at the end of each loop pass.
    test::TDecimalSeparatorGuard guard(c.separator);
    TSplitOnMaterialChangeAddProperties filter;
    auto work = WorkList("JOB", {});
    filter.StartSplit(work.get());
    TImportWire wire;
    wire.SetMaterialNumber("M1");
    wire.SetWireType("FLRY");
    wire.CrossSection.SetValue(35);
    wire.SetColor("rt");
    TImportList split;
    split.SetListName(filter.NextListName());
    EXPECT_EQ(filter.Execute(wire, split), 0);  // the empty first list takes the name
    // After Execute, NextListName gives the name built from the wire's type, cross section and
    // colour.
    EXPECT_EQ(filter.NextListName(), c.expected);
    EXPECT_EQ(split.ListName(), UpperCase(c.expected));
  }
}

TEST(SplitFilterNames, CounterIsNotCutToThreeDigits) {
  // With a maximum of 1 and one wire already in the split, every Execute returns 1 and moves the
  // counter on by one. The head wire is never extracted, so the same wire is offered each time.
  TSplitOnListMaximum filter;
  filter.SetMaximum(1);
  auto work = WorkList("JOB", Articles({"A", "B"}));
  filter.StartSplit(work.get());
  TImportList split;
  split.AddWire(std::make_unique<TImportWire>());
  for (int i = 1; i <= 1000; ++i) ASSERT_EQ(filter.Execute(*(*work)[0], split), 1);
  // After 1000 calls the name carries a four-digit counter, JOB1000, and the counter stands at
  // 1001.
  EXPECT_EQ(filter.NextListName(), "JOB1000");
  EXPECT_EQ(filter.Counter(), 1001);
}

TEST(SplitFilterNames, UniqueNameStaysWithinShortTextLength) {
  // A 300-character material makes the first name longer than ShortText allows, so the first name
  // is shortened by ShortText. The second name cuts that to 253 characters before adding "_2",
  // giving 255 characters.
  const std::string material(300, 'M');
  TSplitOnMaterialChangeAddName filter;
  filter.SetMaximum(1);
  auto work = WorkList("JOB", Materials({material.c_str(), material.c_str()}));
  const auto lists = RunSplit(filter, *work, true);
  ASSERT_EQ(lists.size(), 2u);
  const std::string first = ShortText("JOB_" + material);
  EXPECT_EQ(lists[0].name, first);
  EXPECT_EQ(lists[1].name, first.substr(0, 253) + "_2");
}

TEST(SplitFilterNames, StartSplitBeginsAFreshRun) {
  // The same filter is used for two runs. Because StartSplit starts each run fresh, the second run
  // gives JOB_M1 and JOB_M2 again instead of names with a "_2" suffix.
  TSplitOnMaterialChangeAddName filter;
  for (int run = 0; run < 2; ++run) {
    auto work = WorkList("JOB", Materials({"M1", "M2"}));
    const auto lists = RunSplit(filter, *work, true);
    ASSERT_EQ(lists.size(), 2u) << "run " << run;
    EXPECT_EQ(lists[0].name, "JOB_M1") << "run " << run;
    EXPECT_EQ(lists[1].name, "JOB_M2") << "run " << run;
  }
}

TEST(SplitFilterNames, WithoutWorkListTheNameIsEmpty) {
  // With no work list, the names stay empty and the counter keeps its starting value of 1.
  TSplitOnListMaximum filter;
  filter.StartSplit(nullptr);
  EXPECT_EQ(filter.NextListName(), "");
  EXPECT_EQ(filter.BaseName(), "");
  EXPECT_EQ(filter.Counter(), 1);
}

TEST(SplitFilterParameters, ParameterTextChangesNothing) {
  // The maximum set through SetMaximum stays 2 after the parameter text, and the text is not given
  // back. Three M1 wires with a maximum of 2 therefore split into two lists, the first named
  // JOB_M1.
  TSplitOnMaterialChangeAddName filter;
  filter.SetMaximum(2);
  filter.SetParameters("Maximum=7\r\nSeparator=\"-\"\r\n");
  EXPECT_EQ(filter.GetParameters(), "");
  EXPECT_EQ(filter.Maximum(), 2);
  auto work = WorkList("JOB", Materials({"M1", "M1", "M1"}));
  const auto lists = RunSplit(filter, *work, true);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].name, "JOB_M1");
}

}  // namespace
}  // namespace hnx

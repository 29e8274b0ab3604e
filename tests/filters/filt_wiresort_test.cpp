/*
 * Tests the wire sort filters and the crimp optimiser over lists built from compact wire
 * descriptions. Each sort class orders a list by its own chain of keys. TW holds the key values of
 * one wire, with defaults, so a case names only the fields that matter to it. MakeList turns TW
 * records into a TImportList, and Ids or Crimps read the result back in list order. The optimiser
 * first sorts like the universal sort, then removes contacts from groups that are below its
 * minimums, then sorts again.
 */
#include "filters/filt_wiresort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/importwrapper.h"

namespace hnx {
namespace {

// The values of one wire that the sort keys read; the id names it in results.
struct TW {
  // The id is stored as the article number and names the wire in expected results.
  std::string id;
  std::string type = "FLRY";
  int32_t cross = 50;
  std::string color = "sw";
  std::string matNo{};
  int32_t bundle = 0;
  // Every wire defaults to position 1, so ties between positions leave the other keys to decide.
  int32_t pos = 1;
  std::string cr{}, sr{}, cl{}, sl{};  // contact and seal right, left
  std::string conn{};
  // A non-zero length matters to the optimiser, which does not count wires of length 0 towards a
  // group.
  double length = 100;
};

std::unique_ptr<TImportList> MakeList(const std::vector<TW>& wires) {
  auto list = std::make_unique<TImportList>();
  for (const TW& w : wires) {
    auto wire = std::make_unique<TImportWire>();
    wire->SetArticleNo(w.id);
    wire->SetWireType(w.type);
    // The cross section is set as a number, so 150 sorts after 50, the reverse of their order as
    // text.
    wire->CrossSection.SetValue(w.cross);
    wire->SetColor(w.color);
    wire->SetMaterialNumber(w.matNo);
    wire->BuendelNr = w.bundle;
    wire->PositionNo = w.pos;
    wire->SetContactRight(w.cr);
    wire->SetSealRight(w.sr);
    wire->SetContactLeft(w.cl);
    wire->SetSealLeft(w.sl);
    wire->SetConnectorName(w.conn);
    wire->CutLength = w.length;
    list->AddWire(std::move(wire));
  }
  return list;
}

std::vector<std::string> Ids(const TImportList& list) {
  std::vector<std::string> ids;
  for (const auto& wire : list) ids.push_back(wire->ArticleNo());
  return ids;
}

struct TSortCase {
  const char* title;
  // A factory gives each case a fresh filter, and std::function lets one table hold every sort
  // class.
  std::function<std::unique_ptr<TFilterWireSort>()> create;
  std::vector<TW> wires;
  std::vector<std::string> expected;
};

template <class T>
std::function<std::unique_ptr<TFilterWireSort>()> Make() {
  return [] { return std::make_unique<T>(); };
}

class WireSortTest : public testing::TestWithParam<TSortCase> {};

TEST_P(WireSortTest, SortsByTheChainOfItsKind) {
  const TSortCase& c = GetParam();
  auto list = MakeList(c.wires);
  auto filter = c.create();
  // Side B traced: wires a (left L1, right R2), b (no left, right R0) and c (left L1, right R1)
  // sort as c, a, b. The left contact decides first, and an empty left contact comes last. Among
  // the L1 wires, the right contact then puts R1 before R2.
  EXPECT_TRUE(filter->Execute(*list));
  // Equal keys keep their input order. In the "ties" case, b moves ahead because of its position
  // 0, and c, a, d stay in the order they came in.
  EXPECT_EQ(Ids(*list), c.expected);
  // Sorting moves the wires but each wire's Owner must still point at the list that holds it.
  for (const auto& wire : *list) EXPECT_EQ(wire->Owner, list.get());
}

// Material compares the wire type byte by byte, the cross section as a number and then the colour.
// An empty value sorts first, so colour "" comes before "bl". Side A ranks by the right contact,
// then its seal, then the left side, and an empty contact or seal sorts last. In "right before
// left", K0 comes first, and among the K1 wires the left contacts L0, L1 and "" follow in that
// order. For material number, wires without a number come first, ordered by wire type, and equal
// numbers skip the material and go straight to position.
const TSortCase kSortCases[] = {
    // Material: wire type as bytes, cross section as a number, colour as bytes.
    {"cross section is a number, not a text", Make<TFilterWireSortMaterial>(),
     {{.id = "a", .cross = 150}, {.id = "b", .cross = 50}}, {"b", "a"}},
    {"empty wire type first", Make<TFilterWireSortMaterial>(),
     {{.id = "a", .type = "FLRY"}, {.id = "b", .type = ""}}, {"b", "a"}},
    {"wire type by bytes: capitals first, high bytes last", Make<TFilterWireSortMaterial>(),
     {{.id = "a", .type = "\xC4lf"}, {.id = "b", .type = "flry"}, {.id = "c", .type = "FLRY"}},
     {"c", "b", "a"}},
    {"colour after cross section", Make<TFilterWireSortMaterial>(),
     {{.id = "a", .cross = 50, .color = "bl"}, {.id = "b", .cross = 35, .color = "sw"},
      {.id = "c", .cross = 50, .color = ""}},
     {"b", "c", "a"}},
    {"bundle before position", Make<TFilterWireSortMaterial>(),
     {{.id = "a", .bundle = 2, .pos = 1}, {.id = "b", .bundle = 1, .pos = 5}}, {"b", "a"}},
    {"position is signed", Make<TFilterWireSortMaterial>(),
     {{.id = "a", .pos = 3}, {.id = "b", .pos = -1}}, {"b", "a"}},
    {"material before contacts and position", Make<TFilterWireSortCrimpA>(),
     {{.id = "a", .color = "ws", .pos = 1, .cr = "A"}, {.id = "b", .color = "rt", .pos = 2}},
     {"b", "a"}},
    // Side A: the right contact, empty last, then its seal, then the left side.
    {"side A: a wire without right contact comes last", Make<TFilterWireSortCrimpA>(),
     {{.id = "a", .pos = 1}, {.id = "b", .pos = 9, .cr = "K2"}, {.id = "c", .pos = 5, .cr = "K1"}},
     {"c", "b", "a"}},
    {"side A: the seal decides, empty last", Make<TFilterWireSortCrimpA>(),
     {{.id = "a", .cr = "K", .sr = ""}, {.id = "b", .cr = "K", .sr = "S2"},
      {.id = "c", .cr = "K", .sr = "S1"}},
     {"c", "b", "a"}},
    {"side A: right before left", Make<TFilterWireSortCrimpA>(),
     {{.id = "a", .cr = "K1", .cl = "L1"}, {.id = "b", .cr = "K0", .cl = "L9"},
      {.id = "c", .cr = "K1", .cl = ""}, {.id = "d", .cr = "K1", .cl = "L0"}},
     {"b", "d", "a", "c"}},
    {"side A: contacts before position", Make<TFilterWireSortCrimpA>(),
     {{.id = "a", .pos = 1, .cr = "K2"}, {.id = "b", .pos = 2, .cr = "K1"}}, {"b", "a"}},
    // Side B and universal: left, then right.
    {"side B: left before right", Make<TFilterWireSortCrimpB>(),
     {{.id = "a", .cr = "R2", .cl = "L1"}, {.id = "b", .cr = "R0"},
      {.id = "c", .cr = "R1", .cl = "L1"}},
     {"c", "a", "b"}},
    {"universal sorts like side B", Make<TFilterWireSort>(),
     {{.id = "a", .cr = "R2", .cl = "L1"}, {.id = "b", .cr = "R0"},
      {.id = "c", .cr = "R1", .cl = "L1", .sl = "S"}, {.id = "d", .cr = "R1", .cl = "L1"}},
     {"c", "d", "a", "b"}},
    // Connector: after bundle, empty last, before the contacts.
    {"connector: empty name last, before the contacts", Make<TFilterWireSortConnector>(),
     {{.id = "a", .cl = "A", .conn = ""}, {.id = "b", .cl = "Z", .conn = "X2"},
      {.id = "c", .cl = "Z", .conn = "X1"}, {.id = "d", .cl = "A", .conn = "X2"}},
     {"c", "d", "b", "a"}},
    // Material number: empty first and ordered by material; equal numbers ignore the material.
    {"material number: none first, ordered by material", Make<TFilterWireSortMaterialNo>(),
     {{.id = "a", .type = "A", .matNo = "M1"}, {.id = "b", .type = "C"},
      {.id = "c", .type = "B"}},
     {"c", "b", "a"}},
    {"material number: equal numbers ignore the material", Make<TFilterWireSortMaterialNo>(),
     {{.id = "a", .type = "Z", .matNo = "M", .pos = 1}, {.id = "b", .type = "A", .matNo = "M", .pos = 2},
      {.id = "c", .type = "A", .matNo = "L", .pos = 3}},
     {"c", "a", "b"}},
    {"material number ignores the contacts", Make<TFilterWireSortMaterialNo>(),
     {{.id = "a", .matNo = "M", .pos = 2, .cl = "A"}, {.id = "b", .matNo = "M", .pos = 1, .cl = "Z"}},
     {"b", "a"}},
    // Batch: material number, bundle, position, then left and right contacts.
    {"batch: equal position, the left contact decides", Make<TFilterWireSortBuendel>(),
     {{.id = "a", .matNo = "M", .bundle = 3, .cl = "L2"},
      {.id = "b", .matNo = "M", .bundle = 3, .cl = "L1"},
      {.id = "c", .matNo = "M", .bundle = 3, .cr = "R1", .cl = "L1"}},
     {"c", "b", "a"}},
    {"batch: position before the contacts", Make<TFilterWireSortBuendel>(),
     {{.id = "a", .matNo = "M", .pos = 2, .cl = "L1"}, {.id = "b", .matNo = "M", .pos = 1, .cl = "L9"}},
     {"b", "a"}},
    {"batch: bundle before position", Make<TFilterWireSortBuendel>(),
     {{.id = "a", .matNo = "M", .bundle = 2, .pos = 1}, {.id = "b", .matNo = "M", .bundle = 1, .pos = 2}},
     {"b", "a"}},
    // Ties keep their order, whichever order they come in.
    {"equal keys keep their order", Make<TFilterWireSortMaterial>(),
     {{.id = "c"}, {.id = "a"}, {.id = "b", .pos = 0}, {.id = "d"}}, {"b", "c", "a", "d"}},
    {"optimiser without minimums sorts like universal", Make<TFilterCrimpOptimizeWires>(),
     {{.id = "a", .cr = "R2", .cl = "L1"}, {.id = "b", .cr = "R0"},
      {.id = "c", .cr = "R1", .cl = "L1"}},
     {"c", "a", "b"}},
    {"a single wire stays", Make<TFilterWireSort>(), {{.id = "a"}}, {"a"}},
    {"an empty list stays empty", Make<TFilterWireSortConnector>(), {}, {}},
};

// Test names are built from the case index, because the titles contain characters a test name
// cannot hold.
INSTANTIATE_TEST_SUITE_P(Kinds, WireSortTest, testing::ValuesIn(kSortCases),
                         [](const testing::TestParamInfo<TSortCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(WireSortKinds, EachClassSetsItsKind) {
  EXPECT_EQ(TFilterWireSortMaterial().SortKind(), 0);
  EXPECT_EQ(TFilterWireSortCrimpA().SortKind(), 1);
  EXPECT_EQ(TFilterWireSortCrimpB().SortKind(), 2);
  EXPECT_EQ(TFilterWireSort().SortKind(), 3);
  EXPECT_EQ(TFilterWireSortConnector().SortKind(), 4);
  EXPECT_EQ(TFilterWireSortMaterialNo().SortKind(), 5);
  EXPECT_EQ(TFilterWireSortBuendel().SortKind(), 6);
  // The optimiser reports the same kind as the universal sort, and its sort order matches the
  // universal sort's.
  EXPECT_EQ(TFilterCrimpOptimizeWires().SortKind(), 3);
}

// ---------------------------------------------------------------------------
// Crimp optimisation

struct TOptimizeCase {
  // The minimum number of wires a group needs to keep its crimps.
  const char* title;
  int32_t minWires;
  int32_t minCrimps;
  std::vector<TW> wires;
  // In list order after the filter: id + ":" + right contact + "/" + left contact.
  std::vector<std::string> expected;
};

// An empty contact appears as nothing between the separators, so "a:/" means both contacts were
// removed.
std::vector<std::string> Crimps(const TImportList& list) {
  std::vector<std::string> result;
  for (const auto& wire : list)
    result.push_back(wire->ArticleNo() + ":" + wire->ContactRight() + "/" + wire->ContactLeft());
  return result;
}

class CrimpOptimizeTest : public testing::TestWithParam<TOptimizeCase> {};

TEST_P(CrimpOptimizeTest, TakesCrimpsOffSmallGroups) {
  const TOptimizeCase& c = GetParam();
  auto list = MakeList(c.wires);
  TFilterCrimpOptimizeWires filter;
  // A minimum of 0 never triggers removal on its own.
  filter.MinWiresPerGroup = c.minWires;
  filter.MinCrimpsPerSide = c.minCrimps;
  EXPECT_TRUE(filter.Execute(*list));
  // Case 3 traced, with minimum wires 3 and minimum crimps 1: a and b share K1/L1 and form a group
  // of 2, which is below 3. Their 2 left crimps reach the minimum of 1, so the left side stays and
  // only K1 is removed. In case 6, b has length 0, so the K1/L1 group counts only a. Both a and b
  // lose K1.
  EXPECT_EQ(Crimps(*list), c.expected);
}

// The cases show that a wire with a bundle number keeps its crimps and sorts after bundle 0. A
// change of colour starts a new group, and so does a different left contact alone, as c with K1/L2
// shows. The final group is judged too, and a list of two wires is left as it is even with
// minimums of 5. When a side is removed, the list is sorted again, which moves a to the end in
// case 5.
const TOptimizeCase kOptimizeCases[] = {
    {"a group below the wire minimum loses its right crimps (left ones reach 0)", 2, 0,
     {{.id = "a", .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .pos = 2, .cr = "K2", .cl = "L2"},
      {.id = "c", .pos = 3, .cr = "K2", .cl = "L2"}},
     {"a:/L1", "b:K2/L2", "c:K2/L2"}},
    {"a one-sided group below the crimp minimum loses both sides", 0, 2,
     {{.id = "a", .pos = 1, .cr = "K1"},
      {.id = "b", .pos = 2, .cr = "K2", .cl = "L2"},
      {.id = "c", .pos = 3, .cr = "K2", .cl = "L2"}},
     {"b:K2/L2", "c:K2/L2", "a:/"}},
    {"left crimps reaching the minimum keep the left side", 3, 1,
     {{.id = "a", .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .pos = 2, .cr = "K1", .cl = "L1"},
      {.id = "c", .pos = 3, .cr = "K9", .cl = "L9"},
      {.id = "d", .pos = 4, .cr = "K9", .cl = "L9"},
      {.id = "e", .pos = 5, .cr = "K9", .cl = "L9"}},
     {"a:/L1", "b:/L1", "c:K9/L9", "d:K9/L9", "e:K9/L9"}},
    {"right crimps reaching the minimum keep the right side", 3, 2,
     {{.id = "a", .pos = 1, .cr = "K1"},
      {.id = "b", .pos = 2, .cr = "K1"},
      {.id = "c", .pos = 3, .cr = "K2", .cl = "L2"},
      {.id = "d", .pos = 4, .cr = "K2", .cl = "L2"},
      {.id = "e", .pos = 5, .cr = "K2", .cl = "L2"}},
     {"c:K2/L2", "d:K2/L2", "e:K2/L2", "a:K1/", "b:K1/"}},
    {"the list is sorted again after the pass", 2, 0,
     {{.id = "a", .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .pos = 2, .cr = "K2", .cl = "L1"},
      {.id = "c", .pos = 3, .cr = "K2", .cl = "L1"}},
     {"b:K2/L1", "c:K2/L1", "a:/L1"}},
    {"wires without length do not count towards the group", 2, 0,
     {{.id = "a", .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .pos = 2, .cr = "K1", .cl = "L1", .length = 0},
      {.id = "c", .pos = 3, .cr = "K2", .cl = "L2"},
      {.id = "d", .pos = 4, .cr = "K2", .cl = "L2"}},
     {"a:/L1", "b:/L1", "c:K2/L2", "d:K2/L2"}},
    {"groups with a bundle number keep their crimps", 2, 2,
     {{.id = "a", .bundle = 1, .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .pos = 2, .cr = "K2", .cl = "L2"},
      {.id = "c", .pos = 3, .cr = "K2", .cl = "L2"}},
     {"b:K2/L2", "c:K2/L2", "a:K1/L1"}},
    {"another material opens a new group", 2, 0,
     {{.id = "a", .color = "bl", .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .color = "rt", .pos = 2, .cr = "K1", .cl = "L1"},
      {.id = "c", .color = "rt", .pos = 3, .cr = "K1", .cl = "L1"}},
     {"a:/L1", "b:K1/L1", "c:K1/L1"}},
    {"the last group is judged as well", 2, 0,
     {{.id = "a", .pos = 1, .cr = "K1", .cl = "L1"},
      {.id = "b", .pos = 2, .cr = "K1", .cl = "L1"},
      {.id = "c", .pos = 3, .cr = "K1", .cl = "L2"}},
     {"a:K1/L1", "b:K1/L1", "c:/L2"}},
    {"a list of two wires is not optimised", 5, 5,
     {{.id = "a", .pos = 1, .cr = "K1", .cl = "L1"}, {.id = "b", .pos = 2, .cr = "K2"}},
     {"a:K1/L1", "b:K2/"}},
};

INSTANTIATE_TEST_SUITE_P(Groups, CrimpOptimizeTest, testing::ValuesIn(kOptimizeCases),
                         [](const testing::TestParamInfo<TOptimizeCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(CrimpOptimizeParameters, ReadAndWrittenAsText) {
  TFilterCrimpOptimizeWires filter;
  // The default text lists both minimums as 0 and ends with a CRLF.
  EXPECT_EQ(filter.GetParameters(), "MinWiresPerGroup=0\r\nMinCrimpsPerSide=0\r\n");
  // "mincrimpspersided" is a different key and is ignored. The spaces around 3 are dropped, and LF
  // alone ends a line.
  filter.SetParameters("mincrimpspersided=9\nMinCrimpsPerSide= 3 \nMinWiresPerGroup=5");
  EXPECT_EQ(filter.MinWiresPerGroup, 5);
  EXPECT_EQ(filter.MinCrimpsPerSide, 3);
  // A negative value and a non-number both become 0.
  filter.SetParameters("MinWiresPerGroup=-4\r\nMinCrimpsPerSide=viele");
  EXPECT_EQ(filter.MinWiresPerGroup, 0);
  EXPECT_EQ(filter.MinCrimpsPerSide, 0);
  // MinCrimpsPerSide drops from 0 in the text above to 0 again here, so an absent key resets to 0
  // instead of keeping the earlier value.
  filter.SetParameters("MinWiresPerGroup=2");
  EXPECT_EQ(filter.MinCrimpsPerSide, 0);  // an absent line is 0, as in a stored empty text
}

}  // namespace
}  // namespace hnx

/*
 * Puts a wire list into the production order of a sort kind and, for the crimp-optimizing filter,
 * also strips crimps from groups below the set minimums. SortWireList reads every compared field
 * of every wire once into a TSortKey, turning text fields into ranks with RankTexts. It
 * stable-sorts the keys with the comparison chain of the kind, then rebuilds the list by moving
 * the wires out and back in key order. TFilterWireSort and its subclasses only call it with their
 * kind. TFilterCrimpOptimizeWires sorts, runs OptimizeCrimps over runs of the sorted list when a
 * minimum is set, and sorts again, because cleared contacts change the keys.
 */
#include "filters/filt_wiresort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

// A text field of every wire, reduced to numbers that order as the texts do
// (bytes): equal texts get equal ranks, the empty text 0 or, with emptyLast,
// the highest rank. Comparing ranks then costs what comparing numbers does and
// reads no wire.
constexpr uint32_t kEmptyLast = UINT32_MAX;

// text(i) must return a view that stays valid until this returns, because the map and distinct
// hold views, not copies. Distinct non-empty texts are numbered in first-seen order, those numbers
// are sorted by their texts, and each is replaced by its 1-based sorted position. Example: texts
// "b", "", "a", "b" give first-seen ids b 0, a 1, sorted order a, b, so the ranks are 2, 0, 1, 2,
// with UINT32_MAX instead of 0 for the empty one when emptyLast is set.
template <class TGet>
std::vector<uint32_t> RankTexts(size_t count, TGet text, bool emptyLast) {
  // Empty texts are only marked during the first pass and never enter the map; they get their
  // final value after ranking.
  constexpr uint32_t kEmptyMark = UINT32_MAX;
  std::vector<uint32_t> ranks(count);
  std::unordered_map<std::string_view, uint32_t> ids;
  std::vector<std::string_view> distinct;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view value = text(i);
    if (value.empty()) {
      ranks[i] = kEmptyMark;
      continue;
    }
    const auto [it, added] = ids.try_emplace(value, static_cast<uint32_t>(distinct.size()));
    if (added) distinct.push_back(value);
    ranks[i] = it->second;
  }
  std::vector<uint32_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
  std::vector<uint32_t> rankOf(distinct.size());
  // Ranks start at 1 so that 0 stays free for empty texts that sort first.
  for (size_t r = 0; r < order.size(); ++r) rankOf[order[r]] = static_cast<uint32_t>(r + 1);
  for (uint32_t& rank : ranks) rank = rank == kEmptyMark ? (emptyLast ? kEmptyLast : 0) : rankOf[rank];
  return ranks;
}

// The values a comparison reads, taken from the wires once.
struct TSortKey {
  uint32_t wireType = 0;
  uint32_t color = 0;
  uint32_t materialNo = 0;  // 0: none
  uint32_t contactRight = 0;
  uint32_t sealRight = 0;
  uint32_t contactLeft = 0;
  uint32_t sealLeft = 0;
  uint32_t connector = 0;
  int32_t crossSection = 0;
  int32_t bundle = 0;
  int32_t position = 0;
  uint32_t index = 0;  // of the wire in the unsorted list
};

template <class T>
int CompareNumbers(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

int CompareMaterialKeys(const TSortKey& a, const TSortKey& b) {
  int c = CompareNumbers(a.wireType, b.wireType);
  if (c == 0) c = CompareNumbers(a.crossSection, b.crossSection);
  if (c == 0) c = CompareNumbers(a.color, b.color);
  return c;
}

int CompareMaterialNoKeys(const TSortKey& a, const TSortKey& b) {
  const int c = CompareNumbers(a.materialNo, b.materialNo);
  // Unequal numbers decide at once. Equal non-empty numbers tie here and leave the rest to the
  // caller's chain. Only when both are empty (rank 0) does the material decide, so a wire without
  // a number sorts before every wire with one.
  if (c != 0 || a.materialNo != 0) return c;
  return CompareMaterialKeys(a, b);
}

int CompareRight(const TSortKey& a, const TSortKey& b) {
  const int c = CompareNumbers(a.contactRight, b.contactRight);
  return c != 0 ? c : CompareNumbers(a.sealRight, b.sealRight);
}

int CompareLeft(const TSortKey& a, const TSortKey& b) {
  const int c = CompareNumbers(a.contactLeft, b.contactLeft);
  return c != 0 ? c : CompareNumbers(a.sealLeft, b.sealLeft);
}

// The chain of one kind; the kind is a template argument so that each chain
// compiles to straight code.
template <int32_t Kind>
bool KeyLess(const TSortKey& a, const TSortKey& b) {
  int c;
  if constexpr (Kind == wskMaterialNo || Kind == wskBuendel)
    c = CompareMaterialNoKeys(a, b);
  else
    c = CompareMaterialKeys(a, b);
  // Every kind compares the bundle right after the material or the material number.
  if (c == 0) c = CompareNumbers(a.bundle, b.bundle);
  if constexpr (Kind == wskMaterial || Kind == wskMaterialNo) {
    if (c == 0) c = CompareNumbers(a.position, b.position);
  } else if constexpr (Kind == wskCrimpA) {
    if (c == 0) c = CompareRight(a, b);
    if (c == 0) c = CompareLeft(a, b);
    if (c == 0) c = CompareNumbers(a.position, b.position);
  } else if constexpr (Kind == wskBuendel) {
    if (c == 0) c = CompareNumbers(a.position, b.position);
    if (c == 0) c = CompareLeft(a, b);
    if (c == 0) c = CompareRight(a, b);
  } else {
    // Kinds 2 and 3 take this branch without the connector step; kind 2 and any unknown kind reach
    // it through the default branch of SortWireList's switch.
    if constexpr (Kind == wskConnector)
      if (c == 0) c = CompareNumbers(a.connector, b.connector);
    if (c == 0) c = CompareLeft(a, b);
    if (c == 0) c = CompareRight(a, b);
    if (c == 0) c = CompareNumbers(a.position, b.position);
  }
  return c < 0;
}

template <int32_t Kind>
void SortKeys(std::vector<TSortKey>& keys) {
  // No step compares index, so wires equal in every step tie, and std::stable_sort keeps their
  // list order.
  std::stable_sort(keys.begin(), keys.end(), KeyLess<Kind>);
}

}  // namespace

void SortWireList(TImportList& list, int32_t kind) {
  const auto count = static_cast<size_t>(list.Count());
  // Nothing to order with fewer than two wires.
  if (count < 2) return;
  // Only the fields that a kind's chain reads are ranked; the others stay 0 in every key and so
  // never separate wires.
  const bool byMaterialNo = kind == wskMaterialNo || kind == wskBuendel;
  const bool byContacts = kind != wskMaterial && kind != wskMaterialNo;
  auto wire = [&list](size_t i) -> const TImportWire& { return *list.Items(static_cast<int>(i)); };

  std::vector<TSortKey> keys(count);
  // Ranks one text field over all wires and stores the ranks through a pointer to the TSortKey
  // member.
  auto rankInto = [&](uint32_t TSortKey::*member, bool emptyLast, auto text) {
    const std::vector<uint32_t> ranks = RankTexts(count, text, emptyLast);
    for (size_t i = 0; i < count; ++i) keys[i].*member = ranks[i];
  };
  rankInto(&TSortKey::wireType, false, [&](size_t i) { return std::string_view(wire(i).WireType()); });
  rankInto(&TSortKey::color, false, [&](size_t i) { return std::string_view(wire(i).Color()); });
  if (byMaterialNo) {
    // GetMaterialNumber answers a copy: the copies live here while they are ranked.
    std::vector<std::string> numbers;
    numbers.reserve(count);
    for (size_t i = 0; i < count; ++i) numbers.push_back(wire(i).GetMaterialNumber());
    rankInto(&TSortKey::materialNo, false, [&](size_t i) { return std::string_view(numbers[i]); });
  }
  if (byContacts) {
    // Contacts, seals and connector names rank empty texts last (UINT32_MAX), so wires without a
    // contact follow those with one.
    rankInto(&TSortKey::contactRight, true,
             [&](size_t i) { return std::string_view(wire(i).ContactRight()); });
    rankInto(&TSortKey::sealRight, true, [&](size_t i) { return std::string_view(wire(i).SealRight()); });
    rankInto(&TSortKey::contactLeft, true,
             [&](size_t i) { return std::string_view(wire(i).ContactLeft()); });
    rankInto(&TSortKey::sealLeft, true, [&](size_t i) { return std::string_view(wire(i).SealLeft()); });
  }
  if (kind == wskConnector)
    rankInto(&TSortKey::connector, true,
             [&](size_t i) { return std::string_view(wire(i).ConnectorName()); });
  for (size_t i = 0; i < count; ++i) {
    const TImportWire& w = wire(i);
    keys[i].crossSection = w.CrossSection.Value();
    keys[i].bundle = w.BuendelNr;
    keys[i].position = w.PositionNo;
    // index records where each wire came from, so that the sorted keys can move the wires
    // afterwards.
    keys[i].index = static_cast<uint32_t>(i);
  }

  switch (kind) {
    case wskMaterial: SortKeys<wskMaterial>(keys); break;
    case wskCrimpA: SortKeys<wskCrimpA>(keys); break;
    case wskConnector: SortKeys<wskConnector>(keys); break;
    case wskMaterialNo: SortKeys<wskMaterialNo>(keys); break;
    case wskBuendel: SortKeys<wskBuendel>(keys); break;
    default: SortKeys<wskUniversal>(keys); break;
  }
  // The list is emptied and refilled. Each index from 0 to count-1 sits in exactly one key, so
  // every wire is moved back once, in sorted order.
  TImportList::TWires wires = list.ExtractAll();
  for (const TSortKey& key : keys) list.AddWire(std::move(wires[key.index]));
}

// ---------------------------------------------------------------------------
// TFilterWireSort and the kinds

bool TFilterWireSort::Execute(TImportList& list) {
  SortWireList(list, kind_);
  return true;
}

std::string TFilterWireSort::GetDescription() { return Translate("Sort (universal)"); }
std::string TFilterWireSortMaterial::GetDescription() {
  return Translate("Sort by material qualities");
}
std::string TFilterWireSortCrimpA::GetDescription() {
  return Translate("Sort by crimp-contact side A");
}
std::string TFilterWireSortCrimpB::GetDescription() {
  return Translate("Sort by crimp-contact side B");
}
std::string TFilterWireSortConnector::GetDescription() {
  return Translate("Sort by connector name");
}
std::string TFilterWireSortMaterialNo::GetDescription() {
  return Translate("Sort by material number");
}
std::string TFilterWireSortBuendel::GetDescription() { return Translate("Sort by batch"); }

// ---------------------------------------------------------------------------
// TFilterCrimpOptimizeWires

namespace {

constexpr std::string_view kMinWires = "MinWiresPerGroup";
constexpr std::string_view kMinCrimps = "MinCrimpsPerSide";

int32_t ReadMinimum(const std::vector<std::string>& lines, std::string_view name) {
  std::string value;
  if (!FindParamValue(lines, name, value)) return 0;
  // An absent line gives 0, and so do a value StrToIntDef cannot read (its default) and a negative
  // value (raised by std::max).
  return std::max(0, StrToIntDef(value, 0));
}

}  // namespace

std::string TFilterCrimpOptimizeWires::GetDescription() {
  return Translate("Sort by crimp-contact (optimize for production)");
}

void TFilterCrimpOptimizeWires::SetParameters(const std::string& text) {
  const std::vector<std::string> lines = ParamLines(text);
  MinWiresPerGroup = ReadMinimum(lines, kMinWires);
  MinCrimpsPerSide = ReadMinimum(lines, kMinCrimps);
}

std::string TFilterCrimpOptimizeWires::GetParameters() const {
  // Written in the same name=value form that ReadMinimum looks up, one line per minimum.
  return JoinParamLines({std::string(kMinWires) + "=" + std::to_string(MinWiresPerGroup),
                         std::string(kMinCrimps) + "=" + std::to_string(MinCrimpsPerSide)});
}

bool TFilterCrimpOptimizeWires::Execute(TImportList& list) {
  SortWireList(list, SortKind());
  // With both minimums 0 no group can be too small, so the pass is skipped. The second sort is
  // needed because cleared contacts rank last and would otherwise stay among wires that kept
  // theirs.
  if (MinWiresPerGroup >= 1 || MinCrimpsPerSide >= 1) {
    OptimizeCrimps(list);
    SortWireList(list, SortKind());
  }
  return true;
}

void TFilterCrimpOptimizeWires::OptimizeCrimps(TImportList& list) const {
  const int count = list.Count();
  // Lists of two wires or fewer are left unchanged.
  if (count <= 2) return;
  // The filter sorts as kind 3, so a group is one material with one pair of
  // contacts (the connector rule of kind 4 never applies).
  auto opensGroup = [&](const TImportWire& first, const TImportWire& wire) {
    // Each wire is compared with the group's first wire, not with its neighbour.
    return first.BuendelNr != wire.BuendelNr || list.MaterialChanged(first, wire) ||
           first.ContactRight() != wire.ContactRight() || first.ContactLeft() != wire.ContactLeft();
  };

  // Judges the group [begin, end); every group is judged, the last one included.
  auto closeGroup = [&](int begin, int end) {
    // All wires of a group share the first wire's BuendelNr, so a bundled group is skipped whole.
    if (list.Items(begin)->BuendelNr >= 1) return;
    int32_t wires = 0, right = 0, left = 0;
    for (int i = begin; i < end; ++i) {
      const TImportWire& wire = *list.Items(i);
      // Wires without a positive cut length count neither as wires nor as crimps, yet their
      // contacts are cleared with the rest of the group.
      if (wire.CutLength <= 0) continue;
      ++wires;
      if (!wire.ContactRight().empty()) ++right;
      if (!wire.ContactLeft().empty()) ++left;
    }
    // Example with MinWiresPerGroup 0 and MinCrimpsPerSide 3: a group with right 4 and left 2 is
    // too small because 2 is below 3. keepLeft is false (2 < 3) and keepRight is true (4 ≥ 3), so
    // only the left contacts are cleared.
    const bool tooSmall = wires < MinWiresPerGroup ||
                          (right != 0 && right < MinCrimpsPerSide) ||
                          (left != 0 && left < MinCrimpsPerSide);
    if (!tooSmall) return;
    // Left wins: when both sides reach the minimum, only the right contacts go. With
    // MinCrimpsPerSide 0, keepLeft is always true, so only right contacts can be cleared.
    const bool keepLeft = left >= MinCrimpsPerSide;
    const bool keepRight = !keepLeft && right >= MinCrimpsPerSide;
    for (int i = begin; i < end; ++i) {
      TImportWire& wire = *list.Items(i);
      if (!keepRight) wire.ClearContactRight();
      if (!keepLeft) wire.ClearContactLeft();
    }
  };

  int begin = 0;
  for (int i = 1; i < count; ++i) {
    if (opensGroup(*list.Items(begin), *list.Items(i))) {
      // The group is judged before begin moves on. Closing [begin, i) never touches wire i, so the
      // next group's first wire is still unchanged for the comparisons that follow.
      closeGroup(begin, i);
      begin = i;
    }
  }
  closeGroup(begin, count);
}

}  // namespace hnx

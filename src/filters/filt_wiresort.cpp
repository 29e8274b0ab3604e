#include "filters/filt_wiresort.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

// The values a comparison reads, taken from the wire once.
struct TSortKey {
  std::string_view wireType;
  std::string_view color;
  std::string_view materialNo;
  std::string_view contactRight;
  std::string_view sealRight;
  std::string_view contactLeft;
  std::string_view sealLeft;
  std::string_view connector;
  int32_t crossSection = 0;
  int32_t bundle = 0;
  int32_t position = 0;
  uint32_t index = 0;  // of the wire in the unsorted list
};

int CompareBytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Bytes, but an empty text after every other.
int CompareEmptyLast(std::string_view a, std::string_view b) {
  if (a.empty() != b.empty()) return a.empty() ? 1 : -1;
  return CompareBytes(a, b);
}

int CompareNumbers(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int CompareMaterialKeys(const TSortKey& a, const TSortKey& b) {
  int c = CompareBytes(a.wireType, b.wireType);
  if (c == 0) c = CompareNumbers(a.crossSection, b.crossSection);
  if (c == 0) c = CompareBytes(a.color, b.color);
  return c;
}

int CompareMaterialNoKeys(const TSortKey& a, const TSortKey& b) {
  const int c = CompareBytes(a.materialNo, b.materialNo);
  if (c != 0 || !a.materialNo.empty()) return c;
  return CompareMaterialKeys(a, b);
}

int CompareRight(const TSortKey& a, const TSortKey& b) {
  const int c = CompareEmptyLast(a.contactRight, b.contactRight);
  return c != 0 ? c : CompareEmptyLast(a.sealRight, b.sealRight);
}

int CompareLeft(const TSortKey& a, const TSortKey& b) {
  const int c = CompareEmptyLast(a.contactLeft, b.contactLeft);
  return c != 0 ? c : CompareEmptyLast(a.sealLeft, b.sealLeft);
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
    if constexpr (Kind == wskConnector)
      if (c == 0) c = CompareEmptyLast(a.connector, b.connector);
    if (c == 0) c = CompareLeft(a, b);
    if (c == 0) c = CompareRight(a, b);
    if (c == 0) c = CompareNumbers(a.position, b.position);
  }
  return c < 0;
}

template <int32_t Kind>
void SortKeys(std::vector<TSortKey>& keys) {
  std::stable_sort(keys.begin(), keys.end(), KeyLess<Kind>);
}

}  // namespace

void SortWireList(TImportList& list, int32_t kind) {
  const int count = list.Count();
  if (count < 2) return;
  const bool byMaterialNo = kind == wskMaterialNo || kind == wskBuendel;
  // GetMaterialNumber answers a copy: the copies live here while the keys view them.
  std::vector<std::string> materialNos;
  if (byMaterialNo) materialNos.reserve(static_cast<size_t>(count));
  std::vector<TSortKey> keys(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TImportWire& wire = *list.Items(i);
    TSortKey& key = keys[static_cast<size_t>(i)];
    key.wireType = wire.WireType();
    key.color = wire.Color();
    if (byMaterialNo) key.materialNo = materialNos.emplace_back(wire.GetMaterialNumber());
    key.contactRight = wire.ContactRight();
    key.sealRight = wire.SealRight();
    key.contactLeft = wire.ContactLeft();
    key.sealLeft = wire.SealLeft();
    key.connector = wire.ConnectorName();
    key.crossSection = wire.CrossSection.Value();
    key.bundle = wire.BuendelNr;
    key.position = wire.PositionNo;
    key.index = static_cast<uint32_t>(i);
  }
  switch (kind) {
    case wskMaterial: SortKeys<wskMaterial>(keys); break;
    case wskCrimpA: SortKeys<wskCrimpA>(keys); break;
    case wskConnector: SortKeys<wskConnector>(keys); break;
    case wskMaterialNo: SortKeys<wskMaterialNo>(keys); break;
    case wskBuendel: SortKeys<wskBuendel>(keys); break;
    default: SortKeys<wskUniversal>(keys); break;
  }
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
  return JoinParamLines({std::string(kMinWires) + "=" + std::to_string(MinWiresPerGroup),
                         std::string(kMinCrimps) + "=" + std::to_string(MinCrimpsPerSide)});
}

bool TFilterCrimpOptimizeWires::Execute(TImportList& list) {
  SortWireList(list, SortKind());
  if (MinWiresPerGroup >= 1 || MinCrimpsPerSide >= 1) {
    OptimizeCrimps(list);
    SortWireList(list, SortKind());
  }
  return true;
}

void TFilterCrimpOptimizeWires::OptimizeCrimps(TImportList& list) const {
  const int count = list.Count();
  if (count <= 2) return;
  // The filter sorts as kind 3, so a group is one material with one pair of
  // contacts (the connector rule of kind 4 never applies).
  auto opensGroup = [&](const TImportWire& first, const TImportWire& wire) {
    return first.BuendelNr != wire.BuendelNr || list.MaterialChanged(first, wire) ||
           first.ContactRight() != wire.ContactRight() || first.ContactLeft() != wire.ContactLeft();
  };

  // Judges the group [begin, end); every group is judged, the last one included.
  auto closeGroup = [&](int begin, int end) {
    if (list.Items(begin)->BuendelNr >= 1) return;
    int32_t wires = 0, right = 0, left = 0;
    for (int i = begin; i < end; ++i) {
      const TImportWire& wire = *list.Items(i);
      if (wire.CutLength <= 0) continue;
      ++wires;
      if (!wire.ContactRight().empty()) ++right;
      if (!wire.ContactLeft().empty()) ++left;
    }
    const bool tooSmall = wires < MinWiresPerGroup ||
                          (right != 0 && right < MinCrimpsPerSide) ||
                          (left != 0 && left < MinCrimpsPerSide);
    if (!tooSmall) return;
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
      closeGroup(begin, i);
      begin = i;
    }
  }
  closeGroup(begin, count);
}

}  // namespace hnx

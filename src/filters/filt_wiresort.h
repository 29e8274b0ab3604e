// Sort filters: put a wire list into production order (material, bundle,
// crimp contacts, position) before it is written.
//
// Each kind compares wires by a chain of keys, the first unequal key deciding:
//   0 material, bundle, position
//   1 material, bundle, contact right, contact left, position
//   2, 3 material, bundle, contact left, contact right, position
//   4 material, bundle, connector, contact left, contact right, position
//   5 material number, bundle, position
//   6 material number, bundle, position, contact left, contact right
// Material: WIRETYPE (bytes), cross section (number), COLOR (bytes).
// Material number: MATERIALARTIKELNO (bytes), material when both are empty.
// Contact: the contact (bytes, empty after every non-empty one), then the seal
// of that side the same way. Connector: ConnectorName like a contact.
//
// The sort is stable: wires whose keys are all equal keep their order. Keys
// are read once per wire (texts become ranks through one hash pass per key
// field); the work is n log n in the list's length.
#pragma once

#include <cstdint>
#include <string>

#include "model/importplugin.h"

namespace hnx {

enum TWireSortKind : int32_t {
  wskMaterial = 0,
  wskCrimpA = 1,
  wskCrimpB = 2,
  wskUniversal = 3,
  wskConnector = 4,
  wskMaterialNo = 5,
  wskBuendel = 6,
};

// Sorts a list in place by the chain of a kind (any other kind sorts as 3).
void SortWireList(TImportList& list, int32_t kind);

// The universal sort (kind 3); the subclasses only choose another kind.
class TFilterWireSort : public TWirelistFilter {
 public:
  TFilterWireSort() : TFilterWireSort(wskUniversal) {}

  int32_t SortKind() const { return kind_; }
  // Sorts the list; always true.
  bool Execute(TImportList& list) override;
  void Reset() override {}

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static std::string GetDescription();

 protected:
  explicit TFilterWireSort(int32_t kind) : kind_(kind) {}

 private:
  int32_t kind_;
};

class TFilterWireSortMaterial : public TFilterWireSort {
 public:
  TFilterWireSortMaterial() : TFilterWireSort(wskMaterial) {}
  static std::string GetDescription();
};

class TFilterWireSortCrimpA : public TFilterWireSort {
 public:
  TFilterWireSortCrimpA() : TFilterWireSort(wskCrimpA) {}
  static std::string GetDescription();
};

class TFilterWireSortCrimpB : public TFilterWireSort {
 public:
  TFilterWireSortCrimpB() : TFilterWireSort(wskCrimpB) {}
  static std::string GetDescription();
};

class TFilterWireSortConnector : public TFilterWireSort {
 public:
  TFilterWireSortConnector() : TFilterWireSort(wskConnector) {}
  static std::string GetDescription();
};

class TFilterWireSortMaterialNo : public TFilterWireSort {
 public:
  TFilterWireSortMaterialNo() : TFilterWireSort(wskMaterialNo) {}
  static std::string GetDescription();
};

class TFilterWireSortBuendel : public TFilterWireSort {
 public:
  TFilterWireSortBuendel() : TFilterWireSort(wskBuendel) {}
  static std::string GetDescription();
};

// The universal sort, then, when a minimum is set, crimps are taken off groups
// too small to be worth an applicator, and the list is sorted again.
//
// A group is a run of wires (in sorted order) that match the run's first wire
// in bundle number, material (the list's MaterialChanged) and both contacts.
// It counts its wires with a length and, among them, those with a right and
// those with a left contact. A group without bundle number (below 1) is too
// small when it has fewer wires than MinWiresPerGroup, or a right or left
// count that is not 0 but below MinCrimpsPerSide. Then its right contacts go
// when its left ones reach MinCrimpsPerSide, its left ones when its right ones
// do, else both.
//
// Parameter text (both minimums 0 when absent, which makes the filter sort
// exactly like TFilterWireSort): lines "MinWiresPerGroup=<n>" and
// "MinCrimpsPerSide=<n>"; a value that is no number or below 0 reads as 0.
class TFilterCrimpOptimizeWires : public TFilterWireSort {
 public:
  bool Execute(TImportList& list) override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  int32_t MinWiresPerGroup = 0;
  int32_t MinCrimpsPerSide = 0;

  // The pass alone, on a list sorted by this filter's kind.
  void OptimizeCrimps(TImportList& list) const;

  static std::string GetDescription();
};

}  // namespace hnx

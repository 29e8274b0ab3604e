// The wire materials an exporter meets while it writes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/hnx_colors.h"
#include "model/basetype.h"

namespace hnx {

class TImportWire;


class TRecWireMaterial {
 public:
  TRecWireMaterial(std::string name, TColor color0, TColor color1, TColor color2,
                   double crossSection, double diameter);

  const std::string& Name() const { return name_; }  // the exporter's material key
  double CrossSection = 0;                           // mm²
  double Diameter = 0;                               // mm

  static constexpr int ColorCount() { return 3; }
  // Index 0 to 2 (0 the main colour); throws std::out_of_range otherwise.
  TColor GetColor(int index) const { return colors_.at(static_cast<size_t>(index)); }
  void SetColor(int index, TColor color) { colors_.at(static_cast<size_t>(index)) = color; }

 private:
  std::string name_;
  std::array<TColor, 3> colors_;
};

// Owning list in the order of adding, with a hash index on the name.
class TRecWireMaterialList {
 public:
  TRecWireMaterialList() = default;
  TRecWireMaterialList(const TRecWireMaterialList&) = delete;
  TRecWireMaterialList& operator=(const TRecWireMaterialList&) = delete;

  int AddMaterial(const std::string& name, TColor color0, TColor color1, TColor color2,
                  double crossSection, double diameter);
  // The first material of exactly this name (case-sensitive), or nullptr.
  TRecWireMaterial* Find(std::string_view name) const;
  TRecWireMaterial* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  int Count() const { return static_cast<int>(items_.size()); }

  // The wire's material (key = its material number) unless the key is known:
  // colours of the COLOR words 0 to 2, cross section and diameter in mm.
  // An existing material is never updated. Answers the material.
  TRecWireMaterial* AddFromWire(const TImportWire& wire);

 private:
  std::vector<std::unique_ptr<TRecWireMaterial>> items_;
  std::unordered_map<std::string, TRecWireMaterial*, TKeyHash, std::equal_to<>> index_;
};

}  // namespace hnx

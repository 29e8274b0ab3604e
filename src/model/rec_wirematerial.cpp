/*
 * Collects wire materials keyed by material number. AddFromWire looks a key up in the name index
 * and creates a material from the wire's colours, cross section and diameter only when the key is
 * new.
 */
#include "model/rec_wirematerial.h"

#include "model/importwrapper.h"

namespace hnx {

TRecWireMaterial::TRecWireMaterial(std::string name, TColor color0, TColor color1, TColor color2,
                                   double crossSection, double diameter)
    : CrossSection(crossSection),
      Diameter(diameter),
      name_(std::move(name)),
      colors_{color0, color1, color2} {}

// A repeated name is still appended and gets its own index, but Find keeps answering the first
// material of that name.
int TRecWireMaterialList::AddMaterial(const std::string& name, TColor color0, TColor color1,
                                      TColor color2, double crossSection, double diameter) {
  items_.push_back(
      std::make_unique<TRecWireMaterial>(name, color0, color1, color2, crossSection, diameter));
  index_.emplace(name, items_.back().get());  // keeps the first material of a name
  return Count() - 1;
}

TRecWireMaterial* TRecWireMaterialList::Find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

TRecWireMaterial* TRecWireMaterialList::AddFromWire(const TImportWire& wire) {
  const std::string key = wire.GetMaterialNumber();
  // Looking up before adding keeps one material per material number, so later wires never change
  // it.
  if (TRecWireMaterial* known = Find(key)) return known;
  const std::string& colors = wire.Color();
  const int index = AddMaterial(key, ColorOfToken(0, colors), ColorOfToken(1, colors),
                                ColorOfToken(2, colors), wire.CrossSection.AsNumber(),
                                wire.Diameter.AsNumber());
  return Items(index);
}

}  // namespace hnx

// Builds the material number of a wire without one from wire type, cross
// section and colour.
#pragma once

#include <cstdint>
#include <string>

#include "model/importplugin.h"

namespace hnx {

// Material number := [wire type + Separator +] cross section [+ Separator + COLOR],
// the wire type being DefaultWireType when the wire has none. The cross section
// has two decimals, one with TrailingZeros 1 for whole tenths, none with
// TrailingZeros 0 for whole numbers; the decimal separator is the program's,
// or the first character of DecimalSeparator when that is set.
//
// Parameter text, one line each: DefaultMaterial="...", Separator="...",
// DecimalSeparator="...", DefaultWireType="..." (double quotes inside doubled)
// and TrailingZeros=<n>. A line that is missing leaves its value as it is; a
// TrailingZeros that is no number reads as 2.
class TFiltCombinedMaterialName : public TWireFilter {
 public:
  // Leaves a wire that has a material number unchanged.
  bool Execute(TImportWire& wire) override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  // Kept and stored, but never used: the construction never yields an empty name.
  std::string DefaultMaterial = "standard";
  std::string Separator = " ";
  std::string DecimalSeparator;
  std::string DefaultWireType;
  int32_t TrailingZeros = 2;

  // The cross-section text for a value in hundredths of mm².
  std::string CrossSectionText(int32_t hundredths) const;

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static bool HasSettings() { return true; }
  static std::string GetDescription();
};

}  // namespace hnx

/*
 * Lays out Metzner AM1000 wires with the default composition and placement, after copying the
 * loaded font values into the Metzner wire.
 */
#include "exporters/textlayout_metzner.h"

#include "exporters/export_metzner.h"
#include "foundation/hnx_resourcestrings.h"

namespace hnx {

std::string TTextlayoutMetznerAM1000::GetDescription() {
  return Translate("Metzner AM1000 marking texts");
}

bool TTextlayoutMetznerAM1000::SupportsExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TExportMetznerAM1000*>(plugin) != nullptr;
}

bool TTextlayoutMetznerAM1000::Execute(TImportWire& wire) {
  // This must come first, because it puts the font assignment's values into options_, which the
  // copies below read.
  LoadFontSettings(wire);
  if (auto* metzner = dynamic_cast<TMetznerAM1000Wire*>(&wire)) {
    metzner->CharWidth = options_.CharPitch;
    metzner->PrintQualityValue = options_.PrintQuality;
    // Only the exact text "ws" sets white ink.
    metzner->WhiteInk = options_.InkColour == "ws" ? 1 : 0;
    metzner->BoldValue = options_.FontBold ? 1 : 0;
    metzner->NegativeValue = options_.Negative;
  }
  ComposeTexts(wire);
  PlaceTexts(wire);
  return remaining_ < wire.CutLength;
}

}  // namespace hnx

// The print-text layout of the CSWin export: the font values of the CSWin
// wire from the font assignment, the side-1 text by the default rule, the
// side-2 text measured to its far edge, and the continuous text repeated
// along the free length.
#pragma once

#include "exporters/textlayout_default.h"

namespace hnx {

class TTextlayoutCswin : public TDefaultTextlayout {
 public:
  // A CSWin wire first gets its font number (the leading digits of the font
  // code name), style text ("T" when a "T" follows the digits, "B" appended
  // for bold) and ink colour; then the texts are placed.
  void PlaceTexts(TImportWire& wire) override;

  static std::string GetDescription();  // "CSWin print texts", translated
  // The CSWin export only.
  static bool SupportsExport(const TExportPlugin* plugin);

 protected:
  // Side 2: like the default rule, but the stored distance is that of the
  // text's far edge, and the remaining length shrinks by it.
  bool PlaceEndEntry(TRecWirePrinting& entry, int defaultDistance, bool invert);
  // The continuous text repeated over the remaining length; its distance
  // becomes the repeat step (gap + width).
  bool PlaceRepeatedEntry(TRecWirePrinting& entry);
};

}  // namespace hnx

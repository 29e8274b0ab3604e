// The print-text layout of the Metzner AM1000 export: the default composition
// and placement, and the font values of the wire's font assignment copied
// into the Metzner wire, which writes them to its product line.
#pragma once

#include "exporters/textlayout_default.h"

namespace hnx {

class TTextlayoutMetznerAM1000 : public TDefaultTextlayout {
 public:
  // Loads the font settings; a Metzner wire takes character width, print
  // quality, white ink, bold and negative from them. Then the texts are
  // composed and placed by the default rules. True when some text was placed.
  bool Execute(TImportWire& wire) override;

  static std::string GetDescription();  // "Metzner AM1000 marking texts", translated
  // The Metzner AM1000 export only.
  static bool SupportsExport(const TExportPlugin* plugin);
};

}  // namespace hnx

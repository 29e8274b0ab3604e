// The print-text layout of the Cayman export: font number, bold and ink
// colour into the Cayman wire and its entries, the widths the exporter needs
// for its text areas, and the texts placed like the CSWin layout's, with the
// continuous text starting behind the side-1 text.
#pragma once

#include "exporters/textlayout_cswin.h"

namespace hnx {

class TTextlayoutCayman : public TTextlayoutCswin {
 public:
  void PlaceTexts(TImportWire& wire) override;

  static std::string GetDescription();  // "Cayman print texts", translated
  // The Cayman export only.
  static bool SupportsExport(const TExportPlugin* plugin);
};

}  // namespace hnx

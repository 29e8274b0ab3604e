// The print-text layout of the WPCS exports: up to seven texts at each wire
// end and an endless middle text, placed behind one another and kept only
// while they fit on the wire.
#pragma once

#include "exporters/textlayout_default.h"

namespace hnx {

class TWPCSWire;

class TTextlayoutWpcs : public TDefaultTextlayout {
 public:
  // Lays out a TWPCSWire (see the .cpp for the steps); any other wire raises
  // std::runtime_error("Kabel ist kein Komax Kabel!"). True when some text
  // stays on the wire.
  bool Execute(TImportWire& wire) override;
  // The defaults, with a character width of 250.
  void ResetFontSettings() override;

  static std::string GetDescription();
  // The WPCS export plug-ins.
  static bool SupportsExport(const TExportPlugin* plugin);

  // The font text of the wire's entries: the wire's own font key when the
  // exporter assigns fonts directly, else "m" + code name + "-" + ink colour
  // (+ "-" + cross section with two decimals when it is not 0).
  std::string FontText(const TWPCSWire& wire) const;

 private:
  // End A (sign 1: entries 0 to 6) or end B (sign -1: 14 down to 8): each
  // text behind the one before it; a lone first text is repeated.
  void SetEndDistances(TWPCSWire& wire, int sign);
  // Keeps the entries that fit (all with CheckPositions off); answers whether
  // any text stays.
  bool FitEntries(TWPCSWire& wire);
};

}  // namespace hnx

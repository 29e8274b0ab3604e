// The print-text layouts of the Kappa machines: the standard layout with up
// to three texts per wire end, and the font setter that leaves texts and
// distances as the wire list gives them.
#pragma once

#include "exporters/textlayout_default.h"

namespace hnx {

class TKappaSinglewire;

// Chosen for a Kappa export when the scheme uses the standard layout. Wires
// that are no Kappa wires are laid out by the default rules.
class TKappaDefaultTextlayout : public TDefaultTextlayout {
 public:
  // The first text of each end, then (TextsPerEnd > 1) the second and
  // (TextsPerEnd > 2) the third text of each end behind the one before it,
  // then the continuous text; empty font fields of the wire are filled.
  void PlaceTexts(TImportWire& wire) override;

  static std::string GetDescription();
  // Kappa export plug-ins only.
  static bool SupportsExport(const TExportPlugin* plugin);

 private:
  // The first text of an end. A non-empty text keeps the wire's distance rule
  // (clear of the strip, never below 20 mm from the end) when the layout
  // gives it its distance.
  void PlaceEndText(TKappaSinglewire& wire, TRecWirePrinting& entry, double strip, bool invert);
  // A further text of an end, its distance counted from the start of the
  // text before it: that text's width (giveBack) was taken off already.
  // A text that does not fit loses text, distance and inverted flag.
  bool PlaceFollowingText(TRecWirePrinting& entry, int defaultDistance, int giveBack, bool invert);
};

// Chosen for a Kappa export when the scheme does not use the standard layout:
// only the font fields and the invert flags of a Kappa wire are set.
class TKappaFontSetter : public TDefaultTextlayout {
 public:
  // Loads the font settings; for a Kappa wire fills empty font fields and
  // sets the invert flags. Texts and distances stay; the answer is false.
  bool Execute(TImportWire& wire) override;

  static std::string GetDescription();
  static bool SupportsExport(const TExportPlugin* plugin);
};

}  // namespace hnx

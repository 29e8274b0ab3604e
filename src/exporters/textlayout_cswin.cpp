/*
 * Places the print texts of a wire for the CSWin export. A CSWin wire first takes its font number,
 * style text and ink colour from the font options loaded for the wire. Side 1 then follows the
 * default rule, and side 2 is stored at its far edge. The continuous text is repeated along the
 * length both sides left in remaining_, so the two sides must be placed first.
 */
#include "exporters/textlayout_cswin.h"

#include <cctype>
#include <cmath>

#include "exporters/export_cswin.h"
#include "foundation/hnx_resourcestrings.h"
#include "model/importwrapper.h"
#include "model/rec_wireprinting.h"

namespace hnx {

std::string TTextlayoutCswin::GetDescription() { return Translate("CSWin print texts"); }

bool TTextlayoutCswin::SupportsExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TExportCSWin*>(plugin) != nullptr;
}

void TTextlayoutCswin::PlaceTexts(TImportWire& wire) {
  auto* cswin = dynamic_cast<TCSWinWire*>(&wire);
  if (cswin) {
    const std::string& name = options_.FontCodeName;
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
      ++digits;
    // A name without leading digits keeps the wire's font number.
    if (digits > 0 && digits <= 9) cswin->FontNumber = std::stoi(name.substr(0, digits));
    // The "T" search starts after the digits. "12T" gives "T", and with bold it gives "TB"; bold
    // alone gives "B".
    cswin->StyleText = name.find('T', digits) != std::string::npos ? "T" : "";
    if (options_.FontBold) cswin->StyleText += "B";
    cswin->InkColour = options_.InkColour;
  }
  // Reset for each wire, before any placement.
  remaining_ = wire.CutLength;
  TRecWirePrinting& side1 = wire.GetPrintEntry(piSide1);
  PlaceEntry(side1, side1.Text, options_.FirstDistance, options_.InvertSide1);
  PlaceEndEntry(wire.GetPrintEntry(piSide2), options_.FirstDistance, options_.InvertSide2);
  TRecWirePrinting& continuous = wire.GetPrintEntry(piContinuous);
  if (cswin)
    PlaceRepeatedEntry(continuous);
  else
    PlaceEntry(continuous, {}, options_.ContinuousDistance, options_.InvertContinuous);
}

bool TTextlayoutCswin::PlaceEndEntry(TRecWirePrinting& entry, int defaultDistance, bool invert) {
  if (entry.Distance == 0) entry.Distance = defaultDistance;
  const int width = TextWidth(entry.Text);
  if (entry.Distance >= 1 && !entry.Text.empty() && Fits(width, entry.Distance)) {
    // The stored distance reaches the text's far edge. For example, distance 40 and width 25 store
    // 65, and remaining_ shrinks by the same 65.
    entry.Distance += width;
    remaining_ -= entry.Distance;
    entry.Inverted = entry.Inverted || invert;
    return true;
  }
  // A text that has no positive distance or does not fit is cleared instead of being placed.
  entry.Clear();
  return false;
}

bool TTextlayoutCswin::PlaceRepeatedEntry(TRecWirePrinting& entry) {
  if (entry.Distance == 0) entry.Distance = options_.ContinuousDistance;
  const int d = entry.Distance;
  const int width = TextWidth(entry.Text);
  if (d > 0 && !entry.Text.empty() && Fits(width, d)) {
    const int step = d + width;
    // The count uses the remaining length rounded to an integer. For example, 500.4 rounds to 500;
    // with a MinFreeLength of 20, gap 30 and width 20, it gives (500 - 20) / 50 = 9.
    entry.RepeatCount =
        static_cast<int32_t>((static_cast<int64_t>(std::nearbyint(remaining_)) - MinFreeLength) / step);
    // The distance now holds the repeat step, not the gap.
    entry.Distance = step;
    entry.Inverted = entry.Inverted || options_.InvertContinuous;
    return true;
  }
  entry.Clear();
  return false;
}

}  // namespace hnx

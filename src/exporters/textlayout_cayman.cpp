/*
 * Places the print texts of a wire for the Cayman export. On a Cayman wire it first sets the
 * wire's ink colour, and the bold flag, font number and text width of each entry. Both side
 * entries then get the repeat settings and are placed as in the CSWin layout. The continuous text
 * is repeated over the remaining length, starting behind the side-1 text. Other wires get the
 * default continuous placement.
 */
#include "exporters/textlayout_cayman.h"

#include <cctype>
#include <cmath>
#include <string>

#include "exporters/export_caycom.h"
#include "foundation/hnx_resourcestrings.h"
#include "model/importwrapper.h"
#include "model/rec_wireprinting.h"

namespace hnx {

std::string TTextlayoutCayman::GetDescription() { return Translate("Cayman print texts"); }

bool TTextlayoutCayman::SupportsExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TExportCayCom*>(plugin) != nullptr;
}

void TTextlayoutCayman::PlaceTexts(TImportWire& wire) {
  auto* cayman = dynamic_cast<TCayComWire*>(&wire);
  if (cayman) {
    const std::string& name = options_.FontCodeName;
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
      ++digits;
    // The leading digits give the font number, for example "12T" gives 12. With no digits, or more
    // than nine (which stoi might not fit into int), the number is 0 and the entries keep theirs.
    const int fontNumber = digits > 0 && digits <= 9 ? std::stoi(name.substr(0, digits)) : 0;
    cayman->InkColour = options_.InkColour;
    for (int i = 0; i < wire.PrintEntryCount(); ++i) {
      TRecWirePrinting* entry = wire.PrintEntries().Items(i);
      if (!entry) continue;
      if (options_.FontBold) entry->Bold = true;
      if (fontNumber > 0) entry->SetFontNumber(fontNumber);
      entry->TextWidth = TextWidth(entry->Text);
    }
  }
  // Both side entries repeat TextsPerEnd times at TextGap, whatever the wire kind.
  TRecWirePrinting& side1 = wire.GetPrintEntry(piSide1);
  TRecWirePrinting& side2 = wire.GetPrintEntry(piSide2);
  for (TRecWirePrinting* entry : {&side1, &side2}) {
    entry->RepeatCount = options_.TextsPerEnd;
    entry->RepeatDistance = options_.TextGap;
  }
  remaining_ = wire.CutLength;
  PlaceEntry(side1, side1.Text, options_.FirstDistance, options_.InvertSide1);
  PlaceEndEntry(side2, options_.FirstDistance, options_.InvertSide2);
  TRecWirePrinting& continuous = wire.GetPrintEntry(piContinuous);
  if (!cayman) {
    PlaceEntry(continuous, {}, options_.ContinuousDistance, options_.InvertContinuous);
    return;
  }
  if (continuous.Distance == 0) continuous.Distance = options_.ContinuousDistance;
  const int d = continuous.Distance;
  const int width = TextWidth(continuous.Text);
  // The continuous text is kept only when one gap plus one text still leaves MinFreeLength of the
  // remaining length.
  if (d > 0 && !continuous.Text.empty() && Fits(width, d)) {
    const int step = d + width;
    continuous.RepeatCount = static_cast<int32_t>(
        (static_cast<int64_t>(std::nearbyint(remaining_)) - MinFreeLength) / step);
    continuous.RepeatDistance = step;
    // The start lies behind side 1: its text width plus its distance plus the gap. Without a
    // placed side-1 text, the continuous text starts at the gap.
    continuous.Distance = !side1.Text.empty() && side1.Distance > 0
                              ? TextWidth(side1.Text) + d + side1.Distance
                              : d;
    continuous.Inverted = continuous.Inverted || options_.InvertContinuous;
  } else {
    continuous.Clear();
  }
}

}  // namespace hnx

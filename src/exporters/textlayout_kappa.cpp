/*
 * Lays out marking texts on Kappa wires. TKappaDefaultTextlayout::PlaceTexts starts from the full
 * cut length and places each end's first text, then further texts behind it as TextsPerEnd allows,
 * and finally the continuous text. Each kept text shrinks the shared remaining_, and a text that
 * would leave less than MinFreeLength is cleared. TKappaFontSetter keeps texts and distances and
 * only sets font fields and invert flags. Both fill empty font fields from the font settings
 * loaded before them.
 */
#include "exporters/textlayout_kappa.h"

#include <string>

#include "exporters/export_kappa.h"
#include "foundation/hnx_resourcestrings.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

using W = TKappaSinglewire;

// Empty font fields of the wire from the loaded font settings.
void FillFontFields(TKappaSinglewire& wire, const TFieldFontSettings& font,
                    const TTextLayoutOptions& options) {
  // Only empty fields are filled, so a font or width the wire list gives wins over the font
  // assignment.
  if (wire.Font().empty()) wire.SetFont(font.KappaFont());
  if (wire.Width().empty()) wire.SetWidth(std::to_string(options.FontWidth));
}

bool IsKappaExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TKappaExport*>(plugin) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// TKappaDefaultTextlayout

std::string TKappaDefaultTextlayout::GetDescription() {
  return Translate("Kappa print text filter");
}

bool TKappaDefaultTextlayout::SupportsExport(const TExportPlugin* plugin) {
  return IsKappaExport(plugin);
}

void TKappaDefaultTextlayout::PlaceEndText(TKappaSinglewire& wire, TRecWirePrinting& entry,
                                           double strip, bool invert) {
  if (entry.Distance == 0) entry.Distance = options_.FirstDistance;
  // The wire's own AdjustTextDistance gets the strip length plus 5 mm, and PlaceEntry then keeps
  // or clears the entry at the adjusted distance.
  entry.Distance = wire.AdjustTextDistance(entry.Text, entry.Distance, strip + 5);
  PlaceEntry(entry, {}, options_.FirstDistance, invert);
}

bool TKappaDefaultTextlayout::PlaceFollowingText(TRecWirePrinting& entry, int defaultDistance,
                                                 int giveBack, bool invert) {
  if (entry.Distance == 0) entry.Distance = defaultDistance;
  const int width = TextWidth(entry.Text);
  if (entry.Distance > 0 && !entry.Text.empty() && Fits(width, entry.Distance)) {
    // The distance counts from the start of the text before, whose width (giveBack) is already off
    // remaining_. With a first text 12 wide and TextGap 30, the distance is 42, and a second text
    // 12 wide takes 12 + 42 - 12 = 42 mm more.
    remaining_ -= static_cast<double>(width) + entry.Distance - giveBack;
    entry.Inverted = entry.Inverted || invert;
    return true;
  }
  // A dropped text also loses its inverted flag, so nothing is printed in that slot.
  entry.Text.clear();
  entry.Distance = 0;
  entry.Inverted = false;
  return false;
}

void TKappaDefaultTextlayout::PlaceTexts(TImportWire& wire) {
  auto* kappa = dynamic_cast<TKappaSinglewire*>(&wire);
  // Other wire types get the default placement and no Kappa font fields.
  if (!kappa) {
    TDefaultTextlayout::PlaceTexts(wire);
    return;
  }
  // On a short wire the order below decides which texts win: the first texts, then the second
  // texts, then the third texts, then the continuous text.
  remaining_ = wire.CutLength;
  TRecWirePrinting& first1 = wire.GetPrintEntry(W::kText1Side1);
  TRecWirePrinting& first2 = wire.GetPrintEntry(W::kText3Side2);
  // The end's invert flag as composed, also for the texts behind a first
  // text that did not fit.
  const bool invert1 = first1.Inverted;
  const bool invert2 = first2.Inverted;
  // PlaceEndText or-s the option flag into the entry only when the text is kept.
  PlaceEndText(*kappa, first1, wire.GetFrontStrip(2), options_.InvertSide1);
  PlaceEndText(*kappa, first2, wire.GetRearStrip(2), options_.InvertSide2);

  if (options_.TextsPerEnd > 1) {
    TRecWirePrinting& second1 = wire.GetPrintEntry(W::kText2Side1);
    TRecWirePrinting& second2 = wire.GetPrintEntry(W::kText2Side2);
    // An empty second text repeats the first text as its placement left it, so a dropped first
    // text leaves the second empty too. Third texts copy the second text before it is placed.
    if (second1.Text.empty()) second1.Text = first1.Text;
    if (second2.Text.empty()) second2.Text = first2.Text;
    TRecWirePrinting* third1 = nullptr;
    TRecWirePrinting* third2 = nullptr;
    if (options_.TextsPerEnd > 2) {
      third1 = &wire.GetPrintEntry(W::kText3Side1);
      third2 = &wire.GetPrintEntry(W::kText1Side2);
      if (third1->Text.empty()) third1->Text = second1.Text;
      if (third2->Text.empty()) third2->Text = second2.Text;
    }

    const int width1 = TextWidth(first1.Text);
    // A dropped first text has width 0, so the second text's default distance is just TextGap.
    PlaceFollowingText(second1, width1 + options_.TextGap, width1, invert1);
    const int width2 = TextWidth(first2.Text);
    PlaceFollowingText(second2, width2 + options_.TextGap, width2, invert2);

    if (third1) {
      auto placeThird = [this](TRecWirePrinting& third, const TRecWirePrinting& second,
                               bool invert) {
        const int width = TextWidth(second.Text);
        // A third text follows only a second text that was kept; after a dropped second text it is
        // cleared.
        if (width == 0) {
          third.Text.clear();
          third.Distance = 0;
          third.Inverted = false;
        } else {
          PlaceFollowingText(third, width + options_.TextGap, width, invert);
        }
      };
      placeThird(*third1, second1, invert1);
      placeThird(*third2, second2, invert2);
    }
  }

  TRecWirePrinting& continuous = wire.GetPrintEntry(W::kTextContinous);
  // A kept continuous entry stores its width plus its distance: width 15 and distance 40 store 55.
  if (PlaceEntry(continuous, {}, options_.ContinuousDistance, options_.InvertContinuous))
    continuous.Distance = TextWidth(continuous.Text) + continuous.Distance;

  FillFontFields(*kappa, fontSettings_, options_);
  // Bold is only switched on here, never off.
  if (!kappa->Bold) kappa->Bold = options_.FontBold;
}

// ---------------------------------------------------------------------------
// TKappaFontSetter

std::string TKappaFontSetter::GetDescription() { return Translate("Kappa: Inkjet font setting"); }

bool TKappaFontSetter::SupportsExport(const TExportPlugin* plugin) { return IsKappaExport(plugin); }

bool TKappaFontSetter::Execute(TImportWire& wire) {
  LoadFontSettings(wire);
  // No text is placed, so the whole cut length stays free. Non-Kappa wires stop after the font
  // settings are loaded.
  remaining_ = wire.CutLength;
  auto* kappa = dynamic_cast<TKappaSinglewire*>(&wire);
  if (!kappa) return false;
  FillFontFields(*kappa, fontSettings_, options_);
  TRecWirePrinting& side1 = wire.GetPrintEntry(W::kText1Side1);
  TRecWirePrinting& side2 = wire.GetPrintEntry(W::kText3Side2);
  TRecWirePrinting& continuous = wire.GetPrintEntry(W::kTextContinous);
  side1.Inverted = side1.Inverted || options_.InvertSide1;
  side2.Inverted = side2.Inverted || options_.InvertSide2;
  continuous.Inverted = continuous.Inverted || options_.InvertContinuous;
  // The second and third texts of each end take the first text's combined flag, whatever they held
  // before.
  wire.SetTextInverted(W::kText2Side1, side1.Inverted);
  wire.SetTextInverted(W::kText3Side1, side1.Inverted);
  wire.SetTextInverted(W::kText2Side2, side2.Inverted);
  wire.SetTextInverted(W::kText1Side2, side2.Inverted);
  return false;
}

}  // namespace hnx

/*
 * Lays out the print texts of one wire. Execute loads the wire's font settings into the options
 * and builds side and continuous texts from each other as the options say. It then places side 1,
 * side 2 and the continuous text along the cut length. Placement tracks the free length in
 * remaining_ and drops a text whose width plus distance would leave less than MinFreeLength. The
 * encoder step given to SetEncoderStep survives font resets.
 */
#include "exporters/textlayout_default.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"
#include "model/rec_wireprinting.h"
#include "settings/db_fontsettings.h"

namespace hnx {

// encoderStep_ starts from the font settings' own encoder step.
TDefaultTextlayout::TDefaultTextlayout() : encoderStep_(fontSettings_.EncoderStep) {}

void TDefaultTextlayout::SetEncoderStep(double step) {
  encoderStep_ = step;
  fontSettings_.EncoderStep = step;
}

void TDefaultTextlayout::SetParameters(const std::string&) {
  throw EIHackError(this, "Missing: TDefaultTextlayout.SetParams");
}

std::string TDefaultTextlayout::GetDescription() { return Translate("Default layout"); }

bool TDefaultTextlayout::Execute(TImportWire& wire) {
  LoadFontSettings(wire);
  ComposeTexts(wire);
  PlaceTexts(wire);
  // True when placement used some of the cut length.
  return remaining_ < wire.CutLength;
}

int TDefaultTextlayout::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double width =
      std::nearbyint(static_cast<double>(text.size()) * options_.CharPitch / 100.0) + 1;
  // Clamping keeps huge texts or pitches from overflowing the conversion to int.
  if (width >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (width <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(width);
}

void TDefaultTextlayout::ResetFontSettings() {
  fontSettings_.Reset();
  // A reset must not bring back the default encoder: the font widths of all
  // later wires would then depend on whether an earlier wire had a font key.
  fontSettings_.EncoderStep = encoderStep_;
}

void TDefaultTextlayout::LoadFontSettings(const TImportWire& wire) {
  const std::string& key = wire.PrtFontSets();
  // An empty font key looks up the default key. With no font list, or no match, the settings are
  // reset.
  if (!fonts_ || !fonts_->FindFontSettings(key.empty() ? TDBFontSettings::kDefaultKey : key,
                                           fontSettings_))
    ResetFontSettings();
  // Every option is refreshed, whether the settings were found or reset, so nothing carries over
  // from the previous wire.
  options_.FontCodeName = fontSettings_.CodeName();
  options_.FontWidth = fontSettings_.FontWidth();
  options_.FontBold = fontSettings_.Bold;
  options_.CharPitch = fontSettings_.CharWidth;
  options_.InkColour = fontSettings_.ColourCode();
  options_.PrintQuality = fontSettings_.PrintModeQuality;
  options_.PrintHeight = fontSettings_.PrintModeHeight;
  options_.Negative = fontSettings_.Negative;
}

std::string TDefaultTextlayout::ExpandSeparator(std::string_view separator, int32_t positionNo) {
  std::string result;
  result.reserve(separator.size());
  for (size_t i = 0; i < separator.size(); ++i) {
    // "%I" or "%i" becomes the position number. "%" before any other character keeps that
    // character, and a lone trailing "%" is dropped. For example, "-%I/%%" at position 7 gives
    // "-7/%".
    if (separator[i] != '%') {
      result += separator[i];
    } else if (i + 1 < separator.size()) {
      const char next = separator[++i];
      if (next == 'I' || next == 'i')
        result += std::to_string(positionNo);
      else
        result += next;
    }
  }
  return result;
}

std::string TDefaultTextlayout::JoinTexts(const TImportWire& wire, const std::string& t1,
                                          const std::string& t2,
                                          std::string_view separator) const {
  // An empty text gives the other one, with no separator.
  if (t1.empty()) return t2;
  if (t2.empty()) return t1;
  const std::string sep = ExpandSeparator(separator, wire.PositionNo);
  // JoinOrder puts side 1 first; otherwise side 2 comes first.
  return options_.JoinOrder ? t1 + sep + t2 : t2 + sep + t1;
}

void TDefaultTextlayout::ComposeTexts(TImportWire& wire) {
  const int side1Index = wire.PrintIndex(piSide1);
  const int side2Index = wire.PrintIndex(piSide2);
  const int continuousIndex = wire.PrintIndex(piContinuous);
  TRecWirePrinting& side1 = wire.GetPrintEntry(side1Index);
  TRecWirePrinting& side2 = wire.GetPrintEntry(side2Index);
  TRecWirePrinting& continuous = wire.GetPrintEntry(continuousIndex);
  // These are copies, because SetText below changes the entries.
  const std::string t1 = side1.Text;
  const std::string t2 = side2.Text;
  // Equal texts give that text; otherwise both are joined. For example, "A" and an empty text give
  // "A".
  if (options_.ContinuousFromSides && (!t1.empty() || !t2.empty()))
    wire.SetText(continuousIndex,
                 t1 == t2 ? t1 : JoinTexts(wire, t1, t2, options_.SepContinuous));
  if (options_.SidesFromBoth && t1 != t2) {
    const std::string joined = JoinTexts(wire, t1, t2, options_.SepSides);
    wire.SetText(side1Index, joined);
    wire.SetText(side2Index, joined);
  }
  // This runs after the joins, so it copies the side-1 text as possibly joined.
  if (options_.Side2CopiesSide1 && side2.Text.empty()) side2.Text = side1.Text;
  side1.Inverted = side1.Inverted || options_.InvertSide1;
  side2.Inverted = side2.Inverted || options_.InvertSide2;
  continuous.Inverted = continuous.Inverted || options_.InvertContinuous;
}

bool TDefaultTextlayout::Fits(int width, int distance) const {
  // The sum is computed in double, so a large width plus distance cannot overflow int.
  return remaining_ - (static_cast<double>(width) + distance) >= MinFreeLength;
}

bool TDefaultTextlayout::PlaceEntry(TRecWirePrinting& entry, std::string_view defaultText,
                                    int defaultDistance, bool invert) {
  // A zero distance takes the default. A negative distance stays and gets the text dropped.
  if (entry.Distance == 0) entry.Distance = defaultDistance;
  // An empty text takes the default text through ShortText.
  if (entry.Text.empty()) entry.Text = ShortText(defaultText);
  const int width = TextWidth(entry.Text);
  if (entry.Distance > 0 && !entry.Text.empty() && Fits(width, entry.Distance)) {
    remaining_ -= static_cast<double>(width) + entry.Distance;
    entry.Inverted = entry.Inverted || invert;
    return true;
  }
  // A text that is not placed is cleared and leaves remaining_ unchanged.
  entry.Clear();
  return false;
}

void TDefaultTextlayout::PlaceTexts(TImportWire& wire) {
  remaining_ = wire.CutLength;
  TRecWirePrinting& side1 = wire.GetPrintEntry(piSide1);
  PlaceEntry(side1, side1.Text, options_.FirstDistance, options_.InvertSide1);
  TRecWirePrinting& side2 = wire.GetPrintEntry(piSide2);
  // Side 2 is placed after side 1 and sees only the length side 1 left.
  PlaceEntry(side2, side2.Text, options_.FirstDistance, options_.InvertSide2);
  PlaceEntry(wire.GetPrintEntry(piContinuous), {}, options_.ContinuousDistance,
             options_.InvertContinuous);
}

}  // namespace hnx

/*
 * Lays out WPCS wires. Execute loads the font settings, stamps every entry with one font text,
 * composes the texts and, through SetEndDistances, gives each end's texts signed distances from
 * their wire end: positive at end A, negative at end B. FitEntries then copies the entries aside,
 * empties the wire's entries and copies back, in a fixed priority order, only those that still
 * leave MinFreeLength free. Last it settles the end texts' repeat count.
 */
#include "exporters/textlayout_wpcs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "exporters/export_wpcs.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

constexpr int kEntries = TWPCSWire::kEntryCount;

long long Abs(long long value) { return value < 0 ? -value : value; }

// Whole millimetres (the fraction cut off).
long long Whole(double value) {
  // Infinite, NaN and huge values give 0. Other values are truncated toward zero: 12.9 gives 12
  // and -3.7 gives -3.
  if (!(std::fabs(value) < 1e15)) return 0;
  return static_cast<long long>(value);
}

}  // namespace

std::string TTextlayoutWpcs::GetDescription() { return Translate("WPCS print texts"); }

bool TTextlayoutWpcs::SupportsExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TExportWPCS*>(plugin) != nullptr;
}

void TTextlayoutWpcs::ResetFontSettings() {
  TDefaultTextlayout::ResetFontSettings();
  fontSettings_.CharWidth = 250;
}

std::string TTextlayoutWpcs::FontText(const TWPCSWire& wire) const {
  if (wire.Exporter && wire.Exporter->DirectFontAssign && !wire.PrtFontSets().empty())
    return wire.PrtFontSets();
  std::string colour = options_.InkColour;
  // The colour is right-aligned in two characters: "b" becomes " b", and an empty colour becomes
  // two spaces.
  if (colour.size() < 2) colour.insert(0, 2 - colour.size(), ' ');  // "%2s"
  std::string text = "m" + fontSettings_.CodeName() + "-" + colour;
  const double crossSection = wire.CrossSection.AsNumber();
  if (crossSection != 0)
    text += "-" + FloatToStrF(crossSection, ffFixed, 15, 2, FormatSettings().DecimalSeparator);
  return text;
}

bool TTextlayoutWpcs::Execute(TImportWire& anyWire) {
  auto* wire = dynamic_cast<TWPCSWire*>(&anyWire);
  if (!wire) throw std::runtime_error("Kabel ist kein Komax Kabel!");

  // This must precede FontText, which reads the loaded code name and ink colour.
  LoadFontSettings(*wire);
  const std::string font = FontText(*wire);
  for (int i = 0; i < kEntries; ++i) wire->GetPrintEntry(i).FontText = font;
  // The exporter's value stays in the layout for every later wire.
  if (wire->Exporter) MinFreeLength = wire->Exporter->MinFreeLength;
  if (options_.FontBold)
    for (int i = 0; i < kEntries; ++i) wire->GetPrintEntry(i).Bold = true;
  ComposeTexts(*wire);

  SetEndDistances(*wire, 1);
  SetEndDistances(*wire, -1);
  wire->GetPrintEntry(TWPCSWire::kMiddle).MiddleText = options_.MiddleTextFlag;

  if (wire->ArticleNo().empty()) {
    if (ArtNoIsPos) {
      if (wire->PositionNo != -1) wire->SetArticleNo("Pos. " + std::to_string(wire->PositionNo));
    } else if (wire->Label().empty()) {
      // The article number uses the composed middle text before FitEntries, so it keeps that text
      // even if the text is dropped later. Position 7 and middle text "X1" give "  7:X1".
      wire->SetArticleNo(Format("%3d:%s", {static_cast<int64_t>(wire->PositionNo),
                                           wire->GetPrintEntry(TWPCSWire::kMiddle).Text}));
    }
  }
  return FitEntries(*wire);
}

void TTextlayoutWpcs::SetEndDistances(TWPCSWire& wire, int sign) {
  const int first = sign > 0 ? TWPCSWire::kEndA : TWPCSWire::kEndB;
  long long end = 0;  // where the texts so far end, counted from the wire end
  bool followers = false;
  for (int k = 0; k < 7; ++k) {
    TRecWirePrinting& entry = wire.GetPrintEntry(first + sign * k);
    if (entry.Text.empty()) continue;
    // The gap follows the slot, not the texts before it: a text in slot 1 behind an empty slot 0
    // lands TextGap, not FirstDistance, from the wire end.
    const int gap = k == 0 ? options_.FirstDistance : options_.TextGap;
    long long distance = entry.Distance;
    // With FirstDistance 20, TextGap 30 and texts 10 wide, the distances are 20 and 60 (the texts
    // end at 30 and 70); at end B they are stored as -20 and -60.
    if (distance == 0) distance = end + gap;
    distance = Abs(distance);
    end = TextWidth(entry.Text) + distance;
    entry.Distance = static_cast<int32_t>(sign * std::min<long long>(distance, INT32_MAX));
    if (k > 0) followers = true;
  }
  if (!followers) {
    // A lone first text is printed as often as the scheme asks, a gap apart.
    TRecWirePrinting& entry = wire.GetPrintEntry(first);
    entry.RepeatCount = options_.TextsPerEnd > 0 ? options_.TextsPerEnd : 1;
    entry.RepeatDistance = options_.TextGap;
  }
}

bool TTextlayoutWpcs::FitEntries(TWPCSWire& wire) {
  std::array<TRecWirePrinting, kEntries> copy;
  for (int i = 0; i < kEntries; ++i) {
    copy[static_cast<size_t>(i)].AssignValues(wire.FindPrintEntry(i));
    // Emptied, but still naming the wire's font: the lead set's font key is
    // entry 0's, printed or not.
    TRecWirePrinting& entry = wire.GetPrintEntry(i);
    const std::string fontText = entry.FontText;
    const bool bold = entry.Bold;
    entry.Clear();
    entry.FontText = fontText;
    entry.Bold = bold;
  }
  auto at = [&](int i) -> TRecWirePrinting& { return copy[static_cast<size_t>(i)]; };

  if (options_.ShiftByStrip) {
    // Strip lengths are cut to whole millimetres. End A distances grow by the front strip, and end
    // B's negative distances grow by the rear strip: 20 with a 4.7 strip gives 24, and -20 with a
    // 3.2 strip gives -23.
    const long long front = Whole(wire.GetFrontStrip(2));
    const long long rear = Whole(wire.GetRearStrip(2));
    for (int i = 0; i < TWPCSWire::kMiddle; ++i)
      at(i).Distance = static_cast<int32_t>(at(i).Distance + front);
    for (int i = TWPCSWire::kMiddle + 1; i < kEntries; ++i)
      at(i).Distance = static_cast<int32_t>(at(i).Distance - rear);
  }
  TRecWirePrinting& middle = at(TWPCSWire::kMiddle);
  if (middle.Distance <= 0) middle.Distance = options_.ContinuousDistance;
  middle.RepeatCount = 0;  // endless

  const bool check = options_.CheckPositions;
  // passes needs width + space + MinFreeLength free but takes away only width + space. With free
  // 100, width 10, space 20 and MinFreeLength 20, it passes and 70 remain.
  double free = static_cast<double>(Whole(wire.CutLength));
  auto passes = [&](const TRecWirePrinting& entry, long long space) {
    if (!check) return true;
    const double needed = static_cast<double>(TextWidth(entry.Text)) + static_cast<double>(space);
    if (free < needed + MinFreeLength) return false;
    free -= needed;
    return true;
  };
  bool placed = false;
  auto accept = [&](int i, bool inverted) {
    TRecWirePrinting& entry = wire.GetPrintEntry(i);
    entry.AssignValues(&at(i));
    entry.Inverted = inverted;
    placed = true;
  };

  // Priority on a short wire: the two first texts, then the followers alternating between ends,
  // then the middle text, then extra repeats. A text that fails does not stop the ones after it.
  for (const int i : {int(TWPCSWire::kEndA), int(TWPCSWire::kEndB)})
    if (at(i).HasText() && passes(at(i), Abs(at(i).Distance))) accept(i, at(i).Inverted);
  // The further texts, alternating between the ends, each measured from the
  // far edge of the text before it.
  for (const int i : {1, 13, 2, 12, 3, 11, 4, 10, 5, 9, 6, 8}) {
    if (!at(i).HasText()) continue;
    const TRecWirePrinting& before = at(i < TWPCSWire::kMiddle ? i - 1 : i + 1);
    // The gap is measured from the copy of the text before, whether that text was kept or not.
    // With the text before at 20 and 10 wide, and this one at 60, the gap is 30.
    const long long gap = Abs(at(i).Distance) - Abs(before.Distance) - TextWidth(before.Text);
    if (passes(at(i), gap))
      accept(i, at(i < TWPCSWire::kMiddle ? TWPCSWire::kEndA : TWPCSWire::kEndB).Inverted);
  }
  bool middleFits = true;
  if (middle.HasText()) {
    middleFits = passes(middle, Abs(middle.Distance));
    if (middleFits) accept(TWPCSWire::kMiddle, middle.Inverted);
  }

  // Without the check the repeat counts stay as the distances gave them.
  if (check) {
    // End A's repeat count bounds the repeats of both ends. Each extra repeat needs every end with
    // text to pass again with its width plus its repeat distance, and no repeat is added when the
    // middle text failed.
    int32_t repeats = 1;
    if (middleFits) {
      while (repeats < at(TWPCSWire::kEndA).RepeatCount) {
        bool both = true;
        for (const int i : {int(TWPCSWire::kEndA), int(TWPCSWire::kEndB)})
          if (both && at(i).HasText() && !passes(at(i), Abs(at(i).RepeatDistance))) both = false;
        if (!both) break;
        ++repeats;
      }
    }
    for (const int i : {int(TWPCSWire::kEndA), int(TWPCSWire::kEndB)}) {
      TRecWirePrinting& entry = wire.GetPrintEntry(i);
      // Only accepted entries have text on the wire now, so a first text that failed gets no
      // count.
      if (entry.HasText()) entry.RepeatCount = repeats;
    }
  }
  remaining_ = free;
  return placed;
}

}  // namespace hnx

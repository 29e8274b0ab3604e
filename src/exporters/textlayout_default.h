// The print-text layouts: per wire they decide which marking texts are
// printed, at which distance from the wire ends, inverted or not, and with
// which inkjet font. TDefaultTextlayout holds what every layout shares: the
// print options of the conversion, the font settings of the wire's font
// assignment and the remaining free length of the wire being laid out.
#pragma once

#include <string>
#include <string_view>

#include "exporters/textlayout_options.h"
#include "model/importplugin.h"
#include "settings/fontsettings.h"

namespace hnx {

class TDBFontSettings;
class TRecWirePrinting;

// The default composition and placement; the base of every layout and never
// registered or created itself.
//
// One object serves all wires of a conversion. Each wire's print entries and
// font fields are changed in place.
class TDefaultTextlayout : public TTextLayoutFilter {
 public:
  static constexpr int kMinFreeLength = 20;

  TDefaultTextlayout();

  // Texts shorter than this free length at the far side are not printed.
  int MinFreeLength = kMinFreeLength;
  // The machine uses the position number as article number (WPCS layouts).
  bool ArtNoIsPos = false;

  // A copy of the conversion's print options. The font values in it are
  // replaced by every wire's font assignment.
  void SetOptions(const TTextLayoutOptions& options) { options_ = options; }
  const TTextLayoutOptions& Options() const { return options_; }
  // The machine's encoder step (ten-thousandths of a millimetre per step); it
  // stays in the font settings through every reset.
  void SetEncoderStep(double step);
  // Where the font assignment of a wire's key is found; not owned, must
  // outlive the layout. Without one every wire gets the default font settings.
  void SetFontAssignments(TDBFontSettings* fonts) { fonts_ = fonts; }
  const TFieldFontSettings& FontSettings() const { return fontSettings_; }
  // Free length left on the wire after the last placement (millimetres).
  double Remaining() const { return remaining_; }

  // Layouts take no parameter text: raises EIHackError
  // "Missing: TDefaultTextlayout.SetParams".
  void SetParameters(const std::string& text) override;
  // Loads the font settings, composes and places the texts. True when some
  // text was placed (the remaining length fell below the cut length).
  bool Execute(TImportWire& wire) override;

  // Side 1 and side 2 with the first distance, then the continuous text.
  virtual void PlaceTexts(TImportWire& wire);
  // Continuous and side texts joined from the two side texts as the options
  // ask; the invert flags of the three texts or-ed with the options'.
  virtual void ComposeTexts(TImportWire& wire);
  // The font assignment of the wire's key ("*" for a wire without one), or
  // the defaults; its values then go into the options.
  virtual void LoadFontSettings(const TImportWire& wire);
  // Printed width in whole millimetres: 0 for an empty text, otherwise
  // characters * pitch / 100 rounded (halves to even) plus 1.
  virtual int TextWidth(std::string_view text) const;
  virtual void ResetFontSettings();

  static std::string GetDescription();
  static bool SupportsExport(const TExportPlugin*) { return false; }

 protected:
  // Places one entry at the start of the remaining length: a distance of 0
  // becomes defaultDistance, an empty text defaultText. The entry stays when
  // it has a text and a distance and leaves at least MinFreeLength free; the
  // remaining length then shrinks by width + distance and the entry's
  // inverted flag is or-ed with invert. Otherwise the entry is cleared.
  bool PlaceEntry(TRecWirePrinting& entry, std::string_view defaultText, int defaultDistance,
                  bool invert);
  // Whether width + distance still leave MinFreeLength free.
  bool Fits(int width, int distance) const;
  // t1 and t2 joined by the expanded separator, in the order of JoinOrder;
  // the other one when one of them is empty.
  std::string JoinTexts(const TImportWire& wire, const std::string& t1, const std::string& t2,
                        std::string_view separator) const;
  // "%I" / "%i": the position number; "%" + any other character: that
  // character; a "%" at the end is dropped.
  static std::string ExpandSeparator(std::string_view separator, int32_t positionNo);

  TTextLayoutOptions options_;
  TFieldFontSettings fontSettings_;
  double remaining_ = 0;

 private:
  TDBFontSettings* fonts_ = nullptr;
  double encoderStep_;
};

}  // namespace hnx

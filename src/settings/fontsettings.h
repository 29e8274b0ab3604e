// The values of one inkjet font assignment and the fixed font table the
// print-text layouts and the machines' job files name fonts by.
#pragma once

#include <array>
#include <string>

namespace hnx {

struct TFontTableEntry {
  const char* DisplayName;  // "5x5"
  const char* CodeName;     // "5"
  const char* KappaFont;    // "1 - M5x5"
};

constexpr int kFontCount = 7;
// Rows 0..6; index = the stored font index.
const std::array<TFontTableEntry, kFontCount>& FontTable();
// The entry of a font index; an index outside the table gives row 0.
const TFontTableEntry& FontTableEntry(int fontIndex);
// "1 - 5x5": index + 1, " - ", display name.
std::string FontListText(int fontIndex);

class TFieldFontSettings {
 public:
  TFieldFontSettings() { Reset(); }

  int FontIndex = 0;  // 0..6
  bool Bold = false;
  int InkColour = 0;                    // 0 black, 1 white
  int CharWidth = 200;                  // hundredths of a millimetre
  double EncoderCircumference = 125.0;  // millimetres
  int EncoderPulses = 2000;
  int EncoderPhases = 1;
  // Ten-thousandths of a millimetre per encoder step; a layout puts the
  // machine's own value here.
  double EncoderStep = 625;
  int PrintModeQuality = 0;  // 0 high speed, 1 low, 2 standard, 3 high
  int PrintModeHeight = 32;  // 5, 7, 9, 11, 16, 24 or 32
  int Negative = 0;

  // The defaults above, the encoder step computed from them.
  void Reset();
  // 10000000 / ((1000 / circumference) * pulses * phases), rounded to the
  // nearest integer (halves to even); 0 for a circumference or divisor of 0.
  static double ComputeEncoderStep(double circumference, int pulses, int phases);
  void UpdateEncoderStep() {
    EncoderStep = ComputeEncoderStep(EncoderCircumference, EncoderPulses, EncoderPhases);
  }

  std::string ListText() const { return FontListText(FontIndex); }
  std::string CodeName() const { return FontTableEntry(FontIndex).CodeName; }
  std::string KappaFont() const { return FontTableEntry(FontIndex).KappaFont; }
  // "sw" for black, "ws" for white.
  std::string ColourCode() const { return InkColour == 1 ? "ws" : "sw"; }
  // "5x5_n_200_sw": display name, "_b"/"_n", "_" width, "_" colour code.
  std::string FontId() const;
  // CharWidth * 100 / (EncoderStep * 5), rounded (halves to even); 0 when
  // the step is not above 0.
  int FontWidth() const;

  bool operator==(const TFieldFontSettings&) const = default;
};

}  // namespace hnx

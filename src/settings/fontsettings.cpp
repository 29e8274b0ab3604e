/*
 * Holds the fixed font table and the values derived from one font assignment. Every lookup by font
 * index goes through FontTableEntry, which falls back to row 0, so ListText, CodeName, KappaFont
 * and FontId never read outside the table. Reset restores the defaults and then recomputes
 * EncoderStep, which FontWidth divides by.
 */
#include "settings/fontsettings.h"

#include <cmath>

namespace hnx {

const std::array<TFontTableEntry, kFontCount>& FontTable() {
  static const std::array<TFontTableEntry, kFontCount> table = {{
      {"5x5", "5", "1 - M5x5"},
      {"5x5T", "5T", "2 - M5x5 kamin"},
      {"7x5", "7x5", "3 - M5x7"},
      {"7x5T", "7x5T", "4 - M5x7 kamin"},
      {"9x6", "9x6", "5 - M6x9 kamin"},
      {"11x7", "11x7", "6 - M11x7"},
      {"15x10", "15", "1 - M5x5"},
  }};
  return table;
}

const TFontTableEntry& FontTableEntry(int fontIndex) {
  const auto& table = FontTable();
  // Example: index -1 and index 7 both give row 0.
  return table[fontIndex >= 0 && fontIndex < kFontCount ? static_cast<size_t>(fontIndex) : 0];
}

std::string FontListText(int fontIndex) {
  return std::to_string(fontIndex + 1) + " - " + FontTableEntry(fontIndex).DisplayName;
}

void TFieldFontSettings::Reset() {
  FontIndex = 0;
  Bold = false;
  InkColour = 0;
  CharWidth = 200;
  EncoderCircumference = 125.0;
  EncoderPulses = 2000;
  EncoderPhases = 1;
  PrintModeQuality = 0;
  PrintModeHeight = 32;
  Negative = 0;
  // The step is recomputed last so it matches the circumference, pulses and phases just set.
  UpdateEncoderStep();
}

double TFieldFontSettings::ComputeEncoderStep(double circumference, int pulses, int phases) {
  if (circumference == 0) return 0;
  // Example with the defaults: (1000 / 125) * 2000 * 1 = 16000, and 10000000 / 16000 = 625, the
  // default EncoderStep.
  const double divisor = (1000.0 / circumference) * pulses * phases;
  if (divisor == 0) return 0;
  return std::nearbyint(10000000.0 / divisor);
}

std::string TFieldFontSettings::FontId() const {
  return std::string(FontTableEntry(FontIndex).DisplayName) + (Bold ? "_b" : "_n") + "_" +
         std::to_string(CharWidth) + "_" + ColourCode();
}

int TFieldFontSettings::FontWidth() const {
  if (!(EncoderStep > 0)) return 0;
  // Example: width 200 with step 625 gives 20000 / 3125 = 6.4, rounded to 6.
  return static_cast<int>(std::nearbyint(CharWidth * 100.0 / (EncoderStep * 5)));
}

}  // namespace hnx

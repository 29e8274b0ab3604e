// The print options of one conversion: how the marking texts of a wire are
// combined, placed and rotated, and the font values the layouts take from the
// wire's font assignment. Loaded from the scheme's print-option row and
// copied into the chosen print-text layout. Lengths are whole millimetres.
#pragma once

#include <string>

namespace hnx {

class TTextLayoutOptions {
 public:
  // --- print options (stored with the scheme) -------------------------------
  int TextsPerEnd = 0;               // 1..3 once loaded (see SetTextsPerEnd)
  int FirstDistance = 20;            // wire end (or stripping) to the first text
  int TextGap = 40;                  // between texts, and the repeat gap
  int ContinuousDistance = 60;       // between continuous texts
  bool ContinuousFromSides = false;  // continuous text joined from text 1 and 2
  bool SidesFromBoth = false;        // front/rear text joined from text 1 and 2
  bool JoinOrder = false;            // order of the continuous join
  bool SideJoinOrder = false;        // order of the front/rear join (stored, no layout reads it)
  std::string SepContinuous;
  std::string SepSides;
  bool InvertSide1 = false;
  bool InvertSide2 = false;
  bool InvertContinuous = false;
  bool Side2CopiesSide1 = true;  // an empty end text takes the begin text
  bool CheckPositions = true;
  bool UseStdLayout = false;
  bool MiddleTextFlag = false;  // continuous text printed alternating
  bool ShiftByStrip = false;    // distances counted from the stripping, not the cut

  // --- font values (from the wire's font assignment) ------------------------
  int CharPitch = 200;  // hundredths of a millimetre
  std::string FontCodeName = "1 - 5x5";
  int FontWidth = 5;
  bool FontBold = false;
  std::string InkColour;  // "sw" or "ws"
  int PrintQuality = 0;
  int PrintHeight = 32;
  int Negative = 0;

  // The print options a scheme without a print-option row has; the font
  // values stay as they are.
  void SetPrintOptionDefaults();
  // A stored print count: 0 or less gives 1, more than 3 gives 3.
  void SetTextsPerEnd(int stored);

  bool operator==(const TTextLayoutOptions&) const = default;
};

}  // namespace hnx

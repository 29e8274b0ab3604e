/*
 * Print-option defaults for a scheme, and the bounding of the stored texts-per-end count.
 */
#include "exporters/textlayout_options.h"

#include <algorithm>

namespace hnx {

void TTextLayoutOptions::SetPrintOptionDefaults() {
  // These differ from the member initialisers, for example TextGap 30 instead of 40 and
  // UseStdLayout true.
  TextsPerEnd = 1;
  FirstDistance = 20;
  TextGap = 30;
  ContinuousDistance = 40;
  ContinuousFromSides = false;
  SidesFromBoth = false;
  JoinOrder = false;
  SideJoinOrder = false;
  SepContinuous.clear();
  SepSides.clear();
  InvertSide1 = false;
  InvertSide2 = false;
  InvertContinuous = false;
  Side2CopiesSide1 = false;
  CheckPositions = true;
  UseStdLayout = true;
  MiddleTextFlag = false;
  ShiftByStrip = false;
}

void TTextLayoutOptions::SetTextsPerEnd(int stored) {
  TextsPerEnd = std::clamp(stored, 1, 3);
}

}  // namespace hnx

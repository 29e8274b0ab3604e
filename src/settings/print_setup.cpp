/*
 * Translates a scheme's layout options into the values the print-options frame shows, and back
 * again. LoadPrintSetup turns the distances into text, inverts the standard-layout flag, and maps
 * each pair of combine and order flags to one of three composition pictures. StorePrintSetup
 * reverses each of these steps. The Next functions give the value a picture takes after a click.
 */
#include "settings/print_setup.h"

#include "exporters/textlayout_options.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

int Composition(bool combined, bool order21) {
  if (!combined) return cpFieldAssignment;
  return order21 ? cpText2Text1 : cpText1Text2;
}

}  // namespace

TPrintSetupValues LoadPrintSetup(const TTextLayoutOptions& o) {
  TPrintSetupValues v;
  v.FirstDistance = std::to_string(o.FirstDistance);
  v.TextGap = std::to_string(o.TextGap);
  v.ContinuousDistance = std::to_string(o.ContinuousDistance);
  v.OwnLayout = !o.UseStdLayout;
  v.RelativeToStrip = o.ShiftByStrip;
  v.CheckPositions = o.CheckPositions;
  v.RotateFront = o.InvertSide1;
  v.RotateRear = o.InvertSide2;
  v.RotateContinuous = o.InvertContinuous;
  // Alternate shows only when the middle-text flag is set and continuous text is not rotated.
  v.Alternate = o.MiddleTextFlag && !o.InvertContinuous;
  // Clamps to 1..3, so a stored 0 shows 1 and a stored 5 shows 3.
  v.PrintCount = o.TextsPerEnd < 2 ? 1 : o.TextsPerEnd > 3 ? 3 : o.TextsPerEnd;
  v.EndTextFromBegin = o.Side2CopiesSide1;
  v.SideComposition = Composition(o.SidesFromBoth, o.SideJoinOrder);
  v.ContinuousComposition = Composition(o.ContinuousFromSides, o.JoinOrder);
  v.SepSides = o.SepSides;
  v.SepContinuous = o.SepContinuous;
  return v;
}

void StorePrintSetup(const TPrintSetupValues& v, TTextLayoutOptions& o) {
  o.FirstDistance = StrToIntDef(Trim(v.FirstDistance), 20);
  o.TextGap = StrToIntDef(Trim(v.TextGap), 20);
  o.ContinuousDistance = StrToIntDef(Trim(v.ContinuousDistance), 20);
  o.InvertSide1 = v.RotateFront;
  o.InvertSide2 = v.RotateRear;
  o.InvertContinuous = v.RotateContinuous;
  // Stored as an exclusive-or: Alternate down with RotateContinuous up stores true, and both down
  // stores false.
  o.MiddleTextFlag = v.Alternate != v.RotateContinuous;
  o.SepSides = v.SepSides;
  o.SepContinuous = v.SepContinuous;
  o.TextsPerEnd = v.PrintCount < 1 ? 1 : v.PrintCount > 3 ? 3 : v.PrintCount;
  o.CheckPositions = v.CheckPositions;
  o.UseStdLayout = !v.OwnLayout;
  o.ShiftByStrip = v.RelativeToStrip;
  o.Side2CopiesSide1 = v.EndTextFromBegin;
  o.SidesFromBoth = v.SideComposition != cpFieldAssignment;
  o.ContinuousFromSides = v.ContinuousComposition != cpFieldAssignment;
  o.SideJoinOrder = v.SideComposition == cpText2Text1;
  o.JoinOrder = v.ContinuousComposition == cpText2Text1;
}

// Any value outside 1..2 restarts at 1, so 3, 0 and -4 all give 1.
int NextPrintCount(int count) { return count >= 3 || count < 1 ? 1 : count + 1; }

int NextComposition(int composition) {
  return composition == cpFieldAssignment ? cpText1Text2
         : composition == cpText1Text2    ? cpText2Text1
                                          : cpFieldAssignment;
}

}  // namespace hnx

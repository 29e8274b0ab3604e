// The print options of a scheme as the print-options frame shows and edits
// them: which picture of each group is visible, which buttons are down, the
// texts of the edits, and the rules between them and the layout options.
#pragma once

#include <string>

namespace hnx {

class TTextLayoutOptions;

// How front/rear or continuous text is composed (the three pictures).
enum TComposition : int { cpFieldAssignment = 0, cpText1Text2 = 1, cpText2Text1 = 2 };

struct TPrintSetupValues {
  std::string FirstDistance;       // edFrontPrint
  std::string TextGap;             // edContPrint1
  std::string ContinuousDistance;  // edContPrint2
  bool OwnLayout = false;          // btUseStandardLayout down: the scheme's own settings apply
  bool RelativeToStrip = false;    // imgDruckpositionenRelativ visible
  bool CheckPositions = true;      // imgPositionCheckOn visible
  bool RotateFront = false;
  bool RotateRear = false;
  bool RotateContinuous = false;
  bool Alternate = false;          // cbAlternate down
  int PrintCount = 1;              // 1 .. 3
  bool EndTextFromBegin = false;   // imgText2eqText1 visible
  int SideComposition = cpFieldAssignment;
  int ContinuousComposition = cpFieldAssignment;
  std::string SepSides;
  std::string SepContinuous;

  // The separator edit shows unless the field-assignment picture does.
  bool SepSidesVisible() const { return SideComposition != cpFieldAssignment; }
  bool SepContinuousVisible() const { return ContinuousComposition != cpFieldAssignment; }
  // Print count, end text and position check are editable with the own layout only.
  bool LayoutPicturesEnabled() const { return OwnLayout; }
};

TPrintSetupValues LoadPrintSetup(const TTextLayoutOptions& options);
// Distances that are empty or no number become 20; alternating is stored as
// the exclusive-or of the alternate and rotate-continuous buttons.
void StorePrintSetup(const TPrintSetupValues& values, TTextLayoutOptions& options);

// Picture clicks: 1 -> 2 -> 3 -> 1, and field assignment -> 1+2 -> 2+1 -> field assignment.
int NextPrintCount(int count);
int NextComposition(int composition);

}  // namespace hnx

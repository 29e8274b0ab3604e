// The job options stored with each scheme, as the job set-up frame shows and
// edits them: the rules between the edited values and the list header, apart
// from any widget.
#pragma once

#include <cstdint>
#include <string>

namespace hnx {

class TImportList;

// Production kinds (scheme column TreeMode, list header Sequence).
constexpr int kSingleWire = 0;
constexpr int kHarnessProduction = 1;
constexpr int kMultileadProduction = 2;
// The maximum per sequence a kind other than single wire gets when chosen.
constexpr int32_t kMaxSequenceOnKindChange = 999;

struct TJobSetupValues {
  int ProductionKind = kHarnessProduction;
  bool SequenceStop = false;
  int MultiplierKind = 0;  // 0 no multiplier, 1 article multiplier, 2 global multiplier
  std::string NumInsulations = "1";
  bool StripAndSlit = false;
  std::string MaxSequence;  // up to three digits
};

// The values shown for a list header and maximum per sequence.
TJobSetupValues LoadJobSetup(const TImportList& header, int32_t maxSequence);
// Writes the values into the header and answers the maximum per sequence:
// 1 for single wire, else the edited number (50, the scheme's default, when it
// is no number). Insulations: 1 when empty, no number, 0 or negative.
int32_t StoreJobSetup(const TJobSetupValues& values, TImportList& header);
// Choosing another production kind: any kind but single wire sets the
// maximum per sequence to 999.
void ChangeProductionKind(TJobSetupValues& values, int kind);

}  // namespace hnx

/*
 * Moves job options between a list header and the frame's texts. LoadJobSetup turns numbers into
 * text. StoreJobSetup parses the texts back with fallbacks and answers the maximum per sequence as
 * its result rather than writing it into the header.
 */
#include "settings/job_setup.h"

#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

TJobSetupValues LoadJobSetup(const TImportList& header, int32_t maxSequence) {
  TJobSetupValues values;
  values.ProductionKind = header.Sequence;
  values.SequenceStop = header.SequentialStop != 0;
  values.MultiplierKind = header.Multiplier;
  values.StripAndSlit = header.OuterStripAndSlit;
  values.NumInsulations = std::to_string(header.NumInsulations);
  values.MaxSequence = std::to_string(maxSequence);
  return values;
}

int32_t StoreJobSetup(const TJobSetupValues& values, TImportList& header) {
  header.Sequence = values.ProductionKind;
  header.SequentialStop = values.SequenceStop ? 1 : 0;
  header.Multiplier = static_cast<uint8_t>(values.MultiplierKind);
  const int insulations = StrToIntDef(values.NumInsulations, 0);
  // Example: "", "abc", "0" and "-3" all store 1, since StrToIntDef gives 0 for text that is not a
  // number.
  header.NumInsulations = insulations > 0 ? insulations : 1;
  header.OuterStripAndSlit = values.StripAndSlit;
  // Single wire answers 1 whatever MaxSequence holds; the header fields above are written first
  // for every kind.
  if (values.ProductionKind == kSingleWire) return 1;
  return StrToIntDef(values.MaxSequence, 50);
}

void ChangeProductionKind(TJobSetupValues& values, int kind) {
  values.ProductionKind = kind;
  // Switching to single wire leaves the text as it is, and StoreJobSetup ignores it for that kind.
  if (kind != kSingleWire) values.MaxSequence = std::to_string(kMaxSequenceOnKindChange);
}

}  // namespace hnx

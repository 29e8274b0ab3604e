/*
 * Gives one operator to chosen wires of a Kappa job list. Execute checks the list type, then calls
 * the virtual Mark, which each subclass overrides to pick the last wire, the first wire, or the
 * wires next to gaps in SourceRow. The error message that the check shows is registered once
 * during static initialisation.
 */
#include "filters/filt_kappapostproc.h"

#include "exporters/export_kappa.h"
#include "filters/filt_postprocess.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_resourcestrings.h"

namespace hnx {

namespace {

// The immediately invoked lambda registers the message when this file's statics are initialised;
// the flag itself is never read.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(169, 1, ClassRef<TKappaPostProc>(),
                                "Sorry, this filter only works with kappa job files", mlError);
  return true;
}();

// A gap lies between two neighbours of the list that did not come from
// neighbouring source rows.
bool GapBefore(const TImportList& list, int index) {
  // The row is widened to int64_t so that adding 1 cannot overflow; rows 7 and 8 are neighbours,
  // while 7 and 9 leave a gap.
  return list.Items(index)->SourceRow != int64_t{list.Items(index - 1)->SourceRow} + 1;
}

}  // namespace

std::string TKappaPostProc::GetDescription() { return Translate("Post processing at last wire"); }

bool TKappaPostProc::SupportsExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TKappaExport*>(plugin) != nullptr;
}

bool TKappaPostProc::Execute(TImportList& list) {
  if (!dynamic_cast<TKappaJob*>(&list))
    ErrorSystem().DisplayMessageAbortN(kMsgKappaPostProcNotKappa, std::string(), this);
  Mark(list);
  return true;
}

void TKappaPostProc::Reset() { Operator.Assign(TWOperator()); }

void TKappaPostProc::SetParameters(const std::string& text) {
  Operator.Assign(ReadOperatorParams(text));
}

std::string TKappaPostProc::GetParameters() const { return WriteOperatorParams(Operator); }

void TKappaPostProc::Mark(TImportList& list) {
  if (!list.Empty()) MarkWire(*list.Items(list.Count() - 1));
}

std::string TKappaPostProcFirst::GetDescription() {
  return Translate("Post processing at first wire");
}

void TKappaPostProcFirst::Mark(TImportList& list) {
  if (!list.Empty()) MarkWire(*list.Items(0));
}

std::string TKappaPostProcOnEmpty::GetDescription() {
  return Translate("Post processing before empty line");
}

void TKappaPostProcOnEmpty::Mark(TImportList& list) {
  // The loop starts at 1 because index 0 has no predecessor: with rows 3, 4 and 6, row 4 is marked
  // here and row 6 in TKappaPostProcAfterEmpty.
  for (int i = 1; i < list.Count(); ++i)
    if (GapBefore(list, i)) MarkWire(*list.Items(i - 1));
}

std::string TKappaPostProcAfterEmpty::GetDescription() {
  return Translate("Post processing after empty line");
}

void TKappaPostProcAfterEmpty::Mark(TImportList& list) {
  for (int i = 1; i < list.Count(); ++i)
    if (GapBefore(list, i)) MarkWire(*list.Items(i));
}

}  // namespace hnx

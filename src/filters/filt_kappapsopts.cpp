/*
 * For Kappa single wires, switches each end whose first-layer strip exceeds MinUsageLimit to
 * partial stripping, with strip, gap and pull-off taken from Options.
 */
#include "filters/filt_kappapsopts.h"

#include "foundation/hnx_resourcestrings.h"
#include "model/importwrapper.h"

namespace hnx {

std::string TFiltKappaPSOpts::GetDescription() { return Translate("Stripping in PS-mode"); }

bool TFiltKappaPSOpts::SupportsExport(const TExportPlugin* plugin) {
  return dynamic_cast<const TKappaExport*>(plugin) != nullptr;
}

bool TFiltKappaPSOpts::Execute(TImportWire& wire) {
  if (!dynamic_cast<TKappaSinglewire*>(&wire)) return true;
  // The test is strictly greater, so an end exactly at the limit keeps its strip type; the front
  // and rear ends are decided independently.
  if (wire.GetFrontStrip(kFirstLayer) > Options.MinUsageLimit()) {
    wire.FrontStripType = stPartial;
    wire.FrontPartialStrip = Options.PartialStrip();
    wire.FrontPartialGap = Options.PartialGap();
    wire.SetFrontPulloff(kFirstLayer, Options.HalfStrip());
  }
  if (wire.GetRearStrip(kFirstLayer) > Options.MinUsageLimit()) {
    wire.RearStripType = stPartial;
    wire.RearPartialStrip = Options.PartialStrip();
    wire.RearPartialGap = Options.PartialGap();
    wire.SetRearPulloff(kFirstLayer, Options.HalfStrip());
  }
  return true;
}

}  // namespace hnx

#include "exporters/register_exporters.h"

#include "exporters/export_kappa.h"
#include "model/importplugin.h"

namespace hnx {

void RegisterExportPlugins() {
  ExportPlugins().Clear();
  RegisterExportPlugin<TKappa240>();
  RegisterExportPlugin<TKappa235>();
  RegisterExportPlugin<TKappa225>();
  // Next in this order: TExportWPCSAlpha, TExportWPCSKappa, TExportWPCSCdp,
  // TExportCSWin, TExportCayCom, TExportExcel, TExportEasyNetCC36,
  // TExportMetznerAM1000.
}

void UnregisterExportPlugins() {
  UnregisterExportPlugin<TKappa225>();
  UnregisterExportPlugin<TKappa235>();
  UnregisterExportPlugin<TKappa240>();
}

}  // namespace hnx

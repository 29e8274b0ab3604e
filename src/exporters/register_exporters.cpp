/*
 * Fills the export plug-in registry with this build's fixed set of exporters and removes them
 * again.
 */
#include "exporters/register_exporters.h"

#include "exporters/export_caycom.h"
#include "exporters/export_cswin.h"
#include "exporters/export_easynet.h"
#include "exporters/export_excel.h"
#include "exporters/export_kappa.h"
#include "exporters/export_metzner.h"
#include "exporters/export_wpcs.h"
#include "model/importplugin.h"

namespace hnx {

void RegisterExportPlugins() {
  // Clearing first makes a repeated call start from an empty registry, so the order of the calls
  // below is the registry's order.
  ExportPlugins().Clear();
  RegisterExportPlugin<TKappa240>();
  RegisterExportPlugin<TKappa235>();
  RegisterExportPlugin<TKappa225>();
  RegisterExportPlugin<TExportWPCSAlpha>();
  RegisterExportPlugin<TExportWPCSKappa>();
  RegisterExportPlugin<TExportWPCSCdp>();
  RegisterExportPlugin<TExportCSWin>();
  RegisterExportPlugin<TExportCayCom>();
  RegisterExportPlugin<TExportExcel>();
  RegisterExportPlugin<TExportEasyNetCC36>();
  RegisterExportPlugin<TExportMetznerAM1000>();
}

void UnregisterExportPlugins() {
  // Plug-ins are removed in the reverse of the registration order.
  UnregisterExportPlugin<TExportMetznerAM1000>();
  UnregisterExportPlugin<TExportEasyNetCC36>();
  UnregisterExportPlugin<TExportExcel>();
  UnregisterExportPlugin<TExportCayCom>();
  UnregisterExportPlugin<TExportCSWin>();
  UnregisterExportPlugin<TExportWPCSCdp>();
  UnregisterExportPlugin<TExportWPCSKappa>();
  UnregisterExportPlugin<TExportWPCSAlpha>();
  UnregisterExportPlugin<TKappa225>();
  UnregisterExportPlugin<TKappa235>();
  UnregisterExportPlugin<TKappa240>();
}

}  // namespace hnx

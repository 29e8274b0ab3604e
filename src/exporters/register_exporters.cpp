#include "exporters/register_exporters.h"

#include "exporters/export_excel.h"
#include "exporters/export_kappa.h"
#include "exporters/export_wpcs.h"
#include "model/importplugin.h"

namespace hnx {

void RegisterExportPlugins() {
  ExportPlugins().Clear();
  RegisterExportPlugin<TKappa240>();
  RegisterExportPlugin<TKappa235>();
  RegisterExportPlugin<TKappa225>();
  RegisterExportPlugin<TExportWPCSAlpha>();
  RegisterExportPlugin<TExportWPCSKappa>();
  RegisterExportPlugin<TExportWPCSCdp>();
  // TExportCSWin and TExportCayCom come here once they are built.
  RegisterExportPlugin<TExportExcel>();
  // Then TExportEasyNetCC36, TExportMetznerAM1000.
}

void UnregisterExportPlugins() {
  UnregisterExportPlugin<TExportExcel>();
  UnregisterExportPlugin<TExportWPCSCdp>();
  UnregisterExportPlugin<TExportWPCSKappa>();
  UnregisterExportPlugin<TExportWPCSAlpha>();
  UnregisterExportPlugin<TKappa225>();
  UnregisterExportPlugin<TKappa235>();
  UnregisterExportPlugin<TKappa240>();
}

}  // namespace hnx

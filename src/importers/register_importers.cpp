/*
 * Fills the import registry with TCSVImport, TExcelImport, TAlphaImport, TKappaImport, TWPCSImport
 * and TImportCaymanCWL.
 */
#include "importers/register_importers.h"

#include "importers/import_alpha.h"
#include "importers/import_caymancwl.h"
#include "importers/import_csv.h"
#include "importers/import_excel.h"
#include "importers/import_kappa.h"
#include "model/importplugin.h"

namespace hnx {

void RegisterImportPlugins() {
  // Clearing first keeps a second call from registering the plug-ins twice.
  ImportPlugins().Clear();
  RegisterImportPlugin<TCSVImport>();
  RegisterImportPlugin<TExcelImport>();
  RegisterImportPlugin<TAlphaImport>();
  RegisterImportPlugin<TKappaImport>();
  RegisterImportPlugin<TWPCSImport>();
  RegisterImportPlugin<TImportCaymanCWL>();
}

}  // namespace hnx

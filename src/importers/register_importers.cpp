#include "importers/register_importers.h"

#include "importers/import_csv.h"
#include "importers/import_excel.h"
#include "model/importplugin.h"

namespace hnx {

void RegisterImportPlugins() {
  ImportPlugins().Clear();
  RegisterImportPlugin<TCSVImport>();
  RegisterImportPlugin<TExcelImport>();
}

}  // namespace hnx

#include "importers/register_importers.h"

#include "importers/import_csv.h"
#include "model/importplugin.h"

namespace hnx {

void RegisterImportPlugins() {
  ImportPlugins().Clear();
  RegisterImportPlugin<TCSVImport>();
}

}  // namespace hnx

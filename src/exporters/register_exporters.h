// The export plug-ins this build offers, registered in the order in which the
// machine settings list the formats.
#pragma once

namespace hnx {

// Empties the export registry and fills it in the fixed order.
void RegisterExportPlugins();
// Removes the plug-ins registered by RegisterExportPlugins.
void UnregisterExportPlugins();

}  // namespace hnx

// Registration of the import plug-ins.
#pragma once

namespace hnx {

// Fills the import registry with the import plug-ins in their fixed order (the
// order decides which plug-in takes a file both would accept). Replaces what
// the registry held, so calling it again changes nothing.
void RegisterImportPlugins();

}  // namespace hnx

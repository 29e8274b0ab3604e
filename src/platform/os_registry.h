// Registry values read at start. Stand-in: an environment variable first (one
// per value, e.g. HNX_DATABASEPATH), then /etc/hnx/registry.ini with the key
// path as section and the value name as key.
#pragma once

#include <optional>
#include <string>

namespace hnx {

// keyPath like "Software\\Harnex\\hnx", valueName like "databasepath".
// envName is the environment variable that overrides it (may be empty).
std::optional<std::string> ReadRegistryValue(const std::string& keyPath,
                                             const std::string& valueName,
                                             const std::string& envName);
// Location of the registry INI (HNX_REGISTRY_INI overrides, for tests).
std::string RegistryIniPath();

}  // namespace hnx

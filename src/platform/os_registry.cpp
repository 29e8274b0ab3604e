#include "platform/os_registry.h"

#include <stdexcept>

#include "foundation/hnx_inifile.h"
#include "hnx_version.h"
#include "platform/os_env.h"

namespace hnx {

namespace {

// "\Software\hnx\hnx\" and "Software\hnx\hnx" name the same key.
std::string SectionOfKeyPath(const std::string& keyPath) {
  const size_t begin = keyPath.find_first_not_of('\\');
  if (begin == std::string::npos) return {};
  const size_t end = keyPath.find_last_not_of('\\');
  return keyPath.substr(begin, end - begin + 1);
}

}  // namespace

std::string RegistryIniPath() {
  const std::string overridden = GetEnvVarDef("HNX_REGISTRY_INI", "");
  if (!overridden.empty()) return overridden;
  return std::string("/etc/") + HNX_PROGRAM_NAME + "/registry.ini";
}

std::optional<std::string> ReadRegistryValue(const std::string& keyPath,
                                             const std::string& valueName,
                                             const std::string& envName) {
  if (!envName.empty()) {
    if (std::optional<std::string> value = GetEnvVar(envName)) return value;
  }
  // Read at start only, a handful of values: parsing per call keeps no stale copy.
  try {
    const TIniFile ini(RegistryIniPath());
    const std::string section = SectionOfKeyPath(keyPath);
    if (!ini.ValueExists(section, valueName)) return std::nullopt;
    return ini.ReadString(section, valueName, {});
  } catch (const std::runtime_error&) {
    return std::nullopt;  // an unreadable file is a missing key, as a closed registry key
  }
}

}  // namespace hnx

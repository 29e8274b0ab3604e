// Every stand-in for a Windows service reads its environment through here, so
// tests can run in a temporary HOME with their own XDG_* and HNX_* variables.
#pragma once

#include <optional>
#include <string>

namespace hnx {

std::optional<std::string> GetEnvVar(const std::string& name);
std::string GetEnvVarDef(const std::string& name, const std::string& defaultValue);

}  // namespace hnx

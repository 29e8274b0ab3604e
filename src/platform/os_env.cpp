/*
 * Reads environment variables with std::getenv, copying each value into a std::string.
 */
#include "platform/os_env.h"

#include <cstdlib>

namespace hnx {

std::optional<std::string> GetEnvVar(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string GetEnvVarDef(const std::string& name, const std::string& defaultValue) {
  const char* value = std::getenv(name.c_str());
  // A variable that is set but empty yields the empty string, not defaultValue.
  return value ? std::string(value) : defaultValue;
}

}  // namespace hnx

/*
 * Checks where registry values come from on this platform: a named environment variable wins when
 * it is set. Otherwise the value is read from an INI file at the path HNX_REGISTRY_INI gives, or
 * at /etc/hnx/registry.ini when that variable is unset. Section and value names match whatever
 * their case, and the key's outer backslashes do not count.
 */
#include "platform/os_registry.h"

#include <gtest/gtest.h>

#include "env_guard.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::EnvGuard;
using test::TempDir;

TEST(ReadRegistryValue, EnvironmentOverIni) {
  EnvGuard env;
  TempDir dir;
  env.Set("HNX_REGISTRY_INI", dir / "registry.ini");
  // Unset so that the INI lookups below are not answered by the variable.
  env.Unset("HNX_DATABASEPATH");
  EXPECT_EQ(RegistryIniPath(), dir / "registry.ini");
  const std::string key = "\\Software\\hnx\\hnx\\";

  // No file at all.
  EXPECT_EQ(ReadRegistryValue(key, "databasepath", "HNX_DATABASEPATH"), std::nullopt);

  // The file uses CRLF line ends and holds an empty value, and "Empty=" must give an empty string
  // rather than nullopt.
  test::WriteFile(dir / "registry.ini",
                  "[SOFTWARE\\HNX\\HNX]\r\n"
                  "DatabasePath=/srv/hnx/db\r\n"
                  "Empty=\r\n"
                  "[Software\\KappaWin]\r\n"
                  "Path=/opt/kappa\r\n");
  const struct {
    std::string keyPath;
    std::string value;
    std::optional<std::string> expected;
  } cases[] = {
      {key, "databasepath", "/srv/hnx/db"},
      {"Software\\hnx\\hnx", "DATABASEPATH", "/srv/hnx/db"},
      {key, "empty", ""},
      {key, "missing", std::nullopt},
      {"Software\\KappaWin", "path", "/opt/kappa"},
      {"Software\\Other", "path", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadRegistryValue(c.keyPath, c.value, ""), c.expected) << c.keyPath << " " << c.value;
  }

  env.Set("HNX_DATABASEPATH", "/from/env");
  EXPECT_EQ(ReadRegistryValue(key, "databasepath", "HNX_DATABASEPATH"), "/from/env");
  EXPECT_EQ(ReadRegistryValue(key, "databasepath", ""), "/srv/hnx/db");  // no variable named
}

TEST(RegistryIniPath, SystemFileWithoutOverride) {
  EnvGuard env;
  env.Unset("HNX_REGISTRY_INI");
  EXPECT_EQ(RegistryIniPath(), "/etc/hnx/registry.ini");
}

}  // namespace
}  // namespace hnx

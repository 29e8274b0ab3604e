// Every test executable runs in its own temporary HOME, so nothing touches the
// real user's folders or a real settings database.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/hnx_resourcestrings.h"

namespace {

// mkdtemp replaces the XXXXXX in place and returns null on failure. Without an isolated root no
// test can run, so the process aborts. The root goes under the real temporary folder, because
// TMPDIR is only changed later.
std::string MakeRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hnxhome-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern;
}

// Removing HNX_DATABASEPATH and HNX_DEBUG_OUTPUT keeps the caller's environment out. Setting
// TMPDIR to the root makes temp_directory_path, and so every TempDir, create its folders inside
// the root.
void Isolate(const std::string& root) {
  const std::string home = root + "/home";
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
  setenv("XDG_PICTURES_DIR", (home + "/Pictures").c_str(), 1);
  setenv("HNX_COMMON_DIR", (root + "/common").c_str(), 1);
  setenv("HNX_REGISTRY_INI", (root + "/registry.ini").c_str(), 1);
  unsetenv("HNX_DATABASEPATH");
  unsetenv("HNX_DEBUG_OUTPUT");
  setenv("TMPDIR", root.c_str(), 1);
}

}  // namespace

// Isolate runs before the catalogue is set up and before any test. remove_all with an error code
// never throws, so the tests' result code is always returned.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string root = MakeRoot();
  Isolate(root);
  hnx::SetCatalogueDir(hnx::BuildCatalogueDir());
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}

// The windowed program's tests: every test runs in a temporary HOME (as the
// other test executables do) on Qt's offscreen platform, so no display and
// no real user folder is needed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <clocale>
#include <filesystem>
#include <string>

#include "foundation/hnx_resourcestrings.h"

namespace {

// Creates a fresh, empty directory under the system temp path. mkdtemp fills in the trailing
// XXXXXX in place, which is why the pattern's own buffer is passed to it. If it fails, the program
// aborts before any test runs.
std::string MakeRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hnxgui-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern;
}

// Points HOME, the XDG folders, the runtime and temp folders and the program's HNX_ paths into the
// root. It also removes the database-path and debug-output variables, so nothing from the calling
// user's environment reaches the tests.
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
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  setenv("HNX_COMMON_DIR", (root + "/common").c_str(), 1);
  setenv("HNX_REGISTRY_INI", (root + "/registry.ini").c_str(), 1);
  unsetenv("HNX_DATABASEPATH");
  unsetenv("HNX_DEBUG_OUTPUT");
  setenv("TMPDIR", root.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

// Order matters here. The test framework strips its own flags first. The environment is set before
// QApplication reads QT_QPA_PLATFORM. The root is removed only after every test has run.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string root = MakeRoot();
  Isolate(root);
  QApplication app(argc, argv);
  // QApplication can take the numeric locale from the environment. Resetting LC_NUMERIC to "C"
  // keeps a dot as the decimal separator in C-level number parsing and printing.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationDisplayName("Harnex");
  hnx::SetCatalogueDir(hnx::BuildCatalogueDir());
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing, so the tests' result is still
  // returned.
  std::filesystem::remove_all(root, ec);
  return rc;
}

/*
 * Locates the installation folder of the machine program and reads its settings file and its
 * language. FindKappaDir tries the registered folder first and then the default folder, and
 * IsKappaDir checks each one. Ini reads the settings file on first use and keeps it until
 * SetIniPath names another path. Windows paths are turned into "/" paths by LocalPath before the
 * file system sees them.
 */
#include "exporters/kappa_winini.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "platform/os_registry.h"

namespace hnx {

namespace {

// Windows paths come with "\"; here the folder delimiter is "/".
std::string LocalPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A KappaWin folder holds the program and its job folder; installations
// copied from Windows keep their letter case, so the names are matched
// ignoring it.
bool IsKappaDir(const std::string& folder) {
  bool program = false;
  bool jobs = false;
  std::error_code ec;
  // Any listing error ends the loop quietly, so a missing or unreadable folder counts as no
  // installation. is_directory with an error code answers false when it fails.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameText(name, "kappawin.exe") && !it->is_directory(ec)) program = true;
    if (SameText(name, "job") && it->is_directory(ec)) jobs = true;
  }
  // Both entries must be present. For example, a folder that holds KAPPAWIN.EXE and a plain file
  // named Job fails the check.
  return program && jobs;
}

}  // namespace

void TKappaWinIni::SetIniPath(const std::string& path) {
  // Setting the same path keeps the reader that is already loaded, so no reread happens.
  if (path == iniPath_) return;
  iniPath_ = path;
  ini_.reset();
}

const TIniFile& TKappaWinIni::Ini() {
  // The path is converted on each load, so IniPath keeps the form the caller gave.
  if (!ini_) ini_ = std::make_unique<TIniFile>(LocalPath(iniPath_));
  return *ini_;
}

std::string TKappaWinIni::FindKappaDir() const {
  const std::optional<std::string> registered = ReadRegistryValue(
      "\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\kappawin.exe", "path",
      "HNX_KAPPAWIN_PATH");
  if (registered && !registered->empty()) {
    const std::string folder = IncludeTrailingPathDelimiter(LocalPath(*registered));
    // A registered folder that does not exist or lacks the program falls through to the default
    // folder.
    if (DirectoryExists(folder) && IsKappaDir(folder)) return folder;
  }
  const std::string fallback = LocalPath(kDefaultKappaDir);
  if (IsKappaDir(fallback)) return fallback;
  return {};
}

int TKappaWinIni::GetKappaLanguage() const {
  const std::optional<std::string> lid =
      ReadRegistryValue("\\Software\\komax\\kappa", "LID", "HNX_KAPPA_LID");
  // A missing or non-numeric value gives 0. For example, " 1033 " is trimmed to 1033 and "abc"
  // gives 0.
  const int language = lid ? StrToIntDef(Trim(*lid), 0) : 0;
  // German is reported as 0, the same as no registration.
  return language == 1031 ? 0 : language;
}

}  // namespace hnx

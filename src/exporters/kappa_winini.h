// Where the KappaWin program of the Kappa machines is installed, and what its
// settings say. Used by the program setup on the first start after
// installation.
#pragma once

#include <memory>
#include <string>

#include "foundation/hnx_inifile.h"

namespace hnx {

// The registry values read (stand-in: environment variable, then the registry
// INI; see os_registry.h):
//   "path" of "\Software\Microsoft\Windows\CurrentVersion\App Paths\kappawin.exe"
//     (environment HNX_KAPPAWIN_PATH) — the KappaWin folder;
//   "LID" of "\Software\komax\kappa" (environment HNX_KAPPA_LID) — its language.
class TKappaWinIni {
 public:
  static constexpr const char* kDefaultIniPath = "C:\\kappawin\\kappa.ini";
  // Tried when the registry names no valid folder.
  static constexpr const char* kDefaultKappaDir = "C:\\kappawin\\";

  const std::string& IniPath() const { return iniPath_; }
  // A changed path drops the settings read from the old one.
  void SetIniPath(const std::string& path);
  // The settings file, read once until the path changes (empty when missing).
  const TIniFile& Ini();

  // The KappaWin folder with a trailing "/": the registry's folder when it
  // holds "kappawin.exe" and a folder "job" (letter case ignored), else the
  // default folder when it does, else empty. "\" in a registered path reads
  // as "/".
  std::string FindKappaDir() const;
  // The registered language identifier; 0 when none is registered or for
  // German (1031).
  int GetKappaLanguage() const;

 private:
  std::string iniPath_ = kDefaultIniPath;
  std::unique_ptr<TIniFile> ini_;
};

}  // namespace hnx

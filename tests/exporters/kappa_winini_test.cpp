/*
 * Tests how the settings class finds the program folder, the language ID and its own settings
 * file. The lookups consult the environment variables HNX_KAPPAWIN_PATH and HNX_KAPPA_LID as well
 * as the registry file named by HNX_REGISTRY_INI. EnvGuard restores the environment when each test
 * ends.
 */
#include "exporters/kappa_winini.h"

#include <gtest/gtest.h>

#include "platform/env_guard.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::EnvGuard;
using test::TempDir;
using test::WriteFile;

// Registry key under which the path value naming the program folder is stored.
const char* const kAppPathKey =
    "[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\kappawin.exe]\r\n";

TEST(TKappaWinIni, FindKappaDirThroughTheRegistry) {
  EnvGuard env;
  TempDir dir;
  env.Unset("HNX_KAPPAWIN_PATH");
  env.Set("HNX_REGISTRY_INI", dir / "registry.ini");
  const std::string kappa = dir / "KappaWin";
  WriteFile(kappa + "/KappaWin.EXE", "program");
  WriteFile(kappa + "/job/a.job", "job");

  TKappaWinIni winIni;
  // Without a registered path the lookup gives empty text, even though a valid folder exists.
  EXPECT_EQ(winIni.FindKappaDir(), "");  // nothing registered, no default folder

  WriteFile(dir / "registry.ini", std::string(kAppPathKey) + "path=" + kappa + "\r\n");
  // The found folder is returned with a trailing slash.
  EXPECT_EQ(winIni.FindKappaDir(), kappa + "/");

  // The environment stands for the registry value first.
  env.Set("HNX_KAPPAWIN_PATH", kappa + "/");
  EXPECT_EQ(winIni.FindKappaDir(), kappa + "/");

  // A folder without a job folder, or without the program, is no KappaWin folder.
  const std::string noJobs = dir / "nojobs";
  WriteFile(noJobs + "/kappawin.exe", "program");
  env.Set("HNX_KAPPAWIN_PATH", noJobs);
  // A folder without a job folder is rejected; a missing folder also gives empty text.
  EXPECT_EQ(winIni.FindKappaDir(), "");
  const std::string noProgram = dir / "noprogram";
  WriteFile(noProgram + "/job/a.job", "job");
  env.Set("HNX_KAPPAWIN_PATH", noProgram);
  EXPECT_EQ(winIni.FindKappaDir(), "");
  env.Set("HNX_KAPPAWIN_PATH", dir / "missing");
  EXPECT_EQ(winIni.FindKappaDir(), "");
}

TEST(TKappaWinIni, Language) {
  EnvGuard env;
  TempDir dir;
  env.Set("HNX_REGISTRY_INI", dir / "registry.ini");
  env.Unset("HNX_KAPPA_LID");
  TKappaWinIni winIni;
  // 0 is the answer when no language is found.
  EXPECT_EQ(winIni.GetKappaLanguage(), 0);
  WriteFile(dir / "registry.ini", "[Software\\komax\\kappa]\r\nLID=2057\r\n");
  EXPECT_EQ(winIni.GetKappaLanguage(), 2057);
  env.Set("HNX_KAPPA_LID", "1031");  // German is the program's own language
  // The program's own language maps to 0, and so does text that is not a number.
  EXPECT_EQ(winIni.GetKappaLanguage(), 0);
  env.Set("HNX_KAPPA_LID", "none");
  EXPECT_EQ(winIni.GetKappaLanguage(), 0);
}

TEST(TKappaWinIni, SettingsAreReadUntilThePathChanges) {
  TempDir dir;
  TKappaWinIni winIni;
  // Before any SetIniPath call the fixed default path is reported.
  EXPECT_EQ(winIni.IniPath(), "C:\\kappawin\\kappa.ini");
  WriteFile(dir / "kappa.ini", "[Setup]\r\nLanguage=1\r\n");
  winIni.SetIniPath(dir / "kappa.ini");
  EXPECT_EQ(winIni.Ini().ReadString("Setup", "Language", ""), "1");
  WriteFile(dir / "kappa.ini", "[Setup]\r\nLanguage=2\r\n");
  // Ini() reads the file once and keeps its contents, so changes on disk go unseen while the path
  // stays the same.
  EXPECT_EQ(winIni.Ini().ReadString("Setup", "Language", ""), "1");  // read once
  winIni.SetIniPath(dir / "kappa.ini");                                // the same path
  EXPECT_EQ(winIni.Ini().ReadString("Setup", "Language", ""), "1");
  WriteFile(dir / "other.ini", "[Setup]\r\nLanguage=3\r\n");
  // Only a different path makes Ini() read again.
  winIni.SetIniPath(dir / "other.ini");
  EXPECT_EQ(winIni.Ini().ReadString("Setup", "Language", ""), "3");
}

}  // namespace
}  // namespace hnx

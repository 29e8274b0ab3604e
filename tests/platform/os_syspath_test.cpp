/*
 * Checks the lookup of special folders and of the program and machine texts.
 * GetSpecialFolder(scope, kind, default, create) returns a path ending in a slash. For the current
 * user it takes the XDG variables, then user-dirs.dirs under XDG_CONFIG_HOME, then HOME. For all
 * users it looks under HNX_COMMON_DIR, falling back to the current user and then to the default.
 */
#include "platform/os_syspath.h"

#include <gtest/gtest.h>

#include "env_guard.h"
#include "foundation/hnx_fileutils.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::EnvGuard;
using test::TempDir;

// Gives an empty string for an unset variable, so expected paths can be built without null checks.
std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

TEST(GetSpecialFolder, CurrentUserFromXdg) {
  const std::string home = Env("HOME");
  const std::pair<TFolderKind, std::string> cases[] = {
      {fkDocuments, Env("XDG_DOCUMENTS_DIR") + "/"},
      {fkDesktop, Env("XDG_DESKTOP_DIR") + "/"},
      {fkPictures, Env("XDG_PICTURES_DIR") + "/"},
      {fkAppData, Env("XDG_DATA_HOME") + "/"},
      {fkProfile, home + "/"},
      {fkProgramFiles, ProgramDir()},
      {fkProgramFiles32, ProgramDir()},
  };
  for (const auto& [kind, expected] : cases) {
    EXPECT_EQ(GetSpecialFolder(fsCurrentUser, kind, "-", false), expected) << kind;
  }
  ASSERT_FALSE(home.empty());
  // The documents folder must lie under HOME; rfind with position 0 only tests for a prefix.
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkDocuments, "-", false).rfind(home, 0), 0u);
}

TEST(GetSpecialFolder, UserDirsFileThenHome) {
  EnvGuard env;
  TempDir dir;
  env.Set("HOME", dir.str());
  env.Set("XDG_CONFIG_HOME", dir / "config");
  for (const char* var :
       {"XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", "XDG_DATA_HOME", "XDG_DESKTOP_DIR"}) {
    env.Unset(var);
  }
  // The comment line is skipped, $HOME is replaced by the HOME set above, and an absolute path is
  // taken as it is.
  test::WriteFile(dir / "config/user-dirs.dirs",
                  "# written by xdg-user-dirs-update\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                  "XDG_DESKTOP_DIR=\"/elsewhere/Schreibtisch\"\n");
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkDocuments, "-", false), dir / "Dokumente/");
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkDesktop, "-", false), "/elsewhere/Schreibtisch/");
  // Kinds named neither by a variable nor in the file fall back under HOME: Music to HOME/Music/
  // and app data to HOME/.local/share/.
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkMusic, "-", false), dir / "Music/");
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkAppData, "-", false), dir / ".local/share/");
  // A relative XDG value is ignored, as the XDG rules say.
  env.Set("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkAppData, "-", false), dir / ".local/share/");
}

TEST(GetSpecialFolder, AllUsersUnderTheCommonFolder) {
  const std::string common = Env("HNX_COMMON_DIR");
  ASSERT_FALSE(common.empty());
  // For all users, app data is the common folder itself, while documents and desktop are
  // subfolders of it.
  EXPECT_EQ(GetSpecialFolder(fsAllUsers, fkAppData, "-", false), common + "/");
  EXPECT_EQ(GetSpecialFolder(fsAllUsers, fkDocuments, "-", false), common + "/Documents/");
  EXPECT_EQ(GetSpecialFolder(fsAllUsers, fkDesktop, "-", false), common + "/Desktop/");
  EXPECT_EQ(GetSpecialFolder(fsAllUsers, fkProgramFiles, "-", false), ProgramDir());
}

TEST(GetSpecialFolder, CreatesWhenAsked) {
  EnvGuard env;
  TempDir dir;
  env.Set("HNX_COMMON_DIR", dir / "common");
  const std::string folder = GetSpecialFolder(fsAllUsers, fkAppData, "-", true);
  EXPECT_EQ(folder, dir / "common/");
  EXPECT_TRUE(DirectoryExists(folder));
  // Creating the app data folder makes only that folder; the documents subfolder appears once it
  // is asked for with the create flag.
  EXPECT_FALSE(DirectoryExists(dir / "common/Documents"));
  EXPECT_TRUE(DirectoryExists(GetSpecialFolder(fsAllUsers, fkDocuments, "-", true)));
}

TEST(GetSpecialFolder, FallsBackToTheUserThenTheDefault) {
  EnvGuard env;
  TempDir dir;
  // A common folder that cannot be created: all users falls back to the current user.
  test::WriteFile(dir / "file", "x");
  // A path below a regular file can never be created, so the common folder fails and the current
  // user's app data is returned.
  env.Set("HNX_COMMON_DIR", dir / "file/common");
  EXPECT_EQ(GetSpecialFolder(fsAllUsers, fkAppData, "-", true), Env("XDG_DATA_HOME") + "/");

  if (!DirectoryExists("/var/lib/hnx")) {
    env.Unset("HNX_COMMON_DIR");
    EXPECT_EQ(GetSpecialFolder(fsAllUsers, fkDocuments, "-", false),
              Env("XDG_DOCUMENTS_DIR") + "/");
  }
  // Nothing the user's folders could come from: the default.
  env.Set("HOME", "");
  env.Unset("XDG_MUSIC_DIR");
  env.Set("XDG_CONFIG_HOME", dir / "noconfig");
  if (GetSpecialFolder(fsCurrentUser, fkProfile, "", false).empty()) {
    EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkMusic, "fallback", false), "fallback");
  } else {
    // The password database still knows a home folder: it is used instead.
    EXPECT_NE(GetSpecialFolder(fsCurrentUser, fkMusic, "fallback", false), "fallback");
  }
  env.Set("HOME", dir / "home");
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkMusic, "fallback", true), dir / "home/Music/");
  test::WriteFile(dir / "home/Videos", "a file where the folder should be");
  // A file named Videos blocks the folder, so creating it fails and the default is returned.
  EXPECT_EQ(GetSpecialFolder(fsCurrentUser, fkVideos, "fallback", true), "fallback");
}

TEST(ProgramPath, FromTheSystemUnlessSet) {
  const std::string real = ProgramPath();
  EXPECT_EQ(ExtractFileName(real), "test_platform");
  EXPECT_EQ(ProgramName(), "test_platform");
  EXPECT_EQ(ProgramDir(), ExtractFilePath(real));
  // An override changes both the folder and the name; the name drops the directory and the .bin
  // extension.
  SetProgramPath("/opt/hnx/bin/hnx_sqlite_migration.bin");
  EXPECT_EQ(ProgramDir(), "/opt/hnx/bin/");
  EXPECT_EQ(ProgramName(), "hnx_sqlite_migration");
  // An empty path removes the override, and the path comes from the system again.
  SetProgramPath("");
  EXPECT_EQ(ProgramPath(), real);
}

TEST(MachineTexts, ComputerNameAndSystem) {
  const std::string name = ComputerName();
  EXPECT_FALSE(name.empty());
  // A short host name: at most 15 characters and no domain part after a dot.
  EXPECT_LE(name.size(), 15u);
  EXPECT_EQ(name.find('.'), std::string::npos);
  EXPECT_EQ(OperatingSystemText().rfind("Linux ", 0), 0u);
}

}  // namespace
}  // namespace hnx

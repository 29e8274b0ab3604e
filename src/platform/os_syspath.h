// Special folders (XDG stand-in for the Windows shell folders).
#pragma once

#include <string>

namespace hnx {

enum TFolderScope { fsCurrentUser = 0, fsAllUsers = 1 };
enum TFolderKind {
  fkDocuments = 0,
  fkProfile = 1,
  fkAppData = 2,
  fkPictures = 3,
  fkMusic = 4,
  fkVideos = 5,
  fkDesktop = 6,
  fkProgramFiles = 7,
  fkProgramFiles32 = 8,
};

// The folder with a trailing "/"; all users falls back to the current user,
// then to defaultValue.
std::string GetSpecialFolder(TFolderScope scope, TFolderKind kind, const std::string& defaultValue,
                             bool create);

// Folder of the running program (with trailing "/") and its file name without extension.
std::string ProgramDir();
std::string ProgramPath();
std::string ProgramName();
// Overrides for tests and for the migration program.
void SetProgramPath(const std::string& path);

// Computer name, at most 15 characters, "LOCAL_MACHINE" when unknown.
std::string ComputerName();
// One line describing this operating system (uname).
std::string OperatingSystemText();

}  // namespace hnx

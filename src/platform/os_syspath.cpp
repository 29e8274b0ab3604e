/*
 * Resolves per-user and system-wide folders the XDG way and records the running program's path.
 * GetSpecialFolder consults AllUsersFolder only for the all-users scope, then CurrentUserFolder,
 * passing each through Finish, which adds the trailing slash and may create the folder; an empty
 * string at any stage means the next source is tried. Both scopes map the program-files kinds to
 * ProgramDir. The program path is read from /proc/self/exe on demand and cached under a mutex
 * unless SetProgramPath stored one; ProgramDir and ProgramName derive from it.
 */
#include "platform/os_syspath.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <mutex>

#include "foundation/hnx_fileutils.h"
#include "hnx_version.h"
#include "platform/os_env.h"

namespace hnx {

namespace {

// Built on first use: the log asks for the program path from its own static
// initialiser, before this file's namespace-scope objects would exist.
struct TProgramPathState {
  std::mutex lock;
  std::string path;  // empty until asked or set
};

TProgramPathState& ProgramPathState() {
  static TProgramPathState state;
  return state;
}

// An environment variable that names an absolute folder (XDG ignores relative ones).
std::string AbsoluteEnvPath(const char* name) {
  const std::string value = GetEnvVarDef(name, "");
  return !value.empty() && value[0] == '/' ? value : std::string();
}

// An absolute HOME wins; otherwise the password entry of the real user id is used, and a failed
// lookup, including an entry too big for the 4096-byte buffer, gives an empty string that callers
// treat as unknown.
std::string HomeDir() {
  std::string home = AbsoluteEnvPath("HOME");
  if (!home.empty()) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir) {
    home = found->pw_dir;
  }
  return home;
}

// A folder of xdg-user-dirs: the variable, then the user's user-dirs.dirs
// (lines like XDG_DOCUMENTS_DIR="$HOME/Documents"), then HOME + the usual name.
std::string XdgUserDir(const char* variable, const char* usualName) {
  std::string dir = AbsoluteEnvPath(variable);
  if (!dir.empty()) return dir;
  const std::string home = HomeDir();
  std::string config = AbsoluteEnvPath("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string prefix = std::string(variable) + "=\"";
    std::string line;
    while (std::getline(in, line)) {
      // rfind at position 0 is a prefix test, so only lines beginning exactly with the variable
      // name and an opening quote count.
      if (line.rfind(prefix, 0) != 0) continue;
      const size_t end = line.find('"', prefix.size());
      // The value ends at the next quote, or at the line's end without one; with home /home/u,
      // "$HOME/Docs" becomes /home/u/Docs, and a value that is still not absolute is skipped in
      // favour of later lines.
      std::string value = line.substr(
          prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
      if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
      if (!value.empty() && value[0] == '/') return value;
    }
  }
  return home.empty() ? std::string() : home + "/" + usualName;
}

std::string CurrentUserFolder(TFolderKind kind) {
  switch (kind) {
    case fkDocuments:
      return XdgUserDir("XDG_DOCUMENTS_DIR", "Documents");
    case fkProfile:
      return HomeDir();
    case fkAppData: {
      const std::string data = AbsoluteEnvPath("XDG_DATA_HOME");
      if (!data.empty()) return data;
      const std::string home = HomeDir();
      return home.empty() ? std::string() : home + "/.local/share";
    }
    case fkPictures:
      return XdgUserDir("XDG_PICTURES_DIR", "Pictures");
    case fkMusic:
      return XdgUserDir("XDG_MUSIC_DIR", "Music");
    case fkVideos:
      return XdgUserDir("XDG_VIDEOS_DIR", "Videos");
    case fkDesktop:
      return XdgUserDir("XDG_DESKTOP_DIR", "Desktop");
    case fkProgramFiles:
    case fkProgramFiles32:
      return ProgramDir();
  }
  // Reached only for a kind outside the enumeration.
  return {};
}

// The system-wide folder: $HNX_COMMON_DIR, else /var/lib/<program> when it
// exists and this user may write there; empty otherwise.
std::string AllUsersBase() {
  const std::string common = AbsoluteEnvPath("HNX_COMMON_DIR");
  if (!common.empty()) return common;
  const std::string system = std::string("/var/lib/") + HNX_PROGRAM_NAME;
  if (DirectoryExists(system) && ::access(system.c_str(), W_OK | X_OK) == 0) return system;
  return {};
}

std::string AllUsersFolder(TFolderKind kind) {
  if (kind == fkProgramFiles || kind == fkProgramFiles32) return ProgramDir();
  if (kind == fkProfile) {
    // The folder that holds the users' home folders.
    std::string home = HomeDir();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // Trailing slashes go first so ExtractFilePath drops the last component: "/home/u/" becomes
    // "/home/", while a bare "/" is kept.
    return ExtractFilePath(home);
  }
  const std::string base = AllUsersBase();
  if (base.empty()) return {};
  switch (kind) {
    case fkDocuments:
      return base + "/Documents";
    case fkAppData:
      return base;
    case fkPictures:
      return base + "/Pictures";
    case fkMusic:
      return base + "/Music";
    case fkVideos:
      return base + "/Videos";
    case fkDesktop:
      return base + "/Desktop";
    default:
      return {};
  }
}

std::string Finish(std::string folder, bool create) {
  if (folder.empty()) return {};
  folder = IncludeTrailingPathDelimiter(folder);
  // A folder that cannot be created counts as not found, so GetSpecialFolder moves on to the next
  // fallback.
  if (create && !ForceDirectories(folder)) return {};
  return folder;
}

std::string ReadProgramPath() {
  char buffer[PATH_MAX + 1];
  // readlink does not terminate the buffer, so the returned length bounds the string; a failure
  // yields empty.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::string GetSpecialFolder(TFolderScope scope, TFolderKind kind, const std::string& defaultValue,
                             bool create) {
  std::string folder;
  if (scope == fsAllUsers) folder = Finish(AllUsersFolder(kind), create);
  if (folder.empty()) folder = Finish(CurrentUserFolder(kind), create);
  return folder.empty() ? defaultValue : folder;
}

std::string ProgramPath() {
  TProgramPathState& state = ProgramPathState();
  std::lock_guard<std::mutex> guard(state.lock);
  // An empty path is never kept, so a failed read is retried on the next call, and SetProgramPath
  // with an empty path has the same effect.
  if (state.path.empty()) state.path = ReadProgramPath();
  return state.path;
}

std::string ProgramDir() {
  return ExtractFilePath(ProgramPath());
}

std::string ProgramName() {
  return ChangeFileExt(ExtractFileName(ProgramPath()), "");
}

void SetProgramPath(const std::string& path) {
  TProgramPathState& state = ProgramPathState();
  std::lock_guard<std::mutex> guard(state.lock);
  state.path = path;
}

std::string ComputerName() {
  char buffer[256] = {};
  // The zeroed buffer and the size one short of it keep the name terminated even when it is cut.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return "LOCAL_MACHINE";
  std::string name = buffer;
  // For example "pc7.site.lan" becomes "pc7"; a name longer than 15 characters is then cut to its
  // first 15.
  name = name.substr(0, name.find('.'));  // the host part of a qualified name
  if (name.size() > 15) name.resize(15);
  return name.empty() ? "LOCAL_MACHINE" : name;
}

std::string OperatingSystemText() {
  struct utsname info;
  if (::uname(&info) != 0) return "unknown operating system";
  return std::string(info.sysname) + " " + info.release + " " + info.version + " " + info.machine;
}

}  // namespace hnx

#include "platform/os_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "foundation/hnx_fileutils.h"
#include "platform/os_env.h"

extern char** environ;

namespace hnx {

namespace {

// Codes in the manner of the shell's open operation.
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;
constexpr int kNoAssociation = 31;

// Starts the program in its own session with default signal handling; 0 or errno.
int Spawn(const std::string& program, const std::vector<std::string>& params,
          const std::string& workingDir) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& p : params) argv.push_back(const_cast<char*>(p.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return rc;
  // Nobody waits for the program; this thread collects its exit so no zombie stays.
  try {
    std::thread([pid] {
      int status;
      while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program runs all the same, its exit is collected late.
  }
  return 0;
}

std::string FindOnPath(const std::string& name) {
  const std::string path = GetEnvVarDef("PATH", "/usr/local/bin:/usr/bin:/bin");
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty()) continue;
    const std::string candidate = IncludeTrailingPathDelimiter(dir) + name;
    if (FileIsPresent(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& params,
                  const std::string& workingDir) {
  return !program.empty() && Spawn(program, params, workingDir) == 0;
}

int OpenDocumentCode(const std::string& file) {
  if (!FileIsPresent(file) && !DirectoryExists(file)) return kFileNotFound;
  const std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) return kNoAssociation;
  switch (Spawn(opener, {file}, {})) {
    case 0:
      return 0;
    case EACCES:
      return kAccessDenied;
    case ENOMEM:
    case EAGAIN:
      return kOutOfMemory;
    default:
      return kNoAssociation;
  }
}

}  // namespace hnx

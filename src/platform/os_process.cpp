#include "platform/os_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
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
constexpr int kViewerFailed = 11;
constexpr int kNoAssociation = 31;

// Collects the exit of a program nobody waits for, so no zombie stays.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status;
      while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program runs all the same, its exit is collected late.
  }
}

// Starts the program in its own session with default signal handling; 0 or
// errno. With pidOut the caller waits for the program, else it is reaped.
int Spawn(const std::string& program, const std::vector<std::string>& params,
          const std::string& workingDir, pid_t* pidOut = nullptr) {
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
  if (pidOut)
    *pidOut = pid;
  else
    ReapLater(pid);
  return 0;
}

// The exit status of the program within waitMs; nullopt when it still runs
// (it is then reaped later).
std::optional<int> WaitForExit(pid_t pid, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done == -1 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ReapLater(pid);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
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

int OpenDocumentCode(const std::string& file, int waitMs) {
  if (!FileIsPresent(file) && !DirectoryExists(file)) return kFileNotFound;
  const std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) return kNoAssociation;
  pid_t pid = 0;
  switch (Spawn(opener, {file}, {}, &pid)) {
    case 0:
      break;
    case EACCES:
      return kAccessDenied;
    case ENOMEM:
    case EAGAIN:
      return kOutOfMemory;
    default:
      return kNoAssociation;
  }
  const std::optional<int> status = WaitForExit(pid, waitMs);
  // Still running: the handler shows the document itself.
  if (!status) return 0;
  if (!WIFEXITED(*status)) return kViewerFailed;
  // xdg-open: 2 a file did not exist, 3 a required tool is missing, 4 the action failed.
  switch (WEXITSTATUS(*status)) {
    case 0:
      return 0;
    case 2:
      return kFileNotFound;
    case 3:
      return kNoAssociation;
    default:
      return kViewerFailed;
  }
}

std::vector<std::string> SplitCommandLine(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < command.size(); ++i) {
    const char ch = command[i];
    if (quote) {
      if (ch == quote) {
        quote = 0;
      } else if (ch == '\\' && quote == '"' && i + 1 < command.size()) {
        word += command[++i];
      } else {
        word += ch;
      }
    } else if (ch == ' ' || ch == '\t' || ch == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (ch == '"' || ch == '\'')
        quote = ch;
      else if (ch == '\\' && i + 1 < command.size())
        word += command[++i];
      else
        word += ch;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace hnx

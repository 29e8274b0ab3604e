// Running the hnx program from the end-to-end tests of the machine formats:
// a user whose HOME, settings and shared folder lie under a test's own root,
// and the program's output captured in files there.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace hnx::test {

inline const std::string& HnxBinary() {
  static const std::string path = ::hnx::test::BinaryDir() + "/src/app/hnx";
  return path;
}

struct TCliRun {
  int exitStatus = -1;  // as the shell sees it; 1000 + signal when killed
  std::string out;
  std::string err;
};

// The environment of that user, its HOME created.
inline std::vector<std::string> CliEnvironment(const TempDir& root, const std::string& data,
                                               const std::string& common) {
  const std::string home = root / "home";
  std::filesystem::create_directories(home);
  return {"HOME=" + home,
          "HNX_DATABASEPATH=" + data,
          "HNX_COMMON_DIR=" + common,
          "HNX_REGISTRY_INI=" + (root / "registry.ini"),
          "XDG_DATA_HOME=" + home + "/.local/share",
          "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_STATE_HOME=" + home + "/.local/state",
          "XDG_DOCUMENTS_DIR=" + home + "/Documents",
          "XDG_DESKTOP_DIR=" + home + "/Desktop",
          "TMPDIR=" + root.str(),
          "PATH=/usr/bin:/bin",
          "LC_ALL=C"};
}

// Runs the program to its end.
inline TCliRun RunHnx(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const TempDir& root) {
  const std::string outFile = root / "stdout.txt";
  const std::string errFile = root / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>(HnxBinary().c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, HnxBinary().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  TCliRun run;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << HnxBinary();
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  run.out = ReadFile(outFile);
  run.err = ReadFile(errFile);
  return run;
}

}  // namespace hnx::test

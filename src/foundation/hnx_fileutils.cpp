#include "foundation/hnx_fileutils.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace hnx {

namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

[[noreturn]] void ThrowFileError(const char* action, const std::string& path, int error) {
  throw std::runtime_error(std::string(action) + " \"" + path + "\": " + Reason(error));
}

// Retries a system call interrupted by a signal.
template <class F>
auto Retry(F call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = Retry([&] { return ::write(fd, data, size); });
    if (written < 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The file a write to `path` should replace: the target of a symbolic link, so
// a linked settings file stays linked.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string resolved = real;
      std::free(real);
      return resolved;
    }
  }
  return path;
}

// A temporary file beside the target that replaces the target on Commit and
// is removed when the object goes away uncommitted.
class TReplacingFile {
 public:
  // mode: permission bits for a new target; 0 keeps an existing target's bits
  // or takes the umask's default.
  TReplacingFile(const std::string& path, mode_t mode) : path_(path), target_(ResolveTarget(path)) {
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && mode == 0) {
      mode = st.st_mode & 07777;
    }
    static std::atomic<unsigned> counter{0};
    const std::string folder = ExtractFilePath(target_);
    const std::string name = ExtractFileName(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp_ = folder + "." + name + ".tmp" + std::to_string(::getpid()) + "-" +
              std::to_string(counter++);
      fd_ = Retry(
          [&] { return ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) ThrowFileError("Cannot write", path_, errno);
    if (mode != 0 && ::fchmod(fd_, mode) != 0) Fail(errno);
  }

  ~TReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  void Write(const char* data, size_t size) {
    if (!WriteAll(fd_, data, size)) Fail(errno);
  }

  // noReplace: fail with EEXIST instead of replacing an existing target.
  void Commit(bool noReplace) {
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    int rc;
    if (noReplace) {
      rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
      if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File system without the flag: the check and the rename are separate steps.
        struct stat st;
        if (::lstat(target_.c_str(), &st) == 0) Fail(EEXIST);
        rc = ::rename(temp_.c_str(), target_.c_str());
      }
    } else {
      rc = ::rename(temp_.c_str(), target_.c_str());
    }
    if (rc != 0) Fail(errno);
    committed_ = true;
    // Make the rename itself durable; the content already is.
    const int dirFd =
        ::open(ExtractFilePath(target_).empty() ? "." : ExtractFilePath(target_).c_str(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }

 private:
  [[noreturn]] void Fail(int error) { ThrowFileError("Cannot write", path_, error); }

  std::string path_;
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

bool FileIsPresent(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const std::string& path) {
  const int fd = Retry([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return 0;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok ? static_cast<int64_t>(st.st_size) : 0;
}

bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists) {
  const int in = Retry([&] { return ::open(source.c_str(), O_RDONLY | O_CLOEXEC); });
  if (in < 0) return false;
  bool ok = false;
  try {
    struct stat st;
    if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && !(failIfExists && FileIsPresent(target))) {
      TReplacingFile out(target, st.st_mode & 07777);
      char buffer[65536];
      ssize_t got;
      while ((got = Retry([&] { return ::read(in, buffer, sizeof buffer); })) > 0) {
        out.Write(buffer, static_cast<size_t>(got));
      }
      if (got == 0) {
        out.Commit(failIfExists);
        ok = true;
      }
    }
  } catch (const std::runtime_error&) {
    ok = false;
  }
  ::close(in);
  return ok;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return DirectoryExists(path);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const std::string current = ExtractFileExt(path);
  return path.substr(0, path.size() - current.size()) + ext;
}

std::string ReadFileBytes(const std::string& path, size_t maxBytes) {
  // Non-blocking open: a named pipe in a file's place must not wait for a
  // writer; pipes and devices are refused before anything is read.
  const int fd =
      Retry([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) ThrowFileError("Cannot read", path, errno);
  std::string bytes;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    ThrowFileError("Cannot read", path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) ThrowFileError("Cannot read", path, EISDIR);
    throw std::runtime_error("Cannot read \"" + path + "\": not a regular file");
  }
  bytes.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
  char buffer[65536];
  ssize_t got = 0;
  while (bytes.size() < maxBytes &&
         (got = Retry([&] {
            return ::read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
          })) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  const int error = errno;
  ::close(fd);
  if (got < 0) ThrowFileError("Cannot read", path, error);
  return bytes;
}

void WriteFileAtomic(const std::string& path, const std::string& bytes) {
  TReplacingFile file(path, 0);
  file.Write(bytes.data(), bytes.size());
  file.Commit(false);
}

}  // namespace hnx

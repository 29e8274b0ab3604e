#include "exporters/export_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

template <class F>
auto Retry(F call) {
  decltype(call()) rc;
  do {
    rc = call();
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// Errors after which trying again may succeed.
bool Transient(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EBUSY || error == ETXTBSY ||
         error == ENFILE || error == EMFILE || error == ENOLCK;
}

constexpr int kOpenFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

}  // namespace

TLockedAppend::TLockedAppend(const std::string& lockPath, std::chrono::milliseconds wait,
                             std::chrono::milliseconds pause)
    : lockPath_(lockPath) {
  // Read access is enough for flock, so a lock file another user created
  // (readable for all under the usual umask) serves every user.
  lockFd_ = Retry([&] {
    return ::open(lockPath_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  });
  if (lockFd_ < 0) Fail(lockPath_, errno);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (Retry([&] { return ::flock(lockFd_, LOCK_EX | LOCK_NB); }) != 0) {
    const int error = errno;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
      Fail(lockPath_, error);
    std::this_thread::sleep_for(pause);
  }
}

TLockedAppend::~TLockedAppend() {
  if (!committed_) Rollback();
  CloseAll();
}

void TLockedAppend::Fail(const std::string& path, int error) {
  Rollback();
  CloseAll();
  throw EFileWriteError(path, error);
}

TLockedAppend::TFileHead TLockedAppend::Open(const std::string& path, size_t headBytes,
                                             int attempts, std::chrono::milliseconds pause) {
  if (lockFd_ < 0 || committed_) throw std::logic_error("TLockedAppend: open after the end");
  TOpenFile file;
  file.path = path;
  for (int attempt = 1;; ++attempt) {
    file.created = true;
    file.fd = Retry([&] { return ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666); });
    if (file.fd < 0 && errno == EEXIST) {
      file.created = false;
      file.fd = Retry([&] { return ::open(path.c_str(), kOpenFlags); });
      if (file.fd < 0 && errno == ELOOP) {
        // A link in the file's place: the file is made anew, its target stays.
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            ::unlink(path.c_str()) == 0) {
          LogWarn("TLockedAppend.Open",
                  "Verweis an Stelle von \"" + PathToText(path) + "\" durch eine Datei ersetzt");
          continue;  // the next pass creates the file
        }
        errno = ELOOP;
      }
    }
    if (file.fd >= 0) break;
    const int error = errno;
    if (!Transient(error) || attempt >= attempts) Fail(path, error);
    std::this_thread::sleep_for(pause);
  }
  // The file joins the group (and a rollback) only once its size is known:
  // a refused file is left exactly as it was.
  struct stat st;
  int refused = 0;
  if (::fstat(file.fd, &st) != 0)
    refused = errno;
  else if (!S_ISREG(st.st_mode))
    refused = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  // A file without any write bit is read-only by its owner's choice, also
  // for a process that could write it all the same.
  else if (!file.created && (st.st_mode & 0222) == 0)
    refused = EACCES;
  if (refused != 0) {
    ::close(file.fd);
    if (file.created) ::unlink(path.c_str());
    Fail(path, refused);
  }
  file.sizeBefore = static_cast<long long>(st.st_size);
  files_.push_back(file);
  TOpenFile& opened = files_.back();
  const int flags = ::fcntl(opened.fd, F_GETFL);
  if (flags < 0 || ::fcntl(opened.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(path, errno);

  TFileHead head;
  head.Empty = st.st_size == 0;
  if (!head.Empty && headBytes > 0) {
    head.Head.resize(headBytes);
    const ssize_t got = Retry([&] { return ::pread(opened.fd, head.Head.data(), headBytes, 0); });
    if (got < 0) Fail(path, errno);
    head.Head.resize(static_cast<size_t>(got));
  }
  return head;
}

void TLockedAppend::Append(std::string_view bytes) {
  if (files_.empty() || committed_) throw std::logic_error("TLockedAppend: append without a file");
  const TOpenFile& file = files_.back();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written =
        Retry([&] { return ::write(file.fd, bytes.data() + done, bytes.size() - done); });
    if (written < 0) Fail(file.path, errno);
    if (written == 0) Fail(file.path, EIO);
    done += static_cast<size_t>(written);
  }
}

void TLockedAppend::Commit() {
  if (committed_) return;
  for (TOpenFile& file : files_) {
    const int fd = file.fd;
    file.fd = -1;
    // A failing close may mean the data did not reach the file: the whole
    // group is undone (Rollback reopens the files closed already).
    if (fd >= 0 && ::close(fd) != 0) Fail(file.path, errno);
  }
  committed_ = true;
  files_.clear();
  CloseAll();
}

void TLockedAppend::Rollback() noexcept {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    if (it->created) {
      ::unlink(it->path.c_str());
    } else if (it->fd >= 0) {
      ::ftruncate(it->fd, static_cast<off_t>(it->sizeBefore));
    } else {
      const int fd = ::open(it->path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        ::ftruncate(fd, static_cast<off_t>(it->sizeBefore));
        ::close(fd);
      }
    }
    if (it->fd >= 0) ::close(it->fd);
    it->fd = -1;
  }
  files_.clear();
}

void TLockedAppend::CloseAll() noexcept {
  for (TOpenFile& file : files_) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
  }
  files_.clear();
  if (lockFd_ >= 0) {
    ::close(lockFd_);  // releases the lock
    lockFd_ = -1;
  }
}

}  // namespace hnx

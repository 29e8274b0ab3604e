#include "exporters/export_blockappend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "foundation/hnx_fileutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

constexpr std::string_view kSource = "AppendFileBlock";

template <class F>
auto RetryEintr(F call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);  // closing also releases a lock on it
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Takes the folder's append lock, waiting for another holder at most `wait`.
// 0 or the reason it could not be taken; the lock lasts as long as `lock`.
int LockFolder(const std::string& folder, std::chrono::milliseconds wait,
               std::unique_ptr<TFd>& lock) {
  const std::string path = folder + kAppendLockName;
  // Read access is enough for flock, and lets users share a lock file that
  // another user created.
  const int fd = RetryEintr(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666); });
  if (fd < 0) return errno;
  lock = std::make_unique<TFd>(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

// The file's content; empty when there is no file or a link in its place.
int ReadExisting(const std::string& path, std::string& content) {
  content.clear();
  const int fd = RetryEintr([&] {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  });
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    if (errno == ELOOP) {
      LogWarn(kSource, "Verkn\xFCpfung wird durch eine Datei ersetzt: " + PathToText(path));
      return 0;
    }
    return errno;
  }
  const TFd file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  content.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  for (;;) {
    if (done == content.size()) content.resize(done + 65536);  // the file grew meanwhile
    const ssize_t n =
        RetryEintr([&] { return ::read(fd, content.data() + done, content.size() - done); });
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  content.resize(done);
  return 0;
}

int TryAppend(const std::string& path, std::string_view block, const TAppendRetry& retry) {
  std::unique_ptr<TFd> lock;
  if (const int error = LockFolder(ExtractFilePath(path), retry.LockWait, lock)) return error;
  std::string content;
  if (const int error = ReadExisting(path, content)) return error;
  try {
    TAtomicFile file(path);
    file.Write(content);
    file.Write(block);
    file.Commit();
  } catch (const EFileWriteError& e) {
    return e.Error();
  }
  return 0;
}

}  // namespace

void AppendFileBlock(const std::string& path, std::string_view block, const TAppendRetry& retry) {
  for (int attempt = 1;; ++attempt) {
    const int error = TryAppend(path, block, retry);
    if (error == 0) return;
    if (attempt >= retry.Attempts) throw EFileWriteError(path, error);
    LogWarn(kSource, "Anh\xE4ngen an " + PathToText(path) + " fehlgeschlagen (Versuch " +
                         std::to_string(attempt) + "), neuer Versuch");
    std::this_thread::sleep_for(retry.Pause);
  }
}

}  // namespace hnx

#include "foundation/hnx_fileutils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

// Messages are texts: the path in them as PathToText shows it.
[[noreturn]] void ThrowFileError(const char* action, const std::string& path, int error) {
  throw std::runtime_error(std::string(action) + " \"" + PathToText(path) + "\": " + Reason(error));
}

// Bytes of the target's name kept in a temporary file's name: with the dot and
// ".tmp<pid>-<counter>" (at most 23 more) it stays within a file name limit of 255.
constexpr size_t kTempNameStem = 200;
constexpr std::string_view kTempMarker = ".tmp";

mode_t ProcessUmask() {
  // Read once: umask can only be read by setting it, which must not race
  // with files created later.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// The first bytes of a UTF-8 name, not cut inside a character.
std::string_view NameStem(std::string_view name, size_t maxBytes) {
  if (name.size() <= maxBytes) return name;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// The process number of a temporary file's name; 0 when the name is none.
pid_t TemporaryNameOwner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const size_t marker = name.rfind(kTempMarker);
  if (marker == std::string_view::npos || marker == 0) return 0;
  const std::string_view rest = name.substr(marker + kTempMarker.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  const auto digits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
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
      TAtomicFile out(target, st.st_mode & 07777);
      char buffer[65536];
      ssize_t got;
      while ((got = Retry([&] { return ::read(in, buffer, sizeof buffer); })) > 0) {
        out.Write(std::string_view(buffer, static_cast<size_t>(got)));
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
    throw std::runtime_error("Cannot read \"" + PathToText(path) + "\": not a regular file");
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

// ---------------------------------------------------------------------------
// Paths and texts

std::string PathToText(std::string_view path) {
  return IsValidUtf8(path) ? Utf8ToCp1252(path) : std::string(path);
}

std::string TextToPath(std::string_view text) { return Cp1252ToUtf8(text); }

// ---------------------------------------------------------------------------
// TAtomicFile

EFileWriteError::EFileWriteError(const std::string& path, int error)
    : std::runtime_error("Cannot write \"" + PathToText(path) + "\": " + Reason(error)),
      path_(path),
      error_(error) {}

TAtomicFile::TAtomicFile(std::string path, mode_t mode) : path_(std::move(path)), mode_(mode) {
  Open();
}

TAtomicFile::TAtomicFile(std::string path, TDeferredSync& batch, mode_t mode)
    : path_(std::move(path)), batch_(&batch), mode_(mode) {
  // Watched before anything is written, so the batch's sync also reports a
  // write-back failure of this file's data.
  batch.Watch(ExtractFilePath(path_));
  Open();
}

void TAtomicFile::Open() {
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Root may write any file: a file without any write bit is read-only by
    // the user's own choice all the same.
    if ((st.st_mode & 0222) == 0) Fail(EACCES);
    if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
    if (mode_ == 0) mode_ = st.st_mode & 07777;
  }
  if (mode_ == 0) mode_ = 0666 & ~ProcessUmask();

  static std::atomic<unsigned> counter{0};
  const std::string folder = ExtractFilePath(path_);
  const std::string stem(NameStem(ExtractFileName(path_), kTempNameStem));
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = folder + "." + stem + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
            std::to_string(counter++);
    fd_ = Retry([&] {
      return ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();  // not ours: nothing to remove
    Fail(error);
  }
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  std::string().swap(pending_);
}

void TAtomicFile::Fail(int error) {
  Discard();
  throw EFileWriteError(path_, error);
}

void TAtomicFile::Flush() {
  if (pending_.empty()) return;
  if (!WriteAll(fd_, pending_.data(), pending_.size())) Fail(errno);
  if (pending_.capacity() > 2 * kWriteChunk)
    std::string().swap(pending_);  // a large handed-over file is not kept
  else
    pending_.clear();
}

void TAtomicFile::Write(const char* bytes) { Write(std::string_view(bytes)); }

void TAtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw std::logic_error("TAtomicFile: write without an open file");
  pending_.append(bytes);
  if (pending_.size() >= kWriteChunk) Flush();
}

void TAtomicFile::Write(std::string&& bytes) {
  if (fd_ < 0) throw std::logic_error("TAtomicFile: write without an open file");
  if (pending_.empty())
    pending_ = std::move(bytes);
  else
    pending_.append(bytes);
  if (pending_.size() >= kWriteChunk) Flush();
}

void TAtomicFile::Commit(bool noReplace) {
  if (fd_ < 0) throw std::logic_error("TAtomicFile: commit without an open file");
  Flush();
  if ((mode_ & 07777) != 0600 && ::fchmod(fd_, mode_ & 07777) != 0) Fail(errno);
  // A file that takes an existing one's place is on disk before the rename, so
  // the old one stays whole until the new one is; a new file needs that only
  // when no batch makes it durable later.
  struct stat st;
  const bool replacing = !noReplace && ::lstat(path_.c_str(), &st) == 0;
  if ((!batch_ || replacing) && ::fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);

  // Unsynced content only ever takes the place of nothing.
  const bool exclusive = noReplace || (batch_ && !replacing);
  int rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(),
                       exclusive ? RENAME_NOREPLACE : 0);
  if (rc != 0 && exclusive && (errno == EINVAL || errno == ENOSYS)) {
    // File system without the flag: the check and the rename are separate steps.
    if (::lstat(path_.c_str(), &st) == 0) {
      errno = EEXIST;
    } else {
      rc = ::rename(temp_.c_str(), path_.c_str());
    }
  }
  if (rc != 0 && errno == EEXIST && exclusive && !noReplace) {
    // The target appeared after the look: sync the content, then replace.
    const int again = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (again < 0) Fail(errno);
    const int synced = ::fsync(again);
    const int error = errno;
    ::close(again);
    if (synced != 0) Fail(error);
    rc = ::rename(temp_.c_str(), path_.c_str());
  }
  if (rc != 0) Fail(errno);
  temp_.clear();
  if (batch_) {
    batch_->AddFile();  // the batch's sync covers the folder entry too
    return;
  }
  // Make the rename itself durable; the content already is.
  const std::string folder = ExtractFilePath(path_);
  const int dirFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

// ---------------------------------------------------------------------------
// TDeferredSync

// Early write-back of the watched file systems. syncfs rather than a
// write-back hint per file: on a journalling file system the journal commit
// is what the final sync waits for, and only a sync starts it early.
class TDeferredSync::TWriteBack {
 public:
  // Between two rounds; short enough that little is left for the final sync,
  // long enough that a round with nothing dirty costs next to nothing.
  static constexpr std::chrono::milliseconds kInterval{10};

  ~TWriteBack() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (const int fd : fds_) ::close(fd);
  }

  void Add(const std::string& folder) {
    // Its own open file: a result seen here does not consume the error state
    // that the batch's descriptor reports at Sync.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    fds_.push_back(fd);
  }

  void Start() {
    if (thread_.joinable()) return;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to spare: the final sync does all of the work, as it can.
    }
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      const std::vector<int> fds = fds_;
      lock.unlock();
      for (const int fd : fds) ::syncfs(fd);
      lock.lock();
      wake_.wait_for(lock, kInterval, [this] { return stop_; });
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<int> fds_;
  std::thread thread_;
};

TDeferredSync::TDeferredSync() = default;

TDeferredSync::~TDeferredSync() {
  try {
    Sync();
  } catch (...) {
  }
  Clear();
}

void TDeferredSync::AddFile() {
  ++pendingFiles_;
  if (writeBack_) writeBack_->Start();
}

void TDeferredSync::Watch(const std::string& folder) {
  const char* name = folder.empty() ? "." : folder.c_str();
  struct stat st;
  if (::stat(name, &st) != 0) return;  // the writer's own open reports it
  for (const auto& [device, fd] : fileSystems_)
    if (device == st.st_dev) return;
  fileSystems_.emplace_back(st.st_dev, ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  folders_.push_back(folder.empty() ? std::string("./") : folder);
  if (!writeBack_) writeBack_ = std::make_unique<TWriteBack>();
  writeBack_->Add(folder);
}

void TDeferredSync::Clear() noexcept {
  writeBack_.reset();
  for (const auto& [device, fd] : fileSystems_)
    if (fd >= 0) ::close(fd);
  fileSystems_.clear();
  folders_.clear();
  pendingFiles_ = 0;
}

void TDeferredSync::Sync() {
  if (pendingFiles_ == 0) {
    Clear();
    return;
  }
  writeBack_.reset();  // its thread would only repeat what follows
  int error = 0;
  std::string failed;
  for (size_t i = 0; i < fileSystems_.size(); ++i) {
    const int fd = fileSystems_[i].second;
    if (fd < 0) {
      ::sync();  // no folder descriptor: every file system, without an answer
    } else if (::syncfs(fd) != 0 && error == 0) {
      error = errno;
      failed = folders_[i];
    }
  }
  Clear();
  if (error != 0) throw EFileWriteError(failed, error);
}

std::vector<std::string> RemoveStaleTemporaryFiles(const std::string& folder,
                                                   std::chrono::seconds minAge) {
  std::vector<std::string> removed;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return removed;
  const int dirFd = ::dirfd(dir);
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const pid_t owner = TemporaryNameOwner(name);
    if (owner <= 0) continue;
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    const auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (now - changed < minAge) continue;
    // A writer of this computer that still runs may be waiting for its user.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) removed.emplace_back(name);
  }
  ::closedir(dir);
  return removed;
}

void WriteFileAtomic(const std::string& path, const std::string& bytes) {
  TAtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace hnx

// Appending to machine files that other programs read and that several
// conversions may extend at once (the WPCS import files). The files keep their
// inode, owner and permissions: they are extended in place, never replaced.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace hnx {

// One group of appends, all or nothing, while holding the folder's lock.
//
// The lock is an flock on a lock file of the caller's choosing; every writer
// of the same files takes the same lock, so the groups of two conversions
// never interleave. Each file is opened (created when missing) for appending
// and the block is written with one write call where the system allows; when
// a write fails, every file of the group is cut back to its size before the
// group (a file the group created is removed), so readers find either the
// whole group or nothing of it. The same happens when the object is destroyed
// without Commit.
//
// A symbolic link in a file's place is replaced by a new file, never written
// through; a file without any write permission is refused (EACCES), as a pipe,
// device or folder in its place is. Every failure throws EFileWriteError
// naming the file (or the lock file) and the system's reason.
class TLockedAppend {
 public:
  // What a file held when it was opened.
  struct TFileHead {
    bool Empty = true;  // missing (created now) or of size 0
    std::string Head;   // its first bytes, at most the number asked for
  };

  // Takes the lock, trying every `pause` until `wait` has passed.
  explicit TLockedAppend(const std::string& lockPath,
                         std::chrono::milliseconds wait = std::chrono::seconds(10),
                         std::chrono::milliseconds pause = std::chrono::milliseconds(100));
  ~TLockedAppend();
  TLockedAppend(const TLockedAppend&) = delete;
  TLockedAppend& operator=(const TLockedAppend&) = delete;

  // Opens the file for the next Append. A failure that may pass (the file
  // busy, too many open files) is tried `attempts` times `pause` apart.
  TFileHead Open(const std::string& path, size_t headBytes = 3, int attempts = 6,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(100));
  // Appends to the file opened last.
  void Append(std::string_view bytes);
  // Keeps everything appended and releases the lock.
  void Commit();

 private:
  struct TOpenFile {
    std::string path;
    int fd = -1;
    long long sizeBefore = 0;
    bool created = false;
  };
  void Rollback() noexcept;
  void CloseAll() noexcept;
  [[noreturn]] void Fail(const std::string& path, int error);

  std::string lockPath_;
  int lockFd_ = -1;
  std::vector<TOpenFile> files_;
  bool committed_ = false;
};

}  // namespace hnx

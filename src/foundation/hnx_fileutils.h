#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hnx {

bool FileIsPresent(const std::string& path);  // exists and is not a folder
int64_t FileSizeOf(const std::string& path);  // 0 on any error
// Copies through a TAtomicFile, so a failed copy leaves an existing target as
// it was; the copy gets the source's permission bits.
bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists);
bool DirectoryExists(const std::string& path);
// Creates the folder with its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// An empty path stays empty.
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // with trailing "/"
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);  // with the dot
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// Paths keep the file system's bytes (UTF-8 here); texts are Windows-1252.
// A path shown inside a text: UTF-8 converted, characters Windows-1252 lacks
// as "?"; a path that is no valid UTF-8 keeps its bytes.
std::string PathToText(std::string_view path);
// A text that becomes (part of) a path: its UTF-8 form.
std::string TextToPath(std::string_view text);

// Reads a file, at most maxBytes of it; throws std::runtime_error with the
// system's reason, also for a pipe, device or folder in the file's place.
std::string ReadFileBytes(const std::string& path, size_t maxBytes = SIZE_MAX);

// A file that could not be written; what() names the path and the system's
// reason.
class EFileWriteError : public std::runtime_error {
 public:
  EFileWriteError(const std::string& path, int error);
  const std::string& Path() const { return path_; }
  int Error() const { return error_; }  // errno

 private:
  std::string path_;
  int error_;
};

class TDeferredSync;

// A file that is written completely or not at all; every writer of machine,
// settings and log-copy files goes through it.
//
// The bytes go to a temporary file beside the target, created exclusively and
// readable by the owner only; Commit gives it its final permission bits and
// renames it over the target. Until then an existing target stays as it was,
// and an object destroyed without Commit removes its temporary file.
//
// Written bytes are collected in memory and reach the temporary file in one
// write at Commit (in pieces of kWriteChunk when there are more), so a file
// costs a handful of system calls whatever its writer's line structure.
//
// Durability: on its own, Commit syncs the file before the rename and the
// folder after it, so the new content is on disk when Commit returns. Bound to
// a TDeferredSync, those syncs are left to the batch (see there): a run that
// writes many files pays for one sync instead of two per file.
//
// The target is the final path element itself: a symbolic link there is
// replaced by the new file, never written through (folders on the way may be
// links). An existing file that the user may not write (no write permission
// for this process, or none at all) is refused with EACCES, so a job the user
// made read-only stays.
//
// Temporary files are named "." + target name + ".tmp<pid>-<n>" (the target
// name cut to its first 200 bytes); RemoveStaleTemporaryFiles recognises them.
// Every failure throws EFileWriteError naming the target.
class TAtomicFile {
 public:
  // Bytes collected before they are written to the temporary file.
  static constexpr size_t kWriteChunk = size_t{1} << 20;

  // mode: permission bits of the new file; 0 keeps those of an existing file,
  // or 0666 less the umask for a new one.
  explicit TAtomicFile(std::string path, mode_t mode = 0);
  // The same, with the syncs left to the batch (which must outlive Commit).
  TAtomicFile(std::string path, TDeferredSync& batch, mode_t mode = 0);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  const std::string& Path() const { return path_; }
  void Write(std::string_view bytes);
  void Write(const char* bytes);
  // The same; a writer that built the whole file in one string hands it over
  // without a copy.
  void Write(std::string&& bytes);
  // Makes the written bytes the target's content (once). noReplace: fails with
  // EEXIST instead of replacing an existing target.
  void Commit(bool noReplace = false);
  // Removes the temporary file; the target stays as it was.
  void Discard() noexcept;

 private:
  void Open();
  void Flush();
  [[noreturn]] void Fail(int error);

  std::string path_;
  std::string temp_;
  std::string pending_;  // bytes not yet written to the temporary file
  TDeferredSync* batch_ = nullptr;
  mode_t mode_ = 0;
  int fd_ = -1;
};

// The syncs of the TAtomicFile commits of one run (a conversion writing its
// machine files), settled together at its end.
//
// A file bound to the batch whose target does not exist yet is renamed into
// place at Commit without a sync; one that replaces an existing target is
// synced before its rename, so the old file stays whole until the new one is
// on disk. Sync then makes every file committed through the batch durable,
// with one syncfs per file system. A killed process or a power cut leaves each
// target either old and whole or new and whole; a new file that was not yet
// synced may be missing or empty after a power cut, never reported as written.
//
// While files keep coming, a helper thread asks the kernel every few
// milliseconds to write the watched file systems' dirty data back, so the disk
// works while the run goes on and Sync waits only for the last files. That
// thread syncs through descriptors of its own and ignores their results: the
// batch's descriptors still report every write-back error at Sync.
//
// A batch destroyed with files pending syncs them (errors then go unseen;
// call Sync to see them). Not thread-safe.
class TDeferredSync {
 public:
  TDeferredSync();
  ~TDeferredSync();
  TDeferredSync(const TDeferredSync&) = delete;
  TDeferredSync& operator=(const TDeferredSync&) = delete;

  // Makes every file committed through the batch durable; EFileWriteError
  // names a folder of the file system that failed. The batch is empty
  // afterwards either way.
  void Sync();
  // Files committed since the last Sync.
  size_t PendingFiles() const { return pendingFiles_; }

 private:
  friend class TAtomicFile;
  // The file system of the folder is synced by Sync (its descriptor is kept
  // open from now on, so Sync also sees write-back errors of later writes).
  void Watch(const std::string& folder);
  void AddFile();
  void Clear() noexcept;

  class TWriteBack;
  std::vector<std::pair<dev_t, int>> fileSystems_;  // device, open folder
  std::vector<std::string> folders_;                // of each, named in its errors
  size_t pendingFiles_ = 0;
  std::unique_ptr<TWriteBack> writeBack_;  // started with the first file
};

// Removes from the folder the temporary files of TAtomicFile writers that were
// killed before their Commit: names of that pattern only, regular files of
// this user, unchanged for at least minAge, whose process no longer runs on
// this computer (the age also covers writers on other computers sharing the
// folder). Answers the names removed; a folder that cannot be read gives none.
std::vector<std::string> RemoveStaleTemporaryFiles(
    const std::string& folder, std::chrono::seconds minAge = std::chrono::hours(1));

// Replaces the target atomically with the bytes (TAtomicFile).
void WriteFileAtomic(const std::string& path, const std::string& bytes);

}  // namespace hnx

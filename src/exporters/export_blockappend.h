// Appending a block to a machine file that the machine's software collects
// over several runs (the order and article files of the EasyNet export).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace hnx {

// How long an append keeps trying.
struct TAppendRetry {
  int Attempts = 6;                           // tries before the error is raised
  std::chrono::milliseconds Pause{100};       // between two tries
  std::chrono::milliseconds LockWait{5000};   // per try, for another run's append
};

// Name of the lock file that appends in a folder share.
constexpr const char* kAppendLockName = ".hnx-append.lock";

// Appends the bytes to the file as one block: afterwards the file holds its
// former content followed by the whole block, or, when the append fails, its
// former content only. Readers never see a part of the block.
//
// Runs of this program that append in one folder take turns through a lock on
// the folder's lock file (kAppendLockName), so their blocks never interleave.
// The new content replaces the file through TAtomicFile: a link at the path is
// replaced by a file holding only the block (the link's target is neither read
// nor written), a read-only file or a folder, pipe or device in its place is
// refused. A failed try is repeated after a pause; the last failure raises
// EFileWriteError naming the file and the system's reason.
void AppendFileBlock(const std::string& path, std::string_view block, const TAppendRetry& retry = {});

}  // namespace hnx

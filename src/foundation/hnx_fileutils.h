#pragma once

#include <cstdint>
#include <string>

namespace hnx {

bool FileIsPresent(const std::string& path);  // exists and is not a folder
int64_t FileSizeOf(const std::string& path);  // 0 on any error
// Copies through a temporary file beside the target, so a failed copy leaves an
// existing target as it was; the copy gets the source's permission bits.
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

// Reads a file, at most maxBytes of it; throws std::runtime_error with the
// system's reason, also for a pipe, device or folder in the file's place.
std::string ReadFileBytes(const std::string& path, size_t maxBytes = SIZE_MAX);
// Writes to a temporary file in the same folder and renames it over the target,
// so the target is either the old or the complete new content. Throws
// std::runtime_error with the system's reason.
void WriteFileAtomic(const std::string& path, const std::string& bytes);

}  // namespace hnx

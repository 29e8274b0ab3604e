/*
 * Packs a folder tree into a zip archive with libzip. ArchiveDirectory first walks the folder and
 * collects each regular file with its path relative to the folder, skipping the archive's own
 * path, and only then creates the archive. TZipArchive owns the zip handle: AddFile registers one
 * source per file, Close writes the archive and reads the files at that moment, and the destructor
 * discards the archive whenever Close did not complete. This is why an exception from AddFile or
 * Close leaves no written archive.
 */
#include "conversion/data_archive.h"

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace hnx {

namespace fs = std::filesystem;

namespace {

std::string ZipErrorText(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  // A null text is replaced by a fixed one so the message string can still be built.
  return text ? text : "unknown zip error";
}

// Closes or discards the archive on every path out.
class TZipArchive {
 public:
  explicit TZipArchive(const std::string& path) {
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the file exists, so entries of an
    // earlier archive with the same name are not kept.
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) {
      zip_error_t error;
      // zip_open reports only an int code, so it is wrapped in a zip_error_t to get its text, and
      // that error is finished before the throw.
      zip_error_init_with_code(&error, code);
      const std::string reason = ZipErrorText(&error);
      zip_error_fini(&error);
      throw std::runtime_error("Cannot create " + path + ": " + reason);
    }
  }
  ~TZipArchive() {
    if (zip_) zip_discard(zip_);
  }
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  void AddFile(const std::string& source, const std::string& name) {
    zip_source_t* data = zip_source_file(zip_, source.c_str(), 0, 0);
    if (!data) Fail("Cannot read " + source);
    if (zip_file_add(zip_, name.c_str(), data, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE) < 0) {
      // When zip_file_add fails, the source still belongs to the caller and is freed here; on
      // success the archive owns it.
      zip_source_free(data);
      Fail("Cannot add " + name);
    }
  }

  // Writes the archive; the files are read now.
  void Close(const std::string& path) {
    // On failure zip_ stays set, so the destructor discards the archive; it is cleared only after
    // a successful write.
    if (zip_close(zip_) != 0) Fail("Cannot write " + path);
    zip_ = nullptr;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + ZipErrorText(zip_get_error(zip_)));
  }

  zip_t* zip_ = nullptr;
};

}  // namespace

std::string ArchiveFileName(TDateTime when) {
  return "hnx_schemas_" + FormatDateTime("yyyy_mm_dd_hh_nn_ss", when) + ".zip";
}

int ArchiveDirectory(const std::string& folder, const std::string& zipFile) {
  const fs::path base(folder);
  std::error_code ec;
  if (!fs::is_directory(base, ec)) throw std::runtime_error("Folder not found: " + folder);
  // Resolved so that the archive is recognised during the walk even when it is named by another
  // spelling of its path.
  const fs::path target = fs::weakly_canonical(zipFile, ec);

  std::vector<std::pair<std::string, std::string>> files;  // source, name in the archive
  fs::recursive_directory_iterator it(base, fs::directory_options::none, ec);
  if (ec) throw std::runtime_error("Cannot read " + folder + ": " + ec.message());
  // increment(ec) reports errors through ec instead of throwing; the check at the top of the next
  // round turns them into an exception.
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) throw std::runtime_error("Cannot read " + folder + ": " + ec.message());
    if (!it->is_regular_file(ec)) continue;
    if (fs::weakly_canonical(it->path(), ec) == target) continue;
    // generic_string gives "/" separators for the names inside the archive on every platform.
    files.emplace_back(it->path().string(), it->path().lexically_relative(base).generic_string());
  }

  // libzip writes beside the target and renames when the archive is complete.
  TZipArchive archive(zipFile);
  for (const auto& [source, name] : files) archive.AddFile(source, name);
  archive.Close(zipFile);
  return static_cast<int>(files.size());
}

}  // namespace hnx

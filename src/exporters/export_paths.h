// File names that exporters build from customer data (list names, material
// names). Customer lists come from Windows, where "\" separates folders, so a
// name may carry folders, drive letters and "..". Whatever it carries, the
// file it names stays inside the exporter's target folder.
//
// Names are texts (Windows-1252); the paths made from them are UTF-8, the
// file system's own form, and each file name fits the file-name limit.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

namespace hnx {

// A name that would leave its base folder, or names no file at all.
class EUnsafePath : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Longest file name, in bytes, that the file systems here take.
constexpr size_t kMaxFileNameBytes = 255;

// The machine file-name rule: trimmed; control characters, / : * ? < > | . and
// the double quote become "_"; so does "\" unless subfolders are allowed and ","
// unless commas are. With subfolders allowed, a result holding a "\" gets one
// more "\" in front (the machines read it as a path below their job folder).
// DEL and the five bytes Windows-1252 leaves undefined become "_" as well: as
// UTF-8 they would be control characters in a file name.
std::string ExportFileName(std::string_view name, bool allowSubdirs, bool allowCommas);

// The part after the last "\" or ":" (a Windows path's file name; "/" is an
// ordinary character of a list name here).
std::string LastPathElement(std::string_view name);

// The name (one path element, a Windows-1252 text) as it fits the file-name
// limit together with `reserve` more bytes (the extension): unchanged when its
// UTF-8 form fits; otherwise cut at a character and ended with "~" and the
// eight hex digits of the CRC-32 of the whole name, so that long names which
// differ stay different.
std::string FitFileNameText(std::string_view name, size_t reserve = 0);

// baseDir joined with the folders and the file of a relative name (a
// Windows-1252 text), split at "\" and "/"; ext is appended to the file. Each
// part is fitted to the file-name limit (FitFileNameText) and converted to
// UTF-8. Empty, "." and ".." parts and a leading drive ("C:") are dropped, so
// "..\x", "\x" and "C:\x" all name baseDir + "x". Raises EUnsafePath when no
// part is left or the result would not lie inside baseDir. baseDir (a path)
// must end with "/".
std::string ConfinedPath(const std::string& baseDir, std::string_view relativeName,
                         std::string_view ext = {});

// The machine files of one run of an exporter.
//
// A file that an earlier list of the same run wrote is never written again: a
// later name that maps to the same file (the file-name rule makes "M.1", "M,1"
// and "M/1" one name) gets "_2", "_3", ... as unique list names do. Files of
// earlier runs are not this object's affair: whether to overwrite them is
// asked as before. The first file placed in a folder in a run also clears that
// folder of the temporary files that killed runs left behind.
class TRunFiles {
 public:
  // A new run: no file written yet.
  void Clear();
  // The path for a cleaned name (ExportFileName) below baseDir: the first of
  // name, name_2, name_3, ... that no file of this run has. A name shortened
  // to the file-name limit is logged (once per run).
  std::string PathFor(const std::string& baseDir, std::string_view cleanedName,
                      std::string_view ext) const;
  // The file at the path was written in this run.
  void Claim(const std::string& path);
  bool Claimed(const std::string& path) const { return paths_.count(path) != 0; }
  // Call before a file is placed in the folder (a path ending with "/").
  void PrepareFolder(const std::string& folder);

 private:
  std::unordered_set<std::string> paths_;
  std::unordered_set<std::string> folders_;
  mutable std::unordered_set<std::string> shortenedLogged_;
};

}  // namespace hnx

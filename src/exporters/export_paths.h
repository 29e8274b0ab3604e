// File names that exporters build from customer data (list names, material
// names). Customer lists come from Windows, where "\" separates folders, so a
// name may carry folders, drive letters and "..". Whatever it carries, the
// file it names stays inside the exporter's target folder.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace hnx {

// A name that would leave its base folder, or names no file at all.
class EUnsafePath : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The machine file-name rule: trimmed; control characters, / : * ? < > | . and
// the double quote become "_"; so does "\" unless subfolders are allowed and ","
// unless commas are. With subfolders allowed, a result holding a "\" gets one
// more "\" in front (the machines read it as a path below their job folder).
std::string ExportFileName(std::string_view name, bool allowSubdirs, bool allowCommas);

// The part after the last "\" or ":" (a Windows path's file name; "/" is an
// ordinary character of a list name here).
std::string LastPathElement(std::string_view name);

// baseDir joined with the folders and the file of a relative name, split at
// "\" and "/". Empty, "." and ".." parts and a leading drive ("C:") are
// dropped, so "..\x", "\x" and "C:\x" all name baseDir + "x". Raises
// EUnsafePath when no part is left or the result would not lie inside baseDir.
// baseDir must end with "/".
std::string ConfinedPath(const std::string& baseDir, std::string_view relativeName);

}  // namespace hnx

#include "exporters/export_paths.h"

#include <filesystem>
#include <vector>

#include "foundation/hnx_stringutils.h"

namespace hnx {

std::string ExportFileName(std::string_view name, bool allowSubdirs, bool allowCommas) {
  std::string result = ValidFileName(Trim(name), '_', allowSubdirs, false, allowCommas);
  if (allowSubdirs && result.find('\\') != std::string::npos) result.insert(0, 1, '\\');
  return result;
}

std::string LastPathElement(std::string_view name) {
  const size_t delimiter = name.find_last_of("\\:");
  return std::string(delimiter == std::string_view::npos ? name : name.substr(delimiter + 1));
}

std::string ConfinedPath(const std::string& baseDir, std::string_view relativeName) {
  if (baseDir.empty() || baseDir.back() != '/')
    throw EUnsafePath("base folder without a trailing delimiter: \"" + baseDir + "\"");

  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= relativeName.size()) {
    size_t end = relativeName.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relativeName.size();
    std::string_view part = relativeName.substr(start, end - start);
    // A drive ("C:") only means something at the front of a Windows path.
    if (parts.empty() && part.size() >= 2 && part[1] == ':' &&
        ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
      part.remove_prefix(2);
    if (!part.empty() && part != "." && part != "..") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty())
    throw EUnsafePath("\"" + std::string(relativeName) + "\" does not name a file");

  std::string joined = baseDir;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += '/';
    joined += parts[i];
  }

  // The parts are clean by construction; checking the result as well keeps the
  // promise if the splitting above is ever changed.
  namespace fs = std::filesystem;
  const fs::path base = fs::path(baseDir).lexically_normal();
  const fs::path relative = fs::path(joined).lexically_normal().lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..")
    throw EUnsafePath("\"" + std::string(relativeName) + "\" leaves the folder " + baseDir);
  return joined;
}

}  // namespace hnx

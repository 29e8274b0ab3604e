/*
 * Turns names into export paths. ExportFileName cleans a name, FitFileNameText shortens each part
 * to kMaxFileNameBytes counted in UTF-8, and ConfinedPath joins the parts below a base folder or
 * throws EUnsafePath. TRunFiles keeps per-run state. PathFor adds "_2", "_3" until the path
 * differs from every claimed one, PrepareFolder cleans a folder once, and Clear starts a new run.
 */
#include "exporters/export_paths.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/hnx_crc.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

constexpr std::string_view kSource = "TRunFiles";

// Bytes of one Windows-1252 character in UTF-8.
size_t Utf8Size(char c) {
  return static_cast<unsigned char>(c) < 0x80 ? 1 : Cp1252ToUtf8(std::string_view(&c, 1)).size();
}

size_t Utf8Size(std::string_view text) {
  size_t size = 0;
  for (const char c : text) size += Utf8Size(c);
  return size;
}

// Whether some part of a relative name (split at "\" and "/", ext after the
// last) exceeds the file-name limit.
bool PartTooLong(std::string_view name, size_t extSize) {
  // The test start <= size also checks the empty last part after a trailing delimiter; that part
  // then carries the extension.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    const bool last = end == std::string_view::npos;
    if (last) end = name.size();
    if (Utf8Size(name.substr(start, end - start)) + (last ? extSize : 0) > kMaxFileNameBytes)
      return true;
    start = end + 1;
  }
  return false;
}

bool IsUnnamedByte(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x7F:
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ExportFileName(std::string_view name, bool allowSubdirs, bool allowCommas) {
  std::string result = ValidFileName(Trim(name), '_', allowSubdirs, false, allowCommas);
  for (char& c : result)
    if (IsUnnamedByte(c)) c = '_';
  // A name such as "a\b" becomes "\a\b"; ConfinedPath drops the empty first part this makes.
  if (allowSubdirs && result.find('\\') != std::string::npos) result.insert(0, 1, '\\');
  return result;
}

std::string LastPathElement(std::string_view name) {
  // "C:\x\y.txt" gives "y.txt" and "C:y" gives "y"; "/" does not split here.
  const size_t delimiter = name.find_last_of("\\:");
  return std::string(delimiter == std::string_view::npos ? name : name.substr(delimiter + 1));
}

std::string FitFileNameText(std::string_view name, size_t reserve) {
  if (Utf8Size(name) + reserve <= kMaxFileNameBytes) return std::string(name);
  char hash[16];
  // The suffix is nine bytes: "~" plus the CRC32 of the whole name. Long names that share a prefix
  // therefore still differ unless their CRCs match.
  std::snprintf(hash, sizeof hash, "~%08X", static_cast<unsigned>(Crc32(name)));
  const size_t budget =
      kMaxFileNameBytes > reserve + 9 ? kMaxFileNameBytes - reserve - 9 : size_t{0};
  std::string result;
  size_t size = 0;
  for (const char c : name) {
    // Only whole characters are kept, so a multibyte character is never split.
    if (size + Utf8Size(c) > budget) break;
    size += Utf8Size(c);
    result += c;
  }
  return result + hash;
}

std::string ConfinedPath(const std::string& baseDir, std::string_view relativeName,
                         std::string_view ext) {
  if (baseDir.empty() || baseDir.back() != '/')
    throw EUnsafePath("base folder without a trailing delimiter: \"" + PathToText(baseDir) + "\"");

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
    // Empty parts, "." and ".." are dropped, so "..\x" becomes "x"; a name made only of these
    // throws below.
    if (!part.empty() && part != "." && part != "..") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty())
    throw EUnsafePath("\"" + std::string(relativeName) + "\" does not name a file");

  std::string joined = baseDir;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (i > 0) joined += '/';
    // Only the last part reserves room for ext, and ext is appended after fitting, so it is never
    // cut.
    joined += TextToPath(FitFileNameText(parts[i], last ? ext.size() : 0));
    if (last) joined += ext;
  }

  // The parts are clean by construction; checking the result as well keeps the
  // promise if the splitting above is ever changed.
  namespace fs = std::filesystem;
  const fs::path base = fs::path(baseDir).lexically_normal();
  const fs::path relative = fs::path(joined).lexically_normal().lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..")
    throw EUnsafePath("\"" + std::string(relativeName) + "\" leaves the folder " +
                      PathToText(baseDir));
  return joined;
}

// ---------------------------------------------------------------------------
// TRunFiles

void TRunFiles::Clear() {
  paths_.clear();
  folders_.clear();
  shortenedLogged_.clear();
}

std::string TRunFiles::PathFor(const std::string& baseDir, std::string_view cleanedName,
                               std::string_view ext) const {
  std::string candidate(cleanedName);
  std::string path = ConfinedPath(baseDir, candidate, ext);
  // Final paths are compared after fitting: once "L1" is claimed, the next "L1" gets "L1_2" and
  // then "L1_3".
  for (int n = 2; paths_.count(path) != 0; ++n) {
    candidate = std::string(cleanedName) + "_" + std::to_string(n);
    path = ConfinedPath(baseDir, candidate, ext);
  }
  if (PartTooLong(candidate, ext.size()) && shortenedLogged_.insert(path).second)
    LogWarn(kSource, "Dateiname zu lang, gek\xFCrzt: \"" + candidate + std::string(ext) +
                         "\" -> \"" + PathToText(path.substr(baseDir.size())) + "\"");
  return path;
}

void TRunFiles::Claim(const std::string& path) { paths_.insert(path); }

void TRunFiles::PrepareFolder(const std::string& folder) {
  if (!folders_.insert(folder).second) return;
  for (const std::string& name : RemoveStaleTemporaryFiles(folder))
    LogInfo(kSource, "Tempor\xE4re Datei eines abgebrochenen Laufs entfernt: " +
                         PathToText(folder + name));
}

}  // namespace hnx

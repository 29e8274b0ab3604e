// INI files in the Windows dialect, read once into memory.
//
// Sections and keys are found ignoring the case of ASCII letters and keep the
// order (and spelling) in which they first appeared. Blanks around keys and
// values are dropped, and one pair of matching double or single quotes around
// a value is removed, as the Windows profile functions do. Comment lines (";")
// are kept in place. The first occurrence of a duplicated key wins.
// Files are read with LF or CR LF line ends and written with CR LF. Bytes are
// kept as they are (Windows-1252); a file with a UTF-8 byte-order mark is
// converted to Windows-1252 when read.
//
// Changes stay in memory until UpdateFile, which replaces the file atomically.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hnx {

class TIniFile {
 public:
  // Reads the file; a missing file gives an empty object. A file that exists
  // but cannot be read raises std::runtime_error with the system's reason.
  explicit TIniFile(std::string fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view ident,
                         const std::string& defaultValue) const;
  // Decimal, or hexadecimal with "$" or "0x"; the default for anything else.
  int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
  // "1"/"0" as written, also "true"/"false", "yes"/"no"; any other integer
  // than 0 is true; the default for anything else.
  bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;
  // Point or comma as the decimal separator; the default for a text without digits.
  double ReadFloat(std::string_view section, std::string_view ident, double defaultValue) const;

  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view ident, int value);
  void WriteBool(std::string_view section, std::string_view ident, bool value);     // "1" / "0"
  void WriteFloat(std::string_view section, std::string_view ident, double value);  // "." form

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;
  std::vector<std::string> ReadSections() const;
  // Keys of a section in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Key and value pairs of a section in file order.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      std::string_view section) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view ident);
  void Clear();

  // Replaces the content by the parsed text (the file is not read).
  void SetText(std::string_view text);
  // The content as it would be written, CR LF line ends.
  std::string Text() const;
  bool Modified() const { return modified_; }
  // Writes the content to the file (WriteFileAtomic); throws std::runtime_error.
  void UpdateFile();

 private:
  struct TSection;
  TSection* FindSection(std::string_view section) const;
  TSection& ForceSection(std::string_view section);

  std::string fileName_;
  std::vector<std::unique_ptr<TSection>> sections_;
  std::unordered_map<std::string, size_t> sectionIndex_;  // upper-case name -> position
  std::vector<std::string> leadingLines_;                 // comments before the first section
  bool modified_ = false;
};

}  // namespace hnx

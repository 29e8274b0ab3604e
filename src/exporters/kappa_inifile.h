// The sectioned text files of the Kappa machines: a streaming writer and the
// tolerant reader of the same files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_object.h"

namespace hnx {

// Message number of a failed write (unit 165, local 4).
constexpr int32_t kMsgKappaWriteError = 16504;

// Writes one sectioned text file from front to back: Windows-1252 bytes as
// given, CR LF line ends. A key whose section differs from the last one
// written opens the section with an empty line and "[section]", so the file
// starts with an empty line.
//
// The lines are built in memory and go through a TAtomicFile: until Commit an
// existing file of that name stays as it was, a writer destroyed without
// Commit leaves nothing behind, a link at the path is replaced and a file the
// user made read-only is refused. Any failure (creating the folder or the
// file, writing, renaming) removes the temporary file, shows message 16504
// with the path and the system's error number and raises the silent abort.
class TWOIniFile : public TObject {
 public:
  // Creates the missing folders of the path and the temporary file. With a
  // batch, the file's syncs are left to it (TDeferredSync; it must outlive
  // Commit).
  explicit TWOIniFile(std::string path, TDeferredSync* batch = nullptr);
  ~TWOIniFile() override;
  TWOIniFile(const TWOIniFile&) = delete;
  TWOIniFile& operator=(const TWOIniFile&) = delete;

  const std::string& Path() const { return path_; }

  // The text as stored; control characters other than TAB inside it become
  // blanks (logged): CR and LF would start a line of their own in the file,
  // and the others are no text a machine expects in a line.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  // Fixed point with two decimals and FormatSettings().DecimalSeparator.
  void WriteFloat(std::string_view section, std::string_view key, double value);
  // The integer alone when the value has no fraction, else as WriteFloat.
  void WriteNumber(std::string_view section, std::string_view key, double value);

  // The same for many keys of one section in a row: Section names the section
  // of the key-only writes that follow, which then need not compare it with
  // the last one written. The file is the same as with the forms above.
  void Section(std::string_view section);
  void WriteString(std::string_view key, std::string_view value);
  void WriteInteger(std::string_view key, int64_t value);
  void WriteBool(std::string_view key, bool value);
  void WriteFloat(std::string_view key, double value);
  void WriteNumber(std::string_view key, double value);

  // Makes the written lines the file's content (once).
  void Commit();

 private:
  // The line's head: the section when it changes, then "key=". Answers where
  // the value goes, with room for valueSize bytes and the line end.
  char* BeginLine(std::string_view section, std::string_view key, size_t valueSize);
  char* BeginLine(std::string_view key, size_t valueSize);
  char* PutKey(bool openSection, std::string_view section, std::string_view key,
               size_t valueSize);
  // The line end after the value that ends at `end`.
  void EndLine(char* end);
  // The value forms of WriteFloat and WriteNumber at the value's place, which
  // has room for the text of any int64_t; the end of the value.
  char* PutFixed(char* out, double value);
  char* PutNumber(char* out, double value);
  char* Room(size_t size);
  void Grow(size_t size);
  void Flush();
  void CheckOpen() const;
  [[noreturn]] void Fail(int error);

  std::string path_;
  std::unique_ptr<TAtomicFile> file_;
  std::string lastSection_;     // of the last "[section]" line
  bool anySection_ = false;
  std::string section_;         // of the key-only writes
  bool sectionIsLast_ = false;  // section_ equals lastSection_ (known)
  // The text not yet handed to the file is text_[0, used_); text_ is kept
  // longer than that so that a line is written in place without a check per piece.
  std::string text_;
  size_t used_ = 0;
};

// Text forms of the writer's value kinds, for callers that compose files of
// this dialect in other ways.
std::string KappaFixedText(double value);
std::string KappaNumberText(double value);

// The first number inside the text (digits with comma or point); the default
// for a text without digits or one that is no valid number.
double KappaTolerantNumber(std::string_view text, double defaultValue);

// An ordinary INI reader (read once into memory) whose ReadFloat is tolerant:
// the default for a missing or empty key, otherwise the first number inside
// the text with comma or point as separator; a text that is no valid number
// gives the default as well.
class TKappaIniFile : public TIniFile {
 public:
  using TIniFile::TIniFile;

  double ReadFloat(std::string_view section, std::string_view ident, double defaultValue) const;
};

}  // namespace hnx

// The import plug-in for semicolon-separated text files, and the character
// maps that translate imported values and marking texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/importplugin.h"

namespace hnx {

constexpr int32_t kMsgTooManyColumns = 17701;
// Columns can be named up to this index; a first line may have this many cells.
constexpr int kMaxCsvColumnIndex = 512;
// No column beyond the last nameable one can be read, so a line is split into
// at most this many cells: one more in the first line already refuses the file,
// and a line of millions of separators costs no more memory than a short one.
constexpr size_t kMaxCsvCells = kMaxCsvColumnIndex + 1;

// One table named "CSV" over the lines of a text file. The file is read whole
// when opened and kept as one buffer with its line boundaries; a line is split
// into cells (views into the buffer) when a value of it is first asked for,
// and stays split until another line is read.
//
// Texts are Windows-1252, as the file's bytes are in an older file; a UTF-8
// file is converted when it is read (CsvFileText). Lines end at CR, LF or
// CR LF; a last line without line end is a line, a final line end adds none. Cells are separated by ";" with no regard
// for quotes, so a quoted value holding the separator gives two cells (stored
// schemes count their columns this way). With a quote character set, a value
// that begins and ends with it is unquoted.
// The stand-in for a character of a UTF-8 file that Windows-1252 lacks.
constexpr char kCsvStandIn = '?';

// A CSV file's bytes as program text (Windows-1252). A file that starts with
// the UTF-8 byte-order mark (spreadsheet programs save "CSV UTF-8" so), or
// one without it that is valid UTF-8 and holds characters beyond ASCII, is
// converted: the mark is dropped, a character Windows-1252 lacks becomes
// kCsvStandIn and is logged with its row and column (1-based, columns counted
// by the separator), and a marked file's bytes that are no UTF-8 are taken as
// Windows-1252. Any other file is Windows-1252 as it is.
std::string CsvFileText(std::string bytes, char separator, const std::string& fileName);

class TCSVImport : public TImportPluginOf<TCSVImport> {
 public:
  explicit TCSVImport(const std::string& fileName);

  static std::string ClassFormat() { return "application/excel-csv"; }
  // Every byte of the head is TAB, LF, CR or 32 and above; an empty head too.
  static bool CanImport(std::string_view head, const std::string& fileName);
  static bool SupportsExtension(const std::string& extension);

  // Reads the file. A file that cannot be read raises std::runtime_error; a
  // first line with more than 512 cells shows message 17701 and raises the
  // silent abort. Either way the plug-in stays without table and rows.
  bool Open() override;
  // Another table name: header row -1 and the first row.
  void SetActiveTable(const std::string& name) override;
  // Data rows = lines - row - 1; captions from that line, letters where it has
  // no (or an empty) cell. A row below -1 is taken as -1 (none).
  void SetHeaderRow(int32_t row) override;
  // The cell of the current row, empty beyond its cells.
  std::string GetValue(int column) override;

  // No quote character (0) at creation; the conversion sets the double quote.
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char quote) { quoteChar_ = quote; }
  char Separator() const { return separator_; }

  int LineCount() const { return static_cast<int>(lines_.size()); }

  // "A" ... "Z" for 0 ... 25; then two letters, (index div 26) and (index mod 26)
  // counted from "A" = 0, so 26 is "BA". Message 17701 and the silent abort
  // above 512.
  std::string ColumnLetters(int index) const;
  // Cells of a line split at the separator: "a;;b" -> a, "", b; ";a" -> "", a;
  // "a;" -> a; an empty line gives none. Stops after maxCells cells.
  static void SplitLine(std::string_view line, char separator,
                        std::vector<std::string_view>& cells,
                        size_t maxCells = static_cast<size_t>(-1));

 private:
  // Column names by letter for the cells of line 0, plus one.
  std::vector<std::string> LetterNames() const;
  // The cells of a line, split once for consecutive reads of it.
  const std::vector<std::string_view>& Cells(int line);

  std::string text_;                     // the whole file
  std::vector<std::string_view> lines_;  // into text_
  std::vector<std::string_view> cells_;  // into text_
  int cachedLine_ = -1;
  char separator_ = ';';
  char quoteChar_ = 0;
};

// File names and section of the two character maps (in the data directory).
inline constexpr const char* kImportAsciiMapFile = "importasciimap.ini";
inline constexpr const char* kInkjetAsciiMapFile = "inkjetasciimap.ini";
inline constexpr const char* kAsciiMapSection = "asciimap";

// A 256-entry character translation: entry c replaces the byte c, 0 keeps it.
class TAsciiMap {
 public:
  TAsciiMap() { Reset(); }

  // All entries 0, inactive.
  void Reset();
  // Reset; then keys "0" ... "255" of the section, each defaulting to the
  // current entry. A missing file leaves the map inactive. Values outside
  // 0 ... 255 are ignored (logged).
  void LoadFromIni(const std::string& fileName, const std::string& section);
  // Writes all 256 keys; other sections and keys of the file stay. Raises
  // std::runtime_error when the file cannot be written.
  void SaveToIni(const std::string& fileName, const std::string& section) const;
  // When active, every byte with a non-zero entry is replaced by it.
  void ApplyToString(std::string& text) const;
  void ApplyToShortString(std::string& text) const { ApplyToString(text); }

  bool Active() const { return active_; }
  uint8_t Entry(uint8_t c) const { return map_[c]; }
  void SetEntry(uint8_t c, uint8_t replacement);

 private:
  void UpdateActive();

  std::array<uint8_t, 256> map_{};
  bool active_ = false;
};

// <data directory>/<file>.
std::string AsciiMapPath(const std::string& dataDir, const std::string& fileName);

}  // namespace hnx

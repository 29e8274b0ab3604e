/*
 * Reads delimited text files as one table called "CSV" whose rows are lines. Open reads the whole
 * file, converts UTF-8 content to Windows-1252 with CsvFileText and keeps line views into text_.
 * text_ must therefore stay unchanged while lines_ and the cached cells_ point into it. Cells are
 * split on demand and cached for one line at a time. Columns are named A, B, ... after the first
 * line's cell count, or after the header row's cells once SetHeaderRow picks one. TAsciiMap is a
 * 256-entry byte replacement table kept in an ini section.
 */
#include "importers/import_csv.h"

#include <cstdio>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(177, 1, ClassRef<TCSVImport>(),
                                "Not supported: more than 512 columns", mlError);
  return true;
}();

// Lines of a text as views into it; CR, LF and CR LF end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // A CR directly followed by LF ends one line, not two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only text after the last line end becomes a final line: "a\r\nb\rc\n" gives "a", "b", "c", and
  // an empty text gives none.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Characters without a Windows-1252 form are logged one by one up to this many.
constexpr int kMaxReportedCharacters = 20;

bool AllAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

}  // namespace

std::string CsvFileText(std::string bytes, char separator, const std::string& fileName) {
  const bool bom = bytes.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0;
  // Text without a byte-order mark passes unchanged when it is pure ASCII or not valid UTF-8, so
  // such files are kept byte for byte. Only a mark, or valid UTF-8 with non-ASCII bytes, leads to
  // conversion.
  if (!bom && (AllAscii(bytes) || !IsValidUtf8(bytes))) return bytes;

  static constexpr const char* kSource = "TCSVImport.Open";
  // The mark itself is dropped from the result.
  const std::string_view utf8 = std::string_view(bytes).substr(bom ? kUtf8Bom.size() : 0);
  std::string text;
  text.reserve(utf8.size());
  // line and column only locate characters in warnings; column counts the separators passed on the
  // current line.
  int line = 1, column = 1, replaced = 0, invalid = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char c = utf8[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      text += c;
      ++pos;
      if (c == separator) {
        ++column;
      } else if (c == '\n' || (c == '\r' && (pos >= utf8.size() || utf8[pos] != '\n'))) {
        ++line;
        column = 1;
      }
      continue;
    }
    char32_t cp;
    if (!NextUtf8CodePoint(utf8, pos, cp)) {
      // Marked as UTF-8 but not throughout: the stray byte is taken as the
      // Windows-1252 character it would be in an older file.
      text += c;
      ++invalid;
      continue;
    }
    char mapped;
    if (Cp1252FromCodePoint(cp, mapped)) {
      text += mapped;
      continue;
    }
    text += kCsvStandIn;
    if (++replaced <= kMaxReportedCharacters)
      LogWarn(kSource, "Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column) +
                           ": Zeichen " + CodePointName(cp) +
                           " gibt es in Windows-1252 nicht, ersetzt durch \"" +
                           std::string(1, kCsvStandIn) + "\"");
  }
  // For example, 25 unmappable characters give 20 warnings with their positions and one summary of
  // 5 more.
  if (replaced > kMaxReportedCharacters)
    LogWarn(kSource, "Weitere " + std::to_string(replaced - kMaxReportedCharacters) +
                         " Zeichen ohne Windows-1252-Form durch \"" + std::string(1, kCsvStandIn) +
                         "\" ersetzt");
  if (invalid > 0)
    LogWarn(kSource, PathToText(fileName) + ": " + std::to_string(invalid) +
                         " Bytes sind kein UTF-8 und wurden als Windows-1252 gelesen");
  return text;
}

// ---------------------------------------------------------------------------
// TCSVImport

TCSVImport::TCSVImport(const std::string& fileName) : TImportPluginOf<TCSVImport>(fileName) {}

// Any control byte below 32 other than tab, LF and CR rules the file out. An empty head passes,
// and the file name is not consulted.
bool TCSVImport::CanImport(std::string_view head, const std::string& fileName) {
  for (const char c : head) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 && b != 9 && b != 10 && b != 13) return false;
  }
  return true;
}

bool TCSVImport::SupportsExtension(const std::string& extension) {
  return SameText(extension, ".CSV");
}

bool TCSVImport::Open() {
  // Nothing is partly kept on failure: the handler empties table, columns, lines, cells and text,
  // then rethrows.
  try {
    TableNames = {"CSV"};
    CurrentRow = 0;
    // The cell cache points into the old text, so it must be invalidated before text_ is replaced.
    cachedLine_ = -1;
    text_ = CsvFileText(ReadFileBytes(FileName), separator_, FileName);
    lines_ = SplitLines(text_);
    HeaderRow = -1;
    // With no header row, every line is a data row.
    DataRowCount = static_cast<int32_t>(lines_.size());
    ColumnNames = LetterNames();
  } catch (...) {
    TableNames.clear();
    ColumnNames.clear();
    lines_.clear();
    cells_.clear();
    text_.clear();
    cachedLine_ = -1;
    DataRowCount = 0;
    throw;
  }
  return true;
}

void TCSVImport::SetActiveTable(const std::string& name) {
  // A file that could not be read stays without table, columns and rows.
  if (!EnsureOpen() || name == ActiveTable) return;
  ActiveTable = name;
  SetHeaderRow(-1);
  First();
}

void TCSVImport::SetHeaderRow(int32_t row) {
  if (!EnsureOpen()) return;
  // Every negative row means none: taken as it is, a stored -2 would put empty
  // rows before the first line (and a very negative one overflow the count).
  if (row < -1) row = -1;
  if (row == HeaderRow) return;
  HeaderRow = row;
  // For example, 10 lines with header row 2 leave 7 data rows; row -1 leaves all 10.
  DataRowCount = static_cast<int32_t>(lines_.size()) - row - 1;
  ColumnNames = LetterNames();
  CurrentRow = 0;
  // A header row past the last line keeps the letter names and row 0.
  if (row < 0 || row >= LineCount()) return;
  // GetValue reads the current row, so the header row is made current to read its cells; it stays
  // current afterwards.
  CurrentRow = row;
  const size_t cellCount = Cells(row).size();
  for (size_t i = 0; i < cellCount && i < ColumnNames.size(); ++i) {
    const std::string value = GetValue(static_cast<int>(i));
    // Empty header cells keep their letter, and there are never more captions than letter names.
    if (!value.empty()) ColumnNames[i] = Trim(value);
  }
}

std::string TCSVImport::GetValue(int column) {
  if (CurrentRow < 0 || CurrentRow >= LineCount() || column < 0) return {};
  const std::vector<std::string_view>& cells = Cells(CurrentRow);
  if (static_cast<size_t>(column) >= cells.size()) return {};
  const std::string_view cell = cells[static_cast<size_t>(column)];
  if (cell.empty() || quoteChar_ == 0) return std::string(cell);
  // Only a one-character cell, or one that starts and ends with the quote character, goes through
  // UnquoteText. Others, such as a cell quoted on one side only, are returned raw.
  if (cell.size() == 1 || (cell.front() == quoteChar_ && cell.back() == quoteChar_))
    return UnquoteText(cell, quoteChar_);
  return std::string(cell);
}

std::string TCSVImport::ColumnLetters(int index) const {
  if (index > kMaxCsvColumnIndex) ErrorSystem().DisplayMessageAbortN(kMsgTooManyColumns, {}, this);
  // The first letter is index / 26 and the second index % 26: 0 gives "A", 25 "Z", 26 "BA" and 27
  // "BB".
  if (index < 26) return std::string(1, static_cast<char>('A' + index));
  return {static_cast<char>('A' + index / 26), static_cast<char>('A' + index % 26)};
}

void TCSVImport::SplitLine(std::string_view line, char separator,
                           std::vector<std::string_view>& cells, size_t maxCells) {
  cells.clear();
  // Cells are short: a plain scan beats a library search per cell.
  const size_t size = line.size();
  size_t pos = 0;
  // Quote characters play no part here, so a separator inside quotes still ends a cell. "a;;b"
  // gives "a", "", "b". A trailing separator adds no empty cell, an empty line gives no cells, and
  // at most maxCells cells are kept.
  while (pos < size && cells.size() < maxCells) {
    size_t end = pos;
    while (end < size && line[end] != separator) ++end;
    cells.emplace_back(line.data() + pos, end - pos);
    pos = end + 1;
  }
}

std::vector<std::string> TCSVImport::LetterNames() const {
  std::vector<std::string_view> cells;
  if (!lines_.empty()) SplitLine(lines_[0], separator_, cells, kMaxCsvCells);
  std::vector<std::string> names;
  names.reserve(cells.size() + 1);
  // There is one name more than the first line has cells: "x;y" gives A, B, C, and an empty file
  // gives just A.
  for (size_t i = 0; i <= cells.size(); ++i) names.push_back(ColumnLetters(static_cast<int>(i)));
  return names;
}

const std::vector<std::string_view>& TCSVImport::Cells(int line) {
  // Only the last split line is cached, so the returned reference changes with the next call for
  // another line; line must be a valid index.
  if (line != cachedLine_) {
    SplitLine(lines_[static_cast<size_t>(line)], separator_, cells_, kMaxCsvCells);
    cachedLine_ = line;
  }
  return cells_;
}

// ---------------------------------------------------------------------------
// TAsciiMap

void TAsciiMap::Reset() {
  // An entry of 0 means the byte is kept as it is.
  map_.fill(0);
  active_ = false;
}

void TAsciiMap::SetEntry(uint8_t c, uint8_t replacement) {
  map_[c] = replacement;
  UpdateActive();
}

// The map is active while any entry is nonzero; otherwise ApplyToString returns at once.
void TAsciiMap::UpdateActive() {
  active_ = false;
  for (const uint8_t entry : map_)
    if (entry != 0) active_ = true;
}

void TAsciiMap::LoadFromIni(const std::string& fileName, const std::string& section) {
  Reset();
  // A missing file leaves the map all zero and inactive.
  if (!FileIsPresent(fileName)) return;
  const TIniFile ini(fileName);
  for (int n = 0; n < 256; ++n) {
    // Keys are the byte values "0" to "255"; a missing key keeps the entry, which Reset has just
    // set to 0.
    const int value = ini.ReadInteger(section, std::to_string(n), map_[static_cast<size_t>(n)]);
    // A value outside a byte is logged and its entry stays 0.
    if (value < 0 || value > 255) {
      LogWarn("TAsciiMap.LoadFromIni", PathToText(fileName) + ": [" + section + "] " +
                                           std::to_string(n) + "=" + std::to_string(value) +
                                           " ignoriert");
      continue;
    }
    map_[static_cast<size_t>(n)] = static_cast<uint8_t>(value);
  }
  UpdateActive();
}

void TAsciiMap::SaveToIni(const std::string& fileName, const std::string& section) const {
  TIniFile ini(fileName);
  // Every entry is written, zeros included.
  for (int n = 0; n < 256; ++n)
    ini.WriteInteger(section, std::to_string(n), map_[static_cast<size_t>(n)]);
  ini.UpdateFile();
}

void TAsciiMap::ApplyToString(std::string& text) const {
  if (!active_) return;
  for (char& c : text) {
    const uint8_t replacement = map_[static_cast<unsigned char>(c)];
    if (replacement != 0) c = static_cast<char>(replacement);
  }
}

std::string AsciiMapPath(const std::string& dataDir, const std::string& fileName) {
  // A delimiter is added only when dataDir lacks one.
  return IncludeTrailingPathDelimiter(dataDir) + fileName;
}

}  // namespace hnx

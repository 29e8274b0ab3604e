/*
 * Parses INI text into an ordered list of sections, each holding its entries in file order, and
 * writes it back with CR LF line ends. Sections and keys are looked up through maps from the
 * upper-case name to a position, so every change to the vectors must keep those maps consistent:
 * appends add the new position, while erasing rebuilds the map. Values are kept in their stored
 * form, quoted by Stored when needed, and Unquoted strips the quotes again on reading. Each change
 * sets modified_, and UpdateFile clears it after comparing the file's bytes with Text().
 */
#include "foundation/hnx_inifile.h"

#include <cerrno>
#include <stdexcept>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

struct TIniFile::TSection {
  struct TEntry {
    std::string key;  // the whole line for a comment
    std::string value;
    bool comment = false;
  };

  std::string name;
  std::vector<TEntry> entries;
  std::unordered_map<std::string, size_t> index;  // upper-case key -> first entry

  const TEntry* Find(std::string_view key) const {
    const auto it = index.find(UpperCase(key));
    return it == index.end() ? nullptr : &entries[it->second];
  }

  void Add(std::string key, std::string value, bool comment) {
    // emplace does not replace an existing key, so a later duplicate is stored but never found;
    // comment lines get no index entry.
    if (!comment) index.emplace(UpperCase(key), entries.size());
    entries.push_back(TEntry{std::move(key), std::move(value), comment});
  }

  // Needed after entries are erased, because every position after an erased one shifts down.
  void Reindex() {
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i].comment) index.emplace(UpperCase(entries[i].key), i);
    }
  }
};

namespace {

// Trims blanks and tabs only; an all-blank text gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// The stored text of a value without one pair of surrounding quotes.
std::string Unquoted(const std::string& stored) {
  // The quotes must match: a value that starts with a double quote and ends with a single one is
  // returned unchanged, and a value of just two quotes gives an empty text.
  if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') &&
      stored.back() == stored.front()) {
    return stored.substr(1, stored.size() - 2);
  }
  return stored;
}

// The text to store for a value, so that reading it gives the value back:
// quoted when blanks at its ends or its own quotes would otherwise be lost.
std::string Stored(std::string_view value) {
  if (value.empty()) return {};
  const bool edgeBlank =
      value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t';
  const bool looksQuoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                           value.back() == value.front();
  std::string stored(value);
  // A value with a blank at either end, or one that already starts and ends with the same quote,
  // gets an extra pair of double quotes, which Unquoted removes later, so the inner text survives
  // a round trip.
  if (edgeBlank || looksQuoted) {
    stored.insert(stored.begin(), '"');
    stored.push_back('"');
  }
  return stored;
}

bool ParseHex(std::string_view text, int& value) {
  // At most eight hex digits, so the value fits 32 bits; "FFFFFFFF" gives 4294967295, which
  // becomes -1 as an int.
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  value = static_cast<int>(v);
  return true;
}

bool ParseInteger(const std::string& text, int& value) {
  const std::string t = Trim(text);
  // The size checks make sure at least one digit follows the prefix: "$1A" gives 26, while a bare
  // "$" goes to TryStrToInt.
  if (t.size() > 1 && t[0] == '$') return ParseHex(std::string_view(t).substr(1), value);
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    return ParseHex(std::string_view(t).substr(2), value);
  }
  return TryStrToInt(t, value);
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  // An empty name or a missing file leaves the object empty and unmodified; SetText sets
  // modified_, so it is reset after loading.
  if (fileName_.empty() || !FileIsPresent(fileName_)) return;
  SetText(ReadFileBytes(fileName_));
  modified_ = false;
}

TIniFile::~TIniFile() = default;

// Sections live behind unique_ptr, so a pointer returned here stays valid while sections_ grows.
TIniFile::TSection* TIniFile::FindSection(std::string_view section) const {
  const auto it = sectionIndex_.find(UpperCase(TrimBlanks(section)));
  return it == sectionIndex_.end() ? nullptr : sections_[it->second].get();
}

TIniFile::TSection& TIniFile::ForceSection(std::string_view section) {
  if (TSection* found = FindSection(section)) return *found;
  auto created = std::make_unique<TSection>();
  created->name = std::string(TrimBlanks(section));
  // The new position is the current size, because the section is pushed right afterwards.
  sectionIndex_.emplace(UpperCase(created->name), sections_.size());
  sections_.push_back(std::move(created));
  return *sections_.back();
}

void TIniFile::SetText(std::string_view text) {
  Clear();
  std::string converted;
  // A UTF-8 byte-order mark makes the rest convert to Windows-1252; converted must outlive text,
  // which then views it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    converted = Utf8ToCp1252(text.substr(3));
    text = converted;
  }
  TSection* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view t = TrimBlanks(line);
    if (t.empty()) continue;
    if (t.front() == '[') {
      // The name ends at the last ']'; without one it runs to the line's end, so "[Main" names the
      // section Main.
      const size_t close = t.rfind(']');
      current = &ForceSection(t.substr(
          1, close == std::string_view::npos || close == 0 ? std::string_view::npos : close - 1));
      continue;
    }
    const size_t eq = t.find('=');
    // A line is an entry only if it has '=' after its first character and does not start with ';';
    // lines such as "=x" or "; a=b" are kept as comment lines.
    const bool isEntry = t.front() != ';' && eq != std::string_view::npos && eq > 0;
    if (!current) {
      leadingLines_.emplace_back(t);  // outside any section: kept, never read
    } else if (isEntry) {
      current->Add(std::string(TrimBlanks(t.substr(0, eq))),
                   std::string(TrimBlanks(t.substr(eq + 1))), false);
    } else {
      current->Add(std::string(t), {}, true);
    }
  }
  modified_ = true;
}

std::string TIniFile::Text() const {
  std::string out;
  for (const std::string& line : leadingLines_) out += line + "\r\n";
  for (size_t i = 0; i < sections_.size(); ++i) {
    // A blank line separates sections, and it separates the first section from the leading lines
    // when there are any.
    if (i > 0 || !leadingLines_.empty()) out += "\r\n";
    out += "[" + sections_[i]->name + "]\r\n";
    for (const TSection::TEntry& entry : sections_[i]->entries) {
      out += entry.comment ? entry.key : entry.key + "=" + entry.value;
      out += "\r\n";
    }
  }
  return out;
}

void TIniFile::UpdateFile() {
  const std::string text = Text();
  // Settings files are saved at every end of the program, mostly unchanged: a
  // file that already holds these bytes is left alone, which spares the two
  // disk syncs of a replacement.
  bool same = false;
  if (FileIsPresent(fileName_)) {
    try {
      // Reading at most one byte more than the text makes a longer file compare unequal instead of
      // matching on its prefix.
      same = ReadFileBytes(fileName_, text.size() + 1) == text;
    } catch (const std::runtime_error&) {
      // Unreadable: the write below reports what is wrong.
    }
  }
  if (!same) WriteFileAtomic(fileName_, text);
  modified_ = false;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 const std::string& defaultValue) const {
  const TSection* s = FindSection(section);
  const TSection::TEntry* entry = s ? s->Find(TrimBlanks(ident)) : nullptr;
  // The default is returned only for an absent key; a present but empty value gives an empty text.
  return entry ? Unquoted(entry->value) : defaultValue;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident,
                          int defaultValue) const {
  int value;
  // An absent key reads as empty text, which fails to parse and gives the default; "0x1F" gives
  // 31.
  return ParseInteger(ReadString(section, ident, {}), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const {
  const std::string text = LowerCase(Trim(ReadString(section, ident, {})));
  if (text == "true" || text == "yes") return true;
  if (text == "false" || text == "no") return false;
  int value;
  // text is already lower case here; "2" gives true, and "on" gives the default.
  return ParseInteger(text, value) ? value != 0 : defaultValue;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view ident,
                           double defaultValue) const {
  const std::string text = ReadString(section, ident, {});
  // A text without any digit, such as "NaN", skips the conversion and gives the default.
  if (text.find_first_of("0123456789") == std::string::npos) return defaultValue;
  try {
    return HnxStrToFloat(text, 0);
  } catch (const EConvertError&) {
    return defaultValue;
  } catch (const std::invalid_argument&) {
    return defaultValue;
  }
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  TSection& s = ForceSection(section);
  const std::string key(TrimBlanks(ident));
  const std::string stored = Stored(value);
  // An existing key keeps its place and its first spelling; only the value changes, and modified_
  // is set only when the stored text differs.
  const auto it = s.index.find(UpperCase(key));
  if (it == s.index.end()) {
    s.Add(key, stored, false);
    modified_ = true;
  } else if (s.entries[it->second].value != stored) {
    s.entries[it->second].value = stored;
    modified_ = true;
  }
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
  WriteString(section, ident, FloatToPointStr(value));
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  const TSection* s = FindSection(section);
  return s && s->Find(TrimBlanks(ident));
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& s : sections_) names.push_back(s->name);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section)) {
    for (size_t i = 0; i < s->entries.size(); ++i) {
      const TSection::TEntry& e = s->entries[i];
      // A duplicated key is listed once, at its first place.
      if (!e.comment && s->index.at(UpperCase(e.key)) == i) keys.push_back(e.key);
    }
  }
  return keys;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  if (const TSection* s = FindSection(section)) {
    for (size_t i = 0; i < s->entries.size(); ++i) {
      const TSection::TEntry& e = s->entries[i];
      if (!e.comment && s->index.at(UpperCase(e.key)) == i) {
        values.emplace_back(e.key, Unquoted(e.value));
      }
    }
  }
  return values;
}

void TIniFile::EraseSection(std::string_view section) {
  const auto it = sectionIndex_.find(UpperCase(TrimBlanks(section)));
  if (it == sectionIndex_.end()) return;
  // Erasing shifts every later section down, so the whole index is rebuilt.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  sectionIndex_.clear();
  for (size_t i = 0; i < sections_.size(); ++i)
    sectionIndex_.emplace(UpperCase(sections_[i]->name), i);
  modified_ = true;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  TSection* s = FindSection(section);
  if (!s) return;
  const std::string key = UpperCase(TrimBlanks(ident));
  const size_t before = s->entries.size();
  // Removes every entry with that key, duplicates included, and leaves comment lines in place.
  std::erase_if(s->entries,
                [&](const TSection::TEntry& e) { return !e.comment && UpperCase(e.key) == key; });
  if (s->entries.size() != before) {
    s->Reindex();
    modified_ = true;
  }
}

void TIniFile::Clear() {
  // modified_ stays true if it already was, and otherwise becomes true only when there was content
  // to drop.
  modified_ = modified_ || !sections_.empty() || !leadingLines_.empty();
  sections_.clear();
  sectionIndex_.clear();
  leadingLines_.clear();
}

}  // namespace hnx

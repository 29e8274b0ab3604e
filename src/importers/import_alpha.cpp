/*
 * Imports text files of [sections] and key=value lines into wire lists: TAlphaImport reads IDC
 * files, and TWPCSImport reads DDS files with other section names. Open reads the whole file,
 * converts it when it starts with a UTF-8 mark, and ParseLine drives a state machine. An article
 * section opens an article built on its first key, a lead-set section a wire, and marking or
 * stripping sections add keys to the current wire. Finished articles gather in articles_, each
 * wire also in rows_, which GetValue serves row by row through the columns of a TImportList.
 * FirstGroupIndex comes from an ini file read at construction.
 */
#include "importers/import_alpha.h"

#include <algorithm>
#include <exception>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "platform/os_syspath.h"
#include "settings/app_datamanager.h"

namespace hnx {

namespace {

constexpr const char* kTableName = "Komax Alpha";
// Returned by GetValue when the wire cannot give a column's field, so it differs from an empty
// value.
constexpr const char* kNoSuchField = "SOWEIT SAN MER NET";
constexpr const char* kSettingsSection = "ALPHA_IDC_IMPORT";
constexpr const char* kFirstGroupIndexKey = "FirstGroupIndex";
// Only a file starting with this mark is converted from UTF-8; other files are taken byte for
// byte.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Unknown sections are logged one by one up to this many, then counted.
constexpr int kUnknownSectionsLogged = 20;

// A text in a log line: control characters shown as "?", at most 80 bytes.
std::string Shown(std::string_view text) {
  // "a\tb" is shown as "a?b"; a text of 100 bytes shows its first 80 followed by "...".
  std::string shown(text.substr(0, 80));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  if (text.size() > 80) shown += "...";
  return shown;
}

// The settings file of a reader class: read from the program's folder when it
// ships one, else from the data folder, where a missing key is written with
// its default so that users find the setting.
int32_t ReadFirstGroupIndex(const std::string& className) {
  const std::string fileName = className + ".ini";
  const std::string shipped = ProgramDir() + fileName;
  // The shipped file wins only if it holds the key; otherwise the data folder's file is used.
  if (FileIsPresent(shipped)) {
    const TIniFile ini(shipped);
    if (ini.ValueExists(kSettingsSection, kFirstGroupIndexKey))
      return ini.ReadInteger(kSettingsSection, kFirstGroupIndexKey, 1);
  }
  const std::string folder = DataManager().DataDirectory();
  try {
    TIniFile ini(folder + fileName);
    // The default is written only into an existing folder, so no folder is created.
    if (!ini.ValueExists(kSettingsSection, kFirstGroupIndexKey) && DirectoryExists(folder)) {
      ini.WriteInteger(kSettingsSection, kFirstGroupIndexKey, 1);
      ini.UpdateFile();
    }
    return ini.ReadInteger(kSettingsSection, kFirstGroupIndexKey, 1);
  } catch (const std::exception& e) {
    // A settings file that cannot be read or written leaves the default.
    LogWarn(className, std::string("Einstellungsdatei: ") + e.what());
    return 1;
  }
}

// Fields of a value separated by commas outside double quotes; inside quotes
// a backslash before a quote escapes it.
std::vector<std::string_view> QuotedFields(std::string_view value) {
  // Example: 20,"a,b",1 gives 20 / "a,b" / 1, and in "x\"y",2 the escaped quote does not end the
  // quoted field. At least one field always results (an empty value gives one empty field), and
  // the fields are views into value.
  std::vector<std::string_view> fields;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted && c == '\\' && i + 1 < value.size() && value[i + 1] == '"') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(value.substr(start));
  return fields;
}

// A marking text as the file holds it: without its quotes, escaped quotes
// as quotes.
std::string MarkingTextOf(std::string_view field) {
  std::string text = Trim(field);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  } else {
    // Unbalanced quotes: a single leading or trailing quote is removed, but a lone quote character
    // stays.
    if (text.size() > 1 && text.front() == '"') text.erase(0, 1);
    if (text.size() >= 2 && text.back() == '"') text.pop_back();
  }
  // Each \" becomes "; stepping past the kept quote keeps it from being erased again. "ab\"c" in
  // quotes gives ab"c.
  for (size_t at = 0; (at = text.find("\\\"", at)) != std::string::npos; ++at) text.erase(at, 1);
  return text;
}

// A quoted value of the lead set (Name): without its quotes, doubled quotes single.
std::string QuotedValueOf(std::string_view value) {
  std::string text(value);
  // "a""b" gives a"b; without both outer quotes the text stays as it is, doubled quotes included.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
    for (size_t at = 0; (at = text.find("\"\"", at)) != std::string::npos; ++at) text.erase(at, 1);
  }
  return text;
}

bool IntegerOf(std::string_view text, int& value) { return TryStrToInt(text, value); }

}  // namespace

// ---------------------------------------------------------------------------
// TAlphaImportList

TAlphaImportList::TAlphaImportList() { InitHeader(); }

// The list starts with an empty name, which ArticleKey fills in.
void TAlphaImportList::InitHeader() {
  TImportList::InitHeader();
  SetListName("");
  SetDesc("- Import Article.IDC -");
}

// ---------------------------------------------------------------------------
// TAlphaImport

TAlphaImport::TAlphaImport(const std::string& fileName)
    : TAlphaImport(fileName,
                   TSections{"ARTICLEDATA", "LEADSETDATA", "MARKINGTEXTDATAWIRE1-2", "**UNDEFINED**"},
                   "TAlphaImport") {}

// sections_ holds the four names Section matches; className chooses the ini file
// ("TAlphaImport.ini") and the source for settings warnings.
TAlphaImport::TAlphaImport(const std::string& fileName, TSections sections,
                           const std::string& className)
    : TImportPluginOf(fileName), sections_(std::move(sections)) {
  FirstGroupIndex = ReadFirstGroupIndex(className);
}

bool TAlphaImport::CanImport(std::string_view head, const std::string&) {
  // The article section anywhere in the head marks a file, in any case.
  return UpperCase(head).find("[ARTICLEDATA]") != std::string::npos;
}

bool TAlphaImport::SupportsExtension(const std::string& extension) {
  return SameText(extension, ".IDC");
}

// Parts are reversed and those before firstIndex skipped. "A,B,C" with 1 gives B\A, with 0 gives
// C\B\A; a negative index counts as 0, and one past the count gives "". A leading empty part still
// gets a separator, so "," with 0 gives a lone "\", which ArticleKey ignores.
std::string TAlphaImport::GroupPath(std::string_view value, int32_t firstIndex) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t comma; (comma = value.find(',', start)) != std::string_view::npos; start = comma + 1)
    parts.push_back(value.substr(start, comma - start));
  parts.push_back(value.substr(start));
  std::reverse(parts.begin(), parts.end());
  std::string path;
  for (size_t i = static_cast<size_t>(std::max(firstIndex, 0)); i < parts.size(); ++i) {
    if (!path.empty() || i > static_cast<size_t>(std::max(firstIndex, 0))) path += '\\';
    path += parts[i];
  }
  return path;
}

bool TAlphaImport::Open() {
  // Everything is reset, so Open can run again on the same object.
  TableNames = {kTableName};
  articles_.clear();
  article_.reset();
  rows_.clear();
  wire_ = nullptr;
  state_ = TState::None;
  unknownSections_ = 0;
  keysOutside_ = 0;
  DataRowCount = 0;
  CurrentRow = 0;

  const TImportList fields;
  ColumnNames.clear();
  columnFields_.clear();
  const TImportWire probe;
  // Columns are the field definitions of a default TImportList; columnFields_[i] is the field id a
  // probe wire gives column i's name.
  for (int i = 0; i < fields.FieldDefCount(); ++i) {
    ColumnNames.push_back(fields.FieldDef(i).Name);
    columnFields_.push_back(probe.FieldIdOf(fields.FieldDef(i).Name));
  }

  std::string text = ReadFileBytes(FileName);
  if (std::string_view(text).substr(0, kUtf8Mark.size()) == kUtf8Mark)
    text = Utf8ToCp1252(std::string_view(text).substr(kUtf8Mark.size()));
  // Lines end at CR LF, LF or CR.
  int lineNumber = 0;
  // "a\r\nb\rc" is three lines, numbered 1, 2 and 3; each is trimmed before parsing.
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find_first_of("\r\n", pos);
    const size_t stop = end == std::string::npos ? text.size() : end;
    ParseLine(Trim(std::string_view(text).substr(pos, stop - pos)), ++lineNumber);
    if (end == std::string::npos) break;
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  // The last article has no following section to close it.
  CloseArticle();
  // Set before First, so the empty-file warning can fire.
  opened_ = true;
  if (unknownSections_ > kUnknownSectionsLogged)
    LogErrorObj(this, std::to_string(unknownSections_ - kUnknownSectionsLogged) +
                          " weitere unbekannte Sektionen");
  if (keysOutside_ > 0)
    LogWarnObj(this, std::to_string(keysOutside_) +
                         " Zeilen ausserhalb eines Artikels oder Kabels nicht ausgewertet");
  First();
  return true;
}

void TAlphaImport::ParseLine(std::string_view line, int lineNumber) {
  if (line.empty()) return;
  // "[LEADSETDATA3]" gives LEADSETDATA3; a lone "[" gives an empty name.
  if (line.front() == '[') {
    // The text between the first and the last character.
    Section(UpperCase(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view()),
            lineNumber);
    return;
  }
  const size_t equals = line.find('=');
  // Lines without '=' are ignored; keys are compared in upper case, values keep their case.
  if (equals == std::string_view::npos) return;
  const std::string key = UpperCase(Trim(line.substr(0, equals)));
  const std::string value = Trim(line.substr(equals + 1));
  lineNumber_ = lineNumber;

  // ArticleOpened and WireOpened mean a section was seen; the article or wire is made on its first
  // key, so a section without keys creates nothing.
  switch (state_) {
    case TState::None: ++keysOutside_; return;
    case TState::ArticleOpened:
      // The previous article moves into articles_ before the new one starts.
      CloseArticle();
      article_ = std::make_unique<TAlphaImportList>();
      wire_ = nullptr;
      state_ = TState::ArticleKeys;
      // The first key of an article is one of its keys like the others (the
      // article key comes first in the files the WPCS export writes).
      ArticleKey(key, value);
      return;
    case TState::ArticleKeys: ArticleKey(key, value); return;
    case TState::WireOpened: {
      // A lead set before any article has nowhere to go; its keys are counted as outside.
      if (!article_) {
        ++keysOutside_;
        return;
      }
      std::unique_ptr<TImportWire> wire = article_->NewWire(false, true);
      wire->PositionNo = wirePosition_;
      wire->SetArticleNo(article_->ListName());
      wire_ = wire.get();
      // The article owns the wire; rows_ keeps a plain pointer, valid while the article lives in
      // articles_.
      article_->AddWire(std::move(wire));
      rows_.push_back(wire_);
      ++DataRowCount;
      state_ = TState::WireKeys;
      WireKey(key, value);
      return;
    }
    case TState::WireKeys:
      // Marking or stripping keys with no current wire, e.g. right after a new article, are
      // counted as outside.
      if (wire_)
        WireKey(key, value);
      else
        ++keysOutside_;
      return;
  }
}

void TAlphaImport::Section(std::string_view name, int lineNumber) {
  // The article name must match exactly; the other section names are searched within the name.
  if (name == sections_.article) {
    state_ = TState::ArticleOpened;
  } else if (const size_t at = name.find(sections_.wirePrefix); at != std::string_view::npos) {
    // The text after the wire prefix is the lead-set number: "LEADSETDATA3" gives 3. A non-integer
    // throws EConvertError and ends Open.
    const std::string_view number = name.substr(at + sections_.wirePrefix.size());
    if (!IntegerOf(number, wirePosition_))
      throw EConvertError("Line " + std::to_string(lineNumber) + ": the section [" + Shown(name) +
                          "] has no lead-set number (\"" + Shown(number) +
                          "\" is not a valid integer)");
    state_ = TState::WireOpened;
  } else if (name.find(sections_.markingText) != std::string_view::npos ||
             name.find(sections_.otherWire) != std::string_view::npos) {
    state_ = TState::WireKeys;
  } else if (++unknownSections_ <= kUnknownSectionsLogged) {
    LogErrorObj(this, "Unbekannter Sektionstyp: " + Shown(name));
  }
}

void TAlphaImport::CloseArticle() {
  // wire_ is cleared so that later wire keys are counted as outside until a new lead set starts.
  if (article_) articles_.push_back(std::move(article_));
  wire_ = nullptr;
}

void TAlphaImport::ArticleKey(const std::string& key, const std::string& value) {
  // The key is appended and the group put in front: key "K" and then group "A,B" with
  // FirstGroupIndex 1 give "A\K".
  if (key == "ARTICLEKEY") {
    const std::string& name = article_->ListName();
    article_->SetListName((name.empty() ? std::string() : name + "\\") + value);
  } else if (key == "ARTICLEGROUP") {
    const std::string path = GroupPath(value, FirstGroupIndex);
    if (!path.empty() && path != "\\") article_->SetListName(path + "\\" + article_->ListName());
  }
}

double TAlphaImport::Number(std::string_view text) const {
  // A text that is no number is logged with its line and taken as 0.
  try {
    return NumberFromText(text);
  } catch (const std::exception&) {
    LogWarnObj(this, "Zeile " + std::to_string(lineNumber_) + ": \"" + Shown(text) +
                         "\" ist keine Zahl, 0 angenommen");
    return 0;
  }
}

void TAlphaImport::WireKey(const std::string& key, const std::string& value) {
  TImportWire& wire = *wire_;
  // "a,b": both halves, split at the first comma; nothing without a comma.
  auto pair = [&](auto apply) {
    const size_t comma = value.find(',');
    if (comma == std::string::npos) return;
    apply(std::string_view(value).substr(0, comma), std::string_view(value).substr(comma + 1));
  };
  auto integerOr = [](std::string_view text, int fallback) {
    int n = 0;
    return IntegerOf(text, n) ? n : fallback;
  };

  if (key == "WIREKEY") {
    wire.SetMaterialNumber(value);
  } else if (key == "WIRELENGTH") {
    int length = 0;
    if (IntegerOf(value, length)) {
      // A length that is no integer becomes 1, with a warning.
      wire.CutLength = length;
    } else {
      wire.CutLength = 1;
      LogWarnObj(this, "Zeile " + std::to_string(lineNumber_) + ": WireLength \"" + Shown(value) +
                           "\" ist keine ganze Zahl, L\xE4nge 1 angenommen");
    }
  } else if (key == "FONTKEY") {
    wire.SetPrtFontSets(value);
  } else if (key == "STRIPPINGLENGTH") {
    pair([&](auto a, auto b) {
      wire.SetFrontStrip(2, Number(a));
      wire.SetRearStrip(2, Number(b));
    });
  } else if (key == "PULLOFFLENGTH") {
    pair([&](auto a, auto b) {
      wire.SetFrontPulloff(2, Number(a));
      wire.SetRearPulloff(2, Number(b));
    });
  } else if (key == "TERMINALKEY") {
    pair([&](auto a, auto b) {
      wire.SetContactRight(Trim(a));
      // The first half goes to the right contact, the second to the left.
      wire.SetContactLeft(Trim(b));
    });
  } else if (key == "MARKINGTEXTBEGIN" || key == "MARKINGTEXTENDLESS" || key == "MARKINGTEXTEND") {
    const bool endless = key == "MARKINGTEXTENDLESS";
    // BEGIN sets piSide1, END piSide2, ENDLESS piContinuous. 20,"ABC",1 gives text ABC, distance
    // 20 and inverted.
    const int index = endless ? piContinuous : key == "MARKINGTEXTEND" ? piSide2 : piSide1;
    const std::vector<std::string_view> fields = QuotedFields(value);
    wire.SetText(index, fields.size() > 1 ? MarkingTextOf(fields[1]) : std::string());
    // A distance that is no integer defaults to 100 for endless marking and 20 otherwise.
    wire.SetTextDistance(index, integerOr(fields[0], endless ? 100 : 20));
    wire.SetTextInverted(index, fields.size() > 2 && integerOr(fields[2], 0) == 1);
  } else if (key == "SHEATHSTRIPPINGLENGTH") {
    pair([&](auto a, auto b) {
      wire.SetFrontStrip(3, Number(a));
      wire.SetRearStrip(3, Number(b));
    });
  } else if (key == "SHEATHPULLOFFLENGTH") {
    pair([&](auto a, auto b) {
      wire.SetFrontPulloff(3, Number(a));
      wire.SetRearPulloff(3, Number(b));
    });
  } else if (key == "NAME") {
    wire.SetLabel(QuotedValueOf(value));
  } else if (key == "PIECES") {
    // A count that is no integer becomes 1.
    wire.Multiplier = integerOr(value, 1);
  } else if (key == "SHEATHSTRIPPINGSLIT") {
    pair([&](auto a, auto b) {
      if (Trim(a) == "1") wire.FrontStripType = stSlit;
      if (Trim(b) == "1") wire.RearStripType = stSlit;
    });
  } else if (key == "STRIPPINGBEGIN" || key == "STRIPPINGEND") {
    const bool front = key == "STRIPPINGBEGIN";
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Split at most three commas, so the fourth field keeps any further commas. "3,12.5,4,1" gives
    // layer 3, strip 12.5, pull-off 4 and a slit.
    for (int i = 0; i < 3; ++i) {
      const size_t comma = value.find(',', start);
      if (comma == std::string::npos) break;
      fields.push_back(std::string_view(value).substr(start, comma - start));
      start = comma + 1;
    }
    fields.push_back(std::string_view(value).substr(start));
    const int layer = integerOr(fields[0], 2);
    // Without a valid number the layer is 2; a layer outside kFirstLayer to kLastLayer drops the
    // whole line.
    if (layer < kFirstLayer || layer > kLastLayer) return;
    const double strip = fields.size() > 1 ? Number(fields[1]) : 0;
    const double pullOff = fields.size() > 2 ? Number(fields[2]) : 0;
    const bool slit = fields.size() > 3 && Trim(fields[3]) == "1";
    if (front) {
      wire.SetFrontStrip(layer, strip);
      wire.SetFrontPulloff(layer, pullOff);
      if (slit) wire.FrontStripType = stSlit;
    } else {
      wire.SetRearStrip(layer, strip);
      wire.SetRearPulloff(layer, pullOff);
      if (slit) wire.RearStripType = stSlit;
    }
  }
}

void TAlphaImport::SetActiveTable(const std::string& name) {
  if (!EnsureOpen() || name == ActiveTable) return;
  ActiveTable = name;
  // With HeaderRow -1 no row is a header: CurrentRow 0 maps to rows_[0].
  HeaderRow = -1;
  First();
}

TImportWire* TAlphaImport::CurrentWire() const {
  // The row index counts past the header row; out of range gives no wire.
  const long long index = static_cast<long long>(CurrentRow) - HeaderRow - 1;
  return index >= 0 && index < static_cast<long long>(rows_.size())
             ? rows_[static_cast<size_t>(index)]
             : nullptr;
}

std::string TAlphaImport::GetValue(int column) {
  // A column out of range or a row with no wire gives an empty value.
  if (!EnsureOpen() || column < 0 || column >= static_cast<int>(columnFields_.size())) return {};
  const TImportWire* wire = CurrentWire();
  if (!wire) return {};
  std::string value;
  if (!wire->GetAsString(columnFields_[static_cast<size_t>(column)], value)) return kNoSuchField;
  return value;
}

void TAlphaImport::First() {
  TImportPlugin::First();
  // The warning is logged once per object; Open does not reset emptyLogged_.
  if (opened_ && rows_.empty() && !emptyLogged_) {
    emptyLogged_ = true;
    LogWarnObj(this, "Scheinbar eine leere Importdatei");
  }
}

// ---------------------------------------------------------------------------
// TWPCSImport

TWPCSImport::TWPCSImport(const std::string& fileName)
    : TImportPluginOf(fileName,
                      TSections{"NEWARTICLE", "NEWLEADSET", "NEWMARKINGTEXTWIRE1-2",
                                "NEWSTRIPPINGWIRE1-2"},
                      "TWPCSImport") {}

bool TWPCSImport::CanImport(std::string_view head, const std::string&) {
  // A DELETEARTICLE head is recognized too, but that section is none of the four names, so Section
  // logs it as unknown.
  const std::string upper = UpperCase(head);
  return upper.find("[NEWARTICLE]") != std::string::npos ||
         upper.find("[DELETEARTICLE]") != std::string::npos;
}

bool TWPCSImport::SupportsExtension(const std::string& extension) {
  return SameText(extension, ".dds");
}

}  // namespace hnx

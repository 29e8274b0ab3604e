/*
 * Exercises the field-mapping model against a table double. TFieldMap::MapRow copies mapped cells
 * into an import wire and asks OnConvertError for an answer code whenever a value does not
 * convert. PrepareSubstitutions turns named substitution lists into per-mapping filters, and the
 * header-hash helpers reduce a caption row to checksums. The scheme functions use those checksums
 * through a fake TSchemeStore to recognise a header row, load a scheme into a TFieldMap and check
 * its captions. Several tests set the plug-in's header row and current row first and check
 * afterwards that the scheme functions put both back, and one test changes the global format
 * settings and restores them at its end.
 */
#include "model/mappings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/hnx_crc.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/log_test_support.h"
#include "model/model_test_support.h"
#include "model/rec_hnxhelpers.h"

namespace hnx {
namespace {

using test::TTableDouble;

// True when needle occurs anywhere in haystack; used to search captured log bodies.
bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// A plug-in positioned on its first data row.
std::unique_ptr<TTableDouble> Table(std::vector<std::vector<std::string>> rows) {
  // Row 0 is the caption row; First() moves to row 1, so MapRow reads that row.
  auto plugin = std::make_unique<TTableDouble>("table");
  plugin->rows = std::move(rows);
  plugin->EnsureOpen();
  plugin->First();
  return plugin;
}

// ---------------------------------------------------------------------------
// Mapping one row

struct MapCase {
  const char* title;
  std::vector<std::vector<std::string>> mappings;  // source, target, column index
  std::vector<std::string> row;
  // Answers of the conversion-error step in turn: code and replacement value.
  std::vector<std::pair<uint8_t, std::string>> answers;
  uint8_t expected;
  std::vector<std::pair<std::string, std::string>> fields;  // read back afterwards
  size_t errors;                                            // conversion-error steps taken
};

TEST(TFieldMap, MapRowDecisionCodes) {
  // The global settings are saved here and put back at the end; CUTLENGTH is read back as text
  // with '.' as decimal separator, so the row's "120,5" reads back as "120.5".
  const TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = '.';
  const std::vector<std::string> header = {"Art", "Len", "Bundle", "Col"};
  // ARTICLENO reads back upper-cased and COLOR trimmed, while LABEL keeps the cell as it is; in
  // the skip, stop and finish cases the failing mapping comes first, so ARTICLENO is never written
  // and reads back empty; in the retry case "still wrong" fails again and takes a second error
  // step before "42" is accepted.
  const MapCase cases[] = {
      {"by index and by caption",
       {{"Art", "ARTICLENO", "0"}, {"Len", "CUTLENGTH", "-1"}, {"Col", "COLOR", "3"}},
       {"a1", "120,5", "3", " rt "},
       {},
       rcGoOn,
       {{"ARTICLENO", "A1"}, {"CUTLENGTH", "120.5"}, {"COLOR", "rt"}},
       0},
      {"empty source or target is skipped",
       {{"", "LABEL", "0"}, {"Art", "", "0"}, {"Art", "LABEL", "0"}},
       {"a1", "1"},
       {},
       rcGoOn,
       {{"LABEL", "a1"}},
       0},
      {"a caption that is not there gives empty text",
       {{"Nope", "LABEL", "-1"}, {"Len", "CUTLENGTH", "1"}},
       {"a", "5"},
       {},
       rcGoOn,
       {{"LABEL", ""}, {"CUTLENGTH", "5"}},
       0},
      {"an unknown target is not an error",
       {{"Art", "NOSUCHFIELD", "0"}, {"Len", "CUTLENGTH", "1"}},
       {"a", "5"},
       {},
       rcGoOn,
       {{"CUTLENGTH", "5"}},
       0},
      {"skip ends the row",
       {{"Len", "CUTLENGTH", "1"}, {"Art", "ARTICLENO", "0"}},
       {"a", ""},
       {{rcSkip, ""}},
       rcSkip,
       {{"ARTICLENO", ""}},
       1},
      {"stop ends the row",
       {{"Bundle", "BUENDELNR", "2"}, {"Art", "ARTICLENO", "0"}},
       {"a", "1", "x"},
       {{rcStop, ""}},
       rcStop,
       {{"ARTICLENO", ""}},
       1},
      {"finish ends the row",
       {{"Bundle", "BUENDELNR", "2"}, {"Art", "ARTICLENO", "0"}},
       {"a", "1", "x"},
       {{rcFinish, ""}},
       rcFinish,
       {{"ARTICLENO", ""}},
       1},
      {"go on keeps the previous value",
       {{"Len", "CUTLENGTH", "1"}, {"Art", "ARTICLENO", "0"}},
       {"a", "0"},
       {{rcGoOn, ""}},
       rcGoOn,
       {{"CUTLENGTH", "0"}, {"ARTICLENO", "A"}},
       1},
      {"accept anyway goes on with the next mapping",
       {{"Art", "ARTICLENO", "0"}, {"Len", "CUTLENGTH", "1"}},
       {"a", ""},
       {{rcAcceptAnyway, ""}},
       rcAcceptAnyway,
       {{"ARTICLENO", "A"}},
       1},
      {"retry with a corrected value stores it",
       {{"Bundle", "BUENDELNR", "2"}, {"Len", "CUTLENGTH", "1"}},
       {"a", "7", "x"},
       {{rcRetry, "still wrong"}, {rcRetry, "42"}},
       rcGoOn,
       {{"CUTLENGTH", "7"}},
       2},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.title);
    auto plugin = Table({header, c.row});
    TFieldMap map;
    // The column index comes as text; "-1" makes the mapping find its column by caption.
    for (const auto& m : c.mappings) map.AddMapping(m[0], m[1], std::stoi(m[2]));
    TImportWire wire;
    size_t errors = 0;
    TMapRowEvents events;
    // Checks that each error names a target and carries a message, writes the next replacement
    // value and returns its code; running out of answers fails the test and returns rcStop so the
    // row ends.
    events.OnConvertError = [&](const TFieldMapping& mapping, const EFieldConvertError& error,
                                std::string& value) -> uint8_t {
      EXPECT_FALSE(mapping.TargetName.empty());
      EXPECT_FALSE(std::string(error.what()).empty());
      if (errors >= c.answers.size()) {
        ADD_FAILURE() << "unexpected conversion error";
        return rcStop;
      }
      value = c.answers[errors].second;
      return c.answers[errors++].first;
    };
    EXPECT_EQ(map.MapRow(*plugin, wire, events), c.expected);
    EXPECT_EQ(errors, c.errors);
    // Every listed field must be readable by name from the wire after the row.
    for (const auto& [field, expected] : c.fields) {
      std::string value;
      EXPECT_TRUE(wire.GetAsString(field, value)) << field;
      EXPECT_EQ(value, expected) << field;
    }
  }
  FormatSettings() = saved;
}

// The retried value "12" is converted and stored as the integer BuendelNr, and a successful retry
// lets the row finish with rcGoOn.
TEST(TFieldMap, RetryStoresTheRepeatedBundleNumber) {
  auto plugin = Table({{"Bundle"}, {"x"}});
  TFieldMap map;
  map.AddMapping("Bundle", "BUENDELNR", 0);
  TImportWire wire;
  TMapRowEvents events;
  events.OnConvertError = [](const TFieldMapping& m, const EFieldConvertError&,
                             std::string& value) -> uint8_t {
    EXPECT_EQ(m.SourceName, "Bundle");
    value = "12";
    return rcRetry;
  };
  EXPECT_EQ(map.MapRow(*plugin, wire, events), rcGoOn);
  EXPECT_EQ(wire.BuendelNr, 12);
}

// With no OnConvertError handler, the empty CUTLENGTH cell makes MapRow throw EFieldConvertError
// to the caller.
TEST(TFieldMap, WithoutAnErrorStepTheConversionErrorPropagates) {
  auto plugin = Table({{"Len"}, {""}});
  TFieldMap map;
  map.AddMapping("Len", "CUTLENGTH", 0);
  TImportWire wire;
  EXPECT_THROW(map.MapRow(*plugin, wire, TMapRowEvents{}), EFieldConvertError);
}

// OnSourceValue runs once on the cell, turning "x" into "x!"; the mapping's OnConvertValue runs
// before each conversion attempt; the error handler sees "x!", and its "ten" passes only the
// substitution, which turns it into "10".
TEST(TFieldMap, ValuesPassSourceTranslationThenSubstitutionOnEveryAttempt) {
  auto plugin = Table({{"Len"}, {"x"}});
  TFieldMap map;
  TFieldMapping& mapping = map.AddMapping("Len", "CUTLENGTH", 0);
  std::vector<std::string> trace;
  mapping.OnConvertValue = [&trace](std::string& value) {
    trace.push_back("sub:" + value);
    if (value == "ten") value = "10";
  };
  TMapRowEvents events;
  events.OnSourceValue = [&trace](std::string& value) {
    trace.push_back("src:" + value);
    value += "!";
  };
  events.OnConvertError = [&trace](const TFieldMapping&, const EFieldConvertError&,
                                   std::string& value) -> uint8_t {
    trace.push_back("err:" + value);
    value = "ten";
    return rcRetry;
  };
  TImportWire wire;
  EXPECT_EQ(map.MapRow(*plugin, wire, events), rcGoOn);
  EXPECT_EQ(wire.CutLength, 10);
  EXPECT_EQ(trace, (std::vector<std::string>{"src:x", "sub:x!", "err:x!", "sub:ten"}));
}

// The caption "B" appears twice; mappings added without a column index resolve to the first such
// column with or without PrepareConversion, so LABEL gets "2" and not "3".
TEST(TFieldMap, PreparedAndUnpreparedMapsReadTheSameColumns) {
  auto plugin = Table({{"A", "B", "B"}, {"1", "2", "3"}});
  for (bool prepared : {false, true}) {
    TFieldMap map;
    map.AddMapping("B", "LABEL");  // the first column of that caption
    map.AddMapping("A", "ARTICLENO");
    if (prepared) map.PrepareConversion(*plugin);
    TImportWire wire;
    map.MapRow(*plugin, wire, {});
    EXPECT_EQ(wire.Label(), "2");
    EXPECT_EQ(wire.ArticleNo(), "1");
  }
}

// A wire class of an exporter with a field of its own.
class TMachineWire : public TImportWire {
 public:
  using TImportWire::GetAsString;
  using TImportWire::SetAsString;
  // The first field id after the base wire's own ids.
  static constexpr TFieldId kTool = static_cast<TFieldId>(static_cast<int>(TFieldId::FirstDerived));
  std::string tool;
  // "TOOL" with case ignored maps to kTool; every other name resolves as in the base wire.
  TFieldId FieldIdOf(std::string_view name) const override {
    return SameText(name, "TOOL") ? kTool : TImportWire::FieldIdOf(name);
  }
  // Takes kTool itself and hands every other id to the base class.
  bool SetAsString(TFieldId field, std::string_view value) override {
    if (field == kTool) {
      tool = value;
      return true;
    }
    return TImportWire::SetAsString(field, value);
  }
};

// Targets are resolved against the wire passed to MapRow: the base wire ignores "tool" but still
// takes CUTLENGTH, while TMachineWire stores it; the by-name SetAsString reaches the derived
// FieldIdOf, so "Tool" lands in tool.
TEST(TFieldMap, TargetsResolveForTheWireClass) {
  auto plugin = Table({{"T", "L"}, {"t1", "7"}});
  TFieldMap map;
  map.AddMapping("T", "tool", 0);
  map.AddMapping("L", "CUTLENGTH", 1);
  map.PrepareConversion(*plugin);
  TImportWire plain;
  map.MapRow(*plugin, plain, {});  // TOOL is unknown to the base wire
  EXPECT_EQ(plain.CutLength, 7);
  TMachineWire machine;
  map.MapRow(*plugin, machine, {});
  EXPECT_EQ(machine.tool, "t1");
  EXPECT_EQ(machine.CutLength, 7);
  EXPECT_TRUE(machine.SetAsString("Tool", "t2"));  // by name through the derived lookup
  EXPECT_EQ(machine.tool, "t2");
}

// Fixture capturing global log output, read through Bodies().
class MapLogTest : public test::GlobalLogTest {};

// An unknown target does not end the row; the log entry names both the target and the value.
TEST_F(MapLogTest, UnknownTargetsAreLogged) {
  auto plugin = Table({{"A"}, {"v1"}});
  TFieldMap map;
  map.AddMapping("A", "NOSUCHFIELD", 0);
  TImportWire wire;
  EXPECT_EQ(map.MapRow(*plugin, wire, {}), rcGoOn);
  bool logged = false;
  for (const std::string& body : Bodies())
    logged |= Contains(body, "\"FALSE\" beim setzen von NOSUCHFIELD Wert: v1");
  EXPECT_TRUE(logged);
}

// Clear restores HeaderRow -1, HeaderHash 0, an empty name, no mappings and empty filter
// definitions on every stage; FilterDef and Mapping throw std::out_of_range past their ends.
TEST(TFieldMap, ClearResetsEverything) {
  TFieldMap map;
  map.HeaderRow = 3;
  map.HeaderHash = 5;
  map.SchemeName = "S";
  map.AddMapping("A", "LABEL");
  map.FilterDef(fsSplit).ClassName = "TSplitOnArticleChange";
  map.FilterDef(fsMaterialRules).Parameters = "p";
  map.Clear();
  EXPECT_EQ(map.HeaderRow, -1);
  EXPECT_EQ(map.HeaderHash, 0);
  EXPECT_EQ(map.SchemeName, "");
  EXPECT_TRUE(map.Empty());
  for (int stage = 0; stage < kFilterStageCount; ++stage) {
    EXPECT_EQ(map.FilterDef(stage).ClassName, "");
    EXPECT_EQ(map.FilterDef(stage).Parameters, "");
  }
  EXPECT_THROW(map.FilterDef(kFilterStageCount), std::out_of_range);
  EXPECT_THROW(map.Mapping(0), std::out_of_range);
}

// ---------------------------------------------------------------------------
// Substitutions

class TFakeSubstitutions : public TSubstitutionStore {
 public:
  // List names with their pairs; looked up in order, taking the first name equal with case
  // ignored.
  std::vector<std::pair<std::string, TPairs>> lists;
  bool FindList(const std::string& name) override { return Find(name) != nullptr; }
  TPairs GetEntries(const std::string& name) override { return *Find(name); }

 private:
  // Returns null when no list has that name.
  const TPairs* Find(const std::string& name) const {
    for (const auto& [n, pairs] : lists)
      if (SameText(n, name)) return &pairs;
    return nullptr;
  }
};

// Replaces a value equal to a key (case ignored) by the key's value.
class TSubstituteDouble : public TValueFilter {
 public:
  explicit TSubstituteDouble(TSubstitutionStore::TPairs pairs) : pairs_(std::move(pairs)) {}
  // Only the first key equal to the whole value is applied; the value stays as it is when no key
  // is equal, and true is returned in both cases.
  bool Execute(std::string& value) override {
    for (const auto& [key, replacement] : pairs_)
      if (SameText(key, value)) {
        value = replacement;
        break;
      }
    return true;
  }

 private:
  TSubstitutionStore::TPairs pairs_;
};

// Builds a new TSubstituteDouble from a list's pairs each time the factory is called.
TValueFilterFactory SubstituteFactory() {
  return [](const TSubstitutionStore::TPairs& pairs) {
    return std::make_unique<TSubstituteDouble>(pairs);
  };
}

// The list name "colours" finds "Colours" with case ignored; the two mappings naming a list get a
// filter each, and "ROT" equals "rot" with case ignored, so COLOR becomes "RD", while ARTICLENO
// names no list and keeps "ROT".
TEST(PrepareSubstitutions, ValuesAreSubstitutedByTheirList) {
  TFakeSubstitutions store;
  store.lists = {{"Colours", {{"rot", "RD"}, {"blau", "BU"}}}};
  auto plugin = Table({{"Col", "Col2"}, {"ROT", "rot "}});
  TFieldMap map;
  map.AddMapping("Col", "COLOR", 0, "colours");
  map.AddMapping("Col2", "LABEL", 1, "Colours");
  map.AddMapping("Col", "ARTICLENO", 0);
  PrepareSubstitutions(map, store, SubstituteFactory());
  EXPECT_EQ(map.SubstitutionFilterCount(), 2);
  TImportWire wire;
  map.MapRow(*plugin, wire, {});
  EXPECT_EQ(wire.Color(), "RD");
  EXPECT_EQ(wire.Label(), "rot ");  // the blank makes it another value
  EXPECT_EQ(wire.ArticleNo(), "ROT");

  // A second preparation replaces the filters instead of adding to them.
  PrepareSubstitutions(map, store, SubstituteFactory());
  EXPECT_EQ(map.SubstitutionFilterCount(), 2);
  // Clear drops the filters along with the mappings.
  map.Clear();
  EXPECT_EQ(map.SubstitutionFilterCount(), 0);
}

// The first preparation succeeds; after mapping 1 is given the unknown list "types", the second
// throws a std::runtime_error naming it.
TEST(PrepareSubstitutions, AMissingListStopsThePreparation) {
  TFakeSubstitutions store;
  store.lists = {{"colours", {{"rot", "RD"}}}};
  TFieldMap map;
  map.AddMapping("Col", "COLOR", 0, "colours");
  map.AddMapping("Typ", "WIRETYPE", 1);
  PrepareSubstitutions(map, store, SubstituteFactory());
  ASSERT_TRUE(map.Mapping(0).OnConvertValue);
  map.Mapping(1).SubstitutionList = "types";
  try {
    PrepareSubstitutions(map, store, SubstituteFactory());
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Den Filter kennen wir nicht:types");
  }
  // The previous filters are gone and no handler points into them.
  EXPECT_EQ(map.SubstitutionFilterCount(), 0);
  EXPECT_FALSE(map.Mapping(0).OnConvertValue);
}

// A mapping with no substitution list keeps the OnConvertValue handler it already has.
TEST(PrepareSubstitutions, OtherHandlersStay) {
  TFakeSubstitutions store;
  TFieldMap map;
  TFieldMapping& mapping = map.AddMapping("Col", "COLOR", 0);
  mapping.OnConvertValue = [](std::string& value) { value = "own"; };
  PrepareSubstitutions(map, store, SubstituteFactory());
  ASSERT_TRUE(map.Mapping(0).OnConvertValue);
}

// ---------------------------------------------------------------------------
// Header hashes

TEST(TRecHnxHelpers, HeaderHashes) {
  // Each caption is followed by CR LF; no captions give empty text.
  EXPECT_EQ(TRecHnxHelpers::HeaderText({"A", "b"}), "A\r\nb\r\n");
  EXPECT_EQ(TRecHnxHelpers::HeaderText({}), "");
  // "A b" hashes as the bytes 41 42 0D 0A.
  EXPECT_EQ(TRecHnxHelpers::HeaderHash(std::vector<std::string>{"A b"}),
            static_cast<int32_t>(0x24892EB9u));
  // Three spellings of one header that differ only in blanks, tabs and case.
  const std::vector<std::vector<std::string>> sameA = {
      {"Art Nr", "Laenge"}, {"ARTNR", "LAENGE"}, {"art\tnr", " laenge "}};
  // Letters of Windows-1252 ignore case as well; the earlier form did not.
  EXPECT_EQ(TRecHnxHelpers::HeaderHash(std::vector<std::string>{"L\xE4nge \xE9t\xE9"}),
            TRecHnxHelpers::HeaderHash(std::vector<std::string>{"L\xC4NGE \xC9T\xC9"}));
  // The earlier form upper-cases the ASCII letters and leaves the other byte as it is.
  EXPECT_EQ(TRecHnxHelpers::AsciiHeaderHash("L\xE4nge\r\n"),
            static_cast<int32_t>(Crc32("L\xE4NGE\r\n")));
  // On ASCII captions the earlier form and the current one agree.
  EXPECT_EQ(TRecHnxHelpers::AsciiHeaderHash("Art Nr\r\n"), TRecHnxHelpers::HeaderHash("Art Nr\r\n"));
  const int32_t a = TRecHnxHelpers::HeaderHash(sameA[0]);
  for (const auto& lines : sameA) {
    EXPECT_EQ(TRecHnxHelpers::HeaderHash(lines), a);
  }
  // A different letter gives a different hash: "Lange" against "Laenge".
  EXPECT_NE(TRecHnxHelpers::HeaderHash(std::vector<std::string>{"ArtNr", "Lange"}), a);
  // A negative hash stays the same 32 bits.
  bool negativeSeen = false;
  // Stops at the first negative result; the check fails if none of the 64 captions gives one.
  for (int i = 0; i < 64 && !negativeSeen; ++i)
    negativeSeen = TRecHnxHelpers::HeaderHash("H" + std::to_string(i)) < 0;
  EXPECT_TRUE(negativeSeen);
  // The legacy hash keeps case and blanks.
  EXPECT_EQ(TRecHnxHelpers::LegacyHeaderHash(std::vector<std::string>{"A b"}), Crc16("A b\r\n"));
  EXPECT_NE(TRecHnxHelpers::LegacyHeaderHash("A b\r\n"), TRecHnxHelpers::LegacyHeaderHash("AB\r\n"));
}

// ---------------------------------------------------------------------------
// Stored schemes

struct TStoredScheme {
  std::string name;
  // Compared with both hash A and hash B, so it can hold either form of the header hash.
  int32_t tableIndex;
  std::string fileType;
  int32_t headerRow;
  std::vector<std::pair<std::string, std::string>> mappings;  // caption, target
  // Defaults for cases that do not set them; LoadScheme hands both out.
  int32_t maxSequence = 50;
  int32_t numInsulations = 1;
};

class TFakeSchemes : public TSchemeStore {
 public:
  std::vector<TStoredScheme> schemes;
  std::vector<int32_t> hashesAsked;

  // Records hash A of every call; it counts schemes whose index equals either hash and whose file
  // type equals the requested one unless that is empty, and it names the first match in list
  // order, so the earlier of two equal schemes wins.
  int DetectHeaderByHash(int32_t hashA, uint16_t hashB, std::string& firstName,
                         const std::string& fileType) override {
    hashesAsked.push_back(hashA);
    int count = 0;
    for (const TStoredScheme& s : schemes) {
      if (s.tableIndex != hashA && s.tableIndex != hashB) continue;
      if (!fileType.empty() && s.fileType != fileType) continue;
      if (count++ == 0) firstName = s.name;
    }
    return count;
  }
  // Finds a scheme by trimmed name with case ignored, clears the map and fills it, giving each
  // mapping its position as column; NumInsulations is written only when jobOptions is given, and
  // false is returned when no name is equal.
  bool LoadScheme(const std::string& name, TFieldMap& map, TImportList* jobOptions,
                  int32_t& maxSequence, TTextLayoutOptions*) override {
    for (const TStoredScheme& s : schemes) {
      if (!SameText(s.name, Trim(name))) continue;
      map.Clear();
      map.HeaderRow = s.headerRow;
      map.SchemeName = s.name;
      map.HeaderHash = s.tableIndex;
      for (size_t i = 0; i < s.mappings.size(); ++i)
        map.AddMapping(s.mappings[i].first, s.mappings[i].second, static_cast<int32_t>(i));
      if (jobOptions) jobOptions->NumInsulations = s.numInsulations;
      maxSequence = s.maxSequence;
      return true;
    }
    return false;
  }
  void SaveColumnMapAs(const std::string&, int32_t, const std::string&, const std::string&,
                       int32_t, const TImportList*, const TTextLayoutOptions*,
                       const TFieldMap&) override {}
};

// A table whose header "Art;Len" stands in the given row, below title rows.
std::unique_ptr<TTableDouble> TableWithHeaderAt(int headerRow, int dataRows = 2) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < headerRow; ++i) rows.push_back({"Title " + std::to_string(i)});
  rows.push_back({"Art", "Len"});
  for (int i = 0; i < dataRows; ++i) rows.push_back({"a" + std::to_string(i), "10"});
  auto plugin = std::make_unique<TTableDouble>("t");
  plugin->rows = rows;
  plugin->EnsureOpen();
  plugin->ActiveTable = "Sheet1";
  return plugin;
}

// Computed when first used: the checksum tables of another unit may not be
// initialised while this unit's statics are.
int32_t ArtLen() { return TRecHnxHelpers::HeaderHash(std::vector<std::string>{"Art", "Len"}); }
uint16_t ArtLenLegacy() {
  return TRecHnxHelpers::LegacyHeaderHash(std::vector<std::string>{"Art", "Len"});
}

TEST(FindSchemeByHeader, RecognisesTheHeaderRow) {
  struct Case {
    const char* title;
    int headerAt;
    std::vector<TStoredScheme> schemes;
    int32_t row;
    const char* name;
  };
  // Rows 0 to 24 are tried and row 25 is not; a scheme of another file type does not count; the
  // legacy index is matched through hash B.
  const Case cases[] = {
      {"header in row 7", 7, {{"S7", ArtLen(), "test/table", 7, {}}}, 7, "S7"},
      {"row 25 is never tried", 25, {{"S25", ArtLen(), "test/table", 25, {}}}, -1, ""},
      {"row 24 is the last one tried", 24, {{"S24", ArtLen(), "test/table", 24, {}}}, 24, "S24"},
      {"the first of two schemes wins", 0,
       {{"First", ArtLen(), "test/table", 0, {}}, {"Second", ArtLen(), "test/table", 0, {}}}, 0,
       "First"},
      {"the legacy hash is accepted", 2, {{"Old", ArtLenLegacy(), "test/table", 2, {}}}, 2, "Old"},
      {"another file type does not count", 0, {{"Csv", ArtLen(), "application/excel-csv", 0, {}}},
       -1, ""},
      {"no scheme", 0, {}, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto plugin = TableWithHeaderAt(c.headerAt);
    // Header row 1 and current row 3 are set before the search; afterwards both, and the column
    // names of row 1, must be back.
    plugin->SetHeaderRow(1);
    plugin->CurrentRow = 3;
    TFakeSchemes store;
    store.schemes = c.schemes;
    const TSchemeMatch match = FindSchemeByHeader(*plugin, store);
    EXPECT_EQ(match.HeaderRow, c.row);
    EXPECT_EQ(match.SchemeName, c.name);
    EXPECT_LE(store.hashesAsked.size(), 25u);
    EXPECT_EQ(plugin->GetHeaderRow(), 1);  // restored
    EXPECT_EQ(plugin->CurrentRow, 3);
    EXPECT_EQ(plugin->ColumnNames, plugin->rows[1]);
  }
}

TEST(FindSchemeByHeader, CaptionsDifferingInBlanksTabsAndCaseMatch) {
  auto plugin = std::make_unique<TTableDouble>("t");
  // The captions differ from "Art" and "Len" only in a tab, a blank and case, and still find the
  // scheme stored under ArtLen().
  plugin->rows = {{"ART\t", " len"}, {"a", "1"}};
  plugin->EnsureOpen();
  TFakeSchemes store;
  store.schemes = {{"S", ArtLen(), "test/table", 0, {}}};
  EXPECT_EQ(FindSchemeByHeader(*plugin, store).SchemeName, "S");
}

TEST(LoadScheme, WithAndWithoutAName) {
  TFakeSchemes store;
  // "Sheet1" and "Named" carry indexes 1 and 2, relying on no tested header hashing to either;
  // "Sheet1" also sets two insulations.
  store.schemes = {{"Recognised", ArtLen(), "test/table", 3, {{"Art", "ARTICLENO"}}, 20},
                   {"Sheet1", 1, "test/table", 4, {{"Len", "CUTLENGTH"}}, 30, 2},
                   {"Named", 2, "test/table", 6, {{"Len", "CUTLENGTH"}}, 40}};
  {
    SCOPED_TRACE("recognised by the header");
    auto plugin = TableWithHeaderAt(3);
    TFieldMap map;
    std::string name;
    int32_t headerRow = -1;
    EXPECT_EQ(LoadScheme(*plugin, store, name, headerRow, nullptr, nullptr, map), 20);
    EXPECT_EQ(name, "Recognised");
    EXPECT_EQ(headerRow, 3);
    EXPECT_EQ(map.SchemeName, "Recognised");
  }
  {
    SCOPED_TRACE("named like the sheet");
    auto plugin = TableWithHeaderAt(0);
    plugin->rows[0] = {"Other", "Header"};
    plugin->SetHeaderRow(0);
    // The sheet name ends in a NUL byte; the scheme "Sheet1" is still found and the name comes
    // back without it.
    plugin->ActiveTable = std::string("Sheet1\0", 7);
    TFieldMap map;
    TImportList jobOptions;
    std::string name;
    int32_t headerRow = -1;
    EXPECT_EQ(LoadScheme(*plugin, store, name, headerRow, &jobOptions, nullptr, map), 30);
    EXPECT_EQ(name, "Sheet1");
    EXPECT_EQ(headerRow, 4);  // the scheme's header row
    EXPECT_EQ(jobOptions.NumInsulations, 2);
  }
  {
    SCOPED_TRACE("nothing found leaves the map");
    // With no recognised header, no scheme named like the sheet and no given name, the map keeps
    // its mapping and headerRow becomes -1.
    auto plugin = TableWithHeaderAt(0);
    plugin->rows[0] = {"Other"};
    plugin->SetHeaderRow(0);
    plugin->ActiveTable = "Sheet9";
    TFieldMap map;
    map.AddMapping("keep", "LABEL");
    std::string name;
    int32_t headerRow = 5;
    LoadScheme(*plugin, store, name, headerRow, nullptr, nullptr, map);
    EXPECT_EQ(map.MappingCount(), 1);
    EXPECT_EQ(map.Mapping(0).SourceName, "keep");
    EXPECT_EQ(headerRow, -1);
  }
  {
    SCOPED_TRACE("a given name");
    // The given name "named" loads "Named" with case ignored and brings its row 6, though the
    // table's header at row 3 would be recognised; an unknown name throws and leaves the map as it
    // was.
    auto plugin = TableWithHeaderAt(3);
    TFieldMap map;
    std::string name = "named";
    int32_t headerRow = 0;
    EXPECT_EQ(LoadScheme(*plugin, store, name, headerRow, nullptr, nullptr, map), 40);
    EXPECT_EQ(headerRow, 6);
    name = "Missing";
    try {
      LoadScheme(*plugin, store, name, headerRow, nullptr, nullptr, map);
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "The selected scheme is not available!");
    }
    EXPECT_EQ(map.SchemeName, "Named");  // unchanged
  }
}

TEST(HeaderMatches, ComparesTrimmedCaptionsIgnoringCase) {
  struct Case {
    std::vector<std::pair<std::string, int>> mappings;
    std::vector<std::string> row;
    bool expected;
  };
  // Each mapping's caption is compared with the cell at its column, trimmed and with case ignored;
  // a column past the row, a negative column or an empty map gives false.
  const Case cases[] = {
      {{{"Art", 0}, {"Len", 1}}, {" art ", "LEN\t"}, true},
      {{{"Art", 0}, {"Len", 2}}, {"Art", "Len"}, false},  // column beyond the row
      {{{"Art", 0}}, {"Artikel"}, false},
      {{}, {"Art"}, false},  // no mapping
      {{{"Art", -1}}, {"Art"}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TFieldMap map;
    for (const auto& [caption, column] : cases[i].mappings) map.AddMapping(caption, "LABEL", column);
    EXPECT_EQ(HeaderMatches(cases[i].row, map), cases[i].expected) << i;
  }
}

TEST(MatchScheme, ChecksTheHeaderRowOfTheLoadedScheme) {
  TFakeSchemes store;
  // "Good" expects its captions at row 2, where the table has them; "Bad" expects "Art" at row 1,
  // which holds "Title 1"; "Far" names row 99, beyond the table, and its caption "Title 0" is in
  // row 0.
  store.schemes = {{"Good", 11, "test/table", 2, {{"Art", "ARTICLENO"}, {"Len", "CUTLENGTH"}}, 25},
                   {"Bad", 12, "test/table", 1, {{"Art", "ARTICLENO"}}, 25},
                   {"Far", 13, "test/table", 99, {{"Title 0", "LABEL"}}, 25}};
  auto plugin = TableWithHeaderAt(2);
  // Header row 1 and current row 4 must be back after each call.
  plugin->SetHeaderRow(1);
  plugin->CurrentRow = 4;
  TFieldMap map;
  std::string name = "Good";
  TMatchResult result = MatchScheme(*plugin, store, name, nullptr, nullptr, map);
  EXPECT_TRUE(result.Matches);
  EXPECT_EQ(result.HeaderRow, 2);
  EXPECT_EQ(result.MaxSequence, 25);
  EXPECT_EQ(plugin->GetHeaderRow(), 1);
  EXPECT_EQ(plugin->CurrentRow, 4);

  name = "Bad";
  EXPECT_FALSE(MatchScheme(*plugin, store, name, nullptr, nullptr, map).Matches);
  name = "Far";  // beyond the table: row 0
  result = MatchScheme(*plugin, store, name, nullptr, nullptr, map);
  EXPECT_EQ(result.HeaderRow, 0);
  EXPECT_TRUE(result.Matches);
}

TEST(UpdateHeaderHash, HashesTheCurrentCaptions) {
  auto plugin = TableWithHeaderAt(1);
  TFieldMap map;
  plugin->SetHeaderRow(1);
  // Stores the hash of the captions in the plug-in's current header row, here row 1 with "Art" and
  // "Len".
  UpdateHeaderHash(map, *plugin);
  EXPECT_EQ(map.HeaderHash, ArtLen());
}

}  // namespace
}  // namespace hnx

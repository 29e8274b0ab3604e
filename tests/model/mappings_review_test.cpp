// Scheme recognition checked against its rules: which header rows are tried,
// which hashes are asked for, and which header row a loaded scheme ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hnx_crc.h"
#include "foundation/hnx_stringutils.h"
#include "model/mappings.h"
#include "model/model_test_support.h"
#include "model/rec_hnxhelpers.h"

namespace hnx {
namespace {

using test::TTableDouble;

// Records every recognition request; answers from one stored scheme.
class TRecordingSchemes : public TSchemeStore {
 public:
  // Arguments of one DetectHeaderByHash call; requests keeps them in call order, so entry i
  // belongs to the i-th row the search tried.
  struct TRequest {
    int32_t hashA;
    uint16_t hashB;
    std::string fileType;
  };
  std::vector<TRequest> requests;
  // Compared with both hash A and hash B; the no-match cases set it to 1 and rely on no row
  // hashing to 1.
  int32_t storedIndex = 0;  // TABLEINDEX of the one scheme
  std::string storedName = "Stored";
  int32_t storedHeaderRow = 0;
  std::vector<std::string> storedCaptions;  // mapped to LABEL, by column

  // Records the call before comparing, so requests also counts rows that found nothing; it reports
  // one scheme and fills firstName only when either hash equals storedIndex, otherwise it returns
  // 0 and leaves firstName alone.
  int DetectHeaderByHash(int32_t hashA, uint16_t hashB, std::string& firstName,
                         const std::string& fileType) override {
    requests.push_back({hashA, hashB, fileType});
    if (storedIndex != hashA && storedIndex != hashB) return 0;
    firstName = storedName;
    return 1;
  }
  // Accepts the name trimmed and with case ignored, so "stored" loads "Stored"; maxSequence is
  // always 12, which the tests use to tell that a load happened, and each stored caption becomes a
  // LABEL mapping on its own column index.
  bool LoadScheme(const std::string& name, TFieldMap& map, TImportList*, int32_t& maxSequence,
                  TTextLayoutOptions*) override {
    if (!SameText(Trim(name), storedName)) return false;
    map.Clear();
    map.SchemeName = storedName;
    map.HeaderRow = storedHeaderRow;
    map.HeaderHash = storedIndex;
    for (size_t i = 0; i < storedCaptions.size(); ++i)
      map.AddMapping(storedCaptions[i], "LABEL", static_cast<int32_t>(i));
    maxSequence = 12;
    return true;
  }
  void SaveColumnMapAs(const std::string&, int32_t, const std::string&, const std::string&, int32_t,
                       const TImportList*, const TTextLayoutOptions*, const TFieldMap&) override {}
};

// Sets the active sheet to "Sheet1", a name no stored scheme has, so the sheet-name fallback finds
// nothing unless a case changes ActiveTable.
std::unique_ptr<TTableDouble> Table(std::vector<std::vector<std::string>> rows) {
  auto plugin = std::make_unique<TTableDouble>("t");
  plugin->rows = std::move(rows);
  plugin->EnsureOpen();
  plugin->ActiveTable = "Sheet1";
  return plugin;
}

// The captions of a row joined as the hashes see them: each followed by CR LF.
std::string Joined(const std::vector<std::string>& captions) {
  std::string text;
  for (const std::string& c : captions) text += c + "\r\n";
  return text;
}

// Hash A recomputed independently: blanks and tabs are dropped, the text is upper-cased and its
// CRC-32 taken as signed, so {"Col A0", "b\t0"} is hashed as "COLA0\r\nB0\r\n".
int32_t HashA(const std::vector<std::string>& captions) {
  std::string packed;
  for (char c : Joined(captions))
    if (c != ' ' && c != '\t') packed += c;
  return static_cast<int32_t>(Crc32(UpperCase(packed)));
}

// Hash B keeps case, blanks and tabs and hashes the joined text as it is.
uint16_t HashB(const std::vector<std::string>& captions) {
  return Crc16(Joined(captions));
}

TEST(FindSchemeByHeaderReview, TriesRowsUpToTheRowCountWithBothHashesOfEachRow) {
  struct Case {
    const char* title;
    int rows;
    int matchAt;  // -1: no row matches
    bool legacy;  // the stored index is hash B
    size_t requests;
  };
  // With 40 rows only rows 0 to 24 are asked for, giving 25 requests; a match at row 3 gives 4,
  // because the search ends on that row.
  const Case cases[] = {
      {"short table: every row once", 4, -1, false, 4},
      {"long table: rows 0 to 24", 40, -1, false, 25},
      {"stops at the first matching row", 40, 3, false, 4},
      {"hash B matches as well", 40, 5, true, 6},
      {"the last row of a short table", 6, 5, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::vector<std::string>> rows;
    // Each row's captions carry its index, so every row hashes differently; the tab in the second
    // caption is dropped by hash A but kept by hash B.
    for (int i = 0; i < c.rows; ++i)
      rows.push_back({"Col A" + std::to_string(i), "b\t" + std::to_string(i)});
    auto plugin = Table(rows);
    // Set before the search so the last check can show the search puts it back.
    plugin->SetHeaderRow(2);
    TRecordingSchemes store;
    store.storedIndex = c.matchAt < 0 ? 1
                        : c.legacy    ? HashB(rows[static_cast<size_t>(c.matchAt)])
                                      : HashA(rows[static_cast<size_t>(c.matchAt)]);
    const TSchemeMatch match = FindSchemeByHeader(*plugin, store);
    ASSERT_EQ(store.requests.size(), c.requests);
    // Request i is checked against row i, so rows are tried in order from 0 with none skipped, and
    // both hashes of one row travel in the same request.
    for (size_t row = 0; row < store.requests.size(); ++row) {
      EXPECT_EQ(store.requests[row].hashA, HashA(rows[row])) << row;
      EXPECT_EQ(store.requests[row].hashB, HashB(rows[row])) << row;
      EXPECT_EQ(store.requests[row].fileType, "test/table");
    }
    EXPECT_EQ(match.HeaderRow, c.matchAt);
    EXPECT_EQ(match.SchemeName, c.matchAt < 0 ? "" : "Stored");
    EXPECT_EQ(plugin->GetHeaderRow(), 2);
  }
}

// "L\xE4nge" and "L\xC4NGE" are one header; a scheme stored with the hash of
// earlier versions (only a-z upper-cased) is still recognised.
TEST(FindSchemeByHeaderReview, LettersOfWindows1252IgnoreCaseAndEarlierHashesStillMatch) {
  const std::vector<std::string> lower = {"Art", "L\xE4nge"}, upper = {"ART", "L\xC4NGE"};
  // The two spellings give one current hash, and for the lower-case captions that hash differs
  // from HashA, so the earlier-form case below really needs a second lookup.
  EXPECT_EQ(TRecHnxHelpers::HeaderHash(lower), TRecHnxHelpers::HeaderHash(upper));
  EXPECT_NE(TRecHnxHelpers::HeaderHash(lower), HashA(lower));
  const struct {
    const char* title;
    int32_t stored;
    std::vector<std::string> captions;
    size_t requests;  // the earlier form is asked for only when the current one finds nothing
  } cases[] = {
      {"current hash, captions in capitals", TRecHnxHelpers::HeaderHash(lower), upper, 1},
      {"current hash, captions as stored", TRecHnxHelpers::HeaderHash(lower), lower, 1},
      {"hash of an earlier version", HashA(lower), lower, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Header captions in row 0 above one data row; every case expects the match there.
    auto plugin = Table({c.captions, {"a", "1"}});
    TRecordingSchemes store;
    store.storedIndex = c.stored;
    const TSchemeMatch match = FindSchemeByHeader(*plugin, store);
    EXPECT_EQ(match.HeaderRow, 0);
    EXPECT_EQ(match.SchemeName, "Stored");
    EXPECT_EQ(store.requests.size(), c.requests);
  }
}

TEST(LoadSchemeReview, TheHeaderRowASchemeEndsWith) {
  struct Case {
    const char* title;
    std::string name;     // given scheme name
    int32_t headerRowIn;  // in/out header row before the call
    int matchAt;          // row whose captions carry the stored hash; -1 none
    int32_t storedRow;    // the scheme's header row
    std::string activeTable;
    bool loads;
    int32_t headerRowOut;
    std::string nameOut;
  };
  // "stored" loads "Stored" by case-insensitive name and keeps the given spelling; with an empty
  // name the recognised row 1 replaces the scheme's row 4 and the name becomes "Stored"; with no
  // recognised row the active sheet name is tried; when that also fails the name is left as the
  // sheet name and the row is -1.
  const Case cases[] = {
      {"a named scheme brings its header row", "stored", 7, 1, 4, "x", true, 4, "stored"},
      {"a recognised row wins over the scheme's row", "", -1, 1, 4, "x", true, 1, "Stored"},
      {"a scheme named like the sheet brings its row", "", 3, -1, 4, "Stored", true, 4, "Stored"},
      {"no scheme at all: the row is -1", "", 3, -1, 4, "Other", false, -1, "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Row 1 holds the captions whose hash A is stored whenever matchAt is not -1.
    auto plugin = Table({{"t0"}, {"Art", "Len"}, {"a", "1"}, {"b", "2"}});
    plugin->ActiveTable = c.activeTable;
    TRecordingSchemes store;
    store.storedIndex = c.matchAt < 0 ? 1 : HashA({"Art", "Len"});
    store.storedHeaderRow = c.storedRow;
    TFieldMap map;
    std::string name = c.name;
    int32_t headerRow = c.headerRowIn;
    // Returns the loaded maxSequence, 12 from the store, or 0 when nothing loads.
    const int32_t maxSequence = LoadScheme(*plugin, store, name, headerRow, nullptr, nullptr, map);
    EXPECT_EQ(maxSequence, c.loads ? 12 : 0);
    EXPECT_EQ(headerRow, c.headerRowOut);
    EXPECT_EQ(name, c.nameOut);
    EXPECT_EQ(map.SchemeName, c.loads ? "Stored" : "");
  }
}

TEST(MatchSchemeReview, RecognisesAnUnnamedTableAndChecksItsHeader) {
  // The stored hash is taken from exactly these captions with their blanks and case, while the
  // stored captions "Art" and "Len" must still match them once trimmed and with case ignored.
  auto plugin = Table({{"Title"}, {" art", "LEN "}, {"a", "1"}});
  // Header row 0 and current row 2 are set so the last two checks can show MatchScheme restores
  // both.
  plugin->SetHeaderRow(0);
  plugin->CurrentRow = 2;
  TRecordingSchemes store;
  store.storedIndex = HashA({" art", "LEN "});
  store.storedCaptions = {"Art", "Len"};
  TFieldMap map;
  std::string name;
  const TMatchResult result = MatchScheme(*plugin, store, name, nullptr, nullptr, map);
  EXPECT_EQ(name, "Stored");
  // The recognised row 1 is reported rather than the scheme's stored header row 0.
  EXPECT_EQ(result.HeaderRow, 1);
  EXPECT_EQ(result.MaxSequence, 12);
  EXPECT_TRUE(result.Matches);
  EXPECT_EQ(plugin->GetHeaderRow(), 0);
  EXPECT_EQ(plugin->CurrentRow, 2);

  // The same scheme against a table whose captions moved one column.
  auto moved = Table({{"Title"}, {"", "Art", "Len"}, {"", "a", "1"}});
  // Index 1 stops recognition, so the given name loads the scheme with header row 1, where column
  // 0 is empty and column 1 holds "Art", and the captions do not match.
  store.storedIndex = 1;
  store.storedHeaderRow = 1;
  name = "Stored";
  EXPECT_FALSE(MatchScheme(*moved, store, name, nullptr, nullptr, map).Matches);
}

}  // namespace
}  // namespace hnx

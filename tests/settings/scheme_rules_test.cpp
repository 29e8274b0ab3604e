/*
 * Checks the rules behind the import-scheme dialog. These cover column captions, the header
 * preview and header row checks of a CSV import, and moving field assignments between a TFieldMap
 * and grid rows. They also cover scheme names, the filters offered per kind and the names of
 * substitution lists. The fixture selects English texts and hooks ErrorSystem so that each message
 * lands in shown_ and is answered with mrOk. TearDown removes the hook, so later tests display
 * messages again.
 */
#include "settings/scheme_rules.h"

#include <gtest/gtest.h>

#include "filters/register_filters.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "importers/import_csv.h"
#include "model/importwrapper.h"
#include "model/mappings.h"
#include "test_support.h"

namespace hnx {
namespace {

class SchemeRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    SelectLanguage("en_EN");
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override { ErrorSystem().OnDisplay = nullptr; }

  // Each call writes a file with a new number, so several tables in one test never overwrite each
  // other. The first table is made active.
  std::unique_ptr<TCSVImport> Csv(const std::string& bytes) {
    const std::string file = dir_ / ("f" + std::to_string(++files_) + ".csv");
    test::WriteFile(file, bytes);
    auto csv = std::make_unique<TCSVImport>(file);
    csv->SetActiveTable(csv->GetTableName(0));
    return csv;
  }
  // A table of rows x columns whose cells are "r<row>c<column>" (1-based).
  static std::string Table(int rows, int columns) {
    std::string text;
    for (int r = 1; r <= rows; ++r) {
      // Cells are separated by ';' and rows end with CRLF, so Table(2, 2) is
      // "r1c1;r1c2\r\nr2c1;r2c2\r\n".
      for (int c = 1; c <= columns; ++c) text += (c > 1 ? ";" : "") + ("r" + std::to_string(r) + "c" + std::to_string(c));
      text += "\r\n";
    }
    return text;
  }

  test::TempDir dir_;
  int files_ = 0;
  std::vector<std::string> shown_;
};

TEST_F(SchemeRulesTest, ColumnCaptionsAreSpreadsheetLettersUpTo512) {
  const struct {
    int column;
    const char* caption;
  } cases[] = {{1, "A (1)"}, {26, "Z (26)"}, {27, "AA (27)"}, {52, "AZ (52)"},
               {53, "BA (53)"}, {512, "SR (512)"}};
  for (const auto& c : cases) EXPECT_EQ(PreviewCaption(c.column), c.caption) << c.column;
  EXPECT_EQ(SpreadsheetLetters(702), "AAA");
  EXPECT_TRUE(shown_.empty());
  // Past 512 columns a message is shown, and SilentAbort is thrown rather than an error the user
  // sees twice.
  EXPECT_THROW(PreviewCaption(513), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Not supported: more than 512 columns"), std::string::npos) << shown_[0];
}

TEST_F(SchemeRulesTest, PreviewShowsTheFirst25RowsAndAtMost40Columns) {
  const struct {
    int rows, columns;
    size_t previewRows;
    int sourceColumns;
  } cases[] = {{30, 30, 25, 30}, {3, 45, 3, 45}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    auto csv = Csv(Table(c.rows, c.columns));
    // A header row of 2 is only set when the table has that row.
    csv->SetHeaderRow(2 < c.rows ? 2 : 0);
    const int32_t header = csv->GetHeaderRow();
    const THeaderPreview preview = ReadHeaderPreview(*csv);
    ASSERT_EQ(preview.Rows.size(), c.previewRows);
    EXPECT_EQ(preview.SourceColumns, c.sourceColumns);
    for (const auto& row : preview.Rows) EXPECT_EQ(row.size(), size_t(kPreviewColumnCount));
    // Read from the first row on, whatever the header row is.
    EXPECT_EQ(preview.Rows[0][0], "r1c1");
    if (c.columns >= 27) {
      EXPECT_EQ(preview.Rows[0][26], "r1c27");
    }
    if (c.columns < kPreviewColumnCount) {
      EXPECT_EQ(preview.Rows[0][c.columns], "");
    }
    if (c.columns > kPreviewColumnCount) {
      EXPECT_EQ(preview.Rows[0].back(), "r1c40");
    }
    // Reading the preview puts the header row back as it was.
    EXPECT_EQ(csv->GetHeaderRow(), header);
  }
}

TEST_F(SchemeRulesTest, HeaderRowMustLieInTheTable) {
  auto empty = Csv("");
  EXPECT_TRUE(ReadHeaderPreview(*empty).Rows.empty());
  // CheckHeaderRow takes a zero-based row and the row count, and its messages give 1-based
  // numbers, so row 5 of 5 is reported as "header row 6".
  EXPECT_EQ(CheckHeaderRow(0, TableRowCount(*empty)), "The table has no rows.");

  auto csv = Csv(Table(5, 3));
  csv->SetHeaderRow(1);
  EXPECT_EQ(TableRowCount(*csv), 5);
  EXPECT_EQ(csv->GetHeaderRow(), 1);
  EXPECT_EQ(CheckHeaderRow(4, 5), "");
  EXPECT_EQ(CheckHeaderRow(5, 5), "The header row 6 is not in the table (rows 1 to 5).");
  EXPECT_NE(CheckHeaderRow(-1, 5), "");

  // The note is empty when the two numbers are equal and given when they differ.
  EXPECT_EQ(HeaderNote(3, 3), "");
  EXPECT_EQ(HeaderNote(2, 3), "Note: New header, verify field assignments!");
}

TEST_F(SchemeRulesTest, AssignmentsLoadFromTheMapAndStoreInGridOrder) {
  TImportList catalogue;
  std::vector<TAssignmentRow> rows = AssignmentRows(catalogue);
  // There is one grid row per field definition of the catalogue.
  ASSERT_EQ(static_cast<int>(rows.size()), catalogue.FieldDefCount());
  const std::vector<std::string> captions{"Artikel", "Farbe", "Laenge"};
  const std::vector<std::string> lists{"Colors", "Types"};

  TFieldMap map;
  map.AddMapping("Laenge", "CUTLENGTH", 2);
  map.AddMapping(" farbe ", "COLOR", -1, "COLORS");  // found by caption; list by name ignoring case
  map.AddMapping("Artikel", "NOSUCHFIELD", 0);
  map.AddMapping("Artikel", "ARTICLENO", 0, "gone");  // a list no longer known is kept
  // An unknown target shows one message and is skipped. The other mappings still load.
  LoadAssignments(map, captions, lists, rows);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Field assignments for \"NOSUCHFIELD\" could not be found"), std::string::npos);

  auto row = [&rows](const char* target) -> TAssignmentRow& {
    for (auto& r : rows)
      if (r.TargetName == target) return r;
    throw std::runtime_error(target);
  };
  // Column index 2 shows as the third column, "C (3)".
  EXPECT_EQ(row("CUTLENGTH").ColumnCaption(), "C (3)");
  EXPECT_TRUE(row("CUTLENGTH").Highlight);
  EXPECT_EQ(row("COLOR").ColumnIndex, 1);
  // The list takes the spelling from the list of known names, not the spelling stored in the
  // mapping.
  EXPECT_EQ(row("COLOR").SubstitutionList, "Colors");
  EXPECT_EQ(row("ARTICLENO").SubstitutionList, "gone");
  EXPECT_EQ(row("WIRETYPE").SourceCaption, "");

  // Choosing the empty entry removes a mapping; a new choice adds one.
  AssignColumn(row("COLOR"), -1, captions);
  AssignColumn(row("WIRETYPE"), 1, captions);
  StoreAssignments(rows, map);
  // Storing replaces the map's contents: COLOR is dropped and WIRETYPE is added.
  ASSERT_EQ(map.MappingCount(), 3);
  // Grid order is the catalogue's: WIRETYPE before ARTICLENO before CUTLENGTH.
  EXPECT_EQ(map.Mapping(0).TargetName, "WIRETYPE");
  EXPECT_EQ(map.Mapping(0).SourceName, "Farbe");
  EXPECT_EQ(map.Mapping(0).ColumnIndex, 1);
  EXPECT_EQ(map.Mapping(1).TargetName, "ARTICLENO");
  EXPECT_EQ(map.Mapping(1).SubstitutionList, "gone");
  EXPECT_EQ(map.Mapping(2).TargetName, "CUTLENGTH");
}

TEST_F(SchemeRulesTest, AnAssignmentWithoutColumnStopsBeforeTheMapChanges) {
  TImportList catalogue;
  std::vector<TAssignmentRow> rows = AssignmentRows(catalogue);
  TFieldMap map;
  map.AddMapping("Old", "LABEL", 0);
  // The row has a caption but no column index.
  rows[1].SourceCaption = "Material";  // caption, but no column of this table
  EXPECT_THROW(StoreAssignments(rows, map), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Fatal! \"Material\", Field index < 0, no column assignment!"), std::string::npos);
  // The map still holds its old mapping, because the check fails before anything is written.
  ASSERT_EQ(map.MappingCount(), 1);
  EXPECT_EQ(map.Mapping(0).SourceName, "Old");
}

TEST_F(SchemeRulesTest, SchemeSuitsTableWhenTheHeaderRowHoldsTheCaptions) {
  auto csv = Csv("title\r\nArtikel;Farbe\r\nK1;rt\r\n");
  TFieldMap map;
  map.AddMapping("artikel", "ARTICLENO", 0);
  map.AddMapping("Farbe", "COLOR", 1);
  csv->SetHeaderRow(1);
  // The mapped source names are compared, ignoring case, with the cells of the header row. Row 1
  // holds "Artikel;Farbe", while row 0 holds only "title".
  EXPECT_TRUE(SchemeSuitsTable(*csv, map));
  csv->SetHeaderRow(0);
  EXPECT_FALSE(SchemeSuitsTable(*csv, map));
  // The check leaves the header row as it was set.
  EXPECT_EQ(csv->GetHeaderRow(), 0);
  TFieldMap empty;
  // A map without mappings never suits a table.
  EXPECT_FALSE(SchemeSuitsTable(*csv, empty));
}

TEST_F(SchemeRulesTest, SavingUnderAnotherStoredNameMustAsk) {
  const std::vector<std::string> stored{"Alpha", "Beta "};
  const struct {
    const char* name;
    const char* current;
    bool taken;
  } cases[] = {
      {"Alpha", "alpha", false},  // the scheme being edited
      {"ALPHA", "Beta", true},    // another scheme, case ignored
      {" beta", "", true},        // trimmed
      {"Gamma", "Alpha", false},  // new name
  };
  // A name counts as taken when, trimmed and ignoring case, it equals a stored name other than the
  // scheme now being edited.
  for (const auto& c : cases) EXPECT_EQ(SchemeNameTaken(stored, c.name, c.current), c.taken) << c.name;
  // Names of up to 50 characters are allowed, and 51 characters give an error text.
  EXPECT_EQ(SchemeNameError(std::string(50, 'x')), "");
  EXPECT_NE(SchemeNameError(std::string(51, 'x')), "");
}

TEST_F(SchemeRulesTest, FilterChoicesOfferWhatTheExportPluginCanUse) {
  // The registry is filled only by RegisterFilters here, and it is cleared again at the end so
  // later tests start empty.
  Filters().Clear();
  RegisterFilters();
  auto names = [](TFilterKind kind) {
    std::vector<std::string> n;
    for (const TFilterClass* c : FilterChoices(kind, nullptr)) n.push_back(c->Name);
    return n;
  };
  const std::vector<std::string> wire = names(TFilterKind::Wire);
  EXPECT_NE(std::find(wire.begin(), wire.end(), "TFiltCombinedMaterialName"), wire.end());
  // The PS mode is for the Kappa job export only.
  EXPECT_EQ(std::find(wire.begin(), wire.end(), "TFiltKappaPSOpts"), wire.end());
  const std::vector<std::string> lists = names(TFilterKind::WireList);
  EXPECT_EQ(std::find(lists.begin(), lists.end(), "TKappaPostProc"), lists.end());
  EXPECT_FALSE(names(TFilterKind::DetectSplit).empty());
  // Every stage's kind appears once per slot, and the stages cover the eight definitions.
  std::vector<int> stages;
  // Sorting the stage numbers and comparing them with 0 to 7 checks that each of the eight stages
  // has exactly one slot.
  for (const TFilterSlot& s : kFilterSlots) stages.push_back(s.Stage);
  std::sort(stages.begin(), stages.end());
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  Filters().Clear();
}

TEST(SchemeRulesLists, SubstitutionListsFromRegistryAndStore) {
  // Registry entries give the part before '='. A stored name is added only if no registry name
  // equals it, ignoring case, and the registry spelling wins.
  EXPECT_EQ(SubstitutionListNames({"Colors=colour codes", "Types="}, {"colors", "Extra"}),
            (std::vector<std::string>{"Colors", "Types", "Extra"}));
}

}  // namespace
}  // namespace hnx

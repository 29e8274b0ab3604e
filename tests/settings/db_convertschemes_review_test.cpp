// Review of the stored schemes against the rules of the tables: every value
// is checked in the column that carries it, not only by reading it back, so
// two columns swapped in both directions would still be caught.
#include <gtest/gtest.h>

#include "exporters/textlayout_options.h"
#include "model/importwrapper.h"
#include "model/model_test_support.h"
#include "model/rec_hnxhelpers.h"
#include "settings/db_columnmapping.h"
#include "settings/db_convertschemes.h"
#include "settings/db_printoptions.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::QueryValue;
using test::TempDir;

// One expected cell: the column to read and its value as ValueToText renders it, so numbers are
// compared as their decimal text.
struct TColumnValue {
  const char* column;
  std::string expected;
};

// Each test gets a fresh database file in its own temporary directory and a TDBConvertSchemes
// module opened on it; the helpers read the tables with plain SQL past the module, so what is
// checked is what was really stored.
class SchemesReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    schemes_ = std::make_unique<TDBConvertSchemes>(*db_);
    schemes_->OpenModule(true);
  }
  std::string Value(const std::string& table, const std::string& column,
                    const std::string& where) {
    // Table, column and condition are pasted into the SQL text as given, so the condition must be
    // a complete SQL expression such as "MainID = 7".
    return ValueToText(QueryValue(*db_, "select " + column + " from " + table + " where " + where));
  }
  void ExpectColumns(const std::string& table, const std::string& where,
                     const std::vector<TColumnValue>& values) {
    // Every column is checked even after a mismatch, and the message names table.column, so two
    // swapped columns show as two named failures.
    for (const TColumnValue& v : values)
      EXPECT_EQ(Value(table, v.column, where), v.expected) << table << "." << v.column;
  }
  // A plain scheme with one mapping, saved under that name.
  void SaveSimple(const std::string& name, int production, const std::string& type = "test/table",
                  int32_t hash = 1) {
    // Header row 0 and a single mapping keep the scheme minimal; only the name, the production
    // value in job.Sequence, the file type and the header hash vary between calls.
    TFieldMap map;
    map.HeaderRow = 0;
    map.HeaderHash = hash;
    map.AddMapping("Art", "ARTICLENO", 0);
    TImportList job;
    job.Sequence = production;
    // No print options are passed; column count 1 and maximum sequence 50 are the same for every
    // scheme saved through this helper.
    schemes_->SaveColumnMapAs(name, 1, "TExportKappa", type, 50, &job, nullptr, map);
  }
  int64_t IdOf(const std::string& name) {
    // Looks up the stored name, so a scheme saved with surrounding blanks is found only under its
    // trimmed name.
    return QueryInt(*db_, "select MainID from convertschemes where TABLENAME = '" + name + "'");
  }
  // The name on the module's current row, the row that a save or Locate leaves current.
  std::string CurrentName() { return schemes_->RecordSet().FieldByName("TABLENAME").AsString(); }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBConvertSchemes> schemes_;
};

TEST_F(SchemesReviewTest, EveryStoredValueLandsInItsOwnColumn) {
  TFieldMap map;
  map.HeaderRow = 4;
  map.HeaderHash = -123456789;  // the CRC-32 is stored as a signed number
  // Each of the kFilterStageCount stages gets its own class name and parameter text, so each
  // expected LF/WF/SPLIT/Material column pair below can match exactly one stage.
  const char* const names[kFilterStageCount] = {"LRead", "LProc", "LWrite", "WRead",
                                                "WProc", "WWrite", "Split",  "Material"};
  for (int stage = 0; stage < kFilterStageCount; ++stage) {
    map.FilterDef(stage).ClassName = names[stage];
    map.FilterDef(stage).Parameters = std::string("p") + names[stage];
  }
  // The first mapping has an empty substitution list, the second column index -1 and a list; both
  // must survive in SRCFIELDNO and columnfilter.
  map.AddMapping("Article", "ARTICLENO", 3, "");
  map.AddMapping("Colour", "COLOR", -1, "colors_long");
  TImportList job;
  job.Sequence = 2;
  job.SequentialStop = 1;
  job.Multiplier = 1;
  job.NumInsulations = 3;
  job.OuterStripAndSlit = true;
  // The layout switches are set to differing values so that each stored column or bit can only
  // have come from one of them.
  TTextLayoutOptions print;
  print.TextsPerEnd = 2;
  print.FirstDistance = 11;
  print.TextGap = 22;
  print.ContinuousDistance = 33;
  print.Side2CopiesSide1 = false;
  print.SidesFromBoth = true;
  print.ContinuousFromSides = false;
  print.JoinOrder = false;
  print.SideJoinOrder = true;
  print.InvertSide1 = true;
  print.InvertSide2 = false;
  print.InvertContinuous = true;
  print.SepSides = "a|";
  print.SepContinuous = " ";
  print.CheckPositions = false;
  print.UseStdLayout = true;
  print.MiddleTextFlag = false;
  print.ShiftByStrip = true;
  // The name carries blanks on both sides and is stored trimmed, which is why IdOf looks it up as
  // "Columns".
  schemes_->SaveColumnMapAs("  Columns ", 9, "TExportWpcs", "application/csv", 120, &job, &print,
                            map);

  // All further queries select by this ID, so the test stops if the scheme is missing.
  const int64_t id = IdOf("Columns");
  ASSERT_GT(id, 0);
  const std::string scheme = "MainID = " + std::to_string(id);
  // TreeMode holds job.Sequence 2, MaxSequence the 120 passed to the save, COLUMNCOUNT the 9, and
  // the boolean OuterStripAndSlit is stored as 1.
  ExpectColumns("convertschemes", scheme,
                {{"EXPORTTYPE", "TExportWpcs"},
                 {"TABLETYPE", "application/csv"},
                 {"TABLEINDEX", "-123456789"},
                 {"HEADERROW", "4"},
                 {"COLUMNCOUNT", "9"},
                 {"TABLENAME", "Columns"},
                 {"LFREADNAME", "LRead"},
                 {"LFREADPARAMS", "pLRead"},
                 {"LFPROCESSNAME", "LProc"},
                 {"LFPROCESSPARAMS", "pLProc"},
                 {"LFWRITENAME", "LWrite"},
                 {"LFWRITEPARAMS", "pLWrite"},
                 {"WFREADNAME", "WRead"},
                 {"WFREADPARAMS", "pWRead"},
                 {"WFPROCESSNAME", "WProc"},
                 {"WFPROCESSPARAMS", "pWProc"},
                 {"WFWRITENAME", "WWrite"},
                 {"WFWRITEPARAMS", "pWWrite"},
                 {"SPLITFILTERNAME", "Split"},
                 {"SPLITFILTERPARAMS", "pSplit"},
                 {"WFMaterialName", "Material"},
                 {"WFMaterialNameParams", "pMaterial"},
                 {"TreeMode", "2"},
                 {"SeqStop", "1"},
                 {"Multiplier", "1"},
                 {"MaxSequence", "120"},
                 {"NumInsulations", "3"},
                 {"OuterStripAndSlit", "1"}});

  // The mappings in map order, with their scheme's ID.
  auto q = db_->CreateQuery(
      "select RefID, SRCFIELD, DESTFIELD, SRCFIELDNO, columnfilter from columnmappings "
      "order by MainID");
  q->Open();
  std::vector<std::string> rows;
  // Each row becomes its five values, each followed by "|", so the empty columnfilter of the first
  // mapping shows as "||" at the end.
  for (q->First(); !q->Eof(); q->Next()) {
    std::string row;
    for (int c = 0; c < 5; ++c) row += ValueToText(q->Value(c)) + "|";
    rows.push_back(row);
  }
  const std::string ref = std::to_string(id);
  // Both mappings point to the new scheme through RefID and keep the order in which they were
  // added to the map.
  EXPECT_EQ(rows, (std::vector<std::string>{ref + "|Article|ARTICLENO|3||",
                                            ref + "|Colour|COLOR|-1|colors_long|"}));

  // posA1, posA3 and distM take FirstDistance 11, TextGap 22 and ContinuousDistance 33, while
  // posA2, posB1 and posB2 stay 0. posB3 2 is ShiftByStrip alone, TCOMPasT2T1 16 is SideJoinOrder
  // alone, and invTxt adds 0xF00 for side 1 and 0x0F0 for the continuous text: 3840 + 240 = 4080.
  // The separators are stored with one "|" appended, so "a|" becomes "a||".
  ExpectColumns("prtoptions", "RefID = " + ref,
                {{"OptionId", "Standard"},
                 {"posA1", "11"},
                 {"posA2", "0"},
                 {"posA3", "22"},
                 {"posB1", "0"},
                 {"posB2", "0"},
                 {"posB3", "2"},  // relative to the stripping, not alternating
                 {"distM", "33"},
                 {"mulAE", "2"},
                 {"T2asT1", "0"},
                 {"AEasT1T2", "1"},
                 {"MasT1T2", "0"},
                 {"TCOMPasT2T1", "16"},  // front/rear order 2-1 only
                 {"invTxt", std::to_string(0xF00 | 0x0F0)},
                 {"sepAE", "a||"},
                 {"sepM", " |"},
                 {"checkPos", "0"},
                 {"useStdLayout", "1"}});
}

// A scheme as another program wrote it: each value read from its own column.
TEST_F(SchemesReviewTest, AStoredRowLoadsIntoTheSlotsOfItsColumns) {
  // The stored values include SeqStop 7, NumInsulations 0 and OuterStripAndSlit 5, to show how
  // values outside 0/1 or below the minimum are read.
  db_->ExecSQL(
      "insert into convertschemes (MainID, TABLENAME, TABLETYPE, TABLEINDEX, HEADERROW, "
      "LFREADNAME, LFREADPARAMS, LFPROCESSNAME, LFPROCESSPARAMS, LFWRITENAME, LFWRITEPARAMS, "
      "WFREADNAME, WFREADPARAMS, WFPROCESSNAME, WFPROCESSPARAMS, WFWRITENAME, WFWRITEPARAMS, "
      "SPLITFILTERNAME, SPLITFILTERPARAMS, WFMaterialName, WFMaterialNameParams, "
      "TreeMode, SeqStop, Multiplier, MaxSequence, NumInsulations, OuterStripAndSlit) values "
      "(70, 'Foreign', 'x', 65535, 6, 's0', 'q0', 's1', 'q1', 's2', 'q2', 's3', 'q3', 's4', "
      "'q4', 's5', 'q5', 's6', 'q6', 's7', 'q7', 2, 7, 2, 321, 0, 5)");
  db_->ExecSQL(
      "insert into columnmappings (MainID, RefID, SRCFIELD, DESTFIELD, SRCFIELDNO, columnfilter) "
      "values (1, 70, 'Src', 'CUTLENGTH', 5, 'list')");
  // posA2, posB1 and posB2 hold 99, so any option read from them would fail its check; T2asT1 and
  // MasT1T2 are 1 and AEasT1T2 is 0, the opposite of what the save test writes.
  db_->ExecSQL(
      "insert into prtoptions (MainID, RefID, OptionId, posA1, posA2, posA3, posB1, posB2, posB3, "
      "distM, mulAE, T2asT1, AEasT1T2, MasT1T2, TCOMPasT2T1, invTxt, sepAE, sepM, checkPos, "
      "useStdLayout) values (1, 70, 'Standard', 17, 99, 27, 99, 99, 0, 47, 3, 1, 0, 1, 0, 0, "
      "'x|', 'y|', 0, 0)");
  // The rows were written past the module, so it must re-read its tables before the scheme can be
  // found.
  schemes_->RefreshData();

  TFieldMap map;
  TImportList job;
  TTextLayoutOptions print;
  int32_t maxSequence = 0;
  // The name is given in capitals and still finds 'Foreign', so the lookup ignores case.
  ASSERT_TRUE(schemes_->LoadScheme("FOREIGN", map, &job, maxSequence, &print));
  EXPECT_EQ(map.HeaderRow, 6);
  // The stored 65535 is taken as the hash unchanged.
  EXPECT_EQ(map.HeaderHash, 65535);
  // Stage n must come from the n-th column pair, in the order LF read, process, write, WF read,
  // process, write, split, material.
  for (int stage = 0; stage < kFilterStageCount; ++stage) {
    SCOPED_TRACE(stage);
    EXPECT_EQ(map.FilterDef(stage).ClassName, "s" + std::to_string(stage));
    EXPECT_EQ(map.FilterDef(stage).Parameters, "q" + std::to_string(stage));
  }
  ASSERT_EQ(map.MappingCount(), 1);
  EXPECT_EQ(map.Mapping(0).SourceName, "Src");
  EXPECT_EQ(map.Mapping(0).TargetName, "CUTLENGTH");
  EXPECT_EQ(map.Mapping(0).ColumnIndex, 5);
  EXPECT_EQ(map.Mapping(0).SubstitutionList, "list");

  // TreeMode 2 comes back as job.Sequence.
  EXPECT_EQ(job.Sequence, 2);
  EXPECT_EQ(job.SequentialStop, 1);  // any value but 0 is a stop
  EXPECT_EQ(job.Multiplier, 2);
  EXPECT_EQ(job.NumInsulations, 1);  // at least one insulation
  EXPECT_TRUE(job.OuterStripAndSlit);
  EXPECT_EQ(maxSequence, 321);

  EXPECT_EQ(print.FirstDistance, 17);
  EXPECT_EQ(print.TextGap, 27);
  EXPECT_EQ(print.ContinuousDistance, 47);
  EXPECT_EQ(print.TextsPerEnd, 3);
  EXPECT_TRUE(print.Side2CopiesSide1);
  EXPECT_FALSE(print.SidesFromBoth);
  EXPECT_TRUE(print.ContinuousFromSides);
  EXPECT_FALSE(print.CheckPositions);
  EXPECT_FALSE(print.UseStdLayout);
  // Only the single appended "|" is taken off: 'x|' reads as "x".
  EXPECT_EQ(print.SepSides, "x");
  EXPECT_EQ(print.SepContinuous, "y");
  // The module also keeps the last loaded CheckPositions, UseStdLayout and MaxSequence for its
  // later callers.
  EXPECT_FALSE(schemes_->CheckPositions());
  EXPECT_FALSE(schemes_->UseStandardLayout());
  EXPECT_EQ(schemes_->MaxSequence(), 321);
}

// Only one "|" is taken off, so a separator that ends in "|" survives.
TEST_F(SchemesReviewTest, SeparatorsKeepTheirOwnBarsAndBlanks) {
  // Every separator, including an empty one and one that is only a bar, is saved under the same
  // name, so each pass overwrites the previous scheme.
  for (const char* sep : {"|", "a|", " | ", "", "%I-"}) {
    SCOPED_TRACE(std::string("[") + sep + "]");
    TFieldMap map;
    map.AddMapping("Art", "ARTICLENO", 0);
    TTextLayoutOptions print;
    print.SepSides = sep;
    // A trailing blank on the continuous separator shows that blanks at the end are kept.
    print.SepContinuous = std::string(sep) + " ";
    schemes_->SaveColumnMapAs("Sep", 1, "TExportKappa", "t", 50, nullptr, &print, map);
    // A second connection and module read the file back, so the check does not rest on what the
    // first module holds in memory.
    auto db = test::OpenConnection(dir_.str(), "hnx.sqb");
    TDBConvertSchemes other(*db);
    other.OpenModule(true);
    TTextLayoutOptions loaded;
    int32_t maxSequence = 0;
    ASSERT_TRUE(other.LoadScheme("Sep", map, nullptr, maxSequence, &loaded));
    EXPECT_EQ(loaded.SepSides, sep);
    EXPECT_EQ(loaded.SepContinuous, std::string(sep) + " ");
  }
}

// The conversion reads the job options of the current scheme, so the scheme
// just stored has to be the current one, with its own children.
TEST_F(SchemesReviewTest, TheStoredSchemeIsTheCurrentOne) {
  // Alpha gets production 2 and Beta 0; the cursor is then put back on Alpha before Gamma is
  // saved.
  SaveSimple("Alpha", 2);
  SaveSimple("Beta", 0);
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Alpha")}));
  SaveSimple("Gamma", 1);
  // Saving moves the cursor to the saved row, wherever it was before, and both child modules
  // follow it.
  EXPECT_EQ(CurrentName(), "Gamma");
  EXPECT_EQ(schemes_->ColumnMappings().ParentID(), IdOf("Gamma"));
  EXPECT_EQ(schemes_->PrintOptions().ParentID(), IdOf("Gamma"));
  TImportList job;
  // ReadJobOptions reads from the current scheme, so it must see Gamma's production 1, not Alpha's
  // 2.
  schemes_->ReadJobOptions(job);
  EXPECT_EQ(job.Sequence, 1);

  SaveSimple("beta", 2);  // an existing scheme, in another case
  // The existing row is reused and keeps its stored spelling "Beta"; its production changes from 0
  // to 2.
  EXPECT_EQ(CurrentName(), "Beta");
  EXPECT_EQ(schemes_->ColumnMappings().ParentID(), IdOf("Beta"));
  schemes_->ReadJobOptions(job);
  EXPECT_EQ(job.Sequence, 2);
}

TEST_F(SchemesReviewTest, MovingToAnotherSchemeShowsItsChildren) {
  SaveSimple("One", 1);
  SaveSimple("Two", 1);
  TRecordSet& set = schemes_->RecordSet();
  // Record order is insertion order here, so First is One and Next is Two; each move re-points
  // both child modules.
  set.First();
  EXPECT_EQ(schemes_->ColumnMappings().ParentID(), IdOf("One"));
  set.Next();
  EXPECT_EQ(schemes_->ColumnMappings().ParentID(), IdOf("Two"));
  EXPECT_EQ(schemes_->PrintOptions().ParentID(), IdOf("Two"));
  // Only Two's own single mapping is loaded, not every row of the table.
  EXPECT_EQ(schemes_->ColumnMappings().RecordSet().RecordCount(), 1);
}

TEST_F(SchemesReviewTest, RecognitionByHashCountsEveryMatchAndComparesTheFileTypeExactly) {
  // The current 32-bit hash of the header Art, Len; three schemes share it, one differs by one,
  // and Legacy carries the 16-bit value 0xFFFE.
  const int32_t hash = TRecHnxHelpers::HeaderHash(std::vector<std::string>{"Art", "Len"});
  SaveSimple("Csv one", 1, "application/csv", hash);
  SaveSimple("Other hash", 1, "application/csv", hash + 1);
  SaveSimple("Csv two", 1, "application/csv", hash);
  SaveSimple("Excel", 1, "application/excel", hash);
  // Legacy values are 0..65535; the upper half must not be read as negative.
  SaveSimple("Legacy", 1, "application/csv", 0xFFFE);
  // The current row is put on a scheme that matches none of the cases, so any cursor movement
  // during the search shows in the checks after each call.
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Other hash")}));
  const int64_t currentId = IdOf("Other hash");

  struct Case {
    const char* fileType;
    int32_t hashA;
    uint16_t hashB;
    int count;
    const char* first;
  };
  // Each case: file type filter, new hash, legacy hash, expected count and first name. With
  // "application/csv" Csv one and Csv two match; an empty type drops the filter and adds Excel;
  // the upper-case type finds nothing. A legacy hash equal to the low 16 bits of Excel's hash does
  // not match it, while 0xFFFE finds Legacy whether passed as legacy or as new hash.
  const Case cases[] = {
      {"application/csv", hash, 1, 2, "Csv one"},
      {"", hash, 1, 3, "Csv one"},
      {"APPLICATION/CSV", hash, 1, 0, ""},  // the type is compared with its case
      {"application/excel", 5, static_cast<uint16_t>(hash & 0xFFFF), 0, ""},
      {"application/csv", 5, 0xFFFE, 1, "Legacy"},
      {"", 0xFFFE, 7, 1, "Legacy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileType) + " " + std::to_string(c.count));
    test::LogCapture log;
    std::string first;
    // The result is the number of matches, and first receives the name of the first match in
    // record order; with no match it stays empty.
    EXPECT_EQ(schemes_->DetectHeaderByHash(c.hashA, c.hashB, first, c.fileType), c.count);
    EXPECT_EQ(first, c.first);
    EXPECT_TRUE(log.Contains("DetectHeaderByHash, Result = " + std::to_string(c.count)));
    // The walk leaves the current scheme and its children where they were.
    EXPECT_EQ(schemes_->RecordSet().FieldByName("MainID").AsInteger(), currentId);
    EXPECT_EQ(schemes_->ColumnMappings().ParentID(), currentId);
  }
}

TEST_F(SchemesReviewTest, SchemeNamesInRecordOrder) {
  // A stale entry shows that the list is cleared even when no scheme exists.
  std::vector<std::string> names{"stale"};
  schemes_->GetAllSchemeNames(names);
  EXPECT_TRUE(names.empty());
  SaveSimple("Zulu", 1);
  SaveSimple("Alpha", 1);
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Zulu")}));
  schemes_->GetAllSchemeNames(names);
  // Names come in record order, not sorted, and listing them leaves the cursor on Zulu.
  EXPECT_EQ(names, (std::vector<std::string>{"Zulu", "Alpha"}));
  EXPECT_EQ(CurrentName(), "Zulu");
}

// The name column holds 50 characters: a longer name is stored cut and the
// same long name finds that scheme again instead of adding another.
TEST_F(SchemesReviewTest, ALongNameIsTheSameSchemeEveryTime) {
  // Sixty characters, ten more than the name column holds.
  const std::string name(60, 'N');
  SaveSimple(name, 1);
  SaveSimple(name, 2);
  // The second save finds the row stored under the first 50 characters instead of adding a new
  // one.
  EXPECT_EQ(QueryInt(*db_, "select count(*) from convertschemes"), 1);
  EXPECT_EQ(QueryInt(*db_, "select length(TABLENAME) from convertschemes"), 50);
  TFieldMap map;
  TImportList job;
  int32_t maxSequence = 0;
  // Loading by the full 60 characters finds the cut name and the production 2 of the second save.
  ASSERT_TRUE(schemes_->LoadScheme(name, map, &job, maxSequence, nullptr));
  EXPECT_EQ(job.Sequence, 2);
}

TEST_F(SchemesReviewTest, TheMappingModuleWorksOnTheRowsOfOneScheme) {
  SaveSimple("First", 1);
  SaveSimple("Second", 1);
  const int64_t first = IdOf("First");
  const int64_t second = IdOf("Second");
  // A separate mapping module on the same connection, not the one inside schemes_; its AutoApply
  // starts false, so changes wait until they are applied.
  TDBColumnmapping mappings(*db_);
  EXPECT_FALSE(mappings.AutoApply);
  // Opening for a scheme loads only the rows whose RefID is that scheme's ID.
  mappings.OpenForScheme(first);
  EXPECT_EQ(mappings.ParentID(), first);
  ASSERT_EQ(mappings.RecordSet().RecordCount(), 1);
  EXPECT_EQ(mappings.RecordSet().FieldByName("RefID").AsInteger(), first);

  // Moved to another scheme: pending until the scheme saves.
  mappings.AssignParent(second);
  // AssignParent rewrites RefID in the loaded row and counts as one pending change; the table
  // still holds only Second's own mapping under that ID.
  EXPECT_EQ(mappings.ParentID(), second);
  EXPECT_EQ(mappings.RecordSet().FieldByName("RefID").AsInteger(), second);
  EXPECT_EQ(mappings.ChangeCount(), 1);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from columnmappings where RefID = " +
                               std::to_string(second)),
            1);
  // Dropping the pending move keeps First's row stored for the delete below.
  mappings.CancelChanges();

  // DeleteAll writes every delete at once.
  mappings.OpenForScheme(first);
  // AutoApply stays false through DeleteAll, no change is left pending, and of the two mappings
  // only Second's remains.
  mappings.DeleteAll();
  EXPECT_FALSE(mappings.AutoApply);
  EXPECT_EQ(mappings.ChangeCount(), 0);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from columnmappings where RefID = " +
                               std::to_string(first)),
            0);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from columnmappings"), 1);
}

}  // namespace
}  // namespace hnx

/*
 * Tests that converter schemes saved through TDBConvertSchemes load back unchanged, are found by
 * name or header hash, and that every failure leaves the tables as they were. A scheme is written
 * by SaveColumnMapAs from a TFieldMap, an optional TImportList and optional TTextLayoutOptions
 * into convertschemes, with child rows in columnmappings and prtoptions, and is read back by
 * LoadScheme. kSchemes holds the data sets: Fill and FillJob turn one into the objects to save,
 * and ExpectSameMap compares a loaded map field by field. DumpSchemeTables snapshots every row so
 * a failed save, delete or post can be compared with the state before it; faults are injected with
 * SQLite triggers that abort one statement.
 */
#include "settings/db_convertschemes.h"

#include <gtest/gtest.h>

#include <array>

#include "exporters/textlayout_options.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "model/importwrapper.h"
#include "model/model_test_support.h"
#include "model/rec_hnxhelpers.h"
#include "settings/db_columnmapping.h"
#include "settings/db_printoptions.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

// Every row of the scheme tables and the sequence table, as text: two dumps
// are equal exactly when the tables hold the same rows. The counter of the
// scheme IDs can be left out: a new scheme takes its ID when it is inserted.
std::string DumpSchemeTables(TDBSQLiteConnection& db, bool withSchemeCounter = true) {
  std::string dump;
  for (const char* table : {"convertschemes", "columnmappings", "prtoptions", "sequenznummern"}) {
    // Without the counter, the sequenznummern row for convertschemes is left out, since a new
    // scheme takes an ID even when its save is rolled back.
    const std::string where = !withSchemeCounter && std::string(table) == "sequenznummern"
                                  ? " where TableName <> 'convertschemes'"
                                  : "";
    // Ordering by the first two columns makes the dump independent of the order in which rows were
    // written.
    auto q = db.CreateQuery(std::string("select * from ") + table + where + " order by 1, 2");
    q->Open();
    dump += std::string("[") + table + "]\n";
    for (q->First(); !q->Eof(); q->Next()) {
      // Every value is followed by "|", so neighbouring values, empty ones included, cannot run
      // together.
      for (int c = 0; c < q->FieldCount(); ++c) dump += ValueToText(q->Value(c)) + "|";
      dump += "\n";
    }
  }
  return dump;
}

// One scheme to save: mappings are strings with the column index parsed by stoi, and a filter
// stage whose class name is null keeps the map's default.
struct TSchemeCase {
  const char* title;
  int32_t headerRow;
  std::vector<std::vector<std::string>> mappings;  // source, target, column, list
  std::array<std::pair<const char*, const char*>, kFilterStageCount> filters;
  // production goes to job.Sequence and is stored as TreeMode; maxSequence is passed to the save
  // apart from the job.
  int production, sequenceStop, multiplier, insulations;
  bool stripAndSlit;
  int32_t maxSequence;
  TTextLayoutOptions print;
};

// TextsPerEnd 3 is the highest count read back unchanged; CheckPositions and UseStdLayout are
// false, the opposite of the defaults.
TTextLayoutOptions EveryPrintFlag() {
  TTextLayoutOptions o;
  o.TextsPerEnd = 3;
  o.FirstDistance = 15;
  o.TextGap = 25;
  o.ContinuousDistance = 80;
  o.ContinuousFromSides = o.SidesFromBoth = o.JoinOrder = o.SideJoinOrder = true;
  o.SepContinuous = "  ";  // trailing blanks survive
  o.SepSides = "-%I-";
  o.InvertSide1 = o.InvertSide2 = o.InvertContinuous = true;
  o.Side2CopiesSide1 = true;
  o.CheckPositions = false;
  o.UseStdLayout = false;
  o.MiddleTextFlag = o.ShiftByStrip = true;
  return o;
}

// Starts from the defaults and changes only a few options, so the default values are stored and
// read back too.
TTextLayoutOptions SomePrintFlags() {
  TTextLayoutOptions o;
  o.SetPrintOptionDefaults();
  o.TextsPerEnd = 2;
  o.InvertSide2 = true;
  o.SideJoinOrder = true;
  o.ShiftByStrip = true;
  o.SepSides = "/";
  return o;
}

// The first case fills every stage and has a mapping with index -1 and substitution lists; the
// second has one mapping, no filters and zero production, stop and multiplier.
const TSchemeCase kSchemes[] = {
    {"every value set",
     3,
     {{"Article", "ARTICLENO", "0", ""},
      {"Length", "CUTLENGTH", "4", ""},
      {"Colour", "COLOR", "2", "colors_long"},
      {"Contact A", "CONTACTLEFT", "-1", "contacts"}},
     {{{"TFiltA", "a=1"},
       {"TFiltB", "b"},
       {"TFiltC", ""},
       {"TWireA", "x;y"},
       {"TWireB", "p"},
       {"TWireC", "q"},
       {"TSplitByMaterial", "s=1"},
       {"TMaterialRules", "WT_CS"}}},
     2,
     1,
     2,
     3,
     true,
     999,
     EveryPrintFlag()},
    {"single wire, no filters",
     0,
     {{"Pos", "ARTICLENO", "1", ""}},
     {},
     0,
     0,
     0,
     1,
     false,
     1,
     SomePrintFlags()},
};

TFieldMap& Fill(TFieldMap& map, const TSchemeCase& c) {
  // Clearing first lets the same map be filled again; the hash is taken from the title, so each
  // case stores a different TABLEINDEX.
  map.Clear();
  map.HeaderRow = c.headerRow;
  map.HeaderHash = TRecHnxHelpers::HeaderHash(std::vector<std::string>{c.title});
  for (const auto& m : c.mappings) map.AddMapping(m[0], m[1], std::stoi(m[2]), m[3]);
  for (int stage = 0; stage < kFilterStageCount; ++stage) {
    if (!c.filters[stage].first) continue;
    map.FilterDef(stage).ClassName = c.filters[stage].first;
    map.FilterDef(stage).Parameters = c.filters[stage].second;
  }
  return map;
}

void FillJob(TImportList& list, const TSchemeCase& c) {
  list.Sequence = c.production;
  list.SequentialStop = c.sequenceStop;
  // The cast narrows the multiplier to eight bits.
  list.Multiplier = static_cast<uint8_t>(c.multiplier);
  list.NumInsulations = c.insulations;
  list.OuterStripAndSlit = c.stripAndSlit;
}

// Compares the header values, each mapping in order and every filter stage; SchemeName is compared
// with the expected name, not with the saved map's.
void ExpectSameMap(const TFieldMap& loaded, const TFieldMap& saved, const std::string& name) {
  EXPECT_EQ(loaded.SchemeName, name);
  EXPECT_EQ(loaded.HeaderRow, saved.HeaderRow);
  EXPECT_EQ(loaded.HeaderHash, saved.HeaderHash);
  // Stops before indexing past the shorter mapping list.
  ASSERT_EQ(loaded.MappingCount(), saved.MappingCount());
  for (int i = 0; i < saved.MappingCount(); ++i) {
    SCOPED_TRACE("mapping " + std::to_string(i));
    EXPECT_EQ(loaded.Mapping(i).SourceName, saved.Mapping(i).SourceName);
    EXPECT_EQ(loaded.Mapping(i).TargetName, saved.Mapping(i).TargetName);
    EXPECT_EQ(loaded.Mapping(i).ColumnIndex, saved.Mapping(i).ColumnIndex);
    EXPECT_EQ(loaded.Mapping(i).SubstitutionList, saved.Mapping(i).SubstitutionList);
  }
  for (int stage = 0; stage < kFilterStageCount; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    EXPECT_EQ(loaded.FilterDef(stage).ClassName, saved.FilterDef(stage).ClassName);
    EXPECT_EQ(loaded.FilterDef(stage).Parameters, saved.FilterDef(stage).Parameters);
  }
}

class SchemesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    schemes_ = std::make_unique<TDBConvertSchemes>(*db_);
    schemes_->OpenModule(true);
  }
  // The display hook of the shared error system is set by one test and must not carry over into
  // the next.
  void TearDown() override { ErrorSystem().OnDisplay = nullptr; }

  // Every scheme is saved with column count 7 and export type TExportKappa, which the round-trip
  // test reads back from the current row.
  void Save(const std::string& name, const TSchemeCase& c,
            const std::string& fileType = "test/table") {
    TFieldMap map;
    TImportList job;
    FillJob(job, c);
    schemes_->SaveColumnMapAs(name, 7, "TExportKappa", fileType, c.maxSequence, &job, &c.print,
                              Fill(map, c));
  }
  // A scheme as an older program stored it: the legacy hash and no print options.
  void InsertOldScheme(int id, const std::string& name, int64_t tableIndex) {
    // Header row 1 and MaxSequence 50 are fixed, and no prtoptions row is written.
    db_->ExecParams(
        "insert into convertschemes (MainID, TABLENAME, TABLEINDEX, TABLETYPE, HEADERROW, "
        "MaxSequence) "
        "values (?, ?, ?, 'test/table', 1, 50)",
        {int64_t{id}, name, tableIndex});
    db_->ExecParams(
        "insert into columnmappings (MainID, RefID, SRCFIELD, DESTFIELD, SRCFIELDNO) "
        "values (?, ?, 'Art', 'ARTICLENO', 0)",
        {int64_t{id}, int64_t{id}});
    // The rows bypass the module, so it re-reads them.
    schemes_->RefreshData();
  }
  int64_t Count(const std::string& table, const std::string& where = "1 = 1") {
    return QueryInt(*db_, "select count(*) from " + table + " where " + where);
  }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBConvertSchemes> schemes_;
};

TEST_F(SchemesTest, AStoredSchemeLoadsBackAsTheSameFieldMap) {
  // Both cases are saved, then the first connection and module are destroyed so nothing is read
  // from their memory.
  for (const TSchemeCase& c : kSchemes) Save(c.title, c);
  // A second program run: a new connection and module on the same file.
  db_.reset();
  schemes_.reset();
  auto db = test::OpenConnection(dir_.str(), "hnx.sqb");
  TDBConvertSchemes schemes(*db);
  schemes.OpenModule(true);
  for (const TSchemeCase& c : kSchemes) {
    SCOPED_TRACE(c.title);
    TFieldMap saved, loaded;
    Fill(saved, c);
    // A leftover mapping in the target map must be replaced by the load, not kept.
    loaded.AddMapping("left over", "ARTICLENO");
    TImportList job;
    TTextLayoutOptions print;
    int32_t maxSequence = 0;
    ASSERT_TRUE(
        schemes.LoadScheme(std::string("  ") + c.title + " ", loaded, &job, maxSequence, &print));
    ExpectSameMap(loaded, saved, c.title);
    EXPECT_EQ(job.Sequence, c.production);
    EXPECT_EQ(job.SequentialStop, c.sequenceStop);
    EXPECT_EQ(job.Multiplier, c.multiplier);
    EXPECT_EQ(job.NumInsulations, c.insulations);
    EXPECT_EQ(job.OuterStripAndSlit, c.stripAndSlit);
    EXPECT_EQ(maxSequence, c.maxSequence);
    EXPECT_EQ(print, c.print);
    EXPECT_EQ(schemes.CheckPositions(), c.print.CheckPositions);
    EXPECT_EQ(schemes.UseStandardLayout(), c.print.UseStdLayout);
    // COLUMNCOUNT and EXPORTTYPE are not part of the map; they are read from the row the load
    // leaves current.
    EXPECT_EQ(schemes.RecordSet().FieldByName("COLUMNCOUNT").AsInteger(), 7);
    EXPECT_EQ(schemes.RecordSet().FieldByName("EXPORTTYPE").AsString(), "TExportKappa");
  }
  std::vector<std::string> names;
  schemes.GetAllSchemeNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{kSchemes[0].title, kSchemes[1].title}));
  // The separator is stored with its end mark, so the blanks survive.
  auto q = db->CreateQuery("select sepM from prtoptions where sepM like ' %'");
  q->Open();
  // The two blanks of the first case's SepContinuous plus the appended bar.
  EXPECT_EQ(std::get<std::string>(q->Value(0)), "  |");
}

TEST_F(SchemesTest, StoringAgainReplacesTheSchemeAndAllItsMappings) {
  Save("Wires", kSchemes[0]);
  Save("Other", kSchemes[1]);
  const int64_t id = QueryInt(*db_, "select MainID from convertschemes where TABLENAME = 'Wires'");
  // Lowest mapping ID of Wires before it is saved again.
  const int64_t oldMin =
      QueryInt(*db_, "select min(MainID) from columnmappings where RefID = " + std::to_string(id));
  // A name differing only in case (and blanks) is the same scheme.
  Save(" WIRES", kSchemes[1]);
  // Still two schemes: the padded upper-case name reused the Wires row.
  EXPECT_EQ(Count("convertschemes"), 2);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(id)), 1);
  // The new mapping has a higher MainID than every old one, so old mappings are deleted and new
  // ones inserted rather than rewritten in place.
  EXPECT_GT(
      QueryInt(*db_, "select min(MainID) from columnmappings where RefID = " + std::to_string(id)),
      oldMin);
  EXPECT_EQ(Count("prtoptions", "RefID = " + std::to_string(id)), 1);
  EXPECT_EQ(Count("columnmappings"), 2);  // the other scheme's row is untouched
  TFieldMap loaded;
  int32_t maxSequence = 0;
  ASSERT_TRUE(schemes_->LoadScheme("wires", loaded, nullptr, maxSequence, nullptr));
  EXPECT_EQ(loaded.SchemeName, "Wires");  // the stored name stays
  EXPECT_EQ(loaded.MappingCount(), 1);
  // maxSequence 1 is the value of the second case, so the overwrite replaced it as well.
  EXPECT_EQ(maxSequence, 1);
}

TEST_F(SchemesTest, AFileIsRecognisedByItsHeaderHash) {
  test::TTableDouble plugin("list.xls");
  // Row 2 holds the header Art, Len, below a title line and an empty line.
  plugin.rows = {{"Job 4711"}, {"", ""}, {"Art", "Len"}, {"A1", "100"}};
  ASSERT_TRUE(plugin.EnsureOpen());
  const std::vector<std::string> header = {"Art", "Len"};
  // Stored by this program: the current hash of row 2, through the map.
  TFieldMap map;
  plugin.SetHeaderRow(2);
  // UpdateHeaderHash takes the hash from the plug-in's current header row, which is why row 2 is
  // set first.
  UpdateHeaderHash(map, plugin);
  map.HeaderRow = 2;
  map.AddMapping("Art", "ARTICLENO", 0);
  schemes_->SaveColumnMapAs("Current", 2, "TExportKappa", plugin.GetFormat(), 50, nullptr, nullptr,
                            map);
  // With the header row reset, FindSchemeByHeader has to locate row 2 by itself.
  plugin.SetHeaderRow(0);
  TSchemeMatch match = FindSchemeByHeader(plugin, *schemes_);
  EXPECT_EQ(match.HeaderRow, 2);
  EXPECT_EQ(match.SchemeName, "Current");

  // The same file type filter keeps schemes of another type out.
  schemes_->RecordSet().First();
  schemes_->RecordSet().Edit();
  // A different stored file type makes the only scheme unfit for this file: HeaderRow -1 means no
  // match.
  schemes_->RecordSet().FieldByName("TABLETYPE").SetAsString("application/excel-csv");
  schemes_->RecordSet().Post();
  EXPECT_EQ(FindSchemeByHeader(plugin, *schemes_).HeaderRow, -1);

  // An older scheme carries the legacy hash.
  InsertOldScheme(900, "Legacy", TRecHnxHelpers::LegacyHeaderHash(header));
  // The legacy hash of the same header finds the older scheme through its TABLEINDEX.
  match = FindSchemeByHeader(plugin, *schemes_);
  EXPECT_EQ(match.HeaderRow, 2);
  EXPECT_EQ(match.SchemeName, "Legacy");
  std::string first;
  // With no type filter both schemes match, one by the new and one by the legacy hash, and Current
  // comes first in record order.
  EXPECT_EQ(schemes_->DetectHeaderByHash(TRecHnxHelpers::HeaderHash(header),
                                         TRecHnxHelpers::LegacyHeaderHash(header), first, ""),
            2);
  EXPECT_EQ(first, "Current");

  // Loading the recognised scheme by the plug-in gives its header row and mappings.
  std::string name;
  int32_t headerRow = -1;
  TFieldMap loaded;
  // The plug-in-level LoadScheme recognises the file and fills name, header row and map in one
  // call; Legacy is the only scheme left with a matching type.
  hnx::LoadScheme(plugin, *schemes_, name, headerRow, nullptr, nullptr, loaded);
  EXPECT_EQ(name, "Legacy");
  EXPECT_EQ(headerRow, 2);
  ASSERT_EQ(loaded.MappingCount(), 1);
  EXPECT_EQ(loaded.Mapping(0).TargetName, "ARTICLENO");
}

TEST_F(SchemesTest, AnUnknownSchemeLeavesTheMapAndAsksForHarnessProduction) {
  Save("Known", kSchemes[1]);
  test::LogCapture log;
  TFieldMap map;
  map.AddMapping("Keep", "ARTICLENO");
  TImportList job;
  job.Sequence = 0;
  TTextLayoutOptions print;
  int32_t maxSequence = 12;
  // Both an unknown name and a name of blanks only are rejected.
  EXPECT_FALSE(schemes_->LoadScheme("Unknown", map, &job, maxSequence, &print));
  EXPECT_FALSE(schemes_->LoadScheme("   ", map, &job, maxSequence, &print));
  // The map and maxSequence keep their values, but job.Sequence is set to 1 although nothing was
  // found.
  EXPECT_EQ(map.MappingCount(), 1);
  EXPECT_EQ(job.Sequence, 1);
  EXPECT_EQ(maxSequence, 12);
  // The failure is logged under number 3420 rather than thrown.
  EXPECT_TRUE(log.Contains("#3420 - Konverterschema nicht in der Datenbank gefunden"));
}

TEST_F(SchemesTest, ASchemeWithoutPrintOptionsGivesTheDefaults) {
  // The older row has no prtoptions row at all.
  InsertOldScheme(900, "Old", 1);
  TTextLayoutOptions print, expected;
  expected.SetPrintOptionDefaults();
  TFieldMap map;
  int32_t maxSequence = 0;
  ASSERT_TRUE(schemes_->LoadScheme("Old", map, nullptr, maxSequence, &print));
  EXPECT_EQ(print, expected);
  // The defaults by value: distances 20, 30 and 40, with both checks switched on.
  EXPECT_EQ(print.FirstDistance, 20);
  EXPECT_EQ(print.TextGap, 30);
  EXPECT_EQ(print.ContinuousDistance, 40);
  EXPECT_TRUE(print.CheckPositions);
  EXPECT_TRUE(print.UseStdLayout);
}

TEST_F(SchemesTest, StoredPrintOptionBitsReadAsTheLayoutOptions) {
  struct Case {
    const char* title;
    int64_t invTxt, mulAE, posB3, order;
    bool side1, side2, continuous;
    int texts;
    bool middle, shift, join, sideJoin;
  };
  // invTxt 0xF00, 0x00F and 0x0F0 invert side 1, side 2 and the continuous text; mulAE 0 reads as
  // one text per end and 5 as three; posB3 bit 1 is MiddleTextFlag and bit 2 ShiftByStrip;
  // TCOMPasT2T1 bit 1 is JoinOrder and 16 SideJoinOrder.
  const Case cases[] = {
      {"continuous rotated only", 0x0F0, 1, 0, 0, false, false, true, 1, false, false, false,
       false},
      {"end text rotated only", 0x00F, 2, 1, 1, false, true, false, 2, true, false, true, false},
      {"start text rotated, count 0 read as 1", 0xF00, 0, 2, 16, true, false, false, 1, false, true,
       false, true},
      {"all rotated, count above 3 read as 3", 0xFFF, 5, 3, 17, true, true, true, 3, true, true,
       true, true},
  };
  InsertOldScheme(900, "Bits", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The scheme must have a single print row, so the previous case's row is removed first.
    db_->ExecSQL("delete from prtoptions");
    db_->ExecParams(
        "insert into prtoptions (MainID, RefID, OptionId, invTxt, mulAE, posB3, TCOMPasT2T1, "
        "sepAE, sepM) "
        "values (1, 900, 'Standard', ?, ?, ?, ?, 'a|', '|')",
        {c.invTxt, c.mulAE, c.posB3, c.order});
    TFieldMap map;
    TTextLayoutOptions print;
    int32_t maxSequence = 0;
    ASSERT_TRUE(schemes_->LoadScheme("Bits", map, nullptr, maxSequence, &print));
    EXPECT_EQ(print.InvertSide1, c.side1);
    EXPECT_EQ(print.InvertSide2, c.side2);
    EXPECT_EQ(print.InvertContinuous, c.continuous);
    EXPECT_EQ(print.TextsPerEnd, c.texts);
    EXPECT_EQ(print.MiddleTextFlag, c.middle);
    EXPECT_EQ(print.ShiftByStrip, c.shift);
    EXPECT_EQ(print.JoinOrder, c.join);
    EXPECT_EQ(print.SideJoinOrder, c.sideJoin);
    // 'a|' and '|' each lose their one end bar.
    EXPECT_EQ(print.SepSides, "a");
    EXPECT_EQ(print.SepContinuous, "");
  }
}

TEST_F(SchemesTest, DeletingASchemeRemovesItsMappingsAndPrintOptions) {
  Save("Gone", kSchemes[0]);
  Save("Kept", kSchemes[1]);
  const int64_t gone = QueryInt(*db_, "select MainID from convertschemes where TABLENAME = 'Gone'");
  const int64_t kept = QueryInt(*db_, "select MainID from convertschemes where TABLENAME = 'Kept'");
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Gone")}));
  // Deleting the scheme row also removes its mappings and print options, and is written at once.
  schemes_->RecordSet().Delete();
  EXPECT_EQ(Count("convertschemes"), 1);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(gone)), 0);
  EXPECT_EQ(Count("prtoptions", "RefID = " + std::to_string(gone)), 0);
  // No child row anywhere is left without its scheme.
  EXPECT_EQ(Count("columnmappings", "RefID not in (select MainID from convertschemes)"), 0);
  EXPECT_EQ(Count("prtoptions", "RefID not in (select MainID from convertschemes)"), 0);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(kept)), 1);
  // The children follow the scheme that is current now.
  EXPECT_EQ(schemes_->ColumnMappings().ParentID(), kept);
  EXPECT_EQ(schemes_->ColumnMappings().RecordSet().RecordCount(), 1);
  // The last scheme goes as well.
  schemes_->RecordSet().Delete();
  // With the last scheme gone all three tables are empty and nothing stays pending.
  EXPECT_EQ(Count("convertschemes") + Count("columnmappings") + Count("prtoptions"), 0);
  EXPECT_EQ(schemes_->ChangeCount(), 0);
}

// A trigger that refuses one statement makes the save fail at that point.
struct TFailureCase {
  const char* title;
  bool existingScheme;  // overwrite the stored scheme, else store a new one
  // SQL of a trigger that aborts one kind of statement; each case drops it again afterwards.
  const char* trigger;
};

// The titles give the write order, print options first and the scheme row last; a failure at any
// of these points must undo every earlier step.
const TFailureCase kSaveFailures[] = {
    {"the scheme row, written last", false,
     "create trigger fail before insert on convertschemes begin select raise(abort, 'injected'); "
     "end"},
    {"the scheme row of an existing scheme", true,
     "create trigger fail before update on convertschemes begin select raise(abort, 'injected'); "
     "end"},
    {"the 40th new mapping", false,
     "create trigger fail before insert on columnmappings when new.SRCFIELD = 'Column 39' "
     "begin select raise(abort, 'injected'); end"},
    {"removing an old mapping", true,
     "create trigger fail before delete on columnmappings begin select raise(abort, 'injected'); "
     "end"},
    {"the print options, written first", true,
     "create trigger fail before update on prtoptions begin select raise(abort, 'injected'); end"},
};

TEST_F(SchemesTest, AFailureWhileSavingLeavesTheDatabaseAsItWas) {
  // Existing is later addressed as "existing", which the case-insensitive lookup treats as the
  // same scheme.
  Save("Existing", kSchemes[0]);
  // Sixty mappings: more than a child's batch size, so nothing may be saved half-way.
  TFieldMap big;
  Fill(big, kSchemes[0]);
  // Columns 0 to 59 follow the four mappings of the case, 64 in all; the trigger on 'Column 39'
  // hits in the middle of them.
  for (int i = 0; i < 60; ++i) big.AddMapping("Column " + std::to_string(i), "CUTLENGTH", i);
  TImportList job;
  const TTextLayoutOptions print = SomePrintFlags();
  for (const TFailureCase& c : kSaveFailures) {
    SCOPED_TRACE(c.title);
    db_->ExecSQL(c.trigger);
    // Snapshot without the ID counter, which a new scheme advances even when its save fails.
    const std::string before = DumpSchemeTables(*db_, false);
    const int64_t schemeIds =
        QueryInt(*db_, "select NextID from sequenznummern where TableName = 'convertschemes'");
    const std::string name = c.existingScheme ? "existing" : "New one";
    try {
      schemes_->SaveColumnMapAs(name, 60, "TExportKappa", "test/table", 50, &job, &print, big);
      FAIL() << "no exception";
    } catch (const EIAppError& e) {
      // The trigger's abort reaches the caller as EIAppError 1000 with the trigger's text in its
      // message.
      EXPECT_EQ(e.ErrorNumber(), 1000);
      EXPECT_NE(std::string(e.what()).find("injected"), std::string::npos) << e.what();
    }
    EXPECT_EQ(DumpSchemeTables(*db_, false), before);
    // A new scheme uses up one ID though its row is rolled back; an overwrite takes none.
    EXPECT_EQ(
        QueryInt(*db_, "select NextID from sequenznummern where TableName = 'convertschemes'"),
        schemeIds + (c.existingScheme ? 0 : 1));
    // Both the connection's own flag and SQLite's state show no open transaction.
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_FALSE(db_->SQLiteInTransaction());
    // Nothing half-stored stays pending in the modules.
    EXPECT_EQ(schemes_->ChangeCount(), 0);
    EXPECT_EQ(schemes_->ColumnMappings().ChangeCount(), 0);
    EXPECT_EQ(schemes_->PrintOptions().ChangeCount(), 0);
    db_->ExecSQL("drop trigger fail");
  }
  // Without the fault the same save goes through.
  schemes_->SaveColumnMapAs("existing", 60, "TExportKappa", "test/table", 50, &job, &print, big);
  const int64_t id =
      QueryInt(*db_, "select MainID from convertschemes where TABLENAME = 'Existing'");
  // All 64 mappings are stored under the existing scheme.
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(id)), big.MappingCount());
}

TEST_F(SchemesTest, AFailingDeleteLeavesTheDatabaseAsItWas) {
  Save("Stays", kSchemes[0]);
  db_->ExecSQL(
      "create trigger fail before delete on convertschemes begin select raise(abort, 'injected'); "
      "end");
  const std::string before = DumpSchemeTables(*db_);
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Stays")}));
  // The delete fails with EIAppError and the dump, counter included, is unchanged.
  EXPECT_THROW(schemes_->RecordSet().Delete(), EIAppError);
  EXPECT_EQ(DumpSchemeTables(*db_), before);
  EXPECT_FALSE(db_->InTransaction());
  // The delete stays pending, so it can be cancelled or saved again.
  schemes_->CancelChanges();
  db_->ExecSQL("drop trigger fail");
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Stays")}));
  // With the trigger gone the same delete succeeds and takes the children with it.
  schemes_->RecordSet().Delete();
  EXPECT_EQ(Count("convertschemes") + Count("columnmappings") + Count("prtoptions"), 0);
}

TEST_F(SchemesTest, TwoChangedSchemesAreRefusedBeforeAnythingIsWritten) {
  Save("One", kSchemes[1]);
  Save("Two", kSchemes[1]);
  const std::string before = DumpSchemeTables(*db_);
  // With AutoApply off, each Post only records a pending change.
  schemes_->AutoApply = false;
  TRecordSet& set = schemes_->RecordSet();
  for (set.First(); !set.Eof(); set.Next()) {
    set.Edit();
    set.FieldByName("COLUMNCOUNT").SetAsInteger(99);
    set.Post();
  }
  try {
    // Two changed schemes are refused as a whole before any statement runs.
    schemes_->SaveChanges(true);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Zu viele ge\xE4nderte Druckschemata");
  }
  EXPECT_EQ(DumpSchemeTables(*db_), before);
}

TEST_F(SchemesTest, ANameAnotherSchemeHasIsReportedAsIndexViolation) {
  Save("First", kSchemes[1]);
  Save("Second", kSchemes[1]);
  std::string shown;
  // The error text is taken from the display hook instead of being shown.
  ErrorSystem().OnDisplay = [&](const std::string& text, THnxMessageLevel) {
    shown = text;
    return mrOk;
  };
  const std::string before = DumpSchemeTables(*db_);
  ASSERT_TRUE(schemes_->RecordSet().Locate("TABLENAME", {std::string("Second")}));
  schemes_->RecordSet().Edit();
  // Trimmed and compared without case, "FIRST " is the name of the other scheme.
  schemes_->RecordSet().FieldByName("TABLENAME").SetAsString("FIRST ");
  // Post shows the message, then throws SilentAbort; the tables are left as they were.
  EXPECT_THROW(schemes_->RecordSet().Post(), SilentAbort);
  EXPECT_NE(shown.find("Index violation: Presumably the name of a scheme is not unique."),
            std::string::npos)
      << shown;
  EXPECT_EQ(DumpSchemeTables(*db_), before);
}

TEST_F(SchemesTest, ASchemeWithoutANameIsRefused) {
  Save("Stored", kSchemes[1]);
  const std::string before = DumpSchemeTables(*db_, false);
  try {
    // A name of blanks only is empty once trimmed.
    Save("   ", kSchemes[0]);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Scheme name' must have a value");
  }
  EXPECT_EQ(DumpSchemeTables(*db_, false), before);
  EXPECT_EQ(schemes_->ChangeCount(), 0);
}

TEST_F(SchemesTest, ANewSchemeHasItsIdBeforeItIsSaved) {
  const int64_t next =
      QueryInt(*db_, "select NextID from sequenznummern where TableName = 'convertschemes'");
  schemes_->AutoApply = false;
  schemes_->Append();
  // Append takes the next number at once: NextID plus 1, with MaxSequence defaulting to 50.
  EXPECT_EQ(schemes_->RecordSet().FieldByName("MainID").AsInteger(), next + 1);
  EXPECT_EQ(schemes_->RecordSet().FieldByName("MaxSequence").AsInteger(), 50);
  schemes_->RecordSet().Cancel();
  // A row inserted without an ID is refused.
  schemes_->Append();
  // An ID of -1 is refused by SaveChanges and nothing reaches the table.
  schemes_->RecordSet().FieldByName("MainID").SetAsInteger(-1);
  schemes_->RecordSet().FieldByName("TABLENAME").SetAsString("No id");
  schemes_->RecordSet().Post();
  EXPECT_THROW(schemes_->SaveChanges(true), std::runtime_error);
  EXPECT_EQ(Count("convertschemes"), 0);
}

}  // namespace
}  // namespace hnx

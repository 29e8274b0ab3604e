/*
 * Each test builds TDBItems modules on a fresh database whose items table has a CHECK that rejects
 * the name 'bad'. The tests drive the modules through Append, Post and SaveChanges and check the
 * file with direct SQL and the items row of the ID sequence. With AutoApply off, posted rows wait
 * in the cache until a save, which reserves one consecutive block of IDs for all new rows. With it
 * left on, each Post writes at once, which two modules sharing one connection use to show how
 * their updates meet. The remaining tests pin down sorting, text export, string-list copying,
 * local files and what the bare base refuses.
 */
#include "settings/db_abstract.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/hnx_exceptions.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

// A module over a small table of our own; "bad" names break a CHECK constraint
// so a save can be made to fail on a chosen row.
class TDBItems : public TDBAbstractSimple {
 public:
  // Name's DisplayLabel is what the header line of AllFieldsToText shows for it.
  explicit TDBItems(TDBSQLiteConnection& c) : TDBAbstractSimple(c) {
    Provider().QueryText = "select * from items;";
    TFieldDef id, name, qty;
    id.Name = "ItemID";
    id.DataType = ftInteger;
    name.Name = "Name";
    name.Size = 100;
    name.DisplayLabel = "Item name";
    qty.Name = "Qty";
    qty.DataType = ftInteger;
    SetFields({id, name, qty});
  }
  std::string GetBaseTable4ID() const override { return "items"; }
  std::string GetFieldName4ID() const override { return "ItemID"; }
};

// Only creates the table; each test builds and opens its own modules, some with AutoApply off.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    db_->ExecSQL(
        "create table items (ItemID int, Name varchar (50) check (Name <> 'bad'), Qty int)");
    db_->SetTableStructureVersion("items", 1000);
  }
  void AddItem(TDBAbstract& m, const std::string& name, int qty) {
    m.Append();
    m.RecordSet().FieldByName("Name").SetAsString(name);
    m.RecordSet().FieldByName("Qty").SetAsInteger(qty);
    m.RecordSet().Post();
  }
  int64_t NextId() {
    return QueryInt(*db_, "select NextID from sequenznummern where TableName = 'items'");
  }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
};

// Three posted inserts all hold the placeholder ID -1. The single save reserves 1001 to 1003 as
// one block and hands them out in append order.
TEST_F(ModuleTest, OneSaveReservesOneBlockOfConsecutiveIds) {
  TDBItems items(*db_);
  items.AutoApply = false;
  items.OpenModule(true);
  for (const char* name : {"a", "b", "c"}) AddItem(items, name, 1);
  EXPECT_EQ(items.ChangeCount(), 3);
  EXPECT_EQ(items.RecordSet().FieldByName("ItemID").AsInteger(), -1);
  EXPECT_TRUE(items.SaveChanges(true));
  EXPECT_EQ(NextId(), 1003);
  std::vector<int64_t> ids;
  items.ForEachRecord(
      [&](TDBAbstract& m) { ids.push_back(m.RecordSet().FieldByName("ItemID").AsInteger()); });
  EXPECT_EQ(ids, (std::vector<int64_t>{1001, 1002, 1003}));
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items where ItemID between 1001 and 1003"), 3);
}

// With AutoApply off, 49 posted inserts stay in the cache, and posting the fiftieth saves all 50
// at once.
TEST_F(ModuleTest, TheFiftiethPendingChangeSavesByItself) {
  TDBItems items(*db_);
  items.AutoApply = false;
  items.OpenModule(true);
  for (int i = 0; i < 49; ++i) AddItem(items, "n" + std::to_string(i), i);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items"), 0);
  AddItem(items, "n49", 49);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items"), 50);
  EXPECT_EQ(items.ChangeCount(), 0);
}

// RefreshData writes the pending insert before reloading, so the reload still holds the row.
TEST_F(ModuleTest, ARefreshSavesPendingChangesFirst) {
  TDBItems items(*db_);
  items.AutoApply = false;
  items.OpenModule(true);
  AddItem(items, "a", 1);
  items.RefreshData();
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items"), 1);
  EXPECT_EQ(items.RecordSet().RecordCount(), 1);
}

// The failing 'bad' row undoes the whole save, 'good' included. The error text starts with the
// fixed save message and carries the database's own text.
TEST_F(ModuleTest, AFailingRowRollsBackTheWholeSaveAndKeepsTheChanges) {
  TDBItems items(*db_);
  items.AutoApply = false;
  items.OpenModule(true);
  AddItem(items, "good", 1);
  AddItem(items, "bad", 2);
  try {
    items.SaveChanges(true);
    FAIL() << "no exception";
  } catch (const EIAppError& e) {
    EXPECT_EQ(e.ErrorNumber(), 1000);
    const std::string text = e.what();
    EXPECT_EQ(
        text.rfind(
            "Save Error!\r\nMaybe the item number is not unique\r\nor data has been changed by "
            "another user!\r\n\r\nError number:",
            0),
        0u)
        << text;
    EXPECT_NE(text.find("CHECK constraint failed"), std::string::npos) << text;
  }
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items"), 0);
  EXPECT_EQ(NextId(), 1002);  // the reserved block stays consumed
  // Both changes stay pending, and no transaction is left open.
  EXPECT_EQ(items.ChangeCount(), 2);
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_FALSE(db_->SQLiteInTransaction());
  // Corrected, the same changes save.
  items.RecordSet().Locate("Name", {std::string("bad")});
  items.RecordSet().Edit();
  items.RecordSet().FieldByName("Name").SetAsString("fine");
  items.RecordSet().Post();
  EXPECT_TRUE(items.SaveChanges(true));
  // IDs 1001 and 1002 went to the failed save, so the retry draws from 1003 on.
  EXPECT_EQ(QueryInt(*db_, "select min(ItemID) from items"), 1003);
}

// Here each Post writes at once, and both modules work on one connection.
TEST_F(ModuleTest, UpdatesWriteOnlyChangedColumnsSoOtherEditsSurvive) {
  TDBItems first(*db_), second(*db_);
  first.OpenModule(true);
  AddItem(first, "shared", 1);
  second.OpenModule(true);
  // Both caches hold the row; each changes another column and saves.
  first.RecordSet().First();
  first.RecordSet().Edit();
  first.RecordSet().FieldByName("Name").SetAsString("renamed");
  first.RecordSet().Post();
  second.RecordSet().First();
  second.RecordSet().Edit();
  second.RecordSet().FieldByName("Qty").SetAsInteger(7);
  second.RecordSet().Post();
  // The row has both changes, so each update set only the column it changed.
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items where Name = 'renamed' and Qty = 7"), 1);
  EXPECT_EQ(second.RecordSet().FieldByName("Name").AsString(),
            "renamed");  // re-read after the save
}

// second still caches the row that first deleted. Its Post fails with an error instead of silently
// changing nothing, and the change stays pending.
TEST_F(ModuleTest, ChangingARowAnotherUserDeletedFailsInsteadOfVanishing) {
  TDBItems first(*db_), second(*db_);
  first.OpenModule(true);
  AddItem(first, "x", 1);
  second.OpenModule(true);
  first.RecordSet().First();
  first.RecordSet().Delete();
  second.RecordSet().First();
  second.RecordSet().Edit();
  second.RecordSet().FieldByName("Qty").SetAsInteger(2);
  try {
    second.RecordSet().Post();
    FAIL() << "no exception";
  } catch (const EIAppError& e) {
    EXPECT_NE(std::string(e.what()).find("Record not found or changed by another user"),
              std::string::npos);
  }
  EXPECT_EQ(second.ChangeCount(), 1);
}

// Quotes, a semicolon, SQL keywords and a byte above 127 must pass through unchanged. The inner
// block ends the first module before a new connection reads the text back.
TEST_F(ModuleTest, TextsWithQuotesSemicolonsAndKeywordsComeBackUnchanged) {
  const std::string nasty = "O'Brien\"; DROP TABLE items; -- select * from \"x\" where 1=1 \xE9";
  {
    TDBItems items(*db_);
    items.OpenModule(true);
    AddItem(items, nasty, 1);
  }
  auto other = test::OpenConnection(dir_.str(), "hnx.sqb");
  TDBItems items(*other);
  items.OpenModule(true);
  ASSERT_EQ(items.RecordSet().RecordCount(), 1);
  EXPECT_EQ(items.RecordSet().FieldByName("Name").AsString(), nasty);
  items.RecordSet().Last();
  EXPECT_TRUE(items.RecordSet().Locate("Name", {nasty}));
  EXPECT_TRUE(other->CheckTableExists("items"));
}

TEST_F(ModuleTest, RefusedDeleteKeepsTheRow) {
  TDBItems items(*db_);
  items.OpenModule(true);
  AddItem(items, "keep", 1);
  // A refused delete throws SilentAbort and keeps the row; an allowed one is written at once.
  items.OnConfirmDelete = [](TObject*, bool& allowed) { allowed = false; };
  EXPECT_THROW(items.DeleteCurrent(), SilentAbort);
  EXPECT_EQ(items.RecordSet().RecordCount(), 1);
  items.OnConfirmDelete = [](TObject*, bool& allowed) { allowed = true; };
  items.DeleteCurrent();
  EXPECT_EQ(QueryInt(*db_, "select count(*) from items"), 0);
}

TEST_F(ModuleTest, CopyFromStringlistSkipsUnknownFieldsWithAWarning) {
  TDBItems items(*db_);
  items.AutoApply = false;
  items.OpenModule(true);
  test::LogCapture log;
  items.Append();
  // Lines apply in order. The unknown field and the bad number are logged and skipped, and the
  // later Qty=5 still applies.
  items.CopyFromStringlist(items.RecordSet(), {"Name=copied", "Nope=1", "Qty=abc", "Qty=5"}, true);
  EXPECT_TRUE(log.Contains("CopyFromStringlist: Feld Nope nicht vorhanden"));
  EXPECT_TRUE(log.Contains("CopyFromStringlist: Feld Qty Fehler bei Datenzuweisung"));
  EXPECT_EQ(items.RecordSet().FieldByName("Name").AsString(), "copied");
  EXPECT_EQ(items.RecordSet().FieldByName("Qty").AsInteger(), 5);
  std::vector<std::string> lines;
  TDBAbstract::RecordToStrings(items.RecordSet(), lines);
  // After the post the row still holds -1, because nothing is saved with AutoApply off.
  EXPECT_EQ(lines, (std::vector<std::string>{"ItemID=-1", "Name=copied", "Qty=5"}));
}

TEST_F(ModuleTest, DuplicateGivesTheCopyItsOwnId) {
  TDBItems items(*db_);
  items.OpenModule(true);
  AddItem(items, "orig", 3);
  // The copy is written with its own ID, giving two distinct IDs for one name and Qty.
  items.DuplicateCurrent();
  EXPECT_EQ(
      QueryInt(*db_, "select count(distinct ItemID) from items where Name = 'orig' and Qty = 3"),
      2);
}

TEST_F(ModuleTest, SortByFieldTogglesAndRefusesUnknownFields) {
  TDBItems items(*db_);
  items.AutoApply = false;
  items.OpenModule(true);
  for (const char* name : {"b", "C", "a"}) AddItem(items, name, 0);
  auto first = [&] {
    items.RecordSet().First();
    return items.RecordSet().FieldByName("Name").AsString();
  };
  // Names compare without case. Ascending gives a first, repeating on the same field toggles to
  // descending (direction 2) with C first, and 1 forces ascending again.
  items.SortByField("Name", 0);
  EXPECT_EQ(first(), "a");
  EXPECT_EQ(items.RecordSet().IndexName(), "NameIndex");
  items.SortByField("Name", 0);
  EXPECT_EQ(items.SortDirection, 2);
  EXPECT_EQ(first(), "C");
  items.SortByField("Name", 1);
  EXPECT_EQ(first(), "a");
  EXPECT_THROW(items.SortByField("Nope", 0), SilentAbort);
  // ResetSort returns to insert order, b first, and clears SortField.
  items.ResetSort();
  EXPECT_EQ(first(), "b");
  EXPECT_TRUE(items.SortField.empty());
}

TEST_F(ModuleTest, TextExportPadsAndQuotes) {
  TDBItems items(*db_);
  items.OpenModule(true);
  AddItem(items, "it\"em", 12);
  // Qty is padded on the left to width 10 and quoted; the missing field adds nothing.
  EXPECT_EQ(items.Record2String({"Qty", "Nope"}, '"', ';'), "\"        12\";");
  EXPECT_THROW(items.Record2String({"Qty"}, '\0', ';'), EIAppError);
  // With headers on, the line holds each field's DisplayLabel, or else its name, quoted and
  // followed by the separator.
  EXPECT_EQ(items.AllFieldsToText(true, ';', '\''), "'ItemID';'Item name';'Qty';");
  std::vector<std::string> lines;
  // One line per row. With single quotes, the double quote in the name comes through as it is.
  items.ExportLines(lines, '\'', ',', false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("it\"em"), std::string::npos);
}

// The bare base throws EIHackError for the overrides it lacks, error number 1004 for DeleteAll,
// EIFeatureError for OpenModule(false) and EIDBError for an empty file name.
TEST_F(ModuleTest, AbstractOperationsNameTheMissingOverride) {
  TDBAbstractSimple bare(*db_);
  EXPECT_THROW(bare.GetBaseTable4ID(), EIHackError);
  EXPECT_THROW(bare.GetFieldName4ID(), EIHackError);
  EXPECT_THROW(bare.GotoNearestKey("x"), EIHackError);
  try {
    bare.DeleteAll();
    FAIL();
  } catch (const EIAppError& e) {
    EXPECT_EQ(e.ErrorNumber(), 1004);
  }
  EXPECT_THROW(bare.OpenModule(false), EIFeatureError);
  EXPECT_THROW(bare.LoadFromFile(""), EIDBError);
}

// The second module only creates its empty data set before loading. The load puts it in LocalMode
// with the saved row.
TEST_F(ModuleTest, LocalFileKeepsTheRows) {
  TDBItems items(*db_);
  items.OpenModule(true);
  AddItem(items, "local", 4);
  const std::string file = dir_ / "items.bin";
  items.SaveToFile(file);
  TDBItems loaded(*db_);
  loaded.RecordSet().CreateDataSet();
  loaded.LoadFromFile(file);
  EXPECT_TRUE(loaded.LocalMode);
  EXPECT_EQ(loaded.RecordSet().FieldByName("Name").AsString(), "local");
}

}  // namespace
}  // namespace hnx

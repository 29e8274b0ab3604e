// Review tests of the dataset module base: when a save writes, reserves IDs
// and asks, what a failed save leaves behind, and the text and copy helpers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "foundation/hnx_exceptions.h"
#include "settings/db_abstract.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::LogCapture;
using test::QueryInt;
using test::TempDir;

// A module over the fixture's items table with six fields. Stamp is read-only, and the two
// overrides name the table and the field that IDs are drawn for.
class TDBReviewItems : public TDBAbstractSimple {
 public:
  explicit TDBReviewItems(TDBSQLiteConnection& c) : TDBAbstractSimple(c) {
    Provider().QueryText = "select * from items;";
    TFieldDef id, name, qty, length, flag, stamp;
    id.Name = "ItemID";
    id.DataType = ftInteger;
    name.Name = "Name";
    name.Size = 10;
    qty.Name = "Qty";
    qty.DataType = ftInteger;
    length.Name = "Length";
    length.DataType = ftFloat;
    flag.Name = "Flag";
    flag.DataType = ftBoolean;
    stamp.Name = "Stamp";
    stamp.ReadOnly = true;
    stamp.Size = 20;
    SetFields({id, name, qty, length, flag, stamp});
  }
  std::string GetBaseTable4ID() const override { return "items"; }
  std::string GetFieldName4ID() const override { return "ItemID"; }
};

// Opens the module with AutoApply off, so posted rows stay in the cache until SaveChanges writes
// them. The tests expect NextID 1000 before the first save.
class ModuleReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    db_->ExecSQL(
        "create table items (ItemID int, Name varchar (10), Qty int, Length float, Flag int, "
        "Stamp varchar (20))");
    db_->SetTableStructureVersion("items", 1000);
    items_ = std::make_unique<TDBReviewItems>(*db_);
    items_->AutoApply = false;
    items_->OpenModule(true);
  }
  TRecordSet& Set() { return items_->RecordSet(); }
  // Leaves one posted, unsaved insert in the cache.
  void Add(const std::string& name, int qty) {
    items_->Append();
    Set().FieldByName("Name").SetAsString(name);
    Set().FieldByName("Qty").SetAsInteger(qty);
    Set().Post();
  }
  int64_t NextId() {
    return QueryInt(*db_, "select NextID from sequenznummern where TableName = 'items'");
  }
  int64_t Rows() { return QueryInt(*db_, "select count(*) from items"); }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBReviewItems> items_;
};

// A save reserves IDs only for inserted rows. The insert moves NextID to 1001, while the later
// save of an edit and a delete leaves it there.
TEST_F(ModuleReviewTest, ASaveWithoutInsertedRowsReservesNoIds) {
  EXPECT_TRUE(items_->SaveChanges(true));  // nothing pending
  EXPECT_EQ(NextId(), 1000);
  Add("a", 1);
  items_->SaveChanges(true);
  EXPECT_EQ(NextId(), 1001);
  Set().First();
  Set().Edit();
  Set().FieldByName("Qty").SetAsInteger(2);
  Set().Post();
  Set().Delete();
  EXPECT_TRUE(items_->SaveChanges(true));
  EXPECT_EQ(NextId(), 1001);
  EXPECT_EQ(Rows(), 0);
}

// An unforced save asks OnConfirmSave. A refusal empties the pending changes from the cache,
// writes nothing and reserves no IDs, yet SaveChanges still returns true.
TEST_F(ModuleReviewTest, UnforcedSaveAsksAndDiscardsWhenRefused) {
  int asked = 0;
  bool answer = false;
  items_->OnConfirmSave = [&](TObject*, bool& goAhead) {
    ++asked;
    goAhead = answer;
  };
  Add("a", 1);
  EXPECT_TRUE(items_->SaveChanges(false));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(items_->ChangeCount(), 0);
  EXPECT_EQ(Set().RecordCount(), 0);
  EXPECT_EQ(NextId(), 1000);
  // A forced save does not ask; an answered yes writes.
  Add("b", 1);
  EXPECT_TRUE(items_->SaveChanges(true));
  EXPECT_EQ(asked, 1);
  answer = true;
  Add("c", 1);
  EXPECT_TRUE(items_->SaveChanges(false));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Rows(), 2);
}

// A row still in insert state without Post counts as one change.
TEST_F(ModuleReviewTest, UnpostedChangesCountAndAreSaved) {
  items_->Append();
  Set().FieldByName("Name").SetAsString("new");
  EXPECT_EQ(items_->ChangeCount(), 1);
  EXPECT_TRUE(items_->SaveChanges(true));  // posts the row first
  EXPECT_EQ(Rows(), 1);
  Set().Edit();
  EXPECT_EQ(items_->ChangeCount(), 1);  // edit state without a modification
  Set().Cancel();
  EXPECT_EQ(items_->ChangeCount(), 0);
}

// Defaults are Field=value lines applied on Append. The unknown field is logged and skipped, and
// '2,5' is read as 2.5.
TEST_F(ModuleReviewTest, NewRowsTakeTheIdMinus1AndTheDefaults) {
  items_->Defaults = {"Qty=7", "Nope=1", "Length=2,5"};
  LogCapture log;
  items_->Append();
  // New rows carry ItemID -1 until a save hands out real IDs.
  EXPECT_EQ(Set().FieldByName("ItemID").AsInteger(), -1);
  EXPECT_EQ(Set().FieldByName("Qty").AsInteger(), 7);
  EXPECT_DOUBLE_EQ(Set().FieldByName("Length").AsFloat(), 2.5);
  EXPECT_EQ(Set().State(), dsInsert);  // not posted
  EXPECT_TRUE(log.Contains("Neuer Datensatz eingef\xFCgt"));
  EXPECT_TRUE(log.Contains("CopyFromStringlist: Feld Nope nicht vorhanden"));
  Set().Cancel();
}

// A commit that fails (another program still reads the file) must not keep
// the write lock: other programs could neither write nor read the settings
// until this program saved again or ended.
TEST_F(ModuleReviewTest, AFailedCommitReleasesTheFileAndKeepsTheChanges) {
  // The row is saved first so the later change is an update. With no ID to reserve, only the
  // commit can fail.
  Add("a", 1);
  items_->SaveChanges(true);
  // reader holds the file open for reading. other later proves that the file can be read and
  // written again.
  auto reader = test::OpenConnection(dir_.str(), "hnx.sqb");
  auto other = test::OpenConnection(dir_.str(), "hnx.sqb");
  // A short busy timeout makes the blocked commit fail with SQLITE_BUSY instead of waiting long.
  db_->SetBusyTimeout(std::chrono::milliseconds(200));
  other->SetBusyTimeout(std::chrono::milliseconds(200));
  // A read inside an open transaction keeps its lock until the commit, which keeps the module from
  // committing.
  reader->ExecSQL("begin transaction");
  EXPECT_EQ(QueryInt(*reader, "select count(*) from items"), 1);  // holds its read lock
  Set().Edit();
  Set().FieldByName("Qty").SetAsInteger(2);
  Set().Post();
  try {
    items_->SaveChanges(true);  // no ID to reserve: the commit of the apply is what fails
    FAIL() << "no exception";
  } catch (const EDBSQLiteError& e) {
    EXPECT_EQ(e.PrimaryCode(), SQLITE_BUSY);
  }
  reader->ExecSQL("commit transaction");

  // After the failure no transaction is left open on the module's connection, and TransactionCount
  // is back at 0.
  EXPECT_FALSE(db_->SQLiteInTransaction());
  EXPECT_EQ(db_->TransactionCount, 0);
  // The change stays pending in the cache with its new value.
  EXPECT_EQ(items_->ChangeCount(), 1);
  EXPECT_EQ(Set().FieldByName("Qty").AsInteger(), 2);
  // other still reads the old value and can write, so the lock was released.
  EXPECT_EQ(QueryInt(*other, "select Qty from items"), 1);
  other->ExecSQL("insert into items (ItemID, Name) values (1, 'other')");
  // Saved again, the change arrives.
  EXPECT_TRUE(items_->SaveChanges(true));
  EXPECT_EQ(QueryInt(*other, "select Qty from items where Name = 'a'"), 2);
  EXPECT_EQ(items_->ChangeCount(), 0);
}

// The row is deleted behind the module's back, so saving the edit finds no row to update.
TEST_F(ModuleReviewTest, FailureTextHasAnErrorNumberOnlyFromTheDatabase) {
  Add("gone", 1);
  items_->SaveChanges(true);
  db_->ExecSQL("delete from items");
  Set().Edit();
  Set().FieldByName("Qty").SetAsInteger(3);
  Set().Post();
  try {
    items_->SaveChanges(true);
    FAIL() << "no exception";
  } catch (const EIAppError& e) {
    EXPECT_EQ(e.ErrorNumber(), 1000);
  }
  // LastUpdateError starts with a line break and holds the text of the update error.
  EXPECT_EQ(items_->LastUpdateError.rfind("\r\n", 0), 0u) << items_->LastUpdateError;
  EXPECT_NE(items_->LastUpdateError.find("Record not found or changed by another user"),
            std::string::npos);
  EXPECT_TRUE(items_->UpdateFailed);
}

// With the last argument false, the copy leaves the row in edit state. The read-only Stamp stays
// null, and 'true' is accepted for the Boolean field without an assignment error.
TEST_F(ModuleReviewTest, CopyFromStringlistEditsSkipsReadOnlyAndPostsOnlyWhenAsked) {
  Add("row", 1);
  items_->SaveChanges(true);
  LogCapture log;
  items_->CopyFromStringlist(Set(), {"Stamp=x", "Flag=true", "Length=1.25", "Qty=9"}, false);
  EXPECT_EQ(Set().State(), dsEdit);
  EXPECT_TRUE(Set().FieldByName("Stamp").IsNull());
  EXPECT_TRUE(Set().FieldByName("Flag").AsBoolean());
  EXPECT_FALSE(log.Contains("Fehler bei Datenzuweisung"));
  // With true the copy posts, and Qty 9 from the first copy is kept.
  items_->CopyFromStringlist(Set(), {"Flag=0"}, true);
  EXPECT_EQ(Set().State(), dsBrowse);
  EXPECT_FALSE(Set().FieldByName("Flag").AsBoolean());
  EXPECT_EQ(Set().FieldByName("Qty").AsInteger(), 9);
  std::vector<std::string> lines;
  // One Name=value line per field in field order: the Boolean as 0, the null Stamp empty, and 1001
  // as the first ID handed out.
  TDBAbstract::RecordToStrings(Set(), lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"ItemID=1001", "Name=row", "Qty=9", "Length=1.25",
                                             "Flag=0", "Stamp="}));
}

// Each value is padded on the left with blanks to width 10, its inner quotes are doubled, and it
// is then quoted and followed by the separator. The missing field adds only a log line.
TEST_F(ModuleReviewTest, Record2StringPadsQuotesAndNamesMissingFields) {
  Add("a\"b", 5);
  LogCapture log;
  EXPECT_EQ(items_->Record2String({"Name", "Nope", "Qty"}, '"', ','),
            "\"       a\"\"b\",\"         5\",");
  EXPECT_TRUE(log.Contains("Record2String: Feld mit Bez. \"Nope\" nicht gefunden"));
  EXPECT_THROW(items_->AllFieldsToText(false, ';', '\0'), EIAppError);
}

// Direction 2 sorts descending, 1 ascending, and 0 toggles on the current field but starts
// ascending on another. Names compare without case, so descending gives c, b, A.
TEST_F(ModuleReviewTest, SortingAnotherFieldStartsAscendingAndDropsTheOldIndex) {
  Add("b", 1);
  Add("A", 3);
  Add("c", 2);
  auto firstName = [&] {
    Set().First();
    return Set().FieldByName("Name").AsString();
  };
  items_->SortByField("Name", 2);
  EXPECT_EQ(firstName(), "c");
  items_->SortByField("Qty", 0);  // another field: ascending, no toggle
  EXPECT_EQ(items_->SortDirection, 1);
  EXPECT_EQ(firstName(), "b");
  // The index of the previous sort field is dropped; only the two built-in indexes and QtyIndex
  // remain.
  EXPECT_EQ(Set().IndexNames(),
            (std::vector<std::string>{TRecordSet::kDefaultOrder, TRecordSet::kChangeIndex,
                                      "QtyIndex"}));
  // The field name is matched in any case, and SortField keeps the field's own spelling.
  items_->SortByField("name", 0);  // case-insensitive order, field name in any case
  EXPECT_EQ(firstName(), "A");
  EXPECT_EQ(items_->SortField, "Name");
}

// The adds get IDs 1001, 1002 and 1003 in order, so 1002 is b. A missing ID returns false and
// keeps the position.
TEST_F(ModuleReviewTest, LocateByIdAndTheWalksKeepOrRestoreThePosition) {
  for (const char* name : {"a", "b", "c"}) Add(name, 1);
  items_->SaveChanges(true);
  EXPECT_TRUE(items_->LocateByID(1002));
  EXPECT_EQ(Set().FieldByName("Name").AsString(), "b");
  EXPECT_FALSE(items_->LocateByID(4711));
  EXPECT_EQ(Set().FieldByName("Name").AsString(), "b");

  int seen = 0;
  items_->ForEachRecord([&](TDBAbstract&) { ++seen; });
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(Set().FieldByName("Name").AsString(), "b");
  // A walk that stops stays where it stopped; one that runs through returns.
  EXPECT_FALSE(items_->ForEachRecordWhile(
      "c", false, [](TDBAbstract& m, const std::string& value, bool& goOn) {
        goOn = m.RecordSet().FieldByName("Name").AsString() != value;
      }));
  EXPECT_EQ(Set().FieldByName("Name").AsString(), "c");
  items_->LocateByID(1001);
  // A callback that leaves goOn alone runs the walk to the end, which returns true and restores
  // the start row a.
  EXPECT_TRUE(items_->ForEachRecordWhile("x", true, [](TDBAbstract&, const std::string&, bool&) {}));
  EXPECT_EQ(Set().FieldByName("Name").AsString(), "a");
}

}  // namespace
}  // namespace hnx

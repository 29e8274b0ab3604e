/*
 * Checks TRecordSet, an in-memory table with a cursor, an edit buffer, a change log, sort indexes,
 * Locate, byte serialization and observers. The fields must be set with SetFieldDefs and then
 * CreateDataSet before any rows exist. A field value can change only after Edit, Insert or Append,
 * and the change is then either posted with Post or dropped with Cancel. Posted changes go into
 * the change log, which Delta, UndoLastChange, CancelUpdates and MergeChangeLog read or clear. The
 * fixture loads three rows through LoadRows, which leaves the change log empty.
 */
#include "settings/recordset.h"

#include <gtest/gtest.h>

#include "foundation/hnx_exceptions.h"

namespace hnx {
namespace {

// Size only matters for string fields, so it defaults to 0.
TFieldDef Def(const char* name, TFieldType type, int size = 0) {
  TFieldDef d;
  d.Name = name;
  d.DataType = type;
  d.Size = size;
  return d;
}

// A record set of (ID, Name, Length) with rows given as name/length pairs.
class RecordSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_.SetFieldDefs({Def("ID", ftInteger), Def("Name", ftString, 10), Def("Length", ftFloat)});
    set_.SetKeyField("ID");
    set_.CreateDataSet();
    // Rows are (ID, Name, Length) in load order, with IDs 1 to 3.
    set_.LoadRows({{int64_t{1}, std::string("beta"), 2.5},
                   {int64_t{2}, std::string("Alpha"), 1.0},
                   {int64_t{3}, std::string("gamma"), 3.0}});
  }
  // The walk follows the active index and leaves the cursor past the last row.
  std::vector<std::string> NamesInOrder() {
    std::vector<std::string> names;
    for (set_.First(); !set_.Eof(); set_.Next())
      names.push_back(set_.FieldByName("Name").AsString());
    return names;
  }

  TRecordSet set_;
};

// OldValue keeps the loaded value both during the edit and after Post, and CancelUpdates puts that
// value back.
TEST_F(RecordSetTest, EditPostLogsTheChangeWithItsOldValue) {
  set_.First();
  set_.Edit();
  set_.FieldByName("Name").SetAsString("delta");
  EXPECT_EQ(set_.FieldByName("Name").OldValue(), TFieldValue{std::string("beta")});
  set_.Post();
  EXPECT_EQ(set_.ChangeCount(), 1);
  EXPECT_EQ(set_.UpdateStatus(), usModified);
  EXPECT_EQ(set_.FieldByName("Name").OldValue(), TFieldValue{std::string("beta")});
  const auto delta = set_.Delta();
  ASSERT_EQ(delta.size(), 1u);
  EXPECT_EQ(delta[0].kind, ukModify);
  set_.CancelUpdates();
  EXPECT_EQ(set_.ChangeCount(), 0);
  EXPECT_EQ(set_.FieldByName("Name").AsString(), "beta");
}

TEST_F(RecordSetTest, InsertAppendDeleteAndUndo) {
  // SetRecNo counts from 1, and Insert puts the new row before the current one, so "ins" lands
  // between "beta" and "Alpha".
  set_.SetRecNo(2);
  set_.Insert();
  set_.FieldByName("Name").SetAsString("ins");
  set_.Post();
  set_.Append();
  set_.FieldByName("Name").SetAsString("app");
  set_.Post();
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"beta", "ins", "Alpha", "gamma", "app"}));
  set_.Last();
  set_.Delete();  // an inserted row that is deleted is never written
  set_.First();
  set_.Delete();
  // The log holds four changes, but Delta drops the appended row that was later deleted. That
  // leaves one insert and the delete of "beta".
  const auto delta = set_.Delta();
  ASSERT_EQ(delta.size(), 2u);
  EXPECT_EQ(delta[0].kind, ukInsert);
  EXPECT_EQ(delta[1].kind, ukDelete);
  EXPECT_EQ(set_.ChangeCount(), 4);
  // The undo brings back the last deleted row and puts the cursor on it, while the earlier removal
  // of "app" stays in effect.
  EXPECT_TRUE(set_.UndoLastChange(true));
  EXPECT_EQ(set_.FieldByName("Name").AsString(), "beta");
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"beta", "ins", "Alpha", "gamma"}));
  set_.MergeChangeLog();
  EXPECT_EQ(set_.ChangeCount(), 0);
  EXPECT_TRUE(set_.Delta().empty());
}

// An appended row that is never posted leaves neither a row nor a log entry.
TEST_F(RecordSetTest, CancelDropsAnUnpostedInsert) {
  set_.Append();
  set_.FieldByName("Name").SetAsString("x");
  set_.Cancel();
  EXPECT_EQ(set_.RecordCount(), 3);
  EXPECT_EQ(set_.ChangeCount(), 0);
}

TEST_F(RecordSetTest, SortIndexesIgnoreCaseOnRequestAndKeepBookmarks) {
  set_.Locate("Name", {std::string("gamma")});
  const TBookmark gamma = set_.GetBookmark();
  // As the expected orders show, the third argument turns on case-insensitive order and the fourth
  // turns on descending order. Switching the index keeps the cursor on the same row.
  set_.AddIndex("NameIndex", "Name", true, false);
  set_.SetIndexName("NameIndex");
  EXPECT_EQ(set_.FieldByName("Name").AsString(), "gamma");  // still on the same row
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  // Adding an index under a name already in use replaces it.
  set_.AddIndex("NameIndex", "Name", true, true);
  set_.SetIndexName("NameIndex");
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
  // The case-sensitive order comes out the same here, because the capital 'A' sorts before the
  // lowercase letters.
  set_.AddIndex("CaseIndex", "Name", false, false);
  set_.SetIndexName("CaseIndex");
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  set_.AddIndex("LengthIndex", "Length", false, true);
  set_.SetIndexName("LengthIndex");
  // Sorting descending by Length gives 3.0, 2.5 and then 1.0.
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
  // kDefaultOrder returns to load order, and a bookmark taken before any index change still finds
  // ID 3.
  set_.SetIndexName(TRecordSet::kDefaultOrder);
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"beta", "Alpha", "gamma"}));
  ASSERT_TRUE(set_.BookmarkValid(gamma));
  set_.GotoBookmark(gamma);
  EXPECT_EQ(set_.FieldByName("ID").AsInteger(), 3);
  EXPECT_THROW(set_.SetIndexName("nosuchindex"), EDatabaseError);
}

TEST_F(RecordSetTest, CaseInsensitiveComparisonCoversAccentedLetters) {
  EXPECT_EQ(CompareTextCp1252("\xC4rger", "\xE4RGER"), 0);  // Ärger / äRGER
  EXPECT_LT(CompareTextCp1252("abc", "ABD"), 0);
  // When one text is a prefix of the other, the longer text sorts after it.
  EXPECT_GT(CompareTextCp1252("abcd", "ABC"), 0);
}

TEST_F(RecordSetTest, LocateByValueCaseAndPartialKey) {
  struct Case {
    std::string fields;
    std::vector<TFieldValue> values;
    // The first flag makes Locate ignore case and the second lets the value match a leading part
    // of the field. Leaving both out means an exact, case-sensitive match.
    TLocateOptions options;
    int64_t expectedId;  // 0 = not found
  };
  const Case cases[] = {
      {"Name", {std::string("alpha")}, {false, false}, 0},
      {"Name", {std::string("alpha")}, {true, false}, 2},
      {"Name", {std::string("GAM")}, {true, true}, 3},
      {"Length", {3.0}, {}, 3},
      {"Length", {std::string("2,5")}, {}, 0},
      {"Name;Length", {std::string("beta"), 2.5}, {}, 1},
      {"ID", {int64_t{9}}, {}, 0},
  };
  for (const Case& c : cases) {
    set_.First();
    const bool found = set_.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0) << c.fields;
    if (found) {
      EXPECT_EQ(set_.FieldByName("ID").AsInteger(), c.expectedId) << c.fields;
    }
  }
}

TEST_F(RecordSetTest, FieldValuesAreCheckedAndConverted) {
  set_.First();
  // Writing a field outside an edit throws.
  EXPECT_THROW(set_.FieldByName("Name").SetAsString("x"), EDatabaseError);  // not editing
  set_.Edit();
  set_.FieldByName("Name").SetAsString("a name longer than ten");
  // A string field keeps only its first Size (10) characters.
  EXPECT_EQ(set_.FieldByName("Name").AsString(), "a name lon");
  // A decimal comma is accepted here, unlike in Locate.
  set_.FieldByName("Length").SetAsString("2,75");
  EXPECT_DOUBLE_EQ(set_.FieldByName("Length").AsFloat(), 2.75);
  EXPECT_THROW(set_.FieldByName("Length").SetAsString("abc"), EConvertError);
  // An integer field refuses a fraction but accepts a number with spaces around it, as the next
  // line shows.
  EXPECT_THROW(set_.FieldByName("ID").SetAsString("1.5"), EConvertError);
  set_.FieldByName("ID").SetAsString(" 42 ");
  EXPECT_EQ(set_.FieldByName("ID").AsInteger(), 42);
  // An empty text makes the field null.
  set_.FieldByName("Length").SetAsString("");
  EXPECT_TRUE(set_.FieldByName("Length").IsNull());
  EXPECT_THROW(set_.FieldByName("Nope"), EDatabaseError);
  set_.Cancel();
  // Cancel drops the whole edit buffer, so the row keeps its loaded values.
  EXPECT_EQ(set_.FieldByName("ID").AsInteger(), 1);
}

// The range is checked as soon as a value is set, with MinValue included as allowed. A required
// field is only checked at Post.
TEST(RecordSetRules, RangeAndRequiredFieldsRefuseBadValues) {
  TRecordSet set;
  TFieldDef distance = Def("TextDistance", ftFloat);
  distance.HasRange = true;
  distance.MinValue = 20;
  distance.MaxValue = 1000;
  TFieldDef name = Def("Name", ftString, 20);
  name.Required = true;
  set.SetFieldDefs({distance, name});
  set.CreateDataSet();
  set.Append();
  EXPECT_THROW(set.FieldByName("TextDistance").SetAsFloat(19.5), EDatabaseError);
  set.FieldByName("TextDistance").SetAsFloat(20);
  EXPECT_THROW(set.Post(), EDatabaseError);
  set.FieldByName("Name").SetAsString("n");
  set.Post();
  EXPECT_EQ(set.RecordCount(), 1);
}

TEST_F(RecordSetTest, BytesRoundTrip) {
  TRecordSet copy;
  copy.SetFieldDefs({Def("ID", ftInteger), Def("Name", ftString, 10), Def("Length", ftFloat)});
  copy.CreateDataSet();
  // The copy has the same field definitions and is loaded from the bytes of the fixture.
  copy.LoadFromBytes(set_.SaveToBytes());
  ASSERT_EQ(copy.RecordCount(), 3);
  copy.Last();
  EXPECT_EQ(copy.FieldByName("Name").AsString(), "gamma");
  EXPECT_DOUBLE_EQ(copy.FieldByName("Length").AsFloat(), 3.0);
  EXPECT_THROW(copy.LoadFromBytes("junk"), EDatabaseError);
  // Both bytes that are not a saved set and bytes cut off after 40 characters throw
  // EDatabaseError.
  EXPECT_THROW(copy.LoadFromBytes(set_.SaveToBytes().substr(0, 40)), EDatabaseError);
}

TEST_F(RecordSetTest, ObserversHearOfChangesUnlessControlsAreDisabled) {
  struct Counter : TRecordSetObserver {
    int changed = 0;
    void DataSetChanged(TRecordSet&) override { ++changed; }
  } counter;
  set_.AddObserver(&counter);
  // Changes made while controls are disabled are not reported one by one. EnableControls then
  // sends a single DataSetChanged for them.
  set_.DisableControls();
  set_.First();
  set_.Delete();
  EXPECT_EQ(counter.changed, 0);
  set_.EnableControls();
  EXPECT_EQ(counter.changed, 1);
  set_.RemoveObserver(&counter);
}

TEST_F(RecordSetTest, ViewsReadAnyRowWithoutMovingTheCursor) {
  TField& name = set_.FieldByName("Name");
  // A display text that reads another field of the row it shows.
  name.OnGetText = [this](const TField& f) {
    return f.AsString() + "/" + set_.FieldByName("ID").AsString();
  };
  struct Moves : TRecordSetObserver {
    std::vector<int> positions;
    void CursorMoved(TRecordSet& set) override { positions.push_back(set.CurrentPos()); }
  } moves;
  set_.AddObserver(&moves);
  // CurrentPos counts from 0, so record number 2 is position 1.
  set_.SetRecNo(2);
  EXPECT_EQ(moves.positions, std::vector<int>{1});
  // TextAt answers for the row it is asked about, including reads of other fields inside
  // OnGetText, and it does not move the cursor or fire CursorMoved.
  EXPECT_EQ(set_.TextAt(0, name.Index()), "beta/1");
  EXPECT_EQ(set_.TextAt(2, name.Index()), "gamma/3");
  // Field index 2 is Length.
  EXPECT_EQ(set_.ValueAt(2, 2), TFieldValue{3.0});
  EXPECT_EQ(set_.CurrentPos(), 1);
  EXPECT_EQ(moves.positions.size(), 1u);
  // The current row answers from its edit buffer.
  set_.Edit();
  name.SetAsString("edited");
  EXPECT_EQ(set_.TextAt(1, name.Index()), "edited/2");
  EXPECT_EQ(set_.TextAt(0, name.Index()), "beta/1");
  EXPECT_EQ(name.AsString(), "edited");
  set_.Cancel();
  // A row index outside 0 to RecordCount-1 throws.
  EXPECT_THROW(set_.TextAt(3, 0), EDatabaseError);
  EXPECT_THROW(set_.ValueAt(-1, 0), EDatabaseError);
  // Disabled controls hear of no move.
  set_.DisableControls();
  set_.Last();
  EXPECT_EQ(moves.positions.size(), 1u);
  set_.EnableControls();
  set_.RemoveObserver(&moves);
}

}  // namespace
}  // namespace hnx

// Review of the crimp contacts, the font assignments and the substitution
// lists against the rules of their tables: values checked in the columns that
// carry them and in the wire fields they go to.
#include <gtest/gtest.h>

#include "filters/filt_columnvalues.h"
#include "model/importwrapper.h"
#include "settings/contact_tasks.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/fontsettings.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::QueryValue;
using test::TempDir;

// Each test gets a new database file in its own temporary directory, with the crimp contact, font
// settings and substitution list modules opened on it. The contact tasks are built last because
// they take the contacts and fonts modules by reference.
class SettingsReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    contacts_ = std::make_unique<TDBCrimpContact>(*db_);
    contacts_->OpenModule(true);
    fonts_ = std::make_unique<TDBFontSettings>(*db_);
    fonts_->OpenModule(true);
    lists_ = std::make_unique<TDBKeyvalueListInventory>(*db_);
    lists_->OpenModule(true);
    tasks_ = std::make_unique<TContactTasks>(*contacts_, *fonts_);
  }
  // Reads one value and turns it into text, so a query that joins several columns with '|' can be
  // checked as one string.
  std::string Text(const std::string& sql) { return ValueToText(QueryValue(*db_, sql)); }

  // Members are destroyed in reverse order: the tasks before the modules they refer to, the
  // modules before the connection, and the connection before the directory.
  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBCrimpContact> contacts_;
  std::unique_ptr<TDBFontSettings> fonts_;
  std::unique_ptr<TDBKeyvalueListInventory> lists_;
  std::unique_ptr<TContactTasks> tasks_;
};

// ------------------------------------------------------------ contacts

TEST_F(SettingsReviewTest, TheContactEditorDecidesPerEnd) {
  // The callback records each contact name it is asked about and replies with the answer at the
  // same index. answers.at throws if the tasks ask more often than the test scripted.
  std::vector<std::string> asked;
  std::vector<TContactEditResult> answers;
  // The contacts module arrives positioned on the row being edited. On Save the callback fills
  // strip 7.5, tear length 2.5 and text distance 24.4, which the test later expects on the wire's
  // front end.
  tasks_->OnEditContact = [&](TDBCrimpContact& contacts) {
    TRecordSet& set = contacts.RecordSet();
    asked.push_back(set.FieldByName("ContactName").AsString());
    const TContactEditResult answer = answers.at(asked.size() - 1);
    if (answer == TContactEditResult::Save) {
      set.FieldByName("StripLength").SetAsFloat(7.5);
      set.FieldByName("TearLength").SetAsFloat(2.5);
      set.FieldByName("TextDistance").SetAsFloat(24.4);
    }
    return answer;
  };
  // Declining the left contact still asks for the right one; saving it applies
  // the new contact (not used on the machine) to the front end.
  answers = {TContactEditResult::DontSave, TContactEditResult::Save};
  // Both names are unknown to the contacts table. The rear strip of 7.0 shows that declining the
  // left contact leaves that end as it was.
  TImportWire wire;
  wire.SetContactLeft("L-NEW");
  wire.SetContactRight("R-NEW");
  wire.SetRearStripping(33, 7.0, 7.0);
  // The tasks return 0 when every end was decided; after a cancel the test expects 5.
  EXPECT_EQ(tasks_->ApplyWireContacts(wire), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"L-NEW", "R-NEW"}));
  EXPECT_EQ(wire.ContactLeft(), "L-NEW");
  EXPECT_DOUBLE_EQ(wire.GetRearStrip(2), 7.0);
  // Once the right contact is saved, the wire no longer carries its name; its values are written
  // to the front strip, pull-off and text distance instead.
  EXPECT_EQ(wire.ContactRight(), "");
  EXPECT_DOUBLE_EQ(wire.GetFrontStrip(2), 7.5);
  EXPECT_DOUBLE_EQ(wire.GetFrontPulloff(2), 2.5);
  // The text distance is an integer on the wire, so 24.4 from the editor comes back as 24.
  EXPECT_EQ(wire.GetTextDistance(piSide1), 24);
  EXPECT_EQ(Text("select MachineAllowed || '/' || MachineCrimp || '/' || MachineTypeID "
                 "from crimpcontacts where ContactName = 'R-NEW'"),
            "0/1/0");

  // Cancel on a new contact stores nothing and stops.
  asked.clear();
  // Only one answer is scripted, so any question about the right end would make answers.at throw.
  // This shows that the tasks stop after the cancel.
  answers = {TContactEditResult::Cancel};
  TImportWire other;
  other.SetContactLeft("CANCELLED");
  other.SetContactRight("R-NEW");
  EXPECT_EQ(tasks_->ApplyWireContacts(other), 5);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from crimpcontacts where ContactName = 'CANCELLED'"),
            0);
  EXPECT_EQ(contacts_->RecordSet().RecordCount(), 1);
  EXPECT_EQ(other.ContactRight(), "R-NEW");  // the other end was not looked at
}

// ------------------------------------------------------------ fonts

TEST(FontTableReview, SevenFontsWithTheirNames) {
  // Expected texts for one font index, as given by four accessors on a default settings object.
  struct Row {
    const char* list;
    const char* code;
    const char* kappa;
    const char* id;  // not bold, width 200, black
  };
  const Row rows[kFontCount] = {
      {"1 - 5x5", "5", "1 - M5x5", "5x5_n_200_sw"},
      {"2 - 5x5T", "5T", "2 - M5x5 kamin", "5x5T_n_200_sw"},
      {"3 - 7x5", "7x5", "3 - M5x7", "7x5_n_200_sw"},
      {"4 - 7x5T", "7x5T", "4 - M5x7 kamin", "7x5T_n_200_sw"},
      {"5 - 9x6", "9x6", "5 - M6x9 kamin", "9x6_n_200_sw"},
      {"6 - 11x7", "11x7", "6 - M11x7", "11x7_n_200_sw"},
      {"7 - 15x10", "15", "1 - M5x5", "15x10_n_200_sw"},
  };
  // Each index is set on a default settings object, so every ID carries the default suffix.
  // SCOPED_TRACE adds the index to any failure.
  for (int i = 0; i < kFontCount; ++i) {
    SCOPED_TRACE(i);
    TFieldFontSettings s;
    s.FontIndex = i;
    EXPECT_EQ(s.ListText(), rows[i].list);
    EXPECT_EQ(s.CodeName(), rows[i].code);
    EXPECT_EQ(s.KappaFont(), rows[i].kappa);
    EXPECT_EQ(s.FontId(), rows[i].id);
  }
}

// The expected steps fit circumference × 10000 / (pulses × phases) with the fraction dropped. For
// example, 125 × 10000 / (2000 × 2) = 312.5 gives 312, and a circumference of 0 gives 0.
TEST(FontTableReview, EncoderStepAndFontWidth) {
  const struct {
    double circumference;
    int pulses, phases;
    double step;
  } steps[] = {
      {125, 2000, 1, 625}, {125, 2000, 2, 312}, {100, 1000, 1, 1000}, {200, 4000, 4, 125},
      {0, 2000, 1, 0},
  };
  for (const auto& c : steps)
    EXPECT_EQ(TFieldFontSettings::ComputeEncoderStep(c.circumference, c.pulses, c.phases), c.step)
        << c.circumference << "/" << c.pulses << "/" << c.phases;

  // The expected widths fit CharWidth × 20 / EncoderStep cut to its whole part. For example, 200 ×
  // 20 / 625 = 6.4 gives 6, and 300 × 20 / 312 = 19.23 gives 19.
  const struct {
    int width;
    double step;
    int fontWidth;
  } widths[] = {
      {200, 625, 6},   // 6.4
      {250, 625, 8},   // 8.0
      {300, 312, 19},  // 19.23
      {350, 1000, 7},  // 7.0
      {220, 400, 11},  // 11.0
  };
  for (const auto& c : widths) {
    TFieldFontSettings s;
    s.CharWidth = c.width;
    s.EncoderStep = c.step;
    EXPECT_EQ(s.FontWidth(), c.fontWidth) << c.width << " at " << c.step;
  }
}

// Every field is set away from its default so each column can be checked. The stored FontId is
// built from the font code, the bold flag, the width and the colour.
TEST_F(SettingsReviewTest, FontValuesGoToAndComeFromTheirOwnColumns) {
  TFieldFontSettings s;
  s.FontIndex = 5;
  s.Bold = true;
  s.InkColour = 1;
  s.CharWidth = 275;
  s.PrintModeQuality = 3;
  s.PrintModeHeight = 24;
  s.Negative = 1;
  fonts_->WriteFontSettings("Cols", s);
  EXPECT_EQ(Text("select FontId || '|' || Font || '|' || Bold || '|' || Width || '|' || Color || "
                 "'|' || KeyValue || '|' || PrintModeQuality || '|' || PrintModeHeight || '|' || "
                 "Negative from fontsettings"),
            "11x7_b_275_ws|5|1|275|1|Cols|3|24|1");

  // A row written by another program: every value from its own column.
  db_->ExecSQL(
      "insert into fontsettings (MainID, FontId, Font, Bold, Width, Color, KeyValue, "
      "PrintModeQuality, PrintModeHeight, Negative) values (50, 'ignored', 2, 0, 180, 0, 'Other', "
      "1, 9, 0)");
  fonts_->RefreshData();
  TFieldFontSettings read;
  // These fields start on values that differ from the stored row, so each expectation below proves
  // the value came from its column.
  read.PrintModeHeight = 5;
  read.Negative = 1;
  read.Bold = true;
  // The key is stored as 'Other'; the lookup ignores case.
  ASSERT_TRUE(fonts_->FindFontSettings("other", read));
  EXPECT_EQ(read.FontIndex, 2);
  EXPECT_FALSE(read.Bold);
  EXPECT_EQ(read.CharWidth, 180);
  EXPECT_EQ(read.InkColour, 0);
  EXPECT_EQ(read.PrintModeQuality, 1);
  EXPECT_EQ(read.PrintModeHeight, 9);
  EXPECT_EQ(read.Negative, 0);
  EXPECT_EQ(read.FontId(), "7x5_n_180_sw");  // the stored FontId is never read back

  // A key that is not there leaves the settings alone.
  TFieldFontSettings untouched = read;
  // Copying first lets the test compare the whole settings object after the failed lookup.
  EXPECT_FALSE(fonts_->FindFontSettings("absent", untouched));
  EXPECT_EQ(untouched, read);
  EXPECT_FALSE(fonts_->FindFontSettings("", untouched));
}

// Keys stored with blanks by an older program are found by the trimmed key,
// and storing under that key changes that row instead of adding a second one.
TEST_F(SettingsReviewTest, AnOldKeyWithBlanksIsTheSameAssignment) {
  // The key is stored with a leading and a trailing blank.
  db_->ExecSQL(
      "insert into fontsettings (MainID, FontId, Font, Bold, Width, Color, KeyValue) values "
      "(1, '5x5_n_200_sw', 0, 0, 200, 0, ' K1 ')");
  fonts_->RefreshData();
  EXPECT_TRUE(fonts_->FontKeyExists("k1"));
  TFieldFontSettings s;
  s.CharWidth = 300;
  // Writing under the trimmed key must update the one existing row: still one row, now with width
  // 300.
  fonts_->WriteFontSettings("K1", s);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from fontsettings"), 1);
  EXPECT_EQ(QueryInt(*db_, "select Width from fontsettings"), 300);
}

// ------------------------------------------------------------ substitution lists

TEST_F(SettingsReviewTest, ANewListIsStoredAtOnceWithKindZero) {
  // NewEntry returns the new list's mainid. A change count of 0 right after shows the row is
  // already written and not pending.
  const int64_t id = lists_->NewEntry("Sizes");
  EXPECT_EQ(lists_->ChangeCount(), 0);
  EXPECT_EQ(Text("select mainid || '|' || ListKind || '|' || ListName from keyvaluelistinventory"),
            std::to_string(id) + "|0|Sizes");
  EXPECT_EQ(lists_->RecordSet().FieldByName("mainid").AsInteger(), id);
  // A name that differs only in case is not free (the lookups ignore case).
  EXPECT_FALSE(lists_->IsNameFree("sIZES"));
  // Only a whole name matches; a prefix of an existing name is still free.
  EXPECT_TRUE(lists_->IsNameFree("Size"));
}

TEST_F(SettingsReviewTest, NoMatchingListLeavesTheCurrentRow) {
  lists_->NewEntry("Alpha");
  lists_->NewEntry("Beta");
  ASSERT_TRUE(lists_->FindList("alpha"));
  // 'zz' sorts after every list name, and the current row is expected to stay on Alpha.
  lists_->GotoNearestKey("zz");
  EXPECT_EQ(lists_->RecordSet().FieldByName("ListName").AsString(), "Alpha");
  EXPECT_FALSE(lists_->FindList("Gamma"));
  EXPECT_EQ(lists_->RecordSet().FieldByName("ListName").AsString(), "Alpha");
  lists_->GotoNearestKey("B");
  EXPECT_EQ(lists_->RecordSet().FieldByName("ListName").AsString(), "Beta");
}

TEST_F(SettingsReviewTest, EntriesOfTheCurrentListOnlySortedByKey) {
  const int64_t first = lists_->NewEntry("first");
  const int64_t second = lists_->NewEntry("second");
  // Entries are inserted straight into the table, spread over both lists through ParentID and not
  // in key order.
  db_->ExecParams("insert into keyvaluelist (mainid, ParentID, aKey, aValue) values (?, ?, ?, ?)",
                  {int64_t{1}, first, std::string("m"), std::string("3")});
  db_->ExecParams("insert into keyvaluelist (mainid, ParentID, aKey, aValue) values (?, ?, ?, ?)",
                  {int64_t{2}, second, std::string("x"), std::string("other")});
  db_->ExecParams("insert into keyvaluelist (mainid, ParentID, aKey, aValue) values (?, ?, ?, ?)",
                  {int64_t{3}, first, std::string("b"), std::string("a=b")});
  // Found in upper case. The entries then belong to this list only and come back sorted by key as
  // key=value lines, with the value keeping its own '='.
  ASSERT_TRUE(lists_->FindList("FIRST"));
  std::vector<std::string> lines;
  lists_->GetEntries().ToStringList(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"b=a=b", "m=3"}));
  EXPECT_EQ(lists_->GetEntries().ParentID(), first);
}

// The lists join the registry of the column-value filter for a conversion;
// a name already there (in any case) keeps its line, and unregistering takes
// out only the lists' names.
TEST_F(SettingsReviewTest, ListsJoinAndLeaveTheValueFilterRegistry) {
  // The registry is static and outlives each test, so it is emptied first. Each line is name=text,
  // so the name is the part before the first '='.
  for (const std::string& line : TFiltColumnValues::RegisteredValueFilters())
    TFiltColumnValues::UnregisterValueFilter(line.substr(0, line.find('=')));
  // Differs from the list colors_long only in case, so registering the lists must keep this line.
  TFiltColumnValues::RegisterValueFilter("COLORS_LONG", "before");
  TFiltColumnValues::RegisterValueFilter("unrelated", "kept");
  lists_->NewEntry("colors_long");
  lists_->NewEntry("sizes");
  // The current row is the last new list, sizes. Its ListComment becomes the text it is registered
  // with.
  TRecordSet& set = lists_->RecordSet();
  set.Edit();
  set.FieldByName("ListComment").SetAsString("mm");
  set.Post();

  // RegisterAll calls the passed function for every list. colors_long, already present in another
  // case, keeps 'before', while sizes is added with 'mm'.
  lists_->RegisterAll(TFiltColumnValues::RegisterValueFilter);
  EXPECT_EQ(TFiltColumnValues::RegisteredValueFilters(),
            (std::vector<std::string>{"COLORS_LONG=before", "unrelated=kept", "sizes=mm"}));
  // Unregistering by every list name also removes COLORS_LONG, whose name matches a list, while
  // the unrelated line stays.
  lists_->UnregisterAll(TFiltColumnValues::UnregisterValueFilter);
  EXPECT_EQ(TFiltColumnValues::RegisteredValueFilters(),
            (std::vector<std::string>{"unrelated=kept"}));
  // Leaves the static registry empty for later tests.
  TFiltColumnValues::UnregisterValueFilter("unrelated");
}

}  // namespace
}  // namespace hnx

// The rules of the settings editors that need no window: what the contact,
// font assignment, substitution list and scheme editors accept, the font
// settings frame, and saving a row while another program holds or changes
// the database.
#include "settings/editor_rules.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "exporters/textlayout_options.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"
#include "model/importwrapper.h"
#include "model/mappings.h"
#include "settings/db_columnmapping.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_printoptions.h"
#include "settings/scheme_overview.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

// Returns the i-th argument of a check as text. It gives an empty string when the check has fewer
// arguments, and "(not a text)" when that argument holds another alternative of the variant, so a
// wrong argument shows up as a failed comparison instead of an exception.
std::string Arg(const TEditorCheck& check, size_t i) {
  if (i >= check.Args.size()) return std::string();
  const std::string* text = std::get_if<std::string>(&check.Args[i]);
  return text ? *text : std::string("(not a text)");
}

// Both comma and dot are accepted as the decimal separator and surrounding blanks are ignored.
// Empty or blank text, a trailing unit, hexadecimal, "inf", "nan" and a value too large for a
// double are refused.
TEST(EditorRules, NumbersTypedByTheUser) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"2,5", true, 2.5}, {" 2.5 ", true, 2.5}, {"20", true, 20},  {"-1", true, -1},
      {"", false, 0},     {"  ", false, 0},     {"abc", false, 0}, {"2,5 mm", false, 0},
      {"0x10", false, 0}, {"inf", false, 0},    {"nan", false, 0}, {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // v starts at -99, so a parse that reports success without writing the result would show as a
    // wrong value. For refused input only the return value is checked, not v.
    double v = -99;
    EXPECT_EQ(ParseUserNumber(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

// Message 0 with field -1 and an empty name means the values are accepted. An empty strip length
// counts as not a number rather than as a missing field, and a negative one is out of range. The
// text distance must lie between 20 and 1000: 19.9 and "1000,5" are refused, while 20 and 1000
// pass.
TEST(EditorRules, TheContactEditorNamesTheFirstFieldAtFault) {
  using V = TContactEditValues;
  struct Case {
    V values;
    int32_t message;
    int field;
    const char* named;
  } cases[] = {
      {{"A1", "4", "2", "20", true}, 0, -1, ""},
      {{"A1", "4,5", "2.5", "1000", false}, 0, -1, ""},
      {{"  ", "4", "2", "20", true}, kMsgRequiredField, V::fnName, "contact name"},
      {{"A1", "vier", "2", "20", true}, kMsgNotANumber, V::fnStripLength, "stripping length"},
      {{"A1", "", "2", "20", true}, kMsgNotANumber, V::fnStripLength, "stripping length"},
      {{"A1", "-1", "2", "20", true}, kMsgOutOfRange, V::fnStripLength, "stripping length"},
      {{"A1", "4", "x", "20", true}, kMsgNotANumber, V::fnTearLength, "tear length"},
      {{"A1", "4", "2", "19.9", true}, kMsgOutOfRange, V::fnTextDistance, "text distance"},
      {{"A1", "4", "2", "1000,5", true}, kMsgOutOfRange, V::fnTextDistance, "text distance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.Name + "|" + c.values.StripLength + "|" + c.values.TearLength + "|" +
                 c.values.TextDistance);
    // The first argument of the check is the display name of the faulty field, read through Arg.
    const TEditorCheck check = CheckContactValues(c.values);
    EXPECT_EQ(check.Message, c.message);
    EXPECT_EQ(check.Field, c.field);
    EXPECT_EQ(Arg(check, 0), c.named);
  }
}

// FromSettings turns stored settings into edit values and Store turns them back. CharWidth is kept
// in hundredths: 250 shows as 2.5. PrintModeHeight 11 corresponds to item index 3. A round trip
// with nothing changed gives settings equal to the originals.
TEST(EditorRules, TheFontFrameFillsChecksAndStores) {
  TFieldFontSettings settings;
  settings.FontIndex = 3;
  settings.Bold = true;
  settings.InkColour = 1;
  settings.CharWidth = 250;
  settings.PrintModeQuality = 2;
  settings.PrintModeHeight = 11;
  settings.Negative = 1;
  TFontFrameValues frame = TFontFrameValues::FromSettings(settings);
  EXPECT_EQ(frame.FontIndex, 3);
  EXPECT_TRUE(frame.Bold);
  EXPECT_EQ(frame.ColourIndex, 1);
  double mm = 0;
  ASSERT_TRUE(ParseUserNumber(frame.CharWidth, mm));
  EXPECT_DOUBLE_EQ(mm, 2.5);
  EXPECT_EQ(frame.QualityIndex, 2);
  EXPECT_EQ(frame.HeightIndex, 3);
  EXPECT_TRUE(frame.Negative);
  TFieldFontSettings back;
  ASSERT_TRUE(frame.Store(back));
  EXPECT_EQ(back, settings);

  // A height no item has: none chosen, and storing gives 32.
  settings.PrintModeHeight = 12;
  // Height 12 matches no item, so the index is -1. Store then writes 32 instead of keeping 12.
  frame = TFontFrameValues::FromSettings(settings);
  EXPECT_EQ(frame.HeightIndex, -1);
  ASSERT_TRUE(frame.Store(back));
  EXPECT_EQ(back.PrintModeHeight, 32);

  // A width typed with a comma stores the same 250 as one typed with a dot. For "1.234" the
  // hundredths are 123.4, and the stored value is 123.
  frame.CharWidth = "2,5";
  ASSERT_TRUE(frame.Store(back));
  EXPECT_EQ(back.CharWidth, 250);
  frame.CharWidth = "1.234";
  ASSERT_TRUE(frame.Store(back));
  EXPECT_EQ(back.CharWidth, 123);
}

// Each case spoils one field of a frame built from default settings. Check must name the expected
// message and field, and Store must return false without writing anything. The sentinel CharWidth
// of 777 proves nothing was written. A width of zero, a negative width and 99999999 are all out of
// range.
TEST(EditorRules, AFontFrameThatFailsItsCheckStoresNothing) {
  using F = TFontFrameValues;
  struct Case {
    const char* title;
    void (*spoil)(F&);
    int32_t message;
    int field;
  } cases[] = {
      {"no font", [](F& f) { f.FontIndex = -1; }, kMsgRequiredField, F::fnFont},
      {"no colour", [](F& f) { f.ColourIndex = -1; }, kMsgRequiredField, F::fnColour},
      {"empty width", [](F& f) { f.CharWidth = ""; }, kMsgNotANumber, F::fnCharWidth},
      {"text width", [](F& f) { f.CharWidth = "wide"; }, kMsgNotANumber, F::fnCharWidth},
      {"zero width", [](F& f) { f.CharWidth = "0"; }, kMsgOutOfRange, F::fnCharWidth},
      {"negative width", [](F& f) { f.CharWidth = "-2"; }, kMsgOutOfRange, F::fnCharWidth},
      {"huge width", [](F& f) { f.CharWidth = "99999999"; }, kMsgOutOfRange, F::fnCharWidth},
      // The first failure is named: the font before the width.
      {"both",
       [](F& f) {
         f.FontIndex = -1;
         f.CharWidth = "";
       },
       kMsgRequiredField, F::fnFont},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Every case starts from the same default frame, so the reported field depends only on what
    // the spoil function changed.
    F frame = F::FromSettings(TFieldFontSettings());
    c.spoil(frame);
    const TEditorCheck check = frame.Check();
    EXPECT_EQ(check.Message, c.message);
    EXPECT_EQ(check.Field, c.field);
    TFieldFontSettings settings;
    settings.CharWidth = 777;
    // A failed Store must not leave part of the frame written into the target, so the sentinel
    // must survive.
    EXPECT_FALSE(frame.Store(settings));
    EXPECT_EQ(settings.CharWidth, 777);
  }
}

// An empty key and a key of blanks alone are both refused as missing. Any other text is accepted,
// even a lone "*".
TEST(EditorRules, AFontKeyIsRequired) {
  EXPECT_EQ(CheckFontKey("").Message, kMsgRequiredField);
  EXPECT_EQ(CheckFontKey("   ").Message, kMsgRequiredField);
  EXPECT_TRUE(CheckFontKey("FLRY 0.35").Ok());
  EXPECT_TRUE(CheckFontKey("*").Ok());
}

// ------------------------------------------------------------ with a database

class EditorDbTest : public ::testing::Test {
 protected:
  // The busy timeout of 200 ms makes a write against a database locked by another connection fail
  // after a short wait instead of hanging the test. The contact module is opened last because it
  // needs the database.
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    db_->SetBusyTimeout(std::chrono::milliseconds(200));
    contacts_ = std::make_unique<TDBCrimpContact>(*db_);
    contacts_->OpenModule(true);
  }
  // Appends and posts a contact directly through the record set, so the editor checks are not
  // involved.
  void AddContact(const std::string& name, double strip) {
    TRecordSet& set = contacts_->RecordSet();
    set.Append();
    set.FieldByName("ContactName").SetAsString(name);
    set.FieldByName("StripLength").SetAsFloat(strip);
    set.Post();
  }
  // The SQL is built by concatenation. The table and condition come only from this test code.
  int64_t Count(const std::string& table, const std::string& where = "1 = 1") {
    return QueryInt(*db_, "select count(*) from " + table + " where " + where);
  }
  // Another program holding the database's write lock.
  std::unique_ptr<TDBSQLiteConnection> Lock() {
    // The second connection keeps its exclusive transaction until the caller runs a rollback on
    // it.
    auto other = test::OpenConnection(dir_.str(), "hnx.sqb");
    other->ExecSQL("begin exclusive transaction");
    return other;
  }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBCrimpContact> contacts_;
};

// A name is compared with the existing "Farben" ignoring letter case and outer blanks. An empty or
// blank name gets the same message as a taken one. With a limit of 100, a name of 100 characters
// passes and one of 101 gets a different message.
TEST_F(EditorDbTest, AListNameMustBeFreeIgnoringCaseAndNotTooLong) {
  TDBKeyvalueListInventory lists(*db_);
  lists.OpenModule(true);
  lists.NewEntry("Farben");
  struct Case {
    std::string name;
    int32_t message;
  } cases[] = {
      {"Farben lang", 0},
      {"farben", 11420},
      {" FARBEN ", 11420},
      {"", 11420},
      {"   ", 11420},
      {std::string(100, 'x'), 0},
      {std::string(101, 'x'), 11421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckListName(lists, c.name, 100).Message, c.message);
  }
}

// The test runs once for a new contact B2 and once for a change to A1. While another connection
// holds the lock, PostKeepingInput must throw but leave the record set in insert or edit state
// with the typed values and nothing pending. After the rollback, the same post must succeed.
TEST_F(EditorDbTest, ASaveRefusedByALockedDatabaseKeepsTheInputAndLosesNothing) {
  AddContact("A1", 4);
  const int64_t before = Count("crimpcontacts");
  TRecordSet& set = contacts_->RecordSet();
  for (bool inserting : {true, false}) {
    SCOPED_TRACE(inserting ? "new contact" : "changed contact");
    const double strip = inserting ? 6.5 : 7.5;
    const std::string name = inserting ? "B2" : "A1";
    if (inserting) {
      set.Append();
      set.FieldByName("ContactName").SetAsString("B2");
    } else {
      // The lookup is given "a1" in lower case and still finds the stored "A1".
      ASSERT_TRUE(contacts_->FindContact("a1"));
      set.Edit();
    }
    set.FieldByName("StripLength").SetAsFloat(strip);
    {
      auto other = Lock();
      EXPECT_THROW(PostKeepingInput(*contacts_), std::exception);
      // The row is still being edited with what the user typed; nothing is pending.
      EXPECT_EQ(set.State(), inserting ? dsInsert : dsEdit);
      EXPECT_EQ(set.FieldByName("ContactName").AsString(), name);
      EXPECT_DOUBLE_EQ(set.FieldByName("StripLength").AsFloat(), strip);
      EXPECT_EQ(set.ChangeCount(), 0);
      other->ExecSQL("rollback transaction");
    }
    EXPECT_FALSE(db_->InTransaction());
    // The insert pass leaves the count unchanged. In the edit pass, B2 from the first pass has
    // already been added, so the count is before + 1.
    EXPECT_EQ(Count("crimpcontacts"), before + (inserting ? 0 : 1));
    // std::to_string(6.5) gives "6.500000", which SQLite compares as the number 6.5. So this count
    // finds any row already written with the new strip length.
    EXPECT_EQ(Count("crimpcontacts", "StripLength = " + std::to_string(strip)), 0);
    // Once the other program lets go, the same input saves.
    PostKeepingInput(*contacts_);
    EXPECT_EQ(set.State(), dsBrowse);
    EXPECT_EQ(Count("crimpcontacts",
                    "StripLength = " + std::to_string(strip) + " and ContactName = '" + name + "'"),
              1);
  }
  // Across both passes, B2 is the only row added.
  EXPECT_EQ(Count("crimpcontacts"), before + 1);
}

// The range rule is enforced on the field itself: assigning 5 to TextDistance throws, and the row
// stays in insert. The rejected 5 is not kept, so the post stores C3 with TextDistance 20.
TEST_F(EditorDbTest, ARequiredOrOutOfRangeValueKeepsTheRowInEdit) {
  TRecordSet& set = contacts_->RecordSet();
  set.Append();
  set.FieldByName("ContactName").SetAsString("C3");
  EXPECT_THROW(set.FieldByName("TextDistance").SetAsFloat(5), std::exception);
  EXPECT_EQ(set.State(), dsInsert);
  PostKeepingInput(*contacts_);
  EXPECT_EQ(Count("crimpcontacts", "ContactName = 'C3' and TextDistance = 20"), 1);
}

// Two programs edit the same contact: the second save is refused with a clear
// message instead of overwriting what the first one saved.
TEST_F(EditorDbTest, TheSecondOfTwoProgramsEditingOneRowIsToldAndOverwritesNothing) {
  // Each program has its own connection and module. The first program saves StripLength 5, which
  // leaves the second program's copy of A1 stale.
  AddContact("A1", 4);
  auto db2 = test::OpenConnection(dir_.str(), "hnx.sqb");
  TDBCrimpContact second(*db2);
  second.OpenModule(true);

  ASSERT_TRUE(contacts_->FindContact("A1"));
  contacts_->RecordSet().Edit();
  contacts_->RecordSet().FieldByName("StripLength").SetAsFloat(5);
  PostKeepingInput(*contacts_);

  ASSERT_TRUE(second.FindContact("A1"));
  second.RecordSet().Edit();
  second.RecordSet().FieldByName("TearLength").SetAsFloat(3);
  // The stale save must throw EIAppError number 1000 with a text about another user. The second
  // program keeps its TearLength 3 in edit, and the database keeps the first program's row with
  // TearLength 2.
  try {
    PostKeepingInput(second);
    FAIL() << "no exception";
  } catch (const EIAppError& e) {
    EXPECT_EQ(e.ErrorNumber(), 1000);
    EXPECT_NE(std::string(e.what()).find("changed by another user"), std::string::npos) << e.what();
  }
  EXPECT_EQ(second.RecordSet().State(), dsEdit);
  EXPECT_DOUBLE_EQ(second.RecordSet().FieldByName("TearLength").AsFloat(), 3);
  EXPECT_EQ(Count("crimpcontacts", "StripLength = 5 and TearLength = 2"), 1);

  // After reading again, the second program saves on top of the first's change.
  second.RecordSet().Cancel();
  // Cancel ends the refused edit. RefreshData rereads the rows, so the next edit starts from the
  // current row and its save succeeds.
  second.RefreshData();
  ASSERT_TRUE(second.FindContact("A1"));
  second.RecordSet().Edit();
  second.RecordSet().FieldByName("TearLength").SetAsFloat(3);
  PostKeepingInput(second);
  EXPECT_EQ(Count("crimpcontacts", "StripLength = 5 and TearLength = 3"), 1);

  // A row the other program deleted is not written again.
  db2->ExecSQL("delete from crimpcontacts");
  ASSERT_TRUE(contacts_->FindContact("A1"));
  contacts_->RecordSet().Edit();
  contacts_->RecordSet().FieldByName("StripLength").SetAsFloat(9);
  EXPECT_THROW(PostKeepingInput(*contacts_), EIAppError);
  EXPECT_EQ(Count("crimpcontacts"), 0);
}

// ------------------------------------------------------------ schemes

class SchemeOverviewTest : public EditorDbTest {
 protected:
  // Two schemes, "Wires" and "Other", are saved with the same field map: two mappings and header
  // row 2. Each also gets a job with two insulations and default print options. Wires is saved
  // with max sequence 40, which the copy test reads back.
  void SetUp() override {
    EditorDbTest::SetUp();
    schemes_ = std::make_unique<TDBConvertSchemes>(*db_);
    schemes_->OpenModule(true);
    TFieldMap map;
    map.HeaderRow = 2;
    map.AddMapping("Art", "ARTICLENO", 0);
    map.AddMapping("Len", "CUTLENGTH", 1);
    TImportList job;
    job.NumInsulations = 2;
    TTextLayoutOptions print;
    schemes_->SaveColumnMapAs("Wires", 2, "TExportKappa", "test/table", 40, &job, &print, map);
    schemes_->SaveColumnMapAs("Other", 1, "TExportKappa", "test/table", 50, &job, &print, map);
  }
  int64_t IdOf(const std::string& name) {
    return QueryInt(*db_, "select MainID from convertschemes where TABLENAME = '" + name + "'");
  }
  // Moves the current record of the module to the scheme of that name. The result of Locate tells
  // whether a row matched.
  bool Select(const std::string& name) {
    return schemes_->RecordSet().Locate("TABLENAME", {name}, TLocateOptions{true, false});
  }
  // Renders every column of the scheme table and both child tables in MainID order. Two equal
  // dumps therefore mean no scheme, mapping or print option changed.
  std::string Dump() {
    std::string text;
    for (const char* table : {"convertschemes", "columnmappings", "prtoptions"}) {
      auto q = db_->CreateQuery(std::string("select * from ") + table + " order by MainID");
      q->Open();
      for (q->First(); !q->Eof(); q->Next()) {
        for (int c = 0; c < q->FieldCount(); ++c) text += ValueToText(q->Value(c)) + "|";
        text += "\n";
      }
    }
    return text;
  }

  std::unique_ptr<TDBConvertSchemes> schemes_;
};

// Wires is current for every case. A blank name is required, 50 characters fit and 51 are out of
// range. Names compare ignoring case and outer blanks. With exceptCurrent, Wires may keep its own
// name in other letters, but "other" stays taken. Without it, even "WIRES" counts as taken.
TEST_F(SchemeOverviewTest, ANameMustBeGivenFitAndBeFree) {
  ASSERT_TRUE(Select("Wires"));
  struct Case {
    std::string name;
    bool exceptCurrent;
    int32_t message;
  } cases[] = {
      {"New", false, 0},
      {"", false, kMsgRequiredField},
      {"  ", true, kMsgRequiredField},
      {std::string(51, 'x'), false, kMsgOutOfRange},
      {std::string(50, 'x'), false, 0},
      {"other", true, kMsgSchemeNameTaken},
      {" OTHER ", false, kMsgSchemeNameTaken},
      {"WIRES", true, 0},  // its own name in another letter case
      {"WIRES", false, kMsgSchemeNameTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckSchemeName(*schemes_, c.name, c.exceptCurrent).Message, c.message);
  }
}

TEST_F(SchemeOverviewTest, RenameCopyAndDeleteKeepTheChildrenWithTheirScheme) {
  const int64_t wires = IdOf("Wires");
  ASSERT_TRUE(Select("Wires"));
  // The new name is stored trimmed and the MainID does not change. A rename to the taken "other"
  // throws and leaves the name as it was.
  RenameScheme(*schemes_, "  Leitungen ");
  EXPECT_EQ(IdOf("Leitungen"), wires);
  EXPECT_EQ(Count("convertschemes", "TABLENAME = 'Wires'"), 0);
  EXPECT_THROW(RenameScheme(*schemes_, "other"), EIAppError);
  EXPECT_EQ(IdOf("Leitungen"), wires);

  // The copy gets a new MainID and becomes the current record. Its two mappings and one print
  // option row point to the copy, while Wires keeps its own two mappings.
  const int64_t copy = CopyScheme(*schemes_, "Leitungen 2");
  EXPECT_NE(copy, wires);
  EXPECT_EQ(IdOf("Leitungen 2"), copy);
  EXPECT_EQ(schemes_->RecordSet().FieldByName("MainID").AsInteger(), copy);
  // The query returns one count(*) row per group of these columns. A count of 2 is only possible
  // when both schemes fall into one group, that is, when all listed columns are equal.
  const std::string same = "HEADERROW, COLUMNCOUNT, MaxSequence, NumInsulations, TABLETYPE";
  EXPECT_EQ(Count("convertschemes", "MainID in (" + std::to_string(wires) + ", " +
                                        std::to_string(copy) + ") group by " + same),
            2);  // one group: the values are the same
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(copy)), 2);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(wires)), 2);
  EXPECT_EQ(Count("prtoptions", "RefID = " + std::to_string(copy)), 1);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(copy) +
                                        " and SRCFIELD = 'Len' and DESTFIELD = 'CUTLENGTH'"),
            1);
  // The copy loads as the same field map.
  TFieldMap loaded;
  int32_t maxSequence = 0;
  // Loading the copy gives back the two mappings, header row 2 and max sequence 40 saved for
  // Wires.
  ASSERT_TRUE(schemes_->LoadScheme("Leitungen 2", loaded, nullptr, maxSequence, nullptr));
  EXPECT_EQ(loaded.MappingCount(), 2);
  EXPECT_EQ(loaded.HeaderRow, 2);
  EXPECT_EQ(maxSequence, 40);
  // A copy to a name that differs from an existing one only in letter case is refused.
  EXPECT_THROW(CopyScheme(*schemes_, "leitungen"), EIAppError);

  ASSERT_TRUE(Select("Leitungen"));
  // Deleting the renamed original removes its row, its mappings and its print options. The copy's
  // mappings stay.
  DeleteScheme(*schemes_);
  EXPECT_EQ(Count("convertschemes", "MainID = " + std::to_string(wires)), 0);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(wires)), 0);
  EXPECT_EQ(Count("prtoptions", "RefID = " + std::to_string(wires)), 0);
  EXPECT_EQ(Count("columnmappings", "RefID = " + std::to_string(copy)), 2);
}

// For rename, copy and delete in turn, another connection holds an exclusive lock. Each action
// must throw and leave the tables unchanged, with nothing pending in the module or its child
// modules, no open transaction and both schemes still loaded.
TEST_F(SchemeOverviewTest, ALockedDatabaseLeavesEverySchemeAsItWas) {
  const std::string before = Dump();
  struct Case {
    const char* title;
    void (*act)(TDBConvertSchemes&);
  } cases[] = {
      {"rename", [](TDBConvertSchemes& s) { RenameScheme(s, "Renamed"); }},
      {"copy", [](TDBConvertSchemes& s) { CopyScheme(s, "Copied"); }},
      {"delete", [](TDBConvertSchemes& s) { DeleteScheme(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(Select("Wires"));
    {
      auto other = Lock();
      EXPECT_THROW(c.act(*schemes_), std::exception);
      other->ExecSQL("rollback transaction");
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(schemes_->ChangeCount(), 0);
    EXPECT_EQ(schemes_->ColumnMappings().ChangeCount(), 0);
    EXPECT_EQ(schemes_->PrintOptions().ChangeCount(), 0);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(schemes_->RecordSet().RecordCount(), 2);
  }
  // The module works on afterwards.
  ASSERT_TRUE(Select("Wires"));
  // After the three refused attempts the module can still delete Wires, which leaves only Other.
  DeleteScheme(*schemes_);
  EXPECT_EQ(Count("convertschemes"), 1);
}

}  // namespace
}  // namespace hnx

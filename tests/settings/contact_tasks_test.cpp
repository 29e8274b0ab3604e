/*
 * Checks the crimp contact and font assignment modules and the tasks built on them. The fixture
 * opens both modules on a fresh current database and joins them in a TContactTasks. Its
 * ApplyWireContacts sets a wire's stripping from the wire's contacts, and its CheckFontAssignment
 * asks about missing font keys. Questions go through the optional OnEditContact and
 * OnAskFontAssignment callbacks. TFieldFontSettings is also tested on its own for its derived
 * texts and widths.
 */
#include "settings/contact_tasks.h"

#include <gtest/gtest.h>

#include "foundation/hnx_exceptions.h"
#include "model/importwrapper.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

class ContactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    contacts_ = std::make_unique<TDBCrimpContact>(*db_);
    contacts_->OpenModule(true);
    fonts_ = std::make_unique<TDBFontSettings>(*db_);
    fonts_->OpenModule(true);
    tasks_ = std::make_unique<TContactTasks>(*contacts_, *fonts_);
  }
  void AddContact(const std::string& name, double strip, double tear, double distance,
                  bool allowed) {
    TRecordSet& set = contacts_->RecordSet();
    set.Append();
    set.FieldByName("ContactName").SetAsString(name);
    set.FieldByName("StripLength").SetAsFloat(strip);
    set.FieldByName("TearLength").SetAsFloat(tear);
    set.FieldByName("TextDistance").SetAsFloat(distance);
    set.FieldByName("MachineAllowed").SetAsInteger(allowed ? 1 : 0);
    set.Post();
  }
  // Every test wire has rear values 33, 7.0, 7.0 and front values 44, 8.0, 8.0, so unchanged ends
  // are easy to see. The left contact sets the rear side (piSide2) and the right one the front
  // side (piSide1).
  static std::unique_ptr<TImportWire> Wire(const std::string& left, const std::string& right) {
    auto wire = std::make_unique<TImportWire>();
    wire->SetContactLeft(left);
    wire->SetContactRight(right);
    wire->SetRearStripping(33, 7.0, 7.0);
    wire->SetFrontStripping(44, 8.0, 8.0);
    return wire;
  }

  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBCrimpContact> contacts_;
  std::unique_ptr<TDBFontSettings> fonts_;
  std::unique_ptr<TContactTasks> tasks_;
};

TEST_F(ContactTest, ContactsAreFoundIgnoringCaseAndBlanks) {
  AddContact("CRIMP-A", 4, 2, 20, true);
  AddContact("Crimp-\xC4", 5, 2, 20, true);
  AddContact(" padded ", 6, 2, 20, true);
  const struct {
    const char* name;
    bool found;
    double strip;
  } cases[] =
      {
          {"CRIMP-A", true, 4},    {"  crimp-a  ", true, 4},
          {"crimp-\xE4", true, 5},  // a-umlaut finds A-umlaut
          {"padded", true, 6},     {"crimp", false, 0},
          {"", false, 0},          {"   ", false, 0},
      };
  // The lookup trims blanks and ignores case but needs the whole name: crimp finds nothing, and a
  // blank name is never found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contacts_->FindContact(c.name), c.found);
    // A found contact becomes the current row, so StripLength reads its values.
    if (c.found) EXPECT_EQ(contacts_->StripLength(), c.strip);
  }
  // A contact added later is found as well (the lookup index follows the table).
  AddContact("late", 9, 2, 20, false);
  ASSERT_TRUE(contacts_->FindContact("LATE"));
  EXPECT_EQ(contacts_->StripLength(), 9);
  // Delete removes the current row, late, and the lookup no longer finds it.
  contacts_->RecordSet().Delete();
  EXPECT_FALSE(contacts_->FindContact("late"));
}

TEST_F(ContactTest, NewContactRowsHaveTheDefaultsAndARangeForTheTextDistance) {
  contacts_->Append();
  const TRecordSet& set = contacts_->RecordSet();
  // An appended, unposted row carries MainID -1 and the listed defaults.
  EXPECT_EQ(set.FieldByName("MainID").AsInteger(), -1);
  EXPECT_EQ(set.FieldByName("StripLength").AsFloat(), 4.0);
  EXPECT_EQ(set.FieldByName("TearLength").AsFloat(), 2.0);
  EXPECT_EQ(set.FieldByName("TextDistance").AsFloat(), 20.0);
  EXPECT_EQ(set.FieldByName("MachineAllowed").AsInteger(), 0);
  EXPECT_EQ(set.FieldByName("MachineCrimp").AsInteger(), 1);
  // 19.5 and 1000.5 lie outside the allowed text distance and are refused with EDatabaseError; the
  // default of 20 lies inside it.
  EXPECT_THROW(contacts_->RecordSet().FieldByName("TextDistance").SetAsFloat(19.5), EDatabaseError);
  EXPECT_THROW(contacts_->RecordSet().FieldByName("TextDistance").SetAsFloat(1000.5),
               EDatabaseError);
  contacts_->RecordSet().Cancel();
}

TEST_F(ContactTest, TheContactsSetTheStrippingOfTheirWireEnd) {
  AddContact("ON", 4.5, 1.5, 25.5, true);
  AddContact("OFF", 3.0, 1.0, 30.4, false);
  struct Case {
    const char* left;
    const char* right;
    const char* leftAfter;
    const char* rightAfter;
    double rearStrip, rearPull;
    int rearDist;
    double frontStrip, frontPull;
    int frontDist;
  };
  // The allowed contact ON gives both strip and pull-off its strip length of 4.5, and its distance
  // of 25.5 becomes 26. OFF gives strip 3.0 and a pull-off equal to its tear length of 1.0, and
  // 30.4 becomes 30.
  const Case cases[] = {
      // processed on the machine: full strip, the name stays
      {" on ", "", " on ", "", 4.5, 4.5, 26, 8.0, 8.0, 44},
      // not processed: the name goes, pull-off is the tear length
      {"off", "On", "", "On", 3.0, 1.0, 30, 4.5, 4.5, 26},
      {"", "OFF", "", "", 7.0, 7.0, 33, 3.0, 1.0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + "/" + c.right);
    auto wire = Wire(c.left, c.right);
    // 0 lets the conversion go on; 5 stops it, as the cancel case below shows.
    EXPECT_EQ(tasks_->ApplyWireContacts(*wire), 0);
    EXPECT_EQ(wire->ContactLeft(), c.leftAfter);
    EXPECT_EQ(wire->ContactRight(), c.rightAfter);
    EXPECT_EQ(wire->GetRearStrip(2), c.rearStrip);
    EXPECT_EQ(wire->GetRearPulloff(2), c.rearPull);
    EXPECT_EQ(wire->GetTextDistance(piSide2), c.rearDist);
    EXPECT_EQ(wire->GetFrontStrip(2), c.frontStrip);
    EXPECT_EQ(wire->GetFrontPulloff(2), c.frontPull);
    EXPECT_EQ(wire->GetTextDistance(piSide1), c.frontDist);
  }
}

// Without OnEditContact, an unknown contact is logged, the wire keeps its name and values, and no
// row is added.
TEST_F(ContactTest, WithoutWindowsAnUnknownContactIsOnlyLogged) {
  test::LogCapture log;
  auto wire = Wire("Mystery", "");
  EXPECT_EQ(tasks_->ApplyWireContacts(*wire), 0);
  EXPECT_TRUE(log.Contains("Contact data not found: Mystery"));
  EXPECT_TRUE(log.Contains("TAppTasks.HandleWireContact"));
  EXPECT_EQ(wire->ContactLeft(), "Mystery");
  EXPECT_EQ(wire->GetRearStrip(2), 7.0);
  EXPECT_EQ(wire->GetTextDistance(piSide2), 33);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from crimpcontacts"), 0);
}

TEST_F(ContactTest, TheContactEditorAnswersDecideAboutUnknownContacts) {
  std::vector<std::string> asked;
  TContactEditResult answer = TContactEditResult::DontSave;
  tasks_->OnEditContact = [&](TDBCrimpContact& contacts) {
    asked.push_back(contacts.RecordSet().FieldByName("ContactName").AsString());
    if (answer == TContactEditResult::Save) {
      contacts.RecordSet().FieldByName("StripLength").SetAsFloat(6.0);
      contacts.RecordSet().FieldByName("MachineAllowed").SetAsInteger(1);
    }
    return answer;
  };
  // "Don't save": not asked again for that name in this program run, in any case.
  auto wire = Wire("Unknown", "");
  EXPECT_EQ(tasks_->ApplyWireContacts(*wire), 0);
  // The other spelling is not asked either, because the ignored names are compared without regard
  // to case.
  EXPECT_EQ(tasks_->ApplyWireContacts(*Wire("UNKNOWN", "")), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"Unknown"}));
  EXPECT_EQ(wire->GetRearStrip(2), 7.0);
  // BeginConversion does not clear the ignored names.
  tasks_->BeginConversion();
  EXPECT_EQ(tasks_->ApplyWireContacts(*Wire("Unknown", "")), 0);
  EXPECT_EQ(asked.size(), 1u);

  // Cancel stops the conversion; the other end is not looked at.
  asked.clear();
  answer = TContactEditResult::Cancel;
  // Cancel returns 5, and the row opened for the editor is dropped, leaving the record set in
  // browse state.
  EXPECT_EQ(tasks_->ApplyWireContacts(*Wire("First", "Second")), 5);
  EXPECT_EQ(asked, (std::vector<std::string>{"First"}));
  EXPECT_EQ(contacts_->RecordSet().State(), dsBrowse);

  // Save stores the contact (trimmed) and applies it at once.
  asked.clear();
  answer = TContactEditResult::Save;
  wire = Wire("  New-C ", "");
  // The editor set a strip length of 6 and allowed machine processing, so rear strip and pull-off
  // are 6; the text distance is the default 20.
  EXPECT_EQ(tasks_->ApplyWireContacts(*wire), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"New-C"}));
  EXPECT_EQ(
      QueryInt(
          *db_,
          "select count(*) from crimpcontacts where ContactName = 'New-C' and StripLength = 6"),
      1);
  EXPECT_EQ(wire->GetRearStrip(2), 6.0);
  EXPECT_EQ(wire->GetRearPulloff(2), 6.0);
  EXPECT_EQ(wire->GetTextDistance(piSide2), 20);

  // "New" in the overview with a stored name edits that contact, whatever its case.
  asked.clear();
  answer = TContactEditResult::DontSave;
  uint8_t unused = 0;
  // The editor gets the stored spelling New-C; DontSave leaves the one row as it is.
  EXPECT_TRUE(tasks_->HandleWireContact("new-c", true, unused));
  EXPECT_EQ(asked, (std::vector<std::string>{"New-C"}));
  EXPECT_EQ(QueryInt(*db_, "select count(*) from crimpcontacts"), 1);
  EXPECT_FALSE(tasks_->IgnoredContacts.Contains("new-c"));  // asked on purpose: not remembered
}

// ---------------------------------------------------------------- fonts

TEST(FieldFontSettings, DerivedTexts) {
  struct Case {
    int font;
    bool bold;
    int colour, width;
    const char* list;
    const char* id;
    const char* kappa;
    const char* code;
  };
  // ListText is the index plus one followed by a name. FontId joins the code, n or b for bold, the
  // width, and sw or ws for the ink colour. Index 6 gets the same third text as index 0.
  const Case cases[] = {
      {0, false, 0, 200, "1 - 5x5", "5x5_n_200_sw", "1 - M5x5", "5"},
      {1, true, 1, 250, "2 - 5x5T", "5x5T_b_250_ws", "2 - M5x5 kamin", "5T"},
      {6, false, 0, 1000, "7 - 15x10", "15x10_n_1000_sw", "1 - M5x5", "15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TFieldFontSettings s;
    s.FontIndex = c.font;
    s.Bold = c.bold;
    s.InkColour = c.colour;
    s.CharWidth = c.width;
    EXPECT_EQ(s.ListText(), c.list);
    EXPECT_EQ(s.FontId(), c.id);
    EXPECT_EQ(s.KappaFont(), c.kappa);
    EXPECT_EQ(s.CodeName(), c.code);
  }
}

TEST(FieldFontSettings, EncoderStepAndFontWidth) {
  TFieldFontSettings s;
  EXPECT_EQ(s.EncoderStep, 625);
  EXPECT_EQ(TFieldFontSettings::ComputeEncoderStep(125, 2000, 2), 312);  // 312.5 to even
  // A zero first or second argument gives 0.
  EXPECT_EQ(TFieldFontSettings::ComputeEncoderStep(0, 2000, 1), 0);
  EXPECT_EQ(TFieldFontSettings::ComputeEncoderStep(125, 0, 1), 0);
  EXPECT_EQ(s.FontWidth(), 6);  // 200 * 100 / 3125 = 6.4
  // The 3125 above is 5 × 625, the default step. With step 312 the divisor is 1560, and 20000 /
  // 1560 = 12.82, which rounds to 13.
  s.EncoderStep = 312;
  EXPECT_EQ(s.FontWidth(), 13);  // 12.82
  s.EncoderStep = 0;
  EXPECT_EQ(s.FontWidth(), 0);
  s.FontIndex = 4;
  s.EncoderCircumference = 250;
  // Reset brings back every default, including the changed index and circumference.
  s.Reset();
  EXPECT_EQ(s, TFieldFontSettings());
}

class FontTest : public ContactTest {};

TEST_F(FontTest, AssignmentsAreStoredUnderTheTrimmedKeyAndFoundIgnoringCase) {
  TFieldFontSettings s;
  s.FontIndex = 3;
  s.Bold = true;
  s.InkColour = 1;
  s.CharWidth = 250;
  s.PrintModeQuality = 2;
  s.PrintModeHeight = 16;
  s.Negative = 1;
  // Stored under the trimmed key Key 1, with the FontId 7x5T_b_250_ws built from index 3, bold,
  // colour 1 and width 250.
  fonts_->WriteFontSettings("  Key 1 ", s);
  EXPECT_EQ(QueryInt(*db_,
                     "select count(*) from fontsettings where KeyValue = 'Key 1' and FontId = "
                     "'7x5T_b_250_ws'"),
            1);
  // Stored again under another spelling: the same row.
  s.CharWidth = 300;
  // The key is matched without regard to case, so the same row is updated, now with width 300.
  fonts_->WriteFontSettings("KEY 1", s);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from fontsettings"), 1);
  // A long key is kept whole.
  const std::string longKey = "A key longer than twenty characters";
  fonts_->WriteFontSettings(longKey, s);

  // A second module reads the rows back from the database; the loaded settings equal the last ones
  // written, including width 300.
  auto reopened = std::make_unique<TDBFontSettings>(*db_);
  reopened->OpenModule(true);
  TFieldFontSettings loaded;
  ASSERT_TRUE(reopened->FindFontSettings(" key 1", loaded));
  EXPECT_EQ(loaded, s);
  EXPECT_TRUE(reopened->FontKeyExists(longKey));
  // No prefix matches, a blank key is never found, and writing one throws EIAppError.
  EXPECT_FALSE(reopened->FontKeyExists("key"));
  EXPECT_FALSE(reopened->FontKeyExists("  "));
  EXPECT_THROW(reopened->WriteFontSettings(" ", s), EIAppError);
}

TEST_F(FontTest, ReadingAnUnknownFontIndexFails) {
  db_->ExecSQL(
      "insert into fontsettings (MainID, KeyValue, Font, Width) values (1, 'bad', 9, 200)");
  // RefreshData rereads the table, so the row written past the module is seen.
  fonts_->RefreshData();
  TFieldFontSettings s;
  EXPECT_TRUE(fonts_->FontKeyExists("bad"));
  // Font index 9 is unknown: the key exists, but its settings cannot be read.
  EXPECT_FALSE(fonts_->FindFontSettings("bad", s));
}

TEST_F(FontTest, TheDefaultAssignmentIsNeverDeleted) {
  fonts_->WriteFontSettings("*", TFieldFontSettings());
  fonts_->WriteFontSettings("other", TFieldFontSettings());
  int asked = 0;
  fonts_->OnConfirmDelete = [&](TObject*, bool& allowed) {
    ++asked;
    allowed = true;
  };
  ASSERT_TRUE(fonts_->FontKeyExists("*"));
  EXPECT_THROW(fonts_->RecordSet().Delete(), SilentAbort);
  // The default * row is refused before the confirmation is asked.
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(fonts_->FontKeyExists("other"));
  fonts_->RecordSet().Delete();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(QueryInt(*db_, "select count(*) from fontsettings"), 1);
}

TEST_F(FontTest, AMissingFontKeyIsAskedOncePerConversion) {
  fonts_->WriteFontSettings("known", TFieldFontSettings());
  std::vector<std::string> asked;
  bool yes = false;
  tasks_->OnAskFontAssignment = [&](const std::string& key) {
    asked.push_back(key);
    return yes;
  };
  auto wire = std::make_unique<TImportWire>();
  // Empty keys are skipped and KNOWN is found regardless of case. F1 is asked once, and neither f1
  // nor F1 is asked again in the same conversion.
  for (const char* key : {"", "KNOWN", "F1", "f1", "F1"}) {
    wire->SetPrtFontSets(key);
    EXPECT_EQ(tasks_->CheckFontAssignment(*wire, false), 0);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"F1"}));
  // The machine assigns fonts itself: never asked.
  tasks_->BeginConversion();
  // With the machine assigning the fonts, nothing is asked, even after BeginConversion has cleared
  // the remembered keys.
  EXPECT_EQ(tasks_->CheckFontAssignment(*wire, true), 0);
  EXPECT_EQ(asked.size(), 1u);
  // A new conversion asks again; after Yes the key is not remembered.
  yes = true;
  tasks_->CheckFontAssignment(*wire, false);
  tasks_->CheckFontAssignment(*wire, false);
  // A Yes answer is not remembered, so both calls ask: 1 + 2 = 3.
  EXPECT_EQ(asked.size(), 3u);
  // Without windows nothing is asked.
  tasks_->OnAskFontAssignment = nullptr;
  EXPECT_EQ(tasks_->CheckFontAssignment(*wire, false), 0);
}

}  // namespace
}  // namespace hnx

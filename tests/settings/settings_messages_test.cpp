// The messages of the settings modules are registered with their numbers,
// levels and owners, and shown in the catalogue's language.
#include <gtest/gtest.h>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_resourcestrings.h"

namespace hnx {
namespace {

// Each number must be registered before its message is read; the ASSERT ends the test there, so
// GetMessage never runs for a number that is missing. Level, owning class name and English text
// are then compared exactly.
TEST(SettingsMessages, RegisteredWithNumberLevelAndOwner) {
  struct Case {
    int number;
    THnxMessageLevel level;
    const char* owner;
    const char* text;
  };
  // Numbers 12001 to 12009 belong to TDBSQLiteConnection and 19801 to 19809 to TAppDataManager.
  // 12001 and 12002 carry the same text, and numbers in between that are not listed are not
  // checked.
  const Case cases[] = {
      {12001, mlError, "TDBSQLiteConnection", "Can not create new sequence id for table %s!"},
      {12002, mlError, "TDBSQLiteConnection", "Can not create new sequence id for table %s!"},
      {12005, mlError, "TDBSQLiteConnection",
       "Error while updating database structures. Program will be terminated\r\n\r\n%s"},
      {12006, mlError, "TDBSQLiteConnection", "Database update failed!"},
      {12007, mlError, "TDBSQLiteConnection",
       "GetCountSternchen has received wrong amount of rows (%d) or columns (%d)"},
      {12008, mlError, "TDBSQLiteConnection",
       "Database \"rollback\" not possible with nested transactions!"},
      {12009, mlError, "TDBSQLiteConnection",
       "FATAL PROGRAMMING ERROR! Database already \"connected\" in Designer!"},
      {19801, mlConfirmation, "TAppDataManager", "really delete this conversion scheme?"},
      {19802, mlConfirmation, "TAppDataManager", "Really delete this font assignment?"},
      {19803, mlConfirmation, "TAppDataManager", "Really delete this machine?"},
      {19804, mlConfirmation, "TAppDataManager", "Really delete this crimp contact?"},
      {19807, mlError, "TAppDataManager", "Incorrect database connection information!\r\n\r\n%s"},
      {19808, mlError, "TAppDataManager", "Error creating SQLite connection: %s"},
      {19809, mlError, "TAppDataManager",
       "Error while updating database structures, application will be terminated!"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ErrorSystem().IsRegistered(c.number)) << c.number;
    const THnxErrorMessage& m = ErrorSystem().GetMessage(c.number);
    EXPECT_EQ(m.level, c.level) << c.number;
    EXPECT_EQ(m.ownerClass.name, c.owner) << c.number;
    EXPECT_EQ(m.text, c.text) << c.number;
  }
}

// A message is addressed here by unit and local number, which match the registered numbers: unit
// 198, local 3 is 19803, the machine deletion text; 120/1 is 12001 and 120/7 is 12007. The check
// uses find, so the expected text only has to appear inside the formatted message.
TEST(SettingsMessages, ShownInGermanAndFrench) {
  struct Case {
    const char* language;
    int unit, local;
    TFormatArgs args;
    std::string expected;
  };
  // The args fill the placeholders in order: "machines" for the %s of 12001, and 2 and 3 for the
  // two %d of 12007.
  const Case cases[] = {
      {"de_DE", 198, 3, {}, "Diese Maschine wirklich l\xF6schen?"},
      {"fr_FR", 198, 3, {}, "Supprimer vraiment cette machine ?"},
      {"de_DE",
       120,
       1,
       {std::string("machines")},
       "F\xFCr Tabelle machines kann keine neue Sequenznummer erzeugt werden!"},
      {"fr_FR",
       120,
       7,
       {int64_t{2}, int64_t{3}},
       "GetCountSternchen a re\xE7u un nombre incorrect de lignes (2) ou de colonnes (3)"},
  };
  for (const Case& c : cases) {
    SelectLanguage(c.language);
    EXPECT_NE(ErrorSystem().MessageText(c.unit, c.local, nullptr, c.args).find(c.expected),
              std::string::npos)
        << c.language << " " << c.unit << "/" << c.local;
  }
  // Translate is checked on a plain text key as well as on numbered messages.
  SelectLanguage("de_DE");
  EXPECT_EQ(Translate("Position processing"), "Positionsbearbeitung");
  // The selected language stays in effect for the rest of the process, so it is set back to
  // English for the tests that run after this one.
  SelectLanguage("en_EN");
}

}  // namespace
}  // namespace hnx

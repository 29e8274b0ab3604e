/*
 * Tests the job setup editor, the text layout defaults, the data manager's settings modules and
 * translated labels without a window. StoreJobSetup copies the editor's texts and flags into a
 * TImportList and returns the max sequence to keep, and LoadJobSetup turns both back into texts
 * for the dialog. ChangeProductionKind adjusts the max sequence when the kind changes. The data
 * manager test replaces the error system's display handler so that every question is answered
 * without a user. The language test switches the language in turn and checks labels of modules
 * built on a connection that was never opened.
 */
#include "settings/job_setup.h"

#include <gtest/gtest.h>

#include "exporters/textlayout_options.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_resourcestrings.h"
#include "model/importwrapper.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

// Single wire stores a max sequence of 1 whatever is typed. An empty max sequence stores 50.
// Insulation counts that are empty, zero, not a number or negative all store 1. The SequenceStop
// flag is stored as 1.
TEST(JobSetup, StoredValues) {
  struct Case {
    const char* title;
    int kind;
    const char* insulations;
    const char* maxSequence;
    int32_t storedMax;
    int32_t storedInsulations;
  };
  const Case cases[] = {
      {"single wire answers 1 whatever the edit says", kSingleWire, "2", "40", 1, 2},
      {"harness production takes the edit", kHarnessProduction, "", "40", 40, 1},
      {"multilead", kMultileadProduction, "0", "7", 7, 1},
      {"insulations not a number", kHarnessProduction, "x", "", 50, 1},
      {"negative insulations", kHarnessProduction, "-3", "120", 120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TJobSetupValues values;
    values.ProductionKind = c.kind;
    values.SequenceStop = true;
    values.MultiplierKind = 2;
    values.NumInsulations = c.insulations;
    values.StripAndSlit = true;
    values.MaxSequence = c.maxSequence;
    TImportList list;
    // The return value is the max sequence to store. The other values land in the list.
    EXPECT_EQ(StoreJobSetup(values, list), c.storedMax);
    EXPECT_EQ(list.Sequence, c.kind);
    EXPECT_EQ(list.SequentialStop, 1);
    EXPECT_EQ(list.Multiplier, 2);
    EXPECT_EQ(list.NumInsulations, c.storedInsulations);
    EXPECT_TRUE(list.OuterStripAndSlit);
    // Loading the stored values shows them again.
    const TJobSetupValues shown = LoadJobSetup(list, c.storedMax);
    EXPECT_EQ(shown.ProductionKind, c.kind);
    EXPECT_EQ(shown.NumInsulations, std::to_string(c.storedInsulations));
    EXPECT_EQ(shown.MaxSequence, std::to_string(c.storedMax));
  }
}

// Choosing single wire leaves the typed max sequence alone. Choosing multilead sets it to 999 and
// records the new kind.
TEST(JobSetup, ChoosingAProductionKind) {
  TJobSetupValues values;
  values.MaxSequence = "12";
  ChangeProductionKind(values, kSingleWire);
  EXPECT_EQ(values.MaxSequence, "12");
  ChangeProductionKind(values, kMultileadProduction);
  EXPECT_EQ(values.MaxSequence, "999");
  EXPECT_EQ(values.ProductionKind, kMultileadProduction);
}

// A new object starts with its own defaults. SetPrintOptionDefaults replaces only the print option
// values, so CharPitch keeps 250.
TEST(TextLayoutOptions, DefaultsOfANewObjectAndOfASchemeWithoutPrintOptions) {
  TTextLayoutOptions o;
  EXPECT_EQ(o.TextsPerEnd, 0);
  EXPECT_EQ(o.TextGap, 40);
  EXPECT_EQ(o.ContinuousDistance, 60);
  EXPECT_TRUE(o.Side2CopiesSide1);
  EXPECT_FALSE(o.UseStdLayout);
  EXPECT_EQ(o.FontCodeName, "1 - 5x5");
  o.CharPitch = 250;
  o.SetPrintOptionDefaults();
  EXPECT_EQ(o.TextsPerEnd, 1);
  EXPECT_EQ(o.TextGap, 30);
  EXPECT_EQ(o.ContinuousDistance, 40);
  EXPECT_FALSE(o.Side2CopiesSide1);
  EXPECT_TRUE(o.UseStdLayout);
  EXPECT_TRUE(o.CheckPositions);
  EXPECT_EQ(o.CharPitch, 250);  // font values are not print options
  // SetTextsPerEnd limits the stored count to 1 through 3: -1 and 0 give 1, and 4 gives 3.
  for (const auto& [stored, texts] : {std::pair{-1, 1}, {0, 1}, {2, 2}, {3, 3}, {4, 3}}) {
    o.SetTextsPerEnd(stored);
    EXPECT_EQ(o.TextsPerEnd, texts) << stored;
  }
}

TEST(DataManagerModules, OpenAllOpensTheSettingsModulesWithTheirDeleteRules) {
  test::TempDir dir;
  std::vector<std::string> shown;
  // Answers every message with No and records its text, so a delete that asks for confirmation is
  // not carried out.
  ErrorSystem().OnDisplay = [&](const std::string& text, THnxMessageLevel) {
    shown.push_back(text);
    return mrNo;
  };
  TAppDataManager manager;
  manager.SetDataDirectory(dir.str());
  manager.SetDatabaseFileName("hnx.sqb");
  manager.OpenAll(true);
  ASSERT_TRUE(manager.ConvertSchemes && manager.FontSettings && manager.CrimpContacts &&
              manager.KeyValueListInventory);
  EXPECT_TRUE(manager.ConvertSchemes->RecordSet().Active());
  EXPECT_TRUE(manager.KeyValueListInventory->RecordSet().Active());

  TRecordSet& contacts = manager.CrimpContacts->RecordSet();
  contacts.Append();
  contacts.FieldByName("ContactName").SetAsString("C1");
  contacts.Post();
  // The confirmation is refused, so the delete ends in SilentAbort. Exactly one question, the
  // delete confirmation, must have been shown.
  EXPECT_THROW(contacts.Delete(), SilentAbort);  // the user said No
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Really delete this crimp contact?"), std::string::npos);

  manager.KeyValueListInventory->NewEntry("list");
  try {
    // Deleting a substitution list throws a runtime_error with the text "NOT YET!", and the list
    // stays.
    manager.KeyValueListInventory->RecordSet().Delete();
    FAIL() << "a list was deleted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "NOT YET!");
  }
  EXPECT_EQ(manager.KeyValueListInventory->RecordSet().RecordCount(), 1);
  // The handler is cleared so that later tests see no automatic answers.
  ErrorSystem().OnDisplay = nullptr;
}

TEST(SettingsTexts, LabelsAndMessagesFollowTheLanguage) {
  TDBSQLiteConnection unconnected;
  // Labels and messages follow the language selected last, even for modules whose connection was
  // never opened.
  SelectLanguage("de_DE");
  EXPECT_EQ(TDBCrimpContact(unconnected).RecordSet().FieldByName("StripLength").DisplayLabel(),
            "Abisolierl\xE4nge");
  EXPECT_EQ(ErrorSystem().MessageText(172, 1, nullptr, {}),
            "Indexverletzung: Vermutlich ist der Name eines Schemas nicht eindeutig.");
  SelectLanguage("fr_FR");
  EXPECT_EQ(
      TDBKeyvalueListInventory(unconnected).RecordSet().FieldByName("ListName").DisplayLabel(),
      "Nom de la liste de substitution");
  SelectLanguage("en_EN");
  EXPECT_EQ(TDBConvertSchemes(unconnected).RecordSet().FieldByName("TABLENAME").DisplayLabel(),
            "Scheme name");
}

}  // namespace
}  // namespace hnx

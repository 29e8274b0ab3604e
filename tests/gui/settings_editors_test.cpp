// The editors of crimp contacts, font assignments, substitution lists and
// the overview of conversion schemes, driven through their dialogs as a user
// would: what they save, what they refuse, and what a locked database does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <deque>

#include "gui/dlg_contacts.h"
#include "gui/dlg_convertschemes.h"
#include "gui/dlg_fontsettings.h"
#include "gui/dlg_inputbox.h"
#include "gui/dlg_keyvaluelist.h"
#include "gui/editor_support.h"
#include "gui/gui_support.h"
#include "gui/recordset_model.h"
#include "gui_test_support.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_sqliteconnection.h"
#include "settings/scheme_overview.h"

namespace hnx {
namespace {

using test::ForDialog;
using test::ModalAnswer;

// Answers every showing of the dialog of that name with the next step.
template <class TDialog>
class Steps {
 public:
  // Registers an answer for every showing of the dialog named name: each showing takes the oldest
  // queued step and runs it on the dialog, cast to TDialog. Steps are usually queued with Then
  // inside an outer step, just before the click that opens the inner dialog, so nested dialogs are
  // answered in the order they appear.
  explicit Steps(const char* name)
      : answer_(ForDialog(name, [this](QWidget* d) {
          // A showing with nothing queued fails the test here and returns, instead of taking a
          // step from an empty deque.
          ASSERT_FALSE(steps_.empty()) << "unexpected dialog";
          // The step is taken off the queue before it runs, so a step that queues more steps or
          // opens the same dialog again meets the next step and not itself.
          auto step = std::move(steps_.front());
          steps_.pop_front();
          step(static_cast<TDialog*>(d));
        })) {}
  // Steps run in the order Then queued them, one per showing.
  void Then(std::function<void(TDialog*)> step) { steps_.push_back(std::move(step)); }
  // Each test checks this at the end, so a queued step whose dialog never appeared fails the test.
  bool Done() const { return steps_.empty(); }

 private:
  // Declared before answer_, so it is built before the handler that uses it and destroyed after
  // it.
  std::deque<std::function<void(TDialog*)>> steps_;
  ModalAnswer answer_;
};

// Each test drives a dialog with Steps, checks rows with Count and messages with Shown, and uses
// Lock and Unlock for the locked-database cases.
class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bounds how long the application's writes wait on the lock Lock takes, so the locked cases
    // get their error after about 200 ms.
    DataManager().Connection()->SetBusyTimeout(std::chrono::milliseconds(200));
  }
  // A test whose ASSERT returns between Lock and Unlock would otherwise leave the lock in place
  // for the tests after it.
  void TearDown() override { Unlock(); }

  // The SQL is joined from table and where as given; the default condition counts every row.
  // std::get throws if the first column is not held as int64_t.
  int64_t Count(const std::string& table, const std::string& where = "1 = 1") {
    auto q = DataManager().Connection()->CreateQuery("select count(*) from " + table + " where " +
                                                     where);
    q->Open();
    return std::get<int64_t>(q->Value(0));
  }
  // Another program holding the write lock of the settings database.
  void Lock() {
    // A second connection of its own, independent of the application's, on the same database file.
    ASSERT_EQ(sqlite3_open(DataManager().DatabasePath().c_str(), &holder_), SQLITE_OK);
    // "begin exclusive" takes the write lock at once and holds it until Unlock rolls back, so the
    // application's writes wait out the busy timeout and fail.
    ASSERT_EQ(sqlite3_exec(holder_, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void Unlock() {
    // Does nothing without a lock, so TearDown may call it after a test that already unlocked.
    if (!holder_) return;
    // The rollback ends the exclusive transaction without writing anything.
    sqlite3_exec(holder_, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder_);
    holder_ = nullptr;
  }
  // True when any message shown so far contains part as a substring.
  bool Shown(const std::string& part) { return example.messages.Contains(part); }

  test::ExampleTasks example;
  // Null whenever no lock is held.
  sqlite3* holder_ = nullptr;
};

// ------------------------------------------------------------ contacts

TEST_F(EditorsTest, AContactIsCreatedEditedAndDeletedThroughItsDialogs) {
  TDBCrimpContact& contacts = *DataManager().CrimpContacts;
  // The test creates one contact and deletes it again, so the end checks that the count is back to
  // this value.
  const int64_t before = Count("crimpcontacts");
  Steps<TDlgInputBox> input("DlgInputBox");
  Steps<TDlgEdContacts> editor("DlgEdContacts");
  Steps<TDlgContactList> list("DlgContactList");

  // This step runs while the list dialog is modal; every inner dialog is queued before the click
  // that opens it.
  list.Then([&](TDlgContactList* l) {
    EXPECT_EQ(l->windowTitle(), "Overview of crimp contacts");
    EXPECT_EQ(l->GridModel()
                  ->headerData(l->GridModel()->ColumnOfField("TextDistance"), Qt::Horizontal)
                  .toString(),
              "Text Distance from cut");
    EXPECT_TRUE(l->gridDB->isColumnHidden(l->GridModel()->ColumnOfField("MaterialID")));
    input.Then([](TDlgInputBox* box) {
      EXPECT_EQ(box->windowTitle(), "New crimp contact");
      EXPECT_EQ(box->lbPrompt->text(), "New contact type");
      // The spaces around the name are trimmed: the editor shows "XK-99".
      box->edValue->setText("  XK-99 ");
      box->btOK->click();
    });
    editor.Then([&](TDlgEdContacts* e) {
      EXPECT_EQ(e->edContactName->text(), "XK-99");
      EXPECT_FALSE(e->edContactName->isEnabled());
      EXPECT_FALSE(e->cbMachNotAllowed->isChecked());  // new contacts are not used at first
      // Not a number, so OK is refused, the dialog stays open and the field is marked.
      e->edStripLen->setText("vier");
      e->btOK->click();
      EXPECT_TRUE(e->isVisible());
      EXPECT_TRUE(IsMarkedInvalid(e->edStripLen));
      EXPECT_TRUE(Shown("Please enter a number for \"stripping length\""));
      // A comma decimal is accepted and saved as 4.5; 10 for the text distance lies below the
      // range 20 to 1000 and is refused.
      e->edStripLen->setText("4,5");
      e->edTextDist->setText("10");
      e->btOK->click();
      EXPECT_TRUE(e->isVisible());
      EXPECT_TRUE(Shown("\"text distance\" must be between 20 and 1000"));
      // Nothing is written while any entry is refused.
      EXPECT_EQ(Count("crimpcontacts"), before);
      e->edTextDist->setText("25");
      e->cbMachNotAllowed->setChecked(true);
      e->btOK->click();
    });
    // New opens the input box and then the editor, using both queued steps.
    l->btNew->click();
    EXPECT_EQ(Count("crimpcontacts",
                    "ContactName = 'XK-99' and StripLength = 4.5 and "
                    "TextDistance = 25 and MachineAllowed = 1"),
              1);
    EXPECT_EQ(l->GridModel()->rowCount(), before + 1);

    // New with a stored name in another case opens that contact.
    input.Then([](TDlgInputBox* box) {
      box->edValue->setText("xk-99");
      box->btOK->click();
    });
    editor.Then([&](TDlgEdContacts* e) {
      EXPECT_EQ(e->edContactName->text(), "XK-99");
      // The stored 4.5 comes back in the user's number format and parses to the same value.
      double strip = 0;
      EXPECT_TRUE(ParseUserNumber(FromQt(e->edStripLen->text()), strip));
      EXPECT_DOUBLE_EQ(strip, 4.5);
      e->edTearLen->setText("3");
      e->btOK->click();
    });
    l->btNew->click();
    EXPECT_EQ(Count("crimpcontacts", "ContactName like 'xk-99'"), 1);
    EXPECT_EQ(Count("crimpcontacts", "ContactName = 'XK-99' and TearLength = 3"), 1);

    // Edit, then Cancel: nothing changes.
    ASSERT_TRUE(contacts.FindContact("XK-99"));
    editor.Then([](TDlgEdContacts* e) {
      e->edTearLen->setText("7");
      e->btCancel->click();
    });
    // Edit works on the row FindContact positioned on.
    l->btEdit->click();
    EXPECT_EQ(Count("crimpcontacts", "ContactName = 'XK-99' and TearLength = 3"), 1);
    // After Cancel the record set is back in browse state, with no pending edit.
    EXPECT_EQ(contacts.RecordSet().State(), dsBrowse);

    // Ctrl+Del deletes after the confirmation.
    ASSERT_TRUE(contacts.FindContact("XK-99"));
    // Answers the delete confirmation with yes.
    example.messages.confirm = mrYes;
    QTest::keyClick(l->gridDB, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Count("crimpcontacts", "ContactName = 'XK-99'"), 0);
    l->btClose->click();
  });
  // Returns only after the list dialog closes; the whole list step runs inside this call.
  ShowContactList(example.tasks->ContactTasks(), contacts, nullptr);
  EXPECT_TRUE(input.Done() && editor.Done() && list.Done());
  EXPECT_EQ(Count("crimpcontacts"), before);
  EXPECT_FALSE(example.tasks->ContactTasks().OnEditContact);  // the overview's editor is gone
}

// A save refused by a locked database keeps the editor open with its input, and a second OK after
// unlocking saves.
TEST_F(EditorsTest, ALockedDatabaseKeepsTheContactEditorOpenWithTheInput) {
  TContactTasks& tasks = example.tasks->ContactTasks();
  // Lets EditCrimpContact open the editor dialog; reset at the end so other tests see no handler.
  tasks.OnEditContact = [](TDBCrimpContact& c) { return EditContactInDialog(c, nullptr); };
  Steps<TDlgEdContacts> editor("DlgEdContacts");
  editor.Then([&](TDlgEdContacts* e) {
    e->edStripLen->setText("6,5");
    // Locked only after the input, so only the save meets the lock.
    Lock();
    e->btOK->click();
    EXPECT_TRUE(e->isVisible());
    // On failure the text of the last shown message is printed.
    EXPECT_TRUE(Shown("locked by another program")) << example.messages.shown.back().second;
    EXPECT_EQ(e->edStripLen->text(), "6,5");
    EXPECT_EQ(e->edContactName->text(), "NEU-1");
    Unlock();
    // With the lock gone, this OK saves and closes the dialog.
    e->btOK->click();
  });
  EXPECT_TRUE(tasks.EditCrimpContact("NEU-1"));
  EXPECT_TRUE(editor.Done());
  EXPECT_EQ(Count("crimpcontacts", "ContactName = 'NEU-1' and StripLength = 6.5"), 1);
  // No unsaved change is left on the contacts table.
  EXPECT_EQ(DataManager().CrimpContacts->ChangeCount(), 0);
  tasks.OnEditContact = nullptr;
}

// ------------------------------------------------------------ fonts

TEST_F(EditorsTest, AFontAssignmentIsCreatedEditedAndDeletedThroughItsDialogs) {
  TDBFontSettings& fonts = *DataManager().FontSettings;
  TFieldFontSettings defaults;
  // The "*" assignment must exist for the duplicate check and the undeletable default below.
  if (!fonts.FontKeyExists("*")) fonts.WriteFontSettings("*", defaults);
  const int64_t before = Count("fontsettings");
  Steps<TDlgFontSettings> editor("DlgFontSettings");
  Steps<TDlgPrtFontSets> list("DlgPrtFontSets");
  list.Then([&](TDlgPrtFontSets* l) {
    EXPECT_EQ(l->windowTitle(), "Overview of font assignments");
    editor.Then([&](TDlgFontSettings* d) {
      EXPECT_TRUE(d->edKeyValue->isEnabled());
      EXPECT_EQ(d->FFrmFontSettings->cbxFont->currentText(), "1 - 5x5");
      EXPECT_EQ(d->FFrmFontSettings->cbxFont->count(), 7);
      EXPECT_EQ(d->FFrmFontSettings->cbxPrtColor->currentText(), "black");
      // Only spaces trim to an empty key, which is refused.
      d->edKeyValue->setText("   ");
      d->btOk->click();
      EXPECT_TRUE(d->isVisible());
      EXPECT_TRUE(IsMarkedInvalid(d->edKeyValue));
      EXPECT_TRUE(Shown("\"assigned key value\" must not be empty"));
      // " * " trims to "*", which exists already.
      d->edKeyValue->setText(" * ");
      d->btOk->click();
      EXPECT_TRUE(d->isVisible());
      EXPECT_TRUE(Shown("A font assignment for the key \"*\" exists already"));
      // The key keeps its inner space and comma; here the comma is part of the key, not a decimal.
      d->edKeyValue->setText(" FLRY 0,35 ");
      d->FFrmFontSettings->edCharWidth->setText("");
      d->btOk->click();
      EXPECT_TRUE(d->isVisible());
      EXPECT_TRUE(IsMarkedInvalid(d->FFrmFontSettings->edCharWidth));
      EXPECT_EQ(Count("fontsettings"), before);
      // "2,5" is saved as Width 250, as the check after New expects; index 2 of the font box gives
      // Font 2, index 3 of the height box gives PrintModeHeight 11.
      d->FFrmFontSettings->edCharWidth->setText("2,5");
      d->FFrmFontSettings->cbxFont->setCurrentIndex(2);
      d->FFrmFontSettings->cbPMHeight->setCurrentIndex(3);
      d->btOk->click();
      EXPECT_FALSE(d->isVisible());
    });
    l->btNew->click();
    EXPECT_EQ(Count("fontsettings",
                    "KeyValue = 'FLRY 0,35' and Width = 250 and Font = 2 and "
                    "PrintModeHeight = 11 and FontId = '7x5_n_250_sw'"),
              1);

    // Edit: the key stays.
    ASSERT_TRUE(fonts.FontKeyExists("flry 0,35"));
    // On edit the key field is disabled and shows the stored key.
    editor.Then([](TDlgFontSettings* d) {
      EXPECT_FALSE(d->edKeyValue->isEnabled());
      EXPECT_EQ(d->edKeyValue->text(), "FLRY 0,35");
      EXPECT_EQ(d->FFrmFontSettings->cbPMHeight->currentText(), "11");
      d->FFrmFontSettings->cbBold->setChecked(true);
      d->btOk->click();
    });
    // The centre of the KeyValue cell in the grid's current row.
    const QPoint cell =
        l->gridDB
            ->visualRect(l->GridModel()->index(l->GridModel()->CurrentRow(),
                                               l->GridModel()->ColumnOfField("KeyValue")))
            .center();
    // A double-click is a click and a second press.
    QTest::mouseClick(l->gridDB->viewport(), Qt::LeftButton, {}, cell);
    // The double-click opens the editor on that row; its queued step sets Bold and saves.
    QTest::mouseDClick(l->gridDB->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(Count("fontsettings", "KeyValue = 'FLRY 0,35' and Bold = 1"), 1);
    EXPECT_EQ(Count("fontsettings"), before + 1);

    example.messages.confirm = mrYes;
    // The default "*" is positioned on and Ctrl+Del is confirmed with yes, yet its row stays.
    ASSERT_TRUE(fonts.FontKeyExists("*"));
    QTest::keyClick(l->gridDB, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Count("fontsettings", "KeyValue = '*'"), 1);  // the default stays
    ASSERT_TRUE(fonts.FontKeyExists("FLRY 0,35"));
    QTest::keyClick(l->gridDB, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Count("fontsettings", "KeyValue = 'FLRY 0,35'"), 0);
    l->btClose->click();
  });
  // Returns only after the overview closes.
  ShowFontAssignments(fonts, nullptr);
  EXPECT_TRUE(editor.Done() && list.Done());
  EXPECT_EQ(Count("fontsettings"), before);
}

TEST_F(EditorsTest, TheFontQuestionOfAConversionOpensTheEditorOnTheKey) {
  TDBFontSettings& fonts = *DataManager().FontSettings;
  Steps<TDlgFontSettings> editor("DlgFontSettings");
  editor.Then([&](TDlgFontSettings* d) {
    EXPECT_FALSE(d->edKeyValue->isEnabled());
    EXPECT_EQ(d->edKeyValue->text(), "K7");
    Lock();
    d->btOk->click();
    EXPECT_TRUE(d->isVisible());  // the entries stay for another try
    EXPECT_TRUE(Shown("locked by another program"));
    EXPECT_EQ(fonts.ChangeCount(), 0);
    Unlock();
    d->btOk->click();
  });
  // No declines the question: AskFontAssignment answers false and no editor opens.
  example.messages.confirm = mrNo;
  EXPECT_FALSE(AskFontAssignment(fonts, "K7", nullptr));
  EXPECT_TRUE(Shown("No font assignment found for key \"K7\""));
  example.messages.confirm = mrYes;
  // Yes opens the editor with the key fixed; its step fails once under the lock, then saves.
  EXPECT_TRUE(AskFontAssignment(fonts, "K7", nullptr));
  EXPECT_TRUE(editor.Done());
  // The new assignment is saved with the default font values.
  EXPECT_EQ(Count("fontsettings", "KeyValue = 'K7' and FontId = '5x5_n_200_sw'"), 1);
}

// ------------------------------------------------------------ substitution lists

TEST_F(EditorsTest, ASubstitutionListIsCreatedEditedAndItsEntriesDeleted) {
  TDBKeyvalueListInventory& lists = *DataManager().KeyValueListInventory;
  // An existing list, so the proposed name "farben" collides with it.
  lists.NewEntry("Farben");
  Steps<TDlgInputBox> input("DlgInputBox");
  Steps<TDlgKeyValuelistEditor> editor("DlgKeyValuelistEditor");
  Steps<TDlgAbstractDBOverview> overview("DlgAbstractDBOverview");
  // Writes through the model, as an edit in the grid would.
  auto setCell = [](TDlgKeyValuelistEditor* e, int row, const char* field, const char* text) {
    TRecordSetModel* m = e->EntriesModel();
    ASSERT_TRUE(m->setData(m->index(row, m->ColumnOfField(field)), QString::fromLatin1(text)));
  };
  overview.Then([&](TDlgAbstractDBOverview* o) {
    EXPECT_EQ(o->windowTitle(), "Overview of substitution lists");
    // The text typed into the search field is proposed as the new list's name.
    QTest::keyClicks(o->edProductSearch, "farben");
    input.Then([&](TDlgInputBox* box) {
      EXPECT_EQ(box->edValue->text(), "farben");  // the search text proposed
      EXPECT_EQ(box->lbPrompt->text(), "Name of substitution list");
      // "farben" matches "Farben" when case is ignored, so the name is refused as not unique.
      box->btOK->click();  // differs only in case
      EXPECT_TRUE(box->isVisible());
      EXPECT_TRUE(Shown("The name is not unique!"));
      // Cleared so that the next check proves the empty name raises the same message itself.
      example.messages.shown.clear();
      box->edValue->setText("");
      box->btOK->click();
      EXPECT_TRUE(box->isVisible());
      EXPECT_TRUE(Shown("The name is not unique!"));
      // 101 characters are refused as too long.
      box->edValue->setText(QString(101, 'x'));
      box->btOK->click();
      EXPECT_TRUE(box->isVisible());
      EXPECT_TRUE(Shown("The name is too long!"));
      box->edValue->setText("Farben kurz");
      box->btOK->click();
    });
    o->btNew->click();
    EXPECT_EQ(Count("keyvaluelistinventory", "ListName = 'Farben kurz'"), 1);
    // Positions the record set, so Edit below opens this list.
    ASSERT_TRUE(lists.FindList("Farben kurz"));

    editor.Then([&](TDlgKeyValuelistEditor* e) {
      EXPECT_EQ(e->edListname->text(), "Farben kurz");
      EXPECT_FALSE(e->edListname->isEnabled());
      e->AppendEntry();
      setCell(e, 0, "aKey", "rt");
      setCell(e, 0, "aValue", "rot");
      e->AppendEntry();
      // "RT" repeats "rt" when case is ignored, so OK is refused and no entry is written.
      setCell(e, 1, "aKey", "RT");
      setCell(e, 1, "aValue", "red");
      e->edListComment->setText("kurze Farben");
      e->btOK->click();
      EXPECT_TRUE(e->isVisible());  // a key twice
      EXPECT_TRUE(Shown("The key \"RT\" appears more than once in the list."));
      EXPECT_EQ(Count("keyvaluelist"), 0);
      setCell(e, 1, "aKey", "bl");
      setCell(e, 1, "aValue", "blau");
      e->btOK->click();
    });
    o->btEdit->click();
    // Entries are tied to their list by ParentID, the list's mainid.
    const std::string id = std::to_string(lists.RecordSet().FieldByName("mainid").AsInteger());
    EXPECT_EQ(Count("keyvaluelist", "ParentID = " + id), 2);
    EXPECT_EQ(Count("keyvaluelist", "ParentID = " + id + " and aKey = 'bl' and aValue = 'blau'"),
              1);
    EXPECT_EQ(Count("keyvaluelistinventory", "ListComment = 'kurze Farben'"), 1);

    // Cancel drops a changed comment and every change to the entries.
    editor.Then([&](TDlgKeyValuelistEditor* e) {
      // The saved entries come back with "bl" in the first row.
      ASSERT_EQ(e->EntriesModel()->rowCount(), 2);
      EXPECT_EQ(
          e->EntriesModel()->index(0, e->EntriesModel()->ColumnOfField("aKey")).data().toString(),
          "bl");
      example.messages.confirm = mrYes;
      // Deletes the current entry after the confirmation answered yes.
      e->DeleteEntry();
      setCell(e, 0, "aValue", "ROT");
      e->edListComment->setText("anders");
      // Cancel drops the deletion, the changed value and the comment: the counts below are
      // unchanged.
      e->btCancel->click();
    });
    o->btEdit->click();
    EXPECT_EQ(Count("keyvaluelist", "ParentID = " + id), 2);
    EXPECT_EQ(Count("keyvaluelist", "aValue = 'rot'"), 1);
    EXPECT_EQ(Count("keyvaluelistinventory", "ListComment = 'kurze Farben'"), 1);

    // OK saves a deleted entry.
    editor.Then([&](TDlgKeyValuelistEditor* e) {
      // The confirmation is still answered yes from before; OK saves the deletion.
      QTest::keyClick(e->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
      e->btOK->click();
    });
    o->btEdit->click();
    EXPECT_EQ(Count("keyvaluelist", "ParentID = " + id), 1);
    o->btClose->click();
  });
  ShowSubstitutionLists(lists, nullptr);
  EXPECT_TRUE(input.Done() && editor.Done() && overview.Done());
}

// ------------------------------------------------------------ schemes

TEST_F(EditorsTest, TheSchemeOverviewRenamesCopiesAndDeletes) {
  TDBConvertSchemes& schemes = *DataManager().ConvertSchemes;
  ASSERT_EQ(Count("convertschemes", "TABLENAME = 'Beispiel'"), 1);
  // The copy below must bring the same number of mappings.
  const int64_t mappings = Count(
      "columnmappings", "RefID = (select MainID from convertschemes where TABLENAME = 'Beispiel')");
  ASSERT_GT(mappings, 0);
  Steps<TDlgInputBox> input("DlgInputBox");
  Steps<TDlgConvertSchemes> overview("DlgConvertSchemes");
  int edits = 0;
  overview.Then([&](TDlgConvertSchemes* o) {
    EXPECT_EQ(o->windowTitle(), "Overview of Conversion Schemes");
    // Positions the record set on the scheme the buttons then act on.
    ASSERT_TRUE(schemes.RecordSet().Locate("TABLENAME", {std::string("Beispiel")}));
    // Without the scheme dialog, Edit says so.
    o->OnEditScheme = nullptr;
    o->btEdit->click();
    EXPECT_TRUE(Shown("is not available"));
    // The callback gets the schemes table positioned on the current scheme.
    o->OnEditScheme = [&](TDBConvertSchemes& s, QWidget*) {
      ++edits;
      EXPECT_EQ(s.RecordSet().FieldByName("TABLENAME").AsString(), "Beispiel");
    };
    o->btEdit->click();
    EXPECT_EQ(edits, 1);

    input.Then([&](TDlgInputBox* box) {
      EXPECT_EQ(box->edValue->text(), "Beispiel");
      // The name of another scheme is refused and the box stays open.
      box->edValue->setText("beispiel nach artikel");  // another scheme's name
      box->btOK->click();
      EXPECT_TRUE(box->isVisible());
      EXPECT_TRUE(Shown("A conversion scheme named \"beispiel nach artikel\" exists already."));
      box->edValue->setText("Muster");
      box->btOK->click();
    });
    o->btRename->click();
    EXPECT_EQ(Count("convertschemes", "TABLENAME = 'Muster'"), 1);
    EXPECT_EQ(Count("convertschemes", "TABLENAME = 'Beispiel'"), 0);

    input.Then([&](TDlgInputBox* box) {
      // "MUSTER" matches "Muster" when case is ignored and is refused.
      box->edValue->setText("MUSTER");
      box->btOK->click();
      EXPECT_TRUE(box->isVisible());
      box->edValue->setText("Muster 2");
      box->btOK->click();
    });
    // The copy carries all mappings, and the record set and grid move to it.
    o->btCopy->click();
    const std::string copyId = "(select MainID from convertschemes where TABLENAME = 'Muster 2')";
    EXPECT_EQ(Count("columnmappings", "RefID = " + copyId), mappings);
    EXPECT_EQ(schemes.RecordSet().FieldByName("TABLENAME").AsString(), "Muster 2");
    // The grid's selection follows the model's current row.
    EXPECT_EQ(o->dbGridConvertSchemes->currentIndex().row(), o->GridModel()->CurrentRow());

    // No keeps the scheme; only the question is shown.
    example.messages.confirm = mrNo;
    o->btDelete->click();
    EXPECT_TRUE(Shown("Delete this conversion scheme?"));
    EXPECT_EQ(Count("convertschemes", "TABLENAME = 'Muster 2'"), 1);
    example.messages.confirm = mrYes;
    o->btDelete->click();
    EXPECT_EQ(Count("convertschemes", "TABLENAME = 'Muster 2'"), 0);
    // The deletion left no mappings or print options without their scheme.
    EXPECT_EQ(Count("columnmappings", "RefID not in (select MainID from convertschemes)"), 0);
    EXPECT_EQ(Count("prtoptions", "RefID not in (select MainID from convertschemes)"), 0);

    // A locked database: the scheme stays, with a message.
    ASSERT_TRUE(schemes.RecordSet().Locate("TABLENAME", {std::string("Muster")}));
    // Deleting under the lock fails with a message; the counts run after Unlock.
    Lock();
    o->btDelete->click();
    EXPECT_TRUE(Shown("locked by another program"));
    Unlock();
    EXPECT_EQ(Count("convertschemes", "TABLENAME = 'Muster'"), 1);
    // The failed deletion left every mapping of the scheme in place.
    EXPECT_EQ(Count("columnmappings",
                    "RefID = (select MainID from convertschemes where "
                    "TABLENAME = 'Muster')"),
              mappings);
    o->btClose->click();
  });
  // Returns only after the overview closes.
  ShowConvertSchemes(schemes, nullptr);
  EXPECT_TRUE(input.Done() && overview.Done());
}

}  // namespace
}  // namespace hnx

// The generic overview over a dataset module, and the record-set model under
// its grid.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "gui/dlg_dboverview.h"
#include "gui/recordset_model.h"
#include "gui_test_support.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_machines.h"

namespace hnx {
namespace {

class OverviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names mix upper and lower case so that the search and sort tests below show case being
    // ignored: "g" must land on "Gamma" and "del" on "delta".
    for (const char* name : {"Beta", "alpha", "Gamma", "delta"}) lists().NewEntry(name);
    dialog.SetModule(&lists());
    dialog.show();
    // Waiting until the window is exposed makes the focus check and the header geometry used by
    // the mouse click in the sort test real, not just pending.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  TDBKeyvalueListInventory& lists() { return *DataManager().KeyValueListInventory; }
  // Reads the record set's current record, which is the cursor the dialog moves; the grid's
  // selection is checked separately against CurrentPos.
  std::string CurrentName() { return lists().RecordSet().FieldByName("ListName").AsString(); }
  // Looks the column up by field name each time, because the sort test moves header sections and a
  // fixed index would then point elsewhere.
  int NameColumn() { return dialog.GridModel()->ColumnOfField("ListName"); }
  // Collects the name column in model row order, one entry per record, so the order reflects the
  // record set's sort and not the header's visual order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int row = 0; row < dialog.GridModel()->rowCount(); ++row)
      names.push_back(dialog.GridModel()->index(row, NameColumn()).data().toString().toStdString());
    return names;
  }

  // Declared before dialog, so the example data exists before the dialog is built and outlives it
  // on teardown, since members are destroyed in reverse order.
  test::ExampleTasks example;
  TDlgAbstractDBOverview dialog;
};

TEST_F(OverviewTest, CaptionControlsAndTheGridShowTheModule) {
  EXPECT_EQ(dialog.windowTitle(), "Overview of data");
  EXPECT_EQ(dialog.btNew->text(), "New");
  EXPECT_EQ(dialog.btClose->text(), "&Close");
  EXPECT_EQ(dialog.btNew->toolTip(), "Create new substitution list");
  EXPECT_EQ(dialog.edProductSearch->toolTip(), "Search will continue with every character you type");
  // The grid model has exactly one row per record of the module's record set.
  EXPECT_EQ(dialog.gridDB->model()->rowCount(), lists().RecordSet().RecordCount());
  EXPECT_EQ(dialog.GridModel()->headerData(NameColumn(), Qt::Horizontal).toString(),
            "Name of substitution list");
  // After SetModule and show, keyboard focus starts in the search box, so typing searches at once.
  EXPECT_TRUE(dialog.edProductSearch->hasFocus());
}

TEST_F(OverviewTest, SearchMovesToTheNearestRowAsTheUserTypes) {
  // A lowercase "g" still finds "Gamma": the incremental search ignores letter case.
  QTest::keyClicks(dialog.edProductSearch, "g");
  EXPECT_EQ(CurrentName(), "Gamma");
  // The grid's current row follows the record set cursor that the search moved.
  EXPECT_EQ(dialog.gridDB->currentIndex().row(), lists().RecordSet().CurrentPos());
  // The search text is now "gA", which still matches "Gamma" best, so the position holds.
  QTest::keyClicks(dialog.edProductSearch, "A");  // any letter case
  EXPECT_EQ(CurrentName(), "Gamma");
  dialog.edProductSearch->clear();  // clearing leaves the position
  EXPECT_EQ(CurrentName(), "Gamma");
  // Typing after the clear starts a new search text "del", which lands on "delta".
  QTest::keyClicks(dialog.edProductSearch, "del");
  EXPECT_EQ(CurrentName(), "delta");
}

TEST_F(OverviewTest, TitleClicksSortAndToggleButNotRightAfterAMove) {
  QHeaderView* header = dialog.gridDB->horizontalHeader();
  // Section -1 means no sort indicator is shown before the first sort.
  EXPECT_EQ(header->sortIndicatorSection(), -1);  // no arrow before a sort
  // The first TitleClick on a column sorts it ascending, stored as SortDirection 1; a second click
  // on the same column toggles it to 2, descending.
  dialog.TitleClick(NameColumn());
  EXPECT_EQ(lists().SortField, "ListName");
  EXPECT_EQ(lists().SortDirection, 1);
  EXPECT_EQ(header->sortIndicatorSection(), NameColumn());
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  std::vector<std::string> names = Names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
    // Ascending order is checked with the same CP1252 text comparison the sort uses, so mixed-case
    // names such as "alpha" and "Beta" are ordered as the sort orders them.
    return CompareTextCp1252(a, b) < 0;
  }));
  dialog.TitleClick(NameColumn());
  EXPECT_EQ(lists().SortDirection, 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  std::vector<std::string> reversed = Names();
  // The descending result must be the exact reverse of the ascending one, not just some other
  // order.
  EXPECT_EQ(std::vector<std::string>(names.rbegin(), names.rend()), reversed);

  // A click that ends a column move does not sort; the next one does.
  header->moveSection(0, 1);
  // Moving a section sets ColumnMoved, and the TitleClick that follows is treated as the end of
  // the move: SortDirection stays 2.
  EXPECT_TRUE(dialog.ColumnMoved);
  dialog.TitleClick(NameColumn());
  EXPECT_EQ(lists().SortDirection, 2);
  // qWait lets queued events run before the next click; after that, the click sorts again and
  // toggles 2 back to 1.
  QTest::qWait(1);
  dialog.TitleClick(NameColumn());
  EXPECT_EQ(lists().SortDirection, 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  // A real click on the title sorts as well.
  const int x = header->sectionViewportPosition(NameColumn()) + header->sectionSize(NameColumn()) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  EXPECT_EQ(lists().SortDirection, 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  TDlgAbstractDBOverview empty;
  // A dialog with no module refuses a title click by throwing std::logic_error instead of sorting
  // nothing.
  EXPECT_THROW(empty.TitleClick(0), std::logic_error);
}

TEST_F(OverviewTest, NewProposesTheSearchTextAndEditFollowsTheRights) {
  std::vector<std::string> proposed;
  int edits = 0;
  // The callback records the proposed name and hands back id -1.
  dialog.OnNewEntry = [&](const std::string& name, int64_t& id) {
    proposed.push_back(name);
    id = -1;
  };
  dialog.OnEditEntry = [&] { ++edits; };
  // Edit rights 0 with access 1: New must stay usable, but every edit path is blocked.
  dialog.SetEditRights(0);
  dialog.SetAccess(1);
  QTest::keyClicks(dialog.edProductSearch, "Neu");
  EXPECT_TRUE(dialog.btNew->isEnabled());  // New whatever the rights
  // New passes the current search text "Neu" to OnNewEntry as the proposed name.
  dialog.btNew->click();
  EXPECT_EQ(proposed, std::vector<std::string>{"Neu"});

  EXPECT_FALSE(dialog.btEdit->isEnabled());
  // EditAction and a double click on a cell are both ignored without rights, so the counter stays
  // 0.
  dialog.EditAction();
  const QRect cell = dialog.gridDB->visualRect(dialog.gridDB->model()->index(0, 0));
  QTest::mouseDClick(dialog.gridDB->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(edits, 0);

  // Granting rights enables btEdit at once; the button and the double click then each call
  // OnEditEntry, giving 2.
  dialog.SetEditRights(1);
  EXPECT_TRUE(dialog.btEdit->isEnabled());
  dialog.btEdit->click();
  QTest::mouseDClick(dialog.gridDB->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(edits, 2);
}

TEST(Overview, CtrlDelDeletesOnlyWhenAllowedAndConfirmed) {
  test::ExampleTasks example;
  TDBMachines& machines = *DataManager().Machines;
  const int count = machines.RecordSet().RecordCount();
  // At least two machines are needed, so one is still left after the deletion below.
  ASSERT_GT(count, 1);
  TDlgAbstractDBOverview dialog;
  dialog.SetModule(&machines);
  dialog.SetEditRights(0xFF);
  dialog.SetAccess(1);
  dialog.show();
  dialog.gridDB->setFocus();
  // Without SetDeleteAllowed, Ctrl+Del is ignored entirely: no confirmation message is even shown.
  QTest::keyClick(dialog.gridDB, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(example.messages.shown.empty());  // deleting not allowed: nothing asked

  dialog.SetDeleteAllowed(true);
  // The recorded message box answers No first, so the question appears but the record count is
  // unchanged.
  example.messages.confirm = mrNo;
  QTest::keyClick(dialog.gridDB, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(example.messages.Contains("Really delete this machine?"));
  EXPECT_EQ(machines.RecordSet().RecordCount(), count);
  example.messages.confirm = mrYes;
  QTest::keyClick(dialog.gridDB, Qt::Key_Delete, Qt::ControlModifier);
  // A Yes answer removes exactly one record, and the grid model's row count drops with it.
  EXPECT_EQ(machines.RecordSet().RecordCount(), count - 1);
  EXPECT_EQ(dialog.gridDB->model()->rowCount(), count - 1);
}

TEST(RecordSetModel, ShowsAndEditsTheSetWithoutMovingItWhilePainting) {
  test::ExampleTasks example;
  TDBMachines& machines = *DataManager().Machines;
  TRecordSet& set = machines.RecordSet();
  // The model is built directly over the machines record set, with no dialog; SetEditable(true) is
  // required for setData to succeed.
  TRecordSetModel model(set);
  model.SetEditable(true);
  const int nameColumn = model.ColumnOfField("MachineName");
  const int flagColumn = model.ColumnOfField("AutoOverwriteList");
  // Only the name column is required; the flag column is checked later only if the module has that
  // field.
  ASSERT_GE(nameColumn, 0);
  set.Last();
  const int current = set.CurrentPos();
  // Reading every cell of the name column, as painting does, must not move the record set cursor
  // away from the last record.
  for (int row = 0; row < model.rowCount(); ++row) model.index(row, nameColumn).data();
  EXPECT_EQ(set.CurrentPos(), current);  // reading cells moves no cursor

  std::vector<int> moved;
  // CurrentRowChanged reports cursor moves of the record set itself; First then reports row 0.
  QObject::connect(&model, &TRecordSetModel::CurrentRowChanged, [&](int row) { moved.push_back(row); });
  set.First();
  EXPECT_EQ(moved.back(), 0);

  // Editing row 1 first moves the cursor to that row and then writes the field there.
  ASSERT_TRUE(model.setData(model.index(1, nameColumn), "Renamed"));
  EXPECT_EQ(set.CurrentPos(), 1);
  EXPECT_EQ(set.FieldByName("MachineName").AsString(), "Renamed");
  // ChangeCount 0 after the edit shows the change was applied straight away rather than left
  // pending.
  EXPECT_EQ(set.ChangeCount(), 0);  // AutoApply saved it
  EXPECT_EQ(model.index(1, nameColumn).data().toString(), "Renamed");

  if (flagColumn >= 0) {
    const QModelIndex flag = model.index(1, flagColumn);
    const bool before = flag.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Boolean fields are edited through CheckStateRole: Checked or Unchecked is written as true or
    // false.
    ASSERT_TRUE(model.setData(flag, before ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(set.FieldByName("AutoOverwriteList").AsBoolean(), !before);
  }

  model.SetEditable(false);
  // Once the model is not editable, setData returns false and the field keeps "Renamed".
  EXPECT_FALSE(model.setData(model.index(1, nameColumn), "Again"));
  EXPECT_EQ(set.FieldByName("MachineName").AsString(), "Renamed");
}

}  // namespace
}  // namespace hnx

// The dialogs of the windowed program: captions, controls, and the modal
// result of every button, the close box and Escape.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "conversion/setup.h"
#include "conversion/window_rules.h"
#include "gui/dlg_about.h"
#include "gui/dlg_askoverwrite.h"
#include "gui/dlg_converterr.h"
#include "gui/dlg_convertsettings.h"
#include "gui/dlg_inputbox.h"
#include "gui/dlg_showwire.h"
#include "gui/gui_support.h"
#include "gui_test_support.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

using test::Click;
using test::ModalAnswer;

// Shows the dialog modally and lets `act` close it; answers the modal result.
int RunModal(TDlgAbstract& dialog, std::function<void(QWidget*)> act) {
  // answer lives until ShowModal returns, so act is in place for the whole modal run and is
  // released afterwards.
  ModalAnswer answer(std::move(act));
  return dialog.ShowModal();
}

std::function<void(QWidget*)> CloseBox() {
  // Closing the window this way imitates the title bar's close box.
  return [](QWidget* dialog) { dialog->close(); };
}

std::function<void(QWidget*)> Escape() {
  return [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
}

// Tries a line edit, then a label, then a button with the given object name; the first one found
// gives the text. A missing control is a non-fatal failure that returns an empty string.
std::string Text(QWidget* parent, const char* name) {
  if (auto* edit = parent->findChild<QLineEdit*>(name)) return FromQt(edit->text());
  if (auto* label = parent->findChild<QLabel*>(name)) return FromQt(label->text());
  if (auto* button = parent->findChild<QAbstractButton*>(name)) return FromQt(button->text());
  ADD_FAILURE() << "no control " << name;
  return {};
}

// One dialog, every way to close it, and the modal result each gives.
struct CloseCase {
  // Any other string is taken as a button's object name and clicked through Click.
  const char* how;  // a button's object name, "close box" or "Escape"
  int result;
};

struct DialogCase {
  const char* caption;
  std::function<std::unique_ptr<TDlgAbstract>()> create;
  std::vector<CloseCase> closes;
};

// Each parameter is one dialog with its caption, a factory and every way to close it.
class ConversionDialogs : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ConversionDialogs, ButtonsCloseBoxAndEscapeGiveTheirModalResults) {
  const DialogCase& c = GetParam();
  for (const CloseCase& close : c.closes) {
    // A fresh dialog is made for each way of closing, since every run ends the modal loop with its
    // own result.
    std::unique_ptr<TDlgAbstract> dialog = c.create();
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
    const std::string how = close.how;
    // Picks the action: the two special names map to CloseBox and Escape, and anything else is
    // clicked as a button.
    auto act = how == "close box" ? CloseBox() : how == "Escape" ? Escape() : Click(close.how);
    EXPECT_EQ(RunModal(*dialog, act), close.result) << c.caption << ": " << how;
  }
}

// The close box always gives mrCancel, while Escape gives mrNo on the three question dialogs and
// mrCancel on the settings dialog; the about box and input box are listed without an Escape case.
INSTANTIATE_TEST_SUITE_P(
    All, ConversionDialogs,
    ::testing::Values(
        DialogCase{"Wire Preview",
                   [] { return std::make_unique<TdlgShowWire>(); },
                   {{"btApply", mrYes},
                    {"btDontApply", mrNo},
                    {"btApplyAll", mrAll},
                    {"btCancel", mrCancel},
                    {"close box", mrCancel},
                    {"Escape", mrNo}}},
        DialogCase{"Conversion Error",
                   [] { return std::make_unique<TDlgConvertErr>(); },
                   {{"btRepeat", mrRetry},
                    {"btDontApply", mrNo},
                    {"btSoFar", mrAll},
                    {"btCancel", mrCancel},
                    {"close box", mrCancel},
                    {"Escape", mrNo}}},
        DialogCase{"Please confirm before overwriting",
                   [] { return std::make_unique<TdlgAskOverwrite>(); },
                   {{"btYes", mrYes},
                    {"btNo", mrNo},
                    {"btEveryTime", mrAll},
                    {"btNever", mrNoToAll},
                    {"btStop", mrCancel},
                    {"close box", mrCancel},
                    {"Escape", mrNo}}},
        DialogCase{"General program settings",
                   [] { return std::make_unique<TDlgConvertSettings>(); },
                   {{"btOK", mrOk}, {"btCancel", mrCancel}, {"close box", mrCancel}, {"Escape", mrCancel}}},
        DialogCase{"Version information",
                   [] { return std::make_unique<TDlgAboutBox>(); },
                   {{"OKButton", mrOk}, {"close box", mrCancel}}},
        DialogCase{"Input",
                   [] { return std::make_unique<TDlgInputBox>(); },
                   {{"btOK", mrOk}, {"btCancel", mrCancel}, {"close box", mrCancel}}}));

TEST(WirePreview, ShowsTheWireAndItsInvalidForm) {
  TdlgShowWire dialog;
  TImportWire wire;
  wire.SetArticleNo("K100");
  wire.PositionNo = 7;
  wire.CutLength = 1250.5;
  wire.SetRearStrip(2, 6);
  wire.SetRearPulloff(2, 3.5);
  wire.SetFrontStrip(2, 8);
  wire.SetWireType("FLRY");
  // A stored cross section of 35 is shown as "0.35" in edCrossSec.
  wire.CrossSection.SetValue(35);
  wire.SetColor("RT");
  wire.SetText(0, "SIDE1");
  wire.SetText(1, "SIDE2");
  wire.SetText(2, "CONT");
  dialog.SetWire(wire);
  // edFrontTear shows "0" because no front pull-off value was set on the wire.
  const std::pair<const char*, std::string> expected[] = {
      {"edArticle", "K100"},  {"edPosition", "7"},     {"edLength", "1250.5"},
      {"edRearStrip", "6"},   {"edRearTear", "3.5"},   {"edFrontStrip", "8"},
      {"edFrontTear", "0"},   {"edMaterial", "FLRY"},  {"edCrossSec", "0.35"},
      {"edColor", "RT"},      {"edTextSide1", "SIDE1"}, {"edTextSide2", "SIDE2"},
      {"edTextCont", "CONT"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(Text(&dialog, name), text) << name;
  // Every line edit of the preview is disabled, so the wire can be seen but not changed.
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) EXPECT_FALSE(edit->isEnabled());

  // SetMode(false) marks the wire as invalid through both the caption and a yellow details panel;
  // SetMode(true) restores both.
  dialog.SetMode(false);
  EXPECT_EQ(dialog.windowTitle(), "INVALID WIRE!");
  EXPECT_EQ(dialog.PanDetails()->palette().color(QPalette::Window), QColor(Qt::yellow));
  dialog.SetMode(true);
  EXPECT_EQ(dialog.windowTitle(), "Wire Preview");
  EXPECT_NE(dialog.PanDetails()->palette().color(QPalette::Window), QColor(Qt::yellow));
}

TEST(ConversionErrorDialog, ShowsTheRowAndKeepsTheNewValueOfAnEmptyOne) {
  TDlgConvertErr dialog;
  // Before any error has been set, the new value already reads "0".
  EXPECT_EQ(dialog.GetNewValue(), "0");
  dialog.SetError(4, 1, {"K1", "", "FLRY"}, {"Art", "Len", "Typ"}, "", "Len");
  EXPECT_EQ(Text(&dialog, "lbVarLine"), "5");
  EXPECT_EQ(Text(&dialog, "lbVarColumn"), "2");
  EXPECT_EQ(Text(&dialog, "lbVarTargetName"), "Len");
  EXPECT_EQ(Text(&dialog, "edOriginalValue"), "<empty>");
  EXPECT_EQ(dialog.GetNewValue(), "0");  // the first time: "0"
  // The preview grid holds the captions in row 0 and the failing row's values in row 1, with the
  // error column (1) made current.
  ASSERT_EQ(dialog.sgDataPreview->columnCount(), 3);
  EXPECT_EQ(dialog.sgDataPreview->item(0, 2)->text(), "Typ");
  EXPECT_EQ(dialog.sgDataPreview->item(1, 0)->text(), "K1");
  EXPECT_EQ(dialog.sgDataPreview->currentColumn(), 1);
  EXPECT_EQ(dialog.width(), TDlgConvertErr::kDesignedWidth);

  dialog.edNewValue->setText("12");
  std::vector<std::string> captions(30, "C"), values(30, "v");
  // Thirty columns widen the dialog to 800. The original value is empty again, so the "12" typed
  // earlier stays as the new value.
  dialog.SetError(0, 29, values, captions, "", "C");
  EXPECT_EQ(dialog.GetNewValue(), "12");  // kept from the previous error
  EXPECT_EQ(dialog.width(), 800);

  // A non-empty original value becomes the new value, and with one column the width returns to the
  // designed width.
  dialog.SetError(0, 0, {"abc"}, {"Len"}, "abc", "Len");
  EXPECT_EQ(dialog.GetNewValue(), "abc");
  EXPECT_EQ(dialog.width(), TDlgConvertErr::kDesignedWidth);
}

TEST(OverwriteQuestion, ShowsTheQuestionWithYesFocused) {
  TdlgAskOverwrite dialog;
  EXPECT_EQ(dialog.lbQuestion->text(), "?");
  dialog.SetQuestion("The wire list K100 already exists!\r\nOverwrite?");
  // The CRLF in the question is shown as a single line break.
  EXPECT_EQ(dialog.lbQuestion->text(), "The wire list K100 already exists!\nOverwrite?");
  bool yesFocused = false;
  EXPECT_EQ(RunModal(dialog,
                     [&](QWidget*) {
                       // The check runs while the dialog is open, so it sees the focus as the
                       // dialog set it: Yes is focused.
                       yesFocused = dialog.focusWidget() == dialog.btYes;
                       dialog.btYes->click();
                     }),
            mrYes);
  EXPECT_TRUE(yesFocused);
}

TEST(InputBox, ValidatorKeepsTheBoxOpenAndCancelKeepsTheValue) {
  std::string value = "old";
  int asked = 0;
  // The validator runs on each OK click; mayClose false keeps the box open with the text the user
  // typed.
  auto validator = [&](const std::string& text, bool& mayClose) {
    ++asked;
    mayClose = text == "good";
  };
  {
    // First OK refused, then the text corrected and confirmed.
    ModalAnswer answer([](QWidget* dialog) {
      auto* box = static_cast<TDlgInputBox*>(dialog);
      EXPECT_EQ(box->windowTitle(), "Input");
      EXPECT_EQ(box->lbComment->text(), "comment");
      EXPECT_EQ(box->lbPrompt->text(), "Name:");
      EXPECT_EQ(box->edValue->text(), "old");
      // The 10 passed to ShowInputBox becomes the edit's maxLength.
      EXPECT_EQ(box->edValue->maxLength(), 10);
      box->edValue->setText("bad");
      box->btOK->click();
      // After the refused OK the box is still visible, so the user can correct the text in place.
      EXPECT_TRUE(box->isVisible());
      box->edValue->setText("good");
      box->btOK->click();
    });
    EXPECT_TRUE(ShowInputBox("Input", "comment", "Name:", value, 10, validator));
  }
  // Only the accepted text is written back to value, after the validator was asked twice.
  EXPECT_EQ(value, "good");
  EXPECT_EQ(asked, 2);
  {
    ModalAnswer answer([](QWidget* dialog) {
      static_cast<TDlgInputBox*>(dialog)->edValue->setText("other");
      static_cast<TDlgInputBox*>(dialog)->btCancel->click();
    });
    // Cancel returns false and leaves value unchanged, even though the edit held "other".
    EXPECT_FALSE(ShowInputBox("Input", "", "Name:", value, 10, validator));
  }
  EXPECT_EQ(value, "good");
}

// An OK/Cancel dialog starts with access 0: its edits are disabled until the
// caller grants one of the bits 0x49.
class AccessDialog : public TDlgAbstractOkCancel {
 public:
  // The three controls are placed on PanDetails before OkCancelFormCreate completes the form; the
  // test expects SetAccess to switch all three together.
  AccessDialog() {
    edit = new QLineEdit(PanDetails());
    check = new QCheckBox(PanDetails());
    combo = new QComboBox(PanDetails());
    OkCancelFormCreate();
  }
  QLineEdit* edit;
  QCheckBox* check;
  QComboBox* combo;
};

TEST(OkCancelDialog, AccessValueEnablesTheEdits) {
  AccessDialog dialog;
  EXPECT_EQ(dialog.AccessValue(), 0);
  EXPECT_FALSE(dialog.edit->isEnabled());
  const struct {
    uint16_t access;
    bool enabled;
  } cases[] = {{0x01, true}, {0x08, true}, {0x40, true}, {0x02, false}, {0x36, false}, {0xFFFF, true}};
  for (const auto& c : cases) {
    dialog.SetAccess(c.access);
    EXPECT_EQ(dialog.AccessValue(), c.access);
    for (QWidget* w : {static_cast<QWidget*>(dialog.edit), static_cast<QWidget*>(dialog.check),
                       static_cast<QWidget*>(dialog.combo)})
      EXPECT_EQ(w->isEnabled(), c.enabled) << std::hex << c.access;
    // OK stays enabled whatever the access, and it is the default button.
    EXPECT_TRUE(dialog.btOK->isEnabled());
  }
  EXPECT_TRUE(dialog.btOK->isDefault());
}

TEST(GeneralSettings, FillsFromTheSetupAndWritesBackOnlyOnOk) {
  test::TempDir dir;
  test::EnvGuard env;
  // Pointing the database path into a temporary directory keeps this setup away from any real data
  // directory.
  env.Set("HNX_DATABASEPATH", dir / "data");
  TProgramSetup setup("hnx");
  setup.ViewPostRead = true;
  setup.ViewPreWrite = false;
  setup.AlwaysConfirmMap = true;
  setup.ImportDir = "/lists/";
  // Three "name|extension" pairs, so the grid shows three rows.
  setup.DefaultFileMask = "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|Ascii/csv (*.csv)|*.csv|Alle Dateien|*.*";
  const std::string mask = setup.DefaultFileMask;
  {
    ModalAnswer answer([](QWidget* dialog) {
      auto* d = static_cast<TDlgConvertSettings*>(dialog);
      EXPECT_EQ(d->vleFileMasks->rowCount(), 3);
      EXPECT_EQ(d->vleFileMasks->item(1, 0)->text(), "Ascii/csv (*.csv)");
      EXPECT_EQ(d->vleFileMasks->item(1, 1)->text(), "*.csv");
      EXPECT_TRUE(d->cbReadPreview->isChecked());
      EXPECT_EQ(d->edImportDir->text(), "/lists/");
      d->cbWritePreview->setChecked(true);
      d->edImportDir->setText("/elsewhere/");
      // Cancel is clicked after changes to a checkbox and the directory; none of them may reach
      // the setup.
      d->btCancel->click();
    });
    EXPECT_FALSE(ShowConvertSettings(setup));
  }
  EXPECT_FALSE(setup.ViewPreWrite);
  EXPECT_EQ(setup.ImportDir, "/lists/");
  EXPECT_EQ(setup.DefaultFileMask, mask);
  {
    ModalAnswer answer([](QWidget* dialog) {
      auto* d = static_cast<TDlgConvertSettings*>(dialog);
      d->cbWritePreview->setChecked(true);
      d->cbReadPreview->setChecked(false);
      d->cbAutoSchemeOverwrite->setChecked(true);
      d->edImportDir->setText("/elsewhere/");
      // Leading and trailing spaces are trimmed, giving RemoteHelpCommand "helper --id 5".
      d->edRemoteHelp->setText(" helper --id 5 ");
      d->edName->setText("Text=Liste");  // "=" stays inside the name
      d->edExtension->setText("*.txt");
      // Append adds the name and extension from the edits as a new grid row before OK.
      d->btAppend->click();
      d->btOK->click();
    });
    EXPECT_TRUE(ShowConvertSettings(setup));
  }
  EXPECT_TRUE(setup.ViewPreWrite);
  EXPECT_FALSE(setup.ViewPostRead);
  EXPECT_TRUE(setup.AutoSchemeOverwrite);
  EXPECT_EQ(setup.ImportDir, "/elsewhere/");
  EXPECT_EQ(setup.RemoteHelpCommand, "helper --id 5");
  // Each pair is written as "name|extension|", so the three original pairs reproduce mask plus a
  // separator, followed by "Text=Liste|*.txt|".
  EXPECT_EQ(setup.DefaultFileMask, mask + "|Text=Liste|*.txt|");
}

TEST(GeneralSettings, MaskButtonsFollowTheEditsAndTheGrid) {
  TDlgConvertSettings dialog;
  dialog.FilterToFileMasks("");
  // An empty filter still gives one empty row, which Delete can remove.
  EXPECT_EQ(dialog.vleFileMasks->rowCount(), 1);  // an empty filter shows one empty row
  dialog.UpdateMaskButtons();
  // Insert and Append need both a name and an extension; with only the name, Append stays
  // disabled.
  EXPECT_FALSE(dialog.btInsert->isEnabled());
  EXPECT_TRUE(dialog.btDelete->isEnabled());
  dialog.edName->setText("CSV");
  EXPECT_FALSE(dialog.btAppend->isEnabled());
  dialog.edExtension->setText("*.csv");
  EXPECT_TRUE(dialog.btInsert->isEnabled());
  EXPECT_TRUE(dialog.btAppend->isEnabled());

  dialog.vleFileMasks->setCurrentCell(0, 0);
  dialog.btInsert->click();  // before the current row
  // Insert puts the new pair before row 0; the empty row that follows serializes as "||".
  EXPECT_EQ(dialog.FileMasksToFilter(), "CSV|*.csv|||");
  dialog.vleFileMasks->setCurrentCell(1, 0);
  dialog.btDelete->click();
  EXPECT_EQ(dialog.FileMasksToFilter(), "CSV|*.csv|");
  dialog.vleFileMasks->setCurrentCell(0, 0);
  dialog.btDelete->click();
  EXPECT_EQ(dialog.vleFileMasks->rowCount(), 0);
  // With no rows left, Delete is disabled.
  EXPECT_FALSE(dialog.btDelete->isEnabled());
}

TEST(AboutBox, ShowsProductVersionDataDirectoryAndAcknowledgements) {
  TDlgAboutBox dialog;
  dialog.Fill("/var/lib/hnx/Documents/hnx/");
  EXPECT_EQ(dialog.ProductName->text(), "Harnex");
  EXPECT_FALSE(dialog.Version->text().isEmpty());
  // The data directory is shown exactly as passed to Fill.
  EXPECT_EQ(dialog.lblDataPath->text(), "/var/lib/hnx/Documents/hnx/");
  const QString credits = dialog.mmoCredits->toPlainText();
  EXPECT_TRUE(credits.contains("GNU gettext"));
  EXPECT_TRUE(credits.contains("libzip"));
  // The credits contain exactly two separator lines of 49 underscores.
  EXPECT_EQ(credits.count(QString(49, '_')), 2);
  // The about box has a fixed size of 632 by 364.
  EXPECT_EQ(dialog.size(), QSize(632, 364));
}

}  // namespace
}  // namespace hnx

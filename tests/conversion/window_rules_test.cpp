// The rules the windowed program's forms bind to, checked without a window.
#include "conversion/window_rules.h"

#include <gtest/gtest.h>

#include "conversion/app_tasks.h"
#include "foundation/hnx_errorsystem.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

// 0x49 is 0x01 | 0x08 | 0x40. Any one of these bits enables the edits, as 0x0149 shows, while
// 0x02, 0x36 and 0x80 share no bit with 0x49.
TEST(FormRules, AccessValueBits0x49EnableTheEdits) {
  const struct {
    uint16_t access;
    bool enabled;
  } cases[] = {{0, false},   {0x01, true}, {0x08, true},  {0x40, true},
               {0x02, false}, {0x36, false}, {0x80, false}, {0x0149, true}};
  for (const auto& c : cases) EXPECT_EQ(AccessEnablesEdits(c.access), c.enabled) << c.access;
}

// Worked values: 300 × 120 / 96 = 375 and 301 × 144 / 96 = 451.5, which truncates to 451. At or
// below 96 dpi the size stays the same: 300 at 72 dpi stays 300, and 1 at 97 dpi truncates back to
// 1.
TEST(FormRules, ScaleForDpiTruncates) {
  const struct {
    int size, dpi, expected;
  } cases[] = {{300, 120, 375}, {400, 120, 500}, {300, 96, 300},
               {301, 144, 451}, {300, 72, 300},  {1, 97, 1}};
  for (const auto& c : cases) EXPECT_EQ(ScaleUpForDpi(c.size, c.dpi), c.expected) << c.size << "@" << c.dpi;
  // An anchored control shrinks back by 96 / dpi.
  EXPECT_EQ(ScaleAnchoredWidthForDpi(500, 120), 400);
  EXPECT_EQ(ScaleAnchoredWidthForDpi(451, 144), 300);  // 300.66 truncated
  EXPECT_EQ(ScaleAnchoredWidthForDpi(451, 96), 451);
}

// The expected values follow from (access & rights) being nonzero. Edit needs that and hasEdit,
// and Delete needs that and deleteAllowed. New depends only on hasNew and ignores rights. For
// example, 0x42 & 0x02 gives edit, but Delete is off because deleteAllowed is false.
TEST(OverviewRules, RightsTestDecidesEditAndDeleteButNotNew) {
  const struct {
    uint16_t access;
    uint8_t rights;
    bool deleteAllowed, hasEdit, hasNew;
    bool edit, del, create;
  } cases[] = {
      {1, 0, true, true, true, false, false, true},
      {1, 1, true, true, true, true, true, true},
      {1, 1, false, true, false, true, false, false},
      {1, 1, true, false, true, false, true, true},
      {0x100, 0xFF, true, true, true, false, false, true},  // the byte of rights misses bit 8
      {0x42, 0x02, false, true, true, true, false, true},
  };
  for (const auto& c : cases) {
    const TOverviewButtons b = OverviewButtons(c.access, c.rights, c.deleteAllowed, c.hasEdit, c.hasNew);
    EXPECT_EQ(b.EditActs, c.edit) << c.access << "/" << int(c.rights);
    EXPECT_EQ(b.DeleteActs, c.del) << c.access << "/" << int(c.rights);
    EXPECT_EQ(b.NewActs, c.create) << c.access << "/" << int(c.rights);
  }
}

// Phases without their own text, such as 4 and 9, fall back to "Conversion: ---". Only the
// checking phase appends "(CheckPos / CheckCount)".
TEST(MainWindowRules, StatusTextByPhase) {
  TConvertStatistics s;
  const struct {
    uint8_t phase;
    const char* text;
  } cases[] = {{cpReset, "Conversion: ---"},
               {cpReading, "Conversion: Reading..."},
               {cpWriting, "Conversion: Writing..."},
               {cpFinished, "Conversion done!"},
               {cpCancelled, "Conversion canceled"},
               {4, "Conversion: ---"},
               {9, "Conversion: ---"}};
  for (const auto& c : cases) {
    s.Phase = c.phase;
    EXPECT_EQ(ProgressStatusText(s), c.text) << int(c.phase);
  }
  s.Phase = cpChecking;
  s.CheckPos = 3;
  s.CheckCount = 120;
  EXPECT_EQ(ProgressStatusText(s), "Conversion: Filtering...(3 / 120)");
}

// In the idle phases, every settings action is available, but StartConvert also needs a source
// file, which is the second argument. While running, only StopConvert and RemoteHelp stay on, and
// OpenDataFile is offered when no source file has been chosen yet.
TEST(MainWindowRules, ActionsFollowThePhase) {
  for (uint8_t phase : {cpReset, cpFinished, cpCancelled}) {
    const TActionStates idle = ActionStates(phase, true, false);
    EXPECT_TRUE(idle.StartConvert && idle.OpenDataFile && idle.BaseSettings && idle.EditMachineSetup &&
                idle.SettingsOverviews);
    EXPECT_FALSE(idle.StopConvert);
    EXPECT_FALSE(ActionStates(phase, false, false).StartConvert);  // no source file
  }
  for (uint8_t phase : {cpReading, cpWriting, cpChecking}) {
    const TActionStates running = ActionStates(phase, true, true);
    EXPECT_TRUE(running.StopConvert);
    EXPECT_FALSE(running.StartConvert || running.OpenDataFile || running.BaseSettings ||
                 running.EditMachineSetup || running.SettingsOverviews);
    EXPECT_TRUE(running.RemoteHelp);
    EXPECT_TRUE(ActionStates(phase, false, false).OpenDataFile);  // no source file yet
  }
}

// Writing 1 to 9 through each box's pointer to member, in table order, pins the order of
// kStatisticsBoxes. The sixth box (index 5) is SortedOut, shown as "rejected (leftovers)".
TEST(MainWindowRules, StatisticsBoxesShowTheirCounters) {
  TConvertStatistics s;
  int32_t value = 1;
  for (const TStatisticsBox& box : kStatisticsBoxes) s.*(box.Counter) = value++;
  EXPECT_EQ(s.TotalRecords, 1);
  EXPECT_EQ(s.RowsRead, 2);
  EXPECT_EQ(s.WrittenWires, 3);
  EXPECT_EQ(s.EmptyRows, 4);
  EXPECT_EQ(s.Errors, 5);
  EXPECT_EQ(s.SortedOut, 6);
  EXPECT_EQ(s.ValidWires, 7);
  EXPECT_EQ(s.AcceptedWires, 8);
  EXPECT_EQ(s.WireLists, 9);
  EXPECT_STREQ(kStatisticsBoxes[5].Label, "rejected (leftovers)");
}

// Any modal result without its own mapping, including 0 and 42, becomes rcAcceptAnyway. Cancel in
// the preview and overwrite dialogs maps to Cancel and Stop.
TEST(DialogAnswers, ModalResultsBecomeResultCodes) {
  const struct {
    int modalResult;
    uint8_t code;
  } cases[] = {{mrOk, rcGoOn},  {mrYes, rcGoOn},  {mrCancel, rcStop}, {mrAbort, rcSkip},
               {mrNo, rcSkip},  {mrRetry, rcRetry}, {mrAll, rcFinish}, {mrNoToAll, rcAcceptAnyway},
               {mrIgnore, rcAcceptAnyway}, {0, rcAcceptAnyway}, {42, rcAcceptAnyway}};
  for (const auto& c : cases) EXPECT_EQ(TAppTasks::DialogResultToCode(c.modalResult), c.code) << c.modalResult;

  EXPECT_EQ(PreviewAnswerOf(mrYes), TPreviewAnswer::Apply);
  EXPECT_EQ(PreviewAnswerOf(mrNo), TPreviewAnswer::DontApply);
  EXPECT_EQ(PreviewAnswerOf(mrAll), TPreviewAnswer::ApplyAll);
  EXPECT_EQ(PreviewAnswerOf(mrCancel), TPreviewAnswer::Cancel);  // also the close box

  EXPECT_EQ(OverwriteAnswerOf(mrYes), TOverwriteAnswer::Yes);
  EXPECT_EQ(OverwriteAnswerOf(mrNo), TOverwriteAnswer::No);
  EXPECT_EQ(OverwriteAnswerOf(mrAll), TOverwriteAnswer::Always);
  EXPECT_EQ(OverwriteAnswerOf(mrNoToAll), TOverwriteAnswer::Never);
  EXPECT_EQ(OverwriteAnswerOf(mrCancel), TOverwriteAnswer::Stop);
}

// Worked value: a cross section of 150 shows as "1.50". The front pull-off set to 2.5 shows as
// FrontTear "2.5". Reading the side-1 text must not add a print entry to the wire.
TEST(DialogRules, WirePreviewReadsTheWireWithoutChangingIt) {
  TImportWire wire;
  wire.SetArticleNo("K1");
  wire.PositionNo = 12;
  wire.CutLength = 99.25;
  wire.SetFrontPulloff(2, 2.5);
  wire.CrossSection.SetValue(150);
  wire.SetMaterialNumber("M-7");
  const TWirePreviewTexts t = WirePreviewTexts(wire);
  EXPECT_EQ(t.Article, "K1");
  EXPECT_EQ(t.Position, "12");
  EXPECT_EQ(t.Length, "99.25");
  EXPECT_EQ(t.FrontTear, "2.5");
  EXPECT_EQ(t.CrossSection, "1.50");
  EXPECT_EQ(t.MaterialNumber, "M-7");
  EXPECT_EQ(t.TextSide1, "");
  EXPECT_EQ(wire.PrintEntryCount(), 0);  // no print entry was created to read the texts
}

// Line and column are shown one-based, so (4, 2) becomes "5" and "3". An empty old value shows
// "<empty>" and turns ReplaceNewValue off. The test notes give (length + 1) × 64: 768 keeps the
// minimum of 738, while 832 and anything longer give 800.
TEST(DialogRules, ConversionErrorTextsAndWidth) {
  TConvertErrorTexts t = ConvertErrorTexts(4, 2, "L\xE4nge", "");
  EXPECT_EQ(t.Line, "5");
  EXPECT_EQ(t.Column, "3");
  EXPECT_EQ(t.FieldName, "L\xE4nge");
  EXPECT_EQ(t.OldValue, "<empty>");
  EXPECT_FALSE(t.ReplaceNewValue);
  t = ConvertErrorTexts(0, 0, "L", "12x");
  EXPECT_EQ(t.OldValue, "12x");
  EXPECT_TRUE(t.ReplaceNewValue);

  EXPECT_EQ(ConvertErrorDialogWidth(30, 64, 738), 800);
  EXPECT_EQ(ConvertErrorDialogWidth(5, 64, 738), 738);
  EXPECT_EQ(ConvertErrorDialogWidth(11, 64, 738), 738);  // 12 × 64 = 768
  EXPECT_EQ(ConvertErrorDialogWidth(12, 64, 738), 800);  // 13 × 64 = 832
}

// A filter string is read as name|pattern pairs. Writing adds a "|" after every field, including
// the last, and reading accepts that trailing "|". An empty filter yields one empty pair, and a
// lone name yields an empty pattern. The size check counts 317 = the four fields plus a "|" after
// each.
TEST(SettingsRules, FileMasksRoundTrip) {
  const std::string mask =
      "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|Ascii/csv (*.csv)|*.csv|Alle Dateien|*.*";
  const std::vector<TFileMask> rows = FilterToFileMasks(mask);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], TFileMask("Excel (*.xls;*.xlsm;*.xlsx)", "*.xls;*.xlsm;*.xlsx"));
  EXPECT_EQ(rows[2], TFileMask("Alle Dateien", "*.*"));
  EXPECT_EQ(FileMasksToFilter(rows), mask + "|");
  EXPECT_EQ(FilterToFileMasks(mask + "|"), rows);

  EXPECT_EQ(FilterToFileMasks(""), std::vector<TFileMask>{TFileMask("", "")});
  EXPECT_EQ(FilterToFileMasks("Nur Name"), std::vector<TFileMask>{TFileMask("Nur Name", "")});
  // "=" stays where it is, and a long filter is not cut.
  const std::vector<TFileMask> odd = {{"a=b", "*.x=y"}, {std::string(300, 'n'), "*.csv"}};
  const std::string filter = FileMasksToFilter(odd);
  EXPECT_EQ(filter.size(), 3 + 1 + 5 + 1 + 300 + 1 + 5 + 1u);
  EXPECT_EQ(FilterToFileMasks(filter), odd);
}

// Insert and Append need both a name and a pattern. Delete follows the third argument, on with 2
// and off with 0, regardless of the texts.
TEST(SettingsRules, MaskButtons) {
  const TMaskButtons none = MaskButtons("", "", 0);
  EXPECT_FALSE(none.Insert || none.Append || none.Delete);
  const TMaskButtons half = MaskButtons("CSV", "", 2);
  EXPECT_FALSE(half.Insert || half.Append);
  EXPECT_TRUE(half.Delete);
  const TMaskButtons both = MaskButtons("CSV", "*.csv", 0);
  EXPECT_TRUE(both.Insert && both.Append);
  EXPECT_FALSE(both.Delete);
}

// The text must contain exactly two rules, each made of 49 underscores framed by blank CRLF lines,
// which gives three sections.
TEST(AboutRules, ThreeAcknowledgementsBetweenRules) {
  const std::string text = AcknowledgementsText();
  const std::string rule = "\r\n\r\n" + std::string(49, '_') + "\r\n\r\n";
  const size_t first = text.find(rule);
  ASSERT_NE(first, std::string::npos);
  const size_t second = text.find(rule, first + rule.size());
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.find(rule, second + rule.size()), std::string::npos);
  EXPECT_NE(text.find("gettext"), std::string::npos);
}

// The message is registered with a %s placeholder for the editor's name and is reported at
// information level.
TEST(WindowMessages, EditorNotAvailableIsRegistered) {
  EXPECT_EQ(ErrorSystem().GetMessage(kMsgEditorNotAvailable).text,
            "The %s is not available in this version yet.");
  EXPECT_EQ(ErrorSystem().GetMessage(kMsgEditorNotAvailable).level, mlInformation);
}

}  // namespace
}  // namespace hnx

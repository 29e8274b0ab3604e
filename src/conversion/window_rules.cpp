/*
 * Plain helpers behind the windows: they turn converter statistics, wire data, access rights and
 * dialog results into texts, flags and answer values, and none of the shown functions touches a
 * widget. The message of unit 301 is registered once, during static initialisation, through
 * kRegistered. FilterToFileMasks splits filter strings of the form name|mask|name|mask into rows,
 * and FileMasksToFilter joins them back. The DPI helpers scale sizes relative to 96 dpi.
 */
#include "conversion/window_rules.h"

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

constexpr int32_t kUnit = 301;

// The windowed program's own messages; owner: the main window's base.
const bool kRegistered = [] {
  // Runs once, when kRegistered is initialised before main; the bool only exists so that the
  // lambda runs.
  ErrorSystem().RegisterMessage(
      kUnit, 1, ClassRef<TObject>(),
      HNX_TEXT("The %s is not available in this version yet."), mlInformation);
  return true;
}();

// The next "|"-separated part of the text, removed with its "|".
std::string TakePart(std::string& text) {
  const size_t bar = text.find('|');
  std::string part = text.substr(0, bar);
  // Without a "|" the whole rest is the part and the text is emptied. Example: "Excel|*.xls|"
  // gives "Excel" and leaves "*.xls|".
  text.erase(0, bar == std::string::npos ? text.size() : bar + 1);
  return part;
}

std::string PrintText(const TImportWire& wire, int index) {
  // The count is checked first, so FindPrintEntry is only asked for indexes below the entry count;
  // a missing entry gives an empty text.
  const TRecWirePrinting* entry =
      index < wire.PrintEntryCount() ? wire.FindPrintEntry(index) : nullptr;
  return entry ? ShortText(entry->Text) : std::string();
}

}  // namespace

int ScaleUpForDpi(int size, int dpi) {
  // Sizes at or below 96 dpi stay as they are; above that they grow in proportion, so 100 at 144
  // dpi becomes 150. The product is truncated toward zero.
  if (dpi <= 96) return size;
  return static_cast<int>(static_cast<long double>(size) * dpi / 96.0L);
}

int ScaleAnchoredWidthForDpi(int width, int dpi) {
  // The width shrinks by the factor 96/dpi instead of growing, so 200 at 192 dpi becomes 100.
  if (dpi <= 96) return width;
  return static_cast<int>(static_cast<long double>(width) * (96.0L / dpi));
}

TOverviewButtons OverviewButtons(uint16_t accessValue, uint8_t editRights, bool deleteAllowed,
                                 bool hasEditCallback, bool hasNewCallback) {
  // Any bit shared by the access value and the edit rights enables Edit and Delete when their
  // callback or permission is present; New depends only on its callback.
  const bool rights = (accessValue & editRights) != 0;
  TOverviewButtons b;
  b.EditActs = rights && hasEditCallback;
  b.DeleteActs = rights && deleteAllowed;
  b.NewActs = hasNewCallback;
  return b;
}

std::string ProgressStatusText(const TConvertStatistics& s) {
  // cpReset and any value not listed show the "---" text; only the checking phase adds its
  // position and count.
  switch (s.Phase) {
    case cpReading: return Translate("Conversion: Reading...");
    case cpWriting: return Translate("Conversion: Writing...");
    case cpChecking:
      return Translate("Conversion: Filtering...") + "(" + std::to_string(s.CheckPos) + " / " +
             std::to_string(s.CheckCount) + ")";
    case cpFinished: return Translate("Conversion done!");
    case cpCancelled: return Translate("Conversion canceled");
    default: return Translate("Conversion: ---");
  }
}

// Each of the nine boxes binds a widget name, a caption and a member pointer into
// TConvertStatistics, so the boxes can be filled in one loop.
const TStatisticsBox kStatisticsBoxes[9] = {
    {"edCntTotalRecs", HNX_TEXT("total lines:"), &TConvertStatistics::TotalRecords},
    {"edCntRead", HNX_TEXT("read:"), &TConvertStatistics::RowsRead},
    {"edCntWritten", HNX_TEXT("written:"), &TConvertStatistics::WrittenWires},
    {"edCntEmpty", HNX_TEXT("empty lines:"), &TConvertStatistics::EmptyRows},
    {"edCntErrors", HNX_TEXT("errors:"), &TConvertStatistics::Errors},
    {"edCntSortsOut", HNX_TEXT("rejected (leftovers)"), &TConvertStatistics::SortedOut},
    {"edCntValidWires", HNX_TEXT("valid wires:"), &TConvertStatistics::ValidWires},
    {"edCntAccepted", HNX_TEXT("accepted wires:"), &TConvertStatistics::AcceptedWires},
    {"edCntWirelists", HNX_TEXT("number of wire lists:"), &TConvertStatistics::WireLists},
};

TActionStates ActionStates(uint8_t phase, bool sourceFileSet, bool remoteHelpSet) {
  const bool idle = IsIdlePhase(phase);
  TActionStates a;
  // During a run, opening a file stays enabled only while no source file is set; Start needs both
  // an idle phase and a source file.
  a.OpenDataFile = idle || !sourceFileSet;
  a.StartConvert = idle && sourceFileSet;
  a.StopConvert = !idle;
  a.EditMachineSetup = idle;
  a.BaseSettings = idle;
  a.SettingsOverviews = idle;
  a.RemoteHelp = remoteHelpSet;
  return a;
}

std::pair<std::string, std::string> JobValueTexts(const TAppTasks& tasks) {
  return {std::to_string(tasks.NumPieces), std::to_string(tasks.BatchSize)};
}

TWirePreviewTexts WirePreviewTexts(const TImportWire& wire) {
  TWirePreviewTexts t;
  t.Article = wire.ArticleNo();
  t.Position = std::to_string(wire.PositionNo);
  t.RearStrip = FloatToStr(wire.GetRearStrip(2));
  t.RearTear = FloatToStr(wire.GetRearPulloff(2));
  t.Length = FloatToStr(wire.CutLength);
  t.FrontTear = FloatToStr(wire.GetFrontPulloff(2));
  t.FrontStrip = FloatToStr(wire.GetFrontStrip(2));
  t.MaterialNumber = wire.GetMaterialNumber();
  t.Material = wire.WireType();
  t.CrossSection = wire.CrossSection.AsString();
  t.Color = wire.Color();
  t.TextSide1 = PrintText(wire, piSide1);
  t.TextSide2 = PrintText(wire, piSide2);
  t.TextCont = PrintText(wire, piContinuous);
  return t;
}

TPreviewAnswer PreviewAnswerOf(int modalResult) {
  switch (modalResult) {
    // Any modal result not listed maps to Cancel.
    case mrYes: return TPreviewAnswer::Apply;
    case mrNo: return TPreviewAnswer::DontApply;
    case mrAll: return TPreviewAnswer::ApplyAll;
    default: return TPreviewAnswer::Cancel;
  }
}

TOverwriteAnswer OverwriteAnswerOf(int modalResult) {
  switch (modalResult) {
    case mrYes: return TOverwriteAnswer::Yes;
    case mrNo: return TOverwriteAnswer::No;
    case mrAll: return TOverwriteAnswer::Always;
    case mrNoToAll: return TOverwriteAnswer::Never;
    // Any modal result not listed, including a closed dialog, maps to Stop.
    default: return TOverwriteAnswer::Stop;
  }
}

TConvertErrorTexts ConvertErrorTexts(int row, int column, const std::string& columnCaption,
                                     const std::string& oldValue) {
  TConvertErrorTexts t;
  t.Line = std::to_string(row + 1);
  t.Column = std::to_string(column + 1);
  t.FieldName = columnCaption;
  t.OldValue = oldValue.empty() ? Translate("<empty>") : oldValue;
  // An empty old value shows a translated placeholder and turns off the replacement of the new
  // value.
  t.ReplaceNewValue = !oldValue.empty();
  return t;
}

int ConvertErrorDialogWidth(int columnCount, int defaultColumnWidth, int designedWidth) {
  constexpr int kWideWidth = 800;
  // The product is taken in 64 bits so that it cannot overflow int. Example: 10 columns of 80 give
  // 11 × 80 = 880, which is more than 800, so the width is 800; with 9 columns the product is
  // exactly 800, which is not more, so the designed width stays.
  return static_cast<int64_t>(columnCount + 1) * defaultColumnWidth > kWideWidth ? kWideWidth
                                                                                 : designedWidth;
}

std::vector<TFileMask> FilterToFileMasks(const std::string& filter) {
  std::vector<TFileMask> rows;
  std::string rest = filter;
  // The do-while yields at least one row, so an empty filter gives one row with an empty name and
  // mask. A trailing "|" ends the loop because the rest is then empty, and an odd number of parts
  // leaves a last row with an empty mask.
  do {
    std::string name = TakePart(rest);
    std::string mask = TakePart(rest);
    rows.emplace_back(std::move(name), std::move(mask));
  } while (!rest.empty());
  return rows;
}

std::string FileMasksToFilter(const std::vector<TFileMask>& rows) {
  std::string filter;
  // Every pair is followed by "|", which FilterToFileMasks reads back into the same rows as long
  // as no name or mask contains "|". An empty row list gives an empty string, which reads back as
  // one empty row.
  for (const auto& [name, mask] : rows) filter += name + "|" + mask + "|";
  return filter;
}

TMaskButtons MaskButtons(const std::string& name, const std::string& mask, int rowCount) {
  TMaskButtons b;
  // Insert and Append need both a name and a mask; Delete needs at least one row.
  b.Insert = b.Append = !name.empty() && !mask.empty();
  b.Delete = rowCount > 0;
  return b;
}

std::string AcknowledgementsText() {
  // The 49-character rule, framed by blank lines, separates the three translated notes.
  const std::string rule(49, '_');
  return Translate("The user interface is translated with GNU gettext.") + "\r\n\r\n" + rule +
         "\r\n\r\n" +
         Translate("Zip archives are written with libzip, distributed under the 3-clause BSD "
                   "license.") +
         "\r\n\r\n" + rule + "\r\n\r\n" +
         Translate("The windows are built with the Qt toolkit, subject to the GNU Lesser General "
                   "Public License, version 3.");
}

}  // namespace hnx

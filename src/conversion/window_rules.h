// The rules of the windowed program that need no window: which controls a
// form's access value enables, how a form scales to the screen, what the
// overview's buttons may do, what the main window and its dialogs show, and
// how their buttons answer the conversion driver. The Qt forms in src/gui bind
// their controls to these functions; tests check them without a display.
//
// Texts are Windows-1252 like every text of the core; the translated ones go
// through the catalogue of the current language.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/app_tasks.h"
#include "conversion/convert_control.h"

namespace hnx {

class TImportWire;

// Messages of the windowed program (unit 301).
constexpr int32_t kMsgEditorNotAvailable = 30101;

// ---------------------------------------------------------------------------
// Forms

// A form's edits, combo boxes, check boxes and radio groups are enabled
// exactly when the access value has one of these bits.
constexpr uint16_t kEditAccessBits = 0x49;
constexpr bool AccessEnablesEdits(uint16_t accessValue) {
  return (accessValue & kEditAccessBits) != 0;
}

// ScaleForDPI of a form designed at 96 dots per inch: a size grows to
// size × dpi / 96 when dpi exceeds 96, truncated toward zero (301 at 144 dpi
// gives 451); at 96 or below it stays.
int ScaleUpForDpi(int size, int dpi);
// The width of a control anchored to both edges shrinks back by 96 / dpi
// (truncated) after the form's width grew, so the anchoring does not widen it twice.
int ScaleAnchoredWidthForDpi(int width, int dpi);

// ---------------------------------------------------------------------------
// The generic overview (TDlgAbstractDBOverview)

struct TOverviewButtons {
  bool EditActs = false;     // Edit and the double-click call OnEditEntry
  bool DeleteActs = false;   // Ctrl+Del deletes the current row
  bool NewActs = false;      // New calls OnNewEntry
};
// The rights test: (access value AND edit rights) ≠ 0. Edit needs it and an
// edit callback, deleting needs it and DeleteAllowed, New only its callback.
TOverviewButtons OverviewButtons(uint16_t accessValue, uint8_t editRights, bool deleteAllowed,
                                 bool hasEditCallback, bool hasNewCallback);

// ---------------------------------------------------------------------------
// Main window

// Idle phases: reset, finished, cancelled (and any unknown one).
constexpr bool IsIdlePhase(uint8_t phase) { return phase < cpReading || phase > cpChecking; }

// The status panel's text for a progress event (translated):
// "Conversion: Reading...", "Conversion: Filtering...(3 / 120)", ...
std::string ProgressStatusText(const TConvertStatistics& statistics);

// The nine statistics boxes, in the order of the window.
struct TStatisticsBox {
  const char* Name;   // object name of the box
  const char* Label;  // untranslated caption
  int32_t TConvertStatistics::*Counter;
};
extern const TStatisticsBox kStatisticsBoxes[9];

// Which actions the task module allows.
struct TActionStates {
  bool OpenDataFile = false;
  bool StartConvert = false;
  bool StopConvert = false;
  bool EditMachineSetup = false;
  bool BaseSettings = false;
  // The settings overviews and the language switch: not while a conversion
  // runs, since the conversion reads the settings modules meanwhile.
  bool SettingsOverviews = false;
  bool RemoteHelp = false;
};
TActionStates ActionStates(uint8_t phase, bool sourceFileSet, bool remoteHelpSet);

// The job values the start routine writes back into the pieces and batch
// boxes (as decimal integers, so " 05 " shows 5).
std::pair<std::string, std::string> JobValueTexts(const TAppTasks& tasks);

// ---------------------------------------------------------------------------
// Conversion-time dialogs

// Fields of the wire preview, in the order of the dialog.
struct TWirePreviewTexts {
  std::string Article, Position;
  std::string RearStrip, RearTear, Length, FrontTear, FrontStrip;
  std::string MaterialNumber, Material, CrossSection, Color;
  std::string TextSide2, TextCont, TextSide1;
};
// Reads the wire without changing it (no print entry is created).
TWirePreviewTexts WirePreviewTexts(const TImportWire& wire);

// The buttons of the wire preview and of the overwrite question by modal
// result; the close box (Cancel) stops.
TPreviewAnswer PreviewAnswerOf(int modalResult);
TOverwriteAnswer OverwriteAnswerOf(int modalResult);

// What the conversion-error dialog shows for an error (SetError).
struct TConvertErrorTexts {
  std::string Line;      // row + 1
  std::string Column;    // column + 1
  std::string FieldName; // the mapping's source column name
  std::string OldValue;  // the value, or the translated "<empty>"
  // The new-value box takes the old value only when there is one; an empty
  // one leaves the box as it was (the previous error's value, "0" at first).
  bool ReplaceNewValue = false;
};
TConvertErrorTexts ConvertErrorTexts(int row, int column, const std::string& columnCaption,
                                     const std::string& oldValue);
// 800 pixels when (column count + 1) × the grid's default column width
// exceeds 800, else the designed width.
int ConvertErrorDialogWidth(int columnCount, int defaultColumnWidth, int designedWidth);

// ---------------------------------------------------------------------------
// General program settings

// One row of the file-mask grid: name and mask.
using TFileMask = std::pair<std::string, std::string>;
// "name|mask|name|mask..." into rows; the loop runs at least once, so an
// empty filter gives one empty row.
std::vector<TFileMask> FilterToFileMasks(const std::string& filter);
// Every row as name + "|" + mask + "|"; the result ends with "|". Name and
// mask come from their own cells, so an "=" inside stays as it is, and the
// filter is not cut to a short text.
std::string FileMasksToFilter(const std::vector<TFileMask>& rows);

struct TMaskButtons {
  bool Insert = false, Append = false, Delete = false;
};
TMaskButtons MaskButtons(const std::string& name, const std::string& mask, int rowCount);

// The three acknowledgements of the version dialog, separated by blank lines
// and a line of 49 underscores (translated).
std::string AcknowledgementsText();

}  // namespace hnx

// The rules of the settings editors that do not need a window: what the
// crimp contact, font assignment and substitution list dialogs accept, how
// the font settings frame turns its controls into a TFieldFontSettings, and
// how an editor saves one row so that a refused save (a database locked by
// another program, a row changed by another user) keeps what the user typed.
// The dialogs in src/gui only bind their controls to these.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/hnx_format.h"
#include "settings/fontsettings.h"

namespace hnx {

class TDBAbstract;
class TDBFontSettings;
class TDBKeyValueList;
class TDBKeyvalueListInventory;

// Messages of the settings editors (unit 305).
constexpr int32_t kMsgNotANumber = 30501;     // "Please enter a number for \"%s\"."
constexpr int32_t kMsgRequiredField = 30502;  // "\"%s\" must not be empty."
constexpr int32_t kMsgOutOfRange = 30503;     // "\"%s\" must be between %s and %s."
constexpr int32_t kMsgSchemeNameTaken =
    30504;  // "A conversion scheme named \"%s\" exists already."
constexpr int32_t kMsgFontKeyTaken =
    30505;  // "A font assignment for the key \"%s\" exists already."
constexpr int32_t kMsgDuplicateKey = 30506;  // "The key \"%s\" appears more than once in the list."
constexpr int32_t kMsgDeleteEntry = 30507;   // "Delete this entry?"
constexpr int32_t kMsgDeleteScheme = 20601;  // "Delete this conversion scheme?"

// What an editor refuses: the message and its arguments (none: accepted),
// and which of the editor's fields is at fault (the dialog marks it).
struct TEditorCheck {
  int32_t Message = 0;
  TFormatArgs Args;
  int Field = -1;
  bool Ok() const { return Message == 0; }
  // Shows the message through the error system; answers Ok().
  bool Display() const;
};

// A number typed by the user: blanks around it allowed, "," or "." as the
// decimal separator, nothing else. False for an empty or other text.
bool ParseUserNumber(const std::string& text, double& value);

// --- crimp contacts -----------------------------------------------------------

// The values of the contact editor as typed.
struct TContactEditValues {
  enum TField { fnName, fnStripLength, fnTearLength, fnTextDistance };
  std::string Name;
  std::string StripLength;
  std::string TearLength;
  std::string TextDistance;
  bool MachineAllowed = false;
};

// The name is required; the lengths must be numbers of at least 0; the text
// distance a number from 20 to 1000 (the range of the TextDistance field).
// Stops at the first failure.
TEditorCheck CheckContactValues(const TContactEditValues& values);
// Puts checked values into the contact module's current row (edit or insert state).
void WriteContactValues(TDBAbstract& contacts, const TContactEditValues& values);
TContactEditValues ReadContactValues(const TDBAbstract& contacts);

// --- font settings frame ------------------------------------------------------

// The items of the frame's drop-downs.
constexpr int kPrintModeHeights[] = {5, 7, 9, 11, 16, 24, 32};
constexpr int kPrintModeHeightCount = 7;
constexpr const char* kPrintModeQualities[] = {"0 - HiSpeed", "1 - Low", "2 - Standard",
                                               "3 - High"};
constexpr int kPrintModeQualityCount = 4;

// The controls of the font settings frame: indexes of the drop-downs (-1:
// none chosen) and the character width as typed, in millimetres.
struct TFontFrameValues {
  enum TField { fnFont, fnColour, fnCharWidth };
  int FontIndex = -1;
  bool Bold = false;
  bool Negative = false;
  std::string CharWidth;
  int ColourIndex = -1;
  int QualityIndex = -1;
  int HeightIndex = -1;

  // The frame filled from the settings (width 250 shows "2.5").
  static TFontFrameValues FromSettings(const TFieldFontSettings& settings);
  // A font and an ink colour must be chosen, the width must be a number
  // above 0; stops at the first failure.
  TEditorCheck Check() const;
  // Only when Check passes: the values go into settings (width "2,5" stores
  // 250; no height chosen stores 32). Answers whether it stored.
  bool Store(TFieldFontSettings& settings) const;
};

// A font assignment's key: required (blanks alone do not count).
TEditorCheck CheckFontKey(const std::string& key);
// The key of a new assignment: required, and no assignment may have it
// (trimmed, ignoring case). Moves the font module to that assignment when
// there is one.
TEditorCheck CheckNewFontKey(TDBFontSettings& fonts, const std::string& key);

// --- substitution lists -------------------------------------------------------

// A new list's name: not empty and free among the lists ignoring case
// (message 11420, also for an empty name), then not longer than maxLength
// (11421). The name is compared trimmed.
TEditorCheck CheckListName(TDBKeyvalueListInventory& lists, const std::string& name, int maxLength);

// The entries of a list as the editor is about to save them: every key
// given, no key twice (trimmed, ignoring case). Field: the position of
// the entry at fault in the record order.
TEditorCheck CheckListEntries(const TDBKeyValueList& entries);

// --- saving one row -----------------------------------------------------------

// Posts the module's current row (edit or insert state) and saves it. When
// the save is refused, the module's pending changes are dropped (the database
// holds what it held), the row is put back into its edit or insert state with
// the values it had, and the exception passes on: the dialog stays open with
// the user's input and may save again or cancel.
void PostKeepingInput(TDBAbstract& module);

}  // namespace hnx

/*
 * Checks and transfers the values of the settings editors: crimp contacts, font frames, key/value
 * lists and list names. Each check returns a TEditorCheck. A default-constructed one counts as
 * passed; otherwise it carries a message number, its format arguments and the offending field or
 * row, and Display shows it through the error system. Numbers typed by the user go through
 * ParseUserNumber, which accepts a comma as decimal point. WriteContactValues throws on input that
 * CheckContactValues refuses, while Store runs its own check. PostKeepingInput posts a record and,
 * when saving fails, puts the typed values back for another try.
 */
#include "settings/editor_rules.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "settings/db_abstract.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"

namespace hnx {

namespace {

// The task module's numbers for a list name (it registers their texts).
constexpr int32_t kMsgNameNotUnique = 11420;
constexpr int32_t kMsgNameTooLong = 11421;

// Registers the message texts once, during namespace-scope initialization, and Refuse names the
// variable so that it is used.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  es.RegisterMessage(kMsgNotANumber, HNX_TEXT("Please enter a number for \"%s\"."), mlError);
  es.RegisterMessage(kMsgRequiredField, HNX_TEXT("\"%s\" must not be empty."), mlError);
  es.RegisterMessage(kMsgOutOfRange, HNX_TEXT("\"%s\" must be between %s and %s."), mlError);
  es.RegisterMessage(kMsgSchemeNameTaken,
                     HNX_TEXT("A conversion scheme named \"%s\" exists already."), mlError);
  es.RegisterMessage(kMsgFontKeyTaken,
                     HNX_TEXT("A font assignment for the key \"%s\" exists already."), mlError);
  es.RegisterMessage(kMsgDuplicateKey,
                     HNX_TEXT("The key \"%s\" appears more than once in the list."), mlError);
  es.RegisterMessage(kMsgDeleteEntry, HNX_TEXT("Delete this entry?"), mlConfirmation);
  es.RegisterMessage(kMsgDeleteScheme, HNX_TEXT("Delete this conversion scheme?"), mlConfirmation);
  return true;
}();

// For lists, field is the row position; for the key check it is 0.
TEditorCheck Refuse(int32_t message, TFormatArgs args, int field) {
  (void)kRegistered;
  TEditorCheck check;
  check.Message = message;
  check.Args = std::move(args);
  check.Field = field;
  return check;
}

// A length of the contact editor: a number, at least min (and at most max when given).
TEditorCheck CheckLength(const std::string& text, const char* label, int field, double min,
                         double max) {
  double value = 0;
  if (!ParseUserNumber(text, value)) return Refuse(kMsgNotANumber, {Translate(label)}, field);
  // A max that is not above min means no upper limit, and the message then shows "-" as the upper
  // bound. Text distance uses 20 and 1000, so "15" is refused with FloatToStr(20) and
  // FloatToStr(1000) as bounds.
  if (value < min || (max > min && value > max))
    return Refuse(
        kMsgOutOfRange,
        {Translate(label), FloatToStr(min), max > min ? FloatToStr(max) : std::string("-")}, field);
  return {};
}

}  // namespace

bool TEditorCheck::Display() const {
  // Shows nothing when the check passed, which lets callers write if (!check.Display()) return.
  if (Ok()) return true;
  ErrorSystem().DisplayMessageFmtN(Message, Args);
  return false;
}

bool ParseUserNumber(const std::string& text, double& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // Commas become dots, so "12,5" parses as 12.5. "1,234.5" becomes "1.234.5", strtod stops at the
  // second dot, and the input is refused.
  for (char& c : t)
    if (c == ',') c = '.';
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Trailing text, overflow such as "1e999", and non-finite results all fail. value is written
  // only on success.
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return false;
  // strtod also reads hexadecimal and "inf"; a user types plain decimals.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
          c == 'e' || c == 'E'))
      return false;
  value = v;
  return true;
}

// ------------------------------------------------------------------ contacts

TEditorCheck CheckContactValues(const TContactEditValues& values) {
  using V = TContactEditValues;
  // Checks run in field order and the first failure is returned. Both lengths only need to be at
  // least 0.
  if (Trim(values.Name).empty())
    return Refuse(kMsgRequiredField, {Translate("contact name")}, V::fnName);
  TEditorCheck check = CheckLength(values.StripLength, "stripping length", V::fnStripLength, 0, 0);
  if (check.Ok()) check = CheckLength(values.TearLength, "tear length", V::fnTearLength, 0, 0);
  if (check.Ok())
    check = CheckLength(values.TextDistance, "text distance", V::fnTextDistance, 20, 1000);
  return check;
}

void WriteContactValues(TDBAbstract& contacts, const TContactEditValues& values) {
  TRecordSet& set = contacts.RecordSet();
  // Throws EConvertError instead of writing a default value. Fields set before the failing one
  // keep their new values.
  auto number = [](const std::string& text) {
    double v = 0;
    if (!ParseUserNumber(text, v)) throw EConvertError("'" + text + "' is not a number");
    return v;
  };
  set.FieldByName("ContactName").SetAsString(Trim(values.Name));
  set.FieldByName("StripLength").SetAsFloat(number(values.StripLength));
  set.FieldByName("TearLength").SetAsFloat(number(values.TearLength));
  set.FieldByName("TextDistance").SetAsFloat(number(values.TextDistance));
  set.FieldByName("MachineAllowed").SetAsInteger(values.MachineAllowed ? 1 : 0);
}

TContactEditValues ReadContactValues(const TDBAbstract& contacts) {
  const TRecordSet& set = contacts.RecordSet();
  TContactEditValues values;
  values.Name = set.FieldByName("ContactName").AsString();
  values.StripLength = FloatToStr(set.FieldByName("StripLength").AsFloat());
  values.TearLength = FloatToStr(set.FieldByName("TearLength").AsFloat());
  values.TextDistance = FloatToStr(set.FieldByName("TextDistance").AsFloat());
  values.MachineAllowed = set.FieldByName("MachineAllowed").AsInteger() != 0;
  return values;
}

// ------------------------------------------------------------------ fonts

TFontFrameValues TFontFrameValues::FromSettings(const TFieldFontSettings& settings) {
  TFontFrameValues v;
  // Out-of-range stored values become -1, meaning nothing is selected. CharWidth is kept in
  // hundredths of a millimetre, so 250 shows as FloatToStr(2.5).
  v.FontIndex =
      settings.FontIndex >= 0 && settings.FontIndex < kFontCount ? settings.FontIndex : -1;
  v.Bold = settings.Bold;
  v.ColourIndex = settings.InkColour == 0 || settings.InkColour == 1 ? settings.InkColour : -1;
  v.CharWidth = FloatToStr(settings.CharWidth / 100.0);
  v.QualityIndex =
      settings.PrintModeQuality >= 0 && settings.PrintModeQuality < kPrintModeQualityCount
          ? settings.PrintModeQuality
          : -1;
  v.HeightIndex = -1;
  // There is no break, so the last matching index wins; -1 remains when no height matches.
  for (int i = 0; i < kPrintModeHeightCount; ++i)
    if (kPrintModeHeights[i] == settings.PrintModeHeight) v.HeightIndex = i;
  v.Negative = settings.Negative == 1;
  return v;
}

TEditorCheck TFontFrameValues::Check() const {
  if (FontIndex < 0 || FontIndex >= kFontCount)
    return Refuse(kMsgRequiredField, {Translate("Character set")}, fnFont);
  if (ColourIndex < 0 || ColourIndex > 1)
    return Refuse(kMsgRequiredField, {Translate("Ink color")}, fnColour);
  double mm = 0;
  if (!ParseUserNumber(CharWidth, mm))
    return Refuse(kMsgNotANumber, {Translate("Expected characterwidth (mm)")}, fnCharWidth);
  // The width is stored in hundredths of a millimetre as an integer.
  if (mm <= 0 || std::lround(mm * 100) < 1 || mm > 1000)
    return Refuse(kMsgOutOfRange, {Translate("Expected characterwidth (mm)"), "0.01", "1000"},
                  fnCharWidth);
  return {};
}

bool TFontFrameValues::Store(TFieldFontSettings& settings) const {
  // On a failed check, settings is left untouched. Once the check passes, the second parse cannot
  // fail, so its result is ignored.
  if (!Check().Ok()) return false;
  double mm = 0;
  ParseUserNumber(CharWidth, mm);
  settings.FontIndex = FontIndex;
  settings.Bold = Bold;
  settings.InkColour = ColourIndex;
  settings.CharWidth = static_cast<int>(std::lround(mm * 100));
  // The quality is the digit its item starts with.
  settings.PrintModeQuality = QualityIndex >= 0 && QualityIndex < kPrintModeQualityCount
                                  ? kPrintModeQualities[QualityIndex][0] - '0'
                                  : 0;
  // When no height is selected, it falls back to 32.
  settings.PrintModeHeight =
      HeightIndex >= 0 && HeightIndex < kPrintModeHeightCount ? kPrintModeHeights[HeightIndex] : 32;
  settings.Negative = Negative ? 1 : 0;
  return true;
}

TEditorCheck CheckFontKey(const std::string& key) {
  if (Trim(key).empty()) return Refuse(kMsgRequiredField, {Translate("assigned key value")}, 0);
  return {};
}

TEditorCheck CheckNewFontKey(TDBFontSettings& fonts, const std::string& key) {
  TEditorCheck check = CheckFontKey(key);
  // Uniqueness is tested only for keys that are not blank.
  if (check.Ok() && fonts.FontKeyExists(key)) return Refuse(kMsgFontKeyTaken, {Trim(key)}, 0);
  return check;
}

// ------------------------------------------------------------------ lists

TEditorCheck CheckListEntries(const TDBKeyValueList& entries) {
  const TRecordSet& set = entries.RecordSet();
  // A record set that is not open passes.
  if (!set.Active()) return {};
  const int key = set.FieldByName("aKey").Index();
  const std::string label = set.Field(key).DisplayLabel();
  std::unordered_set<std::string> seen;
  for (int pos = 0; pos < set.RecordCount(); ++pos) {
    const std::string text = Trim(ValueToText(set.ValueAt(pos, key)));
    if (text.empty()) return Refuse(kMsgRequiredField, {label}, pos);
    // Keys are compared trimmed and folded, so "Key" and "Key " clash. The refusal names the
    // second occurrence and its row.
    if (!seen.insert(FoldTextCp1252(text)).second) return Refuse(kMsgDuplicateKey, {text}, pos);
  }
  return {};
}

TEditorCheck CheckListName(TDBKeyvalueListInventory& lists, const std::string& name,
                           int maxLength) {
  const std::string trimmed = Trim(name);
  // A blank name gets the same not-unique message as a taken one, with no arguments. The length is
  // checked only when maxLength is positive, in bytes of the trimmed name.
  if (trimmed.empty() || !lists.IsNameFree(trimmed)) return Refuse(kMsgNameNotUnique, {}, 0);
  if (maxLength > 0 && static_cast<int>(trimmed.size()) > maxLength)
    return Refuse(kMsgNameTooLong, {}, 0);
  return {};
}

// ------------------------------------------------------------------ saving

void PostKeepingInput(TDBAbstract& module) {
  TRecordSet& set = module.RecordSet();
  const bool inserting = set.State() == dsInsert;
  // The bookmark is taken only for an existing row. The values are snapshotted by field index
  // before Post, so the field count must not change before the restore.
  const TBookmark bookmark = inserting ? 0 : set.GetBookmark();
  std::vector<TFieldValue> values;
  for (int f = 0; f < set.FieldCount(); ++f) values.push_back(set.Field(f).Value());
  try {
    set.Post();
    // With AutoApply the post has saved already.
    if (module.ChangeCount() > 0) module.SaveChanges(true);
  } catch (...) {
    // A post that refused the row (a required field, a value out of range)
    // left it in its edit state with the values: nothing to restore.
    if (set.State() == dsEdit || set.State() == dsInsert) throw;
    // Post succeeded but saving failed. The cached change is discarded, and the row is reopened as
    // a new append or at its bookmark. Fields that are not read-only get the typed values back,
    // and the exception is re-raised so the caller still reports it.
    module.CancelChanges();
    if (inserting) {
      set.Append();
    } else {
      if (set.BookmarkValid(bookmark)) set.GotoBookmark(bookmark);
      set.Edit();
    }
    for (int f = 0; f < set.FieldCount(); ++f) {
      TField& field = set.Field(f);
      if (!field.ReadOnly()) field.SetValue(values[static_cast<size_t>(f)]);
    }
    throw;
  }
}

}  // namespace hnx

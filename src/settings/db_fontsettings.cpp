/*
 * Stores the inkjet font assignments, one row per key value, and converts between a row's integer
 * columns and a TFieldFontSettings. Lookups go through a key index over the trimmed KeyValue
 * values, with case ignored. FindFontSettings chains that lookup with ReadFontSettings.
 * WriteFontSettings edits the found row or appends a new one and posts it. The delete slot
 * protects the default key "*".
 */
#include "settings/db_fontsettings.h"

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "settings/db_fieldhelpers.h"
#include "settings/db_tabledefs.h"

namespace hnx {

std::vector<TFieldDef> TDBFontSettings::FieldList() {
  using namespace fields;
  // KeyValue is varchar (20) in the table, which SQLite does not enforce; the
  // field keeps the whole key, so a longer key still finds its row.
  return {
      Id("MainID"),           Str("FontId", 20), Int("Font"),          Int("Bold"),
      Int("Width"),           Int("Color"),      Str("KeyValue", 255), Int("PrintModeQuality"),
      Int("PrintModeHeight"), Int("Negative"),
  };
}

TDBFontSettings::TDBFontSettings(TDBSQLiteConnection& connection)
    : TDBAbstractSimple(connection), byKey_(RecordSet(), "KeyValue", true) {
  Name = "DBFontSettings";
  RecordSet().Name = "dst";
  // Both FontId and KeyValue come back in full, because the field sizes used here are 20 and 255.
  Provider().QueryText = "select * from fontsettings;";
  SetFields(FieldList());
  RecordSet().SetKeyField("MainID");
  AutoApply = true;
  // Two programs may edit these rows at once.
  WhereAllFields = true;
}

bool TDBFontSettings::IsTableCurrent(TDBSQLiteConnection& connection) const {
  return hnx::IsTableCurrent(connection, GetBaseTable4ID());
}

void TDBFontSettings::CreateSQLTable(TDBSQLiteConnection& connection) {
  hnx::CreateSQLTable(connection, GetBaseTable4ID());
}

bool TDBFontSettings::ReadFontSettings(TFieldFontSettings& settings) {
  try {
    const TRecordSet& set = RecordSet();
    auto value = [&](const char* name) {
      return static_cast<int>(set.FieldByName(name).AsInteger());
    };
    // The font index is checked before anything is written into settings. For example, a stored
    // Font of -1 raises the error, is logged as a warning and answers false with settings
    // untouched.
    const int font = value("Font");
    if (font < 0 || font >= kFontCount)
      throw EConvertError("Font index out of range: " + std::to_string(font));
    settings.FontIndex = font;
    // If a later column cannot be read, settings keep FontIndex and the fields already assigned;
    // this is the partly filled case.
    settings.Bold = value("Bold") != 0;
    settings.InkColour = value("Color");
    settings.CharWidth = value("Width");
    settings.PrintModeQuality = value("PrintModeQuality");
    settings.PrintModeHeight = value("PrintModeHeight");
    settings.Negative = value("Negative");
    return true;
  } catch (const std::exception& e) {
    LogWarnObj(this, std::string("ReadFontSettings: ") + e.what());
    return false;
  }
}

bool TDBFontSettings::FontKeyExists(const std::string& key) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty()) return false;
  return byKey_.Locate(trimmed);
}

void TDBFontSettings::GotoNearestKey(const std::string& text) {
  RecordSet().Locate("KeyValue", {text}, TLocateOptions{true, true});
}

bool TDBFontSettings::FindFontSettings(const std::string& key, TFieldFontSettings& settings) {
  // Short-circuits: for an unknown or empty key nothing is read and settings stay as they were.
  return FontKeyExists(key) && ReadFontSettings(settings);
}

void TDBFontSettings::WriteFontSettings(const std::string& key,
                                        const TFieldFontSettings& settings) {
  const std::string trimmed = Trim(key);
  // The empty key is refused with code -1 before the cursor moves or any row is touched.
  if (trimmed.empty()) throw EIAppError(this, "WriteFontSettings: empty key value", -1);
  TRecordSet& set = RecordSet();
  // The index lookup posts or cancels any row already in edit or insert state. Edit or Append
  // therefore starts from a settled cursor.
  if (byKey_.Locate(trimmed)) {
    set.Edit();
  } else {
    // Only a new row gets a KeyValue. A found row keeps its stored spelling of the key, which may
    // differ from the given key in case.
    set.Append();
    set.FieldByName("KeyValue").SetAsString(trimmed);
  }
  set.FieldByName("FontId").SetAsString(settings.FontId());
  auto put = [&](const char* name, int64_t v) { set.FieldByName(name).SetAsInteger(v); };
  put("Font", settings.FontIndex);
  put("Bold", settings.Bold ? 1 : 0);
  put("Color", settings.InkColour);
  put("Width", settings.CharWidth);
  put("PrintModeQuality", settings.PrintModeQuality);
  put("PrintModeHeight", settings.PrintModeHeight);
  put("Negative", settings.Negative);
  set.Post();
}

void TDBFontSettings::dstBeforeDelete(TRecordSet& dataset) {
  // The stored key is trimmed before the comparison, so " * " is protected too. SilentAbort stops
  // the delete before the base class is reached.
  if (Trim(dataset.FieldByName("KeyValue").AsString()) == kDefaultKey) throw SilentAbort();
  TDBAbstractSimple::dstBeforeDelete(dataset);
}

}  // namespace hnx

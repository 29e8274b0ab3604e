// The inkjet font assignments: per key value (the wire's PRTFONTSETS) the font
// settings the print-text layouts use. The row with key "*" is the default
// assignment and is never deleted.
#pragma once

#include <string>

#include "settings/db_abstract.h"
#include "settings/db_keyindex.h"
#include "settings/fontsettings.h"

namespace hnx {

class TDBFontSettings : public TDBAbstractSimple {
 public:
  static constexpr const char* kDefaultKey = "*";

  explicit TDBFontSettings(TDBSQLiteConnection& connection);

  std::string GetBaseTable4ID() const override { return "fontsettings"; }
  std::string GetFieldName4ID() const override { return "MainID"; }
  bool IsTableCurrent(TDBSQLiteConnection& connection) const override;
  void CreateSQLTable(TDBSQLiteConnection& connection) override;

  // The current row into settings; false when a value cannot be read (the
  // settings are then partly filled).
  bool ReadFontSettings(TFieldFontSettings& settings);
  // Makes the assignment of that key current: keys compared trimmed and
  // ignoring case. False for an empty key.
  bool FontKeyExists(const std::string& key);
  // Moves to the first assignment whose key begins with text (case ignored).
  void GotoNearestKey(const std::string& text) override;
  bool FindFontSettings(const std::string& key, TFieldFontSettings& settings);
  // Stores the settings under the trimmed key (a new row when there is none)
  // and saves. Raises EIAppError for an empty key.
  void WriteFontSettings(const std::string& key, const TFieldFontSettings& settings);

  // The row with key "*" is refused silently; other rows ask OnConfirmDelete.
  void dstBeforeDelete(TRecordSet& dataset) override;

  static std::vector<TFieldDef> FieldList();

 private:
  TRecordSetKeyIndex byKey_;
};

}  // namespace hnx

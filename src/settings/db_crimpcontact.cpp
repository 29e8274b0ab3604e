/*
 * Defines the crimp contact module: its field list, a constructor that ties the module to the
 * crimpcontacts query with MainID as the only key and whole-row where clauses, defaults for new
 * rows, and readers of the current row. FindContact finds a contact through a key index over the
 * trimmed ContactName values, with case ignored. After a successful find the value readers answer
 * for that contact.
 */
#include "settings/db_crimpcontact.h"

#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "settings/db_fieldhelpers.h"

namespace hnx {

std::vector<TFieldDef> TDBCrimpContact::FieldList() {
  using namespace fields;
  // TextDistance is the only field here with a range (20 to 1000). The default of 20 set in
  // SetDefaults sits exactly on the lower bound.
  TFieldDef distance = Float("TextDistance", HNX_TEXT("text distance"));
  distance.HasRange = true;
  distance.MinValue = 20;
  distance.MaxValue = 1000;
  return {
      Id("MainID"),
      Str("ContactName", 255, HNX_TEXT("Contact type")),
      Float("StripLength", HNX_TEXT("Stripping length")),
      Float("TearLength", HNX_TEXT("tear length")),
      distance,
      Int("MachineTypeID"),
      Int("MachineAllowed"),
      Int("MachineCrimp"),
      Int("MaterialID"),
  };
}

TDBCrimpContact::TDBCrimpContact(TDBSQLiteConnection& connection)
    : TDBAbstractSimple(connection), byName_(RecordSet(), "ContactName", true) {
  Name = "DBCrimpContact";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from crimpcontacts";
  SetFields(FieldList());
  RecordSet().SetKeyField("MainID");
  AutoApply = true;
  // Two programs may edit these rows at once.
  WhereAllFields = true;
}

void TDBCrimpContact::SetDefaults(TRecordSet& dataset) {
  TDBAbstractSimple::SetDefaults(dataset);
  // New contacts start with an empty name, strip 4.0, tear 2.0 and the machine processing flag
  // off.
  dataset.FieldByName("ContactName").SetAsString("");
  dataset.FieldByName("StripLength").SetAsFloat(4.0);
  dataset.FieldByName("TearLength").SetAsFloat(2.0);
  dataset.FieldByName("TextDistance").SetAsFloat(20.0);
  dataset.FieldByName("MachineTypeID").SetAsInteger(0);
  dataset.FieldByName("MachineAllowed").SetAsInteger(0);
  dataset.FieldByName("MachineCrimp").SetAsInteger(1);
}

bool TDBCrimpContact::FindContact(const std::string& name) {
  const std::string key = Trim(name);
  // A blank name answers false before the index is asked, so the cursor stays where it was.
  if (key.empty()) return false;
  // The index lookup first posts a modified row that is being edited, or cancels an unmodified
  // one, and only then searches.
  return byName_.Locate(key);
}

void TDBCrimpContact::GotoNearestKey(const std::string& text) {
  // Unlike FindContact, this moves through the record set's own locate, not the key index, and the
  // text is not trimmed.
  RecordSet().Locate("ContactName", {text}, TLocateOptions{true, true});
}

std::string TDBCrimpContact::ContactName() const {
  return RecordSet().FieldByName("ContactName").AsString();
}
double TDBCrimpContact::StripLength() const {
  return RecordSet().FieldByName("StripLength").AsFloat();
}
double TDBCrimpContact::TearLength() const {
  return RecordSet().FieldByName("TearLength").AsFloat();
}
double TDBCrimpContact::TextDistance() const {
  return RecordSet().FieldByName("TextDistance").AsFloat();
}
bool TDBCrimpContact::MachineAllowed() const {
  // Any nonzero stored value counts as allowed.
  return RecordSet().FieldByName("MachineAllowed").AsInteger() != 0;
}

}  // namespace hnx

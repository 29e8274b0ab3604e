/*
 * Defines the column-mapping module's field list and binds a new instance to the columnmappings
 * table, keyed on MainID; checking and creating the table are left to the shared hnx helpers for
 * that table name.
 */
#include "settings/db_columnmapping.h"

#include "foundation/hnx_resourcestrings.h"
#include "settings/db_fieldhelpers.h"
#include "settings/db_tabledefs.h"

namespace hnx {

std::vector<TFieldDef> TDBColumnmapping::FieldList() {
  using namespace fields;
  // RefID holds the MainID of the owning scheme; DESTFIELDDISPLAYNAME is defined but wrapped in
  // Hidden.
  return {
      Id("MainID"),
      Int("RefID"),
      Str("SRCFIELD", 100, HNX_TEXT("Datafield (Source)"), 40),
      Str("DESTFIELD", 100, HNX_TEXT("Datafield (target)"), 40),
      Hidden(Str("DESTFIELDDISPLAYNAME", 100, HNX_TEXT("Filter"), 60)),
      Small("SRCFIELDNO", HNX_TEXT("Fieldnumber (source)")),
      Str("columnfilter", 255),
  };
}

TDBColumnmapping::TDBColumnmapping(TDBSQLiteConnection& connection) : TDBSchemeChild(connection) {
  Name = "DBColumnmapping";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from columnmappings;";
  SetFields(FieldList());
  RecordSet().SetKeyField("MainID");
}

// The qualified hnx:: call reaches the free function; an unqualified call here would find this
// member and recurse.
bool TDBColumnmapping::IsTableCurrent(TDBSQLiteConnection& connection) const {
  return hnx::IsTableCurrent(connection, GetBaseTable4ID());
}

void TDBColumnmapping::CreateSQLTable(TDBSQLiteConnection& connection) {
  hnx::CreateSQLTable(connection, GetBaseTable4ID());
}

}  // namespace hnx

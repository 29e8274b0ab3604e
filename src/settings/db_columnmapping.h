// The column mappings of the conversion schemes: one row per assignment of a
// source column to a wire field, child of a scheme through RefID.
#pragma once

#include "settings/db_schemechild.h"

namespace hnx {

class TDBColumnmapping : public TDBSchemeChild {
 public:
  explicit TDBColumnmapping(TDBSQLiteConnection& connection);

  std::string GetBaseTable4ID() const override { return "columnmappings"; }
  std::string GetFieldName4ID() const override { return "MainID"; }
  bool IsTableCurrent(TDBSQLiteConnection& connection) const override;
  void CreateSQLTable(TDBSQLiteConnection& connection) override;

  static std::vector<TFieldDef> FieldList();
};

}  // namespace hnx

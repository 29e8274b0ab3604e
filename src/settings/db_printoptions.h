// The print options of the conversion schemes: one row per scheme (child
// through RefID) that holds how the marking texts are combined, placed and
// rotated, and its conversion to and from the layout options.
#pragma once

#include "settings/db_schemechild.h"

namespace hnx {

class TTextLayoutOptions;

class TDBPrintOptions : public TDBSchemeChild {
 public:
  explicit TDBPrintOptions(TDBSQLiteConnection& connection);

  std::string GetBaseTable4ID() const override { return "prtoptions"; }
  std::string GetFieldName4ID() const override { return "MainID"; }

  // The first row into the options; without an open set or a row, the
  // defaults of a scheme without print options.
  void ReadLayoutOptions(TTextLayoutOptions& options);
  // The options into the first row (appended when there is none), with
  // OptionId "Standard" and RefID the parent ID; posted, saved by the scheme.
  void WriteLayoutOptions(const TTextLayoutOptions& options);

  static std::vector<TFieldDef> FieldList();
};

}  // namespace hnx

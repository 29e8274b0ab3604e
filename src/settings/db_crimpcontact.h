// The crimp contacts: per contact name the stripping and pull-off lengths, the
// distance of the marking text and whether the machine processes the contact.
// Looked up for both ends of every wire of a conversion.
#pragma once

#include <string>

#include "settings/db_abstract.h"
#include "settings/db_keyindex.h"

namespace hnx {

class TDBCrimpContact : public TDBAbstractSimple {
 public:
  explicit TDBCrimpContact(TDBSQLiteConnection& connection);

  std::string GetBaseTable4ID() const override { return "crimpcontacts"; }
  std::string GetFieldName4ID() const override { return "MainID"; }

  // Makes the contact of that name current: names compared ignoring case and
  // surrounding blanks. False for an empty name or an unknown contact.
  bool FindContact(const std::string& name);
  // Moves to the first contact whose name begins with text (case ignored).
  void GotoNearestKey(const std::string& text) override;

  // The values of the current contact.
  std::string ContactName() const;
  double StripLength() const;
  double TearLength() const;
  double TextDistance() const;
  bool MachineAllowed() const;

  void SetDefaults(TRecordSet& dataset) override;

  static std::vector<TFieldDef> FieldList();

 private:
  TRecordSetKeyIndex byName_;
};

}  // namespace hnx

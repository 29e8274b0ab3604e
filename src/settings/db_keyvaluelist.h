// The substitution lists: the inventory of named lists and their key/value
// entries. A column mapping names a list as the value filter of its column;
// the lists "colors_long" and "colors_short" feed the colour translation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/mappings.h"
#include "settings/db_abstract.h"
#include "settings/db_keyindex.h"

namespace hnx {

// The entries of one list, sorted by key; saved by the list editor.
class TDBKeyValueList : public TDBAbstractSimple {
 public:
  explicit TDBKeyValueList(TDBSQLiteConnection& connection);

  std::string GetBaseTable4ID() const override { return "keyvaluelist"; }
  std::string GetFieldName4ID() const override { return "mainid"; }
  bool IsTableCurrent(TDBSQLiteConnection& connection) const override;
  void CreateSQLTable(TDBSQLiteConnection& connection) override;

  // mainid of the list whose entries are loaded; -1 before the first open.
  int64_t ParentID() const { return parentID_; }
  // Loads the entries of that list, ordered by key (pending changes are dropped).
  void OpenForList(int64_t listId);
  // One line aKey "=" aValue per entry, in record order (the lines are cleared first).
  void ToStringList(std::vector<std::string>& lines);
  // The entries as pairs, in record order.
  TSubstitutionStore::TPairs ToPairs();

  void SetDefaults(TRecordSet& dataset) override;

  static std::vector<TFieldDef> FieldList();

 private:
  int64_t parentID_ = -1;
};

// One row per list; owns the entries module it opens for its current list.
class TDBKeyvalueListInventory : public TDBAbstractSimple, public TSubstitutionStore {
 public:
  explicit TDBKeyvalueListInventory(TDBSQLiteConnection& connection);
  ~TDBKeyvalueListInventory() override;

  std::string GetBaseTable4ID() const override { return "keyvaluelistinventory"; }
  std::string GetFieldName4ID() const override { return "mainid"; }
  bool IsTableCurrent(TDBSQLiteConnection& connection) const override;
  void CreateSQLTable(TDBSQLiteConnection& connection) override;

  // A new list of that name, saved at once; answers its mainid.
  int64_t NewEntry(const std::string& name);
  // True when no list has this name (whole value, case ignored); the current
  // row stays.
  bool IsNameFree(const std::string& name);
  // Makes the list of that name (case ignored) current.
  bool FindList(const std::string& name) override;
  // Moves to the first list whose name begins with text (case ignored).
  void GotoNearestKey(const std::string& text) override;
  // The entries module, opened on the current list.
  TDBKeyValueList& GetEntries();
  // The entries of the named list; empty when there is no such list.
  TPairs GetEntries(const std::string& name) override;

  // Adds name and comment of every list through the callback (the registry
  // of the column-value filter skips names it has), resp. removes every
  // list's name.
  void RegisterAll(
      const std::function<void(const std::string& name, const std::string& comment)>& add);
  void UnregisterAll(const std::function<void(const std::string& name)>& remove);

  static std::vector<TFieldDef> FieldList();

 private:
  std::unique_ptr<TDBKeyValueList> entries_;
  TRecordSetKeyIndex byName_;
};

}  // namespace hnx

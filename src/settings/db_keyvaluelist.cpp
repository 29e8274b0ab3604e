/*
 * Implements the substitution lists as two modules. The inventory holds one row per named list and
 * owns an entries module, which it reopens on whichever list is current. The entries query is
 * rewritten for each list, filtered by ParentID and ordered by key, and new entries get that
 * ParentID by default. The inventory finds lists through a key index over the untrimmed ListName
 * values, with case ignored, and hands entries out as key/value pairs for the substitution store.
 */
#include "settings/db_keyvaluelist.h"

#include "foundation/hnx_resourcestrings.h"
#include "foundation/syslog.h"
#include "settings/db_fieldhelpers.h"
#include "settings/db_tabledefs.h"

namespace hnx {

// ----------------------------------------------------------- TDBKeyValueList

std::vector<TFieldDef> TDBKeyValueList::FieldList() {
  using namespace fields;
  // ParentID holds the mainid of the inventory row that the entry belongs to.
  return {
      Id("mainid"),
      Int("ParentID"),
      Str("aKey", 255, HNX_TEXT("Key value"), 100),
      Str("aValue", 255, HNX_TEXT("Value"), 100),
  };
}

TDBKeyValueList::TDBKeyValueList(TDBSQLiteConnection& connection) : TDBAbstractSimple(connection) {
  Name = "DBKeyValueList";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from keyvaluelist";
  SetFields(FieldList());
  RecordSet().SetKeyField("mainid");
  // Two programs may edit these rows at once.
  WhereAllFields = true;
  // The entries module is the only one of the two with AutoApply off; the inventory turns it on.
  AutoApply = false;
}

bool TDBKeyValueList::IsTableCurrent(TDBSQLiteConnection& connection) const {
  return hnx::IsTableCurrent(connection, GetBaseTable4ID());
}

void TDBKeyValueList::CreateSQLTable(TDBSQLiteConnection& connection) {
  hnx::CreateSQLTable(connection, GetBaseTable4ID());
}

void TDBKeyValueList::OpenForList(int64_t listId) {
  // parentID_ is set before reopening, so any row appended afterwards gets this list's id from
  // SetDefaults. Closing first drops the previous list's rows and pending changes.
  parentID_ = listId;
  RecordSet().Close();
  // The id is placed into the query as a decimal number. For example, list 7 gives "select * from
  // keyvaluelist where ParentID = 7 order by aKey".
  Provider().QueryText = "select * from " + GetBaseTable4ID() + " where " + "ParentID" + " = " +
                         std::to_string(listId) + " order by " + "aKey";
  RecordSet().Open();
}

void TDBKeyValueList::SetDefaults(TRecordSet& dataset) {
  TDBAbstractSimple::SetDefaults(dataset);
  dataset.FieldByName("ParentID").SetAsInteger(parentID_);
}

void TDBKeyValueList::ToStringList(std::vector<std::string>& lines) {
  lines.clear();
  // Each pair becomes one line with "=" between key and value. For example, key "R" with value
  // "red" gives "R=red".
  for (const auto& [key, value] : ToPairs()) lines.push_back(key + "=" + value);
}

TSubstitutionStore::TPairs TDBKeyValueList::ToPairs() {
  TSubstitutionStore::TPairs pairs;
  // ForEachRecord visits every row and passes the module to the callback. The pairs keep record
  // order, which after OpenForList is key order.
  ForEachRecord([&pairs](TDBAbstract& module) {
    const TRecordSet& set = module.RecordSet();
    pairs.emplace_back(set.FieldByName("aKey").AsString(), set.FieldByName("aValue").AsString());
  });
  return pairs;
}

// -------------------------------------------------- TDBKeyvalueListInventory

std::vector<TFieldDef> TDBKeyvalueListInventory::FieldList() {
  using namespace fields;
  return {
      Hidden(Id("mainid")),
      Hidden(Int("ListKind")),
      Str("ListName", 100, HNX_TEXT("Name of substitution list"), 150),
      Str("ListComment", 100, HNX_TEXT("Comment"), 250),
  };
}

TDBKeyvalueListInventory::TDBKeyvalueListInventory(TDBSQLiteConnection& connection)
    : TDBAbstractSimple(connection),
      entries_(std::make_unique<TDBKeyValueList>(connection)),
      byName_(RecordSet(), "ListName", false) {
  Name = "DBKeyvalueListInventory";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from keyvaluelistinventory";
  SetFields(FieldList());
  RecordSet().SetKeyField("mainid");
  // Two programs may edit these rows at once.
  WhereAllFields = true;
  AutoApply = true;
}

TDBKeyvalueListInventory::~TDBKeyvalueListInventory() = default;

bool TDBKeyvalueListInventory::IsTableCurrent(TDBSQLiteConnection& connection) const {
  return hnx::IsTableCurrent(connection, GetBaseTable4ID());
}

void TDBKeyvalueListInventory::CreateSQLTable(TDBSQLiteConnection& connection) {
  hnx::CreateSQLTable(connection, GetBaseTable4ID());
}

// NewEntry appends and posts the row, with ListKind fixed at 0, then saves before it reads the id.
int64_t TDBKeyvalueListInventory::NewEntry(const std::string& name) {
  LogEnter("NewEntry: " + ModuleName());
  TRecordSet& set = RecordSet();
  set.Append();
  // The name is stored exactly as given. It is neither trimmed nor checked against IsNameFree
  // here.
  set.FieldByName("ListName").SetAsString(name);
  set.FieldByName("ListKind").SetAsInteger(0);
  set.Post();
  SaveChanges(true);
  const int64_t id = set.FieldByName("mainid").AsInteger();
  LogLeave("NewEntry");
  return id;
}

bool TDBKeyvalueListInventory::IsNameFree(const std::string& name) {
  // The cursor stays, but the lookup still posts or cancels a row being edited.
  return !byName_.Contains(name);
}

bool TDBKeyvalueListInventory::FindList(const std::string& name) {
  // The index was built without trimming, so " Colors" and "Colors" are different names, while
  // "colors" and "COLORS" are the same name.
  return byName_.Locate(name);
}

void TDBKeyvalueListInventory::GotoNearestKey(const std::string& text) {
  RecordSet().Locate("ListName", {text}, TLocateOptions{true, true});
}

TDBKeyValueList& TDBKeyvalueListInventory::GetEntries() {
  const TRecordSet& set = RecordSet();
  // When the inventory is closed or empty, the entries module is opened on -1 instead of the
  // previous list's id.
  entries_->OpenForList(set.Active() && !set.IsEmpty() ? set.FieldByName("mainid").AsInteger()
                                                       : -1);
  return *entries_;
}

TSubstitutionStore::TPairs TDBKeyvalueListInventory::GetEntries(const std::string& name) {
  // An unknown name answers an empty result without reopening the entries module. A found list
  // becomes current and its entries are loaded.
  if (!FindList(name)) return {};
  return GetEntries().ToPairs();
}

void TDBKeyvalueListInventory::RegisterAll(
    const std::function<void(const std::string& name, const std::string& comment)>& add) {
  // Walks every inventory row and passes the stored, untrimmed name and comment.
  ForEachRecord([&add](TDBAbstract& module) {
    const TRecordSet& set = module.RecordSet();
    add(set.FieldByName("ListName").AsString(), set.FieldByName("ListComment").AsString());
  });
}

void TDBKeyvalueListInventory::UnregisterAll(
    const std::function<void(const std::string& name)>& remove) {
  // Passes each stored name unchanged, so the registry must have stored the same spelling.
  ForEachRecord([&remove](TDBAbstract& module) {
    remove(module.RecordSet().FieldByName("ListName").AsString());
  });
}

}  // namespace hnx

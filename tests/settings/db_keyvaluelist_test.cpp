/*
 * Tests the key-value list inventory against a freshly created database. Each test opens the
 * inventory and builds lists through AddList the way the list editor does: a new inventory row, a
 * posted comment, appended entries, then a save. The tests then check ids, case-insensitive name
 * lookup, the registration callbacks, column-value substitution and pending edits. The inventory's
 * record set follows the current list, and GetEntries() without a name works on that list. Tests
 * that read entries therefore position the inventory first, with FindList or AddList.
 */
#include "settings/db_keyvaluelist.h"

#include <gtest/gtest.h>

#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"
#include "model/model_test_support.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryInt;
using test::TempDir;

class KeyValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile()->SetLevel(llDetail);
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
    inventory_ = std::make_unique<TDBKeyvalueListInventory>(*db_);
    inventory_->OpenModule(true);
  }
  // A saved list with its entries, as the list editor leaves it.
  int64_t AddList(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& comment = "") {
    // NewEntry returns the new list's id and leaves the inventory on the new row, which is why the
    // Edit below changes that row's comment.
    const int64_t id = inventory_->NewEntry(name);
    TRecordSet& set = inventory_->RecordSet();
    set.Edit();
    set.FieldByName("ListComment").SetAsString(comment);
    set.Post();
    // The entries of the current list, which is the one just created.
    TDBKeyValueList& list = inventory_->GetEntries();
    for (const auto& [key, value] : entries) {
      list.Append();
      list.RecordSet().FieldByName("aKey").SetAsString(key);
      list.RecordSet().FieldByName("aValue").SetAsString(value);
      list.RecordSet().Post();
    }
    // Until this save the appended entries stay pending and out of the table (see
    // EntriesStayPendingUntilTheEditorSaves).
    list.SaveChanges(true);
    return id;
  }

  // Members are destroyed in reverse order, so the inventory goes before the connection it was
  // built on, and the connection goes before dir_.
  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBKeyvalueListInventory> inventory_;
};

TEST_F(KeyValueTest, NewListsGetConsecutiveIdsAndTheirEntriesComeSortedByKey) {
  const int64_t first = AddList("colors_long", {{"RT", "red"}, {"BL", "blue"}, {"GN", "green"}});
  const int64_t second = AddList("other", {{"x", "1"}});
  // Ids are handed out one after the other, so the second list gets the first id plus 1.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(QueryInt(*db_, "select mainid from keyvaluelistinventory where ListName = 'other'"),
            second);
  EXPECT_EQ(
      QueryInt(*db_, "select count(*) from keyvaluelist where ParentID = " + std::to_string(first)),
      3);

  // The name is looked up in upper case but is stored as "colors_long", so the lookup ignores
  // case.
  ASSERT_TRUE(inventory_->FindList("COLORS_LONG"));
  // Seeded with "old" so the expected result shows that ToStringList replaces the contents rather
  // than appending to them.
  std::vector<std::string> lines{"old"};
  inventory_->GetEntries().ToStringList(lines);
  // The entries were added as RT, BL, GN and come back ordered by key as "key=value" lines.
  EXPECT_EQ(lines, (std::vector<std::string>{"BL=blue", "GN=green", "RT=red"}));
  EXPECT_TRUE(inventory_->GetEntries("other") == (TSubstitutionStore::TPairs{{"x", "1"}}));
  // An unknown list name gives an empty result rather than an error.
  EXPECT_TRUE(inventory_->GetEntries("missing").empty());
}

TEST_F(KeyValueTest, NamesAreComparedIgnoringCase) {
  AddList("Colours", {});
  AddList("Contacts", {});
  EXPECT_FALSE(inventory_->IsNameFree("Colours"));
  EXPECT_FALSE(inventory_->IsNameFree("COLOURS"));  // the same name to every lookup
  // A trailing blank makes a different name: IsNameFree compares without trimming.
  EXPECT_TRUE(inventory_->IsNameFree("Colours "));
  EXPECT_TRUE(inventory_->IsNameFree("Col"));
  // Records the current row so the test can show that IsNameFree does not move the record set.
  const int64_t current = inventory_->RecordSet().FieldByName("mainid").AsInteger();
  inventory_->IsNameFree("contacts");
  EXPECT_EQ(inventory_->RecordSet().FieldByName("mainid").AsInteger(), current);

  EXPECT_TRUE(inventory_->FindList("contacts"));
  EXPECT_EQ(inventory_->RecordSet().FieldByName("ListName").AsString(), "Contacts");
  EXPECT_FALSE(inventory_->FindList("Contact"));
  // Both names start with "co". The search lands on "Colours", the first of them in name order,
  // and "CONT" in any case reaches "Contacts".
  inventory_->GotoNearestKey("co");
  EXPECT_EQ(inventory_->RecordSet().FieldByName("ListName").AsString(), "Colours");
  inventory_->GotoNearestKey("CONT");
  EXPECT_EQ(inventory_->RecordSet().FieldByName("ListName").AsString(), "Contacts");
}

TEST_F(KeyValueTest, EveryListIsRegisteredAndUnregistered) {
  AddList("colors_long", {}, "long names");
  AddList("sizes", {}, "");
  // Seeded with "sizes=kept". The callback skips any name already present, comparing the part
  // before '=' without regard to case, so only colors_long is added and sizes keeps its old value.
  std::vector<std::string> registry{"sizes=kept"};
  inventory_->RegisterAll([&](const std::string& name, const std::string& comment) {
    for (const std::string& line : registry)
      if (SameText(line.substr(0, line.find('=')), name)) return;
    registry.push_back(name + "=" + comment);
  });
  EXPECT_EQ(registry, (std::vector<std::string>{"sizes=kept", "colors_long=long names"}));
  std::vector<std::string> removed;
  // UnregisterAll passes each list name in name order: colors_long, then sizes.
  inventory_->UnregisterAll([&](const std::string& name) { removed.push_back(name); });
  EXPECT_EQ(removed, (std::vector<std::string>{"colors_long", "sizes"}));
}

// Replaces a value equal to a key (case ignored), as the column-value filter does.
class TSubstitute : public TValueFilter {
 public:
  explicit TSubstitute(TSubstitutionStore::TPairs pairs) : pairs_(std::move(pairs)) {}
  // The first key matching without regard to case wins. Execute returns true whether or not
  // anything was replaced.
  bool Execute(std::string& value) override {
    for (const auto& [key, replacement] : pairs_)
      if (SameText(key, value)) {
        value = replacement;
        break;
      }
    return true;
  }

 private:
  TSubstitutionStore::TPairs pairs_;
};

TEST_F(KeyValueTest, AColumnValueIsSubstitutedThroughAStoredList) {
  AddList("farben", {{"rot", "RD"}, {"blau", "BU"}});
  test::TTableDouble plugin("list.csv");
  // The first row holds the column headers. The values differ from the keys in case, and "rot "
  // has a trailing blank.
  plugin.rows = {{"Art", "Farbe"}, {"A1", "ROT"}, {"A2", "rot "}, {"A3", "Blau"}};
  ASSERT_TRUE(plugin.EnsureOpen());
  TFieldMap map;
  map.AddMapping("Art", "ARTICLENO", 0);
  // The list name "Farben" differs in case from the stored "farben", so resolving the list ignores
  // case.
  map.AddMapping("Farbe", "COLOR", 1, "Farben");
  const TValueFilterFactory factory = [](const TSubstitutionStore::TPairs& pairs) {
    return std::make_unique<TSubstitute>(pairs);
  };
  // Builds a filter through the factory for each mapping that names a list. The test calls it
  // before PrepareConversion.
  PrepareSubstitutions(map, *inventory_, factory);
  map.PrepareConversion(plugin);
  std::vector<std::string> colours;
  for (plugin.First(); !plugin.Eof(); plugin.Next()) {
    TImportWire wire;
    EXPECT_EQ(map.MapRow(plugin, wire, {}), 0);
    colours.push_back(wire.AsString("COLOR"));
  }
  // "rot " is no key of the list: it stays (the wire keeps colours trimmed).
  EXPECT_EQ(colours, (std::vector<std::string>{"RD", "rot", "BU"}));

  // A mapping that names a list which doesn't exist makes PrepareSubstitutions throw.
  map.AddMapping("Art", "LABEL", 0, "unknown list");
  EXPECT_THROW(PrepareSubstitutions(map, *inventory_, factory), std::runtime_error);
}

TEST_F(KeyValueTest, EntriesStayPendingUntilTheEditorSaves) {
  const int64_t id = AddList("list", {{"a", "1"}});
  TDBKeyValueList& entries = inventory_->GetEntries();
  EXPECT_EQ(entries.ParentID(), id);
  entries.Append();
  EXPECT_EQ(entries.RecordSet().FieldByName("ParentID").AsInteger(), id);
  entries.RecordSet().FieldByName("aKey").SetAsString("b");
  // Posted but not saved, so the table below still holds only the one entry that AddList saved.
  entries.RecordSet().Post();
  EXPECT_EQ(QueryInt(*db_, "select count(*) from keyvaluelist"), 1);
  // Drops the pending "b". Reopening the list with OpenForList then reads back only the stored
  // row.
  entries.CancelChanges();
  entries.OpenForList(id);
  EXPECT_EQ(entries.RecordSet().RecordCount(), 1);
}

}  // namespace
}  // namespace hnx

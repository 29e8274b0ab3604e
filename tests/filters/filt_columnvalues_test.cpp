/*
 * Checks TFiltColumnValues, which replaces a whole column value with the value of the first pair
 * whose key matches it, ignoring case. It also covers the key=value parameter text and the hookup
 * into a field map by PrepareSubstitutions. Last comes the static registry of named value filters.
 */
#include "filters/filt_columnvalues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/filters_test_support.h"
#include "model/mappings.h"

namespace hnx {
namespace {

using TPairs = TFiltColumnValues::TPairs;

// The duplicate "ROT" and the empty key show the lookup rules: the later duplicate is never
// reached, and an empty value matches the "" key.
TEST(ColumnValues, SubstitutesKeysIgnoringCase) {
  TFiltColumnValues filter(TPairs{{"a", "b"},
                                  {"rot", "RD"},
                                  {"gr\xFCn", "GN"},  // grün
                                  {"ROT", "second"},
                                  {"", "empty"}});
  struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"A", "b"},        {"a", "b"},       {"c", "c"},
      {"ROT", "RD"},     {"rot ", "rot "},  // the first entry of a key counts; no trimming
      {"GR\xDCN", "GN"},                    // GRÜN
      {"", "empty"},     {"b", "b"},
  };
  // "b" is only a result value, not a key, so it stays "b"; substitution is a single lookup, not a
  // chain.
  for (const auto& c : cases) {
    std::string value = c.value;
    EXPECT_TRUE(filter.Execute(value));
    EXPECT_EQ(value, c.expected) << c.value;
  }
}

TEST(ColumnValues, EmptyListLeavesValues) {
  TFiltColumnValues filter;
  std::string value = "x";
  filter.Execute(value);
  EXPECT_EQ(value, "x");
}

// Lines without "=" are dropped, each line splits at its first "=", and "=e" gives an empty key.
// GetParameters writes every pair back with CRLF endings whatever the input used.
TEST(ColumnValues, ParameterTextRoundTrip) {
  TFiltColumnValues filter;
  filter.SetParameters("a=b\r\nno entry\nk=v=w\r\n=e\r\n");
  EXPECT_EQ(filter.Pairs(), (TPairs{{"a", "b"}, {"k", "v=w"}, {"", "e"}}));
  EXPECT_EQ(filter.GetParameters(), "a=b\r\nk=v=w\r\n=e\r\n");
  TFiltColumnValues copy;
  copy.SetParameters(filter.GetParameters());
  EXPECT_EQ(copy.Pairs(), filter.Pairs());
  std::string value = "K";
  copy.Execute(value);
  EXPECT_EQ(value, "v=w");
}

// The mapping names the list "farben" but the store holds "Farben", so the list name is found
// ignoring case. The mapping without a list name gets no converter, so exactly one filter is
// prepared.
TEST(ColumnValues, FieldMapSubstitutesThroughTheStoredList) {
  test::TSubstitutionStoreDouble store;
  store.Add("Farben", {{"rot", "RD"}, {"blau", "BU"}});
  TFieldMap map;
  map.AddMapping("Farbe", "COLOR", -1, "farben");
  map.AddMapping("Artikel", "ARTICLENO");
  PrepareSubstitutions(map, store, CreateColumnValuesFilter);
  ASSERT_EQ(map.SubstitutionFilterCount(), 1);
  ASSERT_TRUE(map.Mapping(0).OnConvertValue);
  EXPECT_FALSE(map.Mapping(1).OnConvertValue);
  std::string value = "ROT";
  map.Mapping(0).OnConvertValue(value);
  EXPECT_EQ(value, "RD");
}

// The registry is static and shared by every test. TearDown therefore unregisters each entry by
// the name before its "=", so no registration leaks into later tests.
class ValueFilterRegistryTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& line : TFiltColumnValues::RegisteredValueFilters())
      TFiltColumnValues::UnregisterValueFilter(line.substr(0, line.find('=')));
  }
};

TEST_F(ValueFilterRegistryTest, NamesAreUniqueIgnoringCase) {
  TFiltColumnValues::RegisterValueFilter("Farben", "colours");
  TFiltColumnValues::RegisterValueFilter("Typen", "");
  // "FARBEN" repeats "Farben" ignoring case, so it is ignored and the first description,
  // "colours", stays.
  TFiltColumnValues::RegisterValueFilter("FARBEN", "again");
  EXPECT_EQ(TFiltColumnValues::RegisteredValueFilters(),
            (std::vector<std::string>{"Farben=colours", "Typen="}));
  EXPECT_TRUE(TFiltColumnValues::IsValueFilterRegistered("farben"));

  TFiltColumnValues::UnregisterValueFilter("farBEN");
  // Unregistering a name that is not there is a no-op.
  TFiltColumnValues::UnregisterValueFilter("unknown");
  EXPECT_EQ(TFiltColumnValues::RegisteredValueFilters(), (std::vector<std::string>{"Typen="}));
  EXPECT_FALSE(TFiltColumnValues::IsValueFilterRegistered("Farben"));
}

}  // namespace
}  // namespace hnx

// Substitution of imported column values through a key/value list, and the
// process-wide registry of the substitution lists a column can name.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/basetype.h"
#include "model/importplugin.h"
#include "model/mappings.h"

namespace hnx {

// Replaces a value that equals a key of its list (Windows-1252 letters compared
// ignoring case) by that key's value; other values stay. With a key listed
// twice the first entry counts. The lookup index is built when the list is set.
//
// Parameter text: one line per entry, key "=" value; a line without "=" is
// no entry.
class TFiltColumnValues : public TValueFilter {
 public:
  using TPairs = TSubstitutionStore::TPairs;

  TFiltColumnValues() = default;
  explicit TFiltColumnValues(TPairs pairs) { SetPairs(std::move(pairs)); }

  bool Execute(std::string& value) override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  const TPairs& Pairs() const { return pairs_; }
  void SetPairs(TPairs pairs);

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static std::string GetDescription();

  // --- Registry of substitution lists (main thread only) -------------------
  // Adds name "=" comment unless a list of that name (ignoring case) is there.
  static void RegisterValueFilter(const std::string& name, const std::string& comment);
  // Removes the entry of that name, if any.
  static void UnregisterValueFilter(const std::string& name);
  static bool IsValueFilterRegistered(const std::string& name);
  // The entries as lines name "=" comment, in registration order.
  static std::vector<std::string> RegisteredValueFilters();

 private:
  TPairs pairs_;
  std::unordered_map<std::string, size_t, TKeyHash, std::equal_to<>> index_;  // key -> pair
};

// The factory the field map's substitution set-up takes.
std::unique_ptr<TValueFilter> CreateColumnValuesFilter(const TSubstitutionStore::TPairs& pairs);

}  // namespace hnx

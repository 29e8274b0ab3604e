/*
 * Keeps a substitution list as ordered key/value pairs with a hash index from each key's FilterKey
 * to its pair position, plus a process-wide registry of named lists. Every way of setting the list
 * goes through SetPairs, which rebuilds the index, so Execute only looks up the value's key and
 * swaps in the pair's value on a hit. The registry is a function-local static vector that is
 * matched by the FilterKey of the name and kept in insertion order.
 */
#include "filters/filt_columnvalues.h"

#include <algorithm>
#include <utility>

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"

namespace hnx {

namespace {

struct TRegisteredList {
  std::string Key;   // FilterKey of the name
  std::string Line;  // name "=" comment
};

std::vector<TRegisteredList>& Registry() {
  // The vector is created on the first call, so it does not depend on static initialisation order.
  static std::vector<TRegisteredList> registry;
  return registry;
}

}  // namespace

std::string TFiltColumnValues::GetDescription() {
  return Translate("Substitution list");
}

void TFiltColumnValues::SetPairs(TPairs pairs) {
  pairs_ = std::move(pairs);
  index_.clear();
  index_.reserve(pairs_.size());
  // try_emplace keeps an existing key, so with "a=1" then "A=2" the index holds position 0, while
  // pairs_ keeps both entries for GetParameters.
  for (size_t i = 0; i < pairs_.size(); ++i) index_.try_emplace(FilterKey(pairs_[i].first), i);
}

bool TFiltColumnValues::Execute(std::string& value) {
  if (index_.empty()) return true;
  const auto it = index_.find(FilterKey(value));
  if (it != index_.end()) value = pairs_[it->second].second;
  return true;
}

void TFiltColumnValues::SetParameters(const std::string& text) {
  TPairs pairs;
  for (const std::string& line : ParamLines(text)) {
    const size_t eq = line.find('=');
    // The line is split at the first "=", so "a=b=c" gives key "a" and value "b=c".
    if (eq != std::string::npos) pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  SetPairs(std::move(pairs));
}

std::string TFiltColumnValues::GetParameters() const {
  std::vector<std::string> lines;
  lines.reserve(pairs_.size());
  for (const auto& [key, value] : pairs_) lines.push_back(key + "=" + value);
  return JoinParamLines(lines);
}

void TFiltColumnValues::RegisterValueFilter(const std::string& name, const std::string& comment) {
  // A repeated name keeps its first comment.
  if (!IsValueFilterRegistered(name)) Registry().push_back({FilterKey(name), name + "=" + comment});
}

void TFiltColumnValues::UnregisterValueFilter(const std::string& name) {
  auto& registry = Registry();
  const std::string key = FilterKey(name);
  const auto it = std::find_if(registry.begin(), registry.end(),
                               [&](const TRegisteredList& e) { return e.Key == key; });
  if (it != registry.end()) registry.erase(it);
}

bool TFiltColumnValues::IsValueFilterRegistered(const std::string& name) {
  const std::string key = FilterKey(name);
  const auto& registry = Registry();
  return std::any_of(registry.begin(), registry.end(),
                     [&](const TRegisteredList& e) { return e.Key == key; });
}

std::vector<std::string> TFiltColumnValues::RegisteredValueFilters() {
  std::vector<std::string> lines;
  for (const TRegisteredList& e : Registry()) lines.push_back(e.Line);
  return lines;
}

std::unique_ptr<TValueFilter> CreateColumnValuesFilter(const TSubstitutionStore::TPairs& pairs) {
  return std::make_unique<TFiltColumnValues>(pairs);
}

}  // namespace hnx

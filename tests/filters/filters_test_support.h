// Test doubles shared by the filter tests.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "filters/filt_params.h"
#include "foundation/hnx_format.h"
#include "model/mappings.h"

namespace hnx::test {

// Pins the program's decimal separator for one test.
class TDecimalSeparatorGuard {
 public:
  explicit TDecimalSeparatorGuard(char separator) : saved_(FormatSettings().DecimalSeparator) {
    FormatSettings().DecimalSeparator = separator;
  }
  ~TDecimalSeparatorGuard() { FormatSettings().DecimalSeparator = saved_; }
  TDecimalSeparatorGuard(const TDecimalSeparatorGuard&) = delete;
  TDecimalSeparatorGuard& operator=(const TDecimalSeparatorGuard&) = delete;

 private:
  char saved_;
};

// Substitution lists held in memory; names ignore case as the stored ones do.
class TSubstitutionStoreDouble : public TSubstitutionStore {
 public:
  void Add(const std::string& name, TPairs pairs) { lists_[FilterKey(name)] = std::move(pairs); }
  bool FindList(const std::string& name) override { return lists_.contains(FilterKey(name)); }
  TPairs GetEntries(const std::string& name) override { return lists_.at(FilterKey(name)); }

 private:
  std::map<std::string, TPairs> lists_;
};

}  // namespace hnx::test

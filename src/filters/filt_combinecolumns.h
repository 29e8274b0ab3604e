// Assembles one wire field from other fields and fixed texts.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "model/importplugin.h"

namespace hnx {

// The rule is a string list: line 0 the target field's identifier, every
// further line an element - a field identifier (its value is taken and the
// field emptied) or a fixed text (lines shorter than 5 characters, and lines
// no field of the wire answers to). The parameter text is the rule, one line
// per entry. A rule whose line 0 names no field of the wire changes nothing.
// A target field that cannot hold the combined text (a number
// field) raises EFieldConvertError from Execute.
class TFiltCombineColumns : public TWireFilter {
 public:
  // The rule at creation: TEXTCONTINOUS := (COMBINE00)COMBINE01(COMBINE02) "COMBINE03"
  TFiltCombineColumns();

  bool Execute(TImportWire& wire) override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  const std::vector<std::string>& Rule() const { return rule_; }
  void SetRule(std::vector<std::string> rule);

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static bool HasSettings() { return true; }
  static std::string GetDescription();

 private:
  // Field identifiers of the rule's lines for one wire class (Unknown: fixed text).
  void Resolve(const TImportWire& wire);

  std::vector<std::string> rule_;
  std::vector<TFieldId> ids_;
  const std::type_info* resolvedFor_ = nullptr;
};

}  // namespace hnx

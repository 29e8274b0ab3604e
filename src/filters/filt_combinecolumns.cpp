#include "filters/filt_combinecolumns.h"

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

// Shorter lines are always fixed text.
constexpr size_t kMinFieldNameLength = 5;

}  // namespace

// clang-format off
TFiltCombineColumns::TFiltCombineColumns()
    : rule_{"TEXTCONTINOUS",
            "(", "COMBINE00", ")", "COMBINE01", "(", "COMBINE02", ") \"", "COMBINE03", "\""} {}
// clang-format on

std::string TFiltCombineColumns::GetDescription() {
  return Translate("Combine columns");
}

void TFiltCombineColumns::SetRule(std::vector<std::string> rule) {
  rule_ = std::move(rule);
  resolvedFor_ = nullptr;
}

void TFiltCombineColumns::SetParameters(const std::string& text) {
  SetRule(ParamLines(text));
}

std::string TFiltCombineColumns::GetParameters() const {
  return JoinParamLines(rule_);
}

void TFiltCombineColumns::Resolve(const TImportWire& wire) {
  ids_.assign(rule_.size(), TFieldId::Unknown);
  for (size_t i = 0; i < rule_.size(); ++i)
    if (i == 0 || rule_[i].size() >= kMinFieldNameLength) ids_[i] = wire.FieldIdOf(rule_[i]);
  resolvedFor_ = &typeid(wire);
}

bool TFiltCombineColumns::Execute(TImportWire& wire) {
  if (rule_.empty()) return true;
  if (!resolvedFor_ || *resolvedFor_ != typeid(wire)) Resolve(wire);
  // Without a target the combined text would go nowhere while the element
  // fields are emptied: leave the wire as it is.
  if (ids_[0] == TFieldId::Unknown) return true;
  std::string result;
  std::string value;
  for (size_t i = 1; i < rule_.size(); ++i) {
    if (ids_[i] == TFieldId::Unknown || !wire.GetAsString(ids_[i], value)) {
      result += rule_[i];
      continue;
    }
    result += value;
    try {
      wire.SetAsString(ids_[i], "");
    } catch (const EFieldConvertError&) {
      // A number field that must not be empty (a cut length, a bundle number)
      // keeps its value: the combination only reads it.
    }
  }
  wire.SetAsString(ids_[0], ShortText(result));
  return true;
}

}  // namespace hnx

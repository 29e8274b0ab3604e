/*
 * Converts between the values shown in the filters' settings dialogs and each filter's parameter
 * text. Each Load function reads the text with the filter's or record's own reader and turns the
 * result into field values. Each Store function checks the fields, fills a fresh operator, filter
 * or record, and writes its text. The Store functions that return bool give false with a
 * translated reason and leave parameters as they were; ReadNumber supplies their range checks.
 */
#include "filters/filter_settings.h"

#include <limits>

#include "filters/filt_combinecolumns.h"
#include "filters/filt_combinedmaterialname.h"
#include "filters/filt_postprocess.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

// A whole number of the field within [low, high]; else the reason.
bool ReadNumber(const std::string& text, const char* label, int64_t low, int64_t high, int64_t& value,
                std::string& error) {
  // The text is trimmed first, so surrounding spaces are accepted; it must parse as an int within
  // [low, high], both ends included. Example: " 12 " for Distance reads as 12, while "10000" fails
  // with 0 to 9999 in the message.
  int number = 0;
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || !TryStrToInt(trimmed, number) || number < low || number > high) {
    error = Format(Translate("\"%s\" is not a valid number for %s (%d to %d)."),
                   {trimmed, Translate(label), low, high});
    return false;
  }
  // value is written only on success, and error only on failure.
  value = number;
  return true;
}

}  // namespace

TOperatorFields OperatorFields(const TWOperator& op) {
  TOperatorFields f;
  // A Type above 3 or an AnsLevel above 2 shows as choice 0.
  f.Processing = op.Type <= 3 ? op.Type : 0;
  f.Feedback = op.AnsLevel <= 2 ? op.AnsLevel : 0;
  f.Distance = std::to_string(op.Dist);
  f.PulseTime = std::to_string(op.PulseMS);
  f.DelayTime = std::to_string(op.DelayMS);
  f.WaitTime = std::to_string(op.WaitMS);
  return f;
}

bool FieldsToOperator(const TOperatorFields& f, TWOperator& op, std::string& error) {
  int64_t dist = 0, pulse = 0, delay = 0, wait = 0;
  // All four numbers are checked before anything is built. The || chain stops at the first
  // failure, so error names only that field and op stays untouched.
  if (!ReadNumber(f.Distance, "Distance", 0, 9999, dist, error) ||
      !ReadNumber(f.PulseTime, "Pulse Time", 0, 9999, pulse, error) ||
      !ReadNumber(f.DelayTime, "Delay Time", 0, std::numeric_limits<uint16_t>::max(), delay, error) ||
      !ReadNumber(f.WaitTime, "Wait Time", 0, 9999, wait, error))
    return false;
  TWOperator fresh;
  // A choice index outside its list is stored as 0.
  fresh.Type = static_cast<uint8_t>(f.Processing < 0 || f.Processing > 3 ? 0 : f.Processing);
  fresh.AnsLevel = static_cast<uint8_t>(f.Feedback < 0 || f.Feedback > 2 ? 0 : f.Feedback);
  fresh.Dist = static_cast<int32_t>(dist);
  fresh.PulseMS = static_cast<uint16_t>(pulse);
  fresh.DelayMS = static_cast<uint16_t>(delay);
  fresh.WaitMS = static_cast<uint16_t>(wait);
  op.Assign(fresh);
  return true;
}

TOperatorFields LoadPostProcDialog(const std::string& parameters) {
  return OperatorFields(ReadOperatorParams(parameters));
}

bool StorePostProcDialog(const TOperatorFields& fields, std::string& parameters, std::string& error) {
  TWOperator op;
  if (!FieldsToOperator(fields, op, error)) return false;
  parameters = WriteOperatorParams(op);
  return true;
}

TTwoOperatorFields LoadTwoPostProcDialog(const std::string& parameters) {
  TTwoOperatorFields fields;
  if (!HasSecondOperator(parameters)) return fields;
  // params starts with SwitchLength 40, and that value is shown when the marker is present but
  // SWITCHLEN= is not.
  TTwoOperatorParams params;
  ReadTwoOperatorParams(parameters, params);
  fields.Normal = OperatorFields(params.Normal);
  fields.Short = OperatorFields(params.Short);
  fields.SwitchLength = std::to_string(params.SwitchLength);
  return fields;
}

bool StoreTwoPostProcDialog(const TTwoOperatorFields& fields, std::string& parameters,
                            std::string& error) {
  TTwoOperatorParams params;
  int64_t length = 0;
  // The switch length is checked first, then the normal operator, then the short one. params is
  // local, so a failure part way through stores nothing and leaves parameters unchanged.
  if (!ReadNumber(fields.SwitchLength, "Wire length for switching", 0, 9999, length, error) ||
      !FieldsToOperator(fields.Normal, params.Normal, error) ||
      !FieldsToOperator(fields.Short, params.Short, error))
    return false;
  params.SwitchLength = static_cast<int32_t>(length);
  parameters = WriteTwoOperatorParams(params);
  return true;
}

TPSModeFields LoadPSModeDialog(const std::string& parameters, TKappaPSOptions& record) {
  // The caller's record keeps the loaded values. StorePSModeDialog must be given the same record
  // so that fields it cannot read keep them.
  record.LoadFromText(parameters);
  return {std::to_string(record.MinUsageLimit()), std::to_string(record.PartialStrip()),
          std::to_string(record.PartialGap()), std::to_string(record.HalfStrip())};
}

std::string StorePSModeDialog(const TPSModeFields& fields, TKappaPSOptions& record) {
  // value is reused; each setter is called only when its own field parsed.
  int value = 0;
  if (TryStrToInt(Trim(fields.MinUsageLimit), value)) record.SetMinUsageLimit(value);
  if (TryStrToInt(Trim(fields.PartialStrip), value)) record.SetPartialStrip(value);
  if (TryStrToInt(Trim(fields.PartialGap), value)) record.SetPartialGap(value);
  if (TryStrToInt(Trim(fields.HalfStrip), value)) record.SetHalfStrip(value);
  return record.SaveToText();
}

TMaterialNameFields LoadMaterialNameDialog(const std::string& parameters) {
  TFiltCombinedMaterialName filter;
  filter.SetParameters(parameters);
  return {filter.DefaultMaterial, filter.Separator, filter.DecimalSeparator, filter.DefaultWireType,
          std::to_string(filter.TrailingZeros)};
}

bool StoreMaterialNameDialog(const TMaterialNameFields& fields, std::string& parameters,
                             std::string& error) {
  int64_t zeros = 0;
  // TrailingZeros is checked before the filter is built, so a bad value leaves parameters
  // unchanged.
  if (!ReadNumber(fields.TrailingZeros, "Trailing zeros", 0, 2, zeros, error)) return false;
  TFiltCombinedMaterialName filter;
  filter.DefaultMaterial = ShortText(fields.DefaultMaterial);
  filter.Separator = ShortText(fields.Separator);
  filter.DecimalSeparator = ShortText(fields.DecimalSeparator);
  filter.DefaultWireType = ShortText(fields.DefaultWireType);
  filter.TrailingZeros = static_cast<int32_t>(zeros);
  parameters = filter.GetParameters();
  return true;
}

TCombineColumnsFields LoadCombineColumnsDialog(const std::string& parameters) {
  TFiltCombineColumns filter;
  // An empty text skips SetParameters and leaves the filter's initial rule.
  if (!parameters.empty()) filter.SetParameters(parameters);
  TCombineColumnsFields fields;
  const std::vector<std::string>& rule = filter.Rule();
  if (!rule.empty()) {
    // The rule's first entry is the target field; the remaining entries are the elements, in
    // order.
    fields.Target = rule.front();
    fields.Elements.assign(rule.begin() + 1, rule.end());
  }
  return fields;
}

bool StoreCombineColumnsDialog(const TCombineColumnsFields& fields, std::string& parameters,
                               std::string& error) {
  // Only the target is trimmed; elements are stored as typed, spaces included.
  const std::string target = Trim(fields.Target);
  if (target.empty()) {
    error = Translate("Please choose the target field.");
    return false;
  }
  std::vector<std::string> rule{target};
  // An element that is a line break would split into two elements when read back.
  for (const std::string& element : fields.Elements) {
    if (element.find_first_of("\r\n") != std::string::npos) {
      error = Translate("An element must not contain a line break.");
      return false;
    }
    rule.push_back(element);
  }
  TFiltCombineColumns filter;
  filter.SetRule(std::move(rule));
  parameters = filter.GetParameters();
  return true;
}

}  // namespace hnx

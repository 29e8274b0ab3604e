/*
 * Converts operators to and from parameter texts made of "Name=number" lines. It also handles the
 * two-operator form, which joins a normal and a short operator with kSecondOperatorMarker and
 * appends a switch length. TFiltPostProcess assigns its one operator to every wire, and
 * TFiltPostProcessByLength chooses between its two by comparing SwitchLength with the wire's
 * CutLength.
 */
#include "filters/filt_postprocess.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

int ReadNumber(const std::vector<std::string>& lines, std::string_view name, int fallback) {
  std::string value;
  // A missing line and a value that is not a number both give the fallback.
  return FindParamValue(lines, name, value) ? StrToIntDef(value, fallback) : fallback;
}

// A value for a member of type T, held inside T's range rather than wrapped.
template <class T>
T Bounded(int value) {
  // Example: Bounded<uint8_t>(300) gives 255 and Bounded<uint8_t>(-1) gives 0, where a plain cast
  // would give 44 and 255.
  return static_cast<T>(std::clamp<int>(value, std::numeric_limits<T>::min(),
                                        std::numeric_limits<T>::max()));
}

}  // namespace

TWOperator ReadOperatorParams(std::string_view text) {
  const std::vector<std::string> lines = ParamLines(text);
  TWOperator op;
  op.Type = Bounded<uint8_t>(ReadNumber(lines, "Type", 0));
  op.DoStop = ReadNumber(lines, "DoStop", 0) != 0;
  // Dist is stored as read, without clamping.
  op.Dist = ReadNumber(lines, "Dist", 0);
  op.WaitMS = Bounded<uint16_t>(ReadNumber(lines, "WaitMS", 0));
  op.RestMS = Bounded<uint16_t>(ReadNumber(lines, "RestMS", 0));
  op.DelayMS = Bounded<uint16_t>(ReadNumber(lines, "DelayMS", 0));
  // Only PulseMS defaults to 10 when its line is missing; every other field defaults to 0.
  op.PulseMS = Bounded<uint16_t>(ReadNumber(lines, "PulseMS", 10));
  op.SigLevel = Bounded<uint8_t>(ReadNumber(lines, "SigLevel", 0));
  op.AnsLevel = Bounded<uint8_t>(ReadNumber(lines, "AnsLevel", 0));
  return op;
}

std::string WriteOperatorParams(const TWOperator& op) {
  std::string text = JoinParamLines({"Type=" + std::to_string(op.Type),
                                     "DoStop=" + std::string(op.DoStop ? "1" : "0"),
                                     "Dist=" + std::to_string(op.Dist),
                                     "WaitMS=" + std::to_string(op.WaitMS),
                                     "RestMS=" + std::to_string(op.RestMS),
                                     "DelayMS=" + std::to_string(op.DelayMS),
                                     "PulseMS=" + std::to_string(op.PulseMS),
                                     "SigLevel=" + std::to_string(op.SigLevel),
                                     "AnsLevel=" + std::to_string(op.AnsLevel)});
  // The two-operator text depends on this, because the marker follows the last value with nothing
  // in between.
  text.resize(text.size() - 2);  // lines are separated, the last one is not ended
  return text;
}

bool HasSecondOperator(std::string_view text) {
  return text.find(kSecondOperatorMarker) != std::string_view::npos;
}

void ReadTwoOperatorParams(std::string_view text, TTwoOperatorParams& params) {
  const size_t marker = text.find(kSecondOperatorMarker);
  // Without the marker the whole text is the normal operator, and Short and SwitchLength keep the
  // caller's values.
  if (marker == std::string_view::npos) {
    params.Normal.Assign(ReadOperatorParams(text));
    return;
  }
  params.Normal.Assign(ReadOperatorParams(text.substr(0, marker)));
  // Everything after the marker, including the switch-length line, is read as the short operator's
  // text.
  params.Short.Assign(ReadOperatorParams(text.substr(marker + kSecondOperatorMarker.size())));
  // The key is searched in the whole text, so its first occurrence counts; a value that is not a
  // number gives 0.
  const size_t key = text.find(kSwitchLengthKey);
  if (key != std::string_view::npos)
    params.SwitchLength = StrToIntDef(text.substr(key + kSwitchLengthKey.size()), 0);
}

std::string WriteTwoOperatorParams(const TTwoOperatorParams& params) {
  return WriteOperatorParams(params.Normal) + std::string(kSecondOperatorMarker) +
         WriteOperatorParams(params.Short) + "\r\n" + std::string(kSwitchLengthKey) +
         std::to_string(params.SwitchLength);
}

// ---------------------------------------------------------------------------
// TFiltPostProcess

std::string TFiltPostProcess::GetDescription() { return Translate("Post-processing"); }

bool TFiltPostProcess::SupportsExport(const TExportPlugin* plugin) {
  // Only the plug-in whose class name is TExportWPCSKappa is excluded, compared ignoring case; a
  // null plug-in gives false.
  return plugin && !SameText(plugin->ClassName(), "TExportWPCSKappa");
}

void TFiltPostProcess::SetParameters(const std::string& text) {
  Operator.Assign(ReadOperatorParams(text));
}

std::string TFiltPostProcess::GetParameters() const { return WriteOperatorParams(Operator); }

bool TFiltPostProcess::Execute(TImportWire& wire) {
  wire.WireOperator.Assign(Operator);
  return true;
}

// ---------------------------------------------------------------------------
// TFiltPostProcessByLength

std::string TFiltPostProcessByLength::GetDescription() {
  return Translate("Post-processing depending on length");
}

void TFiltPostProcessByLength::SetParameters(const std::string& text) {
  TTwoOperatorParams params;
  // The parameters are seeded with the current values, so a text without the marker changes only
  // Operator.
  params.Normal.Assign(Operator);
  params.Short.Assign(ShortOperator);
  params.SwitchLength = SwitchLength;
  ReadTwoOperatorParams(text, params);
  Operator.Assign(params.Normal);
  ShortOperator.Assign(params.Short);
  SwitchLength = params.SwitchLength;
}

std::string TFiltPostProcessByLength::GetParameters() const {
  TTwoOperatorParams params;
  params.Normal.Assign(Operator);
  params.Short.Assign(ShortOperator);
  params.SwitchLength = SwitchLength;
  return WriteTwoOperatorParams(params);
}

bool TFiltPostProcessByLength::Execute(TImportWire& wire) {
  // The test is strictly greater: with SwitchLength 500, a cut length of 499 gets ShortOperator
  // and 500 gets Operator.
  wire.WireOperator.Assign(SwitchLength > wire.CutLength ? ShortOperator : Operator);
  return true;
}

}  // namespace hnx

// Post-processing filters that give wires the settings of the post-processing
// device (the wire operator), and the parameter texts in which schemes keep
// those settings. The texts are what the filters read and what the settings
// dialogs load and store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

// Operator parameter text: the lines "Type=", "DoStop=", "Dist=", "WaitMS=",
// "RestMS=", "DelayMS=", "PulseMS=", "SigLevel=", "AnsLevel=", each with a
// decimal integer (DoStop 0 or 1), separated by CR LF.
//
// Reading looks each name up (any order, any letter case; other lines are
// ignored). A missing or non-numeric value reads as 0, PulseMS as 10; DoStop
// is true for any number but 0. A number beyond the range of its value is
// held at the nearest end of that range. The operator's name stays "generic".
TWOperator ReadOperatorParams(std::string_view text);
std::string WriteOperatorParams(const TWOperator& op);

// Two operators and the switch length of TFiltPostProcessByLength.
struct TTwoOperatorParams {
  TWOperator Normal;         // wires at least SwitchLength long
  TWOperator Short;          // shorter wires
  int32_t SwitchLength = 40;  // whole length units
};

// Two-operator parameter text: the normal operator's text, immediately
// followed by the marker and the short operator's text, CR LF, and the line
// "SWITCHLEN=" + the switch length.
constexpr std::string_view kSecondOperatorMarker = "FPOSTPROCESS2";
constexpr std::string_view kSwitchLengthKey = "SWITCHLEN=";

// Whether a text holds the second operator (dialogs load only such texts).
bool HasSecondOperator(std::string_view text);
// Reads a text as the filter does: with the marker, the part before it into
// Normal and the part after it into Short, and the text after "SWITCHLEN="
// (when present) into SwitchLength, 0 when that is no number; without the
// marker the whole text into Normal, leaving Short and SwitchLength as they are.
void ReadTwoOperatorParams(std::string_view text, TTwoOperatorParams& params);
std::string WriteTwoOperatorParams(const TTwoOperatorParams& params);

// Gives every wire the same operator.
class TFiltPostProcess : public TWireFilter {
 public:
  // Copies the operator (all its values) into the wire's; always true.
  bool Execute(TImportWire& wire) override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  TWOperator Operator;

  // Every export plug-in but the WPCS export for Kappa machines.
  static bool SupportsExport(const TExportPlugin* plugin);
  static bool HasSettings() { return true; }
  static std::string GetDescription();
};

// Wires shorter than the switch length get the short operator, the others
// the normal one (Operator).
class TFiltPostProcessByLength : public TFiltPostProcess {
 public:
  bool Execute(TImportWire& wire) override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  TWOperator ShortOperator;
  int32_t SwitchLength = 40;

  static std::string GetDescription();
};

}  // namespace hnx

// The values the filters' settings dialogs show, and how they are read from and
// written to each filter's parameter text: always through the filter's own
// reading and writing, so a dialog stores exactly what the filter reads.
#pragma once

#include <string>
#include <vector>

#include "exporters/export_kappa.h"
#include "model/importwrapper.h"

namespace hnx {

// The six edited values of a post-processing operator (frame TfrmKappaOperator).
struct TOperatorFields {
  int Processing = 0;  // "OFF", "Process 1" .. "Process 3" -> Type
  int Feedback = 0;    // "None", "Active LOW", "Active High" -> AnsLevel
  std::string Distance;
  std::string PulseTime;
  std::string DelayTime;
  std::string WaitTime;
};
TOperatorFields OperatorFields(const TWOperator& op);
// A default operator with the six values of the fields (DoStop, RestMS and
// SigLevel keep their defaults). False with the reason in error when a number
// field is empty, no number or out of its range; op is then untouched.
bool FieldsToOperator(const TOperatorFields& fields, TWOperator& op, std::string& error);

// TDlgKappaPostProc: one operator.
TOperatorFields LoadPostProcDialog(const std::string& parameters);
bool StorePostProcDialog(const TOperatorFields& fields, std::string& parameters, std::string& error);

// TDlgTwoPostProcDevs: the normal and the short-wire operator and the switch length.
struct TTwoOperatorFields {
  TOperatorFields Normal = OperatorFields(TWOperator());
  TOperatorFields Short = OperatorFields(TWOperator());
  std::string SwitchLength = "0";
};
// Loads nothing (the defaults, switch length "0") unless the text holds the
// second operator.
TTwoOperatorFields LoadTwoPostProcDialog(const std::string& parameters);
bool StoreTwoPostProcDialog(const TTwoOperatorFields& fields, std::string& parameters,
                            std::string& error);

// TDlgKappaPSMode: four numbers of up to 4 digits.
struct TPSModeFields {
  std::string MinUsageLimit;  // "PS-mode from"
  std::string PartialStrip;   // "Length of partial cuttings"
  std::string PartialGap;     // "Distance between partial cuts"
  std::string HalfStrip;      // "Part pulloff"
};
TPSModeFields LoadPSModeDialog(const std::string& parameters, TKappaPSOptions& record);
// An empty or non-numeric field keeps the record's value; the values are clamped.
std::string StorePSModeDialog(const TPSModeFields& fields, TKappaPSOptions& record);

// TDlgFiltCombineMaterialname.
struct TMaterialNameFields {
  std::string DefaultMaterial;
  std::string Separator;
  std::string DecimalSeparator;
  std::string DefaultWireType;
  std::string TrailingZeros;
};
TMaterialNameFields LoadMaterialNameDialog(const std::string& parameters);
// TrailingZeros must be 0, 1 or 2; otherwise false with the reason.
bool StoreMaterialNameDialog(const TMaterialNameFields& fields, std::string& parameters,
                             std::string& error);

// TDlgFilterParamsCombineColumns: the target field and the elements.
struct TCombineColumnsFields {
  std::string Target;
  std::vector<std::string> Elements;
};
TCombineColumnsFields LoadCombineColumnsDialog(const std::string& parameters);
// An empty target is refused (false with the reason).
bool StoreCombineColumnsDialog(const TCombineColumnsFields& fields, std::string& parameters,
                               std::string& error);

}  // namespace hnx

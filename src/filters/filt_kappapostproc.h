// Post-processing on single wires of a Kappa job: the last wire, the first
// wire, or the wires before or after a gap in the source rows (an empty line
// of the source, a skipped row, or a row that an earlier filter removed).
#pragma once

#include <cstdint>
#include <string>

#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

// Message 16901: the list is no Kappa job.
constexpr int32_t kMsgKappaPostProcNotKappa = 16901;

// Gives the last wire of the list the operator. The parameter text is the
// operator parameter text of filt_postprocess.h.
class TKappaPostProc : public TWirelistFilter {
 public:
  // A list that is no Kappa job shows message 16901 and raises the silent
  // abort; otherwise the operator goes to the wires of this filter's rule.
  // Always true.
  bool Execute(TImportList& list) override;
  // A fresh default operator.
  void Reset() override;
  void SetParameters(const std::string& text) override;
  std::string GetParameters() const override;

  TWOperator Operator;

  // The Kappa job export and its machines.
  static bool SupportsExport(const TExportPlugin* plugin);
  static bool HasSettings() { return true; }
  static std::string GetDescription();

 protected:
  // Copies the operator into the wires of the rule; the list is a Kappa job.
  virtual void Mark(TImportList& list);
  void MarkWire(TImportWire& wire) const { wire.WireOperator.Assign(Operator); }
};

// The first wire.
class TKappaPostProcFirst : public TKappaPostProc {
 public:
  static std::string GetDescription();

 protected:
  void Mark(TImportList& list) override;
};

// Every wire whose successor in the list does not come from the next source row.
class TKappaPostProcOnEmpty : public TKappaPostProc {
 public:
  static std::string GetDescription();

 protected:
  void Mark(TImportList& list) override;
};

// Every wire that does not come from the source row after its predecessor's.
class TKappaPostProcAfterEmpty : public TKappaPostProc {
 public:
  static std::string GetDescription();

 protected:
  void Mark(TImportList& list) override;
};

}  // namespace hnx

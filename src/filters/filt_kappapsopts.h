// Switches long stripping ends of Kappa wires to partial stripping ("PS mode").
#pragma once

#include <string>

#include "exporters/export_kappa.h"
#include "model/importplugin.h"

namespace hnx {

// For a Kappa wire, each end whose layer-2 strip is longer than
// MinUsageLimit gets strip type 3 (partial), the partial strip and gap of the
// options and their HalfStrip as layer-2 pull-off. Other wires are left alone.
//
// The parameter text is the options' INI text (TKappaPSOptions::LoadFromText):
// section "psopts", keys "DefPartialStrip", "DefPartialGap", "DefHalfStrip",
// "DefMinUsageLimit"; a missing key keeps the current value.
class TFiltKappaPSOpts : public TWireFilter {
 public:
  bool Execute(TImportWire& wire) override;
  void SetParameters(const std::string& text) override { Options.LoadFromText(text); }
  std::string GetParameters() const override { return Options.SaveToText(); }

  TKappaPSOptions Options;

  // The Kappa job export and its machines.
  static bool SupportsExport(const TExportPlugin* plugin);
  static bool HasSettings() { return true; }
  static std::string GetDescription();
};

}  // namespace hnx

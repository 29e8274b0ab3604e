// The print-text layouts: their registration in the filter registry and the
// choice of the layout for a conversion.
#pragma once

#include <memory>
#include <string>

namespace hnx {

class TDBFontSettings;
class TExportPlugin;
class TTextLayoutFilter;
class TTextLayoutOptions;

// Registers the layout classes in the text-layout filter list, in the order
// in which the choice below tries them. Classes of an earlier call are taken
// out first, so a second call does not list them twice.
void RegisterTextLayouts();
// Removes the classes RegisterTextLayouts registered.
void UnregisterTextLayouts();

// What a layout takes from the machine of the conversion.
struct TTextLayoutMachine {
  double EncoderStep = 625;  // TDBMachines::EncoderStep of the machine
  bool ArtNoIsPos = false;   // the machine column; told to layouts of WPCS exports
  // The font assignments; not owned, must outlive the layout. nullptr: every
  // wire gets the default font settings.
  TDBFontSettings* FontAssignments = nullptr;
};

// The class name of the layout for the export plug-in: TKappaDefaultTextlayout
// when the scheme uses the standard layout and that class supports the
// plug-in, else TKappaFontSetter when it supports the plug-in, else the first
// registered text-layout class that supports it; empty for none.
std::string TextLayoutClassFor(const TExportPlugin* exportPlugin, bool useStdLayout);

// The chosen layout, created, with a copy of the print options and the
// machine's values; nullptr when no layout applies to the plug-in.
std::unique_ptr<TTextLayoutFilter> CreateTextLayoutFor(const TExportPlugin* exportPlugin,
                                                       const TTextLayoutOptions& printOptions,
                                                       const TTextLayoutMachine& machine);

}  // namespace hnx

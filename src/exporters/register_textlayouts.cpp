/*
 * Registers the print-text layout classes in the filter registry, then picks and builds the layout
 * for an export plug-in. Register and unregister walk one shared class list. TextLayoutClassFor
 * names the class, and CreateTextLayoutFor builds it. When the class derives from
 * TDefaultTextlayout, CreateTextLayoutFor also hands it the print options and the machine's
 * values.
 */
#include "exporters/register_textlayouts.h"

#include "exporters/textlayout_cayman.h"
#include "exporters/textlayout_cswin.h"
#include "exporters/textlayout_default.h"
#include "exporters/textlayout_kappa.h"
#include "exporters/textlayout_metzner.h"
#include "exporters/textlayout_wpcs.h"
#include "model/importplugin.h"

namespace hnx {

namespace {

// Register and unregister walk the same list so both stay in step.
template <class TVisitor>
void ForEachTextLayoutClass(TVisitor&& visit) {
  visit.template operator()<TKappaDefaultTextlayout>();
  visit.template operator()<TKappaFontSetter>();
  visit.template operator()<TTextlayoutWpcs>();
  visit.template operator()<TTextlayoutCswin>();
  visit.template operator()<TTextlayoutCayman>();
  visit.template operator()<TTextlayoutMetznerAM1000>();
}

}  // namespace

void RegisterTextLayouts() {
  UnregisterTextLayouts();
  // Unregistering first keeps each class listed once, even after repeated calls.
  ForEachTextLayoutClass([]<class T>() { RegisterFilter<T>(); });
}

void UnregisterTextLayouts() {
  ForEachTextLayoutClass([]<class T>() {
    // Remove is repeated until it finds nothing, so every entry of the class name goes, not just
    // the first.
    while (Filters().Remove(ClassNameOf(typeid(T)))) {
    }
  });
}

std::string TextLayoutClassFor(const TExportPlugin* exportPlugin, bool useStdLayout) {
  // The two Kappa layouts are chosen by the scheme's switch, not by their
  // place in the registry.
  if (useStdLayout && TKappaDefaultTextlayout::SupportsExport(exportPlugin))
    return ClassNameOf(typeid(TKappaDefaultTextlayout));
  // Without the standard-layout switch, TKappaFontSetter wins over every registered class,
  // whatever the registry order.
  if (TKappaFontSetter::SupportsExport(exportPlugin)) return ClassNameOf(typeid(TKappaFontSetter));
  const TFilterList& filters = Filters();
  // Any other plug-in takes the first supporting class in registry order.
  for (int i = 0; i < filters.TextLayoutFilterCount(); ++i) {
    const TFilterClass& layout = filters.TextLayoutFilter(i);
    if (layout.SupportsExport(exportPlugin)) return layout.Name;
  }
  return {};
}

std::unique_ptr<TTextLayoutFilter> CreateTextLayoutFor(const TExportPlugin* exportPlugin,
                                                       const TTextLayoutOptions& printOptions,
                                                       const TTextLayoutMachine& machine) {
  const std::string name = TextLayoutClassFor(exportPlugin, printOptions.UseStdLayout);
  if (name.empty()) return nullptr;
  std::unique_ptr<TTextLayoutFilter> layout;
  // The two Kappa classes are built directly, because they were chosen outside the registry walk.
  if (name == ClassNameOf(typeid(TKappaDefaultTextlayout))) {
    layout = std::make_unique<TKappaDefaultTextlayout>();
  } else if (name == ClassNameOf(typeid(TKappaFontSetter))) {
    layout = std::make_unique<TKappaFontSetter>();
  } else {
    const TFilterList& filters = Filters();
    // The walk stops at the first class with a matching name. A name absent from the registry
    // leaves layout null, and null is returned.
    for (int i = 0; i < filters.TextLayoutFilterCount() && !layout; ++i) {
      const TFilterClass& cls = filters.TextLayoutFilter(i);
      // Classes of the text-layout list create text-layout filters.
      if (cls.Name == name) layout.reset(static_cast<TTextLayoutFilter*>(cls.Create().release()));
    }
  }
  // Only layouts derived from TDefaultTextlayout take the options and machine values. Other
  // layouts are returned as created.
  if (auto* standard = dynamic_cast<TDefaultTextlayout*>(layout.get())) {
    standard->SetOptions(printOptions);
    standard->SetEncoderStep(machine.EncoderStep);
    standard->SetFontAssignments(machine.FontAssignments);
    // ArtNoIsPos is set only for WPCS-format plug-ins. A null plug-in leaves the layout's own
    // value.
    if (exportPlugin && exportPlugin->IsWpcsFormat()) standard->ArtNoIsPos = machine.ArtNoIsPos;
  }
  return layout;
}

}  // namespace hnx

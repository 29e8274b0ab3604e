// Registration of the filter classes with the filter registry, called once at
// start-up (and the unregister form at the end).
#pragma once

namespace hnx {

// Registers the filter classes by class name, per kind in the order the
// filter selection offers them. Filters the conversion set-up creates itself
// (TSplitOnListMaximum, TFiltColumnValues, TFiltColors) are not registered.
void RegisterFilters();
// Removes what RegisterFilters added.
void UnregisterFilters();

}  // namespace hnx

#include "filters/register_filters.h"

#include "filters/filt_combinecolumns.h"
#include "filters/filt_combinedmaterialname.h"
#include "filters/split_filters.h"
#include "model/importplugin.h"

namespace hnx {

namespace {

// Walks the registered classes in registration order; register and unregister
// share it so both stay in step.
template <class TVisitor>
void ForEachFilterClass(TVisitor&& visit) {
  // Wire filters: the PS-mode filter first,
  visit.template operator()<TFiltCombinedMaterialName>();
  // then the connector-name filters (plain, X) and the post-processing
  // filters (plain, by length),
  visit.template operator()<TFiltCombineColumns>();

  // Wire-list filters (post-processing, sorting, list label) come here.

  // Split filters.
  visit.template operator()<TSplitOnArticleChange>();
  visit.template operator()<TSplitOnMaterialChange>();
  visit.template operator()<TSplitOnMaterialChangeAddName>();
  visit.template operator()<TSplitOnMaterialChangeAddProperties>();
  visit.template operator()<TSplitOnArticleChangeSetListname>();
}

}  // namespace

void RegisterFilters() {
  ForEachFilterClass([]<class T>() { RegisterFilter<T>(); });
}

void UnregisterFilters() {
  ForEachFilterClass([]<class T>() { UnregisterFilter<T>(); });
}

}  // namespace hnx

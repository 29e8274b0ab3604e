/*
 * Registers and unregisters the filter classes listed in ForEachFilterClass. RegisterFilters and
 * UnregisterFilters each pass it a templated lambda, which it calls once per class with that class
 * as the explicit template argument.
 */
#include "filters/register_filters.h"

#include "filters/filt_combinecolumns.h"
#include "filters/filt_combinedmaterialname.h"
#include "filters/filt_connectorname.h"
#include "filters/filt_kappapostproc.h"
#include "filters/filt_kappapsopts.h"
#include "filters/filt_listlabel.h"
#include "filters/filt_postprocess.h"
#include "filters/filt_wiresort.h"
#include "filters/split_filters.h"
#include "model/importplugin.h"

namespace hnx {

namespace {

// Walks the registered classes in registration order; register and unregister
// share it so both stay in step.
template <class TVisitor>
void ForEachFilterClass(TVisitor&& visit) {
  // Wire filters.
  visit.template operator()<TFiltKappaPSOpts>();
  visit.template operator()<TFiltCombinedMaterialName>();
  visit.template operator()<TFiltConnectorName>();
  visit.template operator()<TFiltConnectorNameX>();
  visit.template operator()<TFiltPostProcess>();
  visit.template operator()<TFiltPostProcessByLength>();
  visit.template operator()<TFiltCombineColumns>();

  // Wire-list filters.
  visit.template operator()<TKappaPostProc>();
  visit.template operator()<TKappaPostProcFirst>();
  visit.template operator()<TKappaPostProcOnEmpty>();
  visit.template operator()<TKappaPostProcAfterEmpty>();
  visit.template operator()<TFilterWireSort>();
  visit.template operator()<TFilterWireSortConnector>();
  visit.template operator()<TFilterWireSortCrimpA>();
  visit.template operator()<TFilterWireSortCrimpB>();
  visit.template operator()<TFilterWireSortMaterial>();
  visit.template operator()<TFilterWireSortMaterialNo>();
  visit.template operator()<TFilterCrimpOptimizeWires>();
  visit.template operator()<TFilterWireSortBuendel>();
  visit.template operator()<TFiltListLabel>();

  // Split filters.
  visit.template operator()<TSplitOnArticleChange>();
  visit.template operator()<TSplitOnMaterialChange>();
  visit.template operator()<TSplitOnMaterialChangeAddName>();
  visit.template operator()<TSplitOnMaterialChangeAddProperties>();
  visit.template operator()<TSplitOnArticleChangeSetListname>();
}

}  // namespace

void RegisterFilters() {
  // The lambda takes no arguments, so its template parameter can only be given explicitly; that is
  // why ForEachFilterClass calls visit.template operator()<T>().
  ForEachFilterClass([]<class T>() { RegisterFilter<T>(); });
}

void UnregisterFilters() {
  ForEachFilterClass([]<class T>() { UnregisterFilter<T>(); });
}

}  // namespace hnx

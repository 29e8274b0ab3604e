/*
 * Sets a WPCS wire list's description from the label of its first wire, falling back to that
 * wire's article number.
 */
#include "filters/filt_listlabel.h"

#include "foundation/hnx_resourcestrings.h"
#include "model/importwrapper.h"

namespace hnx {

std::string TFiltListLabel::GetDescription() {
  return Translate("Use label as description for wire list");
}

bool TFiltListLabel::SupportsExport(const TExportPlugin* plugin) {
  return plugin && plugin->IsWpcsFormat();
}

bool TFiltListLabel::Execute(TImportList& list) {
  // The check uses the list's own export plug-in, so a list with no plug-in or a non-WPCS one
  // gives false.
  if (!SupportsExport(list.ExportPlugin)) return false;
  if (list.Empty()) return true;
  const TImportWire& first = *list.Items(0);
  const std::string& label = first.Label().empty() ? first.ArticleNo() : first.Label();
  if (!label.empty()) list.SetDesc(label);
  return true;
}

}  // namespace hnx

// Gives a WPCS wire list the label of its first wire as description.
#pragma once

#include <string>

#include "model/importplugin.h"

namespace hnx {

// A list counts as a WPCS wire list when the plug-in that made it writes a
// WPCS format.
class TFiltListLabel : public TWirelistFilter {
 public:
  // False for a list that is no WPCS wire list. Otherwise the description
  // becomes the first wire's LABEL, or its ARTICLENO when the label is empty;
  // a list without wires, or whose first wire has neither, keeps it.
  bool Execute(TImportList& list) override;
  void Reset() override {}

  // The WPCS export plug-ins.
  static bool SupportsExport(const TExportPlugin* plugin);
  static std::string GetDescription();
};

}  // namespace hnx

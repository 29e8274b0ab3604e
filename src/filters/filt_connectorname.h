// Connector-name filters: read the connector and cavity of a wire from its
// side-1 marking text (such as "-X1:1"), so that the connector sort can group
// the wires per connector.
#pragma once

#include <string>
#include <string_view>

#include "model/importplugin.h"

namespace hnx {

// Parses a marking text into connector and pin. The pin is what follows the
// last ":", the connector what precedes it, after its last "-" (all of it
// without one). Succeeds only when both are non-empty, the connector begins
// with a letter "A" ... "Z" and holds only ASCII letters, digits and ".", and
// the pin does not begin with "." and holds only ASCII letters, digits, "+",
// "-" and ".". On failure both are empty.
bool ParseConnectorText(std::string_view text, std::string& connector, std::string& pin);

// Sets ConnectorName and ConnectorPin of a wire without bundle number (below 1)
// whose side-1 text parses; other wires are left alone.
class TFiltConnectorName : public TWireFilter {
 public:
  bool Execute(TImportWire& wire) override;

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static std::string GetDescription();
};

// Only connectors beginning with "X": sets ConnectorName and empties
// ConnectorPin of a wire without bundle number whose side-1 text names one.
class TFiltConnectorNameX : public TFiltConnectorName {
 public:
  bool Execute(TImportWire& wire) override;

  static std::string GetDescription();
};

}  // namespace hnx

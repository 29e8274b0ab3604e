/*
 * Parses side-1 marking texts such as "-X1:1" into connector and pin, and two filters write the
 * result into wires without a bundle number. The parse splits at the last colon, keeps the part of
 * the connector after its last dash, and checks the characters with plain ASCII range tests.
 * TFiltConnectorNameX reuses the same parse and keeps only connectors that start with "X".
 */
#include "filters/filt_connectorname.h"

#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool AllOf(std::string_view text, std::string_view extra) {
  for (char c : text)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && extra.find(c) == std::string_view::npos)
      return false;
  return true;
}

// The side-1 marking text, without creating a print entry for a wire that has none.
std::string_view Side1Text(const TImportWire& wire) {
  const TRecWirePrinting* entry = wire.FindPrintEntry(piSide1);
  // The view points into the wire's print entry, so it is valid only while that entry lives; a
  // wire with no entry gives an empty view, which fails to parse.
  return entry ? std::string_view(entry->Text) : std::string_view();
}

}  // namespace

bool ParseConnectorText(std::string_view text, std::string& connector, std::string& pin) {
  connector.clear();
  pin.clear();
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view pinPart = text.substr(colon + 1);
  std::string_view connectorPart = text.substr(0, colon);
  if (const size_t dash = connectorPart.rfind('-'); dash != std::string_view::npos)
    connectorPart = connectorPart.substr(dash + 1);
  const bool valid = !connectorPart.empty() && !pinPart.empty() && connectorPart[0] >= 'A' &&
                     connectorPart[0] <= 'Z' && pinPart[0] != '.' && AllOf(connectorPart, ".") &&
                     AllOf(pinPart, "+-.");
  if (!valid) return false;
  connector = ShortText(connectorPart);
  pin = ShortText(pinPart);
  return true;
}

std::string TFiltConnectorName::GetDescription() {
  return Translate("Determine connector names (universal)");
}

bool TFiltConnectorName::Execute(TImportWire& wire) {
  if (wire.BuendelNr >= 1) return true;
  std::string connector, pin;
  if (ParseConnectorText(Side1Text(wire), connector, pin)) {
    wire.SetConnectorName(connector);
    wire.SetConnectorPin(pin);
  }
  return true;
}

std::string TFiltConnectorNameX::GetDescription() {
  return Translate("Determine connector name (-X1:1)");
}

bool TFiltConnectorNameX::Execute(TImportWire& wire) {
  std::string connector, pin;
  // connector[0] is read only after a successful parse, which guarantees that the connector is not
  // empty.
  if (!ParseConnectorText(Side1Text(wire), connector, pin) || connector[0] != 'X') return true;
  if (wire.BuendelNr < 1) {
    wire.SetConnectorName(connector);
    wire.SetConnectorPin("");
  }
  return true;
}

}  // namespace hnx

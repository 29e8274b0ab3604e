/*
 * Checks TFiltConnectorName and TFiltConnectorNameX, which read a connector name and pin from the
 * side-1 text of a wire of no bundle. A text is taken as "CONNECTOR:PIN" after its last "-". The
 * connector starts with an upper-case ASCII letter, and the pin must not start with ".". It also
 * checks ParseConnectorText, whose result matches the plain filter. Where a text is refused, the
 * wire's fields stay as they were.
 */
#include "filters/filt_connectorname.h"

#include <gtest/gtest.h>

#include <string>

#include "model/importwrapper.h"
#include "model/rec_wireprinting.h"

namespace hnx {
namespace {

// What each filter leaves in ConnectorName / ConnectorPin of a wire without
// bundle number that had "OLD" / "0" before.
TEST(ConnectorName, ParsedFromTheSide1Text) {
  // In the table, the X filter refuses every text with characters before its "-", and where it
  // accepts a text it leaves the pin empty.
  const struct {
    const char* text;
    const char* name;   // TFiltConnectorName
    const char* pin;
    const char* nameX;  // TFiltConnectorNameX
    const char* pinX;
  } cases[] = {
      {"-X1:1", "X1", "1", "X1", ""},
      {"A-K12:3", "K12", "3", "OLD", "0"},
      {"X1.2:A+-.", "X1.2", "A+-.", "X1.2", ""},
      {"-A-B7:1", "B7", "1", "OLD", "0"},      // after the last "-"
      {"X1:2:3", "OLD", "0", "OLD", "0"},     // the connector would hold ":"
      {"x1:1", "OLD", "0", "OLD", "0"},       // lower-case first letter
      {"1X:1", "OLD", "0", "OLD", "0"},
      {"X1:.5", "OLD", "0", "OLD", "0"},      // pin begins with "."
      {"X1", "OLD", "0", "OLD", "0"},         // no ":"
      {"X1:", "OLD", "0", "OLD", "0"},        // empty pin
      {"-:1", "OLD", "0", "OLD", "0"},        // empty connector
      {"X_1:1", "OLD", "0", "OLD", "0"},      // "_" in the connector
      {"X1:1 ", "OLD", "0", "OLD", "0"},      // blank in the pin
      {"X\xC4" "1:1", "OLD", "0", "OLD", "0"},  // only ASCII letters
      {"", "OLD", "0", "OLD", "0"},
  };
  for (const auto& c : cases) {
    TImportWire wire, wireX;
    for (TImportWire* w : {&wire, &wireX}) {
      w->SetText(piSide1, c.text);
      w->SetConnectorName("OLD");
      w->SetConnectorPin("0");
    }
    EXPECT_TRUE(TFiltConnectorName().Execute(wire));
    EXPECT_TRUE(TFiltConnectorNameX().Execute(wireX));
    EXPECT_EQ(wire.ConnectorName(), c.name) << c.text;
    EXPECT_EQ(wire.ConnectorPin(), c.pin) << c.text;
    EXPECT_EQ(wireX.ConnectorName(), c.nameX) << c.text;
    EXPECT_EQ(wireX.ConnectorPin(), c.pinX) << c.text;

    // The outputs are seeded with "x" and "y" to show that a failed parse clears both rather than
    // leaving them.
    std::string connector = "x", pin = "y";
    const bool parsed = ParseConnectorText(c.text, connector, pin);
    // The plain filter changes the fields exactly when ParseConnectorText succeeds.
    EXPECT_EQ(parsed, std::string(c.name) != "OLD") << c.text;
    if (!parsed) {
      EXPECT_EQ(connector + pin, "") << c.text;
    }
  }
}

// Wires with BuendelNr 1 or 2 are skipped by both filters, even though their text would parse.
TEST(ConnectorName, WiresOfABundleKeepTheirFields) {
  for (int bundle : {1, 2}) {
    TImportWire wire, wireX;
    for (TImportWire* w : {&wire, &wireX}) {
      w->SetText(piSide1, "-X1:1");
      w->BuendelNr = bundle;
      w->SetConnectorName("OLD");
      w->SetConnectorPin("0");
    }
    TFiltConnectorName().Execute(wire);
    TFiltConnectorNameX().Execute(wireX);
    EXPECT_EQ(wire.ConnectorName() + wire.ConnectorPin(), "OLD0") << bundle;
    EXPECT_EQ(wireX.ConnectorName() + wireX.ConnectorPin(), "OLD0") << bundle;
  }
}

// Reading the side-1 text of a wire without texts must not create a print entry.
TEST(ConnectorName, AWireWithoutTextsGetsNoPrintEntry) {
  TImportWire wire;
  TFiltConnectorName().Execute(wire);
  TFiltConnectorNameX().Execute(wire);
  EXPECT_EQ(wire.PrintEntryCount(), 0);
  EXPECT_EQ(wire.ConnectorName(), "");
}

}  // namespace
}  // namespace hnx

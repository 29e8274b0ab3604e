// Shared set-up of the print-text layout tests: a settings database in a
// temporary folder with its font-assignment module, and wire helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exporters/textlayout_options.h"
#include "model/importwrapper.h"
#include "settings/db_fontsettings.h"
#include "settings/settings_test_util.h"

namespace hnx::test {

// The font assignments of a fresh settings database file.
class FontAssignments {
 public:
  FontAssignments()
      : db_(CreateCurrentDatabase(dir_.str(), "hnx.sqb")),
        module_(std::make_unique<TDBFontSettings>(*db_)) {
    module_->OpenModule(true);
  }

  TDBFontSettings* Module() { return module_.get(); }

  struct TFont {
    int fontIndex = 0;
    int charWidth = 200;
    bool bold = false;
    int inkColour = 0;
    int quality = 0;
    int height = 32;
    int negative = 0;
  };
  void Add(const std::string& key, const TFont& font) {
    TFieldFontSettings s;
    s.FontIndex = font.fontIndex;
    s.CharWidth = font.charWidth;
    s.Bold = font.bold;
    s.InkColour = font.inkColour;
    s.PrintModeQuality = font.quality;
    s.PrintModeHeight = font.height;
    s.Negative = font.negative;
    module_->WriteFontSettings(key, s);
  }

 private:
  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
  std::unique_ptr<TDBFontSettings> module_;
};

// The print options of a scheme without a print-option row: 20/30/40, one
// text per end, no composition.
inline TTextLayoutOptions SchemeDefaults() {
  TTextLayoutOptions options;
  options.SetPrintOptionDefaults();
  return options;
}

inline void SetEntry(TImportWire& wire, int index, const std::string& text, int32_t distance,
                     bool inverted = false) {
  TRecWirePrinting& entry = wire.GetPrintEntry(index);
  entry.Text = text;
  entry.Distance = distance;
  entry.Inverted = inverted;
}

}  // namespace hnx::test

/*
 * Checks the registry of text layouts and how a layout is chosen for an export plug-in.
 * RegisterTextLayouts adds the Kappa, WPCS, CSWin, Cayman and Metzner layouts to the global filter
 * list returned by Filters(). The fixture copies that list before each test and puts it back
 * afterwards, so registrations never carry over from one test to the next. TextLayoutClassFor
 * names the layout class for a plug-in and the UseStdLayout choice. CreateTextLayoutFor builds
 * that class and hands it the scheme options and the machine values, or returns null when the name
 * is empty.
 */
#include "exporters/register_textlayouts.h"

#include <gtest/gtest.h>

#include "exporters/export_caycom.h"
#include "exporters/export_cswin.h"
#include "exporters/export_easynet.h"
#include "exporters/export_kappa.h"
#include "exporters/export_metzner.h"
#include "exporters/textlayout_kappa.h"
#include "model/importplugin.h"
#include "textlayout_test_support.h"

namespace hnx {
namespace {

// An export plug-in of another family, as the later machines are.
class TOtherExport : public TExportPluginOf<TOtherExport> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassFormat() { return "application/other"; }
  // Marked as a WPCS format; in the third test this lets the machine's flag reach ArtNoIsPos of
  // its layout.
  static TExportCapabilities ClassCapabilities() { return {.IsWpcsFormat = true}; }
  // The export builds no list and finds no list or wire. It is used only as a type to pick a
  // layout by.
  std::unique_ptr<TImportList> CreateList() override { return nullptr; }
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
};

// A layout of that family, joining the registry after the Kappa layouts.
class TOtherTextlayout : public TDefaultTextlayout {
 public:
  // Claims only exports of the TOtherExport type. It is registered in the third test only, so in
  // the second test that export has no layout.
  static bool SupportsExport(const TExportPlugin* plugin) {
    return dynamic_cast<const TOtherExport*>(plugin) != nullptr;
  }
};

class RegisterTextLayoutsTest : public ::testing::Test {
 protected:
  // Copies the global filter list so that tests may register and unregister layouts freely.
  void SetUp() override { saved_ = Filters(); }
  void TearDown() override { Filters() = saved_; }
  TFilterList saved_;
};

TEST_F(RegisterTextLayoutsTest, KappaLayoutsInTheirOrder) {
  // Removes the layouts first, so the count taken next is the list without them, whatever earlier
  // code registered.
  UnregisterTextLayouts();
  const int before = Filters().TextLayoutFilterCount();
  RegisterTextLayouts();
  RegisterTextLayouts();  // a second task module: no entry twice
  // Six entries: the two Kappa layouts, then WPCS, CSWin, Cayman and Metzner, at the indices
  // checked below.
  ASSERT_EQ(Filters().TextLayoutFilterCount(), before + 6);
  const TFilterClass& standard = Filters().TextLayoutFilter(before);
  const TFilterClass& fontSetter = Filters().TextLayoutFilter(before + 1);
  const TFilterClass& metzner = Filters().TextLayoutFilter(before + 5);
  EXPECT_EQ(metzner.Name, "TTextlayoutMetznerAM1000");
  EXPECT_EQ(metzner.GetDescription(), "Metzner AM1000 marking texts");
  EXPECT_EQ(standard.Name, "TKappaDefaultTextlayout");
  EXPECT_EQ(standard.GetDescription(), "Kappa print text filter");
  EXPECT_EQ(fontSetter.Name, "TKappaFontSetter");
  EXPECT_EQ(fontSetter.GetDescription(), "Kappa: Inkjet font setting");
  EXPECT_EQ(Filters().TextLayoutFilter(before + 2).Name, "TTextlayoutWpcs");
  EXPECT_EQ(Filters().TextLayoutFilter(before + 2).GetDescription(), "WPCS print texts");
  EXPECT_EQ(Filters().TextLayoutFilter(before + 3).Name, "TTextlayoutCswin");
  EXPECT_EQ(Filters().TextLayoutFilter(before + 3).GetDescription(), "CSWin print texts");
  EXPECT_EQ(Filters().TextLayoutFilter(before + 4).Name, "TTextlayoutCayman");
  EXPECT_EQ(Filters().TextLayoutFilter(before + 4).GetDescription(), "Cayman print texts");
  // The base class keeps its own description, distinct from each of the registered ones.
  EXPECT_EQ(TDefaultTextlayout::GetDescription(), "Default layout");
  // Created by name in any letter case, as schemes store it.
  std::unique_ptr<TImportFilter> filter = Filters().CreateFilter("tkappafontsetter");
  EXPECT_NE(dynamic_cast<TKappaFontSetter*>(filter.get()), nullptr);

  // Unregistering removes the six entries again and restores the earlier count.
  UnregisterTextLayouts();
  EXPECT_EQ(Filters().TextLayoutFilterCount(), before);
}

TEST_F(RegisterTextLayoutsTest, TheLayoutOfAKappaExport) {
  RegisterTextLayouts();
  TKappa225 k225("J", false);
  TKappa235 k235("J", false);
  TKappa240 k240("J", false);
  TOtherExport other("J", false);
  TExportMetznerAM1000 metzner("J", false);
  TExportEasyNetCC36 easyNet("J", false);
  TExportCSWin cswin("J", false);
  TExportCayCom cayCom("J", false);
  // An empty layout name means no layout: here that is the EasyNet export, TOtherExport and a null
  // plug-in. Metzner gets its layout whether or not the standard layout is asked for. A Kappa
  // export gets the standard Kappa layout or the font setter.
  const struct {
    const TExportPlugin* plugin;
    bool useStdLayout;
    const char* layout;
  } cases[] = {
      {&metzner, true, "TTextlayoutMetznerAM1000"}, {&metzner, false, "TTextlayoutMetznerAM1000"},
      {&easyNet, true, ""},                        {&cswin, true, "TTextlayoutCswin"},
      {&cayCom, true, "TTextlayoutCayman"},
      {&k225, true, "TKappaDefaultTextlayout"}, {&k235, true, "TKappaDefaultTextlayout"},
      {&k240, true, "TKappaDefaultTextlayout"}, {&k225, false, "TKappaFontSetter"},
      {&k240, false, "TKappaFontSetter"},       {&other, true, ""},
      {&other, false, ""},                      {nullptr, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.plugin ? c.plugin->ClassName() : "none") +
                 (c.useStdLayout ? " std" : " own"));
    // The class name and the created object must agree in each case, with a null result standing
    // for the empty name.
    EXPECT_EQ(TextLayoutClassFor(c.plugin, c.useStdLayout), c.layout);
    TTextLayoutOptions options = test::SchemeDefaults();
    options.UseStdLayout = c.useStdLayout;
    std::unique_ptr<TTextLayoutFilter> layout = CreateTextLayoutFor(c.plugin, options, {});
    EXPECT_EQ(layout ? layout->ClassName() : std::string(), c.layout);
  }
}

TEST_F(RegisterTextLayoutsTest, TheLayoutGetsTheOptionsAndTheMachinesValues) {
  RegisterTextLayouts();
  // Appended after the Kappa layouts, so TOtherExport now finds a layout.
  RegisterFilter<TOtherTextlayout>();
  test::FontAssignments fonts;
  fonts.Add("*", {.fontIndex = 4, .charWidth = 250});
  TTextLayoutOptions options = test::SchemeDefaults();
  options.TextsPerEnd = 3;
  options.FirstDistance = 33;
  options.SepSides = "%I";
  // Encoder step 312, the flag that reaches ArtNoIsPos for WPCS exports, and the font assignments.
  const TTextLayoutMachine machine{312, true, fonts.Module()};

  TKappa240 kappa("J", false);
  TOtherExport other("J", false);
  const struct {
    const TExportPlugin* plugin;
    const char* layout;
    bool artNoIsPos;  // told to layouts of WPCS exports only
  } cases[] = {{&kappa, "TKappaDefaultTextlayout", false}, {&other, "TOtherTextlayout", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    std::unique_ptr<TTextLayoutFilter> created = CreateTextLayoutFor(c.plugin, options, machine);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->ClassName(), c.layout);
    auto& layout = dynamic_cast<TDefaultTextlayout&>(*created);
    // Before any wire is loaded, the layout holds exactly the scheme options it was given.
    EXPECT_EQ(layout.Options(), options);
    EXPECT_EQ(layout.ArtNoIsPos, c.artNoIsPos);
    // MinFreeLength is 20 for both layout families.
    EXPECT_EQ(layout.MinFreeLength, 20);
    TImportWire wire;
    // A wire without a font key takes the "*" assignment. Its font width uses the machine's step
    // 312, not the default step.
    layout.LoadFontSettings(wire);
    EXPECT_EQ(layout.Options().FontCodeName, "9x6");
    EXPECT_EQ(layout.Options().FontWidth, 16);  // 250 * 100 / (312 * 5)
  }
}

}  // namespace
}  // namespace hnx

/*
 * Tests the registration of export plugins into the global plugin list: their positions, formats,
 * descriptions and capability flags, and their creation by class name. The fixture copies the list
 * in SetUp and writes the copy back in TearDown, so the clearing and re-registering here leave
 * other tests untouched. Registration runs twice over a list that already holds one entry and must
 * still give eleven classes. The three Kappa machines take positions 0 to 2, the WPCS variants 3
 * to 5, the two CSWin-format classes 6 and 7, the workbook exporter 8, and the last two classes 9
 * and 10.
 */
#include "exporters/register_exporters.h"

#include <gtest/gtest.h>

#include "exporters/export_kappa.h"
#include "exporters/export_wpcs.h"
#include "model/importplugin.h"

namespace hnx {
namespace {

class RegisterExportersTest : public ::testing::Test {
 protected:
  // The plugin list is global state; the saved copy lets each test change it freely.
  void SetUp() override { saved_ = ExportPlugins(); }
  void TearDown() override { ExportPlugins() = saved_; }
  TExportPluginList saved_;
};

TEST_F(RegisterExportersTest, KappaMachinesInTheirPlaces) {
  ExportPlugins().Clear();
  RegisterExportPlugin<TKappa225>();  // left over from before: registration starts afresh
  // The count of 11 and TKappa225 at index 2, present only once, show that the earlier entry was
  // not kept in front and that the second call adds nothing.
  RegisterExportPlugins();
  RegisterExportPlugins();  // and does not repeat entries
  struct TExpected {
    const char* name;
    const char* description;
    uint8_t machineType;
  };
  // Machine types fall from 3 to 1 in list order.
  const TExpected expected[] = {{"TKappa240", "KappaWin 240 - Files", 3},
                                {"TKappa235", "KappaWin 235 - Files", 2},
                                {"TKappa225", "KappaWin 225 - Files", 1}};
  // The Kappa machines first, then the WPCS variants, CSWin and Cayman, the
  // Excel workbooks; EasyNet and Metzner follow them.
  ASSERT_EQ(ExportPlugins().Count(), 11);
  EXPECT_EQ(ExportPlugins().Item(8).Name, "TExportExcel");
  const struct {
    const char* name;
    const char* format;
    const char* description;
    bool fileNameOptions, slitHead;
  } cayman[] = {
      {"TExportCSWin", "application/cswin-ascii", "Cayman CSWin files for ASCII import", true, false},
      {"TExportCayCom", "application/cayman-com", "Cayman CWL file using COM interface", false, true},
  };
  // Both classes have machine type 8 but differ in file-name options and slit-head support.
  for (int i = 0; i < 2; ++i) {
    const TExportPluginClass& c = ExportPlugins().Item(6 + i);
    EXPECT_EQ(c.Name, cayman[i].name);
    EXPECT_EQ(c.GetFormat(), cayman[i].format);
    EXPECT_EQ(c.GetDescription(), cayman[i].description);
    const TExportCapabilities caps = c.Capabilities();
    EXPECT_EQ(caps.MachineType, 8) << c.Name;
    EXPECT_EQ(caps.AllowsFileNameOptions, cayman[i].fileNameOptions) << c.Name;
    EXPECT_EQ(caps.SupportsSlitHead, cayman[i].slitHead) << c.Name;
    EXPECT_FALSE(caps.UsesWirePattern || caps.SupportsListOverwrite || caps.SupportsWireOverwrite ||
                 caps.IsWpcsFormat || caps.SupportsUtf8)
        << c.Name;
    // Each registered name creates an instance that reports that same class name.
    EXPECT_EQ(PluginControl().CreateExportPlugin(c.Name, "J", false)->ClassName(), c.Name);
  }
  const TExpected wpcs[] = {{"TExportWPCSAlpha", "Komax WPCS files for Alpha with TopWin", 4},
                            {"TExportWPCSKappa", "Komax WPCS files for Kappa with TopWin", 4},
                            {"TExportWPCSCdp", "Komax WPCS files for CDP-Import", 0}};
  for (int i = 0; i < 3; ++i) {
    const TExportPluginClass& c = ExportPlugins().Item(3 + i);
    EXPECT_EQ(c.Name, wpcs[i].name);
    EXPECT_EQ(c.GetFormat(), "application/wpcs");
    EXPECT_EQ(c.GetDescription(), wpcs[i].description);
    const TExportCapabilities caps = c.Capabilities();
    EXPECT_EQ(caps.MachineType, wpcs[i].machineType) << c.Name;
    EXPECT_TRUE(caps.IsWpcsFormat) << c.Name;
    // Only the first two variants report UTF-8 support; the CDP variant lacks it and has machine
    // type 0.
    EXPECT_EQ(caps.SupportsUtf8, i < 2) << c.Name;
    EXPECT_FALSE(caps.UsesWirePattern || caps.AllowsFileNameOptions || caps.SupportsSlitHead ||
                 caps.SupportsListOverwrite || caps.SupportsWireOverwrite)
        << c.Name;
  }
  // The base class keeps its own description, distinct from those of the registered variants.
  EXPECT_EQ(TExportWPCS::ClassDescription(), "Komax WPCS files for TopWin");
  const struct {
    const char* name;
    const char* format;
    const char* description;
    uint8_t machineType;
  } later[] = {
      {"TExportEasyNetCC36", "application/xml_edk", "Easy-Net files for CrimpCenter36", 7},
      {"TExportMetznerAM1000", "application/metzner-ascii", "Metzner AM1000 files for CSV import", 9},
  };
  for (int i = 0; i < 2; ++i) {
    const TExportPluginClass& c = ExportPlugins().Item(9 + i);
    EXPECT_EQ(c.Name, later[i].name);
    EXPECT_EQ(c.GetFormat(), later[i].format);
    EXPECT_EQ(c.GetDescription(), later[i].description);
    const TExportCapabilities caps = c.Capabilities();
    EXPECT_EQ(caps.MachineType, later[i].machineType);
    // Every capability question answers no.
    EXPECT_FALSE(caps.UsesWirePattern || caps.AllowsFileNameOptions || caps.SupportsSlitHead ||
                 caps.SupportsListOverwrite || caps.SupportsWireOverwrite || caps.IsWpcsFormat ||
                 caps.SupportsUtf8)
        << c.Name;
    EXPECT_EQ(PluginControl().CreateExportPlugin(c.Name, "J", false)->ClassName(), c.Name);
  }
  // The Kappa machines set four capability flags and clear the other three.
  for (int i = 0; i < 3; ++i) {
    const TExportPluginClass& c = ExportPlugins().Item(i);
    EXPECT_EQ(c.Name, expected[i].name);
    EXPECT_EQ(c.GetFormat(), "application/kappawin");
    EXPECT_EQ(c.GetDescription(), expected[i].description);
    const TExportCapabilities caps = c.Capabilities();
    EXPECT_EQ(caps.MachineType, expected[i].machineType) << c.Name;
    EXPECT_TRUE(caps.UsesWirePattern && caps.AllowsFileNameOptions && caps.SupportsSlitHead &&
                caps.SupportsListOverwrite)
        << c.Name;
    EXPECT_FALSE(caps.SupportsWireOverwrite || caps.IsWpcsFormat || caps.SupportsUtf8) << c.Name;
  }

  // Created by class name in any letter case; the instance answers as its class.
  std::unique_ptr<TExportPlugin> plugin = PluginControl().CreateExportPlugin("tkappa235", "J", false);
  ASSERT_NE(plugin, nullptr);
  // ClassName gives the registered spelling, not the lowercase name used to create the plugin.
  EXPECT_EQ(plugin->ClassName(), "TKappa235");
  EXPECT_EQ(plugin->GetDescription(), "KappaWin 235 - Files");
  EXPECT_EQ(plugin->MachineType(), 2);
  // The 235 instance reports the slit on the rear.
  EXPECT_TRUE(dynamic_cast<TKappaExport&>(*plugin).SlitOnRear());
  EXPECT_EQ(TKappaExport::ClassDescription(), "KappaWin - Files");
  // The base class reports machine type 0; only the registered machines carry types 1 to 3.
  EXPECT_EQ(TKappaExport::ClassCapabilities().MachineType, 0);

  // Unregistering removes every entry, including those of the other exporter families.
  UnregisterExportPlugins();
  EXPECT_EQ(ExportPlugins().Count(), 0);
}

}  // namespace
}  // namespace hnx

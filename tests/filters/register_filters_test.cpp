/*
 * Checks what RegisterFilters puts into the global filter registry: the names of each filter kind
 * in registration order, creation by class name regardless of case, each class's description,
 * settings flag and export support, translated descriptions, and that parameter text survives a
 * round trip. SetUp empties the registry, registers once and selects English, and TearDown empties
 * it again, so the counts and orders seen here are exactly what one RegisterFilters call adds. The
 * export doubles differ only in capabilities and class name, which lets SupportsExport be checked
 * against each kind of machine.
 */
#include "filters/register_filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filters/filt_colors.h"
#include "filters/filt_columnvalues.h"
#include "filters/filt_combinecolumns.h"
#include "filters/filt_combinedmaterialname.h"
#include "filters/split_filters.h"
#include "exporters/export_kappa.h"
#include "foundation/hnx_resourcestrings.h"
#include "model/importplugin.h"

namespace hnx {
namespace {

// Export plug-ins standing for a WPCS machine and a Kappa machine.
template <class Derived>
class TExportDouble : public TExportPluginOf<Derived> {
 public:
  // Built with the same "job" and false arguments that the Kappa export gets in ClassLevelAnswers,
  // so the doubles differ from it only in their class.
  TExportDouble() : TExportPluginOf<Derived>("job", false) {}
  static std::string ClassFormat() { return "test/export"; }
  // The doubles never report an existing list or wire, and CreateList hands back a new empty list.
  std::unique_ptr<TImportList> CreateList() override { return std::make_unique<TImportList>(); }
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
};

// Only IsWpcsFormat is set; every other capability keeps its default.
class TWpcsDouble : public TExportDouble<TWpcsDouble> {
 public:
  static TExportCapabilities ClassCapabilities() {
    TExportCapabilities c;
    c.IsWpcsFormat = true;
    return c;
  }
};

// Stands for the WPCS export for Kappa machines by its class name.
class TExportWPCSKappa : public TExportDouble<TExportWPCSKappa> {
 public:
  // Shares TWpcsDouble's capabilities exactly, so any difference between the wpcs and wpcsKappa
  // columns comes from the class itself. For example, TFiltPostProcess accepts TWpcsDouble but
  // rejects this class.
  static TExportCapabilities ClassCapabilities() { return TWpcsDouble::ClassCapabilities(); }
};

// Any other machine, neither WPCS nor Kappa.
class TOtherDouble : public TExportDouble<TOtherDouble> {};

// Reads the names of one kind by index, so comparing the vectors checks both which filters are
// registered and their order.
std::vector<std::string> Names(const TFilterList& list, TFilterKind kind) {
  std::vector<std::string> names;
  for (int i = 0; i < list.KindCount(kind); ++i) names.push_back(list.KindItem(kind, i).Name);
  return names;
}

class RegisterFiltersTest : public testing::Test {
 protected:
  // Clearing before registering keeps one test's registrations out of the next. English is
  // selected because the expected descriptions below are English.
  void SetUp() override {
    Filters().Clear();
    RegisterFilters();
    SelectLanguage("en_EN");
  }
  void TearDown() override { Filters().Clear(); }
};

TEST_F(RegisterFiltersTest, RegistersByKindInOrder) {
  // Wire filters in the exact order they are registered; adding or moving a registration changes
  // this list.
  EXPECT_EQ(Names(Filters(), TFilterKind::Wire),
            (std::vector<std::string>{"TFiltKappaPSOpts", "TFiltCombinedMaterialName",
                                      "TFiltConnectorName", "TFiltConnectorNameX",
                                      "TFiltPostProcess", "TFiltPostProcessByLength",
                                      "TFiltCombineColumns"}));
  EXPECT_EQ(Names(Filters(), TFilterKind::WireList),
            (std::vector<std::string>{
                "TKappaPostProc", "TKappaPostProcFirst", "TKappaPostProcOnEmpty",
                "TKappaPostProcAfterEmpty", "TFilterWireSort", "TFilterWireSortConnector",
                "TFilterWireSortCrimpA", "TFilterWireSortCrimpB", "TFilterWireSortMaterial",
                "TFilterWireSortMaterialNo", "TFilterCrimpOptimizeWires", "TFilterWireSortBuendel",
                "TFiltListLabel"}));
  // Only these five split filters are registered. TSplitOnListMaximum, which they build on, is
  // left out, as the check below shows.
  EXPECT_EQ(Names(Filters(), TFilterKind::DetectSplit),
            (std::vector<std::string>{
                "TSplitOnArticleChange", "TSplitOnMaterialChange", "TSplitOnMaterialChangeAddName",
                "TSplitOnMaterialChangeAddProperties", "TSplitOnArticleChangeSetListname"}));
  // Created by the conversion set-up itself.
  for (const char* name : {"TSplitOnListMaximum", "TFiltColumnValues", "TFiltColors"})
    EXPECT_EQ(Filters().FindFilterClass(name), nullptr) << name;

  // Unregistering must remove every class RegisterFilters added, leaving nothing behind.
  UnregisterFilters();
  EXPECT_EQ(Filters().Count(), 0);
}

TEST_F(RegisterFiltersTest, CreatesByClassNameIgnoringCase) {
  // The all-lowercase name still finds the class registered as TSplitOnMaterialChangeAddName.
  auto filter = Filters().CreateFilter("tsplitonmaterialchangeaddname");
  ASSERT_NE(filter, nullptr);
  EXPECT_NE(dynamic_cast<TSplitOnMaterialChangeAddName*>(filter.get()), nullptr);
  EXPECT_NE(dynamic_cast<TSplitOnListMaximum*>(filter.get()), nullptr);  // takes the maximum
}

TEST_F(RegisterFiltersTest, ClassLevelAnswers) {
  // One row per registered class: its English description, whether it has settings, and its
  // SupportsExport answer for each of the four machines.
  struct {
    const char* name;
    const char* description;
    bool hasSettings;
    // SupportsExport for: a WPCS machine, the WPCS export for Kappa, a Kappa
    // machine, any other machine.
    bool wpcs, wpcsKappa, kappa, other;
  } cases[] = {
      {"TFiltKappaPSOpts", "Stripping in PS-mode", true, false, false, true, false},
      {"TFiltCombinedMaterialName", "Material = type + crossec. + color", true, true, true, true, true},
      {"TFiltConnectorName", "Determine connector names (universal)", false, true, true, true, true},
      {"TFiltConnectorNameX", "Determine connector name (-X1:1)", false, true, true, true, true},
      {"TFiltPostProcess", "Post-processing", true, true, false, true, true},
      {"TFiltPostProcessByLength", "Post-processing depending on length", true, true, false, true,
       true},
      {"TFiltCombineColumns", "Combine columns", true, true, true, true, true},
      {"TKappaPostProc", "Post processing at last wire", true, false, false, true, false},
      {"TKappaPostProcFirst", "Post processing at first wire", true, false, false, true, false},
      {"TKappaPostProcOnEmpty", "Post processing before empty line", true, false, false, true, false},
      {"TKappaPostProcAfterEmpty", "Post processing after empty line", true, false, false, true,
       false},
      {"TFilterWireSort", "Sort (universal)", false, true, true, true, true},
      {"TFilterWireSortConnector", "Sort by connector name", false, true, true, true, true},
      {"TFilterWireSortCrimpA", "Sort by crimp-contact side A", false, true, true, true, true},
      {"TFilterWireSortCrimpB", "Sort by crimp-contact side B", false, true, true, true, true},
      {"TFilterWireSortMaterial", "Sort by material qualities", false, true, true, true, true},
      {"TFilterWireSortMaterialNo", "Sort by material number", false, true, true, true, true},
      {"TFilterCrimpOptimizeWires", "Sort by crimp-contact (optimize for production)", false, true,
       true, true, true},
      {"TFilterWireSortBuendel", "Sort by batch", false, true, true, true, true},
      {"TFiltListLabel", "Use label as description for wire list", false, true, true, false, false},
      {"TSplitOnArticleChange", "On change of article number", false, true, true, true, true},
      {"TSplitOnMaterialChange", "At change of materialnumber (add numerical value)", false, true,
       true, true, true},
      {"TSplitOnMaterialChangeAddName", "At change of materialnumber (add material number)", false,
       true, true, true, true},
      {"TSplitOnMaterialChangeAddProperties",
       "At change of materialnumber (add wiretype,crosssection,color)", false, true, true, true,
       true},
      {"TSplitOnArticleChangeSetListname",
       "At change of article number (change listname to article number)", false, false, false,
       true, true},
  };
  // The table must cover every registered class, so registering a new filter without adding a row
  // here fails this test.
  ASSERT_EQ(static_cast<int>(std::size(cases)), Filters().Count());
  TWpcsDouble wpcs;
  TExportWPCSKappa wpcsKappa;
  // The Kappa column uses the real TKappa240 export rather than a double.
  TKappa240 kappa("job", false);
  TOtherDouble other;
  // Each failure message carries the class name, so a failing row can be identified.
  for (const auto& c : cases) {
    const TFilterClass* filterClass = Filters().FindFilterClass(c.name);
    ASSERT_NE(filterClass, nullptr) << c.name;
    EXPECT_EQ(filterClass->GetDescription(), c.description) << c.name;
    EXPECT_EQ(filterClass->HasSettings(), c.hasSettings) << c.name;
    EXPECT_EQ(filterClass->SupportsExport(&wpcs), c.wpcs) << c.name;
    EXPECT_EQ(filterClass->SupportsExport(&wpcsKappa), c.wpcsKappa) << c.name;
    EXPECT_EQ(filterClass->SupportsExport(&kappa), c.kappa) << c.name;
    EXPECT_EQ(filterClass->SupportsExport(&other), c.other) << c.name;
  }
  // The classes the conversion set-up creates itself are not in the registry, so their static
  // members are checked directly.
  EXPECT_EQ(TSplitOnListMaximum::GetDescription(), "On more than N wires");
  EXPECT_EQ(TFiltColumnValues::GetDescription(), "Substitution list");
  EXPECT_EQ(TFiltColors::GetDescription(), "Unify cable colors");
  EXPECT_TRUE(TFiltColumnValues::SupportsExport(&wpcs));
  EXPECT_TRUE(TFiltColors::SupportsExport(&wpcs));
  EXPECT_TRUE(TSplitOnListMaximum::SupportsExport(&wpcs));
}

TEST_F(RegisterFiltersTest, DescriptionsAreTranslated) {
  // Descriptions are read while each language is selected, so GetDescription gives the text of the
  // language current at the call. English is selected again before any check, so the later tests
  // still see English.
  SelectLanguage("de_DE");
  const std::string german = Filters().FindFilterClass("TSplitOnArticleChange")->GetDescription();
  const std::string colours = TFiltColors::GetDescription();
  const std::string sort = Filters().FindFilterClass("TFilterWireSortBuendel")->GetDescription();
  SelectLanguage("fr_FR");
  const std::string french = Filters().FindFilterClass("TKappaPostProcOnEmpty")->GetDescription();
  SelectLanguage("en_EN");
  EXPECT_EQ(german, "Bei Wechsel der Artikelnummer");
  EXPECT_EQ(colours, "Kabelfarben vereinheitlichen");
  EXPECT_EQ(sort, "Nach B\xFCndel sortieren");
  EXPECT_EQ(french, "Post-traitement avant une ligne vide");
}

// Every filter's settings survive their parameter text: the text a filter
// gives back reads into a fresh instance as the same text.
TEST_F(RegisterFiltersTest, ParameterTextRoundTrip) {
  // Input text uses "\n" and keys in any order. Output uses "\r\n", all keys in a fixed order and
  // defaults filled in. For example, TFiltCombinedMaterialName gets three keys and gives back
  // five, adding DefaultMaterial="standard" and keeping the doubled quote. Filters with nothing to
  // set, and every split filter, give back "" whatever text they get.
  struct {
    const char* name;
    std::string text;      // given to SetParameters
    std::string expected;  // GetParameters afterwards
  } cases[] = {
      {"TFiltCombinedMaterialName",
       "TrailingZeros=0\nDefaultWireType=\"FL\"\"RY\"\nSeparator=\"-\"",
       "DefaultMaterial=\"standard\"\r\nSeparator=\"-\"\r\nDecimalSeparator=\"\"\r\n"
       "DefaultWireType=\"FL\"\"RY\"\r\nTrailingZeros=0\r\n"},
      {"TFiltCombineColumns", "LABEL\r\n[\r\nARTICLENO\r\n]", "LABEL\r\n[\r\nARTICLENO\r\n]\r\n"},
      {"TFiltKappaPSOpts", "[psopts]\nDefHalfStrip=12",
       "[psopts]\r\nDefPartialStrip=40\r\nDefPartialGap=1\r\nDefHalfStrip=12\r\n"
       "DefMinUsageLimit=50\r\n"},
      {"TFiltConnectorName", "x", ""},
      {"TFiltConnectorNameX", "x", ""},
      {"TFiltPostProcess", "AnsLevel=2\nType=1",
       "Type=1\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\nDelayMS=0\r\nPulseMS=10\r\n"
       "SigLevel=0\r\nAnsLevel=2"},
      {"TFiltPostProcessByLength", "Type=1FPOSTPROCESS2Type=2\r\nSWITCHLEN=30",
       "Type=1\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\nDelayMS=0\r\nPulseMS=10\r\n"
       "SigLevel=0\r\nAnsLevel=0FPOSTPROCESS2Type=2\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\n"
       "RestMS=0\r\nDelayMS=0\r\nPulseMS=10\r\nSigLevel=0\r\nAnsLevel=0\r\nSWITCHLEN=30"},
      {"TKappaPostProc", "DelayMS=5", "Type=0\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\n"
       "DelayMS=5\r\nPulseMS=10\r\nSigLevel=0\r\nAnsLevel=0"},
      {"TKappaPostProcFirst", "DelayMS=5", "Type=0\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\n"
       "DelayMS=5\r\nPulseMS=10\r\nSigLevel=0\r\nAnsLevel=0"},
      {"TKappaPostProcOnEmpty", "DelayMS=5", "Type=0\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\nRestMS=0\r\n"
       "DelayMS=5\r\nPulseMS=10\r\nSigLevel=0\r\nAnsLevel=0"},
      {"TKappaPostProcAfterEmpty", "DelayMS=5", "Type=0\r\nDoStop=0\r\nDist=0\r\nWaitMS=0\r\n"
       "RestMS=0\r\nDelayMS=5\r\nPulseMS=10\r\nSigLevel=0\r\nAnsLevel=0"},
      {"TFilterWireSort", "x", ""},
      {"TFilterWireSortConnector", "x", ""},
      {"TFilterWireSortCrimpA", "x", ""},
      {"TFilterWireSortCrimpB", "x", ""},
      {"TFilterWireSortMaterial", "x", ""},
      {"TFilterWireSortMaterialNo", "x", ""},
      {"TFilterCrimpOptimizeWires", "MinCrimpsPerSide=2", "MinWiresPerGroup=0\r\nMinCrimpsPerSide=2\r\n"},
      {"TFilterWireSortBuendel", "x", ""},
      {"TFiltListLabel", "x", ""},
      {"TSplitOnArticleChange", "Maximum=3", ""},
      {"TSplitOnMaterialChange", "Maximum=3", ""},
      {"TSplitOnMaterialChangeAddName", "Maximum=3", ""},
      {"TSplitOnMaterialChangeAddProperties", "Maximum=3", ""},
      {"TSplitOnArticleChangeSetListname", "Maximum=3", ""},
  };
  // As above, every registered class needs a case here.
  ASSERT_EQ(static_cast<int>(std::size(cases)), Filters().Count());
  for (const auto& c : cases) {
    // A second instance fed the first instance's output must give the same text, so the expected
    // text is a fixed point of SetParameters followed by GetParameters.
    auto filter = Filters().CreateFilter(c.name);
    filter->SetParameters(c.text);
    EXPECT_EQ(filter->GetParameters(), c.expected) << c.name;
    auto copy = Filters().CreateFilter(c.name);
    copy->SetParameters(filter->GetParameters());
    EXPECT_EQ(copy->GetParameters(), c.expected) << c.name;
  }
  // The filters the set-up creates itself.
  TFiltColumnValues values;
  // Substitution pairs keep the order they were given in, and each pair ends with "\r\n".
  values.SetParameters("rot=RD\nblau=BU");
  EXPECT_EQ(values.GetParameters(), "rot=RD\r\nblau=BU\r\n");
  TFiltColors colors;
  colors.SetParameters("x");
  EXPECT_EQ(colors.GetParameters(), "");
  TSplitOnListMaximum maximum;
  maximum.SetParameters("x");
  EXPECT_EQ(maximum.GetParameters(), "");
}

}  // namespace
}  // namespace hnx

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
#include "foundation/hnx_resourcestrings.h"
#include "model/importplugin.h"

namespace hnx {
namespace {

// Export plug-ins standing for a WPCS machine and a Kappa machine.
template <class Derived>
class TExportDouble : public TExportPluginOf<Derived> {
 public:
  TExportDouble() : TExportPluginOf<Derived>("job", false) {}
  static std::string ClassFormat() { return "test/export"; }
  std::unique_ptr<TImportList> CreateList() override { return std::make_unique<TImportList>(); }
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
};

class TWpcsDouble : public TExportDouble<TWpcsDouble> {
 public:
  static TExportCapabilities ClassCapabilities() {
    TExportCapabilities c;
    c.IsWpcsFormat = true;
    return c;
  }
};

class TKappaDouble : public TExportDouble<TKappaDouble> {
 public:
  static TExportCapabilities ClassCapabilities() {
    TExportCapabilities c;
    c.MachineType = 3;
    return c;
  }
};

std::vector<std::string> Names(const TFilterList& list, TFilterKind kind) {
  std::vector<std::string> names;
  for (int i = 0; i < list.KindCount(kind); ++i) names.push_back(list.KindItem(kind, i).Name);
  return names;
}

class RegisterFiltersTest : public testing::Test {
 protected:
  void SetUp() override {
    Filters().Clear();
    RegisterFilters();
    SelectLanguage("en_EN");
  }
  void TearDown() override { Filters().Clear(); }
};

TEST_F(RegisterFiltersTest, RegistersByKindInOrder) {
  EXPECT_EQ(Names(Filters(), TFilterKind::Wire),
            (std::vector<std::string>{"TFiltCombinedMaterialName", "TFiltCombineColumns"}));
  EXPECT_EQ(Names(Filters(), TFilterKind::DetectSplit),
            (std::vector<std::string>{
                "TSplitOnArticleChange", "TSplitOnMaterialChange", "TSplitOnMaterialChangeAddName",
                "TSplitOnMaterialChangeAddProperties", "TSplitOnArticleChangeSetListname"}));
  // Created by the conversion set-up itself.
  for (const char* name : {"TSplitOnListMaximum", "TFiltColumnValues", "TFiltColors"})
    EXPECT_EQ(Filters().FindFilterClass(name), nullptr) << name;

  UnregisterFilters();
  EXPECT_EQ(Filters().Count(), 0);
}

TEST_F(RegisterFiltersTest, CreatesByClassNameIgnoringCase) {
  auto filter = Filters().CreateFilter("tsplitonmaterialchangeaddname");
  ASSERT_NE(filter, nullptr);
  EXPECT_NE(dynamic_cast<TSplitOnMaterialChangeAddName*>(filter.get()), nullptr);
  EXPECT_NE(dynamic_cast<TSplitOnListMaximum*>(filter.get()), nullptr);  // takes the maximum
}

TEST_F(RegisterFiltersTest, ClassLevelAnswers) {
  struct {
    const char* name;
    const char* description;
    bool hasSettings;
    bool forWpcs;
  } cases[] = {
      {"TFiltCombinedMaterialName", "Material = type + crossec. + color", true, true},
      {"TFiltCombineColumns", "Combine columns", true, true},
      {"TSplitOnArticleChange", "On change of article number", false, true},
      {"TSplitOnMaterialChange", "At change of materialnumber (add numerical value)", false, true},
      {"TSplitOnMaterialChangeAddName", "At change of materialnumber (add material number)", false,
       true},
      {"TSplitOnMaterialChangeAddProperties",
       "At change of materialnumber (add wiretype,crosssection,color)", false, true},
      {"TSplitOnArticleChangeSetListname",
       "At change of article number (change listname to article number)", false, false},
  };
  TWpcsDouble wpcs;
  TKappaDouble kappa;
  for (const auto& c : cases) {
    const TFilterClass* filterClass = Filters().FindFilterClass(c.name);
    ASSERT_NE(filterClass, nullptr) << c.name;
    EXPECT_EQ(filterClass->GetDescription(), c.description) << c.name;
    EXPECT_EQ(filterClass->HasSettings(), c.hasSettings) << c.name;
    EXPECT_EQ(filterClass->SupportsExport(&wpcs), c.forWpcs) << c.name;
    EXPECT_TRUE(filterClass->SupportsExport(&kappa)) << c.name;
  }
  EXPECT_EQ(TSplitOnListMaximum::GetDescription(), "On more than N wires");
  EXPECT_EQ(TFiltColumnValues::GetDescription(), "Substitution list");
  EXPECT_EQ(TFiltColors::GetDescription(), "Unify cable colors");
  EXPECT_TRUE(TFiltColumnValues::SupportsExport(&wpcs));
  EXPECT_TRUE(TFiltColors::SupportsExport(&wpcs));
  EXPECT_TRUE(TSplitOnListMaximum::SupportsExport(&wpcs));
}

TEST_F(RegisterFiltersTest, DescriptionsAreTranslated) {
  SelectLanguage("de_DE");
  const std::string german = Filters().FindFilterClass("TSplitOnArticleChange")->GetDescription();
  const std::string colours = TFiltColors::GetDescription();
  SelectLanguage("en_EN");
  EXPECT_EQ(german, "Bei Wechsel der Artikelnummer");
  EXPECT_EQ(colours, "Kabelfarben vereinheitlichen");
}

// Every filter's settings survive their parameter text: the text a filter
// gives back reads into a fresh instance as the same text.
TEST_F(RegisterFiltersTest, ParameterTextRoundTrip) {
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
      {"TSplitOnArticleChange", "Maximum=3", ""},
      {"TSplitOnMaterialChange", "Maximum=3", ""},
      {"TSplitOnMaterialChangeAddName", "Maximum=3", ""},
      {"TSplitOnMaterialChangeAddProperties", "Maximum=3", ""},
      {"TSplitOnArticleChangeSetListname", "Maximum=3", ""},
  };
  ASSERT_EQ(static_cast<int>(std::size(cases)), Filters().Count());
  for (const auto& c : cases) {
    auto filter = Filters().CreateFilter(c.name);
    filter->SetParameters(c.text);
    EXPECT_EQ(filter->GetParameters(), c.expected) << c.name;
    auto copy = Filters().CreateFilter(c.name);
    copy->SetParameters(filter->GetParameters());
    EXPECT_EQ(copy->GetParameters(), c.expected) << c.name;
  }
  // The filters the set-up creates itself.
  TFiltColumnValues values;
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

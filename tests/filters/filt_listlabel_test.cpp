/*
 * Tests the filter that sets a list's description from its first wire, taking the label, or the
 * article number when the label is empty. The filter applies only to lists bound to an export
 * plug-in that reports a WPCS format. TExportDouble is the smallest plug-in that can report this:
 * Capabilities returns the flag given to its constructor, and CreateList binds each new list to
 * the plug-in through ExportPlugin.
 */
#include "filters/filt_listlabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/importwrapper.h"

namespace hnx {
namespace {

// An export plug-in that writes a WPCS format, or not.
class TExportDouble : public TExportPluginOf<TExportDouble> {
 public:
  explicit TExportDouble(bool wpcs) : TExportPluginOf<TExportDouble>("job", false), wpcs_(wpcs) {}
  static std::string ClassFormat() { return "test/export"; }
  // Only IsWpcsFormat is set, so this flag is the one capability the filter can read from the
  // plug-in.
  TExportCapabilities Capabilities() const override {
    TExportCapabilities c;
    c.IsWpcsFormat = wpcs_;
    return c;
  }
  std::unique_ptr<TImportList> CreateList() override {
    auto list = std::make_unique<TImportList>();
    // The list keeps a plain pointer back to the plug-in, so the plug-in must outlive every list
    // it creates. In the tests it is declared before its lists.
    list->ExportPlugin = this;
    return list;
  }
  // Reports that no list and no wire are stored under any name.
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }

 private:
  bool wpcs_;
};

TEST(ListLabel, DescriptionFromTheFirstWire) {
  const struct {
    const char* title;
    std::vector<std::pair<std::string, std::string>> wires;  // label, article
    const char* desc;
  } cases[] = {
      {"label of the first wire", {{"L1", "A1"}, {"L2", "A2"}}, "L1"},
      {"article when the label is empty", {{"", "A1"}, {"L2", "A2"}}, "A1"},
      {"both empty: unchanged", {{"", ""}, {"L2", "A2"}}, "before"},
      {"no wires: unchanged", {}, "before"},
  };
  // One WPCS plug-in serves all cases, and each case gets a fresh list whose description starts as
  // "before".
  TExportDouble wpcs(true);
  for (const auto& c : cases) {
    auto list = wpcs.CreateList();
    list->SetDesc("before");
    for (const auto& [label, article] : c.wires) {
      auto wire = std::make_unique<TImportWire>();
      wire->SetLabel(label);
      wire->SetArticleNo(article);
      list->AddWire(std::move(wire));
    }
    // Execute returns true even when it leaves the description unchanged, whether both of the
    // first wire's values are empty or there are no wires.
    EXPECT_TRUE(TFiltListLabel().Execute(*list)) << c.title;
    EXPECT_EQ(list->Desc(), c.desc) << c.title;
  }
}

TEST(ListLabel, OnlyForWpcsLists) {
  TExportDouble kappa(false);
  TExportDouble wpcs(true);
  // SupportsExport is decided by the plug-in's capabilities alone, with no list involved.
  EXPECT_TRUE(TFiltListLabel::SupportsExport(&wpcs));
  EXPECT_FALSE(TFiltListLabel::SupportsExport(&kappa));

  auto other = kappa.CreateList();
  TImportList unbound;
  // The list from a non-WPCS plug-in and a list with no plug-in at all are both refused. Execute
  // returns false and keeps "before" despite the label "L1".
  for (TImportList* list : {other.get(), &unbound}) {
    list->SetDesc("before");
    auto wire = std::make_unique<TImportWire>();
    wire->SetLabel("L1");
    list->AddWire(std::move(wire));
    EXPECT_FALSE(TFiltListLabel().Execute(*list));
    EXPECT_EQ(list->Desc(), "before");
  }
}

}  // namespace
}  // namespace hnx

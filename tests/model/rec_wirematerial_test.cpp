/*
 * Checks how the wire material list and the wire terminal list are filled from import wires: which
 * entry wins for a repeated key, that lookups are case-sensitive, how a colour string splits into
 * three colour slots, and how decimal-comma numbers are read. The helper Wire builds one fresh
 * import wire per call, with defaults for cross section and diameter.
 */
#include "model/rec_wirematerial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/importwrapper.h"
#include "model/rec_wireterminal.h"

namespace hnx {
namespace {

// Cross section and diameter are passed as text with a decimal comma; the defaults read back as
// 0.5 and 1.7.
std::unique_ptr<TImportWire> Wire(const char* material, const char* colour,
                                  const char* crossSection = "0,5", const char* diameter = "1,7") {
  auto wire = std::make_unique<TImportWire>();
  wire->SetMaterialNumber(material);
  wire->SetColor(colour);
  wire->SetAsString("CROSSSECTION", crossSection);
  wire->SetAsString("DIAMETER", diameter);
  return wire;
}

TEST(TRecWireMaterialList, FilledFromWires) {
  TRecWireMaterialList list;
  list.AddFromWire(*Wire("abc", "ROT/BLAU/GELB"));
  list.AddFromWire(*Wire("ABC", "SW"));
  list.AddFromWire(*Wire("abc", "GN", "2,5", "3"));  // known key: not updated
  ASSERT_EQ(list.Count(), 2);

  const TRecWireMaterial* first = list.Find("abc");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, list.Items(0));
  // ROT/BLAU/GELB splits at each slash and fills the three colour slots in order.
  EXPECT_EQ(first->GetColor(0), clRed);
  EXPECT_EQ(first->GetColor(1), clBlue);
  EXPECT_EQ(first->GetColor(2), clYellow);
  EXPECT_DOUBLE_EQ(first->CrossSection, 0.5);
  EXPECT_DOUBLE_EQ(first->Diameter, 1.7);

  const TRecWireMaterial* second = list.Find("ABC");  // names are case-sensitive
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetColor(0), clBlack);
  // A single colour leaves the second and third slots at clNone.
  EXPECT_EQ(second->GetColor(1), clNone);
  EXPECT_EQ(second->GetColor(2), clNone);
  EXPECT_EQ(list.Find("Abc"), nullptr);
  EXPECT_EQ(TRecWireMaterial::ColorCount(), 3);
  EXPECT_THROW(first->GetColor(3), std::out_of_range);
}

TEST(TRecWireMaterialList, AddMaterialKeepsEveryValueAndTheFirstOfAName) {
  TRecWireMaterialList list;
  EXPECT_EQ(list.AddMaterial("M", clRed, clGreen, clNone, 0.35, 1.2), 0);
  EXPECT_EQ(list.AddMaterial("M", clBlue, clNone, clNone, 1, 2), 1);  // duplicates are kept
  EXPECT_EQ(list.Find("M"), list.Items(0));
  EXPECT_EQ(list.Items(1)->GetColor(0), clBlue);
  list.Items(0)->SetColor(2, clWhite);
  EXPECT_EQ(list.Find("M")->GetColor(2), clWhite);
  EXPECT_EQ(list.Items(0)->Name(), "M");
}

TEST(TRecWireTerminalList, KeysPerSide) {
  TRecWireTerminalList list;
  auto wire = std::make_unique<TImportWire>();
  wire->SetContactRight("K1");
  wire->SetContactLeft("K1");
  list.AddFromWire(*wire);
  list.AddFromWire(*wire);  // known keys are not added again
  wire->SetContactRight("");
  wire->SetContactLeft("k2");
  list.AddFromWire(*wire);
  ASSERT_EQ(list.Count(), 3);
  // Each wire adds its right contact key before its left one, each with a side suffix; the empty
  // right contact of the third wire adds nothing.
  EXPECT_EQ(list.Items(0)->Key(), "K1-R");
  EXPECT_EQ(list.Items(1)->Key(), "K1-L");
  EXPECT_EQ(list.Items(2)->Key(), "k2-L");
  EXPECT_NE(list.Find("K1-L"), nullptr);
  EXPECT_EQ(list.Find("K2-L"), nullptr);  // case-sensitive
  // A key longer than 255 characters is cut to 255 when the entry is added.
  EXPECT_EQ(list.Add(std::make_unique<TRecWireTerminal>(std::string(300, 'x'))), 3);
  EXPECT_EQ(list.Items(3)->Key().size(), 255u);
}

}  // namespace
}  // namespace hnx

/*
 * Tests the Cayman wire-list importer against a scripted fake server. Each test fills
 * script_.wires, and where needed sets per-function return codes in script_.codes or a function to
 * throw in script_.throwOn. It then builds TImportCaymanCWL on a path, calls EnsureOpen, and reads
 * rows by setting CurrentRow and asking GetValue or GetRowValues. Row 0 gives the eighteen column
 * captions and each later row gives one wire. The fake records every server call in script_.calls,
 * so tests can check their order and count.
 */
#include "importers/import_caymancwl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hnx_format.h"
#include "foundation/log_test_support.h"
#include "importers/cayman_fake.h"
#include "importers/register_importers.h"

namespace hnx {
namespace {

class CaymanCwlImportTest : public test::GlobalLogTest {
 protected:
  // The global format is saved before it is changed, so TearDown can put it back and later tests
  // do not inherit the '.' separator.
  void SetUp() override {
    test::GlobalLogTest::SetUp();
    savedFormat_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
  }
  void TearDown() override {
    FormatSettings() = savedFormat_;
    test::GlobalLogTest::TearDown();
  }

  // Builds an operation of type 2, the kind the importer reads as a text area. The worked values
  // above the first test show how side, count and font choose its column.
  static test::TFakeCaymanOp Area(int16_t side, const std::string& text, double start, double step,
                                  int32_t count, int16_t font) {
    test::TFakeCaymanOp op;
    op.type = 2;
    op.area.Side = side;
    op.area.Text = text;
    op.area.Start = start;
    op.area.Step = step;
    op.area.Count = count;
    op.area.FontNumber = font;
    return op;
  }
  // Builds an operation of type 0, the kind the importer reads as a strip element. Side 1 is right
  // and side 0 is left; only layers 1 and 2 have columns.
  static test::TFakeCaymanOp Element(int16_t side, int16_t layer, double strip, double pullOff) {
    test::TFakeCaymanOp op;
    op.type = 0;
    op.side = side;
    op.layer = layer;
    op.strip = strip;
    op.pullOff = pullOff;
    return op;
  }

  // Sets CurrentRow directly, without First or Next, so any row can be read, including row 0,
  // which holds the captions.
  std::vector<std::string> Row(TImportCaymanCWL& import, int row) {
    import.CurrentRow = row;
    std::vector<std::string> values;
    import.GetRowValues(values);
    return values;
  }

  // Searches every log body captured by GlobalLogTest for the text as a substring.
  bool Logged(const std::string& text) const {
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }

  TFormatSettings savedFormat_;
  test::TCaymanScript script_;
  // script_ is declared first, so it is already built when installed_ is constructed from it.
  test::TFakeCaymanInstalled installed_{script_};
};

// The values derived by hand:
//  K1: 1234.5 with "0.##"; the first right text area of count 1 goes to
//   column 3 with its start, the second one is ignored (column 3 is taken);
//   the left text to 5 with its start 25.25; a right area of count 3 is the
//   continuous text (7) with its step; the font of the first area (5) is the
//   font size. Strips: right layer 1 -> 10/11, left layer 1 -> 12/13, right
//   layer 2 -> 14/15; a layer-3 element and an operation of another type are
//   skipped; left layer 2 stays empty.
//  Wire 2: name and length fail (CAY_NOT_EXISTING): empty name, length -1;
//   no operations.
TEST_F(CaymanCwlImportTest, AListReadThroughTheServerGivesTheEighteenColumns) {
  test::TFakeCaymanWire k1;
  k1.name = "K1";
  k1.length = 1234.5;
  k1.material = "FLRY_0,35";
  // The order matters: R1 comes before R2, so R1 claims column 3 and R2 finds it taken.
  k1.ops = {Area(1, "R1", 20, 40, 1, 5),  Area(1, "R2", 80, 40, 1, 6), Element(1, 1, 5, 2),
            Area(0, "L", 25.25, 40, 1, 7), Area(1, "C", 100, 51, 3, 7), Element(0, 1, 6, 0),
            Element(0, 3, 9, 9),          Element(1, 2, 3.5, 1)};
  test::TFakeCaymanOp other;
  other.type = 5;
  k1.ops.push_back(other);
  // The second wire has only a material; its name and length are made to fail below.
  test::TFakeCaymanWire w2;
  w2.material = "M";
  script_.wires = {k1, w2};

  // The table name is the file name without folder and extension: "/some/where/Liste.CWL" gives
  // "Liste".
  TImportCaymanCWL import("/some/where/Liste.CWL");
  ASSERT_TRUE(import.EnsureOpen());
  EXPECT_EQ(import.TableNames, std::vector<std::string>{"Liste"});
  EXPECT_EQ(import.DataRowCount, 2);
  // EnsureOpen leaves the importer on the first wire, row 1.
  EXPECT_EQ(import.CurrentRow, 1);
  const std::vector<std::string> captions = {
      "Name", "Length", "Raw material", "Text side 1 (right)", "Textpos. right",
      "Text side 2 (left)", "Textpos. left", "Text continuous", "Text distance continuous",
      "Fontsize", "Stripping 2 right", "Pull off 2 right", "Stripping 2 left", "Pull off 2 left",
      "Stripping 3 right", "Pull off 3 right", "Stripping 3 left", "Pull off 3 left"};
  EXPECT_EQ(import.ColumnNames, captions);
  EXPECT_EQ(Row(import, 0), captions);
  EXPECT_EQ(Row(import, 1),
            (std::vector<std::string>{"K1", "1234.5", "FLRY_0,35", "R1", "20", "L", "25.25", "C",
                                      "51", "5", "5", "2", "6", "0", "3.5", "1", "", ""}));
  // Index 18 is one past the last column (0 to 17), so it reads as empty.
  EXPECT_EQ(import.GetValue(18), "");

  // The codes are queued after EnsureOpen but still apply, because wire 2's values are first
  // fetched when row 2 is asked for. Code 5 is logged as CAY_NOT_EXISTING in the open test below;
  // here it leaves the name empty and the length -1.
  script_.codes["sWireIndGetName"].push_back(5);
  script_.codes["sWireIndGetLength"].push_back(5);
  EXPECT_EQ(Row(import, 2), (std::vector<std::string>{"", "-1", "M", "", "", "", "", "", "", "", "",
                                                      "", "", "", "", "", "", ""}));
  // The version query is the first server call, and the list is opened next with the full path as
  // given.
  EXPECT_EQ(script_.calls.front(), "sGeneGetVersionNumber()");
  EXPECT_EQ(script_.calls[1], "sListOpenWirelist(\"/some/where/Liste.CWL\")");
}

// Every value of a wire is fetched at its first GetValue, so later reads of the same row add no
// server calls. Column 2 is empty because no material was set.
TEST_F(CaymanCwlImportTest, ValuesAreReadOncePerWire) {
  test::TFakeCaymanWire wire;
  wire.name = "W";
  wire.length = 10;
  script_.wires = {wire};
  TImportCaymanCWL import("a.cwl");
  ASSERT_TRUE(import.EnsureOpen());
  import.CurrentRow = 1;
  EXPECT_EQ(import.GetValue(0), "W");
  const size_t calls = script_.calls.size();
  EXPECT_EQ(import.GetValue(1), "10");
  EXPECT_EQ(import.GetValue(2), "");
  EXPECT_EQ(script_.calls.size(), calls);
}

TEST_F(CaymanCwlImportTest, AServerFailingMidWireLeavesTheRestEmpty) {
  test::TFakeCaymanWire wire;
  wire.name = "W";
  wire.length = 10;
  wire.material = "M";
  script_.wires = {wire, wire};
  TImportCaymanCWL import("a.cwl");
  ASSERT_TRUE(import.EnsureOpen());
  // The fake throws on the length query. The name fetched before it is kept, every later column of
  // that wire stays empty, and the failure is logged with the wire's number.
  script_.throwOn = "sWireIndGetLength";
  EXPECT_EQ(Row(import, 1), (std::vector<std::string>{"W", "", "", "", "", "", "", "", "", "", "",
                                                      "", "", "", "", "", "", ""}));
  EXPECT_TRUE(Logged("Kabel 1 nicht gelesen: fake failure in sWireIndGetLength"));
  // The second wire still reports its material, so one failed wire does not end the list.
  EXPECT_EQ(Row(import, 2)[2], "M");
}

TEST_F(CaymanCwlImportTest, DecimalSeparatorOfTheProgramSettings) {
  FormatSettings().DecimalSeparator = ',';
  test::TFakeCaymanWire wire;
  wire.length = 0.125;  // 0.13 by two decimals, halves away from zero
  wire.ops = {Element(1, 1, 4.5, 0.0)};
  script_.wires = {wire};
  TImportCaymanCWL import("a.cwl");
  ASSERT_TRUE(import.EnsureOpen());
  import.CurrentRow = 1;
  EXPECT_EQ(import.GetValue(1), "0,13");
  // Strips use the same format: 4.5 gives "4,5" and 0.0 gives "0", with no trailing decimals.
  EXPECT_EQ(import.GetValue(10), "4,5");
  EXPECT_EQ(import.GetValue(11), "0");
}

TEST_F(CaymanCwlImportTest, AListCaymanCannotOpenGivesNoTable) {
  script_.codes["sListOpenWirelist"].push_back(5);
  TImportCaymanCWL import("missing.cwl");
  EXPECT_FALSE(import.EnsureOpen());
  EXPECT_TRUE(import.TableNames.empty());
  EXPECT_TRUE(import.ColumnNames.empty());
  // After a failed open the importer asks for no wire count, so the open call is the last one
  // recorded.
  EXPECT_EQ(script_.calls.back(), "sListOpenWirelist(\"missing.cwl\")");  // no count asked
  EXPECT_TRUE(Logged("Cayman: sListOpenWirelist missing.cwl --> CAY_NOT_EXISTING"));
}

TEST_F(CaymanCwlImportTest, WithoutAServerTheFileIsNotOpenedAndTheReasonIsShown) {
  // With no server source, EnsureOpen fails with error 20901. The importer then has no table, and
  // GetValue returns empty instead of failing.
  SetCaymanServerSource(nullptr);
  TImportCaymanCWL import("list.cwl");
  EXPECT_FALSE(import.EnsureOpen());
  EXPECT_EQ(import.LastErrorNumber(), 20901);
  EXPECT_NE(import.LastErrorText().find("no Cayman server is available on this platform"),
            std::string::npos);
  EXPECT_TRUE(import.TableNames.empty());
  EXPECT_EQ(import.GetValue(0), "");
  EXPECT_TRUE(Logged("TRecCaymanExtend.LoadWirelist: No connection to Cayman COM"));
}

TEST_F(CaymanCwlImportTest, HeaderRowAndTable) {
  script_.wires.resize(3);
  TImportCaymanCWL import("x.cwl");
  ASSERT_TRUE(import.EnsureOpen());
  import.SetActiveTable("x");
  EXPECT_EQ(import.ActiveTable, "x");
  EXPECT_EQ(import.HeaderRow, -1);
  import.SetHeaderRow(0);
  EXPECT_EQ(import.HeaderRow, 0);
  EXPECT_EQ(import.DataRowCount, 3);
  import.SetHeaderRow(-7);
  EXPECT_EQ(import.HeaderRow, -1);
  EXPECT_EQ(import.DataRowCount, 3);
}

TEST(CaymanCwlImport, ClassAnswers) {
  // CanImport decides by the last extension alone, in any case, and ignores the empty head.
  // "a.cwl.txt" and a bare "cwl" are refused.
  for (const char* name : {"a.cwl", "B.CWL", "c.Cwl"}) EXPECT_TRUE(TImportCaymanCWL::CanImport("", name)) << name;
  for (const char* name : {"a.cwl.txt", "cwl", "a.csv"})
    EXPECT_FALSE(TImportCaymanCWL::CanImport("", name)) << name;
  EXPECT_TRUE(TImportCaymanCWL::SupportsExtension(".cwl"));
  EXPECT_TRUE(TImportCaymanCWL::SupportsExtension(".CwL"));
  EXPECT_FALSE(TImportCaymanCWL::SupportsExtension(".csv"));
  EXPECT_EQ(TImportCaymanCWL("a.cwl").GetFormat(), "application/cayman-com");
  // Sixth in the registry.
  const TImportPluginList saved = ImportPlugins();
  RegisterImportPlugins();
  ASSERT_GE(ImportPlugins().Count(), 6);
  EXPECT_EQ(ImportPlugins().Item(5).Name, "TImportCaymanCWL");
  ImportPlugins() = saved;
}

}  // namespace
}  // namespace hnx

/*
 * Tests the Alpha article reader and the WPCS reader that shares its format. Files of bracketed
 * sections and key=value lines become wire rows, and each field is read back through the generic
 * TImportPlugin row and column interface. Further tests cover the reader's edge cases, the
 * group-path helper, choosing a plug-in by file name and content, and round trips through three
 * WPCS exporters. The fixture fixes the global decimal separator to a point, restores it
 * afterwards, and gathers log bodies so tests can check messages.
 */
#include "importers/import_alpha.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exporters/export_wpcs.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"
#include "foundation/log_test_support.h"
#include "importers/register_importers.h"
#include "test_support.h"

namespace hnx {
namespace {

// The fixture derives from GlobalLogTest, whose Bodies() gives every log text written since the
// test began.
class AlphaImportTest : public test::GlobalLogTest {
 protected:
  void SetUp() override {
    GlobalLogTest::SetUp();
    // The global settings are saved before they change. TearDown restores them before the log
    // fixture tears down, so later tests see the original separator.
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
  }
  void TearDown() override {
    FormatSettings() = saved_;
    GlobalLogTest::TearDown();
  }

  // The plug-in over a file, opened and on its first row.
  template <class T>
  std::unique_ptr<T> Read(const std::string& file) {
    auto plugin = std::make_unique<T>(file);
    // EXPECT rather than ASSERT, so a file with a wrong table count still gets its first table
    // selected and can be checked further.
    EXPECT_EQ(plugin->GetTableCount(), 1);
    plugin->SetActiveTable(plugin->GetTableName(0));
    return plugin;
  }
  template <class T>
  std::unique_ptr<T> ReadText(const std::string& name, const std::string& text) {
    test::WriteFile(files_ / name, text);
    return Read<T>(files_ / name);
  }

  // The value of a field in a row, as the conversion reads it.
  static std::string Value(TImportPlugin& plugin, int row, const std::string& field) {
    // Value moves to row 0 with First and then steps forward row times, so each call starts over
    // and works in any order. A missing column returns a marker text, which fails the comparison
    // with a readable message.
    plugin.First();
    for (int i = 0; i < row; ++i) plugin.Next();
    for (int c = 0; c < plugin.GetColumnCount(); ++c)
      if (plugin.GetColumnName(c) == field) return plugin.GetValue(c);
    return "<no column " + field + ">";
  }
  bool Logged(const std::string& text) const {
    // Searches for a substring in every body, so a message written by any earlier step of the same
    // test also counts.
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }

  test::TempDir files_;
  TFormatSettings saved_;
};

// The Alpha article file written by hand (tests/data/alpha/Article.IDC).
TEST_F(AlphaImportTest, AlphaFileReadsIntoTheExpectedWires) {
  // Read has already checked that there is one table and selected it.
  auto alpha = Read<TAlphaImport>(test::DataPath("alpha/Article.IDC"));
  // Three wire rows from two articles; DataRowCount counts wires, not articles.
  ASSERT_EQ(alpha->DataRowCount, 3);
  ASSERT_EQ(alpha->Articles().size(), 2u);
  EXPECT_EQ(alpha->Articles()[0]->Desc(), "- Import Article.IDC -");
  struct TCase {
    int row;
    const char* field;
    const char* value;
  } cases[] = {
      // Article K100 in its group path: the groups reversed, from index 1.
      {0, "ARTICLENO", "PROJEKT\\KUNDE\\K100"},
      {0, "POSITIONNO", "1"},
      {0, "MATERIALARTIKELNO", "FLRY-0.35-SW"},
      {0, "CUTLENGTH", "250"},
      {0, "PRTFONTSETS", "5x5"},
      {0, "FRONTSTRIP", "6.5"},
      {0, "REARSTRIP", "8"},
      {0, "FRONTHALFSTRIP", "3"},
      {0, "REARHALFSTRIP", "4"},
      {0, "CONTACTRIGHT", "AMP 1"},
      {0, "CONTACTLEFT", "KOSTAL 2"},
      {0, "LABEL", "Kabel \"1\""},
      {0, "MULTIPLIER", "3"},
      // A comma inside the quotes belongs to the text.
      {0, "TEXTSIDE1", "AB,C"},
      {0, "DISTSIDE1", "25"},
      {0, "INVSIDE1", "True"},
      {0, "TEXTCONTINOUS", "MITTE"},
      {0, "DISTCONTINOUS", "100"},  // no distance: 100 for the endless text
      {0, "TEXTSIDE2", "X\"Y"},
      {0, "DISTSIDE2", "30"},
      {0, "INVSIDE2", "False"},
      // A length with a fraction is read as 1; layer 3 of the front end from
      // StrippingBegin (after the sheath values), layer 7 is none.
      {1, "CUTLENGTH", "1"},
      {1, "FRONTOUTERSTRIP", "12"},
      {1, "FRONTOUTERPULLOFF", "6"},
      {1, "REAROUTERSTRIP", "25"},
      {1, "REAROUTERPULLOFF", "12"},
      {1, "MULTIPLIER", "1"},
      {1, "FRONTSTRIPSLIT", "SOWEIT SAN MER NET"},  // no value to read back
      // An unknown section continues the wire before it.
      {2, "ARTICLENO", "K200"},
      {2, "POSITIONNO", "7"},
      {2, "PRTFONTSETS", "F9"},
  };
  // Each check goes through Value, which starts from the first row again.
  for (const TCase& c : cases)
    EXPECT_EQ(Value(*alpha, c.row, c.field), c.value) << c.row << " " << c.field;
  // First then one Next puts the cursor on row 1, whose StrippingSlit value sets the front strip
  // type, while the rear stays without one.
  alpha->First();
  alpha->Next();
  ASSERT_NE(alpha->CurrentWire(), nullptr);
  EXPECT_EQ(alpha->CurrentWire()->FrontStripType, stSlit);
  EXPECT_EQ(alpha->CurrentWire()->RearStripType, stNone);
  EXPECT_TRUE(Logged("Unbekannter Sektionstyp: PRINTERDATA"));
  EXPECT_TRUE(Logged("WireLength \"250.5\" ist keine ganze Zahl"));
  // Two more steps move past row 2, the last wire, so Eof is reached.
  alpha->Next();
  alpha->Next();
  EXPECT_TRUE(alpha->Eof());
}

// Every case writes the same file name "case.idc" and overwrites the one before. The two log
// checks at the end cover all cases together, so they do not say which case wrote each message.
TEST_F(AlphaImportTest, ReaderRules) {
  struct TCase {
    const char* name;
    std::string text;
    std::function<void(TAlphaImport&)> check;
  } cases[] = {
      {"the first key of an article is read", "[ARTICLEDATA]\nArticleKey=ONLY\n[LEADSETDATA12]\nWireLength=250\n",
       [](TAlphaImport& a) {
         // With a single ArticleKey the key is both the list name and the article number; the
         // number after LEADSETDATA becomes POSITIONNO.
         EXPECT_EQ(a.Articles().at(0)->ListName(), "ONLY");
         EXPECT_EQ(Value(a, 0, "ARTICLENO"), "ONLY");
         EXPECT_EQ(Value(a, 0, "POSITIONNO"), "12");
         EXPECT_EQ(Value(a, 0, "CUTLENGTH"), "250");
       }},
      {"keys before any section and lines without = change nothing",
       "WireLength=5\nno equals sign\n[ARTICLEDATA]\nArticleKey=A\n[LEADSETDATA1]\nWireLength=9\n",
       [](TAlphaImport& a) {
         // Only the lead set inside the article makes a row, so the count is 1 and the length is
         // the later 9, not the stray 5.
         EXPECT_EQ(a.DataRowCount, 1);
         EXPECT_EQ(Value(a, 0, "CUTLENGTH"), "9");
       }},
      {"a lead set before any article has no wire", "[LEADSETDATA1]\nWireLength=9\n",
       [](TAlphaImport& a) { EXPECT_EQ(a.DataRowCount, 0); }},
      {"articles without wires", "[ARTICLEDATA]\nArticleKey=A\n[ARTICLEDATA]\nArticleKey=B\n",
       [](TAlphaImport& a) {
         EXPECT_EQ(a.Articles().size(), 2u);
         EXPECT_EQ(a.DataRowCount, 0);
         EXPECT_TRUE(a.Eof());
       }},
      {"pairs without a comma and unknown keys are ignored",
       "[ARTICLEDATA]\nArticleKey=A\n[LEADSETDATA1]\nWireLength=9\nStrippingLength=7\nColour=red\n",
       [](TAlphaImport& a) { EXPECT_EQ(Value(a, 0, "FRONTSTRIP"), "0"); }},
      {"keys in any letter case, lines of CR only", "[articledata]\rARTICLEKEY=a\r[LeadSetData3]\rwirelength=7\r",
       [](TAlphaImport& a) {
         // Only CR separates the lines here. The key's lowercase value "a" comes back upper case.
         EXPECT_EQ(Value(a, 0, "ARTICLENO"), "A");
         EXPECT_EQ(Value(a, 0, "CUTLENGTH"), "7");
       }},
      {"UTF-8 with its mark", "\xEF\xBB\xBF[ARTICLEDATA]\nArticleKey=\xC3\x84\n[LEADSETDATA1]\nWireKey=\xC3\xBC\n",
       [](TAlphaImport& a) {
         // The byte-order mark is dropped, and each two-byte UTF-8 sequence comes back as one
         // byte.
         EXPECT_EQ(Value(a, 0, "ARTICLENO"), "\xC4");
         EXPECT_EQ(Value(a, 0, "MATERIALARTIKELNO"), "\xFC");
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto alpha = ReadText<TAlphaImport>("case.idc", c.text);
    c.check(*alpha);
  }
  EXPECT_TRUE(Logged("Scheinbar eine leere Importdatei"));
  EXPECT_TRUE(Logged("Zeilen ausserhalb eines Artikels oder Kabels nicht ausgewertet"));
}

TEST_F(AlphaImportTest, LeadSetWithoutNumberIsAConversionError) {
  test::WriteFile(files_ / "bad.idc", "[ARTICLEDATA]\nArticleKey=A\n\n[LEADSETDATAx1]\nWireLength=1\n");
  // Building the plug-in does not read the file; the error comes from Open.
  TAlphaImport alpha(files_ / "bad.idc");
  try {
    alpha.Open();
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The message shows the section name upper-cased, as the reader compares it.
    EXPECT_NE(std::string(e.what()).find("Line 4: the section [LEADSETDATAX1] has no lead-set number"),
              std::string::npos)
        << e.what();
  }
}

// GroupPath reverses the comma list, then joins the entries from index first on with backslashes.
// "A,B,C" with first 1 reverses to C,B,A and keeps B,A. When first is past the end, or the list is
// empty, the path is empty.
TEST_F(AlphaImportTest, GroupPath) {
  struct TCase {
    const char* value;
    int32_t first;
    const char* path;
  } cases[] = {
      {"A,B,C", 1, "B\\A"}, {"A,B,C", 0, "C\\B\\A"}, {"A", 1, ""}, {"A,B,C", 5, ""}, {"", 0, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TAlphaImport::GroupPath(c.value, c.first), c.path) << c.value << " " << c.first;
}

TEST_F(AlphaImportTest, WpcsSectionsAreKnown) {
  // A leading blank line, spaces around "=", and tabs before sections and keys must all be
  // accepted.
  auto wpcs = ReadText<TWPCSImport>(
      "a.dds",
      "\r\n[DeleteArticle]\r\nArticleKey = K\r\n\r\n[NewArticle]\r\nArticleKey       = K\r\n"
      "\t[NewLeadSet1]\r\n\tWireLength = 10\r\n\t\t[NewStrippingWire1-2]\r\n"
      "\t\tStrippingBegin = 2,5.00,2.50,0\r\n\t\t[NewMarkingTextWire1-2]\r\n"
      "\t\tMarkingTextBegin  = 20,\"T\",0,NORMAL,FORWARDS,3,40\r\n");
  EXPECT_EQ(wpcs->GetFormat(), "application/komax-wpcs-article-dds");
  // "5.00", the second value of StrippingBegin, comes back as "5".
  EXPECT_EQ(Value(*wpcs, 0, "FRONTSTRIP"), "5");
  EXPECT_EQ(Value(*wpcs, 0, "TEXTSIDE1"), "T");
  // The New* stripping and marking sections are known, so reading them writes no unknown-section
  // message.
  EXPECT_FALSE(Logged("Unbekannter Sektionstyp: NEWMARKINGTEXTWIRE1-2"));
  EXPECT_FALSE(Logged("Unbekannter Sektionstyp: NEWSTRIPPINGWIRE1-2"));
}

TEST_F(AlphaImportTest, FilesAreRecognised) {
  // Registering adds the real plug-ins to the global list. The saved copy is put back at the end,
  // so other tests see the list as it was.
  const TImportPluginList saved = ImportPlugins();
  RegisterImportPlugins();
  // Answering every message with mrOk lets the plug-in check run without waiting on a user.
  ErrorSystem().OnDisplay = [](const std::string&, THnxMessageLevel) { return mrOk; };
  struct TCase {
    const char* file;
    std::string text;
    const char* plugin;
  } cases[] = {
      {"a.idc", "[ARTICLEDATA]\r\n", "TAlphaImport"},
      {"A.IDC", "[articledata]\r\n", "TAlphaImport"},
      {"a.dds", "\r\n[DeleteArticle]\r\n", "TWPCSImport"},
      {"a.DDS", "[NewArticle]\r\n", "TWPCSImport"},
      {"a.job", "\r\n[JOB]\r\nDesc=x\r\nVersion=0.0\r\n", "TKappaImport"},
      {"b.job", "\r\n[JOB]\r\nDesc=x\r\n", "TCSVImport"},  // no VERSION=: plain text
      {"a.txt", "[NewArticle]\r\n", "TCSVImport"},          // by content: CSV is first
      {"a.bin", std::string("\x01[NewArticle]\r\n"), "TWPCSImport"},
  };
  // Cases cover extensions in either letter case, a .job file that needs VERSION= to count as
  // Kappa, a .txt file that goes to CSV despite WPCS content, and an unknown extension chosen by
  // content even with a leading 0x01 byte.
  for (const TCase& c : cases) {
    test::WriteFile(files_ / c.file, c.text);
    std::unique_ptr<TImportPlugin> plugin = PluginControl().SelectImportPlugin(files_ / c.file);
    ASSERT_NE(plugin, nullptr) << c.file;
    EXPECT_EQ(plugin->ClassName(), c.plugin) << c.file;
  }
  ErrorSystem().OnDisplay = nullptr;
  ImportPlugins() = saved;
}

// A wire list through each WPCS variant and back through the WPCS reader:
// the fields the article file carries come back.
struct TRoundTrip {
  // The variant name also picks the expectations that differ per exporter and names each
  // instantiated test.
  const char* variant;
  std::function<std::unique_ptr<TExportWPCS>()> make;
};

class WpcsRoundTrip : public AlphaImportTest, public ::testing::WithParamInterface<TRoundTrip> {};

TEST_P(WpcsRoundTrip, FieldsComeBack) {
  // The exporter writes into this directory with a trailing slash, and Article.dds is read back
  // from the same place.
  const std::string base = files_.str() + "/";
  std::unique_ptr<TExportWPCS> exporter = GetParam().make();
  exporter->SetTargetPath(base);
  const std::string variant = GetParam().variant;
  // Kappa with TopWin 17: the layer block where a wire needs it; the others 11.
  if (variant == "kappa") exporter->SetTopWinFromMachine(1);
  // The run is started before the list is created, and the list is closed last, so the exporter
  // writes its files in that order.
  exporter->StartRun();
  std::unique_ptr<TImportList> list = exporter->CreateList();
  list->SetListName("rund");
  // The new wire is cast to TWPCSWire, and the cast throws std::bad_cast if the exporter makes
  // another type. Ownership then moves into the list, and the reference stays usable because the
  // list now holds the object.
  auto add = [&list]() -> TWPCSWire& {
    std::unique_ptr<TImportWire> wire = list->NewWire(false, true);
    auto& wpcs = dynamic_cast<TWPCSWire&>(*wire);
    list->AddWire(std::move(wire));
    return wpcs;
  };
  TWPCSWire& a = add();
  a.SetArticleNo("ART-1");
  a.SetMaterialNumber("MAT-1");
  // 321.4 comes back as "321", a whole length.
  a.CutLength = 321.4;
  // Layer 2 values come back as FRONTSTRIP and FRONTHALFSTRIP; layer 3 values on wire b come back
  // as the outer strip fields.
  a.SetFrontStrip(2, 5);
  a.SetFrontPulloff(2, 2);
  a.SetRearStrip(2, 6);
  a.SetRearPulloff(2, 3);
  a.Multiplier = 2;
  a.LeadBatch = 2;
  // Print entries 0, 14 and 7 come back as side 1, side 2 and the continuous text. The negative
  // distance −30 on entry 14 comes back as 30.
  auto text = [](TWPCSWire& w, int entry, const char* t, int32_t distance, int32_t repeats) {
    TRecWirePrinting& e = w.GetPrintEntry(entry);
    e.Text = t;
    e.Distance = distance;
    e.RepeatCount = repeats;
    e.FontText = "m5-sw";
    return &e;
  };
  text(a, 0, "K\xFChler", 20, 1);
  text(a, 14, "S2", -30, 1);
  // Only the continuous entry is inverted, so INVCONTINOUS reads True while INVSIDE1 reads False.
  text(a, 7, "C", 60, 0)->Inverted = true;
  TWPCSWire& b = add();
  b.SetArticleNo("ART-2");
  b.SetMaterialNumber("MAT 2");
  b.CutLength = 90;
  b.SetContactRight("AMP");
  b.SetFrontStrip(2, 4);
  b.SetFrontPulloff(2, 4);
  b.SetFrontStrip(3, 30);
  b.SetFrontPulloff(3, 10);
  // Every wire must pass PrepareForExport before any data is written. Then the list data, each
  // wire, and the close follow in that order.
  for (const auto& wire : *list) ASSERT_TRUE(wire->PrepareForExport());
  exporter->WriteListData(*list);
  for (const auto& wire : *list) exporter->WriteWireData(*wire);
  exporter->CloseList(*list);

  auto wpcs = Read<TWPCSImport>(base + "Article.dds");
  ASSERT_EQ(wpcs->DataRowCount, 2);
  const bool alpha = variant == "alpha";
  const bool kappa = variant == "kappa";
  struct TField {
    int row;
    const char* field;
    std::string value;
  };
  // The list name "rund" comes back upper case as ARTICLENO, and each wire's article number comes
  // back as its LABEL.
  const std::vector<TField> fields = {
      {0, "ARTICLENO", "RUND"},
      {0, "POSITIONNO", "1"},
      {0, "LABEL", "ART-1"},  // the lead set's name
      {0, "MATERIALARTIKELNO", "MAT-1"},
      {0, "CUTLENGTH", "321"},
      {0, "PRTFONTSETS", "m5-sw"},
      {0, "FRONTSTRIP", "5"},
      {0, "FRONTHALFSTRIP", "2"},
      {0, "REARSTRIP", "6"},
      {0, "REARHALFSTRIP", "3"},
      {0, "MULTIPLIER", "2"},
      {0, "TEXTSIDE1", alpha ? "Kuehler" : "K\xFChler"},  // Alpha spells umlauts out
      {0, "DISTSIDE1", "20"},
      {0, "TEXTSIDE2", "S2"},
      {0, "DISTSIDE2", "30"},
      {0, "TEXTCONTINOUS", "C"},
      {0, "DISTCONTINOUS", "60"},
      {0, "INVCONTINOUS", "True"},
      {0, "INVSIDE1", "False"},
      {1, "POSITIONNO", "2"},
      {1, "LABEL", "ART-2"},
      {1, "MATERIALARTIKELNO", "MAT 2"},
      {1, "CUTLENGTH", "90"},
      {1, "PRTFONTSETS", "X"},  // no print entries
      // Alpha leaves a crimped end's stripping to the terminal.
      {1, "FRONTSTRIP", alpha ? "0" : "4"},
      {1, "FRONTHALFSTRIP", alpha ? "0" : "4"},
      {1, "FRONTOUTERSTRIP", "30"},
      // Only the layer block (Kappa, TopWin 17) carries the outer pull-off.
      {1, "FRONTOUTERPULLOFF", kappa ? "10" : "0"},
      {1, "CONTACTRIGHT", alpha ? "AMP-R" : ""},
      {1, "MULTIPLIER", "1"},
  };
  for (const TField& f : fields)
    EXPECT_EQ(Value(*wpcs, f.row, f.field), f.value) << variant << " row " << f.row << " " << f.field;
}

// The name generator returns the variant string, so each instance is named after its exporter,
// such as FieldsComeBack/alpha.
INSTANTIATE_TEST_SUITE_P(
    Variants, WpcsRoundTrip,
    ::testing::Values(
        TRoundTrip{"alpha", [] { return std::make_unique<TExportWPCSAlpha>("J", false); }},
        TRoundTrip{"kappa", [] { return std::make_unique<TExportWPCSKappa>("J", false); }},
        TRoundTrip{"cdp", [] { return std::make_unique<TExportWPCSCdp>("J", false); }}),
    [](const ::testing::TestParamInfo<TRoundTrip>& info) { return std::string(info.param.variant); });

}  // namespace
}  // namespace hnx

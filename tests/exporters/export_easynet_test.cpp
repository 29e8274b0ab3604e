/*
 * Tests for the Easy-Net exporters and their XML helpers. THnxStringlistXML writes tag lines and
 * Name=value lines with escaping. TExportEasyXmlDoc ends each document with a NUL line. EasyNetKey
 * builds keys of limited length. TExportEasyNet and TExportEasyNetCC36 write article, order, wire
 * and print layout files. The fixture turns plain TListData and TWireData descriptions into lists
 * with MakeList. Convert then runs the exporter's order: PrepareForExport on every wire,
 * WriteListData, WriteWireData per wire, CloseList. Some tests compare the written bytes with
 * golden folders; others end and parse a copy of ArticleDocument, or check file names, cancelling,
 * write errors and log bodies.
 */
#include "exporters/export_easynet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "easynet_test_support.h"
#include "exporters/export_blockappend.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/log_test_support.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// ---------------------------------------------------------------------------
// The writer

TEST(HnxStringlistXml, WritesTagAndValueLines) {
  // A fresh writer quotes attribute values with double quotes, leaves values unquoted and escapes
  // texts. As the expected text below shows, it reads Windows-1252 bytes and writes UTF-8.
  THnxStringlistXML w;
  // One start tag line. The attribute value is escaped too, so the "<" inside it comes out as
  // &lt;.
  w.OpenElement("Order", "Action", "Cre<ate");
  w.ValueLine("ID", "A&B");
  // The int64_t overload writes the plain decimal number, sign included.
  w.ValueLine("Count", int64_t{-12});
  w.OpenElement("Item");
  // Quotes, apostrophes and ">" become entities even in a value line, so the line stays parseable
  // whatever the text holds.
  w.ValueLine("Text", "gr\xFCn \"x\" 'y' >");
  // Open elements form a stack: each CloseElement ends the innermost one, here Item and then
  // Order.
  w.CloseElement();
  w.CloseElement();
  EXPECT_EQ(w.Text(),
            "<Order Action=\"Cre&lt;ate\">\r\n"
            "ID=A&amp;B\r\n"
            "Count=-12\r\n"
            "<Item>\r\n"
            "Text=gr\xC3\xBCn &quot;x&quot; &apos;y&apos; &gt;\r\n"
            "</Item>\r\n"
            "</Order>\r\n");
  // 7 lines: two start tags, three value lines and two end tags. ElementCount counts every element
  // opened (2); OpenCount counts those not yet closed (0).
  EXPECT_EQ(w.LineCount(), 7);
  EXPECT_EQ(w.ElementCount(), 2);
  EXPECT_EQ(w.OpenCount(), 0);

  w.Clear();
  EXPECT_EQ(w.Text(), "");
  EXPECT_EQ(w.ElementCount(), 0);
  // With QuoteValues each value is wrapped in ValueQuote. With QuoteAttributes off, the attribute
  // is written bare as a=1. The apostrophe inside "it's" is still escaped because EscapeTexts is
  // on at that point.
  w.QuoteValues = true;
  w.ValueQuote = '\'';
  w.QuoteAttributes = false;
  w.OpenElement("E", "a", "1");
  w.ValueLine("N", "it's");
  // Turning escaping off lets the next value through unchanged, "<&>" included; the value quotes
  // are still added.
  w.EscapeTexts = false;
  w.ValueLine("Raw", "<&>");
  EXPECT_EQ(w.Text(), "<E a=1>\r\nN='it&apos;s'\r\nRaw='<&>'\r\n");
}

// Escaped returns the converted text and reports how many characters it replaced. Each case must
// give the same count in both encodings; only the way non-ASCII characters are written differs.
TEST(HnxStringlistXml, EscapesWhatXmlDoesNotAllowAndWhatWouldBreakTheLine) {
  struct TCase {
    std::string text;
    std::string utf8;   // Encoding Utf8
    std::string ascii;  // Encoding AsciiReferences
    int replaced;
  };
  // CR and LF each become one blank (2 replaced) and NUL one; control bytes and 0x7F become
  // blanks. A tab is kept and not counted. "&amp;" is treated as plain text and escaped again, and
  // the ">" of "]]>" is escaped, so neither can end markup early.
  const TCase cases[] = {
      {"plain", "plain", "plain", 0},
      {"\xC4\xD6\xDC\xDF \x80 \x96", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F \xE2\x82\xAC \xE2\x80\x93",
       "&#196;&#214;&#220;&#223; &#8364; &#8211;", 0},
      {"a\r\nb", "a  b", "a  b", 2},
      {std::string("a\0b", 3), "a b", "a b", 1},
      {"tab\there", "tab\there", "tab\there", 0},
      {"\x01\x1F\x7F", "   ", "   ", 3},
      // The five bytes Windows-1252 leaves undefined are no characters.
      {"\x81\x8D\x8F\x90\x9D", "     ", "     ", 5},
      {"]]></Article>", "]]&gt;&lt;/Article&gt;", "]]&gt;&lt;/Article&gt;", 0},
      {"&amp;", "&amp;amp;", "&amp;amp;", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ascii);
    THnxStringlistXML w;
    // The counter is set to zero before each call, so each expectation counts one call only.
    int replaced = 0;
    EXPECT_EQ(w.Escaped(c.text, replaced), c.utf8);
    EXPECT_EQ(replaced, c.replaced);
    // AsciiReferences writes every non-ASCII character as a decimal character reference, so the
    // output is pure ASCII. Replacements and entities match the UTF-8 case.
    w.Encoding = TXmlTextEncoding::AsciiReferences;
    replaced = 0;
    EXPECT_EQ(w.Escaped(c.text, replaced), c.ascii);
    EXPECT_EQ(replaced, c.replaced);
  }
}

// Fixture for reading the captured log bodies of a test.
class EasyNetLogTest : public test::GlobalLogTest {
 protected:
  bool Logged(const std::string& text) const {
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }
  // Counts matching bodies, not matches: a body that holds the text twice still counts once.
  int CountLogged(const std::string& text) const {
    int n = 0;
    for (const std::string& body : Bodies())
      if (body.find(text) != std::string::npos) ++n;
    return n;
  }
};

using HnxStringlistXmlLog = EasyNetLogTest;

// EndDocument closes whatever is still open, logging that it forced the close. It then appends a
// line holding a single NUL byte, which ends the document.
TEST_F(HnxStringlistXmlLog, DocumentsEndWithTheNulLineAndCloseWhatIsOpen) {
  TExportEasyXmlDoc doc;
  doc.OpenElement("Article", "Action", "Create");
  doc.OpenElement("WIRELISTITEM");
  // This document class writes the byte as a decimal character reference, not as UTF-8.
  doc.ValueLine("ID", "\xE4");
  doc.CloseElement();  // not the outermost: no end line
  // Mark records the position before the second item. RepeatSince(mark, 2) appends two more copies
  // of everything written since then, so that item appears three times.
  const THnxStringlistXML::TMark mark = doc.Mark();
  doc.OpenElement("WIRELISTITEM");
  doc.ValueLine("ID", "2");
  doc.CloseElement();
  doc.RepeatSince(mark, 2);
  // Article is still open here, so its end tag comes from EndDocument, together with the log line
  // checked below.
  doc.EndDocument();
  static const char kExpected[] =
      "<Article Action=\"Create\">\r\n"
      "<WIRELISTITEM>\r\nID=&#228;\r\n</WIRELISTITEM>\r\n"
      "<WIRELISTITEM>\r\nID=2\r\n</WIRELISTITEM>\r\n"
      "<WIRELISTITEM>\r\nID=2\r\n</WIRELISTITEM>\r\n"
      "<WIRELISTITEM>\r\nID=2\r\n</WIRELISTITEM>\r\n"
      "</Article>\r\n\0\r\n";
  EXPECT_EQ(doc.Text(), std::string(kExpected, sizeof kExpected - 1));
  // 15 lines: the start tag, four items of three lines each, the end tag and the NUL line.
  EXPECT_EQ(doc.LineCount(), 15);
  EXPECT_TRUE(Logged("EndDocument: Einige Knoten werden zwangsweise geschlossen"));

  // Nothing open: no end tag without a name, which would break the document.
  const std::string before = doc.Text();
  // With nothing open, CloseElement only logs. The repeated EndDocument adds neither a second NUL
  // line nor a second log entry, as the next checks show.
  doc.CloseElement();
  doc.EndDocument();
  EXPECT_EQ(doc.Text(), before);
  EXPECT_TRUE(Logged("CloseElement: kein Knoten offen"));
  EXPECT_EQ(CountLogged("EndDocument"), 1);

  doc.OpenElement("A");
  // The mark lies inside A, and B is opened after it and never closed. The span since the mark is
  // therefore unbalanced, and RepeatSince throws instead of copying half an element.
  const THnxStringlistXML::TMark open = doc.Mark();
  doc.OpenElement("B");
  EXPECT_THROW(doc.RepeatSince(open), std::logic_error);
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(EasyNetLogTest, KeysKeepPrintableAsciiAndFortyCharacters) {
  // 40 digits; together with the leading "K" this exceeds the key length that every result is
  // checked against.
  const std::string digits40 = "0123456789012345678901234567890123456789";
  struct TCase {
    std::string text;
    bool keepEnd;
    std::string key;
  };
  // An empty text becomes "X" and is logged. Characters outside printable ASCII become "_", except
  // the first. A 44-character text keeps its first character and its last 39 when keepEnd is set,
  // and its first 40 otherwise. A text of exactly 40 characters stays as it is.
  const TCase cases[] = {
      {"K100", true, "K100"},
      {"", true, "X"},
      // The first character is not checked.
      {"\xE4" "b\xFC\tc\x7F~", true, "\xE4" "b__c_~"},
      {"K" + digits40 + "XYZ", true, "K" + digits40.substr(4) + "XYZ"},
      {"K" + digits40 + "XYZ", false, "K" + digits40.substr(0, 39)},
      {"K" + digits40.substr(1), true, "K" + digits40.substr(1)},  // 40: unchanged
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EasyNetKey(c.text, c.keepEnd), c.key);
    EXPECT_LE(c.key.size(), kEasyNetKeyLength);
  }
  // The empty field and the changed key are logged, the changed key with its new value; a key that
  // stays as it was produces no log line.
  EXPECT_TRUE(Logged("sselfeld ist leer, ge"));
  EXPECT_TRUE(Logged("ndert zu \"K" + digits40.substr(4) + "XYZ\""));
  EXPECT_FALSE(Logged("\"K100\" wurde"));
}

// ---------------------------------------------------------------------------
// The exporter

struct TEntry {
  // One print entry, written straight into the wire's TRecWirePrinting by its index (piSide1,
  // piSide2 or piContinuous).
  int index;
  std::string text;
  int32_t distance;
  bool inverted = false;
};

// Field values reach the wire by name through SetAsString; the strip values are set on index 2,
// frontOuterStrip through SetFrontStrip on index 3.
struct TWireData {
  std::map<std::string, std::string> fields;
  double cutLength = 100;
  double frontStrip = 0, frontPulloff = 0, rearStrip = 0, rearPulloff = 0;
  double frontOuterStrip = 0;
  std::vector<TEntry> texts;
  std::string printLayout;  // empty: the default
  // Sets texts as they are (SetAsString trims some and upper-cases others).
  std::function<void(TImportWire&)> set;
};

// List values copied by MakeList; title only reaches lists that are TEasyNetWirelist.
struct TListData {
  std::string name;
  std::string baseName;
  int32_t total = 1;
  int32_t batchSize = 1;
  int32_t sequence = 0;
  std::string desc;
  std::string title;
  std::vector<TWireData> wires;
};

// A list of that name with one wire of default values.
TListData Named(const std::string& name) {
  TListData data;
  data.name = name;
  data.wires = {TWireData{}};
  return data;
}

class EasyNetExportTest : public EasyNetLogTest {
 protected:
  std::string Base() const { return target_.str() + "/"; }

  // Defaults to the CC36 exporter. Every exporter writes into this test's temporary folder, and
  // StartRun must come before its first list.
  template <class T = TExportEasyNetCC36>
  std::unique_ptr<T> MakeExporter() {
    auto exporter = std::make_unique<T>("LIST", false);
    exporter->SetTargetPath(Base());
    exporter->StartRun();
    return exporter;
  }

  // Each wire comes from list->NewWire, so it has the wire class of the exporter's list. Every
  // named field must be accepted by SetAsString. Lengths, strips and print entries are then set
  // directly, and the hook runs last so it can overwrite anything set before. Only then is the
  // wire added.
  static std::unique_ptr<TImportList> MakeList(TExportEasyNet& exporter, const TListData& data) {
    std::unique_ptr<TImportList> list = exporter.CreateList();
    list->SetListName(data.name);
    list->SetBaseName(data.baseName);
    list->Total = data.total;
    list->BatchSize = data.batchSize;
    list->Sequence = data.sequence;
    list->SetDesc(data.desc);
    // A list of another class has no title and skips it.
    if (auto* easyNet = dynamic_cast<TEasyNetWirelist*>(list.get())) easyNet->SetTitle(data.title);
    for (const TWireData& w : data.wires) {
      std::unique_ptr<TImportWire> wire = list->NewWire(false, true);
      for (const auto& [field, value] : w.fields) EXPECT_TRUE(wire->SetAsString(field, value)) << field;
      wire->CutLength = w.cutLength;
      wire->SetFrontStrip(2, w.frontStrip);
      wire->SetFrontPulloff(2, w.frontPulloff);
      wire->SetRearStrip(2, w.rearStrip);
      wire->SetRearPulloff(2, w.rearPulloff);
      wire->SetFrontStrip(3, w.frontOuterStrip);
      for (const TEntry& e : w.texts) {
        TRecWirePrinting& entry = wire->GetPrintEntry(e.index);
        entry.Text = e.text;
        entry.Distance = e.distance;
        entry.Inverted = e.inverted;
      }
      // The reference cast throws std::bad_cast if the wire is not a TEasyNetWire.
      if (!w.printLayout.empty()) dynamic_cast<TEasyNetWire&>(*wire).SetPrintLayoutId(w.printLayout);
      if (w.set) w.set(*wire);
      list->AddWire(std::move(wire));
    }
    return list;
  }

  // The conversion's order: check every wire, then write the list.
  static void Convert(TExportEasyNet& exporter, TImportList& list) {
    // An ASSERT inside this void helper returns only from Convert; the test is still marked failed
    // and goes on.
    for (const auto& wire : list) ASSERT_TRUE(wire->PrepareForExport());
    exporter.WriteListData(list);
    for (const auto& wire : list) exporter.WriteWireData(*wire);
    exporter.CloseList(list);
  }

  // Returns the list so callers can read the name it ended up with.
  std::unique_ptr<TImportList> Convert(TExportEasyNet& exporter, const TListData& data) {
    std::unique_ptr<TImportList> list = MakeList(exporter, data);
    Convert(exporter, *list);
    return list;
  }

  // The machine files in the target folder (the append lock file aside).
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(target_.path())) {
      const std::string name = entry.path().filename().string();
      // The lock file holds no machine data, so it is excluded from the golden comparison and the
      // well-formedness check.
      if (name == kAppendLockName) continue;
      files[name] = test::ReadFile(entry.path().string());
    }
    return files;
  }

  static std::vector<std::pair<std::string, std::string>> AsVector(
      const std::map<std::string, std::string>& files) {
    // ExpectWellFormed takes name and content pairs.
    return {files.begin(), files.end()};
  }

  TempDir target_;
};

// Two lists of the fixture: special characters and umlauts, empty optional
// values, decimal lengths, repeated items, long keys, crimp contacts, seals,
// inverted texts, two print layouts.
std::vector<TListData> GoldenLists() {
  TListData first;
  first.name = "List 1.2";
  first.baseName = "KABELLISTE";
  first.total = 100;
  first.batchSize = 25;
  first.desc = "Auftrag f\xFCr T\xFCr & Fenster";
  TWireData a;
  a.fields = {{"ARTICLENO", "K100"},
              {"MATERIALARTIKELNO", "FLRY-0,35-SW"},
              {"COLOR", "SW/RT"},
              {"CONTACTLEFT", "AMP 925590"},
              {"SEALLEFT", "S1"}};
  a.cutLength = 1234.56;
  a.frontStrip = 6;
  a.frontPulloff = 3;
  a.rearStrip = 7.5;
  a.texts = {{piSide1, "X1:3", 20}, {piSide2, "T\xFCr <3>", 25}};
  TWireData b;
  b.fields = {{"LABEL", "Masse & Erde"},
              {"MATERIALARTIKELNO", "FLRY-0,5-BL"},
              {"COLOR", "BL"},
              {"CONTACTRIGHT", "KOSTAL 1234"}};
  b.texts = {{piContinuous, "\xD6lpumpe", 40, true}, {piSide2, "B", 20, true}};
  first.wires = {a, b};

  TListData second;
  second.name = "Zwei";
  second.total = 3;
  second.sequence = 1;
  second.title = "Zweite Liste \x96 5 \x80";
  TWireData c;
  c.fields = {{"ARTICLENO", "K0123456789012345678901234567890123456789XYZ"},
              {"MATERIALARTIKELNO", "FLRY-0,35-SW"},
              {"COLOR", "SW"}};
  c.cutLength = 845;
  c.frontStrip = 60;
  c.rearStrip = 5;
  c.texts = {{piSide1, "A", 30, true}, {piSide2, "B", 30, true}, {piContinuous, "C", 50, true}};
  TWireData d;
  d.fields = {{"ARTICLENO", "K102"}, {"COLOR", "GE"}};
  d.cutLength = 0.04;
  d.frontStrip = 2.5;
  d.frontPulloff = 1.25;
  d.frontOuterStrip = 1;
  d.printLayout = "Matrix 7x5";
  second.wires = {c, d};
  return {first, second};
}

// How the golden files follow from the rules:
//  List 1 (total 100, batch 25): every item 4 times; 2 wires: ProductionSize 200;
//   production kind 0: WireListToBatch 1; the file name LIST 1_2 from "LIST 1.2".
//   A: 1234.56 mm -> 12346 tenths; front 6/3 without contact: HS, 6.00/3.00;
//     rear has a contact: empty strip values; side 2 text with umlaut and markup.
//   B: no article number: the label, escaped; front has a contact, rear 0/0;
//     side 2 and continuous inverted: layout 1.
//  List 2: no base name: key X; the title with "–" and "€"; empty Desc: "INFO=".
//   C: 44-character article: the first and the last 39 characters; front 60
//     without pull-off: partial strip with pull-off 15; rear 5: half strip 2.50;
//     all three texts inverted: layout 2.
//   D: no material: WireID X; 0.04 mm -> 0 tenths; its own print layout.
//  wires.xml: FLRY-0,35-SW with the colours of its first wire (SW/RT: 12,2),
//   FLRY-0,5-BL (6), the empty material (GE: 4); printlayouts.xml sorted.
//  The base exporter: no colours, no seal and terminal lines, but the terminal
//   and seal files.
TEST_F(EasyNetExportTest, TwoListsGiveTheGoldenFiles) {
  const struct {
    const char* folder;
    bool cc36;
  } variants[] = {{"easynet/cc36", true}, {"easynet/base", false}};
  // Both exporter classes convert the same lists, each into an emptied folder, so files from the
  // previous variant cannot be counted.
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant.folder);
    for (const auto& entry : fs::directory_iterator(target_.path())) fs::remove(entry.path());
    std::unique_ptr<TExportEasyNet> exporter;
    if (variant.cc36)
      exporter = MakeExporter<TExportEasyNetCC36>();
    else
      exporter = MakeExporter<TExportEasyNet>();
    // One exporter converts both lists, so the shared wire and print layout files collect the
    // materials and layouts of both.
    for (const TListData& list : GoldenLists()) Convert(*exporter, list);

    std::map<std::string, std::string> expected;
    for (const auto& entry : fs::directory_iterator(test::DataPath(variant.folder)))
      expected[entry.path().filename().string()] = test::ReadFile(entry.path().string());
    const std::map<std::string, std::string> written = Files();
    // The file counts are compared first, so a missing or extra file fails before the byte
    // comparison.
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      ASSERT_EQ(written.count(name), 1u) << name;
      EXPECT_EQ(written.at(name), bytes) << name;
    }
    test::ExpectWellFormed(AsVector(written));
  }
  EXPECT_TRUE(Logged("Aeussere Abisolierung wird nicht unterst"));
  // Once per list, for the Article element left open.
  EXPECT_EQ(CountLogged("EndDocument: Einige Knoten werden zwangsweise geschlossen"), 4);
  // Temporary exporters, built only to read their descriptions.
  EXPECT_EQ(TExportEasyNetCC36("J", false).GetDescription(), "Easy-Net files for CrimpCenter36");
  EXPECT_EQ(TExportEasyNet("J", false).GetDescription(), "Easy-Net XML files");
}

TEST_F(EasyNetExportTest, ItemsRepeatWhenTheBatchSizeDividesTheTotal) {
  const struct {
    int32_t total;
    int32_t batch;
    int items;
  } cases[] = {{100, 25, 4}, {100, 30, 1}, {100, 1, 1}, {100, 100, 1}, {100, 0, 1}, {6, 2, 3}};
  auto exporter = MakeExporter();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.batch));
    TListData data = Named("R");
    data.total = c.total;
    data.batchSize = c.batch;
    std::unique_ptr<TImportList> list = MakeList(*exporter, data);
    exporter->WriteListData(*list);
    exporter->WriteWireData(*list->Items(0));
    // Ends a copy so the exporter's own document stays open. elements includes the Article element
    // itself, hence the minus 1.
    const test::TParsedDocument doc = [&] {
      TExportEasyXmlDoc copy = exporter->ArticleDocument();
      copy.EndDocument();
      return test::ParseDocument(test::EasyNetDocuments(copy.Text()).at(0));
    }();
    EXPECT_EQ(static_cast<int>(doc.elements.size()) - 1, c.items);
    // Cancelling drops the buffered list, so the next case starts with empty documents and nothing
    // is written.
    exporter->CancelList(*list);
  }
}

TEST_F(EasyNetExportTest, StripValuesAndTextLayout) {
  struct TCase {
    const char* name;
    TWireData wire;
    bool omitWithContact;
    std::string stripping, pullOff, layout;
  };
  // Builds a wire from its contact fields, the front and rear strip and pull-off lengths, and its
  // print entries.
  auto wire = [](std::map<std::string, std::string> fields, double fs, double fp, double rs,
                 double rp, std::vector<TEntry> texts = {}) {
    TWireData w;
    w.fields = std::move(fields);
    w.frontStrip = fs;
    w.frontPulloff = fp;
    w.rearStrip = rs;
    w.rearPulloff = rp;
    w.texts = std::move(texts);
    return w;
  };
  // Values are "front,rear" with two decimals; a CONTACTRIGHT field counts as the front side. With
  // OmitStripWithContact, a side with a contact gets empty values: ",7.50". A pull-off without a
  // strip gives 0.00. Inverting all three texts gives layout 2, side 2 plus continuous gives 1,
  // and side 1 plus side 2 gives 0.
  const TCase cases[] = {
      {"front contact", wire({{"CONTACTRIGHT", "C"}}, 4, 2, 7.5, 7.5), true, ",7.50", ",7.50", "0"},
      {"contacts kept", wire({{"CONTACTRIGHT", "C"}, {"CONTACTLEFT", "D"}}, 4, 2, 7.5, 3), false,
       "4.00,7.50", "2.00,3.00", "0"},
      {"pull-off without strip", wire({{"CONTACTRIGHT", "C"}}, 0, 2, 0, 3), false, "0.00,0.00",
       "0.00,0.00", "0"},
      {"all inverted", wire({}, 3, 1.5, 3, 1.5, {{piSide1, "", 0, true}, {piSide2, "", 0, true},
                                                  {piContinuous, "", 0, true}}),
       true, "3.00,3.00", "1.50,1.50", "2"},
      {"side 2 and continuous", wire({}, 3, 1.5, 3, 1.5, {{piSide2, "", 0, true},
                                                           {piContinuous, "", 0, true}}),
       true, "3.00,3.00", "1.50,1.50", "1"},
      {"side 1 and side 2", wire({}, 3, 1.5, 3, 1.5, {{piSide1, "", 0, true},
                                                       {piSide2, "", 0, true}}),
       true, "3.00,3.00", "1.50,1.50", "0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto exporter = MakeExporter();
    exporter->OmitStripWithContact = c.omitWithContact;
    TListData data = Named("S");
    data.wires = {c.wire};
    std::unique_ptr<TImportList> list = MakeList(*exporter, data);
    exporter->WriteListData(*list);
    exporter->WriteWireData(*list->Items(0));
    TExportEasyXmlDoc copy = exporter->ArticleDocument();
    copy.EndDocument();
    const test::TParsedDocument doc = test::ParseDocument(test::EasyNetDocuments(copy.Text()).at(0));
    // The Article element and its single item.
    ASSERT_EQ(doc.elements.size(), 2u);
    std::map<std::string, std::string> values(doc.elements[1].begin(), doc.elements[1].end());
    EXPECT_EQ(values["StrippingLength"], c.stripping);
    EXPECT_EQ(values["PullOffLength"], c.pullOff);
    EXPECT_EQ(values["WireText_Layout"], c.layout);
    EXPECT_EQ(values.count("WireText_Begin_Text"), 0u);  // empty texts are left out
    exporter->CancelList(*list);
  }
}

TEST_F(EasyNetExportTest, FileNamesFollowTheListName) {
  auto exporter = MakeExporter();
  const struct {
    const char* list;
    const char* file;
  } cases[] = {{"LIST 1.2", "LIST 1_2.articles.xml"}, {"", "articles.xml"},
               {"  ", "articles.xml"},                {"A,B", "A_B.articles.xml"},
               {"..\\..\\x/y:z", "______x_y_z.articles.xml"}};
  for (const auto& c : cases)
    EXPECT_EQ(exporter->ArticleFilePath(c.list), Base() + c.file) << c.list;
  EXPECT_EQ(exporter->OrderFilePath("LIST 1.2"), Base() + "LIST 1_2.orders.xml");
  // Without list names, every list writes to the same plain file name.
  exporter->FilesNamedAfterList = false;
  EXPECT_EQ(exporter->OrderFilePath("LIST 1.2"), Base() + "orders.xml");
}

TEST_F(EasyNetExportTest, WireFileKeepsEveryMaterialOnceAndOrdersAccumulate) {
  TListData data = Named("M");
  TWireData w;
  // "abc" and "ABC" are two materials because keys keep their case. The second "abc" is skipped
  // and its colour SW is never written. The first wire's three colours give three colour numbers.
  w.fields = {{"MATERIALARTIKELNO", "abc"}, {"COLOR", "ROT/BLAU/GELB"}};
  TWireData upper;
  upper.fields = {{"MATERIALARTIKELNO", "ABC"}, {"COLOR", "WS"}};
  TWireData again;
  again.fields = {{"MATERIALARTIKELNO", "abc"}, {"COLOR", "SW"}};
  data.wires = {w, upper, again};
  {
    auto exporter = MakeExporter();
    Convert(*exporter, data);
    const std::string wires = test::ReadFile(Base() + "wires.xml");
    static const char kExpected[] =
        "<Wire Action=\"Create\">\r\nID=abc\r\nColor=2,6,4\r\n</Wire>\r\n\0\r\n"
        "<Wire Action=\"Create\">\r\nID=ABC\r\nColor=9\r\n</Wire>\r\n\0\r\n";
    EXPECT_EQ(wires, std::string(kExpected, sizeof kExpected - 1));
    // Converting again with the same exporter leaves wires.xml byte for byte the same: materials
    // it already wrote are not written again.
    Convert(*exporter, data);
    EXPECT_EQ(test::ReadFile(Base() + "wires.xml"), wires);
  }
  // A second conversion into the same folder adds its order to the file.
  auto exporter = MakeExporter();
  Convert(*exporter, data);
  const std::vector<std::string> orders = test::EasyNetDocuments(test::ReadFile(Base() + "M.orders.xml"));
  EXPECT_EQ(orders.size(), 3u);
  EXPECT_EQ(test::EasyNetDocuments(test::ReadFile(Base() + "M.articles.xml")).size(), 3u);
  test::ExpectWellFormed(AsVector(Files()));
}

TEST_F(EasyNetExportTest, AWireOfAnotherClassStopsTheExport) {
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = MakeList(*exporter, Named("W"));
  exporter->WriteListData(*list);
  // A base TImportWire, not the Easy-Net wire class. The exporter throws before recording
  // anything, so no material is kept.
  TImportWire plain;
  try {
    exporter->WriteWireData(plain);
    FAIL() << "no exception";
  } catch (const EHnxError& e) {
    EXPECT_STREQ(e.what(), "TExportEasyNet.AddFont: Falsche Kabelklasse");
  }
  EXPECT_EQ(exporter->Materials().Count(), 0);
}

TEST_F(EasyNetExportTest, ACancelledListWritesNothing) {
  auto exporter = MakeExporter();
  TListData data = Named("C");
  std::unique_ptr<TImportList> list = MakeList(*exporter, data);
  exporter->WriteListData(*list);
  exporter->WriteWireData(*list->Items(0));
  exporter->CancelList(*list);
  // CancelList has already dropped the documents, so this CloseList writes no file and throws
  // nothing.
  exporter->CloseList(*list);  // nothing left to close
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(Logged("Liste \"C\" abgebrochen, nichts geschrieben"));

  // The next list starts clean.
  Convert(*exporter, data);
  EXPECT_EQ(test::EasyNetDocuments(test::ReadFile(Base() + "C.articles.xml")).size(), 1u);
}

TEST_F(EasyNetExportTest, AnArticleFileThatCannotBeWrittenEndsTheListWithItsName) {
  // A folder in the file's place: refused for root too, unlike a read-only file.
  TListData data = Named("RO");
  const std::string articles = Base() + "RO.articles.xml";
  fs::create_directory(articles);
  auto exporter = MakeExporter();
  std::unique_ptr<TImportList> list = MakeList(*exporter, data);
  // The results are ignored here; only the write failure is under test.
  for (const auto& wire : *list) wire->PrepareForExport();
  exporter->WriteListData(*list);
  exporter->WriteWireData(*list->Items(0));
  try {
    exporter->CloseList(*list);
    FAIL() << "no error";
  } catch (const EFileWriteError& e) {
    // The error carries the path of the article file, and its message names the file.
    EXPECT_EQ(e.Path(), articles);
    EXPECT_NE(std::string(e.what()).find("RO.articles.xml"), std::string::npos) << e.what();
  }
  // No order for an article the machine does not have; the documents are gone.
  EXPECT_FALSE(fs::exists(Base() + "RO.orders.xml"));
  // After the failure both documents are emptied, so a later list cannot write them again.
  EXPECT_EQ(exporter->ArticleDocument().LineCount(), 0);
  EXPECT_EQ(exporter->OrderDocument().LineCount(), 0);
}

// Hostile values in every text that reaches the files: the files stay
// well-formed, every value stays on its line, and the parser reads back what
// the list held (characters XML cannot carry as blanks).
TEST_F(EasyNetExportTest, HostileValuesKeepTheFilesWellFormed) {
  // Each value is used as the list name, base name, description, title, colour, every text, id and
  // print layout. It covers a long run, markup and entity look-alikes, NUL, CR and LF, control
  // bytes, undefined and high Windows-1252 bytes, and a leading tab.
  const std::string hostile[] = {
      std::string(10000, 'W'),
      "]]>",
      "</Article>",
      std::string("nul\0byte", 8),
      "line\r\nbreak",
      "<Order Action=\"Create\">",
      "a & b < c > d \" e ' f",
      "&amp;&#0;&lt;",
      "\x01\x02\x1B\x7F",
      "\x81\x8D\x8F\x90\x9D",
      "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x80\x96\xFF",
      "\tTab",
      "\r",
  };
  // What a parser reads back from a text value.
  const auto readBack = [](std::string text) {
    // Mirrors the writer: control bytes other than tab, 0x7F and the five undefined bytes become
    // blanks. The rest is read back as UTF-8, the way a parser returns it.
    for (char& c : text) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F ||
          b == 0x90 || b == 0x9D)
        c = ' ';
    }
    return Cp1252ToUtf8(text);
  };
  for (const bool cc36 : {true, false}) {
    SCOPED_TRACE(cc36 ? "cc36" : "base");
    // remove_all, so that a folder left in the target cannot make the removal fail.
    for (const auto& entry : fs::directory_iterator(target_.path())) fs::remove_all(entry.path());
    std::unique_ptr<TExportEasyNet> exporter;
    if (cc36)
      exporter = MakeExporter<TExportEasyNetCC36>();
    else
      exporter = MakeExporter<TExportEasyNet>();
    for (const std::string& value : hostile) {
      TListData data = Named(value);
      data.baseName = data.desc = data.title = value;
      TWireData w;
      w.fields = {{"COLOR", value}};
      w.set = [&value](TImportWire& wire) {
        wire.SetArticleNo(value);
        wire.SetMaterialNumber(value);
        wire.SetContactRight(value);
        wire.SetContactLeft(value);
        wire.SetSealRight(value);
        wire.SetSealLeft(value);
        for (const int index : {piSide1, piSide2, piContinuous}) {
          wire.SetText(index, value);
          wire.SetTextDistance(index, 20);
        }
      };
      w.printLayout = value;
      TWireData fromLabel;
      fromLabel.fields = {{"LABEL", value}};
      // The second wire has only a label, so its name must come from the label.
      data.wires = {w, fromLabel};
      const std::unique_ptr<TImportList> list = Convert(*exporter, data);

      const std::string articles = exporter->ArticleFilePath(list->ListName());
      SCOPED_TRACE(articles);
      const std::vector<std::string> documents = test::EasyNetDocuments(test::ReadFile(articles));
      ASSERT_FALSE(documents.empty());
      const test::TParsedDocument doc = test::ParseDocument(documents.back());
      // The Article element and the two items.
      ASSERT_EQ(doc.elements.size(), 3u);
      std::map<std::string, std::string> item(doc.elements[1].begin(), doc.elements[1].end());
      // Values are compared after ShortText, so the exporter shortens every text the same way
      // before escaping it.
      const std::string shortValue = ShortText(value);
      EXPECT_EQ(item["WireText_Begin_Text"], readBack(shortValue));
      EXPECT_EQ(item["WireText_End_Text"], readBack(shortValue));
      EXPECT_EQ(item["WireText_Endless_Text"], readBack(shortValue));
      EXPECT_EQ(item["PrinterLayoutID"], readBack(shortValue));
      // The name also goes through EasyNetKey, keeping the end.
      EXPECT_EQ(item["Name"], readBack(EasyNetKey(ShortText(value), true)));
      // Only CC36 writes seal and terminal IDs. Both join the right and left values with a comma;
      // terminals get the suffixes -R and -L.
      if (cc36) {
        EXPECT_EQ(item["SealID"], readBack(ShortText(value) + "," + ShortText(value)));
        EXPECT_EQ(item["TerminalID"],
                  readBack(ShortText(value) + "-R," + ShortText(value) + "-L"));
      }
      std::map<std::string, std::string> second(doc.elements[2].begin(), doc.elements[2].end());
      EXPECT_EQ(second["Name"], readBack(EasyNetKey(ShortText(value), true)));

      const std::vector<std::string> orders =
          test::EasyNetDocuments(test::ReadFile(exporter->OrderFilePath(list->ListName())));
      ASSERT_FALSE(orders.empty());
      const test::TParsedDocument order = test::ParseDocument(orders.back());
      ASSERT_EQ(order.elements.size(), 1u);
      std::map<std::string, std::string> values(order.elements[0].begin(), order.elements[0].end());
      // The order element carries exactly 7 values, so no hostile value split a line into an extra
      // value.
      EXPECT_EQ(values.size(), 7u);
      EXPECT_EQ(values["INFO"], readBack(ShortText(value)));
      EXPECT_EQ(values["Name"], readBack(ShortText(value)));
    }
    // Checked once per variant, after all the values have been written.
    test::ExpectWellFormed(AsVector(Files()));
  }
  // Logged for the control characters that were replaced by blanks.
  EXPECT_TRUE(Logged("Steuerzeichen durch Leerzeichen ersetzt"));
}

}  // namespace
}  // namespace hnx

// Kappa job and material files checked byte for byte against texts written by
// hand from the file layout, independent of the golden files: every list goes
// through the registered plug-in the way a conversion drives it (CreateList,
// fields set by identifier, PrepareForExport, WriteListData, WriteWireData,
// CloseList).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exporters/export_kappa.h"
#include "exporters/register_exporters.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"
#include "model/importplugin.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One field to set: the identifier is resolved with FieldIdOf, and the value is set as a string.
struct TFieldValue {
  const char* id;
  std::string value;
};

// Fields are set in vector order. extra then runs on the same wire before it joins the list, so it
// can override values the fields set.
struct TWireInput {
  std::vector<TFieldValue> fields;
  // What other stages of a conversion set without an identifier
  // (post-processing filter, colour unification, text layout).
  void (*extra)(TImportWire&) = nullptr;
};

// Copied into the exporter's ListTemplate by MakeExporter. Empty desc and version leave the
// template's own values, as the default Desc and Version=0.0 in the second test show.
struct THeader {
  std::string desc;  // empty: keep the template's default
  std::string version;
  int32_t total = 1, batchSize = 1, sequence = 0, globalMultiplier = 0, sequentialStop = 0;
  uint8_t units = 0, multiplier = 1;
};

// Exporter switches and the four PS option values, passed to the exporter's setters.
struct TOptions {
  bool allowSubdirs = false, allowCommas = false, allowSlit = false, checkPositions = false;
  int32_t minUsage = 50, partialStrip = 40, partialGap = 1, halfStrip = 15;
};

// Pins the number and date format for the test and restores it afterwards.
class KappaReviewTest : public ::testing::Test {
 protected:
  // The second test expects today's date joined by "-" in year-month-day order, which these date
  // settings give. Plug-ins are registered before MakeExporter looks a class up.
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().DateSeparator = '-';
    FormatSettings().ShortDateFormat = "yyyy/mm/dd";
    RegisterExportPlugins();
  }
  void TearDown() override { FormatSettings() = saved_; }

  // Creates the named plug-in class with the name "review", which is also the job name for a list
  // without a name, and writes into the temp folder. The options and the header are then set
  // directly on it.
  std::unique_ptr<TExportPlugin> MakeExporter(const char* className, const TOptions& options,
                                              const THeader& header) {
    const TExportPluginClass* cls = ExportPlugins().Find(className);
    // A failed look-up returns nullptr after reporting, so the caller's ASSERT_TRUE(plugin) stops
    // the test.
    EXPECT_NE(cls, nullptr) << className;
    if (!cls) return nullptr;
    std::unique_ptr<TExportPlugin> plugin = cls->Create("review", false);
    plugin->SetTargetPath(dir_.str() + "/");
    // dynamic_cast on a reference throws std::bad_cast if the class is not a TKappaExport.
    auto& kappa = dynamic_cast<TKappaExport&>(*plugin);
    kappa.AllowSubdirs = options.allowSubdirs;
    kappa.AllowCommaFNames = options.allowCommas;
    kappa.AllowSlit = options.allowSlit;
    kappa.CheckPositions = options.checkPositions;
    kappa.PSOptions.SetMinUsageLimit(options.minUsage);
    kappa.PSOptions.SetPartialStrip(options.partialStrip);
    kappa.PSOptions.SetPartialGap(options.partialGap);
    kappa.PSOptions.SetHalfStrip(options.halfStrip);
    kappa.SetDefaultArticle("");
    // The header goes into the template before Convert creates any list. The expected [JOB]
    // sections show these values.
    TImportList& tmpl = *plugin->ListTemplate;
    if (!header.desc.empty()) tmpl.SetDesc(header.desc);
    if (!header.version.empty()) tmpl.SetVersion(header.version);
    tmpl.Total = header.total;
    tmpl.BatchSize = header.batchSize;
    tmpl.Units = header.units;
    tmpl.Sequence = header.sequence;
    tmpl.Multiplier = header.multiplier;
    tmpl.GlobalMultiplier = header.globalMultiplier;
    tmpl.SequentialStop = header.sequentialStop;
    return plugin;
  }

  // Reads the wires into a work list, checks them, moves them into a split
  // list and writes that list.
  void Convert(TExportPlugin& plugin, const std::string& listName,
               const std::vector<TWireInput>& wires) {
    // Wires are first collected in a work list, then moved into a second list that is written, in
    // the same order a conversion uses.
    std::unique_ptr<TImportList> work = plugin.CreateList();
    work->SetListName(listName);
    for (const TWireInput& input : wires) {
      std::unique_ptr<TImportWire> wire = work->NewWire(false, true);
      for (const TFieldValue& f : input.fields) {
        // An ASSERT inside this helper returns only from Convert. The test then goes on and fails
        // at the file comparisons.
        const TFieldId id = wire->FieldIdOf(f.id);
        ASSERT_NE(id, TFieldId::Unknown) << f.id;
        ASSERT_TRUE(wire->SetAsString(id, f.value)) << f.id;
      }
      // Runs after the fields, for values that have no identifier.
      if (input.extra) input.extra(*wire);
      work->AddWire(std::move(wire));
    }
    // Every wire is prepared before any wire is moved or written.
    for (const auto& wire : *work) ASSERT_TRUE(wire->PrepareForExport());
    std::unique_ptr<TImportList> split = plugin.CreateList();
    // Carries the list name and header over, so the expected file names follow the work list's
    // name.
    split->AssignProperties(*work);
    while (!work->Empty()) split->AddWire(work->Extract(0));
    plugin.WriteListData(*split);
    for (const auto& wire : *split) plugin.WriteWireData(*wire);
    plugin.CloseList(*split);
  }

  std::string Job(const std::string& relative) { return ReadFile(dir_ / ("job/" + relative)); }
  std::string Wre(const std::string& relative) { return ReadFile(dir_ / ("wire/" + relative)); }
  // Lists regular files recursively, relative to the folder, and sorted, so the comparison does
  // not depend on directory order.
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path() / folder))
      if (entry.is_regular_file())
        names.push_back(fs::relative(entry.path(), dir_.path() / folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;

 private:
  TFormatSettings saved_;
};

// A [MARKnnn] section of a wire without any marking text or font.
const std::string kEmptyMark =
    "Text1Side1=\r\nDist1Side1=0\r\n"
    "Text2Side1=\r\nDist2Side1=0\r\n"
    "Text3Side1=\r\nDist3Side1=0\r\n"
    "Text3Side2=\r\nDist3Side2=0\r\n"
    "Text2Side2=\r\nDist2Side2=0\r\n"
    "Text1Side2=\r\nDist1Side2=0\r\n"
    "TextContinous=\r\nDistContinous=0\r\n"
    "Inv1Side1=0\r\nInv2Side1=0\r\nInv3Side1=0\r\nInv3Side2=0\r\nInv2Side2=0\r\nInv1Side2=0\r\n"
    "InvContinous=0\r\n"
    "Font=\r\nWidth=\r\nBold=(\r\nHeight=0\r\nDouble=0\r\n";

// Pre- and post-processing keys of a wire that sets none of them.
const std::string kIdleDevices =
    "PreFeedback=0\r\nPreDistance=0\r\nPrePulseTime=0\r\nPreWaitTime=0\r\nPreOutput2=0\r\n"
    "PostActive=0\r\nPostFeedback=0\r\nPostDelay=0\r\nPostPulseTime=0\r\nPostWaitTime=0\r\n"
    "PostDistance=0\r\n";

// Kappa 225 with position check and machine PS options, point as separator:
// every item key in each value form, all seven texts with the side-2
// numbering from the far end, Windows-1252 bytes in texts and names,
// renumbering of positions 7, 8, 9.
TEST_F(KappaReviewTest, Kappa225JobAndMaterialsByteForByte) {
  TOptions options;
  options.checkPositions = true;
  options.minUsage = 50;
  options.partialStrip = 30;
  options.partialGap = 2;
  options.halfStrip = 10;
  THeader header;
  header.desc = "Auftrag \xDF";
  header.version = "2.1";
  header.total = 10;
  header.batchSize = 5;
  header.units = 1;
  header.multiplier = 1;
  header.globalMultiplier = 7;  // not written: Multiplier is not 2
  auto plugin = MakeExporter("TKappa225", options, header);
  ASSERT_TRUE(plugin);

  const std::vector<TWireInput> wires = {
      {{{"POSITIONNO", "7"},
        {"LABEL", "L\xF6 1"},
        {"MATERIALARTIKELNO", " FLRY-B 0.35 "},
        {"WIRETYPE", "FLRY"},
        {"CROSSSECTION", "0,35"},
        {"COLOR", "RT"},
        {"CUTLENGTH", "1250"},
        {"FRONTSTRIP", "5"},
        {"FRONTOUTERSTRIP", "3,5"},
        {"REARSTRIP", "60"},
        {"ACTUALCOUNT", "3"},
        {"ACTUALBATCH", "1"},
        {"MULTIPLIER", "4"},
        {"PREFEEDBACK", "1"},
        {"PREDISTANCE", "12,5"},
        {"PREPULSETIME", "30"},
        {"PREWAITTIME", "40"},
        {"PREOUTPUT2", "1"},
        {"POSTACTIVE", "2"},
        {"POSTFEEDBACK", "1"},
        {"POSTDELAY", "100"},
        {"POSTPULSETIME", "50"},
        {"POSTWAITTIME", "60"},
        {"TEXTSIDE1", "A1"},
        {"DISTSIDE1", "10"},
        {"INVSIDE1", "ja"},
        {"TEXT2SIDE1", ""},
        {"DIST2SIDE1", "7"},
        {"TEXT3SIDE1", "C3"},
        {"DIST3SIDE1", "44"},
        {"TEXTSIDE2", "Z\xE9"},
        {"DISTSIDE2", "15"},
        {"TEXT2SIDE2", "Y2"},
        {"DIST2SIDE2", "-5"},
        {"TEXT3SIDE2", "X1"},
        {"DIST3SIDE2", "8"},
        {"INVCONTINOUS", "Y"},
        {"FONT", "5x7"},
        {"WIDTH", "12"},
        {"DOUBLE", "2"}},
       [](TImportWire& w) {
         // Dist shows up as PostDistance=15. Text3Side2 is written as the Text1Side2 slot, because
         // side-2 texts are numbered from the far end, so this flag gives Inv1Side2=1.
         w.WireOperator.Dist = 15;
         w.GetPrintEntry(piText3Side2).Inverted = true;
       }},
      {{{"POSITIONNO", "8"},
        {"CUTLENGTH", "1250,5"},
        {"MATERIALARTIKELNO", ""},
        {"FRONTSTRIP", "8"},
        {"FRONTHALFSTRIP", "8"},
        {"REARHALFSTRIP", "4"},
        {"PREACTIVE", "1"},
        {"PREDISTANCE", "0,004"},
        {"DISTSIDE1", "12"}}},
      {{{"POSITIONNO", "9"},
        {"MATERIALARTIKELNO", "MAT\\X"},
        {"COLOR", "GN-ws"},
        {"CUTLENGTH", "99"},
        {"REARSTRIP", "30"},
        {"PREACTIVE", "3"},
        {"TEXTSIDE2", "E"},
        {"DISTSIDE2", "25"},
        {"TEXTCONTINOUS", "Lauf"},
        {"DISTCONTINOUS", "30"},
        {"BOLD", "1"},
        {"HEIGHT", "3"}},
       [](TImportWire& w) { w.SetUnifiedColor("gn"); }},
  };
  // The job name is trimmed, upper-cased, and "." and "," are replaced by "_", because commas are
  // not allowed here.
  Convert(*plugin, " Kabel \xE4.1,x ", wires);

  // Item 1's material " FLRY-B 0.35 " becomes Wire=FLRY-B 0_35, trimmed with "." replaced. Its
  // front strip 5 with an outer strip gives HS with half strip 2.50. Its rear strip 60 is written
  // as PS with the partial strip 30, gap 2 and half strip 10 set in options. Positions 7, 8 and 9
  // become items 001 to 003.
  const std::string expectedJob =
      "\r\n"
      "[JOB]\r\n"
      "Desc=Auftrag \xDF\r\n"
      "Version=2.1\r\n"
      "Total=10\r\n"
      "BatchSize=5\r\n"
      "StartingItem=1\r\n"
      "Units=1\r\n"
      "Sequence=0\r\n"
      "Multiplier=1\r\n"
      "SequentialStop=0\r\n"
      "NumberItems=3\r\n"
      "\r\n"
      "[ITEM001]\r\n"
      "Label=L\xF6 1\r\n"
      "Wire=FLRY-B 0_35\r\n"
      "CutLength=1250\r\n"
      "FrontStripType=HS\r\n"
      "FrontStrip=5.00\r\n"
      "FrontHalfStrip=2.50\r\n"
      "FrontOuterStrip=3.50\r\n"
      "FrontPartialStrip=0.00\r\n"
      "FrontPartialGap=0.00\r\n"
      "RearStripType=PS\r\n"
      "RearStrip=60.00\r\n"
      "RearHalfStrip=10.00\r\n"
      "RearOuterStrip=0.00\r\n"
      "RearPartialStrip=30.00\r\n"
      "RearPartialGap=2.00\r\n"
      "Actual=3\r\n"
      "ActualBatch=1\r\n"
      "Multiplier=4\r\n"
      "PreActive=2\r\n"
      "PreFeedback=1\r\n"
      "PreDistance=12.50\r\n"
      "PrePulseTime=30\r\n"
      "PreWaitTime=40\r\n"
      "PreOutput2=1\r\n"
      "PostActive=2\r\n"
      "PostFeedback=1\r\n"
      "PostDelay=100\r\n"
      "PostPulseTime=50\r\n"
      "PostWaitTime=60\r\n"
      "PostDistance=15\r\n"
      "\r\n"
      "[MARK001]\r\n"
      "Text1Side1=A1\r\n"
      "Dist1Side1=20\r\n"  // minimum strip + 5 = 10, raised to the floor of 20
      "Text2Side1=\r\n"
      "Dist2Side1=0\r\n"  // empty text: distance 0
      "Text3Side1=C3\r\n"
      "Dist3Side1=44\r\n"
      "Text3Side2=Z\xE9\r\n"
      "Dist3Side2=65\r\n"  // rear strip 60 + 5; the floor of 20 must not undo it
      "Text2Side2=Y2\r\n"
      "Dist2Side2=-5\r\n"
      "Text1Side2=X1\r\n"
      "Dist1Side2=8\r\n"
      "TextContinous=\r\n"
      "DistContinous=0\r\n"
      "Inv1Side1=1\r\n"
      "Inv2Side1=0\r\n"
      "Inv3Side1=0\r\n"
      "Inv3Side2=0\r\n"
      "Inv2Side2=0\r\n"
      "Inv1Side2=1\r\n"
      "InvContinous=1\r\n"
      "Font=5x7\r\n"
      "Width=12\r\n"
      "Bold=(\r\n"
      "Height=0\r\n"
      "Double=2\r\n"
      "\r\n"
      "[ITEM002]\r\n"
      "Label=\r\n"
      "Wire=\r\n"
      "CutLength=1250.50\r\n"
      "FrontStripType=FS\r\n"
      "FrontStrip=8.00\r\n"
      "FrontHalfStrip=8.00\r\n"
      "FrontOuterStrip=0.00\r\n"
      "FrontPartialStrip=0.00\r\n"
      "FrontPartialGap=0.00\r\n"
      "RearStripType=HS\r\n"
      "RearStrip=0.00\r\n"
      "RearHalfStrip=4.00\r\n"
      "RearOuterStrip=0.00\r\n"
      "RearPartialStrip=0.00\r\n"
      "RearPartialGap=0.00\r\n"
      "Actual=0\r\n"
      "ActualBatch=0\r\n"
      "Multiplier=1\r\n"
      "PreActive=0\r\n"  // 1 without any text
      "PreFeedback=0\r\n"
      "PreDistance=0.00\r\n"  // 0.004 has a fraction
      "PrePulseTime=0\r\n"
      "PreWaitTime=0\r\n"
      "PreOutput2=0\r\n"
      "PostActive=0\r\n"
      "PostFeedback=0\r\n"
      "PostDelay=0\r\n"
      "PostPulseTime=0\r\n"
      "PostWaitTime=0\r\n"
      "PostDistance=0\r\n"
      "\r\n"
      "[MARK002]\r\n" +
      kEmptyMark +
      "\r\n"
      "[ITEM003]\r\n"
      "Label=\r\n"
      "Wire=X\r\n"  // the name of its material file
      "CutLength=99\r\n"
      "FrontStripType=NO\r\n"
      "FrontStrip=0.00\r\n"
      "FrontHalfStrip=0.00\r\n"
      "FrontOuterStrip=0.00\r\n"
      "FrontPartialStrip=0.00\r\n"
      "FrontPartialGap=0.00\r\n"
      "RearStripType=HS\r\n"
      "RearStrip=30.00\r\n"
      "RearHalfStrip=15.00\r\n"
      "RearOuterStrip=0.00\r\n"
      "RearPartialStrip=0.00\r\n"
      "RearPartialGap=0.00\r\n"
      "Actual=0\r\n"
      "ActualBatch=0\r\n"
      "Multiplier=1\r\n"
      "PreActive=3\r\n" +
      kIdleDevices +
      "\r\n"
      "[MARK003]\r\n"
      "Text1Side1=\r\n"
      "Dist1Side1=0\r\n"
      "Text2Side1=\r\n"
      "Dist2Side1=0\r\n"
      "Text3Side1=\r\n"
      "Dist3Side1=0\r\n"
      "Text3Side2=E\r\n"
      "Dist3Side2=35\r\n"
      "Text2Side2=\r\n"
      "Dist2Side2=0\r\n"
      "Text1Side2=\r\n"
      "Dist1Side2=0\r\n"
      "TextContinous=Lauf\r\n"
      "DistContinous=30\r\n"
      "Inv1Side1=0\r\n"
      "Inv2Side1=0\r\n"
      "Inv3Side1=0\r\n"
      "Inv3Side2=0\r\n"
      "Inv2Side2=0\r\n"
      "Inv1Side2=0\r\n"
      "InvContinous=0\r\n"
      "Font=\r\n"
      "Width=\r\n"
      "Bold=1\r\n"
      "Height=3\r\n"
      "Double=0\r\n";
  // The job's name is in UTF-8, while its contents keep the Windows-1252 bytes of label,
  // description and texts.
  EXPECT_EQ(Job("KABEL \xC3\x84_1_X.job"), expectedJob);  // "KABEL Ä_1_X.job"

  // Item 2 has no material, so it gets no material file and an empty Wire= key.
  EXPECT_EQ(Files("wire"), (std::vector<std::string>{"FLRY-B 0_35.wre", "X.wre"}));
  // Color, Size and Desc come from the first wire's COLOR, CROSSSECTION and WIRETYPE. The size is
  // written with the pinned point.
  EXPECT_EQ(Wre("FLRY-B 0_35.wre"),
            "\r\n[ALL]\r\nColor=RT\r\nSize=0.35\r\nGauge=17\r\nDesc=FLRY\r\n");
  // The colour is the unified one set by extra, not the wire's own COLOR. With no cross section,
  // the size is 0.00.
  EXPECT_EQ(Wre("X.wre"), "\r\n[ALL]\r\nColor=gn\r\nSize=0.00\r\nGauge=17\r\nDesc=\r\n");
}

// The same list on the three machines with slit head, subfolders and commas
// allowed, comma as separator and the default header: only the rear strip
// type differs (the 235 slits every stripped rear end).
TEST_F(KappaReviewTest, SlitSubfoldersAndCommasPerMachine) {
  // Only this test uses the comma. The inputs are still written with commas, and the expected
  // numbers come out with commas.
  FormatSettings().DecimalSeparator = ',';
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));

  // The expected rear strip type of items 1 and 3 per machine class.
  struct TCase {
    const char* machine;
    const char* rear1;
    const char* rear3;
  };
  // Item 1 has a rear strip equal to its half strip (FS), and item 3 has rear strip 4 with half
  // strip 2,00 (HS). The 235 class writes ST for both.
  for (const TCase& c : {TCase{"TKappa235", "ST", "ST"}, TCase{"TKappa240", "FS", "HS"},
                         TCase{"TKappa225", "FS", "HS"}}) {
    SCOPED_TRACE(c.machine);
    // Both output folders are cleared for each machine, so Files lists only this run's output.
    fs::remove_all(dir_.path() / "job");
    fs::remove_all(dir_.path() / "wire");
    // An existing material file that item 3 refers to. The expected file list and content show
    // that it is kept as it was.
    WriteFile(dir_ / "wire/OLD.wre", "kept");

    TOptions options;
    options.allowSubdirs = true;
    options.allowCommas = true;
    options.allowSlit = true;
    options.minUsage = 70;
    options.partialStrip = 30;
    options.partialGap = 2;
    options.halfStrip = 10;
    THeader header;
    header.sequence = 2;
    header.multiplier = 2;
    header.globalMultiplier = 3;
    header.sequentialStop = 5;
    auto plugin = MakeExporter(c.machine, options, header);
    ASSERT_TRUE(plugin);
    // With subfolders and commas allowed, "sub\\Job,1" becomes SUB/JOB,1.job. The material
    // "Lib\\Sub\\M,1.5" keeps only its last element, M,1_5, with the comma kept and "." replaced.
    // The second wire's material M,1.5 maps to the same file.
    Convert(*plugin, "sub\\Job,1",
            {{{{"MATERIALARTIKELNO", "Lib\\Sub\\M,1.5"},
               {"WIRETYPE", "H07"},
               {"CROSSSECTION", "1,5"},
               {"CUTLENGTH", "100"},
               {"FRONTSTRIP", "60"},
               {"REARSTRIP", "8"},
               {"REARHALFSTRIP", "8"},
               {"PREACTIVE", "3"},
               {"PREDISTANCE", "7"},
               {"TEXTSIDE1", "T"},
               {"DISTSIDE1", "10"},
               {"TEXTCONTINOUS", "Endlos"},
               {"DISTCONTINOUS", "100"},
               {"INVCONTINOUS", "1"},
               {"BOLD", "wahr"},
               {"HEIGHT", "2,5"},
               {"FONT", "  Arial"}}},
             {{{"MATERIALARTIKELNO", "M,1.5"},
               {"WIRETYPE", "H07"},
               {"CROSSSECTION", "1,5"},
               {"CUTLENGTH", "0,5"},
               {"FRONTSTRIP", "6"},
               {"FRONTHALFSTRIP", "3"}}},
             {{{"MATERIALARTIKELNO", "OLD"}, {"CUTLENGTH", "12"}, {"REARSTRIP", "4"}}}});

    // GlobalMultiplier is written because Multiplier is 2 here. PreDistance 7 is whole, so it has
    // no decimals, while test 1's 12,5 and 0,004 gave 12.50 and 0.00. The font keeps its leading
    // spaces, and Height keeps "2,5".
    const std::string expectedJob =
        "\r\n"
        "[JOB]\r\n"
        "Desc=red-erazedeve: " +
        std::string(today) +
        "\r\n"
        "Version=0.0\r\n"
        "Total=1\r\n"
        "BatchSize=1\r\n"
        "StartingItem=1\r\n"
        "Units=0\r\n"
        "Sequence=1\r\n"
        "Multiplier=2\r\n"
        "GlobalMultiplier=3\r\n"
        "SequentialStop=1\r\n"
        "NumberItems=3\r\n"
        "\r\n"
        "[ITEM001]\r\n"
        "Label=\r\n"
        "Wire=M,1_5\r\n"  // the name of its material file
        "CutLength=100\r\n"
        "FrontStripType=ST\r\n"
        "FrontStrip=60,00\r\n"
        "FrontHalfStrip=15,00\r\n"
        "FrontOuterStrip=0,00\r\n"
        "FrontPartialStrip=40,00\r\n"
        "FrontPartialGap=1,00\r\n"
        "RearStripType=" +
        c.rear1 +
        "\r\n"
        "RearStrip=8,00\r\n"
        "RearHalfStrip=8,00\r\n"
        "RearOuterStrip=0,00\r\n"
        "RearPartialStrip=0,00\r\n"
        "RearPartialGap=0,00\r\n"
        "Actual=0\r\n"
        "ActualBatch=0\r\n"
        "Multiplier=1\r\n"
        "PreActive=3\r\n"
        "PreFeedback=0\r\n"
        "PreDistance=7\r\n"
        "PrePulseTime=0\r\n"
        "PreWaitTime=0\r\n"
        "PreOutput2=0\r\n"
        "PostActive=0\r\n"
        "PostFeedback=0\r\n"
        "PostDelay=0\r\n"
        "PostPulseTime=0\r\n"
        "PostWaitTime=0\r\n"
        "PostDistance=0\r\n"
        "\r\n"
        "[MARK001]\r\n"
        "Text1Side1=T\r\n"
        "Dist1Side1=10\r\n"  // no position check
        "Text2Side1=\r\n"
        "Dist2Side1=0\r\n"
        "Text3Side1=\r\n"
        "Dist3Side1=0\r\n"
        "Text3Side2=\r\n"
        "Dist3Side2=0\r\n"
        "Text2Side2=\r\n"
        "Dist2Side2=0\r\n"
        "Text1Side2=\r\n"
        "Dist1Side2=0\r\n"
        "TextContinous=Endlos\r\n"
        "DistContinous=100\r\n"
        "Inv1Side1=0\r\n"
        "Inv2Side1=0\r\n"
        "Inv3Side1=0\r\n"
        "Inv3Side2=0\r\n"
        "Inv2Side2=0\r\n"
        "Inv1Side2=0\r\n"
        "InvContinous=1\r\n"
        "Font=  Arial\r\n"
        "Width=\r\n"
        "Bold=1\r\n"
        "Height=2,5\r\n"
        "Double=0\r\n"
        "\r\n"
        "[ITEM002]\r\n"
        "Label=\r\n"
        "Wire=M,1_5\r\n"
        "CutLength=0,50\r\n"
        "FrontStripType=HS\r\n"
        "FrontStrip=6,00\r\n"
        "FrontHalfStrip=3,00\r\n"
        "FrontOuterStrip=0,00\r\n"
        "FrontPartialStrip=0,00\r\n"
        "FrontPartialGap=0,00\r\n"
        "RearStripType=NO\r\n"
        "RearStrip=0,00\r\n"
        "RearHalfStrip=0,00\r\n"
        "RearOuterStrip=0,00\r\n"
        "RearPartialStrip=0,00\r\n"
        "RearPartialGap=0,00\r\n"
        "Actual=0\r\n"
        "ActualBatch=0\r\n"
        "Multiplier=1\r\n"
        "PreActive=0\r\n" +
        kIdleDevices +
        "\r\n"
        "[MARK002]\r\n" +
        kEmptyMark +
        "\r\n"
        "[ITEM003]\r\n"
        "Label=\r\n"
        "Wire=OLD\r\n"
        "CutLength=12\r\n"
        "FrontStripType=NO\r\n"
        "FrontStrip=0,00\r\n"
        "FrontHalfStrip=0,00\r\n"
        "FrontOuterStrip=0,00\r\n"
        "FrontPartialStrip=0,00\r\n"
        "FrontPartialGap=0,00\r\n"
        "RearStripType=" +
        c.rear3 +
        "\r\n"
        "RearStrip=4,00\r\n"
        "RearHalfStrip=2,00\r\n"
        "RearOuterStrip=0,00\r\n"
        "RearPartialStrip=0,00\r\n"
        "RearPartialGap=0,00\r\n"
        "Actual=0\r\n"
        "ActualBatch=0\r\n"
        "Multiplier=1\r\n"
        "PreActive=0\r\n" +
        kIdleDevices +
        "\r\n"
        "[MARK003]\r\n" +
        kEmptyMark;
    // The only job file, in a subfolder taken from the list name.
    EXPECT_EQ(Files("job"), (std::vector<std::string>{"SUB/JOB,1.job"}));
    EXPECT_EQ(Job("SUB/JOB,1.job"), expectedJob);
    // M,1_5.wre is written once for the two wires that share it.
    EXPECT_EQ(Files("wire"), (std::vector<std::string>{"M,1_5.wre", "OLD.wre"}));
    // The size is written with the comma now pinned.
    EXPECT_EQ(Wre("M,1_5.wre"), "\r\n[ALL]\r\nColor=red\r\nSize=1,50\r\nGauge=17\r\nDesc=H07\r\n");
    EXPECT_EQ(Wre("OLD.wre"), "kept");
  }
}

// Section names keep growing past three digits.
TEST_F(KappaReviewTest, ItemNumbersBeyondThreeDigits) {
  // Default options and header. Only the item numbering is examined.
  auto plugin = MakeExporter("TKappa240", TOptions{}, THeader{});
  ASSERT_TRUE(plugin);
  std::vector<TWireInput> wires(1000, TWireInput{{{"CUTLENGTH", "10"}}});
  Convert(*plugin, "many", wires);
  const std::string job = Job("MANY.job");
  // The header is followed directly by ITEM001, numbered with three digits.
  EXPECT_NE(job.find("NumberItems=1000\r\n\r\n[ITEM001]\r\n"), std::string::npos);
  EXPECT_NE(job.find("\r\n\r\n[MARK099]\r\n"), std::string::npos);
  EXPECT_NE(job.find("\r\n\r\n[ITEM999]\r\n"), std::string::npos);
  // Numbers pad to at least three digits, so 1000 is written with four and not cut off.
  EXPECT_NE(job.find("\r\n\r\n[ITEM1000]\r\n"), std::string::npos);
  EXPECT_NE(job.find("\r\n\r\n[MARK1000]\r\n"), std::string::npos);
  // Numbers below 1000 never get a fourth digit.
  EXPECT_EQ(job.find("[ITEM0999]"), std::string::npos);
}

// Job file names from list names: the file-name rule, the last path element
// without subfolders, and the exporter's name for a list without a name.
TEST_F(KappaReviewTest, JobFileNames) {
  struct TCase {
    const char* listName;
    bool subdirs;
    bool commas;
    const char* file;  // below job/
  } const cases[] = {
      {"a.b/c", false, false, "A_B_C.job"},
      {"x,y", false, false, "X_Y.job"},
      {"x,y", false, true, "X,Y.job"},
      {" \tq\x01r*s?t<u>v|w\"z ", false, false, "Q_R_S_T_U_V_W_Z.job"},
      {"dir\\name", false, false, "NAME.job"},
      {"dir\\name", true, false, "DIR/NAME.job"},
      // Upper-cased on the letters of Windows-1252, named in UTF-8.
      {"m\xFC\xDF", false, false, "M\xC3\x9C\xC3\x9F.job"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.listName);
    // Each case starts with an empty job folder and a fresh plug-in, so Files shows that case's
    // file alone.
    fs::remove_all(dir_.path() / "job");
    TOptions options;
    options.allowSubdirs = c.subdirs;
    options.allowCommas = c.commas;
    auto plugin = MakeExporter("TKappa225", options, THeader{});
    ASSERT_TRUE(plugin);
    Convert(*plugin, c.listName, {TWireInput{{{"CUTLENGTH", "10"}}}});
    // For example, in the fourth case the leading space and tab are trimmed, and each of the seven
    // characters between the letters becomes one "_".
    EXPECT_EQ(Files("job"), (std::vector<std::string>{c.file}));
  }
}

// The overwrite question asks about the file that is then written: for a
// list without a name, the job named after the exporter.
TEST_F(KappaReviewTest, ListWithoutNameIsCheckedUnderTheExportersName) {
  auto plugin = MakeExporter("TKappa225", TOptions{}, THeader{});
  ASSERT_TRUE(plugin);
  // Before anything is written, no job exists under the exporter's name.
  EXPECT_FALSE(plugin->ListExists(""));
  Convert(*plugin, "", {TWireInput{{{"CUTLENGTH", "10"}}}});
  // The name given to Create in MakeExporter, lower case as given.
  EXPECT_EQ(Files("job"), (std::vector<std::string>{"review.job"}));
  // The second question is asked after StartRun, as at the start of a further run.
  plugin->StartRun();
  EXPECT_TRUE(plugin->ListExists(""));
}

// A job name as long as a file name may be is written: the temporary file
// beside it must not need a longer name than the job itself.
TEST_F(KappaReviewTest, LongestJobNameIsWritten) {
  auto plugin = MakeExporter("TKappa225", TOptions{}, THeader{});
  ASSERT_TRUE(plugin);
  // Already upper case, so the upper-casing rule leaves it unchanged and the expected name equals
  // it.
  const std::string name(251, 'L');  // 255 bytes with ".job"
  Convert(*plugin, name, {TWireInput{{{"CUTLENGTH", "10"}}}});
  EXPECT_EQ(Files("job"), (std::vector<std::string>{name + ".job"}));
}

}  // namespace
}  // namespace hnx

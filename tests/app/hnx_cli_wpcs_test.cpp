// End-to-end: a Kappa job converted for a WPCS machine from the command line,
// by the built hnx program in a HOME and data directory of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/example_db.h"
#include "app/cli_run_support.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;


using TRun = test::TCliRun;

// Each test gets its own temporary root, with the settings folder, HOME and common folder beneath
// it; every hnx run gets the environment built from these in SetUp.
class HnxCliWpcs : public ::testing::Test {
 protected:
  test::TempDir root;
  // data holds hnx.ini and hnx.sqb. wpcs ends in a slash, so File can append file names to it
  // directly; the same string is stored as the machine's BaseDir and appears in the expected error
  // message.
  std::string data, wpcs;
  std::vector<std::string> env;

  void SetUp() override {
    data = root / "data";
    wpcs = root.str() + "/wpcs/";
    env = test::CliEnvironment(root, data, root / "common");
    // hnx.ini is written before any run, so even the first run, which creates the database, reads
    // it.
    test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\n");
  }

  TRun Run(const std::vector<std::string>& args) { return test::RunHnx(args, env, root); }

  // This writes straight into hnx.sqb, so it only works after a run has created the database, as
  // CreateSettings does first.
  void ChangeSettings(const std::string& sql) { test::ExecSqlFile(data + "/hnx.sqb", sql); }

  // The example settings, a WPCS Alpha machine writing to wpcs/, and a scheme
  // for Kappa jobs: the job table's captions to the wire fields.
  void CreateSettings() {
    // A bare -nogui run with no job creates the settings database and must end with status 2;
    // ApplyExampleSettings and the inserts below need that file to exist.
    ASSERT_EQ(Run({"-nogui"}).exitStatus, 2);
    test::ApplyExampleSettings(data + "/hnx.sqb", root.str() + "/out/");
    // The machine and the scheme both use MainID 5003, and each column mapping's RefID 5003 ties
    // it to the scheme. The machine starts with NoJobFile 0, which the first test later switches
    // to 1. TABLENAME 'Kappa-Job' is the name that -schema selects.
    ChangeSettings(
        "insert into machines (MainID, MachineID, MachineName, BaseDir, DefaultArticle, "
        "ExportClass, ImportDir, DefaultFilemask, AutoOverwriteList, AutoOverwriteWire, "
        "AutoDelWirelen0, AcceptEmptyStrip, MachineType, AllowSubdirs, "
        "AllowMachineSpecificFields, AllowSlit, EncoderCircum, EncoderPulses, EncoderPhasen, "
        "PartialStrip, PartialGap, HalfStrip, MinUsageLimit, PreDevName, PreDevType, "
        "PreNeedStop, PreDevDist, PreWaitTime, PreRestTime, PreDelay, PrePulseLen, "
        "PreSignalPulse, PreAnswerPulse, FontSetting, NoJobFile, JobkeyDeleteStart, ArtNoIsPos, "
        "WpcsUtf8, DirectFontAssign, AllowCommaFNames, TopWinBeyond14x) values (5003, 4, "
        "'WPCS Alpha', '" + wpcs + "', '', 'TExportWPCSAlpha', '', '*.job', 1, 0, 0, 1, 4, 0, 0, "
        "0, 125, 2000, 2, 40, 1, 15, 50, '', 0, 0, 400, 5, 0, 0, 20, 0, 1, '', 0, 1, 0, 0, 0, "
        "0, 0);"
        "insert into convertschemes (MainID, REFID, EXPORTTYPE, TABLETYPE, TABLEINDEX, HEADERROW, "
        "COLUMNCOUNT, DEFAULTKABEL, TABLENAME, LFREADNAME, LFREADPARAMS, LFPROCESSNAME, "
        "LFPROCESSPARAMS, LFWRITENAME, LFWRITEPARAMS, SPLITFILTERNAME, SPLITFILTERPARAMS, "
        "WFREADNAME, WFREADPARAMS, WFPROCESSNAME, WFPROCESSPARAMS, WFWRITENAME, WFWRITEPARAMS, "
        "TreeMode, SeqStop, Multiplier, MaxSequence, MaterialnameGeneration, "
        "WFMaterialNameParams, WFMaterialName, NumInsulations, OuterStripAndSlit) values (5003, "
        "0, 'application/wpcs', 'application/kappawin', 0, 0, 0, '', 'Kappa-Job', '', '', '', "
        "'', '', '', '', '', '', '', '', '', '', '', 0, 0, 1, 50, 0, '', '', 1, 0);"
        "insert into columnmappings (MainID, RefID, SRCFIELD, DESTFIELD, DESTFIELDDISPLAYNAME, "
        "SRCFIELDNO, columnfilter) values "
        "(5101, 5003, 'Label', 'LABEL', '', -1, ''),"
        "(5102, 5003, 'Material-Number', 'MATERIALARTIKELNO', '', -1, ''),"
        "(5103, 5003, 'Length', 'CUTLENGTH', '', -1, ''),"
        "(5104, 5003, 'Front strip-length', 'FRONTSTRIP', '', -1, ''),"
        "(5105, 5003, 'Front pulloff-length', 'FRONTHALFSTRIP', '', -1, ''),"
        "(5106, 5003, 'Rear strip-length', 'REARSTRIP', '', -1, ''),"
        "(5107, 5003, 'Rear pulloff-length', 'REARHALFSTRIP', '', -1, ''),"
        "(5108, 5003, 'Number of pieces', 'MULTIPLIER', '', -1, ''),"
        "(5109, 5003, 'Text side 1 (right)', 'TEXTSIDE1', '', -1, ''),"
        "(5110, 5003, 'Text side 2 (left)', 'TEXTSIDE2', '', -1, ''),"
        "(5111, 5003, 'Text distance side 1', 'DISTSIDE1', '', -1, ''),"
        "(5112, 5003, 'Text distance side 2', 'DISTSIDE2', '', -1, '');");
  }

  // The machine is chosen by its MachineName and the scheme by its TABLENAME. -numtotal=2 and
  // -numbatch=1 become Pieces 2 and BatchSize 1 per lead set. A one-wire list multiplies them by
  // that wire's pieces: with 4 pieces, TotalPieces 8 and BatchSize 4.
  TRun Convert() {
    return Run({"-nogui", "-machine=WPCS Alpha", "-import=" + (root / "KABELLISTE.job"),
                "-schema=Kappa-Job", "-numtotal=2", "-numbatch=1"});
  }
  std::string File(const std::string& name) const {
    return fs::exists(wpcs + name) ? test::ReadFile(wpcs + name) : std::string("<none>");
  }
  // Counts occurrences that do not overlap, because the search resumes after each match. For
  // example, "aaaa" with "aa" gives 2.
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
  }
};

// The Kappa job of the example wire list (tests/data/conversion/golden)
// through the Alpha format: sorted by material and split at each change of
// it (three materials: three articles and jobs), the texts of both ends at
// their distances, the job values of one-wire lists times the wire's pieces.
TEST_F(HnxCliWpcs, KappaJobBecomesWpcsFiles) {
  CreateSettings();
  fs::copy_file(test::DataPath("conversion/golden/KABELLISTE.job"), root / "KABELLISTE.job");
  const TRun run = Convert();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // hnx reports its counts on stderr, and the test matches them there.
  EXPECT_NE(run.err.find("5 wires read, 5 written in 3 lists"), std::string::npos) << run.err;

  const std::string article = File("Article.dds");
  // There are three material groups, hence three articles, and they hold the five wires as five
  // lead sets in total.
  EXPECT_EQ(Count(article, "[NewArticle]"), 3u);
  EXPECT_EQ(Count(article, "\t[NewLeadSet"), 5u);
  // The name is matched with the single byte \xFC, not a UTF-8 sequence, and the machine row has
  // WpcsUtf8 0.
  for (const char* part :
       {"NumberOfLeadSets = 3\r\nArticleGroup     = KABELLISTE\r\n",
        "\tName       = \"T\xFCrkontakt links\"\r\n", "\tWireKey    = FLRY-0_35-SW\r\n",
        "\tWireLength = 1250\r\n", "\tStrippingLength= 6.00,6.00\r\n",
        "\tPullOffLength  = 3.00,3.00\r\n", "\tPieces     = 2\r\n\tBatchSize  = 1\r\n",
        "\t\tMarkingTextBegin  = 20,\"X1:3\",0,NORMAL\r\n",
        "\t\tMarkingTextEnd    = 20,\"X7:1\",0,NORMAL\r\n", ",\"Masse\",0,NORMAL\r\n",
        "\tWireKey    = FLRY-1_5-BL\r\n\tFontKey    = m5-sw\r\n\tWireLength = 2100\r\n"})
    EXPECT_NE(article.find(part), std::string::npos) << part;

  // Job.dds is kept so it can be compared byte for byte after the second run.
  const std::string job = File("Job.dds");
  EXPECT_EQ(Count(job, "[NewJob]"), 3u);
  EXPECT_NE(job.find("Job         = KABELLISTE,3\r\n"), std::string::npos) << job;
  // The last list holds one wire of 4 pieces.
  EXPECT_NE(job.find("TotalPieces= 8\r\nBatchSize  = 4\r\n"), std::string::npos) << job;
  for (const char* material : {"FLRY-0_35-SW", "FLRY-0_5-RT", "FLRY-1_5-BL"})
    EXPECT_NE(File("Wire.dds").find(std::string("WireKey    = ") + material + "\r\n"), std::string::npos);
  EXPECT_NE(File("Font.dds").find("FontKey             = m5-sw\r\n"), std::string::npos);

  // The machine writes no job file: the articles are appended, Job.dds stays.
  ChangeSettings("update machines set NoJobFile = 1 where MachineName = 'WPCS Alpha'");
  // The second conversion reuses the same files: Article.dds gains three more articles, 3 + 3 = 6,
  // while Job.dds must stay exactly as it was.
  ASSERT_EQ(Convert().exitStatus, 0);
  EXPECT_EQ(Count(File("Article.dds"), "[NewArticle]"), 6u);
  EXPECT_EQ(File("Job.dds"), job);
}

TEST_F(HnxCliWpcs, FileThatCannotBeWrittenEndsTheRunCancelled) {
  CreateSettings();
  fs::copy_file(test::DataPath("conversion/golden/KABELLISTE.job"), root / "KABELLISTE.job");
  test::WriteFile(wpcs + "Article.dds", "kept\r\n");
  // Mode 0444 makes the existing Article.dds read-only for the run's owner.
  ASSERT_EQ(chmod((wpcs + "Article.dds").c_str(), 0444), 0);
  const TRun run = Convert();
  // A cancelled run ends with exit code -1, which the shell sees as 255.
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  EXPECT_NE(run.err.find("WPCS: The file " + wpcs + "Article.dds could not be written: Permission denied"),
            std::string::npos)
      << run.err;
  // The failed write leaves the old content in place, and the run stops before Job.dds or Wire.dds
  // exist.
  EXPECT_EQ(File("Article.dds"), "kept\r\n");
  EXPECT_FALSE(fs::exists(wpcs + "Job.dds"));
  EXPECT_FALSE(fs::exists(wpcs + "Wire.dds"));
}

TEST_F(HnxCliWpcs, FormatsAreListed) {
  // --list-formats needs no settings, so this test skips CreateSettings.
  const TRun formats = Run({"--list-formats"});
  EXPECT_EQ(formats.exitStatus, 0);
  for (const char* name : {"TAlphaImport", "TKappaImport", "TWPCSImport", "TExportWPCSAlpha",
                           "Komax WPCS files for Kappa with TopWin", "TExportWPCSCdp",
                           "TTextlayoutWpcs"})
    EXPECT_NE(formats.out.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace hnx

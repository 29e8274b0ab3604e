// End-to-end runs of the hnx program for the CSWin and Cayman machines: the
// built binary in its own HOME and data directory, as from a shell. No
// Cayman server exists on this platform, so the Cayman run shows how the
// program stops without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/cli_machine_fixture.h"
#include "conversion/example_db.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;

class HnxCliCayman : public test::TMachineRunFixture {};

// The CSWin layout with the "*" font assignment of a new database (font
// "5": number 5, no style; black ink: area I; pitch 200) and the scheme's
// print options (first distance 20, no composition):
//  1: "X1:3" (width 9) on the right at 20; "Grün <2>" (width 17) on the left
//     at 20, written as its far edge 37; no continuous text; 1250,5 rounds to
//     the even 1250; strips right 6, left 8 without pull-offs: 6a; 2 pieces
//     switch on the quantity column.
//  2: no article: the label "Masse"; right 0, left 5: 4; no texts.
TEST_F(HnxCliCayman, CSWinFileFromTheCommandLine) {
  UseMachine("TExportCSWin", 8);
  const test::TCliRun run = Convert();
  ASSERT_EQ(run.exitStatus, 0) << run.err << Log();
  const std::map<std::string, std::string> files = OutFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "LISTE.txt");
  EXPECT_EQ(files.begin()->second, test::ReadFile(test::DataPath("cswin/cli/LISTE.txt")));
}

TEST_F(HnxCliCayman, CaymanWithoutAServerStopsWithTheReasonAndWritesNothing) {
  UseMachine("TExportCayCom", 8);
  const test::TCliRun run = Convert();
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  const std::string said = run.err + Log();
  EXPECT_NE(said.find("No connection to Cayman COM"), std::string::npos) << said;
  EXPECT_NE(said.find("no Cayman server is available on this platform"), std::string::npos) << said;
  EXPECT_TRUE(OutFiles().empty());
}

TEST_F(HnxCliCayman, TheFormatsAreListedInRegistryOrder) {
  const test::TCliRun run = Run({"--list-formats"});
  ASSERT_EQ(run.exitStatus, 0);
  const std::regex lines[] = {
      std::regex("\n  TExportCSWin +application/cswin-ascii +Cayman CSWin files for ASCII import\n"),
      std::regex("\n  TExportCayCom +application/cayman-com +Cayman CWL file using COM interface\n"),
      std::regex("\n  TImportCaymanCWL +application/cayman-com"),
      std::regex("\n  TTextlayoutCswin +CSWin print texts\n"),
  };
  for (const std::regex& line : lines) EXPECT_TRUE(std::regex_search(run.out, line)) << run.out;
  EXPECT_LT(run.out.find("TExportWPCSCdp"), run.out.find("TExportCSWin"));
  EXPECT_LT(run.out.find("TExportCSWin"), run.out.find("TExportCayCom"));
  EXPECT_LT(run.out.find("TExportCayCom"), run.out.find("TExportExcel"));
  EXPECT_LT(run.out.find("TWPCSImport"), run.out.find("TImportCaymanCWL"));
}

}  // namespace
}  // namespace hnx

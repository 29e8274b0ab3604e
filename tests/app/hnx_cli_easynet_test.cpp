// End-to-end runs of the hnx program for the EasyNet and Metzner machines:
// the built binary in its own HOME and data directory, as from a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "conversion/example_db.h"
#include "exporters/easynet_test_support.h"
#include "model/importplugin.h"
#include "app/cli_machine_fixture.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;

using TResult = test::TCliRun;

class HnxCliMachines : public test::TMachineRunFixture {
 protected:
  static std::string Golden(const std::string& name) {
    return test::ReadFile(test::DataPath(name));
  }
};

// The list's description holds today's date.
std::string WithoutDate(const std::string& order) {
  static const std::regex date("INFO=red-erazedeve: [0-9]{2}[./-][0-9]{2}[./-][0-9]{4}\r\n");
  EXPECT_TRUE(std::regex_search(order, date)) << order;
  return std::regex_replace(order, date, "INFO=red-erazedeve: @TODAY@\r\n");
}

// How the golden files follow from the rules (numtotal 20, numbatch 10: every
// item twice; ProductionSize 20 x 2 wires; the scheme's production kind 0):
//  1: "&" in the article and "ü" "<" ">" in a text escaped; 1250,5 mm -> 12505;
//     no contacts, strips without pull-off become half strips: 6/3 and 8/4;
//     EasyNet has no print layout: the texts keep distance 0.
//  2: no article: the label; front 0, rear 5/2.50.
//  The order's ID is the target name as given (the file name), ArticleID and
//  Name the list name; colours sw -> 12, rt -> 2.
TEST_F(HnxCliMachines, EasyNetFilesFromTheCommandLine) {
  UseMachine("TExportEasyNetCC36", 7);
  const TResult run = Convert();
  ASSERT_EQ(run.exitStatus, 0) << run.err << Log();
  std::map<std::string, std::string> files = OutFiles();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files["LISTE.articles.xml"], Golden("easynet/cli/LISTE.articles.xml"));
  EXPECT_EQ(WithoutDate(files["LISTE.orders.xml"]), Golden("easynet/cli/LISTE.orders.xml"));
  EXPECT_EQ(files["wires.xml"], Golden("easynet/cli/wires.xml"));
  EXPECT_EQ(files["printlayouts.xml"], Golden("easynet/cli/printlayouts.xml"));
  test::ExpectWellFormed({files.begin(), files.end()});

  // A second conversion appends its order and article.
  ASSERT_EQ(Convert().exitStatus, 0);
  files = OutFiles();
  EXPECT_EQ(test::EasyNetDocuments(files["LISTE.orders.xml"]).size(), 2u);
  EXPECT_EQ(files["LISTE.articles.xml"], Golden("easynet/cli/LISTE.articles.xml") +
                                              Golden("easynet/cli/LISTE.articles.xml"));
  EXPECT_EQ(files["wires.xml"], Golden("easynet/cli/wires.xml"));
  test::ExpectWellFormed({files.begin(), files.end()});
}

TEST_F(HnxCliMachines, AnArticleFileThatCannotBeWrittenEndsTheRunWithAnError) {
  UseMachine("TExportEasyNetCC36", 7);
  fs::create_directories(out + "LISTE.articles.xml");  // a folder in the file's place
  const TResult run = Convert();
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  EXPECT_NE((run.err + Log()).find("LISTE.articles.xml"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out + "LISTE.orders.xml"));
}

// The Metzner layout with the "*" font assignment of a new database (character
// width 200, black ink, not bold, not negative) and the scheme's print options
// (first distance 20, no composition):
//  1: "X1:3" (width 9) at 20 and "Grün <2>" (width 17) at 20; no continuous
//     text; 1250,5 -> 1250.5; quantity 2; no pull-offs: 1; font text empty: 3, 7.
//  2: no article: empty; no texts; rear 5 only.
TEST_F(HnxCliMachines, MetznerFileFromTheCommandLine) {
  UseMachine("TExportMetznerAM1000", 9);
  const TResult run = Convert();
  ASSERT_EQ(run.exitStatus, 0) << run.err << Log();
  const std::map<std::string, std::string> files = OutFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "LISTE.csv");
  EXPECT_EQ(files.begin()->second, Golden("metzner/cli/LISTE.csv"));
}

// Hostile values in every text column of a wire list, through the whole
// program into each format. A CSV line cannot hold a line break (it ends the
// row); NUL and control characters can, after the head the importer looks at.
class HnxCliHostile : public HnxCliMachines {
 protected:
  static std::vector<std::string> Values() {
    return {std::string(10000, 'W'),
            "]]>",
            "</Article>",
            "<Order Action=\"Create\">",
            "a & b \" ' <c>",
            "x\x01y\x1Bz\x7F",
            "\x81\x8D T\xFCr \x80",
            std::string("nul\0byte", 8)};
  }

  void SetUp() override {
    HnxCliMachines::SetUp();
    std::string csv = test::kMachineRunWireList.substr(0, test::kMachineRunWireList.find("\r\n") + 2);
    int pos = 10;
    for (const std::string& v : Values())
      csv += v + ";" + std::to_string(pos++) + ";" + v + ";" + v + ";" + v + ";0,5;" + v +
             ";100;5;5;;;" + v + ";" + v + ";1\r\n";
    ASSERT_GT(csv.find('\0'), kImportHeadSize);
    test::WriteFile(list, csv);
  }
};

// Every written document parses with pugixml and xmllint, and the markup of
// the texts comes back as the texts.
TEST_F(HnxCliHostile, EasyNetFilesStayWellFormed) {
  UseMachine("TExportEasyNetCC36", 7);
  const TResult run = Convert();
  ASSERT_EQ(run.exitStatus, 0) << run.err << Log();
  const std::map<std::string, std::string> files = OutFiles();
  ASSERT_TRUE(files.count("LISTE.articles.xml")) << run.err << Log();
  test::ExpectWellFormed({files.begin(), files.end()});

  const std::vector<std::string> articles = test::EasyNetDocuments(files.at("LISTE.articles.xml"));
  ASSERT_EQ(articles.size(), 1u);
  const test::TParsedDocument article = test::ParseDocument(articles[0]);
  // Root, then each wire's item twice (total 20, batch 10).
  ASSERT_EQ(article.elements.size(), 1 + 2 * Values().size());
  std::set<std::string> texts;
  for (size_t i = 1; i < article.elements.size(); ++i)
    for (const auto& [name, value] : article.elements[i])
      if (name == "WireText_Begin_Text" || name == "WireText_End_Text") texts.insert(value);
  for (const char* markup : {"]]>", "</Article>", "<Order Action=\"Create\">", "a & b \" ' <c>"})
    EXPECT_TRUE(texts.count(markup)) << markup;
  EXPECT_TRUE(texts.count("nul byte"));
  EXPECT_TRUE(texts.count("   T\xC3\xBCr \xE2\x82\xAC"));  // undefined bytes become blanks
  EXPECT_NE(Log().find("Steuerzeichen durch Leerzeichen ersetzt"), std::string::npos);
}

// Every product line keeps the machine's columns; no NUL reaches the file.
TEST_F(HnxCliHostile, MetznerLinesKeepTheirColumns) {
  UseMachine("TExportMetznerAM1000", 9);
  const TResult run = Convert();
  ASSERT_EQ(run.exitStatus, 0) << run.err << Log();
  const std::map<std::string, std::string> files = OutFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string& bytes = files.begin()->second;
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size());
  ASSERT_EQ(lines.size(), 2 + Values().size());
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ';'), 130) << i;
    EXPECT_EQ(lines[i].find_first_of(std::string("\r\n", 2)), std::string::npos) << i;
  }
  EXPECT_NE(bytes.find(";</Article>;"), std::string::npos);
  EXPECT_NE(bytes.find(";nul byte;"), std::string::npos);
  EXPECT_NE(Log().find("Trennzeichen oder Zeilenumbr"), std::string::npos);
}

TEST_F(HnxCliMachines, TheFormatsAreListed) {
  const TResult run = Run({"--list-formats"});
  ASSERT_EQ(run.exitStatus, 0);
  const std::regex lines[] = {
      std::regex("\n  TExportEasyNetCC36 +application/xml_edk +Easy-Net files for CrimpCenter36\n"),
      std::regex("\n  TExportMetznerAM1000 +application/metzner-ascii +Metzner AM1000 files for CSV import\n"),
      std::regex("\n  TTextlayoutMetznerAM1000 +Metzner AM1000 marking texts\n"),
  };
  for (const std::regex& line : lines) EXPECT_TRUE(std::regex_search(run.out, line)) << run.out;
  // In the order of the registry: the Excel workbooks, EasyNet, Metzner.
  EXPECT_LT(run.out.find("TExportExcel"), run.out.find("TExportEasyNetCC36"));
  EXPECT_LT(run.out.find("TExportEasyNetCC36"), run.out.find("TExportMetznerAM1000"));
}

}  // namespace
}  // namespace hnx

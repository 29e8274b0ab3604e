#include "exporters/kappa_inifile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "exporters/kappa_test_support.h"
#include "foundation/hnx_exceptions.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using WOIniFileTest = test::KappaTest;

TEST_F(WOIniFileTest, SectionsAndValueForms) {
  const std::string path = target_ / "new/folder/f.ini";
  {
    TWOIniFile file(path);
    file.WriteString("A", "Text", "caf\xE9 ; = [x]");
    file.WriteInteger("A", "Negative", -42);
    file.WriteBool("A", "Yes", true);
    file.WriteBool("A", "No", false);
    file.WriteFloat("B", "Fixed", 5);
    file.WriteFloat("B", "Rounded", 2.675);
    file.WriteFloat("B", "Minus", -0.5);
    file.WriteNumber("B", "Whole", 1250);
    file.WriteNumber("B", "Fraction", 1250.5);
    file.WriteNumber("B", "NegativeWhole", -3);
    file.WriteString("A", "Again", "");  // a section change opens the section again
    EXPECT_FALSE(fs::exists(path));      // nothing in place before the commit
    file.Commit();
  }
  EXPECT_EQ(test::ReadFile(path),
            "\r\n[A]\r\nText=caf\xE9 ; = [x]\r\nNegative=-42\r\nYes=1\r\nNo=0\r\n"
            "\r\n[B]\r\nFixed=5.00\r\nRounded=2.68\r\nMinus=-0.50\r\nWhole=1250\r\n"
            "Fraction=1250.50\r\nNegativeWhole=-3\r\n"
            "\r\n[A]\r\nAgain=\r\n");
  // Only the file itself is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(target_ / "new/folder"), fs::directory_iterator()),
            1);
}

TEST_F(WOIniFileTest, DecimalSeparatorIsTheProgramsSetting) {
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(KappaFixedText(1250.5), "1250,50");
  EXPECT_EQ(KappaNumberText(1250.5), "1250,50");
  EXPECT_EQ(KappaNumberText(1250), "1250");
  EXPECT_EQ(KappaFixedText(0), "0,00");
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(KappaFixedText(1250.5), "1250.50");
}

// Line breaks would start lines of their own, and no other control character
// is text a machine expects in a line: all become blanks (TAB stays).
TEST_F(WOIniFileTest, ControlCharactersInsideAValueBecomeBlanks) {
  const std::string path = target_ / "f.job";
  TWOIniFile file(path);
  file.WriteString("ITEM001", "Label", "one\r\n[JOB]\r\nTotal=999");
  file.WriteString("ITEM001", "Text", std::string("a\x01" "b\x1B" "c\x7F" "d\te\0f", 11));
  file.WriteString("ITEM001", "Plain", "caf\xE9\x80");
  file.Commit();
  EXPECT_EQ(test::ReadFile(path),
            "\r\n[ITEM001]\r\nLabel=one  [JOB]  Total=999\r\nText=a b c d\te f\r\n"
            "Plain=caf\xE9\x80\r\n");
  EXPECT_TRUE(Logged("TWOIniFile.WriteString", "[ITEM001] Label durch Leerzeichen ersetzt"));
  EXPECT_TRUE(Logged("TWOIniFile.WriteString", "[ITEM001] Text durch Leerzeichen ersetzt"));
  EXPECT_FALSE(Logged("TWOIniFile.WriteString", "Plain"));
}

TEST_F(WOIniFileTest, UncommittedWriterLeavesNothing) {
  test::WriteFile(target_ / "f.job", "previous");
  {
    TWOIniFile file(target_ / "f.job");
    file.WriteString("JOB", "Desc", "new");
  }
  EXPECT_EQ(test::ReadFile(target_ / "f.job"), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(target_.path()), fs::directory_iterator()), 1);
}

TEST_F(WOIniFileTest, FolderThatCannotBeMadeIsReported) {
  test::WriteFile(target_ / "blocker", "a file");
  EXPECT_THROW(TWOIniFile(target_ / "blocker/sub/f.job"), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("TWOIniFile: Writing file " + target_ / "blocker/sub/f.job" + " error "),
            std::string::npos)
      << shown_[0];
}

TEST(KappaIniFile, TolerantFloats) {
  test::TempDir dir;
  test::WriteFile(dir / "f.ini",
                  "[S]\r\nPoint=12.5\r\nComma=12,5\r\nUnit=  7,25 mm\r\nText=abc\r\nEmpty=\r\n"
                  "Negative=-3,5\r\nThousands=1.234,5\r\nHuge=99999999999\r\n");
  const TKappaIniFile ini(dir / "f.ini");
  const struct {
    const char* key;
    double expected;
  } cases[] = {{"Point", 12.5}, {"Comma", 12.5},        {"Unit", 7.25},
               {"Text", -1},    {"Empty", -1},          {"Missing", -1},
               {"Negative", -3.5}, {"Thousands", 1234.5}, {"Huge", -1}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadFloat("S", c.key, -1), c.expected) << c.key;
  // The ordinary readers are those of every INI file.
  EXPECT_EQ(ini.ReadString("s", "point", ""), "12.5");
}

}  // namespace
}  // namespace hnx

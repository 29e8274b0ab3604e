/*
 * Tests the INI writer used for Kappa export files, and the tolerant float reader. Each writer is
 * opened on a target path and fed section, key and value writes, and its file appears only after
 * Commit. The tests then compare the whole byte text, where an empty line comes before each
 * section header and every line ends in CR LF. The shared fixture gives each test a fresh folder,
 * records messages shown by the error system, and sets the decimal separator to a point.
 */
#include "exporters/kappa_inifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

#include "exporters/kappa_test_support.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using WOIniFileTest = test::KappaTest;

TEST_F(WOIniFileTest, SectionsAndValueForms) {
  // Neither folder below the target exists yet, so the writer has to create both before the file
  // can be placed.
  const std::string path = target_ / "new/folder/f.ini";
  {
    TWOIniFile file(path);
    // Semicolon, equals sign, brackets and a byte above 0x7F are written unchanged; only control
    // characters are replaced.
    file.WriteString("A", "Text", "caf\xE9 ; = [x]");
    file.WriteInteger("A", "Negative", -42);
    file.WriteBool("A", "Yes", true);
    file.WriteBool("A", "No", false);
    // Floats always get two decimals: a whole 5 becomes 5.00, and 2.675 comes out as 2.68 in the
    // expected text.
    file.WriteFloat("B", "Fixed", 5);
    file.WriteFloat("B", "Rounded", 2.675);
    file.WriteFloat("B", "Minus", -0.5);
    // Numbers drop the decimals when the value is whole (1250, -3) and otherwise use the
    // two-decimal text (1250.5 gives 1250.50).
    file.WriteNumber("B", "Whole", 1250);
    file.WriteNumber("B", "Fraction", 1250.5);
    file.WriteNumber("B", "NegativeWhole", -3);
    file.WriteString("A", "Again", "");  // a section change opens the section again
    EXPECT_FALSE(fs::exists(path));      // nothing in place before the commit
    // The directory count after the commit shows that no temporary file stays beside the finished
    // one.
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
  // FormatSettings is global; the fixture restores the saved settings in TearDown, so this change
  // stays inside the test.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(KappaFixedText(1250.5), "1250,50");
  EXPECT_EQ(KappaNumberText(1250.5), "1250,50");
  EXPECT_EQ(KappaNumberText(1250), "1250");
  EXPECT_EQ(KappaFixedText(0), "0,00");
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(KappaFixedText(1250.5), "1250.50");
}

// The writer formats numbers in place; its texts must be those of the
// program's fixed-point formatter, on the short way and off it.
TEST_F(WOIniFileTest, NumbersAreThoseOfTheFixedPointFormatter) {
  // Covers signed zero, halfway cases, values just under a rounding step, thirds, tiny and
  // subnormal numbers, both sides of 9.0e15, the int64 extremes, the largest double, NaN and both
  // infinities.
  const double values[] = {0,       -0.0,     0.5,      -0.5,     2.675,     -2.675,
                           1.005,   0.125,    -0.125,   0.995,    99.995,    0.001,
                           0.005,   -0.005,   0.004999, 1.0 / 3,  -2.0 / 3,  4.35,
                           1250,    -3,       7e-5,     1e-300,   5e-324,    123456789.125,
                           9999999999999.99,  -9999999999999.99,  1e13,      1e15,
                           8.9e15,  9.0e15,   -9.0e15,  1e17,     1.5e300,   -1.5e300,
                           INT64_MAX * 1.0,   INT64_MIN * 1.0,    std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const char separator : {'.', ','}) {
    FormatSettings().DecimalSeparator = separator;
    const std::string path = target_ / (std::string("numbers") + separator + ".ini");
    std::string expected = "\r\n[N]\r\n";
    {
      TWOIniFile file(path);
      for (const double value : values) {
        const std::string fixed = FloatToStrF(value, ffFixed, 18, 2, separator);
        // Whole means finite, integral and below 9.0e15 in magnitude, so 8.9e15 prints as an
        // integer while 9.0e15 and INT64_MAX * 1.0 take the fixed text; -0.0 counts as whole and
        // prints as 0.
        const bool whole =
            std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15;
        const std::string number = whole ? std::to_string(static_cast<int64_t>(value)) : fixed;
        EXPECT_EQ(KappaFixedText(value), fixed) << value;
        EXPECT_EQ(KappaNumberText(value), number) << value;
        // The same values go through the writer, so its own formatting is checked in the file text
        // as well as through the two helpers.
        file.WriteFloat("N", "F", value);
        file.WriteNumber("N", "N", value);
        expected += "F=" + fixed + "\r\nN=" + number + "\r\n";
      }
      file.Commit();
    }
    EXPECT_EQ(test::ReadFile(path), expected) << separator;
  }
}

// Key-only writes follow Section; the file is the one the forms with a
// section give, however the two are mixed, and a file beyond the writer's
// first buffer and beyond one write chunk keeps every line.
TEST_F(WOIniFileTest, SectionFormsGiveTheSameFile) {
  const std::string path = target_ / "mixed.ini";
  {
    TWOIniFile file(path);
    file.Section("A");
    file.Section("B");  // a section without keys is not written
    // Key-only writes go to the section selected last, here B.
    file.WriteString("Text", "b");
    file.WriteInteger("B", "Same", 1);  // no second [B]
    file.WriteInteger("Count", -7);
    file.WriteString("C", "Other", "c");
    // The writer had moved on to C, so it emits a second [B] header.
    file.WriteBool("Yes", true);  // back to B: opened again
    file.WriteFloat("Fixed", 2.675);
    file.WriteNumber("Number", 2.5);
    file.Section("B");  // B is the last section written: not opened again
    // The line break becomes a blank, and a log entry names the section and the key.
    file.WriteString("Bad", "x\ny");
    file.Section("C");
    // Naming C again after Section("C") adds no header beyond the one the first key opens.
    file.WriteString("C", "More", "");
    file.WriteString("Last", "z");
    file.Section("D");
    file.WriteString("Next", "d");
    file.Commit();
  }
  EXPECT_EQ(test::ReadFile(path),
            "\r\n[B]\r\nText=b\r\nSame=1\r\nCount=-7\r\n"
            "\r\n[C]\r\nOther=c\r\n"
            "\r\n[B]\r\nYes=1\r\nFixed=2.68\r\nNumber=2.50\r\nBad=x y\r\n"
            "\r\n[C]\r\nMore=\r\nLast=z\r\n\r\n[D]\r\nNext=d\r\n");
  EXPECT_TRUE(Logged("TWOIniFile.WriteString", "[B] Bad durch Leerzeichen ersetzt"));

  const std::string big = target_ / "big.job";
  std::string expected;
  {
    TWOIniFile file(big);
    const std::string value(40, 'v');
    // 30000 sections of three lines each make a text larger than the writer's first buffer and
    // than one write chunk, so every byte must survive the chunked writing in order.
    for (int item = 1; item <= 30000; ++item) {
      const std::string section = KappaSectionName("ITEM", item);
      file.Section(section);
      file.WriteString("Label", value);
      file.WriteInteger("Count", item);
      file.WriteFloat("Length", item / 100.0);
      expected += "\r\n[" + section + "]\r\nLabel=" + value + "\r\nCount=" +
                  std::to_string(item) + "\r\nLength=" + FloatToStrF(item / 100.0, ffFixed, 18, 2, '.') +
                  "\r\n";
    }
    file.Commit();
  }
  // If the text were not larger than one chunk, the chunk boundary would go untested.
  ASSERT_GT(expected.size(), TAtomicFile::kWriteChunk);
  // Reported by the first difference: a diff of two such texts takes too long.
  const std::string written = test::ReadFile(big);
  // Offset of the first differing byte, or the shorter length when one text is a prefix of the
  // other.
  const size_t at = static_cast<size_t>(
      std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
      written.begin());
  EXPECT_TRUE(written == expected)
      << written.size() << " bytes instead of " << expected.size() << ", first difference at "
      << at << ": \"" << written.substr(at, 40) << "\" instead of \"" << expected.substr(at, 40)
      << "\"";
}

TEST_F(WOIniFileTest, WriteAfterCommitIsRefused) {
  TWOIniFile file(target_ / "f.ini");
  file.Section("S");
  file.WriteInteger("Key", 1);
  file.Commit();
  // After Commit, key-only writes, sectioned writes and a second Commit all throw, and the
  // committed file keeps its single line.
  EXPECT_THROW(file.WriteInteger("Key", 2), std::logic_error);
  EXPECT_THROW(file.WriteString("S", "Key", "x"), std::logic_error);
  EXPECT_THROW(file.Commit(), std::logic_error);
  EXPECT_EQ(test::ReadFile(target_ / "f.ini"), "\r\n[S]\r\nKey=1\r\n");
}

// Line breaks would start lines of their own, and no other control character
// is text a machine expects in a line: all become blanks (TAB stays).
TEST_F(WOIniFileTest, ControlCharactersInsideAValueBecomeBlanks) {
  const std::string path = target_ / "f.job";
  TWOIniFile file(path);
  // CR and LF each become one blank, giving two blanks per line break, so the injected header and
  // key stay inside the Label value.
  file.WriteString("ITEM001", "Label", "one\r\n[JOB]\r\nTotal=999");
  // The explicit length 11 keeps the embedded NUL and the f after it; NUL, 0x01, 0x1B and 0x7F
  // become blanks.
  file.WriteString("ITEM001", "Text", std::string("a\x01" "b\x1B" "c\x7F" "d\te\0f", 11));
  // Bytes from 0x80 up are not control characters here, so they are written unchanged and not
  // logged.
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
  // Only the earlier file is left in the target folder, so the writer left nothing behind when it
  // was destroyed without a commit.
  EXPECT_EQ(std::distance(fs::directory_iterator(target_.path()), fs::directory_iterator()), 1);
}

TEST_F(WOIniFileTest, FolderThatCannotBeMadeIsReported) {
  // A regular file named blocker makes it impossible to create the folder blocker/sub.
  test::WriteFile(target_ / "blocker", "a file");
  // The constructor itself fails: it shows one message through the error system and throws
  // SilentAbort.
  EXPECT_THROW(TWOIniFile(target_ / "blocker/sub/f.job"), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("TWOIniFile: Writing file " + target_ / "blocker/sub/f.job" + " error "),
            std::string::npos)
      << shown_[0];
}

TEST(KappaIniFile, TolerantFloats) {
  test::TempDir dir;
  // The values use a point or a comma as the separator, a unit after blanks, a thousands point
  // before a comma, and an integer too large to be accepted.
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
  // The default -1 comes back for text, the empty value, a missing key and Huge; 1.234,5 reads as
  // 1234.5.
  for (const auto& c : cases) EXPECT_EQ(ini.ReadFloat("S", c.key, -1), c.expected) << c.key;
  // The ordinary readers are those of every INI file.
  EXPECT_EQ(ini.ReadString("s", "point", ""), "12.5");
}

}  // namespace
}  // namespace hnx

/*
 * Checks how TIniFile reads, converts typed values, writes and saves. An object built with an
 * empty path is filled by SetText; one built with a path loads that file, and UpdateFile writes
 * Text() to it, clearing Modified only on success. Sections and keys match ignoring case, and the
 * written text uses CRLF line ends.
 */
#include "foundation/hnx_inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace hnx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The sample mixes LF and CRLF ends, blanks around values, both kinds of quotes, an empty value, a
// key repeated in another case, comment and blank lines, and a second [General] with blanks inside
// the brackets.
const char* const kSample =
    "; settings\n"
    "[General]\n"
    "DataDir = /srv/hnx \n"
    "Language=1031\r\n"
    "Title=\"  padded  \"\n"
    "Quote='x'\n"
    "Empty=\n"
    "language=2057\n"
    "; a comment inside\n"
    "\n"
    "[asciimap]\r\n"
    "0=0\r\n"
    "228=97\r\n"
    "[ general ]\n"
    "Extra=1\n";

TEST(TIniFile, ReadsIgnoringCaseAndBlanks) {
  TIniFile ini("");
  ini.SetText(kSample);
  EXPECT_EQ(ini.ReadString("general", "datadir", "-"), "/srv/hnx");
  EXPECT_EQ(ini.ReadInteger("GENERAL", "LANGUAGE", 0), 1031);  // the first of a duplicate wins
  // Enclosing quotes keep the inner blanks and are themselves removed.
  EXPECT_EQ(ini.ReadString("General", "Title", "-"), "  padded  ");
  EXPECT_EQ(ini.ReadString("General", "Quote", "-"), "x");
  EXPECT_EQ(ini.ReadString("General", "Empty", "-"), "");
  EXPECT_EQ(ini.ReadString("General", "Extra", "-"), "1");  // a repeated section joins the first
  EXPECT_EQ(ini.ReadString("General", "Missing", "-"), "-");
  EXPECT_EQ(ini.ReadString("Missing", "DataDir", "-"), "-");
  EXPECT_EQ(ini.ReadInteger("asciimap", "228", 0), 97);
  EXPECT_TRUE(ini.SectionExists("ASCIIMAP"));
  EXPECT_FALSE(ini.SectionExists("settings"));
  EXPECT_TRUE(ini.ValueExists("general", "empty"));
  EXPECT_FALSE(ini.ValueExists("general", "; a comment inside"));
  // Sections keep their first spelling and the second [General] adds none; the duplicated Language
  // is listed once.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "asciimap"}));
  EXPECT_EQ(ini.ReadSection("general"),
            (std::vector<std::string>{"DataDir", "Language", "Title", "Quote", "Empty", "Extra"}));
  const auto values = ini.ReadSectionValues("asciimap");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"228", "97"}));
}

TEST(TIniFile, TypedValues) {
  TIniFile ini("");
  ini.SetText(
      "[n]\nhex=$1F\nhex2=0x10\nbad=12a\nneg= -4 \ntrue=true\nno=No\none=1\nzero=0\ntwo=2\n"
      "comma=12,5\npoint=-0.25\nword=abc\n");
  // $1F is 31 and 0x10 is 16, while 12a and abc give the default.
  const std::pair<const char*, int> integers[] = {{"hex", 31}, {"hex2", 16}, {"bad", -9},
                                                  {"neg", -4}, {"word", -9}, {"missing", -9}};
  for (const auto& [key, expected] : integers)
    EXPECT_EQ(ini.ReadInteger("n", key, -9), expected) << key;
  // Any nonzero integer is true, 2 included. Passing !expected as the default proves the value was
  // actually read.
  const std::pair<const char*, bool> bools[] = {
      {"true", true}, {"no", false}, {"one", true}, {"zero", false}, {"two", true}};
  for (const auto& [key, expected] : bools)
    EXPECT_EQ(ini.ReadBool("n", key, !expected), expected) << key;
  EXPECT_TRUE(ini.ReadBool("n", "word", true));
  EXPECT_FALSE(ini.ReadBool("n", "word", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "comma", 0), 12.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "point", 0), -0.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "word", 7.5), 7.5);
}

TEST(TIniFile, WritesCrLfInOrderAndKeepsComments) {
  TIniFile ini("");
  ini.SetText(kSample);
  ini.WriteString("GENERAL", "datadir", "/new");
  ini.WriteInteger("New", "Count", 3);
  ini.WriteBool("New", "On", true);
  ini.WriteFloat("New", "Len", 12.5);
  ini.DeleteKey("general", "LANGUAGE");  // every copy of a duplicated key
  // Text() writes key=value without blanks and drops the old blank lines, putting one before each
  // later section. It merges the second [general] into the first and keeps the comments, and
  // updated keys keep their spelling.
  EXPECT_EQ(ini.Text(),
            "; settings\r\n"
            "\r\n"
            "[General]\r\n"
            "DataDir=/new\r\n"
            "Title=\"  padded  \"\r\n"
            "Quote='x'\r\n"
            "Empty=\r\n"
            "; a comment inside\r\n"
            "Extra=1\r\n"
            "\r\n"
            "[asciimap]\r\n"
            "0=0\r\n"
            "228=97\r\n"
            "\r\n"
            "[New]\r\n"
            "Count=3\r\n"
            "On=1\r\n"
            "Len=12.5\r\n");
  ini.EraseSection("ASCIIMAP");
  EXPECT_FALSE(ini.SectionExists("asciimap"));
  EXPECT_EQ(ini.ReadInteger("new", "count", 0), 3);
}

TEST(TIniFile, ValuesSurviveTheRoundTrip) {
  TempDir dir;
  const std::string path = dir / "hnx.ini";
  // These are values that reading would otherwise alter: blanks at both ends, enclosing quotes,
  // '=' and ';', bytes above 0x7F and the empty text.
  const std::string values[] = {
      "plain", "  leading and trailing ", "\"quoted\"", "'single'", "a=b;c", "\xE4\xF6\xFC\xDF",
      ""};
  {
    // The inner block ends this object's life before the file is read again.
    TIniFile ini(path);
    for (size_t i = 0; i < std::size(values); ++i)
      ini.WriteString("S", "k" + std::to_string(i), values[i]);
    EXPECT_TRUE(ini.Modified());
    // UpdateFile clears Modified, and a fresh load starts unmodified.
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
  }
  const TIniFile reread(path);
  EXPECT_FALSE(reread.Modified());
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(reread.ReadString("s", "K" + std::to_string(i), "-"), values[i]) << i;
  }
  EXPECT_EQ(ReadFile(path), reread.Text());
}

TEST(TIniFile, FilesAndEncodings) {
  TempDir dir;
  // A missing file reads as empty instead of failing.
  const TIniFile missing(dir / "missing.ini");
  EXPECT_TRUE(missing.ReadSections().empty());

  // The BOM is skipped and the value arrives in Windows-1252.
  WriteFile(dir / "utf8.ini", "\xEF\xBB\xBF[a]\nname=Gr\xC3\xBCn\n");
  EXPECT_EQ(TIniFile(dir / "utf8.ini").ReadString("a", "name", ""), "Gr\xFCn");

  WriteFile(dir / "lf.ini", "[a]\nx=1\n");
  TIniFile lf(dir / "lf.ini");
  // Even though nothing changed, the LF file is rewritten with CRLF.
  lf.UpdateFile();
  EXPECT_EQ(ReadFile(dir / "lf.ini"), "[a]\r\nx=1\r\n");

  // Saved again unchanged, the file is not replaced (a replacement is a new
  // file); a change replaces it.
  struct stat before, after;
  ASSERT_EQ(stat((dir / "lf.ini").c_str(), &before), 0);
  TIniFile(dir / "lf.ini").UpdateFile();
  ASSERT_EQ(stat((dir / "lf.ini").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  TIniFile changed(dir / "lf.ini");
  changed.WriteString("a", "x", "2");
  changed.UpdateFile();
  ASSERT_EQ(stat((dir / "lf.ini").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(dir / "lf.ini"), "[a]\r\nx=2\r\n");

  // The folder doesn't exist, so saving throws and Modified stays true.
  TIniFile nowhere(dir / "no/folder/x.ini");
  nowhere.WriteString("a", "x", "1");
  EXPECT_THROW(nowhere.UpdateFile(), std::runtime_error);
  EXPECT_TRUE(nowhere.Modified());
}

}  // namespace
}  // namespace hnx

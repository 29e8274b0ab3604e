#include "exporters/export_paths.h"

#include <gtest/gtest.h>

#include "foundation/hnx_fileutils.h"

namespace hnx {
namespace {

TEST(ExportFileName, TheMachineFileNameRule) {
  struct TCase {
    const char* name;
    bool subdirs;
    bool commas;
    const char* expected;
  };
  const TCase cases[] = {
      {"  JOB 1  ", false, false, "JOB 1"},
      {"A.B/C", false, false, "A_B_C"},
      {"a:b*c?d\"e<f>g|h", false, false, "a_b_c_d_e_f_g_h"},
      {"tab\there", false, false, "tab_here"},
      {"x,y", false, false, "x_y"},
      {"x,y", false, true, "x,y"},
      {"a\\b", false, false, "a_b"},
      {"a\\b", true, false, "\\a\\b"},  // a path below the job folder
      {"ab", true, false, "ab"},
      {"\xE4\xF6\xFC", false, false, "\xE4\xF6\xFC"},  // Windows-1252 letters stay
      {"a\x7F" "b\x81" "c\x9D", false, false, "a_b_c_"},  // no character in a file name
      {"esc\x1B" "x", false, false, "esc_x"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ExportFileName(c.name, c.subdirs, c.commas), c.expected) << c.name;
}

TEST(LastPathElement, AfterTheLastBackslashOrDrive) {
  EXPECT_EQ(LastPathElement("a\\b\\c"), "c");
  EXPECT_EQ(LastPathElement("C:x"), "x");
  EXPECT_EQ(LastPathElement("A.B/C"), "A.B/C");
  EXPECT_EQ(LastPathElement("a\\"), "");
  EXPECT_EQ(LastPathElement("plain"), "plain");
}

TEST(ConfinedPath, NamesStayInsideTheBaseFolder) {
  const std::string base = "/data/kappa/job/";
  struct TCase {
    const char* name;
    const char* expected;
  };
  const TCase cases[] = {
      {"x.job", "/data/kappa/job/x.job"},
      {"a\\b\\c.job", "/data/kappa/job/a/b/c.job"},
      {"a/b/c.job", "/data/kappa/job/a/b/c.job"},
      {"..\\..\\x.job", "/data/kappa/job/x.job"},
      {"../../../etc/passwd", "/data/kappa/job/etc/passwd"},
      {"a\\..\\..\\b.job", "/data/kappa/job/a/b.job"},
      {"\\x.job", "/data/kappa/job/x.job"},
      {"\\\\server\\share\\x.job", "/data/kappa/job/server/share/x.job"},
      {"/etc/passwd", "/data/kappa/job/etc/passwd"},
      {"C:\\x.job", "/data/kappa/job/x.job"},
      {"c:x.job", "/data/kappa/job/x.job"},
      {".\\.\\x.job", "/data/kappa/job/x.job"},
      {"a\\C:\\x", "/data/kappa/job/a/C:/x"},  // a drive only counts at the front
  };
  for (const TCase& c : cases) EXPECT_EQ(ConfinedPath(base, c.name), c.expected) << c.name;

  for (const char* nothing : {"", "\\", "..", "..\\..", "C:", "./."})
    EXPECT_THROW(ConfinedPath(base, nothing), EUnsafePath) << nothing;
  EXPECT_THROW(ConfinedPath("/data/kappa/job", "x"), EUnsafePath);
}

// Names beyond the file-name limit are cut, keeping them apart by a hash of
// the whole name; the limit counts the UTF-8 bytes the name becomes.
TEST(FitFileNameText, CutsLongNamesKeepingThemApart) {
  EXPECT_EQ(FitFileNameText("JOB", 4), "JOB");
  const std::string fits(251, 'L');
  EXPECT_EQ(FitFileNameText(fits, 4), fits);  // 255 bytes with ".job"

  const std::string a = std::string(252, 'L');
  const std::string b = std::string(251, 'L') + "M";
  const std::string fittedA = FitFileNameText(a, 4);
  const std::string fittedB = FitFileNameText(b, 4);
  EXPECT_EQ(fittedA.size() + 4, kMaxFileNameBytes);
  EXPECT_EQ(fittedA.substr(0, 242), std::string(242, 'L'));
  EXPECT_EQ(fittedA[242], '~');
  EXPECT_NE(fittedA, fittedB);

  // "ä" is one byte of text but two of the file name: 200 of them do not fit.
  const std::string umlauts(200, '\xE4');
  const std::string fitted = FitFileNameText(umlauts, 4);
  EXPECT_LE(TextToPath(fitted).size() + 4, kMaxFileNameBytes);
  EXPECT_EQ(fitted.substr(0, 121), std::string(121, '\xE4'));
  EXPECT_EQ(fitted[121], '~');
}

TEST(ConfinedPath, PartsBecomeUtf8AndFitTheLimit) {
  const std::string base = "/data/ausgabe-\xC3\xA4/job/";
  EXPECT_EQ(ConfinedPath(base, "W-\xC4\xD6\xDC", ".job"),
            base + "W-\xC3\x84\xC3\x96\xC3\x9C.job");
  EXPECT_EQ(ConfinedPath(base, "\x80\\x", ".job"), base + "\xE2\x82\xAC/x.job");
  const std::string folder(300, 'F');
  const std::string path = ConfinedPath(base, folder + "\\" + std::string(300, 'N'), ".job");
  const std::string relative = path.substr(base.size());
  const size_t slash = relative.find('/');
  ASSERT_NE(slash, std::string::npos);
  EXPECT_EQ(slash, kMaxFileNameBytes);
  EXPECT_EQ(relative.size() - slash - 1, kMaxFileNameBytes);
  EXPECT_EQ(relative.substr(relative.size() - 4), ".job");
}

// A file the run wrote is not named again; the next run starts afresh.
TEST(RunFiles, LaterNamesOfTheSameFileGetANumber) {
  const std::string base = "/data/job/";
  TRunFiles files;
  const std::string first = files.PathFor(base, "M_1", ".job");
  EXPECT_EQ(first, base + "M_1.job");
  EXPECT_EQ(files.PathFor(base, "M_1", ".job"), first);  // nothing written yet
  files.Claim(first);
  const std::string second = files.PathFor(base, "M_1", ".job");
  EXPECT_EQ(second, base + "M_1_2.job");
  files.Claim(second);
  EXPECT_EQ(files.PathFor(base, "M_1", ".job"), base + "M_1_3.job");
  // A name that is itself the numbered form of another one gets a number too.
  EXPECT_EQ(files.PathFor(base, "M_1_2", ".job"), base + "M_1_2_2.job");
  EXPECT_EQ(files.PathFor(base, "\\A\\1", ".job"), base + "A/1.job");
  files.Claim(base + "A/1.job");
  EXPECT_EQ(files.PathFor(base, "\\A\\1", ".job"), base + "A/1_2.job");

  const std::string longName(300, 'L');
  const std::string cut = files.PathFor(base, longName, ".job");
  files.Claim(cut);
  const std::string cutAgain = files.PathFor(base, longName, ".job");
  EXPECT_NE(cutAgain, cut);
  EXPECT_EQ(cutAgain.size(), cut.size());

  files.Clear();
  EXPECT_EQ(files.PathFor(base, "M_1", ".job"), first);
}

}  // namespace
}  // namespace hnx

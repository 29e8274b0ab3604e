#include "exporters/export_paths.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hnx

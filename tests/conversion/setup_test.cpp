/*
 * Tests the program setup: where its data directory comes from, which defaults it starts with, how
 * it loads and saves its ini file, how it keeps the sorted history of recent files, how it
 * migrates stored file masks, how it finds the manual, and how a first start detects KappaWin. A
 * TProgramSetup reads the ini file when it is constructed and writes it back in its destructor or
 * on Save(), so each round-trip test lets one instance go out of scope before building a second
 * one. SetupFixture points HNX_DATABASEPATH at a fresh temporary folder, so every test starts
 * without an ini file.
 */
#include "conversion/setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "foundation/hnx_inifile.h"
#include "platform/env_guard.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::EnvGuard;
using test::TempDir;

// A setup whose data directory is a fresh temporary folder.
struct SetupFixture : ::testing::Test {
  TempDir dir;
  EnvGuard env;
  std::string dataDir;
  // The data folder is only named here, not created, so the tests also cover TProgramSetup
  // creating it.
  void SetUp() override {
    dataDir = dir / "data";
    env.Set("HNX_DATABASEPATH", dataDir);
  }
};

// With no ini file present, JustInstalled comes out true. The data directory gains a trailing "/"
// and is created on disk. DatabaseFileName() is a bare file name, while the map files and the
// cable data folder are full paths under the data directory.
TEST_F(SetupFixture, DefaultsWithoutIniFile) {
  TProgramSetup setup("hnx");
  EXPECT_EQ(setup.DataDir, dataDir + "/");
  EXPECT_TRUE(std::filesystem::is_directory(setup.DataDir));
  EXPECT_TRUE(setup.JustInstalled);
  EXPECT_TRUE(setup.AlwaysConfirmMap);
  EXPECT_FALSE(setup.ViewPreWrite);
  EXPECT_FALSE(setup.ViewPostRead);
  EXPECT_EQ(setup.LanguageID, 1031);
  EXPECT_EQ(setup.ImportDir, "");
  EXPECT_EQ(setup.SelectedMachine, "");
  EXPECT_EQ(setup.History.Count(), 0u);
  EXPECT_FALSE(setup.AutoSchemeOverwrite);
  EXPECT_EQ(setup.DefaultFileMask,
            "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|Ascii/csv (*.csv)|*.csv|Alle Dateien|*.*");
  EXPECT_EQ(setup.IniFileName(), dataDir + "/hnx.ini");
  EXPECT_EQ(setup.DatabaseFileName(), "hnx.sqb");
  EXPECT_EQ(setup.ImportAsciiMapFile(), dataDir + "/importasciimap.ini");
  EXPECT_EQ(setup.InkjetAsciiMapFile(), dataDir + "/inkjetasciimap.ini");
  EXPECT_EQ(setup.CableDataDir(), dataDir + "/cabledata/");
}

// With no HNX_DATABASEPATH, the data directory is <HNX_COMMON_DIR>/Documents/<name>/, and that
// folder is created. Setting the variable to an empty string gives the same result as leaving it
// unset.
TEST(SetupDataDir, CommonDocumentsWithoutRegistryValue) {
  EnvGuard env;
  TempDir common;
  env.Unset("HNX_DATABASEPATH");
  env.Set("HNX_COMMON_DIR", common.str());
  EXPECT_EQ(TProgramSetup::DetermineDataDir("hnx"), common.str() + "/Documents/hnx/");
  EXPECT_TRUE(std::filesystem::is_directory(common.str() + "/Documents/hnx"));
  // An empty registry value counts as none.
  env.Set("HNX_DATABASEPATH", "");
  EXPECT_EQ(TProgramSetup::DetermineDataDir("hnx"), common.str() + "/Documents/hnx/");
}

// Checks both the ini keys the destructor writes and the values a second instance reads back. The
// history is sorted ignoring case, so "/home/u/A.csv" is stored as History0 even though it was
// added second. Booleans are stored as "1".
TEST_F(SetupFixture, SavedValuesComeBack) {
  {
    TProgramSetup setup("hnx");
    setup.JustInstalled = false;
    setup.AlwaysConfirmMap = false;
    setup.ViewPreWrite = true;
    setup.ViewPostRead = true;
    setup.LanguageID = 2057;
    setup.ImportDir = "/home/u/Lists/";
    setup.SelectedMachine = "Kappa 240";
    setup.History.Add("/home/u/b.csv");
    setup.History.Add("/home/u/A.csv");
    setup.AutoSchemeOverwrite = true;
    setup.DefaultFileMask = "CSV|*.csv";
  }  // saved by the destructor
  const TIniFile ini(dataDir + "/hnx.ini");
  EXPECT_EQ(ini.ReadString("harnex", "SelMachine", ""), "Kappa 240");
  EXPECT_EQ(ini.ReadString("harnex", "XlsDir", ""), "/home/u/Lists/");
  EXPECT_EQ(ini.ReadString("harnex", "History0", ""), "/home/u/A.csv");
  EXPECT_EQ(ini.ReadString("Autoconfirmation", "AutoSchemeOverwrite", ""), "1");
  EXPECT_EQ(ini.ReadString("Enhanced", "DefaultFileMask", ""), "CSV|*.csv");

  TProgramSetup again("hnx");
  EXPECT_FALSE(again.JustInstalled);
  EXPECT_FALSE(again.AlwaysConfirmMap);
  EXPECT_TRUE(again.ViewPreWrite);
  EXPECT_TRUE(again.ViewPostRead);
  EXPECT_EQ(again.LanguageID, 2057);
  EXPECT_EQ(again.ImportDir, "/home/u/Lists/");
  EXPECT_EQ(again.SelectedMachine, "Kappa 240");
  ASSERT_EQ(again.History.Count(), 2u);
  EXPECT_EQ(again.History[0], "/home/u/A.csv");
  EXPECT_EQ(again.History[1], "/home/u/b.csv");
  EXPECT_TRUE(again.AutoSchemeOverwrite);
  EXPECT_EQ(again.DefaultFileMask, "CSV|*.csv");
}

TEST_F(SetupFixture, HistoryStopsAtTheFirstMissingNumber) {
  test::WriteFile(dataDir + "/hnx.ini",
                  "[harnex]\r\nHistory0=/z.csv\r\nHistory1=/a.csv\r\nHistory3=/never.csv\r\n");
  TProgramSetup setup("hnx");
  ASSERT_EQ(setup.History.Count(), 2u);
  EXPECT_EQ(setup.History[0], "/a.csv");
  EXPECT_EQ(setup.History[1], "/z.csv");
}

// Saving one entry over a stored list of three must also remove History1 and History2. Otherwise
// the reload would pick them up again and show three entries.
TEST_F(SetupFixture, ShorterHistoryLeavesNoOldKeys) {
  test::WriteFile(dataDir + "/hnx.ini",
                  "[harnex]\r\nHistory0=/a.csv\r\nHistory1=/b.csv\r\nHistory2=/c.csv\r\n");
  {
    TProgramSetup setup("hnx");
    setup.History.Clear();
    setup.History.Add("/only.csv");
  }
  TProgramSetup again("hnx");
  ASSERT_EQ(again.History.Count(), 1u);
  EXPECT_EQ(again.History[0], "/only.csv");
}

// The list holds at most ten entries. On a full list, the alphabetically last entry (/j.csv) is
// dropped before the new one is added, whatever the age of the entries. The new name starts with
// '0', which sorts before 'a', so it lands at index 0.
TEST(HistoryList, EleventhFileDropsTheAlphabeticallyLast) {
  THistoryList history;
  for (char c = 'a'; c < 'a' + 10; ++c) history.Add(std::string("/") + c + ".csv");
  ASSERT_EQ(history.Count(), 10u);
  history.Add("/0-oldest-name-first.csv");
  EXPECT_EQ(history.Count(), 10u);
  EXPECT_FALSE(history.Contains("/j.csv"));  // the last one goes, not the oldest
  EXPECT_TRUE(history.Contains("/a.csv"));
  EXPECT_EQ(history[0], "/0-oldest-name-first.csv");
}

TEST(HistoryList, FileAlreadyInAFullList) {
  THistoryList history;
  for (char c = 'a'; c < 'a' + 10; ++c) history.Add(std::string("/") + c + ".csv");
  history.Add("/c.csv");  // present: the last entry still goes, nothing is added
  EXPECT_EQ(history.Count(), 9u);
  EXPECT_FALSE(history.Contains("/j.csv"));
  history.Add("/x.csv");
  EXPECT_EQ(history.Count(), 10u);
  history.Add("/x.csv");  // the last entry itself: dropped and added again
  EXPECT_EQ(history.Count(), 10u);
  EXPECT_TRUE(history.Contains("/x.csv"));
}

// The sort ignores case, yet "/data/B.csv" and "/data/b.csv" are kept as two entries. Only the
// exact repeat of "/data/b.csv" is ignored. In the result, B comes before b.
TEST(HistoryList, SortsIgnoringCaseButKeepsDistinctNames) {
  THistoryList history;
  history.Add("/data/b.csv");
  history.Add("/data/B.csv");
  history.Add("/data/a.csv");
  history.Add("/data/b.csv");
  ASSERT_EQ(history.Count(), 3u);
  EXPECT_EQ(history[0], "/data/a.csv");
  EXPECT_EQ(history[1], "/data/B.csv");
  EXPECT_EQ(history[2], "/data/b.csv");
}

// Only the adjacent pair "*.xls;*.xlsx" gains "*.xlsm" between its two parts, and an upper-case
// description such as "(*.XLS;*.XLSX)" is rewritten in lower case. Masks that already contain
// *.xlsm, that list the extensions in another order, or that have no Excel part are returned
// unchanged.
TEST(FileMask, OlderMasksGetTheMacroWorkbooks) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"Excel|*.xls;*.xlsx|Alle|*.*", "Excel|*.xls;*.xlsm;*.xlsx|Alle|*.*"},
      {"Excel (*.XLS;*.XLSX)|*.xls;*.xlsx", "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx"},
      {"Excel|*.xls;*.xlsm;*.xlsx", "Excel|*.xls;*.xlsm;*.xlsx"},
      {"Excel|*.xls;*.xlsx;*.xlsm", "Excel|*.xls;*.xlsx;*.xlsm"},
      {"CSV|*.csv", "CSV|*.csv"},
  };
  for (const Case& c : cases) EXPECT_EQ(TProgramSetup::MigrateFileMask(c.stored), c.expected) << c.stored;
}

// Migration is applied when the mask is loaded from the ini file, not only when MigrateFileMask is
// called directly.
TEST_F(SetupFixture, StoredMaskIsMigratedWhenRead) {
  test::WriteFile(dataDir + "/hnx.ini", "[Enhanced]\r\nDefaultFileMask=Excel|*.xls;*.xlsx\r\n");
  TProgramSetup setup("hnx");
  EXPECT_EQ(setup.DefaultFileMask, "Excel|*.xls;*.xlsm;*.xlsx");
}

// LanguageID 1031 selects the _DEU manual, and each of the other IDs tried selects _ENG. The
// lookup tries <ProgramDir>doc/ first and then <ProgramDir>../share/doc/hnx/, and the returned
// path keeps the "bin/../" text. When neither file exists, as with /opt/hnx/, the path beside the
// program is returned.
TEST_F(SetupFixture, ManualFollowsTheLanguageAndTheInstallation) {
  TProgramSetup setup("hnx");
  setup.ProgramDir = "/opt/hnx/";
  setup.LanguageID = 1031;
  EXPECT_EQ(setup.ManualFile(), "/opt/hnx/doc/Harnex_DEU.html");
  for (int language : {2057, 12, 1033}) {
    setup.LanguageID = language;
    EXPECT_EQ(setup.ManualFile(), "/opt/hnx/doc/Harnex_ENG.html");
  }
  // Installed under a prefix: <prefix>/bin/hnx, <prefix>/share/doc/hnx/.
  TempDir prefix;
  std::filesystem::create_directories(prefix / "bin");
  setup.ProgramDir = prefix.str() + "/bin/";
  const std::string shared = prefix.str() + "/bin/../share/doc/hnx/Harnex_ENG.html";
  test::WriteFile(prefix / "share/doc/hnx/Harnex_ENG.html", "<html/>");
  EXPECT_EQ(setup.ManualFile(), shared);
  // Beside the program first.
  test::WriteFile(prefix / "bin/doc/Harnex_ENG.html", "<html/>");
  EXPECT_EQ(setup.ManualFile(), prefix.str() + "/bin/doc/Harnex_ENG.html");
}

// RemoteHelpCommand is empty by default. An explicit Save() stores it with its quotes and spaces
// intact.
TEST_F(SetupFixture, RemoteHelpCommandIsStored) {
  {
    TProgramSetup setup("hnx");
    EXPECT_EQ(setup.RemoteHelpCommand, "");
    setup.RemoteHelpCommand = "/opt/helper --id \"a b\"";
    setup.Save();
  }
  TProgramSetup again("hnx");
  EXPECT_EQ(again.RemoteHelpCommand, "/opt/helper --id \"a b\"");
}

// A stored mask longer than 300 characters is read back in full.
TEST_F(SetupFixture, LongFileMaskIsNotCut) {
  const std::string mask = "Lists (" + std::string(300, 'x') + ")|*.csv|";
  test::WriteFile(dataDir + "/hnx.ini", "[Enhanced]\r\nDefaultFileMask=" + mask + "\r\n");
  TProgramSetup setup("hnx");
  EXPECT_EQ(setup.DefaultFileMask, mask);
}

// Skipped when running as root, because root can still read a file with mode 0. The error text
// joins the message and the ini path with a "\r". Read permission is given back at the end.
TEST_F(SetupFixture, UnreadableIniFileRaises) {
  if (test::RunningAsRoot()) GTEST_SKIP() << "root reads any file";
  const std::string ini = dataDir + "/hnx.ini";
  test::WriteFile(ini, "[harnex]\r\n");
  ASSERT_EQ(chmod(ini.c_str(), 0), 0);
  try {
    TProgramSetup setup("hnx");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Error on loading initialization file!\r" + ini);
  }
  chmod(ini.c_str(), 0644);
}

}  // namespace
}  // namespace hnx

namespace hnx {
namespace {

TEST_F(SetupFixture, FirstStartLooksForKappaWin) {
  TempDir kappa;
  test::WriteFile(kappa / "kappawin.exe", "x");
  std::filesystem::create_directories(kappa / "job");
  env.Set("HNX_KAPPAWIN_PATH", kappa.str());
  env.Set("HNX_KAPPA_LID", "1033");
  {
    TProgramSetup setup("hnx");
    EXPECT_TRUE(setup.KappaFound);
    EXPECT_EQ(setup.KappaDir, kappa.str() + "/");
    EXPECT_EQ(setup.KappaWin.IniPath(), kappa.str() + "/kappa.ini");
    EXPECT_EQ(setup.LanguageID, 2057);  // KappaWin is not German
    setup.JustInstalled = false;
  }
  env.Set("HNX_KAPPA_LID", "1031");
  TProgramSetup later("hnx");  // only the first start looks
  EXPECT_FALSE(later.KappaFound);
  EXPECT_EQ(later.KappaDir, "/");
  EXPECT_EQ(later.LanguageID, 2057);
}

// When the KappaWin folder does not exist, KappaFound is false, KappaDir is "/", and LanguageID
// stays 1031.
TEST_F(SetupFixture, NoKappaWin) {
  env.Set("HNX_KAPPAWIN_PATH", dir / "nothing-here");
  env.Set("HNX_KAPPA_LID", "1031");
  TProgramSetup setup("hnx");
  EXPECT_FALSE(setup.KappaFound);
  EXPECT_EQ(setup.KappaDir, "/");
  EXPECT_EQ(setup.LanguageID, 1031);
}

}  // namespace
}  // namespace hnx

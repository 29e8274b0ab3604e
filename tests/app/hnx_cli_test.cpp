// End-to-end tests of the hnx program: each runs the built binary in its own
// HOME and data directory, as a user would from a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "conversion/example_db.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string kBinary = std::string(HNX_BINARY_DIR) + "/src/app/hnx";

struct TRun {
  int exitStatus = -1;  // as the shell sees it: 0..255
  std::string out;
  std::string err;
};

class HnxCli : public ::testing::Test {
 protected:
  TempDir root;
  std::string data, out, common;
  std::vector<std::string> env;

  void SetUp() override {
    data = root / "data";
    out = root.str() + "/out/";
    common = root / "common";
    const std::string home = root / "home";
    fs::create_directories(home);
    env = {"HOME=" + home,
           "HNX_DATABASEPATH=" + data,
           "HNX_COMMON_DIR=" + common,
           "HNX_REGISTRY_INI=" + (root / "registry.ini"),
           "XDG_DATA_HOME=" + home + "/.local/share",
           "XDG_CONFIG_HOME=" + home + "/.config",
           "XDG_STATE_HOME=" + home + "/.local/state",
           "XDG_DOCUMENTS_DIR=" + home + "/Documents",
           "XDG_DESKTOP_DIR=" + home + "/Desktop",
           "TMPDIR=" + root.str(),
           "PATH=/usr/bin:/bin",
           "LC_ALL=C"};  // no DISPLAY: nothing may need a window
    // English texts, so the log lines do not depend on the catalogues.
    test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\n");
  }

  TRun Run(const std::vector<std::string>& args) {
    const std::string outFile = root / "stdout.txt", errFile = root / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, root.str().c_str());
    std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    TRun run;
    const int rc = posix_spawn(&pid, kBinary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << kBinary;
      return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    run.out = test::ReadFile(outFile);
    run.err = test::ReadFile(errFile);
    return run;
  }

  // The first start creates the settings database; the example settings follow.
  void CreateExampleSettings() {
    ASSERT_EQ(Run({"-nogui"}).exitStatus, 2);
    test::ApplyExampleSettings(data + "/hnx.sqb", out);
  }
  void SetEnv(const std::string& name, const std::string& value) {
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    env.push_back(name + "=" + value);
  }
  void ChangeSettings(const std::string& sql) { test::ExecSqlFile(data + "/hnx.sqb", sql); }

  std::string ExampleFile(const std::string& name = "kabelliste.csv") {
    const std::string file = root / name;
    if (!fs::exists(file)) test::WriteFile(file, test::ReadFile(test::ExamplePath("kabelliste.csv")));
    return file;
  }
  std::string Log() const {
    const std::string file = common + "/hnx/hnx.log";
    return fs::exists(file) ? test::ReadFile(file) : std::string();
  }
  // The log lines written since the given size of the log.
  std::string LogSince(size_t size) const { return Log().substr(std::min(size, Log().size())); }

  // A job file as written, with the date of its description replaced by the
  // golden file's placeholder (the date is today's).
  static std::string WithoutDate(std::string job) {
    static const std::regex desc("Desc=red-erazedeve: [0-9]{2}[./-][0-9]{2}[./-][0-9]{4}\r\n");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(job, m, desc)) << job.substr(0, 80);
    if (!m.empty()) job.replace(m.position(0), m.length(0), "Desc=red-erazedeve: @TODAY@\r\n");
    return job;
  }
  static std::string Golden(const std::string& name) {
    return test::ReadFile(test::DataPath("conversion/golden/" + name));
  }
};

std::vector<std::string> ExampleArgs(const std::string& file, const std::string& scheme = "Beispiel") {
  return {"-nogui", "-machine=Kappa 240", "-import=" + file, "-schema=" + scheme, "-numtotal=20",
          "-numbatch=5"};
}

// The example wire list through the example scheme: the job file and the
// material files match the ones written by hand from the job-file rules.
//
// How the golden files follow from the rules, wire by wire (machine: PS mode
// above 50 mm with 40/1/15, inkjet pre-processing 2/1/400/20/5; scheme:
// position check on, standard layout; contacts AMP 925590 4.5/2/25 used on the
// machine, KOSTAL 1234 7/3.5/30 not used):
//  1 strips 6/6, no pull-off: FS -> HS with half the strip (3.00) at both ends;
//    texts X1:3, X7:1 get at least strip + 5 and at least 20: 20.
//  2 contact right AMP: front strip = pull-off = 4.5 -> FS, side-1 distance 25;
//    rear 8 -> HS 4.00; length 1250,5 -> 1250.50; side-2 text at 20.
//  3 front 60 > 50 -> PS 60/15 with 40/1; contact left KOSTAL not on the machine:
//    rear 7/3.5 (HS), the contact is dropped; no texts: distances 0.
//  4 "amp 925590 " and "kostal 1234" found ignoring case and blanks: front FS
//    4.5, rear HS 7/3.5; the contacts' text distances 25 and 30.
//  5 front 2,5 -> HS 2.50/1.25; rear 0: NO.
// All wires keep PreActive 2 of the machine; positions are renumbered 1..5.
// No wire names a font set, so the standard layout fills Font and Width from
// the "*" assignment: font 0 ("1 - M5x5"), character width 200 over the
// machine's encoder step round(10000 * 125 / (2000 * 2)) = 312 (ties to even)
// gives round(200 * 100 / (312 * 5)) = 13.
TEST_F(HnxCli, ExampleConvertsToTheGoldenJobFiles) {
  CreateExampleSettings();
  const TRun run = Run(ExampleArgs(ExampleFile()));
  ASSERT_EQ(run.exitStatus, 0) << run.err << LogSince(0);
  EXPECT_EQ(WithoutDate(test::ReadFile(out + "job/KABELLISTE.job")), Golden("KABELLISTE.job"));
  for (const char* material : {"FLRY-0_35-SW.wre", "FLRY-0_5-RT.wre", "FLRY-1_5-BL.wre"})
    EXPECT_EQ(test::ReadFile(out + "wire/" + material), Golden(material)) << material;
  EXPECT_EQ(std::distance(fs::directory_iterator(out + "job"), fs::directory_iterator()), 1);

  // One summary line on standard error, beside the log.
  EXPECT_NE(run.err.find("5 wires read, 5 written in 1 lists, 0 sorted out, 0 conversion "
                         "errors, 0 invalid wires kept; files in " + out + "; exit code 0"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  const std::string log = Log();
  EXPECT_NE(log.find("harnex is starting in non-gui mode"), std::string::npos);
  EXPECT_NE(log.find("Using machine: Kappa 240"), std::string::npos);
  EXPECT_NE(log.find("Conversion terminated"), std::string::npos);
}

TEST_F(HnxCli, SchemeSplittingByArticleWritesSeveralLists) {
  CreateExampleSettings();
  const TRun run = Run(ExampleArgs(ExampleFile(), "beispiel NACH artikel"));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const char* job : {"K100.job", "K101.job", "K102.job"})
    EXPECT_EQ(WithoutDate(test::ReadFile(out + "job/" + job)), Golden(job)) << job;
  EXPECT_FALSE(fs::exists(out + "job/KABELLISTE.job"));
  EXPECT_NE(run.err.find("5 written in 3 lists"), std::string::npos) << run.err;
}

// The contact table decides the stripping: the same wire is stripped by the
// table while the contact is there, and by its own columns once it is gone.
TEST_F(HnxCli, CrimpContactFromTheTableChangesTheStripping) {
  CreateExampleSettings();
  const std::string file = root / "one.csv";
  const std::string csv = test::ReadFile(test::ExamplePath("kabelliste.csv"));
  const size_t second = csv.find("\r\n", csv.find("\r\n") + 2);  // header and wire 1 ...
  test::WriteFile(file, csv.substr(0, csv.find("\r\n") + 2) +
                            csv.substr(second + 2, csv.find("\r\n", second + 2) - second));  // ... wire 2
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  std::string job = test::ReadFile(out + "job/ONE.job");
  EXPECT_NE(job.find("FrontStripType=FS\r\nFrontStrip=4.50\r\nFrontHalfStrip=4.50\r\n"), std::string::npos);
  EXPECT_NE(job.find("Dist1Side1=25\r\n"), std::string::npos);

  ChangeSettings("delete from crimpcontacts where ContactName = 'AMP 925590'");
  const size_t logSize = Log().size();
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  job = test::ReadFile(out + "job/ONE.job");
  EXPECT_NE(job.find("FrontStripType=HS\r\nFrontStrip=6.00\r\nFrontHalfStrip=3.00\r\n"), std::string::npos);
  EXPECT_NE(job.find("Dist1Side1=20\r\n"), std::string::npos);
  EXPECT_NE(LogSince(logSize).find("Contact data not found: AMP 925590"), std::string::npos);
}

struct TExitCase {
  const char* name;
  std::vector<std::string> args;  // "@FILE@" stands for the example file
  int shellStatus;
  const char* logLine;  // expected in the log of the run; empty: none checked
};

TEST_F(HnxCli, ExitCodesOfTheCommandLine) {
  CreateExampleSettings();
  const std::string file = ExampleFile();
  const TExitCase cases[] = {
      {"all given", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-machine=Kappa 240"}, 0, "Conversion terminated"},
      {"NOGUI in other letters, names in any case", {"-NoGui", "/IMPORT=@FILE@", "-Schema=BEISPIEL", "-MACHINE=kappa 240"}, 0, "Conversion terminated"},
      {"machine not found", {"-nogui", "-machine=Nope", "-import=@FILE@", "-schema=Beispiel"}, 1, "Chosen machine not found: Nope"},
      {"import missing", {"-nogui", "-schema=Beispiel"}, 2, "Missing importfile."},
      {"import not found", {"-nogui", "-import=" + root.str() + "/none.csv", "-schema=Beispiel"}, 2, "Given importfile not found: "},
      {"import without \"=\"", {"-nogui", "-import", "@FILE@", "-schema=Beispiel"}, 2, "Missing importfile."},
      {"import with other letters", {"-nogui", "-import=" + root.str() + "/KABELLISTE.CSV", "-schema=Beispiel"}, 2, "Given importfile not found: "},
      {"scheme missing", {"-nogui", "-import=@FILE@", "-machine=Kappa 240"}, 3, "Missing schema."},
      {"table -1", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-table=-1"}, 4, "Incorrect tableindex: -1"},
      {"table 2 of 1", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-table=2"}, 4, "Incorrect tableindex: 1"},
      {"table not a number", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-table=first"}, 4, "Incorrect tableindex: first"},
      {"table 1", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-machine=Kappa 240", "-table=1"}, 0, "Conversion terminated"},
      {"table 0", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-machine=Kappa 240", "-table=0"}, 0, "Conversion terminated"},
      {"scheme not found", {"-nogui", "-import=@FILE@", "-schema=Nope"}, 5, "Chosen schema not found: Nope"},
      {"no pieces", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-numtotal=0", "-numbatch=1"}, 6, "Invalid value for number of pieces."},
      {"pieces not a number", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-numtotal=viele"}, 6, "Invalid value for number of pieces."},
      {"negative batch", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-numtotal=5", "-numbatch=-1"}, 6, "Invalid value for batch size."},
      {"batch 0 is valid", {"-nogui", "-import=@FILE@", "-schema=Beispiel", "-machine=Kappa 240", "-numtotal=5", "-numbatch=0"}, 0, "Conversion terminated"},
  };
  for (const TExitCase& c : cases) {
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (const size_t at = a.find("@FILE@"); at != std::string::npos) a.replace(at, 6, file);
      args.push_back(a);
    }
    const size_t logSize = Log().size();
    const TRun run = Run(args);
    EXPECT_EQ(run.exitStatus, c.shellStatus) << c.name << "\n" << run.err;
    if (*c.logLine) {
      EXPECT_NE(LogSince(logSize).find(c.logLine), std::string::npos) << c.name;
    }
    if (c.shellStatus != 0 && c.shellStatus != 9) {
      EXPECT_NE(run.err.find("exit code " + std::to_string(c.shellStatus)), std::string::npos) << c.name;
    }
  }
}

// Only one of the two job values: the other one is 1.
TEST_F(HnxCli, OneJobValueAloneMakesTheOtherOne) {
  CreateExampleSettings();
  const std::string file = ExampleFile();
  ASSERT_EQ(Run({"-nogui", "-machine=Kappa 240", "-import=" + file, "-schema=Beispiel", "-numbatch=3"}).exitStatus, 0);
  std::string job = test::ReadFile(out + "job/KABELLISTE.job");
  EXPECT_NE(job.find("Total=1\r\nBatchSize=3\r\n"), std::string::npos);
  ASSERT_EQ(Run({"-nogui", "-machine=Kappa 240", "-import=" + file, "-schema=Beispiel", "-numtotal=7"}).exitStatus, 0);
  job = test::ReadFile(out + "job/KABELLISTE.job");
  EXPECT_NE(job.find("Total=7\r\nBatchSize=1\r\n"), std::string::npos);
}

// A source file whose name ends in "\" gives an invalid list name.
TEST_F(HnxCli, InvalidListNameEndsWithItsOwnCode) {
  CreateExampleSettings();
  const std::string file = ExampleFile("liste\\.csv");
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(file));
  EXPECT_EQ(run.exitStatus, 7) << run.err;
  EXPECT_NE(LogSince(logSize).find("The name of the wire list is invalid!"), std::string::npos);
  EXPECT_FALSE(fs::exists(out + "job"));
}

// A failed write ends the conversion cancelled: -1, which the shell sees as 255.
TEST_F(HnxCli, CancelledConversionEndsWithMinusOne) {
  CreateExampleSettings();
  test::WriteFile(out + "job", "a file where the job folder belongs");
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(ExampleFile()));
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  EXPECT_NE(LogSince(logSize).find("ERRORs occured, see logentries."), std::string::npos);
  EXPECT_NE(run.err.find("exit code -1"), std::string::npos) << run.err;
}

// An exception inside the conversion (here the material file cannot be
// written) ends the run cancelled: -1, the error in the log, no job file and
// no temporary file left in the job folder.
TEST_F(HnxCli, ExceptionInsideTheConversionEndsWithMinusOne) {
  CreateExampleSettings();
  test::WriteFile(out + "wire", "a file where the material folder belongs");
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(ExampleFile()));
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  const std::string log = LogSince(logSize);
  EXPECT_NE(log.find("ERRORs occured, see logentries."), std::string::npos) << log;
  EXPECT_NE(log.find("abgebrochen, Datei verworfen"), std::string::npos) << log;
  EXPECT_NE(run.err.find("exit code -1"), std::string::npos) << run.err;
  ASSERT_TRUE(fs::is_directory(out + "job"));
  EXPECT_TRUE(fs::is_empty(out + "job"));
}

// The command line converts the file it is given without making it a recently
// used source file of the windowed program.
TEST_F(HnxCli, CommandLineLeavesTheHistoryAlone) {
  CreateExampleSettings();
  ASSERT_EQ(Run(ExampleArgs(ExampleFile())).exitStatus, 0);
  const std::string ini = test::ReadFile(data + "/hnx.ini");
  EXPECT_NE(ini.find("LanguageID=2057"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("History0"), std::string::npos) << ini;
}

// Errors outside the conversion end with 8, after a log line and without a window.
TEST_F(HnxCli, ErrorsOutsideTheConversionEndWithEight) {
  CreateExampleSettings();
  // A substitution list the scheme names but the settings lack.
  ChangeSettings("update columnmappings set columnfilter = 'Farbtabelle' where DESTFIELD = 'COLOR'");
  size_t logSize = Log().size();
  TRun run = Run(ExampleArgs(ExampleFile()));
  EXPECT_EQ(run.exitStatus, 8) << run.err;
  EXPECT_NE(LogSince(logSize).find("Den Filter kennen wir nicht:Farbtabelle"), std::string::npos);
  EXPECT_FALSE(fs::exists(out + "job/KABELLISTE.job"));

  // A file no import plug-in reads: its message is logged and answered, then 8.
  const std::string binary = root / "binary.dat";
  test::WriteFile(binary, std::string("\x01\x02\x03\x00\x04", 5));
  logSize = Log().size();
  run = Run({"-nogui", "-import=" + binary, "-schema=Beispiel"});
  EXPECT_EQ(run.exitStatus, 8) << run.err;
  EXPECT_NE(LogSince(logSize).find("Plugin for this type of file could not be found!"), std::string::npos);
}

// Conversion errors keep the field's previous value and invalid wires are
// kept; the summary line counts both.
TEST_F(HnxCli, ConversionErrorsAndInvalidWiresAreCounted) {
  CreateExampleSettings();
  std::string csv = test::ReadFile(test::ExamplePath("kabelliste.csv"));
  csv += "K103;60;Ohne L\xE4nge;FLRY-0,35-SW;FLRY-B;0,35;sw;;6;6;;;;;1\r\n";
  const std::string file = root / "fehler.csv";
  test::WriteFile(file, csv);
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(file));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("1 conversion errors, 1 invalid wires kept"), std::string::npos) << run.err;
  const std::string log = LogSince(logSize);
  EXPECT_NE(log.find("Conversionerror in row/column  (6 / 7), target \"L\xE4nge\", value \"\""),
            std::string::npos);
  EXPECT_NE(log.find("K103"), std::string::npos);
  EXPECT_NE(test::ReadFile(out + "job/FEHLER.job").find("NumberItems=6\r\n"), std::string::npos);
}

// Without the standard layout the scheme's print positions become the text
// distances of the machine's default wire.
TEST_F(HnxCli, OwnPrintPositionsOfTheScheme) {
  CreateExampleSettings();
  ChangeSettings("update prtoptions set useStdLayout = 0, posA1 = 35");
  ASSERT_EQ(Run(ExampleArgs(ExampleFile())).exitStatus, 0);
  const std::string job = test::ReadFile(out + "job/KABELLISTE.job");
  EXPECT_NE(job.find("[MARK001]\r\nText1Side1=X1:3\r\nDist1Side1=35\r\n"), std::string::npos);
  // A contact's text distance still replaces it.
  EXPECT_NE(job.find("[MARK002]\r\nText1Side1=X1:4\r\nDist1Side1=25\r\n"), std::string::npos);
}

TEST_F(HnxCli, SettingsDatabaseThatCannotBeCreated) {
  SetEnv("HNX_DATABASEPATH", data + "/hnx.ini/below-a-file");  // never a folder
  const TRun run = Run({"-nogui"});
  EXPECT_EQ(run.exitStatus, 95) << run.err;  // 19807
  // No summary can follow: the message itself goes to standard error (in
  // German, the language of a data directory without settings).
  EXPECT_EQ(run.err.rfind("hnx: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(" 19807 (TAppDataManager)"), std::string::npos) << run.err;
}

TEST_F(HnxCli, HelpListsTheExitCodesAsTheShellSeesThem) {
  const TRun run = Run({"--help"});
  EXPECT_EQ(run.exitStatus, 0);
  for (const char* line : {"  255  the conversion ended cancelled", "    7  invalid name of the wire list",
                           "    8  stopped by an error outside the conversion", "   95  settings database",
                           "HNX_DATABASEPATH", "-import=FILE"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  const TRun formats = Run({"--list-formats"});
  EXPECT_EQ(formats.exitStatus, 0);
  EXPECT_NE(formats.out.find("TKappa240"), std::string::npos);
  EXPECT_NE(formats.out.find("TCSVImport"), std::string::npos);
}

TEST_F(HnxCli, WithoutNoguiThisBuildSaysSo) {
  if (Run({"--help"}).out.find("(not part of this build)") == std::string::npos)
    GTEST_SKIP() << "this build has the windowed program";
  const TRun run = Run({"-import=x"});
  EXPECT_EQ(run.exitStatus, 9);
  EXPECT_NE(run.err.find("windowed program is not part of this build"), std::string::npos);
  EXPECT_EQ(Run({"-import=x", "-nogui"}).exitStatus, 9);  // only the first parameter counts
  EXPECT_FALSE(fs::exists(data + "/hnx.sqb"));  // nothing was started
}

TEST_F(HnxCli, WindowedStartWithoutADisplaySaysSo) {
  if (Run({"--help"}).out.find("(not part of this build)") != std::string::npos)
    GTEST_SKIP() << "this build has no windowed program";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-import=x", "-nogui"}}) {
    const TRun run = Run(args);
    EXPECT_EQ(run.exitStatus, 9);
    EXPECT_NE(run.err.find("hnx: no display for the window"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(data + "/hnx.sqb"));  // nothing was started
}

}  // namespace
}  // namespace hnx

// End-to-end tests of the hnx program: each runs the built binary in its own
// HOME and data directory, as a user would from a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

  TRun Run(const std::vector<std::string>& args, bool withoutRootRights = false) {
    return RunProgram(kBinary, args, withoutRootRights);
  }

  // Runs a built program with the fixture's environment. withoutRootRights:
  // as root, the program runs without the rights that pass over file
  // permissions (as any user would; see CanRunWithoutRootRights).
  TRun RunProgram(const std::string& binary, const std::vector<std::string>& args,
                  bool withoutRootRights = false) {
    const std::string outFile = root / "stdout.txt", errFile = root / "stderr.txt";
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string dir = root.str();
    TRun run;
    const pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "cannot start " << binary;
      return run;
    }
    if (pid == 0) {
      // Only calls that are safe between fork and exec.
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
        _exit(120);
      if (withoutRootRights && geteuid() == 0 &&
          (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
           prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
        _exit(121);
      execve(binary.c_str(), argv.data(), envp.data());
      _exit(122);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    if (run.exitStatus >= 120 && run.exitStatus <= 122) ADD_FAILURE() << "cannot start " << binary;
    run.out = test::ReadFile(outFile);
    run.err = test::ReadFile(errFile);
    return run;
  }

  // Whether file permissions can be made to hold for the programs run here:
  // always for a normal user; for root when it may give up those rights.
  static bool CanRunWithoutRootRights() {
    if (geteuid() != 0) return true;
    const pid_t pid = fork();
    if (pid == 0) _exit(prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
      // The reason reaches the shell, not only the log.
      EXPECT_NE(run.err.find(std::string("hnx: ") + c.logLine), std::string::npos) << c.name << "\n" << run.err;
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
  EXPECT_NE(log.find("Conversionerror in row/column  (6 / 7), target \"L\xC3\xA4nge\", value \"\""),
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

// A failure that ends the command line says what happened on standard error,
// not only in the log.
TEST_F(HnxCli, FailuresSayWhyOnStandardError) {
  CreateExampleSettings();
  const std::string settings = test::ReadFile(data + "/hnx.sqb");
  const std::string fifo = root / "pipe.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string locked = ExampleFile("gesperrt.csv");
  chmod(locked.c_str(), 0);
  const std::string binary = root / "tabelle.csv";
  test::WriteFile(binary, std::string("PK\x03\x04\x14\x00\x06\x00", 8) + "xl/workbook.xml");
  const std::string oldSettings = root / "old";
  test::WriteFile(oldSettings + "/machines.xml", test::ReadFile(test::DataPath("migration/machines.xml")));

  struct TCase {
    const char* name;
    std::string import;
    std::function<void()> prepare;  // on the settings; undone after the case
    int shellStatus;
    std::string reason;  // on standard error, after "hnx: "
    bool withoutRootRights = false;
  };
  const TCase cases[] = {
      {"import file without read permission", locked, nullptr, 8,
       "Cannot read \"" + locked + "\": Permission denied", true},
      {"named pipe", fifo, nullptr, 8, "Cannot read \"" + fifo + "\": not a regular file"},
      {"device", "/dev/null", nullptr, 8, "Cannot read \"/dev/null\": not a regular file"},
      {"binary data in a .csv file", binary, nullptr, 8,
       "The file holds binary data and can not be read as a \".csv\" file:  " + binary},
      {"settings table of another layout", ExampleFile(),
       [&] {
         ChangeSettings("alter table crimpcontacts rename to contacts_old; "
                        "create table crimpcontacts (MainID int, Name varchar(255))");
       },
       8, "Field 'ContactName' not found in the table"},
      {"damaged page of the machines table", ExampleFile(),
       [&] {
         sqlite3* db = nullptr;
         sqlite3_open(std::string(data + "/hnx.sqb").c_str(), &db);
         sqlite3_stmt* stmt = nullptr;
         sqlite3_prepare_v2(db, "select rootpage from sqlite_master where name = 'machines'", -1,
                            &stmt, nullptr);
         ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
         const int page = sqlite3_column_int(stmt, 0);
         sqlite3_finalize(stmt);
         sqlite3_close(db);
         std::string bytes = test::ReadFile(data + "/hnx.sqb");
         const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) |
                                 static_cast<unsigned char>(bytes[17]);
         bytes.replace((page - 1) * pageSize, 64, 64, '\xAB');
         test::WriteFile(data + "/hnx.sqb", bytes);
       },
       8, "is damaged (database disk image is malformed)"},
      {"old settings files waiting for the migration", ExampleFile(),
       [&] { SetEnv("HNX_DATABASEPATH", oldSettings); }, 8,
       "Umstellung der Datenbank notwendig / Change database engine: hnx_sqlite_migration\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withoutRootRights && !CanRunWithoutRootRights()) {
      ADD_FAILURE() << "root can not give up its rights here: case not run";
      continue;
    }
    if (c.prepare) c.prepare();
    const TRun run = Run(ExampleArgs(c.import), c.withoutRootRights);
    EXPECT_EQ(run.exitStatus, c.shellStatus) << run.err;
    EXPECT_EQ(run.err.rfind("hnx: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    test::WriteFile(data + "/hnx.sqb", settings);
    SetEnv("HNX_DATABASEPATH", data);
  }
}

TEST_F(HnxCli, UnknownParameterIsReportedWithTheKnownOnes) {
  CreateExampleSettings();
  std::vector<std::string> args = ExampleArgs(ExampleFile());
  args.push_back("-numtotl=20");
  const TRun run = Run(args);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("hnx: warning: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Unknown parameter \"-numtotl=20\" is ignored. The parameters are: "
                         "-import, -schema, -machine, -table, -numtotal, -numbatch"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

TEST_F(HnxCli, AWireListWithoutWiresSaysSo) {
  CreateExampleSettings();
  const std::string csv = test::ReadFile(test::ExamplePath("kabelliste.csv"));
  const std::pair<const char*, std::string> lists[] = {
      {"leer.csv", ""}, {"kopf.csv", csv.substr(0, csv.find("\r\n") + 2)}};
  for (const auto& [name, content] : lists) {
    SCOPED_TRACE(name);
    const std::string file = root / name;
    test::WriteFile(file, content);
    const TRun run = Run(ExampleArgs(file));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("hnx: warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The wire list holds no wires:  " + file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("0 wires read, 0 written in 0 lists"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(out + "job"));
}

// After a failed write the summary counts only what reached the machine's
// folder, and the message gives the system's reason beside its number.
TEST_F(HnxCli, SummaryAfterAFailedWriteCountsWhatWasWritten) {
  CreateExampleSettings();
  const struct {
    const char* name;
    const char* blocked;  // a file where a folder belongs, or a folder where a file belongs
    bool folder;
    const char* reason;
  } cases[] = {
      {"job folder is a file", "job", false, "error 17 occured: File exists"},
      {"second material file is a folder", "wire/FLRY-0_5-RT.wre", true, "error 21 occured: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    if (c.folder)
      fs::create_directories(out + c.blocked);
    else
      test::WriteFile(out + c.blocked, "in the way");
    const TRun run = Run(ExampleArgs(ExampleFile()));
    EXPECT_EQ(run.exitStatus, 255) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("5 wires read, 0 written in 0 lists"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out + "job/KABELLISTE.job"));
  }
}

// The log is read with this platform's tools: grep in a UTF-8 locale finds a
// line with "ü" (a message of the program) and a path with "ä".
TEST_F(HnxCli, LogIsUtf8ForGrep) {
  CreateExampleSettings();
  const std::string file = ExampleFile("\xC3\xA4nderungen.csv");
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  const std::string log = Log();
  EXPECT_EQ(log.find('\r'), std::string::npos);
  const std::string logFile = common + "/hnx/hnx.log";
  for (const std::string& pattern : {std::string("Datenbankstruktur wird gepr\xC3\xBC" "ft"),
                                     "Using importfile: " + file}) {
    const std::string command =
        "LC_ALL=C.UTF-8 grep -c -- '" + pattern + "' '" + logFile + "' > '" + (root / "grep.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << pattern;
    EXPECT_GE(std::stoi(test::ReadFile(root / "grep.txt")), 1) << pattern;
  }
}

// Shared folders: a link planted at the name of a file the programs write
// is never written through. The log does not follow it; files written whole
// replace the link by the new file. An output folder that is a link the user
// chose still works.
TEST_F(HnxCli, PlantedLinksAreNotWrittenThrough) {
  CreateExampleSettings();
  const std::string victim = root / "victim.txt";
  const std::string kVictimText = "another user's file\n";
  const std::string migration = std::string(HNX_BINARY_DIR) + "/src/app/hnx_sqlite_migration";
  const std::string oldData = root / "olddata";
  struct TCase {
    const char* name;
    std::string link;                 // planted to point at the victim
    std::function<TRun()> run;
    int shellStatus;
    bool replaced;  // the written file now stands at the link's name
  };
  const TCase cases[] = {
      {"log file", common + "/hnx/hnx.log", [&] { return Run({"-nogui"}); }, 2, false},
      {"script of the migration", oldData + "/machines.sql",
       [&] {
         for (const char* name : {"machines.xml", "convertschemes.xml"})
           test::WriteFile(oldData + "/" + name, test::ReadFile(test::DataPath(std::string("migration/") + name)));
         SetEnv("HNX_DATABASEPATH", oldData);
         TRun run = RunProgram(migration, {"-start"});
         SetEnv("HNX_DATABASEPATH", data);
         return run;
       },
       0, true},
      {"job file", out + "job/KABELLISTE.job", [&] { return Run(ExampleArgs(ExampleFile())); }, 0,
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(victim, kVictimText);
    fs::create_directories(fs::path(c.link).parent_path());
    fs::remove(c.link);
    fs::create_symlink(victim, c.link);
    const TRun run = c.run();
    EXPECT_EQ(run.exitStatus, c.shellStatus) << run.err;
    EXPECT_EQ(test::ReadFile(victim), kVictimText);
    EXPECT_EQ(fs::is_symlink(c.link), !c.replaced);
    if (c.replaced) EXPECT_GT(fs::file_size(c.link), 0u);
    fs::remove(c.link);
  }

  // The settings database of a first start is not created through a link.
  const std::string fresh = root / "fresh";
  fs::create_directories(fresh);
  fs::create_symlink(root / "created-elsewhere.sqb", fresh + "/hnx.sqb");
  SetEnv("HNX_DATABASEPATH", fresh);
  EXPECT_EQ(Run({"-nogui"}).exitStatus, 95);  // 19807
  EXPECT_FALSE(fs::exists(root / "created-elsewhere.sqb"));
  SetEnv("HNX_DATABASEPATH", data);

  // The machine's output folder may itself be a link.
  const std::string real = root / "real-out";
  fs::create_directories(real);
  fs::remove_all(out);
  fs::create_directory_symlink(real, root / "out");
  ASSERT_EQ(Run(ExampleArgs(ExampleFile())).exitStatus, 0);
  EXPECT_TRUE(fs::is_regular_file(real + "/job/KABELLISTE.job"));
}

// The main program started once before the migration: its default machine
// does not stop the old settings from being copied; it makes way for them.
TEST_F(HnxCli, MigrationAfterAFirstStartCopiesTheOldSettings) {
  ASSERT_EQ(Run({"-nogui"}).exitStatus, 2);  // the first start creates the database
  for (const char* name : {"machines.xml", "convertschemes.xml", "fontsettings.xml", "crimpcontact.xml"})
    test::WriteFile(data + "/" + name, test::ReadFile(test::DataPath(std::string("migration/") + name)));
  const TRun migration =
      RunProgram(std::string(HNX_BINARY_DIR) + "/src/app/hnx_sqlite_migration", {"-start"});
  EXPECT_EQ(migration.exitStatus, 0) << migration.err;
  EXPECT_NE(migration.out.find("machines 2, convertschemes 2"), std::string::npos) << migration.out;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data + "/hnx.sqb").c_str(), &db), SQLITE_OK);
  std::vector<std::string> machines;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select MachineName from machines order by MainID", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    machines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(machines, (std::vector<std::string>{"Kappa 225 S\xC3\xA4ge", "WPCS Alpha"}));

  // The main program takes the copied settings as they are.
  const TRun run = Run({"-nogui", "-machine=WPCS Alpha"});
  EXPECT_EQ(run.exitStatus, 2) << run.err;  // the machine is found; no import file given
}

// The first start after installation: the steps that need no window run once,
// also from the command line, and are not repeated.
TEST_F(HnxCli, FirstStartStepsRunOnce) {
  const std::string kappa = root / "kappawin";
  fs::create_directories(kappa + "/job");
  test::WriteFile(kappa + "/kappawin.exe", "x");
  SetEnv("HNX_KAPPAWIN_PATH", kappa);
  SetEnv("HNX_KAPPA_LID", "2057");
  test::WriteFile(data + "/hnx.ini", "[harnex]\r\nJustInstalled=1\r\nLanguageID=12\r\n");
  ASSERT_EQ(Run({"-nogui"}).exitStatus, 2);
  std::string ini = test::ReadFile(data + "/hnx.ini");
  EXPECT_NE(ini.find("JustInstalled=0"), std::string::npos) << ini;
  EXPECT_NE(ini.find("LanguageID=2057"), std::string::npos) << ini;  // KappaWin is English

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data + "/hnx.sqb").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select BaseDir from machines", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), kappa + "/");
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  // The user chooses French; later starts keep it.
  test::WriteFile(data + "/hnx.ini", "[harnex]\r\nJustInstalled=0\r\nLanguageID=12\r\n");
  ASSERT_EQ(Run({"-nogui"}).exitStatus, 2);
  ini = test::ReadFile(data + "/hnx.ini");
  EXPECT_NE(ini.find("LanguageID=12"), std::string::npos) << ini;
}

}  // namespace
}  // namespace hnx

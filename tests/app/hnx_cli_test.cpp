// End-to-end tests of the hnx program: each runs the built binary in its own
// HOME and data directory, as a user would from a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "conversion/example_db.h"
#include "foundation/hnx_stringutils.h"
#include "importers/import_excel.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string kBinary = ::hnx::test::BinaryDir() + "/src/app/hnx";
// The windowed program, which hnx becomes when started without -nogui.
const std::string kWindowedBinary = ::hnx::test::BinaryDir() + "/src/app/hnx_window";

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

  // Starts the program; 0 when it cannot be started.
  pid_t Start(const std::vector<std::string>& args, bool withoutRootRights = false) {
    return StartProgram(kBinary, args, withoutRootRights);
  }

  // Starts a built program with the fixture's environment. withoutRootRights:
  // as root, the program runs without the rights that pass over file
  // permissions (as any user would; see CanRunWithoutRootRights).
  pid_t StartProgram(const std::string& binary, const std::vector<std::string>& args,
                     bool withoutRootRights = false) {
    const std::string outFile = OutFile(), errFile = ErrFile();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string dir = root.str();
    const pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "cannot start " << binary;
      return 0;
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
    return pid;
  }

  TRun Wait(pid_t pid) {
    TRun run;
    if (pid == 0) return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    if (run.exitStatus >= 120 && run.exitStatus <= 122) ADD_FAILURE() << "cannot start the program";
    run.out = test::ReadFile(OutFile());
    run.err = test::ReadFile(ErrFile());
    return run;
  }

  TRun Run(const std::vector<std::string>& args, bool withoutRootRights = false) {
    return Wait(Start(args, withoutRootRights));
  }
  TRun RunProgram(const std::string& binary, const std::vector<std::string>& args,
                  bool withoutRootRights = false) {
    return Wait(StartProgram(binary, args, withoutRootRights));
  }
  std::string OutFile() const { return root / "stdout.txt"; }
  std::string ErrFile() const { return root / "stderr.txt"; }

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

  // Every file below the machine's folder by its path relative to it (hidden
  // ones too), with its bytes.
  std::map<std::string, std::string> OutTree() const {
    std::map<std::string, std::string> files;
    if (!fs::exists(out)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(out))
      if (!entry.is_directory())
        files[fs::relative(entry.path(), out).string()] = test::ReadFile(entry.path().string());
    return files;
  }
  static std::set<std::string> Names(const std::map<std::string, std::string>& tree) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : tree) names.insert(name);
    return names;
  }
  void UseSplitFilter(const std::string& className) {
    ChangeSettings("update convertschemes set SPLITFILTERNAME = '" + className +
                   "' where TABLENAME = 'Beispiel'");
  }
  void AllowSubdirs(bool allow) {
    ChangeSettings(std::string("update machines set AllowSubdirs = ") + (allow ? "1" : "0"));
  }
};

// One row of a wire list in the example's columns.
struct TRow {
  std::string article;
  std::string material = "M";
  std::string label = "W";
  std::string length = "500";
  std::string textRight;
  std::string textLeft;
  std::string stripLeft = "6";
};

// A wire list in the example's columns (Windows-1252 header).
std::string WireList(const std::vector<TRow>& rows) {
  std::string csv =
      "Artikel;Pos;Bezeichnung;Material;Leitungstyp;Querschnitt;Farbe;L\xE4nge;Abisolierung "
      "rechts;Abisolierung links;Kontakt rechts;Kontakt links;Text rechts;Text links;St\xFC"
      "ckzahl\r\n";
  int position = 0;
  for (const TRow& r : rows)
    csv += r.article + ";" + std::to_string(position += 10) + ";" + r.label + ";" + r.material +
           ";FLRY-B;0,35;sw;" + r.length + ";6;" + r.stripLeft + ";;;" + r.textRight + ";" +
           r.textLeft + ";1\r\n";
  return csv;
}

// The value of a key in a job file ("" when it has none).
std::string KeyValue(const std::string& job, const std::string& key) {
  const size_t at = job.find("\r\n" + key + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 3;
  return job.substr(start, job.find("\r\n", start) - start);
}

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
                         "errors, 0 invalid wires kept, 0 marking texts left out; files in " +
                         out + "; exit code 0"),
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

// The text of one section of a job file, from its header to the next one.
std::string JobSection(const std::string& job, const std::string& name) {
  const size_t begin = job.find("[" + name + "]\r\n");
  if (begin == std::string::npos) return {};
  return job.substr(begin, job.find("\r\n[", begin) - begin);
}

// A list filter before writing sets the post-processing device on the last
// wire of each list; the job file carries its values in the Post* keys.
TEST_F(HnxCli, PostProcessingFilterFillsThePostKeys) {
  CreateExampleSettings();
  ChangeSettings(
      "update convertschemes set LFWRITENAME = 'TKappaPostProc', LFWRITEPARAMS = "
      "'Type=2' || char(13, 10) || 'Dist=150' || char(13, 10) || 'WaitMS=30' || char(13, 10) || "
      "'DelayMS=40' || char(13, 10) || 'PulseMS=50' || char(13, 10) || 'AnsLevel=1' "
      "where TABLENAME = 'Beispiel'");
  const TRun run = Run(ExampleArgs(ExampleFile()));
  ASSERT_EQ(run.exitStatus, 0) << run.err << LogSince(0);
  const std::string job = test::ReadFile(out + "job/KABELLISTE.job");
  EXPECT_NE(JobSection(job, "ITEM005")
                .find("PostActive=2\r\nPostFeedback=1\r\nPostDelay=40\r\nPostPulseTime=50\r\n"
                      "PostWaitTime=30\r\nPostDistance=150\r\n"),
            std::string::npos)
      << JobSection(job, "ITEM005");
  for (const char* item : {"ITEM001", "ITEM002", "ITEM003", "ITEM004"})
    EXPECT_NE(JobSection(job, item).find("PostActive=0\r\nPostFeedback=0\r\nPostDelay=0\r\n"
                                         "PostPulseTime=0\r\nPostWaitTime=0\r\nPostDistance=0\r\n"),
              std::string::npos)
        << item;
}

// A sort filter after the default filters: side A sorts by material, then the
// right contact (wires without one last), then the position.
TEST_F(HnxCli, SortFilterWritesTheWiresInSortedOrder) {
  CreateExampleSettings();
  ChangeSettings("update convertschemes set LFPROCESSNAME = 'TFilterWireSortCrimpA' "
                 "where TABLENAME = 'Beispiel'");
  ASSERT_EQ(Run(ExampleArgs(ExampleFile())).exitStatus, 0);
  const std::string job = test::ReadFile(out + "job/KABELLISTE.job");
  std::vector<std::string> labels;
  static const std::regex label("\r\nLabel=([^\r]*)\r\n");
  for (std::sregex_iterator it(job.begin(), job.end(), label), end; it != end; ++it)
    labels.push_back((*it)[1]);
  EXPECT_EQ(labels, (std::vector<std::string>{"T\xFCrkontakt rechts", "T\xFCrkontakt links",
                                              "Au\xDF" "enspiegel", "Sitzheizung",
                                              "K\xFChlerl\xFC" "fter"}));
}

// A filter of the wrong kind for its stage stops the conversion before it
// starts, with a message naming the filter, its kind and the stage.
TEST_F(HnxCli, FilterAtAStageItDoesNotServeIsRefused) {
  CreateExampleSettings();
  const struct {
    const char* column;
    const char* filter;
    const char* logLine;
  } cases[] = {
      {"WFWRITENAME", "TFilterWireSort",
       "Filter \"TFilterWireSort\" ist ein Listenfilter und passt nicht zur Filterstufe "
       "Kabelfilter \"Before writing list\"!"},
      {"LFREADNAME", "TFiltPostProcess",
       "Filter \"TFiltPostProcess\" ist ein Kabelfilter und passt nicht zur Filterstufe "
       "Listenfilter \"After reading\"!"},
      {"SPLITFILTERNAME", "TKappaPostProcFirst",
       "Filter \"TKappaPostProcFirst\" ist ein Listenfilter und passt nicht zur Filterstufe "
       "\"Separation into wire lists\"!"},
  };
  const std::string file = ExampleFile();
  for (const auto& c : cases) {
    ChangeSettings("update convertschemes set LFREADNAME = '', WFWRITENAME = '', "
                   "SPLITFILTERNAME = '', " + std::string(c.column) + " = '" + c.filter +
                   "' where TABLENAME = 'Beispiel'");
    const size_t logSize = Log().size();
    const TRun run = Run(ExampleArgs(file));
    EXPECT_EQ(run.exitStatus, 8) << c.filter << "\n" << run.err;
    EXPECT_NE(LogSince(logSize).find(c.logLine), std::string::npos) << c.filter;
    EXPECT_FALSE(fs::exists(out + "job/KABELLISTE.job")) << c.filter;
  }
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
  for (const char* name : {"TKappa240", "TCSVImport", "TExcelImport", "TExportExcel",
                           "TFilterCrimpOptimizeWires", "TKappaPostProcAfterEmpty",
                           "TFiltPostProcessByLength", "TFiltConnectorNameX", "TFiltListLabel",
                           "TFiltKappaPSOpts"})
    EXPECT_NE(formats.out.find(name), std::string::npos) << name;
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

// ---------------------------------------------------------------------------
// Excel workbooks

std::string ExcelFixture(const std::string& name) { return test::DataPath("excel/" + name); }

// One wire list as LibreOffice's CSV of it ("as shown") and as the workbooks
// of three programs, with texts, whole and decimal numbers, formulas with
// number and text results, formatted numbers, dates and merged cells: the
// same Kappa jobs.
TEST_F(HnxCli, WorkbooksGiveTheJobsOfTheirCsv) {
  CreateExampleSettings();
  std::map<std::string, std::string> jobs;
  for (const char* fixture : {"wires.csv", "wires.xlsx", "wires.xls", "wires95.xls"}) {
    // One name for all, so the jobs have one name too.
    const std::string file = root / ("list" + fs::path(fixture).extension().string());
    fs::copy_file(ExcelFixture(fixture), file);
    const TRun run = Run(ExampleArgs(file));
    ASSERT_EQ(run.exitStatus, 0) << fixture << ": " << run.err;
    jobs[fixture] = WithoutDate(test::ReadFile(out + "job/LIST.job"));
    fs::remove(out + "job/LIST.job");
    fs::remove(file);
  }
  const std::string& csv = jobs["wires.csv"];
  for (const char* line : {"NumberItems=6\r\n", "Label=Sitzheizung\r\n", "CutLength=1250\r\n",
                           "CutLength=1250.50\r\n", "Text1Side1=0042\r\n",
                           "Text3Side2=24.12.2024\r\n", "Label=K\xFChlerl\xFC" "fter\r\n"})
    EXPECT_NE(csv.find(line), std::string::npos) << line;
  for (const char* fixture : {"wires.xlsx", "wires.xls", "wires95.xls"})
    EXPECT_EQ(jobs[fixture], csv) << fixture;
}

TEST_F(HnxCli, TableOptionPicksTheWorksheet) {
  CreateExampleSettings();
  const std::string file = root / "wires.xlsx";
  fs::copy_file(ExcelFixture("wires.xlsx"), file);
  std::vector<std::string> args = ExampleArgs(file);
  args.push_back("-table=4");
  const TRun run = Run(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string job = test::ReadFile(out + "job/WIRES.job");
  EXPECT_NE(job.find("NumberItems=1\r\n"), std::string::npos);
  EXPECT_NE(job.find("Label=Zweite Liste\r\n"), std::string::npos);
  args.back() = "-table=5";
  EXPECT_EQ(Run(args).exitStatus, 4);
}

// Broken and hostile workbooks end the run before any job is written, with
// the reason on standard error and in the log.
TEST_F(HnxCli, HostileWorkbooksEndWithAClearError) {
  CreateExampleSettings();
  const struct {
    const char* fixture;
    const char* reason;
  } cases[] = {
      {"hostile_zipbomb.xlsx", "(a zip bomb)"},
      {"hostile_entities.xlsx", "declares a document type"},
      {"hostile_truncated.xlsx", "zip archive is damaged or incomplete"},
      {"hostile_millioncolumns.xlsx", "lies beyond column XFD"},
      {"hostile_recordlength.xls", "beyond the end of the workbook stream"},
      {"hostile_truncated.xls", "the compound document is damaged"},
      {"hostile_600columns.xlsx", "Not supported: more than 512 columns"},
      {"csv_named.xlsx", "is no Excel workbook"},
  };
  for (const auto& c : cases) {
    const std::string file = root / c.fixture;
    fs::copy_file(ExcelFixture(c.fixture), file);
    const size_t logSize = Log().size();
    const TRun run = Run(ExampleArgs(file));
    EXPECT_EQ(run.exitStatus, 8) << c.fixture << ": " << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.fixture << ": " << run.err;
    EXPECT_NE(LogSince(logSize).find(c.reason), std::string::npos) << c.fixture;
    EXPECT_FALSE(fs::exists(out + "job")) << c.fixture;
  }
}

TEST_F(HnxCli, ExcelMachineWritesAWorkbookPerList) {
  CreateExampleSettings();
  ChangeSettings(
      "insert into machines (MainID, MachineID, MachineName, BaseDir, DefaultArticle, ExportClass, "
      "ImportDir, DefaultFilemask, AutoOverwriteList, AutoOverwriteWire, AutoDelWirelen0, "
      "AcceptEmptyStrip, MachineType, AllowSubdirs, AllowMachineSpecificFields, AllowSlit, "
      "EncoderCircum, EncoderPulses, EncoderPhasen, PartialStrip, PartialGap, HalfStrip, "
      "MinUsageLimit, PreDevName, PreDevType, PreNeedStop, PreDevDist, PreWaitTime, PreRestTime, "
      "PreDelay, PrePulseLen, PreSignalPulse, PreAnswerPulse, FontSetting, NoJobFile, "
      "JobkeyDeleteStart, ArtNoIsPos, WpcsUtf8, DirectFontAssign, AllowCommaFNames, "
      "TopWinBeyond14x) values (5002, 3, 'Excel', '" + out + "xls/', '', 'TExportExcel', '', "
      "'*.csv', 1, 0, 0, 1, 0, 0, 0, 0, 125, 2000, 2, 40, 1, 15, 50, '', 0, 0, 400, 5, 0, 0, 20, "
      "0, 1, '', 0, 1, 0, 0, 0, 0, 0)");
  std::vector<std::string> args = ExampleArgs(ExampleFile(), "beispiel NACH artikel");
  args[1] = "-machine=Excel";
  const TRun run = Run(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err << LogSince(0);
  EXPECT_NE(run.err.find("5 written in 3 lists"), std::string::npos) << run.err;
  const struct {
    const char* file;
    int wires;
    const char* firstLabel;
  } lists[] = {{"K100.xls", 2, "T\xFCrkontakt links"}, {"K101.xls", 2, "Sitzheizung"},
               {"K102.xls", 1, "Au\xDF" "enspiegel"}};
  for (const auto& l : lists) {
    TExcelImport excel(out + "xls/" + l.file);
    excel.SetActiveTable(excel.GetTableName(0));
    EXPECT_EQ(excel.LastRow(), l.wires) << l.file;
    EXPECT_EQ(excel.GetCell(0, 0), "Label") << l.file;
    EXPECT_EQ(excel.GetCell(0, 1), l.firstLabel) << l.file;
  }
  EXPECT_FALSE(fs::exists(out + "job"));

  // A workbook that cannot be written ends the run cancelled; the list
  // before it stays written, the lists after it are not.
  fs::remove(out + "xls/K100.xls");
  fs::remove(out + "xls/K101.xls");
  fs::remove(out + "xls/K102.xls");
  fs::create_directories(out + "xls/K101.xls");
  const TRun failed = Run(args);
  EXPECT_EQ(failed.exitStatus, 255) << failed.err;
  EXPECT_NE(failed.err.find("K101.xls"), std::string::npos) << failed.err;
  EXPECT_TRUE(fs::exists(out + "xls/K100.xls"));
  EXPECT_FALSE(fs::exists(out + "xls/K102.xls"));
}

// ---------------------------------------------------------------------------
// Where machine files land and what they are called

struct TTreeCase {
  const char* title;
  const char* splitFilter;  // of the scheme "Beispiel"; empty: none
  bool subdirs;             // machine: "\" in a job name makes subfolders
  std::vector<TRow> rows;
  std::set<std::string> files;  // below the machine's folder, after the run
};

// Names from customer data that the file-name rule maps to one file, that
// carry folders or "/", or name their material by a group: no job is lost,
// none lands outside the machine's folder or under an unexpected name, and a
// second run over the same folder gives the same tree.
TEST_F(HnxCli, MachineFilesLandUnderTheNamesTheListsGive) {
  CreateExampleSettings();
  const TTreeCase cases[] = {
      {"materials that clean to one name", "TSplitOnMaterialChangeAddName", false,
       {{"K1", "M.1", "first"}, {"K1", "M,1", "second"}, {"K1", "M/1", "third"}},
       {"job/T_M_1.job", "job/T_M_1_2.job", "job/T_M_1_3.job", "wire/M_1.wre"}},
      {"articles that clean to one name", "TSplitOnArticleChangeSetListname", false,
       {{"K:100", "M", "first"}, {"X:100", "M", "second"}},
       {"job/100.job", "job/100_2.job", "wire/M.wre"}},
      {"article folders", "TSplitOnArticleChange", true,
       {{"A\\1", "M", "first"}, {"B\\2", "M", "second"}, {"C", "M", "third"}, {"D\\3", "M", "fourth"}},
       {"job/A/1.job", "job/B/2.job", "job/C.job", "job/D/3.job", "wire/M.wre"}},
      {"slash in an article", "TSplitOnArticleChange", true,
       {{"A/1", "M", "first"}, {"B", "M", "second"}, {"C", "M", "third"}},
       {"job/A_1.job", "job/B.job", "job/C.job", "wire/M.wre"}},
      {"names that leave no file name", "TSplitOnArticleChangeSetListname", false,
       {{"K1\\", "GRP\\", "first"}, {"K2", "M", "second"}},
       {"job/t.job", "job/K2.job", "wire/M.wre"}},  // the exporter's own name
      {"material of a group", "", false, {{"K1", "GRP\\M1", "first"}}, {"job/T.job", "wire/M1.wre"}},
      {"material of a group, subfolders", "", true, {{"K1", "GRP\\M1", "first"}},
       {"job/T.job", "wire/M1.wre"}},
      {"accented letters", "TSplitOnArticleChangeSetListname", false,
       {{"w-\xE4\xF6\xFC", "gr\xFCn", "first"}, {"x", "gr\xFCn", "second"}},
       {"job/W-\xC3\x84\xC3\x96\xC3\x9C.job", "job/X.job", "wire/gr\xC3\xBCn.wre"}},
  };
  const std::string file = root / "t.csv";
  for (const TTreeCase& c : cases) {
    SCOPED_TRACE(c.title);
    UseSplitFilter(c.splitFilter);
    AllowSubdirs(c.subdirs);
    fs::remove_all(out);
    test::WriteFile(file, WireList(c.rows));
    const TRun run = Run(ExampleArgs(file));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto tree = OutTree();
    EXPECT_EQ(Names(tree), c.files);
    // Every wire in exactly one job, and its material key names a material file.
    size_t jobs = 0, wires = 0;
    for (const auto& [name, bytes] : tree) {
      if (name.rfind("job/", 0) != 0) continue;
      ++jobs;
      for (size_t at = bytes.find("\r\nLabel="); at != std::string::npos;
           at = bytes.find("\r\nLabel=", at + 1))
        ++wires;
      // A material name that leaves no file name ("GRP\\") names none.
      const std::string material = KeyValue(bytes, "Wire");
      if (!material.empty()) {
        EXPECT_TRUE(tree.count("wire/" + Cp1252ToUtf8(material) + ".wre")) << name << ": " << material;
      }
    }
    EXPECT_EQ(wires, c.rows.size());
    EXPECT_NE(run.err.find(std::to_string(c.rows.size()) + " written in " + std::to_string(jobs) +
                           " lists"),
              std::string::npos)
        << run.err;
    // The same list again over the same folder: the same files.
    ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
    EXPECT_EQ(OutTree(), tree);
  }
}

// Every hostile name at once: the run ends well, each list has its own job
// file inside the machine's folder, and a second run changes nothing.
TEST_F(HnxCli, HostileNamesTogether) {
  CreateExampleSettings();
  UseSplitFilter("TSplitOnArticleChangeSetListname");
  AllowSubdirs(true);
  const std::string longName(300, 'L');
  const std::vector<TRow> rows = {
      {"K:100", "M.1"},     {"X:100", "M,1"},          {"A\\1", "M/1"},
      {"B/2", "GRP\\M1"},   {"w-\xE4\xF6\xFC", "M"},   {"..\\..\\x", "..\\..\\y"},
      {longName, longName}, {longName + "B", "M"},      {"\\\\server\\share\\y", "C:\\m"},
      {"C:\\z", "GRP\\"},       {"a\x1B" "b", "M\x7F"},     {"last", "M"}};
  const std::string file = root / "hostile.csv";
  test::WriteFile(file, WireList(rows));
  const TRun run = Run(ExampleArgs(file));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto tree = OutTree();
  size_t jobs = 0;
  for (const auto& [name, bytes] : tree) {
    EXPECT_TRUE(name.rfind("job/", 0) == 0 || name.rfind("wire/", 0) == 0) << name;
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    if (name.rfind("job/", 0) == 0) ++jobs;
  }
  // Two long articles are one list (an article is cut at 255): 11 lists.
  EXPECT_EQ(jobs, 11u);
  EXPECT_NE(run.err.find("12 written in 11 lists"), std::string::npos) << run.err;
  for (const auto& entry : fs::directory_iterator(root.path()))
    EXPECT_NE(entry.path().filename(), "x.job");
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  EXPECT_EQ(OutTree(), tree);
}

// Names beyond the file-name limit are shortened (and logged) instead of
// ending the run after earlier lists were written; the job's material key
// still names the material file.
TEST_F(HnxCli, LongNamesAreShortenedToFit) {
  CreateExampleSettings();
  UseSplitFilter("TSplitOnArticleChangeSetListname");
  const std::string a(254, 'A'), b = std::string(253, 'A') + "B", m(260, 'M');
  const std::string file = root / "long.csv";
  test::WriteFile(file, WireList({{"SHORT", "S"}, {a, m}, {b, m}}));
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(file));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("3 written in 3 lists"), std::string::npos) << run.err;
  const auto tree = OutTree();
  std::set<std::string> jobs;
  for (const auto& [name, bytes] : tree) {
    EXPECT_LE(fs::path(name).filename().string().size(), 255u) << name;
    if (name.rfind("job/", 0) == 0) jobs.insert(name);
  }
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_TRUE(jobs.count("job/SHORT.job"));
  for (const std::string& job : jobs) {
    if (job == "job/SHORT.job") continue;
    EXPECT_EQ(job.rfind("job/" + std::string(242, 'A'), 0), 0u) << job;
    const std::string material = KeyValue(tree.at(job), "Wire");
    EXPECT_EQ(material.rfind(std::string(242, 'M') + "~", 0), 0u) << material;
    EXPECT_TRUE(tree.count("wire/" + material + ".wre")) << material;
  }
  EXPECT_NE(LogSince(logSize).find("Dateiname zu lang"), std::string::npos);
}

// The machine's folder is a folder whether or not it ends with "/"; a value
// from another system names no folder here and stops with the value and the
// machine, writing nothing.
TEST_F(HnxCli, OutputFolderOfTheMachine) {
  CreateExampleSettings();
  const std::string file = ExampleFile();
  ChangeSettings("update machines set BaseDir = '" + root.str() + "/plain'");
  TRun run = Run(ExampleArgs(file));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(root / "plain/job/KABELLISTE.job"));
  EXPECT_FALSE(fs::exists(root / "job"));
  EXPECT_NE(run.err.find("files in " + root.str() + "/plain/;"), std::string::npos) << run.err;

  // Job files anywhere below the test's folder.
  const auto jobFiles = [&] {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
      if (entry.path().extension() == ".job") found.insert(entry.path().string());
    return found;
  };
  const std::set<std::string> before = jobFiles();
  for (const std::string& value : {std::string("C:\\Kappa\\Jobs\\"), std::string(), std::string("jobs/")}) {
    SCOPED_TRACE(value);
    ChangeSettings("update machines set BaseDir = '" + value + "'");
    const size_t logSize = Log().size();
    run = Run(ExampleArgs(file));
    EXPECT_EQ(run.exitStatus, 8) << run.err;
    const std::string message = "The output folder \"" + value +
                                "\" of the machine \"Kappa 240\" is not a folder on this computer.";
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_NE(LogSince(logSize).find(message), std::string::npos);
    EXPECT_EQ(jobFiles(), before);
    EXPECT_FALSE(fs::exists(root / "jobs"));
    EXPECT_FALSE(fs::exists(root / "C:\\Kappa\\Jobs\\"));
  }
}

// A job the user made read-only is refused like any other write failure: the
// run ends cancelled, the file stays as it was, no temporary file is left.
TEST_F(HnxCli, ReadOnlyJobIsNotReplaced) {
  CreateExampleSettings();
  const std::string file = ExampleFile();
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  const std::string job = out + "job/KABELLISTE.job";
  test::WriteFile(job, "kept");
  ASSERT_EQ(chmod(job.c_str(), 0444), 0);
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(file));
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  EXPECT_NE(run.err.find("Writing file " + job), std::string::npos) << run.err;
  EXPECT_NE(LogSince(logSize).find("ERRORs occured, see logentries."), std::string::npos);
  EXPECT_EQ(test::ReadFile(job), "kept");
  EXPECT_EQ(Names(OutTree()), (std::set<std::string>{"job/KABELLISTE.job", "wire/FLRY-0_35-SW.wre",
                                                     "wire/FLRY-0_5-RT.wre", "wire/FLRY-1_5-BL.wre"}));
}

// Temporary files that a killed run left behind (hidden, named after their
// job and the process) are removed by the next run into that folder once they
// are old; a young one may belong to a run still writing and stays, and so do
// files that are not of that pattern.
TEST_F(HnxCli, LeftoversOfAKilledRunAreRemoved) {
  CreateExampleSettings();
  const std::string dead = "99999999";
  const std::vector<std::string> old = {"job/.KABELLISTE.job.tmp" + dead + "-0",
                                        "wire/.FLRY-0_35-SW.wre.tmp" + dead + "-3"};
  const std::vector<std::string> kept = {"job/.KABELLISTE.job.tmp" + dead + "-1",
                                         "job/notes.tmp" + dead + "-2"};
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(3);
  for (const std::string& name : old) {
    test::WriteFile(out + name, "[JOB]\r\nDesc=half");
    fs::last_write_time(out + name, longAgo);
  }
  test::WriteFile(out + kept[0], "young");
  test::WriteFile(out + kept[1], "not ours");
  fs::last_write_time(out + kept[1], longAgo);
  ASSERT_EQ(Run(ExampleArgs(ExampleFile())).exitStatus, 0);
  for (const std::string& name : old) EXPECT_FALSE(fs::exists(out + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(out + name)) << name;
  EXPECT_NE(Log().find("abgebrochenen Laufs entfernt"), std::string::npos);
}

// The same with a run really killed while it writes its job: what it leaves
// behind is recognised as its own by the next run (made old by hand here).
TEST_F(HnxCli, JobOfARunKilledWhileWritingIsCleanedUpLater) {
  CreateExampleSettings();
  ChangeSettings("update convertschemes set MaxSequence = 0 where TABLENAME = 'Beispiel'");
  std::vector<TRow> rows(20000, TRow{"K1", "M", "W", "500", "X1", "X2"});
  const std::string big = root / "big.csv";
  test::WriteFile(big, WireList(rows));
  const pid_t pid = Start(ExampleArgs(big));
  ASSERT_NE(pid, 0);
  // Killed as soon as the job's temporary file is there.
  std::string leftover;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (leftover.empty() && std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(out + "job"))
      for (const auto& entry : fs::directory_iterator(out + "job"))
        if (entry.path().filename().string().rfind(".BIG.job.tmp", 0) == 0) leftover = entry.path();
    if (leftover.empty()) usleep(1000);
  }
  kill(pid, SIGKILL);
  const TRun killed = Wait(pid);
  ASSERT_FALSE(leftover.empty()) << "no temporary job file seen; exit " << killed.exitStatus;
  ASSERT_EQ(killed.exitStatus, 1000 + SIGKILL);
  ASSERT_TRUE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(out + "job/BIG.job"));

  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_EQ(Run(ExampleArgs(ExampleFile())).exitStatus, 0);
  EXPECT_FALSE(fs::exists(leftover));
}

// Replacing the job of an earlier run: a run killed while it writes the new
// job leaves the old one whole; a run that finishes leaves the new one whole.
TEST_F(HnxCli, JobReplacedByAKilledRunStaysWhole) {
  CreateExampleSettings();
  ChangeSettings("update convertschemes set MaxSequence = 0 where TABLENAME = 'Beispiel'");
  const std::string list = root / "big.csv";
  const std::string job = out + "job/BIG.job";
  test::WriteFile(list, WireList(std::vector<TRow>(3, TRow{"K1"})));
  ASSERT_EQ(Run(ExampleArgs(list)).exitStatus, 0);
  const std::string old = test::ReadFile(job);

  const int wires = 20000;
  test::WriteFile(list, WireList(std::vector<TRow>(wires, TRow{"K1", "M", "W", "500", "X1", "X2"})));
  const pid_t pid = Start(ExampleArgs(list));
  ASSERT_NE(pid, 0);
  // Killed once the new job's bytes have begun to reach its temporary file.
  bool writing = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out + "job", ec))
      if (entry.path().filename().string().rfind(".BIG.job.tmp", 0) == 0 &&
          fs::file_size(entry.path(), ec) > 0)
        writing = true;
    if (!writing) usleep(1000);
  }
  kill(pid, SIGKILL);
  const TRun killed = Wait(pid);
  ASSERT_TRUE(writing) << "no temporary job file seen; exit " << killed.exitStatus;
  ASSERT_EQ(killed.exitStatus, 1000 + SIGKILL);
  EXPECT_EQ(test::ReadFile(job), old);

  ASSERT_EQ(Run(ExampleArgs(list)).exitStatus, 0);
  const std::string replaced = test::ReadFile(job);
  size_t items = 0;
  for (size_t at = replaced.find("\r\n[ITEM"); at != std::string::npos;
       at = replaced.find("\r\n[ITEM", at + 1))
    ++items;
  EXPECT_EQ(items, static_cast<size_t>(wires));
  EXPECT_EQ(replaced.substr(replaced.size() - 2), "\r\n");
}

// A write the file system refuses (a file-size limit here, as a full disk
// would) ends the run with the write-error code; the earlier job stays whole
// and no temporary file is left.
TEST_F(HnxCli, FailedWriteKeepsTheOldJobAndEndsWithItsCode) {
  CreateExampleSettings();
  ChangeSettings("update convertschemes set MaxSequence = 0 where TABLENAME = 'Beispiel'");
  const std::string list = root / "big.csv";
  const std::string job = out + "job/BIG.job";
  test::WriteFile(list, WireList(std::vector<TRow>(3, TRow{"K1"})));
  ASSERT_EQ(Run(ExampleArgs(list)).exitStatus, 0);
  const std::string old = test::ReadFile(job);
  // About 3 MB of job against a limit of 1 MB: the settings, the log and the
  // material files stay far below it.
  test::WriteFile(list, WireList(std::vector<TRow>(3000, TRow{"K1", "M", "W", "500", "X1", "X2"})));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const pid_t pid = Start(ExampleArgs(list));  // inherits the limit
  setrlimit(RLIMIT_FSIZE, &saved);
  const TRun run = Wait(pid);
  EXPECT_EQ(run.exitStatus, 255) << run.err;
  EXPECT_NE(run.err.find("Writing file " + job), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("error " + std::to_string(EFBIG)), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("exit code -1"), std::string::npos) << run.err;  // 255 to the shell
  EXPECT_EQ(test::ReadFile(job), old);
  for (const auto& [name, bytes] : OutTree())
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// A wire list saved as UTF-8 gives the job the Windows-1252 file gives.
TEST_F(HnxCli, Utf8WireListsGiveTheSameJob) {
  CreateExampleSettings();
  const std::string cp1252 = test::ReadFile(test::ExamplePath("kabelliste.csv"));
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  ASSERT_NE(utf8, cp1252);
  const struct {
    const char* title;
    std::string bytes;
  } cases[] = {{"Windows-1252", cp1252}, {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8}, {"UTF-8", utf8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    test::WriteFile(root / "kabelliste.csv", c.bytes);
    const TRun run = Run(ExampleArgs(root / "kabelliste.csv"));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(WithoutDate(test::ReadFile(out + "job/KABELLISTE.job")), Golden("KABELLISTE.job"));
  }
  // A character Windows-1252 lacks: the stand-in, and its row and column in the log.
  std::string chinese = utf8;
  chinese.replace(chinese.find("X1:3"), 4, "X\xE4\xB8\xAD");
  test::WriteFile(root / "kabelliste.csv", chinese);
  const size_t logSize = Log().size();
  ASSERT_EQ(Run(ExampleArgs(root / "kabelliste.csv")).exitStatus, 0);
  EXPECT_NE(test::ReadFile(out + "job/KABELLISTE.job").find("Text1Side1=X?\r\n"), std::string::npos);
  EXPECT_NE(LogSince(logSize).find("Zeile 2, Spalte 13: Zeichen U+4E2D"), std::string::npos);
}

// Paths keep the file system's bytes: a data directory, a machine folder and
// an import file with letters beyond ASCII work, the files go where the user
// said, and the summary shows the paths as they are. A list name becomes part
// of a file name as UTF-8, upper-cased on its Windows-1252 letters.
TEST_F(HnxCli, PathsWithLettersBeyondAscii) {
  const std::string letters = "\xC3\xA4\xE2\x82\xAC\xC5\x81\xD0\xB4\xE4\xB8\xAD";  // ä€Łд中
  data = root / ("daten-" + letters);
  SetEnv("HNX_DATABASEPATH", data);
  test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\n");
  out = root.str() + "/ausgabe-" + letters + "/";
  CreateExampleSettings();
  const std::string file = root / ("liste-\xC3\xA4\xE2\x82\xAC.csv");  // liste-ä€.csv
  test::WriteFile(file, test::ReadFile(test::ExamplePath("kabelliste.csv")));
  const TRun run = Run(ExampleArgs(file));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(data + "/hnx.sqb"));
  // "LISTE-Ä€": the list name upper-cased on its Windows-1252 letters, as UTF-8.
  EXPECT_EQ(Names(OutTree()),
            (std::set<std::string>{"job/LISTE-\xC3\x84\xE2\x82\xAC.job", "wire/FLRY-0_35-SW.wre",
                                   "wire/FLRY-0_5-RT.wre", "wire/FLRY-1_5-BL.wre"}));
  EXPECT_NE(run.err.find("files in " + out + ";"), std::string::npos) << run.err;
  // The log is a text: the path as far as Windows-1252 has its letters.
  std::string log = Log();
  if (!IsValidUtf8(log)) log = Cp1252ToUtf8(log);
  EXPECT_NE(log.find("Using importfile: " + root.str() + "/liste-\xC3\xA4\xE2\x82\xAC.csv"),
            std::string::npos);

  // An import file named with a letter Windows-1252 lacks: the job gets the
  // stand-in in its place.
  const std::string other = root / ("\xE4\xB8\xAD.csv");
  test::WriteFile(other, test::ReadFile(test::ExamplePath("kabelliste.csv")));
  ASSERT_EQ(Run(ExampleArgs(other)).exitStatus, 0);
  EXPECT_TRUE(fs::exists(out + "job/_.job"));
}

// Control characters inside a value would break the lines of a job file: they
// become blanks, and the log says so.
TEST_F(HnxCli, ControlCharactersDoNotReachTheJobFile) {
  CreateExampleSettings();
  const std::string file = root / "steuer.csv";
  // Beyond the file's first 255 bytes, which must hold printable text only.
  test::WriteFile(file, WireList({{"K1", "M", "plain"}, {"K1", "M", "plain"},
                                  {"K1", "M", "a\x01" "b\x1B" "c\x7F" "d\te"}}));
  const size_t logSize = Log().size();
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  const std::string job = test::ReadFile(out + "job/STEUER.job");
  EXPECT_NE(job.find("\r\nLabel=a b c d\te\r\n"), std::string::npos);
  EXPECT_NE(LogSince(logSize).find("Steuerzeichen im Wert von [ITEM003] Label"), std::string::npos);
}

// A marking text that does not fit on its wire is not printed; the log names
// the wire and the summary counts it.
TEST_F(HnxCli, MarkingTextsThatDoNotFitAreReported) {
  CreateExampleSettings();
  const std::string file = root / "kurz.csv";
  test::WriteFile(file, WireList({{"K1", "M", "long", "500", "FITS"},
                                  {"K2", "M", "short", "60", "MUCH TOO LONG FOR THIS WIRE"}}));
  const size_t logSize = Log().size();
  const TRun run = Run(ExampleArgs(file));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("1 marking texts left out"), std::string::npos) << run.err;
  const std::string log = LogSince(logSize);
  EXPECT_NE(log.find("Kabel K2/20, L"), std::string::npos) << log;
  EXPECT_NE(log.find("nge 60, Text \"MUCH TOO LONG FOR THIS WIRE\""), std::string::npos) << log;
  const std::string job = test::ReadFile(out + "job/KURZ.job");
  EXPECT_NE(job.find("[MARK001]\r\nText1Side1=FITS\r\n"), std::string::npos);
  EXPECT_NE(job.find("[MARK002]\r\nText1Side1=\r\n"), std::string::npos);
}

// A side-2 text that the layout copies from side 1 keeps clear of the strip
// of its end (strip + 5), as a side-2 text from the list does: at the first
// distance (20) it would be printed on the 30 mm that are stripped off.
TEST_F(HnxCli, CopiedSideTwoTextKeepsClearOfTheStrip) {
  CreateExampleSettings();
  ChangeSettings("update prtoptions set T2asT1 = 1");
  const std::string file = root / "kopie.csv";
  TRow copied{"K1", "M", "copied", "500", "X1"};
  copied.stripLeft = "30";
  TRow own{"K1", "M", "own", "500", "X1", "X2"};
  own.stripLeft = "30";
  test::WriteFile(file, WireList({copied, own}));
  ASSERT_EQ(Run(ExampleArgs(file)).exitStatus, 0);
  const std::string job = test::ReadFile(out + "job/KOPIE.job");
  EXPECT_NE(job.find("[MARK001]\r\nText1Side1=X1\r\nDist1Side1=20\r\n"), std::string::npos) << job;
  EXPECT_NE(job.find("Text3Side2=X1\r\nDist3Side2=35\r\n"), std::string::npos) << job;
  EXPECT_NE(job.find("Text3Side2=X2\r\nDist3Side2=35\r\n"), std::string::npos) << job;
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

// hnx loads no library of the window toolkit; the windowed program beside it
// does, which shows that the loader's list would name them.
TEST_F(HnxCli, CommandLineProgramLoadsNoWindowToolkit) {
  const bool windowed = Run({"--help"}).out.find("(not part of this build)") == std::string::npos;
  SetEnv("LD_TRACE_LOADED_OBJECTS", "1");  // the loader lists the libraries and ends
  const TRun hnx = Run({"-nogui"});
  ASSERT_EQ(hnx.exitStatus, 0) << hnx.err;
  EXPECT_NE(hnx.out.find("libsqlite3"), std::string::npos) << hnx.out;
  for (const char* library : {"libQt", "libX11", "libxcb", "libfontconfig", "libGL"})
    EXPECT_EQ(hnx.out.find(library), std::string::npos) << library << " in\n" << hnx.out;
  if (!windowed) return;
  const TRun window = RunProgram(kWindowedBinary, {"-nogui"});
  ASSERT_EQ(window.exitStatus, 0) << window.err;
  EXPECT_NE(window.out.find("libQt6Widgets"), std::string::npos) << window.out;
}

// hnx without -nogui replaces itself by the windowed program from its own
// folder, with the arguments as given; that program keeps hnx's data
// directory, settings and log.
TEST_F(HnxCli, WindowedStartBecomesTheWindowedProgram) {
  if (Run({"--help"}).out.find("(not part of this build)") != std::string::npos)
    GTEST_SKIP() << "this build has no windowed program";
  SetEnv("QT_QPA_PLATFORM", "offscreen");
  SetEnv("XDG_RUNTIME_DIR", root.str());
  const std::string list = ExampleFile();
  const pid_t pid = Start({list});
  ASSERT_NE(pid, 0);
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string exe;
  bool running = true;
  // Up once the window's settings database exists, under whatever name.
  const auto databaseMade = [&] {
    for (const auto& entry : fs::directory_iterator(data))
      if (entry.path().extension() == ".sqb") return true;
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!databaseMade() && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      running = false;
      break;
    }
    usleep(20000);
  }
  if (running) {
    char buffer[4096];
    const ssize_t length = readlink((proc + "/exe").c_str(), buffer, sizeof buffer);
    if (length > 0) exe.assign(buffer, static_cast<size_t>(length));
    const std::string cmdline = test::ReadFile(proc + "/cmdline");
    EXPECT_EQ(cmdline, kBinary + '\0' + list + '\0');
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  ASSERT_TRUE(running) << "the windowed program ended:\n" << test::ReadFile(ErrFile());
  EXPECT_EQ(exe, fs::canonical(kWindowedBinary).string());
  EXPECT_TRUE(fs::exists(data + "/hnx.sqb"));
  for (const fs::path& folder : {fs::path(data), fs::path(common)})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find("window"), std::string::npos) << entry.path();
}

// The windowed program also converts from the command line, on hnx's settings
// and into hnx's log.
TEST_F(HnxCli, WindowedProgramConvertsWithHnxSettings) {
  if (Run({"--help"}).out.find("(not part of this build)") != std::string::npos)
    GTEST_SKIP() << "this build has no windowed program";
  CreateExampleSettings();
  const TRun run = RunProgram(kWindowedBinary, ExampleArgs(ExampleFile()));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(WithoutDate(test::ReadFile(out + "job/KABELLISTE.job")), Golden("KABELLISTE.job"));
  EXPECT_NE(Log().find("hnx_window"), std::string::npos);  // the program file of the run
  EXPECT_FALSE(fs::exists(data + "/hnx_window.sqb"));
  EXPECT_FALSE(fs::exists(data + "/hnx_window.ini"));
}

// A windowed program that cannot be started is named with the reason; hnx
// ends with the exit code of a missing windowed program and starts nothing.
TEST_F(HnxCli, WindowedProgramThatCannotStartIsNamed) {
  if (Run({"--help"}).out.find("(not part of this build)") != std::string::npos)
    GTEST_SKIP() << "this build has no windowed program";
  const std::string bin = root / "bin";
  fs::create_directories(bin);
  fs::copy_file(kBinary, bin + "/hnx");
  const std::string windowed = bin + "/hnx_window";
  struct TCase {
    const char* name;
    const char* content;  // nullptr: no file
    fs::perms perms;
    std::string reason;
  };
  const TCase cases[] = {
      {"missing", nullptr, fs::perms::none, "No such file or directory"},
      {"not executable", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write,
       "Permission denied"},
      {"not a program", "neither a program nor a script\n", fs::perms::owner_all,
       "Exec format error"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(windowed);
    if (c.content) {
      test::WriteFile(windowed, c.content);
      fs::permissions(windowed, c.perms);
    }
    const TRun run = RunProgram(bin + "/hnx", {});
    EXPECT_EQ(run.exitStatus, 9);
    EXPECT_NE(run.err.find("hnx: cannot start the windowed program " + windowed + ": " + c.reason),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(data + "/hnx.sqb"));
  }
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
  const std::string migration = ::hnx::test::BinaryDir() + "/src/app/hnx_sqlite_migration";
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
    if (c.replaced) {
      EXPECT_GT(fs::file_size(c.link), 0u);
    }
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
      RunProgram(::hnx::test::BinaryDir() + "/src/app/hnx_sqlite_migration", {"-start"});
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

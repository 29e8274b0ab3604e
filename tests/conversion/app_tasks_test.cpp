/*
 * Tests the task module that drives wire-list conversions: checking production values, choosing
 * source files and machines, converting through hooks that stand in for dialogs, archiving the
 * data directory, writing the message list, starting remote help, first-run setup and switching
 * language. Each fixture test points the database path and desktop at a temporary directory
 * through environment variables. It records every message the error system would display, and
 * builds a program setup and task module over the example settings. Tests set hooks on the module,
 * call StartConvert or RunCommandLine, and then check the written files, the statistics and the
 * recorded messages. Plain tests cover the archive function, the translation catalogues and the
 * order of a WPCS article file.
 */
#include "conversion/app_tasks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "conversion/data_archive.h"
#include "conversion/example_db.h"
#include "conversion/setup.h"
#include "filters/split_filters.h"
#include "foundation/hnx_cmdline.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "platform/env_guard.h"
#include "platform/os_versioninfo.h"
#include "settings/app_datamanager.h"
#include "settings/db_machines.h"
#include "settings/db_sqliteconnection.h"
#include "test_support.h"

namespace hnx {
namespace {

namespace fs = std::filesystem;
using test::EnvGuard;
using test::TempDir;

// A task module over a fresh data directory that holds the example settings.
class AppTasksTest : public ::testing::Test {
 protected:
  // Holds the data, output and desktop folders of one test.
  TempDir root;
  // Sets the environment variables the program reads its paths from.
  EnvGuard env;
  // out ends with a slash because tests append folder names directly, as in out +
  // "job/KABELLISTE.job".
  std::string data, out, desktop;
  std::unique_ptr<TProgramSetup> setup;
  std::unique_ptr<TAppTasks> tasks;
  // Filled by the display callback set in SetUp, so tests check a message's text and level instead
  // of a dialog appearing.
  std::vector<std::pair<int, std::string>> shown;  // level, text
  // Restored in TearDown so the display callback does not point at a destroyed fixture.
  THnxErrorSystem::TDisplayCallback savedDisplay;

  // Order matters: the environment and hnx.ini come first so the setup finds the data directory.
  // The first Create makes the database, and the module is dropped while the example settings go
  // into hnx.sqb. It is then built again so it reads them.
  void SetUp() override {
    data = root / "data";
    out = root.str() + "/out/";
    desktop = root / "desktop";
    env.Set("HNX_DATABASEPATH", data);
    env.Set("XDG_DESKTOP_DIR", desktop);
    // CRLF line ends as the program writes them; LanguageSwitch sets the language back to this
    // LanguageID.
    test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\n");
    savedDisplay = ErrorSystem().OnDisplay;
    // Confirmations are answered No and every other message Ok, so no test waits on a prompt.
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel level) {
      shown.emplace_back(level, text);
      return level == mlConfirmation ? mrNo : mrOk;
    };
    Create();  // creates the database
    tasks.reset();
    test::ApplyExampleSettings(data + "/hnx.sqb", out);
    Create();
  }
  void TearDown() override {
    tasks.reset();
    setup.reset();
    ErrorSystem().OnDisplay = savedDisplay;
  }
  // An existing setup is kept and only the task module is rebuilt, so changes a test makes to
  // setup survive a rebuild.
  void Create() {
    if (!setup) setup = std::make_unique<TProgramSetup>("hnx");
    tasks = std::make_unique<TAppTasks>(*setup);
  }
  // Settings changed outside the program, which then starts again.
  void ChangeSettings(const std::string& sql) {
    tasks.reset();
    test::ExecSqlFile(data + "/hnx.sqb", sql);
    Create();
  }
  // Substring match over all recorded messages, whatever their level.
  bool Shown(const std::string& part) const {
    for (const auto& [level, text] : shown)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }
  // The copy gets the given name, so tests control the file name and extension the target name is
  // derived from.
  std::string CopyExample(const std::string& name = "kabelliste.csv") {
    const std::string file = root / name;
    test::WriteFile(file, test::ReadFile(test::ExamplePath("kabelliste.csv")));
    return file;
  }
};

TEST_F(AppTasksTest, MessagesOfTheModuleAreRegistered) {
  struct Case {
    int32_t number;
    THnxMessageLevel level;
    const char* text;
  } cases[] = {
      {11401, mlError, "The name of the wire list is invalid!"},
      {11404, mlError, "Invalid value for number of pieces."},
      {11405, mlError, "Invalid value for batch size."},
      {11406, mlError, "Please select an eXcel-file before using this function."},
      {11407, mlError, "Chosen file does not exist!"},
      {11408, mlInformation,
       "Please restart the program now,otherwise it's not sure, that all settings take effect."},
      {11411, mlConfirmation, "No font assignment found for key \"%s\"\r\n\r\nAdd a font assignment?"},
      {11412, mlConfirmation,
       "Error Cayman-COM interface: Error number %d, error message \"%s\".\r\n\r\nCancel process?"},
      {11413, mlError, "Please add the missing raw material in Cayman program!\r\n\r\nDetails \"%s\"."},
      {11420, mlError, "The name is not unique!"},
      {11421, mlError, "The name is too long!"},
      {9, mlError, "Remote help modul not found or access error."},
      {10, mlInformation, "Starting remote help."},
  };
  // ASSERT_NE stops at the first missing number because the following lines dereference m.
  for (const Case& c : cases) {
    const THnxErrorMessage* m = ErrorSystem().FindMessage(c.number);
    ASSERT_NE(m, nullptr) << c.number;
    EXPECT_EQ(m->text, c.text) << c.number;
    EXPECT_EQ(m->level, c.level) << c.number;
    EXPECT_EQ(m->ownerClass.name, "TAppTasks") << c.number;
  }
  // 11414 is only looked up through GetMessage and checked for its level.
  EXPECT_EQ(ErrorSystem().GetMessage(11414).level, mlInformation);
}

// Pieces must be a positive integer; the batch size may also be zero. Non-numeric or empty input
// fails like a negative value: "abc" pieces gives 11404, "" batch gives 11405.
TEST_F(AppTasksTest, ProductionValues) {
  struct Case {
    const char* pieces;
    const char* batch;
    bool ok;
    int32_t message;
  } cases[] = {
      {"5", "0", true, 0},     {"1", "1", true, 0},     {"0", "1", false, 11404},
      {"-3", "1", false, 11404}, {"abc", "1", false, 11404}, {"3", "-1", false, 11405},
      {"3", "x", false, 11405},  {"3", "", false, 11405},
  };
  // In interactive mode a failed check shows exactly one message.
  tasks->Interactive = true;
  for (const Case& c : cases) {
    shown.clear();
    EXPECT_EQ(tasks->SetProdValues(c.pieces, c.batch, "high"), c.ok) << c.pieces << "/" << c.batch;
    // The priority is stored whether or not the values pass.
    EXPECT_EQ(tasks->JobPriority, "high");
    if (c.ok) {
      EXPECT_EQ(tasks->NumPieces, StrToInt(c.pieces));
      EXPECT_EQ(tasks->BatchSize, StrToInt(c.batch));
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].second.find("Message no. " + std::to_string(c.message)), std::string::npos);
      // Both failures carry the same hint about zero.
      EXPECT_NE(shown[0].second.find("Zero is only valid for batch size."), std::string::npos);
    }
  }
  // The command line shows nothing; the log has the reason.
  tasks->Interactive = false;
  shown.clear();
  // The same invalid pieces as in the table, now without any message.
  EXPECT_FALSE(tasks->SetProdValues("0", "1", ""));
  EXPECT_TRUE(shown.empty());
}

TEST_F(AppTasksTest, SourceFileSetsHistoryAndTarget) {
  // A missing file is refused before it is added to the history.
  EXPECT_FALSE(tasks->SetSourceFile(root / "missing.csv"));
  EXPECT_TRUE(Shown("Chosen file does not exist!"));
  EXPECT_EQ(setup->History.Count(), 0u);

  // Given in capitals while other tests use "Kappa 240", so the lookup does not depend on case
  // here.
  ASSERT_TRUE(tasks->SelectMachine("KAPPA 240"));
  std::string chosen;
  tasks->Hooks.SourceFileChosen = [&](const std::string& file) { chosen = file; };
  const std::string file = CopyExample("Liste 7.CSV");
  ASSERT_TRUE(tasks->SetSourceFile(file));
  EXPECT_EQ(chosen, file);
  EXPECT_TRUE(setup->History.Contains(file));
  TConverter& c = tasks->ConverterFor();
  EXPECT_EQ(c.SourceFile(), file);
  // The target name is the file name without its extension, case kept: "Liste 7.CSV" gives "Liste
  // 7".
  EXPECT_EQ(c.TargetName(), "Liste 7");
  ASSERT_NE(c.ExportPlugin(), nullptr);
  // The export plug-in follows the selected machine, the import plug-in the format of the source
  // file.
  EXPECT_EQ(c.ExportPlugin()->ClassName(), "TKappa240");
  ASSERT_NE(c.ImportPlugin(), nullptr);
  EXPECT_EQ(c.ImportPlugin()->GetFormat(), "application/excel-csv");
}

TEST_F(AppTasksTest, InvalidTargetNameIsRefusedBeforeAnythingIsSetUp) {
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  bool focused = false;
  tasks->Hooks.FocusTargetName = [&] { focused = true; };
  // Both an empty name and one with a backslash are refused.
  for (const char* target : {"", "LISTE\\"}) {
    shown.clear();
    focused = false;
    tasks->SetTargetName(target);
    EXPECT_FALSE(tasks->StartConvert()) << target;
    EXPECT_TRUE(Shown("The name of the wire list is invalid!")) << target;
    EXPECT_TRUE(focused);
  }
  // No job folder exists afterwards, so the name is checked before any output is set up.
  EXPECT_FALSE(fs::exists(out + "job"));
}

// The windowed start: the scheme dialog receives the scheme recognised by
// the header of the table, and its confirmation converts.
TEST_F(AppTasksTest, WindowedStartRecognisesTheSchemeAndConverts) {
  tasks->Interactive = true;
  ASSERT_TRUE(tasks->SelectMachine("Kappa 240"));
  std::vector<std::string> offered;
  tasks->Hooks.ShowSchemeDialog = [&](TAppTasks&, std::string& name, int32_t& maxSequence) {
    offered.push_back(name);
    // The scheme dialog receives the maximum sequence 50 from the recognised scheme.
    EXPECT_EQ(maxSequence, 50);
    return true;
  };
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  ASSERT_TRUE(tasks->StartConvert());
  ASSERT_EQ(offered, std::vector<std::string>{"Beispiel"});
  EXPECT_EQ(tasks->ConverterFor().Statistics().Phase, cpFinished);
  // All five wires of the example list are written into one job file.
  EXPECT_EQ(tasks->ConverterFor().Statistics().WrittenWires, 5);
  EXPECT_TRUE(FileIsPresent(out + "job/KABELLISTE.job"));

  // Cancelling the dialog ends the run without writing and clears the map.
  fs::remove(out + "job/KABELLISTE.job");
  tasks->Hooks.ShowSchemeDialog = [](TAppTasks&, std::string&, int32_t&) { return false; };
  // Cancelling still returns true from StartConvert; only the field map and the missing file show
  // it.
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_TRUE(tasks->ConverterFor().FieldMap().Empty());
  EXPECT_FALSE(FileIsPresent(out + "job/KABELLISTE.job"));
}

// Overwrite questions: remembered answers hold for the rest of one run only.
TEST_F(AppTasksTest, OverwriteAnswersAreRememberedForOneRun) {
  // With automatic overwrite off for this machine, each existing list leads to a question.
  ChangeSettings("update machines set AutoOverwriteList = 0 where MachineName = 'Kappa 240'");
  tasks->Interactive = true;
  ASSERT_TRUE(tasks->SelectMachine("Kappa 240"));
  tasks->Hooks.ShowSchemeDialog = [](TAppTasks& t, std::string& name, int32_t&) {
    // One list per article: three lists.
    t.ConverterFor().FieldMap().FilterDef(fsSplit).ClassName = "TSplitOnArticleChange";
    name = "Windowed";
    return true;
  };
  std::vector<std::string> questions;
  TOverwriteAnswer answer = TOverwriteAnswer::Yes;
  tasks->Hooks.AskOverwrite = [&](const std::string& question) {
    questions.push_back(question);
    return answer;
  };
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  ASSERT_TRUE(tasks->StartConvert());
  // The first run finds no lists yet, so nothing is asked.
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(tasks->ConverterFor().Statistics().WireLists, 3);

  answer = TOverwriteAnswer::Never;
  // Never answers the first question and every later list in the run, so one question is asked and
  // nothing is written.
  ASSERT_TRUE(tasks->StartConvert());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The wire list K100 already exists!\r\nOverwrite?");
  EXPECT_EQ(tasks->ConverterFor().Statistics().WrittenWires, 0);

  answer = TOverwriteAnswer::Always;
  // Always likewise answers once for the run: one new question, all five wires written.
  ASSERT_TRUE(tasks->StartConvert());  // a new run asks again
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(tasks->ConverterFor().Statistics().WrittenWires, 5);

  answer = TOverwriteAnswer::No;  // this list only
  // No covers one list only, so each of the three lists asks: 2 + 3 gives 5 questions and nothing
  // written.
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_EQ(questions.size(), 5u);
  EXPECT_EQ(tasks->ConverterFor().Statistics().WrittenWires, 0);

  answer = TOverwriteAnswer::Stop;
  // Stop ends the run at its first question, which counts as a cancellation.
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_EQ(questions.size(), 6u);
  EXPECT_EQ(tasks->ConverterFor().Statistics().Phase, cpCancelled);
}

TEST_F(AppTasksTest, PreviewBeforeWritingWithApplyAll) {
  setup->ViewPreWrite = true;
  tasks->Interactive = true;
  ASSERT_TRUE(tasks->SelectMachine("Kappa 240"));
  tasks->Hooks.ShowSchemeDialog = [](TAppTasks&, std::string&, int32_t&) { return true; };
  std::vector<TPreviewAnswer> answers = {TPreviewAnswer::DontApply, TPreviewAnswer::ApplyAll};
  size_t asked = 0;
  // The hook returns the answers in order; at() throws if the module asks more often than planned.
  tasks->Hooks.ShowWirePreview = [&](TImportWire&, bool invalid) {
    EXPECT_FALSE(invalid);
    return answers.at(asked++);
  };
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_EQ(asked, 2u);
  // Five wires, the first not applied: 4 written. ApplyAll on the second wire answers for the rest
  // of the run.
  EXPECT_EQ(tasks->ConverterFor().Statistics().WrittenWires, 4);

  asked = 0;  // Apply All holds for one conversion only
  answers = {TPreviewAnswer::Cancel};
  // A new conversion asks again from its first wire, where Cancel ends it.
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_EQ(asked, 1u);
  EXPECT_EQ(tasks->ConverterFor().Statistics().Phase, cpCancelled);
}

TEST_F(AppTasksTest, CharacterMapsTranslateValuesAndPrintTexts) {
  // The maps are read when the module is built, so it is dropped before they are written and
  // created after.
  tasks.reset();
  // 'K' -> 'L' in imported values; 'X' -> 'Y' in marking texts.
  test::WriteFile(data + "/importasciimap.ini", "[asciimap]\r\n75=76\r\n");
  test::WriteFile(data + "/inkjetasciimap.ini", "[asciimap]\r\n88=89\r\n");
  Create();
  tasks->Interactive = true;
  ASSERT_TRUE(tasks->SelectMachine("Kappa 240"));
  tasks->Hooks.ShowSchemeDialog = [](TAppTasks&, std::string&, int32_t&) { return true; };
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  ASSERT_TRUE(tasks->StartConvert());
  const std::string job = test::ReadFile(out + "job/KABELLISTE.job");
  // Split into two literals because a hex escape takes every following hex digit, so "\xFCfter"
  // would swallow the f.
  EXPECT_NE(job.find("Label=L\xFChlerl\xFC" "fter\r\n"), std::string::npos);
  EXPECT_NE(job.find("Text1Side1=Y1:3\r\n"), std::string::npos);
  // Dropping the module writes the inkjet map back; the file is read only after that.
  tasks.reset();
  // Saved back on destruction, every key written.
  const std::string saved = test::ReadFile(data + "/inkjetasciimap.ini");
  EXPECT_NE(saved.find("88=89"), std::string::npos);
  EXPECT_NE(saved.find("255=0"), std::string::npos);
}

TEST_F(AppTasksTest, ArchiveOfTheDataDirectory) {
  test::WriteFile(data + "/cabledata/job/OLD.job", "\r\n[JOB]\r\n");
  // The archive goes to the desktop folder taken from XDG_DESKTOP_DIR.
  const std::string zipFile = tasks->SaveSchemesDb();
  EXPECT_EQ(ExtractFilePath(zipFile), desktop + "/");
  EXPECT_EQ(ExtractFileName(zipFile).rfind("hnx_schemas_", 0), 0u);
  // Only the length is compared with a sample name, so the time stamp in the name is not checked
  // beyond its format.
  EXPECT_EQ(ExtractFileName(zipFile).size(), std::string("hnx_schemas_2026_12_13_20_18_23.zip").size());
  // The database connection is open again once the archive is written.
  ASSERT_TRUE(DataManager().Connection()->IsConnected());

  int error = 0;
  zip_t* zip = zip_open(zipFile.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  std::set<std::string> names;
  // Entry names are relative to the data directory, including subfolders such as cabledata/job.
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.insert(zip_get_name(zip, i, 0));
  zip_stat_t stat;
  ASSERT_EQ(zip_stat(zip, "hnx.sqb", 0, &stat), 0);
  // The packed database has the same size as the file on disk.
  EXPECT_EQ(static_cast<int64_t>(stat.size), FileSizeOf(data + "/hnx.sqb"));
  zip_close(zip);
  EXPECT_TRUE(names.count("hnx.sqb"));
  EXPECT_TRUE(names.count("hnx.ini"));
  EXPECT_TRUE(names.count("cabledata/job/OLD.job"));

  // The database is open again after a failure too.
  env.Set("XDG_DESKTOP_DIR", data + "/hnx.ini/desktop");  // under a file: never a folder
  // The archive cannot be created below a file, so saving throws.
  EXPECT_THROW(tasks->SaveSchemesDb(), std::runtime_error);
  EXPECT_TRUE(DataManager().Connection()->IsConnected());
  // The machine table can still be read after the failure.
  EXPECT_TRUE(tasks->SelectMachine("Kappa 240"));
}

TEST(DataArchive, FailureLeavesNoArchive) {
  TempDir dir;
  test::WriteFile(dir / "data/a.txt", "a");
  const std::string zipFile = dir / "out.zip";
  // A missing source folder throws and leaves no partial zip file behind.
  EXPECT_THROW(ArchiveDirectory(dir / "missing", zipFile), std::runtime_error);
  EXPECT_FALSE(fs::exists(zipFile));
  // The archive inside the packed folder is not packed into itself.
  EXPECT_EQ(ArchiveDirectory(dir / "data", dir / "data/self.zip"), 1);
}

// The list file is named after the product version with each dot turned into an underscore.
TEST_F(AppTasksTest, MessageListFile) {
  const std::string file = tasks->DumpErrorList();
  std::string version = ProductVersion();
  for (char& ch : version)
    if (ch == '.') ch = '_';
  EXPECT_EQ(file, data + "/hnx_" + version + "_errors.txt");
  const std::string text = test::ReadFile(file);
  // Each line is number;level;owner class;text with CRLF. The messages checked show mlError
  // written as 1 and mlInformation as 2.
  EXPECT_NE(text.find("11401;1;TAppTasks;The name of the wire list is invalid!\r\n"), std::string::npos);
  EXPECT_NE(text.find("10;2;TAppTasks;Starting remote help.\r\n"), std::string::npos);
  // Messages of owners other than TAppTasks are listed too.
  EXPECT_NE(text.find("26501;1;TObject;Error %d opening %s____%s\r\n"), std::string::npos);
}

// Remote help runs the command of the program settings, in the program folder.
TEST_F(AppTasksTest, RemoteHelpRunsTheConfiguredCommand) {
  TempDir programDir;
  setup->ProgramDir = programDir.str() + "/";
  // With no command the helper counts as unavailable and starting fails with message 9.
  setup->RemoteHelpCommand = "";
  EXPECT_FALSE(tasks->RemoteHelpAvailable());
  EXPECT_FALSE(tasks->StartRemoteHelp());
  EXPECT_TRUE(Shown("Remote help modul not found or access error."));

  shown.clear();
  // A command that is set counts as available even though its program cannot be started.
  setup->RemoteHelpCommand = "no-such-helper-program --id 1";
  EXPECT_TRUE(tasks->RemoteHelpAvailable());
  EXPECT_FALSE(tasks->StartRemoteHelp());
  EXPECT_TRUE(Shown("Remote help modul not found or access error."));

  const std::string marker = programDir / "started";
  const std::string helper = programDir / "remote helper";
  // The script writes its working directory and its first argument into the file named by its
  // second argument.
  test::WriteFile(helper, "#!/bin/sh\npwd > \"$2\"\necho \"$1\" >> \"$2\"\n");
  ASSERT_EQ(chmod(helper.c_str(), 0755), 0);
  // The path with a space is double-quoted and the argument 'session 7' single-quoted, so the
  // check shows both stay single words.
  setup->RemoteHelpCommand = "\"" + helper + "\" 'session 7' " + marker;
  shown.clear();
  EXPECT_TRUE(tasks->StartRemoteHelp());
  EXPECT_TRUE(Shown("Starting remote help."));
  // The helper writes its two lines one after the other; a loaded machine may
  // hold it between them.
  const auto lines = [&] {
    const std::string text = FileSizeOf(marker) > 0 ? test::ReadFile(marker) : std::string();
    return std::count(text.begin(), text.end(), '\n');
  };
  // Polls for at most 1000 × 10 ms, ten seconds, until both lines are there.
  for (int i = 0; i < 1000 && lines() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // canonical resolves the temporary path the way pwd reports it; the first line proves the helper
  // ran in the program folder.
  EXPECT_EQ(test::ReadFile(marker), fs::canonical(programDir.path()).string() + "\nsession 7\n");
}

// The list name turns red when the list exists in the machine's folder; the
// look neither creates that folder nor moves the export plug-in.
TEST_F(AppTasksTest, TargetListExistsLooksInTheMachineFolder) {
  tasks->Interactive = true;
  ASSERT_TRUE(tasks->SelectMachine("Kappa 240"));
  tasks->Hooks.ShowSchemeDialog = [](TAppTasks&, std::string&, int32_t&) { return true; };
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  // Before any conversion the list does not exist.
  EXPECT_FALSE(tasks->TargetListExists());
  // Checking for the list created no output folder.
  EXPECT_FALSE(fs::exists(out));  // looking created no folder
  ASSERT_TRUE(tasks->StartConvert());
  // After a conversion the job file exists in the machine's folder.
  EXPECT_TRUE(tasks->TargetListExists());
  const std::string path = tasks->ConverterFor().ExportPlugin()->TargetPath;
  ASSERT_FALSE(path.empty());
  tasks->SetTargetName("ANDERE");
  EXPECT_FALSE(tasks->TargetListExists());
  // A fresh plug-in without a path keeps the one the look set.
  EXPECT_EQ(tasks->ConverterFor().ExportPlugin()->TargetPath, path);
  // Checking the name in lower case still finds the list written as KABELLISTE.
  tasks->SetTargetName("kabelliste");
  EXPECT_TRUE(tasks->TargetListExists());
}

// Conversions in one program run are separate runs: a second one into another
// folder writes its material files there, although the first run wrote them
// elsewhere; and it runs through the windowed program's runner.
TEST_F(AppTasksTest, EveryConversionStartsFreshAndGoesThroughTheRunner) {
  tasks->Interactive = true;
  ASSERT_TRUE(tasks->SelectMachine("Kappa 240"));
  tasks->Hooks.ShowSchemeDialog = [](TAppTasks&, std::string&, int32_t&) { return true; };
  int runs = 0;
  // The hook runs the conversion on another thread and waits for it, as a windowed runner would.
  tasks->Hooks.RunConversion = [&](const std::function<void()>& run) {
    ++runs;
    std::thread worker(run);
    worker.join();
  };
  ASSERT_TRUE(tasks->SetSourceFile(CopyExample()));
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_EQ(runs, 1);
  const auto materials = [](const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
  };
  // Material files written into the machine folder's wire subfolder by the first run.
  const std::set<std::string> first = materials(out + "wire");
  ASSERT_FALSE(first.empty());

  const std::string other = root.str() + "/other/";
  TRecordSet& machines = DataManager().Machines->RecordSet();
  machines.Edit();
  // The base folder is changed directly on the machine record set, without a restart.
  machines.FieldByName("BaseDir").SetAsString(other);
  machines.Post();
  ASSERT_TRUE(tasks->StartConvert());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(tasks->ConverterFor().Statistics().Phase, cpFinished);
  EXPECT_TRUE(FileIsPresent(other + "job/KABELLISTE.job"));
  // The second run writes the same material files again into the new folder.
  EXPECT_EQ(materials(other + "wire"), first);
}

TEST_F(AppTasksTest, FirstRunSetup) {
  const std::string wpcs = root / "wpcs";
  // The first-run setup takes the machine's base folder from this variable, adding a trailing
  // slash.
  env.Set("HNX_WPCS_DATA", wpcs);
  const std::string example = setup->ExampleFile();
  test::WriteFile(example, test::ReadFile(test::ExamplePath("kabelliste.csv")));
  int machineDialogs = 0;
  tasks->Hooks.EditMachineSetup = [&] {
    ++machineDialogs;
    return true;
  };
  // Read before the setup so the check below shows the export class changed.
  const std::string exportClass = tasks->SelectedMachine().ExportClass;
  // Only a setup marked as just installed starts the first-run steps.
  setup->JustInstalled = true;
  tasks->FirstRunSetup();
  EXPECT_TRUE(Shown("Welcome to the Excel conversionprogram"));
  EXPECT_EQ(machineDialogs, 1);
  EXPECT_EQ(tasks->SelectedMachine().BaseDir, wpcs + "/");
  EXPECT_NE(exportClass, "TExportWPCSAlpha");
  EXPECT_EQ(tasks->SelectedMachine().ExportClass, "TExportWPCSAlpha");
  // The example file placed where ExampleFile points becomes the source file.
  EXPECT_EQ(tasks->ConverterFor().SourceFile(), example);
  EXPECT_FALSE(setup->JustInstalled);
  // Reading the settings again shows the cleared flag was saved, not only set in memory.
  TProgramSetup reread("hnx");
  EXPECT_FALSE(reread.JustInstalled);

  shown.clear();
  // With the flag cleared a second call shows nothing and opens no dialog.
  tasks->FirstRunSetup();  // acts only once
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(machineDialogs, 1);
}

TEST_F(AppTasksTest, LanguageSwitch) {
  tasks->SetLanguage(12);
  EXPECT_EQ(setup->LanguageID, 12);
  // Switching shows one information message.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, mlInformation);
  // Sets back the language of the fixture's hnx.ini.
  tasks->SetLanguage(2057);
}

}  // namespace
}  // namespace hnx

namespace hnx {
namespace {

TEST(AppTasksCatalogues, GermanAndFrenchTexts) {
  // The selection is global, so the test ends on English for the tests that follow.
  SelectLanguage("de");
  EXPECT_EQ(Translate("Chosen file does not exist!"), "Die gew\xE4hlte Datei existiert nicht!");
  EXPECT_EQ(Translate("Error while calling a Windows-process:"),
            "Fehler beim Aufruf eines Windows-Prozesses:");
  SelectLanguage("fr");
  EXPECT_EQ(Translate("The name is too long!"), "Le nom est trop long !");
  SelectLanguage("en");
}

}  // namespace
}  // namespace hnx

namespace hnx {
namespace {

// The articles of a WPCS article file with the wire keys of their lead sets.
std::vector<std::pair<std::string, std::vector<std::string>>> WpcsArticles(const std::string& path) {
  std::vector<std::pair<std::string, std::vector<std::string>>> articles;
  std::istringstream in(test::ReadFile(path));
  bool inNew = false;
  for (std::string line; std::getline(in, line);) {
    // The file has CRLF line ends; getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The value is the text after the first "= " of the line.
    const auto value = [&line] { return line.substr(line.find("= ") + 2); };
    if (line == "[NewArticle]" || line == "[DeleteArticle]") {
      inNew = line == "[NewArticle]";
      if (inNew) articles.push_back({});
    } else if (inNew && line.rfind("ArticleKey", 0) == 0) {
      articles.back().first = value();
    } else if (inNew && line.rfind("\tWireKey", 0) == 0) {
      articles.back().second.push_back(value());
    }
  }
  return articles;
}

// The WPCS Alpha format splits on every change of the material number; the
// work list is sorted by it first, so each material makes one list (the wire
// keys are the material numbers after the key rule: "," becomes ".").
TEST_F(AppTasksTest, WpcsAlphaSortsByMaterialBeforeTheImplicitSplit) {
  // Adds an Alpha machine writing into out. MaxSequence 0 sets the scheme's maximum outside
  // 1..100, which this format replaces with 50.
  ChangeSettings("insert into machines (MainID, MachineID, MachineName, BaseDir, ExportClass, AcceptEmptyStrip) "
                 "values (5050, 3, 'Alpha', '" + out + "', 'TExportWPCSAlpha', 1);"
                 "update convertschemes set MaxSequence = 0 where TABLENAME = 'Beispiel'");
  // Runs without a window, choosing machine, import file and scheme by name.
  SetCommandLine({"-nogui", "-machine=Alpha", "-import=" + CopyExample(), "-schema=Beispiel"});
  EXPECT_EQ(tasks->RunCommandLine(), ecSuccess);
  // Clears the arguments so later command-line runs do not see them.
  SetCommandLine(std::vector<std::string>{});
  using TLists = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // Lists after the first take the target name with a three-digit suffix: KABELLISTE001,
  // KABELLISTE002.
  EXPECT_EQ(WpcsArticles(out + "/Article.dds"),
            (TLists{{"KABELLISTE", {"FLRY-0.35-SW", "FLRY-0.35-SW", "FLRY-0.35-SW"}},
                    {"KABELLISTE001", {"FLRY-0.5-RT"}},
                    {"KABELLISTE002", {"FLRY-1.5-BL"}}}));
  // A maximum outside 1..100 becomes 50 for this format.
  auto* split = dynamic_cast<TSplitOnMaterialChange*>(tasks->ConverterFor().SplitFilter());
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->Maximum(), 50);

  // A scheme with a split filter of its own keeps the order of the source:
  // only the implicit split on material change needs the sorted list.
  fs::remove(out + "/Article.dds");
  // This scheme brings its own split on article change, so lists follow the articles K100 to K102
  // in source order.
  SetCommandLine({"-nogui", "-machine=Alpha", "-import=" + CopyExample(), "-schema=Beispiel nach Artikel"});
  EXPECT_EQ(tasks->RunCommandLine(), ecSuccess);
  SetCommandLine(std::vector<std::string>{});
  EXPECT_EQ(WpcsArticles(out + "/Article.dds"),
            (TLists{{"K100", {"FLRY-0.35-SW", "FLRY-0.35-SW"}},
                    {"K101", {"FLRY-0.5-RT", "FLRY-1.5-BL"}},
                    {"K102", {"FLRY-0.35-SW"}}}));
}

}  // namespace
}  // namespace hnx

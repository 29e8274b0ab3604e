// The hnx program: the windowed converter, or with "-nogui" as first argument
// one conversion from the command line. The mode is decided before anything
// of the window toolkit exists, so the command-line mode runs without a display.
//
// Built twice: as hnx without the window toolkit, so a conversion from the
// command line loads none of its libraries (most of its start-up time), and
// as the windowed program beside it (HNX_HAVE_MAIN_WINDOW), which hnx becomes
// by exec when started without "-nogui".
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "conversion/app_tasks.h"
#include "conversion/setup.h"
#include "exporters/register_exporters.h"
#include "exporters/register_textlayouts.h"
#include "filters/register_filters.h"
#include "foundation/hnx_cmdline.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "hnx_version.h"
#include "importers/register_importers.h"
#include "model/importplugin.h"
#include "platform/os_syspath.h"
#include "platform/os_versioninfo.h"

#ifdef HNX_HAVE_MAIN_WINDOW
namespace hnx {
// The windowed program (src/gui): creates the setup, the task module and the
// main window and runs the window loop; answers the process exit code.
int RunWindowedProgram(int argc, char** argv);
// True when a window can be shown (a display or a chosen Qt platform).
bool DisplayAvailable();
}  // namespace hnx
#endif

namespace {

using namespace hnx;

constexpr const char* kUsage =
    "Usage:\n"
#if defined(HNX_HAVE_MAIN_WINDOW) || defined(HNX_WINDOWED_PROGRAM)
    "  hnx [FILE]                  the windowed program (FILE: the wire list to convert)\n"
#else
    "  hnx                         the windowed program (not part of this build)\n"
#endif
    "  hnx -nogui -import=FILE -schema=NAME [-machine=NAME] [-table=N]\n"
    "             [-numtotal=N] [-numbatch=N]\n"
    "                              convert one wire list without a window\n"
    "  hnx --list-formats          the import, export and filter classes of this build\n"
    "  hnx --help                  this text\n"
    "\n"
    "Parameters of -nogui (also written /name=value; names in any letter case):\n"
    "  -import=FILE    the source file (its letters are kept exactly)\n"
    "  -schema=NAME    the conversion scheme (letter case ignored)\n"
    "  -machine=NAME   the machine (letter case ignored); default: the one selected last\n"
    "  -table=N        the table or sheet, counted from 1; 0 or none: the first\n"
    "  -numtotal=N     number of pieces, at least 1      (only one given: the other is 1)\n"
    "  -numbatch=N     batch size, at least 0\n"
    "The job files go to the output directory of the machine; the name of the lists\n"
    "is the source file's name without folder and extension.\n"
    "\n"
    "Exit codes (as the shell sees them in $?):\n";

constexpr const char* kEnvironment =
    "\n"
    "Environment:\n"
    "  HNX_DATABASEPATH   the data directory (settings database, INI files)\n"
    "  HNX_REGISTRY_INI   the INI file standing for the registry (default /etc/hnx/registry.ini)\n"
    "  HNX_COMMON_DIR     root of the all-users folders (default /var/lib/hnx when writable)\n"
    "  HNX_DEBUG_OUTPUT   when set, every log line is mirrored to standard error\n"
    "  HNX_WPCS_DATA      the WPCS data folder, taken as output directory at the first start\n"
    "  XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR, XDG_DATA_HOME   the user's folders\n";

void PrintUsage() {
  std::fputs(kUsage, stdout);
  for (int code : {ecSuccess, ecMachineNotFound, ecImportFile, ecSchemeMissing, ecTableIndex,
                   ecSchemeNotFound, ecProdValues, ecInvalidTarget, ecAborted, ecNoWindowedProgram,
                   ecCancelled, ecDatabaseInvalid, ecDatabaseConnection}) {
    std::printf("  %3d  %s%s\n", code & 0xFF, ExitCodeMeaning(code).c_str(),
                (code & 0xFF) != code ? (" (" + std::to_string(code) + ")").c_str() : "");
  }
  std::fputs(kEnvironment, stdout);
}

void ListFormats() {
  RegisterImportPlugins();
  RegisterFilters();
  RegisterTextLayouts();
  RegisterExportPlugins();
  std::printf("Import formats:\n");
  for (const TImportPluginClass& c : ImportPlugins())
    std::printf("  %-36s %s\n", c.Name.c_str(), c.GetFormat().c_str());
  std::printf("Machines (export formats):\n");
  for (const TExportPluginClass& c : ExportPlugins())
    std::printf("  %-36s %-28s %s\n", c.Name.c_str(), c.GetFormat().c_str(),
                Cp1252ToUtf8(c.GetDescription()).c_str());
  const struct {
    const char* title;
    TFilterKind kind;
  } kinds[] = {{"Wire filters", TFilterKind::Wire},
               {"Wire-list filters", TFilterKind::WireList},
               {"Split filters", TFilterKind::DetectSplit},
               {"Print-text layouts", TFilterKind::TextLayout}};
  for (const auto& kind : kinds) {
    std::printf("%s:\n", kind.title);
    const int count = Filters().KindCount(kind.kind);
    if (count == 0) std::printf("  (none in this build)\n");
    for (int i = 0; i < count; ++i) {
      const TFilterClass& c = Filters().KindItem(kind.kind, i);
      std::printf("  %-36s %s\n", c.Name.c_str(), Cp1252ToUtf8(c.GetDescription()).c_str());
    }
  }
}

// One conversion from the command line. Nothing here may open a window: every
// message is logged and answered with its default, every error ends with an
// exit code.
// One line on standard error: "hnx: " + the text (UTF-8, line breaks as blanks).
void PrintLine(const std::string& prefix, const std::string& text) {
  std::string line = text;
  for (char& ch : line)
    if (ch == '\r' || ch == '\n') ch = ' ';
  std::fprintf(stderr, "hnx: %s%s\n", prefix.c_str(), MixedTextToUtf8(line).c_str());
}

int RunCommandLineProgram() {
  ErrorSystem().OnDisplay = [](const std::string& text, THnxMessageLevel level) {
    // Errors and warnings also reach the shell: some end the program before any summary.
    if (level == mlError || level == mlFatal)
      PrintLine("", text);
    else if (level == mlWarning)
      PrintLine("warning: ", text);
    return TAppTasks::NoGuiDisplay(text, level);
  };
  int exitCode = ecSuccess;
  std::string summary;
  try {
    TProgramSetup setup;
    SelectWindowsLanguage(setup.LanguageID);
    std::unique_ptr<TAppTasks> tasks;
    try {
      tasks = std::make_unique<TAppTasks>(setup);
      exitCode = tasks->RunCommandLine();
    } catch (const std::exception& e) {
      if (dynamic_cast<const SilentAbort*>(&e)) {
        // The message itself was printed when it was shown.
        LogError("TAppTasks", "Abbruch nach Meldung, siehe vorherige Eintr\xE4ge");
      } else {
        LogError("TAppTasks", std::string("Fehler: ") + e.what());
        PrintLine("", e.what());
      }
      // A code the run already set (a cancelled conversion) stays.
      exitCode = tasks && tasks->ExitCode() != ecSuccess ? tasks->ExitCode() : int{ecAborted};
    }
    if (tasks) {
      if (!tasks->CommandLineFailure().empty()) PrintLine("", tasks->CommandLineFailure());
      summary = tasks->CommandLineSummary(exitCode);
    }
  } catch (const std::exception& e) {
    LogError("TAppTasks", std::string("Fehler beim Start: ") + e.what());
    if (!dynamic_cast<const SilentAbort*>(&e)) PrintLine("", e.what());
    exitCode = ecAborted;
  }
  // The summary is UTF-8 (its paths as the file system has them).
  if (summary.empty()) {
    summary = "hnx: exit code " + std::to_string(exitCode);
    if (LogFile() && LogFile()->Active()) summary += "; log " + LogFile()->FileName();
  }
  const std::string meaning = ExitCodeMeaning(exitCode);
  std::fprintf(stderr, "%s%s\n", MixedTextToUtf8(summary).c_str(),
               meaning.empty() || exitCode == ecSuccess ? "" : (" (" + meaning + ")").c_str());
  return exitCode;
}

#ifdef HNX_WINDOWED_PROGRAM
// Replaces this process by the windowed program from this program's own
// folder (never one found on PATH), with the same arguments and environment.
// Answers only when that fails.
int StartWindowedProgram(char** argv) {
  const std::string self = ProgramPath();
  std::string reason = "the folder of this program is unknown";
  std::string program = HNX_WINDOWED_PROGRAM;
  if (!self.empty() && self[0] == '/') {
    program = ProgramDir() + HNX_WINDOWED_PROGRAM;
    ::execv(program.c_str(), argv);
    reason = std::strerror(errno);
  }
  std::fprintf(stderr,
               "hnx: cannot start the windowed program %s: %s\n"
               "     Convert from the command line with: hnx -nogui -import=FILE -schema=NAME ...\n",
               program.c_str(), reason.c_str());
  return ecNoWindowedProgram;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit then fails the write (EFBIG) and is reported like a full
  // disk, instead of killing the program halfway through a job.
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef HNX_HAVE_MAIN_WINDOW
  // The windowed program's own file name must not name the data directory,
  // the settings or the log: they are the ones of hnx beside it.
  SetProgramPath(ProgramDir() + HNX_PROGRAM_NAME);
#endif
  SetCommandLine(argc, argv);
  const std::vector<std::string>& args = CommandLineArgs();
  const std::string first = args.empty() ? std::string() : LowerCase(args[0]);
  if (first == "--help" || first == "-help" || first == "-h") {
    PrintUsage();
    return 0;
  }
  if (first == "--list-formats") {
    ListFormats();
    return 0;
  }
  if (first == "-nogui") return RunCommandLineProgram();
#ifdef HNX_HAVE_MAIN_WINDOW
  // Without a display the toolkit would abort; say why instead.
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "hnx: no display for the window (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM).\n"
                 "     Convert from the command line with: hnx -nogui -import=FILE -schema=NAME ...\n");
    return ecNoWindowedProgram;
  }
  return RunWindowedProgram(argc, argv);
#elif defined(HNX_WINDOWED_PROGRAM)
  return StartWindowedProgram(argv);
#else
  std::fprintf(stderr,
               "hnx: the windowed program is not part of this build.\n"
               "     Convert from the command line with: hnx -nogui -import=FILE -schema=NAME ...\n"
               "     (hnx --help lists the parameters and exit codes)\n");
  return ecNoWindowedProgram;
#endif
}

// One whole conversion of a generated CSV wire list: TCSVImport, a field map
// of eleven mappings, the character-map handlers the program installs, and an
// exporter that writes nothing. Each size runs in a child process of its own,
// so the peak resident memory reported is that conversion's.
//
//   convert_bench [wires ...]        default: 100000 1000000
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "conversion/convert_control.h"
#include "importers/import_csv.h"
#include "importers/register_importers.h"

namespace {

using Clock = std::chrono::steady_clock;

// An export plug-in that writes no file, so the write phase measures only the converter's own
// work; it counts, in written_, the wires whose CutLength is above zero.
class TNullExport : public hnx::TExportPluginOf<TNullExport> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassFormat() { return "bench/null"; }
  // Each list takes its properties from *ListTemplate and points back to this exporter through
  // ExportPlugin.
  std::unique_ptr<hnx::TImportList> CreateList() override {
    auto list = std::make_unique<hnx::TImportList>();
    list->AssignProperties(*ListTemplate);
    list->ExportPlugin = this;
    return list;
  }
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
  void WriteListData(hnx::TImportList&) override {}
  // The bool adds 1 for a positive CutLength and 0 otherwise.
  void WriteWireData(hnx::TImportWire& wire) override { written_ += wire.CutLength > 0; }

 private:
  long written_ = 0;
};

// Eleven semicolon-separated columns. Convert maps column i to the i-th of its eleven targets, so
// the two lists must stay in the same order.
const char* const kHeader =
    "Article;Pos;Length;Type;Section;Colour;ContactL;ContactR;StripL;StripR;Marking";

// The stream is binary so the CRLF line ends are written as they are. Values cycle with i: i = 7
// gives "W0000007";;57,7;FLRY-B;0,75;bl;K-7;K-14;5;4,5;"X7-7", with an empty position and decimal
// commas.
void Generate(const std::string& path, long wires) {
  std::ofstream out(path, std::ios::binary);
  out << kHeader << "\r\n";
  static const char* const colours[] = {"rt", "sw", "bl", "gn/ge", "ws"};
  static const char* const sections[] = {"0,35", "0,5", "0,75", "1,5", "2,5"};
  char line[256];
  for (long i = 0; i < wires; ++i) {
    const int n = std::snprintf(
        line, sizeof line, "\"W%07ld\";;%ld,%ld;FLRY-B;%s;%s;K-%ld;K-%ld;5;4,5;\"X%ld-%ld\"\r\n", i,
        50 + i % 3000, i % 10, sections[i % 5], colours[i % 5], i % 40, (i + 7) % 40, i % 90,
        i % 12);
    out.write(line, n);
  }
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Processor time of this process, which other load on the machine does not inflate.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux, which the report divides
// by 1024 to give MB.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs in the child: converts the file and prints one result line. With
// sortOut, every second wire is sorted out while checking.
int Convert(const std::string& path, long wires, bool sortOut) {
  using namespace hnx;
  RegisterImportPlugins();
  RegisterExportPlugin<TNullExport>();
  // Taken after plug-in registration and before the maps, the converter and the file exist; it is
  // the "start" figure of the report.
  const long baseKb = PeakRssKb();

  TAsciiMap importMap;
  TAsciiMap inkjetMap;
  TConverter converter;
  // Every value read from the source passes through importMap, and every print text passes through
  // inkjetMap.
  converter.OnSourceValue = [&](std::string& v) { importMap.ApplyToString(v); };
  converter.OnPrintText = [&](std::string& t) { inkjetMap.ApplyToShortString(t); };
  long checked = 0;
  if (sortOut)
    converter.OnWireCheck = [&](TConverter&, TImportWire&) -> uint8_t {
      // checked counts every call: 0 keeps, 1 skips, 2 keeps. So of 5 wires 3 are written, which
      // is the (wires + 1) / 2 that expected assumes.
      return checked++ % 2 ? uint8_t{rcSkip} : uint8_t{rcGoOn};
    };
  double stageStart = 0;
  double stage[7] = {};  // processor seconds by phase
  uint8_t phase = cpReset;
  // On each change of phase, the processor time since stageStart is charged to the phase just
  // left. Progress reports within the same phase are ignored.
  converter.OnProgress = [&](TConverter&, const TConvertStatistics& s) {
    if (s.Phase == phase) return;
    const double now = CpuSeconds();
    stage[phase] += now - stageStart;
    stageStart = now;
    phase = s.Phase;
  };

  const Clock::time_point t0 = Clock::now();
  const double cpu0 = CpuSeconds();
  converter.SetSourceFile(path);
  // The importer that SetSourceFile chose is treated as the CSV importer, so its quote character
  // and header row can be set before mapping.
  auto* csv = dynamic_cast<TCSVImport*>(converter.ImportPlugin());
  csv->SetQuoteChar('"');
  csv->SetHeaderRow(0);
  TFieldMap& map = converter.FieldMap();
  const char* const targets[] = {"ARTICLENO",    "POSITIONNO", "CUTLENGTH",   "WIRETYPE",
                                 "CROSSSECTION", "COLOR",      "CONTACTLEFT", "CONTACTRIGHT",
                                 "FRONTSTRIP",   "REARSTRIP",  "TEXTSIDE1"};
  // Column names come from the header row, so the mappings follow kHeader's order. The first three
  // mappings pass -1 as the last argument, and the rest pass their column index.
  for (int i = 0; i < 11; ++i) map.AddMapping(csv->GetColumnName(i), targets[i], i < 3 ? -1 : i);
  converter.SetExportFormat("bench", "TNullExport", false);
  const double cpu1 = CpuSeconds();
  // Starting the stage clock here leaves setup out of the read phase; setup is reported as "open".
  stageStart = cpu1;
  converter.Run();
  const Clock::time_point t2 = Clock::now();
  const double cpu2 = CpuSeconds();

  const TConvertStatistics& s = converter.Statistics();
  const long expected = sortOut ? (wires + 1) / 2 : wires;
  const double cpu = cpu2 - cpu0;
  // wires/s divides all wires in the file, sorted-out ones included, by the total processor time.
  // INCOMPLETE marks a written count other than expected, or a run that did not end in cpFinished.
  std::printf(
      "%9ld wires%s  cpu: open %6.3f s, read %6.3f s, check %6.3f s, write %6.3f s, total %7.3f s "
      "= %8.0f wires/s;  wall %7.3f s;  peak RSS %7.1f MB (start %5.1f MB);  written %d%s\n",
      wires, sortOut ? " (every 2nd sorted out)" : "", cpu1 - cpu0, stage[cpReading],
      stage[cpChecking], stage[cpWriting], cpu, wires / cpu, Seconds(t0, t2), PeakRssKb() / 1024.0,
      baseKb / 1024.0, s.WrittenWires,
      s.WrittenWires == expected && s.Phase == cpFinished ? "" : "  (INCOMPLETE)");
  // The exit status reflects only the written count; main turns any non-zero status into its own.
  return s.WrittenWires == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  // Arguments are parsed with atol, so text that is not a number counts as 0 wires.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};

  // The process id in the folder name keeps concurrent runs apart.
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("hnx-convert-bench-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);
  std::printf("sizeof(TImportWire) = %zu bytes\n", sizeof(hnx::TImportWire));
  int rc = 0;
  for (const long wires : sizes) {
    const std::string path = dir + "/list" + std::to_string(wires) + ".csv";
    const Clock::time_point g0 = Clock::now();
    Generate(path, wires);
    std::printf("generated %ld wires (%.1f MB) in %.2f s\n", wires,
                std::filesystem::file_size(path) / 1048576.0, Seconds(g0, Clock::now()));
    // Flushed before fork so the child does not inherit the parent's buffered lines and print them
    // again.
    std::fflush(stdout);
    for (const bool sortOut : {false, true}) {
      // The child flushes stdout itself, because _exit skips the stdio flush that exit would do.
      const pid_t child = fork();
      if (child == 0) {
        const int result = Convert(path, wires, sortOut);
        std::fflush(stdout);
        _exit(result);
      }
      int status = 0;
      waitpid(child, &status, 0);
      // Any child that fails, crashes or is killed makes main return 1.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) rc = 1;
    }
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(dir);
  return rc;
}

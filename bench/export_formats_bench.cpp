// One wire list written by the Kappa, EasyNet (CrimpCenter 36) and Metzner
// AM1000 exporters: the cost per wire of each machine format, from the
// checked wires to the files in place.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "exporters/export_easynet.h"
#include "exporters/export_kappa.h"
#include "exporters/export_metzner.h"
#include "model/rec_wireprinting.h"

namespace {

namespace fs = std::filesystem;

std::string ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "hnxbench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern + "/";
}

// The same list for every exporter, in the exporter's own list and wire classes.
std::unique_ptr<hnx::TImportList> MakeList(hnx::TExportPlugin& exporter, int64_t wires) {
  std::unique_ptr<hnx::TImportList> list = exporter.CreateList();
  list->SetListName("BENCH");
  list->Total = 1;
  list->BatchSize = 1;
  for (int64_t i = 0; i < wires; ++i) {
    std::unique_ptr<hnx::TImportWire> wire = list->NewWire(false, true);
    wire->SetArticleNo("K" + std::to_string(i));
    wire->SetMaterialNumber("FLRY " + std::to_string(i % 50));
    wire->SetWireType("FLRY-B");
    wire->SetColor(i % 2 ? "SW/RT" : "BL");
    wire->SetAsString("CROSSSECTION", "0.35");
    wire->CutLength = 100 + i % 3000 + 0.25;
    wire->SetFrontStrip(2, i % 70);
    wire->SetRearStrip(2, 6);
    if (i % 4 == 0) wire->SetContactRight("AMP 925590");
    wire->SetText(hnx::piSide1, "X" + std::to_string(i));
    wire->SetTextDistance(hnx::piSide1, 20);
    wire->SetText(hnx::piSide2, i % 3 ? "T\xFCr <" + std::to_string(i) + ">" : std::string());
    wire->SetTextDistance(hnx::piSide2, 20);
    list->AddWire(std::move(wire));
  }
  return list;
}

// Every wire is prepared before the list data is written, then each wire is written in list order,
// and CloseList finishes the list.
void WriteList(hnx::TExportPlugin& exporter, hnx::TImportList& list) {
  for (const auto& wire : list) wire->PrepareForExport();
  exporter.WriteListData(list);
  for (const auto& wire : list) exporter.WriteWireData(*wire);
  exporter.CloseList(list);
}

template <class TExporter>
void BM_Export(benchmark::State& state) {
  const std::string dir = ScratchDir();
  // One exporter and one list serve every iteration; only writing them is timed.
  TExporter exporter("BENCH", false);
  exporter.SetTargetPath(dir);
  std::unique_ptr<hnx::TImportList> list = MakeList(exporter, state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Each run starts from an empty folder: EasyNet appends to its files.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    // StartRun is called before every run, outside the timing.
    exporter.StartRun();
    state.ResumeTiming();
    WriteList(exporter, *list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  uintmax_t bytes = 0;
  // Counts only the files left by the last run, since the folder is emptied before each run.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) bytes += entry.file_size();
  state.counters["file_bytes"] = static_cast<double>(bytes);
  fs::remove_all(dir);
}

// Each format is run at 1,000 and at 100,000 wires, reported in milliseconds.
BENCHMARK_TEMPLATE(BM_Export, hnx::TKappa240)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, hnx::TExportEasyNetCC36)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, hnx::TExportMetznerAM1000)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

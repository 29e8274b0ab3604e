// Writing a large wire list as a Kappa job: the cost per wire of checking it
// (strip types, text distances) and writing its item, with the material files
// looked at once per material.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "exporters/export_kappa.h"

namespace {

std::string ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hnxbench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern + "/";
}

void BM_KappaJobWrite(benchmark::State& state) {
  const std::string dir = ScratchDir();
  const int64_t wires = state.range(0);
  hnx::TKappa240 exporter("BENCH", false);
  exporter.SetTargetPath(dir);
  exporter.CheckPositions = true;
  exporter.AllowSlit = true;
  auto list = exporter.CreateList();
  for (int64_t i = 0; i < wires; ++i) {
    std::unique_ptr<hnx::TImportWire> wire = list->NewWire(false, true);
    wire->SetAsString("MATERIALARTIKELNO", "FLRY " + std::to_string(i % 50));
    wire->SetAsString("WIRETYPE", "FLRY-B");
    wire->SetAsString("CROSSSECTION", "0.35");
    wire->CutLength = 100 + i % 3000;
    wire->SetFrontStrip(2, i % 70);
    wire->SetRearStrip(2, 6);
    wire->SetText(hnx::piSide1, "X" + std::to_string(i));
    wire->SetTextDistance(hnx::piSide1, 10);
    list->AddWire(std::move(wire));
  }
  for (auto _ : state) {
    for (const auto& wire : *list) wire->PrepareForExport();
    exporter.WriteListData(*list);
    for (const auto& wire : *list) exporter.WriteWireData(*wire);
    exporter.CloseList(*list);
  }
  state.SetItemsProcessed(state.iterations() * wires);
  state.counters["job_bytes"] =
      static_cast<double>(std::filesystem::file_size(dir + "job/BENCH.job"));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KappaJobWrite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

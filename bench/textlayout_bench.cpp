// Laying out the print texts of a large wire list: the cost per wire of
// looking up its font assignment, composing and placing its texts, with a
// settings database of many font assignments.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exporters/export_kappa.h"
#include "exporters/textlayout_kappa.h"
#include "settings/db_fontsettings.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"

namespace {

constexpr int kFontKeys = 500;

std::string ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hnxbench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern + "/";
}

void BM_KappaTextLayout(benchmark::State& state) {
  const std::string dir = ScratchDir();
  auto db = std::make_unique<hnx::TDBSQLiteConnection>();
  db->SetDirectory(dir);
  db->SetDatabaseName("bench.sqb");
  db->SetCreateIfMissing(true);
  db->SetConnected(true);
  hnx::PrepareTables(*db);
  hnx::UpgradeDatabaseStructure(*db);
  auto fonts = std::make_unique<hnx::TDBFontSettings>(*db);
  fonts->OpenModule(true);
  fonts->AutoApply = false;  // one save at the end instead of one per row
  for (int k = 0; k < kFontKeys; ++k) {
    hnx::TFieldFontSettings s;
    s.FontIndex = k % hnx::kFontCount;
    s.CharWidth = 150 + k % 200;
    fonts->WriteFontSettings(k == 0 ? "*" : "KEY " + std::to_string(k), s);
  }
  fonts->SaveChanges(true);

  hnx::TTextLayoutOptions options;
  options.SetPrintOptionDefaults();
  options.TextsPerEnd = 3;
  options.Side2CopiesSide1 = true;
  options.ContinuousFromSides = true;
  options.SepContinuous = "-%I-";
  hnx::TKappaDefaultTextlayout layout;
  layout.SetOptions(options);
  layout.SetEncoderStep(312);
  layout.SetFontAssignments(fonts.get());

  const int64_t count = state.range(0);
  std::vector<std::unique_ptr<hnx::TKappaSinglewire>> wires;
  wires.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    auto wire = std::make_unique<hnx::TKappaSinglewire>();
    wire->PositionNo = static_cast<int32_t>(i);
    wire->CutLength = 100 + i % 3000;
    // Every tenth wire without a key, every hundredth with one that has no assignment.
    if (i % 10 != 0) wire->SetPrtFontSets(i % 100 == 1 ? "NONE" : "key " + std::to_string(i % kFontKeys));
    wire->SetText(hnx::piSide1, "X" + std::to_string(i));
    wire->SetText(hnx::piSide2, "Y" + std::to_string(i));
    wires.push_back(std::move(wire));
  }
  for (auto _ : state) {
    for (const auto& wire : wires) benchmark::DoNotOptimize(layout.Execute(*wire));
  }
  state.SetItemsProcessed(state.iterations() * count);
  fonts.reset();
  db.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KappaTextLayout)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

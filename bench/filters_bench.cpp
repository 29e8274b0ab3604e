// Per-wire cost of the value substitution, the colour unification and the
// split filters on large lists; the time per item must not grow with the list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "filters/filt_colors.h"
#include "filters/filt_columnvalues.h"
#include "filters/split_filters.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

// A substitution list of n keys; every second value looked up is a key.
void BM_ColumnValues(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  TFiltColumnValues::TPairs pairs;
  for (int i = 0; i < n; ++i)
    pairs.emplace_back("key" + std::to_string(i), "V" + std::to_string(i));
  TFiltColumnValues filter(std::move(pairs));
  std::vector<std::string> values;
  for (int i = 0; i < 100000; ++i)
    values.push_back(i % 2 ? "KEY" + std::to_string(i % n) : "other" + std::to_string(i));
  for (auto _ : state) {
    for (const std::string& v : values) {
      std::string value = v;
      filter.Execute(value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ColumnValues)->Arg(10)->Arg(1000)->Arg(100000);

// Colour lists of n codes; colours of two tokens.
void BM_ColorTranslate(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  TColorTranslator::TPairs longNames;
  TColorTranslator::TPairs shortNames;
  for (int i = 0; i < n; ++i) {
    longNames.emplace_back("C" + std::to_string(i), "colour" + std::to_string(i));
    shortNames.emplace_back("S" + std::to_string(i), "colour" + std::to_string(i));
  }
  TColorTranslator translator;
  translator.SetLongNames(std::move(longNames));
  translator.SetShortNames(std::move(shortNames));
  std::vector<std::string> colors;
  for (int i = 0; i < 100000; ++i)
    colors.push_back("c" + std::to_string(i % n) + "-s" + std::to_string((i * 7) % n));
  for (auto _ : state)
    for (const std::string& c : colors) benchmark::DoNotOptimize(translator.Translate(c));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(colors.size()));
}
BENCHMARK(BM_ColorTranslate)->Arg(20)->Arg(2000);

// The write stage's loop over a work list of n wires, a new material every 10
// wires and a maximum of 7 wires per list.
void BM_SplitOnMaterialChangeAddName(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TImportList work;
    work.SetListName("JOB");
    for (int i = 0; i < n; ++i) {
      auto wire = std::make_unique<TImportWire>();
      wire->SetMaterialNumber("M" + std::to_string(i / 10));
      work.AddWire(std::move(wire));
    }
    state.ResumeTiming();

    TSplitOnMaterialChangeAddName filter;
    filter.SetMaximum(7);
    filter.StartSplit(&work);
    TImportList::TWires wires = work.ExtractAll();
    TImportList split;
    int lists = 0;
    for (size_t next = 0; next < wires.size();) {
      split.Clear();
      split.SetListName(filter.NextListName());
      while (next < wires.size() && filter.Execute(*wires[next], split) != 1)
        split.AddWire(std::move(wires[next++]));
      ++lists;
    }
    benchmark::DoNotOptimize(lists);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SplitOnMaterialChangeAddName)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hnx

BENCHMARK_MAIN();

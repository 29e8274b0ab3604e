// Per-wire cost of the value substitution, the colour unification, the split
// filters and the sort filters on large lists; the time per item must not grow
// with the list (beyond the log n of sorting).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "filters/filt_colors.h"
#include "filters/filt_columnvalues.h"
#include "filters/filt_wiresort.h"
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


// A work list of n wires in the order of a customer table: 60 materials, 40
// contacts per side (a tenth of the wires without one), one wire in five of a
// bundle, position numbers in table order. SourceRow keeps each wire's place,
// so a sorted list can be put back into table order between runs.
std::unique_ptr<TImportList> CustomerList(int n) {
  std::mt19937 random(4711);
  auto list = std::make_unique<TImportList>();
  for (int i = 0; i < n; ++i) {
    auto wire = std::make_unique<TImportWire>();
    const int material = static_cast<int>(random() % 60);
    wire->SetWireType(material % 3 == 0 ? "FLRY-A" : "FLRY-B");
    wire->CrossSection.SetValue(35 + 15 * (material % 10));
    wire->SetColor(std::string("sw rt bl gn ge ws").substr(3 * (material % 6), 2));
    wire->SetMaterialNumber("MAT-" + std::to_string(material));
    auto contact = [&](const char* prefix) {
      const auto k = random() % 44;
      return k < 4 ? std::string() : prefix + std::to_string(k);
    };
    wire->SetContactRight(contact("AMP "));
    wire->SetContactLeft(contact("KOSTAL "));
    wire->BuendelNr = random() % 5 == 0 ? static_cast<int32_t>(random() % 50 + 1) : 0;
    wire->PositionNo = i + 1;
    wire->CutLength = 100 + static_cast<double>(random() % 3000);
    wire->SourceRow = i;
    list->AddWire(std::move(wire));
  }
  return list;
}

void RestoreTableOrder(TImportList& list) {
  TImportList::TWires wires = list.ExtractAll();
  TImportList::TWires ordered(wires.size());
  for (auto& wire : wires) ordered[static_cast<size_t>(wire->SourceRow)] = std::move(wire);
  for (auto& wire : ordered) list.AddWire(std::move(wire));
}

// One sort filter over n wires in table order; the argument pairs are the
// number of wires and the sort kind (3 universal, 4 connector, 5 material number).
void BM_WireSort(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const auto kind = static_cast<int32_t>(state.range(1));
  auto list = CustomerList(n);
  for (auto _ : state) {
    state.PauseTiming();
    RestoreTableOrder(*list);
    state.ResumeTiming();
    SortWireList(*list, kind);
    benchmark::DoNotOptimize(list->Items(0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WireSort)
    ->Args({10000, wskUniversal})
    ->Args({100000, wskUniversal})
    ->Args({100000, wskMaterial})
    ->Args({100000, wskConnector})
    ->Args({100000, wskMaterialNo})
    ->Args({1000000, wskUniversal})
    ->Unit(benchmark::kMillisecond);

// The crimp optimisation: sort, the group pass with minimums of 5 wires and
// 3 crimps per side, and the second sort.
void BM_CrimpOptimize(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  auto list = CustomerList(n);
  TFilterCrimpOptimizeWires filter;
  filter.MinWiresPerGroup = 5;
  filter.MinCrimpsPerSide = 3;
  for (auto _ : state) {
    state.PauseTiming();
    // The pass takes crimps off: every run starts from the same wires.
    list = CustomerList(n);
    state.ResumeTiming();
    filter.Execute(*list);
    benchmark::DoNotOptimize(list->Items(0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CrimpOptimize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hnx

BENCHMARK_MAIN();

// Memory of a filled wire and the time to map a large customer table into wires.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/importplugin.h"
#include "model/importwrapper.h"
#include "model/mappings.h"

// Heap accounting for the memory figures: while counting is on, every block
// the process allocates adds its usable size and every block it frees takes it
// off again, so the counters hold what is still allocated.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> allocatedBytes{0};
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p && counting.load(std::memory_order_relaxed)) {
    allocations.fetch_sub(1, std::memory_order_relaxed);
    allocatedBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  }
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace hnx {
namespace {

// An in-memory table: rows of ten typical columns.
class TMemoryTable : public TImportPlugin {
 public:
  TMemoryTable(int rowCount) : TImportPlugin("memory") {
    ColumnNames = {"Article", "Pos",     "Type",    "CrossSec", "Colour",
                   "Length",  "ContactR", "ContactL", "Text1",   "Text2"};
    rows_.reserve(static_cast<size_t>(rowCount));
    for (int i = 0; i < rowCount; ++i) {
      rows_.push_back({"A" + std::to_string(100000 + i % 997), std::to_string(i + 1), "FLRY-B",
                       i % 2 ? "0,35" : "1,5", i % 3 ? "sw/rt" : "bl", std::to_string(200 + i % 800),
                       "K-" + std::to_string(926000 + i % 37), i % 5 ? "K-964273-1" : "",
                       "X" + std::to_string(i % 40) + ":" + std::to_string(i % 12),
                       "Y" + std::to_string(i % 30) + ":" + std::to_string(i % 9)});
    }
    HeaderRow = 0;
    DataRowCount = rowCount;
    TableNames = {"memory"};
    EnsureOpen();
  }
  std::string GetValue(int column) override {
    return rows_[static_cast<size_t>(CurrentRow - 1)][static_cast<size_t>(column)];
  }
  void SetActiveTable(const std::string&) override {}
  bool Open() override { return true; }
  std::string GetFormat() const override { return "memory"; }

 private:
  std::vector<std::vector<std::string>> rows_;
};

void AddMappings(TFieldMap& map, bool byCaption) {
  const char* targets[] = {"ARTICLENO",  "POSITIONNO",   "WIRETYPE",    "CROSSSECTION", "COLOR",
                           "CUTLENGTH", "CONTACTRIGHT", "CONTACTLEFT", "TEXTSIDE1",    "TEXTSIDE2"};
  TMemoryTable header(0);
  for (int i = 0; i < 10; ++i)
    map.AddMapping(header.ColumnNames[static_cast<size_t>(i)], targets[i], byCaption ? -1 : i);
}

// One wire filled from ten typical columns: the heap it holds, itself included.
void BM_FilledWireMemory(benchmark::State& state) {
  TMemoryTable table(1);
  TFieldMap map;
  AddMappings(map, false);
  map.PrepareConversion(table);
  TImportList list;
  {
    // First use builds the identifier table and the translations: not the wire's.
    auto warmUp = list.NewWire(false, true);
    table.First();
    map.MapRow(table, *warmUp, {});
  }
  long heapBytes = 0, heapBlocks = 0;
  for (auto _ : state) {
    table.First();
    allocations = 0;
    allocatedBytes = 0;
    // The wire's own heap: what is still allocated after it was created and filled.
    counting = true;
    auto wire = list.NewWire(false, true);
    map.MapRow(table, *wire, {});
    counting = false;
    heapBytes = allocatedBytes;
    heapBlocks = allocations;
    benchmark::DoNotOptimize(wire.get());
  }
  // The wire itself is one of the heap blocks: heap_bytes is its whole footprint.
  state.counters["sizeof"] = sizeof(TImportWire);
  state.counters["heap_bytes"] = static_cast<double>(heapBytes);
  state.counters["heap_blocks"] = static_cast<double>(heapBlocks);
}
BENCHMARK(BM_FilledWireMemory)->Iterations(1);

// Rows x 10 columns mapped into wires of a list, as the read stage does.
void MapTable(benchmark::State& state, bool byCaption, bool prepared) {
  const int rows = static_cast<int>(state.range(0));
  TMemoryTable table(rows);
  TFieldMap map;
  AddMappings(map, byCaption);
  for (auto _ : state) {
    auto list = std::make_unique<TImportList>();
    if (prepared) map.PrepareConversion(table);
    for (table.First(); !table.Eof(); table.Next()) {
      auto wire = list->NewWire(false, true);
      wire->SourceRow = table.CurrentRow;
      map.MapRow(table, *wire, {});
      list->AddWire(std::move(wire));
    }
    benchmark::DoNotOptimize(list->Count());
    state.PauseTiming();
    list.reset();  // freeing is not part of the mapping
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_MapRowsByIndex(benchmark::State& state) { MapTable(state, false, true); }
void BM_MapRowsByCaptionPrepared(benchmark::State& state) { MapTable(state, true, true); }
void BM_MapRowsByCaptionUnprepared(benchmark::State& state) { MapTable(state, true, false); }
BENCHMARK(BM_MapRowsByIndex)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapRowsByCaptionPrepared)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapRowsByCaptionUnprepared)->Arg(100000)->Unit(benchmark::kMillisecond);

// SetAsString by name against the resolved identifier.
void BM_SetAsStringByName(benchmark::State& state) {
  TImportWire wire;
  for (auto _ : state) {
    wire.SetAsString("REARSLITLENGTH5", "12,5");
    wire.SetAsString("contactleft", "K-964273-1");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
void BM_SetAsStringById(benchmark::State& state) {
  TImportWire wire;
  const TFieldId slit = wire.FieldIdOf("REARSLITLENGTH5");
  const TFieldId contact = wire.FieldIdOf("contactleft");
  for (auto _ : state) {
    wire.SetAsString(slit, "12,5");
    wire.SetAsString(contact, "K-964273-1");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SetAsStringByName);
BENCHMARK(BM_SetAsStringById);

}  // namespace
}  // namespace hnx

BENCHMARK_MAIN();

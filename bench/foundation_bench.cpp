// Per-cell and per-wire foundation calls: number reading of customer values,
// Format of machine values, checksums, and the parse of a character map.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/hnx_crc.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_stringutils.h"

namespace {

// The cells mix comma decimals, a point together with a comma, a leading minus, a point decimal
// and letters, so the timing averages over several reading paths rather than one.
const std::vector<std::string> kCells = {"12,5", "174.555,20", "1234", "-3,25", "0.35", "abc"};

void BM_HnxStrToFloat(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    // i++ % kCells.size() walks the cells in order and wraps: when i is 7 it reads index 7 % 6 =
    // 1, "174.555,20".
    benchmark::DoNotOptimize(hnx::HnxStrToFloat(kCells[i++ % kCells.size()]));
  }
}
BENCHMARK(BM_HnxStrToFloat);

void BM_NumberFromText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(hnx::NumberFromText("mm 8,01 mm"));
}
BENCHMARK(BM_NumberFromText);

void BM_FormatFloat(benchmark::State& state) {
  const hnx::TFormatArgs args{1234.5678, std::string("W-0001")};
  for (auto _ : state) benchmark::DoNotOptimize(hnx::Format("%.2f;%s", args));
}
BENCHMARK(BM_FormatFloat);

void BM_Crc32(benchmark::State& state) {
  // state.range(0) is the Arg given at registration, 1024 here, so each call checksums a 1024-byte
  // string of 'x'.
  const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(hnx::Crc32(bytes));
  // Reporting bytes lets the library print a throughput: 1,000,000 iterations of 1024 bytes count
  // as 1,024,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(1024);

void BM_ParseCharacterMap(benchmark::State& state) {
  std::string text = "[asciimap]\r\n";
  // The 256 "i=i" lines with CRLF are built once, outside the timed loop.
  for (int i = 0; i < 256; ++i) text += std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  for (auto _ : state) {
    // A fresh TIniFile is created in every iteration, so the parse of the text is timed each time
    // as well as the lookups.
    hnx::TIniFile ini("");
    ini.SetText(text);
    int sum = 0;
    // Every key i holds i, so when all lookups succeed the sum is 0 + 1 + ... + 255 = 32640;
    // keeping the sum alive stops the lookups being dropped.
    for (int i = 0; i < 256; ++i) sum += ini.ReadInteger("asciimap", std::to_string(i), 0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ParseCharacterMap);

}  // namespace

BENCHMARK_MAIN();

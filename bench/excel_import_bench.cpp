// Reading large workbooks through the Excel import plug-in: a wire list of
// 100,000 rows as .xlsx and the 65,535 rows an Excel 97 sheet can hold as
// .xls, each read whole (every cell of every row, as the conversion reads
// them). Counters: rows per second, and the peak memory the read adds to the
// process (Linux: the high-water mark is reset before each read).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHNX_BUILD_BENCH=ON -DHNX_BUILD_GUI=OFF
//   cmake --build build-bench --target excel_import_bench && build-bench/bench/excel_import_bench
// HNX_BENCH_WORKBOOK=<file> adds a run over a workbook of your own.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exporters/excel_biffwriter.h"
#include "foundation/hnx_fileutils.h"
#include "importers/import_excel.h"

namespace {

// These are columns A to O. Both generators leave columns 11 and 13 empty and fill column 10 only
// every third row, yet the read asks for all fifteen cells of each row.
constexpr int kColumns = 15;

// mkdtemp replaces the XXXXXX in place, through the string's writable buffer, and the process
// aborts if it fails. The trailing slash lets callers append a file name.
std::string ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hnxbench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern + "/";
}

// VmHWM or VmRSS of the process in kB.
long StatusKb(const char* key) {
  // rfind(key, 0) == 0 tests for a prefix. stol skips the spaces after the key and stops at " kB".
  // A missing key gives 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

// Returns true only if the write to clear_refs succeeded; when it did not, ReadWorkbook reports a
// peak of -1 kB.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear);
}

// The cells of wire i in the example's columns; texts in Windows-1252.
std::string Label(int i) { return "Leitung " + std::to_string(i) + " T\xFCr"; }
// There is one article per 50 wires: i = 0..49 give K100 and i = 50 gives K101. The xlsx
// shared-string table relies on the same grouping.
std::string Article(int i) { return "K" + std::to_string(100 + i / 50); }
// Forty materials, repeating every 40 wires.
std::string Material(int i) { return "FLRY-0,35-" + std::to_string(i % 40); }

// XML-escapes a Windows-1252 string for the UTF-8 package. & and < become entities, and each byte
// from 0x80 up becomes a numeric reference that uses the byte's value as its code point.
std::string Escape(const std::string& cp1252) {
  std::string out;
  for (const char c : cp1252) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (b >= 0x80) out += "&#" + std::to_string(b) + ";";  // Latin-1 part only here
    else out += c;
  }
  return out;
}

// A package as spreadsheet programs write it: shared strings for the texts,
// numbers with and without a format, an inline text and a formula with its
// result, 100,000 rows under a header.
void WriteXlsx(const std::string& path, int rows) {
  std::string strings, sheet;
  int unique = 0;
  // There is no deduplication: every call appends a new <si> entry and returns its index, counted
  // from 0.
  const auto shared = [&](const std::string& text) {
    strings += "<si><t>" + Escape(text) + "</t></si>";
    return unique++;
  };
  // The table is laid out in blocks. For 100,000 rows, materials take 0..39, articles 40..2040
  // (rows / 50 + 1 = 2001 entries) and the header 2041..2055. Each row's label is added after
  // those, from 2056 on, so uniqueCount ends at 102,056.
  const int materials = unique;
  for (int m = 0; m < 40; ++m) shared(Material(m));
  const int articles = unique;
  for (int a = 0; a < rows / 50 + 1; ++a) shared("K" + std::to_string(100 + a));
  const int header = unique;
  for (int c = 0; c < kColumns; ++c) shared("Spalte " + std::to_string(c));
  // About 600 bytes per row are reserved, so the sheet text is not reallocated as it grows.
  sheet.reserve(static_cast<size_t>(rows) * 600);
  sheet += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">";
  // 'A' + c only gives single-letter references, which is enough for 15 columns.
  for (int c = 0; c < kColumns; ++c)
    sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "1\" t=\"s\"><v>" +
             std::to_string(header + c) + "</v></c>";
  sheet += "</row>";
  for (int i = 0; i < rows; ++i) {
    // Data rows start at row 2, below the header in row 1.
    const std::string r = std::to_string(i + 2);
    const auto ref = [&](int c) { return std::string(1, static_cast<char>('A' + c)) + r; };
    sheet += "<row r=\"" + r + "\">";
    // Uses the same index formula as Article(i), so row i refers to its group's article.
    sheet += "<c r=\"" + ref(0) + "\" t=\"s\"><v>" + std::to_string(articles + i / 50) + "</v></c>";
    sheet += "<c r=\"" + ref(1) + "\"><v>" + std::to_string((i + 1) * 10) + "</v></c>";
    sheet += "<c r=\"" + ref(2) + "\" t=\"s\"><v>" + std::to_string(shared(Label(i))) + "</v></c>";
    sheet += "<c r=\"" + ref(3) + "\" t=\"s\"><v>" + std::to_string(materials + i % 40) + "</v></c>";
    sheet += "<c r=\"" + ref(4) + "\" t=\"inlineStr\"><is><t>FLRY-B</t></is></c>";
    sheet += "<c r=\"" + ref(5) + "\"><v>0.35</v></c>";
    sheet += "<c r=\"" + ref(6) + "\" t=\"inlineStr\"><is><t>sw</t></is></c>";
    // s="1" selects the second xf of styles.xml, the one with numFmtId 2; the other number cells
    // have no style.
    sheet += "<c r=\"" + ref(7) + "\" s=\"1\"><v>" + std::to_string(100 + i % 3000) + ".5</v></c>";
    sheet += "<c r=\"" + ref(8) + "\"><v>" + std::to_string(i % 70) + "</v></c>";
    sheet += "<c r=\"" + ref(9) + "\"><v>6</v></c>";
    // Column K is filled only every third row, and L and N never are, so the reader meets missing
    // cells inside a row.
    if (i % 3 == 0) sheet += "<c r=\"" + ref(10) + "\" t=\"inlineStr\"><is><t>AMP 925590</t></is></c>";
    sheet += "<c r=\"" + ref(12) + "\" t=\"inlineStr\"><is><t>X" + std::to_string(i % 9) + ":1</t></is></c>";
    // A formula with its cached result; the XLS version stores only the number 2.
    sheet += "<c r=\"" + ref(14) + "\"><f>1+1</f><v>2</v></c>";
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  // The root element is wrapped around the entries only now, when unique holds the final count.
  strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\""
            "http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"" +
            std::to_string(unique) + "\">" + strings + "</sst>";
  const std::string ns = "http://schemas.openxmlformats.org/";
  const std::string parts[][2] = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"" + ns + "package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"" + ns + "package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
       "officeDocument/2006/relationships\"><sheets><sheet name=\"Wires\" sheetId=\"1\" r:id=\"rId1\"/>"
       "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"" + ns + "package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + ns +
       "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" + ns + "officeDocument/2006/relationships/styles\" "
       "Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml",
       "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "spreadsheetml/2006/main\"><cellXfs>"
       "<xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", sheet},
  };
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) abort();
  for (const auto& part : parts) {
    // With freep 0, libzip neither copies nor frees the buffer, so parts must outlive zip_close.
    zip_source_t* source = zip_source_buffer(zip, part[1].data(), part[1].size(), 0);
    if (!source || zip_file_add(zip, part[0].c_str(), source, ZIP_FL_OVERWRITE) < 0) abort();
  }
  if (zip_close(zip) != 0) abort();  // the buffers are read here
}

// Writes the same cells as WriteXlsx through the BIFF8 writer, with the header in row 0 and wire i
// in row i + 1. So 65,535 wires plus the header fill 65,536 rows.
void WriteXls(const std::string& path, int rows) {
  hnx::TBiff8Workbook book("Wires");
  for (int c = 0; c < kColumns; ++c) book.SetText(static_cast<uint32_t>(c), 0, "Spalte " + std::to_string(c));
  for (int i = 0; i < rows; ++i) {
    const auto row = static_cast<uint32_t>(i + 1);
    book.SetText(0, row, Article(i));
    book.SetNumber(1, row, (i + 1) * 10);
    book.SetText(2, row, Label(i));
    book.SetText(3, row, Material(i));
    book.SetText(4, row, "FLRY-B");
    book.SetNumber(5, row, 0.35);
    book.SetText(6, row, "sw");
    book.SetNumber(7, row, 100 + i % 3000 + 0.5);
    book.SetNumber(8, row, i % 70);
    book.SetNumber(9, row, 6);
    if (i % 3 == 0) book.SetText(10, row, "AMP 925590");
    book.SetText(12, row, "X" + std::to_string(i % 9) + ":1");
    book.SetNumber(14, row, 2);
  }
  hnx::WriteFileAtomic(path, book.Save());
}

// Every iteration opens the file anew and reads every cell. bytes sums the value lengths so the
// reads are not optimised away, and peakKb keeps the last iteration's figure.
void ReadWorkbook(benchmark::State& state, const std::string& file, int rows) {
  size_t bytes = 0;
  long peakKb = 0;
  for (auto _ : state) {
    malloc_trim(0);  // what making the file freed is not counted as the read's
    const bool reset = ResetPeak();
    // The RSS before the read is later subtracted from the high-water mark, leaving what the read
    // added.
    const long before = StatusKb("VmRSS:");
    {
      hnx::TExcelImport excel(file);
      excel.SetActiveTable(excel.GetTableName(0));
      excel.SetHeaderRow(0);
      for (excel.First(); !excel.Eof(); excel.Next())
        for (int c = 0; c < kColumns; ++c) bytes += excel.GetValue(c).size();
      // The importer's count of data rows, header excluded, must match the rows the generator
      // wrote.
      if (excel.DataRowCount != rows) state.SkipWithError("wrong row count");
      // Measured while the importer still exists, before its destructor frees the workbook's
      // memory.
      peakKb = reset ? StatusKb("VmHWM:") - before : -1;
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * rows);
  // kIsRate divides the row total by the measured time, giving rows per second.
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * rows,
                                                    benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024;
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
}

// The file is written before ReadWorkbook's timed loop, so only reading is measured, over exactly
// three iterations.
void BM_ReadXlsx100k(benchmark::State& state) {
  const std::string dir = ScratchDir();
  const std::string file = dir + "wires.xlsx";
  WriteXlsx(file, 100000);
  ReadWorkbook(state, file, 100000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadXlsx100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadXls65535(benchmark::State& state) {
  const std::string dir = ScratchDir();
  const std::string file = dir + "wires.xls";
  WriteXls(file, 65535);
  ReadWorkbook(state, file, 65535);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadXls65535)->Unit(benchmark::kMillisecond)->Iterations(3);

// HNX_BENCH_WORKBOOK=<file> reads a workbook of your own as well (its first
// sheet, header in row 1), for example one saved by a spreadsheet program.
const bool kOwnWorkbook = [] {
  const char* file = std::getenv("HNX_BENCH_WORKBOOK");
  if (!file || !*file) return false;
  // The name is copied into the lambda as a std::string, so the benchmark no longer depends on the
  // pointer getenv returned.
  benchmark::RegisterBenchmark("BM_ReadOwnWorkbook", [file = std::string(file)](benchmark::State& state) {
    // A first open, outside the timed loop, learns the row count that ReadWorkbook then checks
    // each read against.
    int rows = 0;
    {
      hnx::TExcelImport excel(file);
      excel.SetActiveTable(excel.GetTableName(0));
      excel.SetHeaderRow(0);
      rows = excel.DataRowCount;
    }
    ReadWorkbook(state, file, rows);
  })->Unit(benchmark::kMillisecond)->Iterations(3);
  return true;
}();

}  // namespace

// Defines main, which runs every benchmark registered in this file, including the optional one.
BENCHMARK_MAIN();

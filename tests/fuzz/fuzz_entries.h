// Entry points of the fuzz targets: each takes one input of outside data and
// reads it the way the program does. Bad input must end in the reader's own
// error; a crash, a sanitizer report, a hang or a broken promise (a text the
// program writes that it cannot read back the same) is a finding. A broken
// promise aborts with a line on standard error, so libFuzzer keeps the input.
//
// The libFuzzer executables (tests/fuzz/targets) and the replay test of the
// ordinary suite call the same functions, so every input kept under
// tests/data/fuzz/<target>/ is read again by every test run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hnx::fuzz {

using TFuzzEntry = int (*)(const uint8_t* data, size_t size);

// CSV/ASCII import with the import character map. An input that begins with
// "[asciimap]" carries the map's INI text up to a line "[csv]"; the rest is
// the CSV file. The file is read as the preview does (no quote character, no
// header) and as a conversion does (quote character, a header row chosen by the
// input's length), every cell goes through the map into a wire field.
int FuzzCsvImport(const uint8_t* data, size_t size);

// An old settings file (XML data packet) read by each of the four migration
// modules; a file a module accepts is saved again in the new layout and must
// read back to the same rows.
int FuzzDataPacket(const uint8_t* data, size_t size);

// The INI dialect: every value read as text, integer, flag and number; the
// program's settings file (program setup) read, saved and read back the same;
// values written by the program read back as written.
int FuzzIniFile(const uint8_t* data, size_t size);

// Filter parameter texts. The first byte picks the filter class (every
// registered class and the ones the conversion creates itself), the rest is its
// parameter text. The text the filter gives back must read to the same text,
// and the filter then runs over a small Kappa job.
int FuzzFilterParams(const uint8_t* data, size_t size);

// Excel workbooks. An input that is a zip archive (xlsx) or a compound
// document (xls) is read as it is. Otherwise the xlsx target builds a package
// from parts written as lines "== <part name>" followed by the part's bytes,
// and the xls target puts the input as the Workbook stream into a compound
// document, so mutations reach the XML and the BIFF records instead of
// breaking the container.
int FuzzXlsx(const uint8_t* data, size_t size);
int FuzzXls(const uint8_t* data, size_t size);

// Machine files read as wire lists. The first byte picks the reader (its
// value modulo 3: the Alpha article file .idc, the WPCS article file .dds,
// the Kappa job .job), the rest is the file; every row and column is read.
int FuzzKomaxFiles(const uint8_t* data, size_t size);

struct TFuzzTarget {
  const char* Name;  // the target's name: fuzz_<Name>, corpus folders <Name>
  TFuzzEntry Entry;
};
const std::vector<TFuzzTarget>& FuzzTargets();

// Once per process before the first input: messages answered with their
// default instead of shown, the log off, a private temporary folder (removed at
// exit) as data directory.
void PrepareFuzzing();

// Seed preparation: the structured input of the xlsx target for a package
// (every part of the archive), and of the xls target for a compound document
// (its workbook stream). Raise std::runtime_error for files of another kind.
std::string XlsxPartsOfPackage(const std::string& path);
std::string XlsStreamOfWorkbook(const std::string& path);

}  // namespace hnx::fuzz

// Damaged workbooks of every kind: the readers refuse them with their own
// error or read what is there, and never crash, hang or throw anything else.
// FuzzOneExcel is the entry point a coverage-guided fuzzer can drive; the test
// drives it with truncated and byte-flipped copies of the fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "importers/import_excel.h"
#include "test_support.h"

namespace hnx {

// Reads one workbook's bytes whole: every sheet, every cell of its used
// range. Errors the readers promise (EExcelReadError, the silent abort of
// message 16702, std::runtime_error for the file) are the expected outcome of
// bad input; anything else escapes.
int FuzzOneExcel(const uint8_t* data, size_t size) {
  static test::TempDir dir;
  const std::string file = dir / "input";
  test::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  try {
    TExcelImport excel(file);
    for (const std::string& name : std::vector<std::string>(excel.TableNames)) {
      excel.SetActiveTable(name);
      for (int row = 0; row <= excel.LastRow() && row < 2000; ++row)
        for (int column = 0; column <= excel.LastColumn(); ++column) excel.GetCell(column, row);
    }
  } catch (const EExcelReadError&) {
  } catch (const SilentAbort&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}

namespace {

TEST(ExcelFuzz, DamagedCopiesOfRealWorkbooksAreRefusedOrRead) {
  ErrorSystem().OnDisplay = [](const std::string&, THnxMessageLevel) { return mrOk; };
  std::mt19937 random(22);
  for (const char* fixture : {"wires.xlsx", "wires.xls", "wires95.xls"}) {
    SCOPED_TRACE(fixture);
    const std::string original = test::ReadFile(test::DataPath(std::string("excel/") + fixture));
    const auto run = [](const std::string& bytes) {
      EXPECT_NO_THROW(FuzzOneExcel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    };
    for (size_t cut = 0; cut < original.size(); cut += original.size() / 40 + 1) run(original.substr(0, cut));
    for (int i = 0; i < 150; ++i) {
      std::string bytes = original;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] = static_cast<char>(random());
      run(bytes);
    }
  }
  ErrorSystem().OnDisplay = nullptr;
}

}  // namespace
}  // namespace hnx

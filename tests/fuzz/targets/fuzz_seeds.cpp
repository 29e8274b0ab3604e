// Turns workbook fixtures into seeds of the structured Excel targets:
//   fuzz_seeds xlsx|xls <output folder> <workbook>...
// Each workbook of the kind gives one seed file of the same name; files of
// another kind are skipped with a note.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_entries.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s xlsx|xls <output folder> <workbook>...\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  int written = 0;
  for (int i = 3; i < argc; ++i) {
    try {
      const std::string seed = kind == "xlsx" ? hnx::fuzz::XlsxPartsOfPackage(argv[i])
                                              : hnx::fuzz::XlsStreamOfWorkbook(argv[i]);
      std::ofstream file(out / (std::filesystem::path(argv[i]).filename().string() + ".seed"),
                         std::ios::binary | std::ios::trunc);
      file << seed;
      ++written;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skipped: %s\n", e.what());
    }
  }
  std::printf("%d %s seeds in %s\n", written, kind.c_str(), out.c_str());
  return 0;
}

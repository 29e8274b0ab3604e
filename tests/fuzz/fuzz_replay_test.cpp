// Every input the fuzzers ever kept (tests/data/fuzz/<target>/: seeds and
// the inputs of faults found and fixed) and the project's own fixtures of each
// format, read again through the fuzz entry points. A fault that comes back
// crashes, trips the sanitizers of the sanitizer build, or aborts on a broken
// promise with the reason on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "test_support.h"

namespace hnx::fuzz {
namespace {

namespace fs = std::filesystem;

// Fixtures of the project that are inputs of a target as they are.
std::vector<std::string> FixturesOf(const std::string& target) {
  struct TSource {
    const char* target;
    const char* folder;
    const char* extension;
  };
  static const TSource kSources[] = {
      {"csv", "csv", ".csv"},           {"csv", "excel", ".csv"},
      {"datapacket", "migration", ".xml"}, {"xlsx", "excel", ".xlsx"},
      {"xls", "excel", ".xls"},
  };
  std::vector<std::string> files;
  for (const TSource& s : kSources) {
    if (target != s.target) continue;
    for (const auto& entry : fs::directory_iterator(test::DataPath(s.folder)))
      if (entry.path().extension() == s.extension) files.push_back(entry.path().string());
  }
  return files;
}

std::vector<std::string> KeptInputsOf(const std::string& target) {
  std::vector<std::string> files;
  const fs::path folder = test::DataPath("fuzz/" + target);
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  return files;
}

class FuzzReplay : public testing::TestWithParam<TFuzzTarget> {};

TEST_P(FuzzReplay, KeptInputsAndFixturesAreReadWithoutFault) {
  PrepareFuzzing();
  std::vector<std::string> files = KeptInputsOf(GetParam().Name);
  const std::vector<std::string> fixtures = FixturesOf(GetParam().Name);
  files.insert(files.end(), fixtures.begin(), fixtures.end());
  ASSERT_FALSE(files.empty()) << "no inputs for " << GetParam().Name;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = test::ReadFile(file);
    EXPECT_EQ(GetParam().Entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(FuzzTargets()),
                         [](const testing::TestParamInfo<TFuzzTarget>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace hnx::fuzz

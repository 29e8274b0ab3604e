#include "foundation/hnx_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace hnx {
namespace {

// The flags of the mappings that hold the address (from /proc/self/smaps).
std::string VmFlagsOf(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(' ') < 40 &&
        line.find('-') < line.find(' ')) {
      inside = begin <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// In a process of its own (a death test run afresh), so that this process's
// allocator stays as it was: after the reservation, small blocks allocated
// well inside the reserved range lie in a mapping advised for huge pages, and
// a block of some megabytes comes from that heap as well.
void ReserveAndAllocate() {
  if (!ReserveHugePageHeap(size_t{64} << 20)) _exit(10);
  std::vector<void*> blocks;
  for (int i = 0; i < 200000; ++i) blocks.push_back(std::malloc(48));  // ~10 MB
  if (VmFlagsOf(blocks.back()).find(" hg") == std::string::npos) _exit(11);
  void* large = std::malloc(size_t{6} << 20);
  if (VmFlagsOf(large).find(" hg") == std::string::npos) _exit(12);
  _exit(0);
}

TEST(ReserveHugePageHeap, LaterBlocksLieInAnAdvisedHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not grow a brk heap";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit codes: 10 not reserved, 11 small blocks outside, 12 a large block outside.
  EXPECT_EXIT(ReserveAndAllocate(), testing::ExitedWithCode(0), "");
}

TEST(ReserveHugePageHeap, TooSmallARangeIsNotReserved) {
  EXPECT_FALSE(ReserveHugePageHeap(size_t{1} << 20));
}

}  // namespace
}  // namespace hnx

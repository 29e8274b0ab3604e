#include "foundation/hnx_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace hnx {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

bool ReserveHugePageHeap(std::size_t bytes) {
#if defined(__GLIBC__)
  if (bytes < 2 * kHugePage) return false;
  // Blocks up to the largest threshold glibc takes (a list's file read whole,
  // a job file's text) come from the advised heap too instead of mappings
  // of their own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Keep the grown top: a trim would hand the advised range back, and the
  // heap's next growth would be a new mapping without the advice.
  if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes * 2, INT_MAX))) == 0)
    return false;
  const auto* before = static_cast<const char*>(sbrk(0));
  // A request just beyond the free top makes malloc grow the heap by the
  // request plus the pad; below the mmap threshold it comes from brk.
  if (mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, INT_MAX))) == 0) return false;
  const std::size_t top = mallinfo2().keepcost;
  void* probe = top < (std::size_t{1} << 20) ? std::malloc(top + 64) : nullptr;
  std::free(probe);
  mallopt(M_TOP_PAD, 128 * 1024);  // glibc's default for every later growth
  const auto* after = static_cast<const char*>(sbrk(0));
  if (probe == nullptr || after == reinterpret_cast<const char*>(-1) || after <= before ||
      static_cast<std::size_t>(after - before) < bytes)
    return false;
  const std::uintptr_t begin =
      (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after) & ~(kHugePage - 1);
  if (end <= begin) return false;
  return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace hnx

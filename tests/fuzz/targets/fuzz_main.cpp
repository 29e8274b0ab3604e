// The libFuzzer entry of one target; HNX_FUZZ_ENTRY names its function.
#include <cstddef>
#include <cstdint>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hnx::fuzz::PrepareFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return HNX_FUZZ_ENTRY(data, size);
}

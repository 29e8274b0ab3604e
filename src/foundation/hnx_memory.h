#pragma once

#include <cstddef>

namespace hnx {

// Lets the main heap's next `bytes` be backed by transparent huge pages where
// the kernel gives them only on request (the usual "madvise" setting).
//
// A conversion keeps every wire of its list in memory before it writes any,
// and most of their small texts come from the heap: with 4 KB pages each one
// of them costs a page fault, which on a virtual machine is many times the
// cost of clearing the page. The heap is grown by `bytes` at once (address
// space only; memory is used as it is touched) and that range is advised for
// huge pages; blocks up to 32 MB are taken from the heap from then on, and the
// heap is no longer trimmed, so the range stays.
// Meant for a process that converts and ends, such as the command line.
//
// Answers whether the range was advised: false where the allocator does not
// grow its heap with brk (a sanitizer's allocator, say) or the kernel refuses.
bool ReserveHugePageHeap(std::size_t bytes);

}  // namespace hnx

// Memory for the many small objects of a wire list: wires and their print
// entries. A list of a million wires makes millions of them at once and frees
// them together; carving them from large blocks (which the kernel may back
// with huge pages) spares the general allocator and most page faults.
#pragma once

#include <cstddef>

namespace hnx {

// Throws std::bad_alloc. Sizes above kWirePoolMaxSize go to ::operator new.
void* WirePoolAllocate(std::size_t size);
// size: the one given to WirePoolAllocate.
void WirePoolFree(void* p, std::size_t size) noexcept;
inline constexpr std::size_t kWirePoolMaxSize = 2048;

// Blocks held by the pool, for tests; 0 in builds that check memory
// (sanitizers), where every object comes from ::operator new.
std::size_t WirePoolBlocks();

}  // namespace hnx

// In a class: its objects (and those of derived classes: the sized delete of
// a virtual destructor gets the real size) come from the pool.
#define HNX_WIRE_POOL_ALLOCATED                                                          \
  static void* operator new(std::size_t size) { return ::hnx::WirePoolAllocate(size); } \
  static void operator delete(void* p, std::size_t size) noexcept {                    \
    ::hnx::WirePoolFree(p, size);                                                       \
  }

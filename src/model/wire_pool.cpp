#include "model/wire_pool.h"

#include <pthread.h>
#include <sys/mman.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace hnx {

#if defined(__SANITIZE_ADDRESS__)
#define HNX_WIRE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HNX_WIRE_POOL_OFF 1
#endif
#endif

#ifdef HNX_WIRE_POOL_OFF

// The sanitizer sees every object on its own.
void* WirePoolAllocate(std::size_t size) { return ::operator new(size); }
void WirePoolFree(void* p, std::size_t) noexcept { ::operator delete(p); }
std::size_t WirePoolBlocks() { return 0; }

#else

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kWirePoolMaxSize / kGrain;
constexpr std::size_t kBlockSize = std::size_t{2} << 20;  // one huge page

struct TFreeSlot {
  TFreeSlot* next;
};

// A new block's memory is cleared by the kernel at its first touch, which for
// a list of many wires is a large part of reading it. A thread of its own
// maps and touches the next blocks ahead, on another core where there is one.
// The pool never waits for it: without a spare block it maps one itself.
char* MapBlock(bool populate) {
  // Twice the size, to cut out a block aligned to the huge-page size.
  void* raw =
      ::mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kBlockSize - 1) & ~(kBlockSize - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + kBlockSize;
  if (start + 2 * kBlockSize > tail)
    ::munmap(reinterpret_cast<void*>(tail), start + 2 * kBlockSize - tail);
  char* block = reinterpret_cast<char*>(aligned);
  ::madvise(block, kBlockSize, MADV_HUGEPAGE);  // a hint; refused is fine
#ifdef MADV_POPULATE_WRITE
  if (populate) ::madvise(block, kBlockSize, MADV_POPULATE_WRITE);  // older kernels: touched later
#else
  (void)populate;
#endif
  return block;
}

class TSpareBlocks {
 public:
  static constexpr std::size_t kAhead = 2;

  TSpareBlocks() {
    // A child of fork has no filler thread: it starts its own when needed, and
    // the lock is never inherited held.
    pthread_atfork([] { Spares().lock_.lock(); }, [] { Spares().lock_.unlock(); },
                   [] {
                     TSpareBlocks& spares = Spares();
                     new (&spares.lock_) std::mutex();
                     new (&spares.wake_) std::condition_variable();
                     spares.running_ = false;
                   });
  }

  static TSpareBlocks& Spares() {
    static TSpareBlocks* spares = new TSpareBlocks();  // never destroyed, as the pool
    return *spares;
  }

  // A populated block, or null when none is ready; asks for the next ones.
  char* Take() noexcept {
    char* block = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!ready_.empty()) {
        block = ready_.back();
        ready_.pop_back();
      }
      if (!running_) Start();
    }
    wake_.notify_one();
    return block;
  }

 private:
  void Start() noexcept {
    try {
      std::thread([this] { Fill(); }).detach();
      running_ = true;
    } catch (const std::system_error&) {
      // No thread to spare: every block is mapped when needed.
    }
  }

  void Fill() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return ready_.size() < kAhead; });
      guard.unlock();
      char* block = MapBlock(true);
      guard.lock();
      if (!block) {
        running_ = false;  // out of memory: the pool's own mapping reports it
        return;
      }
      ready_.push_back(block);
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<char*> ready_;
  bool running_ = false;
};

class TWirePool {
 public:
  void* Allocate(std::size_t size) {
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    const std::size_t rounded = cls * kGrain;
    std::lock_guard<std::mutex> guard(lock_);
    void* p;
    if (TFreeSlot* slot = free_[cls - 1]) {
      free_[cls - 1] = slot->next;
      p = slot;
    } else {
      if (static_cast<std::size_t>(end_ - next_) < rounded) NewBlock();
      p = next_;
      next_ += rounded;
    }
    ++live_;
    return p;
  }

  void Free(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    std::lock_guard<std::mutex> guard(lock_);
    auto* slot = static_cast<TFreeSlot*>(p);
    slot->next = free_[cls - 1];
    free_[cls - 1] = slot;
    // A list's objects go together: then its memory goes back to the system,
    // all but one block, which the next list starts in.
    if (--live_ == 0) Reset();
  }

  std::size_t Blocks() {
    std::lock_guard<std::mutex> guard(lock_);
    return blocks_.size();
  }

 private:
  void NewBlock() {
    // The first block of a run is mapped at once; from the second on a list
    // is growing and the blocks after it are prepared ahead.
    char* block = blocks_.empty() ? nullptr : TSpareBlocks::Spares().Take();
    if (!block) block = MapBlock(false);
    if (!block) throw std::bad_alloc();
    try {
      blocks_.push_back(block);
    } catch (...) {
      ::munmap(block, kBlockSize);
      throw;
    }
    next_ = block;
    end_ = block + kBlockSize;
  }

  void Reset() noexcept {
    for (std::size_t i = 1; i < blocks_.size(); ++i) ::munmap(blocks_[i], kBlockSize);
    if (!blocks_.empty()) blocks_.resize(1);
    for (TFreeSlot*& head : free_) head = nullptr;
    next_ = blocks_.empty() ? nullptr : blocks_[0];
    end_ = blocks_.empty() ? nullptr : blocks_[0] + kBlockSize;
  }

  std::mutex lock_;
  TFreeSlot* free_[kClasses] = {};
  std::vector<char*> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t live_ = 0;
};

// Never destroyed: objects may be freed by other static destructors.
TWirePool& Pool() {
  static TWirePool* pool = new TWirePool();
  return *pool;
}

}  // namespace

void* WirePoolAllocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kWirePoolMaxSize) return ::operator new(size);
  return Pool().Allocate(size);
}

void WirePoolFree(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (size > kWirePoolMaxSize)
    ::operator delete(p);
  else
    Pool().Free(p, size);
}

std::size_t WirePoolBlocks() { return Pool().Blocks(); }

#endif

}  // namespace hnx

#include "model/wire_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "exporters/export_kappa.h"
#include "model/importwrapper.h"

namespace hnx {
namespace {

struct TBlock {
  unsigned char* p;
  std::size_t size;
  unsigned char mark;
};

TBlock Fill(std::size_t size, unsigned char mark) {
  auto* p = static_cast<unsigned char*>(WirePoolAllocate(size));
  std::memset(p, mark, size);
  return {p, size, mark};
}

bool Intact(const TBlock& b) {
  for (std::size_t i = 0; i < b.size; ++i)
    if (b.p[i] != b.mark) return false;
  return true;
}

// Objects of every size keep their bytes while others come and go, and the
// memory of freed ones is used again.
TEST(WirePool, ObjectsOfMixedSizesNeverOverlap) {
  const std::size_t sizes[] = {1, 15, 16, 17, 96, 512, 648, 2047, kWirePoolMaxSize,
                               kWirePoolMaxSize + 1, 100000};
  std::vector<TBlock> blocks;
  for (int i = 0; i < 30000; ++i)
    blocks.push_back(Fill(sizes[i % std::size(sizes)], static_cast<unsigned char>(i)));
  for (std::size_t i = 0; i < blocks.size(); i += 2) WirePoolFree(blocks[i].p, blocks[i].size);
  for (std::size_t i = 0; i < blocks.size(); i += 2)
    blocks[i] = Fill(blocks[i].size, static_cast<unsigned char>(blocks[i].mark ^ 0xFF));
  for (const TBlock& b : blocks) ASSERT_TRUE(Intact(b)) << "size " << b.size;
  for (const TBlock& b : blocks) WirePoolFree(b.p, b.size);
}

TEST(WirePool, ThreadsShareItSafely) {
  std::vector<std::thread> threads;
  std::vector<int> broken(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &broken] {
      std::vector<TBlock> mine;
      for (int i = 0; i < 20000; ++i) {
        mine.push_back(Fill(16 + (i % 40) * 16, static_cast<unsigned char>(t * 50 + i % 50)));
        if (i % 3 == 0) {
          broken[t] += !Intact(mine.front());
          WirePoolFree(mine.front().p, mine.front().size);
          mine.erase(mine.begin());
        }
      }
      for (const TBlock& b : mine) {
        broken[t] += !Intact(b);
        WirePoolFree(b.p, b.size);
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(broken, std::vector<int>(4, 0));
}

// A wire deleted through its base class goes back under its own size, so the
// next wire of the same class takes its place.
TEST(WirePool, WireDeletedThroughItsBaseIsReusedAtItsOwnSize) {
  const auto keep = std::make_unique<TRecWirePrinting>();  // the pool stays in use
  if (WirePoolBlocks() == 0) GTEST_SKIP() << "this build checks memory: no pool";
  std::unique_ptr<TImportWire> wire = std::make_unique<TKappaSinglewire>();
  const void* place = wire.get();
  wire.reset();
  const auto plain = std::make_unique<TImportWire>();
  EXPECT_NE(static_cast<const void*>(plain.get()), place) << "a smaller wire took a Kappa wire's slot";
  const auto again = std::make_unique<TKappaSinglewire>();
  EXPECT_EQ(static_cast<const void*>(again.get()), place);
}

// Once every object of a list is gone, all blocks but one go back to the system.
TEST(WirePool, MemoryGoesBackWhenTheLastObjectIsFreed) {
  std::vector<std::unique_ptr<TKappaSinglewire>> wires;
  for (int i = 0; i < 20000; ++i) wires.push_back(std::make_unique<TKappaSinglewire>());
  if (WirePoolBlocks() == 0) GTEST_SKIP() << "this build checks memory: no pool";
  EXPECT_GT(WirePoolBlocks(), 4u);
  wires.clear();
  EXPECT_EQ(WirePoolBlocks(), 1u);
}

// Blocks prepared ahead by the pool's own thread: a list that grows across
// many blocks keeps every object's bytes, and so does one in a child of fork,
// which has no such thread and must neither wait for one nor inherit its lock
// held. The fork happens while the parent's thread is busy preparing blocks.
TEST(WirePool, BlocksPreparedAheadServeParentAndForkedChild) {
  auto growList = [](unsigned char seed) {
    std::vector<TBlock> list;
    for (int i = 0; i < 40000; ++i) list.push_back(Fill(96 + (i % 4) * 176, static_cast<unsigned char>(seed + i)));
    bool intact = true;
    for (const TBlock& b : list) intact = intact && Intact(b);
    for (const TBlock& b : list) WirePoolFree(b.p, b.size);
    return intact;
  };
  for (int round = 0; round < 5; ++round) {
    std::vector<TBlock> growing;
    for (int i = 0; i < 5000; ++i) growing.push_back(Fill(640, 7));  // the thread refills now
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(growList(3) ? 0 : 1);
    EXPECT_TRUE(growList(5));
    for (const TBlock& b : growing) WirePoolFree(b.p, b.size);
    int status = 0;
    // A child stuck on the pool's lock would never end: give it ten seconds.
    for (int waited = 0; waited < 1000 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(10000);
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the child of fork hung in the pool";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a block's bytes changed in the child";
  }
}

}  // namespace
}  // namespace hnx

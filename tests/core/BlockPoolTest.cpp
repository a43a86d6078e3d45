// The block pool: blocks of each size cut side by side from aligned slabs,
// freed blocks used again, empty slabs kept or given back, batches, heap
// blocks above the largest size, and blocks taken and freed on many threads
// at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "core/BlockCache.h"
#include "core/BlockPool.h"

namespace {

std::uintptr_t Address(const void* Block) { return reinterpret_cast<std::uintptr_t>(Block); }
std::uintptr_t SlabOf(const void* Block) { return Address(Block) & ~(TBlockPool::SlabBytes - 1); }

// Whether the mapping holding Block was offered for huge pages (the "hg"
// advice flag of /proc/self/smaps).
bool OfferedHugePages(const void* Block) {
  std::FILE* f = std::fopen("/proc/self/smaps", "r");
  if (!f) return false;
  char line[512];
  bool inside = false, offered = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long from = 0, to = 0;
    // A mapping's first line: its address range (no other line begins
    // with two numbers joined by a dash).
    if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2) {
      inside = Address(Block) >= from && Address(Block) < to;
      continue;
    }
    if (inside && std::strncmp(line, "VmFlags:", 8) == 0) offered = std::strstr(line, " hg") != nullptr;
  }
  std::fclose(f);
  return offered;
}

}  // namespace

TEST(BlockPool, BlocksOfEachSizeSideBySideThenUsedAgain) {
  struct TCase {
    std::size_t Bytes, Stride;
  };
  // Sizes round up to 8 bytes.
  const TCase cases[] = {{1, 8}, {8, 8}, {13, 16}, {256, 256}, {330, 336}, {TBlockPool::MaxBlockBytes, 512}};
  for (const TCase& c : cases) {
    TBlockPool pool(std::chrono::milliseconds(0));
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) {
      void* block = pool.Allocate(c.Bytes);
      ASSERT_EQ(Address(block) % 8, 0u) << c.Bytes;
      std::memset(block, 0xA5, c.Bytes);
      if (!blocks.empty()) {
        EXPECT_EQ(Address(block), Address(blocks.back()) + c.Stride) << c.Bytes;
        EXPECT_EQ(SlabOf(block), SlabOf(blocks.front())) << c.Bytes;
      }
      blocks.push_back(block);
    }
    EXPECT_EQ(pool.LiveBlocks(), 100u);
    EXPECT_EQ(pool.Slabs(), 1u);
    // The last freed is the next given.
    pool.Free(blocks[40], c.Bytes);
    pool.Free(blocks[7], c.Bytes);
    EXPECT_EQ(pool.Allocate(c.Bytes), blocks[7]) << c.Bytes;
    EXPECT_EQ(pool.Allocate(c.Bytes), blocks[40]) << c.Bytes;
    for (void* block : blocks) pool.Free(block, c.Bytes);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_EQ(pool.Slabs(), 0u) << c.Bytes;
    EXPECT_EQ(pool.EmptySlabs(), 0u) << c.Bytes;
  }
}

TEST(BlockPool, SlabsFillUpAndEmptyOnesAreKeptForTheNextObjects) {
  TBlockPool pool(std::chrono::hours(1));
  constexpr std::size_t bytes = 4096 / 8;
  const std::size_t perSlab = (TBlockPool::SlabBytes - 64) / bytes;
  std::vector<void*> blocks(3 * perSlab + 1);
  pool.AllocateBatch(bytes, blocks);
  std::set<std::uintptr_t> slabs;
  for (void* block : blocks) slabs.insert(SlabOf(block));
  EXPECT_EQ(slabs.size(), 4u);
  EXPECT_EQ(pool.Slabs(), 4u);
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  // A slab keeps its memory while one of its blocks is out.
  for (std::size_t i = 1; i < perSlab; ++i) pool.Free(blocks[i], bytes);
  EXPECT_EQ(pool.Slabs(), 4u);
  pool.Free(blocks[0], bytes);
  EXPECT_EQ(pool.Slabs(), 3u);
  EXPECT_EQ(pool.EmptySlabs(), 1u);
  // Another size takes the empty slab before the system is asked.
  void* other = pool.Allocate(24);
  EXPECT_EQ(SlabOf(other), SlabOf(blocks[0]));
  EXPECT_EQ(pool.EmptySlabs(), 0u);
  pool.Free(other, 24);
  for (std::size_t i = perSlab; i < blocks.size(); ++i) pool.Free(blocks[i], bytes);
  EXPECT_EQ(pool.Slabs(), 0u);
  EXPECT_EQ(pool.EmptySlabs(), 4u);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  pool.ReleaseEmpty();
  EXPECT_EQ(pool.EmptySlabs(), 0u);
}

// Up to 32 empty slabs (the pool's resident reserve) are kept as they are
// however long they wait, and taken first (the next objects find them paged
// in); those past the reserve go once KeepEmpty has passed.
TEST(BlockPool, AResidentReserveOfEmptySlabsOutlastsTheWait) {
  constexpr std::size_t reserve = 32;
  TBlockPool pool(std::chrono::milliseconds(1));
  constexpr std::size_t bytes = TBlockPool::MaxBlockBytes;
  const std::size_t perSlab = (TBlockPool::SlabBytes - 64) / bytes;
  const std::size_t slabs = reserve + 3;
  std::vector<void*> blocks(slabs * perSlab);
  pool.AllocateBatch(bytes, blocks);
  for (void* block : blocks) pool.Free(block, bytes);
  EXPECT_EQ(pool.Slabs(), 0u);
  // The reserve at least (a slab past it may age out while the others are
  // freed, on a slow machine).
  EXPECT_GE(pool.EmptySlabs(), reserve);
  EXPECT_LE(pool.EmptySlabs(), slabs);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Taking a slab ages the others: the three past the reserve go.
  void* block = pool.Allocate(64);
  EXPECT_EQ(pool.EmptySlabs(), reserve - 1);
  pool.Free(block, 64);
  EXPECT_EQ(pool.EmptySlabs(), reserve);
  pool.ReleaseEmpty();
  EXPECT_EQ(pool.EmptySlabs(), 0u);
}

// A large pool offers its slabs for huge pages, but only those of a size
// that fills more than one slab: the first slab of a size (a handful of a
// kind's objects beside a survey's terrain) would otherwise hold a whole
// 2 MiB page resident.
TEST(BlockPool, HugePagesOnlyForTheSizesThatFillASlab) {
  if (std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r"))
    std::fclose(f);
  else
    GTEST_SKIP() << "the system has no transparent huge pages";
  TBlockPool pool(std::chrono::milliseconds(0));
  constexpr std::size_t large = 512, small = 40;
  const std::size_t perSlab = TBlockPool::SlabBytes / large - 1;
  // Ten slabs of one size: the pool is large from the ninth on.
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < 10 * perSlab; ++i) blocks.push_back(pool.Allocate(large));
  ASSERT_GE(pool.Slabs(), 10u);
  EXPECT_FALSE(OfferedHugePages(blocks.front())) << "a small pool's slab";
  EXPECT_TRUE(OfferedHugePages(blocks.back())) << "a large pool's slab of a size past its first";
  // Another size in the large pool: its first slab is not offered, its
  // second is.
  std::vector<void*> others;
  others.push_back(pool.Allocate(small));
  EXPECT_FALSE(OfferedHugePages(others.front())) << "the first slab of a size";
  while (SlabOf(others.back()) == SlabOf(others.front())) others.push_back(pool.Allocate(small));
  EXPECT_TRUE(OfferedHugePages(others.back())) << "its second slab";
  for (void* block : blocks) pool.Free(block, large);
  for (void* block : others) pool.Free(block, small);
  EXPECT_EQ(pool.Slabs(), 0u);
}

TEST(BlockPool, BlocksAboveTheLargestSizeComeFromTheHeap) {
  TBlockPool pool;
  void* block = pool.Allocate(TBlockPool::MaxBlockBytes + 1);
  std::memset(block, 1, TBlockPool::MaxBlockBytes + 1);
  std::vector<void*> batch(3);
  pool.AllocateBatch(4000, batch);
  EXPECT_EQ(pool.Slabs(), 0u);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  pool.Free(block, TBlockPool::MaxBlockBytes + 1);
  for (void* b : batch) pool.Free(b, 4000);
  pool.Free(nullptr, 16);
}

TEST(BlockPool, ManyThreadsTakeAndFreeAtOnce) {
  TBlockPool pool(std::chrono::milliseconds(0));
  constexpr int threads = 6, rounds = 40;
  std::vector<std::thread> workers;
  std::vector<std::vector<void*>> kept(threads);
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&pool, &kept, t] {
      const std::size_t bytes = 16 + 8 * static_cast<std::size_t>(t % 3);
      for (int r = 0; r < rounds; ++r) {
        std::vector<void*> batch(500);
        pool.AllocateBatch(bytes, batch);
        for (void* block : batch) std::memset(block, t, bytes);
        // Half go back at once, one by one; the other half is freed by
        // another thread below.
        for (std::size_t i = 0; i < batch.size(); i += 2) pool.Free(batch[i], bytes);
        for (std::size_t i = 1; i < batch.size(); i += 2) kept[t].push_back(batch[i]);
        void* single = pool.Allocate(bytes);
        pool.Free(single, bytes);
      }
    });
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(pool.LiveBlocks(), static_cast<std::size_t>(threads * rounds * 250));
  workers.clear();
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&pool, &kept, t] {
      const int other = (t + 1) % threads;
      const std::size_t bytes = 16 + 8 * static_cast<std::size_t>(other % 3);
      for (void* block : kept[other]) {
        // Each block still holds what its thread wrote.
        ASSERT_EQ(*static_cast<unsigned char*>(block), static_cast<unsigned char>(other));
        pool.Free(block, bytes);
      }
    });
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_EQ(pool.Slabs(), 0u);
}

// A thread's cache: blocks it frees serve its next blocks of the same size
// class without going back to the pool, stay counted as given out until
// the last cache on the thread ends, and may be freed by another thread.
TEST(BlockCache, FreedBlocksServeTheThreadUntilTheLastCacheEnds) {
  TBlockPool pool(std::chrono::milliseconds(0));
  constexpr std::size_t bytes = 40;
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(pool.Allocate(bytes));
  {
    const TBlockCache cache(pool);
    for (int i = 0; i < 5; ++i) pool.Free(blocks[static_cast<std::size_t>(i)], bytes);
    EXPECT_EQ(pool.LiveBlocks(), 10u) << "kept by the thread";
    {
      const TBlockCache inner(pool);
      // The last freed first, for any size of the class (33 to 40 bytes).
      EXPECT_EQ(pool.Allocate(33), blocks[4]);
      pool.Free(blocks[4], 33);
    }
    EXPECT_EQ(pool.LiveBlocks(), 10u) << "an inner cache leaves the blocks to the outer one";
    // Another thread neither takes nor keeps them.
    std::thread([&pool, &blocks] {
      void* other = pool.Allocate(bytes);
      EXPECT_EQ(std::count(blocks.begin(), blocks.begin() + 5, other), 0);
      pool.Free(other, bytes);
      pool.Free(blocks[9], bytes);
    }).join();
    EXPECT_EQ(pool.LiveBlocks(), 9u);
    // Taken here from the cache, freed by another thread.
    void* taken = pool.Allocate(bytes);
    EXPECT_EQ(taken, blocks[4]);
    std::thread([&pool, taken] { pool.Free(taken, bytes); }).join();
    EXPECT_EQ(pool.LiveBlocks(), 8u);
  }
  EXPECT_EQ(pool.LiveBlocks(), 4u) << "back to the pool with the cache";
  for (int i = 5; i < 9; ++i) pool.Free(blocks[static_cast<std::size_t>(i)], bytes);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_EQ(pool.Slabs(), 0u);
}

TEST(BlockCache, KeepsAtMostItsShareAndOnePoolAtATime) {
  struct TCase {
    std::size_t Freed, Kept;
  };
  const TCase cases[] = {{10, 10}, {TBlockCache::CachedPerSize, TBlockCache::CachedPerSize},
                         {TBlockCache::CachedPerSize + 7, TBlockCache::CachedPerSize}};
  for (const TCase& c : cases) {
    TBlockPool pool(std::chrono::milliseconds(0)), other(std::chrono::milliseconds(0));
    std::vector<void*> blocks(c.Freed), others(3);
    pool.AllocateBatch(24, blocks);
    other.AllocateBatch(24, others);
    {
      const TBlockCache cache(pool);
      const TBlockCache another(other);  // does nothing while the first lives
      for (void* block : blocks) pool.Free(block, 24);
      for (void* block : others) other.Free(block, 24);
      EXPECT_EQ(pool.LiveBlocks(), c.Kept) << c.Freed;
      EXPECT_EQ(other.LiveBlocks(), 0u) << c.Freed;
    }
    EXPECT_EQ(pool.LiveBlocks(), 0u) << c.Freed;
    EXPECT_EQ(pool.Slabs(), 0u) << c.Freed;
  }
}

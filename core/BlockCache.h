// A thread's own cache of freed blocks of a block pool, for work that frees
// objects and makes others of the same sizes in turn on one thread (a
// generation of deposition vectors frees a line's old vectors while it
// makes the next line's): while a TBlockCache lives on a thread, the blocks
// of its pool that the thread frees are kept for the thread's next blocks
// of the same size class, without the size's lock; when the last one on the
// thread ends they go back to the pool. At most CachedPerSize blocks of a
// size are kept; more are freed to the pool as usual.
//
// Blocks stay counted as given out (LiveBlocks, and their slabs in use)
// while the cache holds them. A block taken on the thread, from the cache
// or the pool, may be freed by any thread: the others free it to the pool.
// One pool at a time per thread: a cache made while one of another pool
// lives does nothing. Under AddressSanitizer the program's pool is the
// general heap and its cache does nothing.
#pragma once

#include <cstddef>

class TBlockPool;

class TBlockCache {
 public:
  static constexpr std::size_t CachedPerSize = 65536;

  // A cache of the program's pool.
  TBlockCache();
  explicit TBlockCache(TBlockPool& Pool);
  ~TBlockCache();
  TBlockCache(const TBlockCache&) = delete;
  TBlockCache& operator=(const TBlockCache&) = delete;

 private:
  void Start(TBlockPool* Pool);
  bool FActive = false;
};

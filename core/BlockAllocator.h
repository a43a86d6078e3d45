// A standard allocator over the program's block pool (core/BlockPool.h),
// for the short arrays that many small objects each keep (a deposition
// vector's one or two edges): the blocks come and go with their owners as
// the owners' own blocks do.
#pragma once

#include <cstddef>

#include "core/BlockPool.h"

template <class T>
struct TBlockAllocator {
  using value_type = T;
  TBlockAllocator() noexcept = default;
  template <class U>
  TBlockAllocator(const TBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t Count) { return static_cast<T*>(BlockPool::Allocate(Count * sizeof(T))); }
  void deallocate(T* Block, std::size_t Count) noexcept { BlockPool::Free(Block, Count * sizeof(T)); }
  template <class U>
  bool operator==(const TBlockAllocator<U>&) const noexcept {
    return true;
  }
};

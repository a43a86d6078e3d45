// Storage for the many small objects of one flow run (cells, faces): made
// one after another in blocks, so that objects made in order lie in order
// in memory and the per-step loops read them as a stream; freed together.
// Addresses stay valid until Clear.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T>
class TFlowArena {
 public:
  TFlowArena() = default;
  ~TFlowArena() { Clear(); }
  TFlowArena(const TFlowArena&) = delete;
  TFlowArena& operator=(const TFlowArena&) = delete;

  // The first block holds Capacity objects (memory a block does not use is
  // never touched).
  void Reserve(size_t Capacity) {
    if (FBlocks.empty() && Capacity > 0) AddBlock(Capacity);
  }
  template <class... TArgs>
  T* New(TArgs&&... Args) {
    if (FBlocks.empty() || FBlocks.back().Used == FBlocks.back().Capacity)
      AddBlock(FBlocks.empty() ? 1024 : FBlocks.back().Capacity);
    TBlock& block = FBlocks.back();
    T* object = new (block.Memory.get() + block.Used * sizeof(T)) T(std::forward<TArgs>(Args)...);
    ++block.Used;
    ++FCount;
    return object;
  }
  size_t Count() const { return FCount; }
  // Every object destroyed, last first; the memory freed.
  void Clear() {
    for (auto block = FBlocks.rbegin(); block != FBlocks.rend(); ++block)
      for (size_t i = block->Used; i-- > 0;) reinterpret_cast<T*>(block->Memory.get() + i * sizeof(T))->~T();
    FBlocks.clear();
    FCount = 0;
  }

 private:
  struct TAlignedDelete {
    void operator()(std::byte* Memory) const { ::operator delete[](Memory, std::align_val_t(alignof(T))); }
  };
  struct TBlock {
    std::unique_ptr<std::byte[], TAlignedDelete> Memory;
    size_t Capacity = 0;
    size_t Used = 0;
  };
  void AddBlock(size_t Capacity) {
    TBlock block;
    block.Memory.reset(static_cast<std::byte*>(::operator new[](Capacity * sizeof(T), std::align_val_t(alignof(T)))));
    block.Capacity = Capacity;
    FBlocks.push_back(std::move(block));
  }

  std::vector<TBlock> FBlocks;
  size_t FCount = 0;
};

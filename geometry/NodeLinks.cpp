#include "geometry/NodeLinks.h"

#include <new>

// --- TNodeSlots ---------------------------------------------------------------------

void TNodeSlots::FreeHeap() {
  if (FSize > InlineSlots) ::operator delete(FHeap);
}

void TNodeSlots::resize(std::size_t Count, TNode3D* Value) {
  if (Count == FSize) return;
  const std::size_t kept = std::min<std::size_t>(Count, FSize);
  if (Count <= InlineSlots) {
    TNode3D* slots[InlineSlots] = {Value, Value, Value};
    std::copy(data(), data() + kept, slots);
    FreeHeap();
    std::copy(slots, slots + InlineSlots, FInline);
  } else {
    // Blocks of exactly Count slots: elements of more than three nodes are
    // few and seldom change their count.
    auto** block = static_cast<TNode3D**>(::operator new(Count * sizeof(TNode3D*)));
    std::copy(data(), data() + kept, block);
    std::fill(block + kept, block + Count, Value);
    FreeHeap();
    FHeap = block;
  }
  FSize = static_cast<uint32_t>(Count);
}

// --- TElementLinks ------------------------------------------------------------------

uint32_t TElementLinks::CapacityFor(std::size_t Count) {
  // Steps of about a third: a Delaunay node has six triangles on average,
  // few have more than eight.
  static constexpr uint32_t steps[] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64};
  for (const uint32_t step : steps)
    if (Count <= step) return step;
  uint32_t capacity = 64;
  while (capacity < Count) capacity += capacity / 2;
  return capacity;
}

void TElementLinks::Grow(std::size_t Count) {
  const uint32_t capacity = CapacityFor(Count);
  auto** block = static_cast<TNodeContainer**>(BlockPool::Allocate(capacity * sizeof(TNodeContainer*)));
  if (FSize) std::memcpy(block, FData, FSize * sizeof(TNodeContainer*));
  if (FData) BlockPool::Free(FData, FCapacity * sizeof(TNodeContainer*));
  FData = block;
  FCapacity = capacity;
}

void TElementLinks::resize(std::size_t Count) {
  if (Count > FCapacity) Grow(Count);
  if (Count > FSize) std::fill(FData + FSize, FData + Count, nullptr);
  FSize = static_cast<uint32_t>(Count);
}

void TElementLinks::AssignBlock(std::span<TNodeContainer* const> Elements, void* Block) {
  Release();
  if (Elements.empty()) return;
  FData = static_cast<TNodeContainer**>(Block);
  FCapacity = CapacityFor(Elements.size());
  FSize = static_cast<uint32_t>(Elements.size());
  std::copy(Elements.begin(), Elements.end(), FData);
}

void TElementLinks::AssignMany(std::span<TElementLinks* const> Links, std::span<const uint32_t> Offsets,
                               std::span<TNodeContainer* const> Elements) {
  struct TSize {
    uint32_t Capacity;
    std::vector<void*> Blocks;
    std::size_t Next = 0;
  };
  std::vector<TSize> sizes;
  const auto sizeOf = [&sizes](uint32_t Capacity) -> TSize& {
    for (TSize& size : sizes)
      if (size.Capacity == Capacity) return size;
    return sizes.emplace_back(TSize{Capacity, {}});
  };
  for (std::size_t i = 0; i < Links.size(); ++i)
    if (const uint32_t count = Offsets[i + 1] - Offsets[i]) sizeOf(CapacityFor(count)).Next++;
  for (TSize& size : sizes) {
    size.Blocks.resize(size.Next);
    BlockPool::AllocateBatch(size.Capacity * sizeof(TNodeContainer*), size.Blocks);
    size.Next = 0;
  }
  for (std::size_t i = 0; i < Links.size(); ++i) {
    const std::span<TNodeContainer* const> elements = Elements.subspan(Offsets[i], Offsets[i + 1] - Offsets[i]);
    if (elements.empty()) {
      Links[i]->Release();
      continue;
    }
    TSize& size = sizeOf(CapacityFor(elements.size()));
    Links[i]->AssignBlock(elements, size.Blocks[size.Next++]);
  }
}

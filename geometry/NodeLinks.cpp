#include "geometry/NodeLinks.h"

#include <new>
#include <stdexcept>

// --- TNodeSlots ---------------------------------------------------------------------

void TNodeSlots::FreeHeap() {
  if (Count() > InlineSlots) ::operator delete(Heap());
}

void TNodeSlots::resize(std::size_t Count, TNode3D* Value) {
  const std::size_t count = this->Count();
  if (Count == count) return;
  if (Count > UINT32_MAX) throw std::length_error("An element holds at most 4294967295 nodes.");
  const std::size_t kept = std::min(Count, count);
  if (Count <= InlineSlots) {
    TNode3D* slots[InlineSlots] = {Value, Value, Value};
    std::copy(data(), data() + kept, slots);
    FreeHeap();
    std::copy(slots, slots + InlineSlots, Inline());
  } else {
    // Blocks of exactly Count slots: elements of more than three nodes are
    // few and seldom change their count.
    auto** block = static_cast<TNode3D**>(::operator new(Count * sizeof(TNode3D*)));
    std::copy(data(), data() + kept, block);
    std::fill(block + kept, block + Count, Value);
    FreeHeap();
    std::memcpy(Inline(), &block, sizeof block);
  }
  SetCount(static_cast<uint32_t>(Count));
}

// --- TElementLinks ------------------------------------------------------------------

uint32_t TElementLinks::StepFor(std::size_t Count) {
  // Steps of about a third up to 64: a Delaunay node has six triangles on
  // average, few have more than eight.
  if (Count > MaxLinks) throw std::length_error("A node links at most 67108863 elements.");
  uint32_t step = 1;
  while (Capacities[step] < Count) ++step;
  return step;
}

void TElementLinks::Grow(std::size_t Count) {
  const uint32_t step = StepFor(Count);
  const std::size_t count = size();
  auto** block = static_cast<TNodeContainer**>(BlockPool::Allocate(Capacities[step] * sizeof(TNodeContainer*)));
  TNodeContainer** old = data();
  if (count) std::memcpy(block, old, count * sizeof(TNodeContainer*));
  if (old) BlockPool::Free(old, capacity() * sizeof(TNodeContainer*));
  SetBlock(block, step, count);
}

void TElementLinks::resize(std::size_t Count) {
  if (Count > capacity()) Grow(Count);
  const std::size_t count = size();
  if (Count > count) std::fill(data() + count, data() + Count, nullptr);
  FCount = (FCount & ~CountMask) | static_cast<uint32_t>(Count);
}

void TElementLinks::AssignBlock(std::span<TNodeContainer* const> Elements, void* Block) {
  Release();
  if (Elements.empty()) return;
  SetBlock(static_cast<TNodeContainer**>(Block), StepFor(Elements.size()), Elements.size());
  std::copy(Elements.begin(), Elements.end(), data());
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

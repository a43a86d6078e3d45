/*
 * Manages the storage behind the two link arrays: inline slots or an exact-size heap block for an
 * element, stepped pool blocks for a node. Each array packs its count beside its block address,
 * and the count or step decides how that block is read and freed. So old contents are copied and
 * the old block freed before the packed fields change.
 */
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
    // The inline slots share their bytes with the heap address, so the kept nodes wait in a local
    // array until FreeHeap has read that address. Shrinking from 5 to 2 keeps two nodes and sets
    // the third slot to Value.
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
  // Written last, because data() and FreeHeap choose between inline and heap by the old count.
  SetCount(static_cast<uint32_t>(Count));
}

// --- TElementLinks ------------------------------------------------------------------

uint32_t TElementLinks::StepFor(std::size_t Count) {
  // Steps of about a third up to 64: a Delaunay node has six triangles on
  // average, few have more than eight.
  if (Count > MaxLinks) throw std::length_error("A node links at most 67108863 elements.");
  // Step 0 means no block, so the search starts at 1: 7 links give step 4, which holds 8.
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
  // A kept block can still hold links dropped by clear or erase, so the new range is overwritten.
  if (Count > count) std::fill(data() + count, data() + Count, nullptr);
  FCount = (FCount & ~CountMask) | static_cast<uint32_t>(Count);
}

// Elements must not lie in this array's own block, which is released before the copy.
void TElementLinks::AssignBlock(std::span<TNodeContainer* const> Elements, void* Block) {
  Release();
  if (Elements.empty()) return;
  SetBlock(static_cast<TNodeContainer**>(Block), StepFor(Elements.size()), Elements.size());
  std::copy(Elements.begin(), Elements.end(), data());
}

// Offsets needs one entry more than Links. All blocks are allocated before the first array
// changes, so a failed allocation leaves every array as it was.
void TElementLinks::AssignMany(std::span<TElementLinks* const> Links, std::span<const uint32_t> Offsets,
                               std::span<TNodeContainer* const> Elements) {
  // Each node's step once; then one batch of blocks per step, handed out in
  // node order (so that a chunk's blocks of one size lie in address order).
  std::vector<uint8_t> steps(Links.size());
  std::array<std::size_t, Steps> counts{};
  // Offsets 0, 6, 6, 9 give counts 6, 0, 3 and steps 3, 0, 2; an empty node keeps step 0 and takes
  // no block.
  for (std::size_t i = 0; i < Links.size(); ++i)
    if (const uint32_t count = Offsets[i + 1] - Offsets[i]) ++counts[steps[i] = static_cast<uint8_t>(StepFor(count))];
  std::array<std::vector<void*>, Steps> blocks;
  std::array<std::size_t, Steps> next{};
  try {
    for (std::size_t step = 1; step < Steps; ++step)
      if (counts[step]) {
        blocks[step].resize(counts[step]);
        BlockPool::AllocateBatch(Capacities[step] * sizeof(TNodeContainer*), blocks[step]);
        // Set only once the batch has succeeded, so the handler frees complete batches only.
        next[step] = counts[step];
      }
  } catch (...) {
    for (std::size_t step = 1; step < Steps; ++step)
      for (std::size_t k = 0; k < next[step]; ++k) BlockPool::Free(blocks[step][k], Capacities[step] * sizeof(TNodeContainer*));
    throw;
  }
  // From here next is the position of the next unused block of each step.
  next.fill(0);
  for (std::size_t i = 0; i < Links.size(); ++i) {
    TElementLinks& links = *Links[i];
    links.Release();
    const uint32_t step = steps[i];
    if (step == 0) continue;
    const uint32_t count = Offsets[i + 1] - Offsets[i];
    auto** block = static_cast<TNodeContainer**>(blocks[step][next[step]++]);
    std::memcpy(block, Elements.data() + Offsets[i], count * sizeof(TNodeContainer*));
    links.SetBlock(block, step, count);
  }
}

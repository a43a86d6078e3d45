// The two arrays that link nodes and elements, shaped for a TIN of millions:
//
// - TNodeSlots, an element's node slots and their count: up to three held
//   in the element itself (a triangle's corners are read without a trip to
//   a separate block), more in a block of their own.
// - TElementLinks, a node's elements: one block from the block pool, sized
//   by steps (2, 4, 6, 8, 12, 16, ...), holding the links in the order they
//   were added; the node holds it in 12 bytes. AssignBlock lets a builder hand over blocks it took in
//   batches (the triangulation links a million nodes at once).
//
// Both read like the vectors they replace (size, begin, end, [], ...); their
// iterators are plain pointers, so they pass as std::span.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/BlockPool.h"

class TNode3D;
class TNodeContainer;

class TNodeSlots {
 public:
  using value_type = TNode3D*;
  using iterator = TNode3D**;
  using const_iterator = TNode3D* const*;

  static constexpr uint32_t InlineSlots = 3;

  TNodeSlots() = default;
  ~TNodeSlots() { FreeHeap(); }
  TNodeSlots(const TNodeSlots&) = delete;
  TNodeSlots& operator=(const TNodeSlots&) = delete;

  std::size_t size() const { return Count(); }
  bool empty() const { return Count() == 0; }
  TNode3D** data() { return Count() > InlineSlots ? Heap() : Inline(); }
  TNode3D* const* data() const { return Count() > InlineSlots ? Heap() : Inline(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  TNode3D*& operator[](std::size_t Index) { return data()[Index]; }
  TNode3D* operator[](std::size_t Index) const { return data()[Index]; }
  TNode3D*& front() { return data()[0]; }
  TNode3D*& back() { return data()[size() - 1]; }
  TNode3D* front() const { return data()[0]; }
  TNode3D* back() const { return data()[size() - 1]; }

  // New slots hold Value; slots beyond Count go.
  void resize(std::size_t Count, TNode3D* Value = nullptr);
  void clear() { resize(0); }
  template <class TIterator>
  void assign(TIterator First, TIterator Last) {
    const auto count = static_cast<std::size_t>(Last - First);
    resize(count);
    std::copy(First, Last, data());
  }

 private:
  // 28 bytes at 4-byte alignment, so that an element's count and slots
  // follow its base's last 4-byte field without a gap: the count, and three
  // slots or the address of the block. The pointers need 8-byte alignment,
  // so the order follows the address: on an 8-byte boundary the pointers
  // come first and the count after them, 4 bytes off one the count comes
  // first. The slots are never copied or moved, so the order never changes.
  bool CountFirst() const { return (reinterpret_cast<std::uintptr_t>(this) & 4) != 0; }
  TNode3D** Inline() const {
    return reinterpret_cast<TNode3D**>(const_cast<unsigned char*>(FBytes) + (CountFirst() ? 4 : 0));
  }
  TNode3D** Heap() const {
    TNode3D** heap;
    std::memcpy(&heap, Inline(), sizeof heap);
    return heap;
  }
  uint32_t Count() const {
    uint32_t count;
    std::memcpy(&count, FBytes + (CountFirst() ? 0 : 24), sizeof count);
    return count;
  }
  void SetCount(uint32_t Value) { std::memcpy(FBytes + (CountFirst() ? 0 : 24), &Value, sizeof Value); }
  void FreeHeap();

  alignas(4) unsigned char FBytes[4 + 3 * sizeof(TNode3D*)] = {};
};

static_assert(sizeof(TNodeSlots) == 28 && alignof(TNodeSlots) == 4, "an element's count and slots take 28 bytes");

class TElementLinks {
 public:
  using value_type = TNodeContainer*;
  using iterator = TNodeContainer**;
  using const_iterator = TNodeContainer* const*;

  // The most links one node holds (a fan of 6.7 x 10^7 triangles).
  static constexpr std::size_t MaxLinks = (std::size_t(1) << 26) - 1;

  TElementLinks() = default;
  ~TElementLinks() { Release(); }
  TElementLinks(const TElementLinks&) = delete;
  TElementLinks& operator=(const TElementLinks&) = delete;

  std::size_t size() const { return FCount & CountMask; }
  bool empty() const { return size() == 0; }
  std::size_t capacity() const { return Capacities[FCount >> CountBits]; }
  TNodeContainer** data() const {
    TNodeContainer** block;
    std::memcpy(&block, FBlock, sizeof block);
    return block;
  }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  TNodeContainer*& operator[](std::size_t Index) { return data()[Index]; }
  TNodeContainer* operator[](std::size_t Index) const { return data()[Index]; }
  TNodeContainer* front() const { return data()[0]; }
  TNodeContainer* back() const { return data()[size() - 1]; }

  void push_back(TNodeContainer* Element) {
    const std::size_t count = size();
    if (count == capacity()) Grow(count + 1);
    data()[count] = Element;
    ++FCount;
  }
  // Keeps the order of the others.
  iterator erase(const_iterator Position) { return erase(Position, Position + 1); }
  iterator erase(const_iterator First, const_iterator Last) {
    TNodeContainer** links = data();
    const auto at = static_cast<std::size_t>(First - links), gone = static_cast<std::size_t>(Last - First);
    std::memmove(links + at, links + at + gone, (size() - at - gone) * sizeof(TNodeContainer*));
    FCount -= static_cast<uint32_t>(gone);
    return links + at;
  }
  // Removes the links Predicate holds for, keeping the order of the rest.
  template <class TPredicate>
  std::size_t EraseIf(TPredicate Predicate) {
    const auto kept = std::remove_if(begin(), end(), Predicate);
    const auto gone = static_cast<std::size_t>(end() - kept);
    FCount -= static_cast<uint32_t>(gone);
    return gone;
  }
  // Empties the array and keeps its block (links added again cost nothing).
  void clear() { FCount &= ~CountMask; }
  // New links are nullptr.
  void resize(std::size_t Count);
  // Empties the array and gives its block back.
  void Release() {
    if (TNodeContainer** block = data()) BlockPool::Free(block, capacity() * sizeof(TNodeContainer*));
    SetBlock(nullptr, 0, 0);
  }

  // The block size for Count links, in links: the steps blocks grow by.
  static uint32_t CapacityFor(std::size_t Count) { return Capacities[StepFor(Count)]; }
  // Takes over Block (CapacityFor(Elements.size()) links, from the block
  // pool; nullptr for none) holding a copy of Elements; the old block goes
  // back.
  void AssignBlock(std::span<TNodeContainer* const> Elements, void* Block);
  // Links[i] takes Elements[Offsets[i] .. Offsets[i + 1]) in place of what
  // it held, the blocks taken from the pool in one batch per block size.
  static void AssignMany(std::span<TElementLinks* const> Links, std::span<const uint32_t> Offsets,
                         std::span<TNodeContainer* const> Elements);

 private:
  // A node holds the array in 12 bytes: the block's address (kept as bytes,
  // so the array needs only 4-byte alignment and packs beside a node's
  // 4-byte fields) and one word with the link count in its low bits and the
  // block's step (an index into Capacities) in its high bits.
  static constexpr unsigned CountBits = 26;
  static constexpr uint32_t CountMask = (uint32_t(1) << CountBits) - 1;
  static constexpr std::size_t Steps = std::size_t(1) << (32 - CountBits);
  // Step 0 is "no block"; then 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, and from
  // there half as much again each step (beyond MaxLinks: no more).
  static constexpr std::array<uint32_t, Steps> Capacities = [] {
    std::array<uint32_t, Steps> result{};
    constexpr uint32_t first[] = {0, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    std::size_t i = 0;
    for (; i < std::size(first); ++i) result[i] = first[i];
    for (; i < Steps; ++i) {
      const uint64_t next = uint64_t(result[i - 1]) + result[i - 1] / 2;
      result[i] = next > CountMask ? CountMask : static_cast<uint32_t>(next);
    }
    return result;
  }();
  // The first step holding Count links (at least one).
  static uint32_t StepFor(std::size_t Count);
  void SetBlock(TNodeContainer** Block, uint32_t Step, std::size_t Count) {
    std::memcpy(FBlock, &Block, sizeof Block);
    FCount = (Step << CountBits) | static_cast<uint32_t>(Count);
  }
  void Grow(std::size_t Count);

  unsigned char FBlock[sizeof(TNodeContainer**)] = {};
  uint32_t FCount = 0;
};

static_assert(sizeof(TElementLinks) == 12 && alignof(TElementLinks) == 4, "a node's element links pack into 12 bytes");

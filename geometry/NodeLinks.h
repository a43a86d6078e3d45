// The two arrays that link nodes and elements, shaped for a TIN of millions:
//
// - TNodeSlots, an element's node slots: up to three held in the element
//   itself (a triangle's corners are read without a trip to a separate
//   block), more in a block of their own.
// - TElementLinks, a node's elements: one block from the block pool, sized
//   by steps (2, 4, 6, 8, 12, 16, ...), holding the links in the order they
//   were added. AssignBlock lets a builder hand over blocks it took in
//   batches (the triangulation links a million nodes at once).
//
// Both read like the vectors they replace (size, begin, end, [], ...); their
// iterators are plain pointers, so they pass as std::span.
#pragma once

#include <algorithm>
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

  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  TNode3D** data() { return FSize > InlineSlots ? FHeap : FInline; }
  TNode3D* const* data() const { return FSize > InlineSlots ? FHeap : FInline; }
  iterator begin() { return data(); }
  iterator end() { return data() + FSize; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + FSize; }
  TNode3D*& operator[](std::size_t Index) { return data()[Index]; }
  TNode3D* operator[](std::size_t Index) const { return data()[Index]; }
  TNode3D*& front() { return data()[0]; }
  TNode3D*& back() { return data()[FSize - 1]; }
  TNode3D* front() const { return data()[0]; }
  TNode3D* back() const { return data()[FSize - 1]; }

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
  void FreeHeap();

  union {
    TNode3D* FInline[InlineSlots] = {nullptr, nullptr, nullptr};
    TNode3D** FHeap;
  };
  uint32_t FSize = 0;
};

class TElementLinks {
 public:
  using value_type = TNodeContainer*;
  using iterator = TNodeContainer**;
  using const_iterator = TNodeContainer* const*;

  TElementLinks() = default;
  ~TElementLinks() { Release(); }
  TElementLinks(const TElementLinks&) = delete;
  TElementLinks& operator=(const TElementLinks&) = delete;

  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  std::size_t capacity() const { return FCapacity; }
  TNodeContainer** data() { return FData; }
  TNodeContainer* const* data() const { return FData; }
  iterator begin() { return FData; }
  iterator end() { return FData + FSize; }
  const_iterator begin() const { return FData; }
  const_iterator end() const { return FData + FSize; }
  TNodeContainer*& operator[](std::size_t Index) { return FData[Index]; }
  TNodeContainer* operator[](std::size_t Index) const { return FData[Index]; }
  TNodeContainer* front() const { return FData[0]; }
  TNodeContainer* back() const { return FData[FSize - 1]; }

  void push_back(TNodeContainer* Element) {
    if (FSize == FCapacity) Grow(FSize + 1);
    FData[FSize++] = Element;
  }
  // Keeps the order of the others.
  iterator erase(const_iterator Position) {
    const auto at = static_cast<std::size_t>(Position - FData);
    std::memmove(FData + at, FData + at + 1, (FSize - at - 1) * sizeof(TNodeContainer*));
    --FSize;
    return FData + at;
  }
  iterator erase(const_iterator First, const_iterator Last) {
    const auto at = static_cast<std::size_t>(First - FData), gone = static_cast<std::size_t>(Last - First);
    std::memmove(FData + at, FData + at + gone, (FSize - at - gone) * sizeof(TNodeContainer*));
    FSize -= static_cast<uint32_t>(gone);
    return FData + at;
  }
  // Removes the links Predicate holds for, keeping the order of the rest.
  template <class TPredicate>
  std::size_t EraseIf(TPredicate Predicate) {
    const auto kept = std::remove_if(begin(), end(), Predicate);
    const auto gone = static_cast<std::size_t>(end() - kept);
    FSize -= static_cast<uint32_t>(gone);
    return gone;
  }
  // Empties the array and keeps its block (links added again cost nothing).
  void clear() { FSize = 0; }
  // New links are nullptr.
  void resize(std::size_t Count);
  // Empties the array and gives its block back.
  void Release() {
    if (FData) BlockPool::Free(FData, FCapacity * sizeof(TNodeContainer*));
    FData = nullptr;
    FSize = FCapacity = 0;
  }

  // The block size for Count links, in links: the steps blocks grow by.
  static uint32_t CapacityFor(std::size_t Count);
  // Takes over Block (CapacityFor(Elements.size()) links, from the block
  // pool; nullptr for none) holding a copy of Elements; the old block goes
  // back.
  void AssignBlock(std::span<TNodeContainer* const> Elements, void* Block);
  // Links[i] takes Elements[Offsets[i] .. Offsets[i + 1]) in place of what
  // it held, the blocks taken from the pool in one batch per block size.
  static void AssignMany(std::span<TElementLinks* const> Links, std::span<const uint32_t> Offsets,
                         std::span<TNodeContainer* const> Elements);

 private:
  void Grow(std::size_t Count);

  TNodeContainer** FData = nullptr;
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;
};

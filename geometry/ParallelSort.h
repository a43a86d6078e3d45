// Sorting of long key arrays on the shared loop pool: the array is cut into
// a power of two of pieces, each sorted in its own iteration, then merged
// pairwise, each merge of a round in its own iteration. Less must be a
// strict total order (break ties, by an index say), so the result does not
// depend on the cut.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Parallel.h"

// Storage of key arrays that is not cleared when made: the keys are
// written at once by a parallel loop, so the pages of a long array are
// first touched by the loop's threads rather than cleared by one.
template <class T>
class TSortKeys {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  explicit TSortKeys(size_t ACount) : FItems(new T[ACount]), FCount(ACount) {}
  T* begin() const { return FItems.get(); }
  T* end() const { return FItems.get() + FCount; }
  size_t size() const { return FCount; }
  T& operator[](size_t Index) const { return FItems[Index]; }
  void swap(TSortKeys& Other) noexcept {
    std::swap(FItems, Other.FItems);
    std::swap(FCount, Other.FCount);
  }

 private:
  std::unique_ptr<T[]> FItems;
  size_t FCount;
};

template <class T, class Less>
void ParallelSort(TSortKeys<T>& Items, Less IsLess) {
  constexpr size_t MinPiece = 32768;
  const size_t n = Items.size();
  size_t pieces = 1;
  while (pieces < static_cast<size_t>(CPUCount()) && n / (2 * pieces) >= MinPiece) pieces *= 2;
  if (pieces == 1) {
    std::sort(Items.begin(), Items.end(), IsLess);
    return;
  }
  std::vector<size_t> bounds(pieces + 1);
  for (size_t i = 0; i <= pieces; ++i) bounds[i] = n * i / pieces;
  ParallelFor(0, static_cast<int64_t>(pieces), [&](int64_t i) {
    std::sort(Items.begin() + bounds[static_cast<size_t>(i)], Items.begin() + bounds[static_cast<size_t>(i) + 1],
              IsLess);
  });
  TSortKeys<T> buffer(n);
  TSortKeys<T>* from = &Items;
  TSortKeys<T>* to = &buffer;
  for (size_t width = 1; width < pieces; width *= 2) {
    const size_t merges = pieces / (2 * width);
    ParallelFor(0, static_cast<int64_t>(merges), [&](int64_t m) {
      const size_t lo = bounds[2 * width * static_cast<size_t>(m)];
      const size_t mid = bounds[2 * width * static_cast<size_t>(m) + width];
      const size_t hi = bounds[2 * width * static_cast<size_t>(m) + 2 * width];
      std::merge(from->begin() + lo, from->begin() + mid, from->begin() + mid, from->begin() + hi, to->begin() + lo,
                 IsLess);
    });
    std::swap(from, to);
  }
  if (from != &Items) Items.swap(buffer);
}

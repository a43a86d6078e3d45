// Sorting of long key arrays on the shared loop pool: the array is cut into
// a power of two of pieces, each sorted in its own iteration, then merged
// pairwise, each merge of a round in its own iteration. Less must be a
// strict total order (break ties, by an index say), so the result does not
// depend on the cut.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Parallel.h"

template <class T, class Less>
void ParallelSort(std::vector<T>& Items, Less IsLess) {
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
    std::sort(Items.begin() + static_cast<ptrdiff_t>(bounds[static_cast<size_t>(i)]),
              Items.begin() + static_cast<ptrdiff_t>(bounds[static_cast<size_t>(i) + 1]), IsLess);
  });
  std::vector<T> buffer(n);
  std::vector<T>* from = &Items;
  std::vector<T>* to = &buffer;
  for (size_t width = 1; width < pieces; width *= 2) {
    const size_t merges = pieces / (2 * width);
    ParallelFor(0, static_cast<int64_t>(merges), [&](int64_t m) {
      const size_t lo = bounds[2 * width * static_cast<size_t>(m)];
      const size_t mid = bounds[2 * width * static_cast<size_t>(m) + width];
      const size_t hi = bounds[2 * width * static_cast<size_t>(m) + 2 * width];
      std::merge(from->begin() + static_cast<ptrdiff_t>(lo), from->begin() + static_cast<ptrdiff_t>(mid),
                 from->begin() + static_cast<ptrdiff_t>(mid), from->begin() + static_cast<ptrdiff_t>(hi),
                 to->begin() + static_cast<ptrdiff_t>(lo), IsLess);
    });
    std::swap(from, to);
  }
  if (from != &Items) Items.swap(buffer);
}

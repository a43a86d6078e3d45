#include "surface/TriangleCorners.h"

#include "core/HugePages.h"

TIndexedCornerCheck CheckIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        std::span<const uint8_t> Skip, std::size_t NodeCount) {
  // Every edge filed under its lower node (counted, then placed), each
  // node's few sorted by higher node: runs of one edge are free edges, runs
  // of two must have different third corners (two triangles with the same
  // corners share all three edges), longer runs are folds.
  TIndexedCornerCheck result;
  const std::size_t count = Triangles.size();
  const auto skipped = [&](std::size_t t) { return t < Skip.size() && Skip[t] != 0; };
  // The scratch arrays of a large surface (the edges some 50 MB at 10^6
  // nodes) are fresh memory on every read: offered for huge pages.
  std::vector<std::size_t> offsets;
  ResizeOnHugePages(offsets, NodeCount + 1);
  for (std::size_t t = 0; t < count; ++t) {
    if (skipped(t)) continue;
    const auto& c = Triangles[t];
    for (int k = 0; k < 3; ++k) ++offsets[static_cast<std::size_t>(std::min(c[k], c[(k + 1) % 3])) + 1];
  }
  for (std::size_t n = 0; n < NodeCount; ++n) offsets[n + 1] += offsets[n];
  // Higher node << 32 | triangle.
  const std::unique_ptr<uint64_t[]> edges = NewArrayOnHugePages<uint64_t>(offsets[NodeCount]);
  {
    const std::unique_ptr<std::size_t[]> fill = NewArrayOnHugePages<std::size_t>(NodeCount);
    std::copy(offsets.begin(), offsets.end() - 1, fill.get());
    for (std::size_t t = 0; t < count; ++t) {
      if (skipped(t)) continue;
      const auto& c = Triangles[t];
      for (int k = 0; k < 3; ++k) {
        const int32_t a = c[k], b = c[(k + 1) % 3];
        edges[fill[static_cast<std::size_t>(std::min(a, b))]++] =
            static_cast<uint64_t>(static_cast<uint32_t>(std::max(a, b))) << 32 | static_cast<uint64_t>(t);
      }
    }
  }
  const auto third = [&](uint64_t Edge, int64_t Lo, int64_t Hi) {
    const auto& c = Triangles[static_cast<std::size_t>(Edge & 0xFFFFFFFFu)];
    return int64_t(c[0]) + c[1] + c[2] - Lo - Hi;
  };
  for (std::size_t n = 0; n < NodeCount; ++n) {
    uint64_t* const first = edges.get() + offsets[n];
    uint64_t* const last = edges.get() + offsets[n + 1];
    std::sort(first, last);
    for (uint64_t* run = first; run != last;) {
      const uint64_t hi = *run >> 32;
      uint64_t* end = run + 1;
      while (end != last && (*end >> 32) == hi) ++end;
      const auto length = end - run;
      if (length > 2 || (length == 2 && third(run[0], int64_t(n), int64_t(hi)) == third(run[1], int64_t(n), int64_t(hi)))) {
        result.Sound = false;
        result.FreeEdges.clear();
        return result;
      }
      if (length == 1) result.FreeEdges.push_back(static_cast<uint64_t>(n) << 32 | hi);
      run = end;
    }
  }
  return result;
}

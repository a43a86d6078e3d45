#include "surface/TriangleCorners.h"

#include "core/HugePages.h"

TIndexedCornerFiling FileIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        std::span<const uint8_t> Skip, std::size_t NodeCount) {
  // The arrays of a large surface are fresh memory on every read: offered
  // for huge pages, and the filed positions not written before they are
  // filled.
  TIndexedCornerFiling filing;
  const std::size_t count = Triangles.size();
  const auto skipped = [&](std::size_t t) { return t < Skip.size() && Skip[t] != 0; };
  ResizeOnHugePages(filing.Offsets, NodeCount + 1);
  filing.Reached.reserve(NodeCount);
  AdviseHugePages(filing.Reached.data(), NodeCount * sizeof(uint32_t));
  for (std::size_t t = 0; t < count; ++t) {
    if (skipped(t)) continue;
    for (const int32_t n : Triangles[t])
      if (filing.Offsets[static_cast<std::size_t>(n) + 1]++ == 0) filing.Reached.push_back(static_cast<uint32_t>(n));
  }
  for (std::size_t n = 0; n < NodeCount; ++n) filing.Offsets[n + 1] += filing.Offsets[n];
  filing.Filed = NewArrayOnHugePages<int32_t>(filing.Offsets[NodeCount]);
  const std::unique_ptr<uint32_t[]> fill = NewArrayOnHugePages<uint32_t>(NodeCount);
  std::copy(filing.Offsets.begin(), filing.Offsets.end() - 1, fill.get());
  for (std::size_t t = 0; t < count; ++t) {
    if (skipped(t)) continue;
    for (const int32_t n : Triangles[t]) filing.Filed[fill[static_cast<std::size_t>(n)]++] = static_cast<int32_t>(t);
  }
  return filing;
}

TIndexedCornerCheck CheckIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        const TIndexedCornerFiling& Filing) {
  // Each node's edges to higher nodes, from its triangles, sorted by higher
  // node: runs of one edge are free edges, runs of two must have different
  // third corners (two triangles with the same corners share all three
  // edges), longer runs are folds.
  TIndexedCornerCheck result;
  const std::size_t nodeCount = Filing.Offsets.empty() ? 0 : Filing.Offsets.size() - 1;
  const auto third = [&](uint64_t Edge, int64_t Lo, int64_t Hi) {
    const auto& c = Triangles[static_cast<std::size_t>(Edge & 0xFFFFFFFFu)];
    return int64_t(c[0]) + c[1] + c[2] - Lo - Hi;
  };
  // Higher node << 32 | triangle.
  std::vector<uint64_t> edges;
  for (std::size_t n = 0; n < nodeCount; ++n) {
    edges.clear();
    for (uint32_t k = Filing.Offsets[n]; k < Filing.Offsets[n + 1]; ++k) {
      const auto t = static_cast<uint32_t>(Filing.Filed[k]);
      for (const int32_t m : Triangles[t])
        if (static_cast<std::size_t>(m) > n) edges.push_back(static_cast<uint64_t>(static_cast<uint32_t>(m)) << 32 | t);
    }
    std::sort(edges.begin(), edges.end());
    for (auto run = edges.begin(); run != edges.end();) {
      const uint64_t hi = *run >> 32;
      auto end = run + 1;
      while (end != edges.end() && (*end >> 32) == hi) ++end;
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

TIndexedCornerCheck CheckIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        std::span<const uint8_t> Skip, std::size_t NodeCount) {
  return CheckIndexedCorners(Triangles, FileIndexedCorners(Triangles, Skip, NodeCount));
}

/*
 * Finds the crossing segments of two triangle lists and joins segments into strings. Segments
 * narrows each list to the triangles in the other's box, then files B's triangles in a
 * TBucketGrid, which is only read once built and so is shared by the parallel blocks without a
 * lock. Each block looks up its A triangles' cells, drops repeats, tests the boxes and intersects
 * what remains, writing to its own slot. The slots are joined in block order at the end. Strings
 * is a separate step the caller runs on the result.
 */
#include "surface/SurfaceIntersection.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/Parallel.h"
#include "geometry/Line3DListHelper.h"
#include "surface/DTMStrings.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"

namespace SurfaceIntersection {
namespace {

// Plan boxes only, z plays no part; boxes that merely touch count as overlapping, so triangles
// meeting along a box edge still reach Intersect.
bool Overlap(const TLocationLimits& L, const TLocationLimits& M) {
  return L.Maximum.x >= M.Minimum.x && M.Maximum.x >= L.Minimum.x && L.Maximum.y >= M.Minimum.y &&
         M.Maximum.y >= L.Minimum.y;
}

// B's triangles by the cells of a grid over the shared box that their boxes
// touch; about two triangles a cell. The grid keeps their boxes.
class TBucketGrid {
 public:
  TBucketGrid(const std::vector<TElementSurface*>& Elements, const TLocationLimits& Box) : FBox(Box) {
    FBoxes.reserve(Elements.size());
    for (const TElementSurface* e : Elements) FBoxes.push_back(e->Limits());
    // The floor keeps a box without width or height from giving a zero cell size to divide by.
    const double w = std::max(Box.Maximum.x - Box.Minimum.x, 1e-9);
    const double h = std::max(Box.Maximum.y - Box.Minimum.y, 1e-9);
    const double cells = std::max<double>(1, static_cast<double>(Elements.size()) / 2);
    // For 200 triangles over 100 by 50: 100 cells wanted, size 7.07, so 15 columns and 8 rows.
    const double size = std::sqrt(w * h / cells);
    FCols = static_cast<int>(std::clamp(std::ceil(w / size), 1.0, 8192.0));
    FRows = static_cast<int>(std::clamp(std::ceil(h / size), 1.0, 8192.0));
    FCellW = w / FCols;
    FCellH = h / FRows;
    // Counting pass, then the cells' ranges filled in place (no list per cell).
    FStart.assign(static_cast<size_t>(FCols) * FRows + 1, 0);
    // Counts go one place up, so the running sum turns them into starts: cells holding 2, 0 and 3
    // give 0, 2, 2, 5.
    for (const TLocationLimits& l : FBoxes) ForCells(l, [&](size_t c) { ++FStart[c + 1]; });
    for (size_t c = 1; c < FStart.size(); ++c) FStart[c] += FStart[c - 1];
    FItems.resize(FStart.back());
    // A copy advances during filling, since Cell still needs the starts in FStart.
    std::vector<uint32_t> fill(FStart.begin(), FStart.end() - 1);
    for (uint32_t i = 0; i < FBoxes.size(); ++i) ForCells(FBoxes[i], [&](size_t c) { FItems[fill[c]++] = i; });
  }

  // Columns and rows are clamped, so a box reaching past the grid lands in its border cells.
  // Overlapping boxes therefore still share a cell, and no pair is lost.
  template <class F>
  void ForCells(const TLocationLimits& L, F&& Body) const {
    const int c0 = Col(L.Minimum.x), c1 = Col(L.Maximum.x), r0 = Row(L.Minimum.y), r1 = Row(L.Maximum.y);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) Body(static_cast<size_t>(r) * FCols + c);
  }
  std::span<const uint32_t> Cell(size_t C) const { return {FItems.data() + FStart[C], FItems.data() + FStart[C + 1]}; }
  // Triangle K's box.
  const TLocationLimits& Box(uint32_t K) const { return FBoxes[K]; }

 private:
  int Col(double X) const { return std::clamp(static_cast<int>(std::floor((X - FBox.Minimum.x) / FCellW)), 0, FCols - 1); }
  int Row(double Y) const { return std::clamp(static_cast<int>(std::floor((Y - FBox.Minimum.y) / FCellH)), 0, FRows - 1); }

  TLocationLimits FBox;
  int FCols = 1, FRows = 1;
  double FCellW = 1, FCellH = 1;
  std::vector<TLocationLimits> FBoxes;
  std::vector<uint32_t> FStart;
  std::vector<uint32_t> FItems;
};

}  // namespace

std::vector<TLine3D> Segments(const TListElementSurface& A, const TListElementSurface& B, const IUpdateUIPtr& UpdateUI,
                              const std::atomic<bool>* Cancel) {
  const TLocationLimits boxA = A.Limits(), boxB = B.Limits();
  const std::vector<TElementSurface*> a = A.ElementsLimits(boxB);
  const std::vector<TElementSurface*> b = B.ElementsLimits(boxA);
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Calculating Surface Intersections..."), 0, 100);
  if (a.empty() || b.empty()) return {};
  // Only x and y are narrowed; z stays A's, which the grid never reads.
  TLocationLimits shared = boxA;
  shared.Minimum.x = std::max(boxA.Minimum.x, boxB.Minimum.x);
  shared.Minimum.y = std::max(boxA.Minimum.y, boxB.Minimum.y);
  shared.Maximum.x = std::min(boxA.Maximum.x, boxB.Maximum.x);
  shared.Maximum.y = std::min(boxA.Maximum.y, boxB.Maximum.y);
  const TBucketGrid grid(b, shared);

  // Blocks of A's triangles in order; each block's segments in its own slot.
  constexpr int64_t BlockSize = 2048;
  // Rounded up: 5000 triangles make 3 blocks, the last of 904.
  const int64_t blocks = (static_cast<int64_t>(a.size()) + BlockSize - 1) / BlockSize;
  std::vector<std::vector<TLine3D>> found(static_cast<size_t>(blocks));
  std::atomic<int64_t> done{0};
  std::mutex progress;
  int shown = 0;
  ParallelFor(0, blocks, [&](int64_t Block) {
    // Tested once a block: a block already running finishes, a skipped one leaves its slot empty.
    if (Cancel && Cancel->load(std::memory_order_relaxed)) return;
    std::vector<uint32_t> seen;  // B triangles met by the current A triangle
    auto& out = found[static_cast<size_t>(Block)];
    const int64_t end = std::min<int64_t>((Block + 1) * BlockSize, static_cast<int64_t>(a.size()));
    for (int64_t i = Block * BlockSize; i < end; ++i) {
      const TElementSurface* ea = a[static_cast<size_t>(i)];
      seen.clear();
      const TLocationLimits boxA = ea->Limits();
      grid.ForCells(boxA, [&](size_t c) {
        for (uint32_t k : grid.Cell(c)) seen.push_back(k);
      });
      // A pair met in several cells is intersected once.
      std::sort(seen.begin(), seen.end());
      // The sort also fixes the order of B's triangles within each A triangle, whatever cells they
      // came from.
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
      for (uint32_t k : seen) {
        const TElementSurface* eb = b[k];
        // Sharing a cell does not mean the boxes meet, so this spares the costlier intersection.
        if (!Overlap(boxA, grid.Box(k))) continue;
        const TLine3D line = ea->Intersect(*eb);
        if (line.Valid()) out.push_back(line);
      }
    }
    // fetch_add returns the count before this block, hence the second addition.
    const int64_t total = done.fetch_add(end - Block * BlockSize) + (end - Block * BlockSize);
    if (UpdateUI) {
      const int percent = static_cast<int>(std::lround(static_cast<double>(total) * 100 / static_cast<double>(a.size())));
      std::lock_guard lock(progress);
      // Blocks may get here out of order; a lower percentage arriving late is dropped, so progress
      // never runs backwards.
      if (percent > shown) {
        shown = percent;
        UpdateUI->SetProgress(percent);
      }
    }
  });
  std::vector<TLine3D> segments;
  size_t count = 0;
  for (const auto& block : found) count += block.size();
  segments.reserve(count);
  for (auto& block : found) segments.insert(segments.end(), block.begin(), block.end());
  return segments;
}

std::vector<std::unique_ptr<TDTMString>> Strings(std::vector<TLine3D> Segments, float MinOffset) {
  TList<TLine3D> lines;
  for (const TLine3D& s : Segments) lines.Add(s);
  return TLine3DListHelper::GenerateStrings<TDTMString>(lines, MinOffset);
}

}  // namespace SurfaceIntersection

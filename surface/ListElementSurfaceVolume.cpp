// Contours, values and volumes of a whole TIN. Work is spread so that no step
// grows with the product of two sizes: contour levels are cut only from the
// triangles whose elevation range spans them, and the base triangles of a
// volume come from a grid of their boxes, not from a scan per triangle. The
// sums are formed in the order a plain pairing of every triangle with every
// base triangle would use, so the answers do not depend on the thread count.
#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

#include "core/CancelOp.h"
#include "core/Parallel.h"
#include "core/UpdateUI.h"
#include "geometry/PolyLine.h"
#include "render/DataContour.h"
#include "surface/ContoursArray.h"
#include "surface/ListElementSurface.h"
#include "surface/TriangleWalk.h"

namespace ListElementSurfaceVolume {

// The levels k (level = First + k x Interval, 0 <= k <= Last) that a range
// of elevations may meet, with a margin for the plane's Single rounding; the
// triangle cut itself decides whether it does.
std::pair<int64_t, int64_t> LevelsSpanned(double Lo, double Hi, double First, double Interval, int64_t Last) {
  const double margin = 1e-4 * (1 + std::max(std::fabs(Lo), std::fabs(Hi)));
  const double a = std::ceil((Lo - margin - First) / Interval);
  const double b = std::floor((Hi + margin - First) / Interval);
  if (!(a <= b)) return {1, 0};
  return {std::max<int64_t>(0, static_cast<int64_t>(std::max(a, -1.0))),
          std::min<int64_t>(Last, static_cast<int64_t>(std::min(b, static_cast<double>(Last) + 1)))};
}

// A uniform grid over the plan boxes of a set of triangles (kept with it):
// the triangles whose box may overlap a given box, in their set order.
class TBoxGrid {
 public:
  explicit TBoxGrid(const std::vector<TElementSurface*>& Elements) {
    if (Elements.empty()) return;
    FBoxes.reserve(Elements.size());
    for (const TElementSurface* e : Elements) FBoxes.push_back(e->Limits());
    FX0 = FY0 = std::numeric_limits<double>::infinity();
    double x1 = -FX0, y1 = -FY0, sumW = 0, sumH = 0;
    for (const TLocationLimits& l : FBoxes) {
      FX0 = std::min(FX0, l.Minimum.x);
      FY0 = std::min(FY0, l.Minimum.y);
      x1 = std::max(x1, l.Maximum.x);
      y1 = std::max(y1, l.Maximum.y);
      sumW += l.Maximum.x - l.Minimum.x;
      sumH += l.Maximum.y - l.Minimum.y;
    }
    const double n = static_cast<double>(Elements.size());
    // Cells about the size of a mean triangle box, at most ~4 per triangle.
    double cell = std::max({sumW / n, sumH / n, 1e-9});
    const double w = std::max(x1 - FX0, cell), h = std::max(y1 - FY0, cell);
    while ((w / cell) * (h / cell) > 4 * n + 16) cell *= 1.5;
    FCell = cell;
    FColumns = static_cast<int>(w / cell) + 1;
    FRows = static_cast<int>(h / cell) + 1;
    std::vector<uint32_t> counts(static_cast<std::size_t>(FColumns) * FRows + 1, 0);
    ForCells([&counts](std::size_t c, uint32_t) { ++counts[c + 1]; });
    for (std::size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
    FStart = counts;
    FItems.resize(FStart.back());
    ForCells([this, &counts](std::size_t c, uint32_t i) { FItems[counts[c]++] = i; });
  }

  // Indices into the set, ascending, of triangles whose box overlaps Box
  // (bounds included).
  void Query(const TLocationLimits& Box, std::vector<uint32_t>& Out) const {
    Out.clear();
    if (FBoxes.empty()) return;
    const auto [c0, c1, r0, r1] = CellRange(Box);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const std::size_t cell = static_cast<std::size_t>(r) * FColumns + c;
        for (uint32_t k = FStart[cell]; k < FStart[cell + 1]; ++k) {
          const TLocationLimits& l = FBoxes[FItems[k]];
          if (l.Maximum.x >= Box.Minimum.x && Box.Maximum.x >= l.Minimum.x && l.Maximum.y >= Box.Minimum.y &&
              Box.Maximum.y >= l.Minimum.y)
            Out.push_back(FItems[k]);
        }
      }
    std::sort(Out.begin(), Out.end());
    Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
  }

 private:
  std::array<int, 4> CellRange(const TLocationLimits& Box) const {
    const auto clampC = [this](double v) { return std::clamp(static_cast<int>(std::floor((v - FX0) / FCell)), 0, FColumns - 1); };
    const auto clampR = [this](double v) { return std::clamp(static_cast<int>(std::floor((v - FY0) / FCell)), 0, FRows - 1); };
    return {clampC(Box.Minimum.x), clampC(Box.Maximum.x), clampR(Box.Minimum.y), clampR(Box.Maximum.y)};
  }
  template <class TVisit>
  void ForCells(TVisit&& Visit) const {
    for (uint32_t i = 0; i < FBoxes.size(); ++i) {
      const auto [c0, c1, r0, r1] = CellRange(FBoxes[i]);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) Visit(static_cast<std::size_t>(r) * FColumns + c, i);
    }
  }

  std::vector<TLocationLimits> FBoxes;
  double FX0 = 0, FY0 = 0, FCell = 1;
  int FColumns = 1, FRows = 1;
  std::vector<uint32_t> FStart;
  std::vector<uint32_t> FItems;
};

}  // namespace ListElementSurfaceVolume

using namespace ListElementSurfaceVolume;

std::unique_ptr<TListPolyLine> TListElementSurface::GetContourLines(int ValueIndexElev, int ValueIndex,
                                                                    double Interval) const {
  const double lo = MinElevation(), hi = MaxElevation();
  if (Count() == 0 || !(Interval > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return std::make_unique<TListPolyLine>();
  TContoursArray contours(Interval, lo, hi);
  const int levels = contours.Count();
  if (levels == 0) return std::make_unique<TListPolyLine>();
  const double first = contours.MinElevation();
  // The triangles of each level, in list order (a counting sort over the
  // levels each triangle spans), then one task per level.
  std::vector<std::pair<int64_t, int64_t>> spans(static_cast<std::size_t>(Count()));
  ParallelForChunks(0, Count(), [&](int64_t Begin, int64_t End) {
    TriangleWalk::ForEach(
        static_cast<std::size_t>(Begin), static_cast<std::size_t>(End),
        [this](std::size_t i) { return static_cast<const TElementSurface*>(Items(static_cast<int>(i))); },
        [&](std::size_t i, const TElementSurface& e) {
          const bool included = ValueIndex == -1 || IsValueElement(e);
          double zLo = std::numeric_limits<double>::infinity(), zHi = -zLo;
          for (int k = 0; k < 3; ++k) {
            const double z = e.GetNode(k)->GetValue(ValueIndexElev);
            zLo = std::min(zLo, z);
            zHi = std::max(zHi, z);
          }
          spans[i] = included && zLo <= zHi ? LevelsSpanned(zLo, zHi, first, Interval, levels - 1)
                                            : std::pair<int64_t, int64_t>{1, 0};
        });
  });
  std::vector<uint32_t> start(static_cast<std::size_t>(levels) + 1, 0);
  for (const auto& [a, b] : spans)
    for (int64_t k = a; k <= b; ++k) ++start[static_cast<std::size_t>(k) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<uint32_t> byLevel(start.back());
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < spans.size(); ++i)
      for (int64_t k = spans[i].first; k <= spans[i].second; ++k) byLevel[fill[static_cast<std::size_t>(k)]++] = i;
  }
  // The segments in Double (the drawing records' Singles would move a point
  // at y = 7,000,000 by up to a quarter of a metre); a shared edge's
  // crossing is the same in both its triangles, so the joins still meet
  // exactly.
  ParallelFor(0, levels, [&](int64_t k) {
    const double level = first + static_cast<double>(k) * Interval;
    TContourSegments segments;
    for (uint32_t n = start[static_cast<std::size_t>(k)]; n < start[static_cast<std::size_t>(k) + 1]; ++n) {
      static_cast<const TElement2D*>(Items(static_cast<int>(byLevel[n])))->ContourSegments(ValueIndexElev, level, segments);
      for (const TSegmentCoOrds& segment : segments) contours.AddEdge(static_cast<int>(k), segment);
    }
  });
  contours.GenerateContours();
  return contours.ExportContours();
}

std::vector<TContourLine> TListElementSurface::GetContours(int ValIndex) {
  const TDataContour& settings = *ElementOptions()->ContourData;
  std::vector<std::vector<TContourLine>> parts(static_cast<std::size_t>(Count()));
  ParallelFor(0, Count(), [&](int64_t i) {
    const auto* e = static_cast<const TElementSurface*>(Items(static_cast<int>(i)));
    if (ValIndex >= 0 && IsValueElement(*e)) return;
    parts[static_cast<std::size_t>(i)] = e->GetContours(ValIndex, settings);
  });
  // Moved, not copied: a million triangles' lines were copied point by
  // point into the joined list.
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  std::vector<TContourLine> lines;
  lines.reserve(total);
  for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(lines));
  return lines;
}

std::vector<TListElementSurface::TContourBlock> TListElementSurface::glGetContourBlocks(int ValIndex) {
  // The vertices as GetContours lists the lines, minor and major apart, but
  // written straight into arrays block by block: a survey's lines one by
  // one (a record and two arrays each, joined on one thread) took longer
  // than the rest of its drawing buffers.
  const TRenderOptionsElement* options = ElementOptions();
  const TDataContour& settings = *options->ContourData;
  const int64_t count = Count();
  const int64_t blocks = std::min<int64_t>(count, 1024);
  std::vector<TContourBlock> parts(static_cast<std::size_t>(blocks));
  ParallelFor(0, blocks, [&](int64_t b) {
    TContourBlock& part = parts[static_cast<std::size_t>(b)];
    TContourSegments segments;
    for (int64_t i = count * b / blocks, end = count * (b + 1) / blocks; i < end; ++i) {
      const auto* e = static_cast<const TElementSurface*>(Items(static_cast<int>(i)));
      if (ValIndex >= 0 && IsValueElement(*e)) continue;
      e->ForEachContour(ValIndex, settings, segments, [&](const TPoint3D& Start, const TPoint3D& End) {
        std::vector<float>& target = options->IsMajorContour(Start.Z) ? part.Major : part.Minor;
        target.insert(target.end(), {Start.X, Start.Y, Start.Z, End.X, End.Y, End.Z});
      });
    }
  });
  return parts;
}

std::vector<std::vector<float>> TListElementSurface::glGetContourVBO(int ValIndex) {
  const std::vector<TContourBlock> parts = glGetContourBlocks(ValIndex);
  std::vector<std::vector<float>> result(2);
  std::size_t minor = 0, major = 0;
  for (const TContourBlock& part : parts) {
    minor += part.Minor.size();
    major += part.Major.size();
  }
  result[0].reserve(minor);
  result[1].reserve(major);
  for (const TContourBlock& part : parts) {
    result[0].insert(result[0].end(), part.Minor.begin(), part.Minor.end());
    result[1].insert(result[1].end(), part.Major.begin(), part.Major.end());
  }
  return result;
}

std::vector<TSegmentCoOrds> TListElementSurface::GetElevationEdges(int ValIndex, double Elevation) const {
  // In Double, as the contour lines.
  std::vector<TSegmentCoOrds> edges;
  TContourSegments segments;
  TriangleWalk::ForEach(
      0, static_cast<std::size_t>(Count()),
      [this](std::size_t i) { return static_cast<const TElement2D*>(Items(static_cast<int>(i))); },
      [&](std::size_t, const TElement2D& e) {
        e.ContourSegments(ValIndex, Elevation, segments);
        edges.insert(edges.end(), segments.begin(), segments.end());
      });
  return edges;
}

std::vector<TSegmentCoOrds> TListElementSurface::GetElevationOpenEdges(double Elevation,
                                                                       const TElevationValid& ElevationValid) const {
  std::vector<TSegmentCoOrds> edges;
  for (int i = 0; i < Count(); ++i) {
    const auto part = static_cast<const TElement2D*>(Items(i))->GetElevationOpenEdges(Elevation, ElevationValid);
    edges.insert(edges.end(), part.begin(), part.end());
  }
  return edges;
}

double TListElementSurface::Value(int ValueIndex, const TCoOrd& CoOrd) const {
  const TElementSurface* e = GetElementCoOrd(CoOrd);
  return e ? e->Value(ValueIndex, CoOrd.x, CoOrd.y) : std::numeric_limits<double>::quiet_NaN();
}

void TListElementSurface::SetNodeValues(TNode3D* Node) const {
  Node->InitialiseValueArray();
  // Without value sets there is nothing to take from the triangle under
  // the node: it is not looked for.
  if (Node->ValueArray.Count() == 0) return;
  const TElementSurface* e = GetElementCoOrd(Node->CoOrd);
  if (!e) return;
  for (int i = 0; i < Node->ValueArray.Count(); ++i)
    Node->ValueArray.SetValue(i, e->Value(i, Node->CoOrd.x, Node->CoOrd.y));
}

void TListElementSurface::SetNodeElevations(TMergeType MergeType, std::span<TNode3D* const> Nodes) const {
  // Every triangle holding a node gives it the same elevation (the planes of
  // neighbours agree on their shared edge), so the located one stands for
  // them all.
  std::vector<TCoOrd> points(Nodes.size());
  for (std::size_t i = 0; i < Nodes.size(); ++i) points[i] = Nodes[i]->CoOrd;
  std::vector<TElementSurface*> found(points.size());
  GetElementCoOrds(points, found);
  ParallelFor(0, static_cast<int64_t>(Nodes.size()), [&](int64_t i) {
    if (const TElementSurface* e = found[static_cast<std::size_t>(i)]) e->SetNodeElevation(MergeType, Nodes[static_cast<std::size_t>(i)]);
  });
}

std::vector<TPlane> TListElementSurface::GetPlaneArray() const {
  std::vector<TPlane> planes(static_cast<std::size_t>(Count()));
  ParallelForChunks(0, Count(), [&](int64_t Begin, int64_t End) {
    TriangleWalk::ForEach(
        static_cast<std::size_t>(Begin), static_cast<std::size_t>(End),
        [this](std::size_t i) { return static_cast<const TElement2D*>(Items(static_cast<int>(i))); },
        [&planes](std::size_t i, const TElement2D& e) { planes[i] = e.GetPlane(); });
  });
  return planes;
}

std::vector<std::unique_ptr<TFillData>> TListElementSurface::TINVolume(std::span<const double> Elevations,
                                                                       const TListElementSurface& BaseElements,
                                                                       const IUpdateUIPtr& UpdateUI) const {
  std::vector<std::unique_ptr<TFillData>> result;
  for (std::size_t i = 0; i < Elevations.size(); ++i) result.push_back(std::make_unique<TFillData>());
  const std::vector<TElementSurface*> candidates = BaseElements.ElementsLimits(Limits());
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Calculating TIN Volume..."), 0, Count() - 1);
  try {
    if (!Elevations.empty() && !candidates.empty()) {
      const TBoxGrid grid(candidates);
      // Blocks of triangles in parallel, each pair's cut and fill kept; the
      // sums then run pair by pair in list and candidate order.
      constexpr int block = 2048;
      const std::size_t levels = Elevations.size();
      std::vector<std::vector<TCutFill>> parts(block);
      for (int from = 0; from < Count(); from += block) {
        const int to = std::min(Count(), from + block);
        ParallelFor(from, to, [&](int64_t t) {
          const auto* model = static_cast<const TElementSurface*>(Items(static_cast<int>(t)));
          std::vector<TCutFill>& own = parts[static_cast<std::size_t>(t - from)];
          own.clear();
          thread_local std::vector<uint32_t> near;
          grid.Query(model->Limits(), near);
          for (uint32_t b : near) {
            const std::vector<TCutFill> pair = model->CutFill(Elevations, *candidates[b]);
            if (pair.size() == levels) own.insert(own.end(), pair.begin(), pair.end());
          }
        });
        // The pairs' cut volumes are negative; the records hold the size of
        // the cut (TFillData::AddCutFill), as every other cut and fill does.
        for (int t = from; t < to; ++t) {
          const std::vector<TCutFill>& own = parts[static_cast<std::size_t>(t - from)];
          for (std::size_t k = 0; k < own.size(); ++k) result[k % levels]->AddCutFill(own[k]);
        }
        if (CancelOp.Cancel()) {
          result.clear();
          break;
        }
        if (UpdateUI) UpdateUI->SetProgress(to - 1);
      }
    }
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  return result;
}

std::unique_ptr<TFillData> TListElementSurface::GetPlaneFillVolume(double Elevation) const {
  auto fill = std::make_unique<TFillData>();
  for (int i = 0; i < Count(); ++i) {
    const std::unique_ptr<TFillData> part(static_cast<const TElement2D*>(Items(i))->PlaneFillVolume(Elevation));
    if (part) fill->Add(*part);
  }
  return fill;
}

double TListElementSurface::ValueVolume(int Index) const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += static_cast<const TElement2D*>(Items(i))->ValueVolume(Index);
  return sum;
}

double TListElementSurface::ValueCutVolume(int Index) const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += static_cast<const TElement2D*>(Items(i))->ValueCutVolume(Index);
  return sum;
}

double TListElementSurface::ValueFillVolume(int Index) const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += static_cast<const TElement2D*>(Items(i))->ValueFillVolume(Index);
  return sum;
}

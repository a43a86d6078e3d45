#include "views/GridData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "geometry/IBoundary.h"
#include "geometry/ListNode3DLine.h"

namespace GridDataScan {

struct TPlan {
  double x, y;
};

// A stretch of one column [Low, High] in y.
struct TBand {
  double Low, High;
};

// A piece of work: rows [FirstRow, EndRow) of one column.
struct TItem {
  int64_t Column;
  int64_t FirstRow, EndRow;
};

// The rows of a column are cut into pieces of at most this many, so that a
// tall lattice is still worked out in parallel.
constexpr int64_t RowsPerItem = 1 << 16;
// About this many lattice points are worked out before they are handed on.
constexpr int64_t PointsPerChunk = 1 << 18;

// The boundary's corners in order when it is a node string (its point test
// closes it from the last node to the first); empty for any other boundary,
// or one with a corner that is not a number.
std::vector<TPlan> PlanRing(const IBoundary& Boundary) {
  std::vector<TPlan> ring;
  const auto* line = dynamic_cast<const TListNode3DLine*>(&Boundary);
  if (!line) return ring;
  ring.reserve(size_t(line->Count()));
  for (const TNode3D* node = line->BaseData(); node; node = node->Next()) {
    if (!std::isfinite(node->CoOrd.x) || !std::isfinite(node->CoOrd.y)) return {};
    ring.push_back({node->CoOrd.x, node->CoOrd.y});
  }
  return ring;
}

// The edges of the ring that reach each column (within Eps), as lists per
// column: edge k runs from corner k to corner k + 1 (the last to the first).
struct TColumnEdges {
  std::vector<int64_t> Start;
  std::vector<int32_t> Edges;
};

TColumnEdges IndexEdges(const std::vector<TPlan>& Ring, double X0, double Step, int64_t Columns, double Eps) {
  TColumnEdges index;
  index.Start.assign(size_t(Columns + 1), 0);
  const size_t n = Ring.size();
  auto span = [&](size_t k, int64_t& First, int64_t& Last) {
    const TPlan& a = Ring[k];
    const TPlan& b = Ring[(k + 1) % n];
    const double lo = (std::min(a.x, b.x) - Eps - X0) / Step, hi = (std::max(a.x, b.x) + Eps - X0) / Step;
    First = std::max<int64_t>(0, int64_t(std::ceil(lo)));
    Last = std::min<int64_t>(Columns - 1, int64_t(std::floor(hi)));
  };
  for (size_t k = 0; k < n; ++k) {
    int64_t first, last;
    span(k, first, last);
    for (int64_t c = first; c <= last; ++c) ++index.Start[size_t(c + 1)];
  }
  for (int64_t c = 0; c < Columns; ++c) index.Start[size_t(c + 1)] += index.Start[size_t(c)];
  index.Edges.resize(size_t(index.Start.back()));
  std::vector<int64_t> fill(index.Start.begin(), index.Start.end() - 1);
  for (size_t k = 0; k < n; ++k) {
    int64_t first, last;
    span(k, first, last);
    for (int64_t c = first; c <= last; ++c) index.Edges[size_t(fill[size_t(c)]++)] = int32_t(k);
  }
  return index;
}

// Where the column x = X meets the ring: the crossings of the edges that
// straddle it (the even-odd rule along the column), and the stretches
// within rounding distance of the ring (near a crossing, a corner or an
// edge along the column), where only the boundary's own test decides.
struct TColumnCut {
  std::vector<double> Crossings;
  std::vector<TBand> Bands;
};

TColumnCut CutColumn(const std::vector<TPlan>& Ring, const TColumnEdges& Index, int64_t Column, double X, double Eps) {
  TColumnCut cut;
  const size_t n = Ring.size();
  for (int64_t e = Index.Start[size_t(Column)]; e < Index.Start[size_t(Column + 1)]; ++e) {
    const size_t k = size_t(Index.Edges[size_t(e)]);
    const TPlan& a = Ring[k];
    const TPlan& b = Ring[(k + 1) % n];
    if ((a.x > X) != (b.x > X)) {
      const double slope = (b.y - a.y) / (b.x - a.x);
      const double y = a.y + (X - a.x) * slope;
      cut.Crossings.push_back(y);
      const double w = Eps * (1 + std::fabs(slope));
      cut.Bands.push_back({y - w, y + w});
    }
    const bool nearA = std::fabs(a.x - X) <= Eps, nearB = std::fabs(b.x - X) <= Eps;
    if (nearA && nearB)
      cut.Bands.push_back({std::min(a.y, b.y) - Eps, std::max(a.y, b.y) + Eps});
    else if (nearA)
      cut.Bands.push_back({a.y - Eps, a.y + Eps});
    else if (nearB)
      cut.Bands.push_back({b.y - Eps, b.y + Eps});
  }
  std::sort(cut.Crossings.begin(), cut.Crossings.end());
  std::sort(cut.Bands.begin(), cut.Bands.end(), [](const TBand& p, const TBand& q) { return p.Low < q.Low; });
  // Overlapping stretches merged, so that a walk up the column meets them
  // in order.
  std::vector<TBand> merged;
  for (const TBand& band : cut.Bands) {
    if (!merged.empty() && band.Low <= merged.back().High)
      merged.back().High = std::max(merged.back().High, band.High);
    else
      merged.push_back(band);
  }
  cut.Bands = std::move(merged);
  return cut;
}

}  // namespace GridDataScan

using namespace GridDataScan;

double TGridData::ColumnStep() const {
  return Shape == gsTriangular ? DeltaX * std::cos(std::numbers::pi / 6) : DeltaX;
}

double TGridData::RowStep() const { return Shape == gsTriangular ? DeltaX : DeltaY; }

void TGridData::Check() const {
  if (!Boundary) throw EVesk(QStringLiteral("The grid has no boundary."));
  if (!(DeltaX > 0) || !std::isfinite(DeltaX) || !(DeltaY > 0) || !std::isfinite(DeltaY))
    throw EVesk(QStringLiteral("The grid spacing must be a number greater than 0."));
  const TLocationLimits limits = Boundary->GetLimits();
  if (!std::isfinite(limits.Minimum.x) || !std::isfinite(limits.Minimum.y) || !std::isfinite(limits.Maximum.x) ||
      !std::isfinite(limits.Maximum.y))
    throw EVesk(QStringLiteral("The grid boundary has no extent."));
  const double x0 = StartPoint().x, y0 = StartPoint().y;
  const double columns = std::floor((limits.Maximum.x - x0) / ColumnStep()) + 1;
  const double rows = std::floor((limits.Maximum.y - y0) / RowStep()) + 1;
  if (!(columns * rows <= double(std::numeric_limits<int32_t>::max())))
    throw EVesk(QStringLiteral("The grid would hold %1 points: choose a larger spacing.").arg(columns * rows, 0, 'g', 3));
}

TCoOrd TGridData::StartPoint() const {
  const TLocationLimits limits = Boundary->GetLimits();
  return TCoOrd(SeedX + std::floor((limits.Minimum.x - SeedX) / DeltaX) * DeltaX,
                SeedY + std::floor((limits.Minimum.y - SeedY) / DeltaY) * DeltaY, 0);
}

int64_t TGridData::ColumnCount() const {
  return int64_t(std::floor((Boundary->GetLimits().Maximum.x - StartPoint().x) / ColumnStep()));
}

int64_t TGridData::RowCount() const {
  return int64_t(std::floor((Boundary->GetLimits().Maximum.y - StartPoint().y) / RowStep()));
}

double TGridData::GetElevation(const TCoOrd& CoOrd) const {
  if (ElevationSource == gdeModel && ElevationModel) return ElevationModel->Elevation(CoOrd);
  return Elevation;
}

void TGridData::Initialise() {
  // The first look-up builds the surface's point location, here rather
  // than inside the parallel loops of the scan.
  if (ElevationSource == gdeModel && ElevationModel) (void)ElevationModel->Elevation(TCoOrd(0, 0, 0));
}

bool TGridData::Generate(const TGridProc& GridProc, const TGridProgress& UpdateProgress,
                         const std::atomic<bool>* Cancel) {
  Check();
  Initialise();
  const TLocationLimits limits = Boundary->GetLimits();
  const TCoOrd start = StartPoint();
  const double sx = ColumnStep(), sy = RowStep();
  const int64_t columns = ColumnCount() + 1, rows = RowCount() + 1;
  const int64_t total = columns * rows;
  // Rounding distance of the boundary's coordinates.
  const double scale = std::max({std::fabs(limits.Minimum.x), std::fabs(limits.Maximum.x), std::fabs(limits.Minimum.y),
                                 std::fabs(limits.Maximum.y), limits.DeltaX(), limits.DeltaY(), 1.0});
  const double eps = 1e-9 * scale;
  const std::vector<TPlan> ring = PlanRing(*Boundary);
  const bool scan = !ring.empty();
  const TColumnEdges index = scan ? IndexEdges(ring, start.x, sx, columns, eps) : TColumnEdges{};
  // Odd columns of the triangular lattice start half a spacing up.
  auto columnX = [&](int64_t i) { return start.x + double(i) * sx; };
  auto columnY = [&](int64_t i) { return Shape == gsTriangular && (i & 1) ? start.y + DeltaX * 0.5 : start.y; };

  std::vector<TItem> items;
  std::vector<std::vector<TCoOrd>> found;
  int64_t visited = 0;
  int percent = -1;
  auto report = [&] {
    const int p = int(std::min<int64_t>(100, visited * 100 / total));
    if (p != percent && UpdateProgress) UpdateProgress(p);
    percent = p;
  };
  report();
  int64_t column = 0, row = 0;
  while (column < columns) {
    if (Cancel && Cancel->load()) return false;
    items.clear();
    for (int64_t points = 0; column < columns && points < PointsPerChunk;) {
      const int64_t end = std::min(rows, row + RowsPerItem);
      items.push_back({column, row, end});
      points += end - row;
      row = end;
      if (row == rows) ++column, row = 0;
    }
    found.assign(items.size(), {});
    ParallelFor(0, int64_t(items.size()), [&](int64_t k) {
      if (Cancel && Cancel->load()) return;
      const TItem& item = items[size_t(k)];
      const double x = columnX(item.Column), y0 = columnY(item.Column);
      std::vector<TCoOrd>& points = found[size_t(k)];
      points.reserve(size_t(item.EndRow - item.FirstRow));
      auto exact = [&](const TCoOrd& p) { return Boundary->PointInArea(p) != ieOut; };
      if (!scan) {
        for (int64_t j = item.FirstRow; j < item.EndRow; ++j) {
          const TCoOrd p(x, y0 + double(j) * sy, 0);
          if (exact(p)) points.push_back(p);
        }
      } else if (ring.size() > 2) {
        const TColumnCut cut = CutColumn(ring, index, item.Column, x, eps);
        const double first = y0 + double(item.FirstRow) * sy;
        size_t crossing = size_t(std::lower_bound(cut.Crossings.begin(), cut.Crossings.end(), first) - cut.Crossings.begin());
        size_t band = 0;
        while (band < cut.Bands.size() && cut.Bands[band].High < first) ++band;
        for (int64_t j = item.FirstRow; j < item.EndRow; ++j) {
          const TCoOrd p(x, y0 + double(j) * sy, 0);
          while (crossing < cut.Crossings.size() && cut.Crossings[crossing] < p.y) ++crossing;
          while (band < cut.Bands.size() && cut.Bands[band].High < p.y) ++band;
          const bool nearBoundary = band < cut.Bands.size() && cut.Bands[band].Low <= p.y;
          if (nearBoundary ? exact(p) : (crossing & 1) != 0) points.push_back(p);
        }
      }
      if (ElevationSource == gdeModel && ElevationModel)
        for (TCoOrd& p : points) p.z = ElevationModel->Elevation(p);
      else
        for (TCoOrd& p : points) p.z = Elevation;
    });
    if (Cancel && Cancel->load()) return false;
    for (size_t k = 0; k < items.size(); ++k) {
      for (const TCoOrd& p : found[k]) GridProc(p);
      visited += items[k].EndRow - items[k].FirstRow;
      report();
    }
  }
  return true;
}

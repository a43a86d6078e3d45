#include "surface/TriangleLocator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Parallel.h"

// How the grid keeps exactly the terrain's answer: a triangle can answer
// "in" or "on" only for a point inside its box (the test's first step), and
// only within the tolerance band of its edges: |s| <= 1e-5 on the cross
// value puts a point at most 1e-5 / |AB| from the edge's line, and the box
// cuts off the far ends of the bands at sharp corners, so every point the
// test accepts lies within about three times the widest band of the
// triangle. Each triangle is registered in every cell, row by row, that its
// plan region widened by four times that band (plus a margin for rounding)
// meets, never beyond the cells of its box. Cells are found with one
// monotone mapping (floor of (x - x0) / cell, clamped) for the triangle and
// for the point alike, so a point's cell lies within the cell range of any
// box holding it. So every triangle that would accept a point is among the
// candidates of the point's cell, which are tested with the very same test,
// in ascending index: the first "in" answers; failing that, the first "on".

namespace {

constexpr double LocatorTolerance = PlanTestTolerance;
constexpr double LocatorEpsilon = std::numeric_limits<double>::epsilon();

// A triangle with a corner that is no number, or beyond the coordinate
// range (where the cells' sizes would overflow), holds no point.
bool LocatorValid(const TPlanTriangle& T) {
  for (int i = 0; i < 3; ++i)
    if (!CoOrdValueInRange(T.X[i]) || !CoOrdValueInRange(T.Y[i])) return false;
  return true;
}

inline TInElement LocatorInTriangle(const TCoOrd& P, const TPlanTriangle& T) {
  const double minX = std::min({T.X[0], T.X[1], T.X[2]}), maxX = std::max({T.X[0], T.X[1], T.X[2]});
  const double minY = std::min({T.Y[0], T.Y[1], T.Y[2]}), maxY = std::max({T.Y[0], T.Y[1], T.Y[2]});
  // NaN corners or a NaN point fail every comparison below, so the box test
  // is written to let nothing through then.
  if (!(P.x >= minX && P.x <= maxX && P.y >= minY && P.y <= maxY)) return ieOut;
  for (int i = 0; i < 3; ++i) {
    const int j = i == 2 ? 0 : i + 1;
    const double ax = T.X[i], ay = T.Y[i], bx = T.X[j], by = T.Y[j];
    const double s = (P.y - ay) * (bx - ax) - (P.x - ax) * (by - ay);
    if (s > LocatorTolerance) continue;
    if (std::fabs(s) <= LocatorTolerance) {
      // On the edge when the point's projection falls between A and B. (A
      // box spanned by A and B would be flat for an edge along an axis and
      // put a point a hair inside the triangle outside both triangles of
      // that edge.)
      const double along = (P.x - ax) * (bx - ax) + (P.y - ay) * (by - ay);
      return 0 <= along && along <= (bx - ax) * (bx - ax) + (by - ay) * (by - ay) ? ieBoundary : ieOut;
    }
    return ieOut;
  }
  return ieIn;
}

// The x range of the triangle within the band Low <= y <= High, or an empty
// range (+inf, -inf) when it does not reach the band.
void LocatorStripRange(const TPlanTriangle& T, double Low, double High, double& XMin, double& XMax) {
  XMin = std::numeric_limits<double>::infinity();
  XMax = -XMin;
  const auto take = [&](double x) { XMin = std::min(XMin, x), XMax = std::max(XMax, x); };
  for (int i = 0; i < 3; ++i)
    if (Low <= T.Y[i] && T.Y[i] <= High) take(T.X[i]);
  for (int i = 0; i < 3; ++i) {
    const int j = i == 2 ? 0 : i + 1;
    const double yi = T.Y[i], yj = T.Y[j];
    if (yi == yj) continue;
    for (double y : {Low, High})
      if ((yi < y) != (yj < y)) take(T.X[i] + (y - yi) * (T.X[j] - T.X[i]) / (yj - yi));
  }
}

}  // namespace

TInElement PlanPointInTriangle(const TCoOrd& P, const TPlanTriangle& T) { return LocatorInTriangle(P, T); }

void TTriangleLocator::Clear() {
  FTriangles = {};
  FCellStart = {};
  FCellTriangles = {};
  FAddedHead = {};
  FAdded = {};
  FBuiltCount = 0;
  FColumns = FRows = 0;
  FX0 = FY0 = 0, FX1 = FY1 = -1;
}

int32_t TTriangleLocator::Column(double x) const {
  const double q = (x - FX0) * FInvCell;
  if (!(q > 0)) return 0;
  return q >= FColumns ? FColumns - 1 : static_cast<int32_t>(q);
}

int32_t TTriangleLocator::Row(double y) const {
  const double q = (y - FY0) * FInvCell;
  if (!(q > 0)) return 0;
  return q >= FRows ? FRows - 1 : static_cast<int32_t>(q);
}

template <class TAdd>
void TTriangleLocator::RegisterTriangle(const TPlanTriangle& T, TAdd&& Add) const {
  const int32_t c0 = Column(std::min({T.X[0], T.X[1], T.X[2]})), c1 = Column(std::max({T.X[0], T.X[1], T.X[2]}));
  const int32_t r0 = Row(std::min({T.Y[0], T.Y[1], T.Y[2]})), r1 = Row(std::max({T.Y[0], T.Y[1], T.Y[2]}));
  const auto addRow = [&](int32_t r, int32_t a, int32_t b) {
    for (int32_t c = a; c <= b; ++c) Add(static_cast<std::size_t>(r) * FColumns + c);
  };
  // A small box: all its cells. Rows would drop one or two of them at
  // most, and cost more to build than the extra candidates cost queries.
  if ((c1 - c0 + 1) * static_cast<int64_t>(r1 - r0 + 1) <= 6) {
    for (int32_t r = r0; r <= r1; ++r) addRow(r, c0, c1);
    return;
  }
  double shortest = std::numeric_limits<double>::infinity(), largest = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = i == 2 ? 0 : i + 1;
    const double ex = T.X[j] - T.X[i], ey = T.Y[j] - T.Y[i];
    shortest = std::min(shortest, ex * ex + ey * ey);
    largest = std::max({largest, std::fabs(T.X[i]), std::fabs(T.Y[i])});
  }
  const double margin = 4 * LocatorTolerance / std::sqrt(shortest) + 64 * LocatorEpsilon * largest + 1e-6 * FCell;
  // A band as wide as a cell (a triangle of a few micrometres): the box.
  if (!(margin < FCell)) {
    for (int32_t r = r0; r <= r1; ++r) addRow(r, c0, c1);
    return;
  }
  for (int32_t r = r0; r <= r1; ++r) {
    double xMin, xMax;
    LocatorStripRange(T, FY0 + r * FCell - margin, FY0 + (r + 1) * FCell + margin, xMin, xMax);
    if (xMin > xMax) {
      addRow(r, c0, c1);  // rounding kept the band off the triangle: take the box's row
    } else {
      addRow(r, std::max(c0, Column(xMin - margin)), std::min(c1, Column(xMax + margin)));
    }
  }
}

void TTriangleLocator::Build(std::span<const TPlanTriangle> Triangles) {
  Clear();
  FTriangles.assign(Triangles.begin(), Triangles.end());
  BuildCells();
}

void TTriangleLocator::Build(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh) {
  Clear();
  FTriangles.resize(Mesh.Triangles.size());
  const auto nodes = static_cast<int32_t>(Nodes.size());
  for (std::size_t t = 0; t < FTriangles.size(); ++t)
    for (int i = 0; i < 3; ++i) {
      const int32_t n = Mesh.Triangles[t].Nodes[i];
      const bool known = n >= 0 && n < nodes;
      FTriangles[t].X[i] = known ? Nodes[n].x : std::numeric_limits<double>::quiet_NaN();
      FTriangles[t].Y[i] = known ? Nodes[n].y : std::numeric_limits<double>::quiet_NaN();
    }
  BuildCells();
}

void TTriangleLocator::BuildCells() {
  FAddedHead = {};
  FAdded = {};
  FBuiltCount = FTriangles.size();
  FCellStart = {};
  FCellTriangles = {};
  FColumns = FRows = 0;
  FX0 = FY0 = 0, FX1 = FY1 = -1;
  double area = 0;
  int64_t valid = 0;
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const TPlanTriangle& t : FTriangles) {
    if (!LocatorValid(t)) continue;
    ++valid;
    for (int i = 0; i < 3; ++i) {
      x0 = std::min(x0, t.X[i]), x1 = std::max(x1, t.X[i]);
      y0 = std::min(y0, t.Y[i]), y1 = std::max(y1, t.Y[i]);
    }
    area += 0.5 * std::fabs((t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.Y[1] - t.Y[0]) * (t.X[2] - t.X[0]));
  }
  if (valid == 0) return;
  FX0 = x0, FY0 = y0, FX1 = x1, FY1 = y1;
  const double width = x1 - x0, height = y1 - y0;
  // About one cell for every two triangles of mean size (measured best for
  // building and querying together); no more cells than four for every
  // triangle, whatever the spread of the set.
  double cell = std::sqrt(2 * area / valid);
  if (!(cell > 0) || !std::isfinite(cell)) cell = std::max(width, height) / std::sqrt(static_cast<double>(valid));
  if (!(cell > 0)) cell = 1;
  const auto cellsFor = [&](double size) {
    return std::max(1.0, std::ceil(width / size)) * std::max(1.0, std::ceil(height / size));
  };
  while (cellsFor(cell) > 4.0 * valid + 16) cell *= 1.25;
  FCell = cell;
  FInvCell = 1 / cell;
  FColumns = static_cast<int32_t>(std::max(1.0, std::ceil(width / cell)));
  FRows = static_cast<int32_t>(std::max(1.0, std::ceil(height / cell)));

  const std::size_t cells = static_cast<std::size_t>(FColumns) * FRows;
  FCellStart.assign(cells + 1, 0);
  for (const TPlanTriangle& t : FTriangles)
    if (LocatorValid(t)) RegisterTriangle(t, [&](std::size_t c) { ++FCellStart[c + 1]; });
  for (std::size_t c = 0; c < cells; ++c) FCellStart[c + 1] += FCellStart[c];
  FCellTriangles.resize(FCellStart[cells]);
  std::vector<uint32_t> fill(FCellStart.begin(), FCellStart.end() - 1);
  for (int32_t i = 0; i < TriangleCount(); ++i)
    if (LocatorValid(FTriangles[i])) RegisterTriangle(FTriangles[i], [&](std::size_t c) { FCellTriangles[fill[c]++] = i; });
}

bool TTriangleLocator::CellOf(const TCoOrd& P, std::size_t& Cell) const {
  if (!(P.x >= FX0 && P.x <= FX1 && P.y >= FY0 && P.y <= FY1)) return false;
  Cell = static_cast<std::size_t>(Row(P.y)) * FColumns + Column(P.x);
  return true;
}

int32_t TTriangleLocator::Locate(const TCoOrd& P) const {
  std::size_t cell;
  if (!CellOf(P, cell)) return -1;
  // Triangles registered again since the build are not in index order: the
  // lowest of them that answers is kept, and the cell's own list (ascending)
  // is searched below it. A rewritten triangle still listed by its old
  // shape is only a candidate that fails.
  constexpr int32_t none = std::numeric_limits<int32_t>::max();
  int32_t inside = none, boundary = none;
  ForAdded(cell, [&](int32_t t) {
    const TInElement answer = LocatorInTriangle(P, FTriangles[t]);
    if (answer == ieIn) inside = std::min(inside, t);
    if (answer == ieBoundary) boundary = std::min(boundary, t);
  });
  const uint32_t first = FCellStart[cell], end = FCellStart[cell + 1];
  // The candidates' corners lie apart (a run of indices per row of the
  // terrain or more): all are asked for before the first is tested.
  for (uint32_t k = first; k < end; ++k) {
    const char* corners = reinterpret_cast<const char*>(&FTriangles[FCellTriangles[k]]);
    __builtin_prefetch(corners);
    __builtin_prefetch(corners + sizeof(TPlanTriangle) - 1);
  }
  for (uint32_t k = first; k < end; ++k) {
    const int32_t t = FCellTriangles[k];
    if (t >= inside) break;
    const TInElement answer = LocatorInTriangle(P, FTriangles[t]);
    if (answer == ieIn) return t;
    if (answer == ieBoundary && t < boundary) boundary = t;
  }
  if (inside != none) return inside;
  return boundary != none ? boundary : -1;
}

void TTriangleLocator::Update(std::span<const int32_t> Triangles, std::span<const TPlanTriangle> Corners) {
  const TPlanTriangle missing = {{std::numeric_limits<double>::quiet_NaN(), 0, 0}, {0, 0, 0}};
  // Without cells (nothing held a point) every triangle goes into the new ones.
  bool rebuild = FColumns == 0;
  if (!rebuild && FAddedHead.empty()) FAddedHead.assign(static_cast<std::size_t>(FColumns) * FRows, -1);
  for (std::size_t i = 0; i < Triangles.size() && i < Corners.size(); ++i) {
    const int32_t t = Triangles[i];
    if (t < 0) continue;
    if (static_cast<std::size_t>(t) >= FTriangles.size()) FTriangles.resize(static_cast<std::size_t>(t) + 1, missing);
    const TPlanTriangle& corners = Corners[i];
    FTriangles[static_cast<std::size_t>(t)] = corners;
    if (!LocatorValid(corners)) continue;
    for (int k = 0; k < 3; ++k)
      if (!(corners.X[k] >= FX0 && corners.X[k] <= FX1 && corners.Y[k] >= FY0 && corners.Y[k] <= FY1)) rebuild = true;
    if (rebuild) continue;
    RegisterTriangle(corners, [&](std::size_t c) {
      FAdded.push_back({t, FAddedHead[c]});
      FAddedHead[c] = static_cast<int32_t>(FAdded.size() - 1);
    });
  }
  if (rebuild || FTriangles.size() > 2 * FBuiltCount || FAdded.size() > FCellTriangles.size() + 1024) BuildCells();
}

void TTriangleLocator::Locate(std::span<const TCoOrd> Points, std::span<int32_t> Result) const {
  constexpr int64_t chunk = 4096;
  const auto count = static_cast<int64_t>(Points.size());
  // Each level of the index a point reads waits for the one before it (the
  // cell's bounds, its candidate list, the candidates' corners). Points far
  // apart share none of them: while point i is tested, the bounds of a point
  // further on are asked for, the list of a nearer one (its bounds asked
  // for by then) and the corners of the next few.
  constexpr int64_t boundsAhead = 12, listAhead = 8, cornersAhead = 4;
  ParallelFor(0, (count + chunk - 1) / chunk, [&](int64_t c) {
    const int64_t end = std::min(count, (c + 1) * chunk);
    for (int64_t i = c * chunk; i < end; ++i) {
      std::size_t cell;
      if (i + boundsAhead < end && CellOf(Points[i + boundsAhead], cell)) __builtin_prefetch(&FCellStart[cell]);
      if (i + listAhead < end && CellOf(Points[i + listAhead], cell)) {
        const uint32_t first = FCellStart[cell], last = FCellStart[cell + 1];
        if (first < last) {
          __builtin_prefetch(&FCellTriangles[first]);
          __builtin_prefetch(&FCellTriangles[last - 1]);
        }
      }
      if (i + cornersAhead < end && CellOf(Points[i + cornersAhead], cell))
        for (uint32_t k = FCellStart[cell], last = FCellStart[cell + 1]; k < last; ++k) {
          const char* corners = reinterpret_cast<const char*>(&FTriangles[FCellTriangles[k]]);
          __builtin_prefetch(corners);
          __builtin_prefetch(corners + sizeof(TPlanTriangle) - 1);
        }
      Result[i] = Locate(Points[i]);
    }
  });
}

TLocatorHit TTriangleLocator::FirstAlong(const TCoOrd& Start, const TCoOrd& End, double From) const {
  TLocatorHit best;
  if (Empty() || FColumns == 0) return best;
  const double dx = End.x - Start.x, dy = End.y - Start.y;
  // The part of the segment beyond From inside the index's box.
  double ta = std::max(From, 0.0), tb = 1;
  const auto clip = [&](double s, double d, double low, double high) {
    if (d == 0) return low <= s && s <= high;
    double u = (low - s) / d, v = (high - s) / d;
    if (u > v) std::swap(u, v);
    ta = std::max(ta, u), tb = std::min(tb, v);
    return ta <= tb;
  };
  if (!clip(Start.x, dx, FX0, FX1) || !clip(Start.y, dy, FY0, FY1)) return best;

  const double reach = std::max(From, 0.0);
  best.At = std::numeric_limits<double>::infinity();
  // The piece of the segment in a triangle, by its three edge half-planes.
  const auto tryTriangle = [&](int32_t t) {
    const TPlanTriangle& tri = FTriangles[t];
    double u0 = 0, u1 = 1;
    for (int i = 0; i < 3 && u0 <= u1; ++i) {
      const int j = i == 2 ? 0 : i + 1;
      const double ex = tri.X[j] - tri.X[i], ey = tri.Y[j] - tri.Y[i];
      const double f0 = ex * (Start.y - tri.Y[i]) - ey * (Start.x - tri.X[i]);
      const double df = ex * dy - ey * dx;
      if (df == 0) {
        if (f0 < 0) u1 = -1;
      } else if (df > 0) {
        u0 = std::max(u0, -f0 / df);
      } else {
        u1 = std::min(u1, -f0 / df);
      }
    }
    if (!(u0 <= u1) || !(u1 > reach + 1e-12)) return;
    const double at = std::max(u0, reach);
    if (at < best.At || (at == best.At && t < best.Triangle)) best.At = at, best.Triangle = t;
  };
  const auto scanCell = [&](int32_t c, int32_t r) {
    if (c < 0 || r < 0 || c >= FColumns || r >= FRows) return;
    const std::size_t cell = static_cast<std::size_t>(r) * FColumns + c;
    for (uint32_t k = FCellStart[cell]; k < FCellStart[cell + 1]; ++k) tryTriangle(FCellTriangles[k]);
    ForAdded(cell, tryTriangle);
  };

  // Cell by cell along the segment; once a hit lies before the point where
  // the segment leaves the current cell, no later cell can hold an earlier one.
  int32_t c = Column(Start.x + ta * dx), r = Row(Start.y + ta * dy);
  const int stepC = dx > 0 ? 1 : -1, stepR = dy > 0 ? 1 : -1;
  const double inf = std::numeric_limits<double>::infinity();
  const auto nextX = [&] { return dx == 0 ? inf : (FX0 + (c + (dx > 0)) * FCell - Start.x) / dx; };
  const auto nextY = [&] { return dy == 0 ? inf : (FY0 + (r + (dy > 0)) * FCell - Start.y) / dy; };
  for (std::size_t steps = 0; steps <= static_cast<std::size_t>(FColumns) + FRows + 2; ++steps) {
    scanCell(c, r);
    const double tx = nextX(), ty = nextY();
    const double leave = std::min(tx, ty);
    if (best.Triangle >= 0 && best.At <= leave) break;
    if (leave >= tb) break;
    // Through a corner the cells on both sides are looked at too.
    if (std::fabs(tx - ty) <= 1e-12 * std::max(1.0, std::fabs(leave))) {
      scanCell(c + stepC, r);
      scanCell(c, r + stepR);
      c += stepC, r += stepR;
    } else if (tx < ty) {
      c += stepC;
    } else {
      r += stepR;
    }
    if (c < 0 || r < 0 || c >= FColumns || r >= FRows) break;
  }
  if (best.Triangle < 0) best.At = 0;
  return best;
}

std::size_t TTriangleLocator::MemoryBytes() const {
  const std::size_t added = FAddedHead.capacity() * sizeof(int32_t) + FAdded.capacity() * sizeof(TAdded);
  return FTriangles.capacity() * sizeof(TPlanTriangle) + FCellStart.capacity() * sizeof(uint32_t) +
         FCellTriangles.capacity() * sizeof(int32_t) + added;
}

// The geometry records in the innermost loops of triangulation, volumes and
// deposition: elevation of a triangle at a point, the cut of a triangle by a
// plane, the contour-band polygon, the split at an elevation and the cut and
// fill of a thickness triangle. Each runs beside a minimal hand-written loop
// over plain doubles that gives the same answers (checked before timing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "geometry/Triangle.h"

namespace {

// Every benchmark rebuilds the same seeded triangles, so a measurement and its hand-written
// counterpart work on equal input. The hand side first copies the corners into plain arrays,
// compares its answers with those of TTriangle or TTriangleArrayHelper triangle by triangle, and
// gives up with an error before timing if they differ. Only then is a BenchPairs timer started,
// closed right after the loop, so set-up and checks stay outside it. The hand loops must therefore
// keep the order of points and pieces, and in several cases the exact rounding, of the code they
// stand beside.
constexpr std::size_t GeometryBenchCount = 1024;

// Random triangles at map coordinates, z a thickness around zero.
std::vector<TTriangle> BenchTriangles() {
  // The fixed seed makes each call return the same triangles, which the comparison between
  // separately run benchmarks relies on.
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<TTriangle> triangles;
  while (triangles.size() < GeometryBenchCount) {
    const double x = 500000 + 1000 * unit(engine), y = 7000000 + 1000 * unit(engine);
    // Corner 1 lies 9 to 11 east of corner 0 and corner 2 lies 9 to 11 north, so the plan area
    // stays between about 40 and 61 and no triangle is degenerate or vertical. With z between -3
    // and 3, the levels used below miss some triangles and cut others.
    const TTriangle t({x, y, 3 * unit(engine)}, {x + 10 + unit(engine), y, 3 * unit(engine)},
                      {x, y + 10 + unit(engine), 3 * unit(engine)});
    triangles.push_back(t);
  }
  return triangles;
}

// The corners as plain doubles, the hand loops' input.
struct THandTriangle {
  double x[3], y[3], z[3];
};

std::vector<THandTriangle> HandTriangles(const std::vector<TTriangle>& Triangles) {
  std::vector<THandTriangle> hand(Triangles.size());
  for (std::size_t i = 0; i < Triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      hand[i].x[k] = Triangles[i].CoOrd(k).x;
      hand[i].y[k] = Triangles[i].CoOrd(k).y;
      hand[i].z[k] = Triangles[i].CoOrd(k).z;
    }
  return hand;
}

// The weights are positive and add up to 1, so the point falls inside the triangle.
TCoOrd ElevationPoint(const TTriangle& t) { return 0.25 * t.CoOrd(0) + 0.25 * t.CoOrd(1) + 0.5 * t.CoOrd(2); }

// ---- hand loops ----

float HandElevation(const THandTriangle& t, double px, double py) {
  // Two edge vectors give the normal (a, b, c) by their cross product, and e is its product with
  // corner 0, so the plane reads a*x + b*y + c*z = e.
  const double ux = t.x[0] - t.x[1], uy = t.y[0] - t.y[1], uz = t.z[0] - t.z[1];
  const double vx = t.x[1] - t.x[2], vy = t.y[1] - t.y[2], vz = t.z[1] - t.z[2];
  double a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
  double e = a * t.x[0] + b * t.y[0] + c * t.z[0];
  // Scaling to c = 1 before evaluating looks redundant, but it fixes the rounding, and the result
  // is compared with TTriangle::Elevation for exact equality. c is set last because the three
  // divisions need its old value. A vertical triangle skips the scaling and ends in a division by
  // zero.
  if (c != 0) {
    a /= c, b /= c, e /= c;
    c = 1;
  }
  return static_cast<float>((e - a * px - b * py) / c);
}

// Only the first n entries are set; the rest are uninitialised. No cut yields more than three
// points.
struct THandPoints {
  int n = 0;
  double x[3], y[3], z[3];
};

// The cut by a plane that is not vertical, with the signed distances in
// single precision measured from the plane's point above corner 0.
THandPoints HandPlaneCut(const THandTriangle& t, double a, double b, double c, double d) {
  THandPoints r;
  // Elevation of the plane above corner 0, which needs c to be non-zero. For a = b = 0, c = 1, d =
  // -0.5 it is 0.5.
  const double h = static_cast<float>(-(a * t.x[0] + b * t.y[0] + d) / c);
  float s[3];
  for (int i = 0; i < 3; ++i) {
    // Subtracting corner 0 first keeps the large map coordinates out of the products, which single
    // precision could not hold finely enough. With the plane z = 0.5 and c = 1, a corner at z = 2
    // gets 1.5. The value is scaled by the length of the normal.
    s[i] = static_cast<float>(a * (t.x[i] - t.x[0]) + b * (t.y[i] - t.y[0]) + c * (t.z[i] - h));
    // Snapping to exactly zero lets the cases below test for zero and for sign without a tolerance
    // of their own.
    if (std::fabs(static_cast<double>(s[i])) <= 1e-12) s[i] = 0;
  }
  const auto add = [&](int i) {
    r.x[r.n] = t.x[i], r.y[r.n] = t.y[i], r.z[r.n] = t.z[i];
    ++r.n;
  };
  // Intersects the line from corner i to corner j with the plane, measuring from i. Swapping the
  // arguments gives the same point but other rounding, and the agreement check allows only a few
  // units in the last place for x and y.
  const auto cross = [&](int i, int j) {
    const double vx = t.x[j] - t.x[i], vy = t.y[j] - t.y[i], vz = t.z[j] - t.z[i];
    const double den = a * vx + b * vy + c * vz;
    // The test is relative to the lengths of normal and edge, so it bounds the sine of the angle
    // between edge and plane, whatever their scale.
    if (std::fabs(den) <= 1e-12 * std::sqrt((a * a + b * b + c * c) * (vx * vx + vy * vy + vz * vz))) {
      // NaN marks an edge parallel to the plane while still counting as a point; SameFloat accepts
      // NaN against NaN.
      r.x[r.n] = r.y[r.n] = r.z[r.n] = NAN;
    } else {
      // Fraction of the way from i to j. From z = 2 to z = -1 at the level 0.5, den is -3 and k is
      // 1.5 / 3 = 0.5.
      const double k = -((a * t.x[i] + b * t.y[i] + c * t.z[i]) + d) / den;
      r.x[r.n] = t.x[i] + k * vx, r.y[r.n] = t.y[i] + k * vy, r.z[r.n] = t.z[i] + k * vz;
    }
    ++r.n;
  };
  // Both tests are strict, so a corner on the plane is neither apart from nor together with
  // another one. The cases below rely on that to tell the sign patterns from one another.
  const auto apart = [&](int i, int j) { return (s[i] > 0 && s[j] < 0) || (s[i] < 0 && s[j] > 0); };
  const auto together = [&](int i, int j) { return (s[i] > 0 && s[j] > 0) || (s[i] < 0 && s[j] < 0); };
  if (together(0, 1) && together(1, 2)) return r;
  // From here: all corners in the plane, one corner alone on its side (two crossings, both running
  // towards that corner), a touch at one corner, a cut through a corner and the opposite edge, and
  // an edge lying in the plane. The order of the points matters, since PlaneCutsAgree compares
  // them index by index.
  if (std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(s[2]) == 0) {
    add(0), add(1), add(2);
  } else if (together(1, 2) && apart(0, 1)) {
    cross(1, 0), cross(2, 0);
  } else if (together(0, 2) && apart(1, 0)) {
    cross(0, 1), cross(2, 1);
  } else if (together(0, 1) && apart(2, 0)) {
    cross(0, 2), cross(1, 2);
  } else if (s[0] == 0 && together(1, 2)) {
    add(0);
  } else if (s[1] == 0 && together(0, 2)) {
    add(1);
  } else if (s[2] == 0 && together(0, 1)) {
    add(2);
  } else if (s[0] == 0 && apart(1, 2)) {
    add(0), cross(2, 1);
  } else if (s[1] == 0 && apart(0, 2)) {
    add(1), cross(0, 2);
  } else if (s[2] == 0 && apart(0, 1)) {
    add(2), cross(0, 1);
  } else if (s[0] == 0 && s[1] == 0) {
    add(0), add(1);
  } else if (s[1] == 0 && s[2] == 0) {
    add(1), add(2);
  } else if (s[2] == 0 && s[0] == 0) {
    add(2), add(0);
  }
  return r;
}

// Cut and fill of a thickness triangle in closed form: the part on one side
// of z = 0 is the whole, a corner triangle, or the whole less the opposite
// corner triangle.
TCutFill HandCutFill(const THandTriangle& t, double RatioBase, double RatioModel) {
  // Plan area from the cross product of two edges; the absolute value makes the winding
  // irrelevant.
  const double area = 0.5 * std::fabs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]));
  const double total = area * (t.z[0] + t.z[1] + t.z[2]) / 3;
  TCutFill r;
  // The first pass collects the cut (z below zero), the second the fill. Volumes keep the sign of
  // z, so the cut comes out negative.
  for (int sign = -1; sign <= 1; sign += 2) {
    int side = 0, other = 0, kSide = 0, kOther = 0;
    for (int k = 0; k < 3; ++k) {
      const double v = sign * t.z[k];
      // Each index keeps the last corner found on its side, so it is meaningful only where the
      // count is 1. Corners within 1e-12 of zero count for neither side.
      if (v > 1e-12) ++side, kSide = k;
      if (v < -1e-12) ++other, kOther = k;
    }
    double plan = 0, volume = 0;
    if (side == 0) {
      continue;
    } else if (other == 0) {
      plan = area, volume = total;
    } else if (side == 1) {
      // One corner on this side: each edge to a corner on the other side is shortened to zk / (zk
      // - z). For z = 3, -1, -3 and area 50 the fill has share 3/4 * 3/6 = 0.375, plan 18.75 and
      // volume 18.75 * 3 / 3 = 18.75. A corner at zero leaves its edge whole; its index is 3 less
      // the other two, as the indices add up to 3.
      const double zk = t.z[kSide];
      double share = 1;
      for (int k = 0; k < 3; ++k)
        if (k != kSide && sign * t.z[k] < -1e-12) share *= zk / (zk - t.z[k]);
      plan = area * share, volume = plan * (zk + (other == 1 ? t.z[3 - kSide - kOther] : 0)) / 3;
    } else {
      // Two corners on this side and exactly one beyond, so kOther is unique. In the same example
      // the cut has plan 50 * 0.625 = 31.25 and volume -16.67 - 18.75 = -35.42, and cut and fill
      // add up to the total.
      const double zk = t.z[kOther];
      double share = 1;
      for (int k = 0; k < 3; ++k)
        if (k != kOther) share *= zk / (zk - t.z[k]);
      plan = area * (1 - share), volume = total - area * share * zk / 3;
    }
    TVolumeArea& part = sign > 0 ? r.Fill : r.Cut;
    part = {RatioBase * plan, RatioModel * plan, plan, volume};
  }
  return r;
}

// Add does not check the room. A triangle clipped by two levels, or a triangle with its crossings,
// has at most five points.
struct THandPolygon {
  int n = 0;
  double x[6], y[6], z[6];
  void Add(double X, double Y, double Z) { x[n] = X, y[n] = Y, z[n] = Z, ++n; }
};

// The point of the edge i -> j at the level (the midpoint of a level edge).
void HandEdgePoint(const THandTriangle& t, int i, int j, double Level, THandPolygon& P) {
  const double zi = t.z[i], zj = t.z[j];
  // Nearly equal ends would make the division below blow up, hence the midpoint.
  if (std::fabs(zi - zj) <= std::max(std::min(std::fabs(zi), std::fabs(zj)) * 1e-12, 1e-12)) {
    P.Add(0.5 * (t.x[i] + t.x[j]), 0.5 * (t.y[i] + t.y[j]), 0.5 * (zi + zj));
    return;
  }
  const double k = (Level - zi) / (zj - zi);
  // The level itself is stored as z instead of an interpolated value, so points on a contour match
  // it exactly.
  P.Add(t.x[i] + k * (t.x[j] - t.x[i]), t.y[i] + k * (t.y[j] - t.y[i]), Level);
}

// The contour band between two levels, in corner order.
THandPolygon HandBand(const THandTriangle& t, double Lower, double Upper) {
  THandPolygon r;
  const double lo = std::min({t.z[0], t.z[1], t.z[2]}), hi = std::max({t.z[0], t.z[1], t.z[2]});
  // A quick rejection with a small slack. A triangle let through by the slack alone can still end
  // with no points, and a NaN level is rejected here because the condition is negated.
  if (!(Upper >= static_cast<float>(lo) - 1e-5 && Lower <= static_cast<float>(hi) + 1e-5)) return r;
  if (Lower <= lo && Upper >= hi) {
    for (int i = 0; i < 3; ++i) r.Add(t.x[i], t.y[i], t.z[i]);
    return r;
  }
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double p = t.z[i], q = t.z[j];
    if (Lower <= p && p <= Upper) r.Add(t.x[i], t.y[i], p);
    if (q == p) continue;
    // Levels are visited in the direction of the walk, so crossings come out in order round the
    // polygon. For z = -3, 0, 3 and the band -0.5 to 1.25 the points have z = -0.5, 0, 1.25, 1.25,
    // -0.5.
    const bool up = q > p;
    const double levels[2] = {up ? Lower : Upper, up ? Upper : Lower};
    const double a = std::min(p, q), b = std::max(p, q);
    for (int k = 0; k < 2; ++k) {
      // Strict comparisons: a level that passes through a corner is already covered by the corner
      // test above and would otherwise appear twice.
      if (!(a < levels[k] && levels[k] < b)) continue;
      // With equal levels the second crossing would duplicate the first.
      if (k == 1 && levels[1] == levels[0]) continue;
      HandEdgePoint(t, i, j, levels[k], r);
    }
  }
  return r;
}

// The split along the contour at the elevation: the corners and the
// crossings strictly inside the edges, fanned from the corner the contour
// leaves from; the pieces as corner lists of three.
struct THandPieces {
  int n = 0;
  double c[3][3][3];  // piece, corner, axis
};

THandPieces HandSplit(const THandTriangle& t, float Elevation) {
  THandPieces r;
  // The range is taken in single precision because Elevation is a float; an elevation outside it
  // leaves the triangle whole, as one piece.
  float lo = static_cast<float>(t.z[0]), hi = lo;
  for (int i = 1; i < 3; ++i) lo = std::min(lo, static_cast<float>(t.z[i])), hi = std::max(hi, static_cast<float>(t.z[i]));
  THandPolygon p;
  bool crossing[6] = {};
  if (!(lo <= Elevation && Elevation <= hi)) {
    for (int i = 0; i < 3; ++i) p.Add(t.x[i], t.y[i], t.z[i]);
  } else {
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      p.Add(t.x[i], t.y[i], t.z[i]);
      const double zi = t.z[i], zj = t.z[j];
      const auto same = [](double a, double b) {
        return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
      };
      // Corners at the elevation are not crossings, which avoids pieces of no area. So there are
      // two crossings at most, and only one when the contour runs through a corner.
      if (!same(zi, Elevation) && !same(zj, Elevation) && std::min(zi, zj) <= Elevation &&
          Elevation <= std::max(zi, zj)) {
        HandEdgePoint(t, i, j, Elevation, p);
        crossing[p.n - 1] = true;
      }
    }
  }
  int start = 0;
  // With five points the start is the corner between the two crossings, the one alone on its side.
  // Fan5 then takes that corner's triangle first and splits the remaining quadrilateral in two.
  if (p.n == 5) {
    for (int i = 0; i < 5; ++i)
      if (!crossing[i] && crossing[(i + 1) % 5] && crossing[(i + 4) % 5]) start = i;
  } else if (p.n == 4) {
    // With four points the contour runs from a corner to the opposite edge. That corner is two
    // places from the crossing, and both pieces of Fan4 share the diagonal between them. For z =
    // 0.25, 2, -1 at 0.25 the crossing is point 2, so start is 0.
    for (int i = 0; i < 4; ++i)
      if (crossing[i]) start = (i + 2) % 4;
  }
  static const int Fan3[1][3] = {{0, 1, 2}}, Fan4[2][3] = {{0, 1, 2}, {0, 2, 3}},
                   Fan5[3][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}};
  const int (*fan)[3] = p.n == 3 ? Fan3 : (p.n == 4 ? Fan4 : Fan5);
  r.n = p.n - 2;
  for (int k = 0; k < r.n; ++k)
    for (int m = 0; m < 3; ++m) {
      // The fans are written for a start at 0; the modulo turns them round the polygon.
      const int v = (start + fan[k][m]) % p.n;
      r.c[k][m][0] = p.x[v], r.c[k][m][1] = p.y[v], r.c[k][m][2] = p.z[v];
    }
  return r;
}

// ---- checks that the hand loops give the same answers ----

bool SameFloat(double a, double b, double Relative) {
  // The tolerance is relative to a but absolute below 1, so values near zero do not demand an
  // impossible match. A single NaN compares as different.
  return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= Relative * std::max(1.0, std::fabs(a));
}

bool SameCutFill(const TVolumeArea& a, const TVolumeArea& b) {
  return SameFloat(a.AreaPlan, b.AreaPlan, 1e-9) && SameFloat(a.Volume, b.Volume, 1e-9) &&
         SameFloat(a.AreaSlopeBase, b.AreaSlopeBase, 1e-9) && SameFloat(a.AreaSlopeModel, b.AreaSlopeModel, 1e-9);
}

const TPlane& BenchLevel() {
  // The horizontal plane z = 0.5, built on the first call and shared by the check and both timed
  // loops.
  static const TPlane level = TPlane::Create({0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5});
  return level;
}

bool PlaneCutsAgree(const std::vector<TTriangle>& Triangles, const std::vector<THandTriangle>& Hand) {
  const TPlane& p = BenchLevel();
  for (std::size_t i = 0; i < Triangles.size(); ++i) {
    const TFixedArray<TCoOrd, 3> ours = Triangles[i].Intersect(p);
    const THandPoints hand = HandPlaneCut(Hand[i], p.a, p.b, p.c, p.d);
    // The counts must match before any point is indexed below.
    if (static_cast<int>(ours.size()) != hand.n) return false;
    for (int k = 0; k < hand.n; ++k)
      if (!SameFloat(ours[k].x, hand.x[k], 1e-15) || !SameFloat(ours[k].y, hand.y[k], 1e-15) ||
          !SameFloat(ours[k].z, hand.z[k], 1e-12))
        return false;
  }
  return true;
}

// ---- benchmarks ----

void BM_TriangleElevation(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  std::vector<TCoOrd> points;
  for (const TTriangle& t : triangles) points.push_back(ElevationPoint(t));
  // The hand benchmark uses the same label with sPeer. The label spells out 1024, so it has to
  // follow GeometryBenchCount.
  BenchPairs::TTimer timer("triangle elevation, 1024 triangles", BenchPairs::sOurs);
  for (auto _ : state)
    for (std::size_t i = 0; i < triangles.size(); ++i) benchmark::DoNotOptimize(triangles[i].Elevation(points[i]));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * triangles.size());
}

void BM_TriangleElevation_Hand(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  const std::vector<THandTriangle> hand = HandTriangles(triangles);
  std::vector<TCoOrd> points;
  for (const TTriangle& t : triangles) points.push_back(ElevationPoint(t));
  // Compared for exact equality, in single precision. Returning before the timer exists means a
  // mismatch records no time.
  for (std::size_t i = 0; i < hand.size(); ++i)
    if (HandElevation(hand[i], points[i].x, points[i].y) != triangles[i].Elevation(points[i])) {
      state.SkipWithError("the hand loop gives other elevations");
      return;
    }
  BenchPairs::TTimer timer("triangle elevation, 1024 triangles", BenchPairs::sPeer);
  for (auto _ : state)
    for (std::size_t i = 0; i < hand.size(); ++i)
      benchmark::DoNotOptimize(HandElevation(hand[i], points[i].x, points[i].y));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * hand.size());
}

void BM_TrianglePlaneCut(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  const TPlane& level = BenchLevel();
  BenchPairs::TTimer timer("triangle plane cut, 1024 triangles", BenchPairs::sOurs);
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(t.Intersect(level));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * triangles.size());
}

void BM_TrianglePlaneCut_Hand(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  const std::vector<THandTriangle> hand = HandTriangles(triangles);
  if (!PlaneCutsAgree(triangles, hand)) {
    state.SkipWithError("the hand loop gives other cuts");
    return;
  }
  const TPlane& p = BenchLevel();
  BenchPairs::TTimer timer("triangle plane cut, 1024 triangles", BenchPairs::sPeer);
  for (auto _ : state)
    for (const THandTriangle& t : hand) benchmark::DoNotOptimize(HandPlaneCut(t, p.a, p.b, p.c, p.d));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * hand.size());
}

void BM_PlaneLineIntersection(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  // A tilted plane through the middle of the triangles' area, rising 0.1 per unit east and falling
  // 0.1 per unit north. This benchmark has no hand-written counterpart and so no timer.
  const TPlane plane = TPlane::Create({500000, 7000000, 0}, {500010, 7000000, 1}, {500000, 7000010, -1});
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(plane.Intersection(TLine3D(t.CoOrd(0), t.CoOrd(1))));
  state.SetItemsProcessed(state.iterations() * triangles.size());
}

void BM_TriangleCutFill(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  BenchPairs::TTimer timer("triangle cut/fill, 1024 triangles", BenchPairs::sOurs);
  for (auto _ : state) benchmark::DoNotOptimize(TTriangleArrayHelper::VolumeAreaCutFill(triangles, 1.0, 1.1));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * triangles.size());
}

void BM_TriangleCutFill_Hand(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  const std::vector<THandTriangle> hand = HandTriangles(triangles);
  for (std::size_t i = 0; i < hand.size(); ++i) {
    // A span of one triangle compares each result by itself; differences in a grand total could
    // cancel out.
    const TCutFill ours = TTriangleArrayHelper::VolumeAreaCutFill(std::span(&triangles[i], 1), 1.0, 1.1);
    const TCutFill mine = HandCutFill(hand[i], 1.0, 1.1);
    if (!SameCutFill(ours.Cut, mine.Cut) || !SameCutFill(ours.Fill, mine.Fill)) {
      state.SkipWithError("the hand loop gives other volumes");
      return;
    }
  }
  BenchPairs::TTimer timer("triangle cut/fill, 1024 triangles", BenchPairs::sPeer);
  for (auto _ : state) {
    // The sum starts afresh in each iteration, as the single call over all triangles does on the
    // other side.
    TCutFill total;
    for (const THandTriangle& t : hand) {
      const TCutFill one = HandCutFill(t, 1.0, 1.1);
      total.Add(one);
    }
    benchmark::DoNotOptimize(total);
  }
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * hand.size());
}

void BM_TriangleSplitAtElevation(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  BenchPairs::TTimer timer("triangle split at an elevation, 1024 triangles", BenchPairs::sOurs);
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(t.TrianglesElevation(0.25f));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * triangles.size());
}

void BM_TriangleSplitAtElevation_Hand(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  const std::vector<THandTriangle> hand = HandTriangles(triangles);
  for (std::size_t i = 0; i < hand.size(); ++i) {
    const TTriangles ours = triangles[i].TrianglesElevation(0.25f);
    const THandPieces mine = HandSplit(hand[i], 0.25f);
    // Equal counts guard the indexing below. The coordinates must then match exactly, including
    // the order of pieces and of corners, so Fan4 and Fan5 cannot be rearranged freely.
    bool same = static_cast<int>(ours.size()) == mine.n;
    for (int k = 0; same && k < mine.n; ++k)
      for (int m = 0; m < 3; ++m)
        for (int axis = 0; axis < 3; ++axis) same = same && ours[k].CoOrd(m)[axis] == mine.c[k][m][axis];
    if (!same) {
      state.SkipWithError("the hand loop gives other pieces");
      return;
    }
  }
  BenchPairs::TTimer timer("triangle split at an elevation, 1024 triangles", BenchPairs::sPeer);
  for (auto _ : state)
    for (const THandTriangle& t : hand) benchmark::DoNotOptimize(HandSplit(t, 0.25f));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * hand.size());
}

void BM_TriangleBandPolygon(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  BenchPairs::TTimer timer("triangle contour band, 1024 triangles", BenchPairs::sOurs);
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(t.ElevationIntersections(-0.5, 1.25));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * triangles.size());
}

void BM_TriangleBandPolygon_Hand(benchmark::State& state) {
  const std::vector<TTriangle> triangles = BenchTriangles();
  const std::vector<THandTriangle> hand = HandTriangles(triangles);
  for (std::size_t i = 0; i < hand.size(); ++i) {
    const TBandPolygon ours = triangles[i].ElevationIntersections(-0.5, 1.25);
    const THandPolygon mine = HandBand(hand[i], -0.5, 1.25);
    // Exact again, point by point from the same first point.
    bool same = static_cast<int>(ours.size()) == mine.n;
    for (int k = 0; same && k < mine.n; ++k)
      same = ours[k].x == mine.x[k] && ours[k].y == mine.y[k] && ours[k].z == mine.z[k];
    if (!same) {
      state.SkipWithError("the hand loop gives other band polygons");
      return;
    }
  }
  BenchPairs::TTimer timer("triangle contour band, 1024 triangles", BenchPairs::sPeer);
  for (auto _ : state)
    for (const THandTriangle& t : hand) benchmark::DoNotOptimize(HandBand(t, -0.5, 1.25));
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * hand.size());
}

// Benchmarks run in the order they are registered, each hand loop before its counterpart. A failed
// check skips only the hand loop; the other one still runs.
BENCHMARK(BM_TriangleElevation_Hand);
BENCHMARK(BM_TriangleElevation);
BENCHMARK(BM_TrianglePlaneCut_Hand);
BENCHMARK(BM_TrianglePlaneCut);
BENCHMARK(BM_PlaneLineIntersection);
BENCHMARK(BM_TriangleCutFill_Hand);
BENCHMARK(BM_TriangleCutFill);
BENCHMARK(BM_TriangleSplitAtElevation_Hand);
BENCHMARK(BM_TriangleSplitAtElevation);
BENCHMARK(BM_TriangleBandPolygon_Hand);
BENCHMARK(BM_TriangleBandPolygon);

}  // namespace

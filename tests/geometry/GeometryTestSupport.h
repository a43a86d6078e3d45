// Shared pieces of the geometry tests: an independent plan geometry library
// to check predicates against, and random coordinates near the origin and
// at map (UTM-sized) coordinates.
#pragma once

#include <gtest/gtest.h>

// Exact overlay: no snapping of coordinates to a grid for robustness.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "core/Vars.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BSegment = bg::model::segment<BPoint>;
// Counter-clockwise, open rings.
using BPolygon = bg::model::polygon<BPoint, false, false>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Where random cases are placed: near the origin, and at map coordinates
// where a single-precision intermediate would lose metres.
struct TSite {
  const char* Name;
  double X0, Y0, Z0;
};
inline constexpr TSite Sites[] = {{"origin", 0, 0, 0}, {"utm", 500000, 7000000, 1200}};

// Plan points for the independent library, optionally relative to a site
// so that its areas are not taken at map coordinates.
inline BPoint ToBoost(const TCoOrd& p, const TSite& site = Sites[0]) { return {p.x - site.X0, p.y - site.Y0}; }
inline BSegment ToBoost(const TCoOrd& a, const TCoOrd& b) { return {ToBoost(a), ToBoost(b)}; }
inline BPolygon ToBoost(std::span<const TCoOrd> ring, const TSite& site = Sites[0]) {
  BPolygon polygon;
  for (const TCoOrd& p : ring) bg::append(polygon.outer(), ToBoost(p, site));
  bg::correct(polygon);
  return polygon;
}

// Random points within a square of the given size around a site.
class TRandomPoints {
 public:
  TRandomPoints(const TSite& Site, double Size, unsigned Seed = 20240611) : FSite(Site), FSize(Size), FEngine(Seed) {}
  double Unit() { return std::uniform_real_distribution<double>(-1, 1)(FEngine); }
  TCoOrd Next(double ZRange = 10) {
    return {FSite.X0 + FSize * Unit(), FSite.Y0 + FSize * Unit(), FSite.Z0 + ZRange * Unit()};
  }

 private:
  TSite FSite;
  double FSize;
  std::mt19937_64 FEngine;
};

inline void ExpectCoOrdNear(const TCoOrd& actual, const TCoOrd& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline bool IsNaNPoint(const TCoOrd& p) { return std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z); }

// Twice the signed plan area of a, b, c: positive when anticlockwise.
inline double Orientation(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Plan area, by the independent library, of the part of the triangle a b c
// whose plane lies between the two levels (either may be infinite); NaN for
// a nearly level triangle. The contour line of level L lies at plan offset
// (L - a.z) / |g| from a along the plane's gradient g.
inline double AreaBetweenLevels(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c, double lower, double upper,
                                const TSite& site) {
  const double ux0 = b.x - a.x, uy0 = b.y - a.y, uz0 = b.z - a.z;
  const double vx0 = c.x - a.x, vy0 = c.y - a.y, vz0 = c.z - a.z;
  const double nx = uy0 * vz0 - uz0 * vy0, ny = uz0 * vx0 - ux0 * vz0, nz = ux0 * vy0 - uy0 * vx0;
  const double gx = -nx / nz, gy = -ny / nz, g = std::hypot(gx, gy);
  if (g < 1e-3) return NaN;
  const double ux = gx / g, uy = gy / g, far = 1e3;
  const auto offset = [&](double level) { return std::clamp((level - a.z) / g, -far, far); };
  const auto at = [&](double s, double side) {
    return TCoOrd(a.x + s * ux - side * far * uy, a.y + s * uy + side * far * ux, 0);
  };
  const double s0 = offset(lower), s1 = offset(upper);
  const TCoOrd strip[4] = {at(s0, -1), at(s0, 1), at(s1, 1), at(s1, -1)};
  const TCoOrd corners[3] = {a, b, c};
  std::vector<BPolygon> overlap;
  bg::intersection(ToBoost(corners, site), ToBoost(strip, site), overlap);
  double area = 0;
  for (const BPolygon& piece : overlap) area += bg::area(piece);
  return area;
}

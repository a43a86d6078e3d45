// The robust predicates against exact rational arithmetic (GMP): hand rows
// at exact degeneracy and one unit in the last place from it, at the origin
// and at map coordinates, and random near-degenerate sets where the fast
// forms are uncertain and the exact forms decide.
#include "surface/Predicates.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

int Sign(double v) { return (v > 0) - (v < 0); }

mpq_class Exact(double v) { return mpq_class(v); }

int ExactOrient(double ax, double ay, double bx, double by, double cx, double cy) {
  const mpq_class det = (Exact(ax) - Exact(cx)) * (Exact(by) - Exact(cy)) - (Exact(ay) - Exact(cy)) * (Exact(bx) - Exact(cx));
  return sgn(det);
}

int ExactInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const mpq_class adx = Exact(ax) - Exact(dx), ady = Exact(ay) - Exact(dy);
  const mpq_class bdx = Exact(bx) - Exact(dx), bdy = Exact(by) - Exact(dy);
  const mpq_class cdx = Exact(cx) - Exact(dx), cdy = Exact(cy) - Exact(dy);
  const mpq_class det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                        (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  return sgn(det);
}

double Up(double v, int ulps = 1) {
  for (int i = 0; i < ulps; ++i) v = std::nextafter(v, INFINITY);
  return v;
}
double Down(double v, int ulps = 1) {
  for (int i = 0; i < ulps; ++i) v = std::nextafter(v, -INFINITY);
  return v;
}

struct TPoint2 {
  double x, y;
};

}  // namespace

TEST(Predicates, OrientationHandRows) {
  constexpr double X = 500000, Y = 7000000;
  struct Case {
    const char* Name;
    TPoint2 A, B, C;
    int Expected;
  } cases[] = {
      {"counter-clockwise", {0, 0}, {1, 0}, {0, 1}, 1},
      {"clockwise", {0, 0}, {0, 1}, {1, 0}, -1},
      {"collinear", {0, 0}, {1, 1}, {3, 3}, 0},
      {"coincident", {2, 2}, {2, 2}, {5, 1}, 0},
      {"collinear at map coordinates", {X, Y}, {X + 0.5, Y + 0.25}, {X + 2, Y + 1}, 0},
      {"one unit in the last place left, at map coordinates", {X, Y}, {X + 2, Y + 1}, {X + 1, Up(Y + 0.5)}, 1},
      {"one unit in the last place right, at map coordinates", {X, Y}, {X + 2, Y + 1}, {X + 1, Down(Y + 0.5)}, -1},
      // Not a binary fraction: the line through the first two misses the
      // third by far less than the fast form's error.
      {"0.1 steps along a line", {0.1, 0.1}, {0.3, 0.3}, {0.7, 0.7}, ExactOrient(0.1, 0.1, 0.3, 0.3, 0.7, 0.7)},
      {"long thin at map coordinates", {X, Y}, {X + 1000, Y + 0.001}, {X + 2000, Up(Y + 0.002)},
       ExactOrient(X, Y, X + 1000, Y + 0.001, X + 2000, Up(Y + 0.002))},
      {"tiny and huge", {1e-30, 1e-30}, {1e30, 1e30}, {2e30, Up(2e30)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExactOrient(c.A.x, c.A.y, c.B.x, c.B.y, c.C.x, c.C.y), c.Expected);
    EXPECT_EQ(Sign(Predicates::Orient2D(c.A.x, c.A.y, c.B.x, c.B.y, c.C.x, c.C.y)), c.Expected);
    // The same three in another cyclic order give the same sign, swapped the opposite.
    EXPECT_EQ(Sign(Predicates::Orient2D(c.B.x, c.B.y, c.C.x, c.C.y, c.A.x, c.A.y)), c.Expected);
    EXPECT_EQ(Sign(Predicates::Orient2D(c.B.x, c.B.y, c.A.x, c.A.y, c.C.x, c.C.y)), -c.Expected);
  }
}

TEST(Predicates, InCircleHandRows) {
  constexpr double X = 500000, Y = 7000000;
  struct Case {
    const char* Name;
    TPoint2 A, B, C, D;
    int Expected;
  } cases[] = {
      {"centre of a circle", {1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1},
      {"far outside", {1, 0}, {0, 1}, {-1, 0}, {5, 5}, -1},
      {"corners of a square", {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0},
      {"corners of a square at map coordinates", {X, Y}, {X + 1, Y}, {X + 1, Y + 1}, {X, Y + 1}, 0},
      // (3, 4), (5, 0), (0, 5), (-4, 3): all on the circle of radius 5.
      {"four on a circle of radius 5 at map coordinates", {X + 5, Y}, {X, Y + 5}, {X - 4, Y + 3}, {X + 3, Y - 4}, 0},
      {"one unit in the last place inside", {X + 5, Y}, {X, Y + 5}, {X - 4, Y + 3}, {Down(X + 3), Y - 4}, 1},
      {"one unit in the last place outside", {X + 5, Y}, {X, Y + 5}, {X - 4, Y + 3}, {Up(X + 3), Y - 4}, -1},
      {"a grid of 0.1 across zero", {-0.1, -0.1}, {0.2, -0.1}, {0.2, 0.3}, {-0.1, 0.3},
       ExactInCircle(-0.1, -0.1, 0.2, -0.1, 0.2, 0.3, -0.1, 0.3)},
      {"clockwise reverses the sign", {1, 0}, {-1, 0}, {0, 1}, {0, 0}, -1},
      {"collinear three: the side of the line", {0, 0}, {1, 0}, {2, 0}, {1, 1}, ExactInCircle(0, 0, 1, 0, 2, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExactInCircle(c.A.x, c.A.y, c.B.x, c.B.y, c.C.x, c.C.y, c.D.x, c.D.y), c.Expected);
    EXPECT_EQ(Sign(Predicates::InCircle(c.A.x, c.A.y, c.B.x, c.B.y, c.C.x, c.C.y, c.D.x, c.D.y)), c.Expected);
    EXPECT_EQ(Sign(Predicates::InCircle(c.B.x, c.B.y, c.C.x, c.C.y, c.A.x, c.A.y, c.D.x, c.D.y)), c.Expected);
  }
}

// Near-degenerate sets where the fast forms cannot decide: collinear and
// co-circular points nudged by a few units in the last place, at the origin
// and at map coordinates, with spacings that are and are not binary
// fractions. Both the adaptive predicate and the exact form alone must agree
// with rational arithmetic.
TEST(Predicates, NearDegenerateAgainstRationals) {
  std::mt19937_64 engine(61);
  std::uniform_int_distribution<int> nudge(-3, 3), step(1, 40);
  std::uniform_real_distribution<double> unit(-1, 1);
  // A zero stays zero: nudged it would be a subnormal number, whose
  // products underflow (outside the predicates' range).
  const auto jitter = [&](double v) {
    const int n = nudge(engine);
    if (v == 0) return v;
    return n >= 0 ? Up(v, n) : Down(v, -n);
  };
  struct Site {
    double X, Y, Spacing;
  } sites[] = {{0, 0, 1}, {0, 0, 0.1}, {500000, 7000000, 1}, {500000, 7000000, 0.3}, {-3.7, 2.2, 0.01}};
  for (const Site& s : sites) {
    for (int i = 0; i < 2000; ++i) {
      // Three on a line through the site, then nudged.
      const double dx = s.Spacing * step(engine), dy = s.Spacing * step(engine);
      const double k = step(engine);
      const TPoint2 a{jitter(s.X), jitter(s.Y)}, b{jitter(s.X + dx), jitter(s.Y + dy)},
          c{jitter(s.X + k * dx), jitter(s.Y + k * dy)};
      const int exact = ExactOrient(a.x, a.y, b.x, b.y, c.x, c.y);
      ASSERT_EQ(Sign(Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y)), exact) << "orient case " << i;
      ASSERT_EQ(Sign(Predicates::Orient2DExact(a.x, a.y, b.x, b.y, c.x, c.y)), exact) << "orient case " << i;

      // Four corners of a rectangle of grid steps (co-circular), nudged.
      const double w = s.Spacing * step(engine), h = s.Spacing * step(engine);
      const TPoint2 p{jitter(s.X), jitter(s.Y)}, q{jitter(s.X + w), jitter(s.Y)}, r{jitter(s.X + w), jitter(s.Y + h)},
          t{jitter(s.X), jitter(s.Y + h)};
      const int circle = ExactInCircle(p.x, p.y, q.x, q.y, r.x, r.y, t.x, t.y);
      ASSERT_EQ(Sign(Predicates::InCircle(p.x, p.y, q.x, q.y, r.x, r.y, t.x, t.y)), circle) << "circle case " << i;
      ASSERT_EQ(Sign(Predicates::InCircleExact(p.x, p.y, q.x, q.y, r.x, r.y, t.x, t.y)), circle) << "circle case " << i;
    }
  }
  // Wide ranges of magnitude in one test: every difference inexact.
  for (int i = 0; i < 2000; ++i) {
    const double scale = std::ldexp(1.0, step(engine) - 20);
    const TPoint2 a{unit(engine) * scale, unit(engine)}, b{unit(engine), unit(engine) * scale},
        c{-a.x + unit(engine) * 1e-9, -a.y}, d{b.x * 1e-12, -b.y};
    ASSERT_EQ(Sign(Predicates::InCircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y)),
              ExactInCircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y))
        << "wide case " << i;
    ASSERT_EQ(Sign(Predicates::Orient2D(a.x, a.y, b.x, b.y, d.x, d.y)), ExactOrient(a.x, a.y, b.x, b.y, d.x, d.y))
        << "wide case " << i;
  }
}

// Points on binary grids, where every difference is exact and the exact forms
// work in whole numbers: spacings from 2^-200 to 2^30, at the origin and at
// map coordinates, and spans of 2^23 to 2^27 steps, on both sides of the
// widest the whole numbers take (25 bits). Rectangles (co-circular, zero),
// a corner moved by one step in or out, collinear triples and ones moved a
// step off: every sign must be the rational one.
TEST(Predicates, BinaryGridsAgainstRationals) {
  std::mt19937_64 engine(62);
  struct TGrid {
    double X, Y;
    int SpacingPower, SpanBits;
  } grids[] = {{0, 0, 0, 3},       {0, 0, 0, 24},    {0, 0, 0, 25},    {0, 0, 0, 26},   {500000, 7000000, 0, 10},
               {500000, 7000000, -1, 20}, {500000, 7000000, -3, 23}, {0, 0, -40, 25}, {0, 0, -200, 24},
               {0, 0, 30, 25},     {0.75, -0.5, -2, 27}};
  for (const TGrid& g : grids) {
    const double spacing = std::ldexp(1.0, g.SpacingPower);
    const int64_t span = int64_t(1) << g.SpanBits;
    std::uniform_int_distribution<int64_t> at(-span / 2, span / 2), offset(-1, 1);
    const auto X = [&](int64_t i) { return g.X + spacing * static_cast<double>(i); };
    const auto Y = [&](int64_t j) { return g.Y + spacing * static_cast<double>(j); };
    for (int i = 0; i < 3000; ++i) {
      // A rectangle (half of them reaching the whole span), its fourth
      // corner left, moved in or moved out.
      const int64_t x0 = at(engine), y0 = at(engine);
      const int64_t x1 = i % 2 ? -x0 : at(engine), y1 = i % 2 ? -y0 : at(engine);
      const int64_t dx = offset(engine), dy = offset(engine);
      const double px = X(x0), py = Y(y0), qx = X(x1), qy = Y(y0), rx = X(x1), ry = Y(y1), tx = X(x0 + dx),
                   ty = Y(y1 + dy);
      const int circle = ExactInCircle(px, py, qx, qy, rx, ry, tx, ty);
      ASSERT_EQ(Sign(Predicates::InCircleExact(px, py, qx, qy, rx, ry, tx, ty)), circle) << "circle case " << i;
      ASSERT_EQ(Sign(Predicates::InCircle(px, py, qx, qy, rx, ry, tx, ty)), circle) << "circle case " << i;
      // Three on a line through the grid, the last moved by a step or not.
      const int64_t sx = at(engine) / 8, sy = at(engine) / 8, k = 1 + static_cast<int64_t>(i % 7);
      const double ax = X(x0 / 2), ay = Y(y0 / 2), bx = X(x0 / 2 + sx), by = Y(y0 / 2 + sy);
      const double cx = X(x0 / 2 + k * sx + dx), cy = Y(y0 / 2 + k * sy);
      const int orient = ExactOrient(ax, ay, bx, by, cx, cy);
      ASSERT_EQ(Sign(Predicates::Orient2DExact(ax, ay, bx, by, cx, cy)), orient) << "orient case " << i;
      ASSERT_EQ(Sign(Predicates::Orient2D(ax, ay, bx, by, cx, cy)), orient) << "orient case " << i;
    }
  }
}

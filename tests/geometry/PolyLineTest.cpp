/*
 * Checks plan polylines, alone and in lists, against three kinds of evidence: hand-worked rows,
 * Boost.Geometry's answers for random regions, and other programs reading the exported files. A
 * region is a ring whose InnerLines are its holes, and a hole's own InnerLines are islands, so the
 * helpers that build, measure or convert regions follow that nesting recursively. Points mostly
 * enter through Line(), which returns an owning pointer that is then moved into InnerLines or
 * released to a list. The joining, hole-finding and reading tests also pin down what happens to
 * input that is consumed, refused or corrupt. Exported files are first compared as text and then
 * read back by outside programs where these are installed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Exceptions.h"
#include "core/IData.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "exchange/DXF.h"
#include "exchange/GoogleEarthKML.h"
#include "exchange/UTM.h"
#include "geometry/PolyLine.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/TempDir.h"

namespace PolyLineTest {

using TPoints = std::vector<TCoOrd>;

// Gives the caller ownership. Tests move the result into an InnerLines vector, or call release()
// where a list takes a raw pointer.
std::unique_ptr<TPolyLine> Line(const TPoints& Points) { return std::make_unique<TPolyLine>(Points); }

// A closed axis-aligned square ring, anticlockwise from its lower left corner.
TPoints Square(double X0, double Y0, double Size, double Z = 0) {
  // The fifth point repeats the first, which is what makes the ring count as closed. Square(0, 0,
  // 2) has five points and area 4; with only the four corners, Area2D would be 0.
  return {{X0, Y0, Z}, {X0 + Size, Y0, Z}, {X0 + Size, Y0 + Size, Z}, {X0, Y0 + Size, Z}, {X0, Y0, Z}};
}

TPoints Plan(const TPolyLine& Line) {
  TPoints points = Line.GetCoOrdArray();
  for (TCoOrd& p : points) p.z = 0;
  return points;
}

// Compares exactly, without tolerance, so joined or reread points must be the same doubles. The
// count is asserted first because the loop indexes Expected by the line's count; a mismatch leaves
// this helper but not the calling test.
void ExpectPoints(const TPolyLine& Line, const TPoints& Expected, const std::string& Where) {
  ASSERT_EQ(Line.Count(), static_cast<int>(Expected.size())) << Where;
  for (int i = 0; i < Line.Count(); ++i) {
    EXPECT_EQ(Line[i].x, Expected[static_cast<size_t>(i)].x) << Where << " point " << i;
    EXPECT_EQ(Line[i].y, Expected[static_cast<size_t>(i)].y) << Where << " point " << i;
    EXPECT_EQ(Line[i].z, Expected[static_cast<size_t>(i)].z) << Where << " point " << i;
  }
}

// The polyline and its holes (and their islands, as further polygons) for
// the independent library, relative to the site.
// The rings of the reference library are open: the repeated point is left out.
template <class TRing>
void AppendRing(const TPolyLine& Line, const TSite& Site, TRing& Ring) {
  // Stopping one short drops the repeated closing point: five points give four corners. An empty
  // line gives an empty ring, but an open line would lose a real point, so the input has to be
  // closed rings.
  for (int i = 0; i + 1 < Line.Count(); ++i) bg::append(Ring, ToBoost(Line[i], Site));
}

// An island is a separate area and not part of its hole, so it becomes a polygon of its own. The
// recursion pushes it before the polygon around it; the callers sum over the vector or look for a
// first match, so that order does not matter to them.
void AppendRegion(const TPolyLine& Line, const TSite& Site, std::vector<BPolygon>& Polygons) {
  BPolygon polygon;
  AppendRing(Line, Site, polygon.outer());
  for (const auto& hole : Line.InnerLines) {
    polygon.inners().emplace_back();
    AppendRing(*hole, Site, polygon.inners().back());
    for (const auto& island : hole->InnerLines) AppendRegion(*island, Site, Polygons);
  }
  // Rings arrive in both directions, because Star can run clockwise. Boost expects a fixed
  // direction for outer and inner rings, and without this step areas could come out negative and
  // containment wrong.
  bg::correct(polygon);
  Polygons.push_back(polygon);
}

// What the independent library says of a point: inside, on a ring, outside.
TInElement BoostPointInArea(const TPolyLine& Line, const TCoOrd& P, const TSite& Site) {
  std::vector<BPolygon> polygons;
  AppendRegion(Line, Site, polygons);
  const BPoint point = ToBoost(P, Site);
  for (const BPolygon& polygon : polygons) {
    // within excludes the boundary and covered_by includes it, so asking in this order leaves just
    // boundary points for the second test. A point in a hole matches neither for the outer polygon
    // and ends as ieOut, unless an island further on takes it.
    if (bg::within(point, polygon)) return ieIn;
    if (bg::covered_by(point, polygon)) return ieBoundary;
  }
  return ieOut;
}

// Each polygon's area already has its holes taken off, and islands come as separate polygons, so a
// plain sum is right: a 100 square with a 16 hole and an island of 1 gives 84 + 1 = 85.
double BoostArea(const TPolyLine& Line, const TSite& Site) {
  std::vector<BPolygon> polygons;
  AppendRegion(Line, Site, polygons);
  double area = 0;
  for (const BPolygon& polygon : polygons) area += bg::area(polygon);
  return area;
}

// The plan distance from P to the nearest ring of the region.
double BoundaryDistance(const TPolyLine& Line, const TCoOrd& P, const TSite& Site) {
  // A linestring is used because the distance from an inside point to a polygon is zero, while
  // here the distance to the ring itself is wanted. The repeated last point is kept so that the
  // closing segment counts.
  bg::model::linestring<BPoint> ring;
  for (const TCoOrd& c : Line) bg::append(ring, ToBoost(c, Site));
  double distance = bg::distance(ToBoost(P, Site), ring);
  // Recursing through InnerLines takes in the islands as well as the holes, so the result is the
  // nearest of all rings in the region.
  for (const auto& hole : Line.InnerLines) distance = std::min(distance, BoundaryDistance(*hole, P, Site));
  return distance;
}

// A random star-shaped closed ring about a centre, its radii between Inner
// and Outer; Count corners, anticlockwise or clockwise.
TPoints Star(TRandomPoints& Random, const TCoOrd& Centre, double Inner, double Outer, int Count, bool Clockwise) {
  TPoints ring;
  for (int i = 0; i < Count; ++i) {
    // The corners step evenly round the centre, 15 degrees apart for 24 corners, and the sign sets
    // the direction. As the angle moves one way and the radius stays positive, the ring cannot
    // cross itself.
    const double angle = (Clockwise ? -1 : 1) * 2 * std::numbers::pi * i / Count;
    // Maps a Unit() value of -1 to Inner, 0 to halfway between and 1 to Outer.
    const double r = Inner + (Outer - Inner) * (Random.Unit() + 1) / 2;
    ring.push_back({Centre.x + r * std::cos(angle), Centre.y + r * std::sin(angle), Centre.z + Random.Unit()});
  }
  // Copies the first corner, its random z included. Calculating it again at a full turn would
  // bring rounding and a different z.
  ring.push_back(ring.front());
  return ring;
}

// An outer star with two star holes, the first with a star island.
std::unique_ptr<TPolyLine> RegionWithHoles(TRandomPoints& Random, const TSite& Site, double R, bool Clockwise) {
  // The sizes keep the rings apart for whatever radii are drawn. A hole centred 0.25 R out with
  // radius up to 0.2 R reaches 0.45 R, inside the outer star's smallest radius of 0.6 R; the two
  // holes stay at least 0.1 R apart; and the island's 0.08 R fits within the hole's 0.12 R.
  const TCoOrd centre(Site.X0, Site.Y0, Site.Z0);
  auto outer = Line(Star(Random, centre, 0.6 * R, R, 24, Clockwise));
  const TCoOrd left(centre.x - 0.25 * R, centre.y, 0), right(centre.x + 0.25 * R, centre.y, 0);
  auto hole1 = Line(Star(Random, left, 0.12 * R, 0.2 * R, 12, !Clockwise));
  hole1->InnerLines.push_back(Line(Star(Random, left, 0.03 * R, 0.08 * R, 7, Clockwise)));
  outer->InnerLines.push_back(std::move(hole1));
  // This hole runs the same way round as the outer ring while the first runs against it, so the
  // results must not depend on the direction of a hole.
  outer->InnerLines.push_back(Line(Star(Random, right, 0.1 * R, 0.2 * R, 9, Clockwise)));
  return outer;
}

// Copies the value as it lies in memory, so the expected layouts are in the byte order of the
// machine running the tests. DoubleBytes does the same for eight bytes.
std::vector<uint8_t> Int32Bytes(int32_t Value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &Value, 4);
  return bytes;
}

std::vector<uint8_t> DoubleBytes(double Value) {
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &Value, 8);
  return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> Parts) {
  std::vector<uint8_t> all;
  for (const auto& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Zone 31 has its central meridian at 31 * 6 - 183 = 3 degrees east, where the easting is 500000.
// The KML test relies on this to expect longitude 3 for x = 500000.
IMapProjectionPtr Zone31() {
  auto utm = std::make_shared<TUTM>(nullptr, TProjectionParameters{6378137.0, 298.257223563});
  utm->SetZone(31);
  return utm;
}

QStringList FileLines(const QString& FileName) {
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  // Text ending in a line break splits into one extra empty string, which is dropped so that the
  // list size is the number of lines. A file that cannot be opened fails the expectation and gives
  // an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace PolyLineTest

using namespace PolyLineTest;

// Closed needs at least three points and a last point near the first in plan, whatever their z.
// The row at 1e-5 is off by that much in both x and y, about 1.4e-5 in a straight line, and still
// closes, while 2e-5 in x alone does not. Its area is (4 - 4e-5) / 2 = 1.99998. Area is positive
// in either direction, and 0 for an open line.
TEST(PolyLine, ClosedOpenAndArea) {
  struct Case {
    const char* name;
    TPoints points;
    bool closed;
    double area;
  } cases[] = {
      {"empty", {}, false, 0},
      {"two equal points", {{1, 1, 0}, {1, 1, 0}}, false, 0},
      {"three points, last as first in plan only", {{0, 0, 1}, {1, 0, 2}, {0, 0, 3}}, true, 0},
      {"square ring", Square(0, 0, 2), true, 4},
      {"square without its repeated point", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, false, 0},
      {"clockwise square ring", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}, true, 4},
      {"last point 1e-5 off the first", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1e-5, -1e-5, 0}}, true, 1.99998},
      {"last point 2e-5 off the first", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2e-5, 0, 0}}, false, 0},
      {"square ring at map coordinates", Square(512345.25, 7012345.5, 0.5), true, 0.25},
  };
  for (const Case& c : cases) {
    const auto line = Line(c.points);
    EXPECT_EQ(line->Closed(), c.closed) << c.name;
    EXPECT_EQ(line->Open(), !c.closed) << c.name;
    EXPECT_NEAR(line->Area2D(), c.area, 1e-12) << c.name;
    EXPECT_EQ(line->HasData(), !c.points.empty()) << c.name;
  }
  // A square hole takes its area off the region, an island in it adds its own
  // back; an open line held as a hole encloses nothing.
  auto region = Line(Square(0, 0, 10));
  auto hole = Line(Square(2, 2, 4));
  // The island has to go in before the hole is moved into the region, since hole is null after the
  // move.
  hole->InnerLines.push_back(Line(Square(3, 3, 1)));
  region->InnerLines.push_back(std::move(hole));
  region->InnerLines.push_back(Line({{7, 7, 0}, {8, 7, 0}, {8, 8, 0}}));
  // The open line at (7, 7) takes nothing off, so the result is 85.
  EXPECT_DOUBLE_EQ(region->Area2D(), 100 - (16 - 1));
}

TEST(PolyLine, AreaAgreesWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 1);
    for (int round = 0; round < 200; ++round) {
      // The region is 10 in radius where the site lies at x = 0 and 1500 elsewhere. The tolerance
      // is relative to the area, so it suits both sizes.
      const double r = site.X0 == 0 ? 10 : 1500;
      // Odd rounds run the outer ring clockwise, which shows that the sign of the area does not
      // follow the direction.
      const auto region = RegionWithHoles(random, site, r, round % 2 == 1);
      const double expected = BoostArea(*region, site);
      EXPECT_NEAR(region->Area2D(), expected, expected * 1e-11) << site.Name << " round " << round;
      // The outer ring alone.
      const auto outer = Line(region->GetCoOrdArray());
      // The copied coordinates carry no inner lines. The tolerance still comes from the region's
      // area, which is smaller than the outer ring's, so this comparison is slightly stricter than
      // one scaled to its own area.
      EXPECT_NEAR(outer->Area2D(), BoostArea(*outer, site), expected * 1e-11) << site.Name << " round " << round;
    }
  }
}

TEST(PolyLine, PointInAreaHandRows) {
  // A 4 x 4 square with a hole from (1, 1) to (2, 2) holding an island from
  // (1.25, 1.25) to (1.75, 1.75), and a triangle hole with a sloping edge.
  auto region = Line(Square(0, 0, 4));
  auto hole = Line(Square(1, 1, 1));
  hole->InnerLines.push_back(Line(Square(1.25, 1.25, 0.5)));
  region->InnerLines.push_back(std::move(hole));
  region->InnerLines.push_back(Line({{2.5, 2.5, 0}, {3.5, 2.5, 0}, {3.5, 3.5, 0}, {2.5, 2.5, 0}}));
  // The triangle's sloping edge is y = x from 2.5 to 3.5 with the hole below it: (3.4, 2.6) is in
  // the hole, (3, 3) on the edge, and (3, 3.1) above it and back in the region. The rows level
  // with a horizontal edge guard against counting a vertex or a flat edge twice.
  struct Case {
    const char* name;
    TCoOrd point;
    TInElement expected;
  } cases[] = {
      {"inside", {0.5, 3.5, 0}, ieIn},
      {"outside to the right", {5, 0.5, 0}, ieOut},
      {"outside below", {2, -1, 0}, ieOut},
      {"on the left edge", {0, 2, 0}, ieBoundary},
      {"on the right edge", {4, 0.5, 0}, ieBoundary},
      {"on the bottom edge", {0.5, 0, 0}, ieBoundary},
      {"on the top edge", {0.5, 4, 0}, ieBoundary},
      {"at the lower left corner", {0, 0, 0}, ieBoundary},
      {"at the upper right corner", {4, 4, 0}, ieBoundary},
      {"at the upper left corner", {0, 4, 0}, ieBoundary},
      {"level with the bottom edge, beyond it", {5, 0, 0}, ieOut},
      {"level with the top edge, before it", {-1, 4, 0}, ieOut},
      {"in the hole", {1.1, 1.9, 0}, ieOut},
      {"on the hole's bottom edge", {1.5, 1, 0}, ieBoundary},
      {"at the hole's corner", {2, 2, 0}, ieBoundary},
      {"in the island", {1.5, 1.5, 0}, ieIn},
      {"on the island's top edge", {1.5, 1.75, 0}, ieBoundary},
      {"in the triangle hole", {3.4, 2.6, 0}, ieOut},
      {"on the triangle's sloping edge", {3, 3, 0}, ieBoundary},
      {"beside the triangle's sloping edge", {3, 3.1, 0}, ieIn},
      {"z is not looked at", {0.5, 3.5, 1e9}, ieIn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(region->PointInArea(c.point), c.expected) << c.name;
    // Asking Boost the same question checks the table itself: a wrong expected value would fail
    // here too.
    EXPECT_EQ(BoostPointInArea(*region, c.point, Sites[0]), c.expected) << c.name << " (reference)";
  }
  // (1, 1) lies right on this segment, yet the answer is out and not boundary: two points enclose
  // no area.
  EXPECT_EQ(Line({{0, 0, 0}, {5, 5, 0}})->PointInArea({1, 1, 0}), ieOut);
  EXPECT_EQ(Line({})->PointInArea({0, 0, 0}), ieOut);
  // No implied closing segment: a polyline without its repeated first point
  // counts only the edges it has.
  const auto open = Line({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  // To the right of either point lies one edge, at x = 4, and the left side that would balance it
  // is missing. The odd count makes even (-1, 2) come out as inside, so the answer means something
  // only for closed lines.
  EXPECT_EQ(open->PointInArea({2, 2, 0}), ieIn);
  EXPECT_EQ(open->PointInArea({-1, 2, 0}), ieIn);
  EXPECT_EQ(open->Area2D(), 0);

  // The region answers through its boundary contract as well.
  IBoundary* boundary = nullptr;
  // QueryInterface returns 0 when it fills the pointer. The calls through IBoundary must give the
  // polyline's own answers, here ieIn for a point in the island.
  ASSERT_EQ(region->QueryInterface(boundary), 0);
  EXPECT_EQ(boundary->PointInArea({1.5, 1.5, 0}), ieIn);
  EXPECT_FALSE(boundary->Open());
  // For an interface that is not offered the pointer has to be null after the call, so a caller
  // can test either the result or the pointer.
  IData* notOffered = nullptr;
  EXPECT_EQ(region->QueryInterface(notOffered), E_NOINTERFACE_RESULT);
  EXPECT_EQ(notOffered, nullptr);
}

TEST(PolyLine, PointInAreaAgreesWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 1);
    const double r = site.X0 == 0 ? 10 : 1500;
    // The spread of 1.2 r goes beyond the outer star's largest radius r, so that some points fall
    // outside the region altogether.
    TRandomPoints points(site, 1.2 * r, 7);
    int counts[3] = {0, 0, 0};
    // 40 rounds of 250 points give up to 10000 points per site, of which more than 1000 must fall
    // inside and more than 1000 outside. Without those final counts the test could pass on one
    // kind of answer.
    for (int round = 0; round < 40; ++round) {
      const auto region = RegionWithHoles(random, site, r, round % 2 == 0);
      for (int i = 0; i < 250; ++i) {
        const TCoOrd p = points.Next();
        // Rounding decides points this close to a ring differently here and
        // there; the hand rows and the vertex rows below hold the exact cases.
        if (BoundaryDistance(*region, p, site) < 1e-6 * r) continue;
        const TInElement expected = BoostPointInArea(*region, p, site);
        // The enum value is the index, so the values of TInElement have to stay within 0 to 2 for
        // this array.
        ++counts[expected];
        EXPECT_EQ(region->PointInArea(p), expected) << site.Name << " round " << round << " point " << i;
      }
      // Every vertex of every ring is on the boundary.
      std::vector<const TPolyLine*> rings{region.get()};
      // Gathers the outer ring, then the holes, then the island, by walking a vector that grows
      // during the walk. The index is needed because push_back may move the elements, which would
      // invalidate an iterator.
      for (size_t k = 0; k < rings.size(); ++k)
        for (const auto& inner : rings[k]->InnerLines) rings.push_back(inner.get());
      for (const TPolyLine* ring : rings)
        for (const TCoOrd& v : *ring) EXPECT_EQ(region->PointInArea(v), ieBoundary) << site.Name << " round " << round;
    }
    // The random points fall inside, in holes and islands, and outside.
    EXPECT_GT(counts[ieIn], 1000) << site.Name;
    EXPECT_GT(counts[ieOut], 1000) << site.Name;
  }
}

TEST(PolyLine, LimitsAndContours) {
  const auto line = Line({{3, -2, 7}, {-1, 5, 2}, {4, 1, 9}});
  // Each axis is taken on its own: the minimum (-1, -2, 2) has x and z from the second point and y
  // from the first.
  const TLocationLimits limits = line->GetLimits();
  ExpectCoOrdNear(limits.Minimum, {-1, -2, 2}, 0);
  ExpectCoOrdNear(limits.Maximum, {4, 5, 9}, 0);
  const TLocationLimits empty = Line({})->GetLimits();
  // Without points the minimum stays at +Inf and the maximum at -Inf, so a real point merged into
  // these limits replaces both.
  EXPECT_EQ(empty.Minimum.x, Inf);
  EXPECT_EQ(empty.Maximum.z, -Inf);

  // 100.3 has no exact binary form, so its Single widened back to Double differs from the Double
  // 100.3. This value survives the round trip through Single and counts as a contour; the plain
  // 100.3 does not. 100.5 is exact in both types.
  const double single1003 = static_cast<float>(100.3);
  struct Case {
    const char* name;
    TPoints points;
    bool contour;
  } cases[] = {
      {"level at 100.5", {{0, 0, 100.5}, {1, 0, 100.5}, {1, 1, 100.5}}, true},
      {"level at a Single contour level", {{0, 0, single1003}, {1, 0, single1003}}, true},
      // Contour levels are Singles; a Double level that is not one does not
      // count as a contour.
      {"level at a Double level", {{0, 0, 100.3}, {1, 0, 100.3}}, false},
      {"one point", {{0, 0, 100.5}}, false},
      {"not level", {{0, 0, 100.5}, {1, 0, 100.5}, {1, 1, 100.75}}, false},
  };
  for (const Case& c : cases) {
    const auto l = Line(c.points);
    EXPECT_EQ(l->IsContour(), c.contour) << c.name;
    // A line that is no contour answers NaN, which equals nothing, so it has to be tested with
    // isnan.
    if (c.contour)
      EXPECT_EQ(l->ElevationContour(), static_cast<float>(c.points[0].z)) << c.name;
    else
      EXPECT_TRUE(std::isnan(l->ElevationContour())) << c.name;
  }
}

TEST(PolyLine, AddEdgeTakesPiecesAtMatchingEnds) {
  const TPoints base = {{0, 0, 0}, {1, 0, 0}};
  // Binary fractions either side of the tolerance, exact in both directions.
  const double within = std::ldexp(1.0, -17), beyond = std::ldexp(1.0, -16);
  // 2^-17 is about 7.6e-6 and 2^-16 about 1.5e-5, either side of the 1e-5 tolerance. Where an end
  // matches, the line keeps its own point and takes just the far one, so a piece starting at z 99
  // leaves the shared point at z 0. A piece whose far end is the line's next-to-last point is
  // refused, as it would double back; a single point has no such neighbour and accepts it.
  struct Case {
    const char* name;
    TPoints start;
    TCoOrd p0, p1;
    bool taken;
    TPoints result;
  } cases[] = {
      {"empty takes both", {}, {5, 5, 1}, {6, 5, 2}, true, {{5, 5, 1}, {6, 5, 2}}},
      {"first end of piece at last point", base, {1, 0, 0}, {2, 0, 0}, true, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"first end of piece at first point", base, {0, 0, 0}, {-1, 0, 0}, true, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"second end of piece at first point", base, {-1, 0, 0}, {0, 0, 0}, true, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"second end of piece at last point", base, {2, 0, 0}, {1, 0, 0}, true, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"piece running back over the end segment", base, {1, 0, 0}, {0, 0, 0}, false, base},
      {"piece matching no end", base, {5, 5, 0}, {6, 6, 0}, false, base},
      {"ends within 1e-5", base, {1 - within, within, 0}, {2, 0, 0}, true, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"ends beyond 1e-5", base, {1 - beyond, 0, 0}, {2, 0, 0}, false, base},
      {"one point takes a piece back to itself", {{0, 0, 0}}, {0, 0, 0}, {0, 0, 0}, true, {{0, 0, 0}, {0, 0, 0}}},
      {"z is not compared", base, {1, 0, 99}, {2, 0, 5}, true, {{0, 0, 0}, {1, 0, 0}, {2, 0, 5}}},
  };
  for (const Case& c : cases) {
    auto line = Line(c.start);
    const TEdgeCoOrds edge = {c.p0, c.p1};
    EXPECT_EQ(line->AddEdge(edge), c.taken) << c.name;
    ExpectPoints(*line, c.result, c.name);
  }
  // The four sides of a square, each meeting an end of what came before,
  // whichever way they run, close the ring.
  auto ring = Line({});
  // The line grows from (1, 1)-(0, 1) to (0, 0) at its end, then takes (1, 0) at its front because
  // the third side matches the first point. Both ends of the last side now meet the line, and
  // adding it closes the ring.
  const TEdgeCoOrds sides[] = {
      {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}};
  for (const TEdgeCoOrds& side : sides) EXPECT_TRUE(ring->AddEdge(side));
  EXPECT_TRUE(ring->Closed());
  EXPECT_DOUBLE_EQ(ring->Area2D(), 1);
}

TEST(PolyLine, JoinLineAttachesAtSharedEnds) {
  // JoinLine may change both lines. When like ends meet, the other line is reversed in place and
  // stays reversed, which is why otherAfter is checked. The shared point keeps this line's z:
  // joining at (1, 0, 0) and (1, 0, 7) leaves z 0.
  struct Case {
    const char* name;
    TPoints line, other;
    bool joined;
    TPoints result, otherAfter;
  } cases[] = {
      {"last to last: the other is reversed", {{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, true,
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
      {"last to first", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}}, true,
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2}}, {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}}},
      {"first to last", {{1, 0, 0}, {2, 0, 0}}, {{-1, 0, 5}, {0, 0, 6}, {1, 0, 7}}, true,
       {{-1, 0, 5}, {0, 0, 6}, {1, 0, 0}, {2, 0, 0}}, {{-1, 0, 5}, {0, 0, 6}, {1, 0, 7}}},
      {"first to first: the other is reversed", {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 7}, {0, 0, 6}, {-1, 0, 5}}, true,
       {{-1, 0, 5}, {0, 0, 6}, {1, 0, 0}, {2, 0, 0}}, {{-1, 0, 5}, {0, 0, 6}, {1, 0, 7}}},
      {"no shared end", {{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}, false, {{0, 0, 0}, {1, 0, 0}},
       {{3, 0, 0}, {4, 0, 0}}},
      {"empty other", {{0, 0, 0}, {1, 0, 0}}, {}, false, {{0, 0, 0}, {1, 0, 0}}, {}},
      {"empty line", {}, {{0, 0, 0}}, false, {}, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    auto line = Line(c.line);
    auto other = Line(c.other);
    EXPECT_EQ(line->JoinLine(*other), c.joined) << c.name;
    ExpectPoints(*line, c.result, c.name);
    ExpectPoints(*other, c.otherAfter, std::string(c.name) + " (other)");
  }
  auto ring = Line(Square(0, 0, 1));
  // A closed ring's last point matches its own first, so without a refusal the line would be
  // appended to itself while being read.
  EXPECT_FALSE(ring->JoinLine(*ring));
  ExpectPoints(*ring, Square(0, 0, 1), "joined to itself");
}

TEST(ListPolyLine, JoinLinesJoinsPiecesIntoLines) {
  struct Case {
    const char* name;
    std::vector<TPoints> pieces;
    std::vector<TPoints> joined;
  } cases[] = {
      {"a chain in list order, one piece reversed",
       {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}, {{9, 9, 0}, {9, 8, 0}}},
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{9, 9, 0}, {9, 8, 0}}}},
      {"pieces joining at the front",
       {{{1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {-1, 0, 0}}},
       {{{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
      // One pass: a piece passed over before a later join made it fit stays.
      {"a piece that fits only after a later join",
       {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}}},
      {"nothing to join", {{{0, 0, 0}, {1, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}},
       {{{0, 0, 0}, {1, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}}},
  };
  for (const Case& c : cases) {
    TListPolyLine list;
    // release() hands the raw pointer over, so nothing here may delete it afterwards.
    for (const TPoints& piece : c.pieces) list.Add(Line(piece).release());
    list.JoinLines();
    // Pieces that were joined into another line must be gone from the list, while lines that took
    // part in no join stay in their order.
    ASSERT_EQ(list.Count(), static_cast<int>(c.joined.size())) << c.name;
    for (int i = 0; i < list.Count(); ++i) ExpectPoints(*list[i], c.joined[static_cast<size_t>(i)], c.name);
  }

  TListPolyLine list;
  list.Add(Line({{0, 0, 100.5}, {1, 0, 100.5}}).release());
  list.Add(Line({{2, 0, 100.5}, {1, 0, 100.5}}).release());
  list.JoinLines();
  EXPECT_TRUE(list[0]->IsContour());
  // The array holds pointers to the list's own lines and not copies, so it can be used only as
  // long as the list keeps them.
  const TList<TPolyLine*> array = list.GetPolyLineArray();
  ASSERT_EQ(array.Count(), 1);
  EXPECT_EQ(array[0], list[0]);
  EXPECT_TRUE(list.HasData());
  // HasData looks at the lines and not just at their number: one empty polyline is still no data.
  TListPolyLine empties;
  empties.Add(new TPolyLine());
  EXPECT_FALSE(empties.HasData());
}

TEST(ListPolyLine, SetInnerLinesMakesHolesOfClosedLinesInside) {
  TListPolyLine list;
  TPolyLine* outer = new TPolyLine(Square(0, 0, 10));
  TPolyLine* road = new TPolyLine(TPoints{{1, 8, 0}, {9, 8, 0}});
  TPolyLine* lake = new TPolyLine(Square(2, 2, 4));
  TPolyLine* island = new TPolyLine(Square(3, 3, 1));
  TPolyLine* pond = new TPolyLine(Square(3.25, 3.25, 0.5));
  TPolyLine* elsewhere = new TPolyLine(Square(20, 0, 1));
  // The smaller rings come first, so that a walk in list order would see the
  // outer square take the island before the lake.
  for (TPolyLine* line : {pond, island, outer, road, lake, elsewhere}) list.Add(line);
  // Lines that become holes leave the list and move into InnerLines as the same objects, which the
  // pointer comparisons below confirm. The remaining lines keep their order.
  list.SetInnerLines();
  // The lake becomes a hole of the outer square; the island lies in the lake,
  // outside the outer square's region, so it stays a region of its own, with
  // the pond as its hole. An open line encloses nothing and is no hole.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], island);
  EXPECT_EQ(list[1], outer);
  EXPECT_EQ(list[2], road);
  EXPECT_EQ(list[3], elsewhere);
  ASSERT_EQ(outer->InnerLines.size(), 1u);
  EXPECT_EQ(outer->InnerLines[0].get(), lake);
  ASSERT_EQ(island->InnerLines.size(), 1u);
  EXPECT_EQ(island->InnerLines[0].get(), pond);
  // 84 for the outer square without the lake, plus 0.75 for the island without the pond: 84.75.
  EXPECT_DOUBLE_EQ(outer->Area2D() + island->Area2D(), 100 - 16 + 1 - 0.25);
  // (3.5, 3.5) is inside the lake and so out of the outer region. (3.1, 3.1) is on the island but
  // short of the pond, which starts at 3.25.
  EXPECT_EQ(outer->PointInArea({3.5, 3.5, 0}), ieOut);
  EXPECT_EQ(island->PointInArea({3.1, 3.1, 0}), ieIn);

  TListPolyLine pair;
  TPolyLine* big = new TPolyLine(Square(0, 0, 4));
  TPolyLine* small = new TPolyLine(Square(1, 1, 1));
  pair.Add(big);
  pair.Add(small);
  pair.SetInnerLines();
  ASSERT_EQ(pair.Count(), 1);
  EXPECT_EQ(pair[0], big);
  ASSERT_EQ(big->InnerLines.size(), 1u);
  EXPECT_EQ(big->InnerLines[0].get(), small);
  // Holes count here: the small square up to 0.75 lies clear of the hole that starts at 1, while
  // the one from 1.25 to 1.5 lies within the hole and is not contained. An empty line is contained
  // in nothing.
  EXPECT_TRUE(big->ContainsPolyLine(*Line(Square(0.5, 0.5, 0.25))));
  EXPECT_FALSE(big->ContainsPolyLine(*Line(Square(1.25, 1.25, 0.25))));
  EXPECT_FALSE(big->ContainsPolyLine(*Line({})));
}

TEST(PolyLine, StoredLayout) {
  TPolyLine line(TPoints{{1, 2, 3}, {4.5, -5, 6}});
  line.InnerLines.push_back(Line({{7, 8, 9}}));
  TMemoryStream stream;
  line.WriteData(TFileVersion::Create(1, 20), stream);
  // Point count, the points' x, y, z, the inner-line count, then each inner
  // line in the same layout (here one point and no holes of its own).
  const std::vector<uint8_t> expected = Concat({Int32Bytes(2), DoubleBytes(1), DoubleBytes(2), DoubleBytes(3),
                                                DoubleBytes(4.5), DoubleBytes(-5), DoubleBytes(6), Int32Bytes(1),
                                                Int32Bytes(1), DoubleBytes(7), DoubleBytes(8), DoubleBytes(9),
                                                Int32Bytes(0)});
  // 88 bytes: 4 for the point count, 48 for two points, 4 for the inner count, and 32 for the
  // inner line with its one point and two counts.
  EXPECT_EQ(stream.Bytes(), expected);

  TListPolyLine list;
  list.Add(new TPolyLine(TPoints{{1, 2, 3}}));
  list.Add(new TPolyLine());
  TMemoryStream listStream;
  list.WriteData(TFileVersion::Create(1, 20), listStream);
  // The list puts its own Int32 count first. An empty polyline still takes 8 bytes, for its two
  // zero counts.
  EXPECT_EQ(listStream.Bytes(), Concat({Int32Bytes(2), Int32Bytes(1), DoubleBytes(1), DoubleBytes(2), DoubleBytes(3),
                                        Int32Bytes(0), Int32Bytes(0), Int32Bytes(0)}));
}

TEST(PolyLine, StoredOnlyFromVersion1_20AndReadingAppends) {
  struct Case {
    int minor;
    bool stored;
  } cases[] = {{19, false}, {20, true}, {27, true}};
  // Below 1.20 nothing is written, and reading such a version must take nothing from the stream,
  // or whatever is stored next would be misread.
  for (const Case& c : cases) {
    const TFileVersion version = TFileVersion::Create(1, c.minor);
    TListPolyLine list;
    auto* outer = new TPolyLine(Square(0, 0, 4, 2));
    outer->InnerLines.push_back(Line(Square(1, 1, 1, 3)));
    list.Add(outer);
    list.Add(new TPolyLine(TPoints{{9, 9, 9}, {10, 10, 10}}));
    TMemoryStream stream;
    list.WriteData(version, stream);
    EXPECT_EQ(stream.Size() > 0, c.stored) << c.minor;

    // Reading appends to what the list already holds.
    TListPolyLine read;
    read.Add(new TPolyLine(TPoints{{-1, -1, -1}}));
    stream.SetPosition(0);
    read.ReadData(version, stream);
    EXPECT_EQ(stream.Position(), stream.Size()) << c.minor;
    // One line was there before reading and two are added, so the lines read start at index 1.
    ASSERT_EQ(read.Count(), c.stored ? 3 : 1) << c.minor;
    if (!c.stored) continue;
    ExpectPoints(*read[1], Square(0, 0, 4, 2), "outer");
    ASSERT_EQ(read[1]->InnerLines.size(), 1u);
    ExpectPoints(*read[1]->InnerLines[0], Square(1, 1, 1, 3), "hole");
    ExpectPoints(*read[2], {{9, 9, 9}, {10, 10, 10}}, "second");

    TPolyLine single(TPoints{{5, 5, 5}});
    // Skips the list's 4-byte count, so that the stream stands at the outer line's own record.
    stream.SetPosition(4);
    single.ReadData(version, stream);
    // The read points follow the existing one, which keeps its place at the front.
    ExpectPoints(single, {{5, 5, 5}, {0, 0, 2}, {4, 0, 2}, {4, 4, 2}, {0, 4, 2}, {0, 0, 2}}, "appended");
    EXPECT_EQ(single.InnerLines.size(), 1u);
  }
}

TEST(PolyLine, CorruptStoredDataIsRefusedAndNothingIsAppended) {
  std::vector<uint8_t> deep;
  // Each pair of counts is a line with no points and one inner line, so 1002 pairs nest deeper
  // than the limit of 1000. The data has to go beyond the limit, or its end would be reached
  // before the depth check.
  for (int i = 0; i < 1002; ++i) deep = Concat({deep, Int32Bytes(0), Int32Bytes(1)});
  // The counts are checked against the bytes that remain. Two points need 48 bytes and 24 are
  // left; three inner lines need at least 8 bytes each for their counts, 24 in all, and 8 are
  // left.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"negative point count", Int32Bytes(-1), "The data is corrupt: the polyline points count is negative (-1)."},
      {"points past the end", Concat({Int32Bytes(2), DoubleBytes(1), DoubleBytes(2), DoubleBytes(3)}),
       "The data is corrupt or truncated: 2 polyline points cannot fit in the rest of the data."},
      {"inner lines past the end", Concat({Int32Bytes(0), Int32Bytes(3), Int32Bytes(0), Int32Bytes(0)}),
       "The data is corrupt or truncated: 3 inner polylines cannot fit in the rest of the data."},
      {"holes nested too deep", deep, "The data is corrupt: polylines are nested more than 1000 levels deep."},
  };
  for (const Case& c : cases) {
    TPolyLine line(TPoints{{1, 1, 1}});
    TMemoryStream stream(c.bytes);
    try {
      line.ReadData(TFileVersion::Create(), stream);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QLatin1String(c.message)) << c.name;
    }
    // Reading must leave the line as it was after a failure, with neither points nor inner lines
    // added.
    ExpectPoints(line, {{1, 1, 1}}, c.name);
    EXPECT_TRUE(line.InnerLines.empty()) << c.name;
  }
  TListPolyLine list;
  list.Add(new TPolyLine());
  // The first of the two records is valid and the second claims 5 points with no data behind it.
  // The valid one must not be kept either, so the count stays 1.
  TMemoryStream stream(Concat({Int32Bytes(2), Int32Bytes(0), Int32Bytes(0), Int32Bytes(5)}));
  EXPECT_THROW(list.ReadData(TFileVersion::Create(), stream), EReadError);
  EXPECT_EQ(list.Count(), 1);
}

TEST(PolyLine, DXFOutputIsA3DPolylineReadBackByEzdxf) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("lines.dxf"));
  // The user's locale writes decimal commas; DXF numbers are written with
  // points whatever it is.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  {
    // The inner block ends the writer's life before the file is opened for reading.
    TDXF dxf;
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    TLocationLimits limits;
    limits.SetValues(0, 0, 0, 600000, 7100000, 0);
    dxf.Initialise(limits);
    TPolyLine(TPoints{{512345.125, 7012345.5, 101.25}, {512346, 7012347.75, 102}}).ExportDXF(
        QStringLiteral("MINOR_CONTOURS"), dxf);
    TPolyLine(Square(1, 2, 3, -4.5)).ExportDXF(QStringLiteral("STRINGS"), dxf);
    // A single point makes no line and must write no entity, so two entities are expected from
    // three exports.
    TPolyLine(TPoints{{5, 5, 5}}).ExportDXF(QStringLiteral("STRINGS"), dxf);
    dxf.Finalise();
  }
  const QStringList lines = FileLines(file);
  const int start = lines.indexOf(QStringLiteral("ENTITIES"));
  ASSERT_GE(start, 0);
  // Covers the first polyline in full, and the trailing POLYLINE shows that the second follows
  // directly after SEQEND. Coordinates have three decimals, except for the fixed 0.0 values in the
  // header.
  const QStringList expected = {
      "ENTITIES", "0", "POLYLINE", "100", "AcDbEntity", "8", "MINOR_CONTOURS", "100", "AcDb3dPolyline", "66", "1",
      "10", "0.0", "20", "0.0", "30", "0.0", "70", "8",
      "0", "VERTEX", "100", "AcDbEntity", "8", "MINOR_CONTOURS", "100", "AcDbVertex", "100", "AcDb3dPolylineVertex",
      "10", "512345.125", "20", "7012345.500", "30", "101.250",
      "0", "VERTEX", "100", "AcDbEntity", "8", "MINOR_CONTOURS", "100", "AcDbVertex", "100", "AcDb3dPolylineVertex",
      "10", "512346.000", "20", "7012347.750", "30", "102.000",
      "0", "SEQEND", "0", "POLYLINE"};
  EXPECT_EQ(lines.mid(start, expected.size()), expected);

  const QString python = PythonWith("ezdxf");
  // Skipping here still leaves the text comparison above in force, as failures recorded before
  // this point count.
  if (python.isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it";
  const char* script = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    out.append({"type": e.dxftype(), "layer": e.dxf.layer, "mode": e.get_mode(), "closed": e.is_closed,
                "points": [list(p) for p in e.points()]})
print(json.dumps(out))
)";
  // With -c the first argument after the script is sys.argv[1], where the script looks for the
  // file.
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray entities = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  struct Expected {
    const char* layer;
    TPoints points;
  } expectedEntities[] = {
      {"MINOR_CONTOURS", {{512345.125, 7012345.5, 101.25}, {512346, 7012347.75, 102}}},
      {"STRINGS", Square(1, 2, 3, -4.5)},
  };
  ASSERT_EQ(entities.size(), 2) << result.Output.toStdString();
  for (int i = 0; i < 2; ++i) {
    const QJsonObject e = entities[i].toObject();
    EXPECT_EQ(e[QStringLiteral("type")].toString(), QStringLiteral("POLYLINE"));
    EXPECT_EQ(e[QStringLiteral("mode")].toString(), QStringLiteral("AcDb3dPolyline"));
    EXPECT_EQ(e[QStringLiteral("layer")].toString(), QLatin1String(expectedEntities[i].layer));
    // Even the square is reported as open: its ring is closed by a repeated last point and not by
    // a flag, so five points come back.
    EXPECT_FALSE(e[QStringLiteral("closed")].toBool());
    const QJsonArray points = e[QStringLiteral("points")].toArray();
    ASSERT_EQ(points.size(), static_cast<int>(expectedEntities[i].points.size()));
    for (int p = 0; p < points.size(); ++p)
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(points[p].toArray()[axis].toDouble(), expectedEntities[i].points[static_cast<size_t>(p)][axis],
                    1e-9);
  }
}

TEST(ListPolyLine, KMLPlacemarkOfPolygonsWithHolesAndLinesReadBackByGDAL) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("boundary.kml"));
  // The projection takes latitude and then longitude, in radians. Its y at 45 degrees north on the
  // central meridian puts the first corner on round degrees that can be matched as text.
  const double north45 = Zone31()->GetCoOrd({45 * DegToRad, 3 * DegToRad}).y;
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TListPolyLine list;
  auto* region = new TPolyLine(Square(500000, north45, 1000, 10));
  region->InnerLines.push_back(Line(Square(500250, north45 + 250, 500, 12)));
  list.Add(region);
  list.Add(new TPolyLine(TPoints{{500000, north45 + 2000, 20}, {501000, north45 + 2500, 21}}));
  list.Add(new TPolyLine(TPoints{{500000, north45 + 3000, 20}}));
  const auto progress = std::make_shared<TRecordingUpdateUI>();
  {
    // WriteIni, the export and WriteFin have to run in this order, and the block ends before the
    // file is read.
    TKMLDocument doc(Zone31(), file, nullptr);
    doc.WriteIni();
    TKMLContourStyle style(amAbsolute, 0x0000FF, 1);
    style.SetRender(true);
    list.ExportKML(progress, QStringLiteral("MINOR_CONTOURS"), style, doc);
    doc.WriteFin();
  }
  EXPECT_EQ(progress->Status, QStringList({"Exporting MINOR_CONTOURS to KML (Google Earth)"}));
  // One 0 at the start, then the share done before each of three lines: 0, 33.3 and 66.7 percent,
  // rounded. The one-point line counts here although it writes no geometry.
  EXPECT_EQ(progress->Progress, std::vector<int64_t>({0, 0, 33, 67}));

  const QStringList lines = FileLines(file);
  QStringList tags;
  // Works because each tag and each text stands on a line of its own. The XML declaration is left
  // out of the tag list.
  for (const QString& line : lines)
    if (line.trimmed().startsWith(QLatin1Char('<')) && !line.contains(QStringLiteral("<?xml"))) tags << line.trimmed();
  const QStringList expectedTags = {
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">", "<Document>", "<Placemark>", "<name>", "</name>",
      "<Style id=\"MINOR_CONTOURS\">", "<LineStyle>", "<color>", "</color>", "<colorMode>", "</colorMode>",
      "<width>", "</width>", "</LineStyle>", "<PolyStyle>", "<fill>", "</fill>", "<outline>", "</outline>",
      "</PolyStyle>", "</Style>", "<styleUrl>", "</styleUrl>", "<MultiGeometry>",
      "<Polygon>", "<extrude>", "</extrude>", "<altitudeMode>", "</altitudeMode>",
      "<outerBoundaryIs>", "<LinearRing>", "<coordinates>", "</coordinates>", "</LinearRing>", "</outerBoundaryIs>",
      "<innerBoundaryIs>", "<LinearRing>", "<coordinates>", "</coordinates>", "</LinearRing>", "</innerBoundaryIs>",
      "</Polygon>",
      "<LineString>", "<extrude>", "</extrude>", "<altitudeMode>", "</altitudeMode>", "<coordinates>",
      "</coordinates>", "</LineString>",
      "</MultiGeometry>", "</Placemark>", "</Document>", "</kml>"};
  EXPECT_EQ(tags, expectedTags);
  const QString all = lines.join(QLatin1Char('\n'));
  // One id per name: the style's, which "#" + the name refers to.
  EXPECT_FALSE(all.contains(QStringLiteral(" ID="))) << all.toStdString();
  EXPECT_EQ(all.count(QStringLiteral("id=\"MINOR_CONTOURS\"")), 1);
  QStringList texts;
  for (const QString& line : lines)
    if (!line.trimmed().startsWith(QLatin1Char('<'))) texts << line.trimmed();
  // Once for the polygon and once for the line; the one-point polyline adds none.
  EXPECT_EQ(texts.count(QStringLiteral("absolute")), 2);
  // Commas separate longitude, latitude and height here, so a decimal comma from the locale would
  // split a number in two. The trailing space ends the point, so a height of 10.5 would not match.
  const auto firstCorner = [](const QString& t) { return t.startsWith(QStringLiteral("3,45,10 ")); };
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), firstCorner)) << all.toStdString();

  // A missing xmllint just passes over this check, whereas a missing ogrinfo ends the test as
  // skipped.
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
  SKIP_WITHOUT_PROGRAM("ogrinfo");
  const TProgramResult info =
      RunProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), file});
  ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
  const std::string output = info.Output.toStdString();
  // Polygon and line share one placemark and so come back as a single feature.
  EXPECT_TRUE(info.Output.contains(QStringLiteral("Feature Count: 1"))) << output;
  // The style was given 0x0000FF, which has red in its lowest byte. GDAL lists red, green, blue
  // and opacity, so opaque red reads FF0000FF.
  EXPECT_TRUE(info.Output.contains(QStringLiteral("Style = PEN(c:#FF0000FF"))) << output;
  // One polygon with one inner ring (outer ring starting at zone 31's central
  // meridian, 45 degrees north), then the line.
  const QRegularExpression geometry(QStringLiteral(R"(GEOMETRYCOLLECTION Z \()"
                                                   R"(POLYGON Z \(\(3 45 10,[^()]*\),\([^()]*\)\),)"
                                                   R"(LINESTRING Z \(3(\.0)? 45\.\d+ 20,[^()]*\)\))"));
  // The [^()]* parts cannot run over a bracket, so the pattern allows exactly one inner ring and
  // then the line.
  EXPECT_TRUE(geometry.match(info.Output).hasMatch()) << output;
}

TEST(ListPolyLine, KMLWritesNothingWithoutRenderOrPolylines) {
  TTempDir dir;
  struct Case {
    const char* name;
    bool render;
    int polylines;
  } cases[] = {{"render off", false, 1}, {"no polylines", true, 0}};
  // Either condition alone must stop the export: a line with rendering off, or rendering on with
  // nothing to draw.
  for (const Case& c : cases) {
    const QString file = dir.File(QLatin1String(c.name) + QStringLiteral(".kml"));
    TListPolyLine list;
    for (int i = 0; i < c.polylines; ++i) list.Add(new TPolyLine(Square(0, 0, 1)));
    const auto progress = std::make_shared<TRecordingUpdateUI>();
    {
      TKMLDocument doc(Zone31(), file, nullptr);
      doc.WriteIni();
      TKMLLineStyle style(amClampToGround, 0);
      style.SetRender(c.render);
      list.ExportKML(progress, QStringLiteral("MINOR_CONTOURS"), style, doc);
      doc.WriteFin();
    }
    // Just the frame remains: the XML declaration and the opening and closing kml and Document
    // tags.
    EXPECT_EQ(FileLines(file).size(), 5) << c.name;
    // No progress or status is reported either, so the export must return before its first
    // message.
    EXPECT_TRUE(progress->Progress.empty()) << c.name;
    EXPECT_TRUE(progress->Status.isEmpty()) << c.name;
  }
}

// Long and cross sections, draping and trimming against what the geometry
// gives by hand: a plane's sections are straight with known chainages and
// elevations, a cone's radial section follows its slope, draped points
// agree with barycentric elevations worked out in Double by a scan of every
// triangle, and cross sections stand at their chainages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <set>

#include "geometry/ListNode3DLine.h"
#include "surface/CrossSection.h"
#include "surface/Section.h"
#include "surface/Surface.h"
#include "surface/XSectionData.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/surface/SectionTestSupport.h"

namespace {

using st::MapX;
using st::MapY;

double PlaneZ(double x, double y) { return 50 + 0.02 * (x - MapX) - 0.01 * (y - MapY); }

// Random nodes in the square of side 2 Size about (MapX, MapY) on a surface.
std::vector<TCoOrd> RandomSurfaceNodes(int Count, double Size, unsigned Seed, double (*Z)(double, double)) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<TCoOrd> nodes;
  for (const double cx : {-1.0, 1.0})
    for (const double cy : {-1.0, 1.0}) nodes.push_back({MapX + cx * Size, MapY + cy * Size, 0});
  while (static_cast<int>(nodes.size()) < Count) nodes.push_back({MapX + Size * unit(engine), MapY + Size * unit(engine), 0});
  for (TCoOrd& p : nodes) p.z = Z(p.x, p.y);
  return nodes;
}

// The barycentric elevation in Double of the first triangle (by a scan)
// holding the point; NaN outside every triangle.
double Barycentric(const TListElementSurface& Elements, const TCoOrd& P) {
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    const TCoOrd &a = e->NodeCoOrd(0), &b = e->NodeCoOrd(1), &c = e->NodeCoOrd(2);
    const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    const double l1 = ((b.x - P.x) * (c.y - P.y) - (c.x - P.x) * (b.y - P.y)) / d;
    const double l2 = ((c.x - P.x) * (a.y - P.y) - (a.x - P.x) * (c.y - P.y)) / d;
    const double l3 = 1 - l1 - l2;
    const double eps = 1e-9;
    if (l1 >= -eps && l2 >= -eps && l3 >= -eps) return l1 * a.z + l2 * b.z + l3 * c.z;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// Where the segment A-B crosses the triangle edges, each edge once, by a scan
// of every triangle (crossings at the segment's own ends left out).
std::vector<TCoOrd> EdgeCrossings(const TListElementSurface& Elements, const TCoOrd& A, const TCoOrd& B) {
  std::set<std::pair<const TNode3D*, const TNode3D*>> edges;
  std::vector<TCoOrd> crossings;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    for (int i = 0; i < 3; ++i) {
      const TNode3D* p = e->Node(i);
      const TNode3D* q = e->Node((i + 1) % 3);
      if (!edges.insert({std::min(p, q), std::max(p, q)}).second) continue;
      const TCoOrd &c = p->CoOrd, &d = q->CoOrd;
      const double den = (B.x - A.x) * (d.y - c.y) - (B.y - A.y) * (d.x - c.x);
      if (std::fabs(den) < 1e-12) continue;
      const double s = ((c.x - A.x) * (d.y - c.y) - (c.y - A.y) * (d.x - c.x)) / den;
      const double u = ((c.x - A.x) * (B.y - A.y) - (c.y - A.y) * (B.x - A.x)) / den;
      if (s <= 1e-9 || s >= 1 - 1e-9 || u < -1e-9 || u > 1 + 1e-9) continue;
      crossings.push_back({A.x + s * (B.x - A.x), A.y + s * (B.y - A.y), c.z + u * (d.z - c.z)});
    }
  }
  return crossings;
}

bool Holds(const std::vector<TCoOrd>& Points, const TCoOrd& P, double Tolerance) {
  return std::any_of(Points.begin(), Points.end(), [&](const TCoOrd& q) { return q.Coincident2D(P, Tolerance); });
}

}  // namespace

TEST(SurfaceSection, APlaneGivesAStraightProfile) {
  const auto surface = st::TriangulatedSurface(RandomSurfaceNodes(500, 100, 3, PlaneZ));
  const TCoOrd a{MapX - 80, MapY - 60, 0}, b{MapX + 70, MapY + 75, 0}, c{MapX + 90, MapY - 40, 0};
  const auto alignment = st::String({a, b, c});
  TRecordingUpdateUI progress;
  const IUpdateUIPtr ui(&progress, [](IUpdateUI*) {});
  const std::unique_ptr<TSection> section = surface->ExtractLSection(alignment.get(), ui);
  ASSERT_TRUE(section);
  EXPECT_EQ(progress.Initialised, QStringList{QStringLiteral("Extracting long section...")});
  EXPECT_EQ(progress.Finalised, 1);
  EXPECT_FALSE(section->Closed());
  EXPECT_EQ(st::CoOrds(*section->Alignment()), st::CoOrds(*alignment));

  // Every point on the plane; the string's vertices and every edge crossing
  // are in it.
  const std::vector<TCoOrd> points = st::CoOrds(*section);
  for (const TCoOrd& p : points) EXPECT_NEAR(p.z, PlaneZ(p.x, p.y), 2e-5) << p.x - MapX << " " << p.y - MapY;
  for (const TCoOrd& v : {a, b, c}) EXPECT_TRUE(Holds(points, v, 1e-9));
  std::size_t crossings = 0;
  for (const auto& [s, e] : {std::pair{a, b}, std::pair{b, c}})
    for (const TCoOrd& x : EdgeCrossings(*surface->Elements(), s, e)) {
      EXPECT_TRUE(Holds(points, x, 1e-6)) << x.x - MapX << " " << x.y - MapY;
      ++crossings;
    }
  EXPECT_GE(points.size(), crossings + 3);

  // The profile: chainage along the string, the plane's elevation; on each
  // straight leg a straight line of the leg's gradient.
  const std::vector<TCoOrd> profile = st::CoOrds(*section->Section());
  ASSERT_EQ(profile.size(), points.size());
  EXPECT_EQ(profile.front().x, 0);
  EXPECT_NEAR(profile.back().x, a.Dist2D(b) + b.Dist2D(c), 1e-6);
  const double legAB = a.Dist2D(b);
  const double gradient = (PlaneZ(b.x, b.y) - PlaneZ(a.x, a.y)) / legAB;
  for (std::size_t i = 0; i < profile.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(profile[i].x, profile[i - 1].x);
    }
    EXPECT_NEAR(profile[i].y, points[i].z, 1e-12);
    if (profile[i].x <= legAB) {
      EXPECT_NEAR(profile[i].y, PlaneZ(a.x, a.y) + gradient * profile[i].x, 2e-5);
    }
  }
}

TEST(SurfaceSection, AConeGivesItsSlopeAlongARadius) {
  // Rings every 10 m at every 10 degrees about an apex 100 m up; the cone
  // falls 0.5 per metre, linearly along every radius.
  std::vector<TCoOrd> nodes{{MapX, MapY, 100}};
  for (int ring = 1; ring <= 10; ++ring)
    for (int k = 0; k < 36; ++k) {
      const double r = 10.0 * ring, angle = k * std::numbers::pi / 18;
      nodes.push_back({MapX + r * std::cos(angle), MapY + r * std::sin(angle), 100 - 0.5 * r});
    }
  const auto surface = st::TriangulatedSurface(nodes);
  const auto radius = st::String({{MapX - 100, MapY, 0}, {MapX + 100, MapY, 0}});
  const std::unique_ptr<TSection> section = surface->ExtractLSection(radius.get(), nullptr);
  const std::vector<TCoOrd> profile = st::CoOrds(*section->Section());
  // The ring nodes on the line, exact; every point on or under the cone (a
  // triangle's plane lies under a cone that falls away from its apex).
  for (int ring = -10; ring <= 10; ++ring) {
    const double chainage = 100 + 10.0 * ring;
    const auto at = std::find_if(profile.begin(), profile.end(),
                                 [&](const TCoOrd& p) { return std::fabs(p.x - chainage) < 1e-6; });
    ASSERT_NE(at, profile.end()) << ring;
    EXPECT_NEAR(at->y, 100 - 0.5 * std::abs(10.0 * ring), 1e-4) << ring;
  }
  for (const TCoOrd& p : profile) EXPECT_LE(p.y, 100 - 0.5 * std::fabs(p.x - 100) + 1e-4) << p.x;
  EXPECT_NEAR(profile.back().x, 200, 1e-9);
}

TEST(SurfaceSection, DrapedPointsAgreeWithBarycentricElevations) {
  const auto wavy = [](double x, double y) { return 20 + 5 * std::sin((x - MapX) / 17) * std::cos((y - MapY) / 23); };
  const auto surface = st::TriangulatedSurface(RandomSurfaceNodes(400, 100, 7, +wavy));
  // In and out of the TIN, with a vertex outside and a closing side.
  const TCoOrd vertices[] = {{MapX - 90, MapY - 90, 0}, {MapX + 20, MapY - 60, 0}, {MapX + 130, MapY + 10, 0}, {MapX + 30, MapY + 80, 0}};
  auto line = st::String({vertices[0], vertices[1], vertices[2], vertices[3]}, true);
  TRecordingUpdateUI progress;
  surface->Drape(*line, IUpdateUIPtr(&progress, [](IUpdateUI*) {}));
  EXPECT_EQ(progress.Status.value(0), QStringLiteral("Draping string to surface..."));
  EXPECT_TRUE(line->Closed());
  const std::vector<TCoOrd> draped = st::CoOrds(*line);
  for (const TCoOrd& v : vertices) EXPECT_TRUE(Holds(draped, v, 1e-9));
  int outside = 0;
  for (const TCoOrd& p : draped) {
    const double expected = Barycentric(*surface->Elements(), p);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(p.z)) << p.x - MapX << " " << p.y - MapY;
      ++outside;
    } else {
      EXPECT_NEAR(p.z, expected, 5e-6 * std::fabs(expected)) << p.x - MapX << " " << p.y - MapY;
    }
  }
  EXPECT_EQ(outside, 1);  // the vertex beyond the TIN; crossings are all inside
  // Every crossing of every side, the closing one too; no point twice.
  for (int i = 0; i < 4; ++i)
    for (const TCoOrd& x : EdgeCrossings(*surface->Elements(), vertices[i], vertices[(i + 1) % 4]))
      EXPECT_TRUE(Holds(draped, x, 1e-6)) << i << ": " << x.x - MapX << " " << x.y - MapY;
  for (std::size_t i = 0; i < draped.size(); ++i)
    for (std::size_t j = i + 1; j < draped.size(); ++j) EXPECT_FALSE(draped[i].Coincident2D(draped[j], 1e-4)) << i << " " << j;

  // A string beyond the TIN keeps its nodes, with no elevation.
  auto away = st::String({{MapX + 500, MapY, 3}, {MapX + 600, MapY, 4}});
  surface->Drape(*away, nullptr);
  ASSERT_EQ(away->Count(), 2);
  EXPECT_TRUE(std::isnan(away->GetNode(0)->CoOrd.z));
  EXPECT_TRUE(std::isnan(away->GetNode(1)->CoOrd.z));
  EXPECT_EQ(surface->ExtractLSection(nullptr, nullptr), nullptr);
}

TEST(SurfaceSection, CrossSectionsStandAtTheirChainages) {
  // A plane from x = -50 to 450 and y = -250 to 250, nodes every 25 m.
  std::vector<TCoOrd> nodes;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double x = MapX - 50 + 25 * i, y = MapY - 250 + 25 * j;
      nodes.push_back({x, y, PlaneZ(x, y)});
    }
  const auto surface = st::TriangulatedSurface(nodes);
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Alignment;
    std::vector<double> Chainages;
    std::vector<double> Xs;  // where each section crosses
  };
  const TCase cases[] = {
      {"straight 250 m", {{MapX, MapY, 0}, {MapX + 250, MapY, 0}}, {0, 100, 200, 250}, {0, 100, 200, 250}},
      // Rising 50 m over 200 m: sections stand at their plan chainage and
      // the vertex section on the vertex.
      {"sloping", {{MapX, MapY, 0}, {MapX + 200, MapY, 50}, {MapX + 350, MapY, 50}}, {0, 100, 200, 300, 350}, {0, 100, 200, 300, 350}},
      // A regular section falls on the inner vertex: one section there.
      {"vertex on a regular section", {{MapX, MapY, 0}, {MapX + 200, MapY, 0}, {MapX + 300, MapY, 0}}, {0, 100, 200, 300},
       {0, 100, 200, 300}},
      {"vertex between sections", {{MapX, MapY, 0}, {MapX + 150, MapY, 0}, {MapX + 250, MapY, 0}}, {0, 100, 150, 200, 250},
       {0, 100, 150, 200, 250}},
  };
  for (const TCase& c : cases) {
    TListNode3DLine alignment;
    for (const TCoOrd& p : c.Alignment) alignment.AddData(p);
    TXSectionData data = TXSectionData::Create(&alignment);
    data.OffsetLeft = 200;
    data.OffsetRight = 150;
    TRecordingUpdateUI progress;
    const std::unique_ptr<TXSectionArray> sections =
        surface->ExtractXSections(data, IUpdateUIPtr(&progress, [](IUpdateUI*) {}));
    ASSERT_TRUE(sections) << c.Name;
    EXPECT_EQ(data.Chainage, 0) << c.Name;  // the caller's record is left alone
    EXPECT_EQ(progress.Initialised, QStringList{QStringLiteral("Extracting Cross Sections...")});
    EXPECT_EQ(progress.Finalised, 1);
    EXPECT_EQ(st::CoOrds(*sections->Alignment()), c.Alignment) << c.Name;
    ASSERT_EQ(sections->XSectionCount(), static_cast<int>(c.Chainages.size())) << c.Name;
    for (int i = 0; i < sections->XSectionCount(); ++i) {
      const TXSection& s = *sections->GetXSection(i);
      EXPECT_NEAR(s.Chainage, c.Chainages[static_cast<std::size_t>(i)], 1e-3) << c.Name << " " << i;
      EXPECT_NEAR(s.CoOrd.x - MapX, c.Xs[static_cast<std::size_t>(i)], 1e-3) << c.Name << " " << i;
      EXPECT_NEAR(s.CoOrd.y, MapY, 1e-9);
      EXPECT_EQ(s.GetDescription(), QStringLiteral("Chainage ") + FormatFloat(QStringLiteral("#,##0.0"), s.Chainage));
      EXPECT_EQ(s.Section()->GetDescription(), s.GetDescription());
      // Across from the left (+y) to the right: chainage -200 to 150, 0 at
      // the alignment, the plane's elevations.
      const std::vector<TCoOrd> profile = st::CoOrds(*s.Section());
      ASSERT_GE(profile.size(), 2u);
      EXPECT_NEAR(profile.front().x, -200, 1e-6);
      EXPECT_NEAR(profile.back().x, 150, 1e-6);
      for (const TCoOrd& p : profile) EXPECT_NEAR(p.y, PlaneZ(s.CoOrd.x, MapY - p.x), 2e-5);
    }
  }
  EXPECT_EQ(surface->ExtractXSections(TXSectionData(), nullptr), nullptr);
}

TEST(SurfaceSection, TrimmingAtAnElevation) {
  // A 4 x 4 grid of unit squares, z = x + 2 y; trimmed above 3.5.
  std::vector<TCoOrd> nodes;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i) nodes.push_back({double(i), double(j), i + 2.0 * j});
  const auto surface = st::TriangulatedSurface(nodes);
  const double area = surface->Elements()->Area2D();
  surface->TrimElev(elsAbove, 3.5);
  // Every node stays; the new ones lie exactly at the level.
  ASSERT_GT(surface->Nodes()->Count(), 25);
  for (int i = 25; i < surface->Nodes()->Count(); ++i) EXPECT_EQ(surface->Nodes()->GetNode(i)->CoOrd.z, 3.5);
  for (int t = 0; t < surface->Elements()->Count(); ++t) {
    const TElementSurface* e = surface->Elements()->GetElement(t);
    EXPECT_NE(e->ElevStatus(3.5), elsAbove);
    EXPECT_NE(e->ElevStatus(3.5), elsSpan);
  }
  // What is left is the part of the square below the level: the triangle
  // x + 2 y <= 3.5 clipped to the square, area 3.5 * 1.75 / 2.
  EXPECT_NEAR(surface->Elements()->Area2D(), 3.5 * 1.75 / 2, 1e-6);  // plan areas in Single
  EXPECT_LT(surface->Elements()->Area2D(), area);
}

// Toe points cast from crest strings onto base surfaces: where they land
// against the geometry worked out by hand (a crest dh above a plane, falling
// at slope s, has its toes dh / s away), ends, segments, corners and fans,
// toes refused for lying nearer another part of the string, the same toes
// for any number of threads, the crest-to-toe joins of the terrain surface,
// and the embankment surface and sections built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "core/Parallel.h"
#include "surface/LineInterpolate.h"
#include "surface/NodeSurface.h"
#include "surface/SurfaceToePoints.h"
#include "surface/ToePointData.h"
#include "tests/surface/SectionTestSupport.h"

namespace {

using st::MapX;
using st::MapY;

// A plane at z = 0 (or the given surface) over x, y in MapX/Y +- 150,
// nodes every 10 m.
std::unique_ptr<TSurface> ToeBase(double (*Z)(double, double) = nullptr) {
  std::vector<TCoOrd> nodes;
  for (int i = -15; i <= 15; ++i)
    for (int j = -15; j <= 15; ++j) {
      const double x = MapX + 10.0 * i, y = MapY + 10.0 * j;
      nodes.push_back({x, y, Z ? Z(x, y) : 0});
    }
  return st::TriangulatedSurface(nodes);
}

// A crest at z = 10 through the points (relative to MapX, MapY).
std::unique_ptr<TListNode3DLine> Crest(const std::vector<std::array<double, 2>>& Points, bool Closed = false) {
  std::vector<TCoOrd> points;
  for (const auto& p : Points) points.push_back({MapX + p[0], MapY + p[1], 10});
  return st::String(points, Closed);
}

// The toes' plan positions relative to MapX, MapY, in the order made.
std::vector<std::array<double, 2>> Relative(const TListNode3D& Toes) {
  std::vector<std::array<double, 2>> points;
  for (const TCoOrd& p : st::CoOrds(Toes)) points.push_back({p.x - MapX, p.y - MapY});
  return points;
}

struct TToeRun {
  TToePointOptions Options;
  TSINodeSpacing Spacing;
  TToePointData Data;
  TListNode3DLine ToeString;
  TSurface Surface;

  TToeRun(TListNode3DLine& Crest, TWhichSide Side, double Spacing = 10, float Slope = -0.5f) {
    this->Spacing.SetSpacing(Spacing);
    Data.Line = &Crest;
    Data.Side = Side;
    Data.Slope = Slope;
    Data.Options = &Options;
    Data.InterpolateData = &this->Spacing;
    Data.ToeNodes = &ToeString;
  }
};

void ExpectToes(const TListNode3D& Toes, const std::vector<std::array<double, 2>>& Expected, const char* Name) {
  const std::vector<std::array<double, 2>> toes = Relative(Toes);
  ASSERT_EQ(toes.size(), Expected.size()) << Name;
  for (std::size_t i = 0; i < toes.size(); ++i) {
    EXPECT_NEAR(toes[i][0], Expected[i][0], 1e-5) << Name << " toe " << i;
    EXPECT_NEAR(toes[i][1], Expected[i][1], 1e-5) << Name << " toe " << i;
  }
}

}  // namespace

TEST(ToePoints, EndsSegmentsAndCornersOverAPlane) {
  // Crest 10 above the plane falling at 0.5: every toe 20 from the crest, on
  // the plane. Spacing 15 along segments of 40.
  const auto base = ToeBase();
  const double r = 20;
  // k = 3: the rays step evenly from the incoming normal (north) to the
  // outgoing one (east), normalised.
  const auto fan = [r](double i) {
    const double x = i / 3, y = 1 - i / 3, l = std::hypot(x, y);
    return std::array<double, 2>{r * x / l, r * y / l};
  };
  struct TCase {
    const char* Name;
    std::vector<std::array<double, 2>> Crest;
    TWhichSide Side;
    double Spacing;
    std::vector<std::array<double, 2>> Expected;
  };
  const std::vector<TCase> cases = {
      {"straight, one segment", {{-40, 0}, {40, 0}}, wsLeft, 15,
       {{-40, r}, {-25, r}, {-10, r}, {5, r}, {20, r}, {35, r}, {40, r}}},
      // Straight on at the middle node: one ray, one toe (not four on top of
      // each other).
      {"straight, three nodes", {{-40, 0}, {0, 0}, {40, 0}}, wsLeft, 15,
       {{-40, r}, {-25, r}, {-10, r}, {0, r}, {15, r}, {30, r}, {40, r}}},
      // Bending away from the toe side: a fan of k + 1 rays round the corner,
      // from the incoming normal (north) to the outgoing one (east).
      {"convex corner",
       {{-40, 0}, {0, 0}, {0, -40}},
       wsLeft,
       15,
       {{-40, r},
        {-25, r},
        {-10, r},
        fan(0),
        fan(1),
        fan(2),
        fan(3),
        {r, -15},
        {r, -30},
        {r, -40}}},
      // Bending towards it: one ray along the bisector, landing where the
      // two offset lines meet; the segment rays that land nearer the other
      // segment than their own are refused.
      {"concave corner", {{-40, 0}, {0, 0}, {0, -40}}, wsRight, 15, {{-40, -r}, {-25, -r}, {-r, -r}, {-r, -30}, {-r, -40}}},
  };
  for (const TCase& c : cases) {
    const auto crest = Crest(c.Crest);
    TToeRun run(*crest, c.Side, c.Spacing);
    run.Surface.AddToeNodes(run.Data, *base);
    ExpectToes(run.ToeString, c.Expected, c.Name);
    // The toe nodes themselves went into the surface, on the plane.
    ASSERT_EQ(run.Surface.Nodes()->Count(), run.ToeString.Count()) << c.Name;
    for (int i = 0; i < run.Surface.Nodes()->Count(); ++i) {
      const TNode3D* node = run.Surface.Nodes()->GetNode(i);
      EXPECT_NE(dynamic_cast<const TNodeToe*>(node), nullptr);
      EXPECT_NEAR(node->CoOrd.z, 0, 1e-6) << c.Name;
    }
    EXPECT_EQ(run.Data.Elements, nullptr);
  }
}

TEST(ToePoints, ClosedCrestsAndWhatCastsNothing) {
  const auto base = ToeBase();
  // A counter-clockwise square with the toes outside (right): a fan at every
  // corner, rays along every side, no end rays; no toe twice.
  const auto square = Crest({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
  TToeRun run(*square, wsRight, 10);
  run.Surface.AddToeNodes(run.Data, *base);
  const std::vector<std::array<double, 2>> toes = Relative(run.ToeString);
  EXPECT_EQ(toes.size(), 4u * 4 + 4 * 3);
  for (std::size_t i = 0; i < toes.size(); ++i) {
    // 20 outside the square: to the nearest point of it.
    const double dx = std::max({0.0 - toes[i][0], 0.0, toes[i][0] - 40});
    const double dy = std::max({0.0 - toes[i][1], 0.0, toes[i][1] - 40});
    EXPECT_NEAR(std::hypot(dx, dy), 20, 1e-5) << i;
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GT(std::hypot(toes[i][0] - toes[j][0], toes[i][1] - toes[j][1]), 1) << i << " " << j;
  }

  // Nothing is cast from a single node, from a line without a side, or
  // from a crest below the surface when only crests above it count.
  const auto single = Crest({{0, 0}});
  TToeRun one(*single, wsLeft);
  one.Surface.AddToeNodes(one.Data, *base);
  EXPECT_EQ(one.Surface.Nodes()->Count(), 0);
  const auto line = Crest({{0, 0}, {40, 0}});
  TToeRun noSide(*line, wsOn);
  noSide.Surface.AddToeNodes(noSide.Data, *base);
  EXPECT_EQ(noSide.Surface.Nodes()->Count(), 0);
  // Without a spacing rule the segments cast nothing (the walk along them
  // would never move on); the ends still cast theirs.
  TToeRun unspaced(*line, wsLeft);
  unspaced.Data.InterpolateData = nullptr;
  unspaced.Surface.AddToeNodes(unspaced.Data, *base);
  EXPECT_EQ(Relative(unspaced.ToeString), (std::vector<std::array<double, 2>>{{0, 20}, {40, 20}}));
  const auto raised = ToeBase([](double, double) { return 20.0; });
  TToeRun below(*line, wsLeft);
  below.Options.BelowSurface.Consider = false;
  below.Surface.AddToeNodes(below.Data, *raised);
  EXPECT_EQ(below.Surface.Nodes()->Count(), 0);
  // Rising from below the surface: toes 20 away on the higher plane.
  TToeRun up(*line, wsLeft, 10, 0.5f);
  up.Options.AboveSurface.Consider = false;
  up.Options.Direction = sdUp;
  up.Surface.AddToeNodes(up.Data, *raised);
  ASSERT_EQ(up.ToeString.Count(), 5);
  for (const auto& p : Relative(up.ToeString)) EXPECT_NEAR(p[1], 20, 1e-5);
}

TEST(ToePoints, TheFanCount) {
  TToePointData data;
  TSINodeSpacing spacing;
  data.InterpolateData = &spacing;
  const auto set = [&](float Slope, double Spacing) {
    data.Slope = Slope;
    if (Spacing > 0) spacing.SetSpacing(Spacing);
    data.SetSpacing({0, 0, 0}, {1, 0, 0}, 1);
  };
  const TVector3 north{0, 1, 0}, east{1, 0, 0}, south{0, -1, 0};
  struct TCase {
    const char* Name;
    float Slope;
    double Spacing, HeightDifference;
    TVector3 Out;
    int Expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCase cases[] = {
      {"zero slope, right angle: one per 10 degrees", 0, 10, 5, east, 9},
      {"zero slope within 1e-4", 5e-5f, 10, 5, east, 9},
      {"arc 20 * pi / 2 over spacing 2", -0.5f, 2, 10, east, 16},
      {"arc 20 * pi over spacing 10", -0.5f, 10, 10, south, 6},
      {"short arc: at least 3", -0.5f, 10, 10, east, 3},
      {"straight on", -0.5f, 1, 10, north, 3},
      // No height (no surface under the corner) or no spacing gives no
      // number: the least fan.
      {"height unknown", -0.5f, 2, nan, east, 3},
  };
  for (const TCase& c : cases) {
    set(c.Slope, c.Spacing);
    EXPECT_EQ(SurfaceToePoints::ObtuseToeIncrements(c.HeightDifference, north, c.Out, data), c.Expected) << c.Name;
  }
  data.InterpolateData = nullptr;
  data.SetSpacing({0, 0, 0}, {1, 0, 0}, 1);
  EXPECT_EQ(data.Spacing(), 0);
  EXPECT_EQ(SurfaceToePoints::ObtuseToeIncrements(10, north, east, data), 3);
}

// The grid's answer to "is this toe nearest the part it was cast from" is
// the closest-edge rule's, on crests that wind, double back on themselves
// a hair apart, repeat nodes and close, for toes anywhere about them.
TEST(ToePoints, KeptTheWayTheClosestEdgeRuleKeepsThem) {
  std::mt19937_64 engine(41);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<std::unique_ptr<TListNode3DLine>> crests;
  {
    std::vector<std::array<double, 2>> walk{{0, 0}};
    for (int i = 0; i < 150; ++i) walk.push_back({walk.back()[0] + 3 + 2 * unit(engine), walk.back()[1] + 6 * unit(engine)});
    walk.insert(walk.begin() + 40, walk[40]);  // a node twice
    crests.push_back(Crest(walk));
  }
  {
    // There and back, the way back 0.5 mm aside.
    std::vector<std::array<double, 2>> hairpin;
    for (int i = 0; i <= 40; ++i) hairpin.push_back({2.0 * i, 0});
    for (int i = 40; i >= 0; --i) hairpin.push_back({2.0 * i + 0.3, 0.0005});
    crests.push_back(Crest(hairpin));
  }
  {
    std::vector<std::array<double, 2>> ring;
    for (int i = 0; i < 120; ++i) ring.push_back({40 * std::cos(i * std::numbers::pi / 60), 40 * std::sin(i * std::numbers::pi / 60)});
    crests.push_back(Crest(ring, true));
  }
  int checked = 0, refused = 0;
  for (const auto& crest : crests) {
    const SurfaceToePoints::TToeLineIndex index(*crest);
    std::vector<std::vector<TNode3D*>> casts;
    for (TNode3D* node = crest->BaseData(); node; node = node->Next()) {
      TNode3D* next = crest->NextNode(node);
      if (!next) break;
      casts.push_back({node, next});
      if (TNode3D* prev = crest->PreviousNode(node)) casts.push_back({prev, node, next});
    }
    const TLocationLimits box = crest->GetLimits();
    for (int k = 0; k < 3000; ++k) {
      const std::vector<TNode3D*>& nodes = casts[static_cast<std::size_t>(k) % casts.size()];
      // Near the cast segment, near a node, or anywhere about the crest.
      TCoOrd hit;
      const TCoOrd &a = nodes[nodes.size() - 2]->CoOrd, &b = nodes.back()->CoOrd;
      const double t = 0.5 + 0.6 * unit(engine);
      if (k % 3 == 0)
        hit = {a.x + t * (b.x - a.x) + 3 * unit(engine), a.y + t * (b.y - a.y) + 3 * unit(engine), 0};
      else if (k % 3 == 1)
        hit = {a.x + 1e-3 * unit(engine), a.y + 1e-3 * unit(engine), 0};
      else
        hit = {box.Minimum.x + (box.Maximum.x - box.Minimum.x) * (0.5 + 0.7 * unit(engine)),
               box.Minimum.y + (box.Maximum.y - box.Minimum.y) * (0.5 + 0.7 * unit(engine)), 0};
      const TClosestEdge closest = crest->ClosestEdge(hit);
      bool rule = true;
      for (const TNode3D* node : closest.Nodes) rule = rule && std::find(nodes.begin(), nodes.end(), node) != nodes.end();
      ASSERT_EQ(index.Accepts(hit, nodes), rule) << "crest " << &crest - &crests[0] << " toe " << k;
      ++checked;
      refused += !rule;
    }
  }
  EXPECT_GT(refused, checked / 10);  // both answers were asked for
}

TEST(ToePoints, ANewEmbankmentTakesItsFanFromTheBase) {
  // The surface receiving the toes has no triangles (a new embankment): the
  // corner's height is taken over the base, 10, so the arc of 20 * pi / 2
  // at spacing 2 gives 16 steps, 17 toes round the corner.
  const auto base = ToeBase();
  const auto crest = Crest({{-10, 0}, {0, 0}, {0, -10}});
  TToeRun run(*crest, wsLeft, 2);
  run.Surface.AddToeNodes(run.Data, *base);
  int round = 0;
  for (const auto& p : Relative(run.ToeString))
    if (p[0] >= -1e-9 && p[1] >= -1e-9 && std::fabs(std::hypot(p[0], p[1]) - 20) < 1e-5) ++round;
  EXPECT_EQ(round, 17);
}

TEST(ToePoints, LandOnAWavyBaseAndDoNotDependOnThreads) {
  const auto wavy = [](double x, double y) { return 3 * std::sin((x - MapX) / 13) * std::cos((y - MapY) / 19); };
  const auto base = ToeBase(+wavy);
  // A crest of 60 nodes winding about, toes on its left.
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 60; ++i) points.push_back({-90 + 3.0 * i, 25 * std::sin(i / 7.0)});
  const auto crest = Crest(points);
  std::vector<TCoOrd> reference;
  for (const int cpus : {1, 0, 3}) {
    SetCPUCount(cpus);
    TToeRun run(*crest, wsLeft, 1);
    run.Surface.AddToeNodes(run.Data, *base);
    const std::vector<TCoOrd> toes = st::CoOrds(run.ToeString);
    if (reference.empty()) {
      reference = toes;
      ASSERT_GT(reference.size(), 150u);
    } else {
      EXPECT_EQ(toes, reference) << cpus << " processors";
    }
  }
  SetCPUCount(0);
  // Each toe on the base (its barycentric elevation) and on its ray: as far
  // below the crest as the slope makes it over its plan distance from the
  // string.
  for (const TCoOrd& toe : reference) {
    const TElementSurface* e = base->Elements()->GetElementCoOrd(toe);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(toe.z, e->Elevation(toe.x, toe.y), 1e-4);
    EXPECT_NEAR(10 - toe.z, 0.5 * crest->ClosestDistance(toe), 1e-3);
  }
}

TEST(ToePoints, CornerToesJoinTheCrestNodeOfTheSurface) {
  // The crest's middle node lies (nearly) on a node of the surface receiving
  // the toes: within 0.05 in x and y the two are joined by a break line.
  const auto base = ToeBase();
  struct TCase {
    double Offset;
    bool Joined;
  };
  for (const TCase c : {TCase{0.04, true}, TCase{0.06, false}}) {
    const auto crest = Crest({{-40, 0}, {0, 0}, {40, 0}});
    TToeRun run(*crest, wsLeft, 100);
    TNode3D* crestNode = run.Surface.Nodes()->Add({MapX + c.Offset, MapY + c.Offset / 2, 10});
    run.Surface.AddToeNodes(run.Data, *base);
    EXPECT_EQ(run.Surface.Nodes()->Count(), 1 + 3) << c.Offset;  // start, corner, end
    const TBreakLines& lines = *run.Surface.GetBreakLines();
    ASSERT_EQ(lines.Count(), c.Joined ? 1 : 0) << c.Offset;
    if (!c.Joined) continue;
    const TBreakLine* join = lines.Items(0);
    EXPECT_NE(dynamic_cast<const TEdgeBreakLine*>(join), nullptr);
    ASSERT_EQ(join->Count(), 2);
    EXPECT_EQ(join->Node(0), crestNode);
    EXPECT_NE(dynamic_cast<const TNodeToe*>(join->Node(1)), nullptr);
    EXPECT_NEAR(join->Node(1)->CoOrd.y, MapY + 20, 1e-5);
    EXPECT_EQ(lines.ActiveIndex(), 0);
  }
  // A toe break line takes every toe and is let go afterwards.
  const auto crest = Crest({{-40, 0}, {40, 0}});
  TToeRun run(*crest, wsLeft, 20);
  TBreakLine* toeLine = run.Surface.AddBreakLine(bltToe, false);
  run.Data.ToeBreakLine = toeLine;
  run.Surface.AddToeNodes(run.Data, *base);
  EXPECT_EQ(toeLine->Count(), run.Surface.Nodes()->Count());
  EXPECT_EQ(run.Data.ToeBreakLine, nullptr);
}

TEST(Embankment, GeneratedSurfaceKeepsOnlyWhatHasTriangles) {
  // Crest ring 10 up and its toe ring (toe nodes) on a plane at 0; a break
  // line along the crest that also runs out to a stray node beyond the
  // boundary; a second toe node on top of a first one, lower.
  const auto base = ToeBase();
  TSurface surface;
  const auto at = [](double x, double y, double z) { return TCoOrd{MapX + x, MapY + y, z}; };
  std::vector<TNodeSurface*> crest;
  for (const auto& [x, y] : std::vector<std::array<double, 2>>{{0, 0}, {40, 0}, {40, 40}, {0, 40}})
    crest.push_back(static_cast<TNodeSurface*>(surface.Nodes()->Add(at(x, y, 10))));
  for (const auto& [x, y] : std::vector<std::array<double, 2>>{{-20, -20}, {60, -20}, {60, 60}, {-20, 60}})
    surface.AddNode(std::make_unique<TNodeToe>(at(x, y, 0)));
  surface.AddNode(std::make_unique<TNodeToe>(at(60, 60, -0.5)));
  auto* stray = static_cast<TNodeSurface*>(surface.Nodes()->Add(at(100, 100, 5)));
  TBreakLine* line = surface.AddBreakLine(bltCrest, false);
  for (TNodeSurface* node : crest) line->Add(node);
  line->Add(stray);
  const auto boundary = st::String({at(-20, -20, 0), at(60, -20, 0), at(60, 60, 0), at(-20, 60, 0)}, true);
  surface.GenerateEmbankment({boundary.get()}, base.get());

  ASSERT_GT(surface.Elements()->Count(), 0);
  for (int i = 0; i < surface.Nodes()->Count(); ++i) {
    const TNode3D* node = surface.Nodes()->GetNode(i);
    EXPECT_TRUE(node->HasElements()) << node->CoOrd.x - MapX << " " << node->CoOrd.y - MapY;
    EXPECT_FALSE(node->CoOrd.Coincident2D(at(100, 100, 0), 1e-6));
    if (node->CoOrd.Coincident2D(at(60, 60, 0), 1e-4)) {  // the lower one kept
      EXPECT_EQ(node->CoOrd.z, -0.5);
    }
  }
  int entries = 0;
  for (const TBreakLine* l : *surface.GetBreakLines())
    for (int k = 0; k < l->Count(); ++k) {
      ASSERT_TRUE(l->Node(k)->HasElements());
      ++entries;
    }
  EXPECT_EQ(entries, 4);  // the crest, without the stray node
  for (int i = 0; i < surface.Nodes()->Count(); ++i) {
    const auto* node = static_cast<const TNodeSurface*>(surface.Nodes()->GetNode(i));
    int held = 0;
    for (const TBreakLine* l : *surface.GetBreakLines()) held += static_cast<int>(std::count(l->begin(), l->end(), node));
    EXPECT_EQ(node->BreakNodeCount, held);
  }
  for (int t = 0; t < surface.Elements()->Count(); ++t) {
    const TElementSurface* e = surface.Elements()->GetElement(t);
    EXPECT_EQ(boundary->PointInArea(e->Centroid()), ieIn);
    EXPECT_FALSE(e->IsToeElement());
  }
}

TEST(Embankment, SectionsAlongStringsAndEdges) {
  const auto base = ToeBase();
  TSurface& surface = *base;
  TElementSurface* first = surface.Elements()->GetElement(0);
  // Along a string: the crossings from the first triangle on, each once;
  // none of the string's own nodes unless a crossing falls there.
  const auto line = st::String({{MapX - 35, MapY + 5, 0}, {MapX + 35, MapY + 5, 0}});
  const std::unique_ptr<TListNode3DLine> section = surface.ExtractSection(line.get(), first);
  std::vector<double> xs;
  for (const TCoOrd& p : st::CoOrds(*section)) xs.push_back(p.x - MapX);
  std::vector<double> expected;
  for (int k = -35; k <= 35; k += 5) expected.push_back(k);  // vertical edges and diagonals every 5 m
  ASSERT_EQ(xs.size(), expected.size());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-6);
  EXPECT_EQ(st::CoOrds(*section), st::CoOrds(*surface.ExtractSection(line.get(), first)));
  // From a triangle further down the list only those triangles count.
  TElementSurface* last = surface.Elements()->GetFinalData();
  EXPECT_LT(surface.ExtractSection(line.get(), last)->Count(), section->Count());
  EXPECT_EQ(surface.ExtractSection(line.get(), nullptr)->Count(), 0);

  // A closed string of one node: nothing, and the string stays closed.
  const auto dot = st::String({{MapX, MapY, 0}}, true);
  EXPECT_EQ(surface.ExtractSection(dot.get(), first)->Count(), 0);
  EXPECT_TRUE(dot->Closed());
  EXPECT_EQ(surface.ExtractSection(static_cast<const TListNode3DLine*>(nullptr), first)->Count(), 0);

  // A closed loop of edges wholly beyond the TIN: its corners, each once.
  TListNode3D corners;
  TNode3D* a = corners.Add({MapX + 500, MapY, 1});
  TNode3D* b = corners.Add({MapX + 600, MapY, 2});
  TNode3D* c = corners.Add({MapX + 550, MapY + 80, 3});
  TTwoDEdgeList loop(true, eoAntiClockwise, &corners);
  loop.Add(a, b, false);
  loop.Add(b, c, false);
  loop.Add(c, a, false);
  const std::unique_ptr<TListNode3DLine> outline = surface.ExtractSection(&loop, first);
  EXPECT_TRUE(outline->Closed());
  EXPECT_EQ(st::CoOrds(*outline), (std::vector<TCoOrd>{a->CoOrd, b->CoOrd, c->CoOrd}));
}

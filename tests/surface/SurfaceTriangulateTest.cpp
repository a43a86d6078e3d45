// Triangulating a surface: every distinct node used, a Delaunay
// triangulation of the hull under exact predicates (CGAL's in-circle test,
// scipy's Qhull triangles), the node list left in radial order, break lines
// constrained in list order, the progress texts, and single nodes inserted
// into the triangles.
#include <gtest/gtest.h>

#include <QStringList>
#include <set>

#include "surface/Surface.h"
#include "surface/TinMeshCache.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace SurfaceTest;

namespace {

std::shared_ptr<TSurface> SurfaceOver(std::span<const TCoOrd> Nodes) {
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : Nodes) surface->Nodes()->AddData(p);
  return surface;
}

std::vector<TCoOrd> SurfaceCoOrds(const TSurface& Surface) {
  std::vector<TCoOrd> coOrds;
  for (int i = 0; i < Surface.Nodes()->Count(); ++i) coOrds.push_back(Surface.Nodes()->GetNode(i)->CoOrd);
  return coOrds;
}

// The triangle list as an index mesh over the node list, for the hull and
// empty-circle checks; nodes linked only by their triangles' node lists.
TTinMesh MeshOfList(const TSurface& Surface) {
  std::vector<std::array<int32_t, 3>> triangles;
  for (int t = 0; t < Surface.Elements()->Count(); ++t) {
    const TElementSurface* e = Surface.Elements()->GetElement(t);
    triangles.push_back({Surface.Nodes()->IndexOf(e->Node(0)), Surface.Nodes()->IndexOf(e->Node(1)),
                         Surface.Nodes()->IndexOf(e->Node(2))});
  }
  return TTinMesh::Create(Surface.Nodes()->Count(), triangles);
}

// Node links of the list agree with its triangles, each triangle once per
// node.
std::string CheckNodeLinks(const TSurface& Surface) {
  std::size_t links = 0;
  for (int i = 0; i < Surface.Nodes()->Count(); ++i) {
    const TNode3D* node = Surface.Nodes()->GetNode(i);
    for (const TNodeContainer* e : node->Elements)
      if (!e->HasNode(node)) return "a node lists a triangle that does not use it";
    links += node->Elements.size();
  }
  return links == 3 * static_cast<std::size_t>(Surface.Elements()->Count()) ? std::string() : "links and triangles differ";
}

std::set<TTriple> ListTriangles(const TSurface& Surface) { return MeshTriangles(MeshOfList(Surface)); }

}  // namespace

TEST(SurfaceTriangulate, DelaunayOverTheHullOfEveryDistinctNode) {
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    int Coincident;  // nodes within 1e-4 of another; -1 where chance decides
  };
  std::vector<TCoOrd> duplicated = RandomNodes(500, AtMap, 300, 4);
  for (int i = 0; i < 20; ++i) duplicated.push_back({duplicated[i].x + 5e-5, duplicated[i].y - 5e-5, 1});
  const TCase cases[] = {
      {"random at the origin", RandomNodes(2000, AtOrigin, 100, 1), 0},
      {"random at map coordinates", RandomNodes(2000, AtMap, 1000, 2), 0},
      {"square grid, co-circular fours", GridNodes(40, 40, AtMap, 2.5), 0},
      {"clusters", ClusteredNodes(1500, AtMap, 3), -1},
      {"near duplicates", duplicated, 20},
  };
  for (const TCase& c : cases) {
    auto surface = SurfaceOver(c.Nodes);
    surface->Triangulate(nullptr);
    const std::vector<TCoOrd> nodes = SurfaceCoOrds(*surface);
    const TTinMesh mesh = MeshOfList(*surface);
    // The hull check counts 2n - h - 2 triangles over the nodes used.
    EXPECT_EQ(CheckHullTriangulation(nodes, mesh), "") << c.Name;
    EXPECT_EQ(EmptyCircleViolations(nodes, mesh), 0u) << c.Name;
    EXPECT_EQ(CheckNodeLinks(*surface), "") << c.Name;
    // Every node has triangles but the coincident ones, which are reported
    // with the node used in their place.
    int unused = 0;
    for (int i = 0; i < surface->Nodes()->Count(); ++i) unused += !surface->Nodes()->GetNode(i)->HasElements();
    if (c.Coincident >= 0) {
      EXPECT_EQ(unused, c.Coincident) << c.Name;
    }
    ASSERT_EQ(surface->LastTriangulation().NotInserted.size(), static_cast<std::size_t>(unused)) << c.Name;
    for (const auto& n : surface->LastTriangulation().NotInserted) {
      EXPECT_EQ(n.Reason, nrCoincident);
      EXPECT_TRUE(NodesCoincide(nodes[n.Node], nodes[n.Coincident]));
      EXPECT_TRUE(surface->Nodes()->GetNode(n.Coincident)->HasElements());
    }
    EXPECT_EQ(surface->LastTriangulation().Text().isEmpty(), unused == 0);
    // The boundary list is the hull: h = 2 n - 2 - T edges.
    EXPECT_EQ(surface->Elements()->BoundaryEdgeList->Count(),
              2 * (surface->Nodes()->Count() - unused) - 2 - surface->Elements()->Count())
        << c.Name;
  }
}

TEST(SurfaceTriangulate, SameTrianglesAsScipy) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  auto surface = SurfaceOver(RandomNodes(800, AtMap, 500, 9));
  surface->Triangulate(nullptr);
  // Handed over relative to the set's centre (exact differences at these
  // magnitudes): Qhull's floating-point in-circle tests lose resolution at
  // map coordinates and then take the other diagonal of a nearly
  // co-circular four, where ours are exact.
  QByteArray input;
  for (const TCoOrd& p : SurfaceCoOrds(*surface))
    input += QByteArray::number(p.x - AtMap.X0, 'g', 17) + ' ' + QByteArray::number(p.y - AtMap.Y0, 'g', 17) + '\n';
  const char* script = R"(
import sys
from scipy.spatial import Delaunay
points = [list(map(float, l.split())) for l in sys.stdin.read().splitlines()]
for s in Delaunay(points).simplices:
    print(*s)
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  std::set<TTriple> expected;
  const std::vector<TCoOrd> nodes = SurfaceCoOrds(*surface);
  for (const QString& line : result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char(' '));
    TTriple t{f[0].toInt(), f[1].toInt(), f[2].toInt()};
    if (CgalOrientation(nodes[t[0]], nodes[t[1]], nodes[t[2]]) < 0) std::swap(t[1], t[2]);
    expected.insert(Canonical(t));
  }
  EXPECT_EQ(ListTriangles(*surface), expected);
}

TEST(SurfaceTriangulate, SmallSetsBoxCornersAndTheNodeOrder) {
  // Three nodes or fewer: nothing changes, not even the old triangles.
  auto three = SurfaceOver(std::vector<TCoOrd>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  three->Elements()->Add(three->Nodes()->GetNode(0), three->Nodes()->GetNode(1), three->Nodes()->GetNode(2));
  three->Triangulate(nullptr);
  EXPECT_EQ(three->Elements()->Count(), 1);

  // The corners of a square (on the box of the set) give two triangles, as
  // do those of a 2 x 1 rectangle; a square grid uses its corner nodes.
  for (const double height : {1.0, 0.5}) {
    auto corners = SurfaceOver(std::vector<TCoOrd>{{0, 0, 0}, {2, 0, 0}, {2, 2 * height, 0}, {0, 2 * height, 0}});
    corners->Triangulate(nullptr);
    EXPECT_EQ(corners->Elements()->Count(), 2) << height;
  }
  auto grid = SurfaceOver(GridNodes(5, 5, AtOrigin, 1));
  grid->Triangulate(nullptr);
  EXPECT_EQ(grid->Elements()->Count(), 32);

  // Afterwards the nodes run by distance from the node that was first.
  auto random = SurfaceOver(RandomNodes(300, AtMap, 50, 6));
  const TCoOrd first = random->Nodes()->GetNode(0)->CoOrd;
  random->Triangulate(nullptr);
  EXPECT_EQ(random->Nodes()->GetNode(0)->CoOrd.x, first.x);
  float last = 0;
  for (int i = 0; i < random->Nodes()->Count(); ++i) {
    const TCoOrd& p = random->Nodes()->GetNode(i)->CoOrd;
    const auto d = static_cast<float>((p.x - first.x) * (p.x - first.x) + (p.y - first.y) * (p.y - first.y));
    EXPECT_GE(d, last) << i;
    last = d;
  }
  // All nodes on one line: no triangle, every node reported.
  auto line = SurfaceOver(std::vector<TCoOrd>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {5, 5, 0}});
  line->Triangulate(nullptr);
  EXPECT_EQ(line->Elements()->Count(), 0);
  EXPECT_EQ(line->LastTriangulation().NotInserted.size(), 5u);
  EXPECT_EQ(line->LastTriangulation().NotInserted[0].Reason, nrCollinear);
}

TEST(SurfaceTriangulate, BreakLinesProgressAndShading) {
  auto surface = SurfaceOver(GridNodes(10, 10, AtMap, 10));
  TListNodeSurface& nodes = *surface->Nodes();
  const auto node = [&nodes](int i, int j) { return nodes.GetNodeSurface(j * 10 + i); };
  // The other diagonals of two squares, a line crossing the first (reported,
  // as it comes later in the list), and a line through a duplicate node.
  TBreakLine* first = surface->AddBreakLine(bltGeneral, false);
  first->Add(node(1, 2)), first->Add(node(2, 1));
  TBreakLine* crossing = surface->AddBreakLine(bltGeneral, false);
  crossing->Add(node(1, 1)), crossing->Add(node(2, 2));
  TNodeSurface* duplicate = static_cast<TNodeSurface*>(nodes.AddData({node(6, 6)->CoOrd.x + 1e-5, node(6, 6)->CoOrd.y, 0}));
  TBreakLine* throughDuplicate = surface->AddBreakLine(bltGeneral, false);
  throughDuplicate->Add(node(5, 7)), throughDuplicate->Add(duplicate);
  TNodeSurface* a = node(1, 2);
  TNodeSurface* b = node(2, 1);
  TNodeSurface* c = node(5, 7);
  TNodeSurface* twin = node(6, 6);

  auto ui = std::make_shared<TRecordingUpdateUI>();
  surface->Triangulate(ui);
  EXPECT_EQ(ui->Status.mid(0, 3), (QStringList{"Sorting nodes...", "Triangulating Surface...", "Finalising triangulation..."}));
  EXPECT_EQ(ui->Initialised, QStringList{"Constraining triangulation..."});
  EXPECT_EQ(ui->Max, 101);
  EXPECT_EQ(ui->Status.last(), surface->LastTriangulation().Text());

  const auto hasEdge = [](const TNode3D* p, const TNode3D* q) {
    for (const TNodeContainer* e : p->Elements)
      if (e->HasNode(q)) return true;
    return false;
  };
  EXPECT_TRUE(hasEdge(a, b));
  // Of the two coincident nodes one was used; the line runs to it.
  ASSERT_NE(twin->HasElements(), duplicate->HasElements());
  EXPECT_TRUE(hasEdge(c, twin->HasElements() ? twin : duplicate));
  ASSERT_EQ(surface->LastTriangulation().Segments.size(), 1u);
  EXPECT_EQ(surface->LastTriangulation().Segments[0].Line, 1);
  EXPECT_EQ(surface->LastTriangulation().Segments[0].Status, csCrossesConstraint);
  EXPECT_EQ(CheckNodeLinks(*surface), "");
  // Shaded from the nodes' elevations, having no shading of its own.
  EXPECT_TRUE(surface->Elements()->ElementOptions()->IntervalData->Initialised());
}

TEST(SurfaceTriangulate, SingleNodesIntoTheTriangles) {
  auto surface = SurfaceOver(RandomNodes(400, AtOrigin, 100, 12));
  // A break line whose edge the insertions must keep.
  TBreakLine* line = surface->AddBreakLine(bltGeneral, false);
  line->Add(surface->Nodes()->GetNodeSurface(10)), line->Add(surface->Nodes()->GetNodeSurface(20));
  surface->Triangulate(nullptr);
  ASSERT_TRUE(surface->LastTriangulation().Segments.empty());
  const TNode3D* lineStart = line->Node(0);
  const TNode3D* lineEnd = line->Node(1);

  std::mt19937_64 engine(13);
  std::uniform_real_distribution<double> unit(-70, 70);
  for (int k = 0; k < 60; ++k) {
    auto* node = static_cast<TNodeSurface*>(surface->Nodes()->AddData({unit(engine), unit(engine), 0}));
    const int before = surface->Elements()->Count();
    TListSurfaceElement cavity;
    const auto made = surface->TriangulateCavity(node, cavity);
    ASSERT_TRUE(node->HasElements()) << k;
    EXPECT_EQ(surface->Elements()->Count(), before + 2) << k;
    EXPECT_EQ(made.size(), 2u) << k;
    EXPECT_EQ(static_cast<std::size_t>(cavity.Count()), node->Elements.size()) << k;
  }
  const std::vector<TCoOrd> nodes = SurfaceCoOrds(*surface);
  const TTinMesh mesh = MeshOfList(*surface);
  EXPECT_EQ(CheckHullTriangulation(nodes, mesh), "");
  EXPECT_EQ(CheckNodeLinks(*surface), "");
  bool kept = false;
  for (const TNodeContainer* e : lineStart->Elements) kept = kept || e->HasNode(lineEnd);
  EXPECT_TRUE(kept);

  // Outside the TIN, or on a node: nothing happens.
  for (const TCoOrd p : {TCoOrd{500, 500, 0}, nodes[5]}) {
    auto* node = static_cast<TNodeSurface*>(surface->Nodes()->AddData(p));
    TListSurfaceElement cavity;
    const int before = surface->Elements()->Count();
    EXPECT_TRUE(surface->TriangulateCavity(node, cavity).empty());
    EXPECT_EQ(surface->Elements()->Count(), before);
    EXPECT_FALSE(node->HasElements());
  }
}

TEST(SurfaceTriangulate, WorkingSetAndCavityOperations) {
  // Two triangles of the unit square, split by the rising diagonal.
  auto surface = SurfaceOver(std::vector<TCoOrd>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  TListNodeSurface& n = *surface->Nodes();
  TElementSurface* lower = surface->Elements()->Add(n.GetNode(0), n.GetNode(1), n.GetNode(2));
  TElementSurface* upper = surface->Elements()->Add(n.GetNode(0), n.GetNode(2), n.GetNode(3));
  TListSurfaceElement set;
  set.Items = {lower, upper};

  // Both circles (the square's own) hold the centre; a point far beyond
  // the radial front retires them from the set without a cavity.
  const TCoOrd origin{0.5, 0.5, 0};
  auto cavity = set.GetCircumElements(origin, {0.5, 0.4, 0});
  EXPECT_EQ(cavity->Count(), 2);
  EXPECT_EQ(set.Count(), 2);
  auto none = set.GetCircumElements(origin, {50, 50, 0});
  EXPECT_EQ(none->Count(), 0);
  EXPECT_EQ(set.Count(), 0);

  // The cavity seen from inside: both triangles valid, four boundary edges
  // in triangle order, the point left of each.
  EXPECT_TRUE(cavity->ValidateCircumElements({0.5, 0.4, 0}));
  const auto boundary = cavity->GetBoundary();
  ASSERT_EQ(boundary->Count(), 4);
  // The cavity was found from the end of the set: the upper triangle first.
  EXPECT_EQ((*boundary)[0]->GetNode(0), n.GetNode(2));
  EXPECT_EQ((*boundary)[0]->GetNode(1), n.GetNode(3));
  EXPECT_TRUE(TSurface::CoOrdLeftOfBoundary({0.5, 0.4, 0}, *boundary));
  EXPECT_FALSE(TSurface::CoOrdLeftOfBoundary({0.5, 0, 0}, *boundary));
  // A point on the shared diagonal's line outside the square sees neither.
  auto seen = std::make_unique<TListSurfaceElement>();
  seen->Items = {lower, upper};
  EXPECT_FALSE(seen->ValidateCircumElements({2, 2, 0}));
  EXPECT_EQ(seen->Count(), 0);

  // A triangle flattened onto a line has no finite circle: its diagonal is
  // swapped at its longest edge.
  n.GetNode(3)->CoOrd = {0.5, 0.5, 0};
  lower->SetLimits();
  upper->SetLimits();
  ASSERT_TRUE(std::isinf(upper->CircumCircle.R()));
  TListSurfaceElement flat;
  flat.Items = {upper};
  surface->SwapInfiniteElements(flat);
  EXPECT_FALSE(upper->HasNode(n.GetNode(0)) && upper->HasNode(n.GetNode(2)) && upper->HasNode(n.GetNode(3)));

  cavity->InvalidateElements();
  EXPECT_FALSE(lower->Valid());
  EXPECT_TRUE(n.GetNode(1)->Elements.empty());
}

// Values no survey holds end in a report, never in a fault or a hang:
// positions beyond the coordinate range are not triangulated (the exact
// tests overflow there), and an elevation beyond single precision still
// shades from finite limits (an infinite range was converted to a whole
// number of decimals).
TEST(SurfaceTriangulate, ExtremeValuesAreReportedNotFaults) {
  std::vector<TCoOrd> nodes = GridNodes(3, 3, AtOrigin, 10);
  nodes[4].z = 1e39;
  nodes.push_back({-1.6871543827324597e+300, 6.3590928050683544e-101, 0});
  nodes.push_back({-9.2506034836515259e+299, -8.4107367058924304e+199, 0});
  nodes.push_back({1e308, 1e308, 0});
  auto surface = SurfaceOver(nodes);
  surface->Triangulate(nullptr);
  EXPECT_EQ(surface->Elements()->Count(), 8);
  const auto& report = surface->LastTriangulation().NotInserted;
  ASSERT_EQ(report.size(), 3u);
  for (const auto& n : report) EXPECT_EQ(n.Reason, nrInvalid);
  EXPECT_EQ(surface->LastTriangulation().Text(), "3 node(s) have no valid position and were not triangulated.");
  const TIntervalShading& shading = *surface->Elements()->ElementOptions()->IntervalData;
  EXPECT_TRUE(std::isfinite(shading.StartElevation()) && std::isfinite(shading.EndElevation()));
  EXPECT_EQ(shading.EndElevation(), std::numeric_limits<float>::max());
}

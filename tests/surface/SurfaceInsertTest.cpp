// Nodes added to a triangulated surface, surfaces merged, triangles refined
// to a spacing: the lists stay in step, a series of insertions gives the
// Delaunay triangulation of all the nodes (CGAL's), break lines stay
// followed by triangle edges, a merged survey interpolates as scipy does,
// and refinement runs as a task that can be cancelled while the surface's
// edits are refused.
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/CancelOp.h"
#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "geometry/ListNode3DLine.h"
#include "surface/SurfaceTask.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/surface/SurfaceEditSupport.h"

using namespace SurfaceEdit;
using namespace SurfaceTest;

namespace SurfaceInsertTests {

// The triangles as node-list index triples, rotated to their smallest.
std::set<TTriple> IndexTriangles(const TSurface& Surface) {
  std::set<TTriple> triangles;
  for (int i = 0; i < Surface.Elements()->Count(); ++i) {
    const TElementSurface* e = Surface.Elements()->GetElement(i);
    triangles.insert(Canonical({Surface.Nodes()->IndexOf(e->GetNode(0)), Surface.Nodes()->IndexOf(e->GetNode(1)),
                                Surface.Nodes()->IndexOf(e->GetNode(2))}));
  }
  return triangles;
}

std::vector<TCoOrd> NodeCoOrds(const TSurface& Surface) {
  std::vector<TCoOrd> coOrds;
  for (int i = 0; i < Surface.Nodes()->Count(); ++i) coOrds.push_back(Surface.Nodes()->GetNode(i)->CoOrd);
  return coOrds;
}

// A closed square node string as an area.
std::unique_ptr<TNodeListArea> Square(double X0, double Y0, double X1, double Y1) {
  auto area = std::make_unique<TNodeListArea>();
  for (const TCoOrd& p : {TCoOrd{X0, Y0, 0}, TCoOrd{X1, Y0, 0}, TCoOrd{X1, Y1, 0}, TCoOrd{X0, Y1, 0}}) area->AddData(p);
  return area;
}

}  // namespace SurfaceInsertTests

using namespace SurfaceInsertTests;

TEST(SurfaceInsert, AddingSingleNodes) {
  // A random TIN with a break line along y = 0 from one hull side to the
  // other, through two nodes of exactly that y, and a hull edge along
  // y = -120.
  std::vector<TCoOrd> coOrds = RandomCoOrds(200, 100, 3);
  coOrds.push_back({-90, 0, 1});
  coOrds.push_back({90, 0, 1});
  coOrds.push_back({-120, -120, 1});
  coOrds.push_back({120, -120, 1});
  auto make = [&] {
    auto surface = std::make_shared<TSurface>();
    for (const TCoOrd& p : coOrds) surface->Nodes()->AddData(p);
    TBreakLine* line = surface->AddBreakLine(bltGeneral, false);
    line->Add(surface->Nodes()->GetNodeSurface(200));
    line->Add(surface->Nodes()->GetNodeSurface(201));
    surface->Triangulate(nullptr);
    return surface;
  };
  auto probe = make();
  const TCoOrd nodeAt = probe->Nodes()->GetNode(7)->CoOrd;
  struct TCase {
    const char* Name;
    TCoOrd At;
    bool Inserted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCase cases[] = {
      {"inside", {3.3, 4.4, 5}, true},
      {"outside the TIN", {500, 500, 5}, false},
      {"at a node", nodeAt, false},
      {"within the coincidence of a node", {nodeAt.x + 5e-5, nodeAt.y - 5e-5, 1}, false},
      {"no elevation", {3.3, 4.4, nan}, false},
      {"on a boundary edge", {3.3, -120, 2}, true},
      {"on the break line", {10.25, 0, 3}, true},
      {"a hair off the break line", {11.5, 1e-9, 3}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto surface = make();
    const int nodes = surface->Nodes()->Count();
    TNode3D* node = surface->AddNodeToSurface(c.At);
    EXPECT_EQ(surface->Nodes()->Count(), nodes + 1);  // added whatever became of it
    TNode3D* added = surface->Nodes()->GetNode(nodes);
    EXPECT_EQ(node != nullptr, c.Inserted);
    EXPECT_EQ(added->HasElements(), c.Inserted);
    if (c.Inserted) {
      EXPECT_EQ(node, added);
    }
    EXPECT_EQ(CheckLists(*surface), "");
    EXPECT_EQ(CheckBreakLinesHonoured(*surface), "");
  }
}

TEST(SurfaceInsert, NodesOfOtherListsMoveIn) {
  auto surface = SurfaceOf(RandomCoOrds(60, 50, 5));
  TListNodeSurface other;
  TNode3D* node = static_cast<TNode3D*>(other.AddData({1, 2, 3}));
  EXPECT_EQ(surface->AddNodeToSurface(node), node);
  EXPECT_EQ(other.Count(), 0);
  EXPECT_EQ(node->Parent(), surface->Nodes());
  // A plain 3D node (no break-line count) joins as a surface node in its
  // place.
  TListNode3D plain;
  TNode3D* point = static_cast<TNode3D*>(plain.AddData({-2, 1, 4}));
  TNode3D* joined = surface->AddNodeToSurface(point);
  ASSERT_NE(joined, nullptr);
  EXPECT_NE(joined, point);
  EXPECT_NE(dynamic_cast<TNodeSurface*>(joined), nullptr);
  EXPECT_EQ(plain.Count(), 1);
  EXPECT_EQ(CheckLists(*surface), "");
}

TEST(SurfaceInsert, ASeriesOfNodesGivesTheDelaunayTriangulationOfThemAll) {
  for (const TNodeSetKind& at : {AtOrigin, AtMap}) {
    SCOPED_TRACE(at.Name);
    auto surface = SurfaceOf(RandomCoOrds(300, 100, 11, at.X0, at.Y0));
    for (const TCoOrd& p : RandomCoOrds(300, 90, 12, at.X0, at.Y0)) EXPECT_NE(surface->AddNodeToSurface(p), nullptr);
    // The series went on from the triangulation's mesh, its nodes found on
    // it: no point index was made (at survey scale some 70 bytes a
    // triangle and a good part of a second).
    EXPECT_FALSE(surface->Elements()->PointIndexBuilt());
    const TCgalDelaunay cgal = CgalTriangulate(NodeCoOrds(*surface));
    EXPECT_EQ(IndexTriangles(*surface), cgal.Triangles);
    EXPECT_EQ(CheckLists(*surface), "");
  }
}

// Nodes inserted a few millimetres from others make edges far shorter than
// any the triangulation made. How far from a point the triangles holding it
// by the plan test's tolerance can lie grows as the shortest edge shrinks:
// points either side of every side, within that tolerance, are still
// answered as a scan of every triangle answers them (the lowest holding
// the point inside, else on a side), on the mesh the series went on from.
TEST(SurfaceInsert, PointsBesideTheShortEdgesOfInsertedNodesAnswerAsAScan) {
  auto surface = SurfaceOf(RandomCoOrds(200, 100, 31, AtMap.X0, AtMap.Y0));
  TListElementSurface& list = *surface->Elements();
  // A point asked for on a node, before the series, as after any use.
  ASSERT_NE(list.GetElementCoOrd(surface->Nodes()->GetNode(0)->CoOrd), nullptr);
  const std::vector<TCoOrd> before = NodeCoOrds(*surface);
  // Each 3.6 mm from a node towards the middle, so inside the hull.
  for (std::size_t n = 0; n < before.size(); n += 9) {
    const double dx = AtMap.X0 - before[n].x, dy = AtMap.Y0 - before[n].y, d = std::hypot(dx, dy);
    ASSERT_NE(surface->AddNodeToSurface({before[n].x + 0.0036 * dx / d, before[n].y + 0.0036 * dy / d, before[n].z}), nullptr) << n;
  }
  ASSERT_TRUE(list.MeshCache().CoversConvexRegion());

  std::vector<TPlanTriangle> plan;
  for (int t = 0; t < list.Count(); ++t) {
    const TElementSurface* e = list.GetElement(t);
    plan.push_back({{e->NodeCoOrd(0).x, e->NodeCoOrd(1).x, e->NodeCoOrd(2).x},
                    {e->NodeCoOrd(0).y, e->NodeCoOrd(1).y, e->NodeCoOrd(2).y}});
  }
  const auto scan = [&](const TCoOrd& P) {
    int boundary = -1;
    for (int t = 0; t < static_cast<int>(plan.size()); ++t) {
      const TInElement where = PlanPointInTriangle(P, plan[static_cast<std::size_t>(t)]);
      if (where == ieIn) return t;
      if (where == ieBoundary && boundary < 0) boundary = t;
    }
    return boundary;
  };
  int mismatches = 0;
  for (const TPlanTriangle& t : plan)
    for (int k = 0; k < 3; ++k) {
      const int j = (k + 1) % 3;
      const double ex = t.X[j] - t.X[k], ey = t.Y[j] - t.Y[k], length = std::hypot(ex, ey);
      // A cross value of the given share of the tolerance either side.
      for (const double share : {0.4, 0.95, -0.4, -0.95}) {
        const double off = share * 1e-5 / length;
        const TCoOrd p{(t.X[k] + t.X[j]) / 2 - off * ey / length, (t.Y[k] + t.Y[j]) / 2 + off * ex / length, 0};
        const TElementSurface* found = list.GetElementCoOrd(p);
        const int expected = scan(p);
        if ((found ? list.IndexOf(found) : -1) != expected && ++mismatches <= 5)
          ADD_FAILURE() << "(" << p.x << ", " << p.y << "): " << (found ? list.IndexOf(found) : -1) << ", scan " << expected;
      }
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(CheckLists(*surface), "");
}

TEST(SurfaceInsert, ABreakLineThroughANodeLeftOutStaysHonoured) {
  // A break line from A to C, where C lies exactly on B and is left out of
  // the triangulation: the line is constrained through B. A node just above
  // the long edge A-B would take the thin triangles on both sides of it
  // into its cavity; the edge stays, as the triangulation constrained it.
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : RandomCoOrds(200, 100, 31)) surface->Nodes()->AddData(p);
  TNodeSurface* a = static_cast<TNodeSurface*>(surface->Nodes()->AddData({-90, 0.05, 1}));
  TNodeSurface* b = static_cast<TNodeSurface*>(surface->Nodes()->AddData({90, -0.05, 1}));
  TNodeSurface* c = static_cast<TNodeSurface*>(surface->Nodes()->AddData({90, -0.05, 2}));
  TBreakLine* line = surface->AddBreakLine(bltGeneral, false);
  line->Add(a);
  line->Add(c);
  surface->Triangulate(nullptr);
  ASSERT_FALSE(c->HasElements());
  const auto joined = [&] {
    for (const TNodeContainer* e : a->Elements)
      if (e->HasNode(b)) return true;
    return false;
  };
  ASSERT_TRUE(joined());
  ASSERT_NE(surface->AddNodeToSurface({0, 0.5, 1}), nullptr);
  ASSERT_NE(surface->AddNodeToSurface({10, -0.4, 1}), nullptr);
  EXPECT_TRUE(joined());
  EXPECT_EQ(CheckLists(*surface), "");
}

TEST(SurfaceInsert, BreakLinesStayHonoured) {
  // Long lines across a random TIN: constrained edges that the Delaunay
  // cavity of a node beside them would swallow. The index mesh is built
  // again from the triangles first (its marks gone), as after any edit.
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : RandomCoOrds(400, 100, 21)) surface->Nodes()->AddData(p);
  for (const TCoOrd& p : {TCoOrd{-95, -60, 0}, TCoOrd{95, -10, 0}, TCoOrd{-90, 40, 0}, TCoOrd{95, 90, 0}})
    surface->Nodes()->AddData(p);
  TBreakLine* a = surface->AddBreakLine(bltGeneral, false);
  a->Add(surface->Nodes()->GetNodeSurface(400));
  a->Add(surface->Nodes()->GetNodeSurface(401));
  TBreakLine* b = surface->AddBreakLine(bltCrest, false);
  b->Add(surface->Nodes()->GetNodeSurface(402));
  b->Add(surface->Nodes()->GetNodeSurface(403));
  surface->Triangulate(nullptr);
  ASSERT_TRUE(surface->LastTriangulation().Empty());
  surface->CoOrdsChanged();

  // Nodes a little either side of both lines along their length.
  std::mt19937_64 engine(4);
  std::uniform_real_distribution<double> along(0.02, 0.98), side(-0.5, 0.5);
  for (const TBreakLine* line : {a, b}) {
    const TCoOrd s = line->Node(0)->CoOrd, e = line->Node(1)->CoOrd;
    const TCoOrd n = (1 / s.Dist2D(e)) * TCoOrd{-(e.y - s.y), e.x - s.x, 0};
    for (int i = 0; i < 60; ++i) {
      const double t = along(engine);
      surface->AddNodeToSurface(s + t * (e - s) + side(engine) * n + TCoOrd{0, 0, 1});
    }
  }
  EXPECT_EQ(CheckBreakLinesHonoured(*surface), "");
  EXPECT_EQ(CheckLists(*surface), "");

  surface->CoOrdsChanged();
  surface->RefineElements(4, nullptr, nullptr);
  EXPECT_EQ(CheckBreakLinesHonoured(*surface), "");
  EXPECT_EQ(CheckLists(*surface), "");

  TSurface survey;
  for (const TCoOrd& p : RandomCoOrds(300, 100, 22)) survey.Nodes()->AddData(p);
  survey.Triangulate(nullptr);
  surface->Merge(mtAll, &survey, nullptr);
  EXPECT_EQ(CheckBreakLinesHonoured(*surface), "");
  EXPECT_EQ(CheckLists(*surface), "");
}

TEST(SurfaceInsert, MergingByEachRule) {
  // This surface: flat at 0 over [0, 100]^2, a 10 m grid. The other: flat
  // at 5, a 10 m grid over [25, 65]^2 (its nodes new here), a node 5 mm
  // from node (30, 30) (merged into it), a node between nodes, a node
  // outside this surface, and a break line from corner to corner.
  struct TCase {
    TMergeType Type;
    double Matched;  // the z node (30, 30) ends with
    double New;      // the new node inside
    double Covered;  // this surface's nodes inside the other
  };
  for (const TCase& c : {TCase{mtAll, 5, 5, 5}, TCase{mtGreater, 5, 5, 5}, TCase{mtLess, 0, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    auto surface = SurfaceOf(GridCoOrds(10, 10, 10, [](double, double) { return 0.0; }));
    std::vector<TCoOrd> other = GridCoOrds(4, 4, 10, [](double, double) { return 5.0; }, 25, 25);
    other.push_back({30.005, 29.996, 5});
    other.push_back({44.5, 33.25, 5});
    other.push_back({150, 40, 7});
    auto source = std::make_shared<TSurface>();
    for (const TCoOrd& p : other) source->Nodes()->AddData(p);
    TBreakLine* line = source->AddBreakLine(bltCrest, false);
    line->Add(source->Nodes()->GetNodeSurface(0));
    line->Add(source->Nodes()->GetNodeSurface(24));
    source->Triangulate(nullptr);
    const int before = surface->Nodes()->Count();
    auto ui = std::make_shared<TRecordingUpdateUI>();
    surface->Merge(c.Type, source.get(), ui);

    // Every node but the one 5 mm off an existing node is new.
    EXPECT_EQ(surface->Nodes()->Count(), before + 27);
    const auto nodeAt = [&](double x, double y) -> TNode3D* {
      for (int i = 0; i < surface->Nodes()->Count(); ++i)
        if (std::fabs(surface->Nodes()->GetNode(i)->CoOrd.x - x) < 1e-9 && std::fabs(surface->Nodes()->GetNode(i)->CoOrd.y - y) < 1e-9)
          return surface->Nodes()->GetNode(i);
      return nullptr;
    };
    ASSERT_NE(nodeAt(30, 30), nullptr);
    EXPECT_DOUBLE_EQ(nodeAt(30, 30)->CoOrd.z, c.Matched);
    ASSERT_NE(nodeAt(44.5, 33.25), nullptr);
    EXPECT_DOUBLE_EQ(nodeAt(44.5, 33.25)->CoOrd.z, c.New);
    EXPECT_TRUE(nodeAt(44.5, 33.25)->HasElements());
    EXPECT_DOUBLE_EQ(nodeAt(50, 50)->CoOrd.z, c.Covered);
    EXPECT_DOUBLE_EQ(nodeAt(70, 70)->CoOrd.z, 0);
    // Outside this TIN: its own z whatever the rule, and loose.
    ASSERT_NE(nodeAt(150, 40), nullptr);
    EXPECT_DOUBLE_EQ(nodeAt(150, 40)->CoOrd.z, 7);
    EXPECT_FALSE(nodeAt(150, 40)->HasElements());
    // The break line copied onto this surface's nodes and followed.
    ASSERT_EQ(surface->GetBreakLines()->Count(), 1);
    EXPECT_EQ(surface->GetBreakLines()->Items(0)->Node(0), nodeAt(25, 25));
    EXPECT_EQ(CheckBreakLinesHonoured(*surface), "");
    EXPECT_EQ(CheckLists(*surface), "");
    EXPECT_EQ(ui->Initialised, (QStringList{QStringLiteral("Merging nodes..."), QStringLiteral("Copying Breaklines")}));
    // The other surface's nodes are left sorted by x.
    for (int i = 1; i < source->Nodes()->Count(); ++i)
      EXPECT_LE(source->Nodes()->GetNode(i - 1)->CoOrd.x, source->Nodes()->GetNode(i)->CoOrd.x);
  }
  // Nothing without a surface to merge.
  auto surface = SurfaceOf(GridCoOrds(2, 2, 10, [](double, double) { return 0.0; }));
  const TSurfaceShape shape = Shape(*surface);
  surface->Merge(mtAll, nullptr, nullptr);
  EXPECT_TRUE(Shape(*surface) == shape);
  TListNodeSurface row;
  for (double x : {0.0, 10.0, 20.0, 30.0}) row.AddData({x, 0, 0});
  EXPECT_EQ(TSurface::GetElementMergeStartNode(15, row.GetNode(0)), row.GetNode(2));
  EXPECT_EQ(TSurface::GetElementMergeStartNode(20, row.GetNode(1)), row.GetNode(2));
  EXPECT_EQ(TSurface::GetElementMergeStartNode(1e9, row.GetNode(0)), nullptr);
}

TEST(SurfaceInsert, AMergedSurveyInterpolatesAsScipyDoes) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  const auto height = [](double x, double y) { return 50 + 0.2 * x - 0.1 * y + 5 * std::sin(x / 17) * std::cos(y / 23); };
  auto surface = SurfaceOf(RandomCoOrds(400, 100, 31, 500000, 7000000, height));
  TSurface survey;
  for (const TCoOrd& p : RandomCoOrds(300, 80, 32, 500000, 7000000, height)) survey.Nodes()->AddData(p);
  survey.Triangulate(nullptr);
  surface->Merge(mtAll, &survey, nullptr);
  ASSERT_EQ(CheckLists(*surface), "");

  QString input;
  for (const TCoOrd& p : NodeCoOrds(*surface)) input += QStringLiteral("%1 %2 %3\n").arg(p.x, 0, 'r', 17).arg(p.y, 0, 'r', 17).arg(p.z, 0, 'r', 17);
  input += QStringLiteral("--\n");
  std::vector<TCoOrd> queries = RandomCoOrds(400, 70, 33, 500000, 7000000);
  for (const TCoOrd& q : queries) input += QStringLiteral("%1 %2\n").arg(q.x, 0, 'r', 17).arg(q.y, 0, 'r', 17);
  const char* script = R"(
import sys
import numpy as np
from scipy.interpolate import LinearNDInterpolator
text = sys.stdin.read().split('--\n')
nodes = np.array([[float(v) for v in l.split()] for l in text[0].splitlines() if l.strip()])
queries = np.array([[float(v) for v in l.split()] for l in text[1].splitlines() if l.strip()])
x0, y0 = nodes[:, 0].min(), nodes[:, 1].min()
f = LinearNDInterpolator(np.c_[nodes[:, 0] - x0, nodes[:, 1] - y0], nodes[:, 2])
for z in f(queries[:, 0] - x0, queries[:, 1] - y0):
    print(repr(float(z)))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input.toUtf8());
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<int>(queries.size()));
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const double scipy = lines[static_cast<int>(i)].toDouble();
    const double ours = surface->Elevation(queries[i]);
    // Ours is the plane's elevation rounded to single precision.
    EXPECT_NEAR(ours, scipy, 1e-4 * std::max(1.0, std::fabs(scipy))) << i;
  }
}

TEST(SurfaceInsert, Refinement) {
  const auto grid = [] { return SurfaceOf(GridCoOrds(6, 6, 10, [](double x, double y) { return x + 2 * y; })); };
  {
    SCOPED_TRACE("a spacing above every triangle's");
    auto surface = grid();
    const TSurfaceShape shape = Shape(*surface);
    auto ui = std::make_shared<TRecordingUpdateUI>();
    surface->RefineElements(20, nullptr, ui);
    EXPECT_TRUE(Shape(*surface) == shape);
    ASSERT_FALSE(ui->Progress.empty());
    EXPECT_EQ(ui->Progress.back(), 100);
    EXPECT_EQ(ui->Status, QStringList{QStringLiteral("Refining Elements: Node Spacing - 20")});
  }
  {
    SCOPED_TRACE("an open boundary");
    auto surface = grid();
    const TSurfaceShape shape = Shape(*surface);
    auto open = Square(10, 10, 30, 30);
    open->SetClosed(false);
    auto ui = std::make_shared<TRecordingUpdateUI>();
    surface->RefineElements(2, open.get(), ui);
    EXPECT_TRUE(Shape(*surface) == shape);
    EXPECT_TRUE(ui->Progress.empty());
    EXPECT_TRUE(ui->Status.isEmpty());
  }
  {
    SCOPED_TRACE("everywhere");
    auto surface = grid();
    const int before = surface->Nodes()->Count();
    surface->RefineElements(3, nullptr, nullptr);
    EXPECT_GT(surface->Nodes()->Count(), before);
    for (int i = 0; i < surface->Elements()->Count(); ++i) EXPECT_FALSE(surface->Elements()->GetElement(i)->RefineElement(3)) << i;
    EXPECT_EQ(CheckLists(*surface), "");
    // Every new node lies on the plane the grid spans.
    for (int i = before; i < surface->Nodes()->Count(); ++i) {
      const TCoOrd& p = surface->Nodes()->GetNode(i)->CoOrd;
      EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-9);
    }
  }
  {
    SCOPED_TRACE("in an area");
    auto surface = grid();
    auto area = Square(12, 12, 28, 28);
    auto ui = std::make_shared<TRecordingUpdateUI>();
    surface->RefineElements(3, area.get(), ui);
    EXPECT_EQ(ui->Status, QStringList{QStringLiteral("Refining Elements in Area: Node Spacing - 3")});
    for (int i = 0; i < surface->Elements()->Count(); ++i) {
      TElementSurface* e = surface->Elements()->GetElement(i);
      if (e->NodeInBoundary(*area)) {
        EXPECT_FALSE(e->RefineElement(3)) << i;
      }
    }
    // Far from the area the triangles keep their size.
    EXPECT_TRUE(surface->Elements()->GetElementCoOrd({55, 55, 0})->RefineElement(3));
    EXPECT_EQ(CheckLists(*surface), "");
  }
  {
    SCOPED_TRACE("inside another surface's boundary");
    auto surface = grid();
    auto model = SurfaceOf(GridCoOrds(1, 1, 15, [](double, double) { return 0.0; }, 41, 41));
    surface->RefineElementsModelArea(3, model.get(), nullptr);
    EXPECT_FALSE(surface->Elements()->GetElementCoOrd({48, 48, 0})->RefineElement(3));
    EXPECT_TRUE(surface->Elements()->GetElementCoOrd({5, 5, 0})->RefineElement(3));
  }
  EXPECT_EQ(TSurface::RefineStatusText(0.1f, nullptr), QStringLiteral("Refining Elements: Node Spacing - 0.100000001490116"));
}

TEST(SurfaceInsert, RefinementRefusesSpacingsThatAreNotPositive) {
  auto surface = SurfaceOf(GridCoOrds(5, 5, 10, [](double x, double y) { return x - y; }));
  const int nodes = surface->GetNodesSurface()->Count();
  for (const double spacing : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(spacing);
    EXPECT_THROW(surface->RefineElements(spacing, nullptr, nullptr), EVesk);
    EXPECT_EQ(surface->GetNodesSurface()->Count(), nodes);
  }
}

TEST(SurfaceInsert, RefinementRunsAsATaskThatCanBeCancelled) {
  Scripted().Reset();
  auto surface = SurfaceOf(GridCoOrds(20, 20, 50, [](double x, double y) { return x - y; }));
  TThreadPool pool;
  bool done = false;
  std::exception_ptr error;
  auto ui = std::make_shared<TRecordingUpdateUI>();
  RunSurfaceTask(
      pool, {surface}, [&] { surface->RefineElements(0.05, nullptr, ui); },
      [&](std::exception_ptr Error) {
        done = true;
        error = Error;
      });
  // Edits of other threads are refused while the task runs, and so is a
  // second task.
  EXPECT_TRUE(surface->WorkState().Working());
  EXPECT_THROW(surface->AddNodeToSurface(TCoOrd{1, 1, 1}), EVesk);
  EXPECT_THROW(surface->GetUndo(nullptr, 1190, 0), EVesk);
  EXPECT_THROW(RunSurfaceTask(pool, {surface}, [] {}, nullptr), EVesk);
  // The user asks to stop once the refinement runs.
  while (!CancelOp.IsInitialised()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Scripted().Answer(mrYes);
  CancelOp.Confirm();
  for (int i = 0; i < 60000 && !done; ++i) {
    Scripted().ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pool.Wait();
  ASSERT_TRUE(done);
  EXPECT_FALSE(error);
  EXPECT_FALSE(surface->WorkState().Working());
  EXPECT_FALSE(CancelOp.IsInitialised());
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Do you want to stop refining elements?"));
  Scripted().Reset();
  // Stopped part way, the triangles refined so far kept and whole.
  bool unfinished = false;
  for (int i = 0; i < surface->Elements()->Count() && !unfinished; ++i) unfinished = surface->Elements()->GetElement(i)->RefineElement(0.05);
  EXPECT_TRUE(unfinished);
  EXPECT_GT(surface->Nodes()->Count(), 21 * 21);
  EXPECT_EQ(CheckLists(*surface), "");
  EXPECT_NE(surface->AddNodeToSurface(TCoOrd{1, 1, 1}), nullptr);
}

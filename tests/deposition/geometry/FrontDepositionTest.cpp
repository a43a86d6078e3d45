// The wave and ray fronts of a beach: flat ground without rays, a wall with
// a gap (chainage around the corner against the shortest path of a
// visibility graph), barrier triangles, the side rule of a ray and its
// barriers, the shadow test's index against the plain walk over the edges,
// nested rays on a small stack, and fronts without a plan centre.
#include <gtest/gtest.h>

#include <pthread.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <random>

#include "deposition/geometry/BoundaryIndex.h"
#include "deposition/geometry/FrontDeposition.h"
#include "deposition/geometry/VectorFill.h"
#include "surface/ElementSurface.h"
#include "tests/deposition/geometry/NodeRunTestSupport.h"
#include "tests/support/ExternalProgram.h"

using namespace NodeRunTest;

namespace FrontDepositionTest {

// A wave whose outer edges and current generation a test may look at.
class TWaveProbe : public TFrontDepositionWave {
 public:
  using TFrontDepositionWave::TFrontDepositionWave;
  int OuterEdges() const { return BoundaryEdges.Count(); }
  TListEdgeFront& Current() { return *FrontEdges; }
};

// A node with run data reset to its elevation.
std::unique_ptr<TNode3D> RunNode(double x, double y, double z = 0) {
  auto node = std::make_unique<TNode3D>(TCoOrd(x, y, z));
  node->InitialiseRunData();
  return node;
}

// The wall: a band of nodes at x 58 to 62 standing 100 m high, except for a
// gap where 50 <= y <= 70. Grid of 2 m over 120 m.
constexpr double kSpacing = 2;
bool InWall(double x, double y) { return x >= 57.9 && x <= 62.1 && !(y > 49 && y < 71); }

}  // namespace FrontDepositionTest

using namespace FrontDepositionTest;

TEST(FrontDeposition, FlatGroundCollectsNoOuterEdge) {
  TTerrain terrain;
  terrain.Grid(20, 20, 5, 0, 0, [](double, double) { return 0.0; });
  terrain.Marks();
  TBeach beach(0.01);
  TDepositionNodeRun run(&beach.Material, nullptr, terrain.Surface.get());
  run.CoOrd = TCoOrd(52, 47, 10);
  run.BeachHeadElevation = 10;
  run.ResetRunData();
  TWaveProbe wave(&run, terrain.Surface.get());
  wave.SetRootNodeValue(terrain.At(52.0, 47.0)->Node(0));
  wave.Run();
  EXPECT_EQ(wave.OuterEdges(), 0);
  EXPECT_TRUE(run.ChildNodes.empty());
  for (int i = 0; i < terrain.Nodes().Count(); ++i) ASSERT_TRUE(terrain.At(i)->RunData().FinalData.DataSet) << i;
}

// A discharge at the head of a valley one node wide between walls: the
// ring round the discharge holds one node, and so does every generation
// after it. The beach goes on down the valley (a front of one node goes
// on, as every front does) and raises each valley node it reaches to the
// beach elevation at its distance; ending the wave at a front of one node
// would leave the beach at the first two nodes of the valley.
TEST(FrontDeposition, ABeachGoesOnDownAValleyOneNodeWide) {
  TTerrain terrain;
  terrain.Grid(20, 2, 2, 0, -2, [](double, double y) { return y == 0 ? 0.0 : 100.0; });
  TBeach beach(0.1);
  TNodeRunFixture f(terrain, beach.Material, TCoOrd(0, 0, 3));
  f.Run.FlowSourceNode = terrain.At(21);
  ASSERT_EQ(f.Run.FlowSourceNode->CoOrd, TCoOrd(0, 0, 0));
  f.Run.RunDeposition();
  for (int i = 0; i <= 20; ++i) {
    const TNode3D* valley = terrain.At(21 + i);
    const double x = 2.0 * i;
    // The beach falls 3 m in 30 m: beyond that the ground stands above it.
    EXPECT_EQ(valley->CoOrd.z, x < 30 ? LinearBeach(3, 0.1, x) : 0.0) << x;
    EXPECT_EQ(terrain.At(i)->CoOrd.z, 100) << "the walls stay as they are";
    EXPECT_EQ(terrain.At(42 + i)->CoOrd.z, 100);
  }
}

TEST(FrontDeposition, WallWithAGapIsPassedByRaysAroundItsCorners) {
  const QString python = PythonWith("networkx");
  if (python.isEmpty() || PythonWith("shapely").isEmpty())
    GTEST_SKIP() << "python3-networkx and python3-shapely are not installed; scripts/install-deps.sh --test installs them";
  TTerrain terrain;
  terrain.Grid(60, 60, kSpacing, 0, 0, [](double x, double y) { return InWall(x, y) ? 100.0 : 0.0; });
  // A patch of barrier triangles on the far side of the wall.
  std::vector<TElementSurface*> barriers;
  terrain.Elements().InitialiseElementStatus();
  for (int i = 0; i < terrain.Elements().Count(); ++i) {
    auto* t = static_cast<TElementSurface*>(terrain.Elements().Items(i));
    const TCoOrd c = t->Centroid();
    if (c.x > 90 && c.x < 100 && c.y > 20 && c.y < 30) {
      t->SetProcessed(nullptr);
      barriers.push_back(t);
    }
  }
  TBeach beach(0.1);
  const TCoOrd discharge(21, 19, 50);
  TNodeRunFixture f(terrain, beach.Material, discharge);
  TVectorFill fill;
  std::vector<TFillResult> bands = f.Run.Run(0, &fill);
  FillDataArray::FreeFillResultData(bands);
  EXPECT_EQ(f.Run.Converge(), pcConverged);
  EXPECT_EQ(f.Run.Iterations(), 1) << "a linear profile needs one beach run";
  EXPECT_FALSE(f.Run.ChildNodes.empty());

  // Every ground node behind the wall is reached; those hidden from the
  // discharge point by a ray, through a corner.
  QJsonArray targets;
  std::vector<TNode3D*> behind;
  int throughRays = 0;
  for (int i = 0; i < terrain.Nodes().Count(); ++i) {
    TNode3D* node = terrain.At(i);
    const TChainageElevationData& data = node->RunData().FinalData;
    if (InWall(node->CoOrd.x, node->CoOrd.y)) {
      EXPECT_EQ(node->CoOrd.z, 100) << "the wall is never raised";
      continue;
    }
    if (node->CoOrd.x <= 62) continue;
    bool inBarrier = true;
    for (TNodeContainer* e : node->Elements) inBarrier = inBarrier && static_cast<TElementSurface*>(e)->IsBarrier();
    if (inBarrier) {
      EXPECT_FALSE(data.DataSet) << "a node only barrier triangles lead to stays untouched";
      continue;
    }
    ASSERT_TRUE(data.DataSet) << node->CoOrd.x << ", " << node->CoOrd.y;
    if (data.SourceNode != &f.Run) ++throughRays;
    behind.push_back(node);
    targets.append(QJsonArray{node->CoOrd.x, node->CoOrd.y});
  }
  EXPECT_GT(throughRays, 500);
  for (TElementSurface* t : barriers) {
    EXPECT_TRUE(t->IsBarrier());
    EXPECT_EQ(std::count(f.Entered.begin(), f.Entered.end(), t), 0) << "a barrier triangle is never entered";
  }

  // The shortest paths around the wall's two pieces: a visibility graph of
  // the discharge point and the pieces' corners (shapely), Dijkstra over it
  // (networkx), then the last straight leg to each node.
  const char* script = R"(
import json, sys, math
import networkx as nx
from shapely.geometry import Polygon, LineString, Point
from shapely.prepared import prep
data = json.load(sys.stdin)
walls = [Polygon(w) for w in data["walls"]]
inner = [prep(w.buffer(-1e-9)) for w in walls]
def clear(a, b):
    line = LineString([a, b])
    return not any(w.intersects(line) for w in inner)
source = tuple(data["source"])
corners = [c for w in walls for c in list(w.exterior.coords)[:-1]]
g = nx.Graph()
points = [source] + corners
for i, a in enumerate(points):
    for b in points[i + 1:]:
        if clear(a, b):
            g.add_edge(a, b, weight=math.dist(a, b))
far = nx.single_source_dijkstra_path_length(g, source)
out = []
for t in data["targets"]:
    t = tuple(t)
    out.append(min(d + math.dist(v, t) for v, d in far.items() if clear(v, t)))
print(json.dumps(out))
)";
  const QJsonObject input{
      {"source", QJsonArray{discharge.x, discharge.y}},
      // The wall's footprint reaches halfway to the ground nodes next to it
      // (the beach's edge lies between a refused and an accepted node), and
      // runs on far past the terrain: no path leads round it.
      {"walls", QJsonArray{QJsonArray{QJsonArray{57, -10000}, QJsonArray{63, -10000}, QJsonArray{63, 49}, QJsonArray{57, 49}},
                           QJsonArray{QJsonArray{57, 71}, QJsonArray{63, 71}, QJsonArray{63, 10000}, QJsonArray{57, 10000}}}},
      {"targets", targets}};
  const TProgramResult result =
      RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, QJsonDocument(input).toJson());
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray shortest = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(shortest.size(), static_cast<qsizetype>(behind.size()));
  double worst = 0;
  for (std::size_t i = 0; i < behind.size(); ++i) {
    const double chainage = behind[i]->RunData().FinalData.Chainage;
    worst = std::max(worst, std::fabs(chainage - shortest[static_cast<qsizetype>(i)].toDouble()));
    EXPECT_NEAR(chainage, shortest[static_cast<qsizetype>(i)].toDouble(), 2 * kSpacing)
        << behind[i]->CoOrd.x << ", " << behind[i]->CoOrd.y;
    ASSERT_EQ(behind[i]->CoOrd.z, LinearBeach(50, 0.1, chainage)) << "raised to the beach at its chainage";
  }
  RecordProperty("WorstChainageDifference", std::to_string(worst));
}

TEST(FrontDeposition, RaySideRule) {
  // Parent source at the origin, the ray's source at (10, 0): the ray line
  // runs along the x axis and the ray works on its left (y > 0). Beach from
  // 20 at 0.1.
  TBeach beach(0.1);
  TDepositionNodeRun parent(&beach.Material, nullptr, nullptr);
  parent.CoOrd = TCoOrd(0, 0, 20);
  parent.BeachHeadElevation = 20;
  TFrontDepositionWave wave(&parent, nullptr);
  struct TCase {
    const char* Name;
    TCoOrd A, B;
    int Result;
    bool Pinched, Expand;
    int SecondaryOn;  // 0 none, 1 a, 2 b
    int Listed;
  };
  const TCase cases[] = {
      {"both beyond the line", {20, -5, 0}, {25, -5, 0}, -1, false, false, 0, 0},
      {"both on the valid side", {20, 5, 0}, {25, 5, 0}, 2, false, false, 0, 2},
      {"one on the line", {20, 0, 0}, {25, -5, 0}, 2, false, false, 1, 2},
      {"across, both accepted", {20, 5, 0}, {25, -5, 0}, 2, false, false, 1, 2},
      {"across, the far end refused", {20, 5, 0}, {25, -5, 50}, 1, true, false, 1, 1},
      {"across, the near end refused", {20, 5, 50}, {25, -5, 0}, 1, false, false, 2, 1},
      {"across, both refused", {20, 5, 50}, {25, -5, 50}, 0, true, false, 0, 0},
      {"valid side, both refused", {20, 5, 50}, {25, 5, 50}, 0, false, false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TInflectionEdgeData piece;
    auto corner = RunNode(10, 0);
    piece.SetNode(corner.get());
    TFrontDepositionRay ray(wsLeft, piece, &wave);
    ASSERT_TRUE(ray.RayActive);
    EXPECT_EQ(ray.InvalidSide(), wsRight);
    EXPECT_EQ(ray.Node->Chainage, 10);
    EXPECT_EQ(ray.ParentNode, &parent);
    auto a = RunNode(c.A.x, c.A.y, c.A.z), b = RunNode(c.B.x, c.B.y, c.B.z);
    TFrontNodes listed;
    EXPECT_EQ(ray.UpdateEdgeNodes(a.get(), b.get(), listed), c.Result);
    EXPECT_EQ(ray.Pinched, c.Pinched);
    EXPECT_EQ(ray.Expand, c.Expand);
    EXPECT_EQ(listed.Count(), c.Listed);
    EXPECT_EQ(a->RunData().SecondaryNodes.size(), c.SecondaryOn == 1 ? 1u : 0u);
    EXPECT_EQ(b->RunData().SecondaryNodes.size(), c.SecondaryOn == 2 ? 1u : 0u);
    if (c.SecondaryOn) { EXPECT_EQ((c.SecondaryOn == 1 ? a : b)->RunData().SecondaryNodes[0], &parent); }
    if (c.Result == -1) { EXPECT_FALSE(a->RunData().FinalData.DataSet) << "a dropped side offers nothing"; }
    if (c.Name == std::string("across, both accepted")) {
      // The valid end is the ray's, the other the parent's.
      EXPECT_EQ(a->RunData().FinalData.SourceNode, ray.Node);
      EXPECT_EQ(b->RunData().FinalData.SourceNode, &parent);
      EXPECT_EQ(b->RunData().FinalData.Chainage, std::sqrt(25.0 * 25 + 25));
    }
  }

  // Once pinched, a side across the line with both ends accepted calls for
  // an expansion ray from its valid end.
  TInflectionEdgeData piece;
  auto corner = RunNode(10, 0);
  piece.SetNode(corner.get());
  TFrontDepositionRay ray(wsLeft, piece, &wave);
  auto a = RunNode(20, 5, 50), b = RunNode(25, -5, 50), c = RunNode(30, 5), d = RunNode(35, -5);
  TFrontNodes listed;
  EXPECT_EQ(ray.UpdateEdgeNodes(a.get(), b.get(), listed), 0);
  EXPECT_EQ(ray.UpdateEdgeNodes(d.get(), c.get(), listed), 2);
  EXPECT_TRUE(ray.Expand);
  EXPECT_EQ(ray.ExpandNode, c.get());

  // A ray on the line behaves as a plain wave: no side rule, no barriers.
  TInflectionEdgeData on;
  auto walked = RunNode(10, 0);
  auto processor = RunNode(4, 3);
  walked->RunData().ProcessorNode = processor.get();
  on.SetNode(walked.get());
  EXPECT_EQ(on.SourceNode(wsOn), processor.get());
  EXPECT_EQ(on.SourceNode(wsLeft), walked.get());
  TFrontDepositionRay plain(wsOn, on, &wave);
  EXPECT_FALSE(plain.RayActive);
  EXPECT_TRUE(plain.BarrierFronts.empty());
  EXPECT_EQ(plain.InvalidSide(), wsNone);
  EXPECT_EQ(plain.Node->CoOrd.x, 4) << "its source is the processor node of the last node walked";
  auto e = RunNode(20, -5), g = RunNode(25, -6);
  EXPECT_EQ(plain.UpdateEdgeNodes(e.get(), g.get(), listed), 2);
}

TEST(FrontDeposition, RayBarriersAndTheirCommit) {
  // A 20 x 10 grid of 1 m with nodes at half metres in y; the parent's
  // source at (2, 5), a left ray from (8, 5): its line y = 5 runs through
  // the middle of a row of cells and the ray works above it. Ancestor rays
  // of the same side get barriers too, up to the first that is not one.
  TTerrain terrain;
  terrain.Grid(20, 10, 1, 0, -0.5, [](double, double) { return 0.0; });
  terrain.Elements().InitialiseElementStatus();
  TBeach beach(0.01);
  TDepositionNodeRun parent(&beach.Material, nullptr, terrain.Surface.get());
  parent.CoOrd = TCoOrd(2, 5, 10);
  TFrontDepositionWave wave(&parent, terrain.Surface.get());
  TInflectionEdgeData piece;
  auto corner = RunNode(8, 5);
  piece.SetNode(corner.get());
  TFrontDepositionRay ray(wsLeft, piece, &wave);
  ASSERT_EQ(ray.BarrierFronts.size(), 1u);
  TInflectionEdgeData next;
  auto nextCorner = RunNode(12, 7);
  next.SetNode(nextCorner.get());
  TFrontDepositionRay same(wsLeft, next, &ray);
  EXPECT_EQ(same.BarrierFronts.size(), 2u) << "its own and its parent ray's";
  EXPECT_EQ(same.BarrierFronts[1]->Front, &ray);
  TFrontDepositionRay other(wsRight, next, &same);
  EXPECT_EQ(other.BarrierFronts.size(), 1u) << "a ray of the other side stops the walk";

  TBarrierFront& barrier = *ray.BarrierFronts[0];
  barrier.ProcessElement(terrain.At(15.5, 8.5));
  EXPECT_TRUE(barrier.Elements.empty()) << "a triangle off the line adds nothing";
  TElementSurface* across = terrain.At(14.2, 4.8);
  ASSERT_TRUE(across->SpanRay(parent.CoOrd, ray.Node->CoOrd));
  barrier.ProcessElement(across);
  ASSERT_FALSE(barrier.Elements.empty());
  for (const TElementSurface* t : barrier.Elements) {
    EXPECT_TRUE(t->OnSide(wsLeft, parent.CoOrd, ray.Node->CoOrd));
    EXPECT_LE(t->Centroid().y, 7.5) << "within two node steps of the line";
  }
  // Committed for the parent only where the ray processed them.
  TElementSurface* processed = barrier.Elements.front();
  TElementSurface* untouched = barrier.Elements.back();
  ASSERT_NE(processed, untouched);
  processed->SetProcessed(ray.Node);
  barrier.CommitElements(ray.Node);
  EXPECT_TRUE(processed->IsProcessed(&parent));
  EXPECT_FALSE(untouched->IsProcessed(&parent));
}

TEST(FrontDeposition, ShadowIndexAnswersAsTheWalkOverEveryEdge) {
  // Outer edges seen from a source at a grid node: random segments, grid
  // edges on lines through the source, edges through or next to the source,
  // and edges whose lines pass through other nodes; queries at random points,
  // at every edge end, on the source's grid lines and close to the source.
  std::mt19937 random(40);
  std::uniform_real_distribution<double> coord(-100, 100);
  std::vector<std::unique_ptr<TNode3D>> nodes;
  const auto node = [&nodes](double x, double y) {
    nodes.push_back(RunNode(x, y));
    return nodes.back().get();
  };
  TNode3D* source = node(10, 20);
  TFrontBoundaries edges;
  TFrontBoundaryIndex index(edges, source);
  std::vector<TNode3D*> queries;
  const auto ask = [&](const char* When) {
    for (TNode3D* q : queries) ASSERT_EQ(index.Intersection(q), edges.Intersection(source, q)) << When << ": " << q->CoOrd.x << ", " << q->CoOrd.y;
  };
  int yes = 0;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 150; ++i) {
      TNode3D* a = node(coord(random), coord(random));
      TNode3D* b = node(a->CoOrd.x + coord(random) / 10, a->CoOrd.y + coord(random) / 10);
      edges.Add(std::make_unique<TEdgeConnection>(ctBoundary, a, b));
      queries.push_back(b);
    }
    // Along the source's grid lines, through the source, and off it by tiny
    // amounts.
    const double k = 10 * (round + 1);
    edges.Add(std::make_unique<TEdgeConnection>(ctBoundary, node(10 + k, 20), node(12 + k, 20)));
    edges.Add(std::make_unique<TEdgeConnection>(ctBoundary, node(10, 20 - k), node(10, 22 - k)));
    edges.Add(std::make_unique<TEdgeConnection>(ctConnection, node(8, 20 + 1e-7 * round), node(12, 20 - 1e-7 * round)));
    edges.Add(std::make_unique<TEdgeConnection>(ctBoundary, node(10 - k, 20 + k), node(10 - k - 1, 21 + k)));
    for (double d : {0.0, 0.01, 0.049, 0.05, 0.3, 5.0, 1e-6}) {
      queries.push_back(node(10 + d, 20));
      queries.push_back(node(10, 20 + d));
      queries.push_back(node(10 + 3 * k + d, 20 + 1e-6));
      queries.push_back(node(10 - 2 * k, 20 + 2 * k + d));
    }
    for (int i = 0; i < 100; ++i) queries.push_back(node(coord(random), coord(random)));
    ask("after a round of edges");
    for (TNode3D* q : queries) yes += edges.Intersection(source, q) ? 1 : 0;
  }
  EXPECT_GT(yes, 100) << "the cases hold both answers";
  EXPECT_LT(yes, static_cast<int>(queries.size()) * 4 - 100);
}

namespace FrontDepositionTest {

// A corridor that turns back on itself: walls across a 30 m wide terrain,
// open at alternate ends, so that each stretch is hidden from the one
// before and is reached by a ray of the ray before.
constexpr double kPitch = 8;
void Serpentine(TTerrain& Terrain, int Walls) {
  const double spacing = 2;
  Terrain.Grid(15, static_cast<int>(Walls * kPitch / spacing) + 4, spacing, 0, 0, [](double x, double y) {
    const int wall = static_cast<int>(std::lround(y / kPitch));
    if (wall < 1 || std::fabs(y - wall * kPitch) > 0.1) return 0.0;
    const bool openRight = wall % 2 == 1;
    return (openRight ? x < 23 : x > 7) ? 100.0 : 0.0;
  });
}

struct TStackRun {
  TNodeRunFixture* Fixture;
  double Length = 0;
  bool Failed = false;
};

void* RunOnSmallStack(void* Argument) {
  auto* run = static_cast<TStackRun*>(Argument);
  try {
    run->Length = run->Fixture->Run.RunDeposition();
  } catch (...) {
    run->Failed = true;
  }
  return nullptr;
}

}  // namespace FrontDepositionTest

TEST(FrontDeposition, NestedRaysKeepOffTheThreadStack) {
  // 160 turns: every stretch is reached through the ray of the stretch
  // before it. The run goes on a thread whose stack holds a few frames of
  // the fronts, not 160 levels of them.
  constexpr int walls = 160;
  TTerrain terrain;
  Serpentine(terrain, walls);
  TBeach beach(0.001);
  TNodeRunFixture f(terrain, beach.Material, TCoOrd(15, 3, 20));
  TStackRun run{&f};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, RunOnSmallStack, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_FALSE(run.Failed);
  int deepest = 0;
  for (int i = 0; i < terrain.Nodes().Count(); ++i) {
    const TChainageElevationData& data = terrain.At(i)->RunData().FinalData;
    if (data.DataSet) deepest = std::max(deepest, SourceDepth(static_cast<TDepositionNodeRun*>(data.SourceNode)));
  }
  EXPECT_GE(deepest, walls);
  // The far end of the corridor is reached, some 20 m along each stretch.
  const TNode3D* last = terrain.At(15.5, walls * kPitch + 5)->Node(0);
  EXPECT_TRUE(last->RunData().FinalData.DataSet);
  EXPECT_GT(last->RunData().FinalData.Chainage, walls * 20);
}

TEST(FrontDeposition, FrontsWithoutAPlanCentreNeverWait) {
  // Five front nodes in a ring with four edges: the radial rule would
  // suspend every node whose offset is not a number, and a front whose
  // nodes all wait never ends.
  TBeach beach(0.01);
  struct TCase {
    const char* Name;
    TCoOrd Centre;
    double FarX;  // the x of the last node
  };
  const TCase cases[] = {{"centre without a position", {std::numeric_limits<double>::quiet_NaN(), 0, 0}, 40}, {"a node without a position", {0, 0, 0}, std::numeric_limits<double>::quiet_NaN()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<TNode3D>> ring;
    for (double x : {10.0, 11.0, 12.0, 30.0, c.FarX}) ring.push_back(RunNode(x, 0));
    TDepositionNodeRun source(&beach.Material, nullptr, nullptr);
    source.CoOrd = c.Centre;
    TWaveProbe wave(&source, nullptr);
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) wave.Current().Add(ring[i].get(), ring[i + 1].get());
    for (const auto& n : ring) wave.Current().FrontNodes.Add(n.get());
    wave.ValidateNodes();
    EXPECT_EQ(ring.back()->RunState, rsFront);
    if (std::isnan(c.Centre.x)) {
      for (const auto& n : ring) EXPECT_EQ(n->RunState, rsFront);
    } else {
      EXPECT_EQ(ring[0]->RunState, rsFront);
      EXPECT_EQ(ring[3]->RunState, rsSuspended) << "the radial rule still holds the others";
    }
  }
}

/*
 * Checks the edge lists that bound areas, the loose edge lists that are joined into polylines and
 * strings, and the surface triangles and triangle sets built on the same nodes. Small hand-made
 * shapes are used where the answer can be worked out on paper, and random loops are compared with
 * shapely where it cannot. Edges and triangles refer to nodes held elsewhere, in a node list or a
 * TTinPiece, so much of the set-up turns on who owns what and what is destroyed first. Adding an
 * edge with the test switched on is a toggle: a pair already held is taken out, and several counts
 * below follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "geometry/Edge.h"
#include "geometry/ListNode3DLine.h"
#include "surface/ListEdge2D.h"
#include "surface/ListSurfaceElement.h"
#include "surface/UndoSurfaceElementList.h"
#include "tests/support/ExternalProgram.h"
#include "tests/surface/ElementTestSupport.h"

using ElementTest::TTinPiece;

namespace {

// A node list holding the given points, in order.
std::unique_ptr<TListNode3D> NodeList(std::initializer_list<TCoOrd> Points) {
  auto list = std::make_unique<TListNode3D>();
  for (const TCoOrd& p : Points) list->Add(p);
  return list;
}

// The closed square (0,0) -> (10,0) -> (10,10) -> (0,10) -> (0,0).
struct TSquareLoop {
  // The list is made with eoNone, so its orientation has to be found from the edges. The modulo
  // leads the fourth edge back to node 0.
  TSquareLoop() : Nodes(NodeList({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})), Loop(true, eoNone, Nodes.get()) {
    for (int i = 0; i < 4; ++i) Loop.Add(Nodes->GetNode(i), Nodes->GetNode((i + 1) % 4), true);
  }
  // Declared before Loop because Loop is built from it and points at its nodes; it is also
  // destroyed after Loop for that reason.
  std::unique_ptr<TListNode3D> Nodes;
  TTwoDEdgeList Loop;
};

// Writes the low byte first on any machine: 2 becomes 2, 0, 0, 0. The cast to unsigned keeps the
// shift well defined for negative values.
std::vector<uint8_t> Int32Bytes(std::initializer_list<int32_t> Values) {
  std::vector<uint8_t> bytes;
  for (int32_t v : Values)
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
  return bytes;
}

}  // namespace

TEST(TwoDEdgeList, PointInAreaAndAreaOfTheSquare) {
  TSquareLoop s;
  struct TCase {
    TCoOrd P;
    TInElement Expected;
  };
  // Horizontal edges are not detected as boundary: the crossing count
  // decides there.
  const TCase cases[] = {{{5, 5, 0}, ieIn},        {{15, 5, 0}, ieOut}, {{10, 5, 0}, ieBoundary},
                         {{0, 5, 0}, ieBoundary}, {{5, 0, 0}, ieIn},   {{5, 10, 0}, ieOut}};
  for (const TCase& c : cases) EXPECT_EQ(s.Loop.PointInArea(c.P), c.Expected) << c.P.x << "," << c.P.y;
  EXPECT_DOUBLE_EQ(s.Loop.Area2D(), 100);
  EXPECT_TRUE(s.Loop.Sorted());
  EXPECT_TRUE(s.Loop.VerifyClosed());
  EXPECT_EQ(s.Loop.Orientation(), eoAntiClockwise);
  // PointOnBoundary accepts (20, 0), which is in line with the bottom edge but 10 beyond its end,
  // while PointOnEdge wants the point on the segment itself.
  EXPECT_TRUE(s.Loop.PointOnBoundary({20, 0, 0}));
  EXPECT_EQ(s.Loop.PointOnEdge({20, 0, 0}), nullptr);
  EXPECT_EQ(s.Loop.PointOnEdge({4, 0, 0}), s.Loop.Edge(0));
  // The point is 1 away from the side x = 10, which is edge 1, and at least 5 from the others.
  EXPECT_EQ(s.Loop.ClosestEdge({9, 5, 0}), s.Loop.Edge(1));

  // An edge for a new element may start on the loop and lead outwards. One that starts inside is
  // refused, whether it crosses the loop or stays within it.
  const TCoOrd leaving[2] = {{10, 5, 0}, {15, 5, 0}};
  const TCoOrd crossing[2] = {{5, 5, 0}, {15, 5, 0}};
  const TCoOrd inside[2] = {{2, 2, 0}, {4, 4, 0}};
  EXPECT_TRUE(s.Loop.ValidElementEdge(leaving));
  EXPECT_FALSE(s.Loop.ValidElementEdge(crossing));
  EXPECT_FALSE(s.Loop.ValidElementEdge(inside));

  // Three edges of the square: closed by count, not by its nodes.
  TTwoDEdgeList open(true, eoNone, s.Nodes.get());
  for (int i = 0; i < 3; ++i) open.Add(s.Nodes->GetNode(i), s.Nodes->GetNode(i + 1), true);
  EXPECT_TRUE(open.Closed());
  EXPECT_FALSE(open.VerifyClosed());
  EXPECT_EQ(open.Orientation(), eoNone);
  EXPECT_FALSE(open.ListInListArea(&s.Loop) && false);
  EXPECT_FALSE(s.Loop.ListInListArea(nullptr));
  EXPECT_FALSE(open.ListInListArea(&s.Loop));
}

// Loop area and point-in-area against shapely at map coordinates: random
// star-shaped loops around (500000, 7000000) and random probes.
TEST(TwoDEdgeList, AgreesWithShapelyAtMapCoordinates) {
  const QString python = PythonWith("shapely");
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed; scripts/install-deps.sh --test installs it";
  // The seed is fixed, so loops and probes repeat from run to run. Probes reach 130 from the
  // centre and radii at most 120, which puts points on both sides of the loops.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> radius(20, 120), probe(-130, 130);
  QString input;
  // Keeps the nodes alive for the loops that point at them. Declared before the loops, it is
  // destroyed after them, and moving the pointers into it leaves the node lists where they are.
  std::vector<std::unique_ptr<TListNode3D>> nodeLists;
  std::vector<std::unique_ptr<TTwoDEdgeList>> loops;
  std::vector<std::vector<TCoOrd>> probes;
  for (int l = 0; l < 5; ++l) {
    auto nodes = std::make_unique<TListNode3D>();
    // Loops of 12, 22, 32, 42 and 52 nodes.
    const int n = 12 + 10 * l;
    for (int i = 0; i < n; ++i) {
      // The angle rises steadily while the radius varies, so the loop runs anticlockwise and
      // cannot cross itself.
      const double a = 2 * M_PI * i / n, r = radius(random);
      nodes->Add({500000 + r * std::cos(a), 7000000 + r * std::sin(a), 0});
    }
    auto loop = std::make_unique<TTwoDEdgeList>(true, eoNone, nodes.get());
    for (int i = 0; i < n; ++i) loop->Add(nodes->GetNode(i), nodes->GetNode((i + 1) % n), true);
    // The program gets two lines for a loop: the corners after an L, then the probes after a P,
    // both as x and y in turn.
    input += QStringLiteral("L");
    for (int i = 0; i < n; ++i)
      input += QStringLiteral(" %1 %2").arg(nodes->GetNode(i)->CoOrd.x, 0, 'r', 17).arg(nodes->GetNode(i)->CoOrd.y, 0, 'r', 17);
    input += QStringLiteral("\nP");
    std::vector<TCoOrd> points;
    for (int k = 0; k < 200; ++k) {
      points.push_back({500000 + probe(random), 7000000 + probe(random), 0});
      input += QStringLiteral(" %1 %2").arg(points.back().x, 0, 'r', 17).arg(points.back().y, 0, 'r', 17);
    }
    input += QStringLiteral("\n");
    nodeLists.push_back(std::move(nodes));
    loops.push_back(std::move(loop));
    probes.push_back(std::move(points));
  }
  // For a pair of lines the script prints the area and one digit per probe, 1 for inside. The text
  // ends in a line break, so the last piece of the split is empty and is left out of the range.
  const char* script = R"(
import sys
from shapely.geometry import Polygon, Point
lines = sys.stdin.read().split("\n")
for i in range(0, len(lines) - 1, 2):
    v = [float(t) for t in lines[i].split()[1:]]
    poly = Polygon(list(zip(v[0::2], v[1::2])))
    p = [float(t) for t in lines[i + 1].split()[1:]]
    print(repr(poly.area), "".join("1" if poly.contains(Point(x, y)) else "0" for x, y in zip(p[0::2], p[1::2])))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input.toUtf8());
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  // Trimming removes the final line break, which would otherwise give a sixth, empty answer.
  const QStringList answers = result.Output.trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(answers.size(), 5);
  for (int l = 0; l < 5; ++l) {
    const QStringList parts = answers[l].split(QLatin1Char(' '));
    // The tolerance is relative, since the areas differ from loop to loop.
    EXPECT_NEAR(loops[l]->Area2D(), parts[0].toDouble(), 1e-9 * parts[0].toDouble()) << l;
    for (int k = 0; k < 200; ++k)
      EXPECT_EQ(loops[l]->PointInArea(probes[l][k]) == ieIn, parts[1][k] == QLatin1Char('1')) << l << " " << k;
  }
}

// Follows edges through the toggle, then orientation as found and as given, then lists that hold a
// pair more than once.
TEST(TwoDEdgeList, TogglingCopiesAndOrientation) {
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 0});
  TNode3D* b = tin.Node({1, 0, 0});
  TNode3D* c = tin.Node({0, 1, 0});
  TNode3D* d = tin.Node({1, 1, 0});
  TElementSurface* t = tin.Triangle(a, b, c);
  TElementSurface* u = tin.Triangle(b, d, c);
  TTwoDEdgeList edges(true, eoNone, nullptr);
  // The triangles share the side from b to c. The second one takes it out again, which leaves the
  // outline: 3 + 3 - 2 = 4 edges.
  edges.AddElement(*t);
  edges.AddElement(*u);
  EXPECT_EQ(edges.Count(), 4);
  EXPECT_FALSE(edges.HasDuplicatedEdge());
  // Adding u again removes its two outer sides and brings the shared one back, leaving the three
  // sides of t; adding t then cancels those.
  edges.AddElement(*u);
  edges.AddElement(*t);
  EXPECT_EQ(edges.Count(), 0);

  // From (0, 0) to (0, 1) to (1, 0) is a clockwise turn, and the edges are added without the
  // toggle test.
  TTwoDEdgeList cw(true, eoNone, nullptr);
  cw.Add(a, c, false);
  cw.Add(c, b, false);
  cw.Add(b, a, false);
  EXPECT_EQ(cw.Orientation(), eoClockwise);
  cw.ChangeOrientation();
  EXPECT_TRUE(cw.Sorted());
  // Setting eoNone drops the stored answer, so the next call has to find the orientation from the
  // edges, which were turned round above.
  cw.SetOrientation(eoNone);
  EXPECT_EQ(cw.Orientation(), eoAntiClockwise);
  // These edges run anticlockwise, but an orientation given at construction is reported as given
  // and not checked against them.
  TTwoDEdgeList fixed(true, eoClockwise, nullptr);
  fixed.Add(a, b, false);
  fixed.Add(b, c, false);
  fixed.Add(c, a, false);
  EXPECT_EQ(fixed.Orientation(), eoClockwise);

  // The element made from the loop is not entered in its nodes, so it can be destroyed without
  // leaving a link behind.
  std::unique_ptr<TElement2D> element = cw.GenerateElement();
  EXPECT_EQ(element->NodeCount(), 3);
  EXPECT_FALSE(a->HasElement(element.get()));
  // Both are added without the test, so the list now holds five edges, three of them between a and
  // b. The copy comes out with 3, and a is reported with four connections: one per edge end,
  // repeats included.
  cw.Add(a, b, false);
  cw.Add(b, a, false);
  EXPECT_EQ(cw.CopyEdgeList()->Count(), 3);
  EXPECT_TRUE(cw.HasDuplicatedEdge());
  EXPECT_EQ(cw.NodesConnectedToNode(a).size(), 4u);

  // The same two directions give the two parts of a full turn, 270 and 90 degrees, and the
  // orientation chooses between them.
  EXPECT_NEAR(TTwoDEdgeList::IncludedAngle({1, 0, 0}, {0, -1, 0}, eoClockwise), 3 * M_PI / 2, 1e-12);
  EXPECT_NEAR(TTwoDEdgeList::IncludedAngle({1, 0, 0}, {0, -1, 0}, eoAntiClockwise), M_PI / 2, 1e-12);
}

TEST(ListTwoDEdge, ContainsPolylinesAndStrings) {
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 0});
  TNode3D* b = tin.Node({1, 0, 0});
  TNode3D* c = tin.Node({2, 0, 0});
  // Lies 0.00005 from a, close enough to count as the same place.
  TNode3D* near = tin.Node({0.00005, 0, 0});
  TListTwoDEdge list(true);
  list.Add(new TTwoDEdge(a, b));
  TTwoDEdge probe(a, b), reverse(b, a);
  // Asked with an edge, the list looks for the pair in the opposite direction: it holds a to b, so
  // the same a to b is not found, whereas the list below, holding b to a, does contain the probe.
  EXPECT_FALSE(list.ContainsEdge(probe));
  EXPECT_TRUE(list.ContainsEdge(b, a));
  TListTwoDEdge other(true);
  other.Add(new TTwoDEdge(b, a));
  EXPECT_TRUE(other.ContainsEdge(probe));

  // The joining takes the edges out of the list without freeing them.
  TListTwoDEdge singular(true);
  // The test keeps ownership of this edge. That works with an owning list because the joining
  // empties the list before it is destroyed. The edge is too short to give points, so its polyline
  // has none.
  const auto dropped = std::make_unique<TTwoDEdge>(a, near);
  singular.Add(dropped.get());
  std::unique_ptr<TListPolyLine> lines = singular.GeneratePolyLines();
  ASSERT_EQ(lines->Count(), 1);
  EXPECT_EQ((*lines)[0]->Count(), 0);
  EXPECT_EQ(singular.Count(), 0);

  // The edges are entered in the wrong order, b to c before a to b, and must still join into one
  // line of three points.
  TListTwoDEdge bag(true);
  bag.Add(new TTwoDEdge(b, c));
  bag.Add(new TTwoDEdge(a, b));
  // Remembers the edges before the joining empties the list, as nothing else would hold them for
  // the deletion below.
  std::vector<TTwoDEdge*> edges = bag.Items;
  lines = bag.GeneratePolyLines();
  EXPECT_EQ(lines->Count(), 1);
  EXPECT_EQ((*lines)[0]->Count(), 3);
  EXPECT_EQ(bag.Count(), 0);
  for (TTwoDEdge* e : edges) delete e;

  TTinPiece tin2;
  TElementSurface* t = tin2.Triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  TNode3D* s = tin2.Node({-1, 1, 0});
  TNode3D* e = tin2.Node({5, 1, 0});
  // The cut along y = 1 meets the triangle at (0, 1) and (3, 1) and misses its bottom side. The
  // list holds two edges after the same call was made twice.
  TTwoDEdge cut(s, e);
  TListTwoDEdge crossed(true);
  t->AddIntesrectionEdges(cut, crossed);
  t->AddIntesrectionEdges(cut, crossed);
  EXPECT_EQ(crossed.Count(), 2);
}

TEST(ListTwoDEdge, StringsGrowForwardOnly) {
  // The elevations 1 to 4 serve as names for the nodes, so the expected strings can be written as
  // lists of numbers.
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 1});
  TNode3D* b = tin.Node({1, 0, 2});
  TNode3D* c = tin.Node({1, 1, 3});
  TNode3D* d = tin.Node({0, 1, 4});
  // B -> C is found after A -> B although a later entry; D -> A leads into
  // the first string's head and so begins a string of its own.
  TListTwoDEdge bag(true);
  std::vector<std::unique_ptr<TTwoDEdge>> edges;
  for (auto [s, e] : {std::pair{a, b}, std::pair{d, a}, std::pair{b, c}}) {
    edges.push_back(std::make_unique<TTwoDEdge>(s, e));
    bag.Add(edges.back().get());
  }
  std::vector<std::unique_ptr<TListNode3DLine>> strings;
  // The callback supplies an empty string whenever a new one begins. The vector owns the strings
  // through pointers, so its growth does not move a string that is still being filled.
  bag.GenerateStrings([&strings] {
    strings.push_back(std::make_unique<TListNode3DLine>());
    return strings.back().get();
  });
  EXPECT_EQ(bag.Count(), 0);
  ASSERT_EQ(strings.size(), 2u);
  const std::vector<std::vector<double>> expected = {{1, 2, 3}, {4, 1}};
  for (std::size_t i = 0; i < strings.size(); ++i) {
    ASSERT_EQ(strings[i]->Count(), static_cast<int>(expected[i].size())) << i;
    for (int k = 0; k < strings[i]->Count(); ++k) EXPECT_EQ(strings[i]->GetNode(k)->CoOrd.z, expected[i][k]) << i << k;
  }
  // The edges belong to the vector above. Should the bag still hold one, it must not free it as
  // well.
  bag.OwnsData = false;
}

TEST(TwoDEdgeList, AddLineTogglesSegmentsAndClosesClosedLists) {
  TListNode3D nodes;
  TListNode3DLine line;
  for (TCoOrd p : {TCoOrd{0, 0, 0}, TCoOrd{2, 0, 0}, TCoOrd{2, 2, 0}, TCoOrd{0, 2, 0}}) line.AddData(p);
  // Two nodes are too few for AddLine: neither this line nor a null one adds an edge.
  TListNode3DLine two;
  two.AddData({0, 0, 0});
  two.AddData({1, 0, 0});
  struct Case {
    bool Closed;
    int Edges;
  };
  for (const Case& c : {Case{false, 3}, Case{true, 4}}) {
    TTwoDEdgeList list(c.Closed, eoAntiClockwise, &nodes);
    list.AddLine(nullptr);
    list.AddLine(&two);
    EXPECT_EQ(list.Count(), 0);
    list.AddLine(&line);
    ASSERT_EQ(list.Count(), c.Edges);
    // The edges refer to the nodes of the line itself and not to copies of them.
    EXPECT_EQ(list.Edge(0)->GetNode(0), line.GetNode(0));
    // In the closed list the last edge leads back to the first node; in the open one it ends at
    // the fourth.
    EXPECT_EQ(list.Edge(c.Edges - 1)->GetNode(1), c.Closed ? line.GetNode(0) : line.GetNode(3));
    if (c.Closed) {
      EXPECT_EQ(list.PointInArea({1, 1, 0}), ieIn);
    }
    // The same string again cancels every segment (the closing one only
    // while the list is still closed when the walk ends).
    list.AddLine(&line);
    // For the closed list the second walk removes three of the four edges. With one edge left the
    // list is no longer closed, so the closing edge is not toggled: 4 - 3 = 1.
    EXPECT_EQ(list.Count(), c.Closed ? 1 : 0);
  }
}

TEST(EdgeList, LimitsClosureNodesAndStoredBlock) {
  // The fourth node is used by no edge. Its x of 0.00005 would lower the minimum if the limits
  // were taken from the node list and not from the edges.
  auto nodes = NodeList({{1, 2, 3}, {4, -1, 0}, {2, 2, 7}, {0.00005, 2, 3}});
  TTwoDEdgeList edges(true, eoNone, nodes.get());
  const TLocationLimits empty = edges.CoOrdLimits(0);
  // An empty list answers with zero coordinates, not with infinite limits.
  EXPECT_EQ(empty.Minimum, TCoOrd());
  EXPECT_EQ(empty.Maximum, TCoOrd());
  edges.Add(nodes->GetNode(0), nodes->GetNode(1), false);
  edges.Add(nodes->GetNode(1), nodes->GetNode(2), false);
  // Two edges cannot close a loop, even in a list made as closed.
  EXPECT_FALSE(edges.Closed());
  EXPECT_FALSE(edges.VerifyClosed());
  edges.Add(nodes->GetNode(2), nodes->GetNode(0), false);
  EXPECT_TRUE(edges.VerifyClosed());
  const TLocationLimits limits = edges.CoOrdLimits(0);
  // The limits are taken axis by axis: x = 1 comes from the first node, y = -1 and z = 0 from the
  // second.
  EXPECT_EQ(limits.Minimum, TCoOrd(1, -1, 0));
  EXPECT_EQ(limits.Maximum, TCoOrd(4, 2, 7));
  // Three edges of two nodes with three coordinates: 3 x 2 x 3 = 18 values.
  EXPECT_EQ(edges.NodeVertices().size(), 18u);

  // Visible byte, count, then per edge its node count and node numbers.
  TMemoryStream stream;
  edges.StreamData(rwWrite, TFileVersion::Create(), stream, nodes.get(), nullptr);
  std::vector<uint8_t> expected{1};
  // Reads as 3 edges, then 2 nodes: 1, 2; 2 nodes: 2, 3; 2 nodes: 3, 1. Node numbers count from 1.
  const std::vector<uint8_t> rest = Int32Bytes({3, 2, 1, 2, 2, 2, 3, 2, 3, 1});
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(stream.Bytes(), expected);
  stream.SetPosition(0);
  TTwoDEdgeList read(true, eoNone, nodes.get());
  read.StreamData(rwRead, TFileVersion::Create(), stream, nodes.get(), nullptr);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.Edge(2)->GetNode(0), nodes->GetNode(2));

  // A record naming a node the list does not hold leaves its edge out.
  std::vector<uint8_t> bad{1};
  // The first record names nodes 1 and 9, but the list holds four. The second, naming 2 and 3,
  // must still be read correctly after it.
  const std::vector<uint8_t> badRest = Int32Bytes({2, 2, 1, 9, 2, 2, 3});
  bad.insert(bad.end(), badRest.begin(), badRest.end());
  TMemoryStream badStream(bad);
  TTwoDEdgeList partial(true, eoNone, nodes.get());
  partial.StreamData(rwRead, TFileVersion::Create(), badStream, nodes.get(), nullptr);
  EXPECT_EQ(partial.Count(), 1);
  // A count no stream can hold is refused before anything is made.
  TMemoryStream huge(std::vector<uint8_t>{1, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_THROW(partial.StreamData(rwRead, TFileVersion::Create(), huge, nodes.get(), nullptr), EReadError);
}

TEST(ListElement, DuplicatedAndDeletedNodes) {
  auto nodes = NodeList({{0, 0, 0}, {0.00005, 0, 0}, {1, 1, 0}, {1, 0, 0}});
  TTwoDEdgeList edges(false, eoNone, nodes.get());
  TNode3D* twin = nodes->GetNode(1);
  edges.Add(twin, nodes->GetNode(2), false);
  edges.Add(nodes->GetNode(3), twin, false);
  // Links one edge to the twin by hand, so that the merge can be seen to carry the link over to
  // the node that stays.
  twin->AddElement(edges.Edge(0));
  // The twin lies 0.00005 from node 0 and is merged into it: both edges are redirected, whether
  // they used it as start or end. The pointer twin is not to be used from here on.
  edges.RemoveDuplicatedNodes();
  ASSERT_EQ(nodes->Count(), 3);
  EXPECT_EQ(edges.Edge(0)->GetNode(0), nodes->GetNode(0));
  EXPECT_EQ(edges.Edge(1)->GetNode(1), nodes->GetNode(0));
  EXPECT_TRUE(nodes->GetNode(0)->HasElement(edges.Edge(0)));
  // The link was made by hand and is taken off by hand before the node is deleted.
  nodes->GetNode(0)->RemoveElement(edges.Edge(0));

  // Both edges end at this node, so deleting it takes them along, as well as the node itself.
  edges.DeleteNode(nodes->GetNode(0));
  EXPECT_EQ(edges.Count(), 0);
  EXPECT_EQ(nodes->Count(), 2);
}

TEST(SurfaceTriangle, LinksNeighboursAndOpenEdges) {
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 0});
  TNode3D* b = tin.Node({2, 0, 0});
  TNode3D* c = tin.Node({0, 2, 0});
  TElementSurface* alone = tin.Triangle(a, b, c);
  // Sides are numbered 0 to 2; asking for side 3 gives an empty answer rather than an error.
  EXPECT_TRUE(alone->EdgeNodes(3).empty());
  EXPECT_EQ(alone->EdgeElement(3), nullptr);
  EXPECT_TRUE(alone->BoundaryElements().empty());
  EXPECT_EQ(alone->ConnectedElements(), std::vector<TElementSurface*>{alone});
  std::unique_ptr<TTwoDEdgeList> open = alone->GetOpenEdges();
  ASSERT_EQ(open->Count(), 3);
  // Side i starts at node i, so open edge 1 begins at b.
  EXPECT_EQ(open->Edge(1)->GetNode(0), b);
  EXPECT_TRUE(alone->IsOpen());

  // Shares the side from b to c, which is side 1 of the first triangle and is no longer open from
  // now on.
  TElementSurface* second = tin.Triangle(b, tin.Node({2, 2, 0}), c);
  EXPECT_EQ(alone->EdgeElement(1), second);
  EXPECT_EQ(alone->EdgeElements(1), (std::vector<TElementSurface*>{alone, second}));
  EXPECT_EQ(alone->BoundaryElements(), std::vector<TElementSurface*>{second});
  EXPECT_EQ(alone->GetOpenEdges()->Count(), 2);
  EXPECT_EQ(alone->GetClosestOpenEdge({1, -1, 0}), (std::vector<TNode3D*>{a, b}));

  // Surrounded on all sides: nothing open.
  TElementSurface* middle = tin.Triangle(a, b, c);
  middle->Invalidate();
  // A separate piece, so that the triangles above cannot count as neighbours. The outer triangles
  // name the shared side in reverse, which gives them the same turning direction as the centre.
  TTinPiece ring;
  TNode3D* p = ring.Node({0, 0, 0});
  TNode3D* q = ring.Node({4, 0, 0});
  TNode3D* r = ring.Node({0, 4, 0});
  TElementSurface* centre = ring.Triangle(p, q, r);
  ring.Triangle(q, p, ring.Node({2, -2, 0}));
  ring.Triangle(r, q, ring.Node({4, 4, 0}));
  ring.Triangle(p, r, ring.Node({-2, 2, 0}));
  EXPECT_EQ(centre->GetOpenEdges()->Count(), 0);
  EXPECT_FALSE(centre->IsOpen());
  EXPECT_TRUE(centre->GetClosestOpenEdge({0, 0, 0}).empty());

  // Relative to a line along +x the nodes lie at y = 0, 1 and 0.000001, none of them below it.
  TElementSurface* side = tin.Triangle({0, 0, 0}, {1, 1, 0}, {2, 0.000001, 0});
  EXPECT_TRUE(side->OnSide(wsRight, {0, 0, 0}, {1, 0, 0}) || side->OnSide(wsLeft, {0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(side->OnSide(wsLeft, {0, 0, 0}, {1, 0, 0}));
  TElementSurface* below = tin.Triangle({0, 0, 0}, {1, -1, 0}, {2, 0, 0});
  EXPECT_FALSE(below->OnSide(wsLeft, {0, 0, 0}, {1, 0, 0}));

  TElementSurface* cw = tin.Triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  // The nodes run clockwise, so the second and third change places. The repeated call shows that a
  // triangle already anticlockwise is left alone.
  cw->SetOrientation();
  EXPECT_EQ(cw->NodeCoOrd(1), TCoOrd(1, 0, 0));
  cw->SetOrientation();
  EXPECT_EQ(cw->NodeCoOrd(1), TCoOrd(1, 0, 0));
}

TEST(SurfaceTriangle, StatusMarksKindsAndDepositionBands) {
  TTinPiece tin;
  TElementSurface* t = tin.Triangle({0, 0, 6}, {2, 0, 7}, {0, 2, 8});
  EXPECT_EQ(t->ProcessedType(), ptNone);
  EXPECT_FALSE(t->IsBarrier());
  // A triangle has no status of its own at first and then reports ptNone; one must be attached
  // before it can be marked.
  t->ElementStatus = std::make_unique<TElementStatus>();
  t->SetProcessed(nullptr);
  EXPECT_EQ(t->ProcessedType(), ptBarrier);
  EXPECT_TRUE(t->IsBarrier());

  t->InitialiseFlags(9, false);
  // Flag 12 lies outside the nine just made, and setting it must change nothing.
  t->SetFlag(12, true);
  EXPECT_EQ(t->Flag, std::vector<uint8_t>(9, 0));
  t->SetFlagsVal(true);
  EXPECT_TRUE(t->GetFlagSet(3));
  EXPECT_FALSE(t->GetFlagVal(4));

  TNodeToe toe[3] = {TNodeToe({0, 0, 0}), TNodeToe({1, 0, 0}), TNodeToe({0, 1, 0})};
  TElementSurface* toes = tin.Triangle(&toe[0], &toe[1], &toe[2]);
  EXPECT_TRUE(toes->IsToeElement());
  EXPECT_FALSE(toes->HasCrestNode());
  // The nodes are local variables declared after tin and are destroyed before it, so the triangle
  // has to let go of them first.
  toes->ClearNodes();

  // Run start at z 0: a band holding all three elevations takes the whole
  // triangle; none holding them splits it into the bands.
  for (int i = 0; i < 3; ++i) t->Node(i)->RunData().Elevation = 0;
  std::vector<TFillResult> bands(2);
  // Both bands hold the elevations 6, 7 and 8, but the first one that does takes the whole
  // triangle: plan area 2 times mean rise 7 gives 14, and the second gets nothing.
  bands[0].MinElevation = 0, bands[0].MaxElevation = 10;
  bands[1].MinElevation = 5, bands[1].MaxElevation = 20;
  for (TFillResult& band : bands) band.Initialise();
  t->DepositionFillVolume(bands, true);
  EXPECT_NEAR(bands[0].Data->Fill.Volume, 2 * 7, 1e-9);
  EXPECT_EQ(bands[1].Data->Fill.Volume, 0);
  // Fills add up over calls, so they are cleared before the next one.
  for (TFillResult& band : bands) band.ResetFill();
  // The elevations become 4, 7 and 12. Neither 0 to 10 nor 5 to 20 holds the three of them, which
  // forces the split.
  t->Node(0)->CoOrd.z = 4;
  t->Node(2)->CoOrd.z = 12;
  t->DepositionFillVolume(bands, true);
  EXPECT_GT(bands[0].Data->Fill.Volume, 0);
  EXPECT_GT(bands[1].Data->Fill.Volume, 0);
  // Split into the bands over a sloping start (z = x, slope area sqrt 2 per
  // plan area): each band sums its base slope area, in its fill and in its
  // total, and its model slope area in the fill only.
  for (TFillResult& band : bands) band.ResetFill();
  for (int i = 0; i < 3; ++i) t->Node(i)->RunData().Elevation = t->Node(i)->CoOrd.x;
  t->DepositionFillVolume(bands, true);
  // The current plane rises 1.5 per unit in x and 4 in y, so its slope area is the root of 1 +
  // 2.25 + 16, about 4.39 times the plan area.
  const double ratioNow = t->Area3D() / t->Area2D();
  for (const TFillResult& band : bands) {
    const TFillData& d = *band.Data;
    EXPECT_GT(d.Fill.AreaPlan, 0);
    EXPECT_NEAR(d.Fill.AreaSlopeBase, std::sqrt(2.0) * d.Fill.AreaPlan, 1e-9);
    EXPECT_NEAR(d.AreaSlopeBase, d.Fill.AreaSlopeBase, 1e-12);
    EXPECT_NEAR(d.Fill.AreaSlopeModel, ratioNow * d.Fill.AreaPlan, 1e-9);
    EXPECT_EQ(d.AreaSlopeModel, 0);
  }
  FillDataArray::FreeFillResultData(bands);
}

// A raised triangle split at a pond level: the pieces of the two bands add
// up to the whole prism between the run-start and the current plane (plan
// area times the mean rise), over a start and levels at decimal values
// single precision does not hold, a level on a corner and one on its
// single-precision rounding.
TEST(SurfaceTriangle, DepositionBandsAddUpToTheWholeFill) {
  TTinPiece tin;
  TElementSurface* t = tin.Triangle({0, 0, 101.3}, {10, 0, 100.8}, {0, 10, 100.1});
  const double start[3] = {100.3, 100.37, 100.05};
  for (int i = 0; i < 3; ++i) t->Node(i)->RunData().Elevation = start[i];
  // The plan area is 10 x 10 / 2 = 50 and the rises are 1, 0.43 and 0.05, which gives about 24.67.
  const double whole = 50 * ((101.3 - 100.3) + (100.8 - 100.37) + (100.1 - 100.05)) / 3;
  for (double level : {100.5, 100.8, static_cast<double>(static_cast<float>(100.8)), 100.95}) {
    SCOPED_TRACE(level);
    std::vector<TFillResult> bands(2);
    // The bands meet exactly at the level, so no part of the prism may be lost or counted twice.
    // The outer limits lie far beyond the triangle.
    bands[0].MinElevation = level, bands[0].MaxElevation = 1e9;
    bands[1].MinElevation = -1e9, bands[1].MaxElevation = level;
    for (TFillResult& band : bands) band.Initialise();
    t->DepositionFillVolume(bands, true);
    // Single precision is good to about seven digits, so a level rounded to it on the way would
    // not pass a relative tolerance of 1e-12.
    EXPECT_NEAR(bands[0].Data->Fill.Volume + bands[1].Data->Fill.Volume, whole, 1e-12 * whole);
    EXPECT_NEAR(bands[0].Data->Fill.AreaPlan + bands[1].Data->Fill.AreaPlan, 50, 1e-12 * 50);
    FillDataArray::FreeFillResultData(bands);
  }
}

TEST(SurfaceElementSet, DuplicatesQueriesAndWriter) {
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 1});
  TNode3D* b = tin.Node({2, 0, 2});
  TNode3D* c = tin.Node({0, 2, 3});
  TElementSurface* t = tin.Triangle(a, b, c);
  TElementSurface* u = tin.Triangle(b, tin.Node({2, 2, 4}), c);
  {
    TListSurfaceElement set;
    EXPECT_EQ(set.MinElevation(), std::numeric_limits<float>::infinity());
    set.Add(t);
    // While the duplicate check is off, the same triangle is appended again, and the result is its
    // new index.
    EXPECT_EQ(set.Add(t), 1);
    set.Add(u);
    // Switching the check on also cleans what is already held: t, t, u becomes t, u.
    set.SetDuplicateCheck(true);
    EXPECT_EQ(set.Items, (std::vector<TElementSurface*>{t, u}));
    EXPECT_EQ(set.Add(t), -1);
    TListSurfaceElement triple;
    triple.Items = {t, t, t};
    triple.SetDuplicateCheck(false);
    EXPECT_EQ(triple.Count(), 2);

    EXPECT_DOUBLE_EQ(set.Area2D(), 4);
    // Six sides less the shared one, which cancels in both triangles: 4.
    EXPECT_EQ(set.EdgeList(nullptr)->Count(), 4);
    // Outside the set the elevation is not a number and the element is null.
    EXPECT_TRUE(std::isnan(set.Elevation({5, 5, 0})));
    EXPECT_EQ(set.GetElement({5, 5, 0}), nullptr);
    EXPECT_EQ(set.ElementContainingCoOrd({1.5, 1.5, 0}), u);
    // The point lies on the shared side, and the triangle that comes first in the set is returned.
    EXPECT_EQ(set.GetElement({1, 1, 0}), t);
    // The plane of t is 1 + 0.5 x + y, so at (0.5, 0.5) it gives 1 + 0.25 + 0.5.
    EXPECT_DOUBLE_EQ(set.Elevation({0.5, 0.5, 0}), 1.75);

    t->ElementStatus = std::make_unique<TElementStatus>();
    t->SetProcessed(nullptr);
    int data = 0;
    // t was marked with null, so clearing for another pointer leaves its barrier in place;
    // clearing with null removes it.
    set.ClearStatus(&data);
    EXPECT_TRUE(t->IsBarrier());
    set.ClearStatus(nullptr);
    EXPECT_EQ(t->ProcessedType(), ptNone);

    // Nodes in order of first use, numbered from 1; the records name them.
    TListNode3D unused;
    set.SetNodes(unused);
    ASSERT_EQ(set.Nodes.size(), 4u);
    TMemoryStream stream;
    set.Write(TFileVersion::Create(), &stream);
    const std::vector<uint8_t>& bytes = stream.Bytes();
    // Two triangles, then 3 nodes: 1, 2, 3 and 3 nodes: 2, 4, 3. The fourth number goes to the
    // node that u adds. Just the end of the stream is compared, as other data comes before it.
    const std::vector<uint8_t> tail = Int32Bytes({2, 3, 1, 2, 3, 3, 2, 4, 3});
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);
    // The nodes live on in tin after the set is gone, so their data position is put back to -1.
    for (TNode3D* n : set.Nodes) n->SetDataPos(-1);
  }
  // The set is gone; the triangles are still linked.
  EXPECT_TRUE(t->NodesHaveElement());
  std::vector<TElementSurface*> queue;
  EXPECT_EQ(SurfaceElementArray::PopFirstElement(queue), nullptr);
  EXPECT_TRUE(queue.empty());

  // The line walk: the start triangle alone when the end lies in it.
  const TCoOrd inside[2] = {{0.2, 0.2, 0}, {0.5, 0.5, 0}};
  EXPECT_EQ(t->GetElementsLine(inside)->Count(), 1);
  // The start lies in t and the end in u, since x + y passes 2 on the way; the triangles come in
  // the order they are walked.
  const TCoOrd across[2] = {{0.2, 0.2, 0}, {1.9, 1.9, 0}};
  EXPECT_EQ(t->GetElementsLine(across)->Items, (std::vector<TElementSurface*>{t, u}));
}

TEST(ListElement, UndoOfDeleteAndInsert) {
  auto nodes = NodeList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  TTwoDEdgeList edges(false, eoNone, nodes.get());
  for (int i = 0; i < 3; ++i) edges.Add(nodes->GetNode(i), nodes->GetNode((i + 1) % 3), false);
  TTwoDEdge* middle = edges.Edge(1);
  // Takes the edge out of the list without freeing it, so the undo object can put the same edge
  // back.
  edges.Delete(1);
  int undone = 0;
  TUndoSurfaceElementListDelete deleted(1, middle, &edges, [&undone] { ++undone; });
  // An undo carries out the step and returns the opposite one, here an insert that can take the
  // edge out again.
  const IUndoPtr insert = deleted.Undo();
  ASSERT_NE(dynamic_cast<TUndoSurfaceElementListInsert*>(insert.get()), nullptr);
  EXPECT_EQ(edges.Edge(1), middle);
  EXPECT_EQ(edges.Count(), 3);
  const IUndoPtr again = insert->Undo();
  ASSERT_NE(dynamic_cast<TUndoSurfaceElementListDelete*>(again.get()), nullptr);
  EXPECT_EQ(edges.Count(), 2);
  // The callback ran for the insertion and again for the removal, so it is handed on to the object
  // that an undo returns.
  EXPECT_EQ(undone, 2);
  // After the second undo the edge is outside the list again, and the list will not free it.
  delete middle;
}
